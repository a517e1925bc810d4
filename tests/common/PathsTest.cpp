/*
 * Tests the path helpers of Paths.h. A normalised path string and its MD5 digest together name the
 * per-install setup and update cache folders below the data folder. Validation turns a typed setup
 * path into either a problem message or a canonical folder. Small file-system helpers report free
 * space, empty a folder and find a process's window. Several cases touch the real system, such as
 * drive C:, the Windows folder and a drive letter with no drive behind it, and then check that
 * nothing was created.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "Paths.h"
#include "TestSupport.h"

namespace {


TEST(Paths, NormalizePathAsTable)
{
    // normalizePath builds a string key, not a file-system spelling. It uppercases only ASCII a to
    // z, turns slashes into backslashes, collapses repeats and strips leading and trailing
    // separators. So "D:\" becomes "D:" and "///" becomes empty.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"c:/Program Files//Zorvi/", L"C:\\PROGRAM FILES\\ZORVI"},
        {L"\\\\server\\\\share\\", L"SERVER\\SHARE"},
        {L"D:\\", L"D:"},
        {L"", L""},
        {L"///", L""},
        {L"d:\\\u7cbe\u5f69\\zorvi", L"D:\\\u7cbe\u5f69\\ZORVI"},
        {L"\u00e9t\u00e9", L"\u00e9T\u00e9"},  // only a to z change case
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalizePath(in), out) << testing::PrintToString(std::wstring(in));
}

TEST(Paths, DigestIsMd5OfNormalisedPath)
{
    // The digest is taken of the normalised form, so the first two spellings share one value; an
    // empty path gives an empty string, not a hash.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\PROGRAM FILES\\ZORVI", L"7f86196bc965df1a7cf34d9c01d0952c"},
        {L"c:/program files//zorvi\\", L"7f86196bc965df1a7cf34d9c01d0952c"},
        {L"d:\\Games\\Zorvi", L"8d9be2bac18e0a899d091251093f369a"},
        {L"C:\\", L"d7aa32b0c582222819b91c8e0ccca765"},
        {L"", L""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(pathDigest(in), out) << testing::PrintToString(std::wstring(in));
}

TEST(Paths, CacheFoldersShareOneDigestPerInstallPath)
{
    // The data folder already exists and ends in a backslash, so the cache folder names below are
    // appended to it directly.
    const std::wstring data = getDataFolder();
    EXPECT_NE(data.find(L"\\tenvale\\zorvi\\"), std::wstring::npos);
    EXPECT_EQ(data.back(), L'\\');
    EXPECT_TRUE(test::folderExists(data));

    // The process id keeps this install path unique to the run; nothing is created at it.
    const std::wstring install = L"C:\\ZorviCacheTest-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring setup = getSetupCacheFolder(install);
    // The setup cache folder is the data folder plus "setup\", the install path's digest and a
    // backslash. Since the digest follows normalisation, the other spelling two lines below maps
    // to the same folder.
    EXPECT_EQ(setup, data + L"setup\\" + pathDigest(install) + L"\\");
    EXPECT_FALSE(test::folderExists(setup)) << "what writes into the setup cache folder makes it";
    EXPECT_EQ(getSetupCacheFolder(L"c:/zorvicachetest-" + std::to_wstring(GetCurrentProcessId()) + L"//"), setup);

    const std::wstring update = getUpdateCacheFolder(install);
    EXPECT_EQ(update, data + L"update\\" + pathDigest(install) + L"\\");
    EXPECT_FALSE(test::folderExists(update)) << "neither is the update cache folder";

    // An empty install path has an empty digest, which leaves a doubled backslash after "update";
    // this output is what the helper is expected to give.
    EXPECT_EQ(getUpdateCacheFolder(L""), data + L"update\\\\");
}

TEST(Paths, ValidSetupPathAsTable)
{
    const std::wstring missing = test::missingDrive();
    ASSERT_FALSE(missing.empty());
    test::TempFolder temp(L"valid");
    // A plain file inside the temporary folder, used below where a file occupies a component of
    // the path to validate.
    ASSERT_TRUE(test::writeFile(temp / L"file", "x"));
    wchar_t windows[MAX_PATH] = {};
    // The real Windows folder is read from the system, so the protected cases do not assume its
    // drive or name.
    GetSystemWindowsDirectoryW(windows, MAX_PATH);
    struct Case {
        std::wstring path;
        // problem is a fragment that must appear in setupPathProblem's message; isValidSetupPath
        // must be true exactly when it is null.
        const wchar_t* problem;  // a part of the reason; null: valid
    };
    const Case cases[] = {
        {L"C:\\", nullptr},  // the install folder becomes C:\tenvale\zorvi
        {L"c:", nullptr},
        {L"C:\\.", nullptr},
        {L"C:\\\\", nullptr},
        {L"C:/", nullptr},
        {L"C:\\Games\\Zorvi", nullptr},
        {L"c:/games//zorvi/", nullptr},
        {L"C:\\Not\\Yet\\Created\\Folder", nullptr},
        {L"  C:\\Games", nullptr},  // leading blanks are ignored
        {temp / L"x=y", nullptr},
        {temp / L"new\\..\\other", nullptr},
        {L"C:\\Games\\Zor?vi", L"character"},
        {L"C:\\Games\\Zor*vi", L"character"},
        {L"C:\\Games\\a:b", L"character"},
        {L"C:\\Games\\a\tb", L"character"},
        {L"C:\\Games\\  \\Zorvi", L"ends in a blank or a dot"},
        {L"C:\\Games\\Zorvi  ", L"ends in a blank or a dot"},
        {L"C:\\Games\\Zorvi\\ ", L"ends in a blank or a dot"},
        {L"C:\\Games.\\Zorvi", L"ends in a blank or a dot"},
        {L"C:\\NUL", L"names a device"},
        {L"C:\\Games\\com1 .txt\\x", L"names a device"},
        {L"C:\\CONOUT$", L"names a device"},
        {L"C:\\" + std::wstring(kMaxSetupFolderLength, L'x'), L"longer than 160 characters"},
        {L"C:\\" + std::wstring(kMaxSetupFolderLength - 3, L'x'), nullptr},
        {missing, L"drive does not answer"},
        {missing + L"Games\\Zorvi", L"drive does not answer"},
        {windows, L"protected"},
        {std::wstring(windows) + L"\\system32", L"protected"},
        {L"C:\\Program Files", L"protected"},
        {temp / L"file", L"stands in its way"},
        {temp / L"file\\sub", L"stands in its way"},
        {L"", L"not an absolute path"},
        {L"Games", L"not an absolute path"},
        {L"C:Games", L"not an absolute path"},
        {L"\\Games", L"not an absolute path"},
        {L"\\\\server\\share\\zorvi", L"not an absolute path"},
        {L"\\\\?\\C:\\Games", L"not an absolute path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        const std::wstring problem = setupPathProblem(c.path);
        // The message is computed first so that a wrong validity result prints it too.
        EXPECT_EQ(isValidSetupPath(c.path), c.problem == nullptr) << testing::PrintToString(problem);
        if (c.problem) {
            // Only a fragment is checked, so the wording around it may change.
            EXPECT_NE(problem.find(c.problem), std::wstring::npos) << testing::PrintToString(problem);
        }
    }
    // Validating "C:\Not\Yet\Created\Folder" must leave it absent, and the temporary folder must
    // still hold only its one file.
    EXPECT_FALSE(test::folderExists(L"C:\\Not\\Yet")) << "the test never creates folders";
    EXPECT_EQ(test::listFiles(temp.path()), std::vector<std::wstring>{L"file"});
}

TEST(Paths, SetupFolderIsCanonicalAsTable)
{
    // setupFolderOf gives the canonical folder with a trailing backslash. A bare drive root in any
    // spelling maps to a subfolder of that root rather than the root itself. A path that is not
    // absolute gives an empty string.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:\\.", L"C:\\tenvale\\zorvi\\"},
        {L"C:\\\\", L"C:\\tenvale\\zorvi\\"},
        {L"C:/", L"C:\\tenvale\\zorvi\\"},
        {L"C:", L"C:\\tenvale\\zorvi\\"},
        {L"C:/Zf/sub", L"C:\\Zf\\sub\\"},
        {L"C:\\Zf\\.\\sub\\\\", L"C:\\Zf\\sub\\"},
        {L"  C:\\Zf", L"C:\\Zf\\"},
        {L"C:\\x=y", L"C:\\x=y\\"},
        {L"Games", L""},
        {L"\\\\server\\share", L""},
        {L"", L""},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(setupFolderOf(path), folder) << testing::PrintToString(path);
}

TEST(Paths, FreeSpaceOfExistingAndMissingDrives)
{
    // Any positive amount passes; the figure is a double in megabytes.
    EXPECT_GT(getFreeSpaceMB(L"C:\\Program Files\\tenvale"), 0.0);
    // Blanks before the drive letter (a pasted path) name the same drive, as they do for the install.
    EXPECT_GT(getFreeSpaceMB(L"  C:\\Program Files\\tenvale"), 0.0);
    // A drive that does not answer and an empty path both give 0 rather than failing.
    EXPECT_EQ(getFreeSpaceMB(test::missingDrive() + L"zorvi"), 0.0);
    EXPECT_EQ(getFreeSpaceMB(L""), 0.0);
}

TEST(Paths, DeleteFolderContentsKeepsRootAndReadOnlyFiles)
{
    test::TempFolder temp(L"del");
    const std::wstring root = temp / L"root";
    // CreateDirectoryW makes one level only; when a parent is missing, SHCreateDirectoryExW makes
    // the whole chain, so "root\a\b" needs no separate entry for "root\a".
    for (const wchar_t* folder : {L"root\\a\\b", L"root\\c", L"root\\empty"})
        ASSERT_TRUE(CreateDirectoryW((temp / folder).c_str(), nullptr) ||
                    SHCreateDirectoryExW(nullptr, (temp / folder).c_str(), nullptr) == ERROR_SUCCESS);
    for (const wchar_t* file : {L"root\\top.txt", L"root\\a\\one.bin", L"root\\a\\b\\deep.txt", L"root\\c\\locked.txt"})
        ASSERT_TRUE(test::writeFile(temp / file, "data"));
    // The read-only attribute is what keeps this file, and so the folder "c", through the deletion
    // below.
    SetFileAttributesW((temp / L"root\\c\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    // Every deletable file and each folder left empty is removed; the read-only file, its folder
    // and root itself remain.
    deleteFolderContents(root);
    EXPECT_TRUE(test::folderExists(root));
    EXPECT_EQ(test::listFiles(root), std::vector<std::wstring>{L"c\\locked.txt"});
    EXPECT_FALSE(test::folderExists(temp / L"root\\a"));
    EXPECT_FALSE(test::folderExists(temp / L"root\\empty"));

    // A missing folder and an empty path must return without crashing; nothing else is checked for
    // them.
    deleteFolderContents(temp / L"does-not-exist");
    deleteFolderContents(L"");
}

TEST(Paths, FindProcessWindowMatchesClassAndProcess)
{
    // A one-pixel popup of a private class owned by this process gives findProcessWindow a window
    // to find.
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZorviPathsTestWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    // Both the class name and the owning process must match: a class name one character short and
    // another process id each give null.
    EXPECT_EQ(findProcessWindow(GetCurrentProcessId(), L"ZorviPathsTestWindow"), window);
    EXPECT_EQ(findProcessWindow(GetCurrentProcessId(), L"ZorviPathsTestWindo"), nullptr);
    EXPECT_EQ(findProcessWindow(GetCurrentProcessId() + 4, L"ZorviPathsTestWindow"), nullptr);
    DestroyWindow(window);
}

} // namespace
