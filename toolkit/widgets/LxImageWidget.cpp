/*
 * Gives a frame item the five state images of an edit field and an even margin. LxImageWidget uses
 * that frame, with margin 6, as its background. It shows a picture centred inside it and sizes
 * itself to the picture plus the picture's margins.
 */
#include "LxImageWidget.h"

#include "LxAnchors.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxResourceLib.h"
#include "LxUrl.h"
#include "LxWidgetEventHandler.h"

LX_DEFINE_CLASS(LxImageWidget, lxTypeTag("IEWT"), LxWidgetItem)

void lxSetEditFrameImages(LxGraphicsFrameItem* frame, int margin)
{
    // A null frame is ignored.
    if (!frame)
        return;
    frame->setObjectName(L"background");
    frame->setImage(LxGraphicsFrameItem::Normal, LxString(L"lxgui:edit_normal.png"));
    frame->setImage(LxGraphicsFrameItem::Hover, LxString(L"lxgui:edit_hover.png"));
    frame->setImage(LxGraphicsFrameItem::Focused, LxString(L"lxgui:edit_focus.png"));
    frame->setImage(LxGraphicsFrameItem::Pressed, LxString(L"lxgui:edit_pressdown.png"));
    frame->setImage(LxGraphicsFrameItem::Disabled, LxString(L"lxgui:edit_disable.png"));
    frame->setMargins({margin, margin, margin, margin});
}

LxImageWidget::LxImageWidget(LxGraphicsItem* parent) : LxWidgetItem(parent)
{
    setEventHandler(new LxWidgetEventHandler(this));
    setObjectName(L"imagewidget");
    lxSetEditFrameImages(background(), 6);
}

void LxImageWidget::setImage(const LxString& url)
{
    // The pixmap item is made on the first call only. Later calls swap the pixmap and size the
    // widget again.
    if (!m_image) {
        m_image = new LxGraphicsPixmapItem(this);
        if (!m_image)
            return;
        m_image->setObjectName(L"image");
        LxAnchors* anchors = lxAnchors(m_image);
        anchors->setMargins(2);
        anchors->setCenterIn(this);
    }
    m_image->setPixmap(imageFromUrl(LxUrl(url)));
    LxAnchors* anchors = lxAnchors(m_image);
    // The widget is sized to the picture plus its anchor margins. A 32x32 picture with margins of
    // 2 gives a 36x36 rectangle.
    setRect({0, 0, m_image->width() + anchors->leftMargin() + anchors->rightMargin(),
             m_image->height() + anchors->topMargin() + anchors->bottomMargin()});
    // Each offset is the difference between opposite margins. With all margins at 2 both offsets
    // are 0, so the picture sits exactly in the middle.
    anchors->setHorizontalCenterOffset(anchors->rightMargin() - anchors->leftMargin());
    anchors->setVerticalCenterOffset(anchors->bottomMargin() - anchors->topMargin());
}
