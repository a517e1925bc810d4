// End to end: an update of a working installation that fails or is ended midway leaves the client
// that worked before, byte for byte, and nothing of the installer's own besides.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "InterruptedSetupFixture.h"

namespace {

// A visible top-level window of the process with that outer size, waiting at most timeoutMs.
HWND waitForWindowOf(DWORD processId, int width, int height, DWORD timeoutMs)
{
    struct Search {
        DWORD processId;
        int width, height;
        HWND found;
    } search{processId, width, height, nullptr};
    test::waitUntil(
        [&] {
            EnumWindows(
                [](HWND window, LPARAM context) -> BOOL {
                    auto* s = reinterpret_cast<Search*>(context);
                    DWORD owner = 0;
                    GetWindowThreadProcessId(window, &owner);
                    RECT r{};
                    if (owner != s->processId || !IsWindowVisible(window) || !GetWindowRect(window, &r) ||
                        r.right - r.left != s->width || r.bottom - r.top != s->height)
                        return TRUE;
                    s->found = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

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
        const char* nextRun;    // "refused installer", "wizard", "uninstaller" or "update again"
    };
    const Case cases[] = {
        {"early", L"blob02.bin", false, "refused installer"},
        {"early, then the wizard", L"blob03.bin", false, "wizard"},
        {"midway", L"blob06.bin", false, "uninstaller"},
        {"just before the registration", L"ZorviSetupDecompressor::_install, the files are in place", true,
         "update again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::wstring> working = installWorkingClient();
        const size_t logStart = test::setupLogText().size();
        {
            test::RunningProgram setup(update, L"-silence " + test::quoted(m_install));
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
            const auto result = test::runProgram(refusing, L"-silence " + test::quoted(m_install), 120000);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, -5);
            EXPECT_EQ(test::folderFingerprint(m_install), working);
            EXPECT_NE(test::setupLogText().find(L"the previous installation in " + m_install + L" was restored.",
                                                nextStart),
                      std::wstring::npos);
            expectNothingStray();
            expectClientStarts();
        } else if (std::string(c.nextRun) == "wizard") {
            // The wizard puts the working client back before its first page shows.
            test::RunningProgram wizard(test::setupExe(), L"");
            ASSERT_TRUE(wizard.started());
            EXPECT_NE(waitForWindowOf(wizard.id(), 538, 342, 60000), nullptr) << "the wizard's first page shows";
            const std::wstring log = test::setupLogText().substr(nextStart);
            EXPECT_NE(log.find(L"the previous installation in " + m_install + L" was restored."), std::wstring::npos)
                << testing::PrintToString(log);
            EXPECT_EQ(test::folderFingerprint(m_install), working);
            expectNothingStray();
            expectClientStarts();
            // The first page changes nothing; the user's next try then completes the update.
            TerminateProcess(wizard.handle(), 0);
            ASSERT_TRUE(wizard.endsWithin(10000));
            const auto result = test::runProgram(update, L"-silence " + test::quoted(m_install), 120000);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, 0);
            expectNothingStray();
            expectClientStarts();
        } else if (std::string(c.nextRun) == "uninstaller") {
            // The quiet removal that deployment tools start, from the half-updated folder: its copy
            // puts the working client back first, then removes it whole.
            test::LogWatch log(L"unistV2.log");
            const auto result = test::runProgram(m_install + L"Uninstall.exe", L"-quiet", 120000);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, 0) << testing::PrintToString(log.text());
            // The copy's own file follows it.
            test::waitUntil([&] { return !test::folderExists(m_install); }, 15000);
            EXPECT_FALSE(test::folderExists(m_install)) << testing::PrintToString(test::listFiles(m_install));
            EXPECT_NE(log.text().find(L"was restored."), std::wstring::npos) << testing::PrintToString(log.text());
            EXPECT_FALSE(test::fileExists(getDataFolder() + L"setup\\pending-install.txt"));
        } else {
            const auto result = test::runProgram(update, L"-silence " + test::quoted(m_install), 120000);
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

        const auto result = test::runProgram(damaged, L"-silence " + test::quoted(m_install), 120000);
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
