/*
 * Fills the lower rows of the gallery with real widgets under a single panel item placed at y =
 * top: push buttons, check boxes and image widgets, each put into one of five states, plus
 * progress bars and a live row used by lxgallery --show. showState produces each state the way a
 * user would, by sending events through lxSendWidgetEvent; the exception is disabled, which is set
 * straight on the widget's background frame. The live widgets connect their event signals to one
 * static GalleryReporter, which prints a line on standard output for each click, check change,
 * edit and message-box answer. The message-box button opens an LxMessageBox over the whole
 * gallery, and a static BoxWatcher reports when that box is deleted.
 */
#include "GalleryWidgets.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "LxCheckBox.h"
#include "LxEditValidators.h"
#include "LxGraphicsEditText.h"
#include "LxEventSignalDispatch.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxImageWidget.h"
#include "LxLabel.h"
#include "LxMessageBox.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "LxResourceLib.h"
#include "LxUrl.h"
#include "LxSimpleEdit.h"
#include "LxWidgetEventHandler.h"

namespace {

const LxColor kText{51, 51, 51, 255};
const LxColor kWhite{255, 255, 255, 255};
// normal, hover, pressed, focused, disabled
const wchar_t* const kStateNames[] = {L"\x6b63\x5e38", L"\x60ac\x505c", L"\x6309\x4e0b", L"\x7126\x70b9",
                                      L"\x7981\x7528"};

// The font is set on the label's text item before the text itself is set.
LxLabel* caption(LxGraphicsItem* parent, double x, double y, const wchar_t* text)
{
    auto* label = new LxLabel(parent);
    label->textItem()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kText));
    label->setText(text);
    label->setPos(x, y);
    return label;
}

// Puts a widget into state 0 to 4 as the mouse and program code would: hover, a held press (which
// also shifts a button's content), focus, disabled.
void showState(LxWidgetItem* widget, int state)
{
    // The frame is needed only for the disabled state. A widget without a background therefore
    // stays normal at state 4, and state 0 sends nothing at all.
    LxGraphicsFrameItem* frame = widget->background();
    if (state == 1) {
        LxHoverEnterEvent enter;
        lxSendWidgetEvent(widget, &enter);
    } else if (state == 2) {
        // Only a press is sent, with no release after it, so the widget keeps showing the pressed
        // look.
        LxMouseDownEvent down;
        down.mouse.button = LxMouseEvent::LeftButton;
        lxSendWidgetEvent(widget, &down);
    } else if (state == 3) {
        // Goes through the widget's handler like any focus in, which also announces the focus to
        // screen readers.
        LxFocusInEvent in;
        lxSendWidgetEvent(widget, &in);
    } else if (state == 4 && frame) {
        frame->setDisabled(true);
        // Only the frame is changed here, so a check box's icon is refreshed by hand to match the
        // disabled state.
        if (auto* box = lx_cast<LxCheckBox>(widget))
            box->updateIcon();
    }
}

// Prints what the user did with the live widgets of lxgallery --show.
class GalleryReporter : public LxRttiObject {
public:
    void clicked(LxRttiObject* target, LxEvent*)
    {
        // A target that is not a push button, or a button without a text item, prints "clicked
        // button".
        auto* button = lx_cast<LxPushButton>(target);
        const LxGraphicsSimpleTextItem* text = button ? button->textItem() : nullptr;
        wprintf(L"clicked %ls\n", text ? text->text().c_str() : L"button");
        fflush(stdout);
    }
    // "edit <kind> <code> <text>": one line per inserted (1) or removed (2) character, with the
    // character's code in hex and the whole text after the change in UTF-8.
    void edited(LxRttiObject* target, LxEvent* event)
    {
        auto* edit = lx_cast<LxSimpleEdit>(target);
        const auto* change = static_cast<LxTextEditEvent*>(event);
        const LxString text = edit ? edit->text() : LxString();
        // Each UTF-16 unit becomes at most 3 UTF-8 bytes (a surrogate pair is 2 units and becomes
        // 4 bytes), plus 1 spare byte. For example, 4 units reserve 13 bytes. The resize then
        // trims the string to the bytes actually written, or to empty if the conversion fails.
        std::string utf8(static_cast<std::size_t>(text.size()) * 3 + 1, '\0');
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0],
                                              static_cast<int>(utf8.size()), nullptr, nullptr);
        utf8.resize(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
        // Uses narrow printf because the text is already UTF-8 bytes.
        printf("edit %d %04x %s\n", change->kind, static_cast<unsigned>(change->character), utf8.c_str());
        fflush(stdout);
    }
    void toggled(LxRttiObject*, LxEvent* event)
    {
        wprintf(L"checked %d\n", static_cast<LxCheckBoxEvent*>(event)->checkState);
        fflush(stdout);
    }
    void answered(LxRttiObject*, LxEvent* event)
    {
        const LxPushButton* button = static_cast<LxMessageBoxEvent*>(event)->button;
        // Prints the object name of the button that answered the box, or "none" when the event
        // carries no button.
        wprintf(L"message box %ls\n", button ? button->objectName().c_str() : L"none");
        fflush(stdout);
    }
};

GalleryReporter* reporter()
{
    // Function-local static, so every connection shares one receiver that lives until the program
    // ends.
    static GalleryReporter instance;
    return &instance;
}

// Prints "message box deleted" when a message box goes.
class BoxWatcher : public LxItemObserver {
public:
    // Constructed with Destruction, so it is notified when a watched item is destroyed.
    BoxWatcher() : LxItemObserver(Destruction) {}
    void itemNotify(LxGraphicsItem*, int, const LxVariant&, const LxVariant&) override
    {
        wprintf(L"message box deleted\n");
        fflush(stdout);
    }
};

// Opens a message box over the whole gallery (a button of the live row).
void openMessageBox(LxGraphicsItem* root)
{
    // One watcher that outlives every box; it is added to each box that is opened.
    static BoxWatcher watcher;
    // Parented to the gallery's root rather than the panel, so the box covers the whole gallery.
    // Each click creates a new box.
    auto* box = new LxMessageBox(root);
    box->dialogBackground()->setMargins({6, 6, 6, 6});
    box->dialogBackground()->setPixmapUrl(L"lxgui:mask_dialog.png");
    box->titleIcon()->setPixmap(imageFromUrl(LxUrl(LxString(L"lxgui:icon.png"))));
    box->titleText()->setFont(LxFont(L"Microsoft YaHei", 12, 0, {66, 147, 210, 255}));
    box->titleText()->setText(L" \x63d0\x793a");  // prompt
    box->messageIcon()->setPixmap(imageFromUrl(LxUrl(LxString(L"lxgui:icon_notice.png"))));
    box->messageText()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kText));
    box->setText(L"\x60a8\x786e\x5b9a\x8981\x9000\x51fa\x5b89\x88c5\x5417\xff1f");  // leave the installation?
    // Both buttons of the box, indices 0 and 1, get white text.
    for (int index = 0; index < 2; ++index)
        box->button(index)->textItem()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kWhite));
    box->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), reporter(), &GalleryReporter::answered);
    box->addObserver(&watcher);
    box->show();
    wprintf(L"opened message box\n");
    fflush(stdout);
}

}  // namespace

void buildGalleryWidgets(LxGraphicsItem* root, double top)
{
    // Has no contents of its own: it only groups the widgets and shifts them down. All y values
    // below are relative to top, so with 400 the captions land at 400, 460, 540 and 596.
    auto* panel = new LxGraphicsItem(root);
    panel->setFlag(LxGraphicsItem::ItemHasNoContents);
    panel->setPos(0, top);

    // Push buttons in each state, then icon and text side by side and stacked.
    caption(panel, 18, 0, L"Push buttons: normal, hover, pressed, focused, disabled; icon and text");
    // Five buttons placed 70 px apart, from x 20 to x 300. Each is put into its state only after
    // its text and font are set.
    for (int state = 0; state < 5; ++state) {
        auto* button = new LxPushButton(panel);
        button->setTextOnly();
        button->setText(kStateNames[state]);
        button->textItem()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kWhite));
        button->setPos(20 + state * 70, 26);
        showState(button, state);
    }
    auto* sideBySide = new LxPushButton(panel);
    sideBySide->setIcon(L"lxgui:icon.png");
    sideBySide->setText(L"\x5b89\x88c5");  // install
    sideBySide->textItem()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kWhite));
    sideBySide->setContentSpacing(6, 4, 8);
    // Called after the icon, text and spacing are set, so the size follows the final content.
    sideBySide->adjustSizeToContent();
    sideBySide->setPos(380, 26);
    auto* stacked = new LxPushButton(panel);
    stacked->setOrientation(false);
    stacked->setIcon(L"lxgui:icon.png");
    stacked->setText(L"\x6587\x4ef6");  // files
    stacked->textItem()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kWhite));
    stacked->setContentSpacing(3, 1, 0);
    stacked->adjustSizeToContent();
    stacked->setPos(480, 18);

    // Check boxes, unchecked and checked, in each state.
    caption(panel, 18, 60, L"Check boxes: unchecked and checked in each state");
    // A grid of 2 rows and 5 columns: unchecked boxes at y 86, checked ones at y 110, columns 80
    // px apart.
    for (int checked = 0; checked < 2; ++checked)
        for (int state = 0; state < 5; ++state) {
            auto* box = new LxCheckBox(panel);
            box->setChecked(checked != 0);
            box->textItem()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kText));
            box->setText(kStateNames[state]);
            box->setPos(20 + state * 80, 86 + checked * 24);
            showState(box, state);
        }

    // Labels, image widgets in each state and progress bars.
    caption(panel, 18, 140, L"Label, image widgets in each state, progress bars at 0, 50 and 100 %");
    auto* label = caption(panel, 20, 166, L"\x6807\x7b7e Label");
    label->textItem()->setColor({66, 147, 210, 255});
    for (int state = 0; state < 5; ++state) {
        auto* image = new LxImageWidget(panel);
        image->setImage(L"lxgui:icon_notice.png");
        image->setPos(110 + state * 30, 164);
        showState(image, state);
    }
    // Progress values run from 0 to 1; the three bars sit at x 260, 384 and 508.
    const double values[] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        auto* bar = new LxProgressBar(panel);
        bar->setBarImage(L"lxgui:btn_4word_pushed.png");
        bar->barItem()->setPos(2, 1);  // inside the frame
        bar->setValue(values[i]);
        bar->setPos(260 + i * 124, 164);
    }

    // Live widgets for --show: a button, a check box and a draggable button (hand cursor).
    caption(panel, 18, 196, L"Live:");
    auto* live = new LxPushButton(panel);
    live->setTextOnly();
    live->setText(L"\x786e\x5b9a");  // OK
    live->textItem()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kWhite));
    live->setObjectName(L"liveButton");
    live->setPos(200, 198);
    // Each click prints "clicked" followed by the button's own text.
    live->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), reporter(), &GalleryReporter::clicked);
    auto* liveBox = new LxCheckBox(panel);
    liveBox->textItem()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kText));
    liveBox->setText(L"\x5f00\x673a\x542f\x52a8");  // start with the system
    liveBox->setObjectName(L"liveCheckBox");
    liveBox->setPos(280, 200);
    // Each change of the check box prints its new check state as a number.
    liveBox->eventSignalDispatch()->connect(LxCheckBoxEvent::staticClassInfo(), reporter(), &GalleryReporter::toggled);
    auto* drag = new LxPushButton(panel);
    drag->setTextOnly();
    drag->setText(L"\x62d6\x52a8");  // drag
    drag->textItem()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kWhite));
    drag->setObjectName(L"liveDrag");
    // Movable, so the widget event handler moves it on drag and shows the hand cursor while the
    // pointer hovers over it.
    drag->setFlag(LxGraphicsItem::ItemIsMovable);
    drag->setPos(400, 198);
    auto* prompt = new LxPushButton(panel);
    prompt->setTextOnly();
    prompt->setText(L"\x6d88\x606f\x6846");  // message box
    prompt->textItem()->setFont(LxFont(L"Microsoft YaHei", 12, 0, kWhite));
    prompt->setObjectName(L"liveMessageBox");
    prompt->setPos(110, 198);
    // A handler filter rather than a signal. The lambda captures root so that the box is parented
    // to the whole gallery and not to the panel.
    prompt->eventHandler()->addFilter(LxMouseClickedEvent::staticClassInfo(),
                                      [root](LxGraphicsItem*, LxEvent*) { openMessageBox(root); });
    // A single-line edit that holds 20 width units (a CJK character takes 2), filled with
    // "install Zorvi"; it prints every inserted and removed character.
    auto* edit = new LxLineEdit(panel);
    edit->setObjectName(L"liveEdit");
    edit->setAccessibleName(L"liveEdit");
    edit->setSize(150, 23);
    edit->setPos(470, 197);
    LxTextDocument* document = edit->editText()->document();
    document->charFormat(0)->setFont(LxFont(L"Microsoft YaHei", 12, 0, kText));
    // Moves the text 2 px down inside the 23 px high edit.
    edit->editText()->setTextOffsetY(2);
    document->addValidator(new LxNumWidthDocValidater(document, 20));
    // Set before the edit signal is connected on the next line, so filling in this initial text
    // prints no edit lines.
    edit->setText(L"\x5b89\x88c5 Zorvi");
    edit->eventSignalDispatch()->connect(LxTextEditEvent::staticClassInfo(), reporter(), &GalleryReporter::edited);
}
