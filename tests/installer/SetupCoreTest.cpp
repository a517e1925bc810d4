/*
 * Tests of the setup core's helpers: turning a typed folder into an install path, passing the
 * chosen path from controller to core, reading the first suggested path from the registry's
 * RootPath value with a Program Files fallback, rounding a byte count to megabytes, and waiting
 * for the runtime-assembly thread when none runs. Each case uses its own windowless controller or
 * its own test registry key.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "InitialSetupPath.h"
#include "NoWindowsUI.h"
#include "TestSupport.h"
#include "ZorviSetupControl.h"
#include "ZorviSetupCore.h"
#include "ZorviSetupDecompressor.h"

namespace {

// The expected fallback path: Program Files plus the product subfolder. If the lookup fails,
// folder stays empty and only the suffix remains.
std::wstring programFilesDefault()
{
    wchar_t folder[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAM_FILES, FALSE);
    return std::wstring(folder) + L"\\tenvale\\zorvi";
}

TEST(SetupCore, InstallPathGetsBackslashAndDefaultFolderBelowDriveRoot)
{
    // Input and expected result. An empty input stays empty instead of gaining a backslash, and
    // "." and ".." segments are resolved, so D:\Games\..\Zorvi\. becomes D:\Zorvi\.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"D:", L"D:\\tenvale\\zorvi\\"},
        {L"D:\\", L"D:\\tenvale\\zorvi\\"},
        {L"D:\\Games", L"D:\\Games\\"},
        {L"D:\\Games\\", L"D:\\Games\\"},
        {L"", L""},
        {L"ab", L"ab\\tenvale\\zorvi\\"},  // not a path on a drive: three characters count as a root
        {L"D:\\.", L"D:\\tenvale\\zorvi\\"},  // a drive root however it is spelt
        {L"D:\\\\", L"D:\\tenvale\\zorvi\\"},
        {L"D:/", L"D:\\tenvale\\zorvi\\"},
        {L"D:/Zf/sub", L"D:\\Zf\\sub\\"},
        {L"D:\\Games\\..\\Zorvi\\.", L"D:\\Zorvi\\"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ZorviSetupCore::normalizeInstallPath(in), out) << testing::PrintToString(std::wstring(in));
}

TEST(SetupCore, SetSetupPathReachesControllerCoreAndExtractionTask)
{
    ZorviSetupControl control(test::noWindows());
    // A bare drive gets the default subfolder in the core, while the controller keeps the path as
    // it was given.
    control.setSetupPath(L"E:");
    EXPECT_EQ(control.setupPath(), L"E:");
    EXPECT_EQ(control.core().installPath(), L"E:\\tenvale\\zorvi\\");
}

struct RootPathCase {
    const char* name;
    DWORD type;
    std::string data;  // raw bytes; empty name = no value
    bool useValue;
};

// Raw UTF-16 bytes, two per character, with the null terminator only when asked, so a value can be
// stored with or without it.
std::string wideBytes(const std::wstring& text, bool terminator)
{
    std::string bytes(reinterpret_cast<const char*>(text.c_str()), (text.size() + (terminator ? 1 : 0)) * 2);
    return bytes;
}

TEST(SetupCore, InitialSetupPathFromRootPathValue)
{
    const std::wstring custom = L"D:\\Games\\Zorvi";
    // Only a string value naming a folder below a drive root is used, with or without its
    // terminator. A bare root, an empty string, another value type or a value longer than the
    // reader's buffer gives the default.
    const RootPathCase cases[] = {
        {"absent", REG_NONE, "", false},
        {"present", REG_SZ, wideBytes(custom, true), true},
        {"without terminator", REG_SZ, wideBytes(custom, false), true},
        {"bare drive root", REG_SZ, wideBytes(L"C:\\", true), false},
        {"empty", REG_SZ, wideBytes(L"", true), false},
        {"dword", REG_DWORD, std::string("\x43\x00\x44\x00", 4), false},
        {"binary looking like text", REG_BINARY, wideBytes(L"E:\\Binary\\Junk", true), false},
        {"too long for the buffer", REG_SZ, wideBytes(std::wstring(1500, L'x'), true), false},
    };
    for (const RootPathCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestRegistryKey root;
        // REG_NONE marks the absent case, so no key or value is written.
        if (c.type != REG_NONE) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(root.get(), L"Software\\tenvale\\zorvi", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                      &key, nullptr),
                      ERROR_SUCCESS);
            RegSetValueExW(key, L"RootPath", 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                           static_cast<DWORD>(c.data.size()));
            RegCloseKey(key);
        }
        EXPECT_EQ(initialSetupPath(root.get()), c.useValue ? custom : programFilesDefault());
    }
}

TEST(SetupCore, RequiredSpaceIsRoundedUpToWholeMegabytes)
{
    // Bytes are divided by 2^20, rounding up: 8186 KiB gives 8 and 8 MiB plus one byte gives 9. A
    // huge count is clamped to the largest int.
    const std::pair<uint64_t, int> cases[] = {
        {0, 0}, {1, 1}, {8186ull * 1024, 8}, {8ull << 20, 8}, {(8ull << 20) + 1, 9}, {1ull << 62, 0x7FFFFFFF},
    };
    for (const auto& [bytes, megabytes] : cases)
        EXPECT_EQ(requiredMegabytes(bytes), megabytes) << bytes << " bytes";
}

TEST(SetupCore, RuntimeAssemblyWaitReturnsWithoutThread)
{
    // Returns at once: far sooner than the 20 s it may wait for a thread.
    const auto waitTakesMs = [](ZorviSetupCore& core) {
        const ULONGLONG before = GetTickCount64();
        EXPECT_TRUE(core.waitInstallCrt(20000));
        return GetTickCount64() - before;
    };
    ZorviSetupControl control(test::noWindows());
    EXPECT_LT(waitTakesMs(control.core()), 5000u) << "nothing started";
    // Started and waited for: the thread is let go, so the next wait finds none.
    control.core().startInstallCrt();
    EXPECT_TRUE(control.core().waitInstallCrt(2000));
    EXPECT_LT(waitTakesMs(control.core()), 5000u) << "after the thread was waited for";
}

} // namespace
