/*
 * Asks for one line of text in a modal dialog; the title and help must be set before Run, and the
 * text is read only on OK.
 */
#include "app/dialogs/CommandDlg.h"

#include "app/resource.h"

CCommandDlg::CCommandDlg(CWnd* parent) : CDialog(IDD_COMMAND, parent) {}

BOOL CCommandDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_title.IsEmpty())
        SetWindowText(m_title);
    SetDlgItemText(IDC_COMMAND_HELP, m_help);
    if (CWnd* edit = GetDlgItem(IDC_COMMAND_TEXT)) {
        edit->SetFocus();
        // FALSE tells Windows to leave the focus where it was just set.
        return FALSE;
    }
    return TRUE;
}

void CCommandDlg::OnOK()
{
    GetDlgItemText(IDC_COMMAND_TEXT, m_text);
    CDialog::OnOK();
}

int CCommandDlg::Run() { return DoModal() == IDOK ? 1 : 0; }
