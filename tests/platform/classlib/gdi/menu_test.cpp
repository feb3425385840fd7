// CMenu: building, querying, temporary wrappers and resources.
#include <gtest/gtest.h>

#include "classlib.h"

TEST(CMenuTest, BuildAndQuery)
{
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    EXPECT_TRUE(popup.AppendMenu(MF_STRING, 10, "&One"));
    EXPECT_TRUE(popup.AppendMenu(MF_SEPARATOR));
    EXPECT_TRUE(popup.AppendMenu(MF_STRING | MF_CHECKED, 12, "Three"));
    // Position 2 is where "Three" stands, so "Two" pushes it down. With "Zero" put in front, the
    // ids end up as 9, 10, separator, 11, 12.
    EXPECT_TRUE(popup.InsertMenu(2, MF_BYPOSITION | MF_STRING, 11, "Two"));
    EXPECT_TRUE(popup.InsertMenu(10, MF_BYCOMMAND | MF_STRING, 9, "Zero")); // before command 10
    // Saved before Detach empties the wrapper, because later checks need the raw handle.
    HMENU hPopup = popup.m_hMenu;
    // The bar destroys its submenus along with itself. Detaching leaves it as sole owner;
    // otherwise the popup's destructor would destroy the same menu again.
    ASSERT_TRUE(bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "&Menu"));
    bar.AppendMenu(MF_STRING, 20, "Top");

    EXPECT_EQ(2, bar.GetMenuItemCount());
    EXPECT_EQ(static_cast<UINT>(-1), bar.GetMenuItemID(0)) << "a submenu has no id";
    EXPECT_EQ(20u, bar.GetMenuItemID(1));
    CMenu* sub = bar.GetSubMenu(0);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(hPopup, sub->m_hMenu);
    EXPECT_EQ(sub, bar.GetSubMenu(0)) << "one temporary wrapper per handle";
    EXPECT_EQ(sub, CMenu::FromHandle(hPopup));
    EXPECT_EQ(nullptr, bar.GetSubMenu(1));

    EXPECT_EQ(5, sub->GetMenuItemCount());
    UINT ids[5];
    for (int i = 0; i < 5; ++i)
        ids[i] = sub->GetMenuItemID(i);
    EXPECT_EQ(9u, ids[0]);
    EXPECT_EQ(10u, ids[1]);
    EXPECT_EQ(0u, ids[2]) << "separator";
    EXPECT_EQ(11u, ids[3]);
    EXPECT_EQ(12u, ids[4]);

    CString text;
    EXPECT_EQ(4, sub->GetMenuString(10, text, MF_BYCOMMAND));
    EXPECT_STREQ("&One", text);
    // Four bytes hold "Two" and its terminating null exactly.
    char buf[4];
    sub->GetMenuString(3, buf, sizeof buf, MF_BYPOSITION);
    EXPECT_STREQ("Two", buf);
    // A failed lookup must also empty the string, which still holds "&One" from the call above.
    EXPECT_EQ(0, sub->GetMenuString(99, text, MF_BYCOMMAND));
    EXPECT_TRUE(text.IsEmpty());
    bar.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_STREQ("&Menu", text);

    // Check and enable return the previous state.
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), sub->CheckMenuItem(12, MF_BYCOMMAND | MF_UNCHECKED));
    EXPECT_EQ(static_cast<UINT>(MF_UNCHECKED), sub->CheckMenuItem(11, MF_BYCOMMAND | MF_CHECKED));
    EXPECT_EQ(static_cast<UINT>(-1), sub->CheckMenuItem(99, MF_BYCOMMAND | MF_CHECKED));
    EXPECT_EQ(static_cast<UINT>(MF_ENABLED), sub->EnableMenuItem(10, MF_BYCOMMAND | MF_GRAYED));
    // MF_ENABLED is 0, so combining it with MF_GRAYED still means grey. The returned state is the
    // grey set by the previous call, and GetMenuState below finds the item still grey.
    EXPECT_EQ(static_cast<UINT>(MF_GRAYED), sub->EnableMenuItem(10, MF_BYCOMMAND | MF_ENABLED | MF_GRAYED));
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), sub->GetMenuState(11, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(0u, sub->GetMenuState(12, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(static_cast<UINT>(MF_GRAYED), sub->GetMenuState(10, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(static_cast<UINT>(MF_SEPARATOR), sub->GetMenuState(2, MF_BYPOSITION) & MF_SEPARATOR);
    UINT popupState = bar.GetMenuState(0, MF_BYPOSITION);
    EXPECT_EQ(static_cast<UINT>(MF_POPUP), popupState & MF_POPUP);
    // For a submenu the low byte holds the flags and the next byte the item count, so shifting
    // right by 8 gives 5.
    EXPECT_EQ(5u, popupState >> 8) << "a submenu's state carries its item count";
    EXPECT_EQ(static_cast<UINT>(-1), sub->GetMenuState(99, MF_BYCOMMAND));

    // The item is replaced in place: position 3 now answers to id 15, and id 11 is gone.
    EXPECT_TRUE(sub->ModifyMenu(11, MF_BYCOMMAND | MF_STRING, 15, "Two'"));
    EXPECT_EQ(15u, sub->GetMenuItemID(3));
    sub->GetMenuString(15, text, MF_BYCOMMAND);
    EXPECT_STREQ("Two'", text);
    // Taking out the separator leaves 9, 10, 15, 12; deleting 9 then leaves three items.
    EXPECT_TRUE(sub->RemoveMenu(2, MF_BYPOSITION));
    EXPECT_TRUE(sub->DeleteMenu(9, MF_BYCOMMAND));
    EXPECT_FALSE(sub->DeleteMenu(9, MF_BYCOMMAND));
    EXPECT_EQ(3, sub->GetMenuItemCount());

    // Removing keeps the submenu alive; deleting destroys it.
    EXPECT_TRUE(bar.RemoveMenu(0, MF_BYPOSITION));
    EXPECT_TRUE(::IsMenu(hPopup));
    CMenu again;
    ASSERT_TRUE(again.Attach(hPopup));
    EXPECT_EQ(&again, CMenu::FromHandle(hPopup)) << "the permanent wrapper wins";
    // Ownership goes back to the bar, so deleting the item below destroys the submenu as well.
    bar.InsertMenu(0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(again.Detach()), "Back");
    CMenu* back = bar.GetSubMenu(0);
    ASSERT_NE(nullptr, back);
    EXPECT_TRUE(bar.DeleteMenu(0, MF_BYPOSITION));
    EXPECT_FALSE(::IsMenu(hPopup));
    // back is read before DeleteTempMap, which frees the wrapper itself.
    EXPECT_EQ(nullptr, back->m_hMenu) << "the temporary wrapper lets go of a destroyed menu";
    CMenu::DeleteTempMap();

    HMENU hBar = bar.m_hMenu;
    EXPECT_TRUE(bar.DestroyMenu());
    EXPECT_FALSE(::IsMenu(hBar));
    EXPECT_EQ(nullptr, bar.m_hMenu);
    // The first call cleared the handle, so a repeated destroy has nothing to act on and reports
    // failure.
    EXPECT_FALSE(bar.DestroyMenu());
}

TEST(CMenuTest, LoadFromResourcesAndDestroyWithOwner)
{
    // Declared outside the block so that the handle can be tested once the owning CMenu is gone.
    HMENU hSub = nullptr;
    {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(101));
        EXPECT_EQ(2, menu.GetMenuItemCount());
        CMenu* file = menu.GetSubMenu(0);
        ASSERT_NE(nullptr, file);
        hSub = file->m_hMenu;
        EXPECT_EQ(3, file->GetMenuItemCount());
        EXPECT_EQ(201u, file->GetMenuItemID(0));
        EXPECT_EQ(static_cast<UINT>(MF_GRAYED), file->GetMenuState(202, MF_BYCOMMAND) & MF_GRAYED);
        CString text;
        // A search by command also descends into submenus, so an id is found at whatever level it
        // sits.
        menu.GetMenuString(203, text, MF_BYCOMMAND);
        EXPECT_STREQ("&Help", text);
        EXPECT_FALSE(CMenu().LoadMenu(999)) << "a missing resource fails";
    } // the destructor destroys the menu and its submenus
    EXPECT_FALSE(::IsMenu(hSub));
    CMenu::DeleteTempMap();
}
