/*
 * Keeps child windows at fixed pixel offsets from percentage points of a layout rectangle.
 * AddAnchor stores the percentages and has ComputeMargins derive the offsets from the child's
 * present place; ArrangeLayout applies the inverse for the current size, and ResetLayout derives
 * the offsets afresh. The list of children belongs to the instance and is searched by window
 * handle. ClipChildren is separate: it takes the children out of a device context's clipping, and
 * a call with undo set must follow on the same context.
 */
#include "resizable/ResizableLayout.h"

namespace {

HWND LayoutHwnd(const CResizableLayout* layout)
{
    CWnd* wnd = layout->GetResizableWnd();
    return wnd ? wnd->GetSafeHwnd() : nullptr;
}

// Only cx is tested, so a negative cx selects the first anchor whatever cy holds.
CSize SecondAnchor(CSize first, CSize second) { return second.cx < 0 ? first : second; }

}  // namespace

CResizableLayout::CResizableLayout() : m_savedClip(nullptr), m_hadClip(FALSE) {}

CResizableLayout::~CResizableLayout()
{
    if (m_savedClip) ::DeleteObject(m_savedClip);
}

int CResizableLayout::FindAnchor(HWND child) const
{
    for (INT_PTR i = 0; i < m_anchors.GetSize(); ++i)
        if (m_anchors[i].wnd == child) return static_cast<int>(i);
    return -1;
}

void CResizableLayout::GetTotalClientRect(LPRECT rect) const
{
    HWND wnd = LayoutHwnd(this);
    if (wnd)
        ::GetClientRect(wnd, rect);
    else
        ::SetRectEmpty(rect);
}

CRect CResizableLayout::ReferenceRect() const
{
    CRect ref;
    GetTotalClientRect(&ref);
    HWND wnd = LayoutHwnd(this);
    if (!wnd || ref.Width() != 0 || ref.Height() != 0) return ref;
    // A minimised window has no client area: use the restored place, less the
    // frame that its style (without the maximised bit) and its menu add.
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (!::GetWindowPlacement(wnd, &wp) || (wp.showCmd != SW_SHOWMINIMIZED && wp.showCmd != SW_MINIMIZE))
        return ref;
    CRect normal(wp.rcNormalPosition);
    normal.OffsetRect(-normal.left, -normal.top);
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(wnd, GWL_STYLE)) & ~static_cast<DWORD>(WS_MAXIMIZE);
    DWORD ex = static_cast<DWORD>(::GetWindowLongPtrA(wnd, GWL_EXSTYLE));
    // Grown from an empty rectangle, the frame has a negative left and top. A restored window of
    // 400 by 300 with a frame of (-8, -31, 8, 8) gives (8, 31, 392, 292), which is then moved to
    // the origin as 384 by 261.
    CRect frame(0, 0, 0, 0);
    ::AdjustWindowRectEx(&frame, style, ::GetMenu(wnd) != nullptr, ex);
    normal.left -= frame.left;
    normal.top -= frame.top;
    normal.right -= frame.right;
    normal.bottom -= frame.bottom;
    normal.OffsetRect(-normal.left, -normal.top);
    if (normal.right < 0) normal.right = 0;
    if (normal.bottom < 0) normal.bottom = 0;
    return normal;
}

// With a rectangle of 400 by 300 and an anchor of (100, 100), a bottom-right corner at (390, 290)
// gets the margin (-10, -10). ArrangeLayout at 500 by 350 then puts that corner at (490, 340).
// Both use the same truncating division, so returning to the first size gives back the exact
// place.
void CResizableLayout::ComputeMargins(Anchor& a, const CRect& ref) const
{
    HWND wnd = LayoutHwnd(this);
    CRect r;
    ::GetWindowRect(a.wnd, &r);
    ::MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&r), 2);
    r.OffsetRect(-ref.left, -ref.top);
    const int w = ref.Width(), h = ref.Height();
    a.marginTL = CSize(r.left - w * a.topLeft.cx / 100, r.top - h * a.topLeft.cy / 100);
    a.marginBR = CSize(r.right - w * a.bottomRight.cx / 100, r.bottom - h * a.bottomRight.cy / 100);
}

void CResizableLayout::AddAnchor(HWND child, CSize topLeft, CSize bottomRight)
{
    if (!child || !::IsWindow(child)) return;
    Anchor a = {child, topLeft, SecondAnchor(topLeft, bottomRight), CSize(0, 0), CSize(0, 0)};
    // ReferenceRect instead of the plain client area lets a child be anchored while the window is
    // minimised.
    ComputeMargins(a, ReferenceRect());
    int i = FindAnchor(child);
    if (i >= 0)
        m_anchors[i] = a;
    else
        m_anchors.Add(a);
}

void CResizableLayout::AddAnchor(UINT childId, CSize topLeft, CSize bottomRight)
{
    HWND wnd = LayoutHwnd(this);
    if (wnd) AddAnchor(::GetDlgItem(wnd, static_cast<int>(childId)), topLeft, bottomRight);
}

void CResizableLayout::RemoveAnchor(HWND child)
{
    int i = FindAnchor(child);
    if (i >= 0) m_anchors.RemoveAt(i);
}

void CResizableLayout::RemoveAnchor(UINT childId)
{
    HWND wnd = LayoutHwnd(this);
    if (wnd) RemoveAnchor(::GetDlgItem(wnd, static_cast<int>(childId)));
}

void CResizableLayout::RemoveAllAnchors() { m_anchors.RemoveAll(); }

BOOL CResizableLayout::GetAnchorMargins(HWND child, CSize& topLeft, CSize& bottomRight) const
{
    int i = FindAnchor(child);
    if (i < 0) return FALSE;
    topLeft = m_anchors[i].marginTL;
    bottomRight = m_anchors[i].marginBR;
    return TRUE;
}

void CResizableLayout::ArrangeLayout()
{
    HWND wnd = LayoutHwnd(this);
    if (!wnd) return;
    // Children that went away leave the layout.
    for (INT_PTR i = m_anchors.GetSize() - 1; i >= 0; --i)
        if (!::IsWindow(m_anchors[i].wnd) || ::GetParent(m_anchors[i].wnd) != wnd) m_anchors.RemoveAt(i);
    if (m_anchors.GetSize() == 0) return;
    CRect ref;
    GetTotalClientRect(&ref);
    const int w = ref.Width(), h = ref.Height();
    HDWP dwp = ::BeginDeferWindowPos(static_cast<int>(m_anchors.GetSize()));
    for (INT_PTR i = 0; i < m_anchors.GetSize(); ++i) {
        const Anchor& a = m_anchors[i];
        CRect r(ref.left + w * a.topLeft.cx / 100 + a.marginTL.cx, ref.top + h * a.topLeft.cy / 100 + a.marginTL.cy,
                ref.left + w * a.bottomRight.cx / 100 + a.marginBR.cx,
                ref.top + h * a.bottomRight.cy / 100 + a.marginBR.cy);
        CRect now;
        ::GetWindowRect(a.wnd, &now);
        ::MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&now), 2);
        // Children already in place are spared a needless move and repaint.
        if (now == r) continue;
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
        if (dwp)
            dwp = ::DeferWindowPos(dwp, a.wnd, nullptr, r.left, r.top, r.Width(), r.Height(), flags);
        else
            ::SetWindowPos(a.wnd, nullptr, r.left, r.top, r.Width(), r.Height(), flags);
    }
    if (dwp) ::EndDeferWindowPos(dwp);
}

void CResizableLayout::ResetLayout()
{
    if (!LayoutHwnd(this)) return;
    CRect ref = ReferenceRect();
    // Entries whose window is gone are passed over here; ArrangeLayout removes them.
    for (INT_PTR i = 0; i < m_anchors.GetSize(); ++i)
        if (::IsWindow(m_anchors[i].wnd)) ComputeMargins(m_anchors[i], ref);
}

// One clipping is saved per instance, so calls do not nest: a second call before the undo would
// save the already reduced clipping.
void CResizableLayout::ClipChildren(CDC* dc, BOOL undo)
{
    HDC hdc = dc ? dc->GetSafeHdc() : nullptr;
    HWND wnd = LayoutHwnd(this);
    if (!hdc || !wnd) return;
    // SelectClipRgn works on a copy, so the saved region can be deleted straight after. A null
    // region removes the clipping, which is right when there was none before.
    if (undo) {
        ::SelectClipRgn(hdc, m_hadClip ? m_savedClip : nullptr);
        if (m_savedClip) ::DeleteObject(m_savedClip);
        m_savedClip = nullptr;
        m_hadClip = FALSE;
        return;
    }
    if (m_savedClip) ::DeleteObject(m_savedClip);
    // GetClipRgn needs an existing region to fill; it returns 1 when the context had a clipping
    // region and 0 when it had none.
    m_savedClip = ::CreateRectRgn(0, 0, 0, 0);
    m_hadClip = ::GetClipRgn(hdc, m_savedClip) == 1;
    // Child rectangles are mapped into the context's logical coordinates.
    POINT org = {0, 0};
    ::GetViewportOrgEx(hdc, &org);
    POINT worg = {0, 0};
    ::GetWindowOrgEx(hdc, &worg);
    for (HWND c = ::GetWindow(wnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!(::GetWindowLongPtrA(c, GWL_STYLE) & WS_VISIBLE)) continue;
        // Transparent children let the background show through.
        if (::GetWindowLongPtrA(c, GWL_EXSTYLE) & WS_EX_TRANSPARENT) continue;
        CRect r;
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&r), 2);
        // ExcludeClipRect takes logical coordinates. With the viewport origin at (10, 0) and the
        // window origin at (0, 0), a child at x 30 becomes 20, which the context maps back to 30.
        const int x = r.left - org.x + worg.x, y = r.top - org.y + worg.y;
        // A shaped child covers only its region: the background shows around it.
        HRGN shape = nullptr;
        if (MayHaveWindowRgn(c)) {
            ::SendMessageA(c, ShapeMessage(), 0, 0);
            shape = ::CreateRectRgn(0, 0, 0, 0);
        }
        // GetWindowRgn reports ERROR for a child without a region, which is then excluded as a
        // whole rectangle.
        if (shape && ::GetWindowRgn(c, shape) != ERROR) {
            ::OffsetRgn(shape, x, y);
            ::ExtSelectClipRgn(hdc, shape, RGN_DIFF);
        } else {
            ::ExcludeClipRect(hdc, x, y, r.right - org.x + worg.x, r.bottom - org.y + worg.y);
        }
        if (shape) ::DeleteObject(shape);
    }
}

BOOL CResizableLayout::MayHaveWindowRgn(HWND) const { return TRUE; }

UINT CResizableLayout::ShapeMessage()
{
    // Registering the same name gives the same number throughout the session, so a child in
    // another module can recognise it.
    static const UINT message = ::RegisterWindowMessageA("ResizableLayout.MakeShape");
    return message;
}
