#pragma once
// ZorviMainWindow: the installer's wizard. Three pages in one container, one shown at a time: the
// first page (its install button starts the installation), the progress page (a picture that
// changes every 3 s with a fade, and a thin bar that the controller's progress messages and a
// creep timer move, never backwards) and the finish page (five finishing options and the finish
// button). The window touches no file and no registry value: it calls ISetupControl.
//
// Leaving: on the first page the close button and Alt+F4 ask first; on the progress page the
// close button is disabled, the system menu's Close is grey and Alt+F4 is ignored; on the finish
// page the close button does what the finish button does and Alt+F4 is ignored. UI thread only.

#include <string>

#include "LxContainers.h"
#include "LxFrameWindow.h"
#include "LxImage.h"
#include "CreepingProgress.h"
#include "LxTimer.h"
#include "LxWeakRef.h"

class ISetupControl;
class LxCheckBox;
class LxEvent;
class LxGraphicsItem;
class LxGraphicsMarginsPixmapItem;
class LxGraphicsPixmapItem;
class LxGraphicsSimpleTextItem;
class LxLineEdit;
class LxRttiObject;
class LxScrollArea;
class LxWidgetItem;
class LxMessageBox;
class LxProgressBar;
class LxPushButton;

class ZorviMainWindow : public LxFrameWindow {
    LX_DECLARE_CLASS(ZorviMainWindow)

public:
    enum Page { FirstPage = 0, ProgressPage = 1, FinishPage = 2 };
    // The prompts over the window; the numbers are logged.
    enum class Prompt { NoSuchFolder = 0, NotEnoughSpace = 1, ClientRunning = 2, OtherFiles = 3 };
    static constexpr int kWidth = 538;
    static constexpr int kSmallHeight = 342;  // first page (custom area closed) and progress page
    static constexpr int kLargeHeight = 453;  // custom area open, finish page

    explicit ZorviMainWindow(LxObject* objectParent = nullptr);
    ~ZorviMainWindow() override;

    // The folder to install into, as the bridge got it from the controller; also asks the control
    // (set before) for the size that the embedded archive's files take once unpacked.
    void initSetupPath(const std::wstring& path);
    // Not owned; set by the bridge before it shows the window.
    void setControl(ISetupControl* control) { m_control = control; }
    // The frame window's show, which the bridge calls through its ProgramWindow; the first page is
    // presented at once, the other pages are built right after.
    void showWindow(int showCommand);

    // The install button (first page) and the end of the extraction (progress page); the finish
    // page is left through onCloseClicked.
    void onNextClicked();

    int currentPage() const { return m_currentPage; }
    const std::wstring& setupPath() const { return m_setupPath; }
    int requiredSpaceMB() const { return m_requiredSpace; }
    LxProgressBar* progressBar() const { return m_progressBar; }

private:
    void buildFirstPage();
    void buildProgressPage();
    void buildFinishPage();
    LxCheckBox* addOption(LxGraphicsItem* column, const wchar_t* name, const wchar_t* text);
    void switchToPage(int page);
    // The progress and finish pages and the progress page's pictures: built once the first page is
    // on the screen and the window idles (m_laterPagesTimer, started at show), or at once by
    // whatever needs them first.
    void buildLaterPages();
    void buildLaterPiece();
    void buildCustomArea(LxWidgetItem* page);
    void buildLicenceView(LxWidgetItem* page);

    // The first page's handlers.
    void _onAgreementChanged(LxRttiObject* target, LxEvent* event);
    void _onLinkHover(int kind, bool cursor);
    void _setFirstViewVisible(bool visible);
    void _showLicence();
    void _hideLicence(LxRttiObject* target = nullptr, LxEvent* event = nullptr);
    void _onCustomizeClicked();
    void _onBrowseClicked();
    void _onPathEdited(LxRttiObject* target, LxEvent* event);
    void _updateRequiredSpace();
    void _updateFreeSpace();

    void onWindowEvent(LxRttiObject* target, LxEvent* event);
    void onSystemClose();
    void onSysCommand(unsigned command);
    void onCloseClicked(LxRttiObject* target = nullptr, LxEvent* event = nullptr);
    void onInstallClicked(LxRttiObject* target, LxEvent* event);
    void leaveFinishPage();
    void switchPicture();
    void heightCheck();
    void stopTimers();
    void disableSystemClose();

    // The prompts over the window; a question is not asked twice while one shows.
    void _showPrompt(Prompt type);
    // The first page's install, once the folder has passed its checks: on to the progress page.
    void _beginInstall();
    void _showExitPrompt(bool ask);
    LxMessageBox* newPrompt();
    static void setPromptText(LxMessageBox* box, const wchar_t* text);
    bool promptShowing() const;
    void onPromptAnswer(LxRttiObject* target, LxEvent* event);
    void onExitAnswer(LxRttiObject* target, LxEvent* event);

    int m_currentPage = FirstPage;
    ISetupControl* m_control = nullptr;
    std::wstring m_setupPath;
    int m_requiredSpace = 0;  // MiB

    // Owned by the item tree.
    LxGraphicsItem* m_pageContainer = nullptr;
    LxGraphicsItem* m_pages[3] = {};
    LxGraphicsPixmapItem* m_titleMark = nullptr;
    LxPushButton* m_closeButton = nullptr;
    LxPushButton* m_installButton = nullptr;
    LxWidgetItem* m_firstPage = nullptr;
    LxCheckBox* m_agreement = nullptr;
    LxGraphicsSimpleTextItem* m_licenceLink = nullptr;
    LxPushButton* m_customizeButton = nullptr;
    LxGraphicsSimpleTextItem* m_customizeLabel = nullptr;
    LxGraphicsItem* m_customArea = nullptr;
    bool m_customOpen = false;  // the custom-install toggle opened the custom area
    LxLineEdit* m_pathEdit = nullptr;
    LxPushButton* m_browseButton = nullptr;
    LxGraphicsSimpleTextItem* m_requireLabel = nullptr;
    LxGraphicsSimpleTextItem* m_freeLabel = nullptr;
    LxGraphicsMarginsPixmapItem* m_licenceFrame = nullptr;
    LxGraphicsItem* m_licenceColumn = nullptr;
    LxScrollArea* m_licenceArea = nullptr;
    LxGraphicsSimpleTextItem* m_licenceText = nullptr;
    LxPushButton* m_licenceButton = nullptr;
    LxGraphicsPixmapItem* m_picture = nullptr;
    LxProgressBar* m_progressBar = nullptr;
    LxCheckBox* m_runZorvi = nullptr;
    LxCheckBox* m_viewNew = nullptr;
    LxCheckBox* m_pelio = nullptr;
    LxCheckBox* m_autoRun = nullptr;
    LxCheckBox* m_favor = nullptr;
    LxPushButton* m_finishButton = nullptr;
    LxWeakPtr<LxMessageBox> m_prompt;  // the prompt on show, if any; it deletes itself
    Prompt m_promptType = Prompt::NoSuchFolder;

    CreepingProgress m_creep;  // every 100 ms the bar creeps on its own during extraction
    LxTimer m_switchTimer;  // 3000 ms: the next progress picture
    LxTimer m_heightTimer;  // 10 ms: the finish page's height after a restore
    LxTimer m_laterPagesTimer;  // 0 ms: the later pages, a piece at a time once the shown window idles
    int m_laterPieces = 0;      // of them built: the progress page, the finish page, each picture
    LxVector<LxImage> m_switchPictures;
};
