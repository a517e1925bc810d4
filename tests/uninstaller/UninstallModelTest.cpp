// The run model chosen from the command line, and the folders the uninstaller refuses to empty.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "InstallRecord.h"
#include "Paths.h"
#include "ProtectedFolders.h"
#include "UninstallFixture.h"
#include "UninstallWindowDriver.h"

namespace {

using namespace uninstall_test;

using test::quoted;

// Each case runs Uninstall.exe from a fresh fixture installation, with arguments built around an
// existing target folder that holds a canary file and an install record. The log must name the
// expected run model, and the model decides what vanishes: 2 and 3 remove the target, while 1 and
// 4 remove the program's own folder.
TEST(UninstallModel, CommandLinesAsTable)
{
    UserStateGuard user;
    struct Case {
        const wchar_t* name;
        // A plain function pointer, so every case is a captureless lambda; it receives the target
        // folder without its final backslash.
        std::wstring (*arguments)(const std::wstring& target);  // target: an existing folder
        // The number the log line "run model is N." must show; 0 for a missing, empty or
        // nonexistent path, for -path alone and for no switch at all.
        int model;
    };
    const Case cases[] = {
        {L"silence", [](const std::wstring&) { return std::wstring(L"-silence"); }, 1},
        {L"quiet beats silence", [](const std::wstring&) { return std::wstring(L"-silence -quiet"); }, 4},
        {L"silence beats delete",
         [](const std::wstring& t) { return L"-delete -path " + quoted(t) + L" -silence"; }, 1},
        {L"delete", [](const std::wstring& t) { return L"-delete -path " + quoted(t); }, 2},
        {L"path= form", [](const std::wstring& t) { return L"-delete -path=" + t; }, 2},
        {L"silencedelete", [](const std::wstring& t) { return L"-silencedelete -path " + quoted(t); }, 3},
        {L"path missing", [](const std::wstring&) { return std::wstring(L"-delete -path"); }, 0},
        {L"path empty", [](const std::wstring&) { return std::wstring(L"-silencedelete -path \"\""); }, 0},
        {L"path does not exist", [](const std::wstring& t) { return L"-delete -path " + quoted(t + L"\\missing"); }, 0},
        {L"switches in any letter case and with a slash",
         [](const std::wstring& t) { return L"/DELETE -Path " + quoted(t); }, 2},
        {L"path alone", [](const std::wstring& t) { return L"-path " + quoted(t); }, 0},
        {L"no switch", [](const std::wstring&) { return std::wstring(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        // The program runs from an install folder of its own, which models 1 to 3 may remove.
        FixtureInstallation install;
        test::TempFolder target(L"target");
        ASSERT_TRUE(test::writeFile(target / L"canary.txt", "canary"));
        const std::wstring targetFolder = target.path().substr(0, target.path().size() - 1);
        // The record lists canary.txt, so the canary is the file that a removing model deletes.
        ASSERT_TRUE(writeInstallRecord(targetFolder, {L"canary.txt"}));
        // Watches the uninstaller's log, unistV2.log, from before the run.
        LogWatch log;

        // Models 0 and 2 show a window: the prompt is cancelled, the progress window confirmed.
        const auto result = runAnswering(install / L"Uninstall.exe", c.arguments(targetFolder), 60000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
        // Models 1 and 4 remove the install folder through a copy. The test waits for that folder
        // to go, then for every process below the work folder to exit, then empties the work
        // folder so the next case starts without leftovers.
        const bool ownFolderRemoved = c.model == 1 || c.model == 4;
        if (ownFolderRemoved) {
            EXPECT_TRUE(waitUntilGone(install.folder(), 30000)) << "the copy removes the program's own folder";
            EXPECT_TRUE(waitForProcessesBelow(workFolder(), 30000));
            deleteFolderContents(workFolder());
        }
        // Dropped in every case, whatever the model, since the cleaner may leave one for the
        // target.
        test::removeTree(getSetupCacheFolder(targetFolder));
        const std::wstring text = log.text();
        // For the "delete" case this is "] ZorviUninstallControl::uninstall, run model is 2.\r\n".
        EXPECT_NE(text.find(L"] ZorviUninstallControl::uninstall, run model is " + std::to_wstring(c.model) +
                            L".\r\n"),
                  std::wstring::npos)
            << testing::PrintToString(text);
        const bool targetRemoved = c.model == 2 || c.model == 3;
        // For "silence beats delete" (model 1) the canary stays while the install folder goes.
        EXPECT_EQ(test::fileExists(target / L"canary.txt"), !targetRemoved);
        EXPECT_EQ(test::folderExists(install.folder()), !ownFolderRemoved);
    }
}

// Each case puts a canary into a protected folder and aims delete arguments at it. The run must
// end with 0, leave the canary, log the refusal and never begin the file cleaner.
TEST(UninstallModel, ProtectedFoldersAreRefused)
{
    UserStateGuard user;
    // A folder that holds the user's documents folder.
    test::TempFolder holder(L"holder");
    // The holder now contains the user's documents folder, which makes the holder itself
    // protected.
    user.setDocuments(holder.path() + L"Documents");
    wchar_t windows[MAX_PATH] = {};
    wchar_t profile[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, windows, CSIDL_WINDOWS, FALSE));
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, profile, CSIDL_PROFILE, FALSE));
    // The process id gives each test process its own canary name.
    const std::wstring canaryName = L"zorvi-canary-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    struct Case {
        std::wstring folder;
        std::wstring arguments;
    };
    const std::wstring holderFolder = holder.path().substr(0, holder.path().size() - 1);
    const Case cases[] = {
        {L"C:\\", L"-delete -path \"C:\\\""},
        {L"C:\\", L"-silencedelete -path C:"},
        {windows, L"-delete -path " + quoted(windows)},
        {profile, L"-silencedelete -path " + quoted(profile)},
        {holderFolder, L"-delete -path " + quoted(holderFolder)},
        {holderFolder, L"-silencedelete -path " + quoted(holderFolder + L"\\Documents\\..\\")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Never run the program on a folder that the check itself would let through.
        ASSERT_TRUE(isProtectedFolder(c.folder));
        // A backslash is appended only when missing, so "C:\" gives "C:\zorvi-canary-<pid>.txt".
        std::wstring canary = c.folder;
        if (canary.back() != L'\\')
            canary += L'\\';
        canary += canaryName;
        ASSERT_TRUE(test::writeFile(canary, "canary"));
        LogWatch log;
        const auto result = test::runProgram(uninstallExe(), c.arguments, 30000);
        // Survival is read first and the canary deleted before any assertion, so a failed ASSERT
        // does not leave it in a system folder.
        const bool survived = test::fileExists(canary);
        DeleteFileW(canary.c_str());
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(survived);
        EXPECT_NE(log.text().find(L" is a protected folder, nothing is removed.\r\n"), std::wstring::npos)
            << testing::PrintToString(log.text());
        // The cleaner's begin line never appearing shows the refusal comes before any cleaning.
        EXPECT_EQ(log.text().find(L"ZorviFileCleaner::execute begin."), std::wstring::npos);
    }
    EXPECT_TRUE(test::folderExists(holder.path() + L"Documents"));
}

// A copy of the uninstaller placed inside a protected folder, run with -silence and with no
// arguments, must refuse its own folder in _initPath, start no copy and leave the canary.
TEST(UninstallModel, ProgramInAProtectedFolderDoesNotRestart)
{
    UserStateGuard user;
    test::TempFolder holder(L"holder");
    user.setDocuments(holder.path() + L"Documents");
    ASSERT_TRUE(isProtectedFolder(holder.path()));
    ASSERT_TRUE(CopyFileW(uninstallExe().c_str(), (holder / L"Uninstall.exe").c_str(), FALSE));
    ASSERT_TRUE(test::writeFile(holder / L"canary.txt", "canary"));
    for (const wchar_t* arguments : {L"-silence", L""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        LogWatch log;
        const auto result = test::runProgram(holder / L"Uninstall.exe", arguments, 30000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
        // The logged folder is holder.path() exactly, final backslash included.
        EXPECT_NE(log.text().find(L"] ZorviUninstallControl::_initPath, " + holder.path() +
                                  L" is a protected folder, nothing is removed.\r\n"),
                  std::wstring::npos)
            << testing::PrintToString(log.text());
        EXPECT_EQ(log.text().find(L"] para is "), std::wstring::npos) << "no copy is started";
        EXPECT_TRUE(test::fileExists(holder / L"canary.txt"));
    }
}

} // namespace
