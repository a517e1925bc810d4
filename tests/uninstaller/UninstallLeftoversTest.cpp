// End to end: what a complete installation and removal leave on disk, for each way of removing.
// Only the logs of the data folder's setup folder may stay.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "Paths.h"
#include "UninstallFixture.h"
#include "UninstallWindowDriver.h"

namespace {

using namespace uninstall_test;

// Every file and folder below folder, relative, folders ending in a backslash.
std::set<std::wstring> contents(const std::wstring& folder, const std::wstring& relative = L"")
{
    std::set<std::wstring> found;
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW((folder + relative + L"*").c_str(), &data));
    if (!find)
        return found;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            found.insert(relative + name + L"\\");
            const std::set<std::wstring> below = contents(folder, relative + name + L"\\");
            found.insert(below.begin(), below.end());
        } else {
            found.insert(relative + name);
        }
    } while (FindNextFileW(find.get(), &data));
    return found;
}

std::wstring tempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, buffer);
    return buffer;
}

// The confirmation path a user takes: the program of the install folder, OK on its prompt, then OK
// on the copy's progress window once it is done. True when each step came within timeoutMs.
bool removeThroughTheWindows(const std::wstring& program, DWORD timeoutMs)
{
    test::RunningProgram first(program);
    const HWND prompt = waitForWindow(kPromptWidth, kPromptHeight, timeoutMs);
    if (!prompt || !shotWhen(prompt, [](const WindowShot&) { return true; }, timeoutMs) ||
        !test::waitUntil([prompt] { return painted(prompt); }, timeoutMs) || !clickAt(prompt, kPromptOk))
        return false;
    const HWND progress = waitForWindow(kProgressWidth, kProgressHeight, timeoutMs);
    if (!progress || first.waitExit(timeoutMs) != 0)
        return false;
    return test::waitUntil([progress] { return progressDone(progress); }, timeoutMs) && clickAt(progress, kProgressOk) &&
           waitUntilDestroyed(progress, timeoutMs);
}

TEST(UninstallLeftovers, EveryWayOfRemovingLeavesOnlyTheLogs)
{
    struct Way {
        const char* name;
        std::function<bool(const std::wstring& folder)> remove;  // the installation's folder
    };
    const Way ways[] = {
        {"-quiet, as deployment tools start it",
         [](const std::wstring& folder) {
             const auto result = test::runProgram(folder + L"\\Uninstall.exe", L"-quiet", 120000);
             return result.finished && result.exitCode == 0;
         }},
        {"-delete",
         [](const std::wstring& folder) {
             const auto result = runAnswering(folder + L"\\Uninstall.exe", L"-delete -path " + test::quoted(folder), 120000);
             return result.finished && result.exitCode == 0;
         }},
        {"the confirmation prompt", [](const std::wstring& folder) {
             return removeThroughTheWindows(folder + L"\\Uninstall.exe", 60000);
         }},
    };
    const std::set<std::wstring> logs = {L"setup\\", L"setup\\setupV2.log", L"setup\\unistV2.log"};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        UserStateGuard user;
        test::TempFolder root(L"leftovers");
        const std::wstring folder = root / L"Zorvi";
        struct Place {
            std::wstring path;
            std::set<std::wstring> before;
        };
        Place places[] = {{getDataFolder(), {}}, {tempFolder(), {}}, {root.path(), {}}};
        RemoveDirectoryW(workFolder().c_str());  // an empty one that an earlier test left
        for (Place& place : places)
            place.before = contents(place.path);

        ASSERT_EQ(installWithTheInstaller(folder), 0);
        ASSERT_TRUE(way.remove(folder));
        // The copy's own file and folder, and the installation's folder, follow within seconds.
        EXPECT_TRUE(waitUntilGone(folder, 15000));
        EXPECT_TRUE(waitForProcessesBelow(workFolder(), 15000));
        EXPECT_TRUE(waitUntilGone(workFolder(), 20000)) << "the copies' folder stays: "
                                                        << testing::PrintToString(contents(workFolder()));

        for (const Place& place : places) {
            std::vector<std::wstring> left;
            for (const std::wstring& item : contents(place.path))
                if (!place.before.count(item) && !(place.path == getDataFolder() && logs.count(item)) &&
                    item.compare(0, 12, L"zorvi-tests\\") != 0)  // the tests' own folders, this one's included
                    left.push_back(item);
            EXPECT_TRUE(left.empty()) << "left in " << testing::PrintToString(place.path) << ": "
                                      << testing::PrintToString(left);
        }
    }
}

} // namespace
