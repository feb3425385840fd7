// Panes: the keeper's names, scrolling a real pane over its design size by
// wheel, page and thumb, the title notice, and forwarding of a pane with no
// parent window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "classlib.h"
#include "controls/pane/IPaneCtrl.h"
#include "controls/pane/IPaneKeeper.h"
#include "fixture.h"

namespace {

// A keeper without a window: the names alone.
class NameKeeper : public CIPaneKeeper {
public:
    std::vector<std::string> adopted;
    void ChildAdopted(const char* name) override { adopted.push_back(name); }
    int ChildIsVisible(const char*) override { return 0; }
};

// Records the title notices a pane sends.
class NoticeWnd : public CWnd {
public:
    NoticeWnd() { CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0); }
    ~NoticeWnd() override { DestroyWindow(); }
    std::vector<std::string> titles;

protected:
    LRESULT OnNotice(WPARAM, LPARAM lParam)
    {
        CString t;
        reinterpret_cast<CIPaneCtrl*>(lParam)->GetTitle(t);
        titles.push_back(static_cast<const char*>(t));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NoticeWnd, CWnd)
ON_MESSAGE(2024, OnNotice)
END_MESSAGE_MAP()

IMainElem PaneElem(const char* id, int w, int h, int scroll)
{
    IMainElem e(id);
    e.isPane = 1;
    e.isVisible = 1;
    e.size = ISize(w, h);
    e.scroll = IEnum(&scrollTable, scroll);
    return e;
}

TEST(PaneKeeper, NamesIgnoreCase)
{
    ParentWindow parent(100, 100);
    IMainElem e = PaneElem("p", 50, 50, 0);
    CIPaneCtrl pane(0, parent.Wnd(), &e);
    CIPaneCtrl other(0, parent.Wnd(), &e);
    NameKeeper keeper;
    EXPECT_EQ(keeper.SetChild("MixedCase", &pane), &pane);
    EXPECT_EQ(keeper.GetChild("MIXEDCASE"), &pane);
    EXPECT_STREQ(keeper.GetNextChildID(nullptr), "mixedcase");   // stored lower case
    EXPECT_EQ(keeper.GetNextChildID("nothing"), nullptr);
    EXPECT_EQ(keeper.GetNextChildID("MixedCase"), nullptr);      // the last name
    keeper.SetChild("mixedcase", &other);                       // replaces the entry
    EXPECT_EQ(keeper.GetChild("MixedCase"), &other);
    keeper.SetChild("mixedcase", nullptr);
    CIPaneCtrl* out = nullptr;
    EXPECT_EQ(keeper.LookupChild("MixedCase", out), 0);
    EXPECT_EQ(keeper.GetChild("MixedCase"), nullptr);
}

TEST(PaneKeeper, AbandonedPanesForgetTheKeeper)
{
    ParentWindow parent(100, 100);
    IMainElem e = PaneElem("p", 50, 50, 0);
    CIPaneCtrl pane(0, parent.Wnd(), &e);
    RecEvents events;
    pane.SetClientEventHandler(&events);
    {
        NameKeeper keeper;
        keeper.SetChild("p", &pane);
        pane.SetKeeper(&keeper);
    }
    // The program was told, and the pane points at no keeper that is gone.
    EXPECT_NE(std::find(events.calls.begin(), events.calls.end(), "PaneAbandoned"), events.calls.end());
    EXPECT_EQ(pane.GetKeeper(), nullptr);
}

TEST(PaneKeeper, DestroyedPaneTellsItsKeeper)
{
    ParentWindow parent(100, 100);
    IMainElem e = PaneElem("Side", 50, 50, 0);
    NameKeeper keeper;
    {
        CIPaneCtrl pane(0, parent.Wnd(), &e);
        keeper.SetChild("side", &pane);
        pane.SetKeeper(&keeper);
    }
    ASSERT_EQ(keeper.adopted.size(), 1u);
    EXPECT_EQ(keeper.adopted[0], "Side");
}

int ScrollPos(HWND h, int bar)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(h, bar, &si);
    return si.nPos;
}

CRect ChildPlace(CWnd* child)
{
    CRect r;
    child->GetWindowRect(&r);
    child->GetParent()->ScreenToClient(&r);
    return r;
}

TEST(PaneScrolling, VerticalOverTheDesignHeight)
{
    ParentWindow parent(300, 400);
    IMainElem e = PaneElem("p", 300, 400, 1);
    CIPaneCtrl pane(0, parent.Wnd(), &e);
    CWnd label;
    label.CreateEx(0, "STATIC", "low", WS_CHILD | WS_VISIBLE, CRect(10, 500, 60, 520), &pane, 5);
    pane.AddAnchor(label.GetSafeHwnd(), CSize(0, 0));   // as the program anchors a pane's controls
    pane.SetPos(CRect(0, 0, 300, 600));   // the design size
    PumpMessages();

    HWND h = pane.GetSafeHwnd();
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(::GetScrollInfo(h, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 599);
    EXPECT_EQ(si.nPage, 400u);
    EXPECT_TRUE(pane.IsVisibleVScroll());
    EXPECT_FALSE(pane.IsVisibleHScroll());
    EXPECT_TRUE(pane.GetStyle() & WS_VSCROLL);
    CRect pos;
    pane.GetPos(pos);
    EXPECT_EQ(pos.Height(), 600);   // a scrolled pane reports its design height

    // One wheel notch towards the user: 32 pixels down, the content up.
    pane.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(ScrollPos(h, SB_VERT), 32);
    EXPECT_EQ(ChildPlace(&label).top, 500 - 32);
    // The bar ends where the page shows the last row: 599 - 400 + 1.
    pane.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(ScrollPos(h, SB_VERT), 200);
    EXPECT_EQ(ChildPlace(&label).top, 500 - 200);
    // A longer design: a page is the client height.
    pane.SetPos(CRect(0, 0, 300, 1000));
    pane.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    EXPECT_EQ(ScrollPos(h, SB_VERT), 0);
    pane.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(ScrollPos(h, SB_VERT), 16);
    pane.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(ScrollPos(h, SB_VERT), 416);
    pane.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(ScrollPos(h, SB_VERT), 600);
    EXPECT_EQ(ChildPlace(&label).top, 500 - 600);
    pane.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 120), 0);
    EXPECT_EQ(ScrollPos(h, SB_VERT), 120);
    EXPECT_EQ(ChildPlace(&label).top, 500 - 120);
    // Shift turns the wheel sideways, where this pane does not scroll.
    pane.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(ScrollPos(h, SB_VERT), 120);

    // Scrolling off while at 120 moves the content back and hides the bar.
    pane.SetScrollFlag(0);
    PumpMessages();
    EXPECT_EQ(ChildPlace(&label).top, 500);
    EXPECT_FALSE(pane.IsVisibleVScroll());
    EXPECT_FALSE(pane.GetStyle() & WS_VSCROLL);
    label.DestroyWindow();
}

TEST(PaneScrolling, BothBarsShareTheRoom)
{
    ParentWindow parent(300, 400);
    IMainElem e = PaneElem("p", 300, 400, 3);
    CIPaneCtrl pane(0, parent.Wnd(), &e);
    pane.SetPos(CRect(0, 0, 500, 600));
    PumpMessages();
    SCROLLINFO v = {}, hz = {};
    v.cbSize = hz.cbSize = sizeof v;
    v.fMask = hz.fMask = SIF_ALL;
    ASSERT_TRUE(::GetScrollInfo(pane.GetSafeHwnd(), SB_VERT, &v));
    ASSERT_TRUE(::GetScrollInfo(pane.GetSafeHwnd(), SB_HORZ, &hz));
    EXPECT_EQ(v.nMax, 599);
    EXPECT_EQ(hz.nMax, 499);
    EXPECT_EQ(v.nPage, static_cast<UINT>(400 - ::GetSystemMetrics(SM_CYHSCROLL)));
    EXPECT_EQ(hz.nPage, static_cast<UINT>(300 - ::GetSystemMetrics(SM_CXVSCROLL)));
    // A scroll request on a direction without scrolling does nothing.
    pane.SetScrollFlag(1);
    pane.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(ScrollPos(pane.GetSafeHwnd(), SB_HORZ), 0);
}

TEST(PaneTitle, NoticeArrivesBeforeSetTitleReturns)
{
    ParentWindow parent(100, 100);
    IMainElem e = PaneElem("p", 50, 50, 0);
    CIPaneCtrl pane(0, parent.Wnd(), &e);
    NoticeWnd notice;
    pane.SetMessage(2024, &notice);
    pane.SetTitle("  Inventory  ");
    ASSERT_EQ(notice.titles.size(), 1u);
    EXPECT_EQ(notice.titles[0], "Inventory");
    CString text;
    pane.GetWindowText(text);
    EXPECT_STREQ(text, "Inventory");
    pane.SetMessage(0, nullptr);
    pane.SetTitle("Quiet");
    EXPECT_EQ(notice.titles.size(), 1u);
}

TEST(PaneForwarding, APaneOfItsOwnNeverForwardsToItself)
{
    IMainElem e = PaneElem("alone", 50, 50, 0);
    CIPaneCtrl pane(0, nullptr, &e);
    ASSERT_TRUE(pane.GetSafeHwnd());
    MSG msg = {};
    msg.hwnd = pane.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F5;
    // Handled as a plain dialog: no endless hand-over to its own owner.
    pane.PreTranslateMessage(&msg);
    EXPECT_EQ(pane.SendMessage(WM_COMMAND, MAKEWPARAM(5, 0), 0), 0);
}

}  // namespace
