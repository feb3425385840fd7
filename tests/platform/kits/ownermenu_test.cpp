// The owner-drawn menu kit: a menu resource made the kit's, keyboard
// shortcuts, item measuring, toolbar images by command and an item drawn
// into a memory context.
#include <gtest/gtest.h>

#include <windows.h>

#include "ownermenu/OwnerMenu.h"

namespace {

COLORREF Pixel(HDC dc, int x, int y) { return GetPixel(dc, x, y); }

// Returns the value the kit stored with an item, the same one Windows hands to WM_MEASUREITEM and
// WM_DRAWITEM, so the tests can call those handlers without a window. The position counts from 0.
// A failed query leaves the zeroed struct, giving 0.
ULONG_PTR ItemData(HMENU menu, int pos)
{
    MENUITEMINFOA mi = {};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_DATA | MIIM_FTYPE;
    GetMenuItemInfoA(menu, (UINT)pos, TRUE, &mi);
    return mi.dwItemData;
}

} // namespace

TEST(OwnerMenu, LoadsAMenuAsTheKitsItems)
{
    COwnerMenu menu;
    ASSERT_TRUE(menu.LoadMenu(200));
    HMENU sub = GetSubMenu(menu.GetSafeHmenu(), 0);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(&menu, COwnerMenu::FindKitMenu(sub));
    HMENU more = GetSubMenu(sub, 4);
    EXPECT_EQ(&menu, COwnerMenu::FindKitMenu(more)) << "sub-menus too";
    EXPECT_EQ(nullptr, COwnerMenu::FindKitMenu(GetSystemMenu(GetDesktopWindow(), FALSE)));
    for (int i = 0; i < GetMenuItemCount(sub); ++i) {
        MENUITEMINFOA mi = {};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_FTYPE;
        GetMenuItemInfoA(sub, (UINT)i, TRUE, &mi);
        EXPECT_TRUE(mi.fType & MFT_OWNERDRAW) << i;
    }

    // WM_MENUCHAR: the item whose "&" letter is typed, in either case.
    struct Key {
        // A position of -1 stands for a letter that matches no item; FindShortcut then returns 0.
        char ch;
        int position;
    } keys[] = {{'l', 0}, {'H', 2}, {'a', 3}, {'w', -1}, {'m', 4}, {'z', -1}};
    for (const Key& k : keys) {
        // A hit packs the position into the low word and MNC_EXECUTE into the high word, so 'H'
        // gives MAKELRESULT(2, MNC_EXECUTE).
        LRESULT r = COwnerMenu::FindShortcut((UINT)k.ch, MF_POPUP, sub);
        if (k.position < 0)
            EXPECT_EQ(0, r) << k.ch;
        else
            EXPECT_EQ(MAKELRESULT(k.position, MNC_EXECUTE), r) << k.ch;
    }
    EXPECT_EQ(0, COwnerMenu::FindShortcut('l', MF_POPUP, CreatePopupMenu())) << "no kit menu";

    // WM_MEASUREITEM: a separator is thin, an item at least the image size.
    COwnerMenu::SetIconSize(16, 16);
    MEASUREITEMSTRUCT mis = {};
    mis.CtlType = ODT_MENU;
    mis.itemData = ItemData(sub, 1);
    ASSERT_TRUE(COwnerMenu::MeasureKitItem(&mis));
    EXPECT_EQ(8u, mis.itemHeight);
    // Start from zeros again, so the separator's height of 8 cannot pass for the text item's.
    mis = MEASUREITEMSTRUCT();
    mis.CtlType = ODT_MENU;
    mis.itemData = ItemData(sub, 0);
    ASSERT_TRUE(COwnerMenu::MeasureKitItem(&mis));
    EXPECT_GE(mis.itemHeight, 20u);
    EXPECT_GT(mis.itemWidth, 40u) << "image column, text and accelerator";
    MEASUREITEMSTRUCT foreign = {};
    foreign.CtlType = ODT_MENU;
    // Item data the kit never handed out: it must be refused with FALSE, not followed as a
    // pointer.
    foreign.itemData = 12345;
    EXPECT_FALSE(COwnerMenu::MeasureKitItem(&foreign));

    menu.DestroyMenu();
    // The handle is dead by now and serves only as a look-up key. Windows may reuse its value, so
    // the kit must have dropped its record.
    EXPECT_EQ(nullptr, COwnerMenu::FindKitMenu(sub));
}

TEST(OwnerMenu, ToolbarImagesAndDrawing)
{
    COwnerMenu::SetBitmapBackground(RGB(192, 192, 192));
    COwnerMenu::SetIconSize(16, 16);
    COwnerMenu::SetMenuDrawMode(COwnerMenu::DrawFlat);
    COwnerMenu menu;
    ASSERT_TRUE(menu.LoadMenu(200));
    ASSERT_TRUE(menu.LoadToolbar(200));
    EXPECT_TRUE(menu.HasIcon(301));
    EXPECT_FALSE(menu.HasIcon(302)) << "not on the toolbar";
    EXPECT_TRUE(menu.HasIcon(303)) << "the gap takes no image";
    EXPECT_FALSE(menu.HasIcon(304)) << "the bitmap has no third image";
    EXPECT_FALSE(menu.LoadToolbar(31999));

    HMENU sub = GetSubMenu(menu.GetSafeHmenu(), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 120;
    // A negative height makes the bitmap top-down, with row 0 at the top.
    bi.bmiHeader.biHeight = -24;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = 301;
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, 120, 24};
    dis.itemData = ItemData(sub, 0);
    ASSERT_TRUE(COwnerMenu::DrawKitItem(&dis));
    // The green square of the first image in the image column; its grey key is not drawn.
    EXPECT_EQ(RGB(0, 160, 0), Pixel(dc, 4 + 8, 4 + 8));
    // A 16 pixel image centred in 24 rows starts at (24 - 16) / 2 = 4, so (5, 5) is inside its
    // corner. SetBitmapBackground named the grey that must not show there.
    EXPECT_NE(RGB(192, 192, 192), Pixel(dc, 4 + 1, 4 + 1));
    // Selected: the highlight colour behind the text.
    dis.itemState = ODS_SELECTED;
    COwnerMenu::DrawKitItem(&dis);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), Pixel(dc, 110, 2));
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}
