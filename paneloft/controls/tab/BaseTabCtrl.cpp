/*
 * Paints a tab strip over the stock tab control. In mode 2 OnPaint fills one DRAWITEMSTRUCT and
 * hands it, changed for each tab, to DrawMainBorder, DrawItem and DrawItemBorder; in the other
 * modes the control's own painting runs. The base class has empty drawing hooks, and CEnTabCtrl
 * fills them in, taking every face and edge from GetTabColor, so the look flags and the stored
 * colours decide the result in one place. The mode may be set before or after the window exists,
 * as PreSubclassWindow applies the owner-draw style later.
 */
#include "controls/tab/BaseTabCtrl.h"

#include "views/util/Shade.h"

namespace {

const COLORREF kNone = 0xFFFFFFFF;

// The kit's "none" is all bits set; a value with any top-byte bit (the
// widgets' 0xFF000000 "none" among them) is no colour either, never drawn.
bool IsNone(COLORREF c) { return (c >> 24) != 0; }

void FillRect(HDC dc, int l, int t, int r, int b, COLORREF c)
{
    // An opaque ExtTextOut with no text fills the rectangle with the background colour, so no
    // brush has to be made and deleted. The DC keeps that background colour afterwards, which is
    // why DrawItem switches to transparent text.
    RECT rc = {l, t, r, b};
    ::SetBkColor(dc, c);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// CBaseTabCtrl

BEGIN_MESSAGE_MAP(CBaseTabCtrl, CTabCtrl)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CBaseTabCtrl::CBaseTabCtrl(int mode) : m_textColour(0), m_tabColour(kNone), m_backColour(kNone), m_mode(0)
{
    // No window exists yet, so this only stores the mode; a mode out of range leaves the 0 set
    // above.
    EnableDraw(mode);
}

CBaseTabCtrl::~CBaseTabCtrl() {}

void CBaseTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
void CBaseTabCtrl::DrawMainBorder(LPDRAWITEMSTRUCT) {}
void CBaseTabCtrl::DrawItemBorder(LPDRAWITEMSTRUCT) {}
COLORREF CBaseTabCtrl::GetTabColor(int) { return ::GetSysColor(COLOR_BTNFACE); }
COLORREF CBaseTabCtrl::GetTabTextColor(int) { return ::GetSysColor(COLOR_WINDOWTEXT); }

void CBaseTabCtrl::SetTextColor(unsigned long colour)
{
    m_textColour = static_cast<COLORREF>(colour);
    InvalidateShown(this);
}

void CBaseTabCtrl::SetTabColor(unsigned long colour)
{
    m_tabColour = static_cast<COLORREF>(colour);
    InvalidateShown(this);
}

void CBaseTabCtrl::SetBkgndColor(unsigned long colour)
{
    m_backColour = static_cast<COLORREF>(colour);
    InvalidateShown(this);
}

int CBaseTabCtrl::EnableDraw(int mode)
{
    if (mode < 0 || mode > 2) return 0;
    m_mode = mode;
    if (m_hWnd) {
        // Modes 1 and 2 share the owner-draw style; only OnPaint tells them apart.
        if (mode == 0)
            ModifyStyle(TCS_OWNERDRAWFIXED, 0);
        else
            ModifyStyle(0, TCS_OWNERDRAWFIXED);
        InvalidateShown(this);
    }
    return 1;
}

void CBaseTabCtrl::InvalidateShown(CWnd* wnd)
{
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (h && ::IsWindowVisible(h)) ::InvalidateRect(h, nullptr, TRUE);
}

void CBaseTabCtrl::PreSubclassWindow()
{
    CTabCtrl::PreSubclassWindow();
    if (m_mode != 0) ModifyStyle(0, TCS_OWNERDRAWFIXED);
}

BOOL CBaseTabCtrl::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, IsNone(m_backColour) ? ::GetSysColor(COLOR_BTNFACE) : m_backColour);
    return TRUE;
}

void CBaseTabCtrl::OnPaint()
{
    if (m_mode != 2) {
        Default();
        return;
    }
    CPaintDC dc(this);
    HDC hdc = dc.GetSafeHdc();
    // A paint DC starts with the system font, so the control's own is selected for the tab texts
    // and the old one put back before the DC is released.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? ::SelectObject(hdc, font) : nullptr;

    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_TAB;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID());
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = m_hWnd;
    dis.hDC = hdc;

    CRect client, display;
    GetClientRect(&client);
    display = client;
    // AdjustRect turns the client area into the page area below the tabs; the frame starts 2
    // pixels above it.
    AdjustRect(FALSE, &display);
    dis.rcItem = client;
    dis.rcItem.top = display.top - 2;
    DrawMainBorder(&dis);

    const int n = GetItemCount();
    int sel = GetCurSel();
    // Runs from the last tab to the first, so where neighbours overlap the lower index ends on
    // top. The selected tab is left for the end, to cover them all.
    for (int i = n - 1; i >= 0; --i) {
        if (i == sel) continue;
        dis.itemID = static_cast<UINT>(i);
        dis.itemState = 0;
        GetItemRect(i, &dis.rcItem);
        DrawItem(&dis);
        DrawItemBorder(&dis);
    }
    if (n > 0) {
        if (sel < 0) {
            // A strip with tabs is not painted without a selection. SetCurSel sends no
            // TCN_SELCHANGE, so no change handler runs from inside the painting.
            SetCurSel(0);
            sel = 0;
        }
        dis.itemID = static_cast<UINT>(sel);
        dis.itemState = ODS_SELECTED;
        GetItemRect(sel, &dis.rcItem);
        // An item at 4 to 20 is drawn at 2 to 22, reaching over the frame drawn earlier.
        dis.rcItem.top -= 2;
        dis.rcItem.bottom += 2;
        DrawItem(&dis);
        DrawItemBorder(&dis);
    }
    if (oldFont) ::SelectObject(hdc, oldFont);
}

// ---------------------------------------------------------------------------
// CEnTabCtrl

CEnTabCtrl::CEnTabCtrl() : CBaseTabCtrl(0), m_look(0) {}
CEnTabCtrl::~CEnTabCtrl() {}

// Stores flags only; neither the window style nor the picture changes until something else sets
// the style or repaints.
void CEnTabCtrl::EnableCustomLook(int enable, unsigned long flags) { m_look = enable ? flags : 0; }

void CEnTabCtrl::PreSubclassWindow()
{
    CBaseTabCtrl::PreSubclassWindow();
    if (m_look) ModifyStyle(0, TCS_OWNERDRAWFIXED);
}

// The flags are tried in order. TABLOOK_TABCOLOR wins over everything, so selected and unselected
// tabs then share one face; next comes the selected tab, then flat tabs that take the plain back
// colour, and last the 0.9 shade of the base.
COLORREF CEnTabCtrl::GetTabColor(int selected)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF back = IsNone(m_backColour) ? face : m_backColour;
    const COLORREF base = (m_look & TABLOOK_COLOR) ? back : face;
    if (m_look & TABLOOK_TABCOLOR) return IsNone(m_tabColour) ? face : m_tabColour;
    if (selected) return (m_look & TABLOOK_SELECTION) ? TabLighterShade(base, 1.4f) : face;
    if ((m_look & TABLOOK_FLAT) && !(m_look & TABLOOK_BACKTABS)) return back;
    return DarkerShade(base, 0.9f);
}

COLORREF CEnTabCtrl::GetTabTextColor(int selected)
{
    if (m_look & TABLOOK_TEXTCOLOR) return m_textColour;
    if (selected) return ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF back = IsNone(m_backColour) ? face : m_backColour;
    // Unselected text is derived from the background it stands on, so it follows a change of the
    // back colour.
    return DarkerShade((m_look & (TABLOOK_FLAT | TABLOOK_COLOR)) ? back : face, 0.5f);
}

void CEnTabCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis) return;
    HDC dc = dis->hDC;
    // Selection is asked of the control, not read from itemState, so the same code serves OnPaint
    // and the control's own draw requests.
    const int selected = static_cast<int>(dis->itemID) == GetCurSel();
    CRect face(dis->rcItem);
    // In mode 2 an item ending at 20 arrives as 22 when selected and its face ends at 21; an
    // unselected one arrives as 20 and ends at 22.
    face.bottom += selected ? -1 : 2;
    const COLORREF c = GetTabColor(selected);
    HDC screen = ::GetDC(nullptr);
    const int bpp = ::GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    if ((m_look & TABLOOK_GRADIENT) && bpp >= 16) {
        COLORREF end;
        if (selected)
            end = ::GetSysColor(COLOR_BTNFACE);
        else if ((m_look & TABLOOK_COLOR) && !IsNone(m_backColour))
            end = DarkerShade(m_backColour, 0.7f);
        else
            end = DarkerShade(::GetSysColor(COLOR_BTNFACE), 0.7f);
        // Bands of 2 pixels run from the tab colour to the end colour: with 200 to 100 over a
        // height of 20, the band at i = 10 gets 150. With a height of 0 or less the loop does not
        // run, so nothing is divided by 0.
        const int h = face.Height();
        for (int i = 0; i < h; i += 2) {
            const int r = GetRValue(c) + (i * (GetRValue(end) - GetRValue(c))) / h;
            const int g = GetGValue(c) + (i * (GetGValue(end) - GetGValue(c))) / h;
            const int b = GetBValue(c) + (i * (GetBValue(end) - GetBValue(c))) / h;
            FillRect(dc, face.left, face.top + i, face.right, face.top + i + 2, RGB(r, g, b));
        }
    } else {
        FillRect(dc, face.left, face.top, face.right, face.bottom, c);
    }

    face.left += 3;
    face.top += selected ? 4 : 3;
    ::SetBkMode(dc, TRANSPARENT);
    // Zeroed and longer than cchTextMax, so DrawTextA, which is given no length, finds a
    // terminator.
    char text[102] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = 99;
    GetItem(static_cast<int>(dis->itemID), &item);
    CImageList* images = GetImageList();
    if (images && images->GetSafeHandle() && item.iImage >= 0) {
        ImageList_Draw(static_cast<HIMAGELIST>(images->GetSafeHandle()), item.iImage, dc, face.left, face.top,
                       ILD_TRANSPARENT);
        // Room for a 16 pixel image and a gap of 3; the text is then centred in what is left.
        face.left += 19;
    }
    face.right -= 3;
    ::SetTextColor(dc, GetTabTextColor(selected));
    ::DrawTextA(dc, text, -1, &face, DT_CENTER | DT_NOPREFIX | DT_SINGLELINE | DT_END_ELLIPSIS);
}

void CEnTabCtrl::DrawItemBorder(LPDRAWITEMSTRUCT dis)
{
    if (!dis) return;
    HDC dc = dis->hDC;
    const int selected = static_cast<int>(dis->itemID) == GetCurSel();
    const bool back = (m_look & TABLOOK_BACKTABS) != 0;
    const COLORREF c = GetTabColor(selected);
    const COLORREF hi = TabLighterShade(c, 1.5f), hi2 = TabLighterShade(c, 1.25f);
    const COLORREF lo = DarkerShade(c, 0.5f), lo2 = DarkerShade(c, 0.75f);
    const int L = dis->rcItem.left, T = dis->rcItem.top, R = dis->rcItem.right;
    int B = dis->rcItem.bottom;
    if (m_look & TABLOOK_FLAT) {
        // Flat unselected tabs get just a dark line on either side and no top edge.
        if (!selected && !back) {
            FillRect(dc, L - 1, T, L, B, lo);
            FillRect(dc, R - 1, T, R, B, lo);
            return;
        }
        B += selected ? -1 : 1;
        FillRect(dc, L, T, L + 1, B, hi);
        FillRect(dc, L, T, R, T + 1, hi);
        FillRect(dc, R - 1, T, R, B, lo);
        return;
    }
    // The raised shape leaves out the two top corner pixels. The selected tab's sides stop 1 pixel
    // short, while those of a back tab go 1 further and are closed by the bottom line at the end.
    if (selected || back) B += selected ? -1 : 1;
    FillRect(dc, L, T + 2, L + 1, B, hi);
    FillRect(dc, L + 1, T + 1, L + 2, T + 2, hi);
    FillRect(dc, L + 2, T, R - 2, T + 1, hi);
    FillRect(dc, L + 1, T + 2, L + 2, B, hi2);
    FillRect(dc, L + 2, T + 1, R - 2, T + 2, hi2);
    FillRect(dc, R - 1, T + 2, R, B, lo);
    FillRect(dc, R - 2, T + 1, R - 1, T + 2, lo);
    FillRect(dc, R - 2, T + 2, R - 1, B, lo2);
    if (!selected && back) FillRect(dc, L, B - 1, R, B, hi);
}

void CEnTabCtrl::DrawMainBorder(LPDRAWITEMSTRUCT dis)
{
    if (!dis) return;
    // The frame takes its shades from the unselected tab's colour, so it matches the strip
    // whichever tab is active.
    const COLORREF c = GetTabColor(0);
    CDC* dc = CDC::FromHandle(dis->hDC);
    dc->Draw3dRect(&dis->rcItem, TabLighterShade(c, 1.5f), DarkerShade(c, 0.75f));
}
