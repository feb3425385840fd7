// Child controls with real panes: the split on both axes, moving a pane
// across, "none", the lock, the hidden bar, a drag of the bar with real mouse
// input and the order of its notices, parameters set by name, and commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib.h"
#include "controls/child/IChildCtrl.h"
#include "input.h"
#include "panes_fixture.h"

namespace {

// The child control in the program's place, recording the bar's notices.
class RecChild : public CIChildCtrl {
public:
    using CIChildCtrl::CIChildCtrl;
    std::vector<int> notices;
    std::vector<CRect> leftAtNotice;

protected:
    LRESULT OnRecBar(WPARAM wParam, LPARAM lParam)
    {
        notices.push_back(static_cast<int>(lParam));
        CRect r(0, 0, 0, 0);
        if (GetLeftPane()) {
            GetLeftPane()->GetWindowRect(&r);
            ScreenToClient(&r);
        }
        leftAtNotice.push_back(r);
        return OnBarNotify(wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecChild, CIChildCtrl)
ON_MESSAGE(2024, OnRecBar)
END_MESSAGE_MAP()

CRect PlaceIn(CWnd* wnd, CWnd* in)
{
    CRect r;
    wnd->GetWindowRect(&r);
    in->ScreenToClient(&r);
    return r;
}

IChildElem ChildElem(const char* left, const char* right, int vertical)
{
    IChildElem e("split");
    e.pos = IPosition(0, 0);
    e.size = ISize(0, 0);   // the parent's whole client area
    e.left = left;
    e.right = right;
    e.vertical = static_cast<uint8_t>(vertical);
    e.isVisible = 1;
    return e;
}

// Made as the program's factory makes it: the names are only stored until
// the handler is set, then asked for.
std::unique_ptr<RecChild> MakeChild(CWnd* parent, PaneEvents& events, IChildElem& e)
{
    std::unique_ptr<RecChild> child(new RecChild(0, parent, &e));
    child->SetClientEventHandler(&events);
    child->SetLeftWindow(CString(e.left.Get()));
    child->SetRightWindow(CString(e.right.Get()));
    PumpMessages();
    return child;
}

const int kFrameX = ::GetSystemMetrics(SM_CXFRAME);
const int kFrameY = ::GetSystemMetrics(SM_CYFRAME);

TEST(ChildControl, TwoPanesSplitOnEitherAxis)
{
    PaneEvents events({"a", "b"});
    ParentWindow parent(404, 300);
    IChildElem e = ChildElem("a", "b", 1);
    auto child = MakeChild(parent.Wnd(), events, e);
    EXPECT_EQ(events.Count("FindPane a"), 1);
    EXPECT_EQ(events.Count("FindPane b"), 1);
    CIPaneCtrl* a = events.Pane("a");
    CIPaneCtrl* b = events.Pane("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(child->GetLeftPane(), a);
    EXPECT_EQ(child->GetRightPane(), b);
    EXPECT_EQ(child->GetChild("A"), a);
    EXPECT_TRUE(child->ChildIsVisible("b"));
    ASSERT_NE(child->GetSplitterBar(), nullptr);

    // Side by side: the room beside the bar split in half.
    const int room = 404 - kFrameX;
    const int s = static_cast<int>(room * 0.5 + 0.5);
    EXPECT_EQ(PlaceIn(a, child.get()), CRect(0, 0, s, 300));
    EXPECT_EQ(PlaceIn(child->GetSplitterBar(), child.get()), CRect(s, 0, s + kFrameX, 300));
    EXPECT_EQ(PlaceIn(b, child.get()), CRect(s + kFrameX, 0, 404, 300));
    EXPECT_TRUE(a->IsWindowVisible());
    EXPECT_TRUE(b->IsWindowVisible());

    // One above the other, at 25.
    child->SetVertical(0);
    child->SetSplitterPos(25);
    const int s2 = static_cast<int>((300 - kFrameY) * 0.25 + 0.5);
    EXPECT_EQ(PlaceIn(a, child.get()), CRect(0, 0, 404, s2));
    EXPECT_EQ(PlaceIn(b, child.get()), CRect(0, s2 + kFrameY, 404, 300));
    EXPECT_EQ(child->GetSplitterBar()->GetHorizontal(), 1);

    // A value beyond 100 lays out as 100 and stays in the element.
    child->SetSplitterPos(140);
    EXPECT_EQ(PlaceIn(a, child.get()).bottom, 300 - kFrameY);
    float kept = 0;
    child->GetSplitterPos(kept);
    EXPECT_FLOAT_EQ(kept, 140);
}

TEST(ChildControl, PaneMovesAcrossAndNoneEmptiesASide)
{
    PaneEvents events({"a", "b", "None"});
    ParentWindow parent(300, 200);
    IChildElem e = ChildElem("a", "b", 1);
    auto child = MakeChild(parent.Wnd(), events, e);
    CIPaneCtrl* a = events.Pane("a");

    // The left pane named for the right side moves over; the left is empty.
    child->SetRightWindow("a");
    EXPECT_EQ(child->GetRightPane(), a);
    EXPECT_EQ(child->GetLeftPane(), nullptr);
    EXPECT_EQ(child->GetSplitterBar(), nullptr);
    CString left;
    child->GetLeftWindow(left);
    EXPECT_STREQ(left, "");
    EXPECT_EQ(PlaceIn(a, child.get()), CRect(0, 0, 300, 200));   // the only pane fills the child

    // "none" empties a side; "None" is a pane's name.
    child->SetLeftWindow("b");
    ASSERT_NE(child->GetSplitterBar(), nullptr);
    child->SetLeftWindow("none");
    EXPECT_EQ(child->GetLeftPane(), nullptr);
    EXPECT_EQ(events.Count("FindPane none"), 0);
    child->SetLeftWindow("None");
    EXPECT_EQ(events.Count("FindPane None"), 1);
    EXPECT_EQ(child->GetLeftPane(), events.Pane("None"));

    // A pane that is destroyed leaves its side: the other fills the child.
    events.panes.erase(events.panes.begin() + 2);   // "None"
    EXPECT_EQ(child->GetLeftPane(), nullptr);
    EXPECT_EQ(child->GetChild("None"), nullptr);
    EXPECT_EQ(PlaceIn(a, child.get()), CRect(0, 0, 300, 200));
}

TEST(ChildControl, ParametersByNameMoveAPaneAcross)
{
    PaneEvents events({"a", "b"});
    ParentWindow parent(300, 200);
    IChildElem e = ChildElem("a", "b", 1);
    auto child = MakeChild(parent.Wnd(), events, e);
    IParam params[] = {IParam("left", "b"), IParam("splitter", "30")};
    child->SetParams(params, 2);
    EXPECT_EQ(child->GetLeftPane(), events.Pane("b"));
    EXPECT_EQ(child->GetRightPane(), nullptr);
    CString right;
    child->GetRightWindow(right);
    EXPECT_STREQ(right, "");
    float pos = 0;
    child->GetSplitterPos(pos);
    EXPECT_FLOAT_EQ(pos, 30);
}

TEST(ChildControl, LockKeepsTheLeftPaneSize)
{
    PaneEvents events({"a", "b"});
    ParentWindow parent(404, 200);
    IChildElem e = ChildElem("a", "b", 1);
    auto child = MakeChild(parent.Wnd(), events, e);
    child->SetSplitterPos(25);
    const int width = PlaceIn(events.Pane("a"), child.get()).Width();
    child->SetLock(1);
    // A wider child: the left pane keeps its pixels; the value follows.
    child->MoveWindow(0, 0, 604, 200);
    PumpMessages();
    EXPECT_EQ(PlaceIn(events.Pane("a"), child.get()).Width(), width);
    float pos = 0;
    child->GetSplitterPos(pos);
    EXPECT_NEAR(pos, width * 100.0 / (604 - kFrameX), 1e-3);
    // Narrower than that size: the left pane gets all the room there is.
    child->MoveWindow(0, 0, width / 2, 200);
    PumpMessages();
    EXPECT_EQ(PlaceIn(events.Pane("a"), child.get()).Width(), width / 2 - kFrameX);
}

TEST(ChildControl, HiddenBarPanesTouchAndStayUndraggable)
{
    PaneEvents events({"a", "b"});
    ParentWindow parent(300, 200);
    IChildElem e = ChildElem("a", "b", 1);
    e.showSplitter = 0;
    auto child = MakeChild(parent.Wnd(), events, e);
    CSplitterBar* bar = child->GetSplitterBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_EQ(PlaceIn(events.Pane("a"), child.get()).right, PlaceIn(events.Pane("b"), child.get()).left);
    EXPECT_EQ(bar->IsCursorOverSplitter(ScreenPoint(bar, CPoint(1, 10))), 0);
    child->SetVisibleFlag(0);
    child->SetVisibleFlag(1);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_TRUE(events.Pane("a")->IsWindowVisible());
}

TEST(ChildControl, DraggingTheBarWithTheMouse)
{
    PaneEvents events({"a", "b"});
    ParentWindow parent(404, 240);
    IChildElem e = ChildElem("a", "b", 1);
    auto child = MakeChild(parent.Wnd(), events, e);
    CSplitterBar* bar = child->GetSplitterBar();
    ASSERT_NE(bar, nullptr);
    const CRect before = PlaceIn(bar, child.get());
    const CRect leftBefore = PlaceIn(events.Pane("a"), child.get());

    CPoint from = ScreenPoint(bar, CPoint(1, 100));
    CPoint to = from;
    to.x -= 100;
    MouseDrag(from, to);

    // Start, moves, end; the panes were fitted before the end notice.
    ASSERT_GE(child->notices.size(), 3u);
    EXPECT_EQ(child->notices.front(), 0);
    EXPECT_EQ(child->notices.back(), 1);
    for (size_t i = 1; i + 1 < child->notices.size(); ++i) EXPECT_EQ(child->notices[i], 2);
    EXPECT_EQ(child->leftAtNotice.front(), leftBefore);   // nothing moved at the start
    const CRect after = PlaceIn(bar, child.get());
    EXPECT_EQ(after.left, before.left + 1 - 100);   // the bar's left edge goes to the pointer
    EXPECT_EQ(child->leftAtNotice.back().right, after.left);
    EXPECT_EQ(PlaceIn(events.Pane("b"), child.get()).left, after.right);
    float pos = 0;
    child->GetSplitterPos(pos);
    EXPECT_NEAR(pos, after.left * 100.0 / (404 - after.Width()), 1e-3);

    // Beyond the edge with margin 0: flush with it, and no room on one side
    // still gives a value.
    MouseDrag(ScreenPoint(bar, CPoint(1, 100)), ScreenPoint(child.get(), CPoint(-50, 100)));
    EXPECT_EQ(PlaceIn(bar, child.get()).left, 0);
    child->GetSplitterPos(pos);
    EXPECT_FLOAT_EQ(pos, 0);
}

TEST(ChildControl, NoRoomAfterADragSetsFifty)
{
    PaneEvents events({"a", "b"});
    ParentWindow parent(300, 200);
    IChildElem e = ChildElem("a", "b", 1);
    auto child = MakeChild(parent.Wnd(), events, e);
    CSplitterBar* bar = child->GetSplitterBar();
    // A child exactly as wide as its bar: the bar is flush with both edges.
    child->MoveWindow(0, 0, kFrameX, 200);
    bar->MoveWindow(0, 0, kFrameX, 200);
    child->SendMessage(2024, 101, 1);
    float pos = 0;
    child->GetSplitterPos(pos);
    EXPECT_FLOAT_EQ(pos, 50);
}

TEST(ChildControl, CommandsPostWithTheWindowButNeverIdZero)
{
    PaneEvents events({});
    ParentWindow parent(100, 100);
    IChildElem e = ChildElem("", "", 1);
    auto child = MakeChild(parent.Wnd(), events, e);
    CWnd target;
    target.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
    child->SetMessage(2027, &target);
    child->SendMessage(WM_COMMAND, MAKEWPARAM(0, 0), 0);   // id 0 would mean "close"
    child->SendMessage(WM_COMMAND, MAKEWPARAM(1007, 0), 0);
    child->SendMessage(WM_COMMAND, MAKEWPARAM(1008, EN_CHANGE), 0);   // a notification: not a command
    std::vector<std::pair<WPARAM, LPARAM>> posted;
    MSG msg;
    while (::PeekMessageA(&msg, target.GetSafeHwnd(), 2027, 2027, PM_REMOVE)) posted.push_back({msg.wParam, msg.lParam});
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, 1007u);
    EXPECT_EQ(posted[0].second, reinterpret_cast<LPARAM>(static_cast<CWnd*>(child.get())));
    // Enter and Escape do not end the child.
    child->SendMessage(WM_COMMAND, IDOK, 0);
    child->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(::IsWindow(child->GetSafeHwnd()));
    target.DestroyWindow();
}

}  // namespace
