/*
 * Shows one content item inside a clipped area and manages two scroll bars for it. A single
 * ContentObserver watches both the area and the content, and calls contentChanged on each geometry
 * change. contentChanged creates, shows or hides the bars, lets each bar apply its value again
 * (which calls back into scrollAlong to move the content), and refreshes the content's clip
 * rectangle. m_updating keeps the content's own move inside scrollAlong from re-entering that
 * chain. Bars are made lazily and afterwards only hidden, so their pointers stay valid until the
 * children are deleted.
 */
#include "LxScrollArea.h"

#include "LxAnchors.h"
#include "LxEvent.h"
#include "LxEventHandler.h"
#include "LxGraphicsFrameItem.h"
#include "LxScrollBar.h"
#include "LxWidgetEventHandler.h"

LX_DEFINE_CLASS(LxScrollArea, lxTypeTag("SLAA"), LxWidgetItem)

namespace {

// An area thinner than this along an axis does not scroll its content along it.
constexpr double kEpsilon = 0.00001;

struct Margins {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Uses lxFindAnchors, so content without anchors counts as having zero margins.
Margins anchorMargins(const LxGraphicsItem* item)
{
    Margins m;
    if (const LxAnchors* anchors = lxFindAnchors(item)) {
        m.left = anchors->leftMargin();
        m.top = anchors->topMargin();
        m.right = anchors->rightMargin();
        m.bottom = anchors->bottomMargin();
    }
    return m;
}

}  // namespace

// Watches the area and its content for geometry changes.
class LxScrollArea::ContentObserver : public ::LxItemObserver {
public:
    // Subscribes to geometry notifications; itemNotify checks the kind again before acting.
    explicit ContentObserver(LxScrollArea* area) : ::LxItemObserver(Geometry), m_area(area) {}
    void itemNotify(LxGraphicsItem*, int kind, const LxVariant&, const LxVariant&) override
    {
        if (kind == Geometry)
            m_area->contentChanged();
    }

private:
    LxScrollArea* m_area;
};

LxScrollArea::LxScrollArea(LxGraphicsItem* parent) : LxWidgetItem(parent)
{
    setEventHandler(new LxWidgetEventHandler(this));
    setObjectName(L"scrollarea");
    setFlag(ItemClipsChildrenToShape);
    // The same observer later also watches the content, so a resize of either one makes the area
    // check its bars again.
    m_observer = new ContentObserver(this);
    addObserver(m_observer);
    if (LxGraphicsFrameItem* frame = background()) {
        frame->setZValue(-2);
        frame->setImage(LxGraphicsFrameItem::Normal, LxString(L"lxgui:edit_normal.png"));
        frame->setMargins({6, 6, 6, 6});
    }
}

LxScrollArea::~LxScrollArea()
{
    // The bars and the content go with the children, after this body: nothing may call back.
    removeObserver(m_observer);
    // The content is deleted after this body, so it must stop notifying an observer that is
    // deleted here.
    if (LxGraphicsItem* item = content())
        item->removeObserver(m_observer);
    // Clearing the bars' back pointer stops their updateThumb from calling into this area while it
    // is destroyed.
    if (m_horizontal)
        m_horizontal->m_area = nullptr;
    if (m_vertical)
        m_vertical->m_area = nullptr;
    delete m_observer;
}

LxSizeF LxScrollArea::contentExtent() const
{
    const LxGraphicsItem* item = content();
    if (!item)
        return {};
    const Margins m = anchorMargins(item);
    // For example, a 280 x 500 content with margins of 5 on every side gives an extent of 290 x
    // 510.
    return {m.left + item->width() + m.right, m.top + item->height() + m.bottom};
}

void LxScrollArea::setContent(LxGraphicsItem* item)
{
    LxGraphicsItem* old = content();
    if (item == old)
        return;
    if (old) {
        old->removeObserver(m_observer);
        // m_content is reset first, so content() is already null while the old item is being
        // deleted.
        m_content.reset();
        delete old;
    }
    m_content = item;
    if (item) {
        item->setParentItem(this);
        // Z -1 puts the content above the frame at -2 and below the bars.
        item->setZValue(-1);
        item->addObserver(m_observer);
        // Applies the content's current bounding rectangle as its geometry, so it keeps its size.
        item->setGeometry(item->boundingRect());
        if (LxItemEventHandler* handler = item->eventHandler()) {
            // The filters live in the content's handler and reach the area only through this weak
            // pointer; when get() yields null they do nothing.
            const LxWeakPtr<LxGraphicsItem> self(this);
            // A focused content passes Tab on and scrolls with the scroll keys, as the bar does;
            // screen readers hear of its focus.
            item->setFlag(ItemTabLeaves);
            lxAnnounceFocus(item);
            handler->addFilter(LxKeyDownEvent::staticClassInfo(), [self](LxGraphicsItem*, LxEvent* event) {
                auto* area = static_cast<LxScrollArea*>(self.get());
                auto* key = static_cast<LxKeyEvent*>(event);
                // Control and Alt combinations are left for other handlers.
                if (!area || (key->modifiers() & (LxKeyEvent::Control | LxKeyEvent::Alt)))
                    return;
                // The vertical bar is asked first. scrollByKey refuses arrows across its
                // orientation, so Left and Right fall through to the horizontal bar.
                for (LxScrollBar* bar : {area->m_vertical, area->m_horizontal})
                    if (bar && bar->isVisible() && bar->scrollByKey(key->virtualKey)) {
                        event->accept();
                        return;
                    }
            });
            handler->addFilter(LxMouseWheelEvent::staticClassInfo(), [self](LxGraphicsItem*, LxEvent* event) {
                auto* area = static_cast<LxScrollArea*>(self.get());
                if (!area)
                    return;
                // The wheel goes to the vertical bar when it is visible, otherwise to a visible
                // horizontal bar. If neither is visible the event is left unaccepted.
                LxScrollBar* bar = area->m_vertical && area->m_vertical->isVisible() ? area->m_vertical
                                   : area->m_horizontal && area->m_horizontal->isVisible() ? area->m_horizontal
                                                                                          : nullptr;
                if (bar) {
                    bar->wheel(static_cast<LxMouseWheelEvent*>(event)->delta);
                    event->accept();
                }
            });
        }
    }
    // Whether or not the geometry changed, the bars follow the new content.
    contentChanged();
}

LxScrollBar* LxScrollArea::makeBar(int orientation)
{
    auto* bar = new LxScrollBar(this);
    // Stays hidden until updateScrollBars shows it.
    bar->setVisible(false);
    bar->setOrientation(orientation);
    return bar;
}

void LxScrollArea::updateScrollBars()
{
    if (m_updating)
        return;
    const LxSizeF extent = contentExtent();
    const LxAnchorLine areaTop(this, LxAnchorLine::Top);
    const LxAnchorLine areaBottom(this, LxAnchorLine::Bottom);
    const LxAnchorLine areaLeft(this, LxAnchorLine::Left);
    const LxAnchorLine areaRight(this, LxAnchorLine::Right);

    // For example, a 200-high area with a 510-high extent needs the vertical bar.
    if (height() < extent.height) {
        if (!m_vertical) {
            m_vertical = makeBar(LxScrollBar::Vertical);
            m_vertical->setObjectName(L"verticalscroll");
            LxAnchors* anchors = lxAnchors(m_vertical);
            anchors->setTopMargin(1);
            anchors->setBottomMargin(1);
            anchors->setRightMargin(2);
            anchors->setTop(areaTop);
            anchors->setBottom(areaBottom);
            anchors->setRight(areaRight);
        }
        // Re-anchors only when the bar goes from hidden to shown: its bottom ends at the
        // horizontal bar's top if that bar is showing.
        if (!m_vertical->isVisible()) {
            m_vertical->setVisible(true);
            const bool below = m_horizontal && m_horizontal->isVisible();
            lxAnchors(m_vertical)->setBottom(below ? LxAnchorLine(m_horizontal, LxAnchorLine::Top) : areaBottom);
        }
    } else if (m_vertical) {
        m_vertical->setVisible(false);
        if (m_horizontal && m_horizontal->isVisible()) {
            LxAnchors* anchors = lxAnchors(m_horizontal);
            // When the vertical bar hides, a horizontal bar that ended at it is stretched to the
            // area's right edge.
            if (anchors->right().item == m_vertical)
                anchors->setRight(areaRight);
        }
    }

    if (width() < extent.width) {
        if (!m_horizontal) {
            m_horizontal = makeBar(LxScrollBar::Horizontal);
            m_horizontal->setObjectName(L"horizontalscroll");
            LxAnchors* anchors = lxAnchors(m_horizontal);
            anchors->setLeftMargin(2);
            anchors->setBottomMargin(2);
            anchors->setRightMargin(1);
            anchors->setLeft(areaLeft);
            anchors->setRight(m_vertical ? LxAnchorLine(m_vertical, LxAnchorLine::Left) : areaRight);
            anchors->setBottom(areaBottom);
        }
        // This also runs straight after creation, because makeBar returns a hidden bar, so this
        // anchor decides where the bar ends.
        if (!m_horizontal->isVisible()) {
            m_horizontal->setVisible(true);
            const bool beside = m_vertical && m_vertical->isVisible();
            lxAnchors(m_horizontal)->setRight(beside ? LxAnchorLine(m_vertical, LxAnchorLine::Left) : areaRight);
        }
    } else if (m_horizontal) {
        m_horizontal->setVisible(false);
        if (m_vertical) {
            LxAnchors* anchors = lxAnchors(m_vertical);
            if (anchors->bottom().item == m_horizontal)
                anchors->setBottom(areaBottom);
        }
    }

    // When both bars show, the horizontal one becomes the focus proxy; when none shows, the proxy
    // is set to null.
    LxScrollBar* focus = m_horizontal && m_horizontal->isVisible() ? m_horizontal
                         : m_vertical && m_vertical->isVisible()    ? m_vertical
                                                                    : nullptr;
    setFocusProxy(focus);
}

void LxScrollArea::contentChanged()
{
    // Without content there is nothing to measure. During scrollAlong the content's own move would
    // lead back here.
    if (!content() || m_updating)
        return;
    updateScrollBars();
    // updateThumb applies each bar's value again, which scrolls the content to match the new
    // extent.
    if (m_vertical)
        m_vertical->updateThumb();
    if (m_horizontal)
        m_horizontal->updateThumb();
    updateVisibleRect();
}

void LxScrollArea::scrollHorizontal(double fraction)
{
    scrollAlong(false, fraction);
}

void LxScrollArea::scrollVertical(double fraction)
{
    scrollAlong(true, fraction);
}

void LxScrollArea::scrollAlong(bool vertical, double fraction)
{
    LxGraphicsItem* item = content();
    if (!item)
        return;
    const Margins m = anchorMargins(item);
    const double margin = vertical ? m.top : m.left;
    const LxSizeF extentSize = contentExtent();
    const double extent = vertical ? extentSize.height : extentSize.width;
    const double length = vertical ? height() : width();
    double at = margin;
    // Content that fits sits at its margin. Otherwise fraction 0 puts it at the margin and
    // fraction 1 at margin + length - extent. For example, length 200, extent 510, top margin 5
    // and fraction 0.5 give 5 + (200 - 510) * 0.5 = -150.
    if (length < extent) {
        if (length < kEpsilon)
            return;
        at = margin + (length - extent) * fraction;
    }
    // The flag is held while the move notifies the observer, so contentChanged does nothing then.
    m_updating = true;
    if (vertical)
        item->setY(at);
    else
        item->setX(at);
    updateVisibleRect();
    m_updating = false;
}

void LxScrollArea::updateVisibleRect()
{
    LxGraphicsItem* item = content();
    // Only content that clips itself gets a clip rectangle.
    if (!item || !(item->flags() & (ItemClipsToShape | ItemClipsChildrenToShape)))
        return;
    const Margins m = anchorMargins(item);
    // The area's size less the content's margins, in the area's coordinates.
    const LxRectF inArea{m.left, m.top, width() - m.right - m.left, height() - m.bottom - m.top};
    // Maps that rectangle through the inverse of the content's transform before setting it as the
    // clip rectangle.
    item->setClipRect(item->transform().inverted().mapRect(inArea));
}
