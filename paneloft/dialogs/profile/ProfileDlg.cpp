/*
 * Hosts the two profiler pages in a resizable sheet that fills a modeless window. The constructor
 * creates the window at once, and OnInitDialog puts the network page into the sheet before
 * creating it. The two enable methods then add or remove pages, each guarded by its own flag so
 * that repeated calls change nothing.
 */
#include "dialogs/profile/ProfileDlg.h"

#include "controls/base/ModuleRes.h"
#include "dialogs/profile/profile_res.h"

BEGIN_MESSAGE_MAP(CVProfileDlg, CResizableDialog)
ON_WM_CLOSE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CVProfileDlg::CVProfileDlg(CWnd* parent) : m_profileEnabled(0), m_networkEnabled(0), m_accel(nullptr)
{
    // Covers Create and, with it, OnInitDialog, which runs inside that call. The members are
    // already initialised by then.
    PaneloftResources resources;
    Create(IDD_VPROFILE, parent);
}

CVProfileDlg::~CVProfileDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

void CVProfileDlg::DoDataExchange(CDataExchange*) {}

BOOL CVProfileDlg::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    m_accel = ::LoadAcceleratorsA(PaneloftInstance(), MAKEINTRESOURCEA(IDR_VPROFILE_ACCEL));
    CRect r;
    GetClientRect(&r);
    r.DeflateRect(5, 5);
    // The sheet is never made empty.
    EnableNetwork(1);
    m_sheet.Create(this, WS_CHILD | WS_TABSTOP, WS_EX_CONTROLPARENT);
    m_sheet.ShowSizeGrip(FALSE);
    m_sheet.MoveWindow(&r);
    m_sheet.ShowWindow(SW_SHOW);
    // An anchor records the sheet's margins as they are now, so the sheet is moved into place
    // first.
    RemoveAllAnchors();
    AddAnchor(m_sheet.m_hWnd, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    return TRUE;
}

void CVProfileDlg::EnableProfile(int enable)
{
    if (enable) {
        if (m_profileEnabled)
            return;
        m_profileEnabled = 1;
        if (m_sheet.GetPageIndex(&m_profilePage) >= 0)
            return;
        m_sheet.AddPage(&m_profilePage);
        // AddPage appends, so the order goes from network, code to code alone and then to code,
        // network. m_networkEnabled stays 1 throughout.
        if (m_networkEnabled) {
            // The code page stays in front.
            m_sheet.RemovePage(&m_networkPage);
            m_sheet.AddPage(&m_networkPage);
        }
    } else if (m_profileEnabled) {
        m_profileEnabled = 0;
        if (m_sheet.GetPageCount() >= 1)
            m_sheet.RemovePage(&m_profilePage);
    }
}

void CVProfileDlg::EnableNetwork(int enable)
{
    if (enable) {
        if (m_networkEnabled)
            return;
        m_networkEnabled = 1;
        if (m_sheet.GetPageIndex(&m_networkPage) < 0)
            m_sheet.AddPage(&m_networkPage);
    } else if (m_networkEnabled) {
        m_networkEnabled = 0;
        if (m_sheet.GetPageCount() >= 1)
            m_sheet.RemovePage(&m_networkPage);
    }
}

BOOL CVProfileDlg::PreTranslateMessage(MSG* msg)
{
    // m_accel is null until OnInitDialog has loaded the table.
    if (msg->message >= 256 && msg->message <= 264 && m_accel && m_hWnd &&
        ::TranslateAcceleratorA(m_hWnd, m_accel, msg))
        return TRUE;
    return FALSE;
}

void CVProfileDlg::OnCancel() { ShowWindow(SW_HIDE); }

void CVProfileDlg::OnClose() { ShowWindow(SW_HIDE); }

void CVProfileDlg::OnSize(UINT type, int cx, int cy) { CResizableDialog::OnSize(type, cx, cy); }
