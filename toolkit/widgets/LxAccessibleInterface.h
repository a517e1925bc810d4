#pragma once
// LxAccessibleInterface: the COM object handed to accessibility clients. It owns one
// LxAccessibleObject and answers IAccessible (with its IDispatch part) and IOleWindow from it.
// Every method first checks that the described item still exists and fails with E_FAIL when it
// does not (IOleWindow::GetWindow with E_UNEXPECTED). Child identifiers are 0 for the object
// itself and n for its n-th child. UI thread only.

#include <windows.h>
#include <oleacc.h>

#include <functional>

#include "LxContainers.h"

class LxAccessibleObject;

class LxAccessibleInterface final : public IAccessible, public IOleWindow {
public:
    // Takes ownership of the object; the result holds one reference. Null for null.
    static IAccessible* wrap(LxAccessibleObject* object);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override;

private:
    explicit LxAccessibleInterface(LxAccessibleObject* object);
    ~LxAccessibleInterface();
    LxAccessibleInterface(const LxAccessibleInterface&) = delete;
    LxAccessibleInterface& operator=(const LxAccessibleInterface&) = delete;

    // The child identifier of a VARIANT: true for VT_I4 (or VT_EMPTY as 0) within 0 to the count.
    bool childId(const VARIANT& child, int* id) const;
    // S_OK with the child's id; E_FAIL once the object is gone, E_INVALIDARG for a child it lacks.
    HRESULT resolveChild(const VARIANT& child, int* id) const;
    // Fills text with what get gives for the child: the checks every text getter shares.
    HRESULT textOf(const VARIANT& child, BSTR* text, const std::function<LxString(int)>& get) const;
    HRESULT textOf(int kind, const VARIANT& child, BSTR* text) const;
    // A target object as IDispatch in the VARIANT (VT_EMPTY and S_FALSE for none).
    static HRESULT dispatchOf(LxAccessibleObject* target, VARIANT* out);

    LONG m_refs = 1;
    LxAccessibleObject* m_object;
};
