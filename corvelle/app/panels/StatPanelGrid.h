#pragma once
// CStatPanelGrid: one stat panel, three columns of the world's stat lines;
// the middle column shows the line's object with its icon, and the mouse on
// it reaches the world as on a map.
#include <vector>

#include "controls/info/IInfoCtrl.h"

class CClientInfoCtrl;
class MapRenderManager;
class PanelCore;

class CStatPanelGrid : public CIInfoGrid {
public:
    enum { kType = 2 };

    CStatPanelGrid(CClientInfoCtrl* owner, int id);

    void SetRenderManager(MapRenderManager* manager);
    void SetStatusCallback(GridTextCallback fn) { m_status = fn; }

    void SetLines(const RVStatLine* lines, int count);
    void SetPanel(CIInfoGridArray* pages) override;
    void Refresh() override;
    void Redraw() override;
    // Only the middle column of a row with an object is hit.
    int HitCid(CPoint pt, Cid& cid, int& iconX, int& iconY);

    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    Cid GetRowObject(int row) const { return row >= 0 && row < GetObjectCount() ? m_objects[row] : Cid(); }
    CCellID GetHoverCell() const { return m_hover; }
    // Index among the control's pages (the core's panel number).
    int PageIndex();

protected:
    PanelCore* Core();
    int IconFor(Cid object);
    void RestoreHover();
    CString LocationName() const { return m_name; }
    int RightGoesToWorld();

    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnButtonDown(int button, UINT flags, CPoint point);
    void OnButtonUp(int button, UINT flags, CPoint point);
    void OnDblClick(int button, UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point) { OnButtonDown(1, flags, point); }
    void OnLButtonUp(UINT flags, CPoint point) { OnButtonUp(1, flags, point); }
    void OnLButtonDblClk(UINT flags, CPoint point) { OnDblClick(1, flags, point); }
    void OnMButtonDown(UINT flags, CPoint point) { OnButtonDown(4, flags, point); }
    void OnMButtonUp(UINT flags, CPoint point) { OnButtonUp(4, flags, point); }
    void OnMButtonDblClk(UINT flags, CPoint point) { OnDblClick(4, flags, point); }
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

    CClientInfoCtrl* m_owner;
    std::vector<Cid> m_objects;
    CCellID m_hover;
    COLORREF m_hoverColour;
    int m_tracking;
    MapRenderManager* m_manager;
    GridTextCallback m_status;
};

// Printable and white-space characters of a stat text, carriage returns removed.
CString CleanStatText(const char* text);
