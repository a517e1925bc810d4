/*
 * Implements the COM object that accessibility clients call: each IAccessible method checks that
 * the wrapped object is still valid, turns the VARIANT child into an int id through childId and
 * resolveChild, asks the LxAccessibleObject, and packs the answer as a BSTR, a VT_I4 or a
 * VT_DISPATCH. Each object that navigate returns is new and belongs to the caller, so here it is
 * either passed to wrap, which gives ownership to a new interface holding one reference, or
 * deleted. IDispatch maps names to dispatch ids, but Invoke and type info return errors, so
 * clients reach the methods through the vtable. Destroying an interface deletes its object.
 */
#include "LxAccessibleInterface.h"

#include <cwchar>

#include "LxAccessibility.h"
#include "LxAccessible.h"
#include "LxFrameWindow.h"

namespace {

// The method names of IAccessible and their standard dispatch identifiers, -5000 onwards.
const wchar_t* const kMethodNames[] = {
    L"accParent", L"accChildCount", L"accChild", L"accName", L"accValue", L"accDescription", L"accRole",
    L"accState", L"accHelp", L"accHelpTopic", L"accKeyboardShortcut", L"accFocus", L"accSelection",
    L"accDefaultAction", L"accSelect", L"accLocation", L"accNavigate", L"accHitTest", L"accDoDefaultAction"};

// Out VARIANTs are cleared before any early return, so every failure path leaves VT_EMPTY rather
// than whatever the caller passed in; nothing the VARIANT held before is freed.
void setEmpty(VARIANT* v)
{
    VariantInit(v);
    v->vt = VT_EMPTY;
}

void setI4(VARIANT* v, long value)
{
    VariantInit(v);
    v->vt = VT_I4;
    v->lVal = value;
}

}  // namespace

IAccessible* LxAccessibleInterface::wrap(LxAccessibleObject* object)
{
    // The new interface starts with one reference, which the caller owns and must Release; a null
    // object gives null, which dispatchOf reports as no target.
    return object ? new LxAccessibleInterface(object) : nullptr;
}

LxAccessibleInterface::LxAccessibleInterface(LxAccessibleObject* object) : m_object(object) {}

LxAccessibleInterface::~LxAccessibleInterface()
{
    // The interface owns its object, so the object lives until the last Release; the item it
    // describes is held weakly and may be destroyed sooner.
    delete m_object;
}

HRESULT LxAccessibleInterface::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown, IDispatch and IAccessible all return the IAccessible base, so IUnknown always
    // yields the same pointer; IOleWindow is a second base and needs its own cast.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kLxIidAccessible))
        *object = static_cast<IAccessible*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow))
        *object = static_cast<IOleWindow*>(this);
    else
        return E_NOINTERFACE;
    // A successful query adds a reference that the caller must release.
    AddRef();
    return S_OK;
}

ULONG LxAccessibleInterface::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

ULONG LxAccessibleInterface::Release()
{
    const LONG refs = InterlockedDecrement(&m_refs);
    // At zero the destructor also deletes the owned LxAccessibleObject; the return uses the local
    // count, not a member of the deleted object.
    if (refs == 0)
        delete this;
    return static_cast<ULONG>(refs);
}

HRESULT LxAccessibleInterface::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT LxAccessibleInterface::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT LxAccessibleInterface::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || !ids)
        return E_POINTER;
    HRESULT result = S_OK;
    // The n-th table entry gets the id -5000 - n, so accName at index 3 gets -5003; unknown names
    // get DISPID_UNKNOWN and make the call return DISP_E_UNKNOWNNAME, while the matched names in
    // the same call still receive their ids.
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (int n = 0; n < static_cast<int>(sizeof kMethodNames / sizeof kMethodNames[0]); ++n)
            if (names[i] && std::wcscmp(names[i], kMethodNames[n]) == 0)
                ids[i] = -5000 - n;
        if (ids[i] == DISPID_UNKNOWN)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

HRESULT LxAccessibleInterface::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    // Every call through Invoke fails, so late-bound clients reach none of the IAccessible
    // methods.
    return DISP_E_MEMBERNOTFOUND;
}

bool LxAccessibleInterface::childId(const VARIANT& child, int* id) const
{
    // VT_EMPTY counts as the object itself, id 0; any type other than VT_I4 is rejected.
    if (child.vt == VT_EMPTY) {
        *id = 0;
        return true;
    }
    if (child.vt != VT_I4)
        return false;
    *id = static_cast<int>(child.lVal);
    // With three children, ids 0 to 3 pass, while -1 and 4 fail.
    return *id >= 0 && *id <= m_object->childCount();
}

HRESULT LxAccessibleInterface::dispatchOf(LxAccessibleObject* target, VARIANT* out)
{
    // out is cleared first, so a null target leaves VT_EMPTY; otherwise ownership of target passes
    // to the wrapper, and the VARIANT holds its one reference.
    setEmpty(out);
    if (!target)
        return S_FALSE;
    out->vt = VT_DISPATCH;
    out->pdispVal = static_cast<IDispatch*>(wrap(target));
    return S_OK;
}

HRESULT LxAccessibleInterface::get_accParent(IDispatch** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    if (!m_object->isValid())
        return E_FAIL;
    LxAccessibleObject* target = nullptr;
    // Ancestor with entry 1 asks for the parent; when there is none, the method returns S_FALSE
    // with a null parent.
    if (m_object->navigate(LxAccessibleObject::Ancestor, 1, &target) != 0 || !target)
        return S_FALSE;
    *parent = wrap(target);
    return S_OK;
}

HRESULT LxAccessibleInterface::get_accChildCount(long* count)
{
    if (!count)
        return E_POINTER;
    if (!m_object->isValid())
        return E_FAIL;
    *count = m_object->childCount();
    return S_OK;
}

HRESULT LxAccessibleInterface::get_accChild(VARIANT child, IDispatch** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!m_object->isValid())
        return E_FAIL;
    // Unlike childId, this method takes only VT_I4 and rejects VT_EMPTY.
    if (child.vt == VT_EMPTY || child.vt != VT_I4)
        return E_INVALIDARG;
    LxAccessibleObject* target = nullptr;
    const int id = static_cast<int>(child.lVal);
    // Id 0 asks for Self, which returns a fresh object for the same item; any other id asks for
    // that child, and a miss returns S_FALSE.
    m_object->navigate(id == 0 ? LxAccessibleObject::Self : LxAccessibleObject::Child, id, &target);
    if (!target)
        return S_FALSE;
    *object = wrap(target);
    return S_OK;
}

HRESULT LxAccessibleInterface::resolveChild(const VARIANT& child, int* id) const
{
    if (!m_object->isValid())
        return E_FAIL;
    return childId(child, id) ? S_OK : E_INVALIDARG;
}

HRESULT LxAccessibleInterface::textOf(const VARIANT& child, BSTR* text,
                                      const std::function<LxString(int)>& get) const
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    int id = 0;
    if (const HRESULT found = resolveChild(child, &id); FAILED(found))
        return found;
    // The getter runs only after validity and the child id are checked. An empty result still
    // gives a non-null empty BSTR, which the caller must free; a null result means the allocation
    // failed.
    const LxString value = get(id);
    *text = SysAllocStringLen(value.c_str(), static_cast<UINT>(value.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT LxAccessibleInterface::textOf(int kind, const VARIANT& child, BSTR* text) const
{
    return textOf(child, text, [this, kind](int id) { return m_object->text(kind, id); });
}

HRESULT LxAccessibleInterface::get_accName(VARIANT child, BSTR* name)
{
    return textOf(LxAccessibleObject::Name, child, name);
}

HRESULT LxAccessibleInterface::get_accValue(VARIANT child, BSTR* value)
{
    return textOf(LxAccessibleObject::Value, child, value);
}

HRESULT LxAccessibleInterface::get_accDescription(VARIANT child, BSTR* description)
{
    return textOf(LxAccessibleObject::Description, child, description);
}

HRESULT LxAccessibleInterface::get_accHelp(VARIANT child, BSTR* help)
{
    return textOf(LxAccessibleObject::Help, child, help);
}

HRESULT LxAccessibleInterface::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    return textOf(LxAccessibleObject::KeyboardShortcut, child, shortcut);
}

HRESULT LxAccessibleInterface::get_accHelpTopic(BSTR* file, VARIANT, long* topic)
{
    if (file)
        *file = nullptr;
    if (topic)
        *topic = 0;
    // Help topics are not supported, but a destroyed item still returns E_FAIL, as in every other
    // method.
    return m_object->isValid() ? E_NOTIMPL : E_FAIL;
}

HRESULT LxAccessibleInterface::get_accRole(VARIANT child, VARIANT* role)
{
    if (!role)
        return E_POINTER;
    setEmpty(role);
    int id = 0;
    if (const HRESULT found = resolveChild(child, &id); FAILED(found))
        return found;
    setI4(role, m_object->role(id));
    return S_OK;
}

HRESULT LxAccessibleInterface::get_accState(VARIANT child, VARIANT* state)
{
    if (!state)
        return E_POINTER;
    setEmpty(state);
    int id = 0;
    if (const HRESULT found = resolveChild(child, &id); FAILED(found))
        return found;
    // The state bits are passed unchanged; for example, Focused | Focusable gives 0x100004.
    setI4(state, static_cast<long>(m_object->state(id)));
    return S_OK;
}

HRESULT LxAccessibleInterface::get_accFocus(VARIANT* focus)
{
    if (!focus)
        return E_POINTER;
    setEmpty(focus);
    if (!m_object->isValid())
        return E_FAIL;
    LxAccessibleObject* target = nullptr;
    if (m_object->navigate(LxAccessibleObject::FocusChild, 0, &target) != 0 || !target)
        return S_FALSE;
    // The object itself as 0; a focused descendant as its own object, so a client reaches it.
    if (target->item() == m_object->item()) {
        delete target;
        setI4(focus, CHILDID_SELF);
        return S_OK;
    }
    return dispatchOf(target, focus);
}

HRESULT LxAccessibleInterface::get_accSelection(VARIANT* selection)
{
    if (!selection)
        return E_POINTER;
    setEmpty(selection);
    if (!m_object->isValid())
        return E_FAIL;
    const int count = m_object->childCount();
    // Only the first child with Selected is reported, as its child number rather than an object;
    // if no child is selected, the method returns S_FALSE.
    for (int n = 1; n <= count; ++n)
        if (m_object->state(n) & LxAccessibleObject::Selected) {
            setI4(selection, n);
            return S_OK;
        }
    return S_FALSE;
}

HRESULT LxAccessibleInterface::get_accDefaultAction(VARIANT child, BSTR* action)
{
    // The default action's text is the Name text of action 0.
    return textOf(child, action,
                  [this](int id) { return m_object->actionText(0, LxAccessibleObject::Name, id); });
}

HRESULT LxAccessibleInterface::accSelect(long flags, VARIANT child)
{
    int id = 0;
    if (const HRESULT found = resolveChild(child, &id); FAILED(found))
        return found;
    // Only SELFLAG_TAKEFOCUS is acted on, passed to doAction as action -2; any other flags give
    // S_FALSE.
    if (!(flags & SELFLAG_TAKEFOCUS))
        return S_FALSE;
    return m_object->doAction(-2, id) ? S_OK : S_FALSE;
}

HRESULT LxAccessibleInterface::accLocation(long* left, long* top, long* width, long* height, VARIANT child)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    int id = 0;
    if (const HRESULT found = resolveChild(child, &id); FAILED(found))
        return found;
    // The rectangle is inclusive, so left 10 and right 19 give a width of 10; an empty rectangle,
    // as for an invisible item, returns S_OK with all four values zero.
    const LxRect r = m_object->rect(id);
    if (r.isEmpty())
        return S_OK;
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left + 1;
    *height = r.bottom - r.top + 1;
    return S_OK;
}

HRESULT LxAccessibleInterface::accNavigate(long direction, VARIANT start, VARIANT* end)
{
    if (!end)
        return E_POINTER;
    setEmpty(end);
    if (!m_object->isValid())
        return E_FAIL;
    // A start that is not VT_I4 is taken as 0, the object itself.
    const int from = start.vt == VT_I4 ? static_cast<int>(start.lVal) : 0;
    const int count = m_object->childCount();
    LxAccessibleObject* target = nullptr;
    switch (direction) {
    case NAVDIR_UP:
        m_object->navigate(LxAccessibleObject::Up, from, &target);
        break;
    case NAVDIR_DOWN:
        m_object->navigate(LxAccessibleObject::Down, from, &target);
        break;
    case NAVDIR_LEFT:
        m_object->navigate(LxAccessibleObject::Left, from, &target);
        break;
    case NAVDIR_RIGHT:
        m_object->navigate(LxAccessibleObject::Right, from, &target);
        break;
    case NAVDIR_FIRSTCHILD:
        m_object->navigate(LxAccessibleObject::Child, 1, &target);
        break;
    case NAVDIR_LASTCHILD:
        m_object->navigate(LxAccessibleObject::Child, count, &target);
        break;
    case NAVDIR_NEXT:
    case NAVDIR_PREVIOUS: {
        const int step = direction == NAVDIR_NEXT ? 1 : -1;
        // From a child, the next or previous sibling is its neighbour among this object's
        // children; stepping past either end, such as NEXT from the last child, gives no target.
        if (from != 0) {
            if (from + step >= 1 && from + step <= count)
                m_object->navigate(LxAccessibleObject::Child, from + step, &target);
            break;
        }
        // From the object itself, siblings come from the parent: if the parent reports this object
        // at index 2, PREVIOUS asks the parent for child 1. The temporary parent object is then
        // deleted.
        LxAccessibleObject* parent = nullptr;
        if (m_object->navigate(LxAccessibleObject::Ancestor, 1, &parent) == 0 && parent) {
            const int index = parent->indexOfChild(m_object);
            if (index > 0)
                parent->navigate(LxAccessibleObject::Child, index + step, &target);
            delete parent;
        }
        break;
    }
    default:
        break;
    }
    // An unknown direction or a miss leaves VT_EMPTY and returns S_FALSE.
    return dispatchOf(target, end);
}

HRESULT LxAccessibleInterface::accHitTest(long x, long y, VARIANT* child)
{
    if (!child)
        return E_POINTER;
    setEmpty(child);
    if (!m_object->isValid())
        return E_FAIL;
    const int index = m_object->childAt(static_cast<int>(x), static_cast<int>(y));
    if (index < 0)
        return S_FALSE;
    if (index == 0) {
        setI4(child, CHILDID_SELF);
        return S_OK;
    }
    LxAccessibleObject* target = nullptr;
    m_object->navigate(LxAccessibleObject::Child, index, &target);
    // When the hit child has no object of its own, its number is reported instead, so the client
    // still learns what was hit.
    if (!target) {
        setI4(child, index);
        return S_OK;
    }
    return dispatchOf(target, child);
}

HRESULT LxAccessibleInterface::accDoDefaultAction(VARIANT child)
{
    int id = 0;
    if (const HRESULT found = resolveChild(child, &id); FAILED(found))
        return found;
    // A refused action returns DISP_E_MEMBERNOTFOUND rather than S_FALSE.
    return m_object->doAction(0, id) ? S_OK : DISP_E_MEMBERNOTFOUND;
}

HRESULT LxAccessibleInterface::put_accName(VARIANT, BSTR)
{
    return m_object->isValid() ? E_NOTIMPL : E_FAIL;
}

HRESULT LxAccessibleInterface::put_accValue(VARIANT child, BSTR value)
{
    if (!m_object->isValid())
        return E_FAIL;
    int id = 0;
    // Only the object itself, id 0, accepts a value; a child id returns E_INVALIDARG.
    if (!childId(child, &id) || id != 0)
        return E_INVALIDARG;
    // The explicit length keeps embedded nulls, and a null BSTR becomes an empty string.
    m_object->setValue(value ? LxString(value, SysStringLen(value)) : LxString());
    return S_OK;
}

HRESULT LxAccessibleInterface::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = nullptr;
    // An item that is gone returns E_UNEXPECTED; only frame-window items that have a native window
    // give a handle, and all other items return E_FAIL.
    LxGraphicsItem* item = m_object->item();
    if (!item)
        return E_UNEXPECTED;
    auto* frame = lx_cast<LxFrameWindow>(item);
    if (!frame || !frame->nativeWindowHandle())
        return E_FAIL;
    *window = frame->nativeWindowHandle();
    return S_OK;
}

HRESULT LxAccessibleInterface::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}
