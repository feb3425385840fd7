// Handle maps, window creation and subclassing, the window procedure.
#include "cl_wnd.h"
#include "cl_helpers.h"

#include <mutex>
#include <utility>
#include <unordered_map>
#include <vector>

namespace {

std::recursive_mutex g_mapLock;
std::unordered_map<HWND, CWnd*> g_permanent;
std::unordered_map<HWND, CWnd*> g_temporary;
std::vector<void (*)()> g_cleaners;

thread_local CWnd* t_pWndInit = nullptr;
thread_local HHOOK t_hCbtHook = nullptr;
thread_local MSG t_currentMsg = {};

} // namespace

void ClAttachCreated(CWnd* pWnd, HWND hWnd, WNDPROC super);

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_hWndOwner(nullptr), m_nModalResult(0), m_nFlags(0) {}
CWnd::CWnd(HWND hWndConst)
    : m_hWnd(hWndConst), m_pfnSuper(nullptr), m_hWndOwner(nullptr), m_nModalResult(0), m_nFlags(WF_TEMPORARY)
{
}

CWnd::~CWnd()
{
    if (m_pCtrlSite)
        ClForgetControlWnd(this);
    if (m_pCtrlCont)
        ClDestroyControlContainer(this);
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // Destroyed while its window lives: the window goes too.
        ::DestroyWindow(m_hWnd);
        if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
            if (m_pfnSuper && (WNDPROC)GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == AfxWndProc)
                SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
            Detach();
        }
    }
}

HWND CWnd::GetSafeHwnd() const
{
    const CWnd* volatile self = this;
    return self ? self->m_hWnd : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(g_mapLock);
    auto it = g_permanent.find(hWnd);
    return it == g_permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(g_mapLock);
    auto it = g_permanent.find(hWnd);
    if (it != g_permanent.end())
        return it->second;
    CWnd*& temp = g_temporary[hWnd];
    if (!temp) {
        temp = new CWnd;
        temp->m_nFlags |= WF_TEMPORARY;
    }
    temp->m_hWnd = hWnd;
    return temp;
}

void CWnd::DeleteTempMap()
{
    std::unordered_map<HWND, CWnd*> old;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mapLock);
        old.swap(g_temporary);
    }
    for (auto& kv : old) {
        kv.second->m_hWnd = nullptr; // a temporary never owns its window
        delete kv.second;
    }
}

void AfxAddTempMapCleaner(void (*pfn)())
{
    std::lock_guard<std::recursive_mutex> lock(g_mapLock);
    g_cleaners.push_back(pfn);
}

void AfxDeleteTempMaps()
{
    CWnd::DeleteTempMap();
    std::vector<void (*)()> cleaners;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mapLock);
        cleaners = g_cleaners;
    }
    for (auto fn : cleaners)
        fn();
}

BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(g_mapLock);
    if (g_permanent.count(hWndNew))
        return FALSE;
    // A temporary object for this handle stays valid until the next idle
    // time; FromHandle finds this permanent one first from now on.
    g_permanent[hWndNew] = this;
    m_hWnd = hWndNew;
    m_nFlags &= ~WF_TEMPORARY;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        std::lock_guard<std::recursive_mutex> lock(g_mapLock);
        auto it = g_permanent.find(h);
        if (it != g_permanent.end() && it->second == this)
            g_permanent.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

WNDPROC* CWnd::GetSuperWndProcAddr() { return &m_pfnSuper; }

const MSG* CWnd::GetCurrentMessage()
{
    // Complete the message with the time and position it would have had.
    t_currentMsg.time = ::GetMessageTime();
    DWORD pos = ::GetMessagePos();
    t_currentMsg.pt.x = (short)LOWORD(pos);
    t_currentMsg.pt.y = (short)HIWORD(pos);
    return &t_currentMsg;
}

LRESULT CWnd::Default()
{
    return DefWindowProc(t_currentMsg.message, t_currentMsg.wParam, t_currentMsg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWnd::AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    MSG saved = t_currentMsg;
    t_currentMsg.hwnd = hWnd;
    t_currentMsg.message = nMsg;
    t_currentMsg.wParam = wParam;
    t_currentMsg.lParam = lParam;
    LRESULT r = pWnd->WindowProc(nMsg, wParam, lParam);
    // Hosted controls go with their window.
    if (nMsg == WM_DESTROY && FromHandlePermanent(hWnd) == pWnd && pWnd->m_pCtrlCont)
        ClDestroyControlContainer(pWnd);
    // The last message: clean up unless a handler already did.
    if (nMsg == WM_NCDESTROY && FromHandlePermanent(hWnd) == pWnd)
        pWnd->NcDestroyCleanup();
    t_currentMsg = saved;
    return r;
}

void CWnd::NcDestroyCleanup()
{
    if (CWnd* pMain = ClMainWnd(); pMain == this)
        ClOnMainWndDestroyed(this);
    if (m_pfnSuper && m_hWnd && (WNDPROC)GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == AfxWndProc)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    m_pfnSuper = nullptr;
    Detach();
    PostNcDestroy(); // may delete this
}

void CWnd::OnNcDestroy()
{
    Default();
    NcDestroyCleanup();
}

void CWnd::PostNcDestroy() {}
void CWnd::PreSubclassWindow() {}
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

// Attaches the first window created on this thread after PrepareCreate.
LRESULT CALLBACK ClCbtHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_pWndInit) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        // The system's input-method window is not the one being created.
        char cls[8] = "";
        if (GetClassNameA(hWnd, cls, sizeof cls) && lstrcmpiA(cls, "IME") == 0)
            return CallNextHookEx(t_hCbtHook, code, wParam, lParam);
        CWnd* pWnd = t_pWndInit;
        t_pWndInit = nullptr;
        ClAttachCreated(pWnd, hWnd, nullptr);
    }
    return CallNextHookEx(t_hCbtHook, code, wParam, lParam);
}

// Attaches a window being made to its object and subclasses it; super, when
// given, is the procedure its messages go on to (else the one replaced).
void ClAttachCreated(CWnd* pWnd, HWND hWnd, WNDPROC super)
{
    if (!pWnd->Attach(hWnd))
        return;
    pWnd->PreSubclassWindow();
    WNDPROC old = (WNDPROC)SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)CWnd::AfxWndProc);
    if (super)
        *pWnd->GetSuperWndProcAddr() = super;
    else if (old != CWnd::AfxWndProc)
        *pWnd->GetSuperWndProcAddr() = old;
}

void CWnd::PrepareCreate()
{
    t_pWndInit = this;
    if (!t_hCbtHook)
        t_hCbtHook = SetWindowsHookExA(WH_CBT, ClCbtHook, nullptr, GetCurrentThreadId());
}

// ---- the system's control classes, attached without the hook ----
//
// A window of one of these classes made by CreateEx is of the class's local
// copy in the creating module (same name, window data and look, registered
// once per module): the copy's procedure attaches the window to the pending
// object at its first message, as the hook would, and hands the messages of
// every other window of the copy to the system's procedure. The hook costs
// the window system three trips for every window made while it is set; the
// copy none.

namespace {

const char* const kLocalClassNames[] = {"Edit", "Static", "Button", "RichEdit20A", "SysTabControl32"};
constexpr int kLocalClassCount = sizeof kLocalClassNames / sizeof kLocalClassNames[0];

std::mutex g_localLock;
std::vector<HINSTANCE> g_localModules[kLocalClassCount];   // modules holding a copy
WNDPROC g_systemProc[kLocalClassCount];                     // the system's procedure of each
thread_local int t_localPending = -1;                       // the class a pending creation makes

template <int N>
LRESULT CALLBACK LocalClassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (t_localPending == N && t_pWndInit) {
        CWnd* pWnd = t_pWndInit;
        t_pWndInit = nullptr;
        t_localPending = -1;
        ClAttachCreated(pWnd, hWnd, g_systemProc[N]);
        if (CWnd::FromHandlePermanent(hWnd) == pWnd)
            return CWnd::AfxWndProc(hWnd, message, wParam, lParam);
    }
    return ::CallWindowProcA(g_systemProc[N], hWnd, message, wParam, lParam);
}

template <int... N>
constexpr WNDPROC LocalProcAt(int i, std::integer_sequence<int, N...>)
{
    constexpr WNDPROC procs[] = {&LocalClassProc<N>...};
    return procs[i];
}

// The index of the class's local copy in module, made on first use; -1 for
// another class, or one the module registered itself, or one not registered.
int LocalClassFor(LPCSTR name, HINSTANCE module)
{
    if (!name || IS_INTRESOURCE(name) || !module)
        return -1;
    int n = 0;
    while (n < kLocalClassCount && lstrcmpiA(name, kLocalClassNames[n]) != 0)
        ++n;
    if (n == kLocalClassCount)
        return -1;
    std::lock_guard<std::mutex> lock(g_localLock);
    for (HINSTANCE m : g_localModules[n])
        if (m == module)
            return n;
    WNDCLASSA system, current;
    if (!::GetClassInfoA(nullptr, kLocalClassNames[n], &system) ||
        !::GetClassInfoA(module, kLocalClassNames[n], &current) || current.lpfnWndProc != system.lpfnWndProc)
        return -1;
    WNDCLASSA copy = system;
    copy.style &= ~CS_GLOBALCLASS;
    copy.lpfnWndProc = LocalProcAt(n, std::make_integer_sequence<int, kLocalClassCount>());
    copy.hInstance = module;
    copy.lpszClassName = kLocalClassNames[n];
    if (!::RegisterClassA(&copy))
        return -1;
    g_systemProc[n] = system.lpfnWndProc;
    g_localModules[n].push_back(module);
    return n;
}

} // namespace

// The hook stays set for the thread's next hooked creation (setting and
// removing it for each window cost two trips to the window system); while no
// creation is pending it passes every event on.
void ClEndCreate()
{
    t_pWndInit = nullptr;
    t_localPending = -1;
}

static void RegisterDefaultClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc = {};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = AfxGetClasslibHandle();
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = AFX_WND_CLASS;
        AfxRegisterClass(&wc);
    });
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCTA cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    if (!cs.lpszClass) {
        RegisterDefaultClass();
        cs.lpszClass = AFX_WND_CLASS;
    }
    // A class a library registered for its own module (not made global) is
    // found through that module.
    WNDCLASSA wc;
    if (!::GetClassInfoA(cs.hInstance, cs.lpszClass, &wc)) {
        if (::GetClassInfoA(AfxGetResourceHandle(), cs.lpszClass, &wc))
            cs.hInstance = AfxGetResourceHandle();
    }
    const int local = LocalClassFor(cs.lpszClass, cs.hInstance);
    if (local >= 0) {
        // No hook while it is made: the class's copy attaches it.
        if (t_hCbtHook && ::UnhookWindowsHookEx(t_hCbtHook))
            t_hCbtHook = nullptr;
        t_pWndInit = this;
        t_localPending = local;
    } else {
        PrepareCreate();
    }
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    ClEndCreate();
    // A failed creation after WM_NCCREATE has already run PostNcDestroy.
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), reinterpret_cast<HMENU>((UINT_PTR)nID),
                    lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::DestroyWindow()
{
    HWND h = m_hWnd;
    if (!h)
        return FALSE;
    // A hosted control is closed through its site; the control destroys its window.
    if (m_pCtrlSite && ClDestroyControlSite(this))
        return TRUE;
    bool permanent = FromHandlePermanent(h) == this;
    BOOL ok = ::DestroyWindow(h);
    // A permanent object was cleaned up (perhaps deleted) by WM_NCDESTROY.
    if (!permanent && ok)
        m_hWnd = nullptr;
    return ok;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC old = (WNDPROC)SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    if (!old) {
        Detach();
        return FALSE;
    }
    if (old != AfxWndProc)
        *GetSuperWndProcAddr() = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hCtl = pParent ? ::GetDlgItem(pParent->m_hWnd, (int)nID) : nullptr;
    return hCtl ? SubclassWindow(hCtl) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    if (m_pfnSuper)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL AfxRegisterClass(WNDCLASSA* lpWndClass)
{
    WNDCLASSA existing;
    if (::GetClassInfoA(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
        return TRUE;
    // Classes of a library are global, so any module's windows can use them.
    if (lpWndClass->hInstance && lpWndClass->hInstance != GetModuleHandleA(nullptr))
        lpWndClass->style |= CS_GLOBALCLASS;
    if (::RegisterClassA(lpWndClass))
        return TRUE;
    return ::GetClassInfoA(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing);
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    thread_local char name[96];
    HINSTANCE hInst = AfxGetInstanceHandle();
    wsprintfA(name, "Cl:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle, (void*)hCursor, (void*)hbrBackground,
              (void*)hIcon);
    WNDCLASSA wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = hInst;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name;
    if (!AfxRegisterClass(&wc))
        AfxThrowResourceException();
    return name;
}
