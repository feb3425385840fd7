/*
 * Fills a three-column grid from the core's stat lines and turns mouse activity on its object
 * cells into client events. SetLines stores one object per row in m_objects, which Refresh uses to
 * update icons and HitCid uses to find what lies under the mouse. The mouse handlers go through
 * HitCid and report to the owner's event handler, with m_hover, m_hoverColour and m_tracking
 * carrying the highlight from one move to the next.
 */
#include "app/panels/StatPanelGrid.h"

#include "app/panels/ClientInfoCtrl.h"
#include "app/panels/PanelCore.h"
#include "map/MapRenderManager.h"

namespace {

// Set when the drag of the present hover was reported, for every stat page.
int g_dragSent = 0;

}  // namespace

// Null gives an empty string. Bytes are read as unsigned so that characters from 0x80 up pass the
// 0x20 test instead of counting as negative. For example, "a", CR, LF, 0x01, "b" becomes "a", LF,
// "b".
CString CleanStatText(const char* text)
{
    CString out;
    if (!text) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '\r') continue;
        if (*p >= 0x20 || *p == '\t' || *p == '\n') out += static_cast<char>(*p);
    }
    return out;
}

BEGIN_MESSAGE_MAP(CStatPanelGrid, CIInfoGrid)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CStatPanelGrid::CStatPanelGrid(CClientInfoCtrl* owner, int id)
    : CIInfoGrid(owner, id, kType),
      m_owner(owner),
      m_hover(-1, -1),
      m_hoverColour(0),
      m_tracking(0),
      m_manager(nullptr),
      m_status(nullptr)
{
    SetColumnCount(3);
}

void CStatPanelGrid::SetRenderManager(MapRenderManager* manager)
{
    m_manager = manager;
    SetImageList(manager ? manager->GetImageList() : nullptr);
}

PanelCore* CStatPanelGrid::Core() { return m_owner ? m_owner->GetCore() : nullptr; }

int CStatPanelGrid::PageIndex() { return m_owner ? m_owner->FindPage(this) : -1; }

// Gives the image index for an object's icon slots, or -1 when there is no core, manager, object
// or icon. The core may report more than 50 slots, so both the copy and the count passed on are
// capped at the array size.
int CStatPanelGrid::IconFor(Cid object)
{
    PanelCore* core = Core();
    if (!core || !m_manager || object.IsNull()) return -1;
    unsigned short slots[50];
    const int n = core->PanelCidIcons(object, slots, 50);
    if (n <= 0) return -1;
    unsigned wide[50];
    for (int i = 0; i < n && i < 50; ++i) wide[i] = slots[i];
    // The manager may have had no image list yet when it was set, so the list is fetched again
    // here.
    if (!GetImageList()) SetImageList(m_manager->GetImageList());
    return m_manager->GetCompositeIndex(wide, n < 50 ? n : 50);
}

// Replaces the whole contents. A negative count or null lines empties the grid. Drawing is off
// from here until all rows are in, and sizes and scroll bars are worked out once at the end.
void CStatPanelGrid::SetLines(const RVStatLine* lines, int count)
{
    if (count < 0 || !lines) count = 0;
    SetPrintCell(-1, -1);
    SetRedraw(0);
    SetRowCount(count);
    int html = 0;
    if (m_owner) m_owner->GetAllowHTML(html);
    PutDefaultColor(m_fgCol);
    PanelCore* core = Core();
    // Kept at one entry per row, null where the row has no object, so that a row number indexes it
    // directly.
    m_objects.assign(static_cast<size_t>(count), Cid());
    for (int row = 0; row < count; ++row) {
        const RVStatLine& line = lines[row];
        const char* texts[3] = {line.left, line.middle, line.right};
        for (int col = 0; col < 3; ++col) {
            const CString text = CleanStatText(texts[col]);
            SetPrintCell(row, col);
            Clear();
            if (html) {
                ClearParser();
                PrintText(text);
            } else {
                SetItemText(row, col, text);
                SetItemFgColour(row, col, m_fgCol);
            }
        }
        // An object the core has no name for is treated as absent: the row gets no icon and HitCid
        // does not find it.
        const char* name = core && !line.object.IsNull() ? core->PanelCidName(line.object) : nullptr;
        if (name && *name) m_objects[row] = line.object;
        SetItemImage(row, 1, m_objects[row].IsNull() ? -1 : IconFor(m_objects[row]));
    }
    SetPrintCell(-1, -1);
    // The hover is dropped without RestoreHover, since the saved colour belongs to the old
    // contents and would be painted over a new cell.
    m_hover = CCellID(-1, -1);
    SetRedraw(1);
    if (GetSafeHwnd()) {
        AutoSizeToFit(nullptr, 1);
        Invalidate(TRUE);
        ResetScrollBars();
    }
}

// Looks up each row's icon again and repaints only if one changed. An object that currently
// reports no icons keeps its last image.
void CStatPanelGrid::Refresh()
{
    // With fewer objects than rows, m_objects[row] below would run past the end.
    if (GetObjectCount() < GetRowCount()) return;
    int changed = 0;
    PanelCore* core = Core();
    for (int row = 0; row < GetRowCount(); ++row) {
        const Cid object = m_objects[row];
        if (object.IsNull() || !core) continue;
        unsigned short slots[50];
        if (core->PanelCidIcons(object, slots, 50) <= 0) continue;
        const int image = IconFor(object);
        if (image != GetItemImage(row, 1)) {
            SetItemImage(row, 1, image);
            changed = 1;
        }
    }
    if (changed && GetSafeHwnd()) Invalidate(TRUE);
}

void CStatPanelGrid::Redraw()
{
    if (!GetSafeHwnd()) return;
    AutoSizeToFit(nullptr, 1);
    Invalidate(TRUE);
    ResetScrollBars();
}

// Tells the core which panel is showing. The tab place serves as the panel number because stat
// pages come before verb pages.
void CStatPanelGrid::SetPanel(CIInfoGridArray*)
{
    PanelCore* core = Core();
    RVStat* stat = core ? core->PanelStats() : nullptr;
    if (stat) stat->SetCurStatPanel(static_cast<int16_t>(PageIndex()));
}

// The whole middle cell counts as a hit, its text included, so the icon position may lie outside
// the icon. It stays 0, 0 when no icon is drawn.
int CStatPanelGrid::HitCid(CPoint pt, Cid& cid, int& iconX, int& iconY)
{
    cid.Clear();
    iconX = iconY = 0;
    const CCellID cell = GetCellFromPt(pt);
    if (!IsValid(cell) || cell.col != 1 || cell.row >= GetObjectCount() || m_objects[cell.row].IsNull()) return 0;
    cid = m_objects[cell.row];
    CRect rect;
    GetCellRect(cell.row, cell.col, &rect);
    CGridCell* c = GetCell(cell.row, cell.col);
    const CRect image = c ? c->GetPartRect(cell.row, cell.col, rect, GVPART_ICON) : CRect(0, 0, 0, 0);
    if (!image.IsRectEmpty()) {
        // Icon positions count from 1 at the lower left corner. With the image's left at 10 and
        // bottom at 42, the point (10, 41) gives 1, 1.
        iconX = pt.x - image.left + 1;
        iconY = image.bottom - pt.y;
    }
    return 1;
}

// True when the control's right-click setting is on or the handler's mouse mode is 0; otherwise a
// right click opens the verb menu.
int CStatPanelGrid::RightGoesToWorld()
{
    ClientEvents* h = m_owner ? m_owner->GetClientEventHandler() : nullptr;
    int right = 0;
    if (m_owner) m_owner->GetRightClick(right);
    return right || (h && h->GetMouseMode() == 0);
}

// Puts back the colour the hovered cell had before its highlight. m_hover must still name that
// cell, so this runs before a new hover is stored.
void CStatPanelGrid::RestoreHover()
{
    if (IsValid(m_hover)) {
        SetItemFgColour(m_hover.row, m_hover.col, m_hoverColour);
        Invalidate(FALSE);
    }
    m_hover = CCellID(-1, -1);
}

// Moves the highlight and reports a hover or a drag. Only object cells become m_hover, so moves
// within one stop at the early return, while moves over other cells run the full path each time.
void CStatPanelGrid::OnMouseMove(UINT flags, CPoint point)
{
    ClientEvents* h = m_owner ? m_owner->GetClientEventHandler() : nullptr;
    if (!h) return;
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        OnMouseLeave();
        return;
    }
    const int held = (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    const CCellID cell = GetCellFromPt(point);
    Cid cid;
    int ix = 0, iy = 0;
    if (IsValid(cell) && cell == m_hover) {
        // Pressing a button without leaving the cell reports one drag; further moves there stay
        // silent.
        if (held && !g_dragSent) {
            HitCid(point, cid, ix, iy);
            g_dragSent = 1;
            h->OnMouseDrag(cid, -1, -1, ix, iy, h->GetMouseModifiers(flags), this, LocationName(), point);
        }
        return;
    }
    // Entering with a button held counts as reported, since the drag is sent at the end of this
    // same call.
    g_dragSent = held;
    if (!m_tracking) {
        // Windows ends this tracking once it has sent a leave message, so OnMouseLeave clears
        // m_tracking and the next move asks again.
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, GetSafeHwnd(), 0};
        ::TrackMouseEvent(&tme);
        m_tracking = 1;
    }
    RestoreHover();
    if (!HitCid(point, cid, ix, iy)) {
        if (m_status) m_status(this, nullptr);
    } else {
        m_hover = cell;
        // The colour is saved before the highlight overwrites it.
        m_hoverColour = GetItemFgColour(cell.row, cell.col);
        SetItemFgColour(cell.row, cell.col, m_highlightCol);
        Invalidate(FALSE);
        PanelCore* core = Core();
        if (m_status) m_status(this, core ? core->PanelCidName(cid) : nullptr);
    }
    // While a window holds the capture, the highlight and status text still follow the mouse, but
    // no event is sent.
    if (::GetCapture()) return;
    const int bits = h->GetMouseModifiers(flags);
    if (held)
        h->OnMouseDrag(cid, -1, -1, ix, iy, bits, this, LocationName(), point);
    else
        h->OnMouseOver(cid, -1, -1, ix, iy, bits, this, LocationName(), point);
}

void CStatPanelGrid::OnMouseLeave()
{
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect client;
    GetClientRect(&client);
    // If the cursor is in fact still inside, the highlight stays and only the tracking is marked
    // as ended, so the next move renews it.
    if (client.PtInRect(pt)) {
        m_tracking = 0;
        return;
    }
    if (!m_tracking) return;
    m_tracking = 0;
    if (m_status) m_status(this, nullptr);
    RestoreHover();
    ClientEvents* h = m_owner ? m_owner->GetClientEventHandler() : nullptr;
    if (h && !::GetCapture()) h->OnMouseOver(Cid(), -1, -1, 0, 0, 0, nullptr, "", pt);
}

// Button is 1 for left, 2 for right and 4 for middle. A press on an object starts a drag; a press
// elsewhere resets the cursor.
void CStatPanelGrid::OnButtonDown(int button, UINT flags, CPoint point)
{
    ClientEvents* h = m_owner ? m_owner->GetClientEventHandler() : nullptr;
    if (!h) return;
    SetFocus();
    Cid cid;
    int ix = 0, iy = 0;
    if (HitCid(point, cid, ix, iy))
        h->OnDragStart(cid, -1, -1, ix, iy, button, h->GetMouseModifiers(flags), this, LocationName(), point);
    else
        h->ResetCursor();
}

// A release is reported wherever it happens, since a drag may end anywhere. Outside the page it
// carries no window and an empty location; inside but off an object, the page with a null object.
void CStatPanelGrid::OnButtonUp(int button, UINT flags, CPoint point)
{
    ClientEvents* h = m_owner ? m_owner->GetClientEventHandler() : nullptr;
    if (!h) return;
    const int bits = h->GetMouseModifiers(flags);
    CRect client;
    GetClientRect(&client);
    Cid cid;
    int ix = 0, iy = 0;
    if (!client.PtInRect(point))
        h->OnMouseUp(cid, -1, -1, 0, 0, button, bits, nullptr, "", point);
    else if (HitCid(point, cid, ix, iy))
        h->OnMouseUp(cid, -1, -1, ix, iy, button, bits, this, LocationName(), point);
    else
        h->OnMouseUp(cid, -1, -1, 0, 0, button, bits, this, LocationName(), point);
    // Only this page's own capture is released, and only after the handler has been told.
    if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
}

void CStatPanelGrid::OnDblClick(int button, UINT flags, CPoint point)
{
    ClientEvents* h = m_owner ? m_owner->GetClientEventHandler() : nullptr;
    if (!h) return;
    Cid cid;
    int ix = 0, iy = 0;
    if (HitCid(point, cid, ix, iy))
        h->OnDblClick(cid, -1, -1, ix, iy, button, h->GetMouseModifiers(flags), this, LocationName(), point);
}

void CStatPanelGrid::OnRButtonDown(UINT flags, CPoint point)
{
    if (RightGoesToWorld()) OnButtonDown(2, flags, point);
}

// When right clicks don't go to the world, the release on an object opens its verb menu, and the
// press and double click do nothing.
void CStatPanelGrid::OnRButtonUp(UINT flags, CPoint point)
{
    if (RightGoesToWorld()) {
        OnButtonUp(2, flags, point);
        return;
    }
    ClientEvents* h = m_owner ? m_owner->GetClientEventHandler() : nullptr;
    Cid cid;
    int ix = 0, iy = 0;
    if (h && HitCid(point, cid, ix, iy)) {
        SetFocus();
        h->OnVerbMenu(cid, this, LocationName());
    }
}

void CStatPanelGrid::OnRButtonDblClk(UINT flags, CPoint point)
{
    if (RightGoesToWorld()) OnDblClick(2, flags, point);
}

// TRUE ends the handling of the message, so neither the grid nor Windows replaces the cursor
// already set.
BOOL CStatPanelGrid::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }
