#pragma once
// LxScrollBar: a track image with a draggable thumb. Its value is a fraction from 0 to 1 (the
// minimum and maximum are fixed); the thumb sits at that fraction of the track, and a bar that
// belongs to an LxScrollArea (its parent when it was made) moves the area's content to match.
// The wheel and clicks on the track step the value by 0.1 (clamped to 0..1): a wheel rolled away
// from the user and a click before the thumb step back, the other way steps forward. Dragging the
// thumb changes the value by the dragged distance over the track length.
//
//     auto* bar = new LxScrollBar(parent);   // vertical, 10 pixels wide, value 0
//     bar->setHeight(200);
//     bar->setValue(0.5);                     // thumb halfway down the track
//
// setValue stores any value (no clamping); stepBack, stepForward and scrollBy clamp. Degenerate
// sizes (a track or bar of no length) are skipped without a report. UI thread only.
//
// LxScrollBarEventHandler: the widget handler of the bar, with the wheel and track-click rules.

#include "LxEvent.h"
#include "LxWidgetEventHandler.h"
#include "LxWidgetItem.h"

class LxPushButton;
class LxScrollArea;

class LxScrollBar : public LxWidgetItem {
    LX_DECLARE_CLASS(LxScrollBar)

public:
    enum Orientation { Horizontal = 1, Vertical = 2 };

    explicit LxScrollBar(LxGraphicsItem* parent = nullptr);

    // Vertical: the thumb is 50 pixels high, centred across the bar. Horizontal: 50 wide, centred
    // the other way, and bar and thumb turn their thickness across (10 and 2 pixels).
    void setOrientation(int orientation);
    int orientation() const { return m_orientation; }

    void setValue(double value);
    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double step() const { return m_step; }
    // d > 0 steps forward by d, otherwise back by -d.
    void scrollBy(double delta);
    // Only when the value is not at the minimum (maximum) already; the result is clamped.
    void stepBack(double amount);
    void stepForward(double amount);
    // The scroll keys: Up and Down (Left and Right when horizontal) step, Page Up and Page Down
    // move by pageStep(), Home and End go to the ends. False (nothing moved) for any other key.
    bool scrollByKey(int virtualKey);
    // What Page Up and Page Down move: nine tenths of the area's view as a value (at least one
    // step; one step without an area).
    double pageStep() const;
    // The wheel rule: a positive delta (rolled away from the user) steps back by one step, any
    // other steps forward.
    void wheel(double delta);

    // The length the thumb travels: the bar's length less the thumb's and its anchor margins.
    double trackLength() const;
    // The value change that moving the thumb by pixels means (0 for a degenerate track).
    double pixelsToValue(double pixels) const;
    // Puts the thumb at the value and moves the owning area's content to match.
    void updateThumb();

    LxPushButton* thumb() const { return m_thumb; }
    LxScrollArea* area() const;

protected:
    // A new length of the bar moves the thumb (and the content) to the value again.
    void itemChanged(int change, const LxVariant& newValue, const LxVariant& oldValue) override;

private:
    friend class LxScrollArea;
    void onThumbDragged(LxEvent* event);
    void placeThumb();

    double m_minimum = 0.0;
    double m_maximum = 1.0;
    double m_value = 0.0;
    double m_step = 0.1;
    int m_orientation = Vertical;
    LxPushButton* m_thumb = nullptr;        // a child: deleted with the children
    // The owning area (not owned); its destructor clears it before it deletes its bars.
    LxScrollArea* m_area = nullptr;
};

class LxScrollBarEventHandler : public LxWidgetEventHandler {
    LX_DECLARE_CLASS(LxScrollBarEventHandler)

public:
    explicit LxScrollBarEventHandler(LxScrollBar* bar = nullptr) : LxWidgetEventHandler(bar) {}

    void mouseWheel(LxMouseWheelEvent* event) override;
    // The scroll keys (scrollByKey).
    void keyDown(LxKeyEvent* event) override;
    // A click on the track outside the thumb steps towards the click; on the thumb nothing.
    void mouseClicked(LxMouseClickedEvent* event) override;

private:
    LxScrollBar* bar() const;
};
