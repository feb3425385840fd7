#pragma once
// COwnerMenu: a menu whose items are drawn by the kit, with an image beside
// the text. Images come from a toolbar resource (its bitmap and its list of
// command ids) or are given per command. The drawing mode, the colour that
// is transparent in toolbar bitmaps and the image size are shared by every
// menu of the kit. The window that tracks a kit menu passes its
// WM_MEASUREITEM, WM_DRAWITEM and WM_MENUCHAR to the static handlers.
#include <map>
#include <string>
#include <vector>

#include "classlib.h"
#include "kits_api.h"

class KITS_API COwnerMenu : public CMenu {
public:
    // 0 the system's look, 1 flat with a shaded image column.
    enum { DrawSystem = 0, DrawFlat = 1 };

    COwnerMenu();
    ~COwnerMenu() override;
    COwnerMenu(const COwnerMenu&) = delete;
    COwnerMenu& operator=(const COwnerMenu&) = delete;

    static void SetMenuDrawMode(int mode);
    static int GetMenuDrawMode();
    static void SetBitmapBackground(COLORREF colour);
    static COLORREF GetBitmapBackground();
    static void SetIconSize(int cx, int cy);
    static SIZE GetIconSize();

    // Loads a menu resource and makes every item of it (and its sub-menus) the kit's.
    BOOL LoadMenu(UINT id);
    // A new empty pop-up menu of the kit.
    BOOL CreatePopupMenu();
    // Appends an item of the kit (a string item, a separator or a sub-menu
    // that stays owned by this menu) with an optional icon (copied).
    BOOL AppendItem(UINT flags, UINT_PTR id, const char* text, HICON icon = nullptr);
    // Images for the commands a toolbar resource lists, cut from its bitmap
    // of the same id; 0 when either is missing or malformed.
    BOOL LoadToolbar(UINT toolbarId);
    // The image of a command (copied); 0 when no item has the command.
    BOOL SetItemIcon(UINT command, HICON icon);
    BOOL DestroyMenu();
    int HasIcon(UINT command) const;

    // Whether a menu handle is one of the kit's (this menu or a sub-menu).
    static COwnerMenu* FindKitMenu(HMENU menu);
    // WM_MEASUREITEM and WM_DRAWITEM of a kit item: TRUE when handled.
    static BOOL MeasureKitItem(LPMEASUREITEMSTRUCT mis);
    static BOOL DrawKitItem(LPDRAWITEMSTRUCT dis);
    // WM_MENUCHAR: the item whose text has "&" before the character, as
    // MAKELRESULT(position, MNC_EXECUTE); 0 when none (or no kit menu).
    static LRESULT FindShortcut(UINT ch, UINT flags, HMENU menu);

    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    struct Item {
        std::string text;
        UINT id = 0;
        int separator = 0;
        int popup = 0;
        int image = -1;   // index into m_images
        HMENU menu = nullptr;
    };

private:
    void MakeOwnerDrawn(HMENU menu);
    Item* ItemOf(ULONG_PTR data) const;
    std::vector<Item*> m_items;
    std::vector<HICON> m_images;
    std::vector<HMENU> m_menus;   // this menu and its sub-menus
};
