// End to end: an update onto a small drive that another program fills while the update writes.
// Runs through on-small-drive.sh, which gives the test a drive of its own (ZORVI_SMALL_DRIVE).

#include "InterruptedSetupFixture.h"

namespace {

// Fills the drive: writes one file until the drive takes no more. The bytes written.
unsigned long long fillDrive(const std::wstring& file)
{
    UniqueFileHandle filler(
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!filler)
        return 0;
    std::string chunk(1 << 16, 'f');
    unsigned long long written = 0;
    for (;;) {
        DWORD done = 0;
        if (!WriteFile(filler.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &done, nullptr) || done == 0) {
            if (chunk.size() == 1)
                break;
            chunk.resize(chunk.size() / 2);  // the last bytes, in smaller writes
            continue;
        }
        written += done;
    }
    return written;
}

TEST_F(InterruptedSetup, UpdateOntoADriveThatFillsMidway)
{
    wchar_t drive[8] = {};
    if (!GetEnvironmentVariableW(L"ZORVI_SMALL_DRIVE", drive, 8))
        GTEST_SKIP() << "no drive of the test's own: run it through on-small-drive.sh";
    m_install = std::wstring(drive) + L"\\zorvi\\";
    const std::wstring update = installerWith(L"update.7z");
    ASSERT_FALSE(update.empty());
    const std::vector<std::wstring> working = installWorkingClient();
    ASSERT_FALSE(working.empty());

    // The free-space check lets the update start; the drive fills once a few of its files are out.
    const std::wstring filler = std::wstring(drive) + L"\\filler.bin";
    const size_t logStart = test::setupLogText().size();
    test::RunningProgram setup(update, L"-silence " + test::quoted(m_install));
    ASSERT_TRUE(setup.started());
    const bool atBlob03 = test::waitUntil(
        [&] { return test::setupLogText().find(L"blob03.bin", logStart) != std::wstring::npos || !setup.running(); },
        120000);
    const unsigned long long filled = atBlob03 && setup.running() ? fillDrive(filler) : 0;
    ASSERT_GT(filled, 0u) << "the update ended before the drive could be filled";
    const int exitCode = setup.waitExit(120000);
    const std::wstring log = test::setupLogText().substr(logStart);
    EXPECT_EQ(exitCode, -5) << testing::PrintToString(log);
    EXPECT_NE(log.find(L"RESULT code=-5 meaning=extraction-failed"), std::wstring::npos);
    EXPECT_NE(log.find(L"] CInstallTransaction::rollback, the previous installation was restored.\r\n"),
              std::wstring::npos)
        << testing::PrintToString(log);

    // Restored on the full drive: every file of the working client, byte for byte.
    EXPECT_EQ(test::folderFingerprint(m_install), working);
    expectNothingStray();
    DeleteFileW(filler.c_str());
    expectClientStarts();
    test::removeTree(m_install);
}

} // namespace
