/*
 * Asks for a color with a picker window placed where the prompt's input field would be. SetText
 * stores the starting color in m_color, OnLayoutBody builds the picker from it, and AcceptAnswer
 * reads the choice back for GetText. SetText therefore has to run before the layout to affect the
 * picker.
 */
#include "dialogs/prompt/ColorDlg.h"

#include "colorpicker/XColorDialog.h"
#include "mirelith/orvanelib.h"

BEGIN_MESSAGE_MAP(CVColorDlg, CVPromptDlg)
    ON_REGISTERED_MESSAGE(XColorDialog::SelEndOkMessage(), OnPickerChosen)
END_MESSAGE_MAP()

CVColorDlg::CVColorDlg(CWnd* parent) : CVPromptDlg(IDD, parent), m_picker(nullptr), m_color(0) {}

CVColorDlg::~CVColorDlg()
{
    // Done while this object is still whole; in the base destructor virtual calls would no longer
    // reach this class.
    if (m_hWnd)
        DestroyWindow();
    delete m_picker;
}

void CVColorDlg::SetText(const char* text)
{
    m_color = 0;
    int r = 0, g = 0, b = 0;
    // Null or unreadable text leaves the color black.
    if (text && OrvaneLib::StringToRGB(text, &r, &g, &b))
        m_color = RGB(r & 255, g & 255, b & 255);
}

const char* CVColorDlg::GetText()
{
    // Null tells "none" apart from a color.
    if (m_noneChosen)
        return nullptr;
    const char* text = OrvaneLib::RGBToString(GetRValue(m_color), GetGValue(m_color), GetBValue(m_color));
    m_colorText = text ? text : "";
    return m_colorText;
}

void CVColorDlg::GetMovingControls(std::vector<int>& ids) const { ids = {IDOK, IDCANCEL, NONE_ID, INPUT_ID}; }

BOOL CVColorDlg::OnInitDialog() { return CVPromptDlg::OnInitDialog(); }

void CVColorDlg::OnLayoutBody(int)
{
    // A repeated layout replaces the former picker.
    delete m_picker;
    m_picker = new XColorDialog(m_color, 0, nullptr);
    if (!m_picker->CreatePicker(this))
        return;
    CWnd* holder = GetDlgItem(INPUT_ID);
    if (holder) {
        CRect r;
        holder->GetWindowRect(&r);
        ScreenToClient(&r);
        m_picker->SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        holder->ShowWindow(SW_HIDE);
    }
    m_picker->ShowWindow(SW_SHOW);
}

int CVColorDlg::AcceptAnswer()
{
    if (m_picker && m_picker->m_hWnd)
        m_color = m_picker->GetColor();
    return 1;
}

LRESULT CVColorDlg::OnPickerChosen(WPARAM, LPARAM)
{
    if (!UpdateData(TRUE))
        return 0;
    if (AcceptAnswer())
        CloseDialog(1);
    return 0;
}
