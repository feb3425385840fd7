// Labels: the text renderer's layout box, turning and bevel lines (tables
// and pixels on memory device contexts), the label's alignment bits, font,
// text buffers, flashing, vertical text, picture fitting and a rotated text
// read back as pixels, the pop-up tip after hovering over a real window, and
// the skin label control's text rules, align mapping and pictures by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/label/ILabelCtrl.h"
#include "controls/label/LabelTextRenderer.h"
#include "controls/label/NewLabel.h"
#include "fixture.h"
#include "canvas.h"
#include "mirelith/pixels.h"
#include "background.h"
#include "views/picture/Shades.h"
#include "views/link/Link.h"

namespace {

// The window's client area as pixels (PrintWindow-free: WM_PRINTCLIENT is
// not painted by the label, so the screen is read after a paint).
COLORREF ScreenPixel(HWND h, int x, int y)
{
    // RDW_UPDATENOW has the paint done before the call returns, and pumping then lets messages it
    // left in the queue run too. The pixel is read from the window's own device context, where
    // GetPixel answers CLR_INVALID for a point outside the visible region, so the label must be on
    // screen and uncovered for the colour to mean anything.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    PumpMessages();
    HDC dc = GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}

// A label that tests can drive from outside: the using lines make the window text calls public
// here, and Tick stands in for a timer.
class TestLabel : public CNewLabel {
public:
    using CNewLabel::GetWindowText;
    using CNewLabel::SetWindowText;
    void Make(CWnd* parent, RECT r, const char* text = "")
    {
        Create(text, WS_CHILD | WS_VISIBLE, r, parent, 0xFFFF);
    }
    // SendMessage runs the timer handler before it returns, so a test steps through flash phases
    // without waiting for real time. The flashing test sends id 1 for the text and id 2 for the
    // background.
    void Tick(UINT_PTR id) { ::SendMessageA(GetSafeHwnd(), WM_TIMER, id, 0); }
};

} // namespace

// ---- the renderer's geometry ----

TEST(LabelGeometry, LayoutBoxSwapsAndWidens)
{
    // In each row width and height still add up to 80. The quarter turns 90 and 270 swap the
    // sides, 45 and 135 move half of the 40 pixels of difference from width to height (60 - 20 =
    // 40, 20 + 20 = 40), and 30 moves a quarter of it (60 - 10 = 50, 20 + 10 = 30).
    struct Case {
        unsigned angle;
        int w, h;
    } cases[] = {
        {0, 60, 20}, {90, 20, 60}, {180, 60, 20}, {270, 20, 60}, {45, 40, 40}, {135, 40, 40}, {30, 50, 30},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        RECT box = labelgeo::LayoutBox(k.angle, RECT{0, 0, 60, 20});
        EXPECT_EQ(k.w, box.right - box.left);
        EXPECT_EQ(k.h, box.bottom - box.top);
    }
}

TEST(LabelGeometry, ResultRectanglesAndTurnedPixels)
{
    // Here 45 degrees keeps 30 x 10, unlike in the layout box: of these angles just 90 and 270
    // swap the sides. The checks read right and bottom as width and height, which relies on the
    // rectangle starting at (0, 0).
    struct Case {
        unsigned angle;
        int rw, rh;
    } cases[] = {{0, 30, 10}, {90, 10, 30}, {180, 30, 10}, {270, 10, 30}, {45, 30, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        RECT r = labelgeo::ResultRect(k.angle, 30, 10);
        EXPECT_EQ(k.rw, r.right);
        EXPECT_EQ(k.rh, r.bottom);
    }
    // 90 turns clockwise: the top-left goes to the top-right; 270 undoes it.
    POINT p = labelgeo::TurnPixel(90, 0, 0, 30, 10);
    EXPECT_EQ(9, p.x);
    EXPECT_EQ(0, p.y);
    // Each of the 300 pixels makes the round trip, so a turn that lost or doubled a pixel would
    // show. The assertions are fatal, so the first bad pixel ends the test instead of reporting
    // hundreds.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) {
            POINT t = labelgeo::TurnPixel(90, x, y, 30, 10);
            // The turned picture is 10 wide and 30 high, so the sizes go in swapped for the way
            // back: (0, 0) goes to (9, 0) and from there to (0, 0) again.
            POINT back = labelgeo::TurnPixel(270, t.x, t.y, 10, 30);
            ASSERT_EQ(x, back.x);
            ASSERT_EQ(y, back.y);
            POINT half = labelgeo::TurnPixel(180, labelgeo::TurnPixel(180, x, y, 30, 10).x,
                                             labelgeo::TurnPixel(180, x, y, 30, 10).y, 30, 10);
            ASSERT_EQ(x, half.x);
            ASSERT_EQ(y, half.y);
        }
}

// Each line keeps 6 pixels from the client's edge and 6 from the text. With the text at the left
// it covers x 0 to 20, so the line runs from 20 + 6 = 26 to 100 - 6 = 94 at half the text height,
// y = 5. Centred text covers 40 to 60, which leaves 6 to 34 and 66 to 94. For the turned angles
// the same sums run down the height: text at the top ends at 10, so the line goes from 16 to 34 at
// x = 20 / 2 = 10.
TEST(LabelGeometry, BevelLinesLeaveSixPixels)
{
    using L = labelgeo::Line;
    struct Case {
        const char* what;
        unsigned angle;
        int hIndex, vIndex;
        std::vector<L> lines;
    } cases[] = {
        // W 100, H 40, text 20 x 10.
        {"left", 0, 0, 0, {{26, 5, 94, 5, 1}}},
        {"centre: both sides", 0, 1, 1, {{6, 20, 34, 20, 1}, {66, 20, 94, 20, 1}}},
        {"right, bottom", 0, 2, 2, {{6, 35, 74, 35, 1}}},
        {"turned: vertical, top", 90, 0, 0, {{10, 16, 10, 34, 0}}},
        {"turned: vertical, centre", 270, 1, 1, {{50, 6, 50, 9, 0}, {50, 31, 50, 34, 0}}},
        {"turned: vertical, bottom, right", 45, 2, 2, {{90, 6, 90, 24, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<L> got = labelgeo::Bevels(k.angle, k.hIndex, k.vIndex, 100, 40, 20, 10);
        // The count has to match before the loop, because the loop indexes the expected lines by
        // the size of the result.
        ASSERT_EQ(k.lines.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(k.lines[i].x1, got[i].x1);
            EXPECT_EQ(k.lines[i].y1, got[i].y1);
            EXPECT_EQ(k.lines[i].x2, got[i].x2);
            EXPECT_EQ(k.lines[i].y2, got[i].y2);
            EXPECT_EQ(k.lines[i].horizontal, got[i].horizontal);
        }
    }
    // Horizontal index 1 centres, (100 - 20) / 2 = 40, and vertical index 2 puts the text at the
    // bottom, 40 - 10 = 30. The indexes mean the same here as in the bevel table.
    POINT at = labelgeo::Place(1, 2, 100, 40, 20, 10);
    EXPECT_EQ(40, at.x);
    EXPECT_EQ(30, at.y);
}

TEST(LabelGeometry, LinesOfAText)
{
    // A line feed ends a line and does not open another one, so "a\n" is one line and "\n\n" is
    // two empty ones. An empty text has no lines at all, which differs from one empty line.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}}, {"a", {"a"}}, {"a\n", {"a"}}, {"a\nb", {"a", "b"}}, {"\n\n", {"", ""}}, {"a\n\nb\n", {"a", "", "b"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(k.lines, labelgeo::SplitLines(k.text));
    }
}

// ---- the renderer on memory device contexts ----

TEST(LabelTextRenderer, TurnsTheTextAndCropsAtTheClient)
{
    const COLORREF back = RGB(200, 200, 200);
    Canvas canvas(60, 60, back);
    CLabelTextRenderer flat(canvas.dc, "Lantern\nhall", 0, 0);
    flat.m_background = back;
    flat.m_textColour = RGB(0, 0, 0);
    RECT client = {0, 0, 60, 60};
    ASSERT_EQ(1, flat.Build(0, &client));
    // This renderer is measured but not drawn. It shares the canvas with the turned one below, and
    // ink from it would spoil the bounding box taken there.
    const int w = flat.ResultRect().right, h = flat.ResultRect().bottom;
    EXPECT_GT(w, h / 2) << "two short lines";

    CLabelTextRenderer turned(canvas.dc, "Lantern\nhall", 0, 0);
    turned.m_background = back;
    turned.m_textColour = RGB(0, 0, 0);
    ASSERT_EQ(1, turned.Build(90, &client));
    EXPECT_EQ(h, turned.ResultRect().right) << "turned: h wide";
    EXPECT_EQ(w, turned.ResultRect().bottom) << "and w high";
    EXPECT_NE(0, turned.Draw(client));
    RECT ink = canvas.Ink(back);
    EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << "the ink stands upright";
    // Index 0 in both directions puts the text at the top left, so the ink must end within the
    // turned width, which is the flat text's height.
    EXPECT_LE(ink.right, h);

    // Larger than the client: cropped at the right and bottom whatever the alignment.
    Canvas small(60, 60, back);
    CLabelTextRenderer wide(small.dc, "A much longer line of text", 2, 2);
    wide.m_background = back;
    wide.m_textColour = RGB(0, 0, 0);
    RECT big = {0, 0, 400, 60};
    // The text is built for a client 400 wide but drawn into one 20 wide. Right and bottom
    // alignment would push its start left of the edge if the placing did not take the narrower
    // client into account.
    ASSERT_EQ(1, wide.Build(0, &big));
    ASSERT_GT(wide.ResultRect().right, 20);
    EXPECT_NE(0, wide.Draw(0, 0, 20, 60));
    RECT cropped = small.Ink(back);
    EXPECT_LE(cropped.right, 20);
    EXPECT_GE(cropped.left, 0);
    EXPECT_EQ(wide.ResultRect().right > 20, true) << "the result rectangle is put back after drawing";

    // A text of line feeds only is empty lines of a blank: no width.
    CLabelTextRenderer blank(canvas.dc, "\n\n", 0, 0);
    ASSERT_EQ(1, blank.Build(0, &client));
    EXPECT_EQ(0, blank.ResultRect().right);
    EXPECT_GT(blank.ResultRect().bottom, 0);
    // Nothing built: nothing drawn.
    CLabelTextRenderer none(canvas.dc, "x", 0, 0);
    // Draw reports 0 until a Build has succeeded, so the order is construct, set the colours,
    // Build, then Draw.
    EXPECT_EQ(0, none.Draw(client));
}

TEST(LabelTextRenderer, DisabledTextAndEtchedBevels)
{
    // No text colour is set: a disabled text takes both of its colours from the background. The
    // middling grey-blue leaves room for a lighter and a darker shade that can be told apart from
    // it.
    const COLORREF back = RGB(120, 140, 160);
    Canvas canvas(120, 40, back);
    CLabelTextRenderer r(canvas.dc, "Gg\nHh", 1, 1);
    r.m_background = back;
    r.m_disabled = 1;
    r.m_bevel = 1;
    RECT client = {0, 0, 120, 40};
    ASSERT_EQ(1, r.Build(0, &client));
    r.Draw(client);
    int light = 0, dark = 0;
    // The expected shades come from the shared shade helpers with factors 1.5 and 0.75, and the
    // pixels must match them exactly. The counts below ask for just a few pixels, so they do not
    // depend on the shapes of a certain font.
    const COLORREF l = LighterShade(back, 1.5f), d = DarkerShade(back, 0.75f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            light += canvas.At(x, y) == l;
            dark += canvas.At(x, y) == d;
        }
    EXPECT_GT(light, 5) << "the light copy one pixel down and right";
    EXPECT_GT(dark, 5) << "the dark text on top";
    // The etched line on both sides of the centred text, 6 pixels from the edges.
    const int w = r.ResultRect().right;
    // Row 20 is half of the 40 pixel height, where vertical index 1 puts the line. Column 3 lies
    // in the 6 pixel margin and column 8 on the line; the right side mirrors them. The left line
    // stops 6 pixels before the text, so 3 pixels before it must still be background.
    const int y = 20;
    EXPECT_EQ(back, canvas.At(3, y));
    EXPECT_NE(back, canvas.At(8, y));
    EXPECT_NE(back, canvas.At(120 - 8, y));
    EXPECT_EQ(back, canvas.At(120 - 3, y));
    EXPECT_EQ(back, canvas.At(60 - w / 2 - 3, y)) << "the gap before the text";
}

// ---- the label ----

TEST(NewLabel, AlignmentBits)
{
    // From the constructor's 9 (left, top); vertical bits are added, never taken.
    struct Case {
        // Bits 1, 2 and 4 are left, centre and right; 8, 16 and 32 are top, centre and bottom. The
        // strongest horizontal bit replaces the old one, while the strongest vertical bit is ORed
        // onto what is there. So 18 = 2 + 16 gives 2 + 8 + 16 = 26, and 48 = 16 + 32 keeps just
        // the 32, giving 9 + 32 = 41.
        unsigned set, stored, horz, vert;
        int hIndex, vIndex;
    } cases[] = {
        {16, 25, 1, 8, 0, 1},   // top and centre both set: the getters say top, painting centres
        {7, 9, 1, 8, 0, 0},     // left wins over centre and right
        {6, 10, 2, 8, 1, 0},    // centre over right
        {4, 12, 4, 8, 2, 0},
        {48, 41, 1, 8, 0, 2},   // bottom over centre
        {18, 26, 2, 8, 1, 1},
        {0, 9, 1, 8, 0, 0},     // no bits: unchanged
    };
    ParentWindow top(100, 40);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.set);
        // Vertical bits pile up, so every case needs a fresh label: on a shared one the 16 of the
        // first row would still be set in the second.
        TestLabel label;
        label.Make(top.Wnd(), RECT{0, 0, 60, 20});
        ASSERT_EQ(9u, label.GetAlignment());
        label.SetAlignment(k.set);
        EXPECT_EQ(k.stored, label.GetAlignment());
        EXPECT_EQ(k.horz, label.GetHorzAlignment());
        EXPECT_EQ(k.vert, label.GetVertAlignment());
        EXPECT_EQ(k.hIndex, label.GetHorzAlignmentIndex());
        // What painting uses: bottom before centre before top.
        const unsigned a = label.GetAlignment();
        EXPECT_EQ(k.vIndex, a & LABEL_BOTTOM ? 2 : a & LABEL_VCENTER ? 1 : 0);
    }
    // The system style follows the horizontal choice.
    TestLabel label;
    label.Make(top.Wnd(), RECT{0, 0, 60, 20});
    label.SetAlignment(LABEL_RIGHT);
    // The type part of a static control's style is a number, not a set of flags, so the old value
    // has to be replaced. Adding centre (1) to right (2) would give 3, which is SS_ICON.
    EXPECT_EQ((LONG)SS_RIGHT, GetWindowLongA(label.GetSafeHwnd(), GWL_STYLE) & SS_TYPEMASK);
    label.SetAlignment(LABEL_CENTER);
    EXPECT_EQ((LONG)SS_CENTER, GetWindowLongA(label.GetSafeHwnd(), GWL_STYLE) & SS_TYPEMASK);
}

TEST(NewLabel, FontsTextsAndBuffers)
{
    ParentWindow top(100, 40);
    TestLabel label;
    label.Make(top.Wnd(), RECT{0, 0, 60, 20});
    label.SetFontSize(12);
    EXPECT_LT(label.GetFontSize(), 0) << "a negative pixel height, not 12";
    label.SetFontBold(1);
    EXPECT_TRUE(label.GetFontBold());
    label.SetFontBold(0);
    EXPECT_FALSE(label.GetFontBold());
    // A face name longer than the font's field is cut, never written past it.
    const std::string longName(40, 'F');
    // The face name field of a LOGFONT holds 32 characters including the terminator, so 31 of
    // these 40 remain.
    label.SetFontName(longName.c_str());
    EXPECT_EQ(std::string(31, 'F'), std::string(label.GetFontName()));
    label.SetFontName("Arial");
    EXPECT_STREQ("Arial", label.GetFontName());

    // Colours are values read from the system, not colour indices.
    TestLabel fresh;
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), fresh.GetBkColor());
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), fresh.GetTextColor());
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), fresh.GetHighLightColor());

    // The window text the label reports, through small buffers.
    label.SetText("Lantern");
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(0, label.GetWindowText(buffer, 0));
    EXPECT_EQ('x', buffer[0]) << "a zero-size buffer gets nothing";
    // The label's own call counts the terminator in its result: size 3 gives two characters and a
    // null, and returns 3. The Win32 call further down goes by the system's rule and returns 7 for
    // the same text, so the two results are not interchangeable.
    EXPECT_EQ(3, label.GetWindowText(buffer, 3));
    EXPECT_STREQ("La", buffer);
    EXPECT_EQ(8, label.GetWindowText(buffer, 8));
    EXPECT_STREQ("Lantern", buffer);
    char big[32];
    EXPECT_EQ(7, GetWindowTextA(label.GetSafeHwnd(), big, sizeof big));
    EXPECT_STREQ("Lantern", big);
    EXPECT_EQ(7, GetWindowTextLengthA(label.GetSafeHwnd()));
    // A text set from outside becomes the label's text.
    SetWindowTextA(label.GetSafeHwnd(), "Hall");
    EXPECT_STREQ("Hall", label.GetText());

    // Vertical text: one character a line while on; the label text stays.
    label.SetText("abc");
    label.SetVerticalText(1);
    CString shown;
    label.GetWindowText(shown);
    // The line feeds stand between the characters, with none after the last, and exist just in the
    // shown text. That is why switching the mode off can bring "abc" back unchanged.
    EXPECT_STREQ("a\nb\nc", shown);
    EXPECT_STREQ("abc", label.GetText());
    label.SetVerticalText(0);
    label.GetWindowText(shown);
    EXPECT_STREQ("abc", shown);
}

TEST(NewLabel, FlashingTextAndBackground)
{
    ParentWindow top(100, 40);
    TestLabel label;
    label.Make(top.Wnd(), RECT{0, 0, 60, 20}, "");
    label.SetText("Glow");
    label.FlashText(1, 500);
    // The first tick hides the text and each further one toggles it. Three steps, an odd number,
    // leave the text hidden, which the stop below needs. No messages are pumped inside the loop,
    // so the real 500 ms timer cannot slip in an extra step.
    struct Step {
        const char* shown;
    } steps[] = {{""}, {"Glow"}, {""}};
    for (const Step& s : steps) {
        label.Tick(1);
        EXPECT_EQ(std::string(s.shown), label.DisplayedText());
        EXPECT_STREQ("Glow", label.GetText()) << "the label text stays";
    }
    label.FlashText(0, 0);
    EXPECT_EQ("Glow", label.DisplayedText()) << "stopping in the hidden phase shows the text again";

    // The default background flashes to its value shifted right by one bit.
    label.SetText("");
    // The text is emptied first so that the middle of the label shows pure background. The shift
    // works on the whole COLORREF, not on each channel: 0xF0F0F0 becomes 0x787878, but an odd
    // channel hands its lowest bit to the top of the channel below.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(face, ScreenPixel(label.GetSafeHwnd(), 30, 10));
    label.FlashBackground(1, 500);
    label.Tick(2);
    EXPECT_EQ((COLORREF)(face >> 1), ScreenPixel(label.GetSafeHwnd(), 30, 10));
    label.Tick(2);
    EXPECT_EQ(face, ScreenPixel(label.GetSafeHwnd(), 30, 10));
    // A label with its own background does not visibly flash.
    label.SetBkColor(RGB(10, 200, 30));
    label.Tick(2);
    EXPECT_EQ(RGB(10, 200, 30), ScreenPixel(label.GetSafeHwnd(), 30, 10));
    label.FlashBackground(0, 0);
}

TEST(NewLabel, PicturesFitTheClient)
{
    // The tighter side sets the scale and the other is centred. For 100 x 50 in 60 x 60 the scale
    // is 0.6, so the picture is 60 x 30 and starts at (60 - 30) / 2 = 15. A picture with a zero
    // side has no aspect to keep, and the whole client comes back instead.
    struct Fit {
        int pw, ph, cw, ch;
        RECT r;
    } fits[] = {
        {100, 50, 60, 60, {0, 15, 60, 45}},   // wider: full width, centred vertically
        {50, 100, 60, 60, {15, 0, 45, 60}},
        {10, 10, 40, 20, {10, 0, 30, 20}},
        {0, 10, 40, 20, {0, 0, 40, 20}},
    };
    for (const Fit& f : fits) {
        RECT r = labelgeo::FitKeepingAspect(f.pw, f.ph, f.cw, f.ch);
        EXPECT_EQ(f.r.left, r.left);
        EXPECT_EQ(f.r.top, r.top);
        EXPECT_EQ(f.r.right, r.right);
        EXPECT_EQ(f.r.bottom, r.bottom);
    }
    // A centred 100 x 100 picture on a 60 x 20 label shows its middle part.
    labelgeo::CentredCopy c = labelgeo::CentrePicture(100, 100, 60, 20);
    // A side larger than the client is cut in the source: (100 - 60) / 2 = 20 and (100 - 20) / 2 =
    // 40, drawn from 0. A smaller picture moves in the target instead: (60 - 10) / 2 = 25 and (20
    // - 6) / 2 = 7.
    EXPECT_EQ(20, c.sx);
    EXPECT_EQ(40, c.sy);
    EXPECT_EQ(0, c.dx);
    EXPECT_EQ(0, c.dy);
    EXPECT_EQ(60, c.w);
    EXPECT_EQ(20, c.h);
    labelgeo::CentredCopy small = labelgeo::CentrePicture(10, 6, 60, 20);
    EXPECT_EQ(25, small.dx);
    EXPECT_EQ(7, small.dy);

    // On the screen: a stretched 100 x 50 picture with keep aspect on a 60 x 60
    // label is drawn 60 x 30 at (0, 15), the background around it.
    ParentWindow top(100, 100);
    TestLabel label;
    label.Make(top.Wnd(), RECT{0, 0, 60, 60});
    label.SetBkColor(RGB(0, 0, 255));
    Canvas pic(100, 50, RGB(255, 0, 0));
    SelectObject(pic.dc, GetStockObject(BLACK_BRUSH));   // keep the bitmap ours
    // A bitmap can be selected into one device context at a time, so the label gets a copy and
    // does not have to share the canvas's bitmap.
    HBITMAP copy = (HBITMAP)CopyImage(pic.bitmap, IMAGE_BITMAP, 0, 0, 0);
    label.SetBackImage(copy);
    label.StretchBitmap(1).KeepAspect(1);
    HWND h = label.GetSafeHwnd();
    // The picture covers rows 15 to 44. Rows 5 and 50 lie above and below it, row 20 is inside,
    // and (1, 43) is close to its lower left corner, which shows that it spans the full width.
    EXPECT_EQ(RGB(0, 0, 255), ScreenPixel(h, 30, 5));
    EXPECT_EQ(RGB(255, 0, 0), ScreenPixel(h, 30, 20));
    EXPECT_EQ(RGB(255, 0, 0), ScreenPixel(h, 1, 43));
    EXPECT_EQ(RGB(0, 0, 255), ScreenPixel(h, 30, 50));
}

TEST(NewLabel, TurnedTextGoesThroughTheRenderer)
{
    ParentWindow top(100, 100);
    TestLabel label;
    label.Make(top.Wnd(), RECT{0, 0, 40, 90});
    label.SetBkColor(RGB(255, 255, 255)).SetTextColor(RGB(0, 0, 0));
    label.SetText("Lantern");
    // Flat: the ink is wider than tall.
    HWND h = label.GetSafeHwnd();
    // Repaints the label and returns the box around every pixel that is not pure white, with right
    // and bottom exclusive. The box starts inside out, so with no ink right stays below left and
    // the assertions after each call stop the test.
    auto ink = [&]() {
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        PumpMessages();
        HDC dc = GetDC(h);
        RECT r = {100, 100, -1, -1};
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 40; ++x)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                    r.left = std::min<long>(r.left, x), r.top = std::min<long>(r.top, y);
                    r.right = std::max<long>(r.right, x + 1), r.bottom = std::max<long>(r.bottom, y + 1);
                }
        ReleaseDC(h, dc);
        return r;
    };
    RECT flat = ink();
    ASSERT_GT(flat.right, flat.left);
    EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top);
    // A single line at 90 degrees reads downwards.
    label.SetAngle(90);
    RECT turned = ink();
    ASSERT_GT(turned.right, turned.left);
    EXPECT_GT(turned.bottom - turned.top, turned.right - turned.left);
    EXPECT_GT(turned.bottom - turned.top, 30);
}

// ---- the tip ----

TEST(ControlToolTip, MeasuresLinesAndRefusesUnknownPlaces)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE a, b, one;
    GetTextExtentPoint32A(dc, "a", 1, &a);
    GetTextExtentPoint32A(dc, "bbbb", 4, &b);
    GetTextExtentPoint32A(dc, "x", 1, &one);
    // The height is the number of lines times the height of one line, and the width is that of the
    // widest line. An empty line has no extent of its own to measure, so it has to be given the
    // height of a normal one.
    SIZE s = CControlToolTip::MeasureText(dc, "a\n\nbbbb");
    EXPECT_EQ(3 * one.cy, s.cy) << "the empty line counts";
    EXPECT_EQ(std::max(a.cx, b.cx), s.cx);
    // A long text of many lines is measured whole, not cut at a buffer.
    std::string many;
    // 400 short lines and a last one without a line feed make 401 lines and 5000 characters. The
    // widest line comes last, so a measurement that stopped early would get both the width and the
    // height wrong.
    for (int i = 0; i < 400; ++i)
        many += "line\n";
    many += std::string(3000, 'w');
    SIZE m = CControlToolTip::MeasureText(dc, many.c_str());
    SIZE ws;
    GetTextExtentPoint32A(dc, std::string(3000, 'w').c_str(), 3000, &ws);
    EXPECT_EQ(401 * one.cy, m.cy);
    EXPECT_EQ(ws.cx, m.cx);
    DeleteDC(dc);

    CControlToolTip tip;
    // A refused position leaves the last accepted one in place and does not fall back to a
    // default, so 1 must survive both the 3 and the -1.
    tip.SetPosition(1);
    tip.SetPosition(3);
    EXPECT_EQ(1, tip.GetPosition());
    tip.SetPosition(-1);
    EXPECT_EQ(1, tip.GetPosition());
}

TEST(ControlToolTip, ShowsAfterHoveringWhileTheFocusIsInTheLabelsWindow)
{
    ParentWindow top(200, 80);
    TestLabel label;
    label.Make(top.Wnd(), RECT{10, 10, 110, 30}, "");
    label.SetText("Lantern");
    CEdit edit;   // the keyboard focus inside the label's window
    edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 40, 110, 60), top.Wnd(), 7);
    label.UseToolTip(1).SetToolTipText("The lantern\nburns").SetToolTipPosition(1);
    CControlToolTip& tip = label.ToolTip();
    // Switching the tip on creates its window and switching it off at the end destroys it. The
    // handle is kept here so that the last check can still ask whether that window exists.
    HWND tipWnd = tip.GetSafeHwnd();
    ASSERT_TRUE(tipWnd);
    EXPECT_EQ(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, GetWindowLongA(tipWnd, GWL_EXSTYLE) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW));
    char cls[64];
    GetClassNameA(tipWnd, cls, sizeof cls);
    EXPECT_STREQ("ControlToolTip", cls);

    RECT lr;
    GetWindowRect(label.GetSafeHwnd(), &lr);
    // Sleeps in short slices and pumps in between, because hover and timer messages reach the
    // label through this thread's queue; one long Sleep would hold them back. The unsigned
    // subtraction stays right when the tick count wraps to 0.
    auto wait = [&](int ms) {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < (DWORD)ms) {
            PumpMessages();
            Sleep(20);
        }
    };
    auto hoverFor = [&](int ms) {
        SetCursorPos((lr.left + lr.right) / 2, (lr.top + lr.bottom) / 2);
        wait(ms);
    };
    // This test uses the real cursor, foreground window and focus, so it needs an interactive
    // desktop with nobody moving the mouse. The focus goes to the edit, a neighbour of the label
    // in the same parent. Further down the focus moves to the parent itself, and that does not
    // count: no tip appears.
    SetForegroundWindow(GetAncestor(top.Hwnd(), GA_ROOT));
    SetFocus(edit.GetSafeHwnd());
    // Click mode (the default): hovering alone shows nothing.
    hoverFor(400);
    EXPECT_FALSE(IsWindowVisible(tipWnd));
    // Without it, hovering shows the tip below the label.
    label.ShowToolTipOnlyOnMouseClick(0);
    hoverFor(400);
    ASSERT_TRUE(IsWindowVisible(tipWnd));
    RECT tr;
    GetWindowRect(tipWnd, &tr);
    EXPECT_EQ(lr.left, tr.left);
    EXPECT_EQ(lr.bottom, tr.top) << "position 1: below the label";
    EXPECT_EQ(tip.GetRect().bottom, tr.bottom - tr.top);
    // The cursor leaves: hidden.
    SetCursorPos(lr.right + 60, lr.bottom + 60);
    wait(400);
    EXPECT_FALSE(IsWindowVisible(tipWnd));
    // The focus in another window: no tip.
    SetFocus(top.Hwnd());
    hoverFor(400);
    EXPECT_FALSE(IsWindowVisible(tipWnd));
    // An empty text never shows.
    SetFocus(edit.GetSafeHwnd());
    label.SetToolTipText("");
    hoverFor(400);
    EXPECT_FALSE(IsWindowVisible(tipWnd));
    label.UseToolTip(0);
    EXPECT_FALSE(IsWindow(tipWnd));
}

// ---- the skin label control ----

namespace {

// Gives the tests access to the element the control works on, so they can compare what is stored
// there with what the label shows.
class TestLabelCtrl : public CILabelCtrl {
public:
    using CILabelCtrl::CILabelCtrl;
    ILabelElem* Elem() { return LabelElem(); }
};

} // namespace

TEST(LabelCtrl, TextAlignAndModes)
{
    ParentWindow top(200, 80);
    ILabelElem elem("l");
    elem.text = "Hello";
    TestLabelCtrl ctrl(1, top.Wnd(), &elem);
    EXPECT_STREQ("Hello", ctrl.CNewLabel::GetText());
    // The sizes and texts are read through the control and not from the local element, so the test
    // does not depend on whether the two are the same object. A skin label starts centred, while a
    // plain one starts at the left.
    EXPECT_EQ(60, ctrl.Elem()->size.cx);
    EXPECT_EQ(20, ctrl.Elem()->size.cy);
    EXPECT_EQ(LABEL_CENTER, ctrl.GetHorzAlignment());
    EXPECT_EQ(1, ctrl.GetHorzAlignmentIndex());

    // Carriage returns are dropped wherever they stand, then a single line feed is taken off the
    // end. So "one\r\ntwo\r\n" turns into "one\ntwo\n" and then "one\ntwo", while "a\n\n" keeps
    // one of its two. The element and the label must hold the same result.
    struct Text {
        const char* in;
        const char* stored;
    } texts[] = {
        {"one\r\ntwo\r\n", "one\ntwo"},
        {"a\n\n", "a\n"},
        {"a\r\rb", "ab"},
        {"\n", ""},
        {"", ""},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.in);
        EXPECT_EQ(1, ctrl.PutText(CString(t.in), nullptr));
        EXPECT_STREQ(t.stored, ctrl.Elem()->text.Get());
        EXPECT_STREQ(t.stored, ctrl.CNewLabel::GetText());
    }

    // These numbers use other bits than the label's own: 1 is top, 2 bottom, 4 right and 8 left,
    // and a direction without a bit is centred. 5 = 4 + 1 is right and top. 12 = 8 + 4 has both
    // sides set, left wins, and with no vertical bit it is centred vertically.
    struct Align {
        int align;
        unsigned horz;
        int vIndex;
    } aligns[] = {
        {0, LABEL_CENTER, 1}, {5, LABEL_RIGHT, 0}, {12, LABEL_LEFT, 1}, {10, LABEL_LEFT, 2}, {2, LABEL_CENTER, 2},
        {9, LABEL_LEFT, 0},
    };
    for (const Align& a : aligns) {
        SCOPED_TRACE(a.align);
        const unsigned bits = CILabelCtrl::AlignBits(a.align);
        const unsigned h = bits & 7, v = bits & 56;
        EXPECT_EQ(a.horz, h);
        EXPECT_EQ(a.vIndex, v == LABEL_BOTTOM ? 2 : v == LABEL_VCENTER ? 1 : 0);
    }
    ctrl.SetAlign(5);
    EXPECT_EQ(LABEL_RIGHT, ctrl.GetHorzAlignment());
    int out = -1;
    // GetAlign gives back the skin's number 5, not the label bits it was translated into.
    ctrl.GetAlign(out);
    EXPECT_EQ(5, out);

    // The control is shared by all rows, so each mode must also clear what the one before it set:
    // 2 switches stretching off again, and 3 switches tiling off.
    struct Mode {
        int mode, stretch, tile;
    } modes[] = {{1, 1, 0}, {2, 0, 1}, {3, 0, 0}, {0, 0, 0}};
    for (const Mode& m : modes) {
        ctrl.SetImageMode(m.mode);
        EXPECT_EQ(m.stretch, ctrl.IsBitmapStretched()) << m.mode;
        EXPECT_EQ(m.tile, ctrl.IsBitmapTiled()) << m.mode;
    }
}

TEST(LabelCtrl, PicturesByNameOnlyFromTheWorldsFolders)
{
    std::string cache = UsePictureFolders();
    ColRGBA red[4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    ASSERT_TRUE(writePixels((cache + "label_red.bmp").c_str(), ICON_BMP, red, 2, 2));
    std::string dir = testsupport::TempDir("label_ctrl");
    // The outside file is a proper picture with the same pixels as the one in the cache, so a
    // refusal can only come from where it lies, not from its content.
    ASSERT_TRUE(writePixels((dir + "outside.bmp").c_str(), ICON_BMP, red, 2, 2));

    ParentWindow top(200, 80);
    ILabelElem elem("pic");
    elem.image = "no_such_picture.png";
    TestLabelCtrl ctrl(1, top.Wnd(), &elem);
    // A name that is neither a resource nor a file: no picture, state 1.
    EXPECT_EQ(nullptr, ctrl.GetBackImage());
    EXPECT_EQ(IString::KindText, ctrl.Elem()->image.kind);

    // Names outside the world's folders open nothing.
    for (const std::string& hostile : {dir + "outside.bmp", std::string("..\\picture_folders\\cache\\label_red.bmp"),
                                       std::string("C:label_red.bmp"), std::string("\\label_red.bmp")}) {
        // The names are a full path, a way up through the parent folder, a drive-relative name and
        // a root-relative one. Three of them end in label_red.bmp, which does load further down
        // under its plain name, so it is the form of the path that is turned down.
        ctrl.SetFile(CString(hostile.c_str()));
        EXPECT_EQ(nullptr, ctrl.GetBackImage()) << hostile;
    }
    EXPECT_FALSE(OpensNamedPipe([&](const char* name) { ctrl.SetFile(CString(name)); }));

    // A plain name from the cache shows, stretched over the label.
    ctrl.SetImageMode(1);
    ctrl.SetFile(CString("label_red.bmp"));
    ASSERT_NE(nullptr, ctrl.GetBackImage());
    EXPECT_EQ(IString::KindPicture, ctrl.Elem()->image.kind);
    CString name;
    // The name comes back as it was set, without the folder it was found in.
    ctrl.GetFile(name);
    EXPECT_STREQ("label_red.bmp", name);
    ctrl.SetPos(CRect(0, 0, 60, 20));
    ctrl.SetVisibleFlag(1);
    EXPECT_EQ(RGB(255, 0, 0), ScreenPixel(ctrl.GetSafeHwnd(), 30, 10));
    // A file that is no picture keeps the picture while the element records none.
    FILE* junk = std::fopen((cache + "label_junk.png").c_str(), "wb");
    ASSERT_TRUE(junk);
    std::fputs("not a picture", junk);
    std::fclose(junk);
    ctrl.SetFile(CString("label_junk.png"));
    EXPECT_NE(nullptr, ctrl.GetBackImage());
    EXPECT_EQ(IString::KindText, ctrl.Elem()->image.kind);
    // An empty name clears it.
    ctrl.SetFile(CString(""));
    EXPECT_EQ(nullptr, ctrl.GetBackImage());
}

TEST(LabelCtrl, TransparentLabelsRefreshTheirContainer)
{
    ParentWindow top(200, 80);
    ILabelElem elem("t");
    elem.pos = IPosition(20, 10);
    elem.size = ISize(60, 20);
    TestLabelCtrl ctrl(1, top.Wnd(), &elem);
    // Creating the control may leave areas of the parent waiting for a paint. Validating them
    // first means that an update rectangle found afterwards comes from the flag; the same is done
    // again before the flag is cleared. The rectangle is in the parent's client coordinates, hence
    // the label's position (20, 10).
    ValidateRect(top.Hwnd(), nullptr);
    ctrl.SetTransparentFlag(1);
    RECT dirty;
    ASSERT_TRUE(GetUpdateRect(top.Hwnd(), &dirty, FALSE)) << "setting it invalidates the area under the label";
    EXPECT_EQ(20, dirty.left);
    EXPECT_EQ(10, dirty.top);
    EXPECT_TRUE(GetWindowLongA(ctrl.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    ValidateRect(top.Hwnd(), nullptr);
    ctrl.SetTransparentFlag(0);
    EXPECT_FALSE(GetUpdateRect(top.Hwnd(), &dirty, FALSE)) << "clearing it does not";
}

// ---- link mode ----

namespace {

std::vector<std::string> g_started;
int RecordStart(const char*, const char* line)
{
    // Building a std::string from a null pointer is undefined, so a missing command line is stored
    // as an empty text and the start still counts.
    g_started.push_back(line ? line : "");
    return 1;
}

} // namespace

TEST(NewLabel, LinkModeOpensOnlyWebAddresses)
{
    // A private key under the current user stands in for the real registry roots, so the result
    // does not depend on the browser installed. It is deleted at the start as well, so that
    // leftovers from an aborted run cannot leak in.
    const char kRoot[] = "Software\\CorvelleTests\\Label";
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    HKEY user = nullptr, classes = nullptr, key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\User").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &user, nullptr);
    RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kRoot) + "\\Classes").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classes, nullptr);
    RegCreateKeyExA(classes, ".htm", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    // The default value of .htm names the class key, here Web, whose shell\\open\\command value
    // holds the command line. The sizes count the terminating null as REG_SZ expects: 3 + 1 = 4
    // here and 16 + 1 = 17 for the command.
    RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)"Web", 4);
    RegCloseKey(key);
    RegCreateKeyExA(classes, "Web\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)"browser.exe \"%1\"", 17);
    RegCloseKey(key);
    CLink::SetRegistryRoots(user, classes);
    CLink::Launcher recorder = {RecordStart, nullptr, nullptr};
    CLink::SetLauncher(&recorder);

    ParentWindow top(200, 40);
    TestLabel label;
    label.Make(top.Wnd(), RECT{0, 0, 100, 20});
    label.SetLink(1);
    // The refused texts are all things a general shell launch might accept: a command line, a file
    // address, a text that looks like an option, and an address with another scheme.
    struct Case {
        const char* text;
        bool opens;
    } cases[] = {
        {"https://corvelle.example/help", true},
        {"cmd.exe /c echo hi", false},
        {"file:///C:/windows/system32/calc.exe", false},
        {"-remote evil", false},
        {"orvane://world", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        g_started.clear();
        label.SetText(k.text);
        SendMessageA(label.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(label.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        ASSERT_EQ(k.opens ? 1u : 0u, g_started.size());
        if (k.opens)
            EXPECT_NE(std::string::npos, g_started[0].find("corvelle.example/help"));
    }
    // The launcher and the roots are process-wide settings that point at a local variable and at
    // open keys, so they are reset before the keys are closed and the recorder goes out of scope.
    CLink::SetLauncher(nullptr);
    CLink::SetRegistryRoots(nullptr, nullptr);
    RegCloseKey(user);
    RegCloseKey(classes);
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
}

TEST(NewLabel, HoverHighlighting)
{
    // Highlighting needs its own switch, and with the second switch on also a tip that is in use
    // and has a text. Rows three and four separate those last two conditions: no tip at all, and a
    // tip with nothing to say.
    struct Case {
        const char* what;
        int highlighting, onlyWithTip, tip;
        const char* tipText;
        bool highlighted;
    } cases[] = {
        {"off", 0, 0, 0, "", false},
        {"on", 1, 0, 0, "", true},
        {"only with a tip, no tip", 1, 1, 0, "", false},
        {"only with a tip, an empty tip", 1, 1, 1, "", false},
        {"only with a tip, a tip", 1, 1, 1, "tip", true},
    };
    ParentWindow top(100, 40);
    const COLORREF text = RGB(1, 2, 3), high = RGB(200, 0, 100);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestLabel label;
        label.Make(top.Wnd(), RECT{0, 0, 60, 20});
        label.UseHighLighting(k.highlighting).UseHighLightingOnlyWithToolTip(k.onlyWithTip);
        label.SetTextColor(text).SetHighLightColor(high);
        if (k.tip)
            label.UseToolTip(1).SetToolTipText(k.tipText);
        // The hover message is sent directly, so neither the cursor nor the hover delay plays a
        // part. GetTextColor reports the colour in force at the moment, which changes while
        // hovered. Rows without a highlight get the leave message too: leaving without a change
        // before it must not disturb the text colour.
        SendMessageA(label.GetSafeHwnd(), WM_MOUSEHOVER, 0, 0);
        EXPECT_EQ(k.highlighted ? high : text, label.GetTextColor());
        SendMessageA(label.GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(text, label.GetTextColor()) << "leaving restores it";
    }
}
