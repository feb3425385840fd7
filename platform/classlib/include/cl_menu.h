#pragma once
#ifndef RC_INVOKED // resource scripts see none of this
// CMenu: a menu handle with its building and query operations.
//
// A CMenu owns its menu and destroys it (with its submenus) unless the handle
// was Detach()ed; a submenu appended to another menu belongs to that menu, so
// Detach the submenu's CMenu after appending it. FromHandle returns the
// permanent wrapper or a temporary one that DeleteTempMap() frees (the
// application's idle step).
#include <windows.h>

#include "classlib_api.h"
#include "cl_core.h"
#include "cl_string.h"

class CWnd;
class CBitmap;

class CLASSLIB_API CMenu : public CObject {
    DECLARE_DYNAMIC(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    bool operator==(const CMenu& o) const { return m_hMenu == o.m_hMenu; }
    bool operator!=(const CMenu& o) const { return m_hMenu != o.m_hMenu; }

    static CMenu* FromHandle(HMENU hMenu);
    static void DeleteTempMap();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // From the resource chain.
    BOOL LoadMenu(LPCSTR resourceName);
    BOOL LoadMenu(UINT idResource) { return LoadMenu(MAKEINTRESOURCEA(idResource)); }
    BOOL LoadMenuIndirect(const void* menuTemplate);
    BOOL DestroyMenu();

    // Item ids are UINT_PTR: with MF_POPUP the id is the submenu's handle.
    BOOL AppendMenu(UINT flags, UINT_PTR idNewItem = 0, LPCSTR newItem = nullptr);
    BOOL AppendMenu(UINT flags, UINT_PTR idNewItem, const CBitmap* bitmap);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idNewItem = 0, LPCSTR newItem = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idNewItem, const CBitmap* bitmap);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idNewItem = 0, LPCSTR newItem = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idNewItem, const CBitmap* bitmap);
    BOOL RemoveMenu(UINT position, UINT flags); // keeps a submenu alive
    BOOL DeleteMenu(UINT position, UINT flags); // destroys a submenu
    BOOL InsertMenuItem(UINT item, LPMENUITEMINFOA info, BOOL byPos = FALSE);
    BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFOA info, BOOL byPos = FALSE);
    BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFOA info, BOOL byPos = FALSE);
    BOOL SetMenuItemBitmaps(UINT position, UINT flags, const CBitmap* unchecked, const CBitmap* checked);

    // The previous state (MF_CHECKED / MF_UNCHECKED, MF_ENABLED / MF_GRAYED /
    // MF_DISABLED), or (UINT)-1 when the item does not exist.
    UINT CheckMenuItem(UINT idCheckItem, UINT check);
    BOOL CheckMenuRadioItem(UINT idFirst, UINT idLast, UINT idItem, UINT flags);
    UINT EnableMenuItem(UINT idEnableItem, UINT enable);
    BOOL SetDefaultItem(UINT item, BOOL byPos = FALSE);
    UINT GetDefaultItem(UINT flags, BOOL byPos = FALSE);

    // The item's flags; for a submenu the item count is in the high byte.
    // (UINT)-1 when the item does not exist.
    UINT GetMenuState(UINT id, UINT flags) const;
    int GetMenuString(UINT idItem, LPSTR text, int maxCount, UINT flags) const;
    int GetMenuString(UINT idItem, CString& text, UINT flags) const;
    UINT GetMenuItemID(int pos) const; // 0 for a separator, (UINT)-1 for a submenu
    int GetMenuItemCount() const;
    CMenu* GetSubMenu(int pos) const;

    // The chosen command with TPM_RETURNCMD, else non-zero on success. The
    // owner window receives the menu's messages.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT rect = nullptr);
    BOOL TrackPopupMenuEx(UINT flags, int x, int y, CWnd* wnd, LPTPMPARAMS params);

    // Owner-drawn items: the owner window's WM_MEASUREITEM / WM_DRAWITEM for a
    // menu item reach these.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItemStruct);
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItemStruct);
};
#endif // RC_INVOKED
