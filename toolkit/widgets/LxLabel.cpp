/*
 * Builds a label whose only text child is centred by anchors, and whose own rectangle follows that
 * text. setText replaces the text, announces a name change only when the text differs, then
 * resizes from the text's new metrics plus the four insets.
 */
#include "LxLabel.h"

#include "LxAccessibility.h"
#include "LxAnchors.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxWidgetEventHandler.h"

LX_DEFINE_CLASS(LxLabel, lxTypeTag("LAEL"), LxWidgetItem)

LxLabel::LxLabel(LxGraphicsItem* parent) : LxWidgetItem(parent)
{
    setEventHandler(new LxWidgetEventHandler(this));
    m_text = new LxGraphicsSimpleTextItem(this);
    if (m_text) {
        m_text->setObjectName(L"text");
        lxAnchors(m_text)->setCenterIn(this);
    }
    setFlag(ItemIsFocusable | ItemAcceptsHover | ItemStopsClickFocus | ItemStopsHitTest, false);
    setFocusPolicy(0);
    setAcceptedMouseButtons(1, false);
    setObjectName(L"label");
}

void LxLabel::setText(const LxString& text)
{
    if (!m_text)
        return;
    // The comparison must come before setText, since afterwards old and new text are equal.
    const bool changed = m_text->text() != text;
    m_text->setText(text);
    // A label is read by its text: screen readers learn of the new name.
    if (changed)
        lxNotifyAccessibleEvent(EVENT_OBJECT_NAMECHANGE, this);
    // The size is recomputed even when the text is unchanged. For example, text 40 x 16 gives the
    // rectangle (0, 0, 44, 20).
    setRect({0, 0, m_text->width() + m_insetLeft + m_insetRight, m_text->height() + m_insetTop + m_insetBottom});
}
