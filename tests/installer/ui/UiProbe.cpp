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
//   sync
//       sends the installer's window a message that does nothing and returns once its thread has
//       handled it (so has finished what it was doing); exit code 1 when it does not within 10 s
//   clipboard <hex>
//       puts the text of the UTF-16 code units given as 4-digit hex (4e2d6587 = two CJK
//       characters) on the clipboard, for a paste into the installer (xdotool types Latin only)
//   damagedcopy <ZorviSetup.exe> <copy.exe>
//       copies the installer with a payload digest that does not match its archive
//   accessible [<name>]
//       walks the installer window's IAccessible tree (AccessibleObjectFromWindow, then the
//       children of every object) and prints "name<TAB>value" in UTF-8 for every descendant; with a
//       name, prints only the value of the first descendant of that name or, for the identifiers
//       tools use, of that description (exit code 1 when none)
//   controls [<file>]
//       the same walk over what a screen reader reaches (visible objects): prints "role<TAB>name<TAB>
//       description<TAB>value<TAB>default" in UTF-8 (to the file when one is given; the last field
//       says "default" for the button Enter clicks) for each control Tab
//       reaches, each text and each progress bar; exit code 1 when one of them has an empty name or
//       "NoNameWidget", a control's role is not a push button, check box, link, editable text or
//       scroll bar, a progress bar's value is not a percentage ("0%" to "100%"), or a visible
//       object without children has nothing to say (a client area rather than a named control, a
//       text or a graphic)
// The window is the foreground window when its title begins with "Zorvi8 " (the programs' windows
// all do), else the first visible top-level window with such a title (the tests that use these
// commands run one program, or make the window they ask about the foreground one). Exit code 0
// when done, 1 when no such window is there, 2 for a wrong call.

#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "ComSupport.h"
#include "LxAccessibility.h"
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
    HWND found = GetForegroundWindow();
    wchar_t title[64] = {};
    if (found && IsWindowVisible(found) && GetWindowTextW(found, title, 64) > 0 && std::wcsncmp(title, L"Zorvi8 ", 7) == 0)
        return found;
    found = nullptr;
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
    if (!shot.taken() || !shot.save(argv[2])) {
        std::fwprintf(stderr, L"grab: the screen could not be read or the shot not saved (error %lu)\n", GetLastError());
        return 3;
    }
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

// A text of an accessible object ("" when it has none).
std::wstring accessibleText(IAccessible* object, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*))
{
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    std::wstring result;
    if ((object->*get)(self, &text) == S_OK && text)
        result.assign(text, SysStringLen(text));
    SysFreeString(text);
    return result;
}

void writeUtf8(const std::wstring& line, FILE* out = stdout)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &utf8[0], bytes, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), out);
}

// The accessible objects of the object's children (those that are objects of their own).
std::vector<ComPtr<IAccessible>> childrenOf(IAccessible* object)
{
    std::vector<ComPtr<IAccessible>> objects;
    long count = 0;
    if (object->get_accChildCount(&count) != S_OK || count <= 0)
        return objects;
    std::vector<VARIANT> children(static_cast<size_t>(count));
    long obtained = 0;
    if (FAILED(AccessibleChildren(object, 0, count, children.data(), &obtained)))
        return objects;
    for (long i = 0; i < obtained; ++i) {
        VARIANT& child = children[static_cast<size_t>(i)];
        ComPtr<IAccessible> accessible;
        if (child.vt == VT_DISPATCH && child.pdispVal)
            child.pdispVal->QueryInterface(kLxIidAccessible, reinterpret_cast<void**>(accessible.put()));
        VariantClear(&child);
        if (accessible)
            objects.push_back(std::move(accessible));
    }
    return objects;
}

// Depth first below the object; true once the named descendant was printed.
bool walkAccessible(IAccessible* object, const std::wstring& wanted)
{
    for (const ComPtr<IAccessible>& accessible : childrenOf(object)) {
        const std::wstring name = accessibleText(accessible.get(), &IAccessible::get_accName);
        const std::wstring value = accessibleText(accessible.get(), &IAccessible::get_accValue);
        const std::wstring description = accessibleText(accessible.get(), &IAccessible::get_accDescription);
        if (wanted.empty()) {
            writeUtf8(name + L"\t" + value + L"\n");
        } else if (name == wanted || description == wanted) {
            writeUtf8(value + L"\n");
            return true;
        }
        if (walkAccessible(accessible.get(), wanted))
            return true;
    }
    return false;
}

// Depth first below the object: every visible control that takes keyboard focus, text and
// progress bar, added to the listing; false when one has no usable name, an unfitting role or (a
// progress bar) no percentage, or when a visible leaf has nothing to say.
bool walkControls(IAccessible* object, std::wstring& listing)
{
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    bool good = true;
    for (const ComPtr<IAccessible>& accessible : childrenOf(object)) {
        VARIANT state, role;
        VariantInit(&state);
        VariantInit(&role);
        accessible->get_accState(self, &state);
        accessible->get_accRole(self, &role);
        if (state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_INVISIBLE))
            continue;  // nor its children
        const long r = role.vt == VT_I4 ? role.lVal : 0;
        const bool focusable = state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_FOCUSABLE);
        const std::wstring name = accessibleText(accessible.get(), &IAccessible::get_accName);
        const bool named = !name.empty() && name != L"NoNameWidget";
        const bool leaf = childrenOf(accessible.get()).empty();
        if (focusable || r == ROLE_SYSTEM_STATICTEXT || r == ROLE_SYSTEM_PROGRESSBAR) {
            const std::wstring description = accessibleText(accessible.get(), &IAccessible::get_accDescription);
            const std::wstring value = accessibleText(accessible.get(), &IAccessible::get_accValue);
            const bool isDefault = state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_DEFAULT);
            listing += std::to_wstring(r) + L"\t" + name + L"\t" + description + L"\t" + value + L"\t" +
                       (isDefault ? L"default" : L"") + L"\n";
            const bool fits = !focusable || r == ROLE_SYSTEM_PUSHBUTTON || r == ROLE_SYSTEM_CHECKBUTTON ||
                              r == ROLE_SYSTEM_LINK || r == ROLE_SYSTEM_TEXT || r == ROLE_SYSTEM_SCROLLBAR;
            wchar_t* end = nullptr;
            const long percent = std::wcstol(value.c_str(), &end, 10);
            const bool percentage = r != ROLE_SYSTEM_PROGRESSBAR ||
                                    (!value.empty() && end && std::wcscmp(end, L"%") == 0 && percent >= 0 && percent <= 100);
            if (!named || !fits || !percentage)
                good = false;
        } else if (leaf && r != ROLE_SYSTEM_GRAPHIC && !named) {
            listing += std::to_wstring(r) + L"\t" + name + L"\t(nothing to say)\t\n";
            good = false;
        }
        good = walkControls(accessible.get(), listing) && good;
    }
    return good;
}

// The installer window's client object, null when there is none; COM must be initialised.
ComPtr<IAccessible> installerClient()
{
    ComPtr<IAccessible> client;
    HWND window = installerWindow();
    if (window && FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kLxIidAccessible,
                                                    reinterpret_cast<void**>(client.put()))))
        client.reset();
    return client;
}

int printAccessible(const std::wstring& wanted)
{
    ScopedCoInitialize com;
    const ComPtr<IAccessible> client = installerClient();
    if (!client)
        return 1;
    return walkAccessible(client.get(), wanted) || wanted.empty() ? 0 : 1;
}

int printControls(const wchar_t* file)
{
    ScopedCoInitialize com;
    const ComPtr<IAccessible> client = installerClient();
    std::wstring listing;
    const bool good = client && walkControls(client.get(), listing);
    FILE* out = file ? _wfopen(file, L"wb") : stdout;
    if (!out)
        return 2;
    writeUtf8(listing, out);
    if (file)
        std::fclose(out);
    return good ? 0 : 1;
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
    if (command == L"controls" && argc <= 3)
        return printControls(argc == 3 ? argv[2] : nullptr);
    if (command == L"accessible" && argc <= 3)
        return printAccessible(argc == 3 ? argv[2] : L"");
    if (argc != 2)
        return 2;
    HWND window = installerWindow();
    if (!window)
        return 1;
    if (command == L"minimize") {
        ShowWindow(window, SW_MINIMIZE);
    } else if (command == L"restore") {
        PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (command == L"sync") {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer) ? 0 : 1;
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
