// The install transaction on a bare folder: what rollback and commit leave, byte for byte.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "InstallTransaction.h"
#include "StubPrograms.h"
#include "TestSupport.h"

namespace {

// A folder laid out as an installation: a file each update replaces, one the clean-up deletes, a
// version folder the clean-up deletes whole.
struct Installation {
    test::TempFolder root{L"transaction"};
    std::wstring folder = root / L"Zorvi\\";
    Installation()
    {
        test::makeFile(folder + L"Launcher.xml", "the working one");
        test::makeFile(folder + L"oem.txt", "old oem");
        test::makeFile(folder + L"8.6.0.1\\client.dll", "old version");
    }
};

// One update's worth of steps: replaces Launcher.xml, deletes oem.txt and the old version folder,
// writes a new version folder; the replacements reserved beforehand or not. True when every step
// was allowed.
bool update(CInstallTransaction& transaction, const std::wstring& folder, bool reserved)
{
    return transaction.begin() &&
           (!reserved ||
            transaction.reserveReplacements({folder + L"Launcher.xml", folder + L"8.7.0.1\\data\\blob.bin"})) &&
           transaction.moveAside(folder + L"oem.txt") &&
           transaction.moveAside(folder + L"8.6.0.1") && transaction.prepareFile(folder + L"Launcher.xml") &&
           test::writeFile(folder + L"Launcher.xml", "the new one") && transaction.makeFolder(folder + L"8.7.0.1\\data") &&
           transaction.prepareFile(folder + L"8.7.0.1\\data\\blob.bin") &&
           test::writeFile(folder + L"8.7.0.1\\data\\blob.bin", "new");
}

TEST(InstallTransaction, RollbackRestoresCommitKeepsAndNeitherLeavesItsFolder)
{
    for (const int run : {0, 1, 2, 3}) {
        const bool commit = run & 1, reserved = run & 2;
        SCOPED_TRACE(std::string(commit ? "commit" : "rollback") + (reserved ? ", replacements reserved" : ""));
        Installation install;
        const std::vector<std::wstring> before = test::folderFingerprint(install.folder);
        std::vector<std::wstring> after;
        {
            CInstallTransaction transaction(install.folder);
            ASSERT_TRUE(update(transaction, install.folder, reserved));
            after = test::folderFingerprint(install.folder);
            EXPECT_TRUE(test::fileExists(CInstallTransaction::rollbackFolder(install.folder) + L"journal.txt"));
            EXPECT_TRUE(commit ? transaction.commit() : transaction.rollback());
        }
        if (commit) {
            EXPECT_EQ(test::readFile(install.folder + L"Launcher.xml"), "the new one");
            EXPECT_FALSE(test::fileExists(install.folder + L"oem.txt"));
            EXPECT_FALSE(test::folderExists(install.folder + L"8.6.0.1"));
            EXPECT_EQ(test::readFile(install.folder + L"8.7.0.1\\data\\blob.bin"), "new");
        } else {
            EXPECT_EQ(test::folderFingerprint(install.folder), before);
        }
        EXPECT_FALSE(test::folderExists(CInstallTransaction::rollbackFolder(install.folder)));
    }
}

// A new file that a program runs from cannot be deleted, only renamed: the rollback moves it out
// of the way and the old file comes back.
TEST(InstallTransaction, NewProgramStillRunningDoesNotKeepTheOldOneFromComingBack)
{
    Installation install;
    test::writeFile(install.folder + L"Uninstall.exe", "the old uninstaller");
    const std::wstring program = install.folder + L"Uninstall.exe";
    CInstallTransaction transaction(install.folder);
    ASSERT_TRUE(transaction.begin());
    ASSERT_TRUE(transaction.prepareFile(program));
    ASSERT_TRUE(test::copyStub(L"zorvirun.exe", program));
    test::StubRecord record(install.root / L"record.txt", 60000);
    test::RunningProgram running(program);
    ASSERT_TRUE(record.waitFor(L"start", L"Uninstall.exe", 10000));
    ASSERT_FALSE(DeleteFileW(program.c_str())) << "a running program's file cannot be deleted here";

    EXPECT_TRUE(transaction.rollback());
    EXPECT_EQ(test::readFile(program), "the old uninstaller");
    TerminateProcess(running.handle(), 0);
    EXPECT_TRUE(running.endsWithin(10000));
}

} // namespace
