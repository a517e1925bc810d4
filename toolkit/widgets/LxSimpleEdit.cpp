/*
 * Builds the single-line edit and the handler that drives it. The constructor gives it a framed
 * background, a child edit text anchored inside, an edit-event validator on the document and the
 * handler. The handler turns mouse and key events into moves of the document's two cursors, the
 * caret and the anchor, and into single-character edits; the text between the two is the
 * selection, and equal positions mean there is none. After each change the handler calls
 * cursorsChanged or textChanged, which relayout, repaint, restart the caret blink and scroll the
 * text through ensureCaretVisible. mouseDown sets m_selecting, mouseUp clears it, and only while
 * it is set does mouseMove drag a selection.
 */
#include "LxSimpleEdit.h"

#include <windows.h>

#include <algorithm>

#include "LxAccessibility.h"
#include "LxAnchors.h"
#include "LxClipboard.h"
#include "LxEditValidators.h"
#include "LxGraphicsEditText.h"
#include "LxGraphicsFrameItem.h"
#include "LxInputFocusPainter.h"
#include "LxWeakRef.h"

LX_DEFINE_CLASS(LxTextEditEvent, 0, LxWidgetEvent)
LX_DEFINE_CLASS(LxSimpleEdit, lxTypeTag("SEIT"), LxWidgetItem)
LX_DEFINE_CLASS(LxLineEdit, lxTypeTag("LEIT"), LxSimpleEdit)
LX_DEFINE_CLASS(LxSimpleEditEventHandler, lxTypeTag("SEER"), LxWidgetEventHandler)

namespace {

constexpr int kMoveMask = 6;
constexpr int kAllMask = -1;

// The high-order bit of GetKeyState is set while the key is down, so this reads the key state at
// the time the message was queued, not the event's own modifiers.
bool keyHeld(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

}  // namespace

// --- edit

LxSimpleEdit::LxSimpleEdit(LxGraphicsItem* parent) : LxWidgetItem(parent)
{
    setObjectName(L"SimpleEdit");
    setRect({0, 0, 102, 23});
    setFocusPolicy(11);
    if (LxGraphicsFrameItem* frame = background()) {
        frame->setImage(LxGraphicsFrameItem::Normal, LxString(L"lxgui:edit_normal.png"));
        frame->setImage(LxGraphicsFrameItem::Hover, LxString(L"lxgui:edit_hover.png"));
        frame->setImage(LxGraphicsFrameItem::Focused, LxString(L"lxgui:edit_focus.png"));
        frame->setImage(LxGraphicsFrameItem::Pressed, LxString(L"lxgui:edit_pressdown.png"));
        frame->setImage(LxGraphicsFrameItem::Disabled, LxString(L"lxgui:edit_disable.png"));
        frame->setMargins({6, 6, 6, 6});
    }
    m_text = new LxGraphicsEditText(this);
    m_text->setObjectName(L"text");
    // The text item fills the edit, 2 pixels in from each side, so its x and width are the visible
    // window that ensureCaretVisible scrolls the text inside.
    LxAnchors* anchors = lxAnchors(m_text);
    anchors->setMargins(2);
    anchors->setFill(this);
    // The document owns this validator and deletes it; it is how single-character edits reach the
    // edit's event signals.
    m_text->document()->addValidator(new LxEditEventListener(m_text->document(), this));
    setEventHandler(new LxSimpleEditEventHandler(this));
}

LxTextDocument* LxSimpleEdit::document() const
{
    return m_text->document();
}

LxString LxSimpleEdit::text() const
{
    return document()->text();
}

void LxSimpleEdit::setText(const LxString& text)
{
    LxTextDocument* doc = document();
    doc->clear();
    // insertText goes through the validators and stops at the first refused character, so the
    // stored text can be shorter than the argument.
    doc->insertText(text, 0);
    doc->cursor().moveToEnd();
    doc->anchor().moveToEnd();
    textChanged();
}

void LxSimpleEdit::cursorsChanged()
{
    // A caret or selection move invalidates with kMoveMask, while textChanged uses kAllMask,
    // because there the characters themselves changed.
    m_text->layoutEngine()->invalidate(kMoveMask);
    m_text->update();
    if (hasFocus())
        LxInputFocusPainter::instance()->restartBlink();
    ensureCaretVisible();
}

void LxSimpleEdit::textChanged()
{
    lxNotifyAccessibleEvent(EVENT_OBJECT_VALUECHANGE, this);
    m_text->layoutEngine()->invalidate(kAllMask);
    m_text->update();
    if (hasFocus())
        LxInputFocusPainter::instance()->restartBlink();
    ensureCaretVisible();
}

void LxSimpleEdit::ensureCaretVisible()
{
    LxTextDocument* doc = document();
    LxPointF top, bottom;
    if (!m_text->layoutEngine()->caretLine(*doc, m_text->boundingRect(), top, bottom))
        return;
    const double left = m_text->x();
    const double width = m_text->width();
    // cx is the caret's x in edit coordinates before any shift. The visible span runs from left to
    // left + width, and s + cx is where the caret is drawn now.
    const long cx = lxRound(top.x + left);
    const long s = lxRound(m_text->textShift());
    double shift = static_cast<double>(s);
    // Example, with left 2 and width 98: a caret at cx 150 and shift 0 lands at 150, which is at
    // least 100, so the shift becomes 100 - 150 - 1 = -51 and the caret is drawn at 99. A caret at
    // cx 200 with shift -250 lands at -50, and since 200 is not below 100 the shift becomes 2 -
    // 200 + 49 + 1 = -148, which brings it back to about half the width.
    if (s + cx <= left)
        shift = cx < left + width ? 0.0 : left - cx + std::min(static_cast<double>(cx), width * 0.5) + 1;
    else if (s + cx >= left + width)
        shift = left + width - cx - 1;
    // At the first position the text always starts unshifted, whatever the rules above chose.
    if (doc->cursor().position() == 0)
        shift = 0.0;
    m_text->setTextShift(shift);
}

// --- handler

LxSimpleEditEventHandler::LxSimpleEditEventHandler(LxSimpleEdit* edit) : LxWidgetEventHandler(edit), m_edit(edit) {}

LxSimpleEdit* LxSimpleEditEventHandler::edit() const
{
    return m_edit;
}

void LxSimpleEditEventHandler::focusIn(LxFocusEvent* event)
{
    LxWidgetEventHandler::focusIn(event);
    // m_edit may be null when the handler was built with the default argument; every handler entry
    // point checks it.
    if (m_edit)
        LxInputFocusPainter::instance()->attach(m_edit->editText());
}

void LxSimpleEditEventHandler::focusOut(LxFocusEvent* event)
{
    LxWidgetEventHandler::focusOut(event);
    LxInputFocusPainter* painter = LxInputFocusPainter::instance();
    // The painter is detached only while it still belongs to this edit's text, so a field that has
    // already taken focus keeps its caret.
    if (m_edit && painter->attached() == m_edit->editText())
        painter->detach();
}

int LxSimpleEditEventHandler::hitPosition(const LxMouseEvent* event) const
{
    LxGraphicsEditText* text = m_edit->editText();
    const LxRectF bounds = text->boundingRect();
    const LxPointF origin{bounds.x, bounds.y};
    // Converts the mouse point into the text item's own coordinates and undoes its horizontal
    // shift and vertical offset, each rounded, before the layout engine maps it to a character
    // position.
    const double x = lxRound(event->mouse.itemPos.x - text->x()) - lxRound(text->textShift());
    const double y = lxRound(event->mouse.itemPos.y - text->y()) - lxRound(text->textOffsetY());
    return text->layoutEngine()->hitTest(*text->document(), origin, LxPointF{x, y});
}

void LxSimpleEditEventHandler::mouseDown(LxMouseEvent* event)
{
    LxWidgetEventHandler::mouseDown(event);
    if (!m_edit)
        return;
    // Set before the early return below, so a press on the caret still starts a drag selection.
    m_selecting = 1;
    LxTextDocument* doc = m_edit->document();
    const int position = hitPosition(event);
    if (position == doc->cursor().position())
        return;  // a click at the caret keeps the selection
    doc->cursor().setPosition(position);
    // With Shift held, the anchor stays where it was and the click extends the selection to the
    // hit position.
    if (!keyHeld(VK_SHIFT))
        doc->anchor().setPosition(position);
    m_edit->cursorsChanged();
}

void LxSimpleEditEventHandler::mouseMove(LxMouseMoveEvent* event)
{
    if (!m_edit || !m_selecting)
        return;
    LxTextDocument* doc = m_edit->document();
    const int position = hitPosition(event);
    if (position == doc->cursor().position())
        return;
    // Only the caret follows the drag. The anchor stays where the press put it, so the text
    // between the two becomes the selection.
    doc->cursor().setPosition(position);
    m_edit->cursorsChanged();
    event->accept();
}

void LxSimpleEditEventHandler::mouseUp(LxMouseEvent* event)
{
    LxWidgetEventHandler::mouseUp(event);
    m_selecting = 0;
}

void LxSimpleEditEventHandler::mouseDbClick(LxMouseEvent* event)
{
    if (!m_edit)
        return;
    selectAll();
    m_edit->cursorsChanged();
    event->accept();
}

void LxSimpleEditEventHandler::mouseClicked(LxMouseClickedEvent*)
{
    if (!m_edit)
        return;
    if (m_edit->hasFocus())
        LxInputFocusPainter::instance()->restartBlink();
    m_edit->ensureCaretVisible();
}

void LxSimpleEditEventHandler::selectAll()
{
    LxTextDocument* doc = m_edit->document();
    // The caret goes to the end and the anchor to the start, so the selection covers the whole
    // text with the caret on its right.
    doc->cursor().moveToEnd();
    doc->anchor().moveToStart();
}

bool LxSimpleEditEventHandler::removeSelection()
{
    LxTextDocument* doc = m_edit->document();
    const int caret = doc->cursor().position();
    const int anchor = doc->anchor().position();
    if (caret == anchor)
        return false;
    const int left = std::min(caret, anchor);
    // Removing from the right end downward keeps the positions still to be removed valid. Each
    // removal passes the validators one character at a time.
    for (int position = std::max(caret, anchor) - 1; position >= left; --position)
        doc->removeChar(position);
    doc->cursor().setPosition(left);
    doc->anchor().setPosition(left);
    return true;
}

bool LxSimpleEditEventHandler::copy()
{
    LxTextDocument* doc = m_edit->document();
    const int caret = doc->cursor().position();
    const int anchor = doc->anchor().position();
    LxString text = doc->text();
    if (caret != anchor) {
        const int left = std::min(caret, anchor);
        // Copies the characters in [left, right). Example: caret 5 and anchor 2 copy the three
        // characters at 2, 3 and 4.
        text = LxString(doc->characters() + left, static_cast<std::size_t>(std::max(caret, anchor) - left));
    }
    return !text.isEmpty() && LxClipboard::instance()->setClipboardText(text);
}

void LxSimpleEditEventHandler::cut()
{
    // Only what reached the clipboard leaves the field.
    if (!copy())
        return;
    LxTextDocument* doc = m_edit->document();
    // Without a selection, copy took the whole text, so the whole text is cleared instead.
    if (!removeSelection()) {
        doc->clear();
        doc->cursor().moveToStart();
        doc->anchor().moveToStart();
    }
}

void LxSimpleEditEventHandler::paste()
{
    const LxString text = LxClipboard::instance()->clipboardText();
    if (text.isEmpty())
        return;
    LxTextDocument* doc = m_edit->document();
    removeSelection();
    const int accepted = doc->insertText(text, doc->cursor().position());
    // The caret moves past only the characters that were inserted, which can be fewer than the
    // clipboard held.
    doc->cursor().moveRight(accepted);
}

void LxSimpleEditEventHandler::keyDown(LxKeyEvent* event)
{
    if (!m_edit)
        return;
    LxTextDocument* doc = m_edit->document();
    LxTextCursor& caret = doc->cursor();
    const bool shift = (event->modifiers() & LxKeyEvent::Shift) != 0;
    const bool ctrl = (event->modifiers() & LxKeyEvent::Control) != 0;
    const bool selected = caret.position() != doc->anchor().position();
    const int selectionLeft = std::min(caret.position(), doc->anchor().position());
    const int selectionRight = std::max(caret.position(), doc->anchor().position());
    // The anchor is moved after the switch, so every case that sets moved gets
    // Shift-extends-selection for free.
    bool moved = false;        // the caret moved: the anchor follows unless Shift is held
    bool edited = false;       // the text changed
    switch (event->virtualKey) {
    case VK_LEFT:
        // Plain Left with a selection collapses it to its left end instead of moving one step;
        // Shift+Left moves the caret and keeps the anchor.
        if (ctrl)
            caret.wordLeft(1);
        else if (!selected || shift)
            caret.moveLeft(1);
        else
            caret.setPosition(selectionLeft);
        moved = true;
        break;
    case VK_RIGHT:
        if (ctrl)
            caret.wordRight(1);
        else if (!selected || shift)
            caret.moveRight(1);
        else
            caret.setPosition(selectionRight);
        moved = true;
        break;
    case VK_HOME:
    case VK_END:
    case VK_UP:
    case VK_DOWN:
        // Ctrl with these keys returns without accepting the event, so it can reach other
        // handlers.
        if (ctrl)
            return;
        if (event->virtualKey == VK_HOME)
            caret.moveToStart();
        else if (event->virtualKey == VK_END)
            caret.moveToEnd();
        else if (event->virtualKey == VK_UP)
            caret.lineUp();
        else
            caret.lineDown();
        moved = true;
        break;
    case VK_DELETE:
        if (ctrl)
            return;
        // Delete removes the selection, or else the character just after the caret.
        if (!removeSelection())
            doc->removeChar(caret.position());
        moved = edited = true;
        break;
    case 'A':
        if (!ctrl)
            return;
        // moved stays false here, so the anchor that selectAll put at the start is not pulled to
        // the caret.
        selectAll();
        break;
    case 'C':
        if (!ctrl)
            return;
        copy();
        event->accept();
        // Copy returns at once: nothing in the document changed, so neither relayout nor repaint
        // is needed.
        return;
    case 'V':
        if (!ctrl)
            return;
        paste();
        moved = edited = true;
        break;
    case 'X':
        if (!ctrl)
            return;
        cut();
        moved = edited = true;
        break;
    default:
        return;
    }
    // Ctrl+A is the only case that reaches here with moved false. For the others, Shift keeps the
    // anchor and so grows or shrinks the selection.
    if (moved && !shift)
        doc->anchor().setPosition(caret.position());
    if (edited)
        m_edit->textChanged();
    else
        m_edit->cursorsChanged();
    event->accept();
}

void LxSimpleEditEventHandler::charInput(LxCharEvent* event)
{
    if (!m_edit)
        return;
    const int character = event->character;
    // Character messages that come with Ctrl or Alt held (VK_MENU) are left alone, because keyDown
    // handles the Ctrl shortcuts.
    if (character == 0 || character == '\t' || character == '\r' || keyHeld(VK_CONTROL) || keyHeld(VK_MENU))
        return;
    LxTextDocument* doc = m_edit->document();
    LxTextCursor& caret = doc->cursor();
    LxTextCursor& anchor = doc->anchor();
    if (character == '\b') {
        if (!removeSelection()) {
            const int position = caret.position();
            // Backspace at the start of the text with no selection changes nothing and is not
            // accepted.
            if (position < 1)
                return;
            doc->removeChar(position - 1);
            caret.setPosition(position - 1);
            anchor.setPosition(position - 1);
        }
    } else {
        const int position = caret.position();
        const int left = std::min(position, anchor.position());
        const int right = std::max(position, anchor.position());
        // The new character goes in at the caret first. If a validator refuses it, the selection
        // stays as it was.
        if (!doc->insertChar(static_cast<wchar_t>(character), position))
            return;
        // The new character replaces the selection: it stands at one of the selection's ends.
        int after = position + 1;
        if (left < right) {
            // The caret is at one end of the selection. At the left end, the insert pushed the
            // selection one place right; at the right end it stayed put. Example: in "abcd" with
            // anchor 1 and caret 3, 'X' goes in at 3 to give "abcXd", then positions 2 and 1 are
            // removed to give "aXd", with the caret at 2.
            const int from = position <= left ? left + 1 : left;
            for (int p = (position <= left ? right + 1 : right) - 1; p >= from; --p)
                doc->removeChar(p);
            after = left + 1;
        }
        caret.setPosition(after);
        anchor.setPosition(after);
    }
    m_edit->textChanged();
    event->accept();
}
