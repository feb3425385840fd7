#include <winsock2.h>

#include "app/WclientApp.h"

#include "app/WclientDlg.h"
#include "app/resource.h"
#include "views/browser/BrowserHost.h"

BEGIN_MESSAGE_MAP(CWclientApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CWclientApp::CWclientApp() : m_socketsStarted(0) {}

BOOL CWclientApp::InitInstance()
{
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        CString text;
        text.LoadString(IDS_SOCKETS_INIT_FAILED);
        AfxMessageBox(text, MB_OK);
        return FALSE;
    }
    m_socketsStarted = 1;
    AfxInitRichEdit2();

    {
        CWclientDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        m_pMainWnd = nullptr;
    }
    // Start-up "fails" so the program ends instead of entering the pump.
    return FALSE;
}

int CWclientApp::ExitInstance()
{
    // The browser host (COM, the control container) ends here, before the
    // window library is unloaded, never from its entry point.
    VHTMLShutdown();
    if (m_socketsStarted) {
        WSACleanup();
        m_socketsStarted = 0;
    }
    return CWinApp::ExitInstance();
}
