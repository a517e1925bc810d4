// End to end: the quiet removal that deployment tools start, the result line that ends every run
// and the -log switch, with the built programs.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "Paths.h"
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
    expectOnlyTheUninstallerLeft(install.path());
    EXPECT_FALSE(keyExists(kRegistryKey));
    EXPECT_FALSE(runValueExists());
    EXPECT_TRUE(waitUntilGone(install.folder(), 15000));
    EXPECT_TRUE(waitForProcessesBelow(workFolder(), 15000));

    const std::wstring text = test::readUtf16File(logFile);
    EXPECT_NE(text.find(L"] ZorviUninstallControl::uninstall, run model is 4.\r\n"), std::wstring::npos)
        << testing::PrintToString(text);
    EXPECT_NE(text.find(L"] ZorviUninstallControl::uninstall, run model is 5.\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"] delete file " + install.path() + L"Zorvi.exe.lock success\r\n"), std::wstring::npos);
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
