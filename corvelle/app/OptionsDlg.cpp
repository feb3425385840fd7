#include "app/OptionsDlg.h"

#include "app/WclientDlg.h"
#include "app/resource.h"
#include "app/skin/ControlFactory.h"

#include "mirelith/config.h"

namespace {
const UINT_PTR kPopupTimer = 1;
const UINT kPopupDelayMs = 5000;

// The message view's style sheet, set whenever the view is cleared.
const char kMessageStyle[] =
    "body {font:8pt Tahoma,Arial,sans-serif; color:black; background:white}\n"
    ".error {color:#ff0000}\n"
    ".system {color:#008000}\n"
    ".status {color:#008000}\n"
    ".debug {color:#ff8000}\n"
    ".special {font-weight:bold}\n"
    "a:link, .error a:link, .system a:link, .status a:link, .debug a:link "
    "{color:blue; text-decoration:underline}\n"
    "a:visited, .error a:visited, .system a:visited, .status a:visited, .debug a:visited "
    "{color:#ff00ff}";
}

BEGIN_MESSAGE_MAP(COptionsDlg, CDialog)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_OPTIONS_POPUP, OnPopupCheck)
    ON_COMMAND(ID_OPTIONS_QUIT, OnQuit)
END_MESSAGE_MAP()

COptionsDlg::COptionsDlg(CWnd* parent)
    : CDialog(IDD_OPTIONS, parent), m_popupCheck(0), m_hasMessages(0), m_popupsAllowed(0),
      m_popupTimer(0), m_startupPopup(0), m_windowMode(0), m_suppressPopup(0)
{
}

COptionsDlg::~COptionsDlg()
{
    SetPopupState(0);
    if (m_hWnd) {
        ModifyStyleEx(WS_EX_APPWINDOW, 0);
        DestroyWindow();
    }
}

BOOL COptionsDlg::Create(CWnd* parent) { return CDialog::Create(IDD_OPTIONS, parent); }

BOOL COptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME)
                             : ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    if (icon)
        SetIcon(icon, TRUE);
    if (m_view.SubclassDlgItem(IDC_OPTIONS_MESSAGES, this))
        m_view.SetLinkCallback(OutputLinkCallback);
    const char* popup = GetConfig("popup-messages", "on", 1);
    m_popupCheck = !(popup && _stricmp(popup, "off") == 0);
    CheckDlgButton(IDC_OPTIONS_POPUP, m_popupCheck ? BST_CHECKED : BST_UNCHECKED);
    StartPopupTimer();
    if (!m_popupTimer)
        m_popupsAllowed = 1;
    ClearMessages();
    return TRUE;
}

void COptionsDlg::ClearMessages()
{
    m_hasMessages = 0;
    if (m_view.m_hWnd) {
        m_view.Clear();
        m_view.SetDefaultStyleSheet(kMessageStyle);
    }
}

// A message is logged; it pops the window up when the window's features are
// not hidden (window-mode bit 0), pop-ups are allowed and the message reached
// no default output of the skin (quiet 0).
void COptionsDlg::AddMessage(const char* text, int quiet, int special)
{
    if (!m_hWnd || !text || !*text)
        return;
    m_hasMessages = 1;
    m_messageLog += text;
    if (m_view.m_hWnd)
        m_view.PrintText(text);
    if (!(m_windowMode & 1) && m_popupsAllowed && !quiet && g_clientDlg)
        g_clientDlg->ShowOptions_CIO(special != 0);
}

void COptionsDlg::ShowPopup()
{
    SetPopupState(1);
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER | SWP_NOZORDER |
                         SWP_SHOWWINDOW);
}

void COptionsDlg::StartPopupTimer()
{
    if (!m_startupPopup || !m_hWnd)
        return;
    m_popupTimer = SetTimer(kPopupTimer, kPopupDelayMs) != 0;
}

void COptionsDlg::SetPopupState(int allowed)
{
    if (m_popupTimer) {
        if (m_hWnd)
            KillTimer(kPopupTimer);
        m_popupTimer = 0;
    }
    m_popupsAllowed = allowed != 0;
}

void COptionsDlg::SetStatus(const char* text, const char* hostCaption)
{
    (void)hostCaption;   // the host menu item comes with the menu
    if (!m_hWnd)
        return;
    m_statusText = text ? text : "";
    SetDlgItemText(IDC_OPTIONS_STATUS, m_statusText);
}

void COptionsDlg::OnTimer(UINT_PTR id)
{
    if (id != kPopupTimer || !m_popupTimer) {
        CDialog::Default();
        return;
    }
    KillTimer(kPopupTimer);
    m_popupTimer = 0;
    if (!m_popupsAllowed) {
        m_popupsAllowed = 1;
        if (m_hasMessages)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER |
                             SWP_NOZORDER | SWP_SHOWWINDOW);
    }
}

// Closing hides the window; while it is the program's task-bar window it
// also ends the program.
void COptionsDlg::OnClose()
{
    if (!m_hWnd)
        return;
    SetPopupState(0);
    if (GetExStyle() & WS_EX_APPWINDOW)
        ::PostQuitMessage(0);
    ShowWindow(SW_HIDE);
}

void COptionsDlg::OnDestroy()
{
    ModifyStyleEx(WS_EX_APPWINDOW, 0);
    CDialog::Default();
}

// "&Quit" works whatever the window-mode bits say: the client's ".quit".
void COptionsDlg::OnQuit()
{
    if (g_clientDlg)
        g_clientDlg->Quit();
}

void COptionsDlg::OnPopupCheck()
{
    m_popupCheck = IsDlgButtonChecked(IDC_OPTIONS_POPUP) == BST_CHECKED;
    SetUserConfig("popup-messages", m_popupCheck ? "on" : "off", 1);
    WriteConfig();
}

// Keys never reach the dialog's own handling: Escape closes the window, every
// other key-down and character is swallowed.
BOOL COptionsDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
            SendMessage(WM_CLOSE);
        if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)
            return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
