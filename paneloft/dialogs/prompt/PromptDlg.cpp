/*
 * Implements the shared life of the prompts and what the text, message, number and list prompts
 * add to it. Titles, texts and options are stored first; opening the window then fills the
 * controls, fits the layout to the help text and places the window. OK reads the controls back,
 * asks the virtual AcceptAnswer, and ends in CloseDialog, while None and Cancel go to CloseDialog
 * directly. CloseDialog reports through the call-back, which may delete the dialog, so it has to
 * stay the last step on each of these paths. The list prompt can answer without opening a window
 * at all.
 */
#include "dialogs/prompt/PromptDlg.h"

#include <cstdlib>

#include "controls/base/ModuleRes.h"
#include "dialogs/prompt/PromptRules.h"

// ---- the shared shape ----

BEGIN_MESSAGE_MAP(CVPromptDlg, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CVPromptDlg::CVPromptDlg(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_parent(parent), m_data(nullptr), m_callback(nullptr), m_offerNone(0),
      m_allowCancel(1), m_noneChosen(0), m_pos(nullptr), m_templateId(templateId)
{
}

CVPromptDlg::~CVPromptDlg()
{
    // If the window still exists, it is destroyed while this class's message map is in force, so
    // OnDestroy can still write to m_pos. The overrides of derived classes no longer apply at this
    // point.
    if (m_hWnd)
        DestroyWindow();
}

void CVPromptDlg::SetTitle(const char* title) { m_title = title ? title : ""; }
void CVPromptDlg::SetHelp(const char* help) { m_help = help ? help : ""; }
void CVPromptDlg::SetText(const char* text) { m_text = text ? text : ""; }

void CVPromptDlg::SetData(const char* text)
{
    m_dataText = text ? text : "";
    // Points into m_dataText, so a later call with a text makes the old pointer stale.
    m_data = (void*)(const char*)m_dataText;
}

void CVPromptDlg::DoModeless(PromptResultCallback callback)
{
    m_callback = callback;
    {
        PaneloftResources resources;
        Create(m_templateId, m_parent);
    }
    // If the window could not be created, the call-back is not called.
    if (!m_hWnd)
        return;
    ShowWindow(SW_SHOW);
    if (FocusOnModeless())
        SetFocus();
}

int CVPromptDlg::DoModal(PromptResultCallback callback)
{
    m_callback = callback;
    PaneloftResources resources;
    return CDialog::DoModal();
}

void CVPromptDlg::CloseDialog(int result)
{
    // Read before EndDialog, which changes these flags. The value tells whether a modal loop is
    // running.
    const int modal = (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) != 0;
    EndDialog(result);
    // A modeless window is only hidden; it goes away when the owner deletes the dialog.
    if (!modal && m_hWnd)
        ShowWindow(SW_HIDE);
    // GetText is virtual, so each kind of prompt supplies its own answer here.
    if (m_callback)
        m_callback(this, result, GetText(), GetData());
}

const char* CVPromptDlg::GetText() { return m_noneChosen ? nullptr : (const char*)m_text; }

void CVPromptDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, HELP_ID, m_help);
}

// The controls are read first because AcceptAnswer judges the members, not the controls. A 0 from
// it keeps the dialog open for another try.
void CVPromptDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (AcceptAnswer())
        CloseDialog(1);
}

void CVPromptDlg::OnCancel()
{
    if (m_allowCancel)
        CloseDialog(2);
}

BOOL CVPromptDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // None skips UpdateData and AcceptAnswer, so an empty or out-of-range input does not stand in
    // its way. The click counts as handled even if None is not offered.
    if (LOWORD(wParam) == NONE_ID && HIWORD(wParam) == BN_CLICKED) {
        if (m_offerNone) {
            m_noneChosen = 1;
            CloseDialog(1);
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// A prompt with other controls below its help must override this, or they stay put when the help
// changes height. Ids without a control are skipped by LayoutHelp.
void CVPromptDlg::GetMovingControls(std::vector<int>& ids) const { ids = {IDOK, IDCANCEL, NONE_ID, INPUT_ID}; }

BOOL CVPromptDlg::OnInitDialog()
{
    PaneloftResources resources;
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    // The order matters: the help's change of height resizes the window, the body may react to it,
    // the buttons are spread over the resulting width, and the window is centred last, when its
    // size is final.
    const int delta = LayoutHelp();
    OnLayoutBody(delta);
    LayoutButtons();
    PlaceWindow();
    return TRUE;
}

// Fits the static to its text and passes the difference on to the controls and the window. With a
// static 40 high and a text measured at 22, the new height is 26 and delta is -14, so everything
// below moves up by 14 and the window loses 14. An empty help gives -40.
int CVPromptDlg::LayoutHelp()
{
    CWnd* help = GetDlgItem(HELP_ID);
    if (!help)
        return 0;
    CRect hr;
    help->GetWindowRect(&hr);
    ScreenToClient(&hr);
    int height = 0;
    if (!m_help.IsEmpty()) {
        CClientDC dc(help);
        // The text has to be measured in the static's own font, or the lines would break
        // differently from what is shown.
        CFont* font = help->GetFont();
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        CRect measure(0, 0, hr.Width(), 0);
        // With DT_CALCRECT nothing is drawn; the width stays fixed and only the rectangle's height
        // grows with the wrapped lines.
        dc.DrawText(m_help, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        height = measure.Height() + 4;
        if (old)
            dc.SelectObject(old);
    }
    const int delta = height - hr.Height();
    help->SetWindowPos(nullptr, 0, 0, hr.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (delta == 0)
        return 0;
    std::vector<int> ids;
    GetMovingControls(ids);
    for (int id : ids) {
        CWnd* c = GetDlgItem(id);
        if (!c)
            continue;
        CRect r;
        c->GetWindowRect(&r);
        ScreenToClient(&r);
        c->SetWindowPos(nullptr, r.left, r.top + delta, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect wr;
    GetWindowRect(&wr);
    SetWindowPos(nullptr, 0, 0, wr.Width(), wr.Height() + delta, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return delta;
}

void CVPromptDlg::LayoutButtons()
{
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    CWnd* none = GetDlgItem(NONE_ID);
    // The relabelled button still acts as None: result 1 with a null text.
    if (m_offerNone && !m_allowCancel && none)
        none->SetWindowText("Cancel");
    if (!m_allowCancel) {
        ModifyStyle(WS_SYSMENU, 0, SWP_FRAMECHANGED);
        if (cancel)
            cancel->ShowWindow(SW_HIDE);
    }
    if (!m_offerNone && none)
        none->ShowWindow(SW_HIDE);
    if (!ok)
        return;
    const int n = 1 + (m_allowCancel ? 1 : 0) + (m_offerNone ? 1 : 0);
    // Three buttons keep their places from the template.
    if (n >= 3)
        return;
    CRect wr, br;
    GetWindowRect(&wr);
    ok->GetWindowRect(&br);
    ScreenToClient(&br);
    const int w = br.Width();
    // Spreads the buttons with equal gaps, taking the second to be as wide as OK. For a window of
    // 300 and two buttons of 80, g is (300 - 160) / 3 = 46, so OK starts at 46 and the second at
    // 80 + 92 = 172. A single button gets a gap of 110.
    const int g = (wr.Width() - n * w) / (n + 1);
    ok->SetWindowPos(nullptr, g, br.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (n == 2) {
        CWnd* second = m_allowCancel ? cancel : none;
        if (second) {
            CRect sr;
            second->GetWindowRect(&sr);
            ScreenToClient(&sr);
            second->SetWindowPos(nullptr, w + 2 * g, sr.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

// Centres on the caller's point if both coordinates are non-zero, else on the parent. Without
// either the window stays where it was created.
void CVPromptDlg::PlaceWindow()
{
    CRect wr, cr;
    GetWindowRect(&wr);
    GetClientRect(&cr);
    if (m_pos && m_pos->x && m_pos->y) {
        SetWindowPos(nullptr, m_pos->x - wr.Width() / 2, m_pos->y - wr.Height() / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    if (!m_parent || !m_parent->m_hWnd)
        return;
    const int kind = GetCentreKind();
    CRect pr;
    m_parent->GetWindowRect(&pr);
    // A minimised parent is replaced by its restored rectangle, except for the kind that always
    // takes the window as it is.
    if (kind != CENTRE_WINDOW_SIZE_ALWAYS && m_parent->IsIconic()) {
        WINDOWPLACEMENT wp = {};
        wp.length = sizeof(wp);
        if (m_parent->GetWindowPlacement(&wp))
            pr = wp.rcNormalPosition;
    }
    // The client size is smaller than the window, so with it the corner lies further right and
    // down: in a parent 800 wide, a client width of 300 gives an offset of 250, a window width of
    // 316 gives 242.
    const int w = kind == CENTRE_CLIENT_SIZE ? cr.Width() : wr.Width();
    const int h = kind == CENTRE_CLIENT_SIZE ? cr.Height() : wr.Height();
    SetWindowPos(nullptr, pr.left + (pr.Width() - w) / 2, pr.top + (pr.Height() - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CVPromptDlg::OnDestroy()
{
    if (m_pos) {
        CRect wr;
        GetWindowRect(&wr);
        // The counterpart of PlaceWindow: a window at 350 and 500 wide stores 600, and opening
        // again at 600 leads back to 350.
        m_pos->x = wr.left + wr.Width() / 2;
        m_pos->y = wr.top + wr.Height() / 2;
    }
    CDialog::OnDestroy();
}

// ---- text ----

CVTextDlg::CVTextDlg(CWnd* parent) : CVPromptDlg(IDD, parent), m_password(0) {}

void CVTextDlg::DoDataExchange(CDataExchange* dx)
{
    CVPromptDlg::DoDataExchange(dx);
    DDX_Text(dx, INPUT_ID, m_text);
}

BOOL CVTextDlg::OnInitDialog()
{
    BOOL r = CVPromptDlg::OnInitDialog();
    // Done after the base call, when the edit exists. Only the display is masked; m_text receives
    // the characters as typed.
    if (m_password)
        SendDlgItemMessage(INPUT_ID, EM_SETPASSWORDCHAR, '*', 0);
    return r;
}

// ---- message ----

CVMessageDlg::CVMessageDlg(CWnd* parent) : CVPromptDlg(IDD, parent) {}

void CVMessageDlg::DoDataExchange(CDataExchange* dx)
{
    CVPromptDlg::DoDataExchange(dx);
    DDX_Text(dx, INPUT_ID, m_text);
}

// ---- number ----

BEGIN_MESSAGE_MAP(CNumberEdit, CEdit)
    ON_WM_CHAR()
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

int CNumberEdit::IsNumber(const char* text) { return IsNumberText(text); }

// Builds the text the key would produce and lets the edit have the key only if that text is a
// number. With "125" and the caret after the 1, typing "." tests "1.25". A selection is left out
// of the candidate, as the key would replace it.
void CNumberEdit::OnChar(UINT ch, UINT, UINT)
{
    // Backspace is passed on untested, so that a text can be deleted step by step.
    if (ch == VK_BACK) {
        Default();
        return;
    }
    CString text;
    GetWindowText(text);
    int start = 0, end = 0;
    GetSel(start, end);
    if (start < 0 || start > text.GetLength())
        start = text.GetLength();
    if (end < start || end > text.GetLength())
        end = start;
    CString candidate = text.Left(start);
    candidate += (char)ch;
    candidate += text.Mid(end);
    if (ch >= 32 && IsNumber(candidate))
        Default();
}

LRESULT CNumberEdit::OnPaste(WPARAM, LPARAM)
{
    CString before;
    GetWindowText(before);
    int start = 0, end = 0;
    GetSel(start, end);
    // The edit does the paste itself and the outcome is tested as a whole. Drawing is off
    // meanwhile, so a refused paste does not flash up.
    SetRedraw(FALSE);
    LRESULT result = Default();
    CString after;
    GetWindowText(after);
    if (!IsNumber(after)) {
        SetWindowText(before);
        // Setting the text moves the caret, so the old selection has to be restored after it.
        SetSel(start, end);
        SendMessage(EM_SCROLLCARET, 0, 0);
        result = 0;
    }
    SetRedraw(TRUE);
    // Nothing was painted while drawing was off, so the edit needs a full repaint.
    Invalidate(TRUE);
    return result;
}

CVNumDlg::CVNumDlg(CWnd* parent) : CVPromptDlg(IDD, parent), m_min(0), m_max(0), m_rangeLabel("as number") {}

void CVNumDlg::SetText(const char* text)
{
    // A refused text leaves the earlier one in place.
    if (CNumberEdit::IsNumber(text))
        m_text = text ? text : "";
}

void CVNumDlg::SetRange(float minimum, float maximum)
{
    // Two zeros stand for no range, and the call then leaves an earlier range unchanged.
    if (minimum == 0.0f && maximum == 0.0f)
        return;
    // For example, 10 and 5 become the range 5 to 5.
    if (minimum > maximum)
        minimum = maximum;
    m_min = minimum;
    m_max = maximum;
    m_rangeLabel.Format("as number between %d and %d", (int)m_min, (int)m_max);
}

void CVNumDlg::GetMovingControls(std::vector<int>& ids) const { ids = {IDOK, IDCANCEL, NONE_ID, INPUT_ID, RANGE_ID}; }

void CVNumDlg::DoDataExchange(CDataExchange* dx)
{
    CVPromptDlg::DoDataExchange(dx);
    // Attaches the edit to m_edit, which is what routes its keys and pastes through CNumberEdit.
    DDX_Control(dx, INPUT_ID, m_edit);
    DDX_Text(dx, INPUT_ID, m_text);
}

BOOL CVNumDlg::OnInitDialog()
{
    BOOL r = CVPromptDlg::OnInitDialog();
    SetDlgItemText(RANGE_ID, m_rangeLabel);
    return r;
}

int CVNumDlg::AcceptAnswer()
{
    // An empty input keeps the dialog open without a message.
    if (m_text.IsEmpty())
        return 0;
    const float value = (float)std::atof(m_text);
    // Both bounds are allowed values: for 1 to 10, both 1 and 10 pass.
    if (HasRange() && (value < m_min || value > m_max)) {
        CString message;
        message.Format("Enter a number between %d and %d", (int)m_min, (int)m_max);
        ::MessageBoxA(m_hWnd, message, "Error", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

// ---- list ----

CVListDlg::CVListDlg(CWnd* parent) : CVPromptDlg(IDD, parent) {}

// Adds to the entries already there, so several calls build one list.
void CVListDlg::SetList(CStringArray* entries)
{
    if (!entries)
        return;
    for (INT_PTR i = 0; i < entries->GetSize(); ++i)
        if (!entries->GetAt(i).IsEmpty())
            m_entries.Add(entries->GetAt(i));
}

void CVListDlg::SetText(const char* text) { m_text = text ? text : ""; }

int CVListDlg::VerifyText(const char* entry)
{
    CString chosen;
    if (entry) {
        chosen = entry;
    } else {
        const int index = m_list.m_hWnd ? m_list.GetCurSel() : LB_ERR;
        if (index == LB_ERR || index < 0 || index >= GetEntryCount())
            return 0;
        // The row number serves as the index into m_entries, so the list box must keep the order
        // in which OnInitDialog added them.
        chosen = m_entries.GetAt(index);
    }
    // The entry "red key" is answered as "red-key"; the stored entry keeps its space.
    chosen.Replace(' ', '-');
    m_text = chosen;
    return 1;
}

// An empty list counts as Cancel if that is allowed, else as 1. A single entry is taken at once
// unless None is offered, since None would make it a real choice.
int CVListDlg::AnswerWithoutWindow(int& result)
{
    if (GetEntryCount() == 0) {
        if (m_offerNone)
            m_noneChosen = 1;
        result = m_allowCancel ? 2 : 1;
        return 1;
    }
    if (GetEntryCount() == 1 && !m_offerNone) {
        VerifyText(m_entries.GetAt(0));
        result = 1;
        return 1;
    }
    return 0;
}

void CVListDlg::DoModeless(PromptResultCallback callback)
{
    int result = 0;
    // Here the call-back runs before DoModeless returns, so the caller must not count on the
    // dialog still existing afterwards. An empty list passes null explicitly, because GetText
    // could otherwise return the default text.
    if (AnswerWithoutWindow(result)) {
        m_callback = callback;
        // The call-back may delete this dialog: nothing touches it afterwards.
        if (callback)
            callback(this, result, GetEntryCount() == 0 ? nullptr : GetText(), GetData());
        return;
    }
    CVPromptDlg::DoModeless(callback);
}

int CVListDlg::DoModal(PromptResultCallback callback)
{
    int result = 0;
    if (AnswerWithoutWindow(result)) {
        m_callback = callback;
        if (callback)
            callback(this, result, GetEntryCount() == 0 ? nullptr : GetText(), GetData());
        // The result is a local variable, so it can be returned even if the call-back deleted the
        // dialog.
        return result;
    }
    return CVPromptDlg::DoModal(callback);
}

void CVListDlg::GetMovingControls(std::vector<int>& ids) const { ids = {IDOK, IDCANCEL, NONE_ID, LIST_ID}; }

void CVListDlg::DoDataExchange(CDataExchange* dx)
{
    CVPromptDlg::DoDataExchange(dx);
    DDX_Control(dx, LIST_ID, m_list);
}

BOOL CVListDlg::OnInitDialog()
{
    BOOL r = CVPromptDlg::OnInitDialog();
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        m_list.AddString(m_entries.GetAt(i));
    // The first row is preselected unless an entry matches the default text; the first match wins.
    int select = 0;
    if (!m_text.IsEmpty()) {
        for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
            if (MatchAbbreviation(m_entries.GetAt(i), m_text)) {
                select = (int)i;
                break;
            }
    }
    m_list.SetCurSel(select);
    return r;
}

BOOL CVListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == LIST_ID && HIWORD(wParam) == LBN_DBLCLK) {
        // A double click takes the same path as OK, so the selection is read and checked by
        // VerifyText in both cases.
        OnOK();
        return TRUE;
    }
    return CVPromptDlg::OnCommand(wParam, lParam);
}
