/*
 * Builds the fixed-size progress window entirely in its constructor, as items anchored to a
 * full-window background picture. The working state shows the status picture and the bar, with
 * close disabled and OK hidden. Posted MSG_UNINST_PROGRESS fractions reach onWindowMessage and go
 * to CreepingProgress, which moves the bar between reports. MSG_UNINST_CLEAN_FINISH calls
 * showDone, which stops the creep, fills and hides the bar, enables both buttons and swaps the
 * status picture. Both buttons route to onClose, while the system's close requests go through
 * onSystemClose and close only once m_done is set.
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
#include "SetupLog.h"
#include "UninstallInterfaces.h"
#include "SystemClose.h"
#include "ZorviUninstallSkin.h"

LX_DEFINE_CLASS(ZorviMainWindow, lxTypeTag("ZCWW"), LxFrameWindow)

ZorviMainWindow::ZorviMainWindow()
{
    // The default size is set before any item is built, so the items' texts pick it up.
    LxFont::setDefaultFontSize(12);
    const ProgramSkin& skin = uninstallSkin();
    // Installed before the first picture, since every image below is an "uninstall:" path.
    skin.install();

    setWindowTitle(L"Zorvi8 \x5378\x8f7d");  // uninstall
    setObjectName(L"UninstMainWindow");
    setWindowGeometry(0, 0, kWidth, kHeight);
    setHitTestMode(1);
    setAttribute(Resizable, false);

    auto* background = skin.picture(this, L"background.png");
    lxAnchors(background)->setFill(this);
    skin.addTitleMark(this);

    auto* decoration = skin.picture(background, L"recycle.png");
    lxAnchors(decoration)->setRight(lineOf(background, LxAnchorLine::Right));
    lxAnchors(decoration)->setBottom(lineOf(background, LxAnchorLine::Bottom));
    lxAnchors(decoration)->setBottomMargin(60);

    m_close = skin.addCloseButton(background);
    // Stays disabled while cleaning runs; showDone is the only place that enables it.
    setSkinButtonEnabled(m_close, false);
    m_close->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this, &ZorviMainWindow::onClose);

    m_status = skin.picture(background, L"uninstalling.png");
    m_status->setAccessibleName(L"\x6b63\x5728\x5378\x8f7d");  // uninstalling
    lxAnchors(m_status)->setLeft(lineOf(background, LxAnchorLine::Left));
    lxAnchors(m_status)->setLeftMargin(185);
    lxAnchors(m_status)->setTop(lineOf(background, LxAnchorLine::Top));
    lxAnchors(m_status)->setTopMargin(42);

    m_bar = new LxProgressBar(background);
    m_bar->setHeight(2);
    m_bar->setInsets(2, 0, 2, 0);
    m_bar->background()->setImage(0, L"uninstall:progressbar_bk.png");
    m_bar->setBarImage(L"uninstall:progressbar.png");
    // The bar item starts at x = 2, matching the 2-pixel left inset set above.
    m_bar->barItem()->setPos(2, 0);  // the bar starts at the left inset
    // With 76-pixel margins on both sides of the 538-pixel background, the bar is 538 - 152 = 386
    // pixels wide and sits 36 pixels above the bottom.
    lxAnchors(m_bar)->setLeft(lineOf(background, LxAnchorLine::Left));
    lxAnchors(m_bar)->setLeftMargin(76);
    lxAnchors(m_bar)->setRight(lineOf(background, LxAnchorLine::Right));
    lxAnchors(m_bar)->setRightMargin(76);
    lxAnchors(m_bar)->setBottom(lineOf(background, LxAnchorLine::Bottom));
    lxAnchors(m_bar)->setBottomMargin(36);
    // The bar is display only, so it takes neither hover nor focus.
    m_bar->setFlag(ItemAcceptsHover | ItemIsFocusable, false);
    m_bar->setAcceptedMouseButtons(1, false);
    m_bar->setHitTestMode(1);
    m_bar->setObjectName(L"progressBar");
    m_bar->setAccessibleName(L"\x5378\x8f7d\x8fdb\x5ea6");  // uninstall progress

    m_ok = uninstallTextButton(background, L"\x786e\x5b9a",  // OK
                               L"uninstall:button_normal.png", L"uninstall:button_hover.png",
                               L"uninstall:button_click.png");
    // The extra states reuse the hover image and add the disable image, which the OK button shows
    // while it is disabled.
    m_ok->setStateImage(3, L"uninstall:button_hover.png");
    m_ok->setStateImage(4, L"uninstall:button_disable.png");
    lxAnchors(m_ok)->setLeft(lineOf(background, LxAnchorLine::Left));
    lxAnchors(m_ok)->setLeftMargin(210);
    lxAnchors(m_ok)->setBottom(lineOf(background, LxAnchorLine::Bottom));
    lxAnchors(m_ok)->setBottomMargin(44);
    setSkinButtonEnabled(m_ok, false);
    m_ok->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this, &ZorviMainWindow::onClose);
    m_ok->setObjectName(L"sureButton");
    // OK is both disabled and hidden until showDone, so it cannot be reached while cleaning runs.
    m_ok->setVisible(false);
    setCancelButton(m_close);

    eventSignalDispatch()->connect(LxWindowEvent::staticClassInfo(), this, &ZorviMainWindow::onWindowMessage);
    keepWindowSize(this, kWidth, kHeight);
    // Unlike the buttons, system close requests go through onSystemClose, which refuses them until
    // m_done is set.
    routeSystemClose(this, [this] { onSystemClose(); });
    m_creep.setBar(m_bar);
    // The creep starts with the window, so the bar moves before the first progress report arrives.
    m_creep.start();
}

void ZorviMainWindow::advanceTo(double value)
{
    m_creep.advanceTo(value);
}

void ZorviMainWindow::showDone()
{
    logPrint(L"Clean finish, stop timer.");
    m_done = true;
    // The timer is stopped before the fill, so no later tick acts on the full bar.
    m_creep.stop();
    m_creep.fill();
    setSkinButtonEnabled(m_close, true);
    m_bar->setVisible(false);
    setSkinButtonEnabled(m_ok, true);
    m_ok->setVisible(true);
    setDefaultButton(m_ok);
    m_status->setPixmap(imageFromUrl(LxUrl(L"uninstall:uninstall_done.png")));
    m_status->setAccessibleName(L"\x5378\x8f7d\x5b8c\x6210");  // uninstalled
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
        // unique_ptr takes ownership of the posted double, so it is freed on every path, including
        // a null pointer.
        const std::unique_ptr<double> fraction(reinterpret_cast<double*>(message->lParam));
        if (fraction)
            advanceTo(*fraction);
        event->accept();
    } else if (message->message == MSG_UNINST_CLEAN_FINISH) {
        showDone();
        event->accept();
    }
}

