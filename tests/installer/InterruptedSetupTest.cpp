// End to end: an update of a working installation that fails or is ended midway leaves the client
// that worked before, byte for byte, and nothing of the installer's own besides.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "InstallerFixtures.h"
#include "InstallTransaction.h"
#include "Paths.h"
#include "SavedState.h"

namespace {

std::wstring inQuotes(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

class InterruptedSetup : public testing::Test {
protected:
    void SetUp() override
    {
        if (test::payloadTree().empty())
            GTEST_SKIP() << "the build packed another client than the sample";
    }
    void TearDown() override { test::removeCacheFolders(m_install); }

    // A working installation of the sample, with bytes of its own in a file that every update
    // replaces, so that a file left by the update cannot pass for it.
    std::vector<std::wstring> installWorkingClient()
    {
        const auto result = test::runProgram(test::setupExe(), L"-silence " + inQuotes(m_install), 120000);
        EXPECT_TRUE(result.finished && result.exitCode == 0);
        EXPECT_TRUE(test::writeFile(m_install + L"Launcher.xml",
                                    test::readFile(m_install + L"Launcher.xml") + "<!-- the working one -->"));
        return test::folderFingerprint(m_install);
    }

    std::wstring installerWith(const wchar_t* archive)
    {
        m_installers.push_back(std::make_unique<test::TempFolder>(L"setup"));
        return test::installerWithPayload(m_installers.back()->path(), test::testArchive(archive));
    }

    // What a finished run must leave of the installer's own: no rollback folder, no note.
    void expectNothingStray()
    {
        EXPECT_FALSE(test::folderExists(CInstallTransaction::rollbackFolder(m_install)));
        EXPECT_FALSE(test::fileExists(getDataFolder() + L"setup\\pending-install.txt"));
    }

    // The installed client starts: it records its start in the file that ZORVI_STUB_RECORD names.
    void expectClientStarts()
    {
        const std::wstring record = m_root / L"client-started.txt";
        DeleteFileW(record.c_str());
        SetEnvironmentVariableW(L"ZORVI_STUB_RECORD", record.c_str());
        test::RunningProgram client(m_install + L"Zorvi.exe");
        SetEnvironmentVariableW(L"ZORVI_STUB_RECORD", nullptr);
        EXPECT_TRUE(client.waitForFile(record, 10000)) << "the client does not start";
    }

    test::SavedInstallerFootprint m_footprint;
    test::TempFolder m_root{L"interrupted"};
    std::wstring m_install = m_root / L"Zorvi\\";
    std::vector<std::unique_ptr<test::TempFolder>> m_installers;
};

// The update is ended (as by a deployment tool or a power loss) when the log shows it at an item;
// the next run, whatever it does then, first puts the working client back.
TEST_F(InterruptedSetup, EndedAtAnyPointTheNextRunRestoresTheWorkingClient)
{
    const std::wstring update = installerWith(L"update.7z");
    const std::wstring refusing = installerWith(L"noclient.7z");
    ASSERT_FALSE(update.empty());
    ASSERT_FALSE(refusing.empty());
    struct Case {
        const char* name;
        const wchar_t* endAt;   // a text of the log line at which the installer is ended
        bool mayBeComplete;     // ended that late, the update may have been complete already
        const char* nextRun;    // "refused installer", "uninstaller" or "update again"
    };
    const Case cases[] = {
        {"early", L"blob02.bin", false, "refused installer"},
        {"midway", L"blob06.bin", false, "uninstaller"},
        {"just before the registration", L"ZorviSetupDecompressor::_install, the files are in place", true,
         "update again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::wstring> working = installWorkingClient();
        const size_t logStart = test::setupLogText().size();
        {
            test::RunningProgram setup(update, L"-silence " + inQuotes(m_install));
            ASSERT_TRUE(setup.started());
            bool ended = false;
            const DWORD deadline = GetTickCount() + 120000;
            std::wstring seen;
            while (!ended && GetTickCount() < deadline && setup.running()) {
                seen = test::setupLogText().substr(logStart);
                if (seen.find(c.endAt) != std::wstring::npos) {
                    TerminateProcess(setup.handle(), 1);
                    ended = true;
                }
                Sleep(2);
            }
            ASSERT_TRUE(ended) << "the installer ended by itself or never logged " << testing::PrintToString(c.endAt)
                               << testing::PrintToString(seen);
            ASSERT_TRUE(setup.endsWithin(10000));
        }
        if (!c.mayBeComplete) {
            EXPECT_TRUE(test::fileExists(CInstallTransaction::rollbackFolder(m_install) + L"journal.txt"))
                << "ended midway, the journal is there for the next run";
        }
        const size_t nextStart = test::setupLogText().size();

        if (std::string(c.nextRun) == "refused installer") {
            // Its payload is refused, but not before it has put the working client back.
            const auto result = test::runProgram(refusing, L"-silence " + inQuotes(m_install), 120000);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, -5);
            EXPECT_EQ(test::folderFingerprint(m_install), working);
            EXPECT_NE(test::setupLogText().find(L"the previous installation in " + m_install + L" was restored.",
                                                nextStart),
                      std::wstring::npos);
            expectNothingStray();
            expectClientStarts();
        } else if (std::string(c.nextRun) == "uninstaller") {
            // The removal puts the working client back first, then removes it whole.
            test::LogWatch log(L"unistV2.log");
            const auto result = test::runProgram(test::binFolder() + L"Uninstall.exe",
                                                 L"-quietdelete -path " + inQuotes(m_install), 120000);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, 0) << testing::PrintToString(log.text());
            EXPECT_FALSE(test::folderExists(m_install)) << testing::PrintToString(test::listFiles(m_install));
            EXPECT_NE(log.text().find(L"was restored."), std::wstring::npos) << testing::PrintToString(log.text());
            EXPECT_FALSE(test::fileExists(getDataFolder() + L"setup\\pending-install.txt"));
        } else {
            const auto result = test::runProgram(update, L"-silence " + inQuotes(m_install), 120000);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_NE(test::readFile(m_install + L"Launcher.xml").find("update"), std::string::npos);
            EXPECT_TRUE(test::fileExists(m_install + L"8.7.0.1\\data\\blob10.bin"));
            expectNothingStray();
            expectClientStarts();
        }
        test::removeTree(m_install);
    }
}

// A fault that only decoding finds makes the update fail with -5: the working client is back byte
// for byte, also a file that a program holds open meanwhile (as a running program holds its
// libraries: it may be moved, not deleted); a fresh installation that fails leaves no folder at all.
TEST_F(InterruptedSetup, FailedUpdateRestoresTheWorkingClient)
{
    const std::wstring damaged = [&] {
        m_installers.push_back(std::make_unique<test::TempFolder>(L"setup"));
        return test::installerWithPayload(m_installers.back()->path(),
                                          test::damagedLate(test::readFile(test::payloadArchive())));
    }();
    ASSERT_FALSE(damaged.empty());
    struct Case {
        const char* name;
        bool working;       // an installation is there before
        bool holdLauncher;  // Launcher.xml is held open, sharing reads and moves only
    };
    const Case cases[] = {
        {"update", true, false},
        {"update with a replaced file held open", true, true},
        {"fresh folder", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::wstring> working = c.working ? installWorkingClient() : std::vector<std::wstring>{};
        UniqueFileHandle held;
        if (c.holdLauncher)
            held.reset(CreateFileW((m_install + L"Launcher.xml").c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
        const size_t logStart = test::setupLogText().size();

        const auto result = test::runProgram(damaged, L"-silence " + inQuotes(m_install), 120000);
        held.reset();
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, -5);
        const std::wstring log = test::setupLogText().substr(logStart);
        EXPECT_NE(log.find(L"] CInstallTransaction::rollback, the previous installation was restored.\r\n"),
                  std::wstring::npos)
            << testing::PrintToString(log);
        EXPECT_NE(log.find(L"RESULT code=-5 meaning=extraction-failed"), std::wstring::npos);
        if (c.working) {
            EXPECT_EQ(test::folderFingerprint(m_install), working);
            expectNothingStray();
            expectClientStarts();
        } else {
            EXPECT_FALSE(test::folderExists(m_install)) << testing::PrintToString(test::listFiles(m_install));
        }
        test::removeTree(m_install);
    }
}

} // namespace
