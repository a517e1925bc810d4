#pragma once

#include <cstddef>

// The pixels under a painter, when the painter may write them itself: 32-bit premultiplied ARGB
// rows, `top` the top row and `stride` the bytes from one row to the next (negative for bottom-up
// rows). Opaque fills, unscaled layers and image parts at whole-pixel positions are written here
// directly, which is several times faster than GDI+'s general path and gives the same pixels.
struct LxPixelBuffer {
    unsigned char* top = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    bool isNull() const { return !top || width <= 0 || height <= 0; }
    unsigned* row(int y) const { return reinterpret_cast<unsigned*>(top + stride * y); }
};

// Resamples the pixels of `from` onto the whole of `to` bilinearly: pixel centres map onto pixel
// centres, past the edges the edge pixels hold. Premultiplied pixels blend correctly this way.
// False (and `to` untouched) when either buffer is null.
bool lxResampleBilinear(const LxPixelBuffer& from, const LxPixelBuffer& to);
