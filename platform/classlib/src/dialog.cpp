// Dialogs and data exchange.
#include "cl_dialog.h"
#include "cl_app.h"
#include "cl_helpers.h"

#include <errno.h>
#include <stdlib.h>

// Signals that a data exchange was given up. UpdateData catches it and reports FALSE, so it needs
// no text of its own.
IMPLEMENT_DYNAMIC(CUserException, CException)
void AfxThrowUserException() { throw new CUserException(); }

// The dialog procedure: the dialog's messages reach the C++ object through
// its subclassing; this procedure only asks for the default focus.
INT_PTR CALLBACK ClDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() : m_lpszTemplateName(nullptr), m_nIDHelp(0), m_pParentWnd(nullptr), m_lpDialogTemplate(nullptr) {}

// Only a numeric template also serves as help ID: MAKEINTRESOURCEA(130) sets m_nIDHelp to 130,
// while a string name leaves it 0.
CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : CDialog()
{
    m_lpszTemplateName = lpszTemplateName;
    m_pParentWnd = pParentWnd;
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(MAKEINTRESOURCEA(nIDTemplate), pParentWnd) {}

CDialog::~CDialog()
{
    // Destroys the window only if the permanent map still names this object as its owner.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

// A template in memory wins over a named resource. Null means there is neither, or that the
// resource was not found; on success phInst receives the module to create the dialog with.
LPCDLGTEMPLATE CDialog::LoadTemplate(HINSTANCE* phInst) const
{
    *phInst = AfxGetResourceHandle();
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    if (!m_lpszTemplateName)
        return nullptr;
    HINSTANCE hInst = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    HRSRC hRes = FindResourceA(hInst, m_lpszTemplateName, RT_DIALOG);
    HGLOBAL hGlobal = hRes ? LoadResource(hInst, hRes) : nullptr;
    if (!hGlobal)
        return nullptr;
    *phInst = hInst;
    return static_cast<LPCDLGTEMPLATE>(LockResource(hGlobal));
}

// Shared by the modeless Create calls and DoModal. WM_INITDIALOG is sent while the window is being
// created, so HandleInitDialog and OnInitDialog have already run when the create call returns.
BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE tmpl, HWND hWndParent, HINSTANCE hInst)
{
    if (!tmpl || m_hWnd)
        return FALSE;
    // OLE control items are made by the control-container manager.
    ClOccPreCreateDialog(tmpl, m_pOccDialogInfo);
    PrepareCreate();
    HWND hWnd = CreateDialogIndirectParamA(hInst, tmpl, hWndParent, ClDlgProc, 0);
    ClEndCreate();
    // HandleInitDialog clears this pointer, so a value left here shows that the message never
    // reached the object.
    if (m_pOccDialogInfo) {
        // Not made through WM_INITDIALOG (the creation failed).
        ClOccCreateDialogControls(nullptr, m_pOccDialogInfo);
        m_pOccDialogInfo = nullptr;
    }
    if (!hWnd) {
        // Drops the handle of the failed window; otherwise the check at the top would refuse
        // another attempt.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    if (!m_hWnd) {
        // Not hooked (should not happen): attach now so the object works.
        SubclassWindow(hWnd);
    }
    return TRUE;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    // A null argument keeps the parent given to the constructor; only when that is missing too
    // does the main window stand in.
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    HINSTANCE hInst;
    LPCDLGTEMPLATE tmpl = LoadTemplate(&hInst);
    CWnd* pParent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    return CreateDlgIndirect(tmpl, pParent->GetSafeHwnd(), hInst);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDHelp = nIDTemplate;
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    CWnd* pParent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    return CreateDlgIndirect(lpDialogTemplate, pParent->GetSafeHwnd(), AfxGetResourceHandle());
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    // Nothing is created yet. DoModal reads the template later through LoadTemplate, so its memory
    // must stay valid until then.
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

HWND CDialog::PreModalOwner() const
{
    HWND h = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!h) {
        h = AfxGetMainWndHandle();
        // The dialog may itself be the main window, and a window cannot own itself.
        if (h == m_hWnd)
            h = nullptr;
    }
    // The owner of a dialog is a top-level window: its last active pop-up.
    while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    // Applies only when no parent was set, so a dialog opened over another pop-up is owned by that
    // pop-up rather than by the main window beneath it.
    if (h && !m_pParentWnd)
        h = ::GetLastActivePopup(h);
    return h;
}

// Runs a modal dialog as a modeless window plus a message loop of its own. The order matters:
// disable the owner, create, loop, hide, enable the owner, destroy.
int CDialog::DoModal()
{
    HINSTANCE hInst;
    LPCDLGTEMPLATE tmpl = LoadTemplate(&hInst);
    if (!tmpl)
        return -1;
    HWND hOwner = PreModalOwner();
    bool reenable = false;
    // An owner that is already disabled, perhaps by an outer modal dialog, is left alone and is
    // not enabled at the end either.
    if (hOwner && hOwner != ::GetDesktopWindow() && ::IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        reenable = true;
    }
    // Stays the result if creation fails or nothing ends the dialog with another value.
    m_nModalResult = -1;
    // Set before creation so that EndDialog called from OnInitDialog already counts as modal; the
    // flag is tested again below before the loop is entered.
    m_nFlags |= WF_CONTINUEMODAL;
    if (CreateDlgIndirect(tmpl, hOwner, hInst)) {
        if (m_nFlags & WF_CONTINUEMODAL) {
            DWORD flags = MLF_SHOWONIDLE;
            if (GetStyle() & DS_NOIDLEMSG)
                flags |= MLF_NOIDLEMSG;
            RunModalLoop(flags);
        }
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    // The owner is enabled again before the dialog goes, so it gets the activation.
    if (reenable)
        ::EnableWindow(hOwner, TRUE);
    if (hOwner && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hOwner);
    // Copied out before DestroyWindow, whose message handlers could still change the member.
    int result = m_nModalResult;
    if (m_hWnd)
        DestroyWindow();
    return result;
}

void CDialog::EndDialog(int nResult)
{
    // WF_CONTINUEMODAL covers the time before the loop starts. The window is not destroyed here:
    // DoModal does that once the loop has returned.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(nResult);
    else
        m_nModalResult = nResult;
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    if (m_pOccDialogInfo) {
        // Cleared before use so that CreateDlgIndirect does not handle the info a second time. The
        // OLE controls must exist before OnInitDialog, whose data exchange may look them up.
        AFX_OCC_DIALOG_INFO* info = m_pOccDialogInfo;
        m_pOccDialogInfo = nullptr;
        ClOccCreateDialogControls(this, info);
    }
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    // TRUE lets Windows focus the default control; an override that sets the focus itself returns
    // FALSE.
    return TRUE;
}

void CDialog::OnOK()
{
    // When validation fails the dialog stays open, with the message shown and the focus set by the
    // exchange code.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

// Skips UpdateData, so edits in the controls are not copied to the members.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// With lParam 0, wParam is a direction: 0 for the next control, 1 for the previous. GotoDlgCtrl
// passes lParam 1, which makes wParam a window handle.
void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->GetSafeHwnd(), 1); }
void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
// The ID is in the low word; the high word holds DC_HASDEFID when there is a default button.
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Only keyboard messages are of interest; others go on to normal dispatch.
    if (!m_hWnd || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    // Escape in a multi-line edit still cancels the dialog.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_CANCEL) &&
        (::GetWindowLongA(pMsg->hwnd, GWL_STYLE) & ES_MULTILINE)) {
        char cls[16];
        ::GetClassNameA(pMsg->hwnd, cls, sizeof cls);
        // The ES_MULTILINE bit means something else in other window classes, so the class name has
        // to confirm an edit control.
        if (lstrcmpiA(cls, "Edit") == 0) {
            HWND hCancel = ::GetDlgItem(m_hWnd, IDCANCEL);
            // A disabled Cancel button blocks this shortcut, but a dialog without one still gets
            // IDCANCEL.
            if (!hCancel || ::IsWindowEnabled(hCancel)) {
                SendMessage(WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }
        }
    }
    // IsDialogMessageA translates and dispatches what it handles, so after TRUE the caller must
    // not dispatch the message again.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The dialog's own handlers come first. Only IDs from 0x8000 to 0xEFFF travel further, so IDOK
    // (1) never reaches the owner.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Commands (not control notices) go on to the owner and the application.
    if ((nCode != (int)CN_COMMAND && nCode != (int)CN_UPDATE_COMMAND_UI) || nID < 0x8000 || nID >= 0xF000)
        return FALSE;
    HWND hOwner = ::GetParent(m_hWnd);
    // Only an owner with a permanent C++ object can have handlers, so no temporary wrapper is
    // made.
    if (CWnd* pOwner = FromHandlePermanent(hOwner))
        if (pOwner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    // (The main window has asked the application already.)
    if (this != AfxGetMainWnd())
        if (CWinThread* pThread = AfxGetThread())
            if (pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
                return TRUE;
    return FALSE;
}

// ---- data exchange ----

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    // Runs DoDataExchange in one direction: TRUE reads the controls into the members, FALSE fills
    // the controls. Members exchanged before a failure keep their new values.
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(nullptr),
      m_bEditLastControl(FALSE)
{
}

// Remembers the control for Fail and DDV_MaxChars, which is why a DDV call must directly follow
// the DDX call for its control.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!h)
        AfxThrowNotSupportedException();
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return h;
}

// Never returns: both paths throw. DDX code relies on this to skip the assignment after bad input.
void CDataExchange::Fail()
{
    if (!m_bSaveAndValidate) {
        AfxThrowUserException();
    }
    if (m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        // Selects the whole text, so that typing replaces the rejected entry.
        if (m_bEditLastControl)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    AfxThrowUserException();
}

static CString ControlText(HWND h)
{
    CString s;
    // The length leaves out the terminator, hence n + 1 below. It may also be larger than the real
    // text, so ReleaseBuffer measures the string again.
    int n = ::GetWindowTextLengthA(h);
    ::GetWindowTextA(h, s.GetBuffer(n), n + 1);
    s.ReleaseBuffer();
    return s;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(h);
    else
        ::SetWindowTextA(h, value);
}

// Parses a whole number (surrounding blanks allowed); false when it is not one
// or does not fit between lo and hi.
static bool ParseInteger(const CString& text, long long lo, long long hi, bool isUnsigned, long long& out)
{
    CString t(text);
    t.Trim();
    // strtoll accepts a minus sign, so unsigned fields turn it down here; even "-0" fails.
    if (t.IsEmpty() || (isUnsigned && t[0] == '-'))
        return false;
    // strtoll sets errno only on error, so an old ERANGE would reject a good number.
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(t, &end, 10);
    // Parsing must reach the terminator: "12a" stops at 'a' and fails. For an int, 3000000000 fits
    // in long long but exceeds hi, 2147483647, and fails too.
    if (errno == ERANGE || !end || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Common body of the integer DDX_Text overloads. fmt must match T, and lo and hi must lie within
// its range so that the cast loses nothing.
template <typename T> static void TextNumber(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi,
                                             bool isUnsigned, const char* fmt)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseInteger(ControlText(h), lo, hi, isUnsigned, v)) {
            AfxMessageBox(isUnsigned ? "Please enter a positive integer." : "Please enter an integer.",
                          MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = (T)v;
    } else {
        CString s;
        s.Format(fmt, value);
        ::SetWindowTextA(h, s);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextNumber(pDX, nIDC, value, INT_MIN, INT_MAX, false, "%d"); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextNumber(pDX, nIDC, value, 0, UINT_MAX, true, "%u"); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { TextNumber(pDX, nIDC, value, LONG_MIN, LONG_MAX, false, "%ld"); }
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) { TextNumber(pDX, nIDC, value, 0, ULONG_MAX, true, "%lu"); }

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString t = ControlText(h);
        t.Trim();
        char* end = nullptr;
        double v = strtod(t, &end);
        // The empty test is needed because strtod returns 0 for an empty string and leaves end on
        // the terminator, which would pass as a number.
        if (t.IsEmpty() || !end || *end != '\0') {
            AfxMessageBox("Please enter a number.", MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = v;
    } else {
        CString s;
        // Fifteen significant digits hide binary rounding, so 0.1 is shown as 0.1; digits beyond
        // that are lost when the text is read back.
        s.Format("%.15g", value);
        ::SetWindowTextA(h, s);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // The states are 0 unchecked, 1 checked and 2 indeterminate; when filling the control, any
    // other value, such as 7, is written as 0.
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessageA(h, BM_GETCHECK, 0, 0);
    else
        ::SendMessageA(h, BM_SETCHECK, (WPARAM)(value < 0 || value > 2 ? 0 : value), 0);
}

// Maps a radio group to a zero-based index; nIDC must be its first button.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // Stays -1 if no button is checked; writing -1 back unchecks them all.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    // The group runs from this button to the next WS_GROUP control.
    do {
        // Other controls within the group take no index: radio, label, radio gives 0 and 1.
        if (::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    value = index;
            } else {
                ::SendMessageA(h, BM_SETCHECK, index == value, 0);
            }
            ++index;
        }
        h = ::GetWindow(h, GW_HWNDNEXT);
    } while (h && !(::GetWindowLongA(h, GWL_STYLE) & WS_GROUP));
}

// Index -1 stands for no selection both ways: CB_GETCURSEL returns it, and CB_SETCURSEL clears the
// selection with it.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessageA(h, CB_GETCURSEL, 0, 0);
    else
        ::SendMessageA(h, CB_SETCURSEL, (WPARAM)index, 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // CB_SELECTSTRING matches the start of an item, ignoring case, so "ab" can select "Abc".
    // Without a match the text goes into the edit part, if the box has one.
    if (pDX->m_bSaveAndValidate) {
        value = ControlText(h);
    } else if (::SendMessageA(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(const char*)value) == CB_ERR) {
        ::SetWindowTextA(h, value);
    }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessageA(h, LB_GETCURSEL, 0, 0);
    else
        ::SendMessageA(h, LB_SETCURSEL, (WPARAM)index, 0);
}

// Binds once: later UpdateData calls find m_hWnd set and return. OLE controls are tried first, and
// an ordinary control is subclassed.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd)
        return;
    if (ClOccBindControl(pDX->m_pDlgWnd, nIDC, rControl))
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h))
        AfxThrowNotSupportedException();
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    // When saving, checks the length; when filling, limits what can be typed, provided the last
    // control prepared was an edit.
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString msg;
            msg.Format("Enter no more than %d characters.", nChars);
            AfxMessageBox(msg, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
    } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
        ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
    }
}

// Both bounds are allowed values. Nothing is checked while filling, so an initial value out of
// range is shown and is reported only on saving.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
        CString msg;
        msg.Format("Enter an integer between %d and %d.", minVal, maxVal);
        AfxMessageBox(msg, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}
