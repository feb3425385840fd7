// Tab controls as the skin build makes them: the window id they are given
// (kept, unique among the siblings, each control getting its own clicks),
// the window placed as its element says (plain, filling the parent or the
// design rectangle, in a scrolled parent), multi-line rows and the page under
// them with the pages' on-size commands, the element's font, painting of a
// control built hidden and changed while hidden or shown, and only the
// current page shown after a build in a hidden window.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "classlib.h"
#include "controls/tab/ITabCtrl.h"
#include "input.h"
#include "panes_fixture.h"

namespace {

std::string S(const CString& s) { return std::string(static_cast<const char*>(s)); }

std::string Current(CITabCtrl* tab)
{
    CString t;
    tab->GetCurrentTab(t);
    return S(t);
}

ITabElem TabElem(const char* tabs, int x, int y, int w, int h)
{
    ITabElem e("tabs");
    e.pos = IPosition(x, y);
    e.size = ISize(w, h);
    e.isVisible = 1;
    e.tabs = tabs;
    return e;
}

// Panes with an on-size command each, run through this handler.
class SizedPanes : public PaneEvents {
public:
    using PaneEvents::PaneEvents;
    int FindPane(PaneRequest* request) override
    {
        const std::string name = static_cast<const char*>(request->name);
        const bool fresh = !Pane(name);
        const int found = PaneEvents::FindPane(request);
        if (found && fresh) {
            CIPaneCtrl* pane = Pane(name);
            pane->GetWindowElem()->onSize = ".sized";
            pane->SetClientEventHandler(this);
        }
        return found;
    }
    void RunOnSize(CWnd* wnd) override
    {
        CString id;
        if (CIPaneCtrl* pane = dynamic_cast<CIPaneCtrl*>(wnd)) pane->GetID(id);
        calls.push_back("RunOnSize " + S(id));
    }
};

// Made as the skin build makes a control laid out against a design
// rectangle: the rectangle and the handler are there from the start, and the
// builder ends the build.
std::unique_ptr<CITabCtrl> HeldTab(int id, CWnd* parent, ITabElem& e, CRect* design, ClientEvents* events)
{
    CIWindowCtrl::PrepareNextBuild(design, events);
    std::unique_ptr<CITabCtrl> tab(new CITabCtrl(id, parent, &e));
    CIWindowCtrl::PrepareNextBuild(nullptr, nullptr);
    tab->SetClientEventHandler(events);
    tab->SetFakeRect(nullptr);
    tab->FinishBuild();
    PumpMessages();
    return tab;
}

std::unique_ptr<CITabCtrl> PlainTab(int id, CWnd* parent, ITabElem& e, ClientEvents* events)
{
    std::unique_ptr<CITabCtrl> tab(new CITabCtrl(id, parent, &e));
    tab->SetClientEventHandler(events);
    PumpMessages();
    return tab;
}

CRect RectInParent(CWnd* wnd)
{
    CRect r;
    wnd->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, ::GetParent(wnd->GetSafeHwnd()), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The colour shown at a client point of a window, after it painted.
COLORREF ShownPixel(CWnd* wnd, CPoint at)
{
    PumpMessages();
    wnd->UpdateWindow();
    HDC dc = ::GetDC(wnd->GetSafeHwnd());
    const COLORREF c = ::GetPixel(dc, at.x, at.y);
    ::ReleaseDC(wnd->GetSafeHwnd(), dc);
    return c;
}

TEST(TabBuild, GivenIdsAreKeptUniqueAndEachTabGetsItsOwnClicks)
{
    ParentWindow parent(520, 200);
    // Siblings as a skin window has them: a control with its command id, and
    // one of the kinds that take 0xFFFF.
    CWnd input, bar;
    input.CreateEx(0, "STATIC", "", WS_CHILD, CRect(0, 0, 1, 1), parent.Wnd(), 1003);
    bar.CreateEx(0, "STATIC", "", WS_CHILD, CRect(0, 0, 1, 1), parent.Wnd(), 0xFFFF);
    struct Case {
        int id;  // 0: the control picks one
        const char* command;
    } cases[] = {{1004, ".first"}, {1010, ".second"}, {0, ".third"}, {1005, ".fourth"}};
    const int n = static_cast<int>(sizeof cases / sizeof cases[0]);
    std::vector<std::unique_ptr<PaneEvents>> events;
    std::vector<std::unique_ptr<CITabCtrl>> tabs;
    CRect design(0, 0, 520, 200);
    for (int i = 0; i < n; ++i) {
        ITabElem e = TabElem("a,b", i * 128, 0, 124, 150);
        e.onTab = cases[i].command;
        events.emplace_back(new PaneEvents({"a", "b"}));
        if (i % 2)
            tabs.push_back(HeldTab(cases[i].id, parent.Wnd(), e, &design, events.back().get()));
        else
            tabs.push_back(PlainTab(cases[i].id, parent.Wnd(), e, events.back().get()));
    }

    std::set<int> ids;
    int children = 0;
    for (HWND c = ::GetWindow(parent.Hwnd(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT), ++children)
        ids.insert(::GetDlgCtrlID(c));
    EXPECT_EQ(static_cast<int>(ids.size()), children) << "ids shared among siblings";
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].command);
        const int id = tabs[i]->GetDlgCtrlID();
        if (cases[i].id)
            EXPECT_EQ(id, cases[i].id);
        else
            EXPECT_GE(id, 1000);
        EXPECT_EQ(::GetDlgItem(parent.Hwnd(), id), tabs[i]->GetSafeHwnd());
    }

    // A click on a control's second tab switches that control only and runs
    // its own command only.
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(std::string("clicked ") + cases[k].command);
        for (auto& e : events) e->calls.clear();
        CRect r;
        ASSERT_TRUE(tabs[k]->GetItemRect(1, &r));
        MouseClick(ScreenPoint(tabs[k].get(), r.CenterPoint()));
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(Current(tabs[j].get()), j <= k ? "b" : "a") << j;
            EXPECT_EQ(tabs[j]->GetActivePage(), events[j]->Pane(j <= k ? "b" : "a")) << j;
            EXPECT_EQ(events[j]->Count(std::string("RunCtrlCommand ") + cases[j].command), j == k ? 1 : 0) << j;
        }
    }
}

TEST(TabBuild, PlacedAsTheElementSays)
{
    struct Case {
        const char* name;
        int held;
        int scrolled;
        int x, y, w, h;
        CRect expected;  // in the parent's client area
    } cases[] = {
        {"plain", 0, 0, 10, 12, 200, 150, CRect(10, 12, 210, 162)},
        {"held", 1, 0, 10, 12, 200, 150, CRect(10, 12, 210, 162)},
        {"fills the parent", 0, 0, 10, 12, 0, 0, CRect(10, 12, 300, 200)},
        // Against a design rectangle the size is filled from it.
        {"fills the design rectangle", 1, 0, 10, 12, 0, 0, CRect(10, 12, 400, 260)},
        {"scrolled parent", 0, 1, 10, 12, 200, 150, CRect(10 - 21, 12 - 37, 210 - 21, 162 - 37)},
        {"held in a scrolled parent", 1, 1, 10, 12, 200, 150, CRect(10 - 21, 12 - 37, 210 - 21, 162 - 37)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParentWindow parent(300, 200, c.scrolled ? WS_HSCROLL | WS_VSCROLL : 0);
        if (c.scrolled) {
            SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 500, 100, 21, 0};
            ::SetScrollInfo(parent.Hwnd(), SB_HORZ, &si, TRUE);
            si.nPos = 37;
            ::SetScrollInfo(parent.Hwnd(), SB_VERT, &si, TRUE);
            parent.SetClientSize(300, 200);
        }
        PaneEvents events({"a", "b"});
        ITabElem e = TabElem("a,b", c.x, c.y, c.w, c.h);
        CRect design(0, 0, 400, 260);
        auto tab = c.held ? HeldTab(1000, parent.Wnd(), e, &design, &events) : PlainTab(1000, parent.Wnd(), e, &events);
        EXPECT_EQ(RectInParent(tab.get()), c.expected);
        // The page fills the display area below the tabs.
        CRect area;
        tab->GetClientRect(&area);
        tab->AdjustRect(FALSE, &area);
        CIPaneCtrl* page = tab->GetActivePage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(RectInParent(page), area);
        EXPECT_TRUE(page->IsWindowVisible());
    }
}

TEST(TabBuild, MultiLineRowsWithPagesAddedByTheBuild)
{
    struct Case {
        const char* name;
        int held;
        int multiLine;
    } cases[] = {
        {"multi-line", 0, 1},
        {"multi-line, held", 1, 1},
        {"one line", 0, 0},
        {"one line, held", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParentWindow parent(300, 200);
        SizedPanes events({"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"});
        ITabElem e = TabElem("alpha,bravo,charlie,delta,echo,foxtrot", 0, 0, 130, 180);
        e.multiLine = static_cast<uint8_t>(c.multiLine);
        e.currentTab = "delta";
        CRect design(0, 0, 300, 200);
        auto tab = c.held ? HeldTab(1000, parent.Wnd(), e, &design, &events) : PlainTab(1000, parent.Wnd(), e, &events);
        ASSERT_EQ(tab->GetItemCount(), 6);
        EXPECT_EQ(Current(tab.get()), "delta");
        EXPECT_EQ(tab->GetCurSel(), tab->FindPageIndex("delta"));
        CRect client;
        tab->GetClientRect(&client);
        // Scroll arrows show only for tabs on one line that do not fit.
        bool arrows = false;
        for (HWND w = ::GetWindow(tab->GetSafeHwnd(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
            char cls[32] = {};
            ::GetClassNameA(w, cls, sizeof cls);
            if (std::string(cls) == UPDOWN_CLASSA && ::IsWindowVisible(w)) arrows = true;
        }
        if (c.multiLine) {
            EXPECT_GT(tab->GetRowCount(), 1);
            EXPECT_FALSE(arrows);
            for (int i = 0; i < tab->GetItemCount(); ++i) {
                CRect r;
                tab->GetItemRect(i, &r);
                EXPECT_LE(r.right, client.right) << i;
            }
        } else {
            EXPECT_EQ(tab->GetRowCount(), 1);
            EXPECT_TRUE(arrows);
        }
        CRect area = client;
        tab->AdjustRect(FALSE, &area);
        EXPECT_EQ(RectInParent(events.Pane("delta")), area);
        EXPECT_TRUE(events.Pane("delta")->IsWindowVisible());
        // The skin build sizes each page it adds once, the current one again
        // when the rows are laid out, not for every page added after it.
        if (c.held) {
            for (const char* name : {"alpha", "bravo", "charlie", "echo", "foxtrot"})
                EXPECT_EQ(events.Count(std::string("RunOnSize ") + name), 1) << name;
            EXPECT_LE(events.Count("RunOnSize delta"), 2);
        }

        // Switched at run time, the rows follow and the page moves with them.
        ITabElem next = *tab->GetTabElem();
        next.multiLine = static_cast<uint8_t>(!c.multiLine);
        tab->Update(&next, 0);
        PumpMessages();
        EXPECT_EQ(tab->GetRowCount() > 1, !c.multiLine);
        area = client;
        tab->AdjustRect(FALSE, &area);
        EXPECT_EQ(RectInParent(events.Pane("delta")), area);
    }
}

TEST(TabBuild, TheElementsFont)
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    struct Case {
        const char* family;
        int size;
        const char* style;
        int held;
        int weight;
        int italic;
        int underline;
    } cases[] = {
        {"Arial", 12, "bold italic", 0, 700, 1, 0},
        {"Courier New", 14, "underline", 1, 400, 0, 1},
        {"Arial", 9, "", 1, 400, 0, 0},
        {"Courier New", 30, "bold", 0, 700, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.size));
        ParentWindow parent(300, 200);
        PaneEvents events({"a"});
        ITabElem e = TabElem("a", 0, 0, 200, 150);
        e.fontFamily = c.family;
        e.fontSize = IValue(c.size);
        e.fontStyle = c.style;
        CRect design(0, 0, 300, 200);
        auto tab = c.held ? HeldTab(1000, parent.Wnd(), e, &design, &events) : PlainTab(1000, parent.Wnd(), e, &events);
        HFONT font = reinterpret_cast<HFONT>(tab->SendMessage(WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTA lf = {};
        ASSERT_TRUE(::GetObjectA(font, sizeof lf, &lf));
        EXPECT_STREQ(lf.lfFaceName, c.family);
        EXPECT_EQ(lf.lfHeight, -::MulDiv(c.size, dpi, 72));
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
        EXPECT_EQ(lf.lfUnderline, c.underline);
        // The tab row is as tall as the font needs.
        HDC dc = ::GetDC(tab->GetSafeHwnd());
        HGDIOBJ old = ::SelectObject(dc, font);
        TEXTMETRICA tm = {};
        ::GetTextMetricsA(dc, &tm);
        ::SelectObject(dc, old);
        ::ReleaseDC(tab->GetSafeHwnd(), dc);
        CRect item;
        tab->GetItemRect(0, &item);
        EXPECT_GT(item.Height(), tm.tmHeight);
    }
}

TEST(TabBuild, PaintsTheSkinColoursAfterAHiddenBuild)
{
    const COLORREF first = RGB(200, 220, 240), second = RGB(240, 200, 160), third = RGB(90, 160, 90);
    struct Case {
        const char* name;
        int held;
        int changeWhileHidden;  // the second colour set before showing
    } cases[] = {
        {"plain", 0, 0},
        {"held", 1, 0},
        {"plain, changed while hidden", 0, 1},
        {"held, changed while hidden", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParentWindow parent(300, 200);
        PaneEvents events({"a", "b"});
        ITabElem e = TabElem("a,b", 0, 0, 280, 180);
        e.isVisible = 0;
        e.backColor = IColor(200, 220, 240);
        CRect design(0, 0, 300, 200);
        auto tab = c.held ? HeldTab(1000, parent.Wnd(), e, &design, &events) : PlainTab(1000, parent.Wnd(), e, &events);
        ASSERT_FALSE(tab->IsWindowVisible());
        ITabElem next = *tab->GetTabElem();
        if (c.changeWhileHidden) {
            next.backColor = IColor(240, 200, 160);
            tab->Update(&next, 0);
            PumpMessages();
        }
        next.isVisible = 1;
        tab->Update(&next, 0);
        ASSERT_TRUE(tab->IsWindowVisible());
        // Right of the tabs, above the page: the control's background.
        const CPoint strip(270, 4);
        EXPECT_EQ(ShownPixel(tab.get(), strip), c.changeWhileHidden ? second : first);
        // Changed while shown, it is painted again.
        next.backColor = IColor(90, 160, 90);
        tab->Update(&next, 0);
        EXPECT_EQ(ShownPixel(tab.get(), strip), third);
    }
}

}  // namespace

// Built or switched inside a hidden window, a tab keeps only its current page
// shown: the pages it showed before are hidden again, so only that one
// appears with the window.
TEST(TabBuild, OnlyTheCurrentPageShowsAfterAHiddenBuild)
{
    for (int held : {0, 1}) {
        SCOPED_TRACE(held ? "held" : "plain");
        ParentWindow parent(300, 200);
        parent.Wnd()->ShowWindow(SW_HIDE);
        PaneEvents events({"alpha", "bravo", "charlie"});
        ITabElem e = TabElem("alpha,bravo,charlie", 0, 0, 200, 150);
        e.currentTab = "bravo";
        CRect design(0, 0, 300, 200);
        auto tab = held ? HeldTab(1000, parent.Wnd(), e, &design, &events) : PlainTab(1000, parent.Wnd(), e, &events);
        ASSERT_EQ(tab->GetItemCount(), 3);
        auto shown = [&](const char* name) { return (events.Pane(name)->GetStyle() & WS_VISIBLE) != 0; };
        for (const char* name : {"alpha", "bravo", "charlie"})
            EXPECT_EQ(shown(name), std::string(name) == "bravo") << name;
        tab->SetActivePage(tab->FindPageIndex("charlie"));
        for (const char* name : {"alpha", "bravo", "charlie"})
            EXPECT_EQ(shown(name), std::string(name) == "charlie") << name;
        parent.Wnd()->ShowWindow(SW_SHOWNA);
        PumpMessages();
        for (const char* name : {"alpha", "bravo", "charlie"})
            EXPECT_EQ(events.Pane(name)->IsWindowVisible() != 0, std::string(name) == "charlie") << name;
    }
}
