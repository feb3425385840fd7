// The completing combo box, the path tree and the pop-up lists as real
// controls in a real window, driven by posted keys and mouse messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classlib.h"
#include "fixture.h"
#include "widgets/lists/PListBox.h"
#include "widgets/lists/VComboBox.h"
#include "widgets/lists/VTreeCtrl.h"

using widgettest::HostWindow;
using widgettest::Pump;
using widgettest::WindowText;

namespace {

// ---- combo box ----

struct ComboFixture {
    HostWindow& host = widgettest::SharedHost();
    CVComboBox combo;
    HWND edit = nullptr;

    explicit ComboFixture(const std::vector<const char*>& entries, bool sorted = false)
    {
        combo.Create(CBS_DROPDOWN | WS_CHILD | WS_VISIBLE | WS_VSCROLL | (sorted ? CBS_SORT : 0), CRect(10, 10, 260, 200),
                     &host, 100);
        for (const char* e : entries)
            combo.AddString(e);
        edit = ::FindWindowExA(combo.m_hWnd, nullptr, "Edit", nullptr);
        Pump(20);
    }

    // A key as the keyboard delivers it: the key-down, which the pump's
    // TranslateMessage turns into the character.
    void Key(char c)
    {
        UINT vk = c == '\b' ? VK_BACK : c == '\x7f' ? VK_DELETE : LOBYTE(::VkKeyScanA(c));
        ::PostMessageA(edit, WM_KEYDOWN, vk, 1);
        Pump(40);
    }
    void Type(const char* keys)
    {
        for (const char* k = keys; *k; ++k)
            Key(*k);
    }
    std::string Text() const { return WindowText(edit); }
    std::pair<int, int> Sel() const
    {
        DWORD s = combo.GetEditSel();
        return {LOWORD(s), HIWORD(s)};
    }
};

struct CompletionCase {
    const char* name;
    std::vector<const char*> entries;
    bool sorted;
    const char* keys;   // '\b' Backspace, '\x7f' Delete (at the caret)
    const char* text;   // the edit field afterwards
    int selStart, selEnd;
    const char* selected; // the entry selected in the list, or null for none
};

TEST(VComboBox, CompletesFromTheLongestLeadingPartAnEntryBeginsWith)
{
    const std::vector<CompletionCase> cases = {
        {"first entry in list order wins", {"Marble", "Market", "Mars"}, false, "mar", "Marble", 3, 6, "Marble"},
        {"sorted list: first in sorted order", {"Mars", "Market", "Marble"}, true, "mar", "Marble", 3, 6, "Marble"},
        {"unsorted: list order, not alphabet", {"Mars", "Market", "Marble"}, false, "mar", "Mars", 3, 4, "Mars"},
        {"prefix search ignores case", {"apple", "Banana"}, false, "BAN", "Banana", 3, 6, "Banana"},
        {"longest matching lead of a text nothing begins with", {"Market", "Mars"}, false, "Marx", "Market", 3, 6,
         "Market"},
        {"no entry begins with the first character", {"Market", "Mars"}, false, "z", "z", 0, 1, nullptr},
        // The typed "z" replaces the highlighted rest; "Mz" falls back to "M".
        {"after a completion, a key nothing continues", {"Market", "Mars"}, false, "mz", "Market", 1, 6, "Market"},
        {"a full entry leaves nothing highlighted", {"Mars", "Marsupial"}, false, "mars", "Mars", 4, 4, "Mars"},
    };
    for (const CompletionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComboFixture f(c.entries, c.sorted);
        f.Type(c.keys);
        EXPECT_EQ(f.Text(), c.text);
        EXPECT_EQ(f.Sel(), std::make_pair(c.selStart, c.selEnd));
        int sel = f.combo.GetCurSel();
        if (c.selected) {
            ASSERT_NE(sel, CB_ERR);
            CString t;
            f.combo.GetLBText(sel, t);
            EXPECT_STREQ((const char*)t, c.selected);
        } else {
            EXPECT_EQ(sel, CB_ERR);
        }
    }
}

TEST(VComboBox, BackspaceAndDeleteEditWithoutCompletingAndTheNextKeyCompletesAgain)
{
    ComboFixture f({"Marble", "Market"});
    f.Type("mar");
    ASSERT_EQ(f.Text(), "Marble");
    // Backspace removes the highlighted completion and nothing completes it back.
    f.Key('\b');
    EXPECT_EQ(f.Text(), "Mar");
    f.Key('\b');
    EXPECT_EQ(f.Text(), "Ma");
    EXPECT_EQ(f.Sel(), std::make_pair(2, 2));
    // Delete at the caret: nothing after it, text unchanged and not completed.
    f.Key('\x7f');
    EXPECT_EQ(f.Text(), "Ma");
    // A character key completes again.
    f.Key('r');
    EXPECT_EQ(f.Text(), "Marble");
    EXPECT_EQ(f.Sel(), std::make_pair(3, 6));
    f.Key('k');
    EXPECT_EQ(f.Text(), "Market");
    EXPECT_EQ(f.Sel(), std::make_pair(4, 6));
}

TEST(VComboBox, ClearingTheFieldSelectsNothing)
{
    ComboFixture f({"Marble", "Market"});
    f.Type("m");
    ASSERT_EQ(f.Text(), "Marble");
    // Select everything and delete it: the empty field completes to nothing.
    ::SendMessageA(f.edit, EM_SETSEL, 0, -1);
    f.Key('\b');
    EXPECT_EQ(f.Text(), "");
    EXPECT_EQ(f.combo.GetCurSel(), CB_ERR);
}

// ---- path tree ----

struct TreeFixture {
    HostWindow& host = widgettest::SharedHost();
    CVTreeCtrl tree;
    TreeFixture()
    {
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(10, 10, 380, 280),
                    &host, 101);
    }
    // Every item's path in pre-order.
    std::vector<std::string> Walk(int slash = 1)
    {
        std::vector<std::string> out;
        for (HTREEITEM i = tree.GetNextItem(nullptr); i; i = tree.GetNextItem(i))
            out.push_back(tree.GetItemPath(i, slash));
        return out;
    }
};

TEST(VTreeCtrl, PathsInsertUnderExistingLabelsOnly)
{
    TreeFixture f;
    EXPECT_EQ(f.tree.InsertItemPath("games/chess", 1, 0, 0, 7), nullptr);
    EXPECT_EQ(f.tree.GetCount(), 0u);

    HTREEITEM games = f.tree.InsertItemPath("games", 1, 0, 1, 0);
    ASSERT_NE(games, nullptr);
    HTREEITEM chess = f.tree.InsertItemPath("games/chess", 1, 1, 2, 7);
    ASSERT_NE(chess, nullptr);
    EXPECT_EQ(f.tree.GetParentItem(chess), games);
    EXPECT_EQ(f.tree.GetItemData(chess), 7u);

    // Again: the same item, new image and data.
    EXPECT_EQ(f.tree.InsertItemPath("games/chess", 1, 0, 5, 9), chess);
    int image = -1, selected = -1;
    f.tree.GetItemImage(chess, image, selected);
    EXPECT_EQ(image, 5);
    EXPECT_EQ(selected, 5);
    EXPECT_EQ(f.tree.GetItemData(chess), 9u);
    EXPECT_EQ(f.tree.GetCount(), 2u);
}

TEST(VTreeCtrl, SiblingsSortCaseMattersAndTheWalkIsPreOrder)
{
    TreeFixture f;
    for (const char* p : {"b", "a", "b/z", "b/Z", "b/y", "a/m", "c"})
        ASSERT_NE(f.tree.InsertItemPath(p, 1, 0, 0, 0), nullptr) << p;
    // "Z" and "z" are two items; siblings are kept sorted.
    const std::vector<std::string> expected = {"a", "a/m", "b", "b/y", "b/z", "b/Z", "c"};
    std::vector<std::string> walk = f.Walk();
    ASSERT_EQ(walk.size(), expected.size());
    // The sort order of "z" against "Z" is the control's; both are there once.
    std::vector<std::string> sortedWalk = walk, sortedExpected = expected;
    std::sort(sortedWalk.begin(), sortedWalk.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedWalk, sortedExpected);
    EXPECT_EQ(walk[0], "a");
    EXPECT_EQ(walk[1], "a/m");
    EXPECT_EQ(walk[2], "b");
    EXPECT_EQ(walk[3], "b/y");
    EXPECT_EQ(walk[6], "c");
}

TEST(VTreeCtrl, BackslashPathsAndALeadingSeparator)
{
    TreeFixture f;
    HTREEITEM root = f.tree.InsertItemPath("\\root", 0, 0, 0, 0);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ((const char*)f.tree.GetItemText(root), "\\root");
    EXPECT_EQ(f.tree.GetParentItem(root), nullptr);
    HTREEITEM leaf = f.tree.InsertItemPath("\\root\\leaf", 0, 0, 0, 0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_STREQ(f.tree.GetItemPath(leaf, 0), "\\root\\leaf");
    EXPECT_STREQ(f.tree.GetItemPath(leaf, 1), "\\root/leaf");
    // With the slash flag a backslash is an ordinary character.
    EXPECT_EQ(f.tree.InsertItemPath("\\root\\leaf", 1, 0, 0, 0), f.tree.InsertItemPath("\\root\\leaf", 1, 0, 0, 0));
    f.tree.RemoveItemPath("\\root", 0);
    EXPECT_EQ(f.tree.GetCount(), 1u); // only the slash-flag item "\root\leaf" stays
}

TEST(VTreeCtrl, RemoveTakesChildrenAndIgnoresUnknownPaths)
{
    TreeFixture f;
    for (const char* p : {"a", "a/b", "a/b/c", "d"})
        f.tree.InsertItemPath(p, 1, 0, 0, 0);
    f.tree.RemoveItemPath("a/x/c", 1);
    f.tree.RemoveItemPath("A/b", 1);
    EXPECT_EQ(f.tree.GetCount(), 4u);
    f.tree.RemoveItemPath("a/b", 1);
    EXPECT_EQ(f.Walk(), (std::vector<std::string>{"a", "d"}));
}

TEST(VTreeCtrl, NextItemDataSkipsZeroDataAndExpandParentsSelects)
{
    TreeFixture f;
    f.tree.InsertItemPath("a", 1, 0, 0, 0);
    f.tree.InsertItemPath("a/b", 1, 0, 0, 0);
    HTREEITEM c = f.tree.InsertItemPath("a/b/c", 1, 0, 0, 33);
    f.tree.InsertItemPath("z", 1, 0, 0, 44);
    EXPECT_EQ(f.tree.GetNextItemData(nullptr), 33u);
    EXPECT_EQ(f.tree.GetNextItemData(c), 44u);
    EXPECT_EQ(f.tree.GetNextItemData(f.tree.GetNextItem(c)), 0u);

    f.tree.ExpandParents(c);
    EXPECT_EQ(f.tree.GetSelectedItem(), c);
    EXPECT_TRUE(f.tree.GetItemState(f.tree.GetParentItem(c), TVIS_EXPANDED) & TVIS_EXPANDED);

    CVTreeCtrl windowless;
    EXPECT_EQ(windowless.GetNextItem(nullptr), nullptr);
}

TEST(VTreeCtrl, AnItemFlaggedWithChildrenButHoldingNoneDoesNotEndTheWalk)
{
    TreeFixture f;
    HTREEITEM a = f.tree.InsertItemPath("a", 1, 0, 0, 0);
    f.tree.InsertItemPath("b", 1, 0, 0, 5);
    TVITEMA item = {};
    item.mask = TVIF_CHILDREN;
    item.hItem = a;
    item.cChildren = 1; // children to be filled in later
    f.tree.SetItem(&item);
    EXPECT_EQ(f.Walk(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(f.tree.GetNextItemData(nullptr), 5u);
}

// ---- pop-up lists ----

// Closes the open pop-up menu by choosing its first item.
void CALLBACK ChooseFirstMenuItem(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (!menu)
        return;
    ::KillTimer(nullptr, id);
    ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
}

TEST(PListBox, RightButtonSelectsTheEntryUnderThePointerOrNothing)
{
    HostWindow& host = widgettest::SharedHost();
    CPListBox list;
    list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(10, 10, 200, 200), &host, 102);
    for (const char* e : {"one", "two", "three"})
        list.AddString(e);
    CRect r;
    list.GetItemRect(1, &r);
    list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.left + 4, r.top + 2));
    EXPECT_EQ(list.GetCurSel(), 1);
    // Below the entries: nothing selected.
    list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.left + 4, 180));
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    // Without a menu the release shows nothing and reaches nobody.
    list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(r.left + 4, r.top + 2));
    EXPECT_EQ(host.lastCommand, 0);
}

TEST(PListBox, TheMenuCommandReachesTheParent)
{
    HostWindow& host = widgettest::SharedHost();
    CPListBox list;
    list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(10, 10, 200, 200), &host, 102);
    list.AddString("one");
    list.SetPopup(900); // the test program's menu: first item 901
    host.SetForegroundWindow();
    Pump(50);
    UINT_PTR timer = ::SetTimer(nullptr, 0, 100, ChooseFirstMenuItem);
    list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 12));
    ::KillTimer(nullptr, timer);
    Pump(50);
    EXPECT_EQ(host.lastCommand, 901);

    CPListCtrl view;
    view.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(210, 10, 400, 200), &host, 103);
    view.SetPopup(900);
    host.lastCommand = 0;
    timer = ::SetTimer(nullptr, 0, 100, ChooseFirstMenuItem);
    view.SendMessage(WM_CONTEXTMENU, (WPARAM)view.m_hWnd, MAKELPARAM(250, 50));
    ::KillTimer(nullptr, timer);
    Pump(50);
    EXPECT_EQ(host.lastCommand, 901);
}

} // namespace
