// Holds a test lane's Wine desktop for the whole test run. scripts/test starts one in each lane
// before the tests. Without it, the desktop process that Wine starts for a test's first window
// inherits that test's output and outlives the test by a second (Wine closes a desktop that nobody
// uses only after a delay): a second that ctest waits for, until the output ends, after nearly
// every test.
//
// Writes "ready" and a line end to its standard output once the desktop runs.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Asking for the desktop window starts the desktop's process (if it does not run yet) and
    // makes this process one of the desktop's users.
    if (!GetDesktopWindow())
        return 1;
    const char ready[] = "ready\n";
    DWORD written = 0;
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), ready, sizeof ready - 1, &written, nullptr))
        return 1;
    // scripts/test ends it with the lane's Wine server; one left behind ends within a day.
    Sleep(24 * 60 * 60 * 1000);
    return 0;
}
