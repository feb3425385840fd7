/*
 * Keeps a list of panes in m_panes and mirrors it into the system's status bar control. The
 * setters change that list first and then send it on, most of them through UpdateParts(), which
 * works out the panes' right edges and resends the texts; SetPaneText() sends just its one text.
 * The list does not depend on the window, so panes may be set before Create(), which ends by
 * handing them over. A change of the bar's size runs the same layout again.
 */
#include "statusbar/MultiPaneStatusBar.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(CMultiPaneStatusBar, CWnd)
ON_WM_SIZE()
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {
// The control takes a pane's index and its drawing bits in one WPARAM, index in the low byte, so
// callers OR this result onto the index. KIT_PANE_STRETCH is left out because it only steers the
// layout in UpdateParts().
UINT TextStyle(UINT style)
{
    UINT s = 0;
    if (style & KIT_PANE_NOBORDERS) s |= SBT_NOBORDERS;
    if (style & KIT_PANE_POPOUT) s |= SBT_POPOUT;
    return s;
}
}  // namespace

CMultiPaneStatusBar::CMultiPaneStatusBar() {}

CMultiPaneStatusBar::~CMultiPaneStatusBar()
{
    // Done in the destructor's body, while m_panes still exists for messages sent during the
    // destruction.
    if (m_hWnd) DestroyWindow();
}

BOOL CMultiPaneStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    HWND p = parent ? parent->GetSafeHwnd() : nullptr;
    // A second Create() on a live bar is refused, as is a missing parent window.
    if (!p || m_hWnd) return FALSE;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    // These styles stop the control from placing itself, so the position set below holds.
    style |= WS_CHILD | CCS_BOTTOM | CCS_NOPARENTALIGN | CCS_NORESIZE;
    // A grip asked for in style is dropped; only the parent's frame decides.
    style &= ~static_cast<DWORD>(SBARS_SIZEGRIP);
    if (::GetWindowLongPtrA(p, GWL_STYLE) & WS_THICKFRAME) style |= SBARS_SIZEGRIP;
    // Its own height: the control's default for the parent's width.
    CRect pr;
    ::GetClientRect(p, &pr);
    // The height of 20 is provisional. CCS_NORESIZE is lifted for one WM_SIZE afterwards so that
    // the control can choose its own height.
    if (!CreateEx(0, STATUSCLASSNAMEA, "", style, 0, pr.bottom - 20, pr.Width(), 20, p,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    // Let the control settle its height, then dock at the bottom.
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, ::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & ~CCS_NORESIZE);
    ::SendMessageA(m_hWnd, WM_SIZE, 0, 0);
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, ::GetWindowLongPtrA(m_hWnd, GWL_STYLE) | CCS_NORESIZE);
    CRect r;
    ::GetWindowRect(m_hWnd, &r);
    // With a parent 300 high and a settled height of 22, the bar's top lands at 278.
    int h = r.Height() > 0 ? r.Height() : 20;
    ::SetWindowPos(m_hWnd, nullptr, 0, pr.bottom - h, pr.Width(), h, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateParts();
    return TRUE;
}

BOOL CMultiPaneStatusBar::SetIndicators(const UINT* ids, int count)
{
    if (count < 1) return FALSE;
    m_panes.RemoveAll();
    for (int i = 0; i < count; ++i) {
        Pane p = {ids ? ids[i] : 0u, KIT_PANE_NORMAL, 0, CString()};
        if (p.id) {
            p.text.LoadString(p.id);
            // Before Create() this is the screen's DC and WM_GETFONT yields no font, so nothing is
            // selected and the DC's own font measures the text.
            HDC dc = ::GetDC(m_hWnd);
            if (dc) {
                HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
                SIZE sz = {0, 0};
                ::GetTextExtentPoint32A(dc, p.text, p.text.GetLength(), &sz);
                if (old) ::SelectObject(dc, old);
                ::ReleaseDC(m_hWnd, dc);
                p.width = sz.cx;
            }
        }
        m_panes.Add(p);
    }
    UpdateParts();
    return TRUE;
}

int CMultiPaneStatusBar::CommandToIndex(UINT id) const
{
    // The first match wins, so an id of 0 finds the first separator.
    for (INT_PTR i = 0; i < m_panes.GetSize(); ++i)
        if (m_panes[i].id == id) return static_cast<int>(i);
    return -1;
}

void CMultiPaneStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetCount()) return;
    Pane& p = m_panes[index];
    p.id = id;
    p.style = style;
    p.width = width < 0 ? 0 : width;
    UpdateParts();
}

void CMultiPaneStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    // On a bad index the three outputs keep what the caller put in them.
    if (index < 0 || index >= GetCount()) return;
    const Pane& p = m_panes[index];
    id = p.id;
    style = p.style;
    width = p.width;
}

UINT CMultiPaneStatusBar::GetPaneStyle(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[index].style : 0;
}

void CMultiPaneStatusBar::SetPaneStyle(int index, UINT style)
{
    if (index < 0 || index >= GetCount()) return;
    m_panes[index].style = style;
    UpdateParts();
}

BOOL CMultiPaneStatusBar::SetPaneText(int index, LPCSTR text, BOOL update)
{
    if (index < 0 || index >= GetCount()) return FALSE;
    Pane& p = m_panes[index];
    // Stored even without a window; UpdateParts() sends it later.
    p.text = text ? text : "";
    if (m_hWnd) {
        ::SendMessageA(m_hWnd, SB_SETTEXTA, static_cast<WPARAM>(index) | TextStyle(p.style),
                       reinterpret_cast<LPARAM>(static_cast<LPCSTR>(p.text)));
        if (update) ::UpdateWindow(m_hWnd);
    }
    return TRUE;
}

CString CMultiPaneStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[index].text : CString();
}

void CMultiPaneStatusBar::GetPaneText(int index, CString& text) const { text = GetPaneText(index); }

void CMultiPaneStatusBar::GetItemRect(int index, LPRECT rect) const
{
    ::SetRectEmpty(rect);
    if (m_hWnd && index >= 0 && index < GetCount())
        ::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

void CMultiPaneStatusBar::UpdateParts()
{
    if (!m_hWnd) return;
    const int n = GetCount();
    if (n == 0) {
        // An edge of -1 runs to the bar's right border, leaving one plain part.
        int edge = -1;
        ::SendMessageA(m_hWnd, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&edge));
        return;
    }
    CRect r;
    ::GetClientRect(m_hWnd, &r);
    int total = r.Width();
    // Leave room for the grip; the stretching panes share what remains.
    if (::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & SBARS_SIZEGRIP) total -= ::GetSystemMetrics(SM_CXVSCROLL);
    const int gap = 4;
    int fixed = 0, stretch = 0;
    for (int i = 0; i < n; ++i) {
        if (m_panes[i].style & KIT_PANE_STRETCH)
            ++stretch;
        else
            fixed += m_panes[i].width + gap;
    }
    // Width 400 without a grip, a stretching pane of width 0, then fixed panes of 60 and 80: fixed
    // is 64 + 84 = 148, spare 252, and the edges are 252, 316 and -1.
    int spare = total - fixed;
    CArray<int, int> edges;
    int x = 0;
    for (int i = 0; i < n; ++i) {
        int w = m_panes[i].width + gap;
        if (m_panes[i].style & KIT_PANE_STRETCH) {
            int share = stretch > 0 ? spare / stretch : 0;
            // A stretching pane does not shrink below its own width plus the gap, even when spare
            // is negative.
            w = share > m_panes[i].width + gap ? share : m_panes[i].width + gap;
        }
        x += w;
        // The last edge also takes up the pixels lost in the division of spare.
        edges.Add(i == n - 1 ? -1 : x);
    }
    ::SendMessageA(m_hWnd, SB_SETPARTS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(edges.GetData()));
    for (int i = 0; i < n; ++i)
        ::SendMessageA(m_hWnd, SB_SETTEXTA, static_cast<WPARAM>(i) | TextStyle(m_panes[i].style),
                       reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_panes[i].text)));
}

void CMultiPaneStatusBar::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    UpdateParts();
}

void CMultiPaneStatusBar::OnTimer(UINT_PTR id)
{
    // The bar runs no timers of its own yet; others pass on.
    CWnd::OnTimer(id);
}
