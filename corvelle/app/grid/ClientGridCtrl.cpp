/*
 * Turns the grid's Windows mouse messages into handler events that carry the object and cell under
 * the pointer. The message methods for the three buttons lead to shared senders for press, release
 * and double click, which hit-test the point before they report it. Moves and leaves share
 * m_tracking, which says whether a leave notice is due, and s_lastPoint, which filters repeated
 * moves. Nothing is sent without m_handler, so the senders rely on their callers having tested it.
 */
#include "app/grid/ClientGridCtrl.h"

#include "mirelith/client.h"

CPoint CClientGridCtrl::s_lastPoint(-1, -1);

BEGIN_MESSAGE_MAP(CClientGridCtrl, CIGridCtrl)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MBUTTONDBLCLK()
END_MESSAGE_MAP()

CClientGridCtrl::CClientGridCtrl(int id, CWnd* parent, IGridElem* elem, VulkClient* names)
    : CIGridCtrl(id, parent, elem), m_names(names), m_tracking(0)
{
}

// Empty text when the grid has no window element, so the handler gets a valid string in both
// cases.
CString CClientGridCtrl::LocationName()
{
    return CString(m_windowElem ? m_windowElem->id.Get() : "");
}

// GetRightClick may leave right untouched, so it starts as 0 and then the mouse mode alone
// decides. m_handler must not be null here; the callers test it first.
int CClientGridCtrl::RightGoesToWorld()
{
    int right = 0;
    GetRightClick(right);
    return right || m_handler->GetMouseMode() == 0;
}

void CClientGridCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_handler) return;
    CRect client;
    GetClientRect(&client);
    // While the mouse is captured, moves arrive from outside the client area too. m_tracking is
    // set first because OnMouseLeave reports nothing without it.
    if (!client.PtInRect(point)) {
        m_tracking = 1;
        OnMouseLeave();
        return;
    }
    // Windows can send a move although the pointer stands still. The shared last point counts only
    // while this grid is tracking, so the first move after an entry is reported even at the same
    // coordinates.
    if (m_tracking && point == s_lastPoint) return;
    if (!m_tracking) {
        // A TME_LEAVE request is used up by one leave message, so it is made anew on each entry.
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, GetSafeHwnd(), 0};
        TrackMouseEvent(&tme);
        m_tracking = 1;
    }
    s_lastPoint = point;
    Cid cid;
    int x, y, ix, iy;
    HitCid(point, cid, x, y, ix, iy);
    if (m_statusCallback) m_statusCallback(this, (!cid.IsNull() && m_names) ? m_names->GetCidName(cid) : nullptr);
    // During a capture the status text still follows the pointer, but the handler gets no over or
    // drag event.
    if (::GetCapture()) return;
    int bits = m_handler->GetMouseModifiers(flags);
    CString name;
    GetDragDropName(point, name);
    if (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))
        m_handler->OnMouseDrag(cid, x, y, 0, 0, bits, this, name, point);
    else
        m_handler->OnMouseOver(cid, x, y, 0, 0, bits, this, name, point);
}

void CClientGridCtrl::OnMouseLeave()
{
    if (!m_handler) {
        m_tracking = 0;
        return;
    }
    // The leave message has no position, so the pointer is asked for. If it is back inside, only
    // m_tracking is reset, and the next move asks for a new leave notice.
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(pt)) {
        m_tracking = 0;
        return;
    }
    if (!m_tracking) return;
    m_tracking = 0;
    if (m_statusCallback) m_statusCallback(this, nullptr);
    // A null object, cell -1,-1 and a null control tell the handler that the pointer is over
    // nothing.
    if (!::GetCapture()) {
        Cid none;
        m_handler->OnMouseOver(none, -1, -1, 0, 0, 0, nullptr, "", pt);
    }
}

void CClientGridCtrl::SendButtonDown(int button, UINT flags, CPoint point)
{
    Cid cid;
    int x, y, ix, iy;
    if (HitCid(point, cid, x, y, ix, iy)) {
        CString name;
        GetDragDropName(point, name);
        m_handler->OnDragStart(cid, x, y, ix, iy, button, m_handler->GetMouseModifiers(flags), this, name, point);
    } else {
        m_handler->ResetCursor();
    }
    SetFocus();
}

void CClientGridCtrl::SendButtonUp(int button, UINT flags, CPoint point)
{
    int bits = m_handler->GetMouseModifiers(flags);
    CRect client;
    GetClientRect(&client);
    Cid cid;
    // A release outside the grid is still reported, with cell -1,-1 and no control, so that a drag
    // begun here gets its end.
    if (!client.PtInRect(point)) {
        m_handler->OnMouseUp(cid, -1, -1, 0, 0, button, bits, nullptr, "", point);
    } else {
        int x, y, ix, iy;
        HitCid(point, cid, x, y, ix, iy);
        m_handler->OnMouseUp(cid, x, y, ix, iy, button, bits, this, LocationName(), point);
    }
    // Releases the capture only when this window holds it, and after the handler has seen the
    // release.
    if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
}

void CClientGridCtrl::SendDblClick(int button, UINT flags, CPoint point)
{
    Cid cid;
    int x, y, ix, iy;
    if (HitCid(point, cid, x, y, ix, iy)) {
        CString name;
        GetDragDropName(point, name);
        m_handler->OnDblClick(cid, x, y, ix, iy, button, m_handler->GetMouseModifiers(flags), this, name, point);
    } else {
        m_handler->ResetCursor();
    }
}

void CClientGridCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    CVTQGridCtrl::OnLButtonDown(flags, point);
    if (m_handler) SendButtonDown(kLeft, flags, point);
}

void CClientGridCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_handler) SendButtonUp(kLeft, flags, point);
}

void CClientGridCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_handler) SendDblClick(kLeft, flags, point);
}

void CClientGridCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    if (m_handler && RightGoesToWorld()) SendButtonDown(kRight, flags, point);
}

void CClientGridCtrl::OnRButtonUp(UINT flags, CPoint point)
{
    if (!m_handler) return;
    if (RightGoesToWorld()) {
        SendButtonUp(kRight, flags, point);
        return;
    }
    // A right click kept from the world opens the verb menu on release, and only over an object.
    Cid cid;
    int x, y, ix, iy;
    if (HitCid(point, cid, x, y, ix, iy)) m_handler->OnVerbMenu(cid, this, LocationName());
}

void CClientGridCtrl::OnRButtonDblClk(UINT flags, CPoint point)
{
    if (m_handler && RightGoesToWorld()) SendDblClick(kRight, flags, point);
}

void CClientGridCtrl::OnMButtonDown(UINT flags, CPoint point)
{
    if (m_handler) SendButtonDown(kMiddle, flags, point);
}

void CClientGridCtrl::OnMButtonUp(UINT flags, CPoint point)
{
    if (m_handler) SendButtonUp(kMiddle, flags, point);
}

void CClientGridCtrl::OnMButtonDblClk(UINT flags, CPoint point)
{
    if (m_handler) SendDblClick(kMiddle, flags, point);
}
