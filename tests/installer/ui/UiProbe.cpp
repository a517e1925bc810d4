// zorvi_ui_probe: what the shell tests that drive the installer's windows with xdotool need from
// inside Wine. One command per run:
//   grab <name.png> <x> <y> <width> <height> [<px> <py>]...
//       writes that rectangle of the screen as a PNG below build/ and prints "px,py=r g b" for
//       each point asked for (relative to the rectangle)
//   minimize <x> <y> | restore <x> <y>
//       minimises the top-level window under that screen point, or restores it the way the
//       taskbar does (WM_SYSCOMMAND with SC_RESTORE)
//   closestate <x> <y>
//       prints "grey" or "enabled": the Close item of that window's system menu
// Exit code 0 when done, 1 when no window is there, 2 for a wrong call.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "LxGdiplus.h"
#include "RealWindow.h"

namespace {

HWND windowAt(const wchar_t* x, const wchar_t* y)
{
    const POINT point = {_wtoi(x), _wtoi(y)};
    HWND window = WindowFromPoint(point);
    return window ? GetAncestor(window, GA_ROOT) : nullptr;
}

int grab(int argc, wchar_t** argv)
{
    if (argc < 7 || argc % 2 == 0)
        return 2;
    const int x = _wtoi(argv[3]), y = _wtoi(argv[4]), width = _wtoi(argv[5]), height = _wtoi(argv[6]);
    if (width <= 0 || height <= 0)
        return 2;
    LxGdiplusSession gdiplus;
    ScreenShot shot(x, y, width, height);
    shot.save(argv[2]);
    for (int i = 7; i + 1 < argc; i += 2) {
        const int px = _wtoi(argv[i]), py = _wtoi(argv[i + 1]);
        if (px < 0 || py < 0 || px >= width || py >= height)
            continue;
        const LxColor c = shot.at(px, py);
        std::wprintf(L"%d,%d=%d %d %d\n", px, py, c.r, c.g, c.b);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"grab")
        return grab(argc, argv);
    if (argc != 4)
        return 2;
    HWND window = windowAt(argv[2], argv[3]);
    if (!window)
        return 1;
    if (command == L"minimize") {
        ShowWindow(window, SW_MINIMIZE);
    } else if (command == L"restore") {
        PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (command == L"closestate") {
        const UINT state = GetMenuState(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND);
        std::wprintf(L"%ls\n", state != UINT(-1) && (state & (MF_GRAYED | MF_DISABLED)) ? L"grey" : L"enabled");
    } else {
        return 2;
    }
    return 0;
}
