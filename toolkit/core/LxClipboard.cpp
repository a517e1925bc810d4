/*
 * Two scope guards pair each clipboard opening and each global memory lock with its close or
 * unlock on every return path. The constructor makes a hidden window, stores this in a property on
 * it and subclasses it, so that windowProc can find the object. windowProc forwards the viewer
 * chain's messages to the next viewer and passes every other message to the window's previous
 * procedure. clipboardText and setClipboardText keep the clipboard open with that window for the
 * length of the call only.
 */
#include "LxClipboard.h"

#include <cstring>

#include "LxSingleton.h"
#include "SetupLog.h"
#include "Text.h"

namespace {

const wchar_t kWindowProperty[] = L"LxClipboard";

// The clipboard opened by a window for one scope; OpenClipboard does not wait for another holder.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) : m_open(OpenClipboard(owner) != FALSE) {}
    ~OpenedClipboard()
    {
        if (m_open)
            CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool isOpen() const { return m_open; }

private:
    bool m_open;
};

// Global memory locked for one scope.
template <typename T>
class LockedGlobal {
public:
    // Null memory gives null data and takes no lock.
    explicit LockedGlobal(HGLOBAL memory) : m_memory(memory), m_data(memory ? static_cast<T*>(GlobalLock(memory)) : nullptr) {}
    ~LockedGlobal()
    {
        if (m_data)
            GlobalUnlock(m_memory);
    }
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    T* data() const { return m_data; }
    // Characters before the first zero, within the memory's size.
    std::size_t length() const
    {
        // The block may be larger than the text written into it, so the scan stops at the first
        // zero or at the block's end, whichever comes first. A text without a terminator still
        // ends inside the block.
        const std::size_t capacity = GlobalSize(m_memory) / sizeof(T);
        std::size_t n = 0;
        while (n < capacity && m_data[n])
            ++n;
        return n;
    }

private:
    HGLOBAL m_memory;
    T* m_data;
};

}  // namespace

LxClipboard* LxClipboard::instance()
{
    return LxSingleton<LxClipboard>::instance();
}

LxClipboard::LxClipboard()
{
    m_window.reset(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!m_window) {
        logPrint(L"LxClipboard::LxClipboard, CreateWindowExW failed (%lu).", GetLastError());
        return;
    }
    // Set before subclassing, so windowProc finds the object from the first message it gets.
    SetPropW(m_window.get(), kWindowProperty, this);
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_window.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LxClipboard::windowProc)));
    // SetClipboardViewer returns null both for the first viewer in the chain and on failure; the
    // cleared error tells the two apart.
    SetLastError(0);
    m_nextViewer = SetClipboardViewer(m_window.get());
    m_inChain = m_nextViewer || GetLastError() == 0;
}

LxClipboard::~LxClipboard()
{
    if (!m_window)
        return;
    // Leaving the chain lets the window before this one relink to m_nextViewer.
    if (m_inChain)
        ChangeClipboardChain(m_window.get(), m_nextViewer);
    // Puts back the previous procedure before m_window destroys the window.
    if (m_previousProc)
        SetWindowLongPtrW(m_window.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    RemovePropW(m_window.get(), kWindowProperty);
}

LRESULT CALLBACK LxClipboard::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = static_cast<LxClipboard*>(GetPropW(hwnd, kWindowProperty));
    if (self) {
        if (message == WM_CHANGECBCHAIN) {
            // When the window leaving the chain is our next viewer, link past it; otherwise pass
            // the notice down the chain.
            if (reinterpret_cast<HWND>(wParam) == self->m_nextViewer)
                self->m_nextViewer = reinterpret_cast<HWND>(lParam);
            else if (self->m_nextViewer)
                SendMessageW(self->m_nextViewer, message, wParam, lParam);
        } else if (message == WM_DRAWCLIPBOARD && self->m_nextViewer) {
            SendMessageW(self->m_nextViewer, message, wParam, lParam);
        }
        // The two chain messages are handled entirely here; every other message goes to the
        // previous procedure.
        if (self->m_previousProc && message != WM_CHANGECBCHAIN && message != WM_DRAWCLIPBOARD)
            return CallWindowProcW(self->m_previousProc, hwnd, message, wParam, lParam);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LxString LxClipboard::clipboardText() const
{
    // Availability is checked first, so the clipboard is not opened when it holds no text.
    const bool unicode = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
    if (!unicode && !IsClipboardFormatAvailable(CF_TEXT))
        return LxString();
    OpenedClipboard clipboard(m_window.get());
    if (!clipboard.isOpen())
        return LxString();
    if (unicode) {
        LockedGlobal<wchar_t> text(GetClipboardData(CF_UNICODETEXT));
        return text.data() ? LxString(text.data(), text.length()) : LxString();
    }
    LockedGlobal<char> text(GetClipboardData(CF_TEXT));
    if (!text.data())
        return LxString();
    // CF_TEXT holds bytes in the ANSI code page, which are widened here.
    return LxString(multiByteToWide(text.data(), static_cast<int>(text.length()), CP_ACP).c_str());
}

bool LxClipboard::setClipboardText(const LxString& text)
{
    OpenedClipboard clipboard(m_window.get());
    if (!clipboard.isOpen())
        return false;
    if (!EmptyClipboard())
        return false;
    // An empty text leaves the clipboard emptied and returns true.
    if (text.isEmpty())
        return true;
    // Counts the terminating zero, so 8 characters take 18 bytes.
    const std::size_t bytes = (static_cast<std::size_t>(text.size()) + 1) * sizeof(wchar_t);
    UniqueGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    {
        LockedGlobal<wchar_t> target(memory.get());
        // A failed GlobalAlloc also ends here, with the clipboard already emptied.
        if (!target.data())
            return false;
        std::memcpy(target.data(), text.c_str(), bytes);
    }
    // On failure the guard still owns the memory and frees it.
    if (!SetClipboardData(CF_UNICODETEXT, memory.get()))
        return false;
    memory.release();  // the clipboard owns it now
    return true;
}
