#pragma once
// A list box and a list view that show the first sub-menu of a menu resource
// as a context menu on a right click; the chosen command goes to the
// control's parent window. Without a menu id a right click shows nothing.
#include "classlib.h"
#include "paneloft/api.h"

// Shows the first sub-menu of menu resource id (found through the resource
// chain) at the cursor, owned by the control's parent; one body for both
// controls. False when there is no such menu.
PANELOFT_API bool ShowPopupListMenu(CWnd* control, int menuId);

class PANELOFT_API CPListBox : public CListBox {
public:
    CPListBox();
    ~CPListBox() override;
    void SetPopup(int menuId) { m_popup = menuId; }

protected:
    int m_popup; // the menu resource id; 0 none

    // The entry under the pointer becomes the selection; below or outside the
    // entries nothing is selected. The list box's own handling does not run.
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class PANELOFT_API CPListCtrl : public CListCtrl {
public:
    CPListCtrl();
    ~CPListCtrl() override;
    void SetPopup(int menuId) { m_popup = menuId; }

protected:
    int m_popup;

    void OnContextMenu(CWnd* wnd, CPoint point);
    DECLARE_MESSAGE_MAP()
};
