#pragma once
// CClientGridCtrl: the client's grid control. It adds the mouse to the skin's
// grid: object names in the status bar, and presses, releases, double clicks,
// moves, drags and leaves reported to the ClientEvents handler with the cell
// the pointer is over.
#include "controls/grid/IGridCtrl.h"

class VulkClient;

class CClientGridCtrl : public CIGridCtrl {
public:
    // names gives the status text of an object (VulkClient::GetCidName); may be null.
    CClientGridCtrl(int id, CWnd* parent, IGridElem* elem, VulkClient* names);

    // Button bits of the world: left 1, right 2, middle 4.
    enum { kLeft = 1, kRight = 2, kMiddle = 4 };

protected:
    void SendButtonDown(int button, UINT flags, CPoint point);
    void SendButtonUp(int button, UINT flags, CPoint point);
    void SendDblClick(int button, UINT flags, CPoint point);
    // The right button goes to the world only with right-click on or mouse mode 0.
    int RightGoesToWorld();
    CString LocationName();

    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    void OnMButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    VulkClient* m_names;
    int m_tracking;
    // The last pointer position of a move, shared by every grid.
    static CPoint s_lastPoint;
};
