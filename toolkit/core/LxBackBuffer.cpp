/*
 * Owns a memory DC and a 32-bit bottom-up DIB section, with a GDI+ bitmap and graphics object laid
 * over the DIB's bits. resize replaces the DIB, dropping the GDI+ objects on it, only when the
 * size changes. begin selects the DIB into the DC and makes the graphics object lazily; end
 * flushes GDI+ and selects the prior bitmap back. clear, pixels and pixel address image row y at
 * memory row m_height - 1 - y, the layout GDI+ sees through its negative stride.
 */
#include "LxBackBuffer.h"

#include <cstring>

#include "SetupLog.h"

using namespace Gdiplus;

LxBackBuffer::LxBackBuffer() : m_dc(CreateCompatibleDC(nullptr)) {}

LxBackBuffer::~LxBackBuffer()
{
    // The GDI+ objects go before the DIB they draw on. The prior bitmap is selected back so that
    // the DIB is out of the DC when it is deleted.
    m_graphics.reset();
    m_bitmap.reset();
    if (m_previous && m_dc)
        SelectObject(m_dc.get(), m_previous);
}

bool LxBackBuffer::resize(int width, int height)
{
    // The same size does nothing, but a failed positive size is tried again. For example,
    // resize(0, 5) twice returns false at once the second time.
    if (width == m_width && height == m_height && (m_bits || width <= 0 || height <= 0))
        return m_bits != nullptr;
    m_graphics.reset();
    m_bitmap.reset();
    // The DIB must leave the DC before it is deleted.
    if (m_previous && m_dc) {
        SelectObject(m_dc.get(), m_previous);
        m_previous = nullptr;
    }
    m_dib.reset();
    m_bits = nullptr;
    // Negative sizes become 0, which makes no DIB.
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    if (m_width == 0 || m_height == 0 || !m_dc)
        return false;
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof(header);  // 124 bytes
    header.bV5Width = m_width;
    header.bV5Height = m_height;  // positive: bottom-up rows
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(m_dc.get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        logPrint(L"LxBackBuffer::resize, CreateDIBSection of %d x %d failed.", m_width, m_height);
        return false;
    }
    m_dib.reset(dib);
    m_bits = static_cast<unsigned char*>(bits);
    // 4 bytes per pixel; 100 x 50 clears 20000 bytes.
    std::memset(m_bits, 0, static_cast<std::size_t>(m_width) * m_height * 4);
    return true;
}

GpGraphics* LxBackBuffer::begin()
{
    if (!m_bits)
        return nullptr;
    // m_previous also marks the DIB as selected, so repeated begin calls select it only once.
    if (!m_previous)
        m_previous = SelectObject(m_dc.get(), m_dib.get());
    if (!m_graphics) {
        // GDI+ draws straight into the DIB's rows as premultiplied ARGB: the top row is the last.
        const INT stride = m_width * 4;
        GpBitmap* bitmap = nullptr;
        // With width 10 and height 3 the stride is 40, and top is bits + 80, the last row in
        // memory.
        BYTE* top = m_bits + static_cast<std::size_t>(m_height - 1) * stride;
        if (LxGdip::GdipCreateBitmapFromScan0(m_width, m_height, -stride, PixelFormat32bppPARGB, top, &bitmap) != Ok)
            return nullptr;
        m_bitmap.reset(bitmap);
        if (LxGdip::GdipGetImageGraphicsContext(bitmap, m_graphics.put()) != Ok) {
            m_graphics.reset();
            return nullptr;
        }
        lxApplyRenderingSettings(m_graphics.get());
    }
    // Every begin starts from the identity transform and no clip, whatever the previous painting
    // left.
    LxGdip::GdipResetWorldTransform(m_graphics.get());
    LxGdip::GdipResetClip(m_graphics.get());
    return m_graphics.get();
}

void LxBackBuffer::end()
{
    // A synchronous flush puts the drawing into the DIB before it is read or presented.
    if (m_graphics)
        LxGdip::GdipFlush(m_graphics.get(), FlushIntentionSync);
    if (m_previous) {
        SelectObject(m_dc.get(), m_previous);
        m_previous = nullptr;
    }
}

void LxBackBuffer::clear(const LxRect& rect)
{
    if (!m_bits)
        return;
    const LxRect area = rect.intersected(LxRect::fromSize(0, 0, m_width, m_height));
    if (area.isEmpty())
        return;
    // Pending GDI+ drawing is flushed first, so that it cannot land on the pixels after they are
    // cleared.
    if (m_graphics)
        LxGdip::GdipFlush(m_graphics.get(), FlushIntentionSync);
    for (int y = area.top; y <= area.bottom; ++y) {
        // With height 100, y 0 is memory row 99.
        unsigned char* row = m_bits + static_cast<std::size_t>(m_height - 1 - y) * m_width * 4;
        std::memset(row + static_cast<std::size_t>(area.left) * 4, 0, static_cast<std::size_t>(area.width()) * 4);
    }
}

LxPixelBuffer LxBackBuffer::pixels() const
{
    if (!m_bits)
        return {};
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(m_width) * 4;
    return {m_bits + (m_height - 1) * stride, -stride, m_width, m_height};
}

void LxBackBuffer::clearAll()
{
    clear(LxRect::fromSize(0, 0, m_width, m_height));
}

unsigned LxBackBuffer::pixel(int x, int y) const
{
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    unsigned value = 0;
    // Memory holds the bytes B, G, R, A; read little-endian, they give 0xAARRGGBB.
    std::memcpy(&value, m_bits + (static_cast<std::size_t>(m_height - 1 - y) * m_width + x) * 4, 4);
    return value;
}
