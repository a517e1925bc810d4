/*
 * Checks isProtectedFolder against folders read from the running system rather than fixed
 * spellings, so the table holds wherever Windows and the user profile live. Two helpers fetch
 * shell folder paths and cut a path at its last backslash. The one test compares each case's
 * expectation and prints the path that failed.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "ProtectedFolders.h"
#include "TestSupport.h"

namespace {

std::wstring special(int csidl)
{
    // The buffer starts zeroed, so if the call fails the helper returns an empty string, which the
    // table counts as protected.
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE);
    return path;
}

std::wstring parentOf(const std::wstring& path)
{
    // With no backslash find_last_of gives npos, and substr then keeps the whole path.
    return path.substr(0, path.find_last_of(L'\\'));
}

TEST(ProtectedFolders, SystemAndUserFoldersAsTable)
{
    test::TempFolder temp(L"plain");
    const std::wstring windows = special(CSIDL_WINDOWS);
    const std::wstring documents = special(CSIDL_PERSONAL);
    const std::wstring appData = special(CSIDL_APPDATA);
    ASSERT_FALSE(windows.empty());
    wchar_t tempBuffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, tempBuffer);
    // The cases below expect tempRoot, and its spellings ending in "\" and "\.", to be protected.
    const std::wstring tempRoot = parentOf(tempBuffer);  // without its trailing backslash
    const std::wstring downloads = test::knownFolderPath(FOLDERID_Downloads);
    ASSERT_FALSE(downloads.empty());
    // Drive roots, shares, device names, the empty path and the listed shell folders are protected
    // themselves. The Windows folder and the application's folder under AppData are protected with
    // everything below them. A folder such as Program Files or Downloads is protected only as
    // itself, so a new subfolder of it is allowed. The parent of the profile counts as protected
    // because it holds the profile.
    const std::pair<std::wstring, bool> cases[] = {
        {L"C:\\", true},
        {L"c:", true},
        {L"C:/", true},
        {L"\\\\?\\C:\\", true},
        {L"\\\\server\\share", true},
        {L"", true},
        {windows, true},
        {windows + L"\\", true},
        {windows + L"\\system32", true},
        {L"c:/WINDOWS/", true},
        {windows + L"\\system32\\..", true},
        {special(CSIDL_PROGRAM_FILES), true},
        {special(CSIDL_PROFILE), true},
        {parentOf(special(CSIDL_PROFILE)), true},  // holds the profile
        {documents, true},
        {special(CSIDL_DESKTOPDIRECTORY), true},
        {appData, true},
        {special(CSIDL_STARTMENU), true},
        {appData + L"\\tenvale\\zorvi", true},
        {appData + L"\\tenvale", true},
        {temp.path(), false},
        {temp.path() + L"not yet made", false},
        {special(CSIDL_PROGRAM_FILES) + L"\\tenvale\\zorvi", false},
        {windows + L"\\Temp\\zorvi-install", true},  // anything inside the Windows folder
        {windows + L"\\Fonts", true},
        {windows + L"\\system32\\drivers", true},
        {windows + L"\\system32\\drivers\\etc", true},
        {special(CSIDL_FONTS), true},
        {special(CSIDL_FAVORITES), true},
        {downloads, true},
        {tempRoot, true},
        {tempRoot + L"\\", true},
        {tempRoot + L"\\.", true},
        {special(CSIDL_PROGRAM_FILESX86), true},
        {special(CSIDL_COMMON_APPDATA), true},
        {L"C:\\NUL", true},     // a device, not a folder
        {L"C:\\CONOUT$", true},
        {downloads + L"\\Zorvi", false},
        // Everything below the data folder is the system's own: logs, caches, the uninstaller's copies.
        {appData + L"\\tenvale\\zorvi\\setup\\uninstall", true},
    };
    for (const auto& [path, protectedFolder] : cases)
        EXPECT_EQ(isProtectedFolder(path), protectedFolder) << testing::PrintToString(path);
}

} // namespace
