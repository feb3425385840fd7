/*
 * Sets up the process to host a browser control and supplies the objects the control calls back.
 * VHTMLStartup starts OLE, installs a site manager and tries to register a class object from a
 * local module; VHTMLShutdown undoes this except for unloading the module. The manager gives each
 * control a CCustomControlSite, whose DocHostUIHandler part decides on menus, borders and the
 * object offered to page script. All of it shares one HostState, whose external object exists only
 * between startup and shutdown.
 */
#include "views/browser/BrowserHost.h"

#include "controls/base/ModuleRes.h"
#include "views/browser/BrowserRes.h"
#include "views/browser/VHTMLCtrl.h"
#include "views/text/ElemFont.h"

#include <cstring>

namespace {

const CLSID kBrowserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// The stand-in control module, beside the program.
const char kBrowserModule[] = "browser.dll";

// One per process. A zero classCookie means nothing is registered, and comStarted records whether
// an OleUninitialize is owed.
struct HostState {
    bool started = false;
    bool comStarted = false;
    CVHTMLOccManager* manager = nullptr;
    CVHTMLExternal* external = nullptr;
    DWORD classCookie = 0;
    HMODULE module = nullptr;
};

HostState& State()
{
    static HostState s;
    return s;
}

// The control's class object from the stand-in module, registered for this
// process so that CoCreateInstance finds it before any system registration.
void RegisterBrowserClass(HostState& s)
{
    if (s.classCookie)
        return;
    // The module handle outlives a shutdown, so a later start uses it again instead of loading
    // anew.
    if (!s.module)
        s.module = ::LoadLibraryA(kBrowserModule);
    if (!s.module)
        return;
    typedef HRESULT(STDAPICALLTYPE * GetClassObjectFn)(REFCLSID, REFIID, void**);
    GetClassObjectFn get = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(::GetProcAddress(s.module, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    // Each failure here just leaves the cookie at zero; startup goes on, and creation falls back
    // on the system registration.
    if (!get || FAILED(get(kBrowserClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) || !factory)
        return;
    if (FAILED(::CoRegisterClassObject(kBrowserClsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                       &s.classCookie)))
        s.classCookie = 0;
    // The registration holds its own reference to the factory until it is revoked, so ours can go.
    factory->Release();
}

} // namespace

int VHTMLStartup()
{
    HostState& s = State();
    // Starts are not counted: after two calls, one VHTMLShutdown ends it all.
    if (s.started)
        return 1;
    HRESULT hr = ::OleInitialize(nullptr);
    s.comStarted = SUCCEEDED(hr);
    // RPC_E_CHANGED_MODE means that COM already runs on this thread in the other threading model.
    // Startup goes on, but comStarted stays false, so shutdown does not undo an initialization
    // that is not its own.
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE)
        return 0;
    s.manager = new CVHTMLOccManager();
    s.external = new CVHTMLExternal();
    AfxEnableControlContainer(s.manager);
    RegisterBrowserClass(s);
    s.started = true;
    return 1;
}

void VHTMLShutdown()
{
    HostState& s = State();
    if (!s.started)
        return;
    UninstallTempFonts();
    // Takes our manager out of the library before it is deleted below; otherwise the library would
    // keep a pointer to freed memory.
    AfxEnableControlContainer(nullptr);
    // Revoking needs COM still running, so it comes before OleUninitialize.
    if (s.classCookie) {
        ::CoRevokeClassObject(s.classCookie);
        s.classCookie = 0;
    }
    // Deleted whatever its reference count, so browser controls that hold it have to be gone
    // before shutdown.
    delete s.external;
    s.external = nullptr;
    delete s.manager;
    s.manager = nullptr;
    if (s.comStarted)
        ::OleUninitialize();
    s.comStarted = false;
    s.started = false;
}

// Null before startup and after shutdown; callers have to check.
CVHTMLExternal* VHTMLGetExternal() { return State().external; }

// ---- the external object ----
HRESULT CVHTMLExternal::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
        *out = static_cast<IDispatch*>(this);
        // The caller gets a counted reference, as COM requires of each successful query.
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CVHTMLExternal::AddRef() { return (ULONG)++m_ref; }
// Reaching zero frees nothing: VHTMLStartup creates the object and VHTMLShutdown deletes it.
ULONG CVHTMLExternal::Release() { return (ULONG)--m_ref; }
HRESULT CVHTMLExternal::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT CVHTMLExternal::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// Whole names are compared, without case: "xxyyzz" is the one property.
HRESULT CVHTMLExternal::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!ids || (count && !names))
        return E_POINTER;
    HRESULT hr = S_OK;
    // The loop goes on after a miss so that each id gets filled in: "xxyyzz" with "foo" gives
    // DISPID_PROPERTY and DISPID_UNKNOWN, and the call as a whole returns DISP_E_UNKNOWNNAME.
    for (UINT i = 0; i < count; ++i) {
        bool match = names[i] && _wcsicmp(names[i], L"xxyyzz") == 0;
        ids[i] = match ? DISPID_PROPERTY : DISPID_UNKNOWN;
        if (!match)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT CVHTMLExternal::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                               UINT*)
{
    if (id == DISPID_PROPERTY && (flags & DISPATCH_PROPERTYGET) && result) {
        // VariantInit, not VariantClear, since the incoming result may be uninitialized and
        // clearing it could free garbage. The string belongs to the caller, who frees it with the
        // variant.
        VariantInit(result);
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = ::SysAllocString(L"Wibble");
    }
    // Other ids and kinds of call also end here, with result left untouched.
    return S_OK;
}

// ---- the site ----
BEGIN_INTERFACE_MAP(CCustomControlSite, COleControlSite)
    INTERFACE_PART(CCustomControlSite, IID_IDocHostUIHandler, DocHostUIHandler)
END_INTERFACE_MAP()

CCustomControlSite::CCustomControlSite(COleControlContainer* container) : COleControlSite(container) {}

IMPLEMENT_INTERFACE_UNKNOWN(CCustomControlSite, DocHostUIHandler)

HWND CCustomControlSite::FindMenuOwner(HWND controlWindow)
{
    // The search starts at the control's parent, not at the control. No window means no owner, and
    // then no menu is shown.
    return controlWindow ? CVHTMLCtrl::FindViewAncestor(::GetParent(controlWindow)) : nullptr;
}

STDMETHODIMP CCustomControlSite::XDocHostUIHandler::ShowContextMenu(DWORD, POINT* pt, IUnknown*, IDispatch*)
{
    METHOD_PROLOGUE(CCustomControlSite, DocHostUIHandler)
    HMENU menu;
    {
        // The block ends res right after the load, so it is not alive while the menu is open.
        PaneloftResources res;
        menu = ::LoadMenuA(PaneloftInstance(), MAKEINTRESOURCEA(IDR_BROWSER_CONTEXT));
    }
    if (!menu)
        return S_OK;
    HWND owner = FindMenuOwner(pThis->GetWindow());
    // TrackPopupMenu needs a popup, so the first submenu of the loaded menu is shown. Destroying
    // the outer menu frees it as well.
    HMENU popup = ::GetSubMenu(menu, 0);
    if (owner && popup) {
        // Screen coordinates; without a point the menu opens at the top left corner.
        POINT at = pt ? *pt : POINT{0, 0};
        ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
    }
    ::DestroyMenu(menu);
    return S_OK;
}

STDMETHODIMP CCustomControlSite::XDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* info)
{
    if (!info)
        return E_POINTER;
    // Only these two fields are set; the rest of the structure stays as the browser passed it.
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

STDMETHODIMP CCustomControlSite::XDocHostUIHandler::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                                           IOleInPlaceFrame*, IOleInPlaceUIWindow*)
{
    // S_OK says the host has its own user interface, so the browser does not add menus or
    // toolbars.
    return S_OK;
}
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::HideUI() { return S_OK; }
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::UpdateUI() { return S_OK; }
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::EnableModeless(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL)
{
    return E_NOTIMPL;
}
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::TranslateAccelerator(LPMSG, const GUID*, DWORD)
{
    // S_FALSE leaves the key to the browser; S_OK would claim it as handled.
    return S_FALSE;
}
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::GetOptionKeyPath(LPOLESTR*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::GetDropTarget(IDropTarget*, IDropTarget**) { return E_NOTIMPL; }
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::GetExternal(IDispatch** out)
{
    if (!out)
        return E_POINTER;
    CVHTMLExternal* external = VHTMLGetExternal();
    *out = external;
    if (!external)
        return E_NOTIMPL;
    // The browser releases what it gets here, so the reference is counted first.
    external->AddRef();
    return S_OK;
}
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR* out)
{
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP CCustomControlSite::XDocHostUIHandler::FilterDataObject(IDataObject*, IDataObject** out)
{
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}

COleControlSite* CVHTMLOccManager::CreateSite(COleControlContainer* container)
{
    // Made for whichever control the container asks about, not just the browser; only controls
    // that query for IDocHostUIHandler notice the difference.
    return new CCustomControlSite(container);
}
