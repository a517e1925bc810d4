#pragma once
// LxInputFocusPainter: the one caret of the process. The edit text item that has the keyboard
// focus is attached to it; a 600 ms timer flips the caret between shown and hidden and repaints
// the item, and any key or click (restartBlink) shows it at once and starts the period again. The
// edit text item calls paintCaret from its paint; the caret is drawn only for the attached item
// (or an item inside it) while it has the focus and the caret is in its shown phase, so a repaint
// for another reason (hover, a selection) keeps the caret as it is. It holds the item only weakly:
// a destroyed edit simply gets no more caret paints. UI thread only.

#include "LxGeometry.h"
#include "LxRttiObject.h"
#include "LxTimer.h"
#include "LxWeakRef.h"

class LxGraphicsItem;
class LxPainter;

class LxInputFocusPainter : public LxRttiObject {
    LX_DECLARE_CLASS(LxInputFocusPainter)

public:
    static constexpr int kBlinkInterval = 600;

    static LxInputFocusPainter* instance();
    LxInputFocusPainter();

    // Remembers the item, shows the caret and starts the timer unless it runs.
    void attach(LxGraphicsItem* editText);
    // Stops the timer, repaints the remembered item (so its caret goes) and forgets it.
    void detach();
    // Shows the caret now and starts the 600 ms period again.
    void restartBlink();
    // Draws the caret line from top to bottom in the colour when the item is (inside) the
    // attached one, has the focus and the caret is shown.
    void paintCaret(LxPainter* painter, LxGraphicsItem* item, const LxPointF& top, const LxPointF& bottom,
                    const LxColor& color);

    LxGraphicsItem* attached() const { return m_item.get(); }
    bool isCaretShown() const { return m_shown; }
    bool isBlinking() const { return m_timer.isActive(); }

private:
    void tick();
    void repaint();
    // The item or one of its ancestors has the keyboard focus (the edit, not its text, takes it).
    static bool focusedWithin(const LxGraphicsItem* item);

    LxWeakPtr<LxGraphicsItem> m_item;
    LxTimer m_timer;
    bool m_shown = false;
};
