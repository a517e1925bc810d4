/*
 * Keeps one process-wide accessibility provider, resolves LresultFromObject from "oleacc.dll" on
 * first use, and maps items to WinEvent object ids and back using their serials. It also raises
 * WinEvents through the native window that shows an item.
 */
#include "LxAccessibility.h"

#include "LxGraphicsItem.h"
#include "LxGraphicsScene.h"
#include "LxGraphicsView.h"
#include "SystemLibrary.h"

namespace {

// Not owned; it stays null until a provider is set, and setting null removes it.
LxAccessibilityProvider* g_provider = nullptr;

using LresultFromObjectFunction = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);

}  // namespace

const IID kLxIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

void lxSetAccessibilityProvider(LxAccessibilityProvider* provider)
{
    g_provider = provider;
}

LxAccessibilityProvider* lxAccessibilityProvider()
{
    return g_provider;
}

LRESULT lxLresultFromObject(REFIID riid, WPARAM wParam, IUnknown* object)
{
    // Loaded once and kept for the process: objects handed out may be asked for until it ends.
    static UniqueLibrary library = loadSystemLibrary(L"oleacc.dll");
    // The library and the function are looked up in one static initialization. A missing library
    // or export leaves this null for the rest of the process.
    static const auto function =
        library ? reinterpret_cast<LresultFromObjectFunction>(
                      reinterpret_cast<void*>(GetProcAddress(library.get(), "LresultFromObject")))
                : nullptr;
    // A null object also gives 0, so an item whose provider returns no IAccessible leaves the
    // request unhandled.
    return function && object ? function(riid, wParam, object) : 0;
}

LONG lxAccessibleObjectId(const LxGraphicsItem* item)
{
    return item ? static_cast<LONG>(item->serial()) : 0;
}

LxGraphicsItem* lxItemOfAccessibleObjectId(LONG objectId)
{
    // Standard object ids such as OBJID_CLIENT are negative and 0 names no item, so only positive
    // ids are looked up.
    return objectId > 0 ? LxGraphicsItem::itemById(static_cast<int>(objectId)) : nullptr;
}

HWND lxNativeWindowOf(const LxGraphicsItem* item)
{
    LxGraphicsScene* scene = item ? item->scene() : nullptr;
    if (!scene || scene->views().isEmpty())
        return nullptr;
    // Only the first view counts, even when the scene is shown in several.
    LxViewWindow* window = scene->views().first()->window();
    return window ? static_cast<HWND>(window->nativeHandle()) : nullptr;
}

void lxNotifyAccessibleEvent(DWORD event, const LxGraphicsItem* item)
{
    HWND hwnd = lxNativeWindowOf(item);
    // Events for hidden windows are dropped.
    if (hwnd && IsWindowVisible(hwnd))
        NotifyWinEvent(event, hwnd, lxAccessibleObjectId(item), CHILDID_SELF);
}
