/*
 * Typing passes through three messages: the key-down decides whether to complete, the edit update
 * picks an entry and turns drawing off, and a short timer selects that entry again and turns
 * drawing back on.
 */
#include "widgets/lists/VComboBox.h"

BEGIN_MESSAGE_MAP(CVComboBox, CComboBox)
    ON_CONTROL_REFLECT(CBN_EDITUPDATE, OnEditUpdate)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CVComboBox::CVComboBox() : m_autoComplete(1), m_pending(-1) {}
CVComboBox::~CVComboBox() {}

BOOL CVComboBox::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN)
        m_autoComplete = (pMsg->wParam == VK_DELETE || pMsg->wParam == VK_BACK) ? 0 : 1;
    return CComboBox::PreTranslateMessage(pMsg);
}

void CVComboBox::OnEditUpdate()
{
    if (!m_autoComplete)
        return;
    SetRedraw(FALSE);
    CString text;
    GetWindowText(text);
    // The longest leading part of the text that an entry begins with.
    int index = CB_ERR;
    // With the entry "apple", typing "apx" finds nothing, then "ap" matches: the field shows
    // "apple" with "ple" highlighted.
    while (!text.IsEmpty()) {
        index = SelectString(-1, text);
        if (index != CB_ERR)
            break;
        text = text.Left(text.GetLength() - 1);
    }
    m_pending = index == CB_ERR ? -1 : index;
    SetEditSel(text.GetLength(), -1);
    SetTimer(1, 1, nullptr);
}

void CVComboBox::OnTimer(UINT_PTR id)
{
    if (id != 1) {
        CComboBox::Default();
        return;
    }
    if (m_pending != -1) {
        // SetCurSel replaces the edit text and its highlight, so the highlight is read first.
        DWORD sel = GetEditSel();
        SetCurSel(m_pending);
        m_pending = -1;
        SetEditSel((short)LOWORD(sel), (short)HIWORD(sel));
    }
    SetRedraw(TRUE);
    Invalidate(TRUE);
    KillTimer(1);
}
