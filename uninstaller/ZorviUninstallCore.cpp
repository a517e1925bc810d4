#include "ZorviUninstallCore.h"

#include <objbase.h>
#include <shlobj.h>

#include <functional>

#include "ComSupport.h"
#include "InstallRecord.h"
#include "InstallTransaction.h"
#include "PathNames.h"
#include "Paths.h"
#include "QuietLink.h"
#include "RunExeFile.h"
#include "SetupLog.h"
#include "ShellLink.h"
#include "Text.h"
#include "UninstallResult.h"
#include "UniqueResource.h"
#include "ZorviFileCleaner.h"
#include "ZorviUninstallChecker.h"

namespace {

struct ItemIdListTraits {
    static LPITEMIDLIST invalid() noexcept { return nullptr; }
    static void close(LPITEMIDLIST list) noexcept { CoTaskMemFree(list); }
};
using UniqueItemIdList = UniqueResource<LPITEMIDLIST, ItemIdListTraits>;

// The current user's special folder, without a trailing backslash; empty when it cannot be located.
std::wstring specialFolder(int csidl)
{
    UniqueItemIdList list;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, list.put())) || !list)
        return {};
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(list.get(), path))
        return {};
    return path;
}

} // namespace

ZorviUninstallCore::ZorviUninstallCore(IUninstallControlSink* sink)
    : m_checker(std::make_unique<ZorviUninstallChecker>()), m_cleaner(std::make_unique<ZorviFileCleaner>())
{
    m_checker->setSink(sink);
    m_cleaner->setSink(sink);
}

ZorviUninstallCore::~ZorviUninstallCore()
{
    stopTasks();
}

void ZorviUninstallCore::stopTasks()
{
    m_checker->stop();
    m_cleaner->stop();
}

void ZorviUninstallCore::setPath(const std::wstring& path)
{
    logPrint(L"ZorviUninstallCore::setPath, path is %ls", path.c_str());
    m_path = path;
    if (m_path.empty() || m_path.back() != L'\\')
        m_path += L'\\';
}

void ZorviUninstallCore::setSilent(bool silent)
{
    m_silent = silent;
    if (silent) {
        m_checker->setSink(nullptr);
        m_cleaner->setSink(nullptr);
    }
}

void ZorviUninstallCore::startCheck()
{
    m_checker->setPath(m_path);
    m_checker->startPass();
}

void ZorviUninstallCore::startClean(bool async)
{
    m_cleaner->setPath(m_path);
    if (async)
        m_cleaner->start(0, false);
    else
        m_cleaner->execute();
}

std::wstring ZorviUninstallCore::uninstallWorkFolder()
{
    return getDataFolder() + L"setup\\uninstall\\";
}

namespace {

std::wstring ownProgram()
{
    wchar_t module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(module);
}

std::wstring inQuotes(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

// The command processor expands "%name%" even inside quotes, and a quote would end the argument:
// a path with either is not handed to it.
bool safeForCommandProcessor(const std::wstring& path)
{
    return path.find_first_of(L"%\"") == std::wstring::npos;
}

} // namespace

bool ZorviUninstallCore::_runAfterExit(const std::wstring& steps, const wchar_t* caller, const std::wstring& what)
{
    wchar_t system[MAX_PATH] = {};
    const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
    if (systemLength == 0 || systemLength >= MAX_PATH)
        return false;
    // A running program's file cannot be deleted: the command processor, which outlives this
    // process, tries after pauses (the ping is its portable pause). Each step is a plain command:
    // no blocks and no conditions, which not every command processor reads alike.
    const std::wstring processor = std::wstring(system) + L"\\cmd.exe";
    std::wstring chain;
    for (const wchar_t* pings : {L"2", L"3", L"5", L"9"}) {
        chain += chain.empty() ? L"" : L" & ";
        chain += std::wstring(L"ping -n ") + pings + L" 127.0.0.1 >nul & " + steps;
    }
    std::wstring command = inQuotes(processor) + L" /d /q /c " + chain;
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(processor.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, system,
                        &startup, &process)) {
        logPrint(L"%ls, the command processor does not start, last error is %d; %ls stays until the next "
                 L"uninstallation.",
                 caller, static_cast<int>(GetLastError()), what.c_str());
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    logPrint(L"%ls, %ls is removed once this program has ended.", caller, what.c_str());
    return true;
}

void ZorviUninstallCore::scheduleOwnFolderRemoval()
{
    std::wstring folder = ownProgram();
    if (folder.empty())
        return;
    folder.erase(folder.find_last_of(L'\\'));
    std::wstring work = uninstallWorkFolder();
    if (!isPathInside(folder, work) || samePath(folder, work))
        return;
    work.pop_back();
    if (!safeForCommandProcessor(folder) || !safeForCommandProcessor(work)) {
        logPrint(L"ZorviUninstallCore::scheduleOwnFolderRemoval, %ls stays: its path holds %% or a quote.",
                 folder.c_str());
        return;
    }
    // The work folder goes too once no other copy's folder is in it.
    _runAfterExit(L"del /f /q " + inQuotes(folder + L"\\*") + L" >nul 2>&1 & rmdir " + inQuotes(folder) +
                      L" >nul 2>&1 & rmdir " + inQuotes(work) + L" >nul 2>&1",
                  L"ZorviUninstallCore::scheduleOwnFolderRemoval", folder);
}

bool ZorviUninstallCore::scheduleOwnFileRemoval()
{
    const std::wstring program = ownProgram();
    const std::vector<std::wstring> left = remainingEntries(L"");
    if (program.empty() || m_path.empty() || left.size() != 1 || !samePath(left.front(), program))
        return false;
    std::wstring folder = m_path;
    folder.pop_back();
    if (!safeForCommandProcessor(folder)) {
        logPrint(L"ZorviUninstallCore::scheduleOwnFileRemoval, %ls stays: its path holds %% or a quote.",
                 program.c_str());
        return false;
    }
    std::wstring steps = L"del /f /q " + inQuotes(program) + L" >nul 2>&1 & del /f /q " +
                         inQuotes(installRecordPath(m_path)) + L" >nul 2>&1 & rmdir " + inQuotes(folder) + L" >nul 2>&1";
    const std::wstring publisher = ZorviFileCleaner::publisherFolderOf(m_path);
    if (!publisher.empty())
        steps += L" & rmdir " + inQuotes(publisher) + L" >nul 2>&1";
    return _runAfterExit(steps, L"ZorviUninstallCore::scheduleOwnFileRemoval", program);
}

std::wstring ZorviUninstallCore::_copySelf()
{
    const std::wstring module = currentProgramPath();

    GUID guid = {};
    CoCreateGuid(&guid);
    wchar_t guidText[MAX_PATH] = {};
    StringFromGUID2(guid, guidText, MAX_PATH);

    const std::wstring workFolder = uninstallWorkFolder();
    deleteFolderContents(workFolder);  // copies left by earlier uninstallations
    const std::wstring copyFolder = workFolder + guidText;
    SHCreateDirectory(nullptr, copyFolder.c_str());
    const std::wstring copy = copyFolder + L"\\uninstall.exe";
    if (module.empty() || !CopyFileW(module.c_str(), copy.c_str(), FALSE))
        logPrint(L"ZorviUninstallCore::prepareUninstall, copy file fail dest file is %ls, last error is %d",
                 copy.c_str(), static_cast<int>(GetLastError()));
    else
        SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only original must not make a lasting copy
    return copy;
}

std::wstring ZorviUninstallCore::_copyParameters(const wchar_t* switchName) const
{
    std::wstring folder = m_path;
    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    std::wstring parameters = std::wstring(switchName) + L" -path \"" + folder + L"\"";
    // The copy goes on writing where this process writes.
    if (setupLog().usesOwnFile())
        parameters += L" -log \"" + setupLog().filePath() + L"\"";
    return parameters;
}

bool ZorviUninstallCore::prepareUninstall()
{
    const std::wstring copy = _copySelf();
    const std::wstring parameters = _copyParameters(m_silent ? L"-silencedelete" : L"-delete");
    logPrint(L"para is %ls", parameters.c_str());
    return runExeFile(copy, parameters, false);
}

int ZorviUninstallCore::quietUninstall()
{
    const std::wstring copy = _copySelf();
    CQuietCopyStarter starter;
    int code = kUninstallExitCopyFailed;
    if (!starter.start(copy, _copyParameters(L"-quietdelete")) || !starter.waitForResult(&code))
        return kUninstallExitCopyFailed;
    return code;
}

void ZorviUninstallCore::setSparedProcess(DWORD processId, const std::wstring& program)
{
    m_cleaner->setSparedProcess(processId, program);
}

std::vector<std::wstring> ZorviUninstallCore::remainingEntries(const std::wstring& except) const
{
    // The program's file may have been moved aside while it ran, by a rollback that put the
    // previous one back.
    std::vector<std::wstring> entries;
    for (const std::wstring& path : m_cleaner->remaining())
        if (except.empty() || (!samePath(path, except) && !samePath(path, CInstallTransaction::movedAsidePath(except))))
            entries.push_back(path);
    return entries;
}

bool ZorviUninstallCore::removeUninstallerAndFolder(const std::wstring& uninstallerProgram)
{
    const size_t slash = uninstallerProgram.find_last_of(L'\\');
    const bool inInstallFolder =
        slash != std::wstring::npos && samePath(uninstallerProgram.substr(0, slash + 1), m_path);
    // The ended program's own file, and what else of the installation it held: its file may have
    // been moved aside while it ran (a rollback puts the previous uninstaller back in its place).
    // The system may hold the ended program's image a moment longer.
    std::vector<std::wstring> left = m_cleaner->remaining();
    if (inInstallFolder && GetFileAttributesW(uninstallerProgram.c_str()) != INVALID_FILE_ATTRIBUTES)
        left.push_back(uninstallerProgram);
    for (int attempt = 0; attempt < 50; ++attempt) {
        bool gone = true;
        for (const std::wstring& path : left) {
            const DWORD attributes = GetFileAttributesW(path.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !ZorviFileCleaner::deleteInstalledFile(path))
                gone = false;
        }
        if (gone)
            break;
        Sleep(100);
    }
    const bool complete = m_cleaner->finishRemoval();
    // The ended uninstaller may hold the folder (as its current folder) a moment longer.
    bool removed = m_path.empty() || GetFileAttributesW(m_path.c_str()) == INVALID_FILE_ATTRIBUTES;
    DWORD error = 0;
    for (int attempt = 0; !removed && attempt < 50; ++attempt) {
        removed = RemoveDirectoryW(m_path.c_str()) != 0;
        error = removed ? 0 : GetLastError();
        if (removed || error == ERROR_DIR_NOT_EMPTY)
            break;
        Sleep(100);
    }
    if (removed)
        ZorviFileCleaner::removeEmptyPublisherFolder(m_path);
    else
        logPrint(L"RemoveDirectory %ls fail, last error is %d", m_path.c_str(), static_cast<int>(error));
    return complete;
}

bool ZorviUninstallCore::_pointsIntoInstallFolder(const std::wstring& path) const
{
    std::wstring target = trimBlanks(path);
    // A command: the program in double quotes, or up to the first blank after ".exe".
    if (!target.empty() && target[0] == L'"') {
        const size_t close = target.find(L'"', 1);
        target = target.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    }
    return !target.empty() && !m_path.empty() && isPathInside(target, m_path);
}

void ZorviUninstallCore::_deleteRegedit()
{
    // Only what names this installation goes: after an installation into another folder, the
    // registry belongs to that one.
    UniqueRegKey run;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunRegistryKey, 0, KEY_ALL_ACCESS, run.put()) == ERROR_SUCCESS) {
        const std::wstring command = registryString(run.get(), L"Zorvi");
        if (!command.empty() && _pointsIntoInstallFolder(command))
            RegDeleteValueW(run.get(), L"Zorvi");
        else if (!command.empty())
            logPrint(L"ZorviUninstallCore::_deleteRegedit, the Run value Zorvi names %ls, kept.", command.c_str());
    }
    if (_registryNamesInstallFolder(kZorviRegistryKey, {L"RootPath", L"InstallDir"}))
        RegDeleteKeyW(HKEY_CURRENT_USER, kZorviRegistryKey);
    if (_registryNamesInstallFolder(kUninstallEntryKey, {L"InstallLocation", L"UninstallString"}))
        RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallEntryKey);
}

bool ZorviUninstallCore::_registryNamesInstallFolder(const wchar_t* subKey,
                                                     std::initializer_list<const wchar_t*> names) const
{
    UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    bool anyValue = false;
    for (const wchar_t* name : names) {
        const std::wstring value = registryString(key.get(), name);
        if (value.empty())
            continue;
        anyValue = true;
        const bool isFolder = !value.empty() && value.back() == L'\\';
        if (isFolder ? samePath(value, m_path) : _pointsIntoInstallFolder(value))
            return true;
        logPrint(L"ZorviUninstallCore::_deleteRegedit, %ls names %ls, not %ls; kept.", subKey, value.c_str(),
                 m_path.c_str());
        return false;
    }
    // A key that names no folder at all belongs to no other installation either.
    return !anyValue;
}

void ZorviUninstallCore::_deleteShortcut()
{
    const std::wstring desktop = specialFolder(CSIDL_DESKTOPDIRECTORY);
    if (desktop.empty())
        return;
    ScopedCoInitialize com;
    for (const wchar_t* name : {L"Zorvi语音", L"Zorvi游戏大厅", L"Zorvi精彩世界", L"看直播", L"Pelio游戏", L"Mirro-神秘聊天室"})
        _deleteShortcutFile(desktop, name);

    const std::wstring programs = specialFolder(CSIDL_PROGRAMS);
    if (programs.empty())
        return;
    const std::wstring tenvale = programs + L"\\Tenvale";
    _deleteShortcutFile(tenvale, L"Zorvi语音");
    _deleteShortcutFile(tenvale, L"卸载Zorvi语音");
    RemoveDirectoryW(tenvale.c_str());  // stays while it holds anything else
    const std::wstring startMenu = specialFolder(CSIDL_STARTMENU);
    if (!startMenu.empty())
        _deleteShortcutFile(startMenu, L"Zorvi语音");
}

void ZorviUninstallCore::_deleteShortcutFile(const std::wstring& folder, const wchar_t* name) const
{
    const std::wstring file = folder + L"\\" + name + L".lnk";
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    // A link to a program of the client leads into the install folder; a link to one of the
    // client's addresses shows an icon from there.
    ShellLink link;
    std::wstring target;
    std::wstring icon;
    if (link.valid() && link.hasPersistFile() && link.load(file)) {
        target = link.path();
        int index = 0;
        icon = link.iconLocation(&index);
    }
    if (!_pointsIntoInstallFolder(target) && !_pointsIntoInstallFolder(icon)) {
        logPrint(L"ZorviUninstallCore::_deleteShortcut, %ls leads to \"%ls\", not into %ls; kept.", file.c_str(),
                 target.c_str(), m_path.c_str());
        return;
    }
    DeleteFileW(file.c_str());
}
