/*
 * Builds and later restores the per-user state that the uninstaller tests work against.
 * UserStateGuard copies the product's two registry keys into a backup key and keeps the Run value
 * and four shell-folder values in memory, then clears or redirects them. It also names a record
 * file for the stub programs through an environment variable, and its destructor puts everything
 * back. FixtureInstallation lays out an installation from copies of the built uninstaller and the
 * stub, along with an install record, and registerWith adds the registry entries and shortcuts the
 * installer would make. The remaining helpers poll until processes or paths are gone, and check
 * that nothing of the installation is left.
 */
#include "UninstallFixture.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include "ClientVersion.h"
#include "InstallRecord.h"
#include "Paths.h"
#include "Text.h"

namespace uninstall_test {

const wchar_t kRegistryKey[] = L"Software\\tenvale\\zorvi";
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorvi8";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

const wchar_t kShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Lets UniqueResource hold a COM interface pointer: null means empty, and closing calls Release.
template <typename Interface>
struct ComTraits {
    static Interface* invalid() noexcept { return nullptr; }
    static void close(Interface* p) noexcept { p->Release(); }
};
template <typename Interface>
using UniqueCom = UniqueResource<Interface*, ComTraits<Interface>>;

bool copyStub(const std::wstring& to)
{
    return CopyFileW(stubExe().c_str(), to.c_str(), FALSE) != 0;
}

// Returns false only when the link object or its IPersistFile cannot be obtained, or when Save
// fails. The path, icon and working folder calls are not checked. COM must already be initialised
// on the calling thread, which registerWith does.
bool createShortcut(const std::wstring& file, const std::wstring& target, const std::wstring& icon)
{
    UniqueCom<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.put()))))
        return false;
    link.get()->SetPath(target.c_str());
    if (!icon.empty())
        link.get()->SetIconLocation(icon.c_str(), 0);
    link.get()->SetWorkingDirectory(getDataFolder().c_str());
    UniqueCom<IPersistFile> persist;
    if (FAILED(link.get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(persist.put()))))
        return false;
    return SUCCEEDED(persist.get()->Save(file.c_str(), TRUE));
}

void setString(HKEY key, const wchar_t* name, const std::wstring& value)
{
    // The size is value.size() characters in bytes, as written.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                   static_cast<DWORD>(value.size() * sizeof(wchar_t)));
}

} // namespace

std::wstring uninstallExe()
{
    return test::binFolder() + L"Uninstall.exe";
}

std::wstring stubExe()
{
    return test::binFolder() + L"uninstall_test_stub.exe";
}

std::wstring workFolder()
{
    // The folder under which uninstaller copies run in their own GUID subfolders.
    return getDataFolder() + L"setup\\uninstall\\";
}

bool keyExists(const wchar_t* subKey)
{
    UniqueRegKey key;
    return RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

bool runValueExists()
{
    // Null buffers make this an existence check for the Run value, of any type.
    return RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Zorvi", RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

UserStateGuard::UserStateGuard()
{
    // The process id plus a counter gives each guard its own backup key, so guards created one
    // after another do not overwrite each other's backups.
    static int counter = 0;
    const std::wstring backupRoot = L"Software\\ZorviTests\\backup-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(++counter) + L"-";
    int index = 0;
    for (const wchar_t* subKey : {kRegistryKey, kUninstallKey}) {
        SavedKey saved{subKey, backupRoot + std::to_wstring(index++), false};
        UniqueRegKey source;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, source.put()) == ERROR_SUCCESS) {
            UniqueRegKey backup;
            RegCreateKeyExW(HKEY_CURRENT_USER, saved.backup.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            backup.put(), nullptr);
            // existed is true only if the copy into the backup succeeded; only then is the key
            // rebuilt later. The key is deleted either way, so each test starts without it.
            saved.existed = RegCopyTreeW(source.get(), nullptr, backup.get()) == ERROR_SUCCESS;
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, subKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, subKey);
        m_keys.push_back(saved);
    }
    // These values are kept in memory, not in the backup key.
    const std::pair<const wchar_t*, const wchar_t*> values[] = {
        {kRunKey, L"Zorvi"},
        {kShellFoldersKey, L"Desktop"},
        {kShellFoldersKey, L"Programs"},
        {kShellFoldersKey, L"Start Menu"},
        {kShellFoldersKey, L"Personal"},
    };
    for (const auto& [subKey, name] : values) {
        SavedValue saved{subKey, name};
        DWORD size = 0;
        // The first call gets only the size, the second the data. RRF_NOEXPAND keeps REG_EXPAND_SZ
        // text unexpanded, so the value is restored exactly as it was.
        if (RegGetValueW(HKEY_CURRENT_USER, subKey, name, RRF_RT_ANY | RRF_NOEXPAND, &saved.type, nullptr, &size) ==
            ERROR_SUCCESS) {
            saved.data.resize(size);
            saved.existed = RegGetValueW(HKEY_CURRENT_USER, subKey, name, RRF_RT_ANY | RRF_NOEXPAND, &saved.type,
                                         saved.data.data(), &size) == ERROR_SUCCESS;
        }
        m_values.push_back(saved);
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Zorvi");
    redirect(L"Desktop", desktop());
    redirect(L"Programs", programs());
    redirect(L"Start Menu", startMenu());
    redirect(L"Personal", documents());

    // The stub programs started by a test inherit this variable and append their records to this
    // file.
    m_recordFile = m_shell.path() + L"records.txt";
    SetEnvironmentVariableW(L"ZORVI_STUB_RECORD", m_recordFile.c_str());
}

UserStateGuard::~UserStateGuard()
{
    // The values are restored first, each deleted if it did not exist before. Then each key is
    // cleared, rebuilt from its backup if it had existed, and its backup deleted.
    SetEnvironmentVariableW(L"ZORVI_STUB_RECORD", nullptr);
    for (const SavedValue& saved : m_values) {
        if (saved.existed)
            RegSetKeyValueW(HKEY_CURRENT_USER, saved.subKey.c_str(), saved.name.c_str(), saved.type, saved.data.data(),
                            static_cast<DWORD>(saved.data.size()));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, saved.subKey.c_str(), saved.name.c_str());
    }
    for (const SavedKey& saved : m_keys) {
        RegDeleteTreeW(HKEY_CURRENT_USER, saved.subKey.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, saved.subKey.c_str());
        if (saved.existed) {
            UniqueRegKey target;
            UniqueRegKey backup;
            RegCreateKeyExW(HKEY_CURRENT_USER, saved.subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            target.put(), nullptr);
            if (RegOpenKeyExW(HKEY_CURRENT_USER, saved.backup.c_str(), 0, KEY_READ, backup.put()) == ERROR_SUCCESS)
                RegCopyTreeW(backup.get(), nullptr, target.get());
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, saved.backup.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, saved.backup.c_str());
    }
}

void UserStateGuard::redirect(const wchar_t* name, const std::wstring& folder)
{
    // The folder is created before the registry points at it. The stored size includes the
    // terminating null.
    SHCreateDirectory(nullptr, folder.c_str());
    RegSetKeyValueW(HKEY_CURRENT_USER, kShellFoldersKey, name, REG_EXPAND_SZ, folder.c_str(),
                    static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
}

void UserStateGuard::setDocuments(const std::wstring& folder)
{
    redirect(L"Personal", folder);
}

std::vector<std::wstring> UserStateGuard::records() const
{
    // A missing file gives empty text and no lines. Text after the last '\n' is not returned.
    const std::string bytes = test::readFile(m_recordFile);
    const std::wstring text = multiByteToWide(bytes.data(), static_cast<int>(bytes.size()), CP_UTF8);
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end = text.find(L'\n'); end != std::wstring::npos; end = text.find(L'\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

FixtureInstallation::FixtureInstallation()
{
    // Files are copied into the fixture's folder, with the stub standing in for the client and its
    // tools.
    CopyFileW(uninstallExe().c_str(), (path() + L"Uninstall.exe").c_str(), FALSE);
    copyStub(path() + L"Zorvi.exe");
    const std::wstring version = path() + kClientVersionFolder + L"\\";
    SHCreateDirectory(nullptr, (version + L"image").c_str());
    copyStub(version + L"zorvirun.exe");
    copyStub(version + L"installstat.exe");
    test::writeFile(version + L"image\\game.ico", "icon");
    test::writeFile(path() + L"Launcher.xml", "<LauncherInfo><VersionInfo zorviPath=\"" +
                                                  wideToMultiByte(kClientVersionFolder, -1, CP_UTF8) +
                                                  "\"/></LauncherInfo>");
    SHCreateDirectory(nullptr, (path() + L"res\\skin").c_str());
    test::writeFile(path() + L"res\\skin\\main.png", "png");
    test::writeFile(path() + L"zorvi.dat", "data");
    // What the installer records of what it wrote.
    const std::wstring versionName = kClientVersionFolder;
    // The record lists these eight files. Anything else later placed in the folder is not the
    // installation's, and the cleaner keeps it.
    writeInstallRecord(path(), {L"Uninstall.exe", L"Zorvi.exe", versionName + L"\\zorvirun.exe",
                                versionName + L"\\installstat.exe", versionName + L"\\image\\game.ico", L"Launcher.xml",
                                L"res\\skin\\main.png", L"zorvi.dat"});
}

FixtureInstallation::~FixtureInstallation()
{
    // Removes only the setup cache kept for this installation's path.
    test::removeTree(getSetupCacheFolder(path()));
}

std::vector<std::wstring> FixtureInstallation::shortcutFiles(const UserStateGuard& user)
{
    std::vector<std::wstring> files;
    // This yields nine shortcuts: six on the desktop, two in the programs subfolder and one in the
    // start menu. The order must match the targets in registerWith.
    for (const wchar_t* name : {L"Zorvi语音", L"Zorvi游戏大厅", L"Zorvi精彩世界", L"看直播", L"Pelio游戏",
                                L"Mirro-神秘聊天室"})
        files.push_back(user.desktop() + L"\\" + name + L".lnk");
    files.push_back(user.programs() + L"\\Tenvale\\Zorvi语音.lnk");
    files.push_back(user.programs() + L"\\Tenvale\\卸载Zorvi语音.lnk");
    files.push_back(user.startMenu() + L"\\Zorvi语音.lnk");
    return files;
}

void FixtureInstallation::registerWith(const UserStateGuard& user)
{
    UniqueRegKey key;
    RegCreateKeyExW(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    setString(key.get(), L"InstallDir", path());
    setString(key.get(), L"RootPath", path());
    RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    setString(key.get(), L"UninstallString", path() + L"Uninstall.exe");
    setString(key.get(), L"DisplayName", L"Zorvi8");
    setString(key.get(), L"Publisher", L"Tenvale游戏网");
    setString(key.get(), L"URLInfoAbout", L"http://zorvi.example/");
    setString(key.get(), L"DisplayVersion", kClientVersionFolder);
    // The Run key is opened, not created, so the value is written only if the key already exists.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, key.put()) == ERROR_SUCCESS)
        setString(key.get(), L"Zorvi", path() + L"Zorvi.exe");

    SHCreateDirectory(nullptr, (user.programs() + L"\\Tenvale").c_str());
    // Shortcuts need COM. CoUninitialize is called only when initialisation succeeded, which
    // includes the already-initialised result.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring client = path() + L"Zorvi.exe";
    const std::vector<std::wstring> files = shortcutFiles(user);
    // The targets are paired by index with shortcutFiles: nine of each.
    const std::wstring targets[] = {
        client,
        L"zorvi://join:lobby_gameab=default&from=from_desklby/",
        client,
        L"zorvi://sollaria-[tabPid=1011&tabSid=10011&from=desktop]/",
        L"zorvi://gamebox/",
        L"zorvi://mirro-[showmirrowindow=1&report=0x10008183]/",
        client,
        path() + L"Uninstall.exe",
        client,
    };
    // Links to the client's addresses show an icon of the installation, as the installer makes them.
    const std::wstring icon = path() + kClientVersionFolder + L"\\image\\game.ico";
    for (size_t i = 0; i < files.size(); ++i)
        createShortcut(files[i], targets[i], targets[i].compare(0, 6, L"zorvi:") == 0 ? icon : L"");
    if (SUCCEEDED(com))
        CoUninitialize();
}


int installWithTheInstaller(const std::wstring& folder)
{
    const auto result = test::runProgram(test::binFolder() + L"ZorviSetup.exe", L"-silence \"" + folder + L"\"", 120000);
    // A run not finished within 120 s is reported as kStillRunning.
    return result.finished ? result.exitCode : RunningProgram::kStillRunning;
}

std::vector<std::wstring> existingShortcuts(const UserStateGuard& user)
{
    std::vector<std::wstring> existing;
    for (const std::wstring& shortcut : FixtureInstallation::shortcutFiles(user))
        if (test::fileExists(shortcut))
            existing.push_back(shortcut);
    return existing;
}

bool waitForProcessesBelow(const std::wstring& folder, DWORD timeoutMs)
{
    // Polls every 50 ms, then checks once more after the timeout. A 10000 ms timeout gives up to
    // 200 polls.
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (!test::anyProcessBelow(folder))
            return true;
        Sleep(50);
    }
    return !test::anyProcessBelow(folder);
}

bool waitUntilGone(const std::wstring& path, DWORD timeoutMs)
{
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        // Any failure to read attributes counts as gone, not only a missing path.
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(50);
    }
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> subfolders(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    // The folder must end with a separator, since "*" is appended directly. If nothing is found,
    // the result is empty.
    UniqueFindHandle find(FindFirstFileW((folder + L"*").c_str(), &data));
    if (!find)
        return names;
    do {
        const std::wstring name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find.get(), &data));
    return names;
}

void expectUninstalled(const FixtureInstallation& install, const UserStateGuard& user)
{
    // This is the full end state of a delete run: no folder, no registry keys, no Run value and no
    // shortcuts.
    EXPECT_FALSE(test::folderExists(install.folder()));
    EXPECT_FALSE(keyExists(kRegistryKey));
    EXPECT_FALSE(keyExists(kUninstallKey));
    EXPECT_FALSE(runValueExists());
    for (const std::wstring& shortcut : FixtureInstallation::shortcutFiles(user))
        EXPECT_FALSE(test::fileExists(shortcut)) << testing::PrintToString(shortcut);
}

} // namespace uninstall_test
