/*
 * Edits one macro element in a modal dialog, with a second modal dialog that captures a key press.
 * The constructor splits the element's stored name into a bare key and separate check-box values.
 * DoDataExchange moves these between members and controls, and OnOK joins them again into
 * m_macroElem, which the caller reads afterwards. The button handlers pull the controls into the
 * members before changing anything, then push the result back. Release and repeat exclude each
 * other throughout, and release wins.
 */
#include "dialogs/macro/MacroDlgs.h"

#include <string>

#include "controls/base/ModuleRes.h"
#include "controls/macro/IMacroInfo.h"
#include "controls/macro/MacroText.h"

namespace {
const int kKeyEdit = 1009, kFindKey = 1086, kCommandEdit = 1123, kAlt = 1004, kCtrl = 1006, kShift = 1005,
          kRepeat = 1150, kUp = 1068, kIdEdit = 1010;
}

// ---------------------------------------------------------------------------
// CFindKeyDlg

CFindKeyDlg::CFindKeyDlg(CWnd* parent) : CDialog(151, parent), m_flags(0) {}

CFindKeyDlg::~CFindKeyDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

int CFindKeyDlg::DoModal()
{
    PaneloftResources resources;
    return CDialog::DoModal();
}

BOOL CFindKeyDlg::OnInitDialog()
{
    PaneloftResources resources;
    return CDialog::OnInitDialog();
}

void CFindKeyDlg::GetKey(CString& name, int& flags)
{
    name = m_key;
    flags = m_flags;
}

BOOL CFindKeyDlg::PreTranslateMessage(MSG* msg)
{
    // Messages other than key-downs, and key-downs for windows outside this dialog, take the
    // normal route.
    if ((msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !m_hWnd ||
        (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return CDialog::PreTranslateMessage(msg);
    const unsigned char code = static_cast<unsigned char>(msg->wParam & 0xFF);
    CString name;
    IMacroInfo::LookupName(code, name);
    // A key without a name leaves the dialog open and the earlier result untouched.
    if (!name.IsEmpty()) {
        m_key = name;
        int flags = 0;
        IMacroInfo::LookupFlags(code, flags, 0);
        m_flags = flags & MACRO_MODIFIERS;
        // RunFindKey compares with this 1; the empty OnOK and OnCancel give no other way out.
        EndDialog(1);
    }
    return TRUE;   // a modifier alone, Escape, Return and Alt+F4 are keys here
}

// ---------------------------------------------------------------------------
// CNewMacroDlg

BEGIN_MESSAGE_MAP(CNewMacroDlg, CDialog)
    ON_BN_CLICKED(1086, OnFindKey)
    ON_BN_CLICKED(1068, OnUp)
    ON_BN_CLICKED(1150, OnRepeat)
END_MESSAGE_MAP()

CNewMacroDlg::CNewMacroDlg(IMacroElem* elem, CWnd* parent)
    : CDialog(196, parent), m_shift(0), m_ctrl(0), m_alt(0), m_up(0), m_repeat(0)
{
    // 1.
    if (elem) {
        m_macroElem.id = elem->id.Get();
        m_macroElem.name = elem->name.Get();
        m_macroElem.command = elem->command.Get();
        // No control shows isDisabled, so it is carried over here to survive an edit.
        m_macroElem.isDisabled = elem->isDisabled;
    }
    // 2.
    int flags = 0;
    IMacroInfo::UnformatName(m_macroElem.name.Get(), m_key, flags);
    // 3.
    m_command = EscapeCommand(CString(m_macroElem.command.Get()));
    m_id = m_macroElem.id.Get();
    // 4.
    m_alt = (flags & MACRO_ALT) ? 1 : 0;
    m_ctrl = (flags & MACRO_CTRL) ? 1 : 0;
    m_shift = (flags & MACRO_SHIFT) ? 1 : 0;
    m_up = (flags & MACRO_UP) ? 1 : 0;
    // Release wins over repeat: a name carrying both flags loads as m_up 1 and m_repeat 0.
    m_repeat = (flags & MACRO_REP) && !m_up ? 1 : 0;
}

CNewMacroDlg::~CNewMacroDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

int CNewMacroDlg::DoModal()
{
    PaneloftResources resources;
    return CDialog::DoModal();
}

void CNewMacroDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kCommandEdit, m_command);
    DDX_Text(dx, kKeyEdit, m_key);
    DDX_Check(dx, kShift, m_shift);
    DDX_Check(dx, kCtrl, m_ctrl);
    DDX_Check(dx, kAlt, m_alt);
    DDX_Check(dx, kUp, m_up);
    DDX_Check(dx, kRepeat, m_repeat);
    DDX_Text(dx, kIdEdit, m_id);
}

BOOL CNewMacroDlg::OnInitDialog()
{
    {
        PaneloftResources resources;
        CDialog::OnInitDialog();
    }
    if (CWnd* repeat = GetDlgItem(kRepeat))
        repeat->EnableWindow(m_up == 0);
    // The caption depends on the key, not on elem: an element without a key is also titled "New
    // Macro".
    SetWindowText(m_key.IsEmpty() ? "New Macro" : "Edit Macro");
    return TRUE;
}

// Returns 0 without touching name or flags when no key was captured.
int CNewMacroDlg::RunFindKey(CString& name, int& flags)
{
    CFindKeyDlg find(this);
    if (find.DoModal() != 1)
        return 0;
    find.GetKey(name, flags);
    return 1;
}

void CNewMacroDlg::OnFindKey()
{
    CString name;
    int flags = 0;
    if (!RunFindKey(name, flags))
        return;
    // Fetches what the user has typed so far; otherwise UpdateData(FALSE) below would put the old
    // command and id back into the edits.
    UpdateData(TRUE);
    m_key = name;
    // The captured modifiers replace the ticked ones: with Shift ticked, flags of 2 leave only
    // Ctrl set. Release and repeat are kept.
    m_alt = (flags & MACRO_ALT) ? 1 : 0;
    m_ctrl = (flags & MACRO_CTRL) ? 1 : 0;
    m_shift = (flags & MACRO_SHIFT) ? 1 : 0;
    UpdateData(FALSE);
}

void CNewMacroDlg::OnUp()
{
    UpdateData(TRUE);
    if (m_up) {
        m_repeat = 0;
        UpdateData(FALSE);
    }
    if (CWnd* repeat = GetDlgItem(kRepeat))
        repeat->EnableWindow(m_up == 0);
}

// Clears repeat again if it gets ticked while release is set.
void CNewMacroDlg::OnRepeat()
{
    UpdateData(TRUE);
    if (m_up) {
        m_repeat = 0;
        UpdateData(FALSE);
    }
}

void CNewMacroDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    int flags = 0;
    if (m_alt)
        flags |= MACRO_ALT;
    if (m_ctrl)
        flags |= MACRO_CTRL;
    if (m_shift)
        flags |= MACRO_SHIFT;
    if (m_up)
        flags |= MACRO_UP;
    if (m_repeat)
        flags |= MACRO_REP;
    CString name;
    // Reverses the UnformatName call in the constructor, so key and flags become one name again.
    IMacroInfo::FormatName(m_key, flags, name);
    m_macroElem.name = static_cast<const char*>(name);
    // The edit holds the escaped form, so it is unescaped before storing. The temporary string
    // lives until the assignment is complete.
    m_macroElem.command = static_cast<const char*>(UnescapeCommand(m_command));
    m_macroElem.id = static_cast<const char*>(m_id);
    EndDialog(IDOK);
}

CString CNewMacroDlg::EscapeCommand(CString command)
{
    return CString(macrotext::EscapeCommand(std::string(static_cast<const char*>(command))).c_str());
}

CString CNewMacroDlg::UnescapeCommand(CString text)
{
    return CString(macrotext::UnescapeCommand(std::string(static_cast<const char*>(text))).c_str());
}
