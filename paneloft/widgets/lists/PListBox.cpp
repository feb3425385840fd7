/*
 * Right clicks load a menu resource, run its first sub-menu at the cursor and free it again. The
 * list box splits the work: button down moves the selection and button up opens the menu, so the
 * chosen command finds the clicked entry already selected. The list view does it all in its
 * context-menu message.
 */
#include "widgets/lists/PListBox.h"

bool ShowPopupListMenu(CWnd* control, int menuId)
{
    if (!control || !control->m_hWnd || !menuId)
        return false;
    LPCSTR name = MAKEINTRESOURCEA(menuId);
    HMENU menu = ::LoadMenuA(AfxFindResourceHandle(name, RT_MENU), name);
    if (!menu)
        return false;
    HMENU popup = ::GetSubMenu(menu, 0);
    if (popup) {
        POINT at;
        ::GetCursorPos(&at);
        HWND owner = ::GetParent(control->m_hWnd);
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner ? owner : control->m_hWnd,
                         nullptr);
    }
    ::DestroyMenu(menu);
    // Destroying the loaded menu freed its sub-menu too, so popup serves here as a null test and
    // no longer as a handle.
    return popup != nullptr;
}

BEGIN_MESSAGE_MAP(CPListBox, CListBox)
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

CPListBox::CPListBox() : m_popup(0) {}
CPListBox::~CPListBox() {}

void CPListBox::OnRButtonDown(UINT, CPoint point)
{
    BOOL outside = TRUE;
    UINT index = ItemFromPoint(point, outside);
    SetCurSel(outside ? -1 : (int)index);
}

void CPListBox::OnRButtonUp(UINT, CPoint)
{
    if (!m_popup)
        return;
    ShowPopupListMenu(this, m_popup);
    Default();
}

BEGIN_MESSAGE_MAP(CPListCtrl, CListCtrl)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CPListCtrl::CPListCtrl() : m_popup(0) {}
CPListCtrl::~CPListCtrl() {}

void CPListCtrl::OnContextMenu(CWnd*, CPoint)
{
    if (!m_popup)
        return;
    ShowPopupListMenu(this, m_popup);
    Default();
}
