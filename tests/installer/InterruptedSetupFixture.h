#pragma once
// An update of a working installation that fails or is ended midway: the working installation it
// starts from, and what a finished run must leave.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InstallerFixtures.h"
#include "InstallTransaction.h"
#include "Paths.h"
#include "SavedState.h"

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
        const auto result = test::runProgram(test::setupExe(), L"-silence " + test::quoted(m_install), 120000);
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
