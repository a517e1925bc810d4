// Holds a test lane's Wine desktop for the whole test run. scripts/test starts one in each lane
// before the tests, with its output going nowhere. Without it, the desktop process that Wine starts
// for a test's first window inherits that test's output and outlives the test by a second (Wine
// closes a desktop that nobody uses only after a delay): a second that ctest waits for, until the
// output ends, after nearly every test.
//
// usage: zorvi_lane_keeper.exe MARKER   creates the file MARKER once the desktop runs.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    std::wstring marker = commandLine ? commandLine : L"";
    if (marker.size() >= 2 && marker.front() == L'"' && marker.back() == L'"')
        marker = marker.substr(1, marker.size() - 2);
    // Asking for the desktop window starts the desktop's process (if it does not run yet) and
    // makes this process one of the desktop's users.
    if (marker.empty() || !GetDesktopWindow())
        return 1;
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    CloseHandle(file);
    // scripts/test ends it with the lane's Wine server; one left behind ends within a day.
    Sleep(24 * 60 * 60 * 1000);
    return 0;
}
