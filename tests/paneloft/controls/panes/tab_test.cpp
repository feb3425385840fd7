// Tab controls with real panes: the tabs list replaced, added to and taken
// from, the current tab and its command, selection after removals, a click
// on a tab, a pane's title renaming its tab, a pane leaving, and commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib.h"
#include "controls/tab/ITabCtrl.h"
#include "input.h"
#include "panes_fixture.h"

namespace {

std::string S(const CString& s) { return std::string(static_cast<const char*>(s)); }

// Zero size makes the control fill its parent from the given position, so a page in it has room to
// show. Callers pass only the tabs list and the command.
ITabElem TabElem(const char* tabs, const char* onTab = "")
{
    ITabElem e("tabs");
    e.pos = IPosition(0, 0);
    e.size = ISize(0, 0);
    e.isVisible = 1;
    e.tabs = tabs;
    e.onTab = onTab;
    return e;
}

// The handler is set after construction because pages are fetched through it: until then the
// control holds names but no pages. Callers declare events before the parent and the tab, so the
// tab is destroyed first, while its handler and panes still exist.
std::unique_ptr<CITabCtrl> MakeTab(CWnd* parent, PaneEvents& events, ITabElem& e)
{
    std::unique_ptr<CITabCtrl> tab(new CITabCtrl(0, parent, &e));
    tab->SetClientEventHandler(&events);
    PumpMessages();
    return tab;
}

// Joins the names of the pages the control really holds. Tabs() returns the control's own name
// list instead, and the two can differ, as when no handler is set yet or a name was respelled.
std::string Pages(CITabCtrl* tab)
{
    std::string s;
    for (int i = 0; i < tab->GetPageCount(); ++i) s += (i ? "," : "") + S(tab->GetPageName(i));
    return s;
}

std::string ItemText(CITabCtrl* tab, int i)
{
    // The buffer is zeroed and the control is offered 99 of its 100 bytes, so the text read back
    // ends in a zero even when it is cut.
    char text[100] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 99;
    tab->GetItem(i, &item);
    return text;
}

std::string Tabs(CITabCtrl* tab)
{
    CString t;
    tab->GetTabs(t);
    return S(t);
}

std::string Current(CITabCtrl* tab)
{
    CString t;
    tab->GetCurrentTab(t);
    return S(t);
}

TEST(TabControl, SetTabsReplacesAddsAndRemoves)
{
    struct Case {
        const char* first;
        // A leading + adds a tab and a leading - takes one away. Without a sign the text replaces
        // the whole list, order included, so "a,b,c" then "c,a" leaves c first and drops b.
        const char* then;
        const char* pages;
        // Kept apart from pages for the respelled name: after " A ,b" the page is still called a,
        // while the list reads A.
        const char* tabs;
    } cases[] = {
        {"a,b", "+c", "a,b,c", "a,b,c"},
        {"a,b,c", "-b", "a,c", "a,c"},
        {"a,b", "+b", "a,b", "a,b"},            // already a tab: nothing added
        {"a,b,c", "c,a", "c,a", "c,a"},          // reordered, b removed
        {"", "a,a", "a", "a"},                   // a name listed twice shows once
        {"a,b", " A ,b", "a,b", "A,b"},          // trimmed, matched ignoring case
        {"a", "a,x,b", "a,b", "a,b"},            // a name without a pane is dropped
        {"", "a,b,", "a,b", "a,b"},              // a comma at the end adds no piece
        {"a,b", "-x", "a,b", "a,b"},
        {"a,b", "-A", "b", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.then);
        // The handler matches names exactly, so it would refuse A. The " A ,b" case therefore
        // passes only if the control finds its existing page a rather than asking for a new one.
        PaneEvents events({"a", "b", "c"});
        ParentWindow parent(300, 200);
        ITabElem e = TabElem(c.first);
        auto tab = MakeTab(parent.Wnd(), events, e);
        tab->SetTabs(c.then, nullptr);
        EXPECT_EQ(Pages(tab.get()), c.pages);
        EXPECT_EQ(Tabs(tab.get()), c.tabs);
        EXPECT_EQ(tab->GetItemCount(), tab->GetPageCount());
        // The titles come from FindPane, which builds them from the pane's name. Matching them by
        // index shows that the items were moved, added and removed in step with the pages.
        for (int i = 0; i < tab->GetPageCount(); ++i)
            EXPECT_EQ(ItemText(tab.get(), i), "Title " + S(tab->GetPageName(i)));
        // Exactly the active page shows.
        for (int i = 0; i < tab->GetPageCount(); ++i) {
            CIPaneCtrl* p = tab->FindPage(tab->GetPageName(i));
            EXPECT_EQ(p->IsWindowVisible() != 0, i == tab->GetCurSel()) << i;
        }
    }
}

TEST(TabControl, NamesWaitForTheHandler)
{
    PaneEvents events({"a", "b"});
    ParentWindow parent(300, 200);
    ITabElem e = TabElem("a,b");
    e.currentTab = "b";
    std::unique_ptr<CITabCtrl> tab(new CITabCtrl(0, parent.Wnd(), &e));
    EXPECT_EQ(tab->GetPageCount(), 0);
    EXPECT_EQ(Tabs(tab.get()), "a,b");
    // Setting the handler fetches the waiting names and applies currentTab within the call, so the
    // checks follow without pumping messages.
    tab->SetClientEventHandler(&events);
    EXPECT_EQ(Pages(tab.get()), "a,b");
    EXPECT_EQ(Current(tab.get()), "b");
    EXPECT_EQ(tab->GetActivePage(), events.Pane("b"));
    EXPECT_TRUE(tab->ChildIsVisible("B"));
    EXPECT_FALSE(tab->ChildIsVisible("a"));
}

TEST(TabControl, CurrentTabAddsAPaneAndRunsTheCommandOnChange)
{
    PaneEvents events({"a", "b", "c"});
    ParentWindow parent(300, 200);
    ITabElem e = TabElem("a,b", ".tabbed");
    auto tab = MakeTab(parent.Wnd(), events, e);
    // Drops the calls recorded during the build, so the counts below start at zero.
    events.calls.clear();
    tab->SetCurrentTab("c");
    EXPECT_EQ(Pages(tab.get()), "a,b,c");
    EXPECT_EQ(Tabs(tab.get()), "a,b,c");
    EXPECT_EQ(tab->GetCurSel(), 2);
    EXPECT_EQ(Current(tab.get()), "c");
    EXPECT_EQ(events.Count("RunCtrlCommand .tabbed"), 1);
    tab->SetCurrentTab(" c ");   // already current: no command
    EXPECT_EQ(events.Count("RunCtrlCommand .tabbed"), 1);
    tab->SetCurrentTab("nowhere");   // no pane: the current tab stays
    EXPECT_EQ(Current(tab.get()), "c");
    EXPECT_EQ(events.Count("RunCtrlCommand .tabbed"), 1);

    // An update naming a new current tab and the old list keeps the new tab.
    ITabElem next = TabElem("a,b", ".tabbed");
    next.currentTab = "c";
    // A second handler is needed because the first would hand out its existing panes again, moving
    // them out of the first tab control and changing their keeper.
    PaneEvents fresh({"a", "b", "c"});
    ParentWindow parent2(300, 200);
    ITabElem start = TabElem("a,b", ".tabbed");
    auto other = MakeTab(parent2.Wnd(), fresh, start);
    other->Update(&next, 0);
    // The list alone would give a,b. The new current tab is not in it, so c has to be added as a
    // third page.
    EXPECT_EQ(Pages(other.get()), "a,b,c");
    EXPECT_EQ(Current(other.get()), "c");
}

TEST(TabControl, SelectionAfterRemoval)
{
    PaneEvents events({"a", "b", "c"});
    ParentWindow parent(300, 200);
    ITabElem e = TabElem("a,b,c");
    auto tab = MakeTab(parent.Wnd(), events, e);
    tab->SetActivePage(2);
    tab->RemovePage(2);   // the selected tab: the one before it
    EXPECT_EQ(tab->GetCurSel(), 1);
    EXPECT_EQ(Current(tab.get()), "b");
    EXPECT_TRUE(events.Pane("b")->IsWindowVisible());
    // Removing a page hides its pane but does not destroy it: events still owns it, so Pane("c")
    // finds it.
    EXPECT_FALSE(events.Pane("c")->IsWindowVisible());
    tab->SetActivePage(0);
    tab->RemovePage(0);   // the first and selected: the new first
    EXPECT_EQ(tab->GetCurSel(), 0);
    EXPECT_EQ(Current(tab.get()), "b");
    tab->RemovePage(0);   // the last tab: no current tab
    EXPECT_EQ(tab->GetPageCount(), 0);
    EXPECT_EQ(Current(tab.get()), "");
    tab->RemovePage(5);   // out of range: nothing
}

TEST(TabControl, ClickingATabSwitchesPages)
{
    PaneEvents events({"a", "b"});
    ParentWindow parent(300, 200);
    ITabElem e = TabElem("a,b", ".picked");
    auto tab = MakeTab(parent.Wnd(), events, e);
    ASSERT_EQ(tab->GetActivePage(), events.Pane("a"));
    events.calls.clear();   // fetching the first tab made it current
    CRect r;
    ASSERT_TRUE(tab->GetItemRect(1, &r));
    MouseClick(ScreenPoint(tab.get(), r.CenterPoint()));
    EXPECT_EQ(tab->GetCurSel(), 1);
    EXPECT_EQ(tab->GetActivePage(), events.Pane("b"));
    EXPECT_TRUE(events.Pane("b")->IsWindowVisible());
    EXPECT_FALSE(events.Pane("a")->IsWindowVisible());
    EXPECT_EQ(Current(tab.get()), "b");
    EXPECT_EQ(events.Count("RunCtrlCommand .picked"), 1);
    // The page fills the display area below the tabs.
    CRect area;
    tab->GetClientRect(&area);
    // With FALSE, AdjustRect turns the whole client rectangle into the part left for the page. The
    // page's own rectangle is read in screen coordinates, so it must be converted to the tab's
    // client area before the two are compared.
    tab->AdjustRect(FALSE, &area);
    CRect page;
    events.Pane("b")->GetWindowRect(&page);
    tab->ScreenToClient(&page);
    EXPECT_EQ(page, area);
}

TEST(TabControl, TitleChangeRenamesTheTab)
{
    PaneEvents events({"a", "b"});
    ParentWindow parent(300, 200);
    ITabElem e = TabElem("a,b");
    auto tab = MakeTab(parent.Wnd(), events, e);
    // The title reaches the tab through the keeper that FindPane set on the pane. Only the item at
    // b's index may change.
    events.Pane("b")->SetTitle("Renamed");
    EXPECT_EQ(ItemText(tab.get(), 1), "Renamed");
    EXPECT_EQ(ItemText(tab.get(), 0), "Title a");
}

TEST(TabControl, APaneLeavingIsRemovedFromTheListIgnoringCase)
{
    PaneEvents events({"Alpha", "b"});
    ParentWindow parent(300, 200);
    ITabElem e = TabElem("Alpha,b", ".moved");
    auto tab = MakeTab(parent.Wnd(), events, e);
    ASSERT_EQ(Current(tab.get()), "Alpha");
    events.calls.clear();
    // The lower-case name must match the page Alpha. That page was current, so b takes over and
    // the command runs once for the change.
    tab->ChildAdopted("alpha");
    EXPECT_EQ(Tabs(tab.get()), "b");
    EXPECT_EQ(Pages(tab.get()), "b");
    EXPECT_EQ(tab->GetChild("alpha"), nullptr);
    EXPECT_EQ(Current(tab.get()), "b");
    EXPECT_EQ(events.Count("RunCtrlCommand .moved"), 1);
    // The pane no longer sends its title here.
    events.Pane("Alpha")->SetTitle("Elsewhere");
    EXPECT_EQ(ItemText(tab.get(), 0), "Title b");
}

TEST(TabControl, CommandsPostButNeverIdZero)
{
    PaneEvents events({});
    ParentWindow parent(100, 100);
    ITabElem e = TabElem("");
    auto tab = MakeTab(parent.Wnd(), events, e);
    CWnd target;
    // A popup without WS_VISIBLE never appears; it only gives the posted messages a window to
    // arrive at.
    target.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
    tab->SetMessage(2027, &target);
    tab->SendMessage(WM_COMMAND, MAKEWPARAM(0, 0), 0);
    tab->SendMessage(WM_COMMAND, MAKEWPARAM(1005, 0), 0);
    // Posted messages stay in the queue until taken, so they are collected here directly. Pumping
    // messages first would dispatch them and leave nothing to count. Of the two commands sent, 0
    // and 1005, only 1005 may arrive, with its id in wParam.
    std::vector<WPARAM> posted;
    MSG msg;
    while (::PeekMessageA(&msg, target.GetSafeHwnd(), 2027, 2027, PM_REMOVE)) posted.push_back(msg.wParam);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], 1005u);
    target.DestroyWindow();
}

TEST(TabControl, WindowIdAfterTheParentsChildren)
{
    ParentWindow parent(100, 100);
    // With no children the ids start at 1000.
    EXPECT_EQ(CITabCtrl::PickWindowId(parent.Wnd()), 1000);
    CWnd a, b;
    a.CreateEx(0, "STATIC", "", WS_CHILD, CRect(0, 0, 1, 1), parent.Wnd(), 1003);
    b.CreateEx(0, "STATIC", "", WS_CHILD, CRect(0, 0, 1, 1), parent.Wnd(), 17);
    // The result is one above the highest child id, 1003 + 1 = 1004, not the first free number,
    // which would be 1000. The child with id 17 does not pull it down.
    EXPECT_EQ(CITabCtrl::PickWindowId(parent.Wnd()), 1004);
    a.DestroyWindow();
    b.DestroyWindow();
}

}  // namespace
