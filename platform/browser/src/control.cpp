// The browser control: in-place embedding, the automation members, the
// navigation sequence with its events, and the module's class factory.
#include "browser_internal.h"

#include <commctrl.h>
#include <cstdio>

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID kBrowserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// {34A715A0-6587-11D0-924A-0020AFC7AC4D}
const IID kBrowserEventsIid = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

namespace {

// DllMain stores the module handle here, and class registration and window creation both pass it
// on, so the windows belong to this module rather than to the host program.
HINSTANCE g_module = nullptr;
// Raised by the BrowserControl constructor and lowered at the end of its destructor.
// DllCanUnloadNow reads it together with g_locks.
LONG g_objects = 0;
LONG g_locks = 0;
// Posted to the control's own frame with a navigation's sequence number in wParam, so a page loads
// from the message loop and not inside the call that asked for it.
const UINT kLoadMessage = WM_APP + 1;
const char kFrameClass[] = "BrowserControlFrame";
const char kDocViewClass[] = "Shell DocObject View";
// A hidden child of the control whose text is the script calls so far, one a
// line, so that another process can read them too.
const char kScriptLogClass[] = "BrowserScriptLog";
// 16 << 20 is 16,777,216 bytes. LoadPage shows a notice page for a larger file, so the size it
// passes to ReadFile always fits a DWORD.
const size_t kMaxFileBytes = 16u << 20;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Null while the window is being created, because DoVerb stores the pointer only afterwards,
    // and null again once Destroy has cleared it.
    BrowserControl* c = reinterpret_cast<BrowserControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_SIZE:
        // The child is looked up by class because the frame may also hold the script log window.
        // It does not exist yet during the frame's own creation.
        if (HWND child = FindWindowExA(hwnd, nullptr, kDocViewClass, nullptr))
            MoveWindow(child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_ERASEBKGND:
        // Reporting the background as erased avoids flicker, since the child window covers the
        // whole frame.
        return 1;
    default:
        if (msg == kLoadMessage && c) {
            c->OnLoadMessage(wp);
            return 0;
        }
        break;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Second link in the resize chain: the frame sizes this window, and this window sizes its one
// child, the page window.
LRESULT CALLBACK DocViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SIZE) {
        if (HWND child = GetWindow(hwnd, GW_CHILD))
            MoveWindow(child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    }
    if (msg == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// DoVerb calls this before it creates its first window; later calls return at once. One WNDCLASSA
// is reused, so a field set for one class stays in force for the next unless it is changed.
void RegisterClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSA wc = {};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = g_module;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kFrameClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = DocViewProc;
    wc.lpszClassName = kDocViewClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kScriptLogClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = PageView::Proc;
    // CS_DBLCLKS is needed for the page window to receive double-click messages.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpszClassName = "Internet Explorer_Server";
    RegisterClassA(&wc);
}

// Works in one pass over the source, so the ampersands it writes are not escaped again: a<b&c
// becomes a&lt;b&amp;c.
std::string HtmlEscape(const std::string& s)
{
    std::string r;
    for (char c : s) {
        if (c == '<') r += "&lt;";
        else if (c == '>') r += "&gt;";
        else if (c == '&') r += "&amp;";
        else if (c == '"') r += "&quot;";
        else r.push_back(c);
    }
    return r;
}

std::string NoticePage(const std::string& title, const std::string& text)
{
    return "<html><head><title>" + HtmlEscape(title) + "</title></head><body><h2>" + HtmlEscape(title) +
           "</h2><p>" + HtmlEscape(text) + "</p></body></html>";
}

// The text of a variant holding a string (by value or reference).
std::string VariantText(const VARIANT* v)
{
    if (!v)
        return "";
    // Automation callers often wrap an argument in a variant that refers to another variant, so
    // such references are followed until the value itself is reached.
    if (V_VT(v) == (VT_VARIANT | VT_BYREF))
        return VariantText(V_VARIANTREF(v));
    if (V_VT(v) == VT_BSTR)
        return Narrow(V_BSTR(v));
    if (V_VT(v) == (VT_BSTR | VT_BYREF) && V_BSTRREF(v))
        return Narrow(*V_BSTRREF(v));
    // Any other type counts as no text, which Navigate2 then rejects as an invalid argument.
    return "";
}

// Post data: a byte array, by value or reference.
std::string VariantBytes(const VARIANT* v)
{
    if (!v)
        return "";
    if (V_VT(v) == (VT_VARIANT | VT_BYREF))
        return VariantBytes(V_VARIANTREF(v));
    if (V_VT(v) != (VT_ARRAY | VT_UI1) || !V_ARRAY(v))
        return "";
    SAFEARRAY* a = V_ARRAY(v);
    // These starting values describe an empty range, so if the bounds cannot be read the result is
    // empty. Bounds are inclusive: 0 to 4 means 5 bytes.
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(a, 1, &lo);
    SafeArrayGetUBound(a, 1, &hi);
    std::string r;
    void* data = nullptr;
    if (hi >= lo && SUCCEEDED(SafeArrayAccessData(a, &data))) {
        r.assign(static_cast<const char*>(data), (size_t)(hi - lo + 1));
        SafeArrayUnaccessData(a);
    }
    return r;
}

long VariantLong(const VARIANT* v)
{
    if (!v)
        return 0;
    if (V_VT(v) == (VT_VARIANT | VT_BYREF))
        return VariantLong(V_VARIANTREF(v));
    // Conversion goes into a separate variant so the caller's stays unchanged. A value that cannot
    // become a number yields 0, which for Navigate means no flags.
    VARIANT c;
    VariantInit(&c);
    long r = 0;
    if (SUCCEEDED(VariantChangeType(&c, const_cast<VARIANT*>(v), 0, VT_I4)))
        r = V_I4(&c);
    VariantClear(&c);
    return r;
}

} // namespace

// A negative length means the text ends at its terminator. The first conversion call only measures
// and the second fills the string. Characters missing from the ANSI code page are replaced, so a
// round trip through Widen can lose text.
std::string Narrow(const wchar_t* text, int length)
{
    if (!text)
        return "";
    if (length < 0)
        length = (int)wcslen(text);
    // For empty text the call returns 0, and the second call is skipped.
    int n = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string r((size_t)n, '\0');
    if (n)
        WideCharToMultiByte(CP_ACP, 0, text, length, &r[0], n, nullptr, nullptr);
    return r;
}

std::wstring Widen(const std::string& text)
{
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring r((size_t)n, L'\0');
    if (n)
        MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), &r[0], n);
    return r;
}

// The length is passed explicitly, so embedded zero characters survive. The caller owns the result
// and must free it with SysFreeString or VariantClear.
BSTR NewBstr(const std::string& text)
{
    std::wstring w = Widen(text);
    return SysAllocStringLen(w.data(), (UINT)w.size());
}

// ---- the control ----
BrowserControl::BrowserControl() { InterlockedIncrement(&g_objects); }

BrowserControl::~BrowserControl()
{
    // Destroy may already have run from Close. It resets what it frees, so a second run finds
    // nothing left to release.
    Destroy();
    InterlockedDecrement(&g_objects);
}

ULONG BrowserControl::Release()
{
    // The count is kept in a local because no member may be read after the delete.
    LONG n = InterlockedDecrement(&m_ref);
    if (n == 0)
        delete this;
    return (ULONG)n;
}

HRESULT BrowserControl::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The class inherits IUnknown through several interfaces, each at a different address. COM
    // identity requires one fixed pointer for IUnknown, so it is always given out through
    // IWebBrowser2, as is IDispatch.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IWebBrowser2) ||
        IsEqualIID(iid, IID_IWebBrowserApp) || IsEqualIID(iid, IID_IWebBrowser))
        *ppv = static_cast<IWebBrowser2*>(this);
    else if (IsEqualIID(iid, IID_IOleObject))
        *ppv = static_cast<IOleObject*>(this);
    else if (IsEqualIID(iid, IID_IOleInPlaceObject) || IsEqualIID(iid, IID_IOleWindow))
        *ppv = static_cast<IOleInPlaceObject*>(this);
    else if (IsEqualIID(iid, IID_IConnectionPointContainer))
        *ppv = static_cast<IConnectionPointContainer*>(this);
    else if (IsEqualIID(iid, IID_IProvideClassInfo2) || IsEqualIID(iid, IID_IProvideClassInfo))
        *ppv = static_cast<IProvideClassInfo2*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// Shared teardown for Close and the destructor. Outgoing references and windows go, and each
// member is reset so that later calls see a control that is not active.
void BrowserControl::Destroy()
{
    // Makes any load message still in the queue stale, since OnLoadMessage compares its number
    // with m_seq.
    ++m_seq;
    for (Sink& s : m_sinks)
        s.sink->Release();
    m_sinks.clear();
    if (m_document) {
        // The host may hold its own reference from get_Document, so the document can outlive this
        // release and has to be detached first.
        m_document->Detach();
        m_document->Release();
        m_document = nullptr;
    }
    m_view.reset();
    // The host may have destroyed the parent window, and the frame with it, and FrameProc does not
    // clear m_frame when that happens.
    if (m_frame && IsWindow(m_frame)) {
        // Cleared first so that messages sent during DestroyWindow, and lookups through ControlOf,
        // no longer reach this object.
        SetWindowLongPtrA(m_frame, GWLP_USERDATA, 0);
        DestroyWindow(m_frame);
    }
    m_frame = m_docView = nullptr;
    if (m_site) {
        m_site->Release();
        m_site = nullptr;
    }
}

HRESULT BrowserControl::SetClientSite(IOleClientSite* site)
{
    // The new site is referenced before the old one is released. If both are the same object, the
    // reverse order could drop its last reference.
    if (site)
        site->AddRef();
    if (m_site)
        m_site->Release();
    m_site = site;
    return S_OK;
}

HRESULT BrowserControl::GetClientSite(IOleClientSite** site)
{
    // With no site set, the caller receives null and S_OK. Otherwise the pointer carries a
    // reference the caller must release.
    if (!site)
        return E_POINTER;
    *site = m_site;
    if (m_site)
        m_site->AddRef();
    return S_OK;
}

HRESULT BrowserControl::Close(DWORD)
{
    if (m_closed)
        return S_OK;
    // Set before the teardown because releasing sinks and the site runs host code that may call
    // back in. Fire, StartNavigation and DoVerb all check this flag.
    m_closed = true;
    // The connections and the windows go now; the object itself with its last reference.
    AddRef();
    // The reference held around this call matters because the host may drop its last one while its
    // site or sinks are being released.
    Destroy();
    Release();
    return S_OK;
}

// Activates the control in place by building three nested windows: the frame, the document view
// and the page window. All four accepted verbs do the same thing, and once a frame exists a
// further call changes nothing but the site.
HRESULT BrowserControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect)
{
    if (m_closed)
        return E_UNEXPECTED;
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE &&
        verb != OLEIVERB_PRIMARY)
        return OLEOBJ_S_INVALIDVERB;
    if (site && site != m_site)
        SetClientSite(site);
    // Tested before the parent, so a repeated show request succeeds even without a parent window.
    if (m_frame)
        return S_OK;
    if (!parent)
        return E_INVALIDARG;
    RegisterClasses();
    m_parent = parent;
    // The rectangle is in the parent's client coordinates.
    RECT r = rect ? *rect : RECT{0, 0, 100, 100};
    m_frame = CreateWindowExA(0, kFrameClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, parent, nullptr, g_module, nullptr);
    if (!m_frame)
        return E_FAIL;
    SetWindowLongPtrA(m_frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Sized explicitly because the frame received its creation WM_SIZE before this child existed.
    m_docView = CreateWindowExA(0, kDocViewClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                r.right - r.left, r.bottom - r.top, m_frame, nullptr, g_module, nullptr);
    m_view.reset(new PageView(this, m_docView));
    // Needs m_view, which is where the border setting goes.
    ApplyHostInfo();
    IOleInPlaceSite* ip = nullptr;
    // The site is told only after all windows exist, so it can already ask for them. A site
    // without this interface is accepted.
    if (m_site && SUCCEEDED(m_site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&ip)))) {
        ip->OnInPlaceActivate();
        ip->Release();
    }
    return S_OK;
}

// Asks the host whether the page should have a 3D border. The border stays on unless the host
// answers and sets the flag. This runs at activation and again for each page loaded, so a changed
// answer takes effect with the next page.
void BrowserControl::ApplyHostInfo()
{
    IDocHostUIHandler* host = nullptr;
    bool border = true;
    if (m_site && SUCCEEDED(m_site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&host)))) {
        DOCHOSTUIINFO info = {};
        // The host reads cbSize to know which structure it was given, so it must be set before the
        // call.
        info.cbSize = sizeof info;
        if (SUCCEEDED(host->GetHostInfo(&info)) && (info.dwFlags & DOCHOSTUIFLAG_NO3DBORDER))
            border = false;
        host->Release();
    }
    if (m_view)
        m_view->SetBorder(border);
}

HRESULT BrowserControl::GetUserClassID(CLSID* id)
{
    if (!id)
        return E_POINTER;
    *id = kBrowserClsid;
    return S_OK;
}

HRESULT BrowserControl::GetMiscStatus(DWORD, DWORD* status)
{
    if (!status)
        return E_POINTER;
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
    return S_OK;
}

HRESULT BrowserControl::GetWindow(HWND* hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = m_frame;
    // There is no window before activation or after teardown; the caller then gets null and
    // E_FAIL.
    return m_frame ? S_OK : E_FAIL;
}

HRESULT BrowserControl::SetObjectRects(LPCRECT pos, LPCRECT)
{
    if (!pos)
        return E_POINTER;
    // Moving the frame is enough, as WM_SIZE passes the new size down to the page window. The clip
    // rectangle is not used. Left 10 and right 210 give a width of 200.
    if (m_frame)
        MoveWindow(m_frame, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
    return S_OK;
}

HRESULT BrowserControl::FindConnectionPoint(REFIID iid, IConnectionPoint** cp)
{
    if (!cp)
        return E_POINTER;
    *cp = nullptr;
    // The control is its own and only connection point, so the pointer returned below keeps the
    // whole control alive.
    if (!IsEqualIID(iid, kBrowserEventsIid))
        return CONNECT_E_NOCONNECTION;
    *cp = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT BrowserControl::GetConnectionInterface(IID* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = kBrowserEventsIid;
    return S_OK;
}

HRESULT BrowserControl::GetConnectionPointContainer(IConnectionPointContainer** c)
{
    if (!c)
        return E_POINTER;
    *c = static_cast<IConnectionPointContainer*>(this);
    AddRef();
    return S_OK;
}

HRESULT BrowserControl::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    // The sink is asked for the event interface first and for plain IDispatch second. Whichever
    // succeeds yields a reference that m_sinks owns until Unadvise or Destroy releases it.
    IDispatch* d = nullptr;
    if (FAILED(sink->QueryInterface(kBrowserEventsIid, reinterpret_cast<void**>(&d))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
        return CONNECT_E_CANNOTCONNECT;
    *cookie = m_nextCookie++;
    m_sinks.push_back({*cookie, d});
    return S_OK;
}

HRESULT BrowserControl::Unadvise(DWORD cookie)
{
    for (size_t i = 0; i < m_sinks.size(); ++i)
        if (m_sinks[i].cookie == cookie) {
            // The entry leaves the list before its reference is released, because the release can
            // run host code that calls back into the control.
            IDispatch* d = m_sinks[i].sink;
            m_sinks.erase(m_sinks.begin() + (ptrdiff_t)i);
            d->Release();
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

HRESULT BrowserControl::GetGUID(DWORD kind, GUID* guid)
{
    if (!guid)
        return E_POINTER;
    // Hosts use this to learn which event interface to connect; no other kind of GUID is offered.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *guid = kBrowserEventsIid;
    return S_OK;
}

// ---- events ----
void BrowserControl::Fire(DISPID id, std::vector<VARIANT>& args)
{
    // IDispatch expects arguments last to first, while callers fill args in declared order. For
    // BeforeNavigate2, the cancel flag at args[6] lands at index 0 and the browser at index 6. The
    // copies are shallow: the caller still owns the strings and frees them after the event.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS dp = {reversed.empty() ? nullptr : reversed.data(), nullptr, (UINT)reversed.size(), 0};
    // A handler may unadvise or close the control: walk a copy, keep this alive.
    std::vector<Sink> sinks = m_sinks;
    // These references keep a sink alive when an earlier handler unadvises it. Such a sink still
    // receives the event in progress.
    for (Sink& s : sinks)
        s.sink->AddRef();
    AddRef();
    for (Sink& s : sinks) {
        // Checked for each sink, so no further one is called after a handler has closed the
        // control.
        if (!m_closed)
            s.sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
        s.sink->Release();
    }
    Release();
}

void BrowserControl::FireNoArgs(DISPID id)
{
    std::vector<VARIANT> none;
    Fire(id, none);
}

void BrowserControl::FireText(DISPID id, const std::string& text)
{
    std::vector<VARIANT> a(1);
    V_VT(&a[0]) = VT_BSTR;
    V_BSTR(&a[0]) = NewBstr(text);
    Fire(id, a);
    SysFreeString(V_BSTR(&a[0]));
}

// NavigateComplete2 and DocumentComplete: (the browser, the URL by reference).
void BrowserControl::FireUrl(DISPID id, const std::string& url)
{
    // The second argument points at this local, so it must live until Fire returns. A handler may
    // replace the string in it, and VariantClear frees whatever is there by then.
    VARIANT u;
    V_VT(&u) = VT_BSTR;
    V_BSTR(&u) = NewBstr(url);
    std::vector<VARIANT> a(2);
    V_VT(&a[0]) = VT_DISPATCH;
    // Lent without AddRef: it is valid for the length of the call, and a handler that keeps it
    // must add its own reference.
    V_DISPATCH(&a[0]) = static_cast<IWebBrowser2*>(this);
    V_VT(&a[1]) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&a[1]) = &u;
    Fire(id, a);
    VariantClear(&u);
}

void BrowserControl::ShowStatus(const std::string& text) { FireText(DISPID_STATUSTEXTCHANGE, text); }

void BrowserControl::StartNavigation(const std::string& url, const std::string& post, bool noHistory,
                                     int historyIndex)
{
    // The owner is asked first. If it agrees, the request goes into m_pending and a message is
    // posted. The shown page, m_url and the history do not change until OnLoadMessage handles that
    // message. A historyIndex of -1 asks for a new entry.
    if (m_closed)
        return;
    // BeforeNavigate2(browser, URL, flags, target frame, post data, headers, cancel).
    VARIANT vUrl, vFlags, vFrame, vPost, vHeaders;
    V_VT(&vUrl) = VT_BSTR;
    V_BSTR(&vUrl) = NewBstr(url);
    V_VT(&vFlags) = VT_I4;
    // Handlers always see 0 here; a no-history request is carried only in m_pending.
    V_I4(&vFlags) = 0;
    V_VT(&vFrame) = VT_BSTR;
    V_BSTR(&vFrame) = SysAllocString(L"");
    VariantInit(&vPost);
    // Without post data the argument stays an empty variant. Otherwise the bytes are copied into
    // an array the handlers can read.
    if (!post.empty()) {
        SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, (ULONG)post.size());
        void* data = nullptr;
        if (a && SUCCEEDED(SafeArrayAccessData(a, &data))) {
            memcpy(data, post.data(), post.size());
            SafeArrayUnaccessData(a);
        }
        V_VT(&vPost) = VT_ARRAY | VT_UI1;
        V_ARRAY(&vPost) = a;
    }
    V_VT(&vHeaders) = VT_BSTR;
    V_BSTR(&vHeaders) = SysAllocString(post.empty() ? L"" : L"Content-Type: application/x-www-form-urlencoded\r\n");
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<VARIANT> a(7);
    V_VT(&a[0]) = VT_DISPATCH;
    V_DISPATCH(&a[0]) = static_cast<IWebBrowser2*>(this);
    // Filled into a[1] to a[5], between the browser at a[0] and the cancel flag at a[6]. Handlers
    // may write through these references, but only cancel is read back: the load uses the url and
    // post that were passed in.
    VARIANT* refs[] = {&vUrl, &vFlags, &vFrame, &vPost, &vHeaders};
    for (int i = 0; i < 5; ++i) {
        V_VT(&a[(size_t)i + 1]) = VT_VARIANT | VT_BYREF;
        V_VARIANTREF(&a[(size_t)i + 1]) = refs[i];
    }
    V_VT(&a[6]) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&a[6]) = &cancel;
    // A handler may release the host's last reference, and members are read after the event.
    AddRef();
    Fire(DISPID_BEFORENAVIGATE2, a);
    // Freed before the outcome is tested, so every return path below has already cleaned up.
    for (VARIANT* v : refs)
        VariantClear(v);
    // Returning here leaves m_seq and m_pending alone, so a cancelled request does not disturb a
    // load already under way.
    if (cancel != VARIANT_FALSE || m_closed) {
        Release();
        return;
    }
    // Script addresses are kept like eval calls; nothing is loaded.
    if (browserpage::UrlScheme(url) == "javascript") {
        // "javascript:" is 11 characters long, so "javascript:go()" is recorded as "go()".
        RecordScript(url.substr(11));
        Release();
        return;
    }
    m_pending.url = url;
    m_pending.post = post;
    m_pending.noHistory = noHistory;
    m_pending.historyIndex = historyIndex;
    // m_pending holds one request, and a new number makes older messages stale: after 5 and then 6
    // are posted, only 6 loads. The number is kept in a local because a DownloadBegin handler may
    // start another navigation, and this one must then lose.
    unsigned seq = ++m_seq;
    // Overlapping navigations share one DownloadBegin, which is later answered by one
    // DownloadComplete.
    if (!m_loading) {
        m_loading = true;
        FireNoArgs(DISPID_DOWNLOADBEGIN);
    }
    if (m_frame && !m_closed)
        PostMessageA(m_frame, kLoadMessage, seq, 0);
    Release();
}

void BrowserControl::LoadPage(const std::string& given, std::string& html)
{
    // A local path is read as the file it names.
    std::string url = browserpage::LocalPathUrl(given);
    // Every outcome produces HTML, so a failure appears as a notice page and still goes through
    // the normal history and events. Post data is not passed in and has no effect on what is
    // shown.
    std::string scheme = browserpage::UrlScheme(url);
    if (scheme == "about") {
        // "about:" is 6 characters long, so "about:blank" leaves "blank", which gives an empty
        // page.
        std::string what = url.substr(6);
        if (what == "blank" || what.empty())
            html.clear();
        else
            html = NoticePage(url, "There is no page called " + url + ".");
    } else if (scheme == "file") {
        std::string path = browserpage::FileUrlPath(url);
        // Write sharing lets a file be shown while another program has it open for writing.
        HANDLE f = path.empty() ? INVALID_HANDLE_VALUE
                                : CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        LARGE_INTEGER size = {};
        // The order matters: the size is asked only of a valid handle. A file of exactly
        // kMaxFileBytes is still accepted.
        if (f == INVALID_HANDLE_VALUE || !GetFileSizeEx(f, &size) || size.QuadPart > (LONGLONG)kMaxFileBytes) {
            if (f != INVALID_HANDLE_VALUE)
                CloseHandle(f);
            html = NoticePage("Page not found", "The file " + (path.empty() ? url : path) + " could not be opened.");
            return;
        }
        html.resize((size_t)size.QuadPart);
        DWORD got = 0;
        // An empty file skips the read. A failed read leaves an empty page, and a short one is
        // trimmed to the bytes received.
        if (!html.empty() && !ReadFile(f, &html[0], (DWORD)html.size(), &got, nullptr))
            got = 0;
        html.resize(got);
        CloseHandle(f);
    } else if (scheme == "http" || scheme == "https") {
        html = NoticePage("Page not reachable", "The page " + url +
                                                    " is not reachable: this browser shows only pages on this computer.");
    } else {
        html = NoticePage(url, "There is no page to show for " + url + ".");
    }
}

void BrowserControl::OnLoadMessage(WPARAM seq)
{
    // A message is stale after Stop, teardown or a newer navigation, and is dropped without any
    // event, as whatever raised m_seq has taken over.
    if (m_closed || (unsigned)seq != m_seq)
        return;
    AddRef();
    // Copied because host code called further down may start a navigation that overwrites
    // m_pending.
    Pending p = m_pending;
    std::string html;
    LoadPage(p.url, html);
    browserpage::Page page = browserpage::ParseHtml(html.data(), html.size());
    browserpage::PageText text = browserpage::BuildPageText(page);
    // History: a move keeps the list; a page without history replaces the
    // current entry; any other drops the pages ahead and is added.
    if (p.historyIndex >= 0 && p.historyIndex < (int)m_history.size()) {
        // Only here does a back or forward move change the position, so a cancelled or stopped
        // move leaves it as it was.
        m_historyIndex = p.historyIndex;
    } else if (p.historyIndex == -2) {
        // Refresh: the same entry.
    } else if (p.noHistory && m_historyIndex >= 0) {
        // With an empty history there is nothing to replace, and such a page is added by the next
        // branch.
        m_history[(size_t)m_historyIndex] = {p.url, p.post};
    } else {
        // Example: with entries A, B, C and A current, loading D cuts the list to A, appends D and
        // makes index 1 current.
        if (m_historyIndex + 1 < (int)m_history.size())
            m_history.resize((size_t)(m_historyIndex + 1));
        m_history.push_back({p.url, p.post});
        m_historyIndex = (int)m_history.size() - 1;
    }
    bool refresh = p.historyIndex == -2;
    m_url = p.url;
    // Copied before text is moved into the view below.
    m_title = text.title;
    // A refresh keeps the document object and the body's scroll setting. Any other load detaches
    // the old document, so references the host still holds do not act on the new page. The new
    // document's first reference belongs to the control.
    if (!refresh) {
        if (m_document) {
            m_document->Detach();
            m_document->Release();
        }
        m_document = new PageDocument(this);
        m_bodyScroll.clear();
    }
    ApplyHostInfo();
    if (m_view) {
        m_view->SetPage(std::move(page), std::move(text));
        m_view->SetScrollMode(m_bodyScroll);
    }
    // A refresh reports neither NavigateComplete2 nor DocumentComplete, but the title, command
    // state, download and status events still fire.
    if (!refresh)
        FireUrl(DISPID_NAVIGATECOMPLETE2, m_url);
    // Any handler may close the control, so each later event checks again. The reference taken at
    // the top keeps the members readable until the end.
    if (!m_closed)
        FireText(DISPID_TITLECHANGE, m_title.empty() ? m_url : m_title);
    if (!m_closed) {
        std::vector<VARIANT> a(2);
        V_VT(&a[0]) = VT_I4;
        V_I4(&a[0]) = CSC_NAVIGATEFORWARD;
        V_VT(&a[1]) = VT_BOOL;
        // With 3 entries and index 2, forward is off since 3 < 3 is false, and back is on since 2
        // > 0.
        V_BOOL(&a[1]) = m_historyIndex + 1 < (int)m_history.size() ? VARIANT_TRUE : VARIANT_FALSE;
        Fire(DISPID_COMMANDSTATECHANGE, a);
        V_I4(&a[0]) = CSC_NAVIGATEBACK;
        V_BOOL(&a[1]) = m_historyIndex > 0 ? VARIANT_TRUE : VARIANT_FALSE;
        if (!m_closed)
            Fire(DISPID_COMMANDSTATECHANGE, a);
    }
    // If a handler above started another navigation, the number differs; m_loading then stays set
    // and the newer load reports completion. The flag is cleared before the event, so a handler
    // that asks get_Busy is told the load is over.
    if (!m_closed && (unsigned)seq == m_seq) {
        m_loading = false;
        FireNoArgs(DISPID_DOWNLOADCOMPLETE);
    }
    if (!m_closed && !refresh)
        FireUrl(DISPID_DOCUMENTCOMPLETE, m_url);
    if (!m_closed)
        ShowStatus("Done");
    Release();
}

void BrowserControl::RecordScript(const std::string& text)
{
    // The list grows for the life of the control and is not cleared by navigation. Calls recorded
    // before a frame exists reach the log window with the next call, because its text is rebuilt
    // from the whole list.
    m_scriptCalls.push_back(text);
    if (!m_frame)
        return;
    HWND log = FindWindowExA(m_frame, nullptr, kScriptLogClass, nullptr);
    // Created on first use without WS_VISIBLE. It is destroyed with the frame, so no handle is
    // kept.
    if (!log)
        log = CreateWindowExA(0, kScriptLogClass, "", WS_CHILD, 0, 0, 0, 0, m_frame, nullptr, g_module, nullptr);
    std::string all;
    for (const std::string& s : m_scriptCalls)
        all += s + "\n";
    if (log)
        SetWindowTextA(log, all.c_str());
}

void BrowserControl::FollowLink(const std::string& href)
{
    // The page can have a base address that differs from its own URL; without a view, the current
    // URL serves.
    std::string base = m_view ? m_view->Base() : m_url;
    StartNavigation(browserpage::ResolveUrl(base, href), "", false, -1);
}

void BrowserControl::SubmitForm(const browserpage::Page& page, int form, int pressedField,
                                const std::vector<std::string>& values)
{
    // An index that names no form of this page is ignored and nothing is navigated.
    if (form < 0 || form >= (int)page.forms.size())
        return;
    const browserpage::Form& f = page.forms[(size_t)form];
    std::string base = m_view ? m_view->Base() : m_url;
    std::string action = browserpage::ResolveUrl(base, f.action);
    std::string query = browserpage::FormQuery(page, form, pressedField, values);
    if (f.post) {
        StartNavigation(action, query, false, -1);
        return;
    }
    // A GET form replaces the query and fragment of its action: an action ending in
    // find.htm?x=1#top, sent with q=2, ends in find.htm?q=2. A POST form keeps its action and
    // sends the query as data.
    size_t cut = action.find_first_of("?#");
    if (cut != std::string::npos)
        action.erase(cut);
    StartNavigation(action + "?" + query, "", false, -1);
}

HRESULT BrowserControl::GoBack()
{
    // Covers both an empty history (-1) and the first entry (0). Since the index moves only when
    // the page loads, two calls made before that both aim at the same entry.
    if (m_historyIndex <= 0)
        return E_FAIL;
    const HistoryEntry& e = m_history[(size_t)(m_historyIndex - 1)];
    StartNavigation(e.url, e.post, false, m_historyIndex - 1);
    return S_OK;
}

HRESULT BrowserControl::GoForward()
{
    // With 3 entries and index 2 there is nothing ahead, as 3 >= 3.
    if (m_historyIndex + 1 >= (int)m_history.size())
        return E_FAIL;
    const HistoryEntry& e = m_history[(size_t)(m_historyIndex + 1)];
    StartNavigation(e.url, e.post, false, m_historyIndex + 1);
    return S_OK;
}

HRESULT BrowserControl::Navigate(BSTR url, VARIANT* flags, VARIANT*, VARIANT* post, VARIANT*)
{
    if (!url)
        return E_INVALIDARG;
    if (m_closed)
        return E_UNEXPECTED;
    // S_OK means only that the request was taken; the owner may have cancelled it. The frame and
    // header arguments are ignored.
    StartNavigation(Narrow(url), VariantBytes(post), (VariantLong(flags) & navNoHistory) != 0, -1);
    return S_OK;
}

HRESULT BrowserControl::Navigate2(VARIANT* url, VARIANT* flags, VARIANT*, VARIANT* post, VARIANT*)
{
    std::string u = VariantText(url);
    if (u.empty())
        return E_INVALIDARG;
    if (m_closed)
        return E_UNEXPECTED;
    StartNavigation(u, VariantBytes(post), (VariantLong(flags) & navNoHistory) != 0, -1);
    return S_OK;
}

HRESULT BrowserControl::Refresh()
{
    // Does not go through StartNavigation, so no BeforeNavigate2 fires and the owner cannot
    // cancel. With no page yet, it succeeds and does nothing.
    if (m_closed || m_historyIndex < 0)
        return S_OK;
    m_pending.url = m_history[(size_t)m_historyIndex].url;
    m_pending.post = m_history[(size_t)m_historyIndex].post;
    m_pending.noHistory = false;
    // The value -2 tells OnLoadMessage to keep the current entry, document and scroll setting.
    m_pending.historyIndex = -2;
    unsigned seq = ++m_seq;
    if (!m_loading) {
        m_loading = true;
        FireNoArgs(DISPID_DOWNLOADBEGIN);
    }
    if (m_frame)
        PostMessageA(m_frame, kLoadMessage, seq, 0);
    return S_OK;
}

HRESULT BrowserControl::Stop()
{
    // Drops the posted load by making its number stale; the page, URL and history stay as they
    // are. The event below closes the DownloadBegin that was already sent.
    ++m_seq;
    if (m_loading) {
        m_loading = false;
        FireNoArgs(DISPID_DOWNLOADCOMPLETE);
    }
    return S_OK;
}

HRESULT BrowserControl::get_Document(IDispatch** p)
{
    if (!p)
        return E_POINTER;
    *p = m_document ? static_cast<IHTMLDocument2*>(m_document) : nullptr;
    if (*p)
        (*p)->AddRef();
    return S_OK;
}

HRESULT BrowserControl::get_Visible(VARIANT_BOOL* p)
{
    if (!p)
        return E_POINTER;
    *p = m_visible ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT BrowserControl::put_Visible(VARIANT_BOOL v)
{
    m_visible = v != VARIANT_FALSE;
    // SW_SHOWNA shows the frame without activating it, so the host's focus stays where it is.
    if (m_frame)
        ShowWindow(m_frame, m_visible ? SW_SHOWNA : SW_HIDE);
    return S_OK;
}

HRESULT BrowserControl::get_LocationURL(BSTR* p)
{
    if (!p)
        return E_POINTER;
    *p = NewBstr(m_url);
    return S_OK;
}

HRESULT BrowserControl::get_LocationName(BSTR* p)
{
    if (!p)
        return E_POINTER;
    *p = NewBstr(m_title.empty() ? m_url : m_title);
    return S_OK;
}

HRESULT BrowserControl::get_Busy(VARIANT_BOOL* p)
{
    if (!p)
        return E_POINTER;
    *p = m_loading ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT BrowserControl::get_HWND(SHANDLE_PTR* p)
{
    if (!p)
        return E_POINTER;
    *p = reinterpret_cast<SHANDLE_PTR>(m_frame);
    return S_OK;
}

HRESULT BrowserControl::get_ReadyState(READYSTATE* p)
{
    if (!p)
        return E_POINTER;
    *p = m_loading ? READYSTATE_LOADING : READYSTATE_COMPLETE;
    return S_OK;
}

void BrowserControl::SetBodyScroll(const std::string& value)
{
    // Stored as well as applied, so that a refresh can apply it to the page again.
    m_bodyScroll = value;
    if (m_view)
        m_view->SetScrollMode(value);
}

bool BrowserControl::ShowHostMenu(POINT screen)
{
    IDocHostUIHandler* host = nullptr;
    if (!m_site || FAILED(m_site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&host))))
        return false;
    IOleCommandTarget* target = m_document ? static_cast<IOleCommandTarget*>(m_document) : nullptr;
    // The host may close the control from its menu, so a reference is held across the call.
    AddRef();
    HRESULT hr = host->ShowContextMenu(CONTEXT_MENU_DEFAULT, &screen, target, nullptr);
    host->Release();
    Release();
    // S_FALSE, by which a host declines, is also a success code, so only S_OK may count as a menu
    // shown.
    return hr == S_OK;
}

// ---- the class factory and the module ----
namespace {

// One static factory serves the whole module. Its reference count is fixed and not part of
// g_objects, so a client that keeps the factory needs LockServer to keep the module loaded.
class Factory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The object starts with one reference and QueryInterface adds the caller's. The release
        // then leaves just that one, or deletes the object if the interface was refused.
        BrowserControl* c = new BrowserControl();
        HRESULT hr = c->QueryInterface(iid, ppv);
        c->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock)
            InterlockedIncrement(&g_locks);
        else
            InterlockedDecrement(&g_locks);
        return S_OK;
    }
};

Factory g_factory;

BrowserControl* ControlOf(HWND hwnd)
{
    char cls[64] = "";
    // The class name is checked first because another window's user data could hold anything. The
    // pointer read afterwards has meaning only in the process that owns the control, and is null
    // once the control is closed.
    if (!hwnd || !GetClassNameA(hwnd, cls, sizeof cls) || strcmp(cls, kFrameClass) != 0)
        return nullptr;
    return reinterpret_cast<BrowserControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

int CopyOut(const std::string& s, char* out, int size)
{
    if (out && size > 0) {
        // For "hello" and size 4 this copies "hel" plus a terminator and returns 5, so a caller
        // can detect truncation or pass null to ask for the length. The check for size > 0 keeps
        // size - 1 from wrapping.
        size_t n = s.size() < (size_t)size - 1 ? s.size() : (size_t)size - 1;
        memcpy(out, s.data(), n);
        out[n] = 0;
    }
    return (int)s.size();
}

} // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = module;
        // Nothing here is kept per thread, so thread start and exit notices are turned off.
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(clsid, kBrowserClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, ppv);
}

__declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    // Unloading is allowed only when no control is alive and no client holds a server lock.
    return (g_objects == 0 && g_locks == 0) ? S_OK : S_FALSE;
}

// What a control shows, for tests and tools. control is the control's
// window (the one its site hosts). Each returns the full length and copies
// at most size - 1 characters and a terminator; -1 when control is none.
__declspec(dllexport) int BrowserScriptCallCount(HWND control)
{
    BrowserControl* c = ControlOf(control);
    return c ? (int)c->ScriptCalls().size() : -1;
}

__declspec(dllexport) int BrowserScriptCall(HWND control, int index, char* out, int size)
{
    BrowserControl* c = ControlOf(control);
    // An index out of range also gives -1, which tells it apart from a recorded empty call, whose
    // length is 0.
    if (!c || index < 0 || index >= (int)c->ScriptCalls().size())
        return -1;
    return CopyOut(c->ScriptCalls()[(size_t)index], out, size);
}

__declspec(dllexport) int BrowserPageText(HWND control, char* out, int size)
{
    BrowserControl* c = ControlOf(control);
    // The view exists only between activation and teardown; without one the result is -1, while an
    // empty page gives 0.
    if (!c || !c->View())
        return -1;
    return CopyOut(c->View()->Text(), out, size);
}

__declspec(dllexport) int BrowserPageUrl(HWND control, char* out, int size)
{
    BrowserControl* c = ControlOf(control);
    return c ? CopyOut(c->CurrentUrl(), out, size) : -1;
}

// The link's rectangle in screen coordinates; 0 when the page has no such link.
__declspec(dllexport) int BrowserLinkRect(HWND control, const char* href, RECT* out)
{
    BrowserControl* c = ControlOf(control);
    if (!c || !c->View() || !href || !out || !c->View()->LinkRect(href, out))
        return 0;
    // Converts the rectangle's two corners in place from page-window to screen coordinates.
    MapWindowPoints(c->View()->Handle(), nullptr, reinterpret_cast<POINT*>(out), 2);
    return 1;
}

// The window of a page's form field (in page order, hidden fields counted), or null.
__declspec(dllexport) HWND BrowserFieldWindow(HWND control, int field)
{
    BrowserControl* c = ControlOf(control);
    return c && c->View() ? c->View()->FieldWindow(field) : nullptr;
}

} // extern "C"
