/*
 * Lets the user drag a bound control to resize the panes on its two sides. Panes are kept as
 * control ids or window pointers and turned into handles anew for each layout or drag. A button
 * press computes a cursor clip from the minimums, then runs its own message loop that draws only
 * an outline; on release the control moves, RecalcLayout fits the panes to it and the parent is
 * told. BindWithControl has to come first, since without a window and parent both layout and drag
 * do nothing.
 */
#include "dialogs/splitter/SplitterWnd.h"

namespace {

// The result is in parent client coordinates, which MoveWindow expects for a child window.
RECT InParent(HWND wnd, HWND parent)
{
    RECT r = {};
    ::GetWindowRect(wnd, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

template <int Axis>
bool ClipFor(HWND self, HWND parent, int minFirst, int minSecond, const CArray<HWND, HWND>& first,
             const CArray<HWND, HWND>& second, POINT point, RECT* clip)
{
    typedef SplitterAxis<Axis> A;
    RECT r = {}, p = {};
    ::GetWindowRect(self, &r);
    ::GetClientRect(parent, &p);
    ::MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&p), 2);
    // All in screen coordinates. The tightest limit wins: with the parent starting at 100, a pane
    // at 130 and a minimum of 10, lo goes from 110 to 140.
    int lo = A::Lo(p) + minFirst;
    for (INT_PTR i = 0; i < first.GetSize(); ++i) {
        RECT w = {};
        ::GetWindowRect(first[i], &w);
        if (A::Lo(w) + minFirst > lo) lo = A::Lo(w) + minFirst;
    }
    int hi = A::Hi(p) - minSecond;
    for (INT_PTR i = 0; i < second.GetSize(); ++i) {
        RECT w = {};
        ::GetWindowRect(second[i], &w);
        if (A::Hi(w) - minSecond < hi) hi = A::Hi(w) - minSecond;
    }
    // For a splitter at 200 to 204 grabbed at 2, with lo 110 and hi 490, the cursor gets 112 up to
    // but not including 489, which lets the splitter's far edge reach 490.
    return A::Clip(r, lo, hi, point, clip);
}

// Only the edge facing the splitter changes; a splitter at 200 to 204 gives a first pane ending at
// 199 and a second one starting at 205. Minimums are not checked here. The moves do not repaint,
// the single invalidation of the parent at the end does.
template <int Axis>
void Fit(HWND self, HWND parent, const CArray<HWND, HWND>& first, const CArray<HWND, HWND>& second)
{
    typedef SplitterAxis<Axis> A;
    RECT s = InParent(self, parent);
    for (INT_PTR i = 0; i < first.GetSize(); ++i) {
        RECT w = InParent(first[i], parent);
        A::FitFirst(w, s);
        ::MoveWindow(first[i], w.left, w.top, w.right - w.left, w.bottom - w.top, FALSE);
    }
    for (INT_PTR i = 0; i < second.GetSize(); ++i) {
        RECT w = InParent(second[i], parent);
        A::FitSecond(w, s);
        ::MoveWindow(second[i], w.left, w.top, w.right - w.left, w.bottom - w.top, FALSE);
    }
    ::InvalidateRect(parent, nullptr, TRUE);
}

}  // namespace

BEGIN_MESSAGE_MAP(CSplitterWndBase, CWnd)
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSplitterWndBase::CSplitterWndBase(int axis)
    : m_axis(axis), m_parent(nullptr), m_minFirst(0), m_minSecond(0), m_message(0)
{
}

CSplitterWndBase::~CSplitterWndBase()
{
    // Only the lists go; the pane windows belong to others.
    m_firstIds.RemoveAll();
    m_secondIds.RemoveAll();
    m_firstWnds.RemoveAll();
    m_secondWnds.RemoveAll();
}

CxSplitterWnd::CxSplitterWnd() : CSplitterWndBase(0) {}
CxSplitterWnd::~CxSplitterWnd() {}
CySplitterWnd::CySplitterWnd() : CSplitterWndBase(1) {}
CySplitterWnd::~CySplitterWnd() {}

int CSplitterWndBase::BindWithControl(CWnd* parent, unsigned long id)
{
    // Binding resets both minimums to 10, so SetMinimums has to be called afterwards.
    m_minFirst = m_minSecond = 10;
    m_parent = parent;
    SubclassDlgItem(static_cast<UINT>(id), parent);
    // Without SS_NOTIFY a static control is transparent to the mouse and would get neither the
    // cursor nor the button message.
    if (m_hWnd) ModifyStyle(0, SS_NOTIFY);
    return 1;
}

void CSplitterWndBase::Unbind()
{
    // The parent pointer, minimums and message number are kept.
    DetachAllPanes();
    if (m_hWnd) UnsubclassWindow();
}

void CSplitterWndBase::SetMinimums(int first, int second)
{
    m_minFirst = first;
    m_minSecond = second;
}

int CSplitterWndBase::AttachFirst(unsigned long id)
{
    // Only the id is stored, so the control may be created later.
    m_firstIds.Add(id);
    return 1;
}

int CSplitterWndBase::AttachFirst(CWnd* wnd)
{
    // The pointer is stored, not owned: the object has to outlive its place in the list.
    m_firstWnds.Add(wnd);
    return 1;
}

int CSplitterWndBase::AttachSecond(unsigned long id)
{
    m_secondIds.Add(id);
    return 1;
}

int CSplitterWndBase::AttachSecond(CWnd* wnd)
{
    m_secondWnds.Add(wnd);
    return 1;
}

int CSplitterWndBase::DetachAllPanes()
{
    m_firstIds.RemoveAll();
    m_secondIds.RemoveAll();
    m_firstWnds.RemoveAll();
    m_secondWnds.RemoveAll();
    return 1;
}

void CSplitterWndBase::Panes(int side, CArray<HWND, HWND>& out)
{
    out.RemoveAll();
    HWND parent = m_parent ? m_parent->GetSafeHwnd() : nullptr;
    CDWordArray& ids = side ? m_secondIds : m_firstIds;
    CArray<CWnd*, CWnd*>& wnds = side ? m_secondWnds : m_firstWnds;
    // Ids without a control, and window objects without a window, are left out rather than
    // reported.
    for (INT_PTR i = 0; i < ids.GetSize(); ++i)
        if (HWND h = parent ? ::GetDlgItem(parent, static_cast<int>(ids[i])) : nullptr) out.Add(h);
    for (INT_PTR i = 0; i < wnds.GetSize(); ++i)
        if (HWND h = wnds[i] ? wnds[i]->GetSafeHwnd() : nullptr) out.Add(h);
}

void CSplitterWndBase::RecalcLayout()
{
    HWND parent = m_parent ? m_parent->GetSafeHwnd() : nullptr;
    if (!m_hWnd || !parent) return;
    CArray<HWND, HWND> first, second;
    Panes(0, first);
    Panes(1, second);
    if (m_axis)
        Fit<1>(m_hWnd, parent, first, second);
    else
        Fit<0>(m_hWnd, parent, first, second);
}

int CSplitterWndBase::GetMouseClipRect(RECT* clip, CPoint point)
{
    HWND parent = m_parent ? m_parent->GetSafeHwnd() : nullptr;
    if (!m_hWnd || !parent || !clip) return 0;
    CArray<HWND, HWND> first, second;
    Panes(0, first);
    Panes(1, second);
    const bool ok = m_axis ? ClipFor<1>(m_hWnd, parent, m_minFirst, m_minSecond, first, second, point, clip)
                           : ClipFor<0>(m_hWnd, parent, m_minFirst, m_minSecond, first, second, point, clip);
    return ok ? 1 : 0;
}

BOOL CSplitterWndBase::OnSetCursor(CWnd*, UINT, UINT)
{
    // The library's HSPLITBAR cursor is the one for sideways movement, in step with the IDC_SIZEWE
    // fallback below.
    LPCSTR name = MAKEINTRESOURCEA(m_axis ? AFX_IDC_VSPLITBAR : AFX_IDC_HSPLITBAR);
    HINSTANCE module = AfxFindResourceHandle(name, reinterpret_cast<LPCSTR>(RT_GROUP_CURSOR));
    HCURSOR c = module ? ::LoadCursorA(module, name) : nullptr;
    ::SetCursor(c ? c : ::LoadCursorA(nullptr, m_axis ? IDC_SIZENS : IDC_SIZEWE));
    // TRUE ends the handling, so the class cursor does not replace this one.
    return TRUE;
}

void CSplitterWndBase::OnLButtonDown(UINT, CPoint point)
{
    if (::GetCapture()) return;
    RECT clip;
    // Success also means that m_parent and its window exist, which the lines below rely on.
    if (!GetMouseClipRect(&clip, point)) return;
    HWND parent = m_parent->GetSafeHwnd();
    ::ClipCursor(&clip);
    SetCapture();
    // The outline is drawn on the parent, hence the start rectangle in its client coordinates.
    CDC* dc = m_parent->GetDC();
    CRect start(InParent(m_hWnd, parent));
    CSize size(start.Width(), start.Height());
    CRect last = start;
    if (dc) dc->DrawDragRect(&start, size, nullptr, size);
    int d = 0;
    bool cancelled = false;
    MSG msg;
    while (::GetCapture() == m_hWnd) {
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE) {
            // The cast to short keeps the sign: a low word of 65526 is -10, left of the splitter.
            const int at = m_axis ? static_cast<short>(HIWORD(msg.lParam)) : static_cast<short>(LOWORD(msg.lParam));
            // The splitter itself stays put during the drag, so this is the whole distance from
            // the start, not a step. It is not clamped: the cursor clip keeps it within the
            // minimums.
            d = at - (m_axis ? point.y : point.x);
            CRect now = start;
            if (m_axis)
                now.OffsetRect(0, d);
            else
                now.OffsetRect(d, 0);
            if (dc) dc->DrawDragRect(&now, size, &last, size);
            last = now;
            continue;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            cancelled = true;
            break;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN) break;
        // Other keys are swallowed, while paints and timers still get dispatched.
        if (msg.message == WM_KEYDOWN) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    if (dc) {
        dc->DrawDragRect(&last, size, nullptr, size);  // the same rectangle again removes it
        m_parent->ReleaseDC(dc);
    }
    // The loop may have ended because capture went elsewhere, and then it is not ours to release.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    ::ClipCursor(nullptr);
    // Escape cancels the drag: the splitter stays where it was.
    if (cancelled || d == 0) return;
    CRect moved = start;
    if (m_axis)
        moved.OffsetRect(0, d);
    else
        moved.OffsetRect(d, 0);
    // The move has to precede RecalcLayout, which reads the splitter's new rectangle.
    MoveWindow(&moved, FALSE);
    RecalcLayout();
    // Sent after the layout, so the handler sees final positions. A positive d means right or
    // down; message 0 sends nothing.
    if (m_message) m_parent->SendMessage(static_cast<UINT>(m_message), static_cast<WPARAM>(d),
                                         static_cast<LPARAM>(GetDlgCtrlID()));
}
