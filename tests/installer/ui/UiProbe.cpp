// zorvi_ui_probe: what the shell tests that drive the installer's windows with xdotool need from
// inside Wine. One command per run:
//   grab <name.png> <x> <y> <width> <height> [<px> <py>]...
//       writes that rectangle of the screen as a PNG below build/ and prints "px,py=r g b" for
//       each point asked for (relative to the rectangle)
//   minimize | restore
//       minimises the installer's window, or restores it the way the taskbar does
//       (WM_SYSCOMMAND with SC_RESTORE)
//   placement
//       prints "iconic <0 or 1> height <restored window height>"
//   clipboard <hex>
//       puts the text of the UTF-16 code units given as 4-digit hex (4e2d6587 = two CJK
//       characters) on the clipboard, for a paste into the installer (xdotool types Latin only)
//   damagedcopy <ZorviSetup.exe> <copy.exe>
//       copies the installer with a payload digest that does not match its archive
// The installer's window is the visible top-level window whose title begins with "Zorvi8 " (the
// tests that use these commands run one installer). Exit code 0 when done, 1 when no such window
// is there, 2 for a wrong call.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "LxGdiplus.h"
#include "RealWindow.h"

namespace {

BOOL CALLBACK findInstaller(HWND window, LPARAM found)
{
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (IsWindowVisible(window) && std::wcsncmp(title, L"Zorvi8 ", 7) == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND installerWindow()
{
    HWND found = nullptr;
    EnumWindows(findInstaller, reinterpret_cast<LPARAM>(&found));
    return found;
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

// The installer's payload digest ("ZIP" 102) replaced by zeros: the extraction refuses the archive.
int damagedCopy(const wchar_t* from, const wchar_t* to)
{
    if (!CopyFileW(from, to, FALSE))
        return 1;
    HANDLE update = BeginUpdateResourceW(to, FALSE);
    if (!update)
        return 1;
    unsigned char digest[32] = {};
    const BOOL replaced = UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(102),
                                          MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), digest, sizeof digest);
    return EndUpdateResourceW(update, !replaced) && replaced ? 0 : 1;
}

int setClipboard(const std::wstring& hex)
{
    std::wstring text;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4)
        text += static_cast<wchar_t>(std::wcstoul(hex.substr(i, 4).c_str(), nullptr, 16));
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return 1;
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return 1;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!set)
        GlobalFree(memory);  // the clipboard owns it only once set
    CloseClipboard();
    return set ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"grab")
        return grab(argc, argv);
    if (command == L"clipboard")
        return argc == 3 ? setClipboard(argv[2]) : 2;
    if (command == L"damagedcopy")
        return argc == 4 ? damagedCopy(argv[2], argv[3]) : 2;
    if (argc != 2)
        return 2;
    HWND window = installerWindow();
    if (!window)
        return 1;
    if (command == L"minimize") {
        ShowWindow(window, SW_MINIMIZE);
    } else if (command == L"restore") {
        PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (command == L"placement") {
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof(placement);
        GetWindowPlacement(window, &placement);
        const RECT& r = placement.rcNormalPosition;
        std::wprintf(L"iconic %d height %ld\n", IsIconic(window) ? 1 : 0, r.bottom - r.top);
    } else {
        return 2;
    }
    return 0;
}
