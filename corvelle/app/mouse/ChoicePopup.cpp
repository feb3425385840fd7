// The completion pop-up and the core's call-backs that show it and write the
// pick into the input line.
#include "app/mouse/ChoicePopup.h"

#include "app/WclientDlg.h"
#include "app/mouse/MouseText.h"
#include "app/mouse/mouse_res.h"
#include "app/panels/ClientInfoCtrl.h"
#include "app/skin/ControlFactory.h"
#include "controls/text/IInputCtrl.h"

BEGIN_MESSAGE_MAP(CChoicePopupDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_CHOICE_LIST, OnSelChange)
    ON_LBN_DBLCLK(IDC_CHOICE_LIST, OnDblClk)
    ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CChoicePopupDlg::CChoicePopupDlg(CWnd* owner) : CDialog(IDD_CHOICE_POPUP, owner), m_owner(owner) {}

// Must be called before CreatePopup, since the list box is filled from this copy once, in
// OnInitDialog. A null entry is kept as an empty string so that row numbers still match the
// caller's array; a null array gives an empty list.
void CChoicePopupDlg::SetChoices(const char** choices, int count)
{
    m_choices.RemoveAll();
    for (int i = 0; choices && i < count; ++i)
        m_choices.Add(choices[i] ? choices[i] : "");
}

// Creates the dialog modeless and returns at once; the outcome arrives later through the choice
// call-back.
BOOL CChoicePopupDlg::CreatePopup() { return Create(IDD_CHOICE_POPUP, m_owner); }

BOOL CChoicePopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list object must be attached to its control before strings can be added through it.
    m_list.SubclassDlgItem(IDC_CHOICE_LIST, this);
    for (int i = 0; i < m_choices.GetSize(); ++i)
        m_list.AddString(m_choices[i]);
    m_list.SetBkColor(RGB(255, 255, 221));
    // Selecting from code sends no LBN_SELCHANGE, so the selection call-back first runs when the
    // user moves the selection.
    m_list.SetCurSel(0);
    if (m_owner && m_owner->GetSafeHwnd()) {
        CRect owner, mine;
        m_owner->GetWindowRect(&owner);
        GetWindowRect(&mine);
        // Puts the bottom edge on the owner's top edge: an owner at 600 and a height of 150 give a
        // top of 450.
        SetWindowPos(nullptr, owner.left, owner.top - mine.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    ShowWindow(SW_SHOW);
    return TRUE;
}

// An empty result means no selection or an empty row; the double click and Return handlers treat
// both as a cancel.
CString CChoicePopupDlg::Selected()
{
    CString text;
    int n = m_list.GetSafeHwnd() ? m_list.GetCurSel() : LB_ERR;
    if (n != LB_ERR)
        m_list.GetText(n, text);
    return text;
}

// Picks and cancels alike leave through here, with null for a cancel. ChoiceCallback only posts
// the closing message, so this object is still valid when the call returns.
void CChoicePopupDlg::Choose(const char* text)
{
    if (m_choice)
        m_choice(this, text);
}

void CChoicePopupDlg::OnSelChange()
{
    CString text = Selected();
    if (m_selChange)
        m_selChange(m_owner, text);
}

void CChoicePopupDlg::OnDblClk()
{
    CString text = Selected();
    Choose(text.IsEmpty() ? nullptr : static_cast<const char*>(text));
}

// The base version is not called: the window stays until the main dialog handles the posted
// message and deletes it.
void CChoicePopupDlg::OnCancel() { Choose(nullptr); }

void CChoicePopupDlg::OnActivateChange(UINT state, CWnd*, BOOL)
{
    // Destroying the window also deactivates it, which is why the main dialog clears the choice
    // call-back before DestroyWindow.
    if (state == WA_INACTIVE)
        Choose(nullptr);
}

BOOL CChoicePopupDlg::PreTranslateMessage(MSG* msg)
{
    // Messages for windows outside the pop-up are left to the normal handling.
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_BACK: Choose(nullptr); return TRUE;
        case VK_SPACE: return TRUE;
        case VK_RETURN: {
            CString text = Selected();
            Choose(text.IsEmpty() ? nullptr : static_cast<const char*>(text));
            // Return goes on to the base class; the empty OnOK keeps that from closing the dialog
            // a second way.
            break;
        }
        default: break;
        }
    } else if (msg->message == WM_CHAR && msg->wParam != '\r' && msg->wParam != 27 && msg->wParam != '\b' &&
               msg->wParam != ' ') {
        // Typing goes on in the input line and closes the list.
        if (m_owner && m_owner->GetSafeHwnd()) {
            // Posted before Choose runs, so the character is queued ahead of the message that
            // closes the pop-up.
            m_owner->PostMessage(WM_CHAR, msg->wParam, msg->lParam);
            Choose(nullptr);
            EndDialog(IDCANCEL);
        }
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---- the main dialog's side ----

namespace {

// Gives null when there is no input window, no entry for it, the control is gone, or it is of
// another type.
CIInputCtrl* FocusedInput(CWclientDlg* dlg)
{
    CWnd* w = dlg->GetInputWindow();
    ElemEntry* e = w ? dlg->FindElementByWnd(w, CTRL_TYPE_INPUT) : nullptr;
    return e && ElemRegistry::IsAlive(e->control) ? dynamic_cast<CIInputCtrl*>(e->control) : nullptr;
}

CString CommandPrefix(CIInputCtrl* input)
{
    CString command;
    if (input)
        input->GetCommand(command);
    // A command that starts with '!' counts as no prefix.
    if (!command.IsEmpty() && command[0] == '!')
        command.Empty();
    return command;
}

} // namespace

CWnd* CWclientDlg::GetChoicePopup() const { return m_mouse.popup; }

void CWclientDlg::ShowChoices_CIO(const char** choices, int count)
{
    // 1.
    CIInputCtrl* input = FocusedInput(this);
    if (!input || !input->GetWnd())
        return;
    // 2.
    CString text;
    input->GetWnd()->GetWindowText(text);
    std::string line = std::string(CommandPrefix(input)) + std::string(text);
    // 3, 4.
    size_t start = mousetext::LastWordStart(line);
    // No last word start means the whole line is the verb, marked by tag 1. With a start of 4,
    // "get la" gives the prefix "get " and tag 0.
    int tag = start == std::string::npos ? 1 : 0;
    std::string prefix = tag ? line : line.substr(0, start);
    // 5.
    if (m_mouse.popup) {
        // Its losing activation must not close the list that replaces it.
        m_mouse.popup->SetChoiceCallback(nullptr);
        m_mouse.popup->DestroyWindow();
        delete m_mouse.popup;
        m_mouse.popup = nullptr;
    }
    // Read after the old pop-up is destroyed, so the saved focus is not one of its windows. A
    // handle is kept so that OnClosePopup can test whether it still exists.
    CWnd* focus = CWnd::GetFocus();
    m_mouse.focusBack = focus ? focus->GetSafeHwnd() : nullptr;
    // 6.
    CChoicePopupDlg* popup = new CChoicePopupDlg(input->GetWnd());
    // Stored before the window is made, so that an empty list can be closed by the same message;
    // OnClosePopup then deletes an object that has no window.
    m_mouse.popup = popup;
    // A verb shows its help in the status line, an argument itself.
    popup->SetSelChangeCallback(tag ? VerbStatusCallback : StatusTextCallback);
    popup->SetChoiceCallback(ChoiceCallback);
    popup->SetText(prefix.c_str(), tag);
    popup->SetChoices(choices, static_cast<unsigned short>(count));
    if (popup->GetChoiceCount() == 0) {
        ChoiceCallback(popup, nullptr);
        return;
    }
    // 7.
    popup->CreatePopup();
}

// Writes a pick into the input line and then, for pick and cancel alike, posts the closing
// message. Posting matters because the pop-up is still running its own handler here and must not
// be deleted under it.
int ChoiceCallback(CChoicePopupDlg* popup, const char* text)
{
    // 1.
    if (!popup || !g_clientDlg)
        return 0;
    CWclientDlg* dlg = g_clientDlg;
    // 2.
    if (text) {
        CWnd* owner = popup->GetOwner();
        // Looked up again because the input control may have gone since the list opened.
        ElemEntry* e = owner ? dlg->FindElementByWnd(owner, CTRL_TYPE_INPUT) : nullptr;
        CIInputCtrl* input = e && ElemRegistry::IsAlive(e->control) ? dynamic_cast<CIInputCtrl*>(e->control)
                                                                       : nullptr;
        if (input && input->GetWnd()) {
            CString prefix = CommandPrefix(input);
            const char* result = popup->GetTag() ? dlg->GenVerbText(text) : dlg->GenAddArgText(popup->GetText(), text);
            std::string line = result ? result : "";
            // The command prefix is not part of the edit window's text, so its length is cut from
            // the front: prefix "say " and line "say hello" leave "hello". The minimum guards a
            // line shorter than the prefix.
            line.erase(0, std::min(line.size(), static_cast<size_t>(prefix.GetLength())));
            CWnd* edit = input->GetWnd();
            edit->SetWindowText(line.c_str());
            int end = static_cast<int>(line.size());
            // Equal start and end place the caret behind the last character without selecting
            // text.
            edit->SendMessage(EM_SETSEL, end, end);
            edit->SendMessage(EM_SCROLLCARET, 0, 0);
        }
    }
    // 3.
    dlg->PostMessage(WM_CLIENT_CLOSEPOPUP, 0, 0);
    return 1;
}

LRESULT CWclientDlg::OnClosePopup(WPARAM, LPARAM)
{
    // One pop-up may post this message several times, for example by a pick followed by a loss of
    // activation. Later arrivals find no pop-up and only set the focus.
    if (m_mouse.focusBack && ::IsWindow(m_mouse.focusBack))
        ::SetFocus(m_mouse.focusBack);
    if (m_mouse.popup) {
        CChoicePopupDlg* popup = m_mouse.popup;
        // Cleared first, so that code running during DestroyWindow no longer finds the pop-up.
        m_mouse.popup = nullptr;
        popup->SetChoiceCallback(nullptr);
        if (popup->GetSafeHwnd())
            popup->DestroyWindow();
        delete popup;
    }
    return 0;
}
