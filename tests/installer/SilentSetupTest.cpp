// End to end: the built ZorviSetup.exe, run as a user would run it.

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "Paths.h"
#include "SavedState.h"
#include "TestSupport.h"
#include "ZorviSetupChecker.h"

namespace {

// SetUp asserts this file exists, so every test here runs the installer built next to the test
// binary.
std::wstring setupExe()
{
    return test::binFolder() + L"ZorviSetup.exe";
}

std::wstring logPath()
{
    // Every run appends to this one log, so the tests record its length before a run and read only
    // what follows.
    return getDataFolder() + L"setup\\setupV2.log";
}


// The text the log gained since offset (in characters).
std::wstring logSince(size_t offset)
{
    // The offset counts UTF-16 characters. When the log is no longer than the offset (it shrank or
    // was replaced), the result is empty rather than a substr exception; for example, offset 500
    // on a 300-character log gives "".
    const std::wstring text = test::readUtf16File(logPath());
    return offset < text.size() ? text.substr(offset) : std::wstring();
}

size_t logLength()
{
    // Nothing is cached: each call reads the whole file again, so a length taken before a run
    // stays valid after it.
    return test::readUtf16File(logPath()).size();
}

bool keyExists(const wchar_t* subKey)
{
    HKEY key = nullptr;
    // The key is opened for reading only and closed at once. A key that exists but cannot be
    // opened for reading counts as absent.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class SilentSetup : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::fileExists(setupExe()));
        // Taken before the test body runs, so newLog holds only the lines this test's runs
        // appended.
        m_logStart = logLength();
    }
    std::wstring newLog() const { return logSince(m_logStart); }

    test::SavedInstallerFootprint m_footprint;  // registry values and shortcuts of the post-install actions
    size_t m_logStart = 0;
};

TEST_F(SilentSetup, PathOnMissingDriveExitsMinus3AndWritesOnlyTheLog)
{
    const std::wstring drive = test::missingDrive();
    ASSERT_FALSE(drive.empty());
    const std::wstring data = getDataFolder();
    // The data folder is snapshotted before the run so the comparison below can tell what the run
    // added.
    std::vector<std::wstring> before = test::listFiles(data);
    const bool hadRegistry = keyExists(L"Software\\tenvale\\zorvi");

    // The path is unquoted and its drive has no volume; the check step still succeeds, and the
    // exit code -3 comes from the path.
    const auto result = test::runProgram(setupExe(), L"-silence " + drive + L"Games\\Zorvi");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, -3);

    std::vector<std::wstring> after = test::listFiles(data);
    // The log is dropped from both listings because the run always writes it; any other added,
    // removed or renamed file fails the comparison.
    before.erase(std::remove(before.begin(), before.end(), L"setup\\setupV2.log"), before.end());
    after.erase(std::remove(after.begin(), after.end(), L"setup\\setupV2.log"), after.end());
    EXPECT_EQ(after, before) << "nothing but the log is written";
    // The key must be as it was: present only if it was present before the run.
    EXPECT_EQ(keyExists(L"Software\\tenvale\\zorvi"), hadRegistry);

    const std::wstring log = newLog();
    EXPECT_NE(log.find(L"Setup start, command line is -silence " + drive + L"Games\\Zorvi"), std::wstring::npos)
        << testing::PrintToString(log);
    EXPECT_NE(log.find(L"] ZorviSetupControl::startSetup, install model is 1.\r\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"] Check step finish, return [CR_Success].\r\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"] Quit application, exit code is -3\r\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"end install----"), std::wstring::npos);
}

TEST_F(SilentSetup, SecondInstallerWhileMutexIsHeldExitsMinus1)
{
    // This test process plays the first installer: it holds the single-instance mutex.
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, ZorviSetupChecker::kMutexName));
    // This process created the mutex first, so the installer finds it already held and must stop
    // at its check step.
    ASSERT_TRUE(mutex);
    test::TempFolder target(L"inst");
    const auto result = test::runProgram(setupExe(), L"-silence \"" + target.path() + L"\"");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, -1);
    // No file of the payload may reach the target when the check fails.
    EXPECT_TRUE(test::listFiles(target.path()).empty());
    EXPECT_NE(newLog().find(L"] Check step, _isSetupExist return false [CR_SetupExist].\r\n"), std::wstring::npos);
}

TEST_F(SilentSetup, PathFormsSelectTheInstallFolder)
{
    // The log shows the path each form selects.
    test::TempFolder target(L"games");
    // The space in this folder's name exercises the quoted form of the path.
    test::TempFolder blanks(L"my games");
    struct Case {
        std::wstring arguments;
        // The text "normal" marks a case whose switch is not recognised, so the normal model
        // starts instead.
        std::wstring expectedPath;  // empty: the initial setup path
    };
    const Case cases[] = {
        {L"-silence=" + target.path() + L"eq", target.path() + L"eq"},
        {L"-silence \"" + blanks.path() + L"quoted dir\"", blanks.path() + L"quoted dir"},
        {L"-silence", L""},
        {L"-silence \"\"", L""},
        {L"-silent " + test::missingDrive(), L"normal"},  // not the switch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Each case takes its own log offset, because m_logStart covers the whole test and would
        // let earlier cases' lines match.
        const size_t start = logLength();
        const bool normal = c.expectedPath == L"normal";
        // The normal model waits in its wizard: it is ended after a while.
        const auto result = test::runProgram(setupExe(), c.arguments, normal ? 8000 : 60000);
        const std::wstring log = logSince(start);
        if (normal) {
            EXPECT_FALSE(result.finished) << "the normal model ended without a user";
            EXPECT_NE(log.find(L"install model is 0."), std::wstring::npos);
            continue;
        }
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(log.find(L"install model is 1."), std::wstring::npos);
        // With no path, the installer falls back to its initial path and logs it. With a path, no
        // such line appears, and Launcher.xml lands in the folder given.
        if (c.expectedPath.empty()) {
            EXPECT_NE(log.find(L"] Initialized setup path is "), std::wstring::npos) << testing::PrintToString(log);
        } else {
            EXPECT_EQ(log.find(L"Initialized setup path"), std::wstring::npos);
            EXPECT_TRUE(test::fileExists(c.expectedPath + L"\\Launcher.xml"));
        }
        EXPECT_NE(log.find(L"Quit application, exit code is 0"), std::wstring::npos);
    }
}

// The windows themselves are tested from outside (tests/installer/ui).
TEST_F(SilentSetup, NormalModelChecksThenWaitsInItsWizard)
{
    // Empty arguments select the normal model.
    const auto result = test::runProgram(setupExe(), L"", 8000);
    EXPECT_FALSE(result.finished) << "the normal model ended without a user";
    const std::wstring log = newLog();
    EXPECT_NE(log.find(L"install model is 0."), std::wstring::npos);
    EXPECT_NE(log.find(L"] Async check environment.\r\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"] Check result is CR_Success, and then prepare to decompress.\r\n"), std::wstring::npos);
    EXPECT_NE(log.find(L"] ZorviSetupUI::showSetupMainUI, setup path is "), std::wstring::npos);
}

TEST_F(SilentSetup, HostileInputNeitherCrashesNorHangs)
{
    // The longest command line CreateProcess takes.
    const std::wstring huge = L"-silence " + std::wstring(32000, L'x');
    // "finished" shows the run did not hang, and -3 shows the oversized path was rejected as a
    // path rather than crashing the program.
    auto result = test::runProgram(setupExe(), huge, 30000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, -3);

    // An unclosed quote that swallows a second switch must still end in the same path failure.
    result = test::runProgram(setupExe(), L"-silence \"unterminated " + std::wstring(1000, L'=') + L" -silence", 30000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, -3);
}

// RootPath lives in the user's real key; the test restores what was there.
class RootPathValue : public SilentSetup {
protected:
    void SetUp() override
    {
        SilentSetup::SetUp();
        // The key is created when absent; its handle is kept so TearDown can restore the value
        // through it.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\tenvale\\zorvi", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, m_key.put(), nullptr),
                  ERROR_SUCCESS);
        DWORD size = sizeof m_saved;
        // The value's type and up to 4096 bytes are saved, along with its real size, so TearDown
        // can write them back unchanged.
        m_hadValue = RegQueryValueExW(m_key.get(), L"RootPath", nullptr, &m_savedType, m_saved, &size) == ERROR_SUCCESS;
        m_savedSize = size;
    }
    void TearDown() override
    {
        // The original type and bytes are put back; a value that was absent before the test is
        // deleted instead.
        if (m_hadValue)
            RegSetValueExW(m_key.get(), L"RootPath", 0, m_savedType, m_saved, m_savedSize);
        else
            RegDeleteValueW(m_key.get(), L"RootPath");
    }
    UniqueRegKey m_key;
    bool m_hadValue = false;
    DWORD m_savedType = 0;
    BYTE m_saved[4096] = {};
    DWORD m_savedSize = 0;
};

TEST_F(RootPathValue, MalformedValuesFallBackToProgramFiles)
{
    const DWORD dword = 0x00440043;
    const std::wstring text = L"Q:\\NoTerminator";
    struct Case {
        const char* name;
        DWORD type;
        const void* data;
        DWORD size;
    };
    const Case cases[] = {
        {"REG_DWORD", REG_DWORD, &dword, sizeof dword},
        {"REG_SZ without terminator", REG_SZ, text.data(), static_cast<DWORD>(text.size() * 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RegSetValueExW(m_key.get(), L"RootPath", 0, c.type, static_cast<const BYTE*>(c.data), c.size),
                  ERROR_SUCCESS);
        const size_t start = logLength();
        const auto result = test::runProgram(setupExe(), L"-silence");
        ASSERT_TRUE(result.finished);
        const std::wstring log = logSince(start);
        // A REG_DWORD is ignored, and the install goes to the default folder ending in
        // tenvale\zorvi. The unterminated string is used as it stands, and its missing Q: drive
        // gives -3.
        if (c.type == REG_DWORD) {
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_NE(log.find(L"\\tenvale\\zorvi\r\n"), std::wstring::npos) << testing::PrintToString(log);
        } else {
            EXPECT_EQ(result.exitCode, -3) << "the value is used as it stands, and its drive is missing";
            EXPECT_NE(log.find(L"] Initialized setup path is Q:\\NoTerminator\r\n"), std::wstring::npos)
                << testing::PrintToString(log);
        }
    }
}

TEST_F(SilentSetup, UnavailableLogFolderDoesNotStopTheRun)
{
    const std::wstring setupFolder = getDataFolder() + L"setup";
    // The process id keeps the aside name unique, so the move cannot collide with a folder left by
    // another run.
    const std::wstring aside = getDataFolder() + L"setup-aside-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(MoveFileW(setupFolder.c_str(), aside.c_str()));
    // A file in the folder's place: the log can neither create the folder nor open the file.
    ASSERT_TRUE(test::writeFile(setupFolder, "blocker"));
    const auto result = test::runProgram(setupExe(), L"-silence " + test::missingDrive());
    // The folder is restored before any assertion, since a failing ASSERT returns at once and
    // would leave the data folder blocked for later tests.
    DeleteFileW(setupFolder.c_str());
    ASSERT_TRUE(MoveFileW(aside.c_str(), setupFolder.c_str()));
    ASSERT_TRUE(result.finished);
    // The missing drive ends the run at the path, so -3 here shows that the unusable log did not
    // stop the run earlier.
    EXPECT_EQ(result.exitCode, -3);
}

} // namespace
