#pragma once
// How a program's bridge holds one of its windows: it owns the window (made on first use, deleted
// with the holder; a closed window is only hidden and its native window destroyed, never deleted
// by itself), and keeps its native handle for posting from any thread. UI thread only, except
// post() and handle().

#include <windows.h>

#include <atomic>
#include <memory>

// Posts message to window; false (nothing posted) when window is null or no longer a window, so a
// heap value meant for the receiver is then the caller's to free.
bool postToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

template <typename W>
class ProgramWindow {
public:
    ProgramWindow() = default;
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;
    ~ProgramWindow() { reset(); }

    // The window, made on first use.
    W& window()
    {
        if (!m_window)
            m_window = std::make_unique<W>();
        return *m_window;
    }
    // The window while it exists (null before), without making it.
    W* get() const { return m_window.get(); }

    // Shows the window (made on first use) with the Windows show command and takes its handle.
    W& show(int showCommand)
    {
        W& shown = window();
        shown.showWindow(showCommand);
        m_handle = shown.nativeWindowHandle();
        return shown;
    }

    // The native handle taken at the last show; it stays after the window closed, when posts to it
    // fail. Any thread.
    HWND handle() const { return m_handle.load(); }
    // Posts to the window; see postToWindow. Any thread.
    bool post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return postToWindow(handle(), message, wParam, lParam);
    }

    // Forgets the handle and deletes the window.
    void reset()
    {
        m_handle = nullptr;
        m_window.reset();
    }

private:
    std::unique_ptr<W> m_window;
    std::atomic<HWND> m_handle{nullptr};
};
