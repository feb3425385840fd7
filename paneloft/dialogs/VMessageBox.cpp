/*
 * Builds an alert from its labels when the dialog opens: it makes and measures the buttons, wraps
 * the message, sizes the window round both and then places it. The setters must therefore be
 * called before DoModal or DoModeless. A press stores the label in m_text and posts kCloseAlert;
 * OnCloseAlert then calls CloseDialog, which ends the dialog and reports to the call-back. The
 * buttons are heap objects owned by the alert and go when the window is destroyed.
 */
#include "dialogs/VMessageBox.h"

#include <string.h>

#include "controls/base/ModuleRes.h"

namespace {
// A private message number, 1000 above WM_USER.
const UINT kCloseAlert = 2024;
const int kTemplateButton = 1017;
const int kMessageStatic = 1002;
} // namespace

BEGIN_MESSAGE_MAP(CVMessageBox, CDialog)
    ON_MESSAGE(kCloseAlert, OnCloseAlert)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CVMessageBox::CVMessageBox(CWnd* parent)
    : CDialog(IDD, parent), m_parent(parent), m_data(nullptr), m_callback(nullptr), m_pos(nullptr)
{
}

CVMessageBox::~CVMessageBox()
{
    if (m_hWnd)
        DestroyWindow();
    DeleteButtons();
}

void CVMessageBox::SetTitle(const char* title) { m_title = title ? title : ""; }
void CVMessageBox::SetHelp(const char* message) { m_message = message ? message : ""; }
void CVMessageBox::SetText(const char* label) { m_text = label ? label : ""; }

void CVMessageBox::SetData(const char* text)
{
    m_dataText = text ? text : "";
    // Points into the buffer of m_dataText, so it holds only while that string is unchanged and
    // the alert exists. Null text gives a pointer to an empty string, not a null pointer.
    m_data = (void*)(const char*)m_dataText;
}

void CVMessageBox::SetData(void* data) { m_data = data; }

void CVMessageBox::SetList(CStringArray* labels)
{
    if (!labels)
        return;
    // Empty strings are skipped here so that label i, button i and the id FIRST_BUTTON_ID + i
    // match: "Yes", "", "No" gives the ids 1117 and 1118.
    for (INT_PTR i = 0; i < labels->GetSize(); ++i)
        if (!labels->GetAt(i).IsEmpty())
            m_labels.Add(labels->GetAt(i));
}

void CVMessageBox::DoModeless(PromptResultCallback callback)
{
    m_callback = callback;
    {
        PaneloftResources resources;
        Create(IDD, m_parent);
    }
    if (m_hWnd) {
        ShowWindow(SW_SHOW);
        SetFocus();
    }
}

int CVMessageBox::DoModal(PromptResultCallback callback)
{
    m_callback = callback;
    PaneloftResources resources;
    // Gives 1 after a press. The call-back has already run by then, because CloseDialog is called
    // inside the modal loop.
    return CDialog::DoModal();
}

void CVMessageBox::CloseDialog(int)
{
    // The call-back comes last because it may delete the alert; no member may be touched after it,
    // here or in OnCloseAlert.
    EndDialog(1);
    if (m_callback)
        m_callback(this, 1, GetText(), GetData());
}

void CVMessageBox::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kTemplateButton, m_templateButton);
    DDX_Control(dx, kMessageStatic, m_messageStatic);
    DDX_Text(dx, kMessageStatic, m_message);
}

BOOL CVMessageBox::OnInitDialog()
{
    PaneloftResources resources;
    CDialog::OnInitDialog();
    SetWindowText(m_title);
    if (m_labels.GetSize() == 0)
        m_labels.Add(CString("OK"));

    CRect tr;
    // The template's button gives the new ones their least width, their height and their font.
    m_templateButton.GetWindowRect(&tr);
    const int w0 = tr.Width(), h0 = tr.Height();
    CFont* font = m_templateButton.GetFont();

    DeleteButtons();
    int f = 0;
    {
        CClientDC dc(this);
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        for (INT_PTR i = 0; i < m_labels.GetSize(); ++i) {
            const CString& label = m_labels.GetAt(i);
            CSize ext = dc.GetTextExtent(label);
            // Each button is as wide as its text plus 10, but at least w0; f adds up the widths
            // plus 4 each. With w0 at 75, texts of 40 and 90 give widths of 75 and 100, and f is
            // 183.
            int width = ext.cx + 10 > w0 ? ext.cx + 10 : w0;
            CButton* button = new CButton;
            button->Create(label, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY,
                           CRect(0, 0, width, h0), this, (UINT)(FIRST_BUTTON_ID + i));
            if (font)
                button->SetFont(font);
            m_buttons.Add(button);
            f += width + 4;
            // Each posted message moves the focus one control on, so button i needs i of them and
            // the first none. They are posted to arrive after the dialog manager has set its
            // initial focus.
            if (i > 0 && label == m_text)
                for (INT_PTR k = 0; k < i; ++k)
                    PostMessage(WM_NEXTDLGCTL, 0, 0);
        }
        if (old)
            dc.SelectObject(old);
    }

    // The message, word-wrapped in the static's width (at least the buttons').
    CRect sr;
    m_messageStatic.GetWindowRect(&sr);
    ScreenToClient(&sr);
    if (sr.Width() < f) {
        sr.right = sr.left + f;
        m_messageStatic.MoveWindow(&sr, FALSE);
    }
    int tw = 0, th = 0;
    {
        CClientDC dc(&m_messageStatic);
        CFont* sfont = m_messageStatic.GetFont();
        CFont* old = sfont ? dc.SelectObject(sfont) : nullptr;
        // The width is the wrapping limit, so the static had to be widened before this. The call
        // returns the size the text really takes.
        CRect measure(0, 0, sr.Width(), 0);
        dc.DrawText(m_message, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        tw = measure.Width();
        th = measure.Height();
        if (old)
            dc.SelectObject(old);
    }

    CRect wr, cr;
    GetWindowRect(&wr);
    GetClientRect(&cr);
    const int W = (tw > f ? tw : f) + 50;
    // The 30 is three gaps of 10: above the message, between message and buttons, and below the
    // buttons. The difference of the two rectangles adds the frame and caption.
    const int H = th + h0 + 30 + (wr.Height() - cr.Height());
    SetWindowPos(nullptr, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_messageStatic.MoveWindow((W - tw) / 2, 10, tw, th);

    const INT_PTR n = m_buttons.GetSize();
    // The spare width is shared as n + 1 gaps. With W at 300, f at 183 and two buttons of 75 and
    // 100, s is 39 and the buttons start at 39 and 153.
    const float s = (float)(W - f) / (float)(n + 1);
    int before = 0;
    for (INT_PTR i = 0; i < n; ++i) {
        CButton* button = GetButton((int)i);
        CRect br;
        button->GetWindowRect(&br);
        button->MoveWindow((int)((float)(i + 1) * s + (float)before), th + 20, br.Width(), br.Height());
        before += br.Width();
    }

    // Placement: on the position point, else centred on the parent.
    GetWindowRect(&wr);
    GetClientRect(&cr);
    if (m_pos && m_pos->x && m_pos->y) {
        SetWindowPos(nullptr, m_pos->x - wr.Width() / 2, m_pos->y - wr.Height() / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (m_parent && m_parent->m_hWnd) {
        CRect pr;
        m_parent->GetWindowRect(&pr);
        // The window rectangle of a minimised parent is not its normal place, so the restored
        // position is used.
        if (m_parent->IsIconic()) {
            WINDOWPLACEMENT wp = {};
            wp.length = sizeof(wp);
            if (m_parent->GetWindowPlacement(&wp))
                pr = wp.rcNormalPosition;
        }
        const int x = pr.left + (pr.Width() - cr.Width()) / 2;
        const int y = pr.top + (pr.Height() - cr.Height()) / 2;
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL CVMessageBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // A high word of 0 is a click; the buttons have BS_NOTIFY and also send other codes, such as
    // focus changes. The range check keeps the label index valid.
    if (HIWORD(wParam) == 0 && id >= FIRST_BUTTON_ID && id < FIRST_BUTTON_ID + GetButtonCount()) {
        m_text = m_labels.GetAt(id - FIRST_BUTTON_ID);
        // Posted and not called directly, because the call-back may delete the alert while this
        // handler and the button are still at work on the click.
        PostMessage(kCloseAlert);
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CVMessageBox::OnCloseAlert(WPARAM, LPARAM)
{
    CloseDialog(1);
    return 0;
}

void CVMessageBox::OnDestroy()
{
    // The window still has its rectangle at this point. The caller's point must outlive the
    // window, as it is written even when the destructor destroys it.
    if (m_pos) {
        CRect wr;
        GetWindowRect(&wr);
        m_pos->x = wr.left + wr.Width() / 2;
        m_pos->y = wr.top + wr.Height() / 2;
    }
    CDialog::OnDestroy();
    DeleteButtons();
}

void CVMessageBox::DeleteButtons()
{
    for (INT_PTR i = 0; i < m_buttons.GetSize(); ++i) {
        CButton* button = static_cast<CButton*>(m_buttons.GetAt(i));
        if (button->m_hWnd)
            button->DestroyWindow();
        delete button;
    }
    // The emptied array lets the destructor call this again after OnDestroy without deleting a
    // button twice.
    m_buttons.RemoveAll();
}
