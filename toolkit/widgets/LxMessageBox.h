#pragma once
// LxMessageBox: the toolkit's prompt inside a window. A transparent overlay fills the parent (a
// window's item) above its content and holds a 340 x 200 dialog in its centre, with a soft shadow
// 8 pixels around it:
//
//     title line, 38 high   title icon, title text, close button (44 x 22) at the top right
//     content               message icon and message text in a row, 30 pixels in
//     button line, 40 high  OK and Cancel at the right, 40 pixels above the dialog's bottom
//
// While it shows, clicks beside the dialog do not reach the window but make the shadow blink for
// a second; a press there still drags a frame window (the overlay leaves that decision to the
// window). A click on OK, Cancel or the close button hides the box, sends one LxMessageBoxEvent
// naming that button to the box's event signals and deletes the box on a later tick: a box is
// used once.
//
//     auto* box = new LxMessageBox(window);
//     box->setText(L"...");
//     box->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), this, &Page::onAnswer);
//     box->show();
//
// While it shows the box is its scene's focus scope: Tab stays among its buttons, its OK (else its
// Cancel) is the default button, its close button (when enabled) the cancel button, and its
// default button has focus. Its answer, its deletion or a hide gives the window's scope, buttons
// and focus item back.
//
// The dialog background and the two icons have no images of their own: the program sets them
// (dialogBackground(), titleIcon(), messageIcon()), and the fonts, colours and title text through
// titleText() and messageText(). UI thread only.

#include "LxEvent.h"
#include "LxWidgetItem.h"

class LxGraphicsMarginsPixmapItem;
class LxGraphicsPixmapItem;
class LxGraphicsSimpleTextItem;
class LxPushButton;
class LxRowPositioner;

// The answer of a message box: the button that was clicked (OK, Cancel or close).
LX_EVENT_CLASS(LxMessageBoxEvent, LxWidgetEvent)
    LxMessageBoxEvent() = default;
    explicit LxMessageBoxEvent(LxPushButton* clicked) : button(clicked) {}
    LxPushButton* button = nullptr;
};

class LxMessageBox : public LxWidgetItem {
    LX_DECLARE_CLASS(LxMessageBox)

public:
    enum Button { Ok = 0, Cancel = 1, Close = 2 };
    static constexpr double kDialogWidth = 340;
    static constexpr double kDialogHeight = 200;
    static constexpr int kFlashFrom = 1;
    static constexpr int kFlashTo = 30;
    static constexpr int kFlashDuration = 1000;

    // Builds the box hidden, filling parent.
    explicit LxMessageBox(LxGraphicsItem* parent = nullptr);

    // Shows the box and forgets the scene's pressed item, so that the press which opened the box
    // does not complete as a click on what now lies under it; takes the keyboard (see above).
    void show();
    ~LxMessageBox() override;
    void setText(const LxString& text);
    // The text of button 0 (OK), 1 (Cancel) or 2 (close); other indexes do nothing.
    void setButtonText(int index, const LxString& text);
    // Button 0, 1 or 2, else null: to hide, disable or restyle it.
    LxPushButton* button(int index) const;
    LxGraphicsSimpleTextItem* titleText() const { return m_titleText; }
    LxGraphicsSimpleTextItem* messageText() const { return m_messageText; }
    LxGraphicsPixmapItem* titleIcon() const { return m_titleIcon; }
    LxGraphicsPixmapItem* messageIcon() const { return m_messageIcon; }
    LxWidgetItem* dialog() const { return m_dialog; }
    LxGraphicsMarginsPixmapItem* dialogBackground() const { return m_dialogBackground; }
    LxGraphicsMarginsPixmapItem* shadowItem() const { return m_shadow; }
    LxGraphicsItem* titleLine() const { return m_titleLine; }
    LxGraphicsItem* buttonLine() const { return m_buttonLine; }
    LxGraphicsItem* contentItem() const { return m_content; }
    LxRowPositioner* messageRow() const { return m_messageRow; }

    // The shadow's blink: an even value shows the shadow, an odd one hides it. Also reached as the
    // integer property "flash", which the blink animates from 1 to 30.
    void setFlash(int value);
    int flash() const { return m_flash; }
    void setProperty(const LxString& name, const LxVariant& value) override;
    LxVariant property(const LxString& name) const override;
    bool hasProperty(const LxString& name) const override;

private:
    static void buttonClicked(LxGraphicsItem* button, LxEvent* event);
    void overlayClicked();
    void takeKeyboard();
    void giveKeyboardBack(bool refocus);

    LxWidgetItem* m_dialog = nullptr;  // every item here is a child item: deleted with the box
    LxGraphicsMarginsPixmapItem* m_dialogBackground = nullptr;
    LxGraphicsMarginsPixmapItem* m_shadow = nullptr;
    LxGraphicsItem* m_titleLine = nullptr;
    LxGraphicsPixmapItem* m_titleIcon = nullptr;
    LxGraphicsSimpleTextItem* m_titleText = nullptr;
    LxGraphicsItem* m_buttonLine = nullptr;
    LxGraphicsItem* m_content = nullptr;
    LxRowPositioner* m_messageRow = nullptr;
    LxGraphicsPixmapItem* m_messageIcon = nullptr;
    LxGraphicsSimpleTextItem* m_messageText = nullptr;
    LxPushButton* m_buttons[3] = {};
    int m_flash = 0;
    bool m_answered = false;  // a button was clicked: the box is on its way out
    // What the scene had before the box took the keyboard; the box holds the scope while set.
    bool m_holdsKeyboard = false;
    LxWeakPtr<LxGraphicsItem> m_savedScope;
    LxWeakPtr<LxGraphicsItem> m_savedDefault;
    LxWeakPtr<LxGraphicsItem> m_savedCancel;
    LxWeakPtr<LxGraphicsItem> m_savedFocus;
};
