/*
 * Drives a hosted web browser control from a child dialog and steers which pages it loads. Create
 * checks the system component, starts the COM host, builds the dialog and registers its window, so
 * it has to come before Navigate. A navigation records its history flag, title and pending URL,
 * which OnBeforeNavigate2 and OnNavigateComplete2 later read to allow, divert or describe the
 * page. The show flags and m_busy feed one Layout routine. The window registry and the wheel
 * remainder are static, shared by the views and used without locks.
 */
#include "views/browser/VHTMLCtrl.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <docobj.h>

#include "controls/base/ModuleRes.h"
#include "mirelith/orvanelib.h"
#include "mirelith/paths.h"
#include "views/browser/BrowserHost.h"
#include "views/browser/BrowserRes.h"
#include "views/browser/VHTMLRules.h"
#include "views/util/FileUtil.h"

#include <cstring>
#include <unordered_set>

namespace {

// Needed when RecreateBrowser makes the control anew; the first one comes from the dialog's own
// control container.
const CLSID kBrowserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

// A button icon of the library's resources at the given size. The icon files
// are RCDATA resources (one image each); null when missing or malformed.
HICON LoadViewIcon(UINT id, int size)
{
    HMODULE m = PaneloftInstance();
    HRSRC r = id ? ::FindResourceA(m, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10)) : nullptr;
    HGLOBAL g = r ? ::LoadResource(m, r) : nullptr;
    const BYTE* p = g ? static_cast<const BYTE*>(::LockResource(g)) : nullptr;
    const DWORD n = r ? ::SizeofResource(m, r) : 0;
    // An icon file starts with a 6-byte header and a 16-byte directory entry; anything shorter
    // would let the two reads below run past the resource.
    if (!p || n < 6 + 16)
        return nullptr;
    DWORD bytes, offset;
    // The image's size and file offset lie at bytes 8 and 12 of the entry, so at 14 and 18 of the
    // file. They are copied because the address need not suit a DWORD.
    memcpy(&bytes, p + 6 + 8, 4);
    memcpy(&offset, p + 6 + 12, 4);
    // Testing offset first keeps n - offset from wrapping, and the subtraction avoids an
    // overflowing offset + bytes. With n = 1000 and offset = 900, at most 100 bytes pass.
    if (offset > n || bytes > n - offset)
        return nullptr;
    return ::CreateIconFromResourceEx(const_cast<BYTE*>(p + offset), bytes, TRUE, 0x00030000, size, size,
                                      LR_DEFAULTCOLOR);
}

// The active icon (hovered or pressed) and the rest icon (0: the active one
// throughout) of a navigation button; the button owns them.
void SetButtonIcons(CImageButton& button, UINT activeId, UINT restId, int size)
{
    HICON active = LoadViewIcon(activeId, size);
    HICON rest = active ? LoadViewIcon(restId, size) : nullptr;
    // A refused pair still belongs to this function and is freed here; after IMGBTN_OK the handles
    // must be left alone.
    if (button.SetIcon(active, rest) != IMGBTN_OK) {
        if (active)
            ::DestroyIcon(active);
        if (rest)
            ::DestroyIcon(rest);
    }
}

// The windows of all created views.
std::unordered_set<HWND>*& ViewWindows()
{
    // A plain pointer, so no static destructor runs at unload: the set is made for the first view
    // and deleted with the last.
    static std::unordered_set<HWND>* set = nullptr;
    return set;
}

void AddViewWindow(HWND h)
{
    if (!ViewWindows())
        ViewWindows() = new std::unordered_set<HWND>();
    ViewWindows()->insert(h);
}

void RemoveViewWindow(HWND h)
{
    std::unordered_set<HWND>* set = ViewWindows();
    // There may be no set, for instance when a dialog is destroyed before Create has registered
    // its window.
    if (!set)
        return;
    set->erase(h);
    if (set->empty()) {
        delete set;
        ViewWindows() = nullptr;
    }
}

CString VariantString(const VARIANT* v)
{
    if (!v)
        return CString();
    // Event arguments may arrive as a reference to another VARIANT, so the reference is followed
    // until the value itself is reached.
    if (V_VT(v) == (VT_VARIANT | VT_BYREF))
        return VariantString(V_VARIANTREF(v));
    if (V_VT(v) == VT_BSTR)
        return CString(V_BSTR(v));
    if (V_VT(v) == (VT_BSTR | VT_BYREF) && V_BSTRREF(v))
        return CString(*V_BSTRREF(v));
    // Null and non-string arguments both end as an empty string, so the event handlers need no
    // checks of their own.
    return CString();
}

// Post data: the bytes of a byte array as characters.
CString VariantBytes(const VARIANT* v)
{
    if (!v)
        return CString();
    if (V_VT(v) == (VT_VARIANT | VT_BYREF))
        return VariantBytes(V_VARIANTREF(v));
    if (V_VT(v) != (VT_ARRAY | VT_UI1) || !V_ARRAY(v))
        return CString();
    SAFEARRAY* a = V_ARRAY(v);
    // The starting values describe an empty range: if the bounds cannot be read, the array is not
    // accessed and the result is empty.
    LONG lo = 0, hi = -1;
    ::SafeArrayGetLBound(a, 1, &lo);
    ::SafeArrayGetUBound(a, 1, &hi);
    CString r;
    void* data = nullptr;
    if (hi >= lo && SUCCEEDED(::SafeArrayAccessData(a, &data))) {
        const char* bytes = static_cast<const char*>(data);
        // The data pointer counts from 0 whatever the lower bound is: lo = 1 and hi = 3 reads
        // bytes[0] to bytes[2]. Zero bytes are dropped, so a terminator does not become part of
        // the text.
        for (LONG i = 0; i <= hi - lo; ++i)
            if (bytes[i])
                r += bytes[i];
        ::SafeArrayUnaccessData(a);
    }
    return r;
}

// Owns one COM reference and releases it at the end of the scope. It takes over a reference that
// was already counted and adds none, so it must not be copied: both copies would release.
template <typename T> struct ComPtr {
    T* p = nullptr;
    ~ComPtr()
    {
        if (p)
            p->Release();
    }
    // Hands out the raw slot for an out parameter without releasing what it holds, so use it just
    // while p is null.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

} // namespace

BEGIN_MESSAGE_MAP(CVHTMLCtrl, CDialogSK)
    ON_WM_DESTROY()
    ON_WM_GETDLGCODE()
    ON_BN_CLICKED(IDC_VHTML_BACK, OnBack)
    ON_BN_CLICKED(IDC_VHTML_FORWARD, OnForward)
    ON_BN_CLICKED(IDC_VHTML_GO, OnGo)
    ON_BN_CLICKED(IDC_VHTML_STOP, OnStop)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CVHTMLCtrl, CDialogSK)
    ON_EVENT(CVHTMLCtrl, IDC_VHTML_BROWSER, DISPID_STATUSTEXTCHANGE, OnStatusTextChange, VTS_BSTR)
    ON_EVENT(CVHTMLCtrl, IDC_VHTML_BROWSER, DISPID_DOWNLOADCOMPLETE, OnDownloadComplete, VTS_NONE)
    ON_EVENT(CVHTMLCtrl, IDC_VHTML_BROWSER, DISPID_COMMANDSTATECHANGE, OnCommandStateChange, VTS_I4 VTS_BOOL)
    ON_EVENT(CVHTMLCtrl, IDC_VHTML_BROWSER, DISPID_DOWNLOADBEGIN, OnDownloadBegin, VTS_NONE)
    ON_EVENT(CVHTMLCtrl, IDC_VHTML_BROWSER, DISPID_TITLECHANGE, OnTitleChange, VTS_BSTR)
    ON_EVENT(CVHTMLCtrl, IDC_VHTML_BROWSER, DISPID_BEFORENAVIGATE2, OnBeforeNavigate2,
             VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
    ON_EVENT(CVHTMLCtrl, IDC_VHTML_BROWSER, DISPID_NAVIGATECOMPLETE2, OnNavigateComplete2, VTS_DISPATCH VTS_PVARIANT)
    ON_EVENT(CVHTMLCtrl, IDC_VHTML_BROWSER, DISPID_DOCUMENTCOMPLETE, OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
END_EVENTSINK_MAP()

CVHTMLCtrl::CVHTMLCtrl() : CDialogSK(IDD_VHTML, nullptr), m_titles(10), m_histories(10) { Init(); }

CVHTMLCtrl::CVHTMLCtrl(CWnd* parent) : CDialogSK(IDD_VHTML, parent), m_titles(10), m_histories(10) { Init(); }

// Both constructors come here, as the plain members have no initial values of their own.
// m_controlState is 0 for a control not yet navigated, 1 after a navigation without history and 2
// after one that kept it.
void CVHTMLCtrl::Init()
{
    m_margin = 0;
    m_showBorder = 0;
    m_showArrows = 0;
    m_showUrl = 0;
    m_showStatus = 0;
    m_showTitle = 1;
    m_pageComplete = 0;
    m_busy = 0;
    m_linkCallback = nullptr;
    m_statusCallback = nullptr;
    m_completeCallback = nullptr;
    m_historyFlag = 1;
    m_controlState = 0;
    m_handleOrvaneUrls = 0;
    SetBackgroundColor(::GetSysColor(COLOR_BTNFACE));
}

CVHTMLCtrl::~CVHTMLCtrl()
{
    // The window goes while the members still exist, because its destruction runs OnDestroy and
    // touches the child controls. The map check makes sure the handle still belongs to this
    // object.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

bool CVHTMLCtrl::IsViewWindow(HWND hwnd)
{
    std::unordered_set<HWND>* set = ViewWindows();
    return hwnd && set && set->count(hwnd) != 0;
}

HWND CVHTMLCtrl::FindViewAncestor(HWND hwnd)
{
    // The search starts with hwnd itself, so a view's own window is its own answer.
    for (HWND h = hwnd; h; h = ::GetParent(h))
        if (IsViewWindow(h))
            return h;
    return nullptr;
}

int& CVHTMLCtrl::WheelRemainder()
{
    static int remainder = 0;
    return remainder;
}

int CVHTMLCtrl::Create(CWnd* parent)
{
    // 1.-2. The system's browser component must be there and recent enough.
    char path[260];
    char* part = nullptr;
    int* digits = nullptr;
    if (::SearchPathA(nullptr, "shdocvw.dll", nullptr, sizeof path, path, &part))
        digits = getVersionDigits(path);
    // Major and minor version are compared in turn: 4.71 and 5.0 pass, 4.70 does not. A file that
    // was not found leaves digits null and fails the same way.
    if (!digits || !(digits[0] > 4 || (digits[0] == 4 && digits[1] > 70))) {
        m_errorMessage.Format("The webbrowser component requires the system file: shdocvw.dll, version %d.%d.X.X "
                              "or greater.\nThis may be obtained by installing Microsoft Internet Explorer 4.0 or "
                              "greater.",
                              4, 71);
        return 0;
    }
    // Has to precede the dialog's creation: the browser control in the template is made through
    // the container manager that start-up installs.
    if (!VHTMLStartup()) {
        m_errorMessage = "The webbrowser component could not be started.";
        return 0;
    }
    // 3.
    BOOL ok;
    {
        // The inner block limits the life of res to the creation of the dialog.
        PaneloftResources res;
        ok = CDialog::Create(IDD_VHTML, parent);
    }
    if (!ok)
        return 0;
    // 4.
    AddViewWindow(m_hWnd);
    return ok;
}

void CVHTMLCtrl::DoDataExchange(CDataExchange* dx)
{
    CDialogSK::DoDataExchange(dx);
    DDX_Control(dx, IDC_VHTML_BACK, m_back);
    DDX_Control(dx, IDC_VHTML_FORWARD, m_forward);
    DDX_Control(dx, IDC_VHTML_STOP, m_stop);
    DDX_Control(dx, IDC_VHTML_GO, m_go);
    DDX_Control(dx, IDC_VHTML_URL, m_urlEdit);
    DDX_Control(dx, IDC_VHTML_STATUS, m_status);
    // The browser control is bound when its site made it (a missing control
    // leaves the view without a page rather than failing the dialog).
    if (!m_browser.m_hWnd && m_pCtrlCont && m_pCtrlCont->FindItem(IDC_VHTML_BROWSER))
        DDX_Control(dx, IDC_VHTML_BROWSER, m_browser);
}

BOOL CVHTMLCtrl::OnInitDialog()
{
    // Comes first because the steps below use the child controls, which are bound in
    // DoDataExchange.
    CDialogSK::OnInitDialog();
    // Back and forward: the green arrow while hovered or pressed, the grey one
    // otherwise, without a border.
    SetButtonIcons(m_back, IDI_VHTML_BACK_HOT, IDI_VHTML_BACK, 32);
    m_back.DrawBorder(0);
    m_back.EnableWindow(FALSE);
    SetButtonIcons(m_forward, IDI_VHTML_FORWARD_HOT, IDI_VHTML_FORWARD, 32);
    m_forward.DrawBorder(0);
    m_forward.EnableWindow(FALSE);
    SetButtonIcons(m_go, IDI_VHTML_GO, 0, 16);
    SetButtonIcons(m_stop, IDI_VHTML_STOP, 0, 16);
    m_stop.ShowWindow(SW_HIDE);
    if (m_browser.m_hWnd) {
        m_browser.ModifyStyle(0, WS_CLIPSIBLINGS);
        if (ComPtr<IWebBrowser2> b; (b.p = Browser()))
            b->put_Visible(VARIANT_TRUE);
        m_browser.ShowWindow(SW_SHOW);
    }
    Layout();
    return TRUE;
}

// Does not call the base, which would end the dialog: Enter acts on the focused control instead,
// and elsewhere does nothing.
void CVHTMLCtrl::OnOK()
{
    CWnd* focus = GetFocus();
    if (focus && (focus->m_hWnd == m_urlEdit.m_hWnd || focus->m_hWnd == m_go.m_hWnd))
        OnGo();
    else if (focus && focus->m_hWnd == m_stop.m_hWnd)
        OnStop();
}

// Empty so that Escape does not close the view.
void CVHTMLCtrl::OnCancel() {}

BOOL CVHTMLCtrl::PreTranslateMessage(MSG* msg)
{
    // One press of Enter gives a WM_KEYDOWN and a WM_CHAR, both with the value 13. The first acts
    // and both are swallowed, so the page is requested once and the edit does not beep.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN) {
        if (msg->hwnd && (msg->hwnd == m_urlEdit.m_hWnd || msg->hwnd == m_go.m_hWnd)) {
            if (msg->message == WM_KEYDOWN)
                OnGo();
            return TRUE;
        }
        if (msg->hwnd && msg->hwnd == m_stop.m_hWnd) {
            if (msg->message == WM_KEYDOWN)
                OnStop();
            return TRUE;
        }
    }
    // Wheel messages for any child of the view are turned into page scrolling and go no further.
    if (msg->message == WM_MOUSEWHEEL) {
        ForceMouseWheel(msg->wParam, msg->lParam);
        return TRUE;
    }
    return CDialogSK::PreTranslateMessage(msg);
}

void CVHTMLCtrl::OnDestroy()
{
    // The handle must leave the registry here: Windows can give the same value to a later window,
    // which IsViewWindow would then take for a view.
    RemoveViewWindow(m_hWnd);
    CDialogSK::OnDestroy();
}

UINT CVHTMLCtrl::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

// Goes straight to default processing, past any handler the base classes have for this click.
void CVHTMLCtrl::OnLButtonDown(UINT, CPoint) { Default(); }

void CVHTMLCtrl::OnEditCopy() { Copy(); }
void CVHTMLCtrl::OnEditSelectAll() { SelectAll(); }

// QueryInterface adds a reference that the caller must release; the callers here leave that to a
// ComPtr.
IWebBrowser2* CVHTMLCtrl::Browser() const
{
    IUnknown* u = m_browser.GetControlUnknown();
    IWebBrowser2* b = nullptr;
    if (u && FAILED(u->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&b))))
        b = nullptr;
    return b;
}

// ---- layout and painting ----
void CVHTMLCtrl::Layout()
{
    // WM_SIZE can arrive while the dialog is still being built, before the controls are bound.
    if (!m_hWnd || !m_status.m_hWnd || !m_browser.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    CRect edit, status;
    // The edit and the status line keep the height they have now; ComputeLayout gets it as input.
    m_urlEdit.GetWindowRect(&edit);
    m_status.GetWindowRect(&status);
    vhtml::LayoutInput in;
    in.width = client.Width();
    in.height = client.Height();
    in.margin = m_margin;
    in.arrows = m_showArrows != 0;
    in.url = m_showUrl != 0;
    in.status = m_showStatus != 0;
    in.busy = m_busy != 0;
    in.editHeight = edit.Height();
    in.statusHeight = status.Height();
    vhtml::LayoutRects r = vhtml::ComputeLayout(in);
    if (in.arrows) {
        m_back.MoveWindow(r.back);
        m_forward.MoveWindow(r.forward);
    }
    if (in.url) {
        m_stop.MoveWindow(r.stop);
        m_go.MoveWindow(r.go);
        m_urlEdit.MoveWindow(r.edit);
    }
    if (in.status)
        m_status.MoveWindow(r.status);
    // A hosted control is moved through its site, so that the control's own idea of its rectangle
    // changes along with the window.
    if (m_browser.m_pCtrlSite)
        m_browser.m_pCtrlSite->MoveWindow(r.browser);
    else
        m_browser.MoveWindow(r.browser);
    m_browser.Invalidate();
    m_back.ShowWindow(r.showBack ? SW_SHOW : SW_HIDE);
    m_forward.ShowWindow(r.showForward ? SW_SHOW : SW_HIDE);
    m_go.ShowWindow(r.showGo ? SW_SHOW : SW_HIDE);
    m_stop.ShowWindow(r.showStop ? SW_SHOW : SW_HIDE);
    m_urlEdit.ShowWindow(r.showEdit ? SW_SHOW : SW_HIDE);
    m_status.ShowWindow(r.showStatus ? SW_SHOW : SW_HIDE);
    for (CWnd* w : {(CWnd*)&m_back, (CWnd*)&m_forward, (CWnd*)&m_go, (CWnd*)&m_stop, (CWnd*)&m_urlEdit})
        if (w->IsWindowVisible())
            w->Invalidate();
    // A changed frame alters the client area and can lead through WM_SIZE back into Layout. That
    // ends after one round, as ModifyStyleEx does nothing when the style is already right.
    if (m_showBorder)
        ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    else
        ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
}

BOOL CVHTMLCtrl::OnEraseBkgnd(CDC* dc)
{
    // Visible children are cut out of the area to erase, so the background is not painted over
    // them and they do not flicker.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        CRect r;
        ::GetWindowRect(child, &r);
        ScreenToClient(&r);
        dc->ExcludeClipRect(&r);
    }
    // The browser is repainted at once, with its frame and children, rather than waiting for its
    // next paint message.
    if (m_browser.m_hWnd)
        ::RedrawWindow(m_browser.m_hWnd, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW);
    return CDialogSK::OnEraseBkgnd(dc);
}

void CVHTMLCtrl::OnSize(UINT type, int cx, int cy)
{
    CDialogSK::OnSize(type, cx, cy);
    Layout();
}

// This and the setters below may be called before Create: Layout then returns at once, and the
// stored value counts from the first real layout.
void CVHTMLCtrl::SetMargin(int margin)
{
    m_margin = margin;
    Layout();
}
void CVHTMLCtrl::SetShowBorder(int on)
{
    m_showBorder = on;
    Layout();
}
void CVHTMLCtrl::SetShowURL(int on)
{
    m_showUrl = on;
    Layout();
}
void CVHTMLCtrl::SetShowArrows(int on)
{
    m_showArrows = on;
    Layout();
}
void CVHTMLCtrl::SetShowStatus(int on)
{
    m_showStatus = on;
    Layout();
}
void CVHTMLCtrl::SetShowTitle(int on)
{
    m_showTitle = on;
    Layout();
}

// ---- navigation ----
void CVHTMLCtrl::RecreateBrowser()
{
    if (!m_hWnd || !m_browser.m_hWnd)
        return;
    // Style and place are read before the window is destroyed, since the new control must take
    // over both.
    DWORD style = (DWORD)m_browser.GetStyle();
    CRect r;
    m_browser.GetWindowRect(&r);
    ScreenToClient(&r);
    m_browser.DestroyWindow();
    if (m_browser.m_hWnd) {
        // Not hosted: let go of whatever window remains.
        m_browser.UnsubclassWindow();
    }
    // Keeping the same id matters: the event sink map and DoDataExchange find the control by it.
    m_browser.CreateControl(kBrowserClsid, "browser", style | WS_VISIBLE, r, this, IDC_VHTML_BROWSER);
    // The old control can no longer report the end of its download, so the busy state is reset by
    // hand.
    m_busy = 0;
}

void CVHTMLCtrl::Clear()
{
    m_controlState = 0;
    if (m_hWnd && m_browser.m_hWnd)
        RecreateBrowser();
}

void CVHTMLCtrl::Navigate(const char* url, const char* title, int keepHistory, int refreshIfSame)
{
    if (!url)
        return;
    // 1.
    if (!m_showArrows)
        keepHistory = 0;
    // 2.
    if (refreshIfSame && m_displayedUrl == url) {
        // Needs an exact match with the displayed URL. Nothing has been changed yet, so the page
        // keeps its title and flags.
        Refresh();
        return;
    }
    // 3.
    m_displayedUrl.Empty();
    m_pageComplete = 0;
    m_historyFlag = keepHistory;
    CString page = vhtml::PageName(url);
    // Remembered per page, so that OnNavigateComplete2 gives the page the same flag when the user
    // returns to it by back or forward.
    m_histories[page] = keepHistory;
    if (title && *title)
        m_titles[page] = title;
    // 4.
    if (!keepHistory && m_controlState == 2) {
        // The control already holds pages in its history, and this page must not be joined to
        // them. A new control starts with none.
        m_controlState = 0;
        RecreateBrowser();
    }
    // 5.
    VARIANT flags;
    V_VT(&flags) = VT_I2;
    // navNoHistory is for a control already in use: after state 1 a second page without history
    // gets it, while after state 2 the control has just been remade, the state is 0 and the flag
    // is 0.
    V_I2(&flags) = (m_controlState != 0 && !keepHistory) ? navNoHistory : 0;
    // 6.
    if (m_pendingUrl.IsEmpty())
        m_pendingUrl = url;
    // 7.
    VARIANT empty;
    VariantInit(&empty);
    VARIANT frame;
    V_VT(&frame) = VT_BSTR;
    V_BSTR(&frame) = ::SysAllocString(L"");
    // Tells the next call whether this control's history holds kept pages, which decides if it
    // must be remade.
    m_controlState = keepHistory ? 2 : 1;
    if (ComPtr<IWebBrowser2> b; (b.p = Browser())) {
        BSTR u = CString(url).AllocSysString();
        b->Navigate(u, &flags, &frame, &empty, &empty);
        ::SysFreeString(u);
    }
    VariantClear(&frame);
}

void CVHTMLCtrl::Refresh()
{
    if (ComPtr<IWebBrowser2> b; (b.p = Browser()))
        b->Refresh();
}

void CVHTMLCtrl::OnGo()
{
    // An empty edit stands for the displayed page, and since refreshIfSame is 1 that becomes a
    // reload. The local copy also keeps the text alive when Navigate empties m_displayedUrl.
    CString text;
    if (m_urlEdit.m_hWnd)
        m_urlEdit.GetWindowText(text);
    if (text.IsEmpty())
        text = m_displayedUrl;
    text.Trim();
    if (!text.IsEmpty())
        Navigate(text, nullptr, 1, 1);
}

void CVHTMLCtrl::OnStop()
{
    if (ComPtr<IWebBrowser2> b; (b.p = Browser()))
        b->Stop();
}

void CVHTMLCtrl::OnBack()
{
    if (ComPtr<IWebBrowser2> b; (b.p = Browser()))
        b->GoBack();
}

void CVHTMLCtrl::OnForward()
{
    if (ComPtr<IWebBrowser2> b; (b.p = Browser()))
        b->GoForward();
}

// ---- events ----
void CVHTMLCtrl::OnCommandStateChange(long command, BOOL enable)
{
    // The browser reports here whether its history has a page in that direction; until then both
    // arrows stay disabled from OnInitDialog.
    if (command == CSC_NAVIGATEFORWARD && m_forward.m_hWnd)
        m_forward.EnableWindow(enable ? TRUE : FALSE);
    else if (command == CSC_NAVIGATEBACK && m_back.m_hWnd)
        m_back.EnableWindow(enable ? TRUE : FALSE);
}

void CVHTMLCtrl::OnDownloadBegin()
{
    // Stored even without the URL bar, so that a later Layout picks the right one of the go and
    // stop buttons.
    m_busy = 1;
    if (m_showUrl) {
        m_stop.ShowWindow(SW_SHOW);
        m_go.ShowWindow(SW_HIDE);
    }
}

void CVHTMLCtrl::OnDownloadComplete()
{
    m_busy = 0;
    if (m_showUrl) {
        m_go.ShowWindow(SW_SHOW);
        m_stop.ShowWindow(SW_HIDE);
    }
}

void CVHTMLCtrl::OnBeforeNavigate2(LPDISPATCH, VARIANT* url, VARIANT*, VARIANT*, VARIANT* postData, VARIANT*,
                                   BOOL* cancel)
{
    vhtml::FilterInput in;
    in.url = VariantString(url);
    in.postData = VariantBytes(postData);
    in.pending = m_pendingUrl;
    in.handleOrvane = m_handleOrvaneUrls;
    in.historyFlag = m_historyFlag;
    // The call-back pointer is not tested again below, so an offer depends on this value.
    in.hasLinkCallback = m_linkCallback != nullptr;
    vhtml::FilterDecision d = vhtml::DecideNavigation(in);
    if (d.blank) {
        *cancel = FALSE;
        // Title changes are held back from here until OnNavigateComplete2.
        m_pageComplete = 0;
        return;
    }
    if (d.offered) {
        *cancel = TRUE;
        // A nonzero result leaves *cancel TRUE and the present page, with its complete flag,
        // untouched. Zero falls through and lets the browser go there.
        if (m_linkCallback(this, d.offeredUrl))
            return;
    }
    if (d.pendingRuleRuns)
        m_pendingUrl = vhtml::PendingAfter(m_pendingUrl, d.pendingRuleUrl, d.web);
    *cancel = FALSE;
    m_pageComplete = 0;
}

void CVHTMLCtrl::OnNavigateComplete2(LPDISPATCH, VARIANT* urlVar)
{
    CString url = VariantString(urlVar);
    // 1.
    m_displayedUrl = url;
    // 2.
    CString page = vhtml::PageName(url);
    int flag;
    // A page seen before keeps its flag, which Lookup has already stored. An unknown one, such as
    // a followed link, inherits a nonzero current flag.
    if (m_histories.Lookup(page, flag)) {
    } else if (m_historyFlag) {
        flag = 1;
    } else if (url.Find("://") < 0) {
        flag = 0;
    } else {
        flag = url.Left(7) == "file://" ? 0 : 1;
    }
    m_histories[page] = flag;
    m_historyFlag = flag;
    // 3.
    if (m_urlEdit.m_hWnd)
        m_urlEdit.SetWindowText(m_historyFlag ? (const char*)m_displayedUrl : "");
    // 4.
    CString title;
    // A title given to Navigate wins over the page's own; left empty, it lets OnTitleChange use
    // the browser's text.
    m_title = m_titles.Lookup(page, title) ? title : CString();
    // 5.
    if (vhtml::SameUrl(m_pendingUrl, url))
        m_pendingUrl.Empty();
    // 6.
    m_pageComplete = 1;
    if (m_back.m_hWnd)
        m_back.Invalidate();
    if (m_forward.m_hWnd)
        m_forward.Invalidate();
}

void CVHTMLCtrl::OnTitleChange(LPCSTR text)
{
    // Before the navigation is complete, m_title and m_displayedUrl do not yet describe the new
    // page.
    if (!m_pageComplete || !m_showTitle)
        return;
    CString title;
    // With no title given, the browser's text is used unless it merely repeats the URL, in which
    // case the title is set to empty.
    if (!m_title.IsEmpty())
        title = m_title;
    else if (!vhtml::SameUrl(text, m_displayedUrl))
        title = text ? text : "";
    ChangeTitle(title);
}

void CVHTMLCtrl::OnDocumentComplete(LPDISPATCH disp, VARIANT* url)
{
    // The event comes for each frame as well as for the page, and disp is the browser of the one
    // that finished.
    if (disp) {
        ComPtr<IWebBrowser2> browser;
        ComPtr<IDispatch> doc;
        ComPtr<IHTMLDocument2> html;
        ComPtr<IHTMLElement> body;
        ComPtr<IHTMLBodyElement> bodyElement;
        // The chain stops at the first missing interface. A frameset page ends at the last step,
        // as its body is no body element, and is left as it is.
        if (SUCCEEDED(disp->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) && browser &&
            SUCCEEDED(browser->get_Document(&doc)) && doc &&
            SUCCEEDED(doc->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html))) && html &&
            SUCCEEDED(html->get_body(&body)) && body &&
            SUCCEEDED(body->QueryInterface(IID_IHTMLBodyElement, reinterpret_cast<void**>(&bodyElement))) &&
            bodyElement) {
            BSTR value = ::SysAllocString(L"auto");
            bodyElement->put_scroll(value);
            ::SysFreeString(value);
        }
    }
    if (m_completeCallback)
        m_completeCallback(this, VariantString(url));
}

void CVHTMLCtrl::OnStatusTextChange(LPCSTR textIn)
{
    // With neither a status line nor a call-back there is nobody to tell.
    if (!m_showStatus && !m_statusCallback)
        return;
    CString text = textIn ? textIn : "";
    if (text == "Done")
        text.Empty();
    text = vhtml::FormatURL(text, m_historyFlag);
    if (text.Left(7) == "file://") {
        const char* name = GetFileName(text);
        text = name ? name : "";
    }
    // The call-back takes the place of the status line; the text does not go to both.
    if (m_statusCallback)
        m_statusCallback(this, text);
    else if (m_status.m_hWnd)
        m_status.SetWindowText(text);
}

void CVHTMLCtrl::ChangeTitle(const char* title)
{
    // The view is a child window without a caption, so the text goes to the window that has one.
    CWnd* top = GetTopLevelParent();
    if (!top)
        top = GetOwner();
    if (top && top->m_hWnd)
        top->SetWindowText(title ? title : "");
}

// ---- script, edit commands and the wheel ----
int CVHTMLCtrl::InvokeScript(const char* script)
{
    if (!m_hWnd)
        return 0;
    ComPtr<IWebBrowser2> b;
    b.p = Browser();
    if (!b)
        return 0;
    ComPtr<IDispatch> doc;
    ComPtr<IHTMLDocument2> html;
    ComPtr<IDispatch> engine;
    if (FAILED(b->get_Document(&doc)) || !doc ||
        FAILED(doc->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html))) || !html ||
        FAILED(html->get_Script(&engine)) || !engine)
        return 0;
    // The script engine is reached by late binding: the name is looked up first and the id it
    // yields is invoked.
    OLECHAR name[] = L"eval";
    LPOLESTR names[] = {name};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(engine->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id)))
        return 0;
    VARIANT arg;
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = CString(script ? script : "").AllocSysString();
    // One positional argument and no named ones.
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    // Zeroed so that the strings can be freed whether or not the call filled them; freeing a null
    // BSTR does nothing.
    EXCEPINFO error = {};
    UINT badArg = 0;
    HRESULT hr = engine->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, &result, &error,
                                &badArg);
    VariantClear(&arg);
    VariantClear(&result);
    ::SysFreeString(error.bstrSource);
    ::SysFreeString(error.bstrDescription);
    ::SysFreeString(error.bstrHelpFile);
    // A script that throws makes Invoke fail and gives 0. The value of the script is discarded.
    return SUCCEEDED(hr) ? 1 : 0;
}

// The command goes to the document itself, so it acts on the page's selection. A page that cannot
// carry it out ignores it silently.
void CVHTMLCtrl::ExecCommand(unsigned id)
{
    ComPtr<IWebBrowser2> b;
    b.p = Browser();
    if (!b)
        return;
    ComPtr<IDispatch> doc;
    ComPtr<IOleCommandTarget> target;
    if (FAILED(b->get_Document(&doc)) || !doc ||
        FAILED(doc->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target))) || !target)
        return;
    target->Exec(nullptr, id, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
}

void CVHTMLCtrl::Cut() { ExecCommand(OLECMDID_CUT); }
void CVHTMLCtrl::Copy() { ExecCommand(OLECMDID_COPY); }
void CVHTMLCtrl::Paste() { ExecCommand(OLECMDID_PASTE); }
void CVHTMLCtrl::SelectAll() { ExecCommand(OLECMDID_SELECTALL); }

void CVHTMLCtrl::ForceMouseWheel(WPARAM wParam, LPARAM)
{
    if (!m_hWnd || !m_browser.m_hWnd)
        return;
    // The delta is signed: a high word of 0xFF88 must be read as -120, not 65416. Part steps stay
    // in the shared remainder for the next message.
    int n = vhtml::WheelSteps(WheelRemainder(), (short)HIWORD(wParam));
    if (n == 0)
        return;
    // The window that scrolls lies two levels below the control; it is missing until a document is
    // shown.
    HWND docView = ::FindWindowExA(m_browser.m_hWnd, nullptr, "Shell DocObject View", nullptr);
    HWND page = docView ? ::FindWindowExA(docView, nullptr, "Internet Explorer_Server", nullptr) : nullptr;
    if (!page)
        return;
    // One set of codes serves both directions, as SB_LINEDOWN equals SB_LINERIGHT and SB_LINEUP
    // equals SB_LINELEFT. With n = -3 the page gets three messages up, or left with Shift.
    UINT msg = (LOWORD(wParam) & MK_SHIFT) ? WM_HSCROLL : WM_VSCROLL;
    WPARAM code = n > 0 ? SB_LINEDOWN : SB_LINEUP;
    for (int i = 0; i < (n > 0 ? n : -n); ++i)
        ::SendMessageA(page, msg, code, 0);
}
