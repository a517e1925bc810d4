/*
 * Builds the confirmation window on top of PromptWindow, which supplies the skin, the icon, the
 * title and the close button. The constructor adds a minimise button, a body below the 24-pixel
 * title strip holding two message layers, and Cancel and OK buttons, then enters Confirm mode. OK
 * hides the window and asks the control for a client check. The check's outcome comes back as
 * posted messages. MSG_UNINST_CLIENT_RUNNING switches to Retry and shows the window again, while
 * MSG_UNINST_PROMPT_DONE closes it. Cancel, the close button and every system close request simply
 * close the window.
 */
#include "ZorviPromptWindow.h"

#include "LxEvent.h"
#include "LxFont.h"
#include "LxEventSignalDispatch.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxPushButton.h"
#include "SetupLog.h"
#include "UninstallInterfaces.h"
#include "SystemClose.h"
#include "ZorviUninstallSkin.h"

LX_DEFINE_CLASS(ZorviPromptWindow, lxTypeTag("ZCWW"), PromptWindow)

namespace {

// A layer of the body (an image item without image, filling it) holding one message text.
LxGraphicsItem* messageLayer(LxGraphicsItem* body, const wchar_t* name, const wchar_t* text, double left, double top)
{
    // An image item with no image serves as a layer filling the body, so a whole message shows or
    // hides with one setVisible call.
    auto* layer = new LxGraphicsPixmapItem(body);
    lxAnchors(layer)->setFill(body);
    auto* label = new LxGraphicsSimpleTextItem(layer);
    label->setObjectName(name);
    // The label's font is copied, changed in size and colour, and set back, so the rest of the
    // label's font stays as it was.
    LxFont font = label->font();
    font.setSize(14);
    font.setColor(kUninstallMessageColor);
    label->setFont(font);
    label->setText(text);
    lxAnchors(label)->setLeft(lineOf(layer, LxAnchorLine::Left));
    lxAnchors(label)->setLeftMargin(left);
    lxAnchors(label)->setTop(lineOf(layer, LxAnchorLine::Top));
    lxAnchors(label)->setTopMargin(top);
    return layer;
}

}  // namespace

ZorviPromptWindow::ZorviPromptWindow()
    : PromptWindow(uninstallSkin(), kUninstallWindowIcon, L"Zorvi8 \x5378\x8f7d",  // uninstall
                   L"UninstPromptWindow")
{
    background()->setObjectName(L"background");
    LxPushButton* close = closeButton();
    // The close button and Cancel share onCancel, so both simply close the window.
    close->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this, &ZorviPromptWindow::onCancel);

    auto* minimise = new LxPushButton(this);
    minimise->setBackgroundImage(L"uninstall:min_normal.png");
    minimise->setStateImage(2, L"uninstall:min_press.png");
    minimise->setStateImage(1, L"uninstall:min_hover.png");
    // The minimise button's right edge sits on the close button's left edge, so the two stay side
    // by side at the top.
    lxAnchors(minimise)->setRight(lineOf(close, LxAnchorLine::Left));
    lxAnchors(minimise)->setTop(lineOf(this, LxAnchorLine::Top));
    minimise->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                             &ZorviPromptWindow::onMinimise);
    minimise->setObjectName(L"minimumButton");
    minimise->setAccessibleName(L"\x6700\x5c0f\x5316");  // minimise
    minimise->setAccessibleDescription(L"minimumButton");

    m_body = new LxGraphicsItem(this);
    // The body only positions the message layers and draws nothing of its own.
    m_body->setFlag(ItemHasNoContents);
    lxAnchors(m_body)->setTop(lineOf(this, LxAnchorLine::Top));
    // The body starts 24 pixels down, below the title strip holding the two window buttons.
    lxAnchors(m_body)->setTopMargin(24);
    lxAnchors(m_body)->setLeft(lineOf(this, LxAnchorLine::Left));
    lxAnchors(m_body)->setRight(lineOf(this, LxAnchorLine::Right));
    lxAnchors(m_body)->setBottom(lineOf(this, LxAnchorLine::Bottom));

    // "Uninstall Zorvi?"
    m_confirmLayer = messageLayer(m_body, L"uninstallLabel", L"\x786e\x5b9a\x5378\x8f7dZorvi\x5417\xff1f", 116, 60);
    // "Zorvi is running, the uninstallation cannot go on! (Close Zorvi and press [Retry], or press
    // [Cancel] to leave the uninstallation)"
    m_retryLayer = messageLayer(m_body, L"retryLabel",
                                L"\x68c0\x6d4b\x5230Zorvi\x6b63\x5728\x8fd0\x884c\xff0c\x5378\x8f7d\x65e0\x6cd5"
                                L"\x7ee7\x7eed\xff01\n\xff08\x8bf7\x5173\x95ed"
                                L"Zorvi\xff0c\x5e76\x5355\x51fb\x3010\x91cd\x8bd5\x3011\x6216\x8005\n"
                                L"\x5355\x51fb\x3010\x53d6\x6d88\x3011\x9000\x51fa\x5378\x8f7d\xff09",
                                53, 30);

    // Cancel sits 70 pixels from the right edge and 40 from the bottom, and the other button is
    // placed relative to it.
    LxPushButton* cancel = uninstallTextButton(this, L"\x53d6\x6d88",  // cancel
                                               L"uninstall:cancel_normal.png", L"uninstall:cancel_hover.png",
                                               L"uninstall:cancel_down.png");
    lxAnchors(cancel)->setRight(lineOf(this, LxAnchorLine::Right));
    lxAnchors(cancel)->setRightMargin(70);
    lxAnchors(cancel)->setBottom(lineOf(this, LxAnchorLine::Bottom));
    lxAnchors(cancel)->setBottomMargin(40);
    cancel->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this, &ZorviPromptWindow::onCancel);
    cancel->setObjectName(L"cancelButton");

    m_ok = uninstallTextButton(this, L"\x786e\x5b9a",  // OK
                               L"uninstall:button_normal.png", L"uninstall:button_hover.png",
                               L"uninstall:button_click.png");
    // OK sits 20 pixels to the left of Cancel and is centred on it vertically, so the pair moves
    // together.
    lxAnchors(m_ok)->setRight(lineOf(cancel, LxAnchorLine::Left));
    lxAnchors(m_ok)->setRightMargin(20);
    lxAnchors(m_ok)->setVerticalCenter(lineOf(cancel, LxAnchorLine::VerticalCenter));
    m_ok->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this, &ZorviPromptWindow::onOk);
    m_ok->setObjectName(L"okButton");
    setDefaultButton(m_ok);
    setCancelButton(close);

    // m_mode starts outside both modes, and setMode(Confirm) below then sets the mode and the
    // visibility of both layers.
    m_mode = -1;
    setMode(Confirm);
    eventSignalDispatch()->connect(LxWindowEvent::staticClassInfo(), this, &ZorviPromptWindow::onWindowMessage);
    keepWindowSize(this, kWidth, kHeight);
    // Unlike the progress window, this one closes on any system close request.
    routeSystemClose(this, [this] { closeWindow(); });
}

void ZorviPromptWindow::setMode(int mode)
{
    // Any value other than Confirm or Retry falls through both branches and changes nothing.
    if (mode == Confirm) {
        m_mode = Confirm;
        m_confirmLayer->setVisible(true);
        m_retryLayer->setVisible(false);
    } else if (mode == Retry) {
        m_mode = Retry;
        // Ten pixels taller, which the resize handler takes back at once; the window stays where
        // the user saw it.
        const LxRect rect = windowRect();
        // windowRect supplies the current left and top, so only the height changes.
        setWindowGeometry(rect.left, rect.top, kWidth, kHeight + 10);
        // OK becomes the Retry button; its click still runs onOk, which starts another check.
        m_ok->setText(L"\x91cd\x8bd5");  // retry
        m_confirmLayer->setVisible(false);
        m_retryLayer->setVisible(true);
        // Once the user has closed Zorvi, Retry is what comes next: Enter clicks it and it has the
        // focus whenever the form shows; Escape stays what Cancel and the close button do.
        setDefaultButton(m_ok);
    }
}

void ZorviPromptWindow::onOk(LxRttiObject*, LxEvent*)
{
    // The window hides before the check starts and comes back only when MSG_UNINST_CLIENT_RUNNING
    // arrives.
    showWindow(SW_HIDE);
    // Without a control the click only hides the window.
    if (m_control)
        m_control->startCheck();
}

void ZorviPromptWindow::onCancel(LxRttiObject*, LxEvent*)
{
    close();
}

void ZorviPromptWindow::onMinimise(LxRttiObject*, LxEvent*)
{
    showWindow(SW_SHOWMINIMIZED);
}

void ZorviPromptWindow::onWindowMessage(LxRttiObject*, LxEvent* event)
{
    auto* message = static_cast<LxWindowEvent*>(event);
    if (message->message == MSG_UNINST_CLIENT_RUNNING) {
        logPrint(L"ZorviPromptWindow, Zorvi runs from the install folder: the retry form shows.");
        setMode(Retry);
        // The window was hidden by onOk, so it is shown again in its retry form.
        showWindow(SW_SHOWNORMAL);
        event->accept();
    } else if (message->message == MSG_UNINST_PROMPT_DONE) {
        // Arrives when the check passes, and closes the window the same way Cancel does.
        close();
        event->accept();
    }
}

