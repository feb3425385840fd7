/*
 * Edits one font description in a modal dialog and offers that dialog behind a button.
 * CMultiFontButton copies its families, size and style into the dialog's public members;
 * OnInitDialog spreads them over the controls, and OnOK gathers them again, so Cancel leaves them
 * as they were. In between, the family list box itself holds the chosen families and their order,
 * while ReadControls brings size, style boxes and the typed name into working members for the
 * preview. Parsing, joining and reordering are left to fontlist.
 */
#include "widgets/fontdlg/MultiFontDlg.h"

#include <string>
#include <vector>

#include "controls/base/ModuleRes.h"
#include "views/text/ElemFont.h"
#include "widgets/fontdlg/FontListText.h"

// The numbers are the control ids of the class's enum. The style boxes, the size field and typing
// in the new-font field share OnNewFontChange, which reads them all again and rebuilds the
// preview.
BEGIN_MESSAGE_MAP(CMultiFontDlg, CDialog)
    ON_BN_CLICKED(1135, OnAddFont)
    ON_BN_CLICKED(1136, OnRemoveFont)
    ON_BN_CLICKED(1138, OnMoveUp)
    ON_BN_CLICKED(1137, OnMoveDown)
    ON_BN_CLICKED(1047, OnNewFontChange)
    ON_BN_CLICKED(1048, OnNewFontChange)
    ON_BN_CLICKED(1049, OnNewFontChange)
    ON_BN_CLICKED(1050, OnNewFontChange)
    ON_EN_CHANGE(1143, OnNewFontChange)
    ON_CBN_EDITCHANGE(1146, OnNewFontChange)
    ON_CBN_SELCHANGE(1146, OnNewFontSelChange)
    ON_CBN_SELCHANGE(1038, OnRecentFontsSelChange)
END_MESSAGE_MAP()

CMultiFontDlg::CMultiFontDlg(CWnd* parent)
    : CDialog(IDD, parent), m_pointSize(0), m_bold(0), m_italic(0), m_underline(0), m_strike(0), m_size(0),
      m_complete(0)
{
    // The preview takes its face from here when a name is unknown, and its height when the size is
    // 0.
    ZeroMemory(&m_base, sizeof m_base);
    ::GetObjectA(::GetStockObject(ANSI_VAR_FONT), sizeof m_base, &m_base);
}

CMultiFontDlg::~CMultiFontDlg()
{
    m_previewFont.DeleteObject();
    if (m_hWnd)
        DestroyWindow();
}

int CMultiFontDlg::DoModal()
{
    PaneloftResources resources;
    return CDialog::DoModal();
}

void CMultiFontDlg::SetRecentFonts(CStringArray& fonts)
{
    // Before the dialog is open the copy is all that happens; OnInitDialog fills the combo box
    // from it.
    m_recent.Copy(fonts);
    if (!m_hWnd || !m_recentCombo.m_hWnd)
        return;
    m_recentCombo.ResetContent();
    for (int i = 0; i < m_recent.GetSize(); ++i)
        m_recentCombo.AddString(m_recent[i]);
}

void CMultiFontDlg::Format(CString& families, int pointSize, CString& style, CString& out)
{
    std::string s = (const char*)style;
    out = fontlist::Summary(families, pointSize, s).c_str();
    style = s.c_str();
}

void CMultiFontDlg::FillFontList(const char* families)
{
    m_familyList.ResetContent();
    for (const std::string& f : fontlist::SplitFamilies(families))
        m_familyList.AddString(f.c_str());
}

// The first exchange also ties the control members to their windows, so the lists cannot be used
// before it has run.
void CMultiFontDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_BOLD, m_bold);
    DDX_Check(dx, IDC_ITALIC, m_italic);
    DDX_Check(dx, IDC_UNDERLINE, m_underline);
    DDX_Check(dx, IDC_STRIKE, m_strike);
    DDX_Text(dx, IDC_POINTSIZE, m_size);
    DDX_Text(dx, IDC_NEWFONT, m_newFont);
    DDX_Control(dx, IDC_NEWFONT, m_newFontCombo);
    DDX_Control(dx, IDC_FAMILIES, m_familyList);
    DDX_Control(dx, IDC_PREVIEW, m_preview);
    DDX_Control(dx, IDC_RECENT, m_recentCombo);
}

// While the user edits, a size field that is empty or not a number reads as
// 0 instead of stopping the edit with a message; OK still checks it.
void CMultiFontDlg::ReadControls()
{
    m_bold = IsDlgButtonChecked(IDC_BOLD) == BST_CHECKED;
    m_italic = IsDlgButtonChecked(IDC_ITALIC) == BST_CHECKED;
    m_underline = IsDlgButtonChecked(IDC_UNDERLINE) == BST_CHECKED;
    m_strike = IsDlgButtonChecked(IDC_STRIKE) == BST_CHECKED;
    BOOL ok = FALSE;
    int size = (int)GetDlgItemInt(IDC_POINTSIZE, &ok, TRUE);
    m_size = ok ? size : 0;
    GetDlgItemText(IDC_NEWFONT, m_newFont);
}

// Bold and underline give 1 + 4 = 5. OnInitDialog and OnRecentFontsSelChange take the same bits
// apart again.
int CMultiFontDlg::StyleBits() const
{
    return (m_bold ? 1 : 0) | (m_italic ? 2 : 0) | (m_underline ? 4 : 0) | (m_strike ? 8 : 0);
}

namespace {

// Installed family names, sorted without case and without duplicates.
int CALLBACK AddFamily(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data)
{
    auto* names = reinterpret_cast<std::vector<CString>*>(data);
    const char* face = lf->lfFaceName;
    size_t lo = 0, hi = names->size();
    // Binary search for the face or its place. With Arial, Courier, Verdana and the new face
    // Georgia, Courier moves lo to 2, Verdana moves hi to 2, and Georgia goes in at 2. Returning 1
    // keeps the enumeration going, also for a duplicate.
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = lstrcmpiA((*names)[mid], face);
        if (c == 0)
            return 1;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    names->insert(names->begin() + lo, CString(face));
    return 1;
}

HICON LoadButtonIcon(int id)
{
    return (HICON)::LoadImageA(PaneloftInstance(), MAKEINTRESOURCEA(id), IMAGE_ICON, 24, 24, 0);
}

} // namespace

BOOL CMultiFontDlg::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches the list and combo members filled
    // below.
    CDialog::OnInitDialog();

    // The four arrow buttons, 32 x 32 pixels, one under the other.
    struct Button {
        // The gap is the distance from the top of the button before; 0 marks the first button,
        // which keeps its template position. If that is at y = 50, the others go to 90, 138 and
        // 178.
        int id, icon, gap;
    } const buttons[] = {{IDC_ADD, 142, 0}, {IDC_REMOVE, 143, 40}, {IDC_UP, 140, 48}, {IDC_DOWN, 146, 40}};
    CPoint at;
    for (const Button& b : buttons) {
        HWND h = ::GetDlgItem(m_hWnd, b.id);
        if (!h)
            continue;
        if (b.gap == 0) {
            CRect r;
            ::GetWindowRect(h, &r);
            ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.left));
            at = CPoint(r.left, r.top);
        } else {
            at.y += b.gap;
        }
        ::SetWindowPos(h, nullptr, at.x, at.y, 32, 32, SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageA(h, BM_SETIMAGE, IMAGE_ICON, (LPARAM)LoadButtonIcon(b.icon));
    }

    m_size = m_pointSize;
    FillFontList(m_families);

    m_newFontCombo.AddString("serif");
    m_newFontCombo.AddString("sans-serif");
    m_newFontCombo.AddString("monospace");
    std::vector<CString> names;
    // The empty face name asks for all families, the character set limits them to those with ANSI
    // characters.
    LOGFONTA want = {};
    want.lfCharSet = ANSI_CHARSET;
    HDC dc = ::GetDC(m_hWnd);
    ::EnumFontFamiliesExA(dc, &want, AddFamily, reinterpret_cast<LPARAM>(&names), 0);
    ::ReleaseDC(m_hWnd, dc);
    for (const CString& n : names)
        m_newFontCombo.AddString(n);

    int bits = 0;
    ParseElemFontStyle(m_style, bits);
    m_bold = (bits & 1) != 0;
    m_italic = (bits & 2) != 0;
    m_underline = (bits & 4) != 0;
    m_strike = (bits & 8) != 0;
    LOGFONTA lf = m_base;
    StyleToLogfont(lf, bits);
    m_previewFont.DeleteObject();
    if (m_previewFont.CreateFontIndirect(&lf))
        m_preview.SetFont(&m_previewFont, TRUE);

    for (int i = 0; i < m_recent.GetSize(); ++i)
        m_recentCombo.AddString(m_recent[i]);

    // The exchange in the base call ran before size and style were set, so a second one shows
    // them.
    UpdateData(FALSE);
    // The template and the icons are loaded by now, so later resource loads go to the program's
    // instance even while the dialog is still open.
    AfxSetResourceHandle(AfxGetInstanceHandle());
    return TRUE;
}

BOOL CMultiFontDlg::PreTranslateMessage(MSG* msg)
{
    // The edit field is a child of the combo box, hence the test on the parent. Codes below 32,
    // such as Backspace, do not set the flag, so deleting text does not bring a completion back.
    if (msg->message == WM_CHAR && msg->wParam >= 32 && m_newFontCombo.m_hWnd &&
        ::GetParent(msg->hwnd) == m_newFontCombo.m_hWnd)
        m_complete = 1;
    return CDialog::PreTranslateMessage(msg);
}

void CMultiFontDlg::OnOK()
{
    // A size that is not a number fails here, after a message: the dialog stays open and the
    // results stay untouched.
    if (!UpdateData(TRUE))
        return;
    ElemFontStyleToString(m_style, StyleBits());
    m_pointSize = m_size;
    std::vector<std::string> items;
    // The result comes from the list box alone; a name typed but not added is left out.
    for (int i = 0; i < m_familyList.GetCount(); ++i) {
        CString text;
        m_familyList.GetText(i, text);
        items.push_back((const char*)text);
    }
    m_families = fontlist::JoinFamilies(items).c_str();
    EndDialog(IDOK);
}

void CMultiFontDlg::OnAddFont()
{
    ReadControls();
    m_newFont.Trim();
    // FindStringExact ignores case, so "arial" is not added beside "Arial".
    if (m_newFont.IsEmpty() || m_familyList.FindStringExact(-1, m_newFont) != LB_ERR)
        return;
    int index = m_familyList.AddString(m_newFont);
    // Clears the whole selection, so that a following move or removal acts on the new family
    // alone.
    m_familyList.SetSel(-1, FALSE);
    m_familyList.SetSel(index, TRUE);
    m_newFontCombo.SetFocus();
}

void CMultiFontDlg::OnRemoveFont()
{
    // Runs from the bottom, because deleting an item shifts the indexes of those after it.
    for (int i = m_familyList.GetCount() - 1; i >= 0; --i)
        if (m_familyList.GetSel(i) > 0)
            m_familyList.DeleteString(i);
    m_familyList.SetFocus();
}

void CMultiFontDlg::OnMoveUp() { MoveSelection(true); }
void CMultiFontDlg::OnMoveDown() { MoveSelection(false); }

// Reads all texts and selection flags before emptying the list box, then refills it in the new
// order. MoveSelected has updated the flags to the new places, so the moved items stay selected
// and can be moved again.
void CMultiFontDlg::MoveSelection(bool up)
{
    const int n = m_familyList.GetCount();
    std::vector<CString> texts(n);
    std::vector<bool> selected(n);
    for (int i = 0; i < n; ++i) {
        m_familyList.GetText(i, texts[i]);
        selected[i] = m_familyList.GetSel(i) > 0;
    }
    std::vector<int> order = fontlist::MoveSelected(selected, up);
    m_familyList.SetRedraw(FALSE);
    m_familyList.ResetContent();
    for (int i = 0; i < n; ++i)
        m_familyList.AddString(texts[order[i]]);
    for (int i = 0; i < n; ++i)
        if (selected[i])
            m_familyList.SetSel(i, TRUE);
    m_familyList.SetRedraw(TRUE);
    // Nothing was drawn while redraw was off, so the list must be painted now.
    m_familyList.Invalidate();
}

void CMultiFontDlg::OnNewFontChange()
{
    ReadControls();
    CString name = m_newFont;
    // Stays null unless the name is one of the generic words, which map to fixed faces; otherwise
    // the list decides below.
    const char* face = nullptr;
    CString chosen;
    if (name.CompareNoCase("serif") == 0)
        face = "ms serif";
    else if (name.CompareNoCase("sans-serif") == 0)
        face = "ms sans serif";
    else if (name.CompareNoCase("monospace") == 0)
        face = "courier";
    else if (name.CompareNoCase("default") == 0)
        face = m_base.lfFaceName;
    else if (m_complete) {
        // One typed character allows one completion; a later change by deleting or by a style box
        // takes the exact search below.
        m_complete = 0;
        const int typed = name.GetLength();
        for (int i = 0; typed > 0 && i < m_newFontCombo.GetCount(); ++i) {
            CString entry;
            m_newFontCombo.GetLBText(i, entry);
            if (entry.GetLength() >= typed && _strnicmp(entry, name, typed) == 0) {
                chosen = entry;
                break;
            }
        }
        if (!chosen.IsEmpty()) {
            m_newFont = chosen;
            m_newFontCombo.SetWindowText(chosen);
            // After "Ver" is completed to "Verdana", the text from position 3 on is selected, so
            // the next typed character replaces "dana".
            m_newFontCombo.SetEditSel(typed, -1);
        }
    } else {
        // Without completion only a whole name counts, compared without case; a partial name
        // previews in the stock face.
        for (int i = 0; i < m_newFontCombo.GetCount(); ++i) {
            CString entry;
            m_newFontCombo.GetLBText(i, entry);
            if (entry.CompareNoCase(name) == 0) {
                chosen = entry;
                break;
            }
        }
    }
    // The pointer may lead into chosen, which lives until MakePreview has copied the name.
    if (!face)
        face = chosen.IsEmpty() ? m_base.lfFaceName : (const char*)chosen;
    MakePreview(face);
}

void CMultiFontDlg::MakePreview(const char* face)
{
    LOGFONTA lf = {};
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    StyleToLogfont(lf, StyleBits());
    if (m_size != 0) {
        HDC dc = ::GetDC(m_hWnd);
        // At 96 dots per inch, 12 points give 12 * 96 / 72 = 16, passed as -16: a negative height
        // means the character height without internal leading.
        lf.lfHeight = -::MulDiv(m_size, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
        ::ReleaseDC(m_hWnd, dc);
    } else {
        lf.lfHeight = m_base.lfHeight;
    }
    HFONT font = ::CreateFontIndirectA(&lf);
    if (!font)
        return;
    ::SendMessageA(m_preview.m_hWnd, WM_SETFONT, (WPARAM)font, TRUE);
    // The control already has the new font when the old one is deleted, so it never draws with a
    // deleted handle. If creation failed above, the old preview stays.
    m_preview.RedrawWindow();
    m_previewFont.DeleteObject();
    m_previewFont.Attach(font);
}

void CMultiFontDlg::OnNewFontSelChange()
{
    int index = m_newFontCombo.GetCurSel();
    if (index == CB_ERR)
        return;
    // The edit field does not show the picked entry yet at this notification, so the name comes
    // from the list and is written to the field before OnNewFontChange reads it. Reading the
    // controls first keeps UpdateData(FALSE) from overwriting size and style with old values.
    ReadControls();
    m_newFontCombo.GetLBText(index, m_newFont);
    UpdateData(FALSE);
    OnNewFontChange();
}

void CMultiFontDlg::OnRecentFontsSelChange()
{
    int index = m_recentCombo.GetCurSel();
    if (index == CB_ERR)
        return;
    // Saves the text of the new-font field, which UpdateData(FALSE) writes back below; size and
    // style are then replaced by those of the entry.
    ReadControls();
    CString text;
    m_recentCombo.GetLBText(index, text);
    fontlist::RecentFont recent = fontlist::ParseRecentFont(text);
    m_size = recent.pointSize;
    m_bold = (recent.style & 1) != 0;
    m_italic = (recent.style & 2) != 0;
    m_underline = (recent.style & 4) != 0;
    m_strike = (recent.style & 8) != 0;
    if (recent.isDefault)
        m_familyList.ResetContent();
    else
        FillFontList(recent.families.c_str());
    UpdateData(FALSE);
}

// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMultiFontButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CMultiFontButton::CMultiFontButton() : m_filler(nullptr), m_pointSize(0) {}
CMultiFontButton::~CMultiFontButton() {}

// The parameters are copies, so PreSubclassWindow can pass the button's own members to get the
// caption for values set before there was a window.
void CMultiFontButton::SetFont(CString families, int pointSize, CString style)
{
    m_families = families;
    m_pointSize = pointSize;
    m_style = style;
    if (!m_hWnd)
        return;
    CString caption;
    CMultiFontDlg::Format(m_families, m_pointSize, m_style, caption);
    ::SetWindowTextA(m_hWnd, caption);
}

void CMultiFontButton::GetFont(CString& families, int& pointSize, CString& style) const
{
    families = m_families;
    pointSize = m_pointSize;
    style = m_style;
}

void CMultiFontButton::PreSubclassWindow()
{
    SetFont(m_families, m_pointSize, m_style);
    CButton::PreSubclassWindow();
}

BOOL CMultiFontButton::OnClicked()
{
    CMultiFontDlg dialog(nullptr);
    dialog.m_families = m_families;
    dialog.m_pointSize = m_pointSize;
    dialog.m_style = m_style;
    // The list is handed over before DoModal, anew at each click, so the filler can supply entries
    // that changed since the last one.
    if (m_filler) {
        CStringArray recent;
        m_filler->FillRecentFonts(recent);
        dialog.SetRecentFonts(recent);
    }
    if (dialog.DoModal() != IDOK)
        return TRUE;
    SetFont(dialog.m_families, dialog.m_pointSize, dialog.m_style);
    return FALSE;
}
