// A program built like the client: its application object runs from the
// class library's start-up, and its main window derives from a class the
// test library exports. Exits with 42 when everything ran as expected.
#include "testlib.h"

namespace {

CString g_log;

class CAppWnd : public CLibWnd {
public:
    LRESULT OnSocketEvent(WPARAM wParam, LPARAM)
    {
        m_log.AppendFormat("derived2024(%d) ", (int)wParam);
        if (wParam == 3) {
            g_log = m_log;
            DestroyWindow(); // the main window goes: the pump ends
        }
        return 0;
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAppWnd, CLibWnd)
    ON_MESSAGE(2024, OnSocketEvent)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(nullptr) {}
    int m_idle = 0;
    bool m_startOk = false;

    BOOL InitInstance() override
    {
        m_startOk = AfxGetApp() == this && AfxGetInstanceHandle() == GetModuleHandleA(nullptr) &&
                    lstrcmpiA(m_pszAppName, "classlib_testapp") == 0;
        CAppWnd* pWnd = new CAppWnd;
        if (!pWnd->CreatePopup("testapp"))
            return FALSE;
        m_pMainWnd = pWnd;
        pWnd->PostMessage(2024, 1);
        pWnd->PostMessage(2024, 2);
        pWnd->PostMessage(2025, 5);
        return TRUE;
    }

    BOOL OnIdle(LONG lCount) override
    {
        // The last message is sent from the first idle time.
        if (m_idle++ == 0 && m_pMainWnd)
            m_pMainWnd->PostMessage(2024, 3);
        return CWinApp::OnIdle(lCount);
    }

    int ExitInstance() override
    {
        int code = CWinApp::ExitInstance();
        if (!m_startOk)
            return 2;
        if (g_log != "derived2024(1) derived2024(2) base2025(5) derived2024(3) ")
            return 3;
        if (m_pMainWnd != nullptr)
            return 4;
        return code == 0 ? 42 : 5;
    }
};

CTestApp theApp;

} // namespace
