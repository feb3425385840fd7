// A press on an object gives the main dialog the mouse capture until its
// button is released: the dialog's own mouse handlers then find the control
// under the pointer, feed the drag and end it in a drop or a click.
#include "app/WclientDlg.h"

#include "app/mouse/MouseText.h"
#include "controls/base/IWindowCtrl.h"
#include "views/util/FileUtil.h"

namespace {

// Turns an empty string into null. The pointer refers to the string's own buffer and is valid only
// while that string lives unchanged.
const char* OrEmpty(const CString& s) { return s.IsEmpty() ? nullptr : static_cast<const char*>(s); }

// The visible, non-transparent child of parent under the screen point.
HWND ChildUnder(HWND parent, POINT screen)
{
    POINT pt = screen;
    ::ScreenToClient(parent, &pt);
    // Looks at direct children only, and Windows returns the parent itself when the point hits
    // none of them; that becomes null here, so a descent by repeated calls ends.
    HWND child = ::ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    return child == parent ? nullptr : child;
}

// The top-level window under the screen point, skipping invisible and
// transparent ones.
HWND TopUnder(POINT screen)
{
    HWND w = ::WindowFromPoint(screen);
    if (!w)
        return nullptr;
    HWND top = ::GetAncestor(w, GA_ROOT);
    if (top && (::GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
        return nullptr;
    return top;
}

} // namespace

// Records the press, reports it through OnMouseDown, then sets pressWindow and takes the capture.
// A non-null pressWindow is what the move and button handlers take as a press in progress. The
// hover fields start out equal to the press, so a first move within the same window, object and
// tile reports no drag.
void CWclientDlg::OnDragStart(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits,
                              CWnd* wnd, const char* location, CPoint pt)
{
    // 1.
    m_mouse.sourceParams.Empty();
    // 2.
    CString control, name = location ? location : "";
    // May end up pointing into name, a local string, so the text is copied into pressLocation for
    // later calls.
    const char* where = location;
    CIWindowCtrl* ctrl = FindMouseCtrl(wnd, control);
    if (ctrl) {
        where = AskLocation(ctrl, pt, 0, name) ? static_cast<const char*>(name) : nullptr;
        ctrl->MouseSrcParams(pt, m_mouse.sourceParams);
    }
    // 3.
    m_mouse.dragButton = buttonBits;
    m_mouse.capObject = cid;
    m_mouse.capTileX = x;
    m_mouse.capTileY = y;
    m_mouse.capIconX = iconX;
    m_mouse.capIconY = iconY;
    m_mouse.pressLocation = where ? where : "";
    m_mouse.hoverObject = cid;
    m_mouse.hoverTileX = x;
    m_mouse.hoverTileY = y;
    m_mouse.hoverWindow = wnd;
    // 4.
    OnMouseDown(cid, x, y, iconX, iconY, buttonBits, mouseBits, wnd, where, pt);
    // 5. (OnMouseDown leaves the press window alone; it is set here.)
    m_mouse.pressWindow = wnd;
    // With the capture, moves and releases reach this dialog even when the pointer is over another
    // window.
    if (m_hWnd)
        SetCapture();
}

CIWindowCtrl* CWclientDlg::FindCtrlUnderCursor(CPoint screen)
{
    // 1.
    HWND top = TopUnder(screen);
    if (!top)
        return nullptr;
    // Only a top-level window registered as type 1 is searched; the entry itself is not used
    // further.
    ElemEntry* main = FindElementByWnd(CWnd::FromHandle(top), 1);
    if (!main)
        return nullptr;
    // 2.
    CIWindowCtrl* found = nullptr;
    HWND at = top;
    // Goes down one child level per round and remembers the last live control. A child without a
    // live entry ends the search, so a plain window inside a control yields that control. The
    // limit of 64 bounds the descent.
    for (int depth = 0; depth < 64; ++depth) {
        HWND child = ChildUnder(at, screen);
        if (!child)
            break;
        ElemEntry* e = FindElementByWnd(CWnd::FromHandle(child), -1);
        if (!e || !ElemRegistry::IsAlive(e->control))
            break;
        found = e->control;
        at = child;
    }
    return found;
}

// The dialog sends this itself, since during the capture Windows sends the mouse messages to the
// dialog and not to the control. The hover window is forgotten even if it no longer exists.
void CWclientDlg::SendMouseLeave()
{
    if (m_mouse.hoverWindow && ::IsWindow(m_mouse.hoverWindow->GetSafeHwnd()))
        m_mouse.hoverWindow->SendMessage(WM_MOUSELEAVE, 0, 0);
    m_mouse.hoverWindow = nullptr;
}

void CWclientDlg::OnMouseMove(UINT flags, CPoint pt)
{
    // 1.
    if (!m_mouse.pressWindow) {
        Default();
        return;
    }
    // The capture can be lost while the button is still held, so it is taken again on each move.
    if (::GetCapture() != m_hWnd)
        SetCapture();
    // 2.
    CPoint screen = pt;
    ClientToScreen(&screen);
    CIWindowCtrl* ctrl = FindCtrlUnderCursor(screen);
    int bits = GetMouseModifiers(flags);
    // 3.
    if (!ctrl) {
        // Off every control the hover state is emptied and the drag is told so: no object, tile
        // -1, no window, and the point in screen coordinates instead of a control's.
        SendMouseLeave();
        m_mouse.hoverObject.Clear();
        m_mouse.hoverTileX = m_mouse.hoverTileY = -1;
        OnMouseDrag(Cid(), -1, -1, 0, 0, bits, nullptr, nullptr, screen);
        return;
    }
    // 4.
    CWnd* ctrlWnd = ctrl->GetWnd();
    HWND childH = ChildUnder(ctrlWnd->GetSafeHwnd(), screen);
    CWnd* child = childH ? CWnd::FromHandle(childH) : ctrlWnd;
    CPoint local = screen;
    ctrlWnd->ScreenToClient(&local);
    Cid cid;
    int tx = -1, ty = -1, ix = 0, iy = 0;
    // A miss may leave the outputs partly written, so they are reset to "no object, tile -1".
    if (!ctrl->HitCid(local, cid, tx, ty, ix, iy)) {
        cid.Clear();
        tx = ty = -1;
        ix = iy = 0;
    }
    // 5, 6.
    if (!(child == m_mouse.hoverWindow && cid == m_mouse.hoverObject && tx == m_mouse.hoverTileX &&
          ty == m_mouse.hoverTileY)) {
        // Reached only when the child window, object or tile differs from the last move; moving
        // within one tile reports no drag. The leave message goes out only for a change of window.
        if (child != m_mouse.hoverWindow) {
            SendMouseLeave();
            m_mouse.hoverWindow = child;
        }
        // Keeps what was really hit, before the drop zone test below may clear the object, so that
        // the next comparison works on the same terms.
        m_mouse.hoverObject = cid;
        m_mouse.hoverTileX = tx;
        m_mouse.hoverTileY = ty;
        CString name;
        const char* where = AskLocation(ctrl, local, 1, name) ? static_cast<const char*>(name) : nullptr;
        int zone = 0;
        ctrl->GetDropZone(zone);
        // A control that takes no drops still reports its window and tile, but neither object nor
        // location.
        if (!zone) {
            cid.Clear();
            where = nullptr;
        }
        // 7.
        OnMouseDrag(cid, tx, ty, ix, iy, bits, ctrlWnd, where, local);
    }
    // 8. The control sees the move for its hover effects only.
    CPoint there = screen;
    // Mouse messages carry client coordinates of the window that gets them, so the point is
    // converted for the child and not for its control.
    child->ScreenToClient(&there);
    child->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(there.x, there.y));
}

// Handles a further button pressed while the first is held. It is reported on the object of the
// original press, not on what is under the pointer now.
void CWclientDlg::CaptureButtonDown(int button, UINT flags, CPoint pt)
{
    if (!m_mouse.pressWindow) {
        Default();
        return;
    }
    if (::GetCapture() != m_hWnd)
        SetCapture();
    // 1.
    if (m_mouse.capObject.IsNull())
        return;
    // 2.
    CWnd* pressWnd = m_mouse.pressWindow;
    CIWindowCtrl* pressCtrl = LookupCtrl(pressWnd);
    CPoint local = pt;
    // The point moves to the press window's coordinates only if that window still has a control;
    // otherwise it stays in the dialog's.
    if (pressCtrl) {
        ClientToScreen(&local);
        pressWnd->ScreenToClient(&local);
    }
    // 3.
    if (button == mousetext::kRight && GetMouseMode()) {
        // While the mouse mode is on, a right press counts only if the press control asks for
        // right clicks; with no control it is dropped.
        int right = 0;
        if (pressCtrl)
            pressCtrl->GetRightClick(right);
        if (!right)
            return;
    }
    // 4.
    OnMouseDown(m_mouse.capObject, m_mouse.capTileX, m_mouse.capTileY, m_mouse.capIconX, m_mouse.capIconY,
                button, GetMouseModifiers(flags), pressWnd, OrEmpty(m_mouse.pressLocation), local);
}

// A release of the button that began the press ends it, over a control or over none. A release of
// another button is reported on the pressed object and the press goes on.
void CWclientDlg::CaptureButtonUp(int button, UINT flags, CPoint pt)
{
    if (!m_mouse.pressWindow) {
        Default();
        return;
    }
    CPoint screen = pt;
    ClientToScreen(&screen);
    int bits = GetMouseModifiers(flags);
    // The flags of a button-up message no longer include the released button, so its bits are made
    // from the button itself, in the same form as dragButton.
    int buttonBits = GetMouseModifiers(static_cast<WPARAM>(button == mousetext::kLeft ? MK_LBUTTON
                                                          : button == mousetext::kRight ? MK_RBUTTON
                                                                                        : MK_MBUTTON));
    bool isDragButton = buttonBits == m_mouse.dragButton;
    // 1.
    CIWindowCtrl* ctrl = FindCtrlUnderCursor(screen);
    CIWindowCtrl* pressCtrl = LookupCtrl(m_mouse.pressWindow);
    // Applies the right-button rule of CaptureButtonDown to releases; left and middle pass at
    // once. Only the last branch asks it.
    auto rightAllowed = [&] {
        if (button != mousetext::kRight || !GetMouseMode())
            return true;
        int right = 0;
        if (pressCtrl)
            pressCtrl->GetRightClick(right);
        return right != 0;
    };
    // Runs after OnMouseUp, so that pressWindow is still set while the release is handled. The
    // capture is given up only if it is still the dialog's.
    auto endPress = [&] {
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        m_mouse.pressWindow = nullptr;
    };
    if (ctrl && isDragButton) {
        // 2.
        CWnd* ctrlWnd = ctrl->GetWnd();
        HWND childH = ChildUnder(ctrlWnd->GetSafeHwnd(), screen);
        CWnd* child = childH ? CWnd::FromHandle(childH) : ctrlWnd;
        CPoint local = screen;
        ctrlWnd->ScreenToClient(&local);
        Cid cid;
        int tx = -1, ty = -1, ix = 0, iy = 0;
        if (!ctrl->HitCid(local, cid, tx, ty, ix, iy)) {
            cid.Clear();
            tx = ty = -1;
            ix = iy = 0;
        }
        // The hover state is brought up to date here as well, since the release may come at a
        // place no move has reported.
        if (child != m_mouse.hoverWindow) {
            SendMouseLeave();
            m_mouse.hoverWindow = child;
        }
        m_mouse.hoverObject = cid;
        m_mouse.hoverTileX = tx;
        m_mouse.hoverTileY = ty;
        int zone = 0;
        ctrl->GetDropZone(zone);
        CWnd* wnd = ctrlWnd;
        CString name;
        const char* where = nullptr;
        // With dragFlag 1 over a control that takes no drops, the release is reported without
        // object or window. In the other cases the hit object stays and the control is asked for
        // the location.
        if (m_mouse.dragFlag == 1 && !zone) {
            cid.Clear();
            wnd = nullptr;
        } else {
            where = AskLocation(ctrl, local, 1, name) ? static_cast<const char*>(name) : nullptr;
        }
        OnMouseUp(cid, tx, ty, ix, iy, buttonBits, bits, wnd, where, local);
        endPress();
    } else if (isDragButton) {
        // 4.
        SendMouseLeave();
        // Released over no control: the same empty values as in OnMouseMove, with the point in
        // screen coordinates.
        OnMouseUp(Cid(), -1, -1, 0, 0, buttonBits, bits, nullptr, nullptr, screen);
        endPress();
    } else {
        // 3, 5. The press goes on: the capture stays the dialog's.
        if (::GetCapture() != m_hWnd)
            SetCapture();
        if (!rightAllowed())
            return;
        CPoint at = screen;
        if (ctrl)
            ctrl->GetWnd()->ScreenToClient(&at);
        OnMouseUp(m_mouse.capObject, m_mouse.capTileX, m_mouse.capTileY, m_mouse.capIconX, m_mouse.capIconY,
                  buttonBits, bits, m_mouse.pressWindow, OrEmpty(m_mouse.pressLocation), at);
    }
}

// The six button handlers differ only in the button they name; the shared routines decide whether
// a press is in progress.
void CWclientDlg::OnLButtonDown(UINT flags, CPoint pt)
{
    VulkwinDebug("CWclientDlg::OnLButtonDown\n");
    CaptureButtonDown(mousetext::kLeft, flags, pt);
}
void CWclientDlg::OnRButtonDown(UINT flags, CPoint pt) { CaptureButtonDown(mousetext::kRight, flags, pt); }
void CWclientDlg::OnMButtonDown(UINT flags, CPoint pt) { CaptureButtonDown(mousetext::kMiddle, flags, pt); }
void CWclientDlg::OnLButtonUp(UINT flags, CPoint pt) { CaptureButtonUp(mousetext::kLeft, flags, pt); }
void CWclientDlg::OnRButtonUp(UINT flags, CPoint pt) { CaptureButtonUp(mousetext::kRight, flags, pt); }
void CWclientDlg::OnMButtonUp(UINT flags, CPoint pt) { CaptureButtonUp(mousetext::kMiddle, flags, pt); }
