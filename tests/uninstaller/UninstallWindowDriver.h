#pragma once
// Drives the real uninstaller windows from the test process as a user would: finds them on the
// virtual display, clicks and types with xdotool (a program of the X display, run through a shell
// that reports its exit code; the window handles the input later, so every action is followed by
// polling for its effect), and reads their pixels back from the screen.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "LxGeometry.h"
#include "RealWindow.h"
#include "TestSupport.h"

namespace uninstall_test {

// Title of both uninstaller windows.
extern const wchar_t kWindowTitle[];
// Sizes of the windows with their shadow margins.
constexpr int kPromptWidth = 356, kPromptHeight = 216;
constexpr int kProgressWidth = 538, kProgressHeight = 342;
constexpr int kShadow = 8;

// Places in the windows (relative to their top-left corner, shadow included) where the skin puts
// the buttons: their centres.
constexpr POINT kPromptOk{8 + 340 - 70 - 90 - 20 - 45, 8 + 200 - 40 - 15};
constexpr POINT kPromptCancel{8 + 340 - 70 - 45, 8 + 200 - 40 - 15};
constexpr POINT kPromptClose{8 + 340 - 15, 8 + 15};
constexpr POINT kProgressOk{8 + 210 + 45, 8 + 326 - 44 - 15};
constexpr POINT kProgressClose{8 + 522 - 15, 8 + 15};
// The progress bar's row and the ends of its bar (inclusive; the bar starts at the 2-pixel inset).
constexpr int kBarTop = 8 + 326 - 36 - 2, kBarLeft = 8 + 76 + 2, kBarRight = 8 + 522 - 76 - 2;

// The visible uninstaller window of that size, at once or waiting at most timeoutMs; null when
// none shows.
HWND findWindow(int width, int height);
HWND waitForWindow(int width, int height, DWORD timeoutMs);
// The progress window shows its done state (its OK button).
bool progressDone(HWND window);
// The window shows its skin (the sky-blue band at the content's top edge).
bool painted(HWND window);
class WindowShot;
// Shots of the window until one shows the state, at most timeoutMs: that shot, or the last one
// taken (for the test to report what it saw).
std::unique_ptr<WindowShot> shotWhen(HWND window, const std::function<bool(const WindowShot&)>& state,
                                     DWORD timeoutMs);
// Waits at most timeoutMs until the window is hidden or gone.
bool waitUntilHidden(HWND window, DWORD timeoutMs);
bool waitUntilDestroyed(HWND window, DWORD timeoutMs);
RECT windowRect(HWND window);

// Runs xdotool with the arguments on this display and waits (at most 10 s) for it to end; true
// only when it ended with exit code 0 (a failure is also reported to the test).
bool xdotool(const std::wstring& arguments);
// Moves the pointer to (x, y) of the window and clicks the left button; true when xdotool did.
bool clickAt(HWND window, POINT point);
// Makes the window the active one (a click on its empty top band, then awaited), then presses the
// keys (xdotool names, such as "alt+F4"); false when a step failed.
bool pressKeys(HWND window, const wchar_t* keys);
// The same without any mouse event: the window is made the foreground window by this process.
bool pressKeysOnly(HWND window, const wchar_t* keys);

// What a screen reader reaches in the window, read from another process by the UI probe's walk
// (zorvi_ui_probe controls, with the window made the foreground window): one line per control,
// text and progress bar, "role<TAB>name<TAB>description<TAB>value<TAB>default" (the last field
// "default" for the button Enter clicks). False (with the listing so far) when the walk found a
// control without a readable name or with an unfitting role, a progress bar without a
// percentage, or an object with nothing to say, or when the probe could not run.
bool accessibleControls(HWND window, std::wstring* listing);

// Runs the program as runProgram does, answering its windows meanwhile as a user who lets it go
// ahead without removing anything new: Cancel on the prompt, OK on the progress window once done.
test::ProcessResult runAnswering(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs);

// A white window covering the screen below the uninstaller's windows, so that their shadow and
// rounded corners show against a known colour. Closed on destruction.
class WhiteBackdrop {
public:
    WhiteBackdrop();
    ~WhiteBackdrop();
    WhiteBackdrop(const WhiteBackdrop&) = delete;
    WhiteBackdrop& operator=(const WhiteBackdrop&) = delete;

private:
    HANDLE m_thread = nullptr;  // owns the window and its message loop
    DWORD m_threadId = 0;
};

// The pixels of a window on the screen, copied once; save writes them as a PNG below build/.
class WindowShot : public ScreenShot {
public:
    explicit WindowShot(HWND window);
    // at() that reads outside the shot as transparent black.
    LxColor pixel(int x, int y) const;
    // Pixels in the rectangle (inclusive corners) within tolerance of the colour, per channel.
    int count(const RECT& area, const LxColor& color, int tolerance) const;
    void save(const wchar_t* name) const;
};

// Length in pixels of the progress bar's filled part in a shot of the progress window: from the
// bar's left end to its last bar-coloured pixel.
int filledBarLength(const WindowShot& shot);

} // namespace uninstall_test
