/*
 * Draws and drags the bar and fits the two panes to it. A button press captures the mouse and
 * records the bar's screen rectangle; moves only draw a ghost outline on the parent, and the
 * release places the real window, resizes the panes and reports the end. The pane pointers are
 * only borrowed. Layout is done in the client coordinates of the bar's parent, so bar and panes
 * must share that parent.
 */
#include "controls/child/SplitterBar.h"

#include "views/util/Shade.h"

IMPLEMENT_DYNAMIC(CSplitterBar, CWnd)

BEGIN_MESSAGE_MAP(CSplitterBar, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

// Prefers the split cursors from the MFC resources and falls back to the system's size arrows when
// the module or the cursor is not found. LoadCursor hands out shared cursors, so nothing has to
// destroy them.
HCURSOR SplitCursor(bool horizontal)
{
    LPCSTR name = MAKEINTRESOURCEA(horizontal ? AFX_IDC_VSPLITBAR : AFX_IDC_HSPLITBAR);
    HINSTANCE module = AfxFindResourceHandle(name, reinterpret_cast<LPCSTR>(RT_GROUP_CURSOR));
    HCURSOR c = module ? ::LoadCursorA(module, name) : nullptr;
    return c ? c : ::LoadCursorA(nullptr, horizontal ? IDC_SIZENS : IDC_SIZEWE);
}

}  // namespace

CSplitterBar::CSplitterBar()
    : m_dragging(0),
      m_pane1(nullptr),
      m_pane2(nullptr),
      m_horizontal(0),
      m_visible(1),
      m_id(0),
      m_message(0),
      m_notify(nullptr),
      m_margin(10),
      m_colour(0),
      m_light(0),
      m_dark(0)
{
    ::SetRectEmpty(&m_startRect);
    ::SetRectEmpty(&m_lastRect);
    ::SetRectEmpty(&m_workRect);
    SetColor(::GetSysColor(COLOR_BTNFACE));
}

CSplitterBar::~CSplitterBar() {}

int CSplitterBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, int horizontal, int message,
                         CWnd* notify)
{
    m_message = message;
    m_notify = notify ? notify : parent;
    m_horizontal = horizontal;
    m_id = id;
    // The visible flag overrides the caller's style, so a SetVisible made before Create still
    // holds.
    style = m_visible ? (style | WS_VISIBLE) : (style & ~static_cast<DWORD>(WS_VISIBLE));
    return CWnd::Create(nullptr, "", style, rect, parent, id) ? 1 : 0;
}

// Gives a window's rectangle in the client coordinates of the bar's parent, which is what
// MoveWindow expects for a child. A null or uncreated window gives an empty rectangle.
RECT CSplitterBar::RectIn(CWnd* wnd)
{
    RECT r = {};
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (!h) return r;
    ::GetWindowRect(h, &r);
    HWND parent = ::GetParent(m_hWnd);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void CSplitterBar::SetPanes(CWnd* pane1, CWnd* pane2)
{
    m_pane1 = pane1;
    m_pane2 = pane2;
    if (!m_hWnd || !m_pane1 || !m_pane1->GetSafeHwnd()) return;
    RECT p = RectIn(m_pane1);
    RECT b = p;
    if (m_horizontal) {
        const int t = ::GetSystemMetrics(SM_CXFRAME);
        b.top = p.bottom - t / 2;
        b.bottom = b.top + t;
    } else {
        const int t = ::GetSystemMetrics(SM_CYFRAME);
        // The bar straddles the pane's edge: with t = 8 and a pane ending at 200 it covers 196 to
        // 204, and MovePanes then trims both panes to those edges.
        b.left = p.right - t / 2;
        b.right = b.left + t;
    }
    MoveWindow(&b, TRUE);
    MovePanes();
}

void CSplitterBar::GetPanes(CWnd** pane1, CWnd** pane2)
{
    if (pane1) *pane1 = m_pane1;
    if (pane2) *pane2 = m_pane2;
}

// Moves only the edge of each pane that touches the bar; the outer edges stay. Does nothing until
// the bar and both panes have windows.
void CSplitterBar::MovePanes()
{
    if (!m_hWnd || !m_pane1 || !m_pane2 || !m_pane1->GetSafeHwnd() || !m_pane2->GetSafeHwnd()) return;
    RECT bar = RectIn(this);
    RECT a = RectIn(m_pane1);
    RECT b = RectIn(m_pane2);
    if (m_horizontal) {
        a.bottom = bar.top;
        b.top = bar.bottom;
    } else {
        a.right = bar.left;
        b.left = bar.right;
    }
    m_pane1->MoveWindow(&a, TRUE);
    m_pane2->MoveWindow(&b, TRUE);
    if (CWnd* parent = GetParent()) parent->Invalidate(TRUE);
}

void CSplitterBar::SetColor(unsigned long colour)
{
    m_colour = static_cast<COLORREF>(colour & 0xFFFFFF);
    m_light = LighterShade(m_colour, 1.25f);
    m_dark = DarkerShade(m_colour, 0.75f);
    if (m_hWnd) Invalidate(TRUE);
}

void CSplitterBar::SetVisible(int visible)
{
    m_visible = visible;
    if (!m_hWnd) return;
    ShowWindow(visible ? SW_SHOW : SW_HIDE);
    // A hidden window keeps its rectangle, so the panes still leave the bar's gap between them.
    if (m_pane1 && m_pane2) MovePanes();
}

int CSplitterBar::IsCursorOverSplitter(const CPoint& screenPoint)
{
    if (!m_visible || !m_hWnd) return 0;
    CRect r;
    GetWindowRect(&r);
    return r.PtInRect(screenPoint) ? 1 : 0;
}

void CSplitterBar::Notify(int phase)
{
    if (m_notify && m_notify->GetSafeHwnd())
        m_notify->SendMessage(static_cast<UINT>(m_message), m_id, phase);
}

void CSplitterBar::DrawDraggingBar(CPoint point, DRAGFLAG flag)
{
    CWnd* parent = GetParent();
    if (!parent) return;
    ClientToScreen(&point);
    m_workRect = m_startRect;
    const int w = m_startRect.right - m_startRect.left, h = m_startRect.bottom - m_startRect.top;
    if (m_horizontal) {
        m_workRect.top = point.y;
        m_workRect.bottom = point.y + h;
    } else {
        m_workRect.left = point.x;
        m_workRect.right = point.x + w;
    }
    HWND ph = parent->GetSafeHwnd();
    const LONG_PTR style = ::GetWindowLongPtrA(ph, GWL_STYLE);
    const bool clip = (style & WS_CLIPCHILDREN) != 0;
    // With WS_CLIPCHILDREN set, drawing on the parent would be cut away wherever the panes lie.
    // The style is dropped before GetDC and put back after drawing.
    if (clip) ::SetWindowLongPtrA(ph, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN));
    CDC* dc = parent->GetDC();
    if (dc) {
        CRect now(m_workRect);
        parent->ScreenToClient(&now);
        CSize size(now.Width(), now.Height());
        if (flag == DRAG_START) {
            dc->DrawDragRect(&now, size, nullptr, size);
        } else {
            CRect last(m_lastRect);
            CSize lastSize(last.Width(), last.Height());
            // DrawDragRect inverts pixels, so passing the last rectangle erases the old ghost
            // while the new one is drawn.
            dc->DrawDragRect(&now, size, &last, lastSize);
        }
        // Held in the parent's client coordinates, while m_startRect and m_workRect are in screen
        // coordinates.
        m_lastRect = now;
        parent->ReleaseDC(dc);
    }
    if (clip) ::SetWindowLongPtrA(ph, GWL_STYLE, style);
}

int CSplitterBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1) return -1;
    GetWindowRect(&m_startRect);
    // Top of the sibling order, so a pane that overlaps the bar does not cover it.
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 0;
}

void CSplitterBar::OnPaint()
{
    if (!GetUpdateRect(nullptr)) return;
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.Draw3dRect(&r, m_light, m_dark);
    r.DeflateRect(1, 1);
    dc.FillSolidRect(&r, m_colour);
}

// The whole window counts as client area, so presses anywhere on it arrive as the client mouse
// messages handled below.
LRESULT CSplitterBar::OnNcHitTest(CPoint) { return HTCLIENT; }

BOOL CSplitterBar::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    DWORD pos = ::GetMessagePos();
    // The halves are signed: monitors left of or above the primary one have negative coordinates.
    CPoint pt(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    if (IsCursorOverSplitter(pt)) {
        ::SetCursor(SplitCursor(m_horizontal != 0));
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CSplitterBar::OnLButtonDown(UINT flags, CPoint pt)
{
    CPoint screen = pt;
    ClientToScreen(&screen);
    if (m_visible && IsCursorOverSplitter(screen)) {
        // Capture keeps the moves and the release coming here once the pointer has left the narrow
        // bar.
        SetCapture();
        m_dragging = 1;
        GetWindowRect(&m_startRect);
        DrawDraggingBar(pt, DRAG_START);
        Notify(DRAG_START);
        return;
    }
    CWnd::OnLButtonDown(flags, pt);
}

void CSplitterBar::OnMouseMove(UINT flags, CPoint pt)
{
    if ((flags & MK_LBUTTON) && m_dragging) {
        DrawDraggingBar(pt, DRAG_MOVE);
        Notify(DRAG_MOVE);
        return;
    }
    CWnd::OnMouseMove(flags, pt);
}

void CSplitterBar::OnLButtonUp(UINT flags, CPoint pt)
{
    CWnd* parent = GetParent();
    if (m_dragging && parent) {
        CRect client;
        parent->GetClientRect(&client);
        parent->ClientToScreen(&client);
        const int w = m_startRect.right - m_startRect.left, h = m_startRect.bottom - m_startRect.top;
        const int lo = (m_horizontal ? client.top : client.left) + m_margin;
        // A client area from 100 to 500 on screen, a bar 8 wide and a margin of 10 give lo = 110
        // and hi = 482, so a release at 495 puts the bar's left edge at 482.
        const int hi = (m_horizontal ? client.bottom - h : client.right - w) - m_margin;
        DrawDraggingBar(pt, DRAG_END);
        CPoint screen = pt;
        ClientToScreen(&screen);
        CRect place(m_startRect);
        if (m_horizontal)
            place.OffsetRect(0, SplitterClamp(screen.y, lo, hi) - place.top);
        else
            place.OffsetRect(SplitterClamp(screen.x, lo, hi) - place.left, 0);
        parent->ScreenToClient(&place);
        MoveWindow(&place, TRUE);
        UpdateWindow();
        ReleaseCapture();
        m_dragging = 0;
        MovePanes();
        // Sent last, so the receiver finds the bar and panes in their final places and IsDragging
        // at 0.
        Notify(DRAG_END);
    }
    CWnd::OnLButtonUp(flags, pt);
}
