/*
 * Builds the window shown while the environment is checked: a status label and a cancel button
 * anchored to the background image. The cancel button and the title-bar close button both close
 * the window. holdFramesWhileChecking holds drawing and starts a timer whose timeout releases it.
 * A MSG_SETUP_EXIST message releases it sooner with the "installer already running" prompt.
 * MSG_SHOW_MAIN_UI passes the posted path to m_ui and closes the window.
 */
#include "ZorviCheckWindow.h"

#include "LxAnchors.h"
#include "LxEvent.h"
#include "LxEventSignalDispatch.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsSimpleTextItem.h"
#include "LxPushButton.h"
#include "LxWidgetEventHandler.h"
#include "SetupInterfaces.h"
#include "SetupLog.h"
#include "SetupSkin.h"

LX_DEFINE_CLASS(ZorviCheckWindow, lxTypeTag("ZCWW"), PromptWindow)

ZorviCheckWindow::ZorviCheckWindow()
    : PromptWindow(setupskin::skin(), setupskin::kWindowIcon, L"Zorvi8 安装", L"SetupCheckWindow")
{
    LxGraphicsPixmapItem* background = this->background();
    closeButton()->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                                  &ZorviCheckWindow::onCloseClicked);

    m_label = new LxGraphicsSimpleTextItem(background);
    setupskin::styleText(m_label, 14, setupskin::kBlue);
    m_label->setText(L"正在检测安装环境...");
    lxAnchors(m_label)->setLeft(LxAnchorLine(background, LxAnchorLine::Left));
    lxAnchors(m_label)->setLeftMargin(110);
    lxAnchors(m_label)->setTop(LxAnchorLine(background, LxAnchorLine::Top));
    lxAnchors(m_label)->setTopMargin(68);
    m_label->setObjectName(L"checkLabel");

    m_button = new LxPushButton(background);
    m_button->setText(L"取消");
    setupskin::styleText(m_button->textItem(), 14, setupskin::kWhite);
    m_button->setBackgroundImage(L"setup:cancel_normal.png");
    m_button->setStateImage(1, L"setup:cancel_hover.png");
    m_button->setStateImage(2, L"setup:cancel_down.png");
    m_button->background()->setMargins({15, 0, 15, 0});
    m_button->setTextOnly();
    lxAnchors(m_button)->setRight(LxAnchorLine(background, LxAnchorLine::Right));
    lxAnchors(m_button)->setRightMargin(125);
    lxAnchors(m_button)->setBottom(LxAnchorLine(background, LxAnchorLine::Bottom));
    lxAnchors(m_button)->setBottomMargin(40);
    m_button->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                             &ZorviCheckWindow::onCloseClicked);
    m_button->setObjectName(L"cancelButton");
    m_button->setSize(90, 30);
    setDefaultButton(m_button);
    setCancelButton(closeButton());

    eventSignalDispatch()->connect(LxWindowEvent::staticClassInfo(), this, &ZorviCheckWindow::onWindowEvent);
    // The timeout runs drawFirstFrame, the same routine MSG_SETUP_EXIST calls.
    m_firstFrameTimer.timeout.connect(this, &ZorviCheckWindow::drawFirstFrame);
}

void ZorviCheckWindow::holdFramesWhileChecking()
{
    holdFrames();
    m_firstFrameTimer.start(kFirstFrameDelayMs);
}

void ZorviCheckWindow::drawFirstFrame()
{
    // Because the timer's active state is checked, frames are released at most once per hold. A
    // second call, or one made without a hold, returns here.
    if (!m_firstFrameTimer.isActive())
        return;
    m_firstFrameTimer.stop();
    releaseFrames();
    logStartupStep(L"the check window is drawn");
}

void ZorviCheckWindow::onCloseClicked(LxRttiObject*, LxEvent*)
{
    close();
}

void ZorviCheckWindow::onWindowEvent(LxRttiObject*, LxEvent* event)
{
    auto* message = static_cast<LxWindowEvent*>(event);
    if (message->message == MSG_SETUP_EXIST) {
        showSetupExist();
        // The prompt is set before the frames are released, so the first frame drawn already shows
        // it.
        drawFirstFrame();
    } else if (message->message == MSG_SHOW_MAIN_UI) {
        // Stopping the timer keeps a later timeout from releasing frames on a window that is about
        // to close.
        m_firstFrameTimer.stop();
        // The posted path is ours to delete, whatever happens to it.
        auto* path = reinterpret_cast<wchar_t*>(message->wParam);
        // The path is copied before the delete; a null wParam gives an empty path.
        const std::wstring setupPath = path ? path : L"";
        delete[] path;
        // Without m_ui the path is dropped, but the window still closes.
        if (m_ui)
            m_ui->showSetupMainUI(setupPath);
        close();
        logStartupStep(L"the check window is closed");
    }
}

void ZorviCheckWindow::showSetupExist()
{
    // The same button becomes the blue OK button and stays connected to onCloseClicked, so
    // clicking it closes the window.
    setupskin::applyBlueButton(m_button);
    m_button->setText(L"确定");
    m_label->setText(L"Zorvi安装程序已经在运行。");
}
