// The arithmetic of panes, child splits, splitter bars and splitter windows,
// and the tab list's name removal, as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib.h"
#include "controls/child/ChildLayout.h"
#include "controls/child/SplitterBar.h"
#include "controls/pane/PaneScroll.h"
#include "controls/tab/ITabCtrl.h"
#include "controls/tab/TabNames.h"
#include "dialogs/splitter/SplitterWnd.h"

namespace {

// A window of w by h over a design of dw by dh, then the expected bars. A maximum is the design
// size less one, as ranges start at 0. pageW and pageH count only where that bar is on; otherwise
// the expected page is 0.
struct BarsCase {
    int flags, w, h, dw, dh;
    int vertOn, vertMax, horzOn, horzMax, pageW, pageH;
};

TEST(PaneScrollMaths, BarsRangesAndPages)
{
    // Fixed bar sizes keep the table free of system metrics. In the fourth row height 400 fits
    // into 410, but width 500 over 300 needs a horizontal bar; that leaves 410 - 16 = 394, so the
    // vertical bar comes on too.
    const int vb = 16, hb = 16;
    const BarsCase cases[] = {
        // vertical scrolling over 600 in a window 400 high: range 0..599, page 400
        {PANE_SCROLL_VERT, 300, 400, 300, 600, 1, 599, 0, 0, 284, 400},
        // the content fits: no bar, no page
        {PANE_SCROLL_VERT, 300, 600, 300, 600, 0, 0, 0, 0, 300, 600},
        // both ways: each bar takes room from the other direction's page
        {PANE_SCROLL_VERT | PANE_SCROLL_HORZ, 300, 400, 500, 600, 1, 599, 1, 499, 284, 384},
        // the horizontal bar makes the vertical one needed
        {PANE_SCROLL_VERT | PANE_SCROLL_HORZ, 300, 410, 500, 400, 1, 399, 1, 499, 284, 394},
        // horizontal scrolling only: the height never counts
        {PANE_SCROLL_HORZ, 300, 400, 500, 900, 0, 0, 1, 499, 300, 384},
        // scrolling off
        {0, 300, 400, 500, 900, 0, 0, 0, 0, 300, 400},
    };
    for (const BarsCase& c : cases) {
        PaneBars b = PaneBarsFor(c.flags, c.w, c.h, c.dw, c.dh, vb, hb);
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " window " << c.w << "x" << c.h << " design "
                                        << c.dw << "x" << c.dh);
        EXPECT_EQ(b.vertOn, c.vertOn);
        EXPECT_EQ(b.vertMax, c.vertMax);
        EXPECT_EQ(b.horzOn, c.horzOn);
        EXPECT_EQ(b.horzMax, c.horzMax);
        EXPECT_EQ(PaneBarPage(b.horzMax, b.width), c.horzOn ? c.pageW : 0);
        EXPECT_EQ(PaneBarPage(b.vertMax, b.height), c.vertOn ? c.pageH : 0);
    }
}

TEST(PaneScrollMaths, RequestsAndWheel)
{
    struct Case {
        int code, pos, max, page, thumb, want;
    };
    // A line is 16 pixels and results are held within 0 and max: 590 + 16 = 606 becomes 599, and
    // 100 - 400 becomes 0. The page is not taken off max here; a real scroll bar stops earlier, at
    // 599 - 400 + 1 = 200.
    const Case cases[] = {
        {SB_LINEDOWN, 0, 599, 400, 0, 16},     {SB_LINEDOWN, 590, 599, 400, 0, 599},
        {SB_LINEUP, 10, 599, 400, 0, 0},       {SB_LINEUP, 0, 599, 400, 0, 0},
        {SB_PAGEDOWN, 0, 599, 400, 0, 400},    // a page is the client height
        {SB_PAGEDOWN, 400, 599, 400, 0, 599},  {SB_PAGEUP, 500, 599, 400, 0, 100},
        {SB_PAGEUP, 100, 599, 400, 0, 0},      {SB_THUMBTRACK, 0, 599, 400, 250, 250},
        {SB_THUMBPOSITION, 0, 599, 400, 77, 77}, {SB_TOP, 300, 599, 400, 0, 0},
        {SB_BOTTOM, 300, 599, 400, 0, 599},    {SB_ENDSCROLL, 300, 599, 400, 0, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaneScrollRequest(c.code, c.pos, c.max, c.page, c.thumb), c.want)
            << "code " << c.code << " at " << c.pos;

    // A notch is 120 units and a positive delta scrolls up. Three notches down from 590 would
    // reach 686 and are held at 599.
    EXPECT_EQ(PaneWheelPosition(-120, 0, 599), 32);   // one notch towards the user: 32 down
    EXPECT_EQ(PaneWheelPosition(120, 100, 599), 68);
    EXPECT_EQ(PaneWheelPosition(120, 10, 599), 0);
    EXPECT_EQ(PaneWheelPosition(-360, 590, 599), 599);
    EXPECT_EQ(PaneWheelPosition(-60, 0, 599), 16);     // half a notch
}

// s is where the split falls and locked is the pixel size the lock keeps. value is the percentage
// that replaces splitter, compared only when rewritten is set.
struct SplitCase {
    const char* what;
    int extent, show, lock, locked, both;
    IValue splitter;
    int s, barStart, barEnd, rewritten;
    double value;
};

TEST(ChildSplitMaths, Layout)
{
    // A visible bar takes its 4 pixels off the extent before the percentage applies: half of 204 -
    // 4 is 100. Under lock 2 a right pane of 100 leaves 200 of 300, or 66.67 percent. A hidden bar
    // takes no room, so 200 splits at 100 and the bar is centred there, from 98 to 102.
    const int m = 4;
    const SplitCase cases[] = {
        {"half", 204, 1, 0, 0, 1, IValue(50), 100, 100, 104, 0, 0},
        {"above 100 lays out as 100", 204, 1, 0, 0, 1, IValue(150), 200, 200, 204, 0, 0},
        {"below 0 lays out as 0", 204, 1, 0, 0, 1, IValue(-5), 0, 0, 4, 0, 0},
        {"a fraction rounds half up", 104, 1, 0, 0, 1, IValue(2.5f), 3, 3, 7, 0, 0},
        {"lock 1 keeps the left size", 304, 1, 1, 60, 1, IValue(50), 60, 60, 64, 1, 20.0},
        {"lock 1 shrunk below it gives all room", 50, 1, 1, 60, 1, IValue(50), 46, 46, 50, 1, 100.0},
        {"lock 2 keeps the right size", 304, 1, 2, 100, 1, IValue(50), 200, 200, 204, 1, 200.0 / 3.0},
        {"a lock with one pane rewrites nothing", 304, 1, 1, 60, 0, IValue(50), 150, 150, 154, 0, 0},
        {"hidden bar: the panes touch", 200, 0, 0, 0, 1, IValue(50), 100, 98, 102, 0, 0},
        {"hidden bar, lock 1: the bar after s", 200, 0, 1, 40, 1, IValue(50), 40, 40, 44, 1, 20.0},
        {"hidden bar, lock 2: the bar before s", 200, 0, 2, 40, 1, IValue(50), 160, 156, 160, 1, 80.0},
        // an extent no larger than the bar leaves no room: nothing is divided by it
        {"no room with a lock", 4, 1, 1, 60, 1, IValue(30), 0, 0, 4, 0, 0},
        {"less than no room", 2, 1, 2, 60, 1, IValue(30), 0, 0, 4, 0, 0},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        ChildSplit r = LayoutChildSplit(c.extent, m, c.show, c.splitter, c.lock, c.locked, c.both);
        EXPECT_EQ(r.s, c.s);
        EXPECT_EQ(r.t, c.show ? m : 0);
        EXPECT_EQ(r.barStart, c.barStart);
        EXPECT_EQ(r.barEnd, c.barEnd);
        EXPECT_EQ(r.rewritten, c.rewritten);
        if (c.rewritten) EXPECT_NEAR(r.value.ToDouble(), c.value, 1e-4);
    }
    // A whole rewritten value is stored as an integer.
    EXPECT_FALSE(LayoutChildSplit(304, m, 1, IValue(50), 1, 60, 1).value.isFloat);
}

TEST(ChildSplitMaths, ValueFromBarAndLockWithoutPane)
{
    // The arguments are the room before and after the bar; the result is the first as a percentage
    // of both. Negative room counts as none: 80 and -5 give 100, where 80 / 75 would pass it.
    EXPECT_EQ(SplitFromBar(0, 0).ToDouble(), 50);   // a bar with no room either side
    EXPECT_FALSE(SplitFromBar(0, 0).isFloat);
    EXPECT_EQ(SplitFromBar(-3, -1).ToDouble(), 50);
    EXPECT_EQ(SplitFromBar(30, 70).ToDouble(), 30);
    EXPECT_FALSE(SplitFromBar(30, 70).isFloat);
    EXPECT_TRUE(SplitFromBar(1, 2).isFloat);
    EXPECT_NEAR(SplitFromBar(1, 2).ToDouble(), 100.0 / 3, 1e-4);
    EXPECT_EQ(SplitFromBar(0, 80).ToDouble(), 0);
    EXPECT_EQ(SplitFromBar(80, -5).ToDouble(), 100);

    // Half of 301 is 150.5; the two locks give 150 and 151, which add up to 301, so no pixel is
    // lost.
    EXPECT_EQ(LockedSizeWithoutPane(1, 301, IValue(50)), 150);
    EXPECT_EQ(LockedSizeWithoutPane(2, 301, IValue(50)), 151);
    EXPECT_EQ(LockedSizeWithoutPane(1, 200, IValue(150)), 300);   // unclamped
}

TEST(SplitterBarMaths, ReleaseClamp)
{
    // lo = client start + margin; hi = client end - margin - thickness
    struct Case {
        // For a client 200 wide with margin 10 and thickness 4, hi is 200 - 10 - 4 = 186. Where lo
        // exceeds hi, the upper limit has to be applied last.
        int pointer, lo, hi, want;
    } cases[] = {
        {50, 10, 186, 50}, {-40, 10, 186, 10}, {400, 10, 186, 186},
        {0, 0, 196, 0},  // margin 0: flush with the near edge
        {500, 0, 196, 196},
        {5, 10, 4, 4},   // a parent too narrow: the far limit wins
    };
    for (auto& c : cases) EXPECT_EQ(SplitterClamp(c.pointer, c.lo, c.hi), c.want) << c.pointer;
}

TEST(SplitterWindowMaths, ClipAndFit)
{
    RECT r = {100, 20, 104, 220};   // the splitter, screen coordinates
    RECT clip;
    POINT at = {2, 50};
    // The splitter's near edge may go down to 30 and its far edge up to 300. Held 2 pixels in, the
    // pointer runs from 32 to 300 - 4 + 2 = 298; a RECT's right side is exclusive, hence 299.
    ASSERT_TRUE(SplitterAxis<0>::Clip(r, 30, 300, at, &clip));
    EXPECT_EQ(clip.left, 32);
    EXPECT_EQ(clip.right, 100 + 2 + 300 - 104 + 1);
    EXPECT_EQ(clip.top, 20);
    EXPECT_EQ(clip.bottom, 220);
    EXPECT_FALSE(SplitterAxis<0>::Clip(r, 300, 300, at, &clip));   // no room: no drag
    EXPECT_FALSE(SplitterAxis<1>::Clip(r, 200, 150, at, &clip));
    RECT h = {0, 100, 300, 104};
    ASSERT_TRUE(SplitterAxis<1>::Clip(h, 30, 250, at, &clip));
    EXPECT_EQ(clip.top, 80);
    EXPECT_EQ(clip.bottom, 100 + 50 + 250 - 104 + 1);

    RECT pane = {0, 0, 90, 200};
    // Fitting moves the edge that faces the splitter to one pixel beside it: 100 - 1 = 99 for the
    // first pane, 104 + 1 = 105 for the second.
    SplitterAxis<0>::FitFirst(pane, r);
    EXPECT_EQ(pane.right, 99);
    RECT other = {120, 0, 300, 200};
    SplitterAxis<0>::FitSecond(other, r);
    EXPECT_EQ(other.left, 105);
    RECT below = {0, 130, 300, 300};
    SplitterAxis<1>::FitSecond(below, h);
    EXPECT_EQ(below.top, 105);
}

TEST(TabNames, RemoveIgnoringCase)
{
    // Names match as whole pieces, so removing "b" leaves "ab" and "bc" alone. One comma goes with
    // the removed piece, and the names that stay keep their case.
    struct Case {
        const char *list, *name, *want;
    } cases[] = {
        {"a,b,c", "b", "a,c"},   {"a,b,c", "a", "b,c"},     {"a,b,c", "c", "a,b"},
        {"a", "a", ""},          {"Alpha,b", "alpha", "b"},  {"a,B", "b", "a"},
        {"ab,b", "b", "ab"},     {"a,bc", "b", "a,bc"},      {"a,b", "x", "a,b"},
        {"", "a", ""},           {"a,,b", "", "a,b"},
    };
    for (auto& c : cases)
        EXPECT_STREQ(static_cast<const char*>(RemoveTabName(c.list, c.name)), c.want)
            << c.list << " - " << c.name;
}

TEST(TabNames, ParseModesAndPieces)
{
    // One leading sign picks the mode and is dropped; a second one belongs to the name, so "--a"
    // removes "-a". Pieces are trimmed but keep their case. "," yields one empty name, while ""
    // and "+" yield none.
    struct Case {
        const char* text;
        int mode;
        std::vector<std::string> names;
    } cases[] = {
        {"a,b", tabnames::Replace, {"a", "b"}},
        {"+c", tabnames::Add, {"c"}},
        {"-b", tabnames::Remove, {"b"}},
        {" A , b\t", tabnames::Replace, {"A", "b"}},
        {"a,,b", tabnames::Replace, {"a", "", "b"}},   // an empty piece is looked up
        {"a,b,", tabnames::Replace, {"a", "b"}},       // a comma at the end adds nothing
        {"", tabnames::Replace, {}},
        {"+", tabnames::Add, {}},
        {",", tabnames::Replace, {""}},
        {"--a", tabnames::Remove, {"-a"}},
    };
    for (auto& c : cases) {
        tabnames::TabList l = tabnames::ParseTabs(c.text);
        EXPECT_EQ(l.mode, c.mode) << c.text;
        EXPECT_EQ(l.names, c.names) << c.text;
    }
}

}  // namespace
