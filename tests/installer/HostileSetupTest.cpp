// End to end: the built ZorviSetup.exe run as an unlucky or hostile world runs it: odd folders on the
// command line and in "RootPath", damaged or malicious payloads, files held open by other programs.
// Every row states the state before and after (files inside and outside the target, the registry
// values and shortcuts of the installation), the exit code and the log line.

#include <windows.h>
#include <shlobj.h>

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "InstallerFixtures.h"
#include "Paths.h"
#include "SavedState.h"
#include "TestSupport.h"

namespace {

// Both keys are read under HKEY_CURRENT_USER; snapshots of their values before and after each run
// show whether setup touched the installation's registration.
const wchar_t kZorviKey[] = L"Software\\tenvale\\zorvi";
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorvi8";

// The values of a key of HKEY_CURRENT_USER as "name=type:hex bytes" lines; none when it is missing.
std::vector<std::wstring> registryValues(const wchar_t* subKey)
{
    std::vector<std::wstring> lines;
    UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return lines;
    // Enumerates by index until RegEnumValueW returns anything but success, which ends at the last
    // value and also on a name over 255 characters or data over 4096 bytes.
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD nameLength = 256;
        BYTE data[4096] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(key.get(), i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        // Each data byte becomes two lower-case hex digits; e.g. a REG_DWORD (type 4) named
        // Version holding 1 gives Version=4:01000000.
        std::wstring line = std::wstring(name) + L"=" + std::to_wstring(type) + L":";
        for (DWORD b = 0; b < size; ++b) {
            wchar_t hex[3];
            swprintf(hex, 3, L"%02x", data[b]);
            line += hex;
        }
        lines.push_back(line);
    }
    return lines;
}

std::wstring stringValue(const wchar_t* subKey, const wchar_t* name)
{
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    // RRF_RT_REG_SZ accepts only string values, so a missing value, a different type or any other
    // failure yields an empty string.
    if (RegGetValueW(HKEY_CURRENT_USER, subKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

// What an installation owns outside its folder: registry values and shortcuts.
struct Registration {
    std::vector<std::wstring> zorviKey, uninstallEntry, desktop, group;
    // Compares all four lists in their listed order, so the same entries in another order count as
    // a difference.
    bool operator==(const Registration& o) const
    {
        return zorviKey == o.zorviKey && uninstallEntry == o.uninstallEntry && desktop == o.desktop && group == o.group;
    }
};

// gtest finds this overload by argument-dependent lookup, since it shares the anonymous namespace
// with Registration, and uses it in failed EXPECT_EQ messages.
void PrintTo(const Registration& r, std::ostream* os)
{
    *os << testing::PrintToString(r.zorviKey) << testing::PrintToString(r.uninstallEntry)
        << testing::PrintToString(r.desktop) << testing::PrintToString(r.group);
}

Registration registration(const test::SavedInstallerFootprint& footprint)
{
    // The shortcut lists come from the desktop and program-group folders the footprint reports,
    // with a backslash appended before listing.
    return {registryValues(kZorviKey), registryValues(kUninstallKey), test::listFiles(footprint.desktop() + L"\\"),
            test::listFiles(footprint.group() + L"\\")};
}

std::wstring windowsFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(path, MAX_PATH);
    return path;
}

std::wstring specialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    // FALSE means a missing special folder is not created; on failure the zero-filled buffer
    // yields an empty string.
    SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE);
    return path;
}

std::wstring inQuotes(const std::wstring& text)
{
    // Quoting keeps folders with blanks, "=" or other separators as one command-line argument.
    return L"\"" + text + L"\"";
}

// The data folder's files but the logs: what an installation may leave there.
std::vector<std::wstring> dataFilesButLogs()
{
    std::vector<std::wstring> files = test::listFiles(getDataFolder());
    // The two setup logs are dropped because every run writes them, so a before-and-after
    // comparison that included them would always differ.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::wstring& f) { return f == L"setup\\setupV2.log" || f == L"setup\\unistV2.log"; }),
                files.end());
    return files;
}

class HostileSetup : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test expects the sample client's files and log lines, so it is skipped when the
        // packed payload is a different client.
        if (test::payloadTree().empty())
            GTEST_SKIP() << "the build packed another client than the sample";
    }
    void TearDown() override
    {
        // TearDown runs even after a failed assertion, so the cache folders derived from every
        // recorded install folder are removed in each case.
        for (const std::wstring& folder : m_installed)
            test::removeCacheFolders(folder);
    }

    // A copy of the installer carrying archive as payload, in its own folder outside the work folder.
    std::wstring installerWith(const std::string& archive)
    {
        // Each copy lives in its own TempFolder kept alive by m_installers until the fixture ends,
        // so earlier installers stay valid while later cases build new ones.
        m_installers.push_back(std::make_unique<test::TempFolder>(L"setup"));
        return test::installerWithPayload(m_installers.back()->path(), archive);
    }

    test::SavedInstallerFootprint m_footprint;  // registry values and shortcuts, put back afterwards
    // Every target folder is built inside m_work, so a fingerprint of it catches any stray write
    // by setup.
    test::TempFolder m_work{L"hostile"};
    std::vector<std::unique_ptr<test::TempFolder>> m_installers;
    std::vector<std::wstring> m_installed;
};

TEST_F(HostileSetup, UnusableFoldersExitMinus3BeforeAnythingIsWritten)
{
    const std::wstring work = m_work.path();
    struct Case {
        const char* name;
        std::wstring folder;        // the -silence value
        const wchar_t* rootPath;    // with no -silence value: "RootPath" in the registry
        const wchar_t* reason;      // a part of the log line's reason
    };
    // Each case must be refused with exit code -3. reason is matched as a substring, so one word
    // such as protected covers several rules.
    const Case cases[] = {
        {"an existing file", work + L"taken", nullptr, L"stands in its way"},
        {"below an existing file", work + L"taken\\Zorvi", nullptr, L"stands in its way"},
        {"a device", L"C:\\NUL", nullptr, L"names a device"},
        {"a device with a blank before the extension", work + L"COM1 .txt", nullptr, L"names a device"},
        {"a console device", work + L"CONOUT$\\Zorvi", nullptr, L"names a device"},
        {"more than 250 characters", work + std::wstring(250, L'z'), nullptr, L"longer than"},
        // Lengths past the fixed buffers of some path functions: refused before any of them runs.
        {"1,030 characters", work + std::wstring(1030, L'z'), nullptr, L"longer than 259 characters"},
        {"2,100 characters in short names", work + [] {
             // Each component is only "ab", so no single name is long; 700 repetitions of "ab\"
             // reach 2,100 characters, and with Zorvi the path exceeds the limit only in total.
             std::wstring deep;
             while (deep.size() < 2100)
                 deep += L"ab\\";
             return deep + L"Zorvi";
         }(), nullptr, L"longer than 259 characters"},
        {"ending in a blank", work + L"Zorvi ", nullptr, L"ends in a blank or a dot"},
        {"ending in a dot", work + L"Zorvi.", nullptr, L"ends in a blank or a dot"},
        {"a character names cannot hold", work + L"Zor|vi", nullptr, L"character"},
        {"an alternate stream", work + L"Zorvi:stream", nullptr, L"character"},
        {"the Windows folder", windowsFolder(), nullptr, L"protected"},
        {"the system folder in other letter case", L"c:/WINDOWS/System32", nullptr, L"protected"},
        {"inside the Windows folder", windowsFolder() + L"\\Temp\\Zorvi", nullptr, L"protected"},
        {"the documents folder", specialFolder(CSIDL_PERSONAL), nullptr, L"protected"},
        {"the Program Files folder", specialFolder(CSIDL_PROGRAM_FILES), nullptr, L"protected"},
        {"a folder holding the profile", L"C:\\users", nullptr, L"protected"},
        {"the setup data folder", getDataFolder() + L"setup", nullptr, L"protected"},
        {"below the data folder", getDataFolder() + L"update\\Zorvi", nullptr, L"protected"},
        {"RootPath naming the system folder", L"", L"C:\\windows\\system32", L"protected"},
        {"RootPath ending in a blank", L"", L"C:\\Zorvi ", L"ends in a blank or a dot"},
        {"a relative folder", L"Zorvi", nullptr, L"not an absolute path"},
        {"a share", L"\\\\server\\share\\Zorvi", nullptr, L"not an absolute path"},
        {"a missing drive", test::missingDrive() + L"Games\\Zorvi", nullptr, L"drive does not answer"},
    };
    // The plain file taken makes both the "taken" case and the "taken\Zorvi" case meet a
    // non-folder in the path.
    ASSERT_TRUE(test::writeFile(work + L"taken", "a user's file"));
    UniqueRegKey key;
    // The key is created once and stays open for the loop, so the RootPath cases can set and
    // remove their value.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kZorviKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootPath) {
            // The size in bytes includes the terminating null; e.g. "C:\Zorvi " is 9 characters
            // and gives (9+1)*2 = 20 bytes.
            ASSERT_EQ(RegSetValueExW(key.get(), L"RootPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.rootPath),
                                     static_cast<DWORD>((wcslen(c.rootPath) + 1) * sizeof(wchar_t))),
                      ERROR_SUCCESS);
        }
        // In a RootPath case the folder field is empty, so the files that must not appear are
        // checked under the registry value instead.
        const std::wstring target = c.rootPath ? c.rootPath : c.folder;
        const std::vector<std::wstring> workBefore = test::folderFingerprint(work);
        const std::vector<std::wstring> dataBefore = dataFilesButLogs();
        const Registration before = registration(m_footprint);
        test::LogWatch log(L"setupV2.log");

        const auto result = test::runProgram(test::setupExe(), c.rootPath ? L"-silence" : L"-silence " + inQuotes(c.folder));
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, -3);
        // A refusal must come before any write, so the work folder, the data folder apart from its
        // logs and the registration must all match their snapshots.
        EXPECT_EQ(test::folderFingerprint(work), workBefore);
        EXPECT_EQ(dataFilesButLogs(), dataBefore);
        EXPECT_EQ(registration(m_footprint), before);
        // These three files are ones a successful install creates at the target, so none of them
        // may appear.
        for (const wchar_t* file : {L"\\Zorvi.exe", L"\\Launcher.xml", L"\\Uninstall.exe"})
            EXPECT_FALSE(test::fileExists(target + file));
        const std::wstring text = log.text();
        EXPECT_NE(text.find(L"cannot be used as install folder: "), std::wstring::npos) << testing::PrintToString(text);
        EXPECT_NE(text.find(c.reason), std::wstring::npos) << testing::PrintToString(text);
        EXPECT_NE(text.find(L"] Quit application, exit code is -3\r\n"), std::wstring::npos);
        // The result line must be the last message, so nothing else is logged after the refusal.
        EXPECT_EQ(test::lastLogMessage(text), L"RESULT code=-3 meaning=folder-not-usable");
        // The value is removed after its case so it cannot affect later cases, which pass their
        // folder on the command line.
        if (c.rootPath)
            RegDeleteValueW(key.get(), L"RootPath");
    }
}

TEST_F(HostileSetup, DamagedPayloadLeavesTheWorkingInstallationAsItWas)
{
    // A working installation of the sample client.
    const std::wstring install = m_work / L"Zorvi\\";
    // Recorded first, so TearDown removes this installation's cache folders even if the install
    // below fails.
    m_installed.push_back(install);
    const auto installed = test::runProgram(test::setupExe(), L"-silence " + inQuotes(install), 120000);
    ASSERT_TRUE(installed.finished);
    ASSERT_EQ(installed.exitCode, 0);
    ASSERT_TRUE(test::fileExists(install + L"Zorvi.exe"));
    ASSERT_TRUE(test::fileExists(install + L"8.7.0.1\\installstat.exe"));

    const std::string payload = test::readFile(test::payloadArchive());
    std::string damagedHeader = payload;
    // XOR with 0x5A changes the byte 20 from the end; e.g. in a 1,000-byte payload it alters byte
    // 980.
    damagedHeader[payload.size() - 20] ^= 0x5A;  // the archive's header lies at its end
    struct Case {
        const char* name;
        std::string archive;  // empty: the built installer's own payload
        bool holdLauncher;    // Launcher.xml held open without sharing deletion
        const wchar_t* logLine;
    };
    // Every case must fail with -5 and leave the installation untouched; the truncated payload
    // keeps only its first half, so the header at the end is gone.
    const Case cases[] = {
        {"truncated", payload.substr(0, payload.size() / 2), false, L"SzArEx_Open fail"},
        {"damaged header", damagedHeader, false, L"SzArEx_Open fail"},
        {"an item climbing out with ..", test::testArchive(L"traversal.7z"), false, L"has an unsafe name"},
        {"an item with an absolute path", test::testArchive(L"absolute.7z"), false, L"has an unsafe name"},
        {"COM1 .txt", test::testArchive(L"device1.7z"), false, L"COM1 .txt has an unsafe name"},
        {"LPT1 .txt", test::testArchive(L"device2.7z"), false, L"LPT1 .txt has an unsafe name"},
        {"NUL .txt", test::testArchive(L"device3.7z"), false, L"NUL .txt has an unsafe name"},
        {"CONIN$", test::testArchive(L"device4.7z"), false, L"CONIN$ has an unsafe name"},
        {"CONOUT$", test::testArchive(L"device5.7z"), false, L"CONOUT$ has an unsafe name"},
        {"con .log", test::testArchive(L"device6.7z"), false, L"con .log has an unsafe name"},
        {"encrypted items", test::testArchive(L"encrypted.7z"), false, L"which this installer cannot decode"},
        {"encrypted names", test::testArchive(L"encrypted-names.7z"), false, L"SzArEx_Open fail"},
        {"no client program", test::testArchive(L"noclient.7z"), false, L"holds no client program"},
        {"no item at all", test::emptyArchive(), false, L"holds no client program"},
        {"Launcher.xml held open", "", true, L"Launcher.xml is held open by another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty archive selects the built installer itself, whose payload is intact; only the
        // held-file case uses it.
        const std::wstring installer = c.archive.empty() ? test::setupExe() : installerWith(c.archive);
        ASSERT_FALSE(installer.empty()) << "UpdateResourceW failed";
        const std::vector<std::wstring> workBefore = test::folderFingerprint(m_work.path());
        const std::vector<std::wstring> cacheBefore = test::folderFingerprint(getSetupCacheFolder(install));
        const std::vector<std::wstring> dataBefore = dataFilesButLogs();
        const Registration before = registration(m_footprint);
        // The registration must exist before each case, so an equal registration afterwards shows
        // it survived rather than being absent both times.
        ASSERT_FALSE(before.zorviKey.empty());
        ASSERT_FALSE(before.uninstallEntry.empty());
        test::LogWatch log(L"setupV2.log");
        UniqueFileHandle held;
        if (c.holdLauncher) {
            // With only FILE_SHARE_READ, other openers can read Launcher.xml but can neither write
            // nor delete it while this handle is open.
            held.reset(CreateFileW((install + L"Launcher.xml").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(held);
        }

        const auto result = test::runProgram(installer, L"-silence " + inQuotes(install), 120000);
        // The handle is closed as soon as setup returns, before the folders are fingerprinted and
        // before the next case starts.
        held.reset();
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, -5);
        EXPECT_EQ(test::folderFingerprint(m_work.path()), workBefore) << "the installation is exactly as it was";
        EXPECT_EQ(test::folderFingerprint(getSetupCacheFolder(install)), cacheBefore);
        EXPECT_EQ(dataFilesButLogs(), dataBefore);
        EXPECT_EQ(registration(m_footprint), before);
        const std::wstring text = log.text();
        EXPECT_NE(text.find(c.logLine), std::wstring::npos) << testing::PrintToString(text);
        // No cleanUpFile line may appear, because each refusal must come before setup has written
        // anything that needs cleaning.
        EXPECT_EQ(text.find(L"cleanUpFile"), std::wstring::npos) << "no clean-up ran";
        EXPECT_NE(text.find(L"] Quit application, exit code is -5\r\n"), std::wstring::npos);
    }
}

TEST_F(HostileSetup, PayloadWithoutTheClientRegistersNothingInAFreshFolder)
{
    // Runs once with an archive that lacks the client program and once with an archive that holds
    // no item.
    for (const std::string& archive : {test::testArchive(L"noclient.7z"), test::emptyArchive()}) {
        // Both rounds use the same target; the first must leave no folder behind, so the second
        // also starts from a missing folder.
        const std::wstring target = m_work / L"fresh\\";
        m_installed.push_back(target);
        const Registration before = registration(m_footprint);
        const auto result = test::runProgram(installerWith(archive), L"-silence " + inQuotes(target), 120000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, -5);
        EXPECT_EQ(registration(m_footprint), before) << "no shortcut or uninstall entry points at a missing client";
        // m_work must stay empty: neither the target folder nor any other file may be created
        // there.
        EXPECT_TRUE(test::listFiles(m_work.path()).empty()) << testing::PrintToString(test::listFiles(m_work.path()));
        EXPECT_FALSE(test::folderExists(target)) << "a refused payload leaves no folder behind";
        EXPECT_FALSE(test::folderExists(getSetupCacheFolder(target)));
    }
}

TEST_F(HostileSetup, PathSpellingsInstallIntoTheCanonicalFolder)
{
    const std::wstring work = m_work.path();
    // A sibling whose name is the first part of "x=y": it must stay untouched.
    ASSERT_TRUE(test::makeFile(work + L"x\\keep.txt", "a user's file"));
    // Turns every backslash into a slash; e.g. C:\w\fs\sub becomes C:/w/fs/sub, which setup must
    // turn back into the canonical folder.
    std::wstring slashed = work + L"fs\\sub";
    for (wchar_t& c : slashed)
        if (c == L'\\')
            c = L'/';
    // The default folder that both drive-root spellings resolve to is wrapped in a SavedFolder for
    // the length of the test.
    test::SavedFolder rootDefault(L"C:\\tenvale\\zorvi");
    struct Case {
        const char* name;
        std::wstring argument;
        std::wstring folder;  // where the client must land (canonical, with backslash)
        const wchar_t* archive;
    };
    const Case cases[] = {
        {"\"=\" inside the folder name", inQuotes(work + L"x=y"), work + L"x=y\\", L"client.7z"},
        {"\"=\" joining the option", L"-silence=" + inQuotes(work + L"j=k"), work + L"j=k\\", L"client.7z"},
        {"forward slashes", inQuotes(slashed), work + L"fs\\sub\\", L"client.7z"},
        {"dots and doubled separators", inQuotes(work + L"dd\\.\\sub\\\\"), work + L"dd\\sub\\", L"client.7z"},
        {"the drive root spelt C:\\.", L"C:\\.", L"C:\\tenvale\\zorvi\\", L"client.7z"},
        {"the drive root spelt C:\\\\", L"C:\\\\", L"C:\\tenvale\\zorvi\\", L"client.7z"},
        {"a PPMd payload", inQuotes(work + L"ppmd"), work + L"ppmd\\", L"ppmd.7z"},
    };
    std::string notes;  // as scripts/make-test-archives writes it
    // The 400 numbered lines, each ending in a newline, must match notes.txt byte for byte.
    for (int i = 1; i <= 400; ++i)
        notes += "line " + std::to_string(i) + " of the release notes of the client\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_installed.push_back(c.folder);
        const std::wstring installer = installerWith(test::testArchive(c.archive));
        // An argument already starting with the 9 characters "-silence=" is passed whole; every
        // other case gets "-silence " in front.
        const std::wstring arguments =
            c.argument.compare(0, 9, L"-silence=") == 0 ? c.argument : L"-silence " + c.argument;
        const auto result = test::runProgram(installer, arguments, 120000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
        // The test archives carry a client program whose content is exactly "client" followed by a
        // newline.
        EXPECT_EQ(test::readFile(c.folder + L"Zorvi.exe"), "client\n");
        EXPECT_EQ(test::readFile(c.folder + L"8.7.0.1\\notes.txt"), notes);
        EXPECT_EQ(stringValue(kZorviKey, L"RootPath"), c.folder) << "registered under the canonical folder";
        EXPECT_EQ(stringValue(kUninstallKey, L"UninstallString"),
                  c.folder.find(L' ') == std::wstring::npos ? c.folder + L"Uninstall.exe"
                                                            : inQuotes(c.folder + L"Uninstall.exe"));
    }
    // The sibling x, whose name is the prefix of "x=y", must still hold only keep.txt after all
    // installs.
    EXPECT_EQ(test::listFiles(work + L"x\\"), std::vector<std::wstring>{L"keep.txt"});
    EXPECT_FALSE(test::fileExists(L"C:\\Zorvi.exe"));
    EXPECT_FALSE(test::fileExists(L"C:\\Launcher.xml"));
}

} // namespace
