// The least a program does to show one layered window of the gallery's size (640 x 650), titled
// "benchbare", painted once with UpdateLayeredWindow; Escape or closing ends it.
#include <windows.h>

#include <cstring>

namespace {

// Escape destroys the window; WM_DESTROY then posts the quit message that makes GetMessageW return
// 0 and ends the loop in wWinMain. Every other message goes to the default procedure.
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    const int width = 640, height = 650;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"BenchBareWindow";
    RegisterClassW(&wc);
    // The window has no WM_PAINT handling: being layered, it shows only what UpdateLayeredWindow
    // gives it below. WS_POPUP leaves it without a frame.
    HWND hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, wc.lpszClassName, L"benchbare", WS_POPUP, 0, 0,
                                width, height, nullptr, nullptr, instance, nullptr);
    // A 32-bit DIB the size of the window. The positive height makes it bottom-up, which does not
    // matter here because every pixel is the same.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // UpdateLayeredWindow reads its pixels from a DC, so the DIB must be selected into the memory
    // DC first.
    HGDIOBJ old = SelectObject(memory, dib);
    auto* pixels = static_cast<unsigned*>(bits);
    // Every pixel gets the same value with an alpha byte of 0xff, so the per-pixel alpha blend
    // shows it fully opaque.
    for (int i = 0; i < width * height; ++i)
        pixels[i] = 0xfff6f8fa;
    POINT position = {100, 100}, source = {0, 0};
    SIZE size = {width, height};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // One call places the window at (100, 100), sizes it and copies the pixels. ShowWindow comes
    // after it, so the first frame shown already has content.
    UpdateLayeredWindow(hwnd, screen, &position, &size, memory, &source, 0, &blend, ULW_ALPHA);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The previous bitmap goes back into the DC before the DIB is deleted, because a bitmap still
    // selected into a DC cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return 0;
}
