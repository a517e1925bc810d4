// The install transaction on a bare folder: what rollback and commit leave, byte for byte.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "InstallTransaction.h"
#include "StubPrograms.h"
#include "TestSupport.h"

namespace {

// A folder laid out as an installation: a file each update replaces, one the clean-up deletes, a
// version folder the clean-up deletes whole, a folder whose every file an update replaces and one
// that also holds a file of the user's.
struct Installation {
    test::TempFolder root{L"transaction"};
    std::wstring folder = root / L"Zorvi\\";
    Installation()
    {
        test::makeFile(folder + L"Launcher.xml", "the working one");
        test::makeFile(folder + L"oem.txt", "old oem");
        test::makeFile(folder + L"8.6.0.1\\client.dll", "old version");
        test::makeFile(folder + L"res\\skin\\bg.png", "old skin");
        test::makeFile(folder + L"plugins\\voice.dll", "old plugin");
        test::makeFile(folder + L"plugins\\notes.txt", "the user's");
    }
};

// One update's worth of steps: replaces Launcher.xml and the files of res\ and plugins\, deletes
// oem.txt and the old version folder, writes a new version folder; the replacements reserved
// beforehand (res\ then goes aside whole; plugins\ cannot, it holds the user's file) or not. True
// when every step was allowed.
bool update(CInstallTransaction& transaction, const std::wstring& folder, bool reserved)
{
    const std::vector<std::wstring> written = {folder + L"Launcher.xml", folder + L"8.7.0.1\\data\\blob.bin",
                                               folder + L"res\\skin\\bg.png", folder + L"plugins\\voice.dll"};
    if (!transaction.begin() || (reserved && !transaction.reserveReplacements(written)) ||
        !transaction.moveAside(folder + L"oem.txt") || !transaction.moveAside(folder + L"8.6.0.1"))
        return false;
    for (const std::wstring& file : written) {
        if (!transaction.makeFolder(file.substr(0, file.find_last_of(L'\\'))) || !transaction.prepareFile(file) ||
            !test::writeFile(file, file == written[0] ? "the new one" : "new"))
            return false;
    }
    return true;
}

TEST(InstallTransaction, RollbackRestoresCommitKeepsAndNeitherLeavesItsFolder)
{
    enum End { Rollback, Commit, CommitDeletingMeanwhile };
    for (const int run : {0, 1, 2, 3, 4, 5}) {
        const End end = static_cast<End>(run % 3);
        const bool commit = end != Rollback, reserved = run >= 3;
        SCOPED_TRACE(std::string(end == Rollback ? "rollback" : end == Commit ? "commit" : "commit, deleting meanwhile") +
                     (reserved ? ", replacements reserved" : ""));
        Installation install;
        const std::vector<std::wstring> before = test::folderFingerprint(install.folder);
        std::vector<std::wstring> after;
        {
            CRollbackRemoval removal;
            CInstallTransaction transaction(install.folder);
            ASSERT_TRUE(update(transaction, install.folder, reserved));
            after = test::folderFingerprint(install.folder);
            const std::wstring journal = CInstallTransaction::rollbackFolder(install.folder) + L"journal.txt";
            EXPECT_TRUE(test::fileExists(journal));
            EXPECT_TRUE(end == Rollback ? transaction.rollback()
                                        : transaction.commit(end == CommitDeletingMeanwhile ? &removal : nullptr));
            // Committed: nothing is undone from here on, whether or not the deletion has ended.
            EXPECT_FALSE(test::fileExists(journal));
            EXPECT_TRUE(removal.finish(30000));
        }
        if (commit) {
            EXPECT_EQ(test::readFile(install.folder + L"Launcher.xml"), "the new one");
            EXPECT_FALSE(test::fileExists(install.folder + L"oem.txt"));
            EXPECT_FALSE(test::folderExists(install.folder + L"8.6.0.1"));
            EXPECT_EQ(test::readFile(install.folder + L"8.7.0.1\\data\\blob.bin"), "new");
            EXPECT_EQ(test::readFile(install.folder + L"res\\skin\\bg.png"), "new");
            EXPECT_EQ(test::readFile(install.folder + L"plugins\\voice.dll"), "new");
            EXPECT_EQ(test::readFile(install.folder + L"plugins\\notes.txt"), "the user's");
        } else {
            EXPECT_EQ(test::folderFingerprint(install.folder), before);
        }
        EXPECT_FALSE(test::folderExists(CInstallTransaction::rollbackFolder(install.folder)));
    }
}

// A deletion stopped before its end (the process ends meanwhile) leaves a rollback folder without
// journal: the next run deletes it and undoes nothing.
TEST(InstallTransaction, DeletionStoppedMidwayIsFinishedByTheNextRunWithoutUndoingAnything)
{
    Installation install;
    for (int i = 0; i < 200; ++i)
        test::makeFile(install.folder + L"8.6.0.1\data\part" + std::to_wstring(i) + L".bin", "old part");
    {
        CRollbackRemoval removal;
        CInstallTransaction transaction(install.folder);
        ASSERT_TRUE(update(transaction, install.folder, false));
        ASSERT_TRUE(transaction.commit(&removal));
        // The removal's destructor stops it after the entry at hand, wherever it is.
    }
    EXPECT_TRUE(CInstallTransaction::recoverInterrupted(install.folder));
    EXPECT_FALSE(test::folderExists(CInstallTransaction::rollbackFolder(install.folder)));
    EXPECT_EQ(test::readFile(install.folder + L"Launcher.xml"), "the new one");
    EXPECT_EQ(test::readFile(install.folder + L"8.7.0.1\\data\\blob.bin"), "new");
    EXPECT_FALSE(test::fileExists(install.folder + L"oem.txt"));
    EXPECT_FALSE(test::folderExists(install.folder + L"8.6.0.1"));
}

// A new file that a program runs from cannot be deleted, only renamed: the rollback moves it out
// of the way and the old file comes back; also into a folder that went aside whole and that the
// held file keeps from going.
TEST(InstallTransaction, NewProgramStillRunningDoesNotKeepTheOldOneFromComingBack)
{
    for (const wchar_t* name : {L"Uninstall.exe", L"tools\\Uninstall.exe"}) {
        SCOPED_TRACE(testing::Message() << name);
        Installation install;
        const std::wstring program = install.folder + name;
        test::makeFile(program, "the old uninstaller");
        CInstallTransaction transaction(install.folder);
        ASSERT_TRUE(transaction.begin());
        ASSERT_TRUE(transaction.reserveReplacements({program}));
        ASSERT_TRUE(transaction.makeFolder(program.substr(0, program.find_last_of(L'\\'))));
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
}

} // namespace
