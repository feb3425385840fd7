// Hosting ActiveX controls: the manager, containers, sites and the dialog
// template split.
#include "cl_occ.h"
#include "cl_dialog.h"
#include "cl_helpers.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The manager in force, null until AfxEnableControlContainer runs. It is not owned here; the
// destructor of COccManager clears it when that very manager goes away.
COccManager* g_occManager = nullptr;

COccManager& DefaultManager()
{
    static COccManager manager;
    return manager;
}

// ---- template reading ----
struct TemplateReader {
    const BYTE* p;
    const BYTE* end;
    // Sticky: a read past end clears it and nothing sets it again, so a caller can read a whole
    // group of fields and test once afterwards.
    bool ok = true;
    // A read that does not fit returns 0 and leaves p where it was. The 0 also ends the loop in
    // NameOrOrdinal.
    WORD Word()
    {
        if (p + 2 > end) { ok = false; return 0; }
        WORD w;
        // Copied bytewise, so the read does not depend on p being aligned for the type.
        memcpy(&w, p, 2);
        p += 2;
        return w;
    }
    DWORD Dword()
    {
        if (p + 4 > end) { ok = false; return 0; }
        DWORD d;
        memcpy(&d, p, 4);
        p += 4;
        return d;
    }
    void Skip(size_t n)
    {
        if (p + n > end) { ok = false; p = end; return; }
        p += n;
    }
    void Align()
    {
        // Items start on DWORD boundaries of the template.
        ULONG_PTR a = reinterpret_cast<ULONG_PTR>(p);
        // An address ending in binary 10 gives (4 - 2) & 3 = 2 bytes to skip, and an aligned one
        // gives 4 & 3 = 0. The address itself is rounded, not the offset, so the template must
        // start on a DWORD boundary.
        Skip((4 - (a & 3)) & 3);
    }
    // A name or an ordinal; the text of a name goes to text when given.
    void NameOrOrdinal(std::wstring* text = nullptr)
    {
        WORD first = Word();
        // 0xFFFF announces an ordinal: its value is read and dropped, and text stays empty.
        if (first == 0xFFFF) { Word(); return; }
        // A leading zero word is an empty name with nothing after it.
        if (first == 0) return;
        if (text) text->push_back((wchar_t)first);
        for (;;) {
            WORD c = Word();
            if (!ok || c == 0) return;
            if (text) text->push_back((wchar_t)c);
        }
    }
};

// A template pointer comes with no length, so the reader's end is set this many bytes after the
// start.
const size_t kTemplateLimit = 64 * 1024;

} // namespace

// Accepts both the plain and the extended template layout. Items whose class is a CLSID string go
// to info->items, and the others are copied into info->newTemplate behind the original header.
// TRUE means that at least one control was taken out and newTemplate is ready for use; on FALSE
// the caller goes on with its own template.
BOOL AfxSplitDialogTemplate(LPCDLGTEMPLATE tmpl, AFX_OCC_DIALOG_INFO* info)
{
    if (!tmpl || !info)
        return FALSE;
    info->items.clear();
    info->newTemplate.clear();
    const BYTE* base = reinterpret_cast<const BYTE*>(tmpl);
    TemplateReader r{base, base + kTemplateLimit};
    bool ex = false;
    DWORD style;
    WORD countAt;
    {
        WORD ver = r.Word(), sig = r.Word();
        // An extended template opens with version 1 and signature 0xFFFF. In a plain one these
        // bytes are the style, so the position goes back to the start before the real parse.
        ex = ver == 1 && sig == 0xFFFF;
        r.p = base;
        if (ex) {
            r.Skip(4);          // version, signature
            r.Dword();          // help id
            r.Dword();          // extended style
            style = r.Dword();
        } else {
            style = r.Dword();
            r.Dword();          // extended style
        }
        // Offset of the item count, kept so the count can be rewritten at the end: 16 in an
        // extended header (four DWORDs before it), 8 in a plain one (two).
        countAt = (WORD)(r.p - base);
        r.Word();               // item count
        r.Skip(8);              // x, y, cx, cy
        r.NameOrOrdinal();      // menu
        r.NameOrOrdinal();      // class
        r.NameOrOrdinal();      // title
        // The font fields exist only when this style bit is set; reading them without it would eat
        // into the first item.
        if (style & DS_SETFONT) {
            r.Word();           // point size
            if (ex) { r.Word(); r.Skip(2); } // weight, italic, charset
            r.NameOrOrdinal();  // face
        }
    }
    WORD count;
    memcpy(&count, base + countAt, 2);
    if (!r.ok)
        return FALSE;
    // The header is kept as written; the items follow, aligned.
    std::vector<BYTE>& out = info->newTemplate;
    // The copied header still holds the old item count until the patch after the loop.
    out.assign(base, r.p);
    WORD kept = 0;
    for (WORD i = 0; i < count; ++i) {
        r.Align();
        // Taken after the alignment, so the source's padding is not part of the copied range.
        const BYTE* start = r.p;
        AFX_OCC_ITEM item{};
        short rc[4];
        // The two layouts differ in order and width: the extended one has a help ID, puts the
        // extended style first and uses a DWORD control ID, while the plain one puts the style
        // first and has a WORD ID.
        if (ex) {
            r.Dword();          // help id
            item.dwExStyle = r.Dword();
            item.dwStyle = r.Dword();
            for (short& v : rc) v = (short)r.Word();
            item.nID = r.Dword();
        } else {
            item.dwStyle = r.Dword();
            item.dwExStyle = r.Dword();
            for (short& v : rc) v = (short)r.Word();
            item.nID = r.Word();
        }
        std::wstring cls, title;
        r.NameOrOrdinal(&cls);
        r.NameOrOrdinal(&title);
        WORD extra = r.Word();
        r.Skip(extra);
        if (!r.ok)
            return FALSE;
        CLSID clsid;
        // A braced GUID has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all. Ordinary
        // class names and ordinals, whose text is empty, fail the first two tests and never reach
        // CLSIDFromString.
        if (cls.size() == 38 && cls[0] == L'{' && SUCCEEDED(CLSIDFromString(cls.c_str(), &clsid))) {
            item.clsid = clsid;
            // The template stores position and size, the RECT stores edges: 10, 20, 50, 14 becomes
            // left 10, top 20, right 60, bottom 34.
            item.rcDialogUnits = {rc[0], rc[1], rc[0] + rc[2], rc[1] + rc[3]};
            item.strName = CString(title.c_str());
            info->items.push_back(item);
            continue;
        }
        // Padding is worked out afresh, because removing a control shifts the items after it. With
        // 30 bytes written, two zeros bring the next item to offset 32.
        while (out.size() & 3)
            out.push_back(0);
        out.insert(out.end(), start, r.p);
        ++kept;
    }
    // Nothing was taken out, so the copy is thrown away and the caller uses the original template.
    if (info->items.empty()) {
        out.clear();
        return FALSE;
    }
    // The header must count only the items that were copied: of five items with two controls, 3 is
    // written. A larger count would make the system read past the end of the data.
    memcpy(out.data() + countAt, &kept, 2);
    return TRUE;
}

// ---- manager ----
COccManager::~COccManager()
{
    // Another manager may have been put in force since; that one is left alone.
    if (g_occManager == this)
        g_occManager = nullptr;
}

COleControlSite* COccManager::CreateSite(COleControlContainer* pCtrlCont) { return new COleControlSite(pCtrlCont); }

COleControlContainer* COccManager::CreateContainer(CWnd* pWnd) { return new COleControlContainer(pWnd); }

// After a successful split the result points into info->newTemplate, so info must stay alive and
// unchanged until the dialog has been created from it.
LPCDLGTEMPLATE COccManager::PreCreateDialog(AFX_OCC_DIALOG_INFO* info, LPCDLGTEMPLATE tmpl)
{
    if (!AfxSplitDialogTemplate(tmpl, info))
        return tmpl;
    return reinterpret_cast<LPCDLGTEMPLATE>(info->newTemplate.data());
}

// The dialog window must already exist, both as parent and for the unit conversion. A control that
// fails does not stop the others; it only turns the result to FALSE.
BOOL COccManager::CreateDlgControls(CWnd* pWndParent, AFX_OCC_DIALOG_INFO* info)
{
    if (!pWndParent || !pWndParent->m_hWnd || !info)
        return FALSE;
    if (!pWndParent->m_pCtrlCont)
        pWndParent->m_pCtrlCont = CreateContainer(pWndParent);
    BOOL all = TRUE;
    for (const AFX_OCC_ITEM& item : info->items) {
        // MapDialogRect converts dialog units to pixels in place, so it works on a copy and the
        // item keeps its units.
        RECT rc = item.rcDialogUnits;
        ::MapDialogRect(pWndParent->m_hWnd, &rc);
        // No window object is given here; ClOccBindControl can join one to the site later, finding
        // it by control ID.
        if (!pWndParent->m_pCtrlCont->CreateControl(nullptr, item.clsid, item.strName, item.dwStyle, rc, item.nID,
                                                    item.dwExStyle))
            all = FALSE;
    }
    return all;
}

// Null puts the built-in manager in force. A manager that is passed in is only pointed to, not
// copied.
void AfxEnableControlContainer(COccManager* pManager) { g_occManager = pManager ? pManager : &DefaultManager(); }

COccManager* AfxGetOccManager() { return g_occManager; }

// ---- container ----
COleControlContainer::COleControlContainer(CWnd* pWnd) : m_pWnd(pWnd) {}

COleControlContainer::~COleControlContainer()
{
    // The container owns its sites. DestroySite takes the entry out of m_sites, which is what
    // brings this loop to an end.
    while (!m_sites.empty())
        DestroySite(m_sites.back());
}

COleControlSite* COleControlContainer::CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCSTR lpszWindowName,
                                                     DWORD dwStyle, const RECT& rect, UINT nID, DWORD dwExStyle)
{
    COccManager* manager = AfxGetOccManager();
    // With no manager in force the built-in one makes the site, but it is not put in force by
    // that.
    if (!manager)
        manager = &DefaultManager();
    COleControlSite* site = manager->CreateSite(this);
    if (!site)
        return nullptr;
    // Listed before the control is created, because DestroySite on the failure path deletes only a
    // site it finds in the list.
    m_sites.push_back(site);
    if (FAILED(site->CreateControl(pWndCtrl, clsid, lpszWindowName, dwStyle, rect, nID, dwExStyle))) {
        DestroySite(site);
        return nullptr;
    }
    return site;
}

// With duplicate IDs the site created first wins.
COleControlSite* COleControlContainer::FindItem(UINT nID) const
{
    for (COleControlSite* s : m_sites)
        if (s->m_nID == nID)
            return s;
    return nullptr;
}

COleControlSite* COleControlContainer::FindSiteByWindow(HWND hWnd) const
{
    for (COleControlSite* s : m_sites)
        if (s->m_hWnd == hWnd)
            return s;
    return nullptr;
}

// A pointer that is not in the list is ignored, so it is neither touched nor deleted.
void COleControlContainer::DestroySite(COleControlSite* pSite)
{
    for (size_t i = 0; i < m_sites.size(); ++i)
        if (m_sites[i] == pSite) {
            // Removed before teardown, so calls that come back in while the control shuts down no
            // longer find this site and cannot destroy it twice. The list has changed, so the loop
            // must not go on after this.
            m_sites.erase(m_sites.begin() + (ptrdiff_t)i);
            pSite->DestroyControl();
            delete pSite;
            return;
        }
}

// TRUE means a handler was found and succeeded. *phr is written only when a handler ran, so the
// caller has to set it beforehand.
BOOL COleControlContainer::OnEvent(UINT nID, DISPID dispid, DISPPARAMS* pParams, HRESULT* phr)
{
    const AFX_EVENTSINKMAP_ENTRY* entry = m_pWnd ? m_pWnd->FindEventSinkEntry(nID, dispid) : nullptr;
    if (!entry || !entry->pfnInvoke)
        return FALSE;
    HRESULT hr = AfxInvokeEventHandler(m_pWnd, entry, pParams);
    if (phr)
        *phr = hr;
    return SUCCEEDED(hr);
}

HRESULT AfxInvokeEventHandler(CCmdTarget* target, const AFX_EVENTSINKMAP_ENTRY* entry, DISPPARAMS* params)
{
    if (!target || !entry || !entry->pfnInvoke)
        return E_INVALIDARG;
    return entry->pfnInvoke(target, entry->pfn, params);
}

// ---- site ----
const AFX_INTERFACEMAP* COleControlSite::GetInterfaceMap() const { return GetThisInterfaceMap(); }

const AFX_INTERFACEMAP* COleControlSite::GetThisInterfaceMap()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Each entry pairs an interface with the offset of the embedded object that implements it.
    // IOleWindow shares the in-place site's object because IOleInPlaceSite derives from it. The
    // null entry ends the search in GetInterface.
    static const AFX_INTERFACEMAP_ENTRY entries[] = {
        {&IID_IOleClientSite, offsetof(COleControlSite, m_xOleClientSite)},
        {&IID_IOleInPlaceSite, offsetof(COleControlSite, m_xOleIPSite)},
        {&IID_IOleWindow, offsetof(COleControlSite, m_xOleIPSite)},
        {nullptr, 0},
    };
#pragma GCC diagnostic pop
    // The null base link ends the chain of maps here.
    static const AFX_INTERFACEMAP map = {nullptr, entries};
    return &map;
}

COleControlSite::COleControlSite(COleControlContainer* pCtrlCont)
    : m_pCtrlCont(pCtrlCont), m_pWndCtrl(nullptr), m_hWnd(nullptr), m_nID(0), m_clsid(CLSID_NULL),
      m_pObject(nullptr), m_pInPlaceObject(nullptr), m_iidEvents(IID_NULL), m_dwEventSink(0),
      m_pEventPoint(nullptr), m_dwRef(0)
{
}

// DestroySite has normally torn the control down already; DestroyControl clears each pointer it
// releases, so the second call finds nothing to do.
COleControlSite::~COleControlSite() { DestroyControl(); }

ULONG COleControlSite::ExternalAddRef() { return (ULONG)InterlockedIncrement(&m_dwRef); }

// The container owns the site: the count never deletes it.
ULONG COleControlSite::ExternalRelease() { return (ULONG)InterlockedDecrement(&m_dwRef); }

// IID_IUnknown matches whichever entry comes first, so repeated queries through one map get the
// same pointer, as COM identity requires.
void* COleControlSite::GetInterface(const IID* iid)
{
    for (const AFX_INTERFACEMAP* m = GetInterfaceMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr)
        for (const AFX_INTERFACEMAP_ENTRY* e = m->pEntry; e->piid; ++e)
            if (IsEqualIID(*iid, IID_IUnknown) || IsEqualIID(*iid, *e->piid))
                return reinterpret_cast<BYTE*>(this) + e->nOffset;
    return nullptr;
}

HRESULT COleControlSite::ExternalQueryInterface(const IID* iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = GetInterface(iid);
    if (!*ppv)
        return E_NOINTERFACE;
    ExternalAddRef();
    return S_OK;
}

// Creates the COM object, gives it this site, initializes it, activates it in place and then
// adapts its window. Once the object exists, a failure up to obtaining the window goes through
// DestroyControl, which releases whatever was acquired.
HRESULT COleControlSite::CreateControl(CWnd* pWndCtrl, REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle,
                                       const RECT& rect, UINT nID, DWORD dwExStyle)
{
    HWND parent = m_pCtrlCont && m_pCtrlCont->m_pWnd ? m_pCtrlCont->m_pWnd->m_hWnd : nullptr;
    if (!parent)
        return E_UNEXPECTED;
    m_clsid = clsid;
    m_nID = nID;
    // Stored before activation, because the control can ask for it through GetWindowContext while
    // DoVerb is still running.
    m_rect = rect;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&m_pObject));
    if (FAILED(hr)) {
        m_pObject = nullptr;
        return hr;
    }
    IOleClientSite* clientSite = &m_xOleClientSite;
    // The object gets its site before InitNew and DoVerb, so it can already query its host while
    // it initializes and activates.
    m_pObject->SetClientSite(clientSite);
    IPersistStreamInit* init = nullptr;
    // The interface is optional: a control without it simply goes on to activation.
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&init)))) {
        init->InitNew();
        init->Release();
    }
    RECT pos = rect;
    hr = m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, parent, &pos);
    if (SUCCEEDED(hr))
        hr = m_pObject->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
    if (SUCCEEDED(hr))
        hr = m_pInPlaceObject->GetWindow(&m_hWnd);
    // Success without a window counts as failure too, since everything below works on m_hWnd;
    // E_FAIL then stands in for the missing error code.
    if (FAILED(hr) || !m_hWnd) {
        DestroyControl();
        return FAILED(hr) ? hr : E_FAIL;
    }
    ::SetWindowLongPtrA(m_hWnd, GWLP_ID, (LONG_PTR)nID);
    if (lpszWindowName)
        ::SetWindowTextA(m_hWnd, lpszWindowName);
    // The template's styles over the control's own, kept a child.
    DWORD keep = (DWORD)::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & ~(WS_VISIBLE | WS_DISABLED | WS_TABSTOP | WS_GROUP);
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, (LONG_PTR)(keep | WS_CHILD | (dwStyle & (WS_TABSTOP | WS_GROUP | WS_DISABLED | WS_CLIPSIBLINGS))));
    // These bits are added to the control's own extended styles, not put in their place.
    if (dwExStyle)
        ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE) | (LONG_PTR)dwExStyle);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                       ((dwStyle & WS_VISIBLE) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // The sink is connected only now, so events fired during creation and activation do not reach
    // the parent's handlers.
    ConnectEvents();
    if (pWndCtrl) {
        pWndCtrl->SubclassWindow(m_hWnd);
        pWndCtrl->m_pCtrlSite = this;
        m_pWndCtrl = pWndCtrl;
    }
    return S_OK;
}

// Finds the control's outgoing event interface and connects m_xEventSink to it. Failure is not
// reported: the control then works without events.
void COleControlSite::ConnectEvents()
{
    if (!m_pObject)
        return;
    IProvideClassInfo2* info = nullptr;
    if (SUCCEEDED(m_pObject->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info)))) {
        info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &m_iidEvents);
        info->Release();
    }
    IConnectionPointContainer* points = nullptr;
    if (FAILED(m_pObject->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))))
        return;
    if (IsEqualIID(m_iidEvents, IID_NULL)) {
        // No default source named: the first point the control has.
        IEnumConnectionPoints* e = nullptr;
        if (SUCCEEDED(points->EnumConnectionPoints(&e))) {
            IConnectionPoint* cp = nullptr;
            // The reference returned by Next passes to m_pEventPoint, so it is not released here
            // but in DestroyControl or when Advise fails.
            if (e->Next(1, &cp, nullptr) == S_OK) {
                cp->GetConnectionInterface(&m_iidEvents);
                m_pEventPoint = cp;
            }
            e->Release();
        }
    } else if (FAILED(points->FindConnectionPoint(m_iidEvents, &m_pEventPoint))) {
        m_pEventPoint = nullptr;
    }
    points->Release();
    if (m_pEventPoint) {
        // m_iidEvents must be settled by now: during Advise the control asks the sink for that
        // interface, and the sink's QueryInterface compares against this member.
        IDispatch* sink = &m_xEventSink;
        if (FAILED(m_pEventPoint->Advise(sink, &m_dwEventSink))) {
            // Dropped at once, so that DestroyControl does not call Unadvise for a connection that
            // was never made.
            m_pEventPoint->Release();
            m_pEventPoint = nullptr;
        }
    }
}

// Goes in the reverse order of creation: the window object is unlinked, events are cut off, then
// the object is deactivated, closed and released. Cutting events first keeps those fired during
// shutdown from the parent's handlers. Cleared pointers make a repeated call harmless.
void COleControlSite::DestroyControl()
{
    if (m_pWndCtrl) {
        m_pWndCtrl->m_pCtrlSite = nullptr;
        m_pWndCtrl = nullptr;
    }
    if (m_pEventPoint) {
        m_pEventPoint->Unadvise(m_dwEventSink);
        m_pEventPoint->Release();
        m_pEventPoint = nullptr;
    }
    if (m_pInPlaceObject) {
        m_pInPlaceObject->InPlaceDeactivate();
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    if (m_pObject) {
        m_pObject->Close(OLECLOSE_NOSAVE);
        // Makes the object give up its pointer to the site. The site's count does not keep it
        // alive, so a pointer kept beyond this would dangle once the site is deleted.
        m_pObject->SetClientSite(nullptr);
        m_pObject->Release();
        m_pObject = nullptr;
    }
    // Deactivating or closing the object may already have destroyed the window, so this catches
    // only one that is left.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

// m_rect is updated first so that GetWindowContext reports the new place. An active control is
// told through SetObjectRects and moves its own window; otherwise the edges become a size, such as
// 10, 20, 60, 34 giving 50 by 14.
void COleControlSite::MoveWindow(const RECT& rect)
{
    m_rect = rect;
    if (m_pInPlaceObject)
        m_pInPlaceObject->SetObjectRects(&rect, &rect);
    else if (m_hWnd)
        ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// IOleClientSite
IMPLEMENT_INTERFACE_UNKNOWN(COleControlSite, OleClientSite)
STDMETHODIMP COleControlSite::XOleClientSite::SaveObject() { return E_NOTIMPL; }
STDMETHODIMP COleControlSite::XOleClientSite::GetMoniker(DWORD, DWORD, IMoniker** pp)
{
    // COM expects out pointers to be null when a call fails, so a caller that ignores the result
    // finds no stray value.
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP COleControlSite::XOleClientSite::GetContainer(IOleContainer** pp)
{
    if (pp) *pp = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP COleControlSite::XOleClientSite::ShowObject() { return S_OK; }
STDMETHODIMP COleControlSite::XOleClientSite::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP COleControlSite::XOleClientSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// IOleInPlaceSite
IMPLEMENT_INTERFACE_UNKNOWN(COleControlSite, OleIPSite)
STDMETHODIMP COleControlSite::XOleIPSite::GetWindow(HWND* phwnd)
{
    // pThis is the site in which this embedded object sits. The window reported is the
    // container's, which is the parent for the control.
    METHOD_PROLOGUE(COleControlSite, OleIPSite)
    if (!phwnd) return E_POINTER;
    *phwnd = pThis->m_pCtrlCont && pThis->m_pCtrlCont->m_pWnd ? pThis->m_pCtrlCont->m_pWnd->m_hWnd : nullptr;
    return *phwnd ? S_OK : E_FAIL;
}
STDMETHODIMP COleControlSite::XOleIPSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
STDMETHODIMP COleControlSite::XOleIPSite::CanInPlaceActivate() { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::OnInPlaceActivate() { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::OnUIActivate() { return S_OK; }
// Null frame and document interfaces tell the control that there is no frame to share menus or
// toolbars with. Position and clip are the same rectangle, so the whole control area may be drawn.
STDMETHODIMP COleControlSite::XOleIPSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                                           LPRECT pos, LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    METHOD_PROLOGUE(COleControlSite, OleIPSite)
    if (frame) *frame = nullptr;
    if (doc) *doc = nullptr;
    if (pos) *pos = pThis->m_rect;
    if (clip) *clip = pThis->m_rect;
    if (info) {
        info->fMDIApp = FALSE;
        info->hwndFrame = pThis->m_pCtrlCont && pThis->m_pCtrlCont->m_pWnd ? pThis->m_pCtrlCont->m_pWnd->m_hWnd : nullptr;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
    }
    return S_OK;
}
STDMETHODIMP COleControlSite::XOleIPSite::Scroll(SIZE) { return E_NOTIMPL; }
STDMETHODIMP COleControlSite::XOleIPSite::OnUIDeactivate(BOOL) { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::OnInPlaceDeactivate() { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::DiscardUndoState() { return S_OK; }
STDMETHODIMP COleControlSite::XOleIPSite::DeactivateAndUndo() { return S_OK; }
// The control only asks for a new rectangle here; the host has to answer with SetObjectRects,
// which MoveWindow does.
STDMETHODIMP COleControlSite::XOleIPSite::OnPosRectChange(LPCRECT rect)
{
    METHOD_PROLOGUE(COleControlSite, OleIPSite)
    if (rect) pThis->MoveWindow(*rect);
    return S_OK;
}

// The event sink
ULONG STDMETHODCALLTYPE COleControlSite::XEventSink::AddRef()
{
    // The sink has no count of its own: its references go into the site's count.
    METHOD_PROLOGUE(COleControlSite, EventSink)
    return pThis->ExternalAddRef();
}
ULONG STDMETHODCALLTYPE COleControlSite::XEventSink::Release()
{
    METHOD_PROLOGUE(COleControlSite, EventSink)
    return pThis->ExternalRelease();
}
STDMETHODIMP COleControlSite::XEventSink::QueryInterface(REFIID iid, LPVOID* ppv)
{
    METHOD_PROLOGUE(COleControlSite, EventSink)
    if (!ppv) return E_POINTER;
    // The control's event interface is a dispinterface, called through IDispatch::Invoke, so this
    // one object can answer for it whatever its IID.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, pThis->m_iidEvents)) {
        *ppv = this;
        pThis->ExternalAddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP COleControlSite::XEventSink::GetTypeInfoCount(UINT* n)
{
    if (n) *n = 0;
    return S_OK;
}
STDMETHODIMP COleControlSite::XEventSink::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP COleControlSite::XEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
// Turns a control's event into a lookup by control ID and dispid in the parent window's event sink
// map. The handler's own result ends in hr and does not go back to the control.
STDMETHODIMP COleControlSite::XEventSink::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                                 EXCEPINFO*, UINT*)
{
    METHOD_PROLOGUE(COleControlSite, EventSink)
    HRESULT hr = S_OK;
    if (pThis->m_pCtrlCont)
        pThis->m_pCtrlCont->OnEvent(pThis->m_nID, dispid, params, &hr);
    // An event nobody handles is not an error of the control's.
    return S_OK;
}

// ---- window glue ----
void ClDestroyControlContainer(CWnd* pWnd)
{
    COleControlContainer* c = pWnd->m_pCtrlCont;
    // Cleared before the delete, so code that runs while the sites are torn down does not reach a
    // half-destroyed container.
    pWnd->m_pCtrlCont = nullptr;
    delete c;
}

// False means that no hosted control was there to destroy, so the window is still the caller's to
// handle. On success DestroyControl has also cleared pWndCtrl->m_pCtrlSite.
bool ClDestroyControlSite(CWnd* pWndCtrl)
{
    COleControlSite* site = pWndCtrl->m_pCtrlSite;
    if (!site || !site->m_pCtrlCont)
        return false;
    site->m_pCtrlCont->DestroySite(site);
    return true;
}

// Cuts the link on both sides but leaves the control running in its container, so neither object
// keeps a pointer to the other.
void ClForgetControlWnd(CWnd* pWndCtrl)
{
    if (COleControlSite* site = pWndCtrl->m_pCtrlSite)
        site->m_pWndCtrl = nullptr;
    pWndCtrl->m_pCtrlSite = nullptr;
}

// Unlike the container's own CreateControl, this does not fall back to the built-in manager:
// containment must have been enabled first. An object that already has a window is refused.
BOOL CWnd::CreateControl(REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID)
{
    COccManager* manager = AfxGetOccManager();
    if (!manager || !pParentWnd || !pParentWnd->m_hWnd || m_hWnd)
        return FALSE;
    if (!pParentWnd->m_pCtrlCont)
        pParentWnd->m_pCtrlCont = manager->CreateContainer(pParentWnd);
    return pParentWnd->m_pCtrlCont->CreateControl(this, clsid, lpszWindowName, dwStyle, rect, nID) != nullptr;
}

IUnknown* CWnd::GetControlUnknown() const { return m_pCtrlSite ? m_pCtrlSite->GetControlUnknown() : nullptr; }

// ---- dialogs ----
bool ClOccPreCreateDialog(LPCDLGTEMPLATE& tmpl, AFX_OCC_DIALOG_INFO*& info)
{
    // On a true result the caller owns info, and tmpl may point into it, so info has to live until
    // the dialog window exists. ClOccCreateDialogControls then uses and deletes it.
    info = nullptr;
    COccManager* manager = AfxGetOccManager();
    if (!manager || !tmpl)
        return false;
    info = new AFX_OCC_DIALOG_INFO;
    tmpl = manager->PreCreateDialog(info, tmpl);
    if (info->items.empty()) {
        delete info;
        info = nullptr;
    }
    return info != nullptr;
}

// Call once the dialog window exists and its template is no longer needed. It takes over info and
// deletes it even if no manager is left or some controls fail.
void ClOccCreateDialogControls(CWnd* dialog, AFX_OCC_DIALOG_INFO* info)
{
    if (COccManager* manager = AfxGetOccManager())
        manager->CreateDlgControls(dialog, info);
    delete info;
}

// Joins a window object to a control that was created from the template without one. The two links
// are set only after subclassing succeeds, so a failure leaves both sides as they were.
bool ClOccBindControl(CWnd* dialog, int nID, CWnd& control)
{
    COleControlSite* site = dialog && dialog->m_pCtrlCont ? dialog->m_pCtrlCont->FindItem((UINT)nID) : nullptr;
    if (!site || !site->m_hWnd)
        return false;
    if (!control.SubclassWindow(site->m_hWnd))
        return false;
    control.m_pCtrlSite = site;
    site->m_pWndCtrl = &control;
    return true;
}
