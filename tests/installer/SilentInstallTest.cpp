// End to end: silent installations of the sample payload by the built ZorviSetup.exe.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "DiskOutputer.h"
#include "InstallTransaction.h"
#include "InstallerFixtures.h"
#include "SavedState.h"
#include "Paths.h"

namespace {

// Every file of the staged payload tree lies at its mapped place with identical bytes.
void expectPayloadInstalled(const std::wstring& installPath)
{
    const std::wstring tree = test::payloadTree();
    ASSERT_FALSE(tree.empty());
    test::expectTreeInstalled(tree, installPath);
}


class SilentInstall : public testing::Test {
protected:
    void SetUp() override
    {
        if (test::payloadTree().empty())
            GTEST_SKIP() << "the build packed another client than the sample";
    }
    void TearDown() override { test::removeCacheFolders(m_install); }

    test::ProcessResult install(const std::wstring& program = test::setupExe())
    {
        return test::runProgram(program, L"-silence \"" + m_install + L"\"", 120000);
    }

    test::SavedInstallerFootprint m_footprint;  // registry values and shortcuts of the post-install actions
    test::TempFolder m_root{L"silent"};
    std::wstring m_install = m_root / L"My Zorvi\\";
};

TEST_F(SilentInstall, FreshFolderGetsEveryItemWithIdenticalBytes)
{
    const size_t logStart = test::setupLogText().size();
    const auto result = install();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    expectPayloadInstalled(m_install);
    // The archive is read from the program's file a window at a time, never from its whole mapping.
    EXPECT_EQ(test::setupLogText().find(L"read from the program's memory", logStart), std::wstring::npos);
}

TEST_F(SilentInstall, ReinstallReplacesRecordedVersionFolders)
{
    ASSERT_TRUE(test::makeFile(m_install + L"Launcher.xml",
             "<LauncherInfo><VersionInfo zorviPath=\"8.6.0.2\"/><VersionInfo zorviPath=\"8.7.0.1\"/></LauncherInfo>"));
    ASSERT_TRUE(test::makeFile(m_install + L"8.6.0.2\\old.dll"));
    ASSERT_TRUE(test::makeFile(m_install + L"8.7.0.1\\stale.txt"));
    ASSERT_TRUE(test::makeFile(m_install + L"8.7.0.1\\resources\\strings.txt", "old strings"));
    ASSERT_TRUE(test::makeFile(m_install + L"oem.txt"));
    ASSERT_TRUE(test::makeFile(m_install + L"zorvicore.dll"));  // a file of the old single-folder client
    test::LogWatch log(L"setupV2.log");

    const auto result = install();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    // Everything the clean-up takes away is logged; it is moved aside whole until the new client
    // is complete.
    const std::wstring text = log.text();
    for (const std::wstring& deleted : {m_install + L"8.6.0.2", m_install + L"8.7.0.1", m_install + L"oem.txt",
                                        m_install + L"zorvicore.dll"})
        EXPECT_NE(text.find(L"] CInstallTransaction::moveAside, " + deleted + L" is kept as "), std::wstring::npos)
            << testing::PrintToString(deleted) << testing::PrintToString(text);
    EXPECT_FALSE(test::fileExists(m_install + L"zorvicore.dll"));
    EXPECT_FALSE(test::folderExists(m_install + L"8.6.0.2"));
    EXPECT_FALSE(test::fileExists(m_install + L"8.7.0.1\\stale.txt"));
    EXPECT_FALSE(test::fileExists(m_install + L"oem.txt"));
    expectPayloadInstalled(m_install);
}

// A file that a program holds (as a running program holds its libraries) can be moved but not
// deleted: it is moved aside, the new one written, and the old one goes with the rollback folder.
TEST_F(SilentInstall, FileHeldOpenIsMovedAsideAndReplaced)
{
    ASSERT_TRUE(test::makeFile(m_install + L"Launcher.xml", "held launcher record"));
    ASSERT_TRUE(test::makeFile(m_install + L"Launcher.xml.old", "older record"));
    UniqueFileHandle held(CreateFileW((m_install + L"Launcher.xml").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    const auto result = install();
    held.reset();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(test::readFile(m_install + L"Launcher.xml.old"), "older record");
    // The held file goes once it is closed; only its empty folder may wait for the next run.
    EXPECT_TRUE(test::listFiles(CInstallTransaction::rollbackFolder(m_install)).empty());
    expectPayloadInstalled(m_install);
}

// Replaces the digest resource of an installer copy with 16 bytes, as if an MD5 had been stored.
// (Wine's UpdateResourceW does not delete a resource when given no data.)
bool replaceDigestWithMd5Sized(const std::wstring& installer)
{
    HANDLE update = BeginUpdateResourceW(installer.c_str(), FALSE);
    if (!update)
        return false;
    char md5Sized[16] = {};
    const BOOL replaced = UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(102),
                                          MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), md5Sized, sizeof md5Sized);
    return EndUpdateResourceW(update, !replaced) && replaced;
}

TEST_F(SilentInstall, BadArchivesExitMinus5AndWriteNothingOutside)
{
    const std::string payload = test::readFile(test::payloadArchive());
    std::string corrupted = payload;
    corrupted[payload.size() / 3] ^= 0x5A;
    const std::wstring fixtures = test::binFolder() + L"test-archives\\";
    const std::string traversal = test::readFile(fixtures + L"traversal.7z");
    struct Case {
        const char* name;
        std::string archive;
        std::string digestOf;  // the archive whose SHA-256 the installer carries
        bool digestOfRightSize = true;
    };
    const Case cases[] = {
        {"truncated", payload.substr(0, payload.size() / 2), payload.substr(0, payload.size() / 2)},
        {"corrupted packed byte, the digest of the intact archive", corrupted, payload},
        {"item climbing out with ..", traversal, traversal},
        {"item with an absolute path", test::readFile(fixtures + L"absolute.7z"), test::readFile(fixtures + L"absolute.7z")},
        {"the digest of another archive", payload, traversal},
        {"a digest of the wrong size", payload, payload, false},
        {"a coder the installer does not know", test::readFile(test::settingsArchives() + L"unknown-coder.7z"),
         test::readFile(test::settingsArchives() + L"unknown-coder.7z")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.archive.empty());
        test::TempFolder work(L"bad");
        const std::wstring installer = test::installerWithPayload(work.path(), c.archive, c.digestOf);
        ASSERT_FALSE(installer.empty()) << "UpdateResourceW failed";
        if (!c.digestOfRightSize) {
            ASSERT_TRUE(replaceDigestWithMd5Sized(installer));
        }
        const std::wstring target = work / L"a\\b\\Zorvi\\";
        const size_t logStart = test::setupLogText().size();
        const auto result = test::runProgram(installer, L"-silence \"" + target + L"\"", 120000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, -5);
        EXPECT_FALSE(test::fileExists(work / L"a\\outside.txt"));
        EXPECT_FALSE(test::fileExists(work / L"outside.txt"));
        EXPECT_EQ(test::listFiles(work.path()), std::vector<std::wstring>{L"ZorviSetup.exe"})
            << "no file of a rejected or damaged archive is written";
        const std::wstring log = test::setupLogText().substr(logStart);
        EXPECT_NE(log.find(L"ZorviSetupControl::onDecompressFinish, fail."), std::wstring::npos);
        if (c.archive != c.digestOf) {
            EXPECT_NE(log.find(L"extractArchive, the SHA-256 of the archive does not match its stored digest"),
                      std::wstring::npos);
        }
        test::removeCacheFolders(target);
    }
}

// The item that the log names as damaged: "extractArchive, decoding <item> fails, ..." or
// "extractArchive, <item> does not match its CRC, ...".
std::wstring damagedItem(const std::wstring& log)
{
    const std::wstring prefix = L"extractArchive, ";
    size_t at = log.find(prefix + L"decoding ");
    if (at != std::wstring::npos) {
        at += prefix.size() + 9;
        return log.substr(at, log.find(L" fails, error", at) - at);
    }
    const size_t end = log.find(L" does not match its CRC");
    if (end == std::wstring::npos || (at = log.rfind(prefix, end)) == std::wstring::npos)
        return {};
    at += prefix.size();
    return log.substr(at, end - at);
}

TEST_F(SilentInstall, DamageFoundWhileDecodingExitsMinus5AndNamesTheItem)
{
    const std::string damaged = test::damagedLate(test::readFile(test::payloadArchive()));
    const std::wstring installer = test::installerWithPayload(m_root.path(), damaged);
    ASSERT_FALSE(installer.empty()) << "UpdateResourceW failed";
    const size_t logStart = test::setupLogText().size();
    const auto result = install(installer);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, -5);

    const std::wstring item = damagedItem(test::setupLogText().substr(logStart));
    ASSERT_FALSE(item.empty()) << "no log line names the damaged item";
    std::wstring target;
    ASSERT_TRUE(CDiskOutputer(m_install, nullptr, nullptr).mapItemPath(item, &target)) << testing::PrintToString(item);
    EXPECT_FALSE(test::fileExists(target)) << "the damaged item's file is removed";
}

} // namespace
