#include "LxPngDecoder.h"

#include <wincodec.h>

#include <cstring>

#include "ComSupport.h"
#include "SetupLog.h"

using namespace Gdiplus;

bool lxIsPng(const LxByteArray& bytes)
{
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    return bytes.size() >= sizeof signature && std::memcmp(bytes.constData(), signature, sizeof signature) == 0;
}

namespace {

// The frame's pixels as 32-bit BGRA in a new GDI+ bitmap; the failing step's code otherwise.
HRESULT copyToBitmap(IWICBitmapFrameDecode* frame, LxGpImage* out)
{
    UINT width = 0, height = 0;
    HRESULT hr = frame->GetSize(&width, &height);
    if (FAILED(hr))
        return hr;
    if (width == 0 || height == 0 || width > 0x7fff || height > 0x7fff)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    WICPixelFormatGUID format = {};
    hr = frame->GetPixelFormat(&format);
    if (FAILED(hr))
        return hr;
    ComPtr<IWICBitmapSource> converted;
    IWICBitmapSource* source = frame;
    if (!IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) {
        hr = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame, converted.put());
        if (FAILED(hr))
            return hr;
        source = converted.get();
    }
    GpBitmap* created = nullptr;
    if (LxGdip::GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0, PixelFormat32bppARGB,
                                          nullptr, &created)
            != Ok
        || !created)
        return E_OUTOFMEMORY;
    LxGpImage bitmap(created);
    BitmapData data = {};
    const Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    if (LxGdip::GdipBitmapLockBits(created, &all, ImageLockModeWrite, PixelFormat32bppARGB, &data) != Ok)
        return E_FAIL;
    hr = source->CopyPixels(nullptr, static_cast<UINT>(data.Stride), static_cast<UINT>(data.Stride) * height,
                            static_cast<BYTE*>(data.Scan0));
    LxGdip::GdipBitmapUnlockBits(created, &data);
    if (FAILED(hr))
        return hr;
    double dpiX = 0, dpiY = 0;
    if (SUCCEEDED(frame->GetResolution(&dpiX, &dpiY)) && dpiX > 0 && dpiY > 0)
        LxGdip::GdipBitmapSetResolution(created, static_cast<REAL>(dpiX), static_cast<REAL>(dpiY));
    *out = std::move(bitmap);
    return S_OK;
}

}  // namespace

LxGpImage lxDecodePng(IStream* stream)
{
    if (!stream)
        return LxGpImage();
    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT hr = CoCreateInstance(CLSID_WICPngDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder,
                                  reinterpret_cast<void**>(decoder.put()));
    if (hr == CO_E_NOTINITIALIZED)
        return LxGpImage();
    ComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(hr))
        hr = decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand);
    if (SUCCEEDED(hr))
        hr = decoder->GetFrame(0, frame.put());
    LxGpImage bitmap;
    if (SUCCEEDED(hr))
        hr = copyToBitmap(frame.get(), &bitmap);
    if (FAILED(hr)) {
        logPrint(L"lxDecodePng, the PNG decoder failed with 0x%08lx.", static_cast<unsigned long>(hr));
        return LxGpImage();
    }
    return bitmap;
}
