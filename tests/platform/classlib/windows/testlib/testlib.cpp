/*
 * Enters the DLL in the class library as an extension module and gives the test program a window
 * and a dialog to derive from or create. The window's handlers append to one log string or bump a
 * counter, and the dialog keeps the caption its template gave, so a test can read back which code
 * ran.
 */
#include "testlib.h"

static AFX_EXTENSION_MODULE g_module = {FALSE, nullptr, nullptr};

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        AfxInitExtensionModule(g_module, hInstance);
        new CDynLinkLibrary(g_module);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(g_module);
    }
    return TRUE;
}

HINSTANCE TestLibModule() { return g_module.hModule; }

BOOL RegisterLocalClass()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    // Ties the class to this DLL, so a lookup under another module's handle misses it. A second
    // registration while the first stands returns FALSE.
    wc.hInstance = g_module.hModule;
    wc.lpszClassName = "TestLibLocal";
    return RegisterClassA(&wc) != 0;
}

BEGIN_MESSAGE_MAP(CLibWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_MESSAGE(2024, OnSocketEvent)
    ON_MESSAGE(2025, OnLookupDone)
    ON_COMMAND(4001, OnLibCommand)
END_MESSAGE_MAP()

CLibWnd::CLibWnd() : m_createCount(0) {}

BOOL CLibWnd::CreatePopup(LPCSTR title)
{
    return CreateEx(0, nullptr, title, WS_POPUP, 0, 0, 200, 120, nullptr, nullptr);
}

int CLibWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    ++m_createCount;
    return CWnd::OnCreate(lpcs);
}

LRESULT CLibWnd::OnSocketEvent(WPARAM wParam, LPARAM)
{
    m_log.AppendFormat("base2024(%d) ", (int)wParam);
    return 1;
}

LRESULT CLibWnd::OnLookupDone(WPARAM wParam, LPARAM)
{
    m_log.AppendFormat("base2025(%d) ", (int)wParam);
    return 2;
}

void CLibWnd::OnTimer(UINT_PTR nIDEvent) { m_log.AppendFormat("timer(%d) ", (int)nIDEvent); }

void CLibWnd::OnLibCommand() { m_log += "libcmd "; }

CLibDialog::CLibDialog(UINT nID, CWnd* pParent) : CDialog(nID, pParent), m_bInit(FALSE) {}

BOOL CLibDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetWindowText(m_caption);
    m_bInit = TRUE;
    return TRUE;
}
