#pragma once
// Image items. LxGraphicsPixmapItem draws its image scaled into its rounded size at its rounded
// offset. LxGraphicsMarginsPixmapItem draws a nine-patch: corners and edges at natural size (edges
// tiled) and, when fill-centre is on, the centre stretched. Both draw nothing without an image.
//
// A nine-patch is put together once, in a bitmap of the item's size that the item keeps, and
// later paints draw that bitmap (the part of it that the clip leaves): a change of size, image,
// frame, margins or fill-centre makes it anew at the next paint.

#include <memory>

#include "LxGraphicsItem.h"
#include "LxImage.h"
#include "LxOffscreenLayer.h"
#include "LxPainter.h"

class LxGraphicsPixmapItem : public LxGraphicsItem {
    LX_DECLARE_CLASS(LxGraphicsPixmapItem)

public:
    explicit LxGraphicsPixmapItem(LxGraphicsItem* parent = nullptr, LxGraphicsScene* scene = nullptr)
        : LxGraphicsItem(parent, scene)
    {
    }
    // Stores the image and takes its size as the rectangle (0, 0, width, height).
    void setPixmap(const LxImage& pixmap);
    const LxImage& pixmap() const { return m_pixmap; }
    // The frame of a multi-frame image this item shows (its own, not the shared image's).
    void setFrame(int frame);
    int frame() const { return m_frame; }
    void setOffset(const LxPointF& offset);
    LxPointF offset() const { return m_offset; }
    void paint(LxPainter* painter, const void* option) override;

private:
    LxImage m_pixmap;
    LxPointF m_offset;
    int m_frame = 0;
};

class LxGraphicsMarginsPixmapItem : public LxGraphicsItem {
    LX_DECLARE_CLASS(LxGraphicsMarginsPixmapItem)

public:
    explicit LxGraphicsMarginsPixmapItem(LxGraphicsItem* parent = nullptr, LxGraphicsScene* scene = nullptr)
        : LxGraphicsItem(parent, scene)
    {
    }
    // Stores the image and takes its size.
    void setPixmap(const LxImage& pixmap);
    // Loads through the resource library and image cache first (a missing image clears it).
    void setPixmapUrl(const LxString& url);
    const LxImage& pixmap() const { return m_pixmap; }
    // The frame of a multi-frame image this item shows (its own, not the shared image's).
    void setFrame(int frame);
    int frame() const { return m_frame; }
    void setMargins(const LxMargins& margins);
    const LxMargins& margins() const { return m_margins; }
    void setFillCenter(bool fill);
    bool fillCenter() const { return m_fillCenter; }
    void paint(LxPainter* painter, const void* option) override;
    // How many times the nine-patch bitmap was put together (for tests and benchmarks).
    int patchBuilds() const { return m_patchBuilds; }

private:
    // The pieces of the nine-patch into target, straight from the image.
    void drawPieces(LxPainter& painter, const LxRect& target) const;
    // The kept bitmap at the size, made anew when stale; null when none can be had.
    // Scaled (a view at a DPI other than 96): the bitmap is kept in device pixels, the pieces
    // drawn into it at the scales that map the item's size onto it.
    const LxOffscreenLayer* patch(int width, int height, double scaleX = 1.0, double scaleY = 1.0);

    LxImage m_pixmap;
    LxMargins m_margins;
    bool m_fillCenter = true;
    int m_frame = 0;
    std::unique_ptr<LxOffscreenLayer> m_patch;
    bool m_patchStale = true;
    double m_patchScaleX = 1.0;
    double m_patchScaleY = 1.0;
    int m_patchBuilds = 0;
};

// Selects the item's own frame of a shared multi-frame image right before it is drawn.
void lxSelectItemFrame(const LxImage& image, int frame);
