#pragma once
// The installer's core: owns the check and extraction tasks, the install path and the
// runtime-assembly thread. Its post-install and finishing operations run on the calling thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ClientVersion.h"
#include "SetupInterfaces.h"
#include "UniqueResource.h"

class ZorviSetupChecker;
class ZorviSetupDecompressor;

class ZorviSetupCore {
public:
    explicit ZorviSetupCore(ISetupControlSink* sink);
    // Stops and deletes the check task, then the extraction task; then waits for the runtime-assembly
    // thread as waitInstallCrt(2000) does (and leaves it behind when it does not end).
    ~ZorviSetupCore();
    ZorviSetupCore(const ZorviSetupCore&) = delete;
    ZorviSetupCore& operator=(const ZorviSetupCore&) = delete;

    // Stops the check task, then the extraction task, each waiting for its thread without limit.
    // Afterwards neither reports to the sink any more until it is started again.
    void stopTasks();

    ISetupCheckTask& checkTask();
    ISetupDecompressTask& decompressTask();

    // Install path = the canonical folder of an absolute path on a drive (setupFolderOf: "/" and
    // "\\" read as one separator, "." and ".." resolved, "tenvale\zorvi\" below a bare drive root);
    // any other path with a trailing backslash (an empty path stays empty) and "tenvale\zorvi\"
    // appended when it then has three characters. Handed to the extraction task.
    void setSetupPath(const std::wstring& path);
    const std::wstring& installPath() const { return m_installPath; }
    static std::wstring normalizeInstallPath(const std::wstring& path);

    // Starts the runtime-assembly thread with its own copy of the install path and a stop flag.
    void startInstallCrt();
    // Waits for the runtime-assembly thread at most timeoutMs; then raises its stop flag, which the
    // work checks before each step, and waits kCrtStopGraceMs more. A thread that still runs is
    // stuck in a system call: it is logged and left behind (it owns everything it uses), so that
    // the process can end without it. True when the thread has ended or none was started.
    bool waitInstallCrt(DWORD timeoutMs);
    static constexpr DWORD kCrtStopGraceMs = 1000;
    // Whether a wait has left the runtime-assembly thread behind: the process then ends without
    // waiting for it (it may hold a lock of the runtime or the loader).
    bool crtLeftBehind() const { return m_crtLeftBehind; }
    // Waits at most timeoutMs for the deletion of the files an update replaced, which runs on a
    // thread of its own from the end of the extraction on; a deletion that is not done by then is
    // stopped, and the next run deletes the rest. True when nothing is left to delete.
    bool finishRollbackRemoval(DWORD timeoutMs);
    static constexpr DWORD kRollbackRemovalMs = 120000;

    // ---- Post-install actions --------------------------------------------------------------
    // All paths below are built from the install path P and the version folder V = P + the packed
    // client's version (kClientVersionFolder).
    // Every operation that uses P needs it absolute (drive or UNC): without that it logs and does
    // nothing, so that no helper program is looked up relative to the current folder.
    static constexpr const wchar_t* kVersionFolder = kClientVersionFolder;
    static constexpr const wchar_t* kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorvi8";
    static constexpr const wchar_t* kZorviKey = L"Software\\tenvale\\zorvi";
    static constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const wchar_t* kProductHomePage = L"http://zorvi.tenvale.com/";
    static constexpr const wchar_t* kReleaseNotesPage = L"http://zorvi.tenvale.com/zorvi8";
    static constexpr const wchar_t* kPortalHomePage = L"http://www.tenvale.com/?zorvi";
    static constexpr const wchar_t* kPortalFavouritePage = L"http://www.tenvale.com/index3.html";

    // After a successful extraction: registry values and uninstall entry, shortcuts, pinned
    // shortcuts re-pointed, helper programs run, Winsock category. Each step is independent; failures
    // are logged and the next step runs.
    void doAfterDecompress();
    // HKCU values "InstallDir", "RootPath" (P) and the uninstall entry "Zorvi8"; REG_SZ with their
    // terminator. A key that cannot be created is logged and its values are left as they were.
    void _writeRegedit();
    // The uninstall entry's values for deployment tools, below the five above: "QuietUninstallString"
    // ("\"P\Uninstall.exe\" -quiet"), "DisplayIcon" (the client program), "InstallLocation" (P),
    // "EstimatedSize" (KiB of the payload's files for P; left out when the payload was not checked in
    // this run), "InstallDate" (YYYYMMDD, local), "NoModify" and "NoRepair" (1).
    void _writeUninstallDetails(HKEY uninstallKey);
    // Bytes as whole KiB, rounded up, at most 0xFFFFFFFF.
    static DWORD estimatedSizeKiB(uint64_t bytes);
    // "YYYYMMDD".
    static std::wstring installDateText(const SYSTEMTIME& date);
    void _createShortcuts();
    void _retargetPinnedShortcuts();
    // Runs zorviwizard.exe of P and waits for it at most the helper wait limit; a helper that does
    // not end in time is logged and left running.
    void _do3XUpdate();
    void runInstallstat();
    void runZorviRun();
    void _runLiveShow();
    // WSCSetApplicationCategory(path, LSP_SYSTEM) of the system's Ws2_32.dll; false for an empty
    // path, a missing library or export, or a non-zero result.
    static bool CustomLsp(const std::wstring& appFilePath);

    // Finishing operations of the finish page (main thread).
    void runZorvi();
    // Run value "Zorvi" = P + "Zorvi.exe", quoted when it holds a blank. Nothing when the Run key
    // cannot be opened.
    void setAutoRun();
    void viewReleaseNote();
    // Favourites + "\Tenvale游戏网.url", replaced; UTF-16 LE with byte-order mark, no terminator.
    void collectTenvale();
    void openHomePage();
    // Desktop "Pelio游戏.lnk" to the game box; nothing when V + "\image\pelio.ico" is missing.
    void createPelioShortcut();

    // ---- Helpers ------------------------------------------------------------------------------
    // Creates or overwrites the shortcut file: target as path, icon (index 0) unless empty,
    // working folder = the data folder. False, and nothing written, when COM or the save fails.
    bool _createShortcut(const std::wstring& target, const std::wstring& shortcutFile, const std::wstring& icon);
    // Each *.lnk directly in folder whose target file is zorvilauncher.exe or Zorvi.exe (any case)
    // in another folder than newTarget's gets newTarget as path and the data folder as working
    // folder. Other shortcuts stay untouched.
    void retargetShortcuts(const std::wstring& folder, const std::wstring& newTarget);

    // Starts program (always named as the application, so nothing is searched for) with the command
    // line "\"program\" \"argument\"" or, without argument, "\"program\"" (so that its argv[0] is the
    // whole path, blanks included); in folder or the caller's folder. With waitMs, waits at most that
    // long for its end and tells in *ended whether it came. False when it did not start.
    static bool runProcess(const std::wstring& program, const wchar_t* argument, const wchar_t* folder,
                           DWORD waitMs = 0, bool* ended = nullptr);
    // How long _do3XUpdate waits for zorviwizard.exe before it goes on (kHelperWaitMs by default).
    static constexpr DWORD kHelperWaitMs = 180000;
    void setHelperWaitLimit(DWORD waitMs) { m_helperWaitMs = waitMs; }
    // 64 on an x64 or IA-64 system, else 32.
    static int getSystemBits();
    // Upper-case hexadecimal, two digits for each character's low byte.
    static std::wstring hexText(const std::wstring& text);
    // A path as a registry command: in double quotes when it holds a blank, else unchanged.
    static std::wstring quotedWhenBlank(const std::wstring& path);

    // What openUrl hands to the shell: Internet Explorer with the URL as parameter, or the URL itself
    // opened with "-new" as parameters.
    struct ShellOpenRequest {
        bool internetExplorer = false;
        std::wstring file;
        std::wstring parameters;
    };
    using UrlLauncher = std::function<void(const ShellOpenRequest&)>;
    // The request for url given the text of HKCR "http\shell\open\command".
    static ShellOpenRequest browserRequest(const std::wstring& url, const std::wstring& httpOpenCommand);
    // Opens url in the browser through the launcher (the shell by default; tests replace it).
    void openUrl(const std::wstring& url);
    void setUrlLauncher(UrlLauncher launcher) { m_urlLauncher = std::move(launcher); }
    static void shellOpen(const ShellOpenRequest& request);

private:
    bool _hasInstallPath(const wchar_t* operation) const;
    std::wstring versionFolder() const { return m_installPath + kVersionFolder; }

    // What the runtime-assembly thread works on; shared by the core and the thread, so that a thread
    // left behind never touches the core.
    struct CrtWork {
        std::wstring installPath;
        std::atomic<bool> stop{false};
    };
    // Procedure of the runtime-assembly thread (ZorviSetupCoreCrt.cpp): installs the runtime assembly
    // of the work's install path unless stopped, deletes its heap reference to the work and returns 0.
    static unsigned __stdcall _installCrt(void* work);

    std::unique_ptr<ZorviSetupChecker> m_checker;
    std::unique_ptr<ZorviSetupDecompressor> m_decompressor;
    std::wstring m_installPath;
    UniqueHandle m_crtThread;
    std::shared_ptr<CrtWork> m_crtWork;
    bool m_crtLeftBehind = false;
    UrlLauncher m_urlLauncher = &ZorviSetupCore::shellOpen;
    DWORD m_helperWaitMs = kHelperWaitMs;
};
