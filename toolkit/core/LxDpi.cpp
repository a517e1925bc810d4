/*
 * Reads a window's DPI by trying GetDpiForWindow, then GetDpiForMonitor from shcore.dll, then the
 * screen DC's LOGPIXELSX, and turns a DPI into a clamped scale. Optional entry points are looked
 * up at run time, so the code also runs where they are missing.
 */
#include "LxDpi.h"

#include "SetupLog.h"
#include "SystemLibrary.h"

namespace {

template <typename Function>
Function user32Function(const char* name)
{
    // GetModuleHandleW does not load user32; the result is null when user32 is not loaded or lacks
    // the export.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

int lxDpiForWindow(HWND hwnd)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Looked up once per process through the function-local static.
    static const auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (hwnd && getDpiForWindow)
        return static_cast<int>(getDpiForWindow(hwnd));
    // Windows 8.1: the effective DPI of the window's monitor.
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    // The static keeps shcore loaded for the rest of the process.
    static UniqueLibrary shcore = loadSystemLibrary(L"shcore.dll");
    static const auto getDpiForMonitor =
        shcore ? reinterpret_cast<GetDpiForMonitorFunction>(
                     reinterpret_cast<void*>(GetProcAddress(shcore.get(), "GetDpiForMonitor")))
               : nullptr;
    UINT x = 0, y = 0;
    if (hwnd && getDpiForMonitor && SUCCEEDED(getDpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), 0, &x, &y)))
        return static_cast<int>(x);
    // Last resort, also taken for a null window; 96 when no screen DC is available.
    HDC screen = GetDC(nullptr);
    if (!screen)
        return kLxDefaultDpi;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

double lxScaleForDpi(int dpi)
{
    // Example: 144 gives 1.5; 0 becomes 96 and gives 1.0; 600 becomes 480 and gives 5.0, each
    // clamp logging one line.
    int used = dpi;
    if (used < kLxDefaultDpi)
        used = kLxDefaultDpi;
    else if (used > kLxMaximumDpi)
        used = kLxMaximumDpi;
    if (used != dpi)
        logPrint(L"lxScaleForDpi, the system reports %d DPI, drawn at %d DPI.", dpi, used);
    return static_cast<double>(used) / kLxDefaultDpi;
}

bool lxSetThreadPerMonitorAware()
{
    using SetContextFunction = HANDLE(WINAPI*)(HANDLE);
    static const auto setContext = user32Function<SetContextFunction>("SetThreadDpiAwarenessContext");
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, which older headers do not name.
    const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    return setContext && setContext(perMonitorV2) != nullptr;
}
