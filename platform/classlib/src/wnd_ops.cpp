// CWnd's operations over the window handle, and its default handlers.
#include "cl_helpers.h"
#include "cl_wnd.h"

// ---- hierarchy ----

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
// The result is the former parent, not the new one.
CWnd* CWnd::SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd())); }
// An owner stored by SetOwner wins. Without one the answer is ::GetParent, which gives the parent
// of a child window and the owner of a popup.
CWnd* CWnd::GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }
// Only the handle is stored here and Windows is not told, so GetWindow(GW_OWNER) and
// GetTopLevelOwner do not see this owner. Storing a null handle brings back the fallback in
// GetOwner.
void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd->GetSafeHwnd(); }

// Climbs from this window to the first one without WS_CHILD. A child whose parent handle is null
// ends the walk with null, whereas GetTopLevelParent keeps the last window it reached.
CWnd* CWnd::GetParentOwner() const
{
    HWND h = m_hWnd;
    while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd, parent;
    // WS_CHILD is tested before asking for the parent because ::GetParent would return the owner
    // of a popup, and the walk would then leave the parent chain.
    while ((parent = (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) != nullptr)
        h = parent;
    return FromHandle(h);
}

// Follows owner links alone and stops at the window that has no owner. It does not climb from a
// child to its parent.
CWnd* CWnd::GetTopLevelOwner() const
{
    HWND h = m_hWnd, owner;
    while ((owner = ::GetWindow(h, GW_OWNER)) != nullptr)
        h = owner;
    return FromHandle(h);
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the previous id. A zero can mean a failure as well as a former id of 0.
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID); }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
// The point is in client coordinates. A point inside the client area but over no child gives this
// window itself, and a point outside gives null.
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName)
{
    return FromHandle(::FindWindowA(lpszClassName, lpszWindowName));
}
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
BOOL CWnd::BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }

// ---- styles and state ----

DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_EXSTYLE); }

// Shared worker for the four style methods; nIndex selects the normal or the extended style. TRUE
// means that the computed bits differed from the current ones and were written.
static BOOL ModifyLong(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = (DWORD)::GetWindowLongA(hWnd, nIndex);
    // Removal comes first, so a bit named in both masks ends up set. For example, style 0x50 with
    // remove 0x10 and add 0x01 becomes 0x41.
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongA(hWnd, nIndex, (LONG)newStyle);
    // Windows caches frame data, so a change to border or caption styles shows only after a
    // SetWindowPos call with SWP_FRAMECHANGED, which callers pass in nFlags. The fixed flags keep
    // size, position, z-order and activation as they are.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}
// True only if the window and its ancestors all have WS_VISIBLE, so a shown child of a hidden
// parent answers FALSE.
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
// The result tells whether the window was disabled before the call, not whether the call
// succeeded.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

// ---- show and place ----

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // A null pWndInsertAfter has the same value as HWND_TOP, so it raises the window unless nFlags
    // contains SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
// Turns edges into a size: {10, 20, 110, 70} places the window at (10, 20) with width 100 and
// height 50.
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const
{
    // The system checks this length before it fills the structure, so callers need not set it.
    // SetWindowPlacement takes a const structure and leaves the length to its caller.
    p->length = sizeof *p;
    return ::GetWindowPlacement(m_hWnd, p);
}
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }
int CWnd::GetWindowRgn(HRGN hRgn) const { return ::GetWindowRgn(m_hWnd, hRgn); }
// After a successful call the system owns the region, and the caller must not use or delete the
// handle again.
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }

// Works out a reference rectangle (center) and a limiting rectangle (area), puts the window in the
// middle of the first and then pushes it back inside the second. The size is never changed.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    // Without an alternate owner, a child refers to its parent and any other window to its owner.
    // The result can be null for an unowned window.
    HWND hCenter = pAlternateOwner ? pAlternateOwner->m_hWnd
                                   : ((GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    RECT area, rc, center;
    ::GetWindowRect(m_hWnd, &rc);
    // SetWindowPos takes a child's position in the parent's client coordinates and a top-level
    // window's position in screen coordinates. Each branch therefore fills area and center in the
    // system that the final call needs.
    if (GetStyle() & WS_CHILD) {
        ::GetClientRect(::GetParent(m_hWnd), &area);
        center = area;
    } else {
        MONITORINFO mi = {};
        mi.cbSize = sizeof mi;
        // With no reference window, the monitor nearest to this window is used. The work area
        // taken from it leaves out the taskbar.
        HMONITOR mon = ::MonitorFromWindow(hCenter ? hCenter : m_hWnd, MONITOR_DEFAULTTONEAREST);
        ::GetMonitorInfoA(mon, &mi);
        area = mi.rcWork;
        // A hidden or minimized window is no useful place to center on, so the work area stands in
        // for it.
        if (hCenter && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter))
            ::GetWindowRect(hCenter, &center);
        else
            center = area;
    }
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // With center from 100 to 500 and a width of 200, x is 300 - 100 = 200.
    int x = (center.left + center.right) / 2 - w / 2;
    int y = (center.top + center.bottom) / 2 - h / 2;
    // The right edge is corrected before the left, and the bottom before the top, so a window too
    // big for the area keeps its top left corner in view. With an area of 0 to 800 and a width of
    // 1000, x goes from -100 to -200 and then to 0.
    if (x + w > area.right) x = area.right - w;
    if (x < area.left) x = area.left;
    if (y + h > area.bottom) y = area.bottom - h;
    if (y < area.top) y = area.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- text, font, icon, menu ----

void CWnd::SetWindowText(LPCSTR s) { ::SetWindowTextA(m_hWnd, s); }
// nMax counts the terminating null, so at most nMax - 1 characters are copied and longer text is
// cut.
int CWnd::GetWindowText(LPSTR buf, int nMax) const { return ::GetWindowTextA(m_hWnd, buf, nMax); }
void CWnd::GetWindowText(CString& s) const
{
    // The system may report more than the real length, but not less. The copy is therefore given n
    // + 1 characters, with room for the null, and ReleaseBuffer then settles the string's length.
    int n = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, s.GetBuffer(n), n + 1);
    s.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
// The window does not take ownership of the font, which must live as long as the window uses it.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, (WPARAM)ClHandleFromFont(pFont), bRedraw);
}
// A control that still draws with the system font answers WM_GETFONT with a null handle.
CFont* CWnd::GetFont() const { return ClFontFromHandle((HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)); }
// Returns the icon that was set before for the same size. Setting an icon does not make the window
// responsible for destroying it.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return (HICON)::SendMessageA(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, (LPARAM)hIcon);
}
HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return (HICON)::SendMessageA(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0);
}
// The replaced menu is not destroyed by the system, so whoever replaces it must still dispose of
// it. The attached menu is destroyed together with the window.
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, ClHandleFromMenu(pMenu)); }
CMenu* CWnd::GetMenu() const { return ClMenuFromHandle(::GetMenu(m_hWnd)); }
// TRUE for bRevert discards the window's changed copy of the system menu, and the system then
// returns a null handle.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return ClMenuFromHandle(::GetSystemMenu(m_hWnd, bRevert)); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
BOOL CWnd::FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }
void CWnd::SetDlgItemText(int nID, LPCSTR s) { ::SetDlgItemTextA(m_hWnd, nID, s); }
int CWnd::GetDlgItemText(int nID, LPSTR s, int nMax) const { return (int)::GetDlgItemTextA(m_hWnd, nID, s, nMax); }
int CWnd::GetDlgItemText(int nID, CString& s) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    // Emptied before the lookup is checked, so a missing control leaves an empty string and a
    // result of 0 rather than old text.
    s.Empty();
    if (!h)
        return 0;
    // The CString overload sizes its buffer from the control's text, so this form has no length
    // limit for the caller to choose.
    CWnd::FromHandle(h)->GetWindowText(s);
    return s.GetLength();
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
// Zero is both a valid number and the failure result; only lpTrans tells the two apart.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::CheckDlgButton(int nID, UINT nCheck) { ::CheckDlgButton(m_hWnd, nID, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nID) const { return ::IsDlgButtonChecked(m_hWnd, nID); }
// The arguments go on in the system's order: first id of the group, last id, and the id to check.
// The other buttons in that range are cleared.
void CWnd::CheckRadioButton(int a, int b, int c) { ::CheckRadioButton(m_hWnd, a, b, c); }
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}

// ---- painting ----

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT r, BOOL bErase) { ::InvalidateRect(m_hWnd, r, bErase); }
void CWnd::InvalidateRgn(HRGN h, BOOL bErase) { ::InvalidateRgn(m_hWnd, h, bErase); }
void CWnd::ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
BOOL CWnd::RedrawWindow(LPCRECT r, HRGN h, UINT flags) { return ::RedrawWindow(m_hWnd, r, h, flags); }
// Sends WM_PAINT straight to the window procedure, past the message queue, and does nothing when
// the update region is empty.
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
// Turning redraw on again does not repaint what changed meanwhile, so callers follow it with an
// invalidation.
void CWnd::SetRedraw(BOOL bRedraw) { ::SendMessageA(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
// Must be asked before BeginPaint, which validates the update region and leaves an empty rectangle
// to report.
BOOL CWnd::GetUpdateRect(LPRECT r, BOOL bErase) { return ::GetUpdateRect(m_hWnd, r, bErase); }
// Each DC obtained here, or from GetWindowDC or GetDCEx, has to go back through ReleaseDC on the
// same window.
CDC* CWnd::GetDC() { return ClDCFromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return ClDCFromHandle(::GetWindowDC(m_hWnd)); }
CDC* CWnd::GetDCEx(HRGN hrgnClip, DWORD flags) { return ClDCFromHandle(::GetDCEx(m_hWnd, hrgnClip, flags)); }
int CWnd::ReleaseDC(CDC* pDC) { return ::ReleaseDC(m_hWnd, ClHandleFromDC(pDC)); }
// Belongs to WM_PAINT handling only, and each call needs its EndPaint with the same structure.
HDC CWnd::BeginPaint(LPPAINTSTRUCT p) { return ::BeginPaint(m_hWnd, p); }
void CWnd::EndPaint(LPPAINTSTRUCT p) { ::EndPaint(m_hWnd, p); }

// ---- coordinates ----

void CWnd::GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
// A RECT has the layout of two POINTs, so the first call converts left and top and the second, one
// POINT further, right and bottom.
void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT p, UINT n) const
{
    ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), p, n);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT r) const
{
    ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), reinterpret_cast<LPPOINT>(r), 2);
}

// ---- input and messages ----

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC fn) { return ::SetTimer(m_hWnd, nIDEvent, nElapse, fn); }
// WM_TIMER messages already posted to the queue are not removed, so OnTimer can still run once
// after this.
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
LRESULT CWnd::SendMessage(UINT m, WPARAM w, LPARAM l) const { return ::SendMessageA(m_hWnd, m, w, l); }
// Returns before the message is handled, so anything that a parameter points to must outlive the
// call. SendMessage waits for the answer.
BOOL CWnd::PostMessage(UINT m, WPARAM w, LPARAM l) const { return ::PostMessageA(m_hWnd, m, w, l); }

// Visits the children from the top of the z-order down, each one before its own children. It works
// on bare handles, so windows without a CWnd object are reached too. hWnd must not be null, since
// GetTopWindow would then start with the desktop's top-level windows.
static void SendToDescendants(HWND hWnd, UINT m, WPARAM w, LPARAM l, BOOL bDeep)
{
    for (HWND h = ::GetTopWindow(hWnd); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) {
        ::SendMessageA(h, m, w, l);
        if (bDeep && ::GetTopWindow(h))
            SendToDescendants(h, m, w, l, bDeep);
    }
}
void CWnd::SendMessageToDescendants(UINT m, WPARAM w, LPARAM l, BOOL bDeep) { SendToDescendants(m_hWnd, m, w, l, bDeep); }

// ---- scrolling ----

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO p, UINT nMask)
{
    // Size and mask are overwritten here, so the caller chooses the fields through nMask and not
    // through the structure.
    p->cbSize = sizeof *p;
    p->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, p);
}
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO p, BOOL bRedraw)
{
    // Only the size is filled in; fMask has to be set by the caller, as it decides which fields
    // take effect.
    p->cbSize = sizeof *p;
    ::SetScrollInfo(m_hWnd, nBar, p, bRedraw);
    return TRUE;
}
int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
void CWnd::GetScrollRange(int nBar, LPINT a, LPINT b) const { ::GetScrollRange(m_hWnd, nBar, a, b); }
void CWnd::SetScrollRange(int nBar, int a, int b, BOOL bRedraw) { ::SetScrollRange(m_hWnd, nBar, a, b, bRedraw); }
// Finds the highest position that the scroll box can reach, which lies below nMax when the bar has
// a page size.
int CWnd::GetScrollLimit(int nBar)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (!::GetScrollInfo(m_hWnd, nBar, &si))
        return 0;
    // The last page must end at nMax: a range of 0 to 99 with a page of 10 gives 99 - 9 = 90. A
    // page of 0 leaves nMax itself.
    int limit = si.nMax - (si.nPage ? (int)si.nPage - 1 : 0);
    // A page larger than the range would give a limit below the start. With 0 to 5 and a page of
    // 10 the result is -4, which is raised to 0.
    return limit < si.nMin ? si.nMin : limit;
}
void CWnd::ScrollWindow(int x, int y, LPCRECT r, LPCRECT clip) { ::ScrollWindow(m_hWnd, x, y, r, clip); }
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, (int)nBar, bShow); }
BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) { return ::EnableScrollBar(m_hWnd, (UINT)nSBFlags, nArrowFlags); }

// ---- bars ----

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    // The rectangle in this structure is the space still free. It travels by pointer to each bar
    // in turn, which cuts off its own part, and what remains goes to the caller or to the
    // left-over window.
    AFX_SIZEPARENTPARAMS layout = {};
    bool query = (nFlag & reposQuery) != 0;
    layout.bStretch = bStretch;
    // A null handle marks a query, in which sizes are worked out but nothing moves. The 8 is only
    // a starting capacity that the system enlarges when needed.
    layout.hDWP = query ? nullptr : ::BeginDeferWindowPos(8);
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    // The z-order decides the layout, because a bar visited earlier takes its strip from the free
    // space first.
    for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) {
        UINT id = (UINT)::GetDlgCtrlID(h);
        // The left-over window is passed over even when its id lies in the range, since its place
        // is known only after the last bar.
        if (id < nIDFirst || id > nIDLast || id == nIDLeftOver)
            continue;
        // A nonzero answer means that the window has dealt with the layout itself; zero leads to
        // the docking below.
        if (::SendMessageA(h, WM_SIZEPARENT, 0, (LPARAM)&layout))
            continue;
        // A shown bar that does not answer docks by its common-control style
        // (its own style: the parent may not be shown yet).
        DWORD style = (DWORD)::GetWindowLongA(h, GWL_STYLE);
        if (!(style & WS_VISIBLE))
            continue;
        RECT wr;
        ::GetWindowRect(h, &wr);
        // Only the height is kept, so it does not matter that the rectangle is in screen
        // coordinates. The width comes from the free space.
        int height = wr.bottom - wr.top;
        RECT place = layout.rect;
        // CCS_BOTTOM covers two bits and CCS_TOP is one of them, so both must be compared;
        // anything but exactly CCS_TOP docks at the bottom. In a client height of 600, a top bar
        // of 28 takes 0 to 28 and a bottom bar of 20 takes 580 to 600, leaving 28 to 580.
        if ((style & CCS_BOTTOM) == CCS_TOP) {
            place.bottom = place.top + height;
            layout.rect.top += height;
        } else {
            place.top = place.bottom - height;
            layout.rect.bottom -= height;
        }
        if (layout.hDWP)
            layout.hDWP = ::DeferWindowPos(layout.hDWP, h, nullptr, place.left, place.top, place.right - place.left,
                                           place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (query) {
        if (lpRectParam) {
            // With reposExtra the caller's rectangle brings in margins and takes back the result.
            // Free space {0, 28, 400, 580} with margins of 2 on each side gives {2, 30, 398, 578}.
            if (nFlag & reposExtra) {
                lpRectParam->left = layout.rect.left + lpRectParam->left;
                lpRectParam->top = layout.rect.top + lpRectParam->top;
                lpRectParam->right = layout.rect.right - lpRectParam->right;
                lpRectParam->bottom = layout.rect.bottom - lpRectParam->bottom;
            } else {
                *lpRectParam = layout.rect;
            }
        }
        return;
    }
    if (nIDLeftOver != 0 && !(nFlag & reposNoPosLeftOver)) {
        HWND hLeft = ::GetDlgItem(m_hWnd, (int)nIDLeftOver);
        if (hLeft) {
            RECT r = layout.rect;
            // The margins are applied to a local copy here, so unlike in a query lpRectParam keeps
            // its values.
            if ((nFlag & reposExtra) && lpRectParam) {
                r.left += lpRectParam->left;
                r.top += lpRectParam->top;
                r.right -= lpRectParam->right;
                r.bottom -= lpRectParam->bottom;
            }
            layout.hDWP = ::DeferWindowPos(layout.hDWP, hLeft, nullptr, r.left, r.top, r.right - r.left,
                                           r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // The collected moves take effect together here, which spares the window the repaints of
    // moving each bar alone.
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

// Grows a client rectangle in place to the outer window rectangle for the current styles. FALSE
// means that no menu height is added.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT)
{
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, GetExStyle());
}

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
    // The application decides where help comes from.
    ClAppWinHelp(dwData, nCmd);
}

// -1 reports that no tool lies under the point.
int CWnd::OnToolHitTest(CPoint, TOOLINFO*) const { return -1; }

// ---- default handlers: the system's default processing ----

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// These handlers ignore their arguments, and Default() is given none. An override that calls the
// base with other argument values therefore does not hand them on through this code.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
// The system's processing validates the update region. An override that neither calls this nor
// uses BeginPaint and EndPaint would keep receiving WM_PAINT.
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
// The system's processing of this message produces WM_CONTEXTMENU, so an override that skips it
// also stops OnContextMenu.
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return (HBRUSH)Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnEnterSizeMove() { Default(); }
void CWnd::OnExitSizeMove() { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
// WM_SIZE and WM_MOVE are sent by the system's processing of this message. An override that leaves
// it out gets no OnSize or OnMove.
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnSysColorChange() { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
// Alt+F4 and the menu keys work through the system's processing, so overrides should pass on the
// keys they do not use.
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysDeadChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnDeadChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
// Nonzero agrees to the end of the session, and zero objects to it.
BOOL CWnd::OnQueryEndSession() { return (BOOL)Default(); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
