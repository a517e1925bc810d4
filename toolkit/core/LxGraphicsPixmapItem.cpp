/*
 * Two image items. The plain one draws its image scaled to its rounded size at its rounded offset.
 * The margins item draws a nine-patch and keeps the result in an offscreen layer: its setters mark
 * that layer stale, and the next paint rebuilds it through patch(), which draws with drawPieces. A
 * nine-patch too big for the layer is drawn piece by piece on every paint. Both items call
 * lxSelectItemFrame right before drawing, so each shows its own frame of a multi-frame image.
 */
#include "LxGraphicsPixmapItem.h"

#include "LxResourceLib.h"
#include "LxTransform.h"

LX_DEFINE_CLASS(LxGraphicsPixmapItem, lxTypeTag("GPPM"), LxGraphicsItem)
LX_DEFINE_CLASS(LxGraphicsMarginsPixmapItem, lxTypeTag("GMPP"), LxGraphicsItem)

void LxGraphicsPixmapItem::setPixmap(const LxImage& pixmap)
{
    m_pixmap = pixmap;
    // The rectangle always starts at the origin; placement inside it comes from m_offset at paint
    // time.
    setRect({0, 0, static_cast<double>(pixmap.width()), static_cast<double>(pixmap.height())});
    update();
}

// Single-frame images are left untouched. The wanted frame is wrapped into range only for the
// comparison: with 4 frames, -1 compares as 3 and 5 as 1. The frame is switched only when it
// differs from the active one.
void lxSelectItemFrame(const LxImage& image, int frame)
{
    if (image.frameCount() < 2)
        return;
    const int n = image.frameCount();
    if (image.activeFrame() != ((frame % n) + n) % n) {
        // setActiveFrame is called on a local LxImage made from image, because image is a const
        // reference.
        LxImage handle = image;
        handle.setActiveFrame(frame);
    }
}

void LxGraphicsPixmapItem::setFrame(int frame)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    update();
}

void LxGraphicsMarginsPixmapItem::setFrame(int frame)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    // The kept bitmap was drawn from the old frame, so it has to be rebuilt.
    m_patchStale = true;
    update();
}

void LxGraphicsPixmapItem::setOffset(const LxPointF& offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    update();
}

void LxGraphicsPixmapItem::paint(LxPainter* painter, const void*)
{
    if (m_pixmap.isNull())
        return;
    // The frame is chosen at each paint, not in setFrame, because another item may have switched
    // the same image to its own frame in the meantime.
    lxSelectItemFrame(m_pixmap, m_frame);
    painter->drawImage(lxRound(m_offset.x), lxRound(m_offset.y), lxRound(width()), lxRound(height()), m_pixmap);
}

namespace {

// Bigger nine-patches are drawn piece by piece rather than kept (16 MiB of pixels).
constexpr long long kMaxPatchPixels = 4LL * 1024 * 1024;

}  // namespace

void LxGraphicsMarginsPixmapItem::setPixmap(const LxImage& pixmap)
{
    m_pixmap = pixmap;
    m_patchStale = true;
    setSize(pixmap.width(), pixmap.height());
    update();
}

void LxGraphicsMarginsPixmapItem::setPixmapUrl(const LxString& url)
{
    setPixmap(imageFromUrl(LxUrl(url)));
}

void LxGraphicsMarginsPixmapItem::setMargins(const LxMargins& margins)
{
    m_margins = margins;
    m_patchStale = true;
    update();
}

void LxGraphicsMarginsPixmapItem::setFillCenter(bool fill)
{
    m_fillCenter = fill;
    m_patchStale = true;
    update();
}

void LxGraphicsMarginsPixmapItem::paint(LxPainter* painter, const void*)
{
    // A null image or an item with no area draws nothing and builds no bitmap.
    if (m_pixmap.isNull() || width() <= 0 || height() <= 0)
        return;
    const LxRect target = boundingRect().toRect();
    const int W = m_pixmap.width(), H = m_pixmap.height();
    // Without margins there is no nine-patch, so the whole image is stretched into the target.
    if (m_margins.isNull()) {
        lxSelectItemFrame(m_pixmap, m_frame);
        painter->drawImage(target.left, target.top, target.width(), target.height(), m_pixmap);
        return;
    }
    // At natural size the nine-patch equals the image, so it is copied one to one without building
    // a bitmap.
    if (target.width() == W && target.height() == H) {
        lxSelectItemFrame(m_pixmap, m_frame);
        painter->drawImage(target, m_pixmap, LxRect::fromSize(0, 0, W, H));
        return;
    }
    LxRectF device;
    double sx = 1, sy = 1;
    if (painter->scaledDevice(LxRectF{double(target.left), double(target.top), double(target.width()),
                                      double(target.height())},
                              &device, &sx, &sy)) {
        // For example, a 200x40 target on a device scaled by 1.5 gives dw 300, dh 60, and scales
        // of 1.5 for patch().
        const int dw = lxRound(device.width), dh = lxRound(device.height);
        if (dw <= 0 || dh <= 0)
            return;
        if (const LxOffscreenLayer* kept = patch(dw, dh, double(dw) / target.width(), double(dh) / target.height())) {
            painter->drawLayerAtDevice(*kept, lxRound(device.x), lxRound(device.y));
            return;
        }
        // Falls back to this when patch() returns null, either because the size is over
        // kMaxPatchPixels or because the layer is invalid.
        drawPieces(*painter, target);
        return;
    }
    if (const LxOffscreenLayer* kept = patch(target.width(), target.height())) {
        painter->drawLayer(*kept, target.left, target.top);
        return;
    }
    drawPieces(*painter, target);
}

const LxOffscreenLayer* LxGraphicsMarginsPixmapItem::patch(int width, int height, double scaleX, double scaleY)
{
    // The limit is inclusive: 2048x2048 (4194304 pixels) is kept, 2049x2048 is not. An oversized
    // request also frees any bitmap already held.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPatchPixels) {
        m_patch.reset();
        return nullptr;
    }
    // A bitmap drawn at other scales is stale even when its pixel size matches.
    if (scaleX != m_patchScaleX || scaleY != m_patchScaleY) {
        m_patchScaleX = scaleX;
        m_patchScaleY = scaleY;
        m_patchStale = true;
    }
    if (m_patch && !m_patchStale && m_patch->width() == width && m_patch->height() == height)
        return m_patch.get();
    // At the same size the existing layer is cleared to transparent and reused, not reallocated.
    if (m_patch && m_patch->width() == width && m_patch->height() == height)
        LxGdip::GdipGraphicsClear(m_patch->graphics(), 0);
    else
        m_patch = std::make_unique<LxOffscreenLayer>(width, height);
    if (!m_patch->isValid()) {
        m_patch.reset();
        return nullptr;
    }
    {
        LxPainter painter(*m_patch);
        if (scaleX == 1.0 && scaleY == 1.0) {
            drawPieces(painter, LxRect::fromSize(0, 0, width, height));
        } else {
            painter.setTransform(LxTransform(scaleX, 0, 0, scaleY, 0, 0));
            // Pieces are laid out in item units and scaled up. For example, width 300 at scale 1.5
            // gives a 200-unit target.
            drawPieces(painter, LxRect::fromSize(0, 0, lxRound(width / scaleX), lxRound(height / scaleY)));
        }
    }
    // The flush completes drawing into the layer before it is handed to the caller.
    LxGdip::GdipFlush(m_patch->graphics(), Gdiplus::FlushIntentionSync);
    m_patchStale = false;
    ++m_patchBuilds;
    return m_patch.get();
}

void LxGraphicsMarginsPixmapItem::drawPieces(LxPainter& painter, const LxRect& target) const
{
    lxSelectItemFrame(m_pixmap, m_frame);
    const int W = m_pixmap.width(), H = m_pixmap.height();
    // drawNinePatch draws corners and edges. The centre is drawn below, only when m_fillCenter is
    // set.
    painter.drawNinePatch(target, m_pixmap, m_margins);
    if (!m_fillCenter)
        return;
    const LxRect centre{target.left + m_margins.left, target.top + m_margins.top, target.right - m_margins.right,
                        target.bottom - m_margins.bottom};
    // The source centre is the image minus its margins. Its right and bottom are W or H minus the
    // margin minus one.
    LxRect source{m_margins.left, m_margins.top, W - m_margins.right - 1, H - m_margins.bottom - 1};
    if (centre.isEmpty() || source.isEmpty())
        return;
    // Keep the stretched centre clear of the right and bottom edge pixels.
    if (centre.width() != source.width() && m_margins.right > 0 && source.width() > 1)
        --source.right;
    if (centre.height() != source.height() && m_margins.bottom > 0 && source.height() > 1)
        --source.bottom;
    painter.drawImage(centre, m_pixmap, source);
}
