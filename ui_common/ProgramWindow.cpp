#include "ProgramWindow.h"

bool postToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // PostMessageW with a null window would land in the calling thread's own queue; a window that
    // is gone takes nothing.
    return window && IsWindow(window) && PostMessageW(window, message, wParam, lParam);
}
