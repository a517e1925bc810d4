#include "ZorviMainWindow.h"

#include "LxAnchors.h"
#include "LxAnimation.h"
#include "LxApplication.h"
#include "LxCheckBox.h"
#include "LxEvent.h"
#include "LxEventHandler.h"
#include "LxEventSignalDispatch.h"
#include "LxGraphicsFrameItem.h"
#include "LxGraphicsPixmapItem.h"
#include "LxGraphicsView.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "LxResourceLib.h"
#include "LxWidgetEventHandler.h"
#include "Paths.h"
#include "SetupInterfaces.h"
#include "SetupLog.h"
#include "SetupSkin.h"
#include "Text.h"

LX_DEFINE_CLASS(ZorviMainWindow, lxTypeTag("ZCWW"), LxFrameWindow)

namespace {

constexpr int kSetupIcon = 102;
constexpr int kCreepMs = 100;
constexpr int kSwitchMs = 3000;
constexpr int kHeightMs = 10;
constexpr int kFadeMs = 2000;
constexpr double kCreepStep = 0.002;       // 2 % a second
constexpr double kArchiveShare = 0.9;      // the archive's items fill 90 % of the bar

const wchar_t* const kSwitchPictureUrls[] = {
    L"setup:switch_in_decompress_background_zh-CN.png",
    L"setup:switch_in_decompress_background_2_zh-CN.png",
    L"setup:switch_in_decompress_background_3_zh-CN.png",
};

// Ticks of the picture switch since the process started; never reset.
int g_switchTicks = 0;

// The size of the embedded archive, in MiB once unpacked (four times the packed size); 0 when the
// program carries none.
int requiredSpaceOfPayload()
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(101), L"zip");
    if (!resource)
        return 0;
    const unsigned long long size = SizeofResource(module, resource);
    return static_cast<int>((size * 4) >> 20);
}

}  // namespace

ZorviMainWindow::ZorviMainWindow(LxObject* objectParent) : LxFrameWindow(objectParent)
{
    setupskin::install();
    setWindowIcon(kSetupIcon);
    m_creepTimer.timeout.connect(this, &ZorviMainWindow::creepStep);
    m_switchTimer.timeout.connect(this, &ZorviMainWindow::switchPicture);
    m_heightTimer.timeout.connect(this, &ZorviMainWindow::heightCheck);

    setWindowTitle(L"Zorvi8 安装");
    setHitTestMode(1);
    backgroundItem()->setColor(setupskin::kWhite);

    auto* mainBackground = new LxGraphicsPixmapItem(this);
    lxAnchors(mainBackground)->setFill(this);

    setWindowGeometry(0, 0, kWidth, kSmallHeight);
    setAttribute(Resizable, false);
    setObjectName(L"SetupMainWindow");

    m_titleMark = setupskin::addTitleMark(this);
    m_closeButton = setupskin::addCloseButton(this);
    m_closeButton->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                                  &ZorviMainWindow::onCloseClicked);

    m_pageContainer = new LxGraphicsItem(mainBackground);
    m_pageContainer->setFlag(ItemHasNoContents);
    lxAnchors(m_pageContainer)->setFill(mainBackground);
    m_pages[FirstPage] = new LxGraphicsPixmapItem(m_pageContainer);
    m_pages[ProgressPage] = new LxGraphicsPixmapItem(m_pageContainer);
    m_pages[FinishPage] = new LxGraphicsMarginsPixmapItem(m_pageContainer);
    for (int page = FirstPage; page <= FinishPage; ++page) {
        lxAnchors(m_pages[page])->setFill(m_pageContainer);
        m_pages[page]->setVisible(page == FirstPage);
    }

    buildFirstPage();
    buildProgressPage();
    buildFinishPage();

    eventSignalDispatch()->connect(LxWindowEvent::staticClassInfo(), this, &ZorviMainWindow::onWindowEvent);
    // System commands reach the view only; the view's handler hands them on here.
    if (LxViewEventHandler* handler = view() ? view()->eventHandler() : nullptr)
        handler->setFilter(LxWinSysCommandEvent::staticClassInfo(),
                           [this](LxGraphicsView*, LxEvent* event) { onSysCommand(event); });

    for (const wchar_t* url : kSwitchPictureUrls)
        m_switchPictures.append(imageFromUrl(LxUrl(url)));
}

ZorviMainWindow::~ZorviMainWindow()
{
    stopTimers();
}

void ZorviMainWindow::initSetupPath(const std::wstring& path)
{
    m_setupPath = path;
    m_requiredSpace = requiredSpaceOfPayload();
}

void ZorviMainWindow::switchToPage(int page)
{
    m_pages[m_currentPage]->setVisible(false);
    m_pages[page]->setVisible(true);
}

void ZorviMainWindow::onNextClicked()
{
    logPrint(L"ZorviMainWindow::onNextClicked, current page is %d", m_currentPage);
    switch (m_currentPage) {
    case FirstPage:
        if (!isValidSetupPath(m_setupPath)) {
            _showPrompt(0);
            return;
        }
        if (getFreeSpaceMB(m_setupPath) < m_requiredSpace) {
            _showPrompt(1);
            return;
        }
        setWindowHeight(kSmallHeight);
        m_setupPath = trimBlanks(m_setupPath);
        if (m_control)
            m_control->setSetupPath(m_setupPath);
        switchToPage(ProgressPage);
        if (m_control)
            m_control->startDecompress(true);
        m_closeButton->setEnabled(false);
        m_currentPage = ProgressPage;
        disableSystemClose();
        break;
    case ProgressPage:
        switchToPage(FinishPage);
        m_titleMark->setVisible(false);
        m_currentPage = FinishPage;
        if (!IsIconic(nativeWindowHandle()))
            setWindowHeight(kLargeHeight);
        m_closeButton->setEnabled(true);
        break;
    default:
        close();
        break;
    }
}

void ZorviMainWindow::disableSystemClose()
{
    if (HWND window = nativeWindowHandle())
        EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

void ZorviMainWindow::onInstallClicked(LxRttiObject*, LxEvent*)
{
    onNextClicked();
}

void ZorviMainWindow::onCloseClicked(LxRttiObject*, LxEvent*)
{
    if (m_currentPage == FinishPage)
        leaveFinishPage();
    else
        _showExitPrompt(true);
}

void ZorviMainWindow::leaveFinishPage()
{
    showWindow(SW_HIDE);
    if (!m_control)
        return;
    // One of the two pages always opens; then the options in this order.
    if (m_viewNew->isChecked())
        m_control->viewReleaseNote();
    else
        m_control->openHomePage();
    if (m_runZorvi->isChecked())
        m_control->runZorvi();
    if (m_autoRun->isChecked())
        m_control->setAutoRun();
    if (m_favor->isChecked())
        m_control->collectTenvale();
    if (m_pelio->isChecked())
        m_control->createPelioShortcut();
    m_control->quitSetup();
}

void ZorviMainWindow::onWindowEvent(LxRttiObject*, LxEvent* event)
{
    auto* message = static_cast<LxWindowEvent*>(event);
    switch (message->message) {
    case MSG_DECOMPRESS_BEGIN:
        if (!m_creepTimer.isActive())
            m_creepTimer.start(kCreepMs);
        if (!m_switchTimer.isActive())
            m_switchTimer.start(kSwitchMs);
        break;
    case MSG_DECOMPRESS_PROGRESS: {
        const double total = static_cast<double>(static_cast<LPARAM>(message->lParam));
        if (total > 0) {
            const double fraction = static_cast<double>(message->wParam) * kArchiveShare / total;
            if (fraction > m_progressBar->value())
                m_progressBar->setValue(fraction);
        }
        break;
    }
    case MSG_ZORVI_RUNNING:
        _showPrompt(2);
        break;
    case MSG_DECOMPRESS_FINISH:
        stopTimers();
        m_progressBar->setValue(m_progressBar->maximum());
        onNextClicked();
        break;
    case MSG_QUIT_SETUP:
        stopTimers();
        _showExitPrompt(false);
        break;
    default:
        break;
    }
}

void ZorviMainWindow::onSysCommand(LxEvent* event)
{
    auto* command = static_cast<LxWinSysCommandEvent*>(event);
    // The low four bits of the command are the system's own.
    switch (command->wParam & 0xFFF0) {
    case SC_CLOSE:
        // Never closed through the system: only the first page asks whether to leave.
        command->result = 0;
        command->accept();
        if (m_currentPage == FirstPage)
            _showExitPrompt(true);
        break;
    case SC_RESTORE:
        if (m_currentPage == FinishPage && !m_heightTimer.isActive())
            m_heightTimer.start(kHeightMs);
        break;
    default:
        break;
    }
}

void ZorviMainWindow::creepStep()
{
    m_progressBar->setValue(m_progressBar->value() + kCreepStep);
}

void ZorviMainWindow::switchPicture()
{
    if (m_switchPictures.isEmpty())
        return;
    ++g_switchTicks;
    m_picture->setPixmap(m_switchPictures.at(static_cast<std::size_t>(g_switchTicks) % m_switchPictures.size()));
    auto* fade = new LxPropertyAnimation();
    fade->setTargetObject(m_picture);
    fade->setPropertyName(L"opacity");
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(LxEasingCurve(0));
    fade->setDuration(kFadeMs);
    fade->start(LxAbstractAnimation::DeleteWhenStopped);
}

void ZorviMainWindow::heightCheck()
{
    if (windowRect().height() == kLargeHeight)
        return;
    setWindowHeight(kLargeHeight);
    m_heightTimer.stop();
}

void ZorviMainWindow::stopTimers()
{
    m_creepTimer.stop();
    m_switchTimer.stop();
    m_heightTimer.stop();
}

void ZorviMainWindow::_showPrompt(int type)
{
    logPrint(L"ZorviMainWindow::_showPrompt, current page is %d, type is %d", m_currentPage, type);
}

void ZorviMainWindow::_showExitPrompt(bool ask)
{
    // Until the message box exists: leaving is confirmed at once.
    (void)ask;
    close();
}
