/*
 * Draws onto a GDI+ graphics that is either owned (created from an HDC) or borrowed from an
 * offscreen layer together with its pixel rows. Most calls pick one of three routes: under an
 * axis-aligned scale other than 1, scaledDevice rounds the rectangle to device pixels and the call
 * is repeated under DeviceScope with no transform; under a pure translation with whole-pixel
 * geometry on a layer, directArea yields the visible device rectangles and premultiplied pixels
 * are written straight into the rows after a flush; otherwise GDI+ draws, mostly trimmed to the
 * visible clip bounds. m_status keeps the last GDI+ status, and m_directWrites counts direct
 * writes.
 */
#include "LxPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "LxOffscreenLayer.h"
#include "LxRegion.h"
#include "LxTransform.h"

using namespace Gdiplus;

namespace {

// Mode codes: 2 intersects with the current clip, 3 unites with it, and any other value replaces
// it.
CombineMode combineMode(int mode)
{
    return mode == 2 ? CombineModeIntersect : mode == 3 ? CombineModeUnion : CombineModeReplace;
}

REAL f(double value)
{
    return static_cast<REAL>(value);
}

// Image attributes with a colour matrix that is the identity but for the alpha scale.
LxGpImageAttributes alphaMatrix(double alpha)
{
    LxGpImageAttributes attributes;
    if (LxGdip::GdipCreateImageAttributes(attributes.put()) != Ok)
        return LxGpImageAttributes();
    ColorMatrix matrix = {};
    for (int i = 0; i < 5; ++i)
        matrix.m[i][i] = 1.0f;
    // Row and column 3 hold alpha, so the output alpha is the input alpha times the value (0.5
    // halves it), while the colour rows stay the identity.
    matrix.m[3][3] = f(alpha);
    LxGdip::GdipSetImageAttributesColorMatrix(attributes.get(), ColorAdjustTypeBitmap, TRUE, &matrix, nullptr,
                                               ColorMatrixFlagsDefault);
    return attributes;
}

}  // namespace

// Saves the state and sets the identity transform, so drawing inside its scope is in device
// pixels; the destructor restores the saved state, which brings back the transform and any clip
// set in between.
class LxPainter::DeviceScope {
public:
    explicit DeviceScope(LxPainter& painter) : m_painter(painter)
    {
        m_painter.save();
        m_painter.setTransform(LxTransform());
    }
    ~DeviceScope() { m_painter.restore(); }
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;

private:
    LxPainter& m_painter;
};

// Borrows the layer's graphics and pixel rows, so the layer must outlive the painter; the HDC
// constructor never sets m_pixels, which leaves direct writes to layer painters.
LxPainter::LxPainter(LxOffscreenLayer& layer) : m_graphics(layer.graphics()), m_pixels(layer.pixels()) {}

LxPainter::LxPainter(HDC dc)
{
    // A null DC or a failed creation leaves m_graphics unassigned, and the calls that reach GDI+
    // check m_graphics first.
    if (dc && LxGdip::GdipCreateFromHDC(dc, m_owned.put()) == Ok) {
        m_graphics = m_owned.get();
        lxApplyRenderingSettings(m_graphics);
    } else {
        m_owned.reset();
    }
}

LxPainter::~LxPainter() = default;

LxColor LxPainter::withOpacity(const LxColor& color) const
{
    LxColor result = color;
    // Opacity scales alpha only: alpha 200 at opacity 0.5 becomes 100; at 1 or above the colour is
    // returned unchanged.
    if (m_opacity < 1.0)
        result.a = static_cast<unsigned char>(lxRound(color.a * m_opacity));
    return result;
}

LxGpImageAttributes LxPainter::alphaAttributes(double alpha)
{
    // At full opacity the attributes are empty, so get() passes no attributes to GDI+ and
    // drawImage can choose the plain call.
    return alpha >= 1.0 ? LxGpImageAttributes() : alphaMatrix(alpha);
}

namespace {

bool whole(double value)
{
    return std::fabs(value - std::round(value)) < 1e-6;
}

}  // namespace

bool LxPainter::scaledDevice(const LxRectF& world, LxRectF* device, double* scaleX, double* scaleY) const
{
    LxTransform t;
    if (!worldTransform(&t))
        return false;
    // Only a positive axis-aligned scale qualifies; a pure translation (both scales exactly 1) and
    // any rotation or shear return false and take the ordinary route.
    if (t.m12 != 0.0 || t.m21 != 0.0 || t.m11 <= 0.0 || t.m22 <= 0.0 || (t.m11 == 1.0 && t.m22 == 1.0))
        return false;
    // Each edge is rounded on its own, so rectangles that share an edge in world units share it in
    // device pixels: at scale 1.5, x 1 width 1 gives device 2 to 3, and x 2 width 1 starts at 3.
    const double left = std::round(world.x * t.m11 + t.dx), top = std::round(world.y * t.m22 + t.dy);
    const double right = std::round((world.x + world.width) * t.m11 + t.dx);
    const double bottom = std::round((world.y + world.height) * t.m22 + t.dy);
    *device = {left, top, right - left, bottom - top};
    *scaleX = t.m11;
    *scaleY = t.m22;
    return true;
}

bool LxPainter::directArea(const LxRectF& world, LxRect* device, std::vector<LxRect>* parts) const
{
    parts->clear();
    LxTransform t;
    if (m_pixels.isNull() || !worldTransform(&t))
        return false;
    // Direct writes copy pixels one to one, so only an exact translation qualifies, with position
    // and size on whole pixels after it.
    if (t.m11 != 1.0 || t.m12 != 0.0 || t.m21 != 0.0 || t.m22 != 1.0)
        return false;
    const double x = world.x + t.dx, y = world.y + t.dy;
    if (!whole(x) || !whole(y) || !whole(world.width) || !whole(world.height))
        return false;
    *device = LxRect::fromSize(int(std::round(x)), int(std::round(y)), int(std::round(world.width)),
                               int(std::round(world.height)));
    const LxRect reach = device->intersected(LxRect::fromSize(0, 0, m_pixels.width, m_pixels.height));
    // The clip, in device pixels: none, or rectangles of whole pixels (a rounded region is one
    // rectangle per row at its corners). It is kept in world units: the translation maps it.
    LxGpMatrix matrix;
    if (LxGdip::GdipCreateMatrix2(1, 0, 0, 1, f(t.dx), f(t.dy), matrix.put()) != Ok)
        return false;
    LxGpRegion clip;
    BOOL infinite = FALSE;
    if (LxGdip::GdipCreateRegion(clip.put()) != Ok || LxGdip::GdipGetClip(m_graphics, clip.get()) != Ok
        || LxGdip::GdipIsInfiniteRegion(clip.get(), m_graphics, &infinite) != Ok)
        return false;
    // With no clip, the part of the rectangle inside the buffer is the one piece; true with no
    // pieces means nothing shows, which callers count as drawn.
    if (infinite) {
        if (!reach.isEmpty())
            parts->push_back(reach);
        return true;
    }
    UINT count = 0;
    if (LxGdip::GdipGetRegionScansCount(clip.get(), &count, matrix.get()) != Ok)
        return false;
    std::vector<RectF> scans(count);
    INT filled = 0;
    if (count > 0 && LxGdip::GdipGetRegionScans(clip.get(), scans.data(), &filled, matrix.get()) != Ok)
        return false;
    for (INT i = 0; i < filled && i < INT(count); ++i) {
        const RectF& r = scans[i];
        // A scan off whole pixels would need partial coverage, so the whole call falls back to
        // GDI+.
        if (!whole(r.X) || !whole(r.Y) || !whole(r.Width) || !whole(r.Height)) {
            parts->clear();
            return false;
        }
        const LxRect part = reach.intersected(LxRect::fromSize(int(std::round(r.X)), int(std::round(r.Y)),
                                                               int(std::round(r.Width)), int(std::round(r.Height))));
        if (!part.isEmpty())
            parts->push_back(part);
    }
    return true;
}

bool LxPainter::fillDirect(const LxRectF& rect, const LxColor& requested)
{
    const LxColor color = withOpacity(requested);
    LxRect device;
    std::vector<LxRect> parts;
    // Only an opaque colour can be written as it is: in premultiplied ARGB an opaque pixel needs
    // no blend with what lies below it.
    if (color.a != 255 || !directArea(rect, &device, &parts))
        return false;
    const unsigned argb = color.argb();
    // Drawing that GDI+ still holds in its queue must reach the rows first, or it could land on
    // top of the fill later.
    LxGdip::GdipFlush(m_graphics, FlushIntentionSync);
    for (const LxRect& part : parts)
        for (int y = part.top; y <= part.bottom; ++y) {
            unsigned* row = m_pixels.row(y);
            std::fill(row + part.left, row + part.right + 1, argb);
        }
    ++m_directWrites;
    return true;
}

namespace {

// Source over destination, both premultiplied: d = s + d * (255 - sa) / 255.
unsigned over(unsigned d, unsigned s)
{
    // Each channel, alpha included, rounds to nearest and is capped at 255; for example s =
    // 0x80404040 over opaque white keeps 127 of each 255, giving 64 + 127 = 191 per colour and 255
    // alpha.
    const unsigned sa = s >> 24;
    if (sa == 255)
        return s;
    if (s == 0)
        return d;
    const unsigned keep = 255 - sa;
    unsigned result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned value = ((s >> shift) & 0xff) + (((d >> shift) & 0xff) * keep + 127) / 255;
        result |= (value > 255 ? 255 : value) << shift;
    }
    return result;
}

// A premultiplied pixel scaled by scale / 256.
unsigned scaled(unsigned s, unsigned scale)
{
    // Rounded per channel: a scale of 128 halves 255 to 128.
    unsigned result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((((s >> shift) & 0xff) * scale + 128) >> 8) << shift;
    return result;
}

// Blends the source pixels of the visible part of `device` (a rectangle of the destination);
// source(row, column) gives the pixel for that place, counted from the device rectangle's corner.
template <typename Source>
void blendInto(const LxPixelBuffer& target, const LxRect& device, const LxRect& visible, double opacity,
               const Source& source)
{
    // Opacity in 256ths: 1 gives 256 and leaves the source unscaled, and 0.5 gives 128.
    const unsigned scale = static_cast<unsigned>(lxRound(opacity * 256.0));
    for (int row = visible.top; row <= visible.bottom; ++row) {
        unsigned* to = target.row(row);
        for (int column = visible.left; column <= visible.right; ++column) {
            const unsigned s = source(row - device.top, column - device.left);
            to[column] = over(to[column], scale >= 256 ? s : scaled(s, scale));
        }
    }
}

}  // namespace

bool LxPainter::drawLayerDirect(const LxOffscreenLayer& layer, int x, int y, double opacity)
{
    const LxPixelBuffer source = layer.pixels();
    LxRect device;
    std::vector<LxRect> parts;
    // Equal tops mean the layer's rows are this painter's own; that case is left to the GDI+ path.
    if (source.isNull() || source.top == m_pixels.top
        || !directArea(LxRectF{double(x), double(y), double(source.width), double(source.height)}, &device, &parts))
        return false;
    // Both graphics are flushed only when something shows: the layer's so its pixels are complete,
    // and the target's so the blend goes over its queued drawing.
    if (!parts.empty()) {
        LxGdip::GdipFlush(layer.graphics(), FlushIntentionSync);
        LxGdip::GdipFlush(m_graphics, FlushIntentionSync);
    }
    for (const LxRect& part : parts)
        blendInto(m_pixels, device, part, opacity, [&source](int row, int column) { return source.row(row)[column]; });
    ++m_directWrites;
    return true;
}

bool LxPainter::drawImageDirect(const LxRect& target, const LxImage& image, const LxRect& part)
{
    LxRect device;
    std::vector<LxRect> parts;
    const LxRectF world{double(target.left), double(target.top), double(target.width()), double(target.height())};
    // right and bottom are inclusive, so part.right must stay below the image width.
    if (part.isEmpty() || part.left < 0 || part.top < 0 || part.right >= image.width() || part.bottom >= image.height()
        || !directArea(world, &device, &parts))
        return false;
    // Nothing visible: the call is done without locking the image.
    if (parts.empty()) {
        ++m_directWrites;
        return true;
    }
    Rect rect(part.left, part.top, part.width(), part.height());
    BitmapData data = {};
    // Locked as PARGB whatever the image's own format, so its rows blend like layer pixels; the
    // lock is held until the unlock below, whichever way the check ends.
    if (LxGdip::GdipBitmapLockBits(image.bitmap(), &rect, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok)
        return false;
    const LxPixelBuffer source{static_cast<unsigned char*>(data.Scan0), data.Stride, int(data.Width), int(data.Height)};
    // A part drawn larger or smaller than it is must be the same along the direction it is
    // stretched in (as a nine-patch's edges and middle are): then every sampling gives the same
    // pixels. Anything else is left to GDI+'s filtering.
    const bool stretchX = device.width() != source.width, stretchY = device.height() != source.height;
    // For example, a 1 by 10 edge slice drawn 40 pixels wide passes when each of its rows is one
    // colour, and every device pixel then takes column 0; with no stretch both loops are skipped
    // and the part is copied pixel for pixel.
    bool uniform = true;
    for (int row = 0; uniform && stretchX && row < source.height; ++row)
        for (int column = 1; uniform && column < source.width; ++column)
            uniform = source.row(row)[column] == source.row(row)[0];
    for (int row = 1; uniform && stretchY && row < source.height; ++row)
        for (int column = 0; uniform && column < source.width; ++column)
            uniform = source.row(row)[column] == source.row(0)[column];
    if (uniform) {
        LxGdip::GdipFlush(m_graphics, FlushIntentionSync);
        for (const LxRect& visible : parts)
            blendInto(m_pixels, device, visible, m_opacity, [&](int row, int column) {
                return source.row(stretchY ? 0 : row)[stretchX ? 0 : column];
            });
        ++m_directWrites;
    }
    LxGdip::GdipBitmapUnlockBits(image.bitmap(), &data);
    return uniform;
}

bool LxPainter::drawStretchedDirect(const LxRect& target, const LxImage& image)
{
    LxRect device;
    std::vector<LxRect> parts;
    const LxRectF world{double(target.left), double(target.top), double(target.width()), double(target.height())};
    // directArea is checked before stretchedTo, so the resampling and its kept copy are made only
    // when the result can be written directly.
    if (!directArea(world, &device, &parts))
        return false;
    const LxImage stretched = image.stretchedTo(target.width(), target.height());
    // The stretched copy has the target's size, so drawImageDirect copies it without stretching; a
    // null copy (several frames, too large) returns false so that GDI+ draws it.
    return !stretched.isNull()
           && drawImageDirect(target, stretched, LxRect::fromSize(0, 0, target.width(), target.height()));
}

void LxPainter::fillRect(const LxRectF& requested, const LxColor& color)
{
    LxRectF device;
    double sx = 1, sy = 1;
    if (scaledDevice(requested, &device, &sx, &sy)) {
        // Scaled: the fill covers whole device pixels, so its edges stay sharp.
        if (device.width > 0 && device.height > 0) {
            // The recursive call runs under the identity transform, where scaledDevice is false,
            // so it takes the direct or GDI+ route in device pixels.
            DeviceScope scope(*this);
            fillRect(device, color);
        }
        return;
    }
    if (fillDirect(requested, color))
        return;
    // Only the part that can show is filled: the same pixels, less work for a small clip.
    LxRectF rect = requested;
    RectF visible;
    if (m_graphics && LxGdip::GdipGetVisibleClipBounds(m_graphics, &visible) == Ok) {
        const LxRectF bounds{visible.X, visible.Y, visible.Width, visible.Height};
        if (!rect.intersects(bounds))
            return;
        // The clip bounds are grown by one pixel on each side: bounds (10, 10, 100, 100) become
        // (9, 9, 102, 102).
        if (!bounds.contains(rect))
            rect = rect.intersected(bounds.translated(-1, -1).united(bounds.translated(1, 1)));
    }
    LxGpBrush brush;
    if (!m_graphics || LxGdip::GdipCreateSolidFill(withOpacity(color).argb(), reinterpret_cast<GpSolidFill**>(brush.put())) != Ok)
        return;
    m_status = LxGdip::GdipFillRectangle(m_graphics, brush.get(), f(rect.x), f(rect.y), f(rect.width), f(rect.height));
}

void LxPainter::drawRect(const LxRectF& rect, const LxColor& color)
{
    LxGpPen pen;
    if (!m_graphics || LxGdip::GdipCreatePen1(withOpacity(color).argb(), 1.0f, UnitPixel, pen.put()) != Ok)
        return;
    m_status = LxGdip::GdipDrawRectangle(m_graphics, pen.get(), f(rect.x), f(rect.y), f(rect.width), f(rect.height));
}

void LxPainter::drawLine(const LxPointF& p1, const LxPointF& p2, const LxColor& color)
{
    LxGpPen pen;
    if (!m_graphics || LxGdip::GdipCreatePen1(withOpacity(color).argb(), 1.0f, UnitPixel, pen.put()) != Ok)
        return;
    m_status = LxGdip::GdipDrawLine(m_graphics, pen.get(), f(p1.x), f(p1.y), f(p2.x), f(p2.y));
}

bool LxPainter::outsideClip(const LxRectF& rect) const
{
    RectF visible;
    // Without a graphics, or when the query fails, the rectangle counts as visible, so callers
    // draw rather than skip.
    if (!m_graphics || LxGdip::GdipGetVisibleClipBounds(m_graphics, &visible) != Ok)
        return false;
    return !rect.intersects({visible.X, visible.Y, visible.Width, visible.Height});
}

bool LxPainter::visibleWithin(const LxRectF& rect) const
{
    RectF visible;
    // True when the rectangle covers the whole visible clip bounds; false when the query fails.
    if (!m_graphics || LxGdip::GdipGetVisibleClipBounds(m_graphics, &visible) != Ok)
        return false;
    return rect.contains(LxRectF{visible.X, visible.Y, visible.Width, visible.Height});
}

void LxPainter::drawImage(double x, double y, double width, double height, const LxImage& image)
{
    if (!m_graphics || image.isNull() || outsideClip({x, y, width, height}))
        return;
    LxRectF device;
    double sx = 1, sy = 1;
    // Scaled: the world rectangle is rounded to whole units and drawn as the full source through
    // the LxRect overload, which snaps it to device pixels and picks a rendering.
    if (scaledDevice({x, y, width, height}, &device, &sx, &sy)) {
        drawImage(LxRect::fromSize(lxRound(x), lxRound(y), lxRound(width), lxRound(height)), image,
                  LxRect::fromSize(0, 0, image.width(), image.height()));
        return;
    }
    // At its own size on whole pixels, the image's pixels are blended straight into the buffer: the
    // same pixels as GDI+ gives, without its per-pixel sampling.
    if (whole(x) && whole(y) && width == image.width() && height == image.height()
        && drawImageDirect(LxRect::fromSize(lxRound(x), lxRound(y), image.width(), image.height()), image,
                           LxRect::fromSize(0, 0, image.width(), image.height())))
        return;
    // Any other whole-pixel size tries a resampled copy made at the target size.
    if (whole(x) && whole(y) && whole(width) && whole(height)
        && drawStretchedDirect(LxRect::fromSize(lxRound(x), lxRound(y), lxRound(width), lxRound(height)), image))
        return;
    // Below full opacity the alpha matrix goes with the rectangle-to-rectangle call; otherwise the
    // plain call draws.
    LxGpImageAttributes attributes = alphaAttributes(m_opacity);
    if (!attributes) {
        m_status = LxGdip::GdipDrawImageRect(m_graphics, image.bitmap(), f(x), f(y), f(width), f(height));
        return;
    }
    m_status = LxGdip::GdipDrawImageRectRect(m_graphics, image.bitmap(), f(x), f(y), f(width), f(height), 0.0f, 0.0f,
                                             f(image.width()), f(image.height()), UnitPixel, attributes.get(),
                                             nullptr, nullptr);
}

void LxPainter::drawImage(const LxRect& target, const LxImage& image, const LxRect& source)
{
    if (!m_graphics || image.isNull())
        return;
    LxRectF device;
    double sx = 1, sy = 1;
    if (scaledDevice(LxRectF{double(target.left), double(target.top), double(target.width()), double(target.height())},
                     &device, &sx, &sy)) {
        // Scaled: the part is drawn into whole device pixels (pieces that meet in world
        // coordinates meet in device pixels too), from the image's rendering for the scale.
        if (device.width > 0 && device.height > 0) {
            DeviceScope scope(*this);
            drawImageAt(LxRect::fromSize(lxRound(device.x), lxRound(device.y), lxRound(device.width),
                                         lxRound(device.height)),
                        image, source, sx > sy ? sx : sy);
        }
        return;
    }
    drawImageAt(target, image, source, 1.0);
}

void LxPainter::drawImageAt(const LxRect& target, const LxImage& image, const LxRect& source, double scale)
{
    if (scale > 1.0) {
        // The rendering made for the scale, with the source part taken at its size.
        const LxImage rendering = image.renderingFor(scale);
        if (!rendering.sameRecord(image)) {
            const double fx = double(rendering.width()) / image.width();
            const double fy = double(rendering.height()) / image.height();
            // Edges are mapped from their exclusive ends so that adjacent parts stay adjacent:
            // with an image 20 wide and a rendering 30 wide (fx 1.5), source columns 4 to 9 become
            // 6 to 14, nine columns.
            const LxRect part{lxRound(source.left * fx), lxRound(source.top * fy), lxRound((source.right + 1) * fx) - 1,
                              lxRound((source.bottom + 1) * fy) - 1};
            if (!part.isEmpty()) {
                // Scale 1 keeps the rendering itself from being looked up for a rendering again.
                drawImageAt(target, rendering, part, 1.0);
                return;
            }
        }
    }
    if (drawImageDirect(target, image, source))
        return;
    // Only the whole image can be stretched directly, because stretchedTo resamples all of it.
    if (source.left == 0 && source.top == 0 && source.width() == image.width() && source.height() == image.height()
        && drawStretchedDirect(target, image))
        return;
    LxRectF to{double(target.left), double(target.top), double(target.width()), double(target.height())};
    LxRectF from{double(source.left), double(source.top), double(source.width()), double(source.height())};
    RectF visible;
    if (LxGdip::GdipGetVisibleClipBounds(m_graphics, &visible) == Ok) {
        // A large stretched image mostly outside the clip: only the part that shows, with its
        // matching source part (a pixel of margin keeps the sampling at the edges the same).
        const LxRectF bounds{visible.X - 2, visible.Y - 2, visible.Width + 4, visible.Height + 4};
        if (!to.intersects(bounds))
            return;
        if (!bounds.contains(to) && to.width > 0 && to.height > 0) {
            const LxRectF part = to.intersected(bounds);
            const double sx = from.width / to.width, sy = from.height / to.height;
            // The source part shrinks in proportion: a target (0, 0, 1000, 100) drawn from a
            // source 10 wide takes 0.01 source units per target unit, so a part starting at x 96
            // starts at source x 0.96.
            from = {from.x + (part.x - to.x) * sx, from.y + (part.y - to.y) * sy, part.width * sx, part.height * sy};
            to = part;
        }
    }
    LxGpImageAttributes attributes = alphaAttributes(m_opacity);
    m_status = LxGdip::GdipDrawImageRectRect(m_graphics, image.bitmap(), f(to.x), f(to.y), f(to.width), f(to.height),
                                             f(from.x), f(from.y), f(from.width), f(from.height), UnitPixel,
                                             attributes.get(), nullptr, nullptr);
}

void LxPainter::drawNinePatch(const LxRect& target, const LxImage& image, const LxMargins& m)
{
    if (image.isNull())
        return;
    LxRectF device;
    double sx = 1, sy = 1;
    if (scaledDevice(LxRectF{double(target.left), double(target.top), double(target.width()), double(target.height())},
                     &device, &sx, &sy)) {
        // Scaled: the nine-patch is put together in device pixels from the image's rendering for
        // the scale, its margins scaled with it, every piece at its natural size (nothing
        // resampled, no seams between tiles). Without a rendering that large (beyond 2x, or an
        // image the build did not render) each piece is mapped and stretched on its own.
        const double scale = sx > sy ? sx : sy;
        // fx and fy are the rendering's real size ratio, 1 when renderingFor returns the image
        // itself.
        const LxImage rendering = image.renderingFor(scale);
        const double fx = double(rendering.width()) / image.width();
        const double fy = double(rendering.height()) / image.height();
        // The rendering is used when it reaches the scale within 0.05: at scale 1.5, a 20-pixel
        // image with a 30-pixel rendering gives fx 1.5, and margins of 4 become 6.
        if (fx + 0.05 >= sx && fy + 0.05 >= sy && device.width > 0 && device.height > 0) {
            const LxMargins scaled{lxRound(m.left * fx), lxRound(m.top * fy), lxRound(m.right * fx),
                                   lxRound(m.bottom * fy)};
            DeviceScope scope(*this);
            // Under the identity transform the recursion skips this branch and lays the
            // rendering's pieces out at natural size in device pixels.
            drawNinePatch(LxRect::fromSize(lxRound(device.x), lxRound(device.y), lxRound(device.width),
                                           lxRound(device.height)),
                          rendering, scaled);
            return;
        }
    }
    const int W = image.width(), H = image.height();
    // The source's edge pieces and centre lie between the image's margins.
    const int E = W - m.right - m.left;
    const int Q = H - m.bottom - m.top;
    const int x1 = target.left, y1 = target.top, x2 = target.right, y2 = target.bottom;
    // A target narrower or lower than its two margins shows a part of each margin in proportion,
    // so that nothing is drawn outside it.
    int L = m.left, T = m.top, R = m.right, B = m.bottom;
    const int tw = x2 - x1 + 1, th = y2 - y1 + 1;
    if (L + R > tw) {
        // For example, a target 10 wide with margins 8 and 4 gives L = 10 * 8 / 12 = 6 and R = 10
        // - 6 = 4; the left piece is the first 6 of the left margin's 8 columns, and the right
        // piece is all of the right margin.
        L = tw > 0 ? tw * L / (L + R) : 0;
        R = tw > 0 ? tw - L : 0;
    }
    if (T + B > th) {
        T = th > 0 ? th * T / (T + B) : 0;
        B = th > 0 ? th - T : 0;
    }
    // Each piece at its natural size: source (sx, sy, w, h) drawn at (x, y).
    auto piece = [&](int sx, int sy, int w, int h, int x, int y) {
        // Source and target sizes match, so under a translation each piece is an exact direct
        // copy, and under a scale each goes through drawImage's device rounding.
        drawImage(LxRect::fromSize(x, y, w, h), image, LxRect::fromSize(sx, sy, w, h));
    };

    if (L >= 1 && T >= 1)
        piece(0, 0, L, T, x1, y1);
    if (R > 0 && T >= 1)
        piece(W - R, 0, R, T, x2 - R + 1, y1);
    if (L >= 1 && B >= 1)
        piece(0, H - B, L, B, x1, y2 - B + 1);
    if (R > 0 && B >= 1)
        piece(W - R, H - B, R, B, x2 - R + 1, y2 - B + 1);

    if (E > 0 && (T >= 1 || B >= 1)) {
        const int span = tw - L - R;
        auto horizontal = [&](int width, int x) {
            if (T >= 1)
                piece(m.left, 0, width, T, x, y1);
            if (B >= 1)
                piece(m.left, H - B, width, B, x, y2 - B + 1);
        };
        // Edges are tiled, not stretched: a span of 25 with E 10 draws two tiles at L and L + 10
        // and a remainder 5 wide at L + 20, taken from the start of the edge.
        for (int k = 0; span > 0 && k < span / E; ++k)
            horizontal(E, x1 + L + k * E);
        if (span > 0 && span % E > 0)
            horizontal(span % E, x1 + L + (span / E) * E);
    }
    if (Q >= 1 && (L >= 1 || R >= 1)) {
        const int span = th - T - B;
        auto vertical = [&](int height, int y) {
            if (L >= 1)
                piece(0, m.top, L, height, x1, y);
            if (R > 0)
                piece(W - R, m.top, R, height, x2 - R + 1, y);
        };
        // The side edges are tiled downward the same way, by Q.
        for (int k = 0; span > 0 && k < span / Q; ++k)
            vertical(Q, y1 + T + k * Q);
        if (span > 0 && span % Q > 0)
            vertical(span % Q, y1 + T + (span / Q) * Q);
    }
}

void LxPainter::drawText(const LxRectF& rect, const LxString& text, const LxFont& font)
{
    if (!m_graphics || text.isEmpty())
        return;
    LxColor color = font.color();
    // Fully opaque text is drawn with alpha 254.
    if (color.a == 255)
        color.a = 254;
    color = withOpacity(color);
    if (outsideClip(rect))
        return;
    LxGpBrush brush;
    GpFont* gpFont = LxFont::sharedGdipFont(font);
    LxGpStringFormat format = lxStringFormat(StringFormatFlagsMeasureTrailingSpaces);
    if (!gpFont || !format
        || LxGdip::GdipCreateSolidFill(color.argb(), reinterpret_cast<GpSolidFill**>(brush.put())) != Ok)
        return;
    LxRectF device;
    double sx = 1, sy = 1;
    // Only an equal scale on both axes draws glyphs at device size; unequal scales and
    // translations draw with the unscaled font under the world transform.
    if (scaledDevice(rect, &device, &sx, &sy) && sx == sy) {
        // Scaled: the glyphs are made at the scaled size in device pixels (hinted there, not
        // drawn small and stretched); one em more keeps the text on its line where its measure
        // was made at another scale.
        LxFont scaled = font;
        scaled.setSize(font.size() * sx);
        GpFont* deviceFont = LxFont::sharedGdipFont(scaled);
        if (!deviceFont)
            return;
        DeviceScope scope(*this);
        const RectF layout(f(device.x), f(device.y), f(device.width + scaled.size()), f(device.height + 1));
        m_status = LxGdip::GdipDrawString(m_graphics, text.c_str(), static_cast<INT>(text.size()), deviceFont, &layout,
                                          format.get(), brush.get());
        return;
    }
    const RectF layout(f(rect.x), f(rect.y), f(rect.width), f(rect.height));
    m_status = LxGdip::GdipDrawString(m_graphics, text.c_str(), static_cast<INT>(text.size()), gpFont, &layout,
                                      format.get(), brush.get());
}

void LxPainter::drawLayer(const LxOffscreenLayer& layer)
{
    // The direct route goes first; the combined opacity is the layer's times the painter's.
    if (!m_graphics || !layer.isValid() || drawLayerDirect(layer, 0, 0, layer.opacity() * m_opacity))
        return;
    // Unlike drawImage, this path makes the alpha matrix even at full opacity, and if it cannot be
    // made nothing is drawn.
    LxGpImageAttributes attributes = alphaMatrix(layer.opacity() * m_opacity);
    if (!attributes)
        return;
    m_status = LxGdip::GdipDrawImageRectRectI(m_graphics, layer.bitmap(), 0, 0, layer.width(), layer.height(), 0, 0,
                                              layer.width(), layer.height(), UnitPixel, attributes.get(), nullptr,
                                              nullptr);
}

void LxPainter::drawLayer(const LxOffscreenLayer& layer, int x, int y)
{
    if (!m_graphics || !layer.isValid() || drawLayerDirect(layer, x, y, layer.opacity() * m_opacity))
        return;
    LxRectF to{double(x), double(y), double(layer.width()), double(layer.height())};
    LxRectF from{0, 0, double(layer.width()), double(layer.height())};
    RectF visible;
    if (LxGdip::GdipGetVisibleClipBounds(m_graphics, &visible) == Ok) {
        // Whole pixels with a pixel of margin: the edge pixels sample as they would in full.
        const LxRectF bounds{std::floor(visible.X) - 1, std::floor(visible.Y) - 1, std::ceil(visible.Width) + 3,
                             std::ceil(visible.Height) + 3};
        if (!to.intersects(bounds))
            return;
        if (!bounds.contains(to)) {
            const LxRectF part = to.intersected(bounds);
            // Layer and target are one to one, so the source part is the target part's offset
            // within the layer.
            from = {part.x - to.x, part.y - to.y, part.width, part.height};
            to = part;
        }
    }
    LxGpImageAttributes attributes = alphaAttributes(layer.opacity() * m_opacity);
    m_status = LxGdip::GdipDrawImageRectRect(m_graphics, layer.bitmap(), f(to.x), f(to.y), f(to.width), f(to.height),
                                             f(from.x), f(from.y), f(from.width), f(from.height), UnitPixel,
                                             attributes.get(), nullptr, nullptr);
}

void LxPainter::drawLayerAtDevice(const LxOffscreenLayer& layer, int x, int y)
{
    // x and y are device pixels: the scope drops the world transform for this draw.
    DeviceScope scope(*this);
    drawLayer(layer, x, y);
}

void LxPainter::save()
{
    GraphicsState state = 0;
    // A state is pushed only when GDI+ saved one; restore pops the latest and does nothing on an
    // empty stack.
    if (m_graphics && (m_status = LxGdip::GdipSaveGraphics(m_graphics, &state)) == Ok)
        m_states.append(state);
}

void LxPainter::restore()
{
    if (!m_graphics || m_states.isEmpty())
        return;
    const unsigned state = m_states.at(m_states.size() - 1);
    m_states.removeAt(m_states.size() - 1);
    m_status = LxGdip::GdipRestoreGraphics(m_graphics, state);
}

void LxPainter::setTransform(const LxTransform& t)
{
    LxGpMatrix matrix;
    // Replaces the world transform rather than combining with it; on failure the old transform
    // stays.
    if (!m_graphics
        || LxGdip::GdipCreateMatrix2(f(t.m11), f(t.m12), f(t.m21), f(t.m22), f(t.dx), f(t.dy), matrix.put()) != Ok)
        return;
    m_status = LxGdip::GdipSetWorldTransform(m_graphics, matrix.get());
}

bool LxPainter::worldTransform(LxTransform* transform) const
{
    LxGpMatrix matrix;
    REAL e[6] = {1, 0, 0, 1, 0, 0};
    if (!m_graphics || LxGdip::GdipCreateMatrix(matrix.put()) != Ok
        || LxGdip::GdipGetWorldTransform(m_graphics, matrix.get()) != Ok
        || LxGdip::GdipGetMatrixElements(matrix.get(), e) != Ok)
        return false;
    *transform = {e[0], e[1], e[2], e[3], e[4], e[5]};
    return true;
}

LxTransform LxPainter::transform() const
{
    LxTransform t = {1, 0, 0, 1, 0, 0};
    // The identity when the transform cannot be read.
    worldTransform(&t);
    return t;
}

void LxPainter::setClipRect(const LxRectF& rect, int mode)
{
    if (m_graphics)
        m_status = LxGdip::GdipSetClipRect(m_graphics, f(rect.x), f(rect.y), f(rect.width), f(rect.height),
                                           combineMode(mode));
}

void LxPainter::setClipRegion(const LxRegion& region, int mode)
{
    // A null region leaves the clip unchanged.
    if (m_graphics && !region.isNull())
        m_status = LxGdip::GdipSetClipRegion(m_graphics, region.get(), combineMode(mode));
}
