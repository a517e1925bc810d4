/*
 * Builds the uninstall window at a fixed size: background, title, decoration, close button, status
 * picture, progress bar and a hidden OK button, all placed by anchors. The bar creeps forward on a
 * timer and jumps to the fractions posted with MSG_UNINST_PROGRESS, never moving back.
 * MSG_UNINST_CLEAN_FINISH stops the timer, fills and hides the bar, swaps the status picture and
 * enables both buttons; until then the close button is disabled and a system close is ignored.
 */
#include "ZorviMainWindow.h"

#include <memory>

#include "LxEvent.h"
#include "LxFont.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "LxResourceLib.h"
#include "LxTimer.h"
#include "SetupLog.h"
#include "UninstallInterfaces.h"
#include "ZorviUninstallSkin.h"

LX_DEFINE_CLASS(ZorviMainWindow, lxTypeTag("ZCWW"), LxFrameWindow)

ZorviMainWindow::ZorviMainWindow()
{
    LxFont::setDefaultFontSize(12);
    // The skin is registered before the first "uninstall:" picture below is built from it.
    registerUninstallSkin();

    setWindowTitle(L"Zorvi8 \x5378\x8f7d");  // uninstall
    setObjectName(L"UninstMainWindow");
    setWindowGeometry(0, 0, kWidth, kHeight);
    setHitTestMode(1);
    setAttribute(Resizable, false);

    // The background fills the window, and most later items are its children and anchor to it.
    auto* background = uninstallPicture(this, L"uninstall:background.png");
    lxAnchors(background)->setFill(this);

    auto* title = uninstallPicture(this, L"uninstall:title.png");
    lxAnchors(title)->setLeft(lineOf(this, LxAnchorLine::Left));
    lxAnchors(title)->setLeftMargin(10);
    lxAnchors(title)->setTop(lineOf(this, LxAnchorLine::Top));
    lxAnchors(title)->setTopMargin(10);

    auto* decoration = uninstallPicture(background, L"uninstall:recycle.png");
    lxAnchors(decoration)->setRight(lineOf(background, LxAnchorLine::Right));
    lxAnchors(decoration)->setBottom(lineOf(background, LxAnchorLine::Bottom));
    lxAnchors(decoration)->setBottomMargin(60);

    m_close = uninstallCloseButton(background);
    // The close button starts disabled; only showDone enables it, so it cannot close the window
    // midway.
    setUninstallButtonEnabled(m_close, false);
    m_close->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this, &ZorviMainWindow::onClose);

    m_status = uninstallPicture(background, L"uninstall:uninstalling.png");
    lxAnchors(m_status)->setLeft(lineOf(background, LxAnchorLine::Left));
    lxAnchors(m_status)->setLeftMargin(185);
    lxAnchors(m_status)->setTop(lineOf(background, LxAnchorLine::Top));
    lxAnchors(m_status)->setTopMargin(42);

    m_bar = new LxProgressBar(background);
    m_bar->setHeight(2);
    m_bar->setInsets(2, 0, 2, 0);
    m_bar->background()->setImage(0, L"uninstall:progressbar_bk.png");
    m_bar->setBarImage(L"uninstall:progressbar.png");
    m_bar->barItem()->setPos(2, 0);  // the bar starts at the left inset
    lxAnchors(m_bar)->setLeft(lineOf(background, LxAnchorLine::Left));
    lxAnchors(m_bar)->setLeftMargin(76);
    lxAnchors(m_bar)->setRight(lineOf(background, LxAnchorLine::Right));
    lxAnchors(m_bar)->setRightMargin(76);
    lxAnchors(m_bar)->setBottom(lineOf(background, LxAnchorLine::Bottom));
    lxAnchors(m_bar)->setBottomMargin(36);
    m_bar->setFlag(ItemAcceptsHover | ItemIsFocusable, false);
    m_bar->setAcceptedMouseButtons(1, false);
    m_bar->setHitTestMode(1);
    m_bar->setObjectName(L"progressBar");

    m_ok = uninstallTextButton(background, L"\x786e\x5b9a",  // OK
                               L"uninstall:button_normal.png", L"uninstall:button_hover.png",
                               L"uninstall:button_click.png");
    m_ok->setStateImage(3, L"uninstall:button_hover.png");
    m_ok->setStateImage(4, L"uninstall:button_disable.png");
    lxAnchors(m_ok)->setLeft(lineOf(background, LxAnchorLine::Left));
    lxAnchors(m_ok)->setLeftMargin(210);
    lxAnchors(m_ok)->setBottom(lineOf(background, LxAnchorLine::Bottom));
    lxAnchors(m_ok)->setBottomMargin(44);
    setUninstallButtonEnabled(m_ok, false);
    m_ok->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this, &ZorviMainWindow::onClose);
    m_ok->setObjectName(L"sureButton");
    // Hidden and disabled until showDone makes it visible and enabled; it closes the window like
    // the close button.
    m_ok->setVisible(false);

    eventSignalDispatch()->connect(LxWindowEvent::staticClassInfo(), this, &ZorviMainWindow::onWindowMessage);
    keepWindowSize(this, kWidth, kHeight);
    // A system close goes to onSystemClose, which ignores it until the cleaning has finished.
    routeSystemClose(this, [this] { onSystemClose(); });
    m_creep = new LxTimer(this);
    m_creep->timeout.connect(this, &ZorviMainWindow::onCreep);
    // The timer starts at once, so the bar moves even while no progress message arrives.
    m_creep->start(kCreepIntervalMs);
}

void ZorviMainWindow::advanceTo(double value)
{
    // Only a larger value is applied, so a late or smaller fraction from the cleaner never moves
    // the bar back past the creep.
    if (value > m_bar->value())
        m_bar->setValue(value);
}

void ZorviMainWindow::showDone()
{
    logPrint(L"Clean finish, stop timer.");
    // m_done is what lets onSystemClose close the window from now on.
    m_done = true;
    m_creep->stop();
    // The bar is filled to its maximum before it is hidden, so it never shows less than complete.
    m_bar->setValue(m_bar->maximum());
    setUninstallButtonEnabled(m_close, true);
    m_bar->setVisible(false);
    setUninstallButtonEnabled(m_ok, true);
    m_ok->setVisible(true);
    m_status->setPixmap(imageFromUrl(LxUrl(L"uninstall:uninstall_done.png")));
}

void ZorviMainWindow::onCreep()
{
    // Each tick adds kCreepStep, through advanceTo like a posted fraction.
    advanceTo(m_bar->value() + kCreepStep);
}

void ZorviMainWindow::onClose(LxRttiObject*, LxEvent*)
{
    close();
}

void ZorviMainWindow::onSystemClose()
{
    // Closing midway would not stop the cleaning, only hide how it goes.
    if (m_done)
        close();
}

void ZorviMainWindow::onWindowMessage(LxRttiObject*, LxEvent* event)
{
    auto* message = static_cast<LxWindowEvent*>(event);
    if (message->message == MSG_UNINST_PROGRESS) {
        // lParam carries a double that unique_ptr deletes on every path, so the sender must
        // allocate it with new; a null lParam only skips the advance.
        const std::unique_ptr<double> fraction(reinterpret_cast<double*>(message->lParam));
        if (fraction)
            advanceTo(*fraction);
        // Both handled messages are accepted; any other window message passes through unaccepted.
        event->accept();
    } else if (message->message == MSG_UNINST_CLEAN_FINISH) {
        // The finish is shown however far the bar had got.
        showDone();
        event->accept();
    }
}

