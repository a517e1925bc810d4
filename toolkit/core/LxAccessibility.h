#pragma once
// The meeting point of native windows and accessibility. The widgets library, which knows what
// every item is, installs an LxAccessibilityProvider; a native window asks it for the IAccessible
// of its window root item when a client sends WM_GETOBJECT, and for that object's name on
// WM_GETTEXT. Without a provider, or without "oleacc.dll" and its LresultFromObject (looked up
// once, on first need), accessibility requests are not handled. UI thread only.

#include <windows.h>
#include <oleacc.h>

#include "LxContainers.h"

class LxGraphicsItem;
class LxGraphicsView;

class LxAccessibilityProvider {
public:
    virtual ~LxAccessibilityProvider() = default;
    // A new IAccessible (holding one reference) describing the item; null when there is none.
    virtual IAccessible* accessibleFor(LxGraphicsItem* item) = 0;
    // The name the item's accessible object gives; false when the item has none.
    virtual bool accessibleName(LxGraphicsItem* item, LxString* name) = 0;
};

// IID_IAccessible, without linking the import library of "oleacc.dll".
extern const IID kLxIidAccessible;

// The provider is not owned; null removes it.
void lxSetAccessibilityProvider(LxAccessibilityProvider* provider);
LxAccessibilityProvider* lxAccessibilityProvider();

// LresultFromObject of "oleacc.dll"; 0 when the library or the function is missing.
LRESULT lxLresultFromObject(REFIID riid, WPARAM wParam, IUnknown* object);

// Custom object identifiers of WinEvents: an item's serial (always positive) names the item, so a
// client that receives an event asks the window with WM_GETOBJECT and that identifier.
LONG lxAccessibleObjectId(const LxGraphicsItem* item);
LxGraphicsItem* lxItemOfAccessibleObjectId(LONG objectId);

// Tells clients listening with SetWinEventHook (screen readers) of an event (EVENT_OBJECT_FOCUS,
// EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE) about the item, through the native window of
// the first view of its scene; nothing for an item outside a shown window.
void lxNotifyAccessibleEvent(DWORD event, const LxGraphicsItem* item);
// The native window that shows the item (the first view's), or null.
HWND lxNativeWindowOf(const LxGraphicsItem* item);
