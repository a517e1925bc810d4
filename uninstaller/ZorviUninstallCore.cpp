#include "ZorviUninstallCore.h"

#include <objbase.h>
#include <shlobj.h>

#include <functional>

#include "PathNames.h"
#include "Paths.h"
#include "QuietLink.h"
#include "RunExeFile.h"
#include "SetupLog.h"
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

void deleteShortcut(const std::wstring& folder, const wchar_t* name)
{
    DeleteFileW((folder + L"\\" + name + L".lnk").c_str());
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

void ZorviUninstallCore::setSparedProcess(DWORD processId)
{
    m_cleaner->setSparedProcess(processId);
}

std::vector<std::wstring> ZorviUninstallCore::remainingEntries(const std::wstring& except) const
{
    std::vector<std::wstring> entries;
    std::function<void(const std::wstring&, bool)> visit = [&](const std::wstring& folder, bool isRoot) {
        bool holdsAnything = false;
        forEachFolderEntry(folder, [&](const std::wstring& child, const WIN32_FIND_DATAW& data) {
            holdsAnything = true;
            const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (isFolder && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                visit(child, false);
            else if (except.empty() || !samePath(child, except))
                entries.push_back(child);
        });
        if (!holdsAnything && !isRoot)
            entries.push_back(folder);
    };
    std::wstring root = m_path;
    if (!root.empty() && root.back() == L'\\')
        root.pop_back();
    if (!root.empty() && GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES)
        visit(root, true);
    return entries;
}

bool ZorviUninstallCore::removeUninstallerAndFolder(const std::wstring& uninstallerProgram)
{
    const size_t slash = uninstallerProgram.find_last_of(L'\\');
    const bool inInstallFolder =
        slash != std::wstring::npos && samePath(uninstallerProgram.substr(0, slash + 1), m_path);
    if (inInstallFolder && GetFileAttributesW(uninstallerProgram.c_str()) != INVALID_FILE_ATTRIBUTES) {
        bool deleted = false;
        for (int attempt = 0; attempt < 50 && !(deleted = DeleteFileW(uninstallerProgram.c_str())); ++attempt)
            Sleep(100);
        if (deleted)
            logPrint(L"delete file %ls success", uninstallerProgram.c_str());
        else
            logPrint(L"delete file %ls fail, last error is %d", uninstallerProgram.c_str(),
                     static_cast<int>(GetLastError()));
    }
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
    if (!removed)
        logPrint(L"RemoveDirectory %ls fail, last error is %d", m_path.c_str(), static_cast<int>(error));
    return GetFileAttributesW(m_path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void ZorviUninstallCore::_deleteRegedit()
{
    UniqueRegKey run;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_ALL_ACCESS,
                      run.put()) == ERROR_SUCCESS)
        RegDeleteValueW(run.get(), L"Zorvi");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\tenvale\\zorvi");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorvi8");
}

void ZorviUninstallCore::_deleteShortcut()
{
    const std::wstring desktop = specialFolder(CSIDL_DESKTOPDIRECTORY);
    if (desktop.empty())
        return;
    for (const wchar_t* name : {L"Zorvi语音", L"Zorvi游戏大厅", L"Zorvi精彩世界", L"看直播"})
        deleteShortcut(desktop, name);
    const std::wstring pelio = desktop + L"\\Pelio游戏.lnk";
    if (GetFileAttributesW(pelio.c_str()) != INVALID_FILE_ATTRIBUTES)
        DeleteFileW(pelio.c_str());
    deleteShortcut(desktop, L"Mirro-神秘聊天室");

    const std::wstring programs = specialFolder(CSIDL_PROGRAMS);
    if (programs.empty())
        return;
    const std::wstring tenvale = programs + L"\\Tenvale";
    deleteShortcut(tenvale, L"Zorvi语音");
    deleteShortcut(tenvale, L"卸载Zorvi语音");
    RemoveDirectoryW(tenvale.c_str());  // stays while it holds anything else
    const std::wstring startMenu = specialFolder(CSIDL_STARTMENU);
    if (!startMenu.empty())
        deleteShortcut(startMenu, L"Zorvi语音");
}
