/*
 * A scroll bar whose value lies between m_minimum and m_maximum. A thumb button shows the value
 * along a track, and when the parent is an LxScrollArea the value is also applied to that area.
 * setValue, the step methods and thumb drags all end in updateThumb, which places the thumb at the
 * value times the free track length and tells the area the fraction to scroll to.
 * LxScrollBarEventHandler turns wheel, key and track clicks into those steps. The area's
 * destructor clears the bar's area pointer.
 */
#include "LxScrollBar.h"

#include <algorithm>

#include "LxAnchors.h"
#include "LxGraphicsFrameItem.h"
#include "LxPushButton.h"
#include "LxResourceLib.h"
#include "LxScrollArea.h"
#include "LxUrl.h"

LX_DEFINE_CLASS(LxScrollBar, lxTypeTag("SLBR"), LxWidgetItem)
LX_DEFINE_CLASS(LxScrollBarEventHandler, lxTypeTag("SBEH"), LxWidgetEventHandler)

namespace {

constexpr double kEpsilon = 0.00001;
// The thumb's length along the bar; its thickness comes from its image.
constexpr double kThumbLength = 50.0;
const wchar_t kTrackImage[] = L"lxgui:scroll_bk.png";
const wchar_t kThumbImage[] = L"lxgui:slider_normal.png";

// Clamped to [lo, hi]; a value within rounding noise of a bound is that bound, so that ten steps
// of 0.1 from 1 reach 0 exactly.
double clampStep(double v, double lo, double hi)
{
    // Differences below this count as rounding error rather than distance, so the value snaps to
    // the bound.
    constexpr double kNoise = 1e-9;
    if (v - lo < kNoise)
        return lo;
    if (hi - v < kNoise)
        return hi;
    return v;
}

}  // namespace

LxScrollBar::LxScrollBar(LxGraphicsItem* parent) : LxWidgetItem(parent)
{
    // Null when the parent is not a scroll area; then the bar only moves its thumb.
    m_area = lx_cast<LxScrollArea>(parent);
    const LxImage track = imageFromUrl(LxUrl(LxString(kTrackImage)));
    if (LxGraphicsFrameItem* frame = background()) {
        frame->setImage(LxGraphicsFrameItem::Normal, track);
        frame->setMargins({0, 3, 0, 3});
    }
    // The bar is as wide as the track image; setOrientation gives a horizontal bar its height.
    setWidth(track.width());

    m_thumb = new LxPushButton(this);
    if (m_thumb) {
        m_thumb->setObjectName(L"thumb");
        m_thumb->setFlag(ItemIsMovable);
        m_thumb->setStateImage(LxGraphicsFrameItem::Normal, kThumbImage);
        m_thumb->setStateImage(LxGraphicsFrameItem::Hover, L"lxgui:slider_hover.png");
        m_thumb->setStateImage(LxGraphicsFrameItem::Focused, L"lxgui:edit_focus.png");
        m_thumb->setStateImage(LxGraphicsFrameItem::Pressed, L"lxgui:slider_pressdown.png");
        m_thumb->setStateImage(LxGraphicsFrameItem::Disabled, L"lxgui:edit_disable.png");
        if (LxGraphicsFrameItem* frame = m_thumb->background())
            frame->setMargins({0, 6, 0, 6});
        m_thumb->setBackgroundImage(kThumbImage);
        // Focus given to the thumb goes to the bar, so key events reach the bar's handler.
        m_thumb->setFocusProxy(this);
        m_thumb->setFocusPolicy(2);  // the bar is the tab stop
        if (LxItemEventHandler* handler = m_thumb->eventHandler()) {
            // The thumb is draggable: it takes the drag the scene offers it, and the bar turns
            // each move into a change of value instead of letting the thumb move itself.
            handler->addFilter(LxDragStartEvent::staticClassInfo(), [](LxGraphicsItem*, LxEvent* event) { event->accept(); });
            handler->addFilter(LxDragMoveEvent::staticClassInfo(),
                               [this](LxGraphicsItem*, LxEvent* event) { onThumbDragged(event); });
        }
    }
    setEventHandler(new LxScrollBarEventHandler(this));
    setFocusPolicy(3);
    setFlag(ItemTabLeaves);
    // Must come after the thumb is set up, since it sizes and anchors the thumb. setValue(0.0)
    // then places the thumb at the start.
    setOrientation(Vertical);
    setValue(0.0);
}

LxScrollArea* LxScrollBar::area() const
{
    return m_area;
}

void LxScrollBar::setOrientation(int orientation)
{
    m_orientation = orientation;
    if (!m_thumb)
        return;
    lxClearAnchors(m_thumb);
    LxAnchors* anchors = lxAnchors(m_thumb);
    const LxImage image = m_thumb->background() && m_thumb->background()->layer(LxGraphicsFrameItem::Normal)
                              ? m_thumb->background()->layer(LxGraphicsFrameItem::Normal)->pixmap()
                              : LxImage();
    // The thickness is the smaller side of the thumb's normal image, so one upright image serves
    // both orientations; an 8 x 30 image gives 8.
    const double thickness = std::min(image.width(), image.height());
    const LxImage track = background() && background()->layer(LxGraphicsFrameItem::Normal)
                              ? background()->layer(LxGraphicsFrameItem::Normal)->pixmap()
                              : LxImage();
    if (orientation == Vertical) {
        if (LxGraphicsFrameItem* frame = m_thumb->background())
            frame->setMargins({0, 6, 0, 6});
        m_thumb->setSize(thickness, kThumbLength);
        anchors->setHorizontalCenter(LxAnchorLine(this, LxAnchorLine::HorizontalCenter));
    } else {
        // The skin draws bar and thumb upright; lying down they keep their thickness.
        if (LxGraphicsFrameItem* frame = m_thumb->background())
            frame->setMargins({6, 0, 6, 0});
        m_thumb->setSize(kThumbLength, thickness);
        // A horizontal bar takes its height from the track image's width.
        setHeight(track.width());
        anchors->setVerticalCenter(LxAnchorLine(this, LxAnchorLine::VerticalCenter));
    }
    // Runs after the anchors are set, because trackLength and placeThumb read their margins.
    placeThumb();
}

double LxScrollBar::trackLength() const
{
    if (!m_thumb)
        return 0.0;
    const LxAnchors* anchors = lxFindAnchors(m_thumb);
    if (m_orientation == Vertical)
        return height() - m_thumb->height() - (anchors ? anchors->topMargin() + anchors->bottomMargin() : 0.0);
    return width() - m_thumb->width() - (anchors ? anchors->leftMargin() + anchors->rightMargin() : 0.0);
}

double LxScrollBar::pixelsToValue(double pixels) const
{
    if (pixels == 0.0)
        return 0.0;
    const double length = m_orientation == Vertical ? height() : width();
    const double track = trackLength();
    if (length <= kEpsilon || track <= kEpsilon)
        return 0.0;
    // For example, 30 pixels over a 150-pixel track give a value change of 0.2.
    return pixels / track;
}

void LxScrollBar::placeThumb()
{
    if (!m_thumb)
        return;
    const LxAnchors* anchors = lxFindAnchors(m_thumb);
    if (m_orientation == Vertical)
        m_thumb->setY((anchors ? anchors->topMargin() : 0.0) + trackLength() * m_value);
    else
        m_thumb->setX((anchors ? anchors->leftMargin() : 0.0) + trackLength() * m_value);
}

void LxScrollBar::updateThumb()
{
    placeThumb();
    const double range = m_maximum - m_minimum;
    // With no area or an empty range only the thumb moves.
    if (!m_area || range < kEpsilon)
        return;
    if (m_orientation == Vertical)
        m_area->scrollVertical(m_value / range);
    else
        m_area->scrollHorizontal(m_value / range);
}

void LxScrollBar::setValue(double value)
{
    // No clamping here; only the step methods clamp.
    m_value = value;
    updateThumb();
}

void LxScrollBar::stepBack(double amount)
{
    // At or below the minimum nothing moves, so repeated steps cost nothing.
    if (m_value <= m_minimum)
        return;
    m_value = clampStep(m_value - amount, m_minimum, m_maximum);
    updateThumb();
}

void LxScrollBar::stepForward(double amount)
{
    if (m_value >= m_maximum)
        return;
    m_value = clampStep(m_value + amount, m_minimum, m_maximum);
    updateThumb();
}

void LxScrollBar::scrollBy(double delta)
{
    if (delta > 0)
        stepForward(delta);
    else
        stepBack(-delta);
}

bool LxScrollBar::scrollByKey(int virtualKey)
{
    const bool vertical = m_orientation == Vertical;
    switch (virtualKey) {
    case VK_UP:
    case VK_LEFT:
        // An arrow across the bar's orientation returns false, so the caller can try another bar.
        if ((virtualKey == VK_UP) != vertical)
            return false;
        stepBack(m_step);
        return true;
    case VK_DOWN:
    case VK_RIGHT:
        if ((virtualKey == VK_DOWN) != vertical)
            return false;
        stepForward(m_step);
        return true;
    // The page keys and Home and End work in either orientation.
    case VK_PRIOR:
        stepBack(pageStep());
        return true;
    case VK_NEXT:
        stepForward(pageStep());
        return true;
    case VK_HOME:
        setValue(m_minimum);
        return true;
    case VK_END:
        setValue(m_maximum);
        return true;
    default:
        return false;
    }
}

double LxScrollBar::pageStep() const
{
    const LxScrollArea* owner = area();
    if (!owner)
        return m_step;
    const LxSizeF extent = owner->contentExtent();
    const double shown = m_orientation == Vertical ? owner->height() : owner->width();
    const double whole = m_orientation == Vertical ? extent.height : extent.width;
    // Content no longer than the view pages by the plain step.
    if (whole - shown <= kEpsilon)
        return m_step;
    // Less than a full view, so that a line of the last view stays in sight.
    return std::max(m_step, shown * 0.9 / (whole - shown));
}

void LxScrollBar::wheel(double delta)
{
    // A positive delta steps back (up or left); zero or negative steps forward.
    if (delta >= 1e-8)
        stepBack(m_step);
    else
        stepForward(m_step);
}

void LxScrollBar::onThumbDragged(LxEvent* event)
{
    const auto* move = static_cast<LxDragMoveEvent*>(event);
    // Each drag movement along the bar becomes a change relative to the current value, through
    // pixelsToValue.
    scrollBy(pixelsToValue(m_orientation == Vertical ? move->movement.y : move->movement.x));
    event->accept();
}

void LxScrollBar::itemChanged(int change, const LxVariant& newValue, const LxVariant& oldValue)
{
    LxWidgetItem::itemChanged(change, newValue, oldValue);
    if (change == GeometryChange)
        updateThumb();
}

LxScrollBar* LxScrollBarEventHandler::bar() const
{
    // Null when the handler's owner is not a scroll bar.
    return static_cast<LxScrollBar*>(lx_cast<LxScrollBar>(owner()));
}

void LxScrollBarEventHandler::mouseWheel(LxMouseWheelEvent* event)
{
    if (LxScrollBar* scrollBar = bar())
        scrollBar->wheel(event->delta);
    // The wheel is accepted even without a bar.
    event->accept();
}

void LxScrollBarEventHandler::keyDown(LxKeyEvent* event)
{
    LxScrollBar* scrollBar = bar();
    // Accepted only when scrollByKey used the key, so Tab and other keys pass on.
    if (scrollBar && !(event->modifiers() & (LxKeyEvent::Control | LxKeyEvent::Alt))
        && scrollBar->scrollByKey(event->virtualKey))
        event->accept();
}

void LxScrollBarEventHandler::mouseClicked(LxMouseClickedEvent* event)
{
    LxScrollBar* scrollBar = bar();
    const LxPushButton* thumb = scrollBar ? scrollBar->thumb() : nullptr;
    if (!thumb)
        return;
    const LxRectF at = thumb->geometry();
    const LxPointF p = event->mouse.itemPos;
    const double pos = scrollBar->orientation() == LxScrollBar::Vertical ? p.y : p.x;
    const double start = scrollBar->orientation() == LxScrollBar::Vertical ? at.y : at.x;
    const double end = scrollBar->orientation() == LxScrollBar::Vertical ? at.bottom() : at.right();
    // A click on the track before or after the thumb moves by one step, not a page; a click on the
    // thumb itself changes nothing but is still accepted.
    if (pos > end)
        scrollBar->stepForward(scrollBar->step());
    else if (pos < start)
        scrollBar->stepBack(scrollBar->step());
    event->accept();
}
