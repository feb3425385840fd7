/*
 * Runs two modal dialogs over one set of menu entry fields, one for a menu and one for a menu
 * item. Each constructor loads the caller's fields into members, and DDX carries them to the
 * controls. OnOK only raises m_accepted; the write-back waits for OnDestroy, which reads the
 * controls a last time. The fields object must therefore outlive the dialog's window.
 */
#include "dialogs/menu/NewMenuDlg.h"

#include "controls/base/ModuleRes.h"

namespace {
enum {
    IDC_NAME = 1009,
    IDC_ID = 1010,
    IDC_DISABLED = 1042,
    IDC_COMMAND = 1123,
    IDC_CHECKABLE = 1039,
    IDC_CHECKED = 1041,
    IDC_GROUP = 1040,
    IDC_GROUP_LABEL = 1044,
};

// After initialisation the resource handle is the program's own again.
void ProgramResources() { AfxSetResourceHandle(GetModuleHandleA(nullptr)); }
} // namespace

// ---- the category dialog ----

BEGIN_MESSAGE_MAP(CNewMenuDlg, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CNewMenuDlg::CNewMenuDlg(IMenuEntryItem* fields, CWnd* parent)
    : CDialog(IDD, parent), m_disabled(0), m_fields(fields), m_accepted(0)
{
    // Null fields start a blank entry, and OnDestroy then has nowhere to write.
    if (fields) {
        m_name = fields->name;
        m_id = fields->id;
        m_disabled = fields->disabled ? 1 : 0;
    }
}

int CNewMenuDlg::DoModal()
{
    PaneloftResources resources;
    return CDialog::DoModal();
}

void CNewMenuDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_ID, m_id);
    DDX_Check(dx, IDC_DISABLED, m_disabled);
}

BOOL CNewMenuDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_name.IsEmpty() ? "New Menu" : "Edit Menu");
    // The handle was switched in DoModal, and the template is loaded by now, so it need not stay
    // switched while the dialog is open.
    ProgramResources();
    return TRUE;
}

void CNewMenuDlg::OnOK()
{
    m_accepted = 1;
    CDialog::OnOK();
}

void CNewMenuDlg::OnDestroy()
{
    // WM_DESTROY reaches the dialog before its child windows are destroyed, so the controls can
    // still be read. This runs after Cancel too and updates the members, but not m_fields.
    UpdateData(TRUE);
    if (m_accepted && m_fields) {
        m_fields->name = m_name;
        m_fields->id = m_id;
        m_fields->disabled = m_disabled;
    }
    CDialog::OnDestroy();
}

// ---- the item dialog ----

BEGIN_MESSAGE_MAP(CNewMenuItemDlg, CDialog)
    ON_BN_CLICKED(IDC_CHECKABLE, OnCheckable)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CNewMenuItemDlg::CNewMenuItemDlg(IMenuEntryItem* fields, CWnd* parent)
    : CDialog(IDD, parent), m_disabled(0), m_checkable(0), m_checked(0), m_fields(fields), m_accepted(0)
{
    if (fields) {
        m_name = fields->name;
        m_command = fields->command;
        m_id = fields->id;
        m_group = fields->group;
        m_disabled = fields->disabled ? 1 : 0;
        m_checkable = fields->canCheck ? 1 : 0;
        m_checked = fields->checked ? 1 : 0;
    }
}

int CNewMenuItemDlg::DoModal()
{
    PaneloftResources resources;
    return CDialog::DoModal();
}

CString CNewMenuItemDlg::TabToEscape(const CString& name)
{
    // With a tab at index 4, as in "Save", tab, "Ctrl+S", Left(4) and Mid(5) drop the tab itself
    // and the two characters go between them. Later tabs stay as they are.
    int tab = name.Find('\t');
    return tab < 0 ? name : name.Left(tab) + "\\t" + name.Mid(tab + 1);
}

CString CNewMenuItemDlg::EscapeToTab(const CString& name)
{
    // Skips two characters, the backslash and the t, where TabToEscape skips one.
    int at = name.Find("\\t");
    return at < 0 ? name : name.Left(at) + "\t" + name.Mid(at + 2);
}

void CNewMenuItemDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_COMMAND, m_command);
    DDX_Text(dx, IDC_ID, m_id);
    DDX_Text(dx, IDC_GROUP, m_group);
    DDX_Check(dx, IDC_DISABLED, m_disabled);
    DDX_Check(dx, IDC_CHECKABLE, m_checkable);
    DDX_Check(dx, IDC_CHECKED, m_checked);
}

// Disabling the group edit does not clear it, so OnDestroy still stores its text for an item that
// is not checkable.
void CNewMenuItemDlg::EnableGroup()
{
    if (CWnd* w = GetDlgItem(IDC_GROUP_LABEL))
        w->EnableWindow(m_checkable != 0);
    if (CWnd* w = GetDlgItem(IDC_GROUP))
        w->EnableWindow(m_checkable != 0);
}

BOOL CNewMenuItemDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_name.IsEmpty() ? "New Menu Item" : "Edit Menu Item");
    EnableGroup();
    // The base call has already filled the edit with the raw tab, so the escaped name needs a
    // second transfer.
    if (m_name.Find('\t') >= 0) {
        m_name = TabToEscape(m_name);
        UpdateData(FALSE);
    }
    ProgramResources();
    return TRUE;
}

void CNewMenuItemDlg::OnCheckable()
{
    // EnableGroup reads m_checkable, which is stale until the controls are fetched.
    UpdateData(TRUE);
    EnableGroup();
}

void CNewMenuItemDlg::OnOK()
{
    m_accepted = 1;
    CDialog::OnOK();
}

void CNewMenuItemDlg::OnDestroy()
{
    UpdateData(TRUE);
    // Comes before the accepted test, so m_name holds a real tab again whichever way the dialog
    // ended.
    m_name = EscapeToTab(m_name);
    if (m_accepted && m_fields) {
        m_fields->name = m_name;
        m_fields->command = m_command;
        m_fields->id = m_id;
        m_fields->group = m_group;
        m_fields->checked = m_checked;
        m_fields->canCheck = m_checkable;
        m_fields->disabled = m_disabled;
    }
    CDialog::OnDestroy();
}
