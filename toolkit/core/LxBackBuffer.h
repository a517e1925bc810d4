#pragma once
// LxBackBuffer: a toolkit window's 32-bit back buffer, a DIB section whose pixels GDI+ draws
// premultiplied; LxWindowAdapter paints into it and presents it. UI thread only.

#include <windows.h>

#include "LxGdiplus.h"
#include "LxGeometry.h"
#include "LxPixelBuffer.h"

class LxBackBuffer {
public:
    LxBackBuffer();
    ~LxBackBuffer();
    LxBackBuffer(const LxBackBuffer&) = delete;
    LxBackBuffer& operator=(const LxBackBuffer&) = delete;

    // A new DIB (cleared) only when the size changes; false when it could not be made (the buffer
    // then has no pixels and painting draws nothing visible).
    bool resize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    HDC dc() const { return m_dc.get(); }
    bool hasPixels() const { return m_bits != nullptr; }
    // The rows GDI+ draws on (top row first; the DIB's rows run bottom-up).
    LxPixelBuffer pixels() const;

    // Selects the DIB into the memory DC and returns the graphics object on it (made with the
    // toolkit's rendering settings on first use after a DIB change); null without pixels.
    Gdiplus::GpGraphics* begin();
    // Finishes GDI+ drawing and restores the DC's previous bitmap.
    void end();
    // Clears a rectangle (inclusive corners; clipped to the buffer), or everything, to transparent.
    void clear(const LxRect& rect);
    void clearAll();
    // The premultiplied pixel at (x, y) as 0xAARRGGBB; 0 outside.
    unsigned pixel(int x, int y) const;

private:
    UniqueMemoryDc m_dc;
    UniqueBitmap m_dib;
    unsigned char* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
    LxGpImage m_bitmap;  // a GDI+ bitmap over the DIB's pixels
    LxGpGraphics m_graphics;
    HGDIOBJ m_previous = nullptr;
};
