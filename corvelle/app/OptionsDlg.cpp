/*
 * Runs a modeless window that collects message text, shows status and transfer progress, and
 * carries the client's menu. AddMessage appends to a log, prints to the view and may ask the main
 * dialog to show the window. Pop-ups can be held back after creation: OnInitDialog starts a timer
 * when the start-up flag asks for it, so that flag must be set before Create, and OnTimer or
 * SetPopupState ends the delay. The bits of m_windowMode govern menu states as well as command
 * handlers, many of which hand the work to g_clientDlg and do nothing when it is null.
 */
#include "app/OptionsDlg.h"

#include "app/WclientDlg.h"
#include "app/dialogs/PrefsDlg.h"
#include "app/resource.h"
#include "app/skin/ControlFactory.h"
#include "dialogs/AboutDlg.h"
#include "views/link/Link.h"

#include "mirelith/config.h"
#include "mirelith/orvanelib.h"
#include "mirelith/paths.h"

#include <shellapi.h>

namespace {
const UINT_PTR kPopupTimer = 1;
// Pop-ups wait five seconds after creation when the start-up flag is set.
const UINT kPopupDelayMs = 5000;
const unsigned int kUploadId = 2, kDownloadId = 3;

const char kStyleSheet[] =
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

// The result is a plain true or false, so two bits can be compared with ==: for bits 5, Bit(5, 0)
// and Bit(5, 2) are both true and Bit(5, 1) is false.
bool Bit(unsigned short bits, int n) { return (bits >> n) & 1; }
}

// A menu command has two entries: ON_COMMAND runs it, and ON_UPDATE_COMMAND_UI sets its state when
// UpdateMenu runs. ID_EDIT_COPY has only the first.
BEGIN_MESSAGE_MAP(COptionsDlg, CResizableDialog)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_INITMENUPOPUP()
    ON_BN_CLICKED(IDC_OPTIONS_POPUP, OnPopupCheck)
    ON_BN_CLICKED(IDC_OPTIONS_CANCEL, OnCancelTransfer)
    ON_COMMAND(ID_OPTIONS_QUIT, OnQuit)
    ON_COMMAND(ID_CLIENT_SCREENSHOT, OnScreenshot)
    ON_COMMAND(ID_CLIENT_RECONNECT, OnReconnect)
    ON_COMMAND(ID_CLIENT_COMMAND, OnCommandDialog)
    ON_COMMAND(ID_CLIENT_MACROS, OnMacros)
    ON_COMMAND(ID_CLIENT_EDIT_SKIN, OnEditSkin)
    ON_COMMAND(ID_CLIENT_PREFERENCES, OnPreferences)
    ON_COMMAND(ID_CLIENT_HOST, OnHost)
    ON_COMMAND(ID_CLIENT_PROFILE, OnProfile)
    ON_COMMAND(ID_CLIENT_REBOOT, OnReboot)
    ON_COMMAND(ID_CLIENT_ABOUT, OnAbout)
    ON_COMMAND(ID_CLIENT_GENERAL, OnGeneralHelp)
    ON_COMMAND(ID_EDIT_COPY, OnCopy)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_SCREENSHOT, OnUpdateScreenshot)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_RECONNECT, OnUpdateFeature)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_COMMAND, OnUpdateFeature)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_MACROS, OnUpdateMacros)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_EDIT_SKIN, OnUpdateEditSkin)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_PREFERENCES, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(ID_OPTIONS_QUIT, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_HOST, OnUpdateHost)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_PROFILE, OnUpdateProfile)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_REBOOT, OnUpdateReboot)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_ABOUT, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(ID_CLIENT_GENERAL, OnUpdateAlways)
END_MESSAGE_MAP()

COptionsDlg::COptionsDlg(CWnd* parent)
    : CResizableDialog(IDD_OPTIONS, parent), m_popupCheck(0),
      m_hasMessages(0), m_popupsAllowed(0), m_popupTimer(0), m_startupPopup(0), m_windowMode(0),
      m_suppressPopup(0), m_accel(nullptr)
{
}

COptionsDlg::~COptionsDlg()
{
    // Stops the timer while the window still exists. The window is then destroyed here rather than
    // in a base destructor, so that OnDestroy still runs as this class's handler and the members
    // are still alive.
    SetPopupState(0);
    if (m_hWnd) {
        ModifyStyleEx(WS_EX_APPWINDOW, 0);
        DestroyWindow();
    }
}

// The template's message view is a rich edit control: its window class is
// registered first, so creation never depends on the caller having done it.
BOOL COptionsDlg::Create(CWnd* parent)
{
    AfxInitRichEdit2();
    return CDialog::Create(IDD_OPTIONS, parent);
}

const char* COptionsDlg::MessageStyleSheet() { return kStyleSheet; }

BOOL COptionsDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    HINSTANCE res = AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_OPTIONS_ACCEL), RT_ACCELERATOR);
    // A failed load leaves m_accel null, and PreTranslateMessage then skips the accelerators.
    m_accel = ::LoadAcceleratorsA(res, MAKEINTRESOURCEA(IDR_OPTIONS_ACCEL));
    HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME)
                             : ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    if (icon)
        SetIcon(icon, TRUE);

    // Until the control is attached here, m_view has no window and AddMessage drops its text.
    m_view.SubclassDlgItem(IDC_OPTIONS_MESSAGES, this);
    m_view.SetLinkCallback(OutputLinkCallback);

    // Status bar: text (stretching), progress bar (80), cancel button (16).
    if (m_statusBar.Create(this, WS_CHILD | WS_VISIBLE, AFX_IDW_STATUS_BAR)) {
        // The order fixes the pane indexes: PlaceStatusChildren relies on 1 being the progress bar
        // and 2 the cancel button.
        const UINT ids[] = {IDS_OPTIONS_PANE_TEXT, IDC_OPTIONS_PROGRESS, IDC_OPTIONS_CANCEL};
        m_statusBar.SetIndicators(ids, 3);
        m_statusBar.SetPaneInfo(0, IDS_OPTIONS_PANE_TEXT, KIT_PANE_STRETCH, 100);
        m_statusBar.SetPaneInfo(1, IDC_OPTIONS_PROGRESS, KIT_PANE_NOBORDERS, 80);
        m_statusBar.SetPaneInfo(2, IDC_OPTIONS_CANCEL, KIT_PANE_NOBORDERS, 16);
        m_statusBar.SetMessageWnd(this);
        // The rectangles of both children are provisional; PlaceStatusChildren moves them onto
        // their panes.
        m_progress.Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(0, 0, 80, 16), &m_statusBar,
                          IDC_OPTIONS_PROGRESS);
        m_progress.SetRange(0, 100);
        // The button starts disabled, as no transfer runs yet; ShowProgress enables it and
        // HideProgress disables it again.
        m_cancel.Create("", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON, CRect(0, 0, 16, 16),
                        &m_statusBar, IDC_OPTIONS_CANCEL);
        HINSTANCE icons = AfxFindResourceHandle(MAKEINTRESOURCEA(IDI_CANCEL_TRANSFER), RT_GROUP_ICON);
        // The image button owns the icon from here on.
        HICON icon = (HICON)::LoadImageA(icons, MAKEINTRESOURCEA(IDI_CANCEL_TRANSFER), IMAGE_ICON, 16, 16, 0);
        if (icon)
            m_cancel.SetIcon(icon, nullptr);
        // The bar must have its final place and width before the children are fitted to its panes
        // and before its anchors are taken below, because an anchor keeps the distances a control
        // has when it is added.
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
        PlaceStatusChildren();
    }

    AddAnchor(IDC_OPTIONS_MESSAGES, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(IDC_OPTIONS_STATUS, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    AddAnchor(IDC_OPTIONS_POPUP, ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
    if (m_statusBar.GetSafeHwnd())
        AddAnchor(m_statusBar.GetSafeHwnd(), ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);

    const char* popup = GetConfig("popup-messages", "on", 1);
    // Only the word "off", in any letter case, turns pop-ups off; a null or any other value counts
    // as on.
    m_popupCheck = !(popup && _stricmp(popup, "off") == 0);
    CheckDlgButton(IDC_OPTIONS_POPUP, m_popupCheck ? BST_CHECKED : BST_UNCHECKED);
    StartPopupTimer();
    // No timer runs when no start-up delay was asked for or when SetTimer failed. Pop-ups are then
    // allowed at once, since OnTimer will not come to allow them.
    if (!m_popupTimer)
        m_popupsAllowed = 1;
    // Also gives the new view its style sheet.
    ClearMessages();
    return TRUE;
}

void COptionsDlg::OnSize(UINT type, int cx, int cy)
{
    CResizableDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive during creation, before the status bar exists; PlaceStatusChildren
    // returns early then.
    PlaceStatusChildren();
}

void COptionsDlg::PlaceStatusChildren()
{
    if (!m_statusBar.GetSafeHwnd())
        return;
    CRect r;
    if (m_progress.GetSafeHwnd()) {
        m_statusBar.GetItemRect(1, &r);
        m_progress.MoveWindow(&r);
    }
    if (m_cancel.GetSafeHwnd()) {
        m_statusBar.GetItemRect(2, &r);
        m_cancel.MoveWindow(&r);
    }
}

void COptionsDlg::ClearMessages()
{
    // The flag is reset even without a view. The text in m_messageLog is kept, so the log can hold
    // more than the view shows.
    m_hasMessages = 0;
    if (!m_view.GetSafeHwnd())
        return;
    m_view.Clear();
    m_view.SetDefaultStyleSheet(kStyleSheet);
}

// A message is logged and printed; it pops the window up when the window's
// features are not hidden (window-mode bit 0), pop-ups are allowed and
// wanted ("popup-messages", the check box) and the message reached no
// default output of the skin (quiet 0).
void COptionsDlg::AddMessage(const char* text, int quiet, int special)
{
    // Without a window or view the text is not logged either; null and empty text are ignored.
    if (!m_hWnd || !m_view.GetSafeHwnd() || !text || !*text)
        return;
    m_hasMessages = 1;
    m_messageLog += text;
    m_view.PrintText(text);
    // The text is already printed here, so a window that pops up shows it.
    if (!(m_windowMode & 1) && m_popupsAllowed && m_popupCheck && !quiet && g_clientDlg)
        g_clientDlg->ShowOptions_CIO(special != 0);
}

void COptionsDlg::ShowPopup()
{
    // Ends a running start-up delay early, then shows the window without activating, moving or
    // resizing it, so the focus stays where it is. The zero position and size are ignored because
    // of the flags.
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
    // Stores whether the timer runs, not its id; a failed SetTimer leaves 0.
    m_popupTimer = SetTimer(kPopupTimer, kPopupDelayMs) != 0;
}

void COptionsDlg::SetPopupState(int allowed)
{
    // Either argument ends the delay: 1 allows pop-ups now, 0 holds them back with no timer left
    // to allow them later.
    if (m_popupTimer) {
        if (m_hWnd)
            KillTimer(kPopupTimer);
        m_popupTimer = 0;
    }
    m_popupsAllowed = allowed != 0;
}

void COptionsDlg::SetStatus(const char* text, const char* hostCaption)
{
    if (!m_hWnd)
        return;
    // Null text clears the status line, while a null hostCaption leaves the menu caption as it is.
    m_statusText = text ? text : "";
    SetDlgItemText(IDC_OPTIONS_STATUS, m_statusText);
    if (hostCaption) {
        m_hostCaption = hostCaption;
        // The item is found by its command id and given the same id again, so the message map
        // still matches it after the caption changes.
        if (CMenu* menu = GetMenu())
            ::ModifyMenuA(menu->GetSafeHmenu(), ID_CLIENT_HOST, MF_BYCOMMAND | MF_STRING,
                          ID_CLIENT_HOST, hostCaption);
    }
}

void COptionsDlg::ShowProgress(const char* text, unsigned int transferId, int percent)
{
    // Keeps the value in the bar's range of 0 to 100: -5 becomes 0 and 130 becomes 100.
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    if (!m_hWnd)
        return;
    if (m_cancel.GetSafeHwnd())
        m_cancel.EnableWindow(TRUE);
    // The text is filed under the transfer id, which OnCancelTransfer later looks up to tell an
    // upload from a download.
    if (m_statusBar.GetSafeHwnd())
        m_statusBar.SetDefault(text, transferId, 0);
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(percent);
}

void COptionsDlg::HideProgress(unsigned int transferId)
{
    if (!m_hWnd)
        return;
    if (m_progress.GetSafeHwnd())
        m_progress.SetPos(0);
    if (m_statusBar.GetSafeHwnd())
        m_statusBar.SetDefault(nullptr, transferId, 0);
    if (m_cancel.GetSafeHwnd())
        m_cancel.EnableWindow(FALSE);
}

int COptionsDlg::AskYesNo(const char* text, const char* title)
{
    return ::MessageBoxA(m_hWnd, text, title, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void COptionsDlg::OnCancelTransfer()
{
    if (!m_statusBar.GetSafeHwnd() || !g_clientDlg)
        return;
    // The upload is looked up first, so it is the one asked about when both transfers are present.
    if (m_statusBar.Find(kUploadId)) {
        if (AskYesNo("Cancel current file upload?", "Cancel")) {
            g_clientDlg->CancelUpload();
            HideProgress(kUploadId);
        }
    } else if (m_statusBar.Find(kDownloadId)) {
        if (AskYesNo("Cancel current file download?", "Cancel")) {
            g_clientDlg->CancelDownload();
            HideProgress(kDownloadId);
        }
    }
}

void COptionsDlg::OnTimer(UINT_PTR id)
{
    // Other timers go to the default handling. So does a WM_TIMER of this id that was still queued
    // when SetPopupState stopped the timer, because m_popupTimer is 0 by then.
    if (id != kPopupTimer || !m_popupTimer) {
        CDialog::Default();
        return;
    }
    KillTimer(kPopupTimer);
    m_popupTimer = 0;
    if (!m_popupsAllowed) {
        m_popupsAllowed = 1;
        // Messages that came during the delay could not pop the window up, so it is shown now,
        // without taking the focus.
        if (m_hasMessages && m_popupCheck)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER |
                             SWP_NOZORDER | SWP_SHOWWINDOW);
    }
}

// Closing hides the window; while it is the program's task-bar window it
// also ends the program, through the client's quit sequence so that the
// world (and a world hosted here) is told.
void COptionsDlg::OnClose()
{
    if (!m_hWnd)
        return;
    // Later messages must not bring the closed window back, so pop-ups stay off until they are
    // allowed again.
    SetPopupState(0);
    const bool taskBar = (GetExStyle() & WS_EX_APPWINDOW) != 0;
    ShowWindow(SW_HIDE);
    if (taskBar) {
        if (g_clientDlg)
            g_clientDlg->Quit();
        else
            ::PostQuitMessage(0);
    }
}

void COptionsDlg::OnDestroy()
{
    ModifyStyleEx(WS_EX_APPWINDOW, 0);
    CResizableDialog::OnDestroy();
}

// ---- the menu ----

void COptionsDlg::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    // The system menu is left alone, as its items are not commands of this class.
    if (!sysMenu && popup)
        UpdateMenu(popup->GetSafeHmenu());
}

void COptionsDlg::UpdateMenu(HMENU popup)
{
    // Dialogs, unlike frame windows, do not run the ON_UPDATE_COMMAND_UI handlers for their menus
    // by themselves, so it is done here each time a pop-up opens.
    AfxUpdateMenuCommandUI(this, popup, FALSE);
}

void COptionsDlg::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }
void COptionsDlg::OnUpdateFeature(CCmdUI* ui) { ui->Enable(!Bit(m_windowMode, 0)); }

void COptionsDlg::OnUpdateScreenshot(CCmdUI* ui)
{
    ui->Enable(!Bit(m_windowMode, 0) && g_clientDlg && g_clientDlg->IsMapVisible());
}

void COptionsDlg::OnUpdateMacros(CCmdUI* ui)
{
    // Enabled when bits 0 and 2 agree, so bit 2 reverses the effect of bit 0: modes 0 and 5 enable
    // the item, modes 1 and 4 disable it.
    ui->Enable(Bit(m_windowMode, 0) == Bit(m_windowMode, 2));
}

void COptionsDlg::OnUpdateEditSkin(CCmdUI* ui)
{
    int isDefault = 0;
    const char* folder = g_clientDlg ? g_clientDlg->GetSkinFolder(&isDefault) : nullptr;
    // Bit 1 plays the same part here: modes 0 and 3 enable the item, 1 and 2 disable it. Without a
    // client the folder is null, so the item is disabled and keeps the plain caption.
    ui->Enable(Bit(m_windowMode, 0) == Bit(m_windowMode, 1) && folder != nullptr);
    ui->SetText(isDefault ? "&Edit Default Skin" : "&Edit Skin");
}

void COptionsDlg::OnUpdateHost(CCmdUI* ui)
{
    ui->Enable(!Bit(m_windowMode, 0) && g_clientDlg && g_clientDlg->IsHosting());
}

void COptionsDlg::OnUpdateProfile(CCmdUI* ui)
{
    ui->Enable(g_clientDlg &&
               (g_clientDlg->IsHosting() || (!Bit(m_windowMode, 0) && g_clientDlg->IsWorldDebug())));
}

void COptionsDlg::OnUpdateReboot(CCmdUI* ui)
{
    ui->Enable(!Bit(m_windowMode, 0) && g_clientDlg && g_clientDlg->IsWorldLocal());
}

namespace {
void RunPlain(const char* text)
{
    if (g_clientDlg)
        g_clientDlg->RunCommand(text, CWclientDlg::SourceInternal, 0, 0, nullptr, 0, 0);
}
}

// "&Quit" works whatever the window-mode bits say: the client's ".quit".
void COptionsDlg::OnQuit() { RunPlain(".quit"); }

void COptionsDlg::OnScreenshot()
{
    // The bit is tested again because a WM_COMMAND with this id runs the handler whatever state
    // the menu item shows.
    if (!Bit(m_windowMode, 0))
        RunPlain(".screenshot");
}

void COptionsDlg::OnReconnect()
{
    if (!Bit(m_windowMode, 0) && g_clientDlg)
        g_clientDlg->Reconnect();
}

void COptionsDlg::OnCommandDialog()
{
    if (!Bit(m_windowMode, 0) && g_clientDlg)
        g_clientDlg->ExecClientCommand(".command", nullptr, 1);
}

void COptionsDlg::OnMacros()
{
    if (Bit(m_windowMode, 0) == Bit(m_windowMode, 2) && g_clientDlg)
        g_clientDlg->EditMacros();
}

void COptionsDlg::OnEditSkin()
{
    // The reverse of the test in OnUpdateEditSkin; the folder is fetched afresh, and a null one
    // opens nothing.
    if (Bit(m_windowMode, 0) != Bit(m_windowMode, 1) || !g_clientDlg)
        return;
    if (const char* folder = g_clientDlg->GetSkinFolder(nullptr))
        ::ShellExecuteA(m_hWnd, "open", folder, nullptr, nullptr, SW_SHOWNORMAL);
}

void COptionsDlg::OnPreferences()
{
    // A key held now may be let go while the modal dialog has the keyboard, and its key-up would
    // go there. Releasing the held keys first leaves none marked held; OnAbout and the error box
    // of OnGeneralHelp do the same.
    if (g_clientDlg)
        g_clientDlg->ReleaseKeys();
    CPrefsDlg prefs(this);
    prefs.RunAndApply();
}

void COptionsDlg::OnHost()
{
    if (!Bit(m_windowMode, 0))
        RunPlain(".host");
}

void COptionsDlg::OnProfile()
{
    if (!Bit(m_windowMode, 0))
        RunPlain(".profile");
}

void COptionsDlg::OnReboot()
{
    if (!Bit(m_windowMode, 0))
        RunPlain(".reboot");
}

void COptionsDlg::OnAbout()
{
    if (g_clientDlg)
        g_clientDlg->ReleaseKeys();
    CAboutDlg about(OrvaneLib::GetOrvaneLabel(), (int)OrvaneLib::GetOrvaneVersion(),
                    (int)OrvaneLib::GetOrvaneBuild(), nullptr);
    about.DoModal();
}

void COptionsDlg::OnGeneralHelp()
{
    const char* help = GetHelpFile("corvelle.chm");
    if (help) {
        CLink link;
        link.RunLink(help);
        return;
    }
    if (g_clientDlg)
        g_clientDlg->ReleaseKeys();
    ::MessageBoxA(m_hWnd, "Unable to locate corvelle.chm.", "Error", MB_OK | MB_ICONERROR);
}

void COptionsDlg::OnCopy()
{
    // The 1 in the high word marks the command as coming from an accelerator; the view does the
    // copying.
    if (m_view.GetSafeHwnd())
        m_view.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_COPY, 1), 0);
}

void COptionsDlg::OnPopupCheck()
{
    // AddMessage follows the new choice at once, and the saved word is the one OnInitDialog reads
    // when the window is next created.
    m_popupCheck = IsDlgButtonChecked(IDC_OPTIONS_POPUP) == BST_CHECKED;
    SetUserConfig("popup-messages", m_popupCheck ? "on" : "off", 1);
    WriteConfig();
}

// An accelerator of the window is translated first; keys never reach the
// dialog's own handling: Escape closes the window, every other key-down and
// character is swallowed.
BOOL COptionsDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
        // Must come before the swallowing below, or a WM_KEYDOWN would never reach the accelerator
        // table.
        if (m_accel && ::TranslateAcceleratorA(m_hWnd, m_accel, msg))
            return TRUE;
        // OnCancel is empty in this class, so Escape has to send WM_CLOSE itself.
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
            SendMessage(WM_CLOSE);
        // Key-ups and Alt combinations, which arrive as WM_SYSKEYDOWN, are not swallowed and go on
        // to the base class.
        if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)
            return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
