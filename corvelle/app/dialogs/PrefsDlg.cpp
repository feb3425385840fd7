/*
 * Shows stored on/off options as check boxes and applies the changes after OK. The constructor
 * loads each option into both m_start and m_chosen, OnOK reads the boxes into m_chosen, and
 * RunAndApply sends on the differences.
 */
#include "app/dialogs/PrefsDlg.h"

#include "app/WclientDlg.h"
#include "app/resource.h"

#include "mirelith/config.h"

#include <cstring>

namespace {
// The row number also indexes m_start and m_chosen. Those arrays, the loops and Options all use 3,
// so a new row means changing each of them.
const CPrefsDlg::Option kOptions[] = {
    {IDC_PREFS_GUEST, "guest-login"},
    {IDC_PREFS_SOUND, "sound"},
    {IDC_PREFS_HWMODE, "graphics-hwmode"},
};
}

const CPrefsDlg::Option* CPrefsDlg::Options(int* count)
{
    if (count)
        *count = 3;
    return kOptions;
}

CPrefsDlg::CPrefsDlg(CWnd* parent) : CDialog(IDD_PREFS, parent)
{
    for (int i = 0; i < 3; ++i) {
        const char* v = GetConfig(kOptions[i].key, "on", 1);
        // Only the exact text "on" checks the box; any other value or null leaves it clear.
        m_start[i] = m_chosen[i] = v && std::strcmp(v, "on") == 0;
    }
}

BOOL CPrefsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < 3; ++i)
        CheckDlgButton(kOptions[i].box, m_start[i] ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CPrefsDlg::OnOK()
{
    for (int i = 0; i < 3; ++i)
        m_chosen[i] = IsDlgButtonChecked(kOptions[i].box) == BST_CHECKED;
    CDialog::OnOK();
}

int CPrefsDlg::RunAndApply()
{
    int result = (int)DoModal();
    if (result != IDOK)
        return result;
    for (int i = 0; i < 3; ++i)
        if (m_chosen[i] != m_start[i] && g_clientDlg) {
            g_clientDlg->UserDoConfig(kOptions[i].key, m_chosen[i] ? "on" : "off");
            // The maps switch their rendering at once.
            if (std::strcmp(kOptions[i].key, "graphics-hwmode") == 0)
                g_clientDlg->SetOption_CIO(0, m_chosen[i] ? "on" : "off");
        }
    return result;
}
