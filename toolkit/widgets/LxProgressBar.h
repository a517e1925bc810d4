#pragma once
// LxProgressBar: a bar image over an edit-style frame. The bar starts at the progress bar's
// origin and, whenever the value or the geometry changes, gets the width (value / maximum) of the
// inner width (the width less the left and right inset, 2 each by default); its position and
// height stay as the bar image set them. Values are clamped to [minimum, maximum] (0 and 1).
// A new progress bar is 120 x 22 and shows no bar until setBarImage. UI thread only.

#include "LxContainers.h"
#include "LxWidgetItem.h"

class LxGraphicsMarginsPixmapItem;

class LxProgressBar : public LxWidgetItem {
    LX_DECLARE_CLASS(LxProgressBar)

public:
    explicit LxProgressBar(LxGraphicsItem* parent = nullptr);

    // A change of the whole percentage is announced to screen readers (EVENT_OBJECT_VALUECHANGE).
    void setValue(double value);
    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setInsets(int left, int top, int right, int bottom);
    // The bar image, drawn as a nine-patch with margins left 1, right 10; it sets the bar's height.
    void setBarImage(const LxString& url);
    LxGraphicsMarginsPixmapItem* barItem() const { return m_bar; }

    void itemChanged(int change, const LxVariant& newValue, const LxVariant& oldValue) override;

private:
    void updateBar();

    double m_minimum = 0.0, m_maximum = 1.0, m_value = 0.0;
    int m_insetLeft = 2, m_insetTop = 2, m_insetRight = 2, m_insetBottom = 2;
    LxString m_announcedValue{L"0"};  // the percentage screen readers last heard of
    LxGraphicsMarginsPixmapItem* m_bar = nullptr;  // a child: deleted with the progress bar
};
