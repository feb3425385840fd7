// The application object, the message pump, start-up, message boxes and
// extension modules.
#include "cl_app.h"
#include "cl_helpers.h"
#include "cl_resource.h"

#include <commctrl.h>
#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Set by the first CWinApp constructed and cleared by that object's destructor. It can be null
// before, after or without an application object, so the free functions that read it have a
// fallback for that case, such as a null pointer, empty text or a message box with an empty title.
CWinApp* g_pApp = nullptr;
std::mutex g_libLock;
// Guarded by g_libLock. The constructor and destructor of CDynLinkLibrary add and remove the
// entries themselves.
std::vector<CDynLinkLibrary*> g_libs;

} // namespace

CWnd* ClMainWnd() { return g_pApp ? g_pApp->m_pMainWnd : nullptr; }
CCmdTarget* ClAppTarget() { return g_pApp; }

void ClOnMainWndDestroyed(CWnd* pWnd)
{
    // Windows other than the main one pass through without effect, so destroying them does not end
    // the program.
    if (g_pApp && g_pApp->m_pMainWnd == pWnd) {
        // PostQuitMessage posts to the calling thread's queue, so it is called only on the thread
        // that runs the application's pump. The pointer is cleared on either path, so that nothing
        // keeps using a destroyed window.
        if (GetCurrentThreadId() == g_pApp->m_nThreadID)
            ::PostQuitMessage(0);
        g_pApp->m_pMainWnd = nullptr;
    }
}

void ClAppWinHelp(DWORD_PTR dwData, UINT nCmd)
{
    if (g_pApp)
        g_pApp->WinHelp(dwData, nCmd);
}

CWinApp* AfxGetApp() { return g_pApp; }
CWinThread* AfxGetThread() { return g_pApp; }
CWnd* AfxGetMainWnd() { return g_pApp ? g_pApp->GetMainWnd() : nullptr; }
HWND AfxGetMainWndHandle() { return AfxGetMainWnd()->GetSafeHwnd(); }
LPCSTR AfxGetAppName() { return g_pApp ? g_pApp->m_pszAppName : ""; }
void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    if (g_pApp)
        return g_pApp->PreTranslateMessage(pMsg);
    // With no application object the walk has no stop window and goes up the whole parent chain.
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

// ---- CWinThread ----

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_nThreadID(GetCurrentThreadId()), m_hThread(nullptr), m_msgCur()
{
}
CWinThread::~CWinThread() = default;

BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return (int)m_msgCur.wParam; }

// Offers the message to the permanent windows from the target upwards, innermost first, and stops
// at the first that consumes it. TRUE makes PumpMessage skip translation and dispatch.
BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    HWND hMain = m_pMainWnd->GetSafeHwnd();
    bool mainAsked = false;
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // The walk ends at the main window, which has had its turn by then; the flag keeps it from
        // being asked a second time below.
        if (h == hMain) {
            mainAsked = true;
            break;
        }
    }
    // A message for a window outside the main window's tree: the main
    // window is asked last (its accelerators work in every window).
    if (hMain && !mainAsked && pMsg->hwnd)
        return m_pMainWnd->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    // GetMessage gives 0 for WM_QUIT and -1 on error, and both end the loop. After WM_QUIT,
    // m_msgCur.wParam holds the exit code that ExitInstance returns.
    if (::GetMessageA(&m_msgCur, nullptr, 0, 0) <= 0)
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

// TRUE asks Run for another idle call, FALSE ends this idle period. Call 0 does nothing here, call
// 1 deletes the temporary objects and stops. An override must still reach this code with a count
// above 0, or the temporary objects pile up.
BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0)
        return TRUE;
    AfxDeleteTempMaps();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // The last mouse position, kept per thread. A move message that repeats it does not count as
    // activity, so a mouse at rest cannot start idle work again and again.
    static thread_local POINT lastPt = {-1, -1};
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        if (pMsg->pt.x == lastPt.x && pMsg->pt.y == lastPt.y)
            return FALSE;
        lastPt = pMsg->pt;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

// Alternates between idle work and pumping. While the queue is empty OnIdle runs with counts 0, 1,
// 2 and so on until it returns FALSE; then PumpMessage blocks in GetMessage. The inner loop drains
// the queue before idle work gets another chance.
int CWinThread::Run()
{
    bool bIdle = true;
    LONG lIdleCount = 0;
    for (;;) {
        while (bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(lIdleCount++))
                bIdle = false;
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Only a message that may have changed something restarts the idle count at 0.
            // Painting, for one, does not, so a repaint caused by idle work does not bring on the
            // next round.
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = true;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CWinApp ----

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_hInstance(nullptr), m_hPrevInstance(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(nullptr), m_pszExeName(nullptr), m_pszHelpFilePath(nullptr), m_pszProfileName(nullptr),
      m_pszRegistryKey(nullptr)
{
    if (lpszAppName) {
        // The pointer refers to the text held by the string member, so the string is assigned
        // first and must not change afterwards without setting the pointer again. Without a name,
        // AfxWinInit fills in the executable's.
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName;
    }
    // A further application object leaves the first one in place.
    if (!g_pApp)
        g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }
// TRUE lets AfxWinMain go on to Run. An application that creates no main window then ends at once
// with exit code 0.
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return (int)m_msgCur.wParam; }

int CWinApp::Run()
{
    // With no main window there is none whose destruction would post WM_QUIT, so it is posted here
    // and the loop ends once it reaches that message.
    if (!m_pMainWnd)
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
    if (!m_pszHelpFilePath || GetFileAttributesA(m_pszHelpFilePath) == INVALID_FILE_ATTRIBUTES)
        return;
    ::WinHelpA(AfxGetMainWndHandle(), m_pszHelpFilePath, nCmd, dwData);
}

void CWinApp::OnHelp()
{
    // The window with the focus, or one of its parents, may know its topic.
    for (HWND h = ::GetFocus(); h; h = ::GetParent(h))
        if (::SendMessageA(h, WM_COMMANDHELP, 0, 0))
            return;
    WinHelp(0, HELP_FINDER);
}
void CWinApp::OnHelpIndex() { WinHelp(0, HELP_INDEX); }
void CWinApp::OnHelpFinder() { WinHelp(0, HELP_FINDER); }
void CWinApp::OnHelpUsing() { WinHelp(0, HELP_HELPONHELP); }
void CWinApp::OnContextHelp() { OnHelp(); }

static HWND MessageBoxOwner()
{
    HWND h = ::GetActiveWindow();
    if (!h)
        h = AfxGetMainWndHandle();
    // A message box disables its owner, so a child window is no use as one: the loop climbs to the
    // first window without WS_CHILD. Taking the last active popup then puts the box above an open
    // dialog.
    if (h) {
        while (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)
            h = ::GetParent(h);
        h = ::GetLastActivePopup(h);
    }
    return h;
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT)
{
    // Picks an icon only when the caller gave none: MB_YESNO becomes MB_YESNO | MB_ICONQUESTION,
    // while MB_OK gets the exclamation mark. Other button sets, such as MB_RETRYCANCEL, stay
    // without an icon.
    if (!(nType & MB_ICONMASK)) {
        UINT button = nType & MB_TYPEMASK;
        if (button == MB_OK || button == MB_OKCANCEL)
            nType |= MB_ICONEXCLAMATION;
        else if (button == MB_YESNO || button == MB_YESNOCANCEL)
            nType |= MB_ICONQUESTION;
    }
    return ::MessageBoxA(MessageBoxOwner(), lpszPrompt, m_pszAppName ? m_pszAppName : "", nType);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    if (g_pApp)
        return g_pApp->DoMessageBox(lpszText, nType, nIDHelp);
    return ::MessageBoxA(MessageBoxOwner(), lpszText, "", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    // A missing string resource shows no box and returns 0, which is no button's id.
    if (!text.LoadString(nIDPrompt))
        return 0;
    // A help id of -1 stands for "same as the prompt".
    return AfxMessageBox(text, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}

HCURSOR CWinApp::LoadCursor(LPCSTR name) const
{
    return ::LoadCursorA(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
}
HCURSOR CWinApp::LoadCursor(UINT nID) const { return LoadCursor(MAKEINTRESOURCEA(nID)); }
HCURSOR CWinApp::LoadStandardCursor(LPCSTR name) const { return ::LoadCursorA(nullptr, name); }
HICON CWinApp::LoadIcon(LPCSTR name) const { return ::LoadIconA(AfxFindResourceHandle(name, RT_GROUP_ICON), name); }
HICON CWinApp::LoadIcon(UINT nID) const { return LoadIcon(MAKEINTRESOURCEA(nID)); }
HICON CWinApp::LoadStandardIcon(LPCSTR name) const { return ::LoadIconA(nullptr, name); }

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    m_strRegKey = lpszRegistryKey;
    m_pszRegistryKey = m_strRegKey;
}

// Opens HKEY_CURRENT_USER\Software\<registry key>\<application name>\<section>. Reading never
// creates the key; writing creates the missing levels. The caller closes the result, which is null
// on failure or without a registry key or section.
static HKEY OpenSectionKey(const CWinApp* app, LPCSTR section, bool create)
{
    if (!app->m_pszRegistryKey || !section)
        return nullptr;
    CString path;
    path.Format("Software\\%s\\%s\\%s", app->m_pszRegistryKey, app->m_pszAppName ? app->m_pszAppName : "",
                section);
    HKEY key = nullptr;
    LONG rc = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                       &key, nullptr)
                     : RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int nDefault)
{
    // SetRegistryKey decides where all four profile functions keep their values: in the registry
    // once it is set, in the file m_pszProfileName until then. Values stored before the switch are
    // not carried over.
    if (!m_pszRegistryKey)
        return GetPrivateProfileIntA(section, entry, nDefault, m_pszProfileName);
    HKEY key = OpenSectionKey(this, section, false);
    if (!key)
        return (UINT)nDefault;
    DWORD value = 0, size = sizeof value, type = 0;
    LONG rc = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value of another type counts as absent. Negative numbers survive the round trip as bits:
    // -1 is stored as 0xFFFFFFFF.
    return rc == ERROR_SUCCESS && type == REG_DWORD ? (UINT)value : (UINT)nDefault;
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int nValue)
{
    if (!m_pszRegistryKey) {
        // The longest text, "-2147483648", takes 12 bytes with its terminator.
        char text[16];
        wsprintfA(text, "%d", nValue);
        return WritePrivateProfileStringA(section, entry, text, m_pszProfileName);
    }
    HKEY key = OpenSectionKey(this, section, true);
    if (!key)
        return FALSE;
    DWORD value = (DWORD)nValue;
    LONG rc = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR lpszDefault)
{
    CString result;
    if (!m_pszRegistryKey) {
        GetPrivateProfileStringA(section, entry, lpszDefault ? lpszDefault : "", result.GetBuffer(4096), 4096,
                                 m_pszProfileName);
        result.ReleaseBuffer();
        return result;
    }
    result = lpszDefault;
    HKEY key = OpenSectionKey(this, section, false);
    if (!key)
        return result;
    DWORD size = 0, type = 0;
    // The first query only learns the type and the size in bytes, so the buffer can be made to
    // fit.
    if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        char* p = result.GetBuffer((int)size + 1);
        if (RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(p), &size) == ERROR_SUCCESS) {
            // Registry strings need not be stored with a terminator. The buffer has one byte more
            // than the reported size, so this write stays inside it and ReleaseBuffer finds an
            // end.
            p[size] = '\0';
            result.ReleaseBuffer();
        } else {
            // The value may have grown or vanished between the two queries; the buffer's content
            // is then dropped and the default restored.
            result.ReleaseBuffer(0);
            result = lpszDefault;
        }
    }
    RegCloseKey(key);
    return result;
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value)
{
    if (!m_pszRegistryKey)
        return WritePrivateProfileStringA(section, entry, value, m_pszProfileName);
    HKEY key = OpenSectionKey(this, section, true);
    if (!key)
        return FALSE;
    // A null value deletes the entry, as WritePrivateProfileString does for the file. The stored
    // size counts the terminator: "abc" is written as 4 bytes.
    LONG rc = value ? RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                     (DWORD)lstrlenA(value) + 1)
                    : RegDeleteValueA(key, entry);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// ---- start-up ----

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    AfxSetInstanceHandle(hInstance);
    CWinApp* app = g_pApp;
    if (!app)
        return TRUE;
    app->m_hInstance = hInstance;
    app->m_hPrevInstance = hPrevInstance;
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
    // The application object may have been constructed on another thread; the one that starts up
    // here is the one ClOnMainWndDestroyed compares with.
    app->m_nThreadID = GetCurrentThreadId();

    char path[MAX_PATH] = "";
    GetModuleFileNameA(hInstance, path, MAX_PATH);
    CString full(path);
    int slash = full.ReverseFind('\\');
    // For C:\App\tool.exe slash is 6, base is "tool.exe" and dot is 4, which leaves "tool".
    // Without a backslash slash is -1 and the whole path is the base.
    CString base = full.Mid(slash + 1);
    int dot = base.ReverseFind('.');
    if (dot > 0)
        base = base.Left(dot);
    app->m_strExeName = base;
    app->m_pszExeName = app->m_strExeName;
    if (!app->m_pszAppName) {
        app->m_strAppName = base;
        app->m_pszAppName = app->m_strAppName;
    }
    if (!app->m_pszHelpFilePath) {
        int fdot = full.ReverseFind('.');
        // The extension counts only when its dot lies after the last backslash: C:\App\tool.exe
        // gives C:\App\tool.hlp, and C:\a.b\tool gives C:\a.b\tool.hlp instead of being cut at the
        // folder's dot.
        app->m_strHelpPath = (fdot > slash ? full.Left(fdot) : full) + ".hlp";
        app->m_pszHelpFilePath = app->m_strHelpPath;
    }
    return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
    CWinApp* app = g_pApp;
    // Needs a CWinApp that already exists, typically a global constructed before the entry point
    // runs.
    if (!app)
        return -1;
    if (!app->InitApplication())
        return app->ExitInstance();
    // On failure a main window made so far is destroyed and Run is skipped. The exit code is then
    // 0 unless messages were already pumped or ExitInstance is overridden.
    if (!app->InitInstance()) {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

BOOL AfxInitRichEdit()
{
    // Loaded once and never freed, because the control's window class lives in the DLL. Both
    // versions are tried, and either one is enough for TRUE.
    static HMODULE v1 = LoadLibraryA("riched32.dll");
    return AfxInitRichEdit2() || v1 != nullptr;
}

BOOL AfxInitRichEdit2()
{
    static HMODULE v2 = LoadLibraryA("riched20.dll");
    return v2 != nullptr;
}

// ---- extension modules ----

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
    // Repeated calls keep the first module handle until AfxTermExtensionModule resets the flag.
    if (!state.bInitialized) {
        state.hModule = hModule;
        state.hResource = hModule;
        state.bInitialized = TRUE;
    }
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL)
{
    // Matches are collected under the lock and deleted after it is released: the destructor takes
    // the same non-recursive mutex and erases from g_libs, so deleting inside the loop would
    // deadlock. The objects must have been created with new.
    std::vector<CDynLinkLibrary*> mine;
    {
        std::lock_guard<std::mutex> lock(g_libLock);
        for (CDynLinkLibrary* lib : g_libs)
            if (lib->m_hModule == state.hModule)
                mine.push_back(lib);
    }
    for (CDynLinkLibrary* lib : mine)
        delete lib;
    state.bInitialized = FALSE;
}

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state) : CDynLinkLibrary(state.hModule, state.hResource) {}

CDynLinkLibrary::CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource) : m_hModule(hModule), m_hResource(hResource)
{
    // From here on the module takes part in resource lookup, until the destructor removes it
    // again.
    AfxAddResourceModule(m_hResource);
    std::lock_guard<std::mutex> lock(g_libLock);
    g_libs.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    AfxRemoveResourceModule(m_hResource);
    std::lock_guard<std::mutex> lock(g_libLock);
    g_libs.erase(std::remove(g_libs.begin(), g_libs.end(), this), g_libs.end());
}
