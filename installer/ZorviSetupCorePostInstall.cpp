// ZorviSetupCore: what the installer does after a successful extraction (registry, shortcuts,
// helper programs, Winsock category) and the finishing operations of the finish page.

#include "ZorviSetupCore.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <cwctype>

#include "ComSupport.h"
#include "Paths.h"
#include "SetupLog.h"
#include "ShellLink.h"
#include "SystemLibrary.h"
#include "ZorviSetupDecompressor.h"

namespace {

// Appended directly to the install path P, which normalization ends with a backslash.
constexpr const wchar_t* kClientExe = L"Zorvi.exe";
constexpr const wchar_t* kLinkSuffix = L".lnk";

// Lets UniquePidl free the shell's ID list with CoTaskMemFree when it goes out of scope; nullptr
// means no list.
struct PidlTraits {
    static PIDLIST_ABSOLUTE invalid() noexcept { return nullptr; }
    static void close(PIDLIST_ABSOLUTE p) noexcept { CoTaskMemFree(p); }
};
using UniquePidl = UniqueResource<PIDLIST_ABSOLUTE, PidlTraits>;

// The current user's special folder (no trailing backslash). Logs under the operation's name.
bool shellFolder(int csidl, const wchar_t* operation, std::wstring* folder)
{
    UniquePidl pidl;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, pidl.put())) || !pidl) {
        logPrint(L"ZorviSetupCore::%ls, SHGetSpecialFolderLocation fail.", operation);
        return false;
    }
    // A MAX_PATH buffer is what SHGetPathFromIDListW writes into; *folder is left unchanged on
    // every failure.
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(pidl.get(), path)) {
        logPrint(L"ZorviSetupCore::%ls, SHGetPathFromIDList fail.", operation);
        return false;
    }
    *folder = path;
    return true;
}

// Sets a REG_SZ value, terminator included in the byte count as the registry expects: a value
// stored without it hands every reader an unterminated string (and the system adds it anyway when
// the character after the counted ones is a zero).
bool setStringValue(HKEY key, const wchar_t* name, const std::wstring& data)
{
    // Example: "C:\A\" has 5 characters, so 6 with the terminator, which is 12 bytes.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool setDwordValue(HKEY key, const wchar_t* name, DWORD value)
{
    // Writes the 4 bytes of the DWORD as REG_DWORD.
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

bool isFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing or unreachable path yields INVALID_FILE_ATTRIBUTES, so isFile and isFolder both
    // give false for it.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool endsWithIgnoringCase(const std::wstring& text, const wchar_t* suffix)
{
    const size_t n = wcslen(suffix);
    // Compares only the tail, case-insensitively; e.g. "a.LNK" ends with ".lnk", and a text
    // shorter than the suffix gives false without reading before its start.
    return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, suffix) == 0;
}

// The part before the last backslash; the whole text when there is none.
std::wstring parentOf(const std::wstring& path)
{
    // Only backslashes count here, unlike fileNameOf; e.g. "C:\Z\Zorvi.exe" gives "C:\Z". The
    // result is used to compare folders.
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(0, slash);
}

std::wstring fileNameOf(const std::wstring& path)
{
    // Both separators count; e.g. "C:/x/zorvi.exe" gives "zorvi.exe".
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Starts a process with the program as application name; closes its handles. With waitMs, waits
// at most that long for its end and tells in *ended whether it came. False when it did not start.
bool startProgram(const std::wstring& program, std::wstring* commandLine, const wchar_t* folder, DWORD waitMs = 0,
                  bool* ended = nullptr)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // The command line is passed as a writable buffer, because CreateProcessW may modify it;
    // naming the program as the application stops any search along the path.
    if (!CreateProcessW(program.c_str(), commandLine ? commandLine->data() : nullptr, nullptr, nullptr, FALSE, 0,
                        nullptr, folder, &startup, &info))
        return false;
    // Both handles close on return; the started process keeps running.
    UniqueHandle process(info.hProcess);
    UniqueHandle thread(info.hThread);
    // waitMs 0 means no wait and done=false; a timeout or a failed wait also gives false.
    const bool done = waitMs != 0 && WaitForSingleObject(process.get(), waitMs) == WAIT_OBJECT_0;
    if (ended)
        *ended = done;
    return true;
}

} // namespace

bool ZorviSetupCore::_hasInstallPath(const wchar_t* operation) const
{
    const std::wstring& p = m_installPath;
    // Drive form means a letter, a colon and a backslash, e.g. "C:\..." but not "C:x". UNC form
    // means two backslashes followed by something other than a third one.
    const bool drive = p.size() >= 3 && std::iswalpha(p[0]) && p[1] == L':' && p[2] == L'\\';
    const bool unc = p.size() >= 3 && p[0] == L'\\' && p[1] == L'\\' && p[2] != L'\\';
    if (drive || unc)
        return true;
    logPrint(L"ZorviSetupCore::%ls, no absolute install path, nothing done.", operation);
    return false;
}

// The absolute-path check is done once here, so every step below may rely on it. The steps run in
// order whatever the earlier ones did; _do3XUpdate blocks for up to the helper wait limit, so the
// later helpers start only after it returns.
void ZorviSetupCore::doAfterDecompress()
{
    logPrint(L"ZorviSetupCore::doAfterDecompress, decompress finished.");
    if (!_hasInstallPath(L"doAfterDecompress"))
        return;
    _writeRegedit();
    _createShortcuts();
    _retargetPinnedShortcuts();
    _do3XUpdate();
    runInstallstat();
    runZorviRun();
    _runLiveShow();
    const std::wstring client = m_installPath + kClientExe;
    // The result goes only into the log line.
    const bool result = CustomLsp(client);
    logPrint(L"ZorviSetupCore::CustomLsp, strAppFilePath=%ls, bResult=%d", client.c_str(), result ? 1 : 0);
}

void ZorviSetupCore::_writeRegedit()
{
    // The key is created anew for each value, so a failed create skips only that value.
    for (const wchar_t* name : {L"InstallDir", L"RootPath"}) {
        UniqueRegKey key;
        if (RegCreateKeyW(HKEY_CURRENT_USER, kZorviKey, key.put()) != ERROR_SUCCESS) {
            logPrint(L"ZorviSetupCore::_writeRegedit, RegCreateKey STR_ZORVI_REG_LOCATION fail.");
            continue;
        }
        setStringValue(key.get(), name, m_installPath);
    }

    UniqueRegKey key;
    // The uninstall entry lives under HKCU; if this create fails, the details below are not
    // written either.
    if (RegCreateKeyW(HKEY_CURRENT_USER, kUninstallKey, key.put()) != ERROR_SUCCESS) {
        logPrint(L"ZorviSetupCore::_writeRegedit, RegCreateKey strUninstallKey fail.");
        return;
    }
    // Quoted only when P holds a blank, e.g. "C:\Program Files\Z\Uninstall.exe" gets quotes;
    // QuietUninstallString below is always quoted.
    setStringValue(key.get(), L"UninstallString", quotedWhenBlank(m_installPath + L"Uninstall.exe"));
    setStringValue(key.get(), L"DisplayName", L"Zorvi8");
    setStringValue(key.get(), L"Publisher", L"Tenvale游戏网");
    setStringValue(key.get(), L"URLInfoAbout", kProductHomePage);
    // The displayed version is the same text as the version folder's name.
    setStringValue(key.get(), L"DisplayVersion", kVersionFolder);
    _writeUninstallDetails(key.get());
}

void ZorviSetupCore::_writeUninstallDetails(HKEY key)
{
    setStringValue(key, L"QuietUninstallString", L"\"" + m_installPath + L"Uninstall.exe\" -quiet");
    setStringValue(key, L"DisplayIcon", m_installPath + kClientExe);
    setStringValue(key, L"InstallLocation", m_installPath);
    // A size of zero (payload not checked) writes nothing, so a value from an earlier install
    // stays as it was.
    if (const uint64_t bytes = m_decompressor->installedSize())
        setDwordValue(key, L"EstimatedSize", estimatedSizeKiB(bytes));
    // GetLocalTime supplies the local date, not UTC.
    SYSTEMTIME today;
    GetLocalTime(&today);
    setStringValue(key, L"InstallDate", installDateText(today));
    setDwordValue(key, L"NoModify", 1);
    setDwordValue(key, L"NoRepair", 1);
}

DWORD ZorviSetupCore::estimatedSizeKiB(uint64_t bytes)
{
    // Example: 1025 bytes gives 1 + 1 = 2 KiB, 1024 bytes gives 1, and 0 bytes gives 0.
    const uint64_t kib = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    // Clamped so that the value fits the DWORD that EstimatedSize is written as.
    return kib > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(kib);
}

std::wstring ZorviSetupCore::installDateText(const SYSTEMTIME& date)
{
    wchar_t text[16] = {};
    // %04u and %02u pad with zeros, so month 3 and day 5 become "0305" after the year; the
    // 15-character limit in a zero-filled 16-character buffer keeps the text terminated.
    _snwprintf(text, 15, L"%04u%02u%02u", date.wYear, date.wMonth, date.wDay);
    return text;
}

void ZorviSetupCore::_createShortcuts()
{
    const std::wstring client = m_installPath + kClientExe;
    const std::wstring images = versionFolder() + L"\\image\\";
    std::wstring desktop, programs, startMenu;
    const bool hasDesktop = shellFolder(CSIDL_DESKTOPDIRECTORY, L"_createShortcut", &desktop);
    const bool hasPrograms = shellFolder(CSIDL_PROGRAMS, L"_createShortcut", &programs);
    const bool hasStartMenu = shellFolder(CSIDL_STARTMENU, L"_createShortcut", &startMenu);
    // Built even when the Programs folder is unknown, but used only when hasPrograms is set.
    const std::wstring group = programs + L"\\Tenvale";

    if (hasDesktop)
        _createShortcut(client, desktop + L"\\Zorvi语音" + kLinkSuffix, L"");
    if (hasPrograms) {
        // Creates the group folder, parents included, before shortcuts are saved into it; the
        // result is ignored, so an existing folder is fine.
        SHCreateDirectory(nullptr, group.c_str());
        _createShortcut(client, group + L"\\Zorvi语音" + kLinkSuffix, L"");
    }
    if (hasStartMenu)
        _createShortcut(client, startMenu + L"\\Zorvi语音" + kLinkSuffix, L"");
    if (hasPrograms)
        _createShortcut(m_installPath + L"Uninstall.exe", group + L"\\卸载Zorvi语音" + kLinkSuffix, L"");
    // Everything below lives on the desktop only.
    if (!hasDesktop)
        return;
    _createShortcut(L"zorvi://join:lobby_gameab=default&from=from_desklby/", desktop + L"\\Zorvi游戏大厅" + kLinkSuffix,
                    images + L"game.ico");
    _createShortcut(L"zorvi://sollaria-[tabPid=1011&tabSid=10011&from=desktop]/", desktop + L"\\看直播" + kLinkSuffix,
                    images + L"sollaria.ico");
    // Removes an older desktop shortcut of that name; a missing file is ignored.
    DeleteFileW((desktop + L"\\Zorvi精彩世界" + kLinkSuffix).c_str());
    _createShortcut(L"zorvi://mirro-[showmirrowindow=1&report=0x10008183]/",
                    desktop + L"\\Mirro-神秘聊天室" + kLinkSuffix, images + L"mirro.ico");
}

bool ZorviSetupCore::_createShortcut(const std::wstring& target, const std::wstring& shortcutFile,
                                     const std::wstring& icon)
{
    // Declared before link, so the link is released before COM is uninitialized.
    ScopedCoInitialize com;
    ShellLink link;
    if (!link.valid()) {
        logPrint(L"ZorviSetupCore::_createShortcut, CoCreateInstance fail.");
        return false;
    }
    // Without an icon the shortcut shows its target's own icon.
    if (!icon.empty())
        link.setIconLocation(icon, 0);
    link.setPath(target);
    // Every shortcut gets the data folder, not P, as its working folder.
    link.setWorkingDirectory(getDataFolder());
    // Checked after the fields are set; if it fails, nothing is saved.
    if (!link.hasPersistFile()) {
        logPrint(L"ZorviSetupCore::_createShortcut, QueryInterface fail.");
        return false;
    }
    if (!link.save(shortcutFile)) {
        logPrint(L"ZorviSetupCore::_createShortcut, save %ls fail.", shortcutFile.c_str());
        return false;
    }
    return true;
}

void ZorviSetupCore::_retargetPinnedShortcuts()
{
    wchar_t quickLaunch[MAX_PATH] = {};
    // The returned length counts the terminator, so a value above MAX_PATH means the expansion did
    // not fit.
    const DWORD length =
        ExpandEnvironmentStringsW(L"%APPDATA%\\Microsoft\\Internet Explorer\\Quick Launch", quickLaunch, MAX_PATH);
    // An unset APPDATA stays as "%APPDATA%...", a relative path: never search that.
    if (length == 0 || length > MAX_PATH || quickLaunch[0] == L'%')
        return;
    const std::wstring base = quickLaunch;
    const std::wstring target = m_installPath + kClientExe;
    // "" stands for the Quick Launch folder itself; the two pinned subfolders follow, and any that
    // do not exist are skipped.
    for (const wchar_t* sub : {L"", L"\\User Pinned\\StartMenu", L"\\User Pinned\\TaskBar"}) {
        const std::wstring folder = base + sub;
        if (isFolder(folder))
            retargetShortcuts(folder, target);
    }
}

void ZorviSetupCore::retargetShortcuts(const std::wstring& folder, const std::wstring& newTarget)
{
    // One COM scope covers the whole loop, and each file's link is released before the next
    // iteration.
    ScopedCoInitialize com;
    // e.g. a new target "C:\Z\Zorvi.exe" gives "C:\Z" for the comparison below.
    const std::wstring newFolder = parentOf(newTarget);
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW((folder + L"\\*" + kLinkSuffix).c_str(), &data));
    // No match, or an unreadable folder, ends the work here.
    if (!find)
        return;
    do {
        // "*.lnk" also matches longer extensions through their short names.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !endsWithIgnoringCase(data.cFileName, kLinkSuffix))
            continue;
        const std::wstring file = folder + L"\\" + data.cFileName;
        ShellLink link;
        // Shortcuts that cannot be loaded are skipped unchanged.
        if (!link.load(file))
            continue;
        const std::wstring current = link.path();
        const std::wstring name = fileNameOf(current);
        if (_wcsicmp(name.c_str(), L"zorvilauncher.exe") != 0 && _wcsicmp(name.c_str(), kClientExe) != 0)
            continue;
        // Shortcuts that already point into the new folder are left alone, so running this again
        // changes nothing.
        if (_wcsicmp(parentOf(current).c_str(), newFolder.c_str()) == 0)
            continue;
        // Only the path and the working folder change; everything else that was loaded is saved
        // back as it was.
        link.setPath(newTarget);
        link.setWorkingDirectory(getDataFolder());
        if (!link.save(file))
            logPrint(L"ZorviSetupCore::retargetShortcuts, save %ls fail.", file.c_str());
    } while (FindNextFileW(find.get(), &data));
}

void ZorviSetupCore::_do3XUpdate()
{
    logPrint(L"ZorviSetupCore::_do3XUpdate begin.");
    bool ended = false;
    // Runs without an argument and in the caller's folder; m_helperWaitMs is 180000 ms unless
    // setHelperWaitLimit changed it. If the program does not start, only the begin and finish
    // lines are logged.
    if (runProcess(m_installPath + L"zorviwizard.exe", nullptr, nullptr, m_helperWaitMs, &ended)) {
        if (ended)
            logPrint(L"ZorviSetupCore::_do3XUpdate, wait finish.");
        else
            logPrint(L"ZorviSetupCore::_do3XUpdate, zorviwizard.exe has not ended within %u ms, setup goes on without it.",
                     static_cast<unsigned>(m_helperWaitMs));
    }
    logPrint(L"ZorviSetupCore::_do3XUpdate finish.");
}

void ZorviSetupCore::runInstallstat()
{
    const std::wstring program = versionFolder() + L"\\installstat.exe";
    // The argument text itself begins and ends with a double quote and holds the version between
    // bars, e.g. "|X|1|i|" for a version text X; runProcess then adds its own quotes around it.
    const std::wstring argument = std::wstring(L"\"|") + kVersionFolder + L"|" + std::to_wstring(1) + L"|i|\"";
    // Runs in P without waiting; the log line below is written whether or not the start succeeded.
    runProcess(program, argument.c_str(), m_installPath.c_str());
    logPrint(L"ZorviSetupCore::runInstallstat, run %ls parameter is %ls.", program.c_str(), argument.c_str());
}

void ZorviSetupCore::runZorviRun()
{
    const std::wstring program = versionFolder() + L"\\zorvirun.exe";
    // Same pattern: runs in P, without waiting.
    runProcess(program, L"-reg", m_installPath.c_str());
    logPrint(L"ZorviSetupCore::runZorviRun, run %ls parameter is -reg.", program.c_str());
}

void ZorviSetupCore::_runLiveShow()
{
    // The bit count appears only in the failure log line.
    const int bits = getSystemBits();
    // Started with no command line and in the caller's folder, without waiting.
    if (!startProgram(versionFolder() + L"\\zorvidesktopshortcut_x86.exe", nullptr, nullptr))
        logPrint(L"ZorviSetupCore::_runLiveShow, CreateProcess fail. sysBits=%d", bits);
}

bool ZorviSetupCore::CustomLsp(const std::wstring& appFilePath)
{
    if (appFilePath.empty())
        return false;
    using SetCategory = int(WINAPI*)(LPCWSTR path, DWORD pathLength, LPCWSTR extra, DWORD extraLength,
                                     DWORD permittedCategories, DWORD* previousCategories, LPINT errorCode);
    constexpr DWORD kLspSystem = 0x80000000;
    // Loaded at run time, so a missing library or export only makes the result false; the path
    // length below is given in characters.
    UniqueLibrary ws2 = loadSystemLibrary(L"Ws2_32.dll");
    if (!ws2)
        return false;
    const auto setCategory =
        reinterpret_cast<SetCategory>(reinterpret_cast<void*>(GetProcAddress(ws2.get(), "WSCSetApplicationCategory")));
    if (!setCategory)
        return false;
    int error = 0;
    // A zero return means success; the error code that comes back is not used.
    return setCategory(appFilePath.c_str(), static_cast<DWORD>(appFilePath.size()), nullptr, 0, kLspSystem, nullptr,
                       &error) == 0;
}

void ZorviSetupCore::runZorvi()
{
    if (!_hasInstallPath(L"runZorvi"))
        return;
    const std::wstring program = m_installPath + kClientExe;
    // No argument; runs in the data folder, and setup does not wait for it.
    if (runProcess(program, nullptr, getDataFolder().c_str()))
        logPrint(L"ZorviSetupCore::runZorvi, started %ls.", program.c_str());
    else
        logPrint(L"ZorviSetupCore::runZorvi, %ls cannot be started, last error is %d.", program.c_str(),
                 static_cast<int>(GetLastError()));
}

void ZorviSetupCore::setAutoRun()
{
    if (!_hasInstallPath(L"setAutoRun"))
        return;
    UniqueRegKey key;
    // Asks only for KEY_SET_VALUE; the Run key is opened, never created.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS)
        return;
    logPrint(L"ZorviSetupCore::setAutoRun, write REGEDIT (auto run Zorvi).");
    // e.g. "C:\Program Files\Z\Zorvi.exe" gets quotes because of the blank.
    setStringValue(key.get(), L"Zorvi", quotedWhenBlank(m_installPath + kClientExe));
}

void ZorviSetupCore::viewReleaseNote()
{
    logPrint(L"ZorviSetupCore::viewReleaseNote, view new feature.");
    openUrl(kReleaseNotesPage);
}

void ZorviSetupCore::openHomePage()
{
    openUrl(kPortalHomePage);
}

void ZorviSetupCore::collectTenvale()
{
    logPrint(L"ZorviSetupCore::collectTenvale, collect official website.");
    std::wstring favourites;
    if (!shellFolder(CSIDL_FAVORITES, L"collectTenvale", &favourites))
        return;
    const std::wstring file = favourites + L"\\Tenvale游戏网.url";
    // CREATE_ALWAYS replaces an existing file; share mode 0 keeps others out while it is written.
    UniqueFileHandle handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
    if (!handle) {
        logPrint(L"ZorviSetupCore::collectTenvale, CreateFile fail.");
        return;
    }
    // The byte-order mark is what tells the profile reader that the file is UTF-16: without it the
    // shortcut reads as an empty ANSI file and the favourite leads nowhere.
    const std::wstring text = std::wstring(L"\xFEFF[InternetShortcut]\nURL=") + kPortalFavouritePage;
    DWORD written = 0;
    // The size is in bytes, two per character, with no terminator; U+FEFF is the first character
    // written, and the line break is a bare LF.
    const DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    // A short write also counts as a failure; the partly written file stays.
    if (!WriteFile(handle.get(), text.data(), size, &written, nullptr) || written != size)
        logPrint(L"ZorviSetupCore::collectTenvale, WriteFile fail.");
}

void ZorviSetupCore::createPelioShortcut()
{
    if (!_hasInstallPath(L"createPelioShortcut"))
        return;
    // COM is initialized before the shell folder lookup and the link, and stays so until both are
    // released.
    ScopedCoInitialize com;
    std::wstring desktop;
    if (!shellFolder(CSIDL_DESKTOPDIRECTORY, L"createPelioShortcut", &desktop))
        return;
    const std::wstring icon = versionFolder() + L"\\image\\pelio.ico";
    // A missing icon ends the work silently, without a log line.
    if (!isFile(icon))
        return;
    ShellLink link;
    if (!link.valid() || !link.hasPersistFile()) {
        logPrint(L"ZorviSetupCore::createPelioShortcut, CoCreateInstance fail.");
        return;
    }
    // hexText turns each character into two upper-case hex digits, so after the prefix the target
    // holds only 0-9 and A-F.
    link.setPath(L"zorvi://gamebox/" + hexText(L"launch_type:type^=^zorvidesklnk"));
    link.setIconLocation(icon, 0);
    // Unlike _createShortcut, no working folder is set here.
    if (!link.save(desktop + L"\\Pelio游戏" + kLinkSuffix))
        logPrint(L"ZorviSetupCore::createPelioShortcut, save fail.");
}

bool ZorviSetupCore::runProcess(const std::wstring& program, const wchar_t* argument, const wchar_t* folder,
                                DWORD waitMs, bool* ended)
{
    // Example: program "C:\P F\a.exe" with argument "-reg" gives "\"C:\P F\a.exe\" \"-reg\"".
    std::wstring commandLine = L"\"" + program + L"\"";
    if (argument)
        commandLine += L" \"" + std::wstring(argument) + L"\"";
    // The local string gives CreateProcessW the writable buffer it needs for the duration of the
    // call.
    return startProgram(program, &commandLine, folder, waitMs, ended);
}

int ZorviSetupCore::getSystemBits()
{
    using GetNativeInfo = void(WINAPI*)(LPSYSTEM_INFO);
    SYSTEM_INFO info = {};
    // Looked up at run time; when present, it reports the machine's real architecture even to a
    // 32-bit process, while GetSystemInfo reports the process's own view.
    const auto getNative = reinterpret_cast<GetNativeInfo>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "GetNativeSystemInfo")));
    if (getNative)
        getNative(&info);
    else
        GetSystemInfo(&info);
    const WORD architecture = info.wProcessorArchitecture;
    // Every other architecture, ARM included, counts as 32.
    return architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64 ? 64 : 32;
}

std::wstring ZorviSetupCore::hexText(const std::wstring& text)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring hex;
    hex.reserve(text.size() * 2);
    for (wchar_t c : text) {
        // Only the low 8 bits are used: 'A' (0x41) gives "41", and U+4E2D gives "2D".
        hex += digits[(c >> 4) & 0xF];
        hex += digits[c & 0xF];
    }
    return hex;
}

std::wstring ZorviSetupCore::quotedWhenBlank(const std::wstring& path)
{
    // Only a space counts as a blank, not a tab; e.g. "C:\Z\Zorvi.exe" stays unchanged.
    return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

ZorviSetupCore::ShellOpenRequest ZorviSetupCore::browserRequest(const std::wstring& url,
                                                                const std::wstring& httpOpenCommand)
{
    // A lower-case copy lets "IEXPLORE.EXE" match; the URL keeps its own case.
    std::wstring lower = httpOpenCommand;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    ShellOpenRequest request;
    // A match anywhere in the command counts; an empty text (no registry value) takes the URL
    // branch.
    if (lower.find(L"iexplore.exe") != std::wstring::npos) {
        request.internetExplorer = true;
        request.file = L"iexplore.exe";
        request.parameters = url;
    } else {
        request.file = url;
        request.parameters = L"-new";
    }
    return request;
}

void ZorviSetupCore::openUrl(const std::wstring& url)
{
    logPrint(L"open url %ls", url.c_str());
    // The size is in bytes, as SHGetValueW expects; a value longer than 260 characters makes the
    // call fail, text stays empty, and the URL branch is taken.
    wchar_t command[260] = {};
    DWORD size = sizeof command;
    DWORD type = 0;
    std::wstring text;
    if (SHGetValueW(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", nullptr, &type, command, &size) ==
        ERROR_SUCCESS)
        text.assign(command, wcsnlen(command, size / sizeof(wchar_t)));
    const ShellOpenRequest request = browserRequest(url, text);
    if (request.internetExplorer)
        logPrint(L"[IE] open url %ls", url.c_str());
    // An empty launcher makes openUrl only log.
    if (m_urlLauncher)
        m_urlLauncher(request);
}

void ZorviSetupCore::shellOpen(const ShellOpenRequest& request)
{
    ScopedCoInitialize com;  // shell handlers may need COM on this thread
    if (request.internetExplorer) {
        // The shell finds iexplore.exe by name and gets the URL as its parameter.
        ShellExecuteW(nullptr, L"open", request.file.c_str(), request.parameters.c_str(), nullptr, SW_SHOW);
        return;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // SEE_MASK_FLAG_NO_UI suppresses error dialogs; the URL is opened by its handler with "-new"
    // as parameters, and the result is not checked.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = request.file.c_str();
    info.lpParameters = request.parameters.c_str();
    info.nShow = SW_SHOWDEFAULT;
    ShellExecuteExW(&info);
}
