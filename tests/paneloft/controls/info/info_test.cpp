// The info control and its pages on real windows: the default "Stats" page,
// inserting and removing pages with the active index and the on-tab command,
// activation that runs no command, a real click on a tab, fonts and colours
// handed to every page, RefreshInfo after the setters that change what a
// page shows, and an update from the control's own element.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib.h"
#include "controls/info/IInfoCtrl.h"
#include "fixture.h"
#include "input.h"

namespace {

std::string S(const CString& s) { return std::string(static_cast<const char*>(s)); }

// Counts refreshes in place of doing them, as the base version is not called. Calls made while the
// base constructor runs do not reach this override and are not counted.
class CountingInfo : public CIInfoCtrl {
public:
    using CIInfoCtrl::CIInfoCtrl;
    int refreshes = 0;
    void RefreshInfo() override { ++refreshes; }
};

// A page that logs when it is told about the panel. It passes 2 as its type to the base, which is
// the type the lookups by name below depend on.
class RecPage : public CIInfoGrid {
public:
    RecPage(CWnd* tab, int id, const char* name, std::vector<std::string>* log)
        : CIInfoGrid(tab, id, 2), m_log(log)
    {
        SetName(name);
    }
    void SetPanel(CIInfoGridArray* pages) override
    {
        // Logs the page's name and the number of pages it was handed, or -1 for a null array.
        if (m_log) m_log->push_back("SetPanel " + S(m_name) + " " + std::to_string(pages ? pages->GetSize() : -1));
    }

private:
    // Borrowed from the fixture, which must outlive the page.
    std::vector<std::string>* m_log;
};

// Holds one visible info control that fills its parent, with the handler attached, plus the pages
// and the log they write to. Pages made here belong to the fixture; the control gets plain
// pointers.
struct Fixture {
    ParentWindow parent{320, 240};
    RecEvents events;
    IInfoElem elem{"info"};
    std::unique_ptr<CountingInfo> info;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecPage>> pages;

    explicit Fixture(const char* onTab = ".tab")
    {
        elem.pos = IPosition(0, 0);
        elem.size = ISize(320, 240);
        elem.isVisible = 1;
        elem.onTab = onTab;
        // The element must be filled in before this, since the constructor applies it.
        info.reset(new CountingInfo(0, parent.Wnd(), &elem));
        info->SetClientEventHandler(&events);
        PumpMessages();
    }
    ~Fixture()
    {
        // The control goes before its pages. Left to the reverse order of the members, the pages
        // would be deleted first, while the control still held pointers to them.
        info.reset();
        pages.clear();
    }
    // Creates a page without adding it to the control. Ids run from 100 in order of creation, and
    // the returned pointer stays valid when the vector grows because the page itself does not
    // move.
    RecPage* Page(const char* name)
    {
        pages.emplace_back(new RecPage(info.get(), 100 + static_cast<int>(pages.size()), name, &log));
        return pages.back().get();
    }
    std::string Tabs() { return TabTexts(*info); }
    // Counts runs of ".tab" only, so it reads zero for a fixture built with another command.
    int OnTabs() const { return events.Count("RunCtrlCommand .tab"); }
};

// Follows the control from no pages to one and back, checking that the tab text, the visible page
// and the active index change together.
TEST(InfoControl, TheDefaultPageShowsUnderStatsWhileThereAreNoPages)
{
    Fixture f;
    EXPECT_EQ(f.Tabs(), "Stats");
    ASSERT_NE(f.info->GetDefaultPage(), nullptr);
    EXPECT_EQ(f.info->GetDefaultPage()->GetType(), 0);
    EXPECT_TRUE(f.info->GetDefaultPage()->IsWindowVisible());
    // The default page is shown but is not one of the pages, so the index is negative and the
    // active page is null.
    EXPECT_EQ(f.info->GetActiveIndex(), -1);
    EXPECT_EQ(f.info->GetActivePage(), nullptr);
    EXPECT_EQ(f.info->GetCustomLook(), 0x4Eu);
    EXPECT_EQ(f.info->GetDrawMode(), 2);
    EXPECT_EQ(f.info->GetExStyle() & WS_EX_CONTROLPARENT, 0u);

    RecPage* a = f.Page("Alpha");
    f.info->AddPage(a);
    EXPECT_EQ(f.Tabs(), "Alpha");
    EXPECT_FALSE(f.info->GetDefaultPage()->IsWindowVisible());
    EXPECT_TRUE(a->IsWindowVisible());
    EXPECT_EQ(f.info->GetActiveIndex(), 0);
    EXPECT_EQ(f.OnTabs(), 1) << "the first page became the shown one";
    // The page fills the display area.
    CRect area = f.info->DisplayArea(), page;
    // GetWindowRect answers in screen coordinates, so the page's rectangle is converted to the
    // control's client area before it is compared with the display area.
    a->GetWindowRect(&page);
    f.info->ScreenToClient(&page);
    EXPECT_EQ(page, area);

    f.info->RemovePage(a);
    EXPECT_EQ(f.Tabs(), "Stats");
    EXPECT_TRUE(f.info->GetDefaultPage()->IsWindowVisible());
    EXPECT_FALSE(a->IsWindowVisible());
    // Removing the last page leaves -2, not the -1 of a control that has never had one. Code
    // testing for "no page" must accept both.
    EXPECT_EQ(f.info->GetActiveIndex(), -2);
}

// Checks that the active index is tied to a page, not to a position, and that the on-tab command
// runs only when the shown page itself changes.
TEST(InfoControl, InsertAndRemoveKeepTheActiveIndexOnItsPage)
{
    Fixture f;
    RecPage* a = f.Page("A");
    RecPage* b = f.Page("B");
    RecPage* c = f.Page("C");
    f.info->AddPage(a);
    f.info->AddPage(b);
    EXPECT_EQ(f.Tabs(), "A,B");
    // Adding a second page does not switch to it, so the command count stays at the 1 from the
    // first page.
    EXPECT_EQ(f.info->GetActiveIndex(), 0);
    EXPECT_EQ(f.OnTabs(), 1);

    // Inserted before the shown page: the index follows it, no command.
    f.info->InsertPage(0, c);
    EXPECT_EQ(f.Tabs(), "C,A,B");
    EXPECT_EQ(f.info->GetPages()[0], c);
    // A was at 0 and C went in before it, so A's index is now 1 although the shown page is the
    // same.
    EXPECT_EQ(f.info->GetActiveIndex(), 1);
    EXPECT_EQ(f.info->GetActivePage(), a);
    EXPECT_TRUE(a->IsWindowVisible());
    EXPECT_FALSE(c->IsWindowVisible());
    EXPECT_EQ(f.OnTabs(), 1);

    // A page before the shown one leaves: the index moves down, no command.
    f.info->RemovePage(0);
    EXPECT_EQ(f.Tabs(), "A,B");
    EXPECT_EQ(f.info->GetActiveIndex(), 0);
    EXPECT_EQ(f.info->GetActivePage(), a);
    EXPECT_EQ(f.OnTabs(), 1);

    // The shown page leaves: the one now shown is told of it and the command runs.
    f.log.clear();
    f.info->RemovePage(a);
    EXPECT_EQ(f.Tabs(), "B");
    EXPECT_EQ(f.info->GetActivePage(), b);
    EXPECT_TRUE(b->IsWindowVisible());
    // B was at 1 and moves to 0 when A goes, so the index reads 0 as before while the page behind
    // it is another one. The command count shows the change.
    EXPECT_EQ(f.info->GetActiveIndex(), 0);
    EXPECT_EQ(f.OnTabs(), 2);

    // Out of range and unknown pages change nothing.
    f.info->RemovePage(5);
    f.info->RemovePage(-1);
    // C left the control earlier but still exists in the fixture, so this is a valid pointer to a
    // page the control no longer lists.
    f.info->RemovePage(c);
    EXPECT_EQ(f.Tabs(), "B");
    EXPECT_EQ(f.OnTabs(), 2);
}

// ActivatePage changes what is shown without the effects of a user's choice: no command, no
// SetPanel and no change to the reported index. GetActivePage and GetActiveIndex can therefore
// disagree afterwards.
TEST(InfoControl, ActivationShowsAPageButRunsNoCommand)
{
    Fixture f;
    RecPage* a = f.Page("A");
    RecPage* b = f.Page("B");
    // Shares its name and type with b, so the lookup by name has two candidates and must take the
    // first.
    RecPage* b2 = f.Page("B");
    f.info->AddPage(a);
    f.info->AddPage(b);
    f.info->AddPage(b2);
    const int before = f.OnTabs();
    f.log.clear();
    f.info->ActivatePage(1);
    EXPECT_EQ(f.info->GetActivePage(), b);
    EXPECT_TRUE(b->IsWindowVisible());
    EXPECT_FALSE(a->IsWindowVisible());
    EXPECT_EQ(f.info->GetActiveIndex(), 0) << "the reported index stays";
    EXPECT_EQ(f.OnTabs(), before);
    // The log was cleared after the pages were added, so an empty log means no page was told about
    // the panel.
    EXPECT_TRUE(f.log.empty());
    f.info->ActivatePage(a);
    EXPECT_EQ(f.info->GetActivePage(), a);
    f.info->ActivatePage("B", 2);
    EXPECT_EQ(f.info->GetActivePage(), b) << "the first of that name and type";
    f.info->ActivatePage("B", 1);
    EXPECT_EQ(f.info->GetActivePage(), b) << "no page of that type";
    f.info->ActivatePage(9);
    EXPECT_EQ(f.info->GetActivePage(), b) << "no tab 9: the shown page stays";
    EXPECT_TRUE(b->IsWindowVisible());
    // Renamed pages keep their tabs until RefreshTabs.
    a->SetName("Renamed");
    // The tab keeps its own copy of the text, so SetName alone does not show until RefreshTabs
    // writes the names again.
    EXPECT_EQ(f.Tabs(), "A,B,B");
    f.info->RefreshTabs();
    EXPECT_EQ(f.Tabs(), "Renamed,B,B");
}

// The counterpart of ActivatePage: a click by the user moves the index, notifies the page and runs
// the command once.
TEST(InfoControl, ClickingATabTellsThePageAndRunsTheOnTabCommand)
{
    Fixture f;
    // Raises the parent above its sibling windows, since a real click goes to whatever window lies
    // on top at that point.
    SetWindowPos(f.parent.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RecPage* a = f.Page("Alpha");
    RecPage* b = f.Page("Beta");
    f.info->AddPage(a);
    f.info->AddPage(b);
    // The tabs must be shown and laid out before their rectangles are read and clicked.
    f.info->ShowWindow(SW_SHOW);
    f.info->UpdateWindow();
    PumpMessages();
    const int before = f.OnTabs();
    f.log.clear();
    CRect r;
    ASSERT_TRUE(f.info->GetItemRect(1, &r));
    // GetItemRect gives client coordinates of the control, while the click needs a screen
    // position.
    MouseClick(ScreenPoint(f.info.get(), r.CenterPoint()));
    EXPECT_EQ(f.info->GetCurSel(), 1);
    EXPECT_EQ(f.info->GetActivePage(), b);
    EXPECT_TRUE(b->IsWindowVisible());
    EXPECT_FALSE(a->IsWindowVisible());
    EXPECT_EQ(f.info->GetActiveIndex(), 1);
    EXPECT_EQ(f.OnTabs(), before + 1);
    ASSERT_EQ(f.log.size(), 1u);
    // Only the page that becomes visible is told, once, and it receives the array of both pages.
    EXPECT_EQ(f.log[0], "SetPanel Beta 2");

    // Without an on-tab command nothing runs.
    f.info->SetOnTab("");
    ASSERT_TRUE(f.info->GetItemRect(0, &r));
    MouseClick(ScreenPoint(f.info.get(), r.CenterPoint()));
    EXPECT_EQ(f.info->GetActivePage(), a);
    EXPECT_EQ(f.OnTabs(), before + 1);
}

TEST(InfoControl, FontsAndColoursReachEveryPageAndRefreshTheInfo)
{
    Fixture f;
    RecPage* a = f.Page("A");
    RecPage* b = f.Page("B");
    f.info->AddPage(a);
    f.info->AddPage(b);
    // One setter call and the number of refreshes it must cause. Settings drawn inside the pages
    // need 1; those of the tab strip and the stored commands need 0.
    struct Step {
        const char* name;
        std::function<void()> run;
        int refreshes;
    };
    const Step steps[] = {
        {"font", [&] { f.info->SetFont("serif", 12, "bold underline"); }, 1},
        {"text colour", [&] { f.info->SetFgCol(RGB(10, 20, 30), 0); }, 1},
        {"background", [&] { f.info->SetBgCol(RGB(200, 210, 220), 0); }, 1},
        {"highlight", [&] { f.info->SetHighlightCol(RGB(1, 2, 3), 0); }, 1},
        {"allow html", [&] { f.info->SetAllowHTML(0); }, 1},
        {"tab font", [&] { f.info->SetTabFont("sans-serif", 9, "ITALIC"); }, 0},
        {"tab colours", [&] { f.info->SetTabFgCol(RGB(5, 5, 5), 0); f.info->SetTabBgCol(RGB(9, 9, 9), 0); }, 0},
        {"multi-line", [&] { f.info->SetMultiLine(0); }, 0},
        {"commands", [&] { f.info->SetOnShow("s"); f.info->SetOnHide("h"); }, 0},
    };
    for (const Step& s : steps) {
        // Compares the difference across one step, so refreshes from adding the pages or from
        // earlier steps do not matter.
        const int before = f.info->refreshes;
        s.run();
        EXPECT_EQ(f.info->refreshes - before, s.refreshes) << s.name;
    }
    // The default page is included although it is hidden while A and B exist, because it must look
    // right when it comes back. The casts give the list a single element type.
    for (CIInfoGrid* page : {static_cast<CIInfoGrid*>(a), static_cast<CIInfoGrid*>(b), f.info->GetDefaultPage()}) {
        // "bold underline" becomes 1 | 4 = 5. The italic tab font set later must not reach the
        // pages, nor may its size of 9 replace their 12.
        EXPECT_EQ(page->GetStyleBits(), 1 | 4);
        EXPECT_EQ(page->GetFgCol(), RGB(10, 20, 30));
        EXPECT_EQ(page->GetBgCol(), RGB(200, 210, 220));
        EXPECT_EQ(page->GetHighlightCol(), RGB(1, 2, 3));
        EXPECT_EQ(page->GetDefaultFontPoint(), 12);
    }
    CString family, style;
    int size = 0;
    f.info->GetTabFont(family, size, style);
    EXPECT_EQ(S(family), "sans-serif");
    EXPECT_EQ(size, 9);
    EXPECT_EQ(S(style), "italic") << "kept as normalised words";
    EXPECT_EQ(f.info->GetStyle() & TCS_MULTILINE, 0u);
    unsigned long c = 0;
    // Starts as 1 so the 0 expected below shows that the getter wrote the flag.
    int def = 1;
    f.info->GetTabBgCol(c, def);
    EXPECT_EQ(c, RGB(9, 9, 9));
    EXPECT_EQ(def, 0);
    // The default tab background reads as the button face, flagged default,
    // and reaches the tab kit as that colour, never as its "none".
    f.info->SetTabBgCol(0, 1);
    f.info->GetTabBgCol(c, def);
    // The 0 passed as colour is ignored once the default flag is set, so the getter gives the
    // system colour and not black.
    EXPECT_EQ(c, ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(def, 1);
    EXPECT_EQ(f.info->GetTabColor(1), f.info->GetTabColor(0)) << "flag 4: one tab colour";
    EXPECT_EQ(f.info->GetTabColor(0), ::GetSysColor(COLOR_BTNFACE));
}

// Guards against the control damaging its values when the source element and its own element are
// the same object, as when a string is cleared before it is copied.
TEST(InfoControl, AnUpdateFromItsOwnElementChangesNothing)
{
    Fixture f;
    f.info->SetTabFont("monospace", 11, "bold italic");
    f.info->SetOnTab("tab-cmd");
    f.info->SetOnShow("show-cmd");
    f.info->SetTabFgCol(RGB(1, 2, 3), 0);
    f.info->SetHighlightCol(RGB(4, 5, 6), 0);
    // A new page makes the control apply its own element again.
    RecPage* a = f.Page("A");
    f.info->AddPage(a);
    // Does directly what adding the page did above, with the control's own element as the source.
    f.info->Update(f.info->GetWindowElem(), 1);
    IInfoElem* e = f.info->GetInfoElem();
    // Checks the stored element rather than the getters, since that is the object read from and
    // written to during the update.
    EXPECT_STREQ(e->tabFontFamily.Get(), "monospace");
    EXPECT_EQ(e->tabFontSize.ToInt(), 11);
    EXPECT_STREQ(e->tabFontStyle.Get(), "bold italic");
    EXPECT_STREQ(e->onTab.Get(), "tab-cmd");
    EXPECT_STREQ(e->onShow.Get(), "show-cmd");
    EXPECT_EQ(e->tabTextColor.ToColorRef(), RGB(1, 2, 3));
    EXPECT_EQ(e->highlightColor.ToColorRef(), RGB(4, 5, 6));
    EXPECT_EQ(a->GetHighlightCol(), RGB(4, 5, 6)) << "the new page took the control's colours";
    // The caller's element was copied: allow-HTML, which no setter applies, too.
    IInfoElem plain("plain");
    plain.allowHtml = 0;
    // Declared before the second control, so it is destroyed after it and the control never
    // outlives its parent.
    ParentWindow other(100, 100);
    CIInfoCtrl second(0, other.Wnd(), &plain);
    // Starts at 1, the opposite of the element's value, so the 0 can only have come from the
    // control.
    int html = 1;
    second.GetAllowHTML(html);
    EXPECT_EQ(html, 0);
    EXPECT_EQ(second.GetDlgCtrlID(), 1000);
}

}  // namespace
