/*
 * Paints a navigation button from a background colour, an optional edge and one of two icons.
 * Mouse movement sets the hot flag and requests a leave message, the leave message clears it, and
 * each such change invalidates the window so that DrawItem chooses colour and icon anew. The icons
 * are built from resources and owned by the button, which destroys them when they are replaced and
 * in its destructor.
 */
#include "views/browser/VHTMLNavButton.h"

#include "controls/base/ModuleRes.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CVHTMLNavButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CVHTMLNavButton::CVHTMLNavButton()
    : m_normal(nullptr), m_hotIcon(nullptr), m_size(16), m_flat(0), m_hot(false), m_tracking(false)
{
    for (COLORREF& c : m_colors)
        c = ::GetSysColor(COLOR_BTNFACE);
}

CVHTMLNavButton::~CVHTMLNavButton()
{
    if (m_normal)
        ::DestroyIcon(m_normal);
    if (m_hotIcon)
        ::DestroyIcon(m_hotIcon);
}

void CVHTMLNavButton::PreSubclassWindow()
{
    // Windows asks a button's owner to draw it only when this style is set; without it DrawItem
    // would not run.
    ModifyStyle(0, BS_OWNERDRAW);
}

void CVHTMLNavButton::SetIcons(UINT hotIcon, UINT normalIcon, int size)
{
    m_size = size;
    // The icon files are RCDATA resources: the first image of each is made an icon.
    auto load = [size](UINT id) -> HICON {
        HMODULE m = PaneloftInstance();
        HRSRC r = id ? ::FindResourceA(m, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10)) : nullptr;
        HGLOBAL g = r ? ::LoadResource(m, r) : nullptr;
        const BYTE* p = g ? static_cast<const BYTE*>(::LockResource(g)) : nullptr;
        DWORD n = r ? ::SizeofResource(m, r) : 0;
        // An icon file starts with a 6-byte header, then a 16-byte entry per image. The first
        // entry has the data size at its byte 8 and the data offset at its byte 12.
        if (!p || n < 6 + 16)
            return nullptr;
        DWORD bytes, offset;
        memcpy(&bytes, p + 6 + 8, 4);
        memcpy(&offset, p + 6 + 12, 4);
        // Testing offset first keeps n - offset from wrapping. With n 1000 and offset 900, a size
        // of 200 exceeds the remaining 100 and is refused.
        if (offset > n || bytes > n - offset)
            return nullptr;
        return ::CreateIconFromResourceEx(const_cast<BYTE*>(p + offset), bytes, TRUE, 0x00030000, size, size,
                                          LR_DEFAULTCOLOR);
    };
    if (m_normal)
        ::DestroyIcon(m_normal);
    if (m_hotIcon)
        ::DestroyIcon(m_hotIcon);
    m_normal = load(normalIcon);
    m_hotIcon = load(hotIcon);
    if (m_hWnd)
        Invalidate();
}

void CVHTMLNavButton::SetColor(int index, COLORREF colour, BOOL repaint)
{
    if (index < 0 || index >= 6)
        return;
    m_colors[index] = colour;
    if (repaint && m_hWnd)
        Invalidate();
}

COLORREF CVHTMLNavButton::GetColor(int index) const
{
    return index >= 0 && index < 6 ? m_colors[index] : ::GetSysColor(COLOR_BTNFACE);
}

void CVHTMLNavButton::OnMouseMove(UINT, CPoint)
{
    // TrackMouseEvent reports one leave per request, so OnMouseLeave clears this flag. A failed
    // request leaves it false and the next move asks again.
    if (!m_tracking) {
        TRACKMOUSEEVENT t = {sizeof t, TME_LEAVE, m_hWnd, 0};
        m_tracking = ::TrackMouseEvent(&t) != FALSE;
    }
    if (!m_hot) {
        m_hot = true;
        Invalidate();
    }
    Default();
}

LRESULT CVHTMLNavButton::OnMouseLeave(WPARAM, LPARAM)
{
    m_tracking = false;
    if (m_hot) {
        m_hot = false;
        Invalidate();
    }
    return 0;
}

void CVHTMLNavButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    HDC dc = dis->hDC;
    RECT rc = dis->rcItem;
    bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    bool focus = (dis->itemState & ODS_FOCUS) != 0;
    COLORREF back = (m_hot || pressed) ? m_colors[COLOR_BK_IN] : (focus ? m_colors[COLOR_BK_FOCUS] : m_colors[COLOR_BK_OUT]);
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &rc, brush);
    ::DeleteObject(brush);
    if (!m_flat)
        ::DrawEdge(dc, &rc, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    HICON icon = ((m_hot || pressed) && m_hotIcon && !disabled) ? m_hotIcon : m_normal;
    if (icon) {
        int w = rc.right - rc.left, h = rc.bottom - rc.top;
        int size = m_size < w && m_size < h ? m_size : (w < h ? w : h);
        // A 16-pixel icon in a 32 by 22 button at the origin goes to (8, 3), or to (9, 4) while
        // pressed.
        int x = rc.left + (w - size) / 2 + (pressed ? 1 : 0), y = rc.top + (h - size) / 2 + (pressed ? 1 : 0);
        if (disabled)
            ::DrawState(dc, nullptr, nullptr, (LPARAM)icon, 0, x, y, size, size, DST_ICON | DSS_DISABLED);
        else
            ::DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
    }
}
