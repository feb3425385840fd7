// The bar control: its geometry, values and angles, the on-change rules,
// dragging with mouse messages on a real window, and the drawing read back
// as pixels and as the window's region.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../fixture.h"
#include "controls/bar/IBarCtrl.h"
#include "mirelith/skin_elem.h"
#include "views/picture/Shades.h"

namespace {

// Builds a geometry for a control of w by h and lays it out. Fit comes last because the
// thicknesses and track ends that the tests read are worked out from the fields set before it. A
// later change to a field needs another Fit.
BarGeometry Geo(int dir, int slider, int w, int h, double width = 10, double a1 = 0, double a2 = 180)
{
    BarGeometry g;
    g.dir = dir;
    g.slider = slider;
    g.width = width;
    g.angle1 = a1;
    g.angle2 = a2;
    g.client = RECT{0, 0, w, h};
    g.Fit();
    return g;
}

TEST(BarGeometry, TracksThicknessAndThumbs)
{
    struct Case {
        const char* what;
        int dir, slider, w, h;
        // In these rows W is half the short side: 5 for a side of 10, 10 for a side of 20. A
        // progress bar's ends sit 1 pixel in, at 1 and 98 of 100. A slider's sit further in, at 3
        // and 96, and its channel is thinner, T 3 instead of 10. Reversing the direction swaps
        // start and end.
        int W, T, sx, sy, ex, ey;
    } cases[] = {
        {"progress, 100 x 10", 4, 0, 100, 10, 5, 10, 1, 5, 98, 5},
        {"slider, 100 x 10", 4, 1, 100, 10, 5, 3, 3, 5, 96, 5},
        {"right to left", 8, 0, 100, 10, 5, 10, 98, 5, 1, 5},
        {"upwards", 1, 0, 10, 100, 5, 10, 5, 98, 5, 1},
        {"downwards slider", 2, 1, 20, 100, 10, 5, 10, 4, 10, 95},
        {"unknown direction lays out left to right", 99, 0, 100, 10, 5, 10, 1, 5, 98, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BarGeometry g = Geo(k.dir, k.slider, k.w, k.h);
        EXPECT_EQ(k.W, g.W);
        EXPECT_EQ(k.T, g.T);
        EXPECT_EQ(k.sx, g.start.x);
        EXPECT_EQ(k.sy, g.start.y);
        EXPECT_EQ(k.ex, g.end.x);
        EXPECT_EQ(k.ey, g.end.y);
    }
    // The thumb: W/2 along a horizontal track, W across, centred on the value.
    BarGeometry g = Geo(4, 1, 100, 10);
    g.Place(50);
    // Halfway between the slider's track ends: (3 + 96) / 2 = 49.5.
    EXPECT_DOUBLE_EQ(49.5, g.thumbPos);
    // The limits start beyond any real coordinate, so the first corner replaces all four. The
    // tolerance of 1 below allows for corners rounded to whole pixels.
    int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
    for (const POINT& p : g.thumb) {
        minX = std::min<int>(minX, p.x), maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y), maxY = std::max<int>(maxY, p.y);
    }
    EXPECT_NEAR(2.5, maxX - minX, 1);
    EXPECT_NEAR(5, maxY - minY, 1);
    // An arc's thumb sits on the ellipse at its angle: 90 degrees is right.
    BarGeometry arc = Geo(16, 1, 101, 101, 10, 0, 180);
    // Half of the sweep from 0 to 180 is 90 degrees. The side of 101 is odd, so the centre falls
    // on pixel 50.
    arc.Place(50);
    EXPECT_DOUBLE_EQ(90, arc.thumbAngle);
    for (const POINT& p : arc.thumb)
        EXPECT_GT(p.x, 85) << "the thumb sits at the right edge, inside it";
}

TEST(BarGeometry, PointerToValue)
{
    // dir 16 from 270 to 90 through 0: the gap splits between its two ends.
    BarGeometry g = Geo(16, 1, 101, 101, 10, 270, 90);
    // Turns an angle into a pointer position on a circle of radius 40 around (50, 50). Angle 0 is
    // at the top and angles grow clockwise, hence sine for x and minus cosine for y. Rounding to
    // whole pixels is why the checks inside the sweep use a tolerance.
    auto at = [&](double degrees) {
        double r = degrees * 3.14159265358979 / 180;
        return g.ValueAt((int)std::lround(50 + 40 * std::sin(r)), (int)std::lround(50 - 40 * std::cos(r)), 0);
    };
    // The sweep covers 180 degrees, so the gap runs from 90 to 270. 200 is 70 degrees from the
    // start at 270 but 110 from the end at 90, so it snaps to 0; 160 is the mirror case. Inside
    // the sweep, 315 is 45 degrees past the start, and 45 / 180 = 0.25.
    EXPECT_DOUBLE_EQ(0, at(200)) << "in the gap, nearer the start";
    EXPECT_DOUBLE_EQ(1, at(160)) << "in the gap, nearer the end";
    EXPECT_NEAR(0.5, at(0), 0.02);
    EXPECT_NEAR(0.25, at(315), 0.03);
    // Counter-clockwise from 90 to 270 through 0.
    BarGeometry ccw = Geo(32, 1, 101, 101, 10, 90, 270);
    EXPECT_NEAR(0.5, ccw.ValueAt(50, 10, 0), 0.02);
    // Straight tracks, with the drag offset; a track of no length gives 0.
    BarGeometry h = Geo(4, 1, 100, 10);
    // The track runs from 3 to 96, so x 50 gives 47 / 93, about 0.505. Positions beyond an end are
    // clamped: 400 gives 1, and 60 less a drag offset of 60 falls before the start and gives 0.
    EXPECT_NEAR(0.5, h.ValueAt(50, 5, 0), 0.02);
    EXPECT_DOUBLE_EQ(1, h.ValueAt(400, 5, 0));
    EXPECT_DOUBLE_EQ(0, h.ValueAt(60, 5, 60));
    BarGeometry none = Geo(4, 1, 6, 6);
    // Forces a span of zero, the case where dividing by the track length has no meaning.
    none.end = none.start;
    EXPECT_DOUBLE_EQ(0, none.ValueAt(3, 3, 0));
}

// A bar on a real window, its handler recording commands.
struct Bar {
    ParentWindow parent;
    RecEvents events;
    // Owned by this struct. The destructor deletes it in its body, before the members parent and
    // events are destroyed, so the bar goes while both still exist.
    CIBarCtrl* bar;
    // The parent is 20 pixels larger each way and the bar sits at (10, 10), which leaves a 10
    // pixel margin of bare parent on every side. The handler is attached after construction, so
    // events holds only what happens from then on.
    explicit Bar(int w = 100, int h = 10, int slider = 0, int dir = 4, int width = 10)
        : parent(w + 20, h + 20)
    {
        IBarElem e("bar");
        e.pos.x = 10;
        e.pos.y = 10;
        e.size.cx = w;
        e.size.cy = h;
        e.isSlider = (uint8_t)slider;
        e.dir.value = dir;
        e.width = IValue(width);
        e.onChange = "volume";
        bar = new CIBarCtrl(0, parent.Wnd(), &e);
        bar->SetClientEventHandler(&events);
        bar->ShowWindow(SW_SHOW);
        PumpMessages();
    }
    ~Bar() { delete bar; }
    // Counts the on-change runs since the handler was attached. The count is never reset, so a
    // test has to expect running totals.
    int Commands() const
    {
        int n = 0;
        for (const std::string& c : events.calls)
            n += c == "RunCtrlCommand volume";
        return n;
    }
    float Value()
    {
        float v;
        bar->GetValue(v);
        return v;
    }
    // Sends the message synchronously, so its effect can be checked on the next line. The left
    // button flag is set for presses and moves and cleared for the release, as Windows itself
    // reports it. Coordinates are relative to the bar.
    void Mouse(UINT msg, int x, int y) { bar->SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y)); }
};

TEST(BarControl, ValuesAnglesAndTheOnChangeRules)
{
    Bar b;
    // Values are clamped to 0 to 100, and isFloat tells whether the stored value has a fraction.
    // The whole 42 comes after 42.5 to show that the flag is cleared again.
    struct {
        float in, out;
        int isFloat;
    } values[] = {{150, 100, 0}, {-3, 0, 0}, {42.5f, 42.5f, 1}, {42, 42, 0}};
    for (auto& v : values) {
        b.bar->SetValue(v.in);
        EXPECT_EQ(v.out, b.Value());
        EXPECT_EQ(v.isFloat, static_cast<IBarElem*>(b.bar->GetWindowElem())->value.isFloat);
    }
    // Angles wrap into 0 up to but not including 360: -90 becomes 270, and 360 becomes 0.
    b.bar->SetAngle1(-90);
    b.bar->SetAngle2(360);
    float a1, a2;
    b.bar->GetAngle1(a1);
    b.bar->GetAngle2(a2);
    EXPECT_EQ(270, a1);
    EXPECT_EQ(0, a2);
    unsigned long colour;
    int isDefault;
    b.bar->SetBarCol(0x123456, 1);
    b.bar->GetBarCol(colour, isDefault);
    EXPECT_EQ(0xFFFFFFu, colour) << "a default bar colour is white";

    IBarElem e("bar");
    e.size.cx = 100;
    e.size.cy = 10;
    e.onChange = "volume";
    e.value = IValue(30);
    // The total of 0 also covers the SetValue calls above: setting a value directly runs no
    // command either.
    b.bar->Update(&e, 1);
    EXPECT_EQ(0, b.Commands()) << "a forced update never runs on-change";
    e.value = IValue(40);
    b.bar->Update(&e, 0);
    EXPECT_EQ(1, b.Commands());
    e.value = IValue(40.0000001f);
    b.bar->Update(&e, 0);
    EXPECT_EQ(1, b.Commands()) << "less than 1e-6 apart: unchanged";
}

TEST(BarControl, SlidersFollowThePointerAndRunOnChangeOnRelease)
{
    Bar b(100, 10, 1);
    b.bar->SetValue(0);
    // A press on the channel away from the thumb jumps there.
    b.Mouse(WM_LBUTTONDOWN, 50, 5);
    EXPECT_TRUE(b.bar->IsDragging());
    EXPECT_NEAR(50, b.Value(), 2);
    b.Mouse(WM_MOUSEMOVE, 75, 5);
    // The press jumped the thumb to the pointer, so no offset remains: (75 - 3) / 93 is about 77
    // percent.
    EXPECT_NEAR(77, b.Value(), 2);
    EXPECT_EQ(0, b.Commands()) << "nothing runs during the drag";
    b.Mouse(WM_LBUTTONUP, 75, 5);
    EXPECT_EQ(1, b.Commands());
    EXPECT_FALSE(b.bar->IsDragging());
    // A click on the thumb without moving runs on-change once, value kept.
    POINT c = b.bar->Geometry().thumb[0];
    // thumbPos is cut to a whole pixel, and one pixel of the 93 pixel track is worth about 1.08,
    // hence the tolerance of 1.5 on the kept value.
    int x = (int)b.bar->Geometry().thumbPos;
    float before = b.Value();
    b.Mouse(WM_LBUTTONDOWN, x, c.y > 5 ? 5 : c.y + 1);
    b.Mouse(WM_LBUTTONUP, x, 5);
    EXPECT_EQ(2, b.Commands());
    EXPECT_NEAR(before, b.Value(), 1.5);
    // Disabling during a drag ends it and runs on-change.
    b.Mouse(WM_LBUTTONDOWN, 20, 5);
    b.bar->SetDisabledFlag(1);
    EXPECT_FALSE(b.bar->IsDragging());
    EXPECT_EQ(3, b.Commands());
    b.Mouse(WM_LBUTTONDOWN, 80, 5);
    EXPECT_FALSE(b.bar->IsDragging()) << "a disabled slider ignores presses";
    // A progress bar ignores the mouse.
    Bar p(100, 10, 0);
    p.Mouse(WM_LBUTTONDOWN, 50, 5);
    EXPECT_FALSE(p.bar->IsDragging());
}

// The client-area pixels of the control as painted.
COLORREF PixelAt(CIBarCtrl* bar, int x, int y)
{
    // Forces a synchronous repaint so that the pixel read shows the current state. Some tests call
    // this only for the painting and ignore the colour.
    bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    HDC dc = ::GetDC(bar->GetSafeHwnd());
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(bar->GetSafeHwnd(), dc);
    return c;
}

TEST(BarDrawing, KeyColoursShadesAndTheWindowShape)
{
    EXPECT_EQ(0x00FF00u, CIBarCtrl::KeyColour(RGB(200, 100, 0)));
    EXPECT_EQ(0xFF00FFu, CIBarCtrl::KeyColour(RGB(0, 255, 0)));
    EXPECT_EQ(0xFF00FFu, CIBarCtrl::KeyColour(RGB(10, 10, 10)));

    Bar b(100, 20, 0, 4, 10);
    b.bar->SetBgCol(RGB(100, 120, 140), 0);
    b.bar->SetBarCol(RGB(200, 40, 40), 0);
    b.bar->SetValue(0);
    // The groove: row y of the channel has the shade the rule gives.
    const BarGeometry& g = b.bar->Geometry();
    // The first and last rows of the shaded channel. The test reads the row just below the first.
    int top = g.centre.y - g.T / 2 + 1, bottom = g.centre.y + g.T / 2 - 1;
    int y = top + 1;
    // For the groove t runs from -0.5 at the top row to 0.5 at the bottom row, and f is the shade
    // factor for that row.
    double t = (2.0 * y - top - bottom) / (2.0 * (bottom - top));
    double f = t * 0.612372435696 + std::sqrt(1 - t * t) / 2;
    EXPECT_EQ(HighlightOrShadow(RGB(100, 120, 140), (float)f), PixelAt(b.bar, 50, y));
    // The window shows only the channel and its rim.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, so an empty one is created first.
    // ERROR would mean that the window has no region set.
    ASSERT_NE(ERROR, ::GetWindowRgn(b.bar->GetSafeHwnd(), rgn));
    EXPECT_TRUE(::PtInRegion(rgn, 50, g.centre.y));
    EXPECT_FALSE(::PtInRegion(rgn, 50, 0)) << "above the channel the parent shows";
    ::DeleteObject(rgn);
    // At 0 the fill shows nothing on the track; at 100 the whole track.
    EXPECT_EQ(HighlightOrShadow(RGB(100, 120, 140), (float)f), PixelAt(b.bar, 60, y));
    b.bar->SetValue(100);
    // The fill uses the opposite sign and twice the range of the groove: u runs from 1 at the top
    // row to -1 at the bottom. The same row therefore gets a different shade factor, not just a
    // different base colour.
    double u = -(2.0 * y - top - bottom) / (bottom - top);
    double fill = u * 0.612372435696 + std::sqrt(1 - u * u) / 2;
    EXPECT_EQ(HighlightOrShadow(RGB(200, 40, 40), (float)fill), PixelAt(b.bar, 60, y));
    EXPECT_EQ(HighlightOrShadow(RGB(200, 40, 40), (float)fill), PixelAt(b.bar, g.end.x - 10, y));
}

TEST(BarDrawing, TinyAndDegenerateBarsDrawNothingWrong)
{
    struct Case {
        int w, h, slider, dir;
    } cases[] = {{1, 1, 0, 4}, {2, 2, 1, 4}, {1, 30, 1, 1}, {2, 2, 0, 16}, {3, 3, 1, 32}, {40, 40, 1, 16}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " dir " << k.dir);
        Bar b(k.w, k.h, k.slider, k.dir, 0);
        b.bar->SetValue(50);
        PixelAt(b.bar, 0, 0);
        b.Mouse(WM_LBUTTONDOWN, 0, 0);
        b.Mouse(WM_LBUTTONUP, 1, 1);
        float v = b.Value();
        // Both comparisons are false for a NaN, so a division by a zero length or sweep fails here
        // as well as a value out of range.
        EXPECT_TRUE(v >= 0 && v <= 100);
    }
    // An arc whose ends meet draws no ring and leaves an empty window shape.
    Bar arc(60, 60, 0, 16, 8);
    arc.bar->SetAngle1(90);
    arc.bar->SetAngle2(90);
    // Repaints with the new angles before the region is read.
    PixelAt(arc.bar, 30, 30);
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ::GetWindowRgn(arc.bar->GetSafeHwnd(), rgn);
    RECT box;
    EXPECT_EQ(NULLREGION, ::GetRgnBox(rgn, &box));
    ::DeleteObject(rgn);
}

} // namespace

namespace {
TEST(BarDrawing, OutsideTheChannelTheParentShows)
{
    Bar b(200, 20, 1, 4, 14);
    // At 80 the thumb is well to the right of x 100, so the column read below crosses only the
    // channel.
    b.bar->SetValue(80);
    PixelAt(b.bar, 100, 10);
    b.parent.Wnd()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    HDC dc = ::GetDC(b.parent.Hwnd());
    // Positions are in the parent's coordinates, so the bar's offset of 10 is added. Row 10 lies
    // in the channel and row 1 above it; (3, 3) is in the bare margin and gives the reference
    // colour.
    COLORREF inside = ::GetPixel(dc, 10 + 100, 10 + 10), outside = ::GetPixel(dc, 10 + 100, 10 + 1),
             parent = ::GetPixel(dc, 3, 3);
    ::ReleaseDC(b.parent.Hwnd(), dc);
    EXPECT_EQ(parent, outside) << std::hex << inside << " " << outside << " " << parent;
}
} // namespace

namespace {
// Shows a progress bar, a slider and two arcs for a look: BAR_SHOW_MS=8000.
TEST(BarDrawing, Show)
{
    char ms[16] = "";
    // The call returns 0 when the variable is not set, so ordinary runs skip this test.
    if (!GetEnvironmentVariableA("BAR_SHOW_MS", ms, sizeof ms))
        GTEST_SKIP() << "set BAR_SHOW_MS to look at the bars";
    Bar progress(200, 16, 0, 4, 12), slider(200, 20, 1, 4, 14), arc(120, 120, 0, 16, 14), knob(120, 120, 1, 32, 16);
    progress.bar->SetValue(65);
    slider.bar->SetValue(30);
    // Clockwise from 225 to 135 is a sweep of 270 degrees with the gap at the bottom; 70 percent
    // ends at 225 + 189 - 360 = 54. The knob covers the same sweep the other way, and 40 percent
    // of it ends at 135 - 108 = 27.
    arc.bar->SetAngle1(225);
    arc.bar->SetAngle2(135);
    arc.bar->SetValue(70);
    knob.bar->SetAngle1(135);
    knob.bar->SetAngle2(225);
    knob.bar->SetValue(40);
    for (Bar* b : {&progress, &slider, &arc, &knob}) {
        b->bar->SetBarCol(RGB(220, 150, 40), 0);
        b->bar->SetBgCol(RGB(180, 190, 200), 0);
    }
    ::SetWindowPos(progress.parent.Hwnd(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(slider.parent.Hwnd(), nullptr, 10, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(arc.parent.Hwnd(), nullptr, 250, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetWindowPos(knob.parent.Hwnd(), nullptr, 400, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    DWORD until = GetTickCount() + (DWORD)atoi(ms);
    // Messages are pumped throughout so that the windows keep painting and the slider and knob can
    // be dragged.
    while (GetTickCount() < until) {
        PumpMessages();
        Sleep(20);
    }
}
} // namespace
