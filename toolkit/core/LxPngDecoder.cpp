/*
 * Turns PNG bytes into a GDI+ 32-bit ARGB bitmap. The signature is checked, stb_image decodes the
 * pixels to RGBA, and those are copied into a locked bitmap with red and blue swapped. The
 * bitmap's resolution then comes from the pHYs chunk, or stays at 96 DPI. Each failure logs a line
 * and returns a null image, and StbPixels frees stb's buffer on every return after decoding.
 */
#include "LxPngDecoder.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "SetupLog.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
// stb_image refuses images with either side larger than this, so they fail to decode.
#define STBI_MAX_DIMENSIONS 0x7fff
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

using namespace Gdiplus;

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t bigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The resolution in the pHYs chunk, which comes before the image data when present; false, with
// the outputs untouched, without one or when its unit is not the metre.
bool physicalResolution(const unsigned char* data, size_t size, REAL* dpiX, REAL* dpiY)
{
    size_t at = sizeof kSignature;
    // Each chunk takes at least 12 bytes: length, type and CRC. Callers have checked the
    // signature, so at starts no further than size, and each step below keeps it there, so the
    // subtraction cannot wrap.
    while (size - at >= 12) {
        const uint32_t length = bigEndian32(data + at);
        const unsigned char* type = data + at + 4;
        if (length > size - at - 12)
            return false;
        // pHYs must come before the image data, so meeting IDAT or IEND means there is none.
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0)
            return false;
        if (std::memcmp(type, "pHYs", 4) == 0) {
            const unsigned char* body = type + 4;
            // The body is two 4-byte pixels-per-unit values and a unit byte, where 1 means the
            // metre.
            if (length != 9 || body[8] != 1)
                return false;
            // Pixels per metre times 0.0254 metres per inch gives DPI; for example, 3780 becomes
            // about 96.01.
            const REAL x = static_cast<REAL>(bigEndian32(body) * 0.0254);
            const REAL y = static_cast<REAL>(bigEndian32(body + 4) * 0.0254);
            if (!(x > 0 && y > 0))
                return false;
            *dpiX = x;
            *dpiY = y;
            return true;
        }
        at += 12 + size_t(length);
    }
    return false;
}

struct StbPixels {
    unsigned char* data = nullptr;
    ~StbPixels() { stbi_image_free(data); }
};

}  // namespace

bool lxIsPng(const LxByteArray& bytes)
{
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.constData(), kSignature, sizeof kSignature) == 0;
}

LxGpImage lxDecodePng(const LxByteArray& bytes)
{
    // stb_image takes the size as an int.
    if (!lxIsPng(bytes) || bytes.size() > INT_MAX) {
        logPrint(L"lxDecodePng, the bytes are not a PNG file.");
        return LxGpImage();
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    int width = 0, height = 0, channels = 0;
    StbPixels pixels;
    // Asking for 4 channels gives RGBA whatever the file stores; channels receives the file's own
    // count.
    pixels.data = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels.data) {
        logPrint(L"lxDecodePng, the PNG file does not decode (%hs).", stbi_failure_reason());
        return LxGpImage();
    }
    GpBitmap* created = nullptr;
    if (LxGdip::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &created) != Ok
        || !created) {
        logPrint(L"lxDecodePng, no bitmap of %dx%d pixels.", width, height);
        return LxGpImage();
    }
    LxGpImage bitmap(created);
    BitmapData locked = {};
    const Rect all(0, 0, width, height);
    if (LxGdip::GdipBitmapLockBits(created, &all, ImageLockModeWrite, PixelFormat32bppARGB, &locked) != Ok) {
        logPrint(L"lxDecodePng, the bitmap of %dx%d pixels does not lock.", width, height);
        return LxGpImage();
    }
    // RGBA bytes in, BGRA bytes (GDI+'s ARGB words) out.
    const unsigned char* from = pixels.data;
    for (int y = 0; y < height; ++y) {
        unsigned char* to = static_cast<unsigned char*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride;
        for (int x = 0; x < width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    LxGdip::GdipBitmapUnlockBits(created, &locked);
    REAL dpiX = 96, dpiY = 96;
    // Without a usable pHYs chunk, the 96 DPI defaults are kept.
    physicalResolution(data, bytes.size(), &dpiX, &dpiY);
    LxGdip::GdipBitmapSetResolution(created, dpiX, dpiY);
    return bitmap;
}
