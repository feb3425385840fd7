/*
 * Shows a colour picker dialog with a palette grid, red, green and blue fields, a hex field and a
 * preview of the new colour beside the starting one. The current colour in m_color ties them
 * together: a palette click goes through SetColor, which refills the fields and repaints, while
 * typing in a field is handled in OnCommand, which updates the other fields and the preview.
 * m_updating marks text the dialog writes itself, so that it is not taken for typing. A double
 * click on a cell posts the chosen colour to the parent window.
 */
#include "colorpicker/XColorDialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Six rows of eight: greys, then hues in four strengths.
const COLORREF kPalette[XColorDialog::PALETTE_COLUMNS * XColorDialog::PALETTE_ROWS] = {
    RGB(0, 0, 0),       RGB(64, 64, 64),    RGB(128, 128, 128), RGB(160, 160, 160),
    RGB(192, 192, 192), RGB(224, 224, 224), RGB(240, 240, 240), RGB(255, 255, 255),
    RGB(128, 0, 0),     RGB(128, 64, 0),    RGB(128, 128, 0),   RGB(0, 128, 0),
    RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(64, 0, 128),    RGB(128, 0, 128),
    RGB(255, 0, 0),     RGB(255, 128, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),
    RGB(0, 255, 255),   RGB(0, 0, 255),     RGB(128, 0, 255),   RGB(255, 0, 255),
    RGB(255, 128, 128), RGB(255, 192, 128), RGB(255, 255, 128), RGB(128, 255, 128),
    RGB(128, 255, 255), RGB(128, 128, 255), RGB(192, 128, 255), RGB(255, 128, 255),
    RGB(64, 32, 0),     RGB(128, 96, 64),   RGB(64, 128, 192),  RGB(64, 128, 64),
    RGB(192, 160, 96),  RGB(96, 64, 160),   RGB(160, 64, 64),   RGB(32, 64, 96),
    RGB(255, 224, 192), RGB(224, 255, 224), RGB(224, 240, 255), RGB(255, 240, 224),
    RGB(240, 224, 255), RGB(255, 255, 224), RGB(224, 224, 255), RGB(255, 224, 240),
};

// Three typed digits can reach 999, which becomes 255 here; an empty field reads as 0.
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

} // namespace

BEGIN_MESSAGE_MAP(XColorDialog, CDialog)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

XColorDialog::XColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : CDialog(IDD, parent), m_initial(initial & 0xFFFFFF), m_color(initial & 0xFFFFFF), m_flags(flags),
      m_updating(0), m_lastClick(0), m_lastCell(-1)
{
}

// Windows gives the same number for the same string for the whole session, but it is known only at
// run time, so a receiver must compare against this function's result rather than a constant.
UINT XColorDialog::SelEndOkMessage()
{
    static UINT message = ::RegisterWindowMessageA("WM_XCOLOR_SELENDOK");
    return message;
}

COLORREF XColorDialog::PaletteColor(int index)
{
    // An index out of range gives 0, which is also the black of cell 0, so the result alone does
    // not reveal a bad index.
    if (index < 0 || index >= PALETTE_COLUMNS * PALETTE_ROWS)
        return 0;
    return kPalette[index];
}

// Creates the dialog modeless: the call returns while the picker stays open, with OnInitDialog
// already run.
BOOL XColorDialog::CreatePicker(CWnd* parent)
{
    m_pParentWnd = parent;
    return Create(IDD, parent);
}

BOOL XColorDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int id : {RED_ID, GREEN_ID, BLUE_ID})
        SendDlgItemMessage(id, EM_LIMITTEXT, 3, 0);
    // Room for '#' and six hex digits.
    SendDlgItemMessage(HEX_ID, EM_LIMITTEXT, 7, 0);
    ShowValues();
    return TRUE;
}

void XColorDialog::SetColor(COLORREF color)
{
    // Drops the high byte, so the comparison with palette entries in OnPaint works on plain 24-bit
    // colours. Before the window exists the colour is only stored, and OnInitDialog shows it
    // later.
    m_color = color & 0xFFFFFF;
    if (m_hWnd) {
        ShowValues();
        Invalidate(FALSE);
    }
}

void XColorDialog::ShowValues()
{
    // Setting an edit's text sends EN_CHANGE back before the call returns, and OnCommand would
    // then read fields that are only partly filled. The flag is not a count: the end of this
    // function clears it, whoever set it.
    m_updating = 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d", GetRValue(m_color));
    SetDlgItemText(RED_ID, text);
    std::snprintf(text, sizeof text, "%d", GetGValue(m_color));
    SetDlgItemText(GREEN_ID, text);
    std::snprintf(text, sizeof text, "%d", GetBValue(m_color));
    SetDlgItemText(BLUE_ID, text);
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(m_color), GetGValue(m_color), GetBValue(m_color));
    SetDlgItemText(HEX_ID, text);
    m_updating = 0;
}

BOOL XColorDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == EN_CHANGE && !m_updating) {
        if (id == RED_ID || id == GREEN_ID || id == BLUE_ID) {
            int r = Clamp255((int)GetDlgItemInt(RED_ID, nullptr, FALSE));
            int g = Clamp255((int)GetDlgItemInt(GREEN_ID, nullptr, FALSE));
            int b = Clamp255((int)GetDlgItemInt(BLUE_ID, nullptr, FALSE));
            m_color = RGB(r, g, b);
            m_updating = 1;
            char text[16];
            std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
            SetDlgItemText(HEX_ID, text);
            m_updating = 0;
            InvalidateRect(AreaOf(PREVIEW_ID), FALSE);
            return TRUE;
        }
        if (id == HEX_ID) {
            CString text;
            GetDlgItemText(HEX_ID, text);
            // The leading '#' is optional.
            const char* p = text;
            if (*p == '#')
                ++p;
            char* end = nullptr;
            unsigned long v = std::strtoul(p, &end, 16);
            // Half-typed text leaves the colour alone. All six characters must be used up:
            // "12345g" stops at the g and is ignored.
            if (std::strlen(p) == 6 && end && *end == 0) {
                // The text has red first, while a COLORREF keeps red in its low byte, so the bytes
                // are taken apart: "ff8000" gives 255, 128, 0, stored as 0x0080FF.
                m_color = RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
                m_updating = 1;
                char num[8];
                std::snprintf(num, sizeof num, "%d", GetRValue(m_color));
                SetDlgItemText(RED_ID, num);
                std::snprintf(num, sizeof num, "%d", GetGValue(m_color));
                SetDlgItemText(GREEN_ID, num);
                std::snprintf(num, sizeof num, "%d", GetBValue(m_color));
                SetDlgItemText(BLUE_ID, num);
                m_updating = 0;
                InvalidateRect(AreaOf(PREVIEW_ID), FALSE);
            }
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

CRect XColorDialog::AreaOf(int id) const
{
    // A control that does not exist yields an empty rectangle, so nothing in it can be hit.
    CRect r(0, 0, 0, 0);
    if (CWnd* w = GetDlgItem(id)) {
        w->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

CRect XColorDialog::CellRect(int index) const
{
    CRect area = AreaOf(PALETTE_ID);
    // Whole-pixel division: an area 100 wide with 8 columns gives cells of 12 and leaves 4 pixels
    // at the right that belong to no cell. Index 10 is column 2, row 1.
    const int cw = area.Width() / PALETTE_COLUMNS, ch = area.Height() / PALETTE_ROWS;
    const int col = index % PALETTE_COLUMNS, row = index / PALETTE_COLUMNS;
    return CRect(area.left + col * cw, area.top + row * ch, area.left + (col + 1) * cw, area.top + (row + 1) * ch);
}

int XColorDialog::CellAt(CPoint point) const
{
    // PtInRect leaves out the right and bottom edges, so a point on a shared border belongs to one
    // cell only.
    for (int i = 0; i < PALETTE_COLUMNS * PALETTE_ROWS; ++i)
        if (CellRect(i).PtInRect(point))
            return i;
    return -1;
}

void XColorDialog::OnPaint()
{
    CPaintDC dc(this);
    for (int i = 0; i < PALETTE_COLUMNS * PALETTE_ROWS; ++i) {
        CRect r = CellRect(i);
        r.DeflateRect(2, 2);
        const int selected = kPalette[i] == m_color;
        dc.Draw3dRect(&r, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW),
                      ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_BTNHIGHLIGHT));
        r.DeflateRect(1, 1);
        dc.FillSolidRect(&r, kPalette[i]);
    }
    CRect preview = AreaOf(PREVIEW_ID);
    CRect left(preview.left, preview.top, preview.left + preview.Width() / 2, preview.bottom);
    // Must be taken from left before that is deflated, so the halves split the preview without
    // overlap.
    CRect right(left.right, preview.top, preview.right, preview.bottom);
    dc.Draw3dRect(&preview, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    left.DeflateRect(1, 1);
    right.DeflateRect(0, 1, 1, 1);
    dc.FillSolidRect(&left, m_color);
    dc.FillSolidRect(&right, m_initial);
}

void XColorDialog::OnLButtonDown(UINT, CPoint point)
{
    const int cell = CellAt(point);
    if (cell < 0)
        return;
    const DWORD now = ::GetMessageTime();
    // The unsigned difference stays right when the message clock wraps round. A second press can
    // arrive as another button-down or as a double-click message; both end in OnLButtonDblClk.
    const int twice = cell == m_lastCell && now - m_lastClick <= ::GetDoubleClickTime();
    m_lastCell = cell;
    m_lastClick = now;
    SetColor(kPalette[cell]);
    if (twice)
        OnLButtonDblClk(0, point);
}

void XColorDialog::OnLButtonDblClk(UINT, CPoint point)
{
    const int cell = CellAt(point);
    if (cell < 0)
        return;
    SetColor(kPalette[cell]);
    // Forgets the cell, so a third quick press starts a new pair instead of reporting again.
    m_lastCell = -1;
    // Posted, not sent, so the parent handles it after this function has returned; the colour
    // travels in wParam.
    if (CWnd* parent = GetParent())
        parent->PostMessage(SelEndOkMessage(), (WPARAM)m_color, 0);
}
