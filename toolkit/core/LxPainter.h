#pragma once
// LxPainter: all toolkit drawing, through GDI+ onto a device context (a window's 32-bit back
// buffer) or an offscreen layer. Coordinates are doubles handed to GDI+ as floats; integer
// rectangles have inclusive corners. A painter lives for one paint; states pushed with save() are
// popped by the same painter. Failed GDI+ calls draw nothing; their last status is kept.
//
// The painter also carries an opacity (1.0 at first) that item painting multiplies down the item
// tree: colours have their alpha scaled and images are drawn through an alpha colour matrix.

#include <vector>

#include "LxFont.h"
#include "LxGdiplus.h"
#include "LxGeometry.h"
#include "LxImage.h"
#include "LxPixelBuffer.h"

class LxOffscreenLayer;
class LxRegion;
class LxTransform;

// Border widths of a nine-patch image.
struct LxMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool isNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const LxMargins& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

class LxPainter {
public:
    // Paints onto the layer (which must outlive the painter).
    explicit LxPainter(LxOffscreenLayer& layer);
    // Paints onto a device context, e.g. a DIB section selected into a memory DC.
    explicit LxPainter(HDC dc);
    // Paints through a graphics object owned elsewhere (a window's back buffer); it must outlive
    // the painter.
    explicit LxPainter(Gdiplus::GpGraphics* graphics) : m_graphics(graphics) {}
    // The same, with the pixels that graphics object draws on (see LxPixelBuffer).
    LxPainter(Gdiplus::GpGraphics* graphics, const LxPixelBuffer& pixels) : m_graphics(graphics), m_pixels(pixels) {}
    virtual ~LxPainter();
    LxPainter(const LxPainter&) = delete;
    LxPainter& operator=(const LxPainter&) = delete;

    bool isActive() const { return m_graphics != nullptr; }
    Gdiplus::GpStatus lastStatus() const { return m_status; }

    void fillRect(const LxRectF& rect, const LxColor& color);
    void drawRect(const LxRectF& rect, const LxColor& color);
    void drawLine(const LxPointF& p1, const LxPointF& p2, const LxColor& color);
    // The image's current frame scaled into the rectangle; a null image draws nothing.
    void drawImage(double x, double y, double width, double height, const LxImage& image);
    // The source part of the image into the target rectangle (both with inclusive corners).
    virtual void drawImage(const LxRect& target, const LxImage& image, const LxRect& source);
    // The eight border pieces of a nine-patch at their natural sizes, edges tiled; no centre.
    void drawNinePatch(const LxRect& target, const LxImage& image, const LxMargins& margins);
    void drawText(const LxRectF& rect, const LxString& text, const LxFont& font);
    void drawLayer(const LxOffscreenLayer& layer);
    // The layer unscaled with its top-left corner at (x, y); only the part the clip leaves.
    void drawLayer(const LxOffscreenLayer& layer, int x, int y);

    // Under a transform that scales (other than 1) and translates but neither rotates nor
    // shears, as a view at a DPI other than 96 gives: the device rectangle of the world
    // rectangle with its corners rounded to whole pixels, and the scale along each axis. False,
    // with nothing written, for any other transform.
    bool scaledDevice(const LxRectF& world, LxRectF* device, double* scaleX, double* scaleY) const;
    // A layer drawn unscaled at a place in device pixels, whatever the world transform.
    void drawLayerAtDevice(const LxOffscreenLayer& layer, int x, int y);

    void save();
    // Pops the last saved state; nothing when none is left.
    void restore();
    void setTransform(const LxTransform& transform);
    LxTransform transform() const;
    // True when everything the painter can still reach (its device within the current clip, in
    // world coordinates) lies inside the rectangle.
    bool visibleWithin(const LxRectF& rect) const;
    // mode 2 intersects, 3 unites, anything else replaces.
    void setClipRect(const LxRectF& rect, int mode);
    void setClipRegion(const LxRegion& region, int mode);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity < 0.0 ? 0.0 : opacity > 1.0 ? 1.0 : opacity; }

    Gdiplus::GpGraphics* graphics() const { return m_graphics; }
    // How many fills and layers this painter wrote into its pixels itself, bypassing GDI+.
    int directWrites() const { return m_directWrites; }

protected:
    LxColor withOpacity(const LxColor& color) const;
    // True when nothing of the rectangle (world coordinates) can show through the current clip:
    // drawing it is skipped.
    bool outsideClip(const LxRectF& rect) const;
    // Image attributes scaling alpha by the factor; null (plain drawing) at 1.0.
    static LxGpImageAttributes alphaAttributes(double alpha);

private:
    // Draws in device pixels (world transform identity) until the scope ends.
    class DeviceScope;

    // The graphics' world transform; false, with *transform untouched, without graphics or when
    // GDI+ cannot tell it.
    bool worldTransform(LxTransform* transform) const;

    // The device rectangle that a world rectangle covers and the parts of it that the clip and
    // the pixel rows leave, when all are whole pixels and the transform only translates: then the
    // pixels can be written directly. False otherwise (GDI+ draws).
    bool directArea(const LxRectF& world, LxRect* device, std::vector<LxRect>* parts) const;
    bool fillDirect(const LxRectF& rect, const LxColor& color);
    bool drawLayerDirect(const LxOffscreenLayer& layer, int x, int y, double opacity);
    // An image part at whole pixels, at its size or stretched along a direction it does not vary in.
    bool drawImageDirect(const LxRect& target, const LxImage& image, const LxRect& part);
    // The whole image at whole pixels and another size: its stretched copy (kept with the image)
    // blended straight in, rather than GDI+ resampling it at every paint. The copy samples at pixel
    // centres where GDI+ samples at pixel corners: a few steps of colour apart at sharp edges.
    bool drawStretchedDirect(const LxRect& target, const LxImage& image);
    // The source part (in 96-DPI image pixels) into the target; scale is how many device pixels
    // one source pixel covers, which picks the image's rendering.
    void drawImageAt(const LxRect& target, const LxImage& image, const LxRect& source, double scale);

    LxGpGraphics m_owned;
    Gdiplus::GpGraphics* m_graphics = nullptr;
    LxPixelBuffer m_pixels;
    int m_directWrites = 0;
    LxList<unsigned> m_states;
    Gdiplus::GpStatus m_status = Gdiplus::Ok;
    double m_opacity = 1.0;
};
