/*
 * Paints a chosen colour into a bitmap that serves as a push button's face, and writes a chosen
 * font into another button's caption. Values may be set before or after the window is attached:
 * without a window they are just stored, and PreSubclassWindow turns them into the face or the
 * caption. OnClicked handles the click reflected by the parent: TRUE on Cancel ends the click
 * there, FALSE after OK passes it on.
 */
#include "widgets/buttons/ColorButton.h"

namespace {
// The colour dialog writes the user's own custom colours back into this array, so they last until
// the process ends or a filler replaces them.
COLORREF g_customColors[16];
} // namespace

COLORREF* CColorButton::GetCustomColors() { return g_customColors; }

BEGIN_MESSAGE_MAP(CColorButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CColorButton::CColorButton() : m_color(::GetSysColor(COLOR_BTNFACE)), m_filler(nullptr) {}

CColorButton::~CColorButton() { m_face.DeleteObject(); }

void CColorButton::SetColor(COLORREF color)
{
    m_color = color;
    DrawFace();
}

void CColorButton::PreSubclassWindow()
{
    CRect rect;
    ::GetWindowRect(m_hWnd, &rect);
    HDC dc = ::GetDC(m_hWnd);
    // Attach needs an empty object, so an earlier bitmap goes first. The new one is made for the
    // window's DC, because a fresh memory DC would give a monochrome bitmap.
    m_face.DeleteObject();
    m_face.Attach(::CreateCompatibleBitmap(dc, rect.Width(), rect.Height()));
    ::ReleaseDC(m_hWnd, dc);
    // Plain push buttons show an image only with the bitmap style.
    ::SetWindowLongA(m_hWnd, GWL_STYLE, ::GetWindowLongA(m_hWnd, GWL_STYLE) | BS_BITMAP);
    ::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)(HBITMAP)m_face);
    DrawFace();
    CButton::PreSubclassWindow();
}

void CColorButton::DrawFace()
{
    if (!m_hWnd || !m_face.GetSafeHandle())
        return;
    HDC dc = ::GetDC(m_hWnd);
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, (HBITMAP)m_face);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    HBRUSH brush = ::CreateSolidBrush(m_color);
    ::FillRect(mem, &client, brush);
    ::DeleteObject(brush);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(m_hWnd, dc);
}

BOOL CColorButton::OnClicked()
{
    if (m_filler) {
        CArray<COLORREF, COLORREF> colors;
        m_filler->FillColors(colors);
        // A filler that adds 3 colours replaces entries 0 to 2 and leaves 3 to 15 as they were.
        for (int i = 0; i < 16 && i < colors.GetSize(); ++i)
            g_customColors[i] = colors[i];
    }
    CColorDialog dialog(m_color, CC_RGBINIT | CC_FULLOPEN | CC_SOLIDCOLOR);
    dialog.m_cc.lpCustColors = g_customColors;
    if (dialog.DoModal() != IDOK)
        return TRUE;
    SetColor(dialog.GetColor());
    return FALSE;
}

void CColorButton::OnDestroy()
{
    CButton::OnDestroy();
    m_face.DeleteObject();
}

// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFontButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CFontButton::CFontButton() : m_pointSize(10) {}
CFontButton::~CFontButton() {}

void CFontButton::SetFont(CString face, int pointSize)
{
    if (face.IsEmpty())
        return;
    m_face = face;
    m_pointSize = pointSize;
    UpdateCaption();
}

void CFontButton::UpdateCaption()
{
    if (!m_hWnd)
        return;
    CString caption;
    caption.Format("%s %d", (const char*)m_face, m_pointSize);
    ::SetWindowTextA(m_hWnd, caption);
}

void CFontButton::PreSubclassWindow()
{
    // With no face set before, the window's own font supplies the name; the size is not read from
    // it and keeps its stored value.
    if (m_face.IsEmpty()) {
        HFONT font = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
        LOGFONTA lf = {};
        if (!font)
            font = (HFONT)::GetStockObject(SYSTEM_FONT);
        if (::GetObjectA(font, sizeof lf, &lf))
            m_face = lf.lfFaceName;
    }
    UpdateCaption();
    CButton::PreSubclassWindow();
}

BOOL CFontButton::OnClicked()
{
    CFontDialog dialog(nullptr, CF_SCREENFONTS | CF_EFFECTS, nullptr, nullptr);
    dialog.m_cf.Flags &= ~CF_EFFECTS;
    dialog.m_cf.Flags |= CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    CFont font;
    // CreatePointFont takes tenths of a point, so 10 becomes 100; iPointSize comes back in tenths
    // too, and 120 is stored as 12.
    if (font.CreatePointFont(m_pointSize * 10, m_face))
        font.GetLogFont(&dialog.m_lf);
    dialog.m_cf.lpLogFont = &dialog.m_lf;
    if (dialog.DoModal() != IDOK)
        return TRUE;
    m_face = dialog.GetFaceName();
    m_pointSize = dialog.m_cf.iPointSize / 10;
    UpdateCaption();
    return FALSE;
}
