/*
 * Makes a fixed-size PARGB bitmap over a pixel array the layer allocates itself, with a graphics
 * object for drawing on it. pixels() exposes that same memory for direct writes, and pixel() and
 * savePng flush pending GDI+ drawing before they read it.
 */
#include "LxOffscreenLayer.h"

#include <new>

#include "SetupLog.h"

using namespace Gdiplus;

namespace {

// The PNG encoder of GDI+'s built-in codecs.
const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

}  // namespace

LxOffscreenLayer::LxOffscreenLayer(int width, int height)
{
    // Every early return leaves the layer invalid, with width and height 0, because those are set
    // only at the end.
    if (width <= 0 || height <= 0)
        return;
    // The rows are the layer's own, so that a painter may write them directly as well.
    m_bits.reset(new (std::nothrow) unsigned[static_cast<std::size_t>(width) * height]);
    if (!m_bits)
        return;
    GpBitmap* bitmap = nullptr;
    // The bitmap draws into m_bits without owning it; m_bits is declared before m_bitmap, so it is
    // destroyed after it. The stride is width * 4 bytes, one 32-bit pixel per column.
    if (LxGdip::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                          reinterpret_cast<BYTE*>(m_bits.get()), &bitmap) != Ok) {
        m_bits.reset();
        return;
    }
    m_bitmap.reset(bitmap);
    if (LxGdip::GdipGetImageGraphicsContext(bitmap, m_graphics.put()) != Ok) {
        m_graphics.reset();
        return;
    }
    lxApplyRenderingSettings(m_graphics.get());
    LxGdip::GdipGraphicsClear(m_graphics.get(), 0);
    m_width = width;
    m_height = height;
}

LxPixelBuffer LxOffscreenLayer::pixels() const
{
    if (!isValid())
        return {};
    return {reinterpret_cast<unsigned char*>(m_bits.get()), static_cast<std::ptrdiff_t>(m_width) * 4, m_width, m_height};
}

LxColor LxOffscreenLayer::pixel(int x, int y) const
{
    ARGB argb = 0;
    if (!isValid() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {0, 0, 0, 0};
    // GDI+ may still hold drawing in a queue; the sync flush puts it into the bits before the
    // read.
    LxGdip::GdipFlush(m_graphics.get(), FlushIntentionSync);
    LxGdip::GdipBitmapGetPixel(bitmap(), x, y, &argb);
    return {static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
            static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 24)};
}

bool LxOffscreenLayer::savePng(const LxString& path) const
{
    if (!isValid())
        return false;
    LxGdip::GdipFlush(m_graphics.get(), FlushIntentionSync);
    const Status status = LxGdip::GdipSaveImageToFile(m_bitmap.get(), path.c_str(), &kPngEncoder, nullptr);
    if (status != Ok) {
        logPrint(L"LxOffscreenLayer::savePng, saving %ls failed with status %d.", path.c_str(), static_cast<int>(status));
        return false;
    }
    return true;
}
