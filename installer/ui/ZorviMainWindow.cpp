/*
 * Builds the installer wizard and drives it through its pages. The constructor sets up the frame,
 * the three page items and the first page. showWindow starts an idle timer that builds the later
 * pages one piece per turn, and any code that needs those pages first calls buildLaterPages.
 * onNextClicked moves from FirstPage to ProgressPage through the folder checks and _beginInstall;
 * the controller's window messages in onWindowEvent move the bar and, at MSG_DECOMPRESS_FINISH,
 * move on to FinishPage. m_currentPage is the state every handler branches on, and switchToPage
 * hides the page it names, so it must run before m_currentPage changes.
 */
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
#include "LxGraphicsSimpleTextItem.h"
#include "LxGraphicsView.h"
#include "LxMessageBox.h"
#include "LxPositioner.h"
#include "LxProgressBar.h"
#include "LxPushButton.h"
#include "LxResourceLib.h"
#include "LxSimpleEdit.h"
#include "LxWidgetEventHandler.h"
#include "InstallRecord.h"
#include "Paths.h"
#include "SetupInterfaces.h"
#include "SetupLog.h"
#include "SetupSkin.h"
#include "SystemClose.h"
#include "Text.h"

LX_DEFINE_CLASS(ZorviMainWindow, lxTypeTag("ZCWW"), LxFrameWindow)

namespace {

constexpr int kCreepMs = 100;
constexpr int kSwitchMs = 3000;
constexpr int kHeightMs = 10;
// The fade takes 2000 of the 3000 ms between switches, so each picture stays fully opaque for
// about 1 s before the next one starts from transparent.
constexpr int kFadeMs = 2000;
constexpr double kCreepStep = 0.002;       // 2 % a second
constexpr double kArchiveShare = 0.9;      // the archive's items fill 90 % of the bar

// The first URL is also the picture that buildProgressPage starts m_picture with, so this list
// holds every picture the page cycles through, that one included.
const wchar_t* const kSwitchPictureUrls[] = {
    L"setup:switch_in_decompress_background_zh-CN.png",
    L"setup:switch_in_decompress_background_2_zh-CN.png",
    L"setup:switch_in_decompress_background_3_zh-CN.png",
};
// The later pages' pieces: the progress page, the finish page, each progress picture.
constexpr int kLaterPieces = 2 + static_cast<int>(std::size(kSwitchPictureUrls));

// Ticks of the picture switch since the process started; never reset.
int g_switchTicks = 0;

}  // namespace

ZorviMainWindow::ZorviMainWindow(LxObject* objectParent)
    : LxFrameWindow(objectParent), m_creep(kCreepMs, kCreepStep)
{
    // Comes ahead of every other setupskin use in the constructor.
    setupskin::install();
    setWindowIcon(setupskin::kWindowIcon);
    // The timers are only connected here. The switch timer starts at MSG_DECOMPRESS_BEGIN, the
    // height timer at a restore on the finish page, and the later-pages timer at show.
    m_switchTimer.timeout.connect(this, &ZorviMainWindow::switchPicture);
    m_heightTimer.timeout.connect(this, &ZorviMainWindow::heightCheck);
    m_laterPagesTimer.timeout.connect(this, &ZorviMainWindow::buildLaterPiece);

    setWindowTitle(L"Zorvi8 安装");
    setHitTestMode(1);
    backgroundItem()->setColor(setupskin::kWhite);

    auto* mainBackground = new LxGraphicsPixmapItem(this);
    lxAnchors(mainBackground)->setFill(this);

    // The window starts at the small height; the custom area and the finish page grow it to
    // kLargeHeight.
    setWindowGeometry(0, 0, kWidth, kSmallHeight);
    setAttribute(Resizable, false);
    setObjectName(L"SetupMainWindow");

    m_titleMark = setupskin::skin().addTitleMark(this);
    m_closeButton = setupskin::skin().addCloseButton(this);
    m_closeButton->eventSignalDispatch()->connect(LxMouseClickedEvent::staticClassInfo(), this,
                                                  &ZorviMainWindow::onCloseClicked);

    m_pageContainer = new LxGraphicsItem(mainBackground);
    m_pageContainer->setFlag(ItemHasNoContents);
    lxAnchors(m_pageContainer)->setFill(mainBackground);
    m_pages[FirstPage] = new LxGraphicsPixmapItem(m_pageContainer);
    m_pages[ProgressPage] = new LxGraphicsPixmapItem(m_pageContainer);
    m_pages[FinishPage] = new LxGraphicsMarginsPixmapItem(m_pageContainer);
    // Only the first page is visible; the progress and finish items stay empty until
    // buildLaterPiece fills them.
    for (int page = FirstPage; page <= FinishPage; ++page) {
        lxAnchors(m_pages[page])->setFill(m_pageContainer);
        m_pages[page]->setVisible(page == FirstPage);
    }

    // Must come before setDefaultButton, because buildFirstPage creates m_installButton.
    buildFirstPage();
    setDefaultButton(m_installButton);
    setCancelButton(m_closeButton);

    eventSignalDispatch()->connect(LxWindowEvent::staticClassInfo(), this, &ZorviMainWindow::onWindowEvent);
    // Alt+F4 and the system menu's Close go to onSystemClose; other system commands go to
    // onSysCommand, which watches for a restore.
    routeSystemClose(this, [this] { onSystemClose(); }, [this](unsigned command) { onSysCommand(command); });
}

void ZorviMainWindow::showWindow(int showCommand)
{
    LxFrameWindow::showWindow(showCommand);
    // A timer's turn comes once no input or paint waits: a click on the first page is answered
    // first, and whatever needs the pages first builds them at once.
    if (m_laterPieces < kLaterPieces)
        m_laterPagesTimer.start(0);
}

void ZorviMainWindow::buildLaterPages()
{
    // Builds only what remains, so each piece is built exactly once, whether the timer or a caller
    // gets there first.
    while (m_laterPieces < kLaterPieces)
        buildLaterPiece();
}

void ZorviMainWindow::buildLaterPiece()
{
    // One piece per turn of the timer: a click that comes meanwhile waits for one piece at most.
    if (m_laterPieces == 0) {
        buildProgressPage();
        // The bar exists only once the progress page is built, so m_creep receives it here and not
        // in the constructor.
        m_creep.setBar(m_progressBar);
    } else if (m_laterPieces == 1) {
        buildFinishPage();
    } else if (m_laterPieces < kLaterPieces) {
        m_switchPictures.append(imageFromUrl(LxUrl(kSwitchPictureUrls[m_laterPieces - 2])));
    }
    if (++m_laterPieces >= kLaterPieces)
        m_laterPagesTimer.stop();
}

ZorviMainWindow::~ZorviMainWindow()
{
    stopTimers();
}

void ZorviMainWindow::initSetupPath(const std::wstring& path)
{
    m_setupPath = path;
    m_pathEdit->setText(LxString(path.c_str(), path.size()));
    _updateFreeSpace();
    _updateRequiredSpace();
    // Connected only after the initial text is set, so that text never reaches _onPathEdited; both
    // space labels are filled directly above.
    m_pathEdit->eventSignalDispatch()->connect(LxTextEditEvent::staticClassInfo(), this, &ZorviMainWindow::_onPathEdited);
}

void ZorviMainWindow::_updateRequiredSpace()
{
    // The archive's header records the size of every file once unpacked; the packed size says
    // little, program files often pack better than 4 to 1.
    uint64_t bytes = 0;
    // With no control, or no size from it, the label keeps its bare caption and m_requiredSpace
    // keeps its value (0 at first), so the space check in onNextClicked then compares against 0.
    if (!m_control || !m_control->payloadUnpackedSize(&bytes))
        return;
    m_requiredSpace = requiredMegabytes(bytes);
    m_requireLabel->setText((L"所需空间：" + std::to_wstring(m_requiredSpace) + L"M").c_str());
}

void ZorviMainWindow::switchToPage(int page)
{
    // Builds the later pages first, so the page about to show has its content.
    buildLaterPages();
    // Hides the page that m_currentPage still names; callers change m_currentPage only after this
    // call.
    m_pages[m_currentPage]->setVisible(false);
    m_pages[page]->setVisible(true);
}

void ZorviMainWindow::onNextClicked()
{
    logPrint(L"ZorviMainWindow::onNextClicked, current page is %d", m_currentPage);
    // Only FirstPage and ProgressPage act; on FinishPage this does nothing.
    switch (m_currentPage) {
    case FirstPage:
        // The checks run in this order, and the first one that fails shows its prompt and stops
        // the install.
        if (const std::wstring problem = setupPathProblem(m_setupPath); !problem.empty()) {
            logPrint(L"ZorviMainWindow::onNextClicked, %ls cannot be used as install folder: %ls.", m_setupPath.c_str(),
                     problem.c_str());
            _showPrompt(Prompt::NoSuchFolder);
            return;
        }
        if (getFreeSpaceMB(m_setupPath) < m_requiredSpace) {
            _showPrompt(Prompt::NotEnoughSpace);
            return;
        }
        // A folder of the user's own: its files stay, but the user says so first.
        if (holdsOtherFiles(setupFolderOf(m_setupPath))) {
            logPrint(L"ZorviMainWindow::onNextClicked, %ls holds files but no installation.", m_setupPath.c_str());
            _showPrompt(Prompt::OtherFiles);
            return;
        }
        _beginInstall();
        break;
    case ProgressPage:
        switchToPage(FinishPage);
        m_titleMark->setVisible(false);
        m_currentPage = FinishPage;
        // A minimized window keeps its height for now; the restore then starts m_heightTimer
        // through onSysCommand, and that timer sets kLargeHeight.
        if (!IsIconic(nativeWindowHandle()))
            setWindowHeight(kLargeHeight);
        // Enabled again: on this page the close button leaves as the finish button does.
        m_closeButton->setEnabled(true);
        setDefaultButton(m_finishButton);
        break;
    }
}

void ZorviMainWindow::disableSystemClose()
{
    // Before the native window exists nothing is greyed. Only the system menu's item changes;
    // Alt+F4 is handled in onSystemClose.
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
    // The window is hidden before any of the control's calls run.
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
    // Comes after every option, so quitting is always the last call.
    m_control->quitSetup();
}

void ZorviMainWindow::onWindowEvent(LxRttiObject*, LxEvent* event)
{
    auto* message = static_cast<LxWindowEvent*>(event);
    // The range holds the controller's and the bridge's messages, so the bar, the picture and the
    // pictures list exist before any case below uses them.
    if (message->message >= WM_USER && message->message < WM_APP)
        buildLaterPages();  // the controller's and the bridge's messages
    switch (message->message) {
    case MSG_DECOMPRESS_BEGIN:
        m_creep.start();
        if (!m_switchTimer.isActive())
            m_switchTimer.start(kSwitchMs);
        break;
    case MSG_DECOMPRESS_PROGRESS: {
        // lParam carries the total and wParam the done count. Example: 50 of 200 gives 50 × 0.9 /
        // 200 = 0.225 of the bar. A total of 0 or less, including a top-bit lParam made negative
        // by the signed cast, moves nothing.
        const double total = static_cast<double>(static_cast<LPARAM>(message->lParam));
        if (total > 0)
            m_creep.advanceTo(static_cast<double>(message->wParam) * kArchiveShare / total);
        break;
    }
    case MSG_ZORVI_RUNNING:
        _showPrompt(Prompt::ClientRunning);
        break;
    case MSG_DECOMPRESS_FINISH:
        // Timers stop before the bar is filled, so no creep tick follows the fill; onNextClicked
        // on ProgressPage then opens the finish page.
        stopTimers();
        m_creep.fill();
        onNextClicked();
        break;
    case MSG_QUIT_SETUP:
        stopTimers();
        // Passes false, so this notice shows even over a prompt already on screen.
        _showExitPrompt(false);
        break;
    default:
        break;
    }
}

void ZorviMainWindow::onSystemClose()
{
    // Never closed through the system: only the first page asks whether to leave.
    if (m_currentPage == FirstPage)
        _showExitPrompt(true);
}

void ZorviMainWindow::onSysCommand(unsigned command)
{
    // Only a restore on the finish page starts the timer, and an active timer is not restarted.
    if (command == SC_RESTORE && m_currentPage == FinishPage && !m_heightTimer.isActive())
        m_heightTimer.start(kHeightMs);
}

void ZorviMainWindow::switchPicture()
{
    if (m_switchPictures.isEmpty())
        return;
    // Example with 3 pictures: the first tick makes the counter 1 and shows index 1, the second
    // picture, since the page starts on the first; the third tick gives 3 % 3 = 0, the first
    // again.
    ++g_switchTicks;
    m_picture->setPixmap(m_switchPictures.at(static_cast<std::size_t>(g_switchTicks) % m_switchPictures.size()));
    // Each switch makes its own animation, which deletes itself when it stops.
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
    // While the height already equals kLargeHeight the timer keeps ticking every 10 ms; the first
    // tick that finds another height sets kLargeHeight and stops it.
    if (windowRect().height() == kLargeHeight)
        return;
    setWindowHeight(kLargeHeight);
    m_heightTimer.stop();
}

void ZorviMainWindow::stopTimers()
{
    m_creep.stop();
    m_switchTimer.stop();
    m_heightTimer.stop();
}

LxMessageBox* ZorviMainWindow::newPrompt()
{
    // Every call creates a new box and points m_prompt at it; promptShowing and the answer
    // handlers go by that box.
    auto* box = new LxMessageBox(this);
    box->dialogBackground()->setPixmapUrl(L"setup:prompt_bk.png");
    box->titleText()->setColor(setupskin::kBlue);

    LxPushButton* close = box->button(LxMessageBox::Close);
    close->setAccessibleName(L"关闭");
    close->setBackgroundImage(L"setup:normal_close.png");
    close->setStateImage(1, L"setup:hover_close.png");
    close->setStateImage(2, L"setup:press_close.png");

    LxPushButton* ok = box->button(LxMessageBox::Ok);
    lxAnchors(ok)->setRightMargin(20);
    setupskin::applyBlueButton(ok);
    setupskin::styleText(ok->textItem(), ok->textItem()->font().size(), setupskin::kWhite);

    LxPushButton* cancel = box->button(LxMessageBox::Cancel);
    lxAnchors(cancel)->setRightMargin(70);
    cancel->setBackgroundImage(L"setup:cancel_normal.png");
    cancel->setStateImage(3, L"setup:cancel_hover.png");
    cancel->setStateImage(1, L"setup:cancel_hover.png");
    cancel->setStateImage(2, L"setup:cancel_down.png");
    cancel->setStateImage(4, L"setup:cancel_disable.png");
    cancel->setSize(90, 30);
    setupskin::styleText(cancel->textItem(), cancel->textItem()->font().size(), setupskin::kWhite);
    cancel->background()->setMargins({15, 0, 15, 0});

    setupskin::styleText(box->messageText(), 14, setupskin::kBlue);
    m_prompt = box;
    return box;
}

// The message's row lays its items out from its top-left corner: its margins put the text (the
// prompts have no icon) in the middle of the space between the title and the buttons.
void ZorviMainWindow::setPromptText(LxMessageBox* box, const wchar_t* text)
{
    box->setText(text);
    // Worked example: content width 400, message width 200, message x 10, row x 30 and left margin
    // 0 give 0 + (400 − 200) / 2 − 10 − 30 = 60.
    const LxGraphicsItem* content = box->contentItem();
    const LxGraphicsSimpleTextItem* message = box->messageText();
    LxAnchors* row = lxAnchors(box->messageRow());
    row->setLeftMargin(row->leftMargin() + (content->width() - message->width()) / 2 - message->x() -
                       box->messageRow()->x());
    row->setTopMargin(row->topMargin() + (content->height() - message->height()) / 2 - message->y() -
                      box->messageRow()->y());
}

void ZorviMainWindow::_beginInstall()
{
    // Back to the small height, in case the custom area had grown the window.
    setWindowHeight(kSmallHeight);
    // The trimmed path is the one the controller receives and the one m_setupPath holds from here
    // on.
    m_setupPath = trimBlanks(m_setupPath);
    if (m_control)
        m_control->setSetupPath(m_setupPath);
    // Runs while m_currentPage is still FirstPage, so that page is the one hidden.
    switchToPage(ProgressPage);
    // The progress page has no default button.
    setDefaultButton(nullptr);
    if (m_control)
        m_control->startDecompress(true);
    m_closeButton->setEnabled(false);
    m_currentPage = ProgressPage;
    disableSystemClose();
}

bool ZorviMainWindow::promptShowing() const
{
    LxMessageBox* box = m_prompt.get();
    return box && box->isVisible();
}

void ZorviMainWindow::_showPrompt(Prompt type)
{
    logPrint(L"ZorviMainWindow::_showPrompt, current page is %d, type is %d", m_currentPage, static_cast<int>(type));
    // At most one prompt from here at a time: a request while a box shows is dropped, and only
    // logged.
    if (promptShowing())
        return;
    LxMessageBox* box = newPrompt();
    box->button(LxMessageBox::Close)->setEnabled(true);
    box->button(LxMessageBox::Ok)->setVisible(false);
    box->setButtonText(LxMessageBox::Cancel, L"取消");
    m_promptType = type;
    // The running-client and other-files prompts ask a question with two buttons; the other types
    // are notices with one button.
    if (type == Prompt::ClientRunning) {
        box->button(LxMessageBox::Ok)->setVisible(true);
        box->setButtonText(LxMessageBox::Ok, L"继续");
        setPromptText(box, L"检测到Zorvi正在运行，[继续]将关闭Zorvi，\n[取消]退出安装。");
    } else if (type == Prompt::OtherFiles) {
        box->button(LxMessageBox::Ok)->setVisible(true);
        box->setButtonText(LxMessageBox::Ok, L"继续");
        setPromptText(box, L"所选文件夹中已有其他文件，它们将被保留。\n[继续]安装到此文件夹，[取消]重新选择。");
    } else {
        // A notice's only button is the Cancel slot relabelled, so its answer never counts as
        // "ok".
        box->setButtonText(LxMessageBox::Cancel, L"确定");
        setPromptText(box, type == Prompt::NoSuchFolder ? L"安装路径不存在，请您重新选择。" : L"磁盘空间不足");
    }
    box->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), this, &ZorviMainWindow::onPromptAnswer);
    box->show();
}

void ZorviMainWindow::onPromptAnswer(LxRttiObject*, LxEvent* event)
{
    const LxPushButton* button = static_cast<LxMessageBoxEvent*>(event)->button;
    // Ok is recognised by its object name; the Cancel and Close buttons, or no button, count as
    // not ok.
    const bool ok = button && button->objectName() == L"ok";
    // On the first page the answer only closes the box, but for a folder with other files, where
    // continuing installs into it.
    if (m_currentPage == FirstPage && m_promptType == Prompt::OtherFiles && ok) {
        logPrint(L"ZorviMainWindow::onPromptAnswer, install into %ls, its other files are kept.", m_setupPath.c_str());
        _beginInstall();
        return;
    }
    // Elsewhere on the first page, and on the finish page, an answer has no effect here.
    if (m_currentPage != ProgressPage || !m_control)
        return;
    if (ok) {
        // Continue: the extraction closes the client and goes on.
        m_control->forceQuit();
    } else {
        // Both Cancel and the box's close button on the progress page stop the extraction and
        // quit.
        m_control->stopDecompress();
        LxApplication::quit();
    }
}

void ZorviMainWindow::_showExitPrompt(bool ask)
{
    // The failure notice always shows; a second question to leave does not.
    if (ask && promptShowing())
        return;
    LxMessageBox* box = newPrompt();
    box->setButtonText(LxMessageBox::Ok, L"确定");
    if (ask) {
        setPromptText(box, L"您确定要退出安装吗？");
        box->setButtonText(LxMessageBox::Cancel, L"取消");
    } else {
        setPromptText(box, L"解压文件失败");
        // The notice has only Ok: Close is disabled, Cancel is hidden, and Ok is anchored to
        // Cancel's right line to take its place.
        box->button(LxMessageBox::Close)->setEnabled(false);
        LxPushButton* cancel = box->button(LxMessageBox::Cancel);
        cancel->setVisible(false);
        LxPushButton* ok = box->button(LxMessageBox::Ok);
        lxAnchors(ok)->setRightMargin(0);
        lxAnchors(ok)->setRight(LxAnchorLine(cancel, LxAnchorLine::Right));
    }
    box->eventSignalDispatch()->connect(LxMessageBoxEvent::staticClassInfo(), this, &ZorviMainWindow::onExitAnswer);
    box->show();
}

void ZorviMainWindow::onExitAnswer(LxRttiObject*, LxEvent* event)
{
    const LxPushButton* button = static_cast<LxMessageBoxEvent*>(event)->button;
    // Cancel or the box's close leaves the window as it is.
    if (button && button->objectName() == L"ok")
        close();  // the last window: the installer ends with exit code 0
}
