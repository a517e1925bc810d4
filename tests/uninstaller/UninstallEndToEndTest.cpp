// End to end: the built Uninstall.exe removing an installation laid out as the installer leaves it,
// with the test stub standing in for the client's programs.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwctype>

#include <gtest/gtest.h>

#include "ClientVersion.h"
#include "InstallRecord.h"
#include "Paths.h"
#include "StubPrograms.h"
#include "UninstallFixture.h"
#include "UninstallWindowDriver.h"

namespace {

using namespace uninstall_test;

// argv as the C runtime splits a command line.
std::vector<std::wstring> argumentsOf(const std::wstring& commandLine)
{
    // Splits a command line the way a program's argv is built. When the split fails, the pointer
    // is null, the loop does not run, and the result is empty.
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> result;
    for (int i = 0; arguments && i < count; ++i)
        result.push_back(arguments[i]);
    LocalFree(arguments);
    return result;
}

// Accepts only the 38-character braced form with hyphens at positions 9, 14, 19 and 24, which
// gives groups of 8-4-4-4-12 hex digits. Lowercase a to f is rejected, so a name written in
// lowercase does not count as a GUID here.
bool isBracedGuid(const std::wstring& name)
{
    if (name.size() != 38 || name.front() != L'{' || name.back() != L'}')
        return false;
    for (size_t i = 1; i < 37; ++i) {
        const wchar_t c = name[i];
        const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
        if (hyphen ? c != L'-' : !(iswdigit(c) || (c >= L'A' && c <= L'F')))
            return false;
    }
    return true;
}

using test::quoted;

// Drops the last character of the bin folder, which ends in a separator because file names are
// appended to it directly. The tools' recorded working folder is compared in this form.
std::wstring binFolderWithoutBackslash()
{
    const std::wstring bin = test::binFolder();
    return bin.substr(0, bin.size() - 1);
}

// A -silence run is expected to hand over to a copy of the uninstaller that runs -silencedelete.
// Only files go, so the registry entries and shortcuts must still be there afterwards.
TEST(UninstallEndToEnd, SilenceRestartsFromAGuidFolderAndLeavesRegistryAndShortcuts)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    // A copy left by an earlier uninstallation: emptied away before the new copy is made.
    const std::wstring stale = workFolder() + L"{00000000-0000-0000-0000-000000000000}\\";
    // The stale copy sits where new copies are made. The later check that the work folder has no
    // subfolders shows that this one was removed as well.
    SHCreateDirectory(nullptr, stale.c_str());
    ASSERT_TRUE(test::writeFile(stale + L"uninstall.exe", "old"));
    LogWatch log;

    // This is the installation's own uninstaller, so the install folder can only vanish afterwards
    // if the copy it started did the work.
    const auto result = test::runProgram(install / L"Uninstall.exe", L"-silence", 30000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(waitUntilGone(install.folder(), 30000)) << "the copy empties and removes the install folder";
    // The copy must have ended before its log is read and its folder is checked.
    ASSERT_TRUE(waitForProcessesBelow(workFolder(), 30000));

    // The copy ran from a GUID folder of its own, which goes within seconds of its end; the stale
    // copy went before it was made.
    const std::wstring text = log.text();
    // The log names the copy's folder right after the work-folder prefix. The name is cut at the
    // next space, so "<work>{…} more" yields "{…}".
    const std::wstring removal = L"] ZorviUninstallCore::scheduleOwnFolderRemoval, " + workFolder();
    const size_t at = text.find(removal);
    ASSERT_NE(at, std::wstring::npos) << testing::PrintToString(text);
    const size_t nameStart = at + removal.size();
    const std::wstring copy = text.substr(nameStart, text.find(L' ', nameStart) - nameStart);
    EXPECT_TRUE(isBracedGuid(copy)) << testing::PrintToString(copy);
    EXPECT_TRUE(waitUntilGone(workFolder() + copy, 15000)) << "the copy's folder stays";
    EXPECT_TRUE(subfolders(workFolder()).empty()) << testing::PrintToString(subfolders(workFolder()));

    // Model 1 is logged by the first process and model 3 by the copy. The para line shows that the
    // copy received -silencedelete with the quoted install folder.
    EXPECT_NE(text.find(L"] ZorviUninstallControl::uninstall, run model is 1.\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"] para is -silencedelete -path " + quoted(install.folder()) + L"\r\n"), std::wstring::npos)
        << testing::PrintToString(text);
    EXPECT_NE(text.find(L"] ZorviUninstallControl::uninstall, run model is 3.\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"] End delete files.\r\n"), std::wstring::npos);

    EXPECT_TRUE(keyExists(kRegistryKey));
    EXPECT_TRUE(keyExists(kUninstallKey));
    EXPECT_TRUE(runValueExists());
    for (const std::wstring& shortcut : FixtureInstallation::shortcutFiles(user))
        EXPECT_TRUE(test::fileExists(shortcut)) << testing::PrintToString(shortcut);

    // Clears the work folder so that later tests find it without subfolders.
    deleteFolderContents(workFolder());
}

TEST(UninstallEndToEnd, DeleteRemovesFilesRegistryEntriesAndShortcuts)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    for (const std::wstring& shortcut : FixtureInstallation::shortcutFiles(user))
        ASSERT_TRUE(test::fileExists(shortcut)) << testing::PrintToString(shortcut);
    // Another product of the same maker keeps the programs subfolder alive.
    const std::wstring foreign = user.programs() + L"\\Tenvale\\Other product.lnk";
    // This link was not made by the installation. It must survive, and with it the programs
    // subfolder that holds it.
    ASSERT_TRUE(test::writeFile(foreign, "link"));
    LogWatch log;

    const auto result = runAnswering(uninstallExe(), L"-delete -path " + quoted(install.folder()), 60000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);

    EXPECT_FALSE(test::folderExists(install.folder()));
    EXPECT_FALSE(runValueExists());
    EXPECT_FALSE(keyExists(kRegistryKey));
    EXPECT_FALSE(keyExists(kUninstallKey));
    // Only the product's own key goes; the parent key stays.
    EXPECT_TRUE(keyExists(L"Software\\tenvale"));
    for (const std::wstring& shortcut : FixtureInstallation::shortcutFiles(user))
        EXPECT_FALSE(test::fileExists(shortcut)) << testing::PrintToString(shortcut);
    EXPECT_TRUE(test::fileExists(foreign));

    // The tools ran from the version folder with the uninstaller's folder as working folder, their
    // quoted path first on the command line.
    const std::vector<std::wstring> records = user.records();
    // The tools run from the version folder inside the installation, not from the uninstaller's
    // folder.
    const std::wstring tools = install.path() + kClientVersionFolder + L"\\";
    const std::vector<std::wstring> expected = {
        L"installstat.exe\t\"" + tools + L"installstat.exe\" \"|" + std::wstring(kClientVersionFolder) + L"|1|u|\"\t" +
            binFolderWithoutBackslash(),
        L"zorvirun.exe\t\"" + tools + L"zorvirun.exe\" -unreg\t" + binFolderWithoutBackslash(),
    };
    EXPECT_EQ(records, expected);

    const std::wstring text = log.text();
    // Model 2 is the -delete model with windows, answered by runAnswering.
    EXPECT_NE(text.find(L"] ZorviUninstallControl::uninstall, run model is 2.\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"] delete file " + install.path() + L"zorvi.dat success\r\n"), std::wstring::npos)
        << testing::PrintToString(text);
    EXPECT_NE(text.find(L"] delete file " + install.path() + L"Uninstall.exe success\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"] ZorviFileCleaner::_startZorviRun, path is " + install.path() + kClientVersionFolder +
                        L"\\zorvirun.exe, parameter is -unreg\r\n"),
              std::wstring::npos);
}

// The product number comes from ProductInfo.txt in the setup cache. A missing file, a first line
// without "=", or a value of 0 all give 1, while "= 42" with a leading space gives 42 even with a
// second line present.
TEST(UninstallEndToEnd, InstallstatGetsTheProductNumber)
{
    struct Case {
        const char* name;
        bool file;
        std::string firstLine;
        const wchar_t* number;
    };
    const Case cases[] = {
        {"no file", false, "", L"1"},
        {"no equals sign", true, "product 42\r\n", L"1"},
        {"zero", true, "product=0\r\n", L"1"},
        {"forty-two", true, "product= 42\r\nother=7\r\n", L"42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own guard and fixture, so the record file holds exactly this run's two
        // tool lines.
        UserStateGuard user;
        FixtureInstallation install;
        const std::wstring cache = getSetupCacheFolder(install.path());
        if (c.file) {
            // The file begins with the UTF-8 byte order mark, so the number is read past it.
            ASSERT_TRUE(test::makeFile(cache + L"ProductInfo.txt", "\xEF\xBB\xBF" + c.firstLine));
        }
        const auto result = test::runProgram(uninstallExe(), L"-silencedelete -path " + quoted(install.folder()), 30000);
        // The cache is removed right after the run, before any ASSERT can end the row early.
        test::removeTree(cache);
        ASSERT_TRUE(result.finished);
        const std::vector<std::wstring> records = user.records();
        // installstat.exe and zorvirun.exe each add one line; only the first line carries the
        // product number.
        ASSERT_EQ(records.size(), 2u) << testing::PrintToString(records);
        EXPECT_EQ(records[0], L"installstat.exe\t\"" + install.path() + kClientVersionFolder + L"\\installstat.exe\" \"|" +
                                  std::wstring(kClientVersionFolder) + L"|" + c.number + L"|u|\"\t" +
                                  binFolderWithoutBackslash());
    }
}

TEST(UninstallEndToEnd, ClientOfTheInstallFolderIsTerminatedFirstAndVersionFolderProgramsAreLeft)
{
    UserStateGuard user;
    FixtureInstallation install;
    // The stub runs as the client from the install folder. Its lock file appearing shows it has
    // started and is holding Zorvi.exe open.
    RunningProgram client(install / L"Zorvi.exe");
    ASSERT_TRUE(client.waitForFile(install / L"Zorvi.exe.lock", 10000));
    const std::wstring version = install / kClientVersionFolder + L"\\";
    // A second stub runs from the version folder and is expected to survive the uninstall.
    ASSERT_TRUE(CopyFileW(stubExe().c_str(), (version + L"helper.exe").c_str(), FALSE));
    RunningProgram helper(version + L"helper.exe");
    ASSERT_TRUE(helper.waitForFile(version + L"helper.exe.lock", 10000));
    LogWatch log;

    const auto result = test::runProgram(uninstallExe(), L"-silencedelete -path " + quoted(install.folder()), 30000);
    ASSERT_TRUE(result.finished);
    // Exit code 0, rather than the stub's own 7, shows the uninstaller terminated it.
    EXPECT_EQ(client.waitExit(5000), 0) << "terminated with 0 (by itself it ends with 7)";
    const std::wstring text = log.text();
    // The client program is held until the client ends, so its deletion shows the termination came
    // first. The lock file the client made for itself is not the installation's: it stays.
    EXPECT_NE(text.find(L"] delete file " + install.path() + L"Zorvi.exe success\r\n"), std::wstring::npos)
        << testing::PrintToString(text);
    EXPECT_FALSE(test::fileExists(install / L"Zorvi.exe"));
    EXPECT_NE(text.find(L"] ZorviFileCleaner::_deleteRecorded, kept " + install.path() +
                        L"Zorvi.exe.lock, the installation did not put it there.\r\n"),
              std::wstring::npos);

    // The version folder is the client's: everything in it goes, but for what a program that runs
    // from there holds.
    EXPECT_TRUE(helper.running());
    EXPECT_TRUE(test::fileExists(version + L"helper.exe.lock"));
    // The helper still holds its lock file, so that deletion fails. The version folder therefore
    // stays, and so does the install folder, which is why RemoveDirectory fails.
    EXPECT_NE(text.find(L"] delete file " + version + L"helper.exe.lock fail, last error is "),
              std::wstring::npos);
    EXPECT_TRUE(test::folderExists(install.folder()));
    EXPECT_NE(text.find(L"] RemoveDirectory " + install.path() + L" fail, last error is "), std::wstring::npos);
}

// Read-only files of the installation go like the others; a file the installation did not put
// there stays, and the folder with it; the finish is reported all the same.
TEST(UninstallEndToEnd, ReadOnlyFilesGoTheUsersFileStaysAndTheFinishIsReported)
{
    UserStateGuard user;
    FixtureInstallation install;
    install.registerWith(user);
    const std::wstring readOnly = install / L"zorvi.dat";
    // A read-only attribute must not stop the deletion of a recorded file.
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::wstring usersFile = install / L"res\\settings.ini";
    ASSERT_TRUE(test::writeFile(usersFile, "[zorvi]"));
    LogWatch log;

    const auto result = runAnswering(uninstallExe(), L"-delete -path " + quoted(install.folder()), 60000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(test::fileExists(readOnly));
    EXPECT_EQ(test::readFile(usersFile), "[zorvi]");
    // The user's file is the only one left in the installation.
    EXPECT_EQ(test::listFiles(install.path()), std::vector<std::wstring>{L"res\\settings.ini"});
    const std::wstring text = log.text();
    EXPECT_NE(text.find(L"] ZorviFileCleaner::_deleteRecorded, kept " + usersFile +
                        L", the installation did not put it there.\r\n"),
              std::wstring::npos)
        << testing::PrintToString(text);
    // The result is still "removed", because the remaining file is not one the installation
    // recorded.
    EXPECT_EQ(test::lastLogMessage(text), L"RESULT code=0 meaning=removed");
    // The finish report removes the registry entries and shortcuts.
    EXPECT_FALSE(keyExists(kRegistryKey));
    EXPECT_FALSE(test::fileExists(user.desktop() + L"\\Zorvi语音.lnk"));
}

// The install folder's own uninstaller runs -silencedelete directly. It must not terminate itself
// as a program of that folder: the final log line and the deleted file show that it ran to the
// end.
TEST(UninstallEndToEnd, DeleteStartedFromTheInstallFolderDoesNotTerminateItself)
{
    UserStateGuard user;
    FixtureInstallation install;
    LogWatch log;
    const auto result =
        test::runProgram(install / L"Uninstall.exe", L"-silencedelete -path " + quoted(install.folder()), 30000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(log.text().find(L"] End delete files.\r\n"), std::wstring::npos) << testing::PrintToString(log.text());
    EXPECT_FALSE(test::fileExists(install / L"zorvi.dat"));
}

} // namespace

namespace {

using namespace uninstall_test;

// The installer's silent run lays out the installation; the uninstaller removes all of it, and
// the client's tools that the installer placed in its version folder unregister the client.
TEST(UninstallEndToEnd, InstallationMadeByTheInstallerIsRemoved)
{
    UserStateGuard user;
    test::TempFolder root(L"real");
    const std::wstring folder = root / L"Zorvi";
    // The real installer lays out the installation silently in a temporary root.
    ASSERT_EQ(installWithTheInstaller(folder), 0);
    ASSERT_TRUE(test::fileExists(folder + L"\\Uninstall.exe"));
    ASSERT_TRUE(keyExists(kRegistryKey));
    ASSERT_TRUE(keyExists(kUninstallKey));
    const std::vector<std::wstring> created = existingShortcuts(user);
    ASSERT_GE(created.size(), 4u) << "the installer's shortcuts land in the redirected user folders";
    // The sample client's tools are stand-ins that record how they were started.
    const std::wstring version = std::wstring(kClientVersionFolder);
    const std::wstring tools = folder + L"\\" + version + L"\\";
    // The start records are checked only when both installed tools are byte-for-byte the stub.
    // Otherwise only the removal is checked.
    bool standIns = true;
    for (const wchar_t* tool : {L"installstat.exe", L"zorvirun.exe"}) {
        const std::string installed = test::readFile(tools + tool);
        ASSERT_FALSE(installed.empty()) << "the installer places the client's tools in " << testing::PrintToString(tools);
        standIns = standIns && installed == test::readFile(test::stubFolder() + tool);
    }

    // The stub tools write their start lines to this file under the temporary root.
    test::StubRecord record(root / L"uninstall-tools.txt");
    const auto removed = runAnswering(uninstallExe(), L"-delete -path " + quoted(folder), 60000);
    ASSERT_TRUE(removed.finished);
    EXPECT_EQ(removed.exitCode, 0);
    if (standIns) {
        // As a program reads them: argv[0] is the tool, argv[1] its parameter.
        std::vector<std::vector<std::wstring>> started;
        for (const test::StubLine& line : record.lines())
            if (line.kind == L"start")
                started.push_back(argumentsOf(line.commandLine));
        const std::vector<std::vector<std::wstring>> expected = {
            {tools + L"installstat.exe", L"|" + version + L"|1|u|"},
            {tools + L"zorvirun.exe", L"-unreg"},
        };
        EXPECT_EQ(started, expected) << "the uninstaller runs the tools of the folder the installer made";
    }
    EXPECT_FALSE(test::folderExists(folder));
    EXPECT_FALSE(keyExists(kRegistryKey));
    EXPECT_FALSE(keyExists(kUninstallKey));
    EXPECT_TRUE(keyExists(L"Software\\tenvale"));
    for (const std::wstring& shortcut : created)
        EXPECT_FALSE(test::fileExists(shortcut)) << testing::PrintToString(shortcut);
    // Removes the setup data kept under the digest of the installation folder, so no state is left
    // behind for later runs.
    test::removeTree(getDataFolder() + L"setup\\" + pathDigest(folder));
}

} // namespace

namespace {

using namespace uninstall_test;

// Strips a trailing backslash but leaves a root intact. For example, "C:\Temp\" becomes "C:\Temp",
// while "C:\" (3 characters) stays as it is.
std::wstring withoutBackslash(const std::wstring& folder)
{
    return folder.size() > 3 && folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder;
}

// Odd command lines and odd places to run from: each row states the files that must stay and those
// that must go, the registry entries (which no silent model touches) and the log line.
TEST(UninstallEndToEnd, HostileCommandLinesAsTable)
{
    UserStateGuard user;
    test::TempFolder work(L"hostile");
    wchar_t windowsBuffer[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(windowsBuffer, MAX_PATH);
    const std::wstring windows = windowsBuffer;
    wchar_t tempBuffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, tempBuffer);
    const std::wstring temp = withoutBackslash(tempBuffer);
    const std::wstring downloads = test::knownFolderPath(FOLDERID_Downloads);
    ASSERT_FALSE(downloads.empty());
    // The process id in the canary name keeps it from matching a file that already exists in a
    // system folder.
    const std::wstring canary = L"zorvi-canary-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    const std::wstring refused = L" is a protected folder, nothing is removed.\r\n";
    struct Case {
        const char* name;
        std::wstring runFrom;    // folder a copy of the uninstaller runs from; empty: the built one
        std::wstring arguments;
        std::vector<std::wstring> kept, removed;
        std::wstring logLine;
    };
    // These folder names contain "=". If the value were cut at "=", the target would be work\x or
    // work\j, whose canaries must stay.
    const std::wstring xy = work / L"x=y";
    const std::wstring jk = work / L"j=k";
    const Case cases[] = {
        {"\"=\" inside the -path value", L"", L"-silencedelete -path " + quoted(xy),
         {work / L"x\\" + canary}, {xy + L"\\" + canary}, L"run model is 3."},
        {"\"=\" joining -path to its value", L"", L"-silencedelete -path=" + jk,
         {work / L"j\\" + canary}, {jk + L"\\" + canary}, L"run model is 3."},
        {"the fonts folder", L"", L"-silencedelete -path " + quoted(windows + L"\\Fonts"),
         {windows + L"\\Fonts\\" + canary}, {}, refused},
        {"the drivers folder", L"", L"-silencedelete -path " + quoted(windows + L"\\system32\\drivers"),
         {windows + L"\\system32\\drivers\\" + canary, windows + L"\\system32\\drivers\\etc\\hosts"}, {}, refused},
        {"the Windows folder with -delete and \"=\"", L"", L"-delete -path=" + quoted(windows),
         {windows + L"\\" + canary}, {}, refused},
        {"the drive root spelt C:\\.", L"", L"-silencedelete -path C:\\.", {L"C:\\" + canary}, {}, refused},
        {"the drive root spelt C:\\\\", L"", L"-silencedelete -path C:\\\\", {L"C:\\" + canary}, {}, refused},
        {"the drive root spelt C:/", L"", L"-silencedelete -path C:/", {L"C:\\" + canary}, {}, refused},
        {"the temporary folder", L"", L"-silencedelete -path " + quoted(temp), {temp + L"\\" + canary}, {}, refused},
        {"a copy in Downloads run with -silence", downloads, L"-silence", {downloads + L"\\" + canary}, {},
         L"_initPath, " + downloads + L"\\" + refused},
        {"a copy in the temporary folder run with -silence", temp, L"-silence", {temp + L"\\" + canary}, {},
         L"_initPath, " + temp + L"\\" + refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file counts as a canary only if it ends in the canary name after at least one more
        // character. Only canaries are created and later deleted, so the hosts file is checked but
        // never touched.
        const auto isCanary = [&canary](const std::wstring& file) {
            return file.size() > canary.size() && file.compare(file.size() - canary.size(), canary.size(), canary) == 0;
        };
        for (const std::wstring& file : c.kept) {
            if (isCanary(file)) {
                ASSERT_TRUE(test::makeFile(file, "canary"));
            }
        }
        for (const std::wstring& file : c.removed) {
            // An install record in the file's own folder names the file, so the uninstaller treats
            // it as the installation's and must delete it.
            ASSERT_TRUE(test::makeFile(file, "installed"));
            const size_t slash = file.find_last_of(L'\\');
            ASSERT_TRUE(writeInstallRecord(file.substr(0, slash), {file.substr(slash + 1)}));
        }
        std::wstring program = uninstallExe();
        if (!c.runFrom.empty()) {
            // A copy placed in Downloads or the temporary folder tests the refusal based on where
            // the uninstaller itself runs, not on -path.
            program = c.runFrom + L"\\Uninstall.exe";
            ASSERT_TRUE(CopyFileW(uninstallExe().c_str(), program.c_str(), FALSE));
        }
        const bool hadKey = keyExists(kRegistryKey);
        const bool hadRun = runValueExists();
        LogWatch log;

        const auto result = test::runProgram(program, c.arguments, 30000);
        ASSERT_TRUE(result.finished) << (result.started ? "still running after 30 s"
                                                        : "not started, error " + std::to_string(result.startError));
        // A self-copy, had one been started, would do its work after the first process ended.
        waitForProcessesBelow(workFolder(), 10000);
        if (!c.runFrom.empty())
            DeleteFileW(program.c_str());
        EXPECT_EQ(result.exitCode, 0);
        for (const std::wstring& file : c.kept)
            EXPECT_TRUE(test::fileExists(file)) << testing::PrintToString(file);
        for (const std::wstring& file : c.removed)
            EXPECT_FALSE(test::fileExists(file)) << testing::PrintToString(file);
        // No silent model may touch the registry, whichever folder it acts on.
        EXPECT_EQ(keyExists(kRegistryKey), hadKey);
        EXPECT_EQ(runValueExists(), hadRun);
        const std::wstring text = log.text();
        EXPECT_NE(text.find(c.logLine), std::wstring::npos) << testing::PrintToString(text);
        if (c.logLine == refused) {
            // For refused rows the cleaner must never have begun.
            EXPECT_EQ(text.find(L"ZorviFileCleaner::execute begin."), std::wstring::npos);
        }
        for (const std::wstring& file : c.kept) {
            // Only canaries were created by this test, so only they are deleted.
            if (isCanary(file))
                DeleteFileW(file.c_str());
        }
    }
    // Any copies or folders left under the work folder are cleared for later tests.
    deleteFolderContents(workFolder());
}

} // namespace
