// The menu model, the menu control over real Windows menus, and the two menu
// editing dialogs run for real.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fixture.h"
#include "controls/menu/MenuCtrl.h"
#include "controls/menu/MenuInfo.h"
#include "dialogs/menu/NewMenuDlg.h"
#include "mirelith/skin.h"

namespace {

// Sets the four strings only; flags such as disabled and canCheck stay as IMenuEntryItem's own
// constructor leaves them.
IMenuEntryItem Fields(const char* name, const char* id = "", const char* command = "", const char* group = "")
{
    IMenuEntryItem f;
    f.name = name;
    f.id = id;
    f.command = command;
    f.group = group;
    return f;
}

// Flattens the model to one string so a single comparison checks order and nesting. A nameless
// item shows as nothing between commas, as in "File[Open,,Quit]"; a category whose one item is
// nameless prints "[]", the same as an empty one, so check GetSize where that matters.
std::string Names(const IMenuInfo& info)
{
    std::string s;
    for (int c = 0; c < info.GetSize(); ++c) {
        s += std::string(info.GetAt(c)->name) + "[";
        for (int i = 0; i < info.GetAt(c)->items.GetSize(); ++i)
            s += (i ? "," : "") + std::string(info.GetAt(c)->items[i].name);
        s += "]";
    }
    return s;
}

TEST(MenuModel, CategoriesAndItemsKeepTheirRules)
{
    IMenuInfo info;
    IMenuEntryItem none = Fields("");
    EXPECT_EQ(-1, info.InsertCategory(0, none)) << "no category without a name";
    IMenuEntryItem file = Fields("File", "file"), edit = Fields("Edit"), help = Fields("Help");
    // Out-of-range positions append: -1 on the empty list gives 0, and 5 with one category present
    // gives 1. Edit then goes in at 1 and pushes Help to 2, which makes File, Edit, Help.
    EXPECT_EQ(0, info.InsertCategory(-1, file));
    EXPECT_EQ(1, info.InsertCategory(5, help));
    EXPECT_EQ(1, info.InsertCategory(1, edit));
    IMenuEntryItem open = Fields("Open", "open", "open"), quit = Fields("Quit"), sep = Fields("");
    EXPECT_EQ(0, info.Insert(0, -1, open));
    EXPECT_EQ(1, info.Insert(0, 99, quit)) << "past the end appends";
    EXPECT_EQ(1, info.Insert(0, 1, sep));
    // Only the item index is forgiving. Category 7 does not exist, so nothing is inserted and the
    // result is -1.
    EXPECT_EQ(-1, info.Insert(7, 0, open));
    EXPECT_EQ("File[Open,,Quit]Edit[]Help[]", Names(info));
    IMenuEntryItem close = Fields("Close");
    EXPECT_EQ(3, info.Replace(0, -1, close)) << "an index out of range appends";
    EXPECT_EQ(0, info.Replace(0, 0, quit));
    EXPECT_EQ("File[Quit,,Quit,Close]Edit[]Help[]", Names(info));
    // Index 1 is the separator, so Quit, Quit, Close remain; index 9 matches no item and changes
    // nothing.
    info.Remove(0, 1);
    info.Remove(0, 9);
    IMenuEntryItem renamed = Fields("Tools", "tools");
    EXPECT_EQ(1, info.ReplaceCategory(1, renamed));
    // Index 2 is Help, which goes away and leaves two categories. The next call's index 9 is then
    // out of range, so Help is appended at 2 again.
    EXPECT_EQ(-1, info.ReplaceCategory(2, none)) << "an empty name removes the category";
    EXPECT_EQ(2, info.ReplaceCategory(9, help));
    EXPECT_EQ("File[Quit,Quit,Close]Tools[]Help[]", Names(info));
    EXPECT_EQ(nullptr, info.GetEntry(3));
    // Category 1 is Tools, which has no items, so even position 0 is not found there.
    EXPECT_EQ(0, info.Find(1, 0));

    IMenuInfo copy;
    // The assignment's value compares equal to the number of categories copied, here 3.
    EXPECT_EQ(3, copy = info);
    info.GetAt(0)->items[0].name = "changed";
    EXPECT_EQ("File[Quit,Quit,Close]Tools[]Help[]", Names(copy)) << "a deep copy";
    // Self-assignment must keep the contents; clearing the target before reading the source would
    // empty both.
    EXPECT_EQ(3, copy = copy);
    EXPECT_EQ("File[Quit,Quit,Close]Tools[]Help[]", Names(copy));
}

TEST(MenuModel, CoreMenusConvertBothWays)
{
    IMenu menu("main");
    // Hands back the element after adding it, so that flags the caller sets afterwards land on the
    // one the menu holds.
    auto add = [&](const char* id, const char* name, const char* category, const char* command = "") {
        IMenuElem* e = new IMenuElem(id);
        e->name = name;
        e->category = category;
        e->command = command;
        menu.AddElem(e);
        return e;
    };
    add("open", "Open", "File", "open");   // before its category's own element
    add("file", "File", "")->isDisabled = 1;
    // No name but a category: this becomes a separator inside File, the empty place after the
    // comma in "File[Open,]".
    add("", "", "File");
    add("loud", "Loud", "Sound", "volume 100")->canCheck = 1;
    add("quiet", "Quiet", "Sound", "volume 10")->group = "vol";
    IMenuInfo info;
    info.FromIMenu(&menu);
    EXPECT_EQ("File[Open,]Sound[Loud,Quiet]", Names(info));
    EXPECT_EQ("file", std::string(info.GetAt(0)->id));
    EXPECT_EQ(1, info.GetAt(0)->disabled);
    EXPECT_EQ("", std::string(info.GetAt(1)->id)) << "a category only named by its items";
    EXPECT_EQ("vol", std::string(info.GetAt(1)->items[1].group));

    // The menu's old elements are replaced, not added to. Five went in and six come out, because
    // Sound, until now only named by its items, gets an element of its own: two categories plus
    // two items each.
    info.ToIMenu(&menu);
    ASSERT_EQ(6, menu.GetCount());
    // Pairs of name and category. A category is written ahead of its items and has an empty
    // category itself.
    const char* expect[][2] = {{"File", ""}, {"Open", "File"}, {"", "File"}, {"Sound", ""}, {"Loud", "Sound"}, {"Quiet", "Sound"}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(expect[i][0], menu.GetMenuElem(i)->name.Get());
        EXPECT_STREQ(expect[i][1], menu.GetMenuElem(i)->category.Get());
    }
    EXPECT_EQ(1, menu.GetMenuElem(4)->canCheck);
    IMenuInfo back;
    back.FromIMenu(&menu);
    EXPECT_EQ(Names(info), Names(back));
    EXPECT_EQ("volume 10", std::string(back.GetAt(1)->items[1].command));
    back.FromIMenu(nullptr);
    EXPECT_EQ(0, back.GetSize());
}

// A menu tree over real menus with the client's first code.
struct Tree {
    // The handler must outlive the controls that report to it: the destructor deletes top in its
    // body, before this member is destroyed.
    RecEvents events;
    CIMenuCtrl* top;
    Tree()
    {
        IMenuElem t("bar");
        top = new CIMenuCtrl(nullptr, -1, &t);
        top->SetClientEventHandler(&events);
        top->SetFirstCode(4000);
    }
    ~Tree() { delete top; }
    CIMenuCtrl* Add(CIMenuCtrl* parent, const char* id, const char* name, const char* category = "")
    {
        IMenuElem e(id);
        e.name = name;
        e.category = category;
        return new CIMenuCtrl(parent, -1, &e);
    }
    // Reads the label from the real Windows menu, not from the control, so it shows whether the
    // two agree. At most 63 characters fit, and a position without an entry gives an empty string.
    static std::string Entry(CMenu* menu, int pos)
    {
        char text[64] = {};
        ::GetMenuStringA(menu->GetSafeHmenu(), (UINT)pos, text, sizeof text, MF_BYPOSITION);
        return text;
    }
};

TEST(MenuControl, CodesStartAtTheFirstCodeAndFillGaps)
{
    Tree t;
    // No File item exists yet. Adding to the top item with a category makes the File pop-up and
    // puts Open inside it. The pop-up takes no code, so Open gets 4000.
    CIMenuCtrl* open = t.Add(t.top, "open", "Open", "File");
    CIMenuCtrl* sep = t.Add(t.top, "sep", "", "File");
    CIMenuCtrl* quit = t.Add(t.top, "quit", "Quit", "File");
    CIMenuCtrl* file = t.top->FindCategory("file");
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(file, open->GetParent());
    EXPECT_EQ(4000u, open->GetCode());
    EXPECT_EQ(4001u, sep->GetCode()) << "a separator takes a code too";
    EXPECT_EQ(4002u, quit->GetCode());
    EXPECT_EQ(MF_SEPARATOR, sep->MenuFlags());
    EXPECT_EQ((UINT)MF_SEPARATOR, ::GetMenuState(file->GetMenu()->GetSafeHmenu(), 1, MF_BYPOSITION) & MF_SEPARATOR);
    // Frees 4001 in the middle of the range. The next item reuses that code but stands last, at
    // position 2, so codes do not tell the order of entries.
    delete sep;
    CIMenuCtrl* again = t.Add(file, "again", "Again");
    EXPECT_EQ(4001u, again->GetCode()) << "the lowest free code at or above the first";
    EXPECT_EQ(again, t.top->GetItemByCode(4001));
    EXPECT_EQ(4001u, ::GetMenuItemID(file->GetMenu()->GetSafeHmenu(), 2));

    // A leaf that gets a child becomes a pop-up; losing it, a leaf with a new code.
    CIMenuCtrl* recent = t.Add(file, "recent", "Recent");
    // With 4000 to 4002 taken this is 4003. It is saved here because the item gives it up on
    // becoming a pop-up, and its first child then takes it.
    unsigned before = recent->GetCode();
    CIMenuCtrl* one = t.Add(recent, "one", "One");
    EXPECT_EQ(recent->GetMenu()->GetSafeHmenu(), ::GetSubMenu(file->GetMenu()->GetSafeHmenu(), 3));
    EXPECT_EQ(one, t.top->GetItemByCode(before)) << "a pop-up holds no code: its old one is free again";
    delete one;
    EXPECT_EQ(nullptr, recent->GetMenu());
    EXPECT_EQ(nullptr, ::GetSubMenu(file->GetMenu()->GetSafeHmenu(), 3));
    EXPECT_EQ(recent, t.top->GetItemByCode(recent->GetCode()));
    EXPECT_EQ(recent->GetCode(), ::GetMenuItemID(file->GetMenu()->GetSafeHmenu(), 3));
}

TEST(MenuControl, LookupsByIdPathAndGroup)
{
    Tree t;
    CIMenuCtrl* a = t.Add(t.top, "a", "A");
    CIMenuCtrl* b = t.Add(a, "b", "B");
    CIMenuCtrl* deep = t.Add(b, "deep", "Deep");
    CIMenuCtrl* twin1 = t.Add(t.top, "twin", "Twin 1");
    t.Add(t.top, "TWIN", "Twin 2");
    CIMenuCtrl* c = t.Add(t.top, "c", "C");
    CIMenuCtrl* cb = t.Add(c, "b", "Other b");
    EXPECT_EQ(deep, t.top->GetItemByID("DEEP", 0)) << "found once deep in the tree";
    // "twin" and "TWIN" count as the same id, and an ambiguous id finds nothing rather than the
    // first match.
    EXPECT_EQ(nullptr, t.top->GetItemByID("twin", 0)) << "two children of one id";
    EXPECT_EQ(nullptr, t.top->GetItemByID("b", 0)) << "two items below";
    // A dotted path settles what the bare id "b" leaves open, by naming the parent at each step.
    EXPECT_EQ(b, t.top->GetItemByID("a.b", 0));
    EXPECT_EQ(cb, t.top->GetItemByID("c.b", 0));
    EXPECT_EQ(deep, t.top->GetItemByID("a.b.deep", 0));
    EXPECT_EQ(nullptr, t.top->GetItemByID("c.deep", 0));
    // With 0 as second argument the item searched from can match itself; with 1 it is left out.
    EXPECT_EQ(t.top, t.top->GetItemByID("bar", 0));
    EXPECT_EQ(nullptr, t.top->GetItemByID("bar", 1));
    EXPECT_EQ(nullptr, t.top->GetItemByID("", 0));
    CString full;
    deep->GetFullID(full);
    EXPECT_EQ("bar.a.b.deep", std::string(full));
    (void)twin1;

    CIMenuCtrlArray all;
    t.top->EnumItems(all);
    // The item itself, then its tree depth first: bar, a, b, deep, twin, TWIN, c and the other b.
    // That puts deep at index 3.
    ASSERT_EQ(8, all.GetSize());
    EXPECT_EQ(t.top, all[0]);
    EXPECT_EQ(deep, all[3]);

    // A radio group unchecks its siblings of the same group, whatever the case.
    CIMenuCtrl* loud = t.Add(c, "loud", "Loud");
    CIMenuCtrl* soft = t.Add(c, "soft", "Soft");
    CIMenuCtrl* other = t.Add(c, "other", "Other");
    for (CIMenuCtrl* m : {loud, soft, other})
        m->SetCheckable(1);
    loud->SetGroup("g");
    soft->SetGroup("G");
    other->SetGroup("h");
    // Checked beforehand so that its staying at 1 shows the clearing stops at the edge of the
    // group.
    other->SetCheck(1);
    loud->CheckAction();
    soft->CheckAction();
    int l, s, o;
    loud->GetCheck(l);
    soft->GetCheck(s);
    other->GetCheck(o);
    EXPECT_EQ(0, l);
    EXPECT_EQ(1, s);
    EXPECT_EQ(1, o);
    EXPECT_EQ((UINT)MF_CHECKED, ::GetMenuState(c->GetMenu()->GetSafeHmenu(), soft->GetCode(), MF_BYCOMMAND) & MF_CHECKED);
    cb->SetCheckable(1);
    cb->CheckAction();
    cb->CheckAction();
    int x;
    cb->GetCheck(x);
    EXPECT_EQ(0, x) << "without a group it toggles";
}

TEST(MenuControl, MovesRenamesAndDetaches)
{
    Tree t;
    CIMenuCtrl* file = t.Add(t.top, "file", "File");
    CIMenuCtrl* one = t.Add(file, "one", "One");
    CIMenuCtrl* two = t.Add(file, "two", "Two");
    // Has no id on purpose: it is the one child that stays behind when the items with ids are
    // detached below.
    CIMenuCtrl* three = t.Add(file, "", "Three");
    EXPECT_EQ(0, file->SetItemPos(three, 0));
    EXPECT_EQ("Three", Tree::Entry(file->GetMenu(), 0));
    EXPECT_EQ("Two", Tree::Entry(file->GetMenu(), 2));
    EXPECT_EQ(three, t.top->GetItemByCode(::GetMenuItemID(file->GetMenu()->GetSafeHmenu(), 0)))
        << "the code moves with the entry";
    int index;
    // Positions count from 0 but indexes from 1. The order is now Three, One, Two, so One at
    // position 1 has index 2.
    one->GetIndex(index);
    EXPECT_EQ(2, index);
    two->SetIndex(1);
    EXPECT_EQ("Two", Tree::Entry(file->GetMenu(), 0));
    two->SetIndex(0);
    two->GetIndex(index);
    EXPECT_EQ(1, index) << "index 0 leaves the item in place";
    EXPECT_EQ(2, file->SetItemPos(one, 99)) << "past the end means the last";
    EXPECT_EQ(two, file->NextItem(nullptr));
    EXPECT_EQ(nullptr, file->NextItem(one));

    // Renaming a category renames its children's category.
    CIMenuCtrl* under = t.Add(t.top, "under", "Under", "File");
    EXPECT_EQ(file, under->GetParent());
    file->SetName("Game");
    CString cat;
    under->GetCategory(cat);
    EXPECT_EQ("Game", std::string(cat));
    EXPECT_EQ("Game", Tree::Entry(t.top->GetMenu(), 0));

    // Items with ids are detached, last first; one without an id is searched.
    CIMenuCtrlArray out;
    // The children are Two, Three, One, Under. Walking from the end gives Under, One, Two, and
    // Three stays.
    file->DetachIDedMenus(out);
    ASSERT_EQ(3, out.GetSize());
    EXPECT_EQ(under, out[0]);
    EXPECT_EQ(one, out[1]);
    EXPECT_EQ(1, file->GetChildCount());
    // A detached item has no parent any more, so the test deletes each one itself.
    EXPECT_EQ(nullptr, one->GetParent());
    for (int i = 0; i < out.GetSize(); ++i)
        delete out[i];

    // Drops the calls recorded by the steps above, so the last one seen below must come from
    // SetDisabled.
    t.events.calls.clear();
    three->SetDisabled(1);
    EXPECT_EQ((UINT)MF_GRAYED, ::GetMenuState(file->GetMenu()->GetSafeHmenu(), 0, MF_BYPOSITION) & MF_GRAYED);
    ASSERT_FALSE(t.events.calls.empty());
    EXPECT_EQ("MenuUpdated", t.events.calls.back().substr(0, 11)) << "the top item's handler hears of it";
}

// The dialogs, run modally and answered by a timer like a player would.
std::string g_typed;
// The id of the button that Answer clicks. It is a global because a timer callback gets no pointer
// from the test.
int g_press = IDOK;
HWND FindDialog()
{
    for (const char* title : {"New Menu", "Edit Menu", "New Menu Item", "Edit Menu Item"})
        if (HWND h = ::FindWindowA(nullptr, title))
            return h;
    return nullptr;
}
// Runs from the dialog's own message loop while DoModal blocks the test. It keeps the Name text,
// types an id, ticks the box that sets disabled, and clicks the chosen button. The click is
// posted, so this callback returns before the dialog handles it.
void CALLBACK Answer(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dlg = FindDialog();
    // The dialog is not up yet: the timer is left running and tries again at its next tick.
    if (!dlg)
        return;
    ::KillTimer(nullptr, id);
    char name[128] = {};
    ::GetDlgItemTextA(dlg, 1009, name, sizeof name);
    g_typed = name;
    ::SetDlgItemTextA(dlg, 1010, "newid");
    ::SendMessageA(::GetDlgItem(dlg, 1042), BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageA(::GetDlgItem(dlg, g_press), BM_CLICK, 0, 0);
}

TEST(MenuDialogs, OkWritesTheFieldsBackAndCancelKeepsThem)
{
    struct Case {
        const char* what;
        int press;
        const char* id;
        int disabled;
    } cases[] = {{"OK", IDOK, "newid", 1}, {"Cancel", IDCANCEL, "old", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Made anew for each case, since OK writes into these fields through the pointer given to
        // the dialog.
        IMenuEntryItem f = Fields("Game", "old");
        g_press = k.press;
        ::SetTimer(nullptr, 0, 50, Answer);
        // The timer is already set at this point; it has to be, because DoModal does not return
        // until something closes the dialog.
        CNewMenuDlg dlg(&f);
        EXPECT_EQ(k.press, dlg.DoModal());
        EXPECT_EQ("Game", g_typed);
        EXPECT_EQ(k.id, std::string(f.id));
        EXPECT_EQ(k.disabled, f.disabled);
    }
}

TEST(MenuDialogs, TheItemDialogShowsATabAsBackslashT)
{
    IMenuEntryItem f = Fields("Open\tCtrl+O\tX", "open", "open");
    f.canCheck = 0;
    g_press = IDOK;
    ::SetTimer(nullptr, 0, 50, Answer);
    CNewMenuItemDlg dlg(&f);
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("Open\\tCtrl+O\tX", g_typed) << "only the first tab is shown as \\t";
    // Answer never touches the name, so this checks the round trip: the shown \t turns back into a
    // tab and the second, real tab passes through unchanged.
    EXPECT_EQ("Open\tCtrl+O\tX", std::string(f.name));
    EXPECT_EQ("newid", std::string(f.id));
    EXPECT_EQ(1, f.disabled);
    EXPECT_EQ("Open\\tA\tB\\tC", std::string(CNewMenuItemDlg::TabToEscape("Open\tA\tB\\tC")));
    // Only the first escape is turned into a tab, the mirror of TabToEscape; the second stays as a
    // backslash and a t.
    EXPECT_EQ("Open\tA\\tB", std::string(CNewMenuItemDlg::EscapeToTab("Open\\tA\\tB")));
}

} // namespace
