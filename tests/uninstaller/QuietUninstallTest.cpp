// End to end: the quiet removal that deployment tools start, the result line that ends every run
// and the -log switch, with the built programs.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "Paths.h"
#include "SetupInstance.h"
#include "UninstallFixture.h"
#include "UninstallResult.h"

namespace {

using namespace uninstall_test;

std::wstring inQuotes(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

std::wstring stringValue(const wchar_t* subKey, const wchar_t* name)
{
    wchar_t data[2048] = {};
    DWORD size = sizeof data - sizeof(wchar_t);
    UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS ||
        RegQueryValueExW(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS)
        return {};
    return data;
}

// What is left of the install folder when the quiet uninstaller returns: at most its own file,
// which the copy removes after it ended.
void expectOnlyTheUninstallerLeft(const std::wstring& folder)
{
    const std::vector<std::wstring> left = test::listFiles(folder);
    EXPECT_TRUE(left.empty() || left == std::vector<std::wstring>{L"Uninstall.exe"}) << testing::PrintToString(left);
}

std::wstring resultLine(int code, const wchar_t* meaning)
{
    return L"RESULT code=" + std::to_wstring(code) + L" meaning=" + meaning;
}

TEST(QuietUninstall, QuietUninstallStringRemovesAnInstallationMadeByTheInstaller)
{
    UserStateGuard user;
    test::TempFolder root(L"quiet");
    const std::wstring folder = root / L"Zorvi";
    ASSERT_EQ(installWithTheInstaller(folder), 0);
    const std::vector<std::wstring> shortcuts = existingShortcuts(user);
    ASSERT_GE(shortcuts.size(), 4u);

    // The command as a deployment tool finds it in the uninstall entry.
    const std::wstring command = stringValue(kUninstallKey, L"QuietUninstallString");
    const std::wstring program = folder + L"\\Uninstall.exe";
    ASSERT_EQ(command, inQuotes(program) + L" -quiet");
    LogWatch log;

    const auto removed = test::runProgram(program, L"-quiet", 120000);
    ASSERT_TRUE(removed.finished);
    EXPECT_EQ(removed.exitCode, kUninstallExitRemoved);
    // Everything is gone when the started process returns.
    expectOnlyTheUninstallerLeft(folder + L"\\");
    EXPECT_FALSE(keyExists(kRegistryKey));
    EXPECT_FALSE(keyExists(kUninstallKey));
    for (const std::wstring& shortcut : shortcuts)
        EXPECT_FALSE(test::fileExists(shortcut)) << testing::PrintToString(shortcut);
    // The uninstaller's own file and the folder follow within seconds.
    EXPECT_TRUE(waitUntilGone(folder, 15000));
    EXPECT_TRUE(waitForProcessesBelow(workFolder(), 15000));

    const std::wstring text = log.text();
    EXPECT_NE(text.find(L"] ZorviUninstallControl::uninstall, run model is 4.\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"] ZorviUninstallControl::uninstall, run model is 5.\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"] " + resultLine(0, L"removed") + L"\r\n"), std::wstring::npos);
    EXPECT_EQ(test::lastLogMessage(text), resultLine(0, L"removed")) << testing::PrintToString(text);
    deleteFolderContents(workFolder());
    test::removeTree(getDataFolder() + L"setup\\" + pathDigest(folder));
}

// The client is ended as the delete model ends it; both processes log into the -log file.
TEST(QuietUninstall, RunningClientIsEndedAndBothProcessesLogIntoTheLogFile)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    RunningProgram client(install / L"Zorvi.exe");
    ASSERT_TRUE(client.waitForFile(install / L"Zorvi.exe.lock", 10000));
    test::TempFolder logs(L"qlog");
    const std::wstring logFile = logs / L"部署 日志\\卸载.log";

    const auto result = test::runProgram(install / L"Uninstall.exe", L"-quiet -log " + inQuotes(logFile), 60000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, kUninstallExitRemoved);
    EXPECT_EQ(client.waitExit(5000), 0) << "terminated with 0 (by itself it ends with 7)";
    EXPECT_FALSE(keyExists(kRegistryKey));
    EXPECT_FALSE(runValueExists());
    EXPECT_TRUE(waitUntilGone(install / L"Uninstall.exe", 15000));
    EXPECT_TRUE(waitForProcessesBelow(workFolder(), 15000));
    // The file the running client made for itself is not the installation's: it stays.
    EXPECT_EQ(test::listFiles(install.path()), std::vector<std::wstring>{L"Zorvi.exe.lock"});

    const std::wstring text = test::readUtf16File(logFile);
    EXPECT_NE(text.find(L"] ZorviUninstallControl::uninstall, run model is 4.\r\n"), std::wstring::npos)
        << testing::PrintToString(text);
    EXPECT_NE(text.find(L"] ZorviUninstallControl::uninstall, run model is 5.\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"] ZorviFileCleaner::_deleteRecorded, kept " + install.path() +
                        L"Zorvi.exe.lock, the installation did not put it there.\r\n"),
              std::wstring::npos);
    EXPECT_NE(text.find(L"] ZorviFileCleaner::_killProcesses, Zorvi.exe (process " + std::to_wstring(client.id()) +
                        L") runs from the install folder, it is ended.\r\n"),
              std::wstring::npos)
        << "ending the client is logged";
    EXPECT_EQ(test::lastLogMessage(text), resultLine(0, L"removed"));
    deleteFolderContents(workFolder());
}

TEST(QuietUninstall, FileHeldOpenIsNamedAndGivesItsExitCode)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    const std::wstring held = install / L"res\\skin\\main.png";
    UniqueFileHandle handle(
        CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(handle.valid());
    LogWatch log;

    const auto result = test::runProgram(install / L"Uninstall.exe", L"-quiet", 60000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, kUninstallExitFilesRemained);
    EXPECT_TRUE(waitForProcessesBelow(workFolder(), 15000));
    EXPECT_TRUE(test::fileExists(held));
    EXPECT_FALSE(test::fileExists(install / L"zorvi.dat"));
    EXPECT_TRUE(waitUntilGone(install / L"Uninstall.exe", 15000)) << "the copy still removes the uninstaller";

    const std::wstring text = log.text();
    EXPECT_NE(text.find(L"] delete file " + held + L" fail, last error is "), std::wstring::npos)
        << testing::PrintToString(text);
    EXPECT_NE(text.find(L"] ZorviUninstallControl::_runQuietDelete, " + held + L" remains.\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"] " + resultLine(kUninstallExitFilesRemained, L"files-remained") + L"\r\n"),
              std::wstring::npos);
    EXPECT_EQ(test::lastLogMessage(text), resultLine(kUninstallExitFilesRemained, L"files-remained"));
    handle.reset();
    deleteFolderContents(workFolder());
}

TEST(QuietUninstall, CopyInTheWindowsFolderRefusesAndRemovesNothing)
{
    UserStateGuard user;
    wchar_t windowsBuffer[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windowsBuffer, MAX_PATH);
    const std::wstring windows = windowsBuffer;
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const std::wstring program = windows + L"\\Uninstall-" + id + L".exe";
    const std::wstring canary = windows + L"\\zorvi-canary-" + id + L".txt";
    ASSERT_TRUE(CopyFileW(uninstallExe().c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(test::writeFile(canary, "canary"));
    FixtureInstallation install;
    install.registerWith(user);
    // The switch in any letter case and with "/" is the quiet one: without a window or a copy.
    for (const wchar_t* quiet : {L"-quiet", L"/QUIET"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(quiet)));
        LogWatch log;
        const auto result = test::runProgram(program, quiet, 30000);
        waitForProcessesBelow(workFolder(), 10000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, kUninstallExitRefused);
        EXPECT_TRUE(test::fileExists(canary));
        EXPECT_TRUE(keyExists(kRegistryKey));
        EXPECT_TRUE(keyExists(kUninstallKey));
        for (const std::wstring& shortcut : FixtureInstallation::shortcutFiles(user))
            EXPECT_TRUE(test::fileExists(shortcut)) << testing::PrintToString(shortcut);

        const std::wstring text = log.text();
        EXPECT_NE(text.find(L"] ZorviUninstallControl::_initPath, " + windows +
                            L"\\ is a protected folder, nothing is removed.\r\n"),
                  std::wstring::npos)
            << testing::PrintToString(text);
        EXPECT_EQ(text.find(L"CQuietCopyStarter"), std::wstring::npos) << "no copy is started";
        EXPECT_EQ(test::lastLogMessage(text), resultLine(kUninstallExitRefused, L"refused"));
    }
    DeleteFileW(program.c_str());
    DeleteFileW(canary.c_str());
}

// The uninstaller acts only on a folder that holds an installation, and never while an installer
// runs: each case is refused with nothing touched, neither the real installation's files,
// registration and shortcuts, nor the files beside the uninstaller.
TEST(QuietUninstall, RefusesWhatIsNoInstallationAndWhileAnInstallerRuns)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    test::TempFolder tools(L"tools");
    ASSERT_TRUE(CopyFileW(uninstallExe().c_str(), (tools / L"Uninstall.exe").c_str(), FALSE));
    ASSERT_TRUE(test::makeFile(tools / L"notes.txt", "the user's notes"));
    ASSERT_TRUE(test::makeFile(tools / L"sub\\report.doc", "the user's report"));
    const std::wstring leftCopy = workFolder() + L"{left-by-an-earlier-run}\\uninstall.exe";
    ASSERT_TRUE(test::makeFile(leftCopy, ""));
    ASSERT_TRUE(CopyFileW(uninstallExe().c_str(), leftCopy.c_str(), FALSE));

    struct Case {
        const char* name;
        std::wstring program;
        bool installerRuns;
        int exitCode;
        const wchar_t* meaning;
        std::wstring logLine;
    };
    const Case cases[] = {
        {"a copy in a folder of the user's own", tools / L"Uninstall.exe", false, kUninstallExitRefused, L"refused",
         L"ZorviUninstallControl::uninstall, " + tools.path() + L" holds no installation of the client"},
        {"the copy an earlier uninstallation left below the data folder", leftCopy, false, kUninstallExitRefused,
         L"refused", L"is a protected folder, nothing is removed."},
        {"the installation itself while an installer runs", install / L"Uninstall.exe", true, kUninstallExitBusy,
         L"another-installer-running",
         L"ZorviUninstallControl::uninstall, an installer or another uninstaller is running, nothing is removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::wstring> installBefore = test::folderFingerprint(install.path());
        const std::vector<std::wstring> toolsBefore = test::folderFingerprint(tools.path());
        CSetupInstanceLock installer;
        if (c.installerRuns)
            ASSERT_TRUE(installer.acquire());
        LogWatch log;

        const auto result = test::runProgram(c.program, L"-quiet", 60000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(waitForProcessesBelow(workFolder(), 15000));
        EXPECT_EQ(test::folderFingerprint(install.path()), installBefore);
        EXPECT_EQ(test::folderFingerprint(tools.path()), toolsBefore);
        EXPECT_TRUE(keyExists(kRegistryKey));
        EXPECT_TRUE(keyExists(kUninstallKey));
        EXPECT_TRUE(runValueExists());
        EXPECT_EQ(existingShortcuts(user), FixtureInstallation::shortcutFiles(user));
        const std::wstring text = log.text();
        EXPECT_NE(text.find(c.logLine), std::wstring::npos) << testing::PrintToString(text);
        EXPECT_EQ(test::lastLogMessage(text), resultLine(c.exitCode, c.meaning));
    }
    deleteFolderContents(workFolder());
}

// Installed into a folder that already held the user's files, and then installed again elsewhere:
// the first installation's uninstaller removes what it installed (a read-only file and its own
// read-only program among them) and nothing else. The user's files stay, and so does the second
// installation with its registration and shortcuts; the exit code is the result line's.
TEST(QuietUninstall, RemovesOnlyWhatTheInstallationPutThere)
{
    UserStateGuard user;
    test::TempFolder root(L"two");
    const std::wstring first = root / L"a\\tenvale\\zorvi";
    const std::wstring second = root / L"b\\tenvale\\zorvi";
    ASSERT_TRUE(test::makeFile(first + L"\\oem.txt", "the user's own oem.txt"));
    ASSERT_TRUE(test::makeFile(first + L"\\docs\\mine.txt", "the user's document"));
    const std::vector<std::wstring> usersFiles = test::folderFingerprint(first + L"\\");
    {
        LogWatch setupLog(L"setupV2.log");
        ASSERT_EQ(installWithTheInstaller(first), 0);
        EXPECT_NE(setupLog.text().find(L"holds files but no installation; they are kept"), std::wstring::npos)
            << testing::PrintToString(setupLog.text());
    }
    const std::vector<std::wstring> installed = test::folderFingerprint(first + L"\\");
    for (const std::wstring& file : usersFiles)
        EXPECT_NE(std::find(installed.begin(), installed.end(), file), installed.end())
            << "kept by the installation: " << testing::PrintToString(file);
    ASSERT_TRUE(test::fileExists(first + L"\\ZorviFiles.lst"));
    ASSERT_EQ(installWithTheInstaller(second), 0);
    const std::vector<std::wstring> secondFiles = test::folderFingerprint(second + L"\\");
    const std::vector<std::wstring> shortcuts = existingShortcuts(user);
    ASSERT_GE(shortcuts.size(), 4u);
    const std::wstring uninstaller = first + L"\\Uninstall.exe";
    ASSERT_TRUE(SetFileAttributesW(uninstaller.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW((first + L"\\Zorvi.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    LogWatch log;

    const auto result = test::runProgram(uninstaller, L"-quiet", 120000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, kUninstallExitRemoved);
    EXPECT_TRUE(waitUntilGone(uninstaller, 15000));
    EXPECT_TRUE(waitForProcessesBelow(workFolder(), 15000));
    // Only the user's files are left of the first installation.
    EXPECT_EQ(test::folderFingerprint(first + L"\\"), usersFiles);
    const std::wstring text = log.text();
    EXPECT_NE(text.find(L"] ZorviFileCleaner::_deleteRecorded, kept " + first + L"\\docs\\mine.txt, the installation "
                        L"did not put it there.\r\n"),
              std::wstring::npos)
        << testing::PrintToString(text);
    EXPECT_EQ(test::lastLogMessage(text), resultLine(kUninstallExitRemoved, L"removed"));
    // The second installation is untouched and still registered.
    EXPECT_EQ(test::folderFingerprint(second + L"\\"), secondFiles);
    EXPECT_EQ(stringValue(kUninstallKey, L"InstallLocation"), second + L"\\");
    EXPECT_EQ(stringValue(kRegistryKey, L"RootPath"), second + L"\\");
    EXPECT_EQ(existingShortcuts(user), shortcuts);

    // The second one's uninstaller then removes it whole, and the empty publisher folder with it.
    const auto secondResult = test::runProgram(second + L"\\Uninstall.exe", L"-quiet", 120000);
    ASSERT_TRUE(secondResult.finished);
    EXPECT_EQ(secondResult.exitCode, kUninstallExitRemoved);
    EXPECT_TRUE(waitUntilGone(root / L"b\\tenvale", 15000));
    EXPECT_TRUE(test::folderExists(root / L"b"));
    EXPECT_FALSE(keyExists(kUninstallKey));
    EXPECT_TRUE(existingShortcuts(user).empty());
    EXPECT_TRUE(waitForProcessesBelow(workFolder(), 15000));
    deleteFolderContents(workFolder());
    test::removeTree(getDataFolder() + L"setup\\" + pathDigest(first + L"\\"));
}

// The models that existed before the quiet one keep exit code 0; their result line tells what
// happened. An unusable -log file leaves the log in its place with a line that says so.
TEST(QuietUninstall, ResultLinesOfTheOtherModelsAndAnUnusableLogFile)
{
    UserStateGuard user;
    test::TempFolder logs(L"rlog");
    ASSERT_TRUE(test::writeFile(logs / L"blocked", "a file where a folder should be"));
    struct Case {
        const char* name;
        std::wstring (*arguments)(const std::wstring& folder);
        bool holdFile;
        bool fromInstallFolder;  // else the built program runs from outside
        int exitCode;
        std::vector<std::wstring> resultLines;  // in the order they are written
    };
    const Case cases[] = {
        {"silent delete", [](const std::wstring& f) { return L"-silencedelete -path " + inQuotes(f); }, false, false, 0,
         {resultLine(0, L"removed")}},
        {"silent delete with a file held open", [](const std::wstring& f) { return L"-silencedelete -path " + inQuotes(f); },
         true, false, 0, {resultLine(0, L"files-remained")}},
        {"silence: the first process, then its copy", [](const std::wstring&) { return std::wstring(L"-silence"); },
         false, true, 0, {resultLine(0, L"copy-started"), resultLine(0, L"removed")}},
        {"quiet delete of a folder that does not exist",
         [](const std::wstring& f) { return L"-quietdelete -path " + inQuotes(f + L"\\missing"); }, false, false,
         kUninstallExitRefused, {resultLine(kUninstallExitRefused, L"refused")}},
        {"quiet delete in upper case with slashes",
         [](const std::wstring& f) { return L"/QUIETDELETE /Path=" + inQuotes(f + L"\\missing"); }, false, false,
         kUninstallExitRefused, {resultLine(kUninstallExitRefused, L"refused")}},
    };
    for (const Case& c : cases) {
        for (const bool usableLog : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (usableLog ? ", own log" : ", unusable log"));
            FixtureInstallation install;
            const std::wstring logFile = usableLog ? logs / L"logs\\uninstall.log" : logs / L"blocked\\uninstall.log";
            DeleteFileW(logFile.c_str());
            UniqueFileHandle held;
            if (c.holdFile)
                held.reset(CreateFileW((install / L"zorvi.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            LogWatch defaultLog;

            const auto result = test::runProgram(c.fromInstallFolder ? install / L"Uninstall.exe" : uninstallExe(),
                                                 c.arguments(install.folder()) + L" -log " + inQuotes(logFile), 30000);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, c.exitCode);
            waitForProcessesBelow(workFolder(), 15000);
            const std::wstring text = usableLog ? test::readUtf16File(logFile) : defaultLog.text();
            size_t at = 0;
            for (const std::wstring& line : c.resultLines) {
                at = text.find(L"] " + line + L"\r\n", at);
                EXPECT_NE(at, std::wstring::npos) << testing::PrintToString(line) << testing::PrintToString(text);
            }
            EXPECT_EQ(test::lastLogMessage(text), c.resultLines.back());
            if (!usableLog) {
                EXPECT_FALSE(test::fileExists(logFile));
                EXPECT_NE(text.find(L"] CSetupLog::useFile, the log file " + inQuotes(logFile) +
                                    L" given with -log cannot be used ("),
                          std::wstring::npos);
            }
            held.reset();
            deleteFolderContents(workFolder());
        }
    }
}

// The copy cannot be made (a file stands where the work folder should be): the quiet uninstaller
// says so in its exit code and nothing is removed.
TEST(QuietUninstall, CopyThatCannotBeMadeGivesItsExitCode)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    deleteFolderContents(workFolder());
    std::wstring work = workFolder();
    work.pop_back();
    const bool removedWork = RemoveDirectoryW(work.c_str());
    const DWORD error = GetLastError();
    ASSERT_TRUE(removedWork || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) << error;
    ASSERT_TRUE(test::makeFile(work, "a file where the work folder should be")) << GetLastError();
    const std::vector<std::wstring> before = test::folderFingerprint(install.path());
    LogWatch log;

    const auto result = test::runProgram(install / L"Uninstall.exe", L"-quiet", 30000);
    DeleteFileW(work.c_str());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, kUninstallExitCopyFailed);
    EXPECT_EQ(test::folderFingerprint(install.path()), before);
    EXPECT_TRUE(keyExists(kUninstallKey));
    EXPECT_EQ(test::lastLogMessage(log.text()), resultLine(kUninstallExitCopyFailed, L"copy-failed"))
        << testing::PrintToString(log.text());
}

} // namespace
