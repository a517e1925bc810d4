/*
 * Keeps one process-wide caret whose state is a shown flag plus a blink timer. attach, detach and
 * restartBlink change that state and then call repaint, which asks the weakly held item to update.
 * The item's paint then calls paintCaret, which reads the flag. tick flips the flag only while the
 * focus lies on the item or one of its ancestors, so an edit without focus keeps its caret frozen
 * in its current phase.
 */
#include "LxInputFocusPainter.h"

#include "LxGraphicsItem.h"
#include "LxPainter.h"
#include "LxSingleton.h"
#include "LxTimer.h"

LX_DEFINE_CLASS(LxInputFocusPainter, lxTypeTag("IFPR"), LxRttiObject)

LxInputFocusPainter* LxInputFocusPainter::instance()
{
    return LxSingleton<LxInputFocusPainter>::instance();
}

LxInputFocusPainter::LxInputFocusPainter()
{
    m_timer.timeout.connect(this, &LxInputFocusPainter::tick);
}

bool LxInputFocusPainter::focusedWithin(const LxGraphicsItem* item)
{
    for (; item; item = item->parentItem())
        if (item->hasFocus())
            return true;
    return false;
}

void LxInputFocusPainter::attach(LxGraphicsItem* editText)
{
    // The old item is repainted before the pointer is replaced, so its last caret is erased;
    // attaching the same item again skips this.
    if (m_item.get() != editText)
        repaint();  // the caret leaves the item that had it
    m_item = editText;
    m_shown = true;
    if (!m_timer.isActive())
        m_timer.start(kBlinkInterval);
    repaint();
}

void LxInputFocusPainter::detach()
{
    m_timer.stop();
    m_shown = false;
    repaint();
    // The item is forgotten only after the repaint, which needs it to erase the caret.
    m_item.reset();
}

void LxInputFocusPainter::restartBlink()
{
    m_shown = true;
    m_timer.stop();
    m_timer.start(kBlinkInterval);
    repaint();
}

void LxInputFocusPainter::tick()
{
    LxGraphicsItem* item = m_item.get();
    // Without focus there is no flip and no repaint, although the timer keeps running.
    if (!item || !focusedWithin(item))
        return;
    m_shown = !m_shown;
    repaint();
}

void LxInputFocusPainter::repaint()
{
    if (LxGraphicsItem* item = m_item.get())
        item->update();
}

void LxInputFocusPainter::paintCaret(LxPainter* painter, LxGraphicsItem* item, const LxPointF& top,
                                     const LxPointF& bottom, const LxColor& color)
{
    LxGraphicsItem* attachedItem = m_item.get();
    if (!painter || !item || !attachedItem || !m_shown)
        return;
    // A text item nested inside the attached edit still gets the caret.
    if (item != attachedItem && !attachedItem->isAncestorOf(item))
        return;
    if (focusedWithin(item))
        painter->drawLine(top, bottom, color);
}
