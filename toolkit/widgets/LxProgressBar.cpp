/*
 * Drives a bar image child over an edit-style frame. setValue clamps the value and updateBar sizes
 * the child along the width, and itemChanged runs updateBar again whenever the progress bar's
 * geometry changes. The value, insets and bar image setters each end in updateBar, so they can be
 * called in any order.
 */
#include "LxProgressBar.h"

#include <cmath>

#include "LxAccessibility.h"
#include "LxAccessible.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxImageWidget.h"
#include "LxWidgetEventHandler.h"

LX_DEFINE_CLASS(LxProgressBar, lxTypeTag("PSBR"), LxWidgetItem)

LxProgressBar::LxProgressBar(LxGraphicsItem* parent) : LxWidgetItem(parent)
{
    setEventHandler(new LxWidgetEventHandler(this));
    setObjectName(L"progressBar");
    setRect({0, 0, 120, 22});
    lxSetEditFrameImages(background(), 3);
    // The bar is created without an image and shows nothing until setBarImage gives it a pixmap.
    m_bar = new LxGraphicsMarginsPixmapItem(this);
    if (m_bar) {
        m_bar->setObjectName(L"rect");
        m_bar->setPos(0, 0);
    }
}

void LxProgressBar::setValue(double value)
{
    // NaN compares false both ways: it becomes the minimum.
    if (!(value >= m_minimum))
        value = m_minimum;
    else if (value > m_maximum)
        value = m_maximum;
    m_value = value;
    // Only the bar's width follows the value; its position and height are left as they are.
    updateBar();
    // Screen readers hear the percentage: a creeping bar announces each whole percent once, not
    // every small step.
    const LxString text = lxProgressValueText(m_value);
    if (text != m_announcedValue) {
        m_announcedValue = text;
        lxNotifyAccessibleEvent(EVENT_OBJECT_VALUECHANGE, this);
    }
}

void LxProgressBar::setInsets(int left, int top, int right, int bottom)
{
    m_insetLeft = left;
    m_insetTop = top;
    m_insetRight = right;
    m_insetBottom = bottom;
    updateBar();
}

void LxProgressBar::setBarImage(const LxString& url)
{
    if (!m_bar)
        return;
    m_bar->setPixmapUrl(url);
    m_bar->setMargins({1, 0, 10, 0});
    updateBar();
}

void LxProgressBar::itemChanged(int change, const LxVariant& newValue, const LxVariant& oldValue)
{
    LxWidgetItem::itemChanged(change, newValue, oldValue);
    if (change == GeometryChange)
        updateBar();
}

void LxProgressBar::updateBar()
{
    // A maximum at or below 1e-6 would make value / maximum blow up, so no width is set then.
    if (!m_bar || m_maximum <= 1e-6)
        return;
    const LxRect bounds = boundingRect().toRect();
    const int left = bounds.left + m_insetLeft;
    const int right = bounds.right - m_insetRight;
    const int top = bounds.top + m_insetTop;
    const int bottom = bounds.bottom - m_insetBottom;
    // Edges are inclusive, hence the + 1. When the insets are larger than the rectangle, the width
    // is zero or less and the bar keeps its old width.
    const int width = right - left + 1;
    if (width <= 0 || bottom - top + 1 <= 0)
        return;
    // For example, an inner width of 116 at value 0.25 of maximum 1 gives trunc(29.0) = 29 pixels.
    // Because the value is clamped, the full inner width is reached only at the maximum.
    m_bar->setWidth(std::trunc(width * m_value / m_maximum));
}
