#pragma once
// LxSimpleEdit: the single-line text field (LxLineEdit is the same widget under its own class
// record). Its child "text" (an LxGraphicsEditText, 2 pixels inside the edit's frame) draws the
// document with caret and selection; LxSimpleEditEventHandler turns clicks, drags and keys into
// caret moves, selections and edits, with copy, cut and paste through LxClipboard. Every inserted
// or removed character reaches the edit's event signals as one LxTextEditEvent, after the change:
//
//     auto* path = new LxLineEdit(page);
//     path->editText()->document()->addValidator(new LxNumWidthDocValidater(doc, 120));
//     path->eventSignalDispatch()->connect(LxTextEditEvent::staticClassInfo(), this, &Page::onPathEdited);
//
// Keys: arrows, Home and End move the caret (with Shift they extend the selection, with Ctrl the
// left and right arrows move by words); Delete and Backspace remove; Ctrl+A selects all; Ctrl+C
// copies the selection (the whole text without one), Ctrl+X cuts it (the whole text without
// one) and Ctrl+V pastes, replacing the selection. Tab and Enter change nothing. A validator that
// refuses a typed character changes nothing; a paste stops at the first refused character. When
// the clipboard cannot be opened, copy and cut leave the clipboard and the text as they were
// and paste inserts nothing. UI thread only.

#include "LxEvent.h"
#include "LxWidgetEventHandler.h"
#include "LxWidgetItem.h"

class LxGraphicsEditText;
class LxTextDocument;

// One character inserted into or removed from an edit's document.
LX_EVENT_CLASS(LxTextEditEvent, LxWidgetEvent)
    enum Kind { Inserted = 1, Removed = 2 };
    LxTextEditEvent() = default;
    LxTextEditEvent(int eventKind, wchar_t eventCharacter) : kind(eventKind), character(eventCharacter) {}
    int kind = 0;
    wchar_t character = 0;
};

class LxSimpleEdit : public LxWidgetItem {
    LX_DECLARE_CLASS(LxSimpleEdit)

public:
    explicit LxSimpleEdit(LxGraphicsItem* parent = nullptr);

    LxGraphicsEditText* editText() const { return m_text; }
    LxTextDocument* document() const;
    LxString text() const;
    // Replaces the text (clear, then insert; validators apply) with the caret at its end.
    void setText(const LxString& text);

    // Moves the text sideways so that the caret lies inside the edit text item.
    void ensureCaretVisible();
    // After the document or its cursors changed: relayout, repaint, show the caret and keep it in
    // view; textChanged also tells screen readers of the new value.
    void cursorsChanged();
    void textChanged();

private:
    LxGraphicsEditText* m_text = nullptr;  // a child: deleted with the edit
};

class LxLineEdit : public LxSimpleEdit {
    LX_DECLARE_CLASS(LxLineEdit)

public:
    explicit LxLineEdit(LxGraphicsItem* parent = nullptr) : LxSimpleEdit(parent) {}
};

class LxSimpleEditEventHandler : public LxWidgetEventHandler {
    LX_DECLARE_CLASS(LxSimpleEditEventHandler)

public:
    explicit LxSimpleEditEventHandler(LxSimpleEdit* edit = nullptr);

    void focusIn(LxFocusEvent* event) override;
    void focusOut(LxFocusEvent* event) override;
    void mouseDown(LxMouseEvent* event) override;
    void mouseMove(LxMouseMoveEvent* event) override;
    void mouseUp(LxMouseEvent* event) override;
    void mouseDbClick(LxMouseEvent* event) override;
    void mouseClicked(LxMouseClickedEvent* event) override;
    void keyDown(LxKeyEvent* event) override;
    void charInput(LxCharEvent* event) override;

    bool isSelecting() const { return m_selecting != 0; }

private:
    LxSimpleEdit* edit() const;
    // The text position under a mouse event's point.
    int hitPosition(const LxMouseEvent* event) const;
    // Removes the selection from its right end down to its left end; caret and anchor go to the
    // left end. False when there was none.
    bool removeSelection();
    void selectAll();
    // The selection, or the whole text without one, to the clipboard; false when there was nothing
    // to copy or the clipboard could not be opened.
    bool copy();
    void cut();
    void paste();

    LxSimpleEdit* m_edit;
    unsigned char m_selecting = 0;
};
