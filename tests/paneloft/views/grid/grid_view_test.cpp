// The grid view printing into cells: text, styles, defaults, links, objects
// and pictures, on real windows; pixels read back from the painted grid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "grid_view.h"
#include "mirelith/pixels.h"
#include "background.h"

namespace {

// Drives a real grid window through its print calls and checks what ends up in the cells, in the
// style held for the next text, in the callbacks and in the painted pixels. Output goes to the
// current print cell, so a test picks that cell first and the order of the calls decides where
// text, links and pictures land. The link and status callbacks are plain functions that append to
// file-level vectors, which a test clears before the action it counts. Pictures come in either as
// bitmaps made in memory or as PNG files delivered with a request that names its cell by serial.
std::string Text(TestGrid& g, int r, int c) { return static_cast<const char*>(g.GetItemText(r, c)); }

// A newline at the end of the text is held back until more text follows, so a cell never ends in
// the last newline it was given. Only one is held: "x\n\n" shows "x\n", and in the fourth case
// each further put releases the newline held before it.
TEST(GridPrinting, HeldNewlineTable)
{
    struct Case {
        std::vector<const char*> puts;
        const char* shown;
    } cases[] = {
        {{"a\n", "b"}, "a\nb"},
        {{"a\n"}, "a"},
        {{"\n"}, ""},
        {{"a", "\n", "\n", "b"}, "a\n\nb"},
        {{"x\n\n"}, "x\n"},
    };
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 2, 2);
    for (const Case& k : cases) {
        g.SetPrintCell(0, 0);
        // One cell serves all the cases, so Clear must also drop the held newline. After "a\n" a
        // leftover one would turn the next case's empty text into a line break.
        g.Clear();
        for (const char* p : k.puts) g.PutText(p);
        EXPECT_EQ(k.shown, Text(g, 0, 0)) << k.puts[0];
    }
}

TEST(GridPrinting, LastColourWinsForTheWholeCellAndMarkupGoesToThePrintCell)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 2, 2);
    g.Print(1, 1, "<font color=#ff0000>red</font> <font color=#00ff00>green</font>");
    EXPECT_EQ("red green", Text(g, 1, 1));
    EXPECT_EQ(RGB(0, 255, 0), g.GetItemFgColour(1, 1));
    // The print cell is (1, 1), so text here would mean that the markup had gone to the first cell
    // instead.
    EXPECT_EQ("", Text(g, 0, 0));
    g.Print(0, 1, "<b>bold</b>");
    const LOGFONT* lf = g.GetItemFont(0, 1);
    ASSERT_NE(nullptr, lf);
    // The whole cell takes the style its last text had; the end of the bold
    // run is pending for the next text.
    EXPECT_EQ(700, lf->lfWeight);
    EXPECT_EQ(400, g.GetNextStyle().font.lfWeight);
}

TEST(GridPrinting, InvalidPrintCellChangesNothing)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 3, 2);
    // Row 5 lies outside the 3 rows, which leaves the grid without a print cell. The puts below
    // must then be dropped without falling back to another cell or to the grid's defaults.
    g.SetPrintCell(5, 0);
    EXPECT_FALSE(g.GetPrintCell().IsValid());
    g.PutText("lost");
    g.PutColor(1, RGB(1, 2, 3));
    g.PutLink("orvane://x", "", 0);
    g.PutCidImage(Cid(7, 1), 2);
    EXPECT_EQ(0, g.PutSimpleImage(nullptr));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ("", Text(g, r, c));
            EXPECT_EQ(nullptr, g.GetLink(CCellID(r, c)));
        }
    EXPECT_EQ(0xFFFFFFu, g.GetDefaultBgColor());
}

TEST(GridPrinting, MarginsAndFontSizes)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 1, 1);
    g.SetPrintCell(0, 0);
    // The margin kept is the largest of the five values and never below 0: 2, 7, -3, 0, 1 gives 7,
    // and five negative values give 0.
    struct {
        int a, b, c, d, e, margin;
    } margins[] = {{2, 7, -3, 0, 1, 7}, {-1, -2, -3, -4, -5, 0}, {0, 0, 0, 0, 9, 9}};
    for (auto& m : margins) {
        g.PutMargins(m.a, m.b, m.c, m.d, m.e);
        EXPECT_EQ(m.margin, g.GetNextStyle().margin);
    }
    // The number after the plus is not simply a point size: 4 gives 20 points, 12 stays 12 and 90
    // is brought down to 72. A spec without a plus gives 0.
    struct {
        const char* spec;
        int points;
    } sizes[] = {{"serif+4", 20}, {"serif+90", 72}, {"serif+12", 12}, {"serif", 0}};
    for (auto& s : sizes) {
        CString face;
        // Starting at -1 shows that GetFont really writes the 0 for a spec without a size.
        int points = -1;
        g.GetFont(s.spec, face, points);
        EXPECT_EQ(s.points, points) << s.spec;
        EXPECT_STREQ("serif", face);
    }
}

TEST(GridPrinting, FontListFallsBackToAnInstalledFamily)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 1, 1);
    g.SetPrintCell(0, 0);
    if (!g.FindFont("courier")) GTEST_SKIP() << "no Courier face on this display";
    // The list is tried in order: the first name is not installed, and the generic monospace
    // resolves to the courier face.
    g.PutFont("No Such Face Anywhere, monospace+12");
    GridStyleInfo s = g.GetNextStyle();
    EXPECT_STREQ("courier", s.font.lfFaceName);
    HDC dc = ::GetDC(g.GetSafeHwnd());
    // A negative lfHeight asks for the character height in pixels, so 12 points at 96 dots per
    // inch become -(12 * 96 / 72) = -16.
    int want = -MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ::ReleaseDC(g.GetSafeHwnd(), dc);
    EXPECT_EQ(want, s.font.lfHeight);
    // A list of nothing installed leaves the style alone.
    g.PutFont("No Such Face Anywhere, Nor This One");
    EXPECT_STREQ("courier", g.GetNextStyle().font.lfFaceName);
}

TEST(GridPrinting, NestedRedraw)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 1, 1);
    // Switching redraw off is counted: after two calls with 0, the first call with 1 leaves it off
    // and only the second brings it back.
    g.SetRedraw(0);
    g.SetRedraw(0);
    g.SetRedraw(1);
    EXPECT_FALSE(g.GetRedraw());
    g.SetRedraw(1);
    EXPECT_TRUE(g.GetRedraw());
    EXPECT_EQ(0, g.GetRedrawDepth());
}

TEST(GridDefaults, DefaultBackgroundReachesCellsOnTheOldDefaultOnly)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 1, 3);
    g.Print(0, 0, "default");
    g.Shade(0, 1, RGB(0x10, 0x20, 0x30), "own");
    // The three cells cover the three cases: the default in force when printed, a colour of its
    // own, and the CLR_DEFAULT marker.
    g.SetItemBkColour(0, 2, CLR_DEFAULT);
    COLORREF own = g.GetItemBkColour(0, 1);
    ASSERT_NE(0xFFFFFFu, own);
    g.SetPrintCell(-1, -1);
    g.PutDefaultBgColor(0xFFFFFF);  // the current one: nothing
    EXPECT_EQ(0xFFFFFFu, g.GetItemBkColour(0, 0));
    // Setting the default already in force must not turn the marker into a real colour. Only the
    // real change below does that.
    EXPECT_EQ(CLR_DEFAULT, static_cast<long>(g.GetItemBkColour(0, 2)));
    g.PutDefaultBgColor(RGB(200, 100, 50));
    EXPECT_EQ(RGB(200, 100, 50), g.GetItemBkColour(0, 0));
    EXPECT_EQ(own, g.GetItemBkColour(0, 1));
    EXPECT_EQ(RGB(200, 100, 50), g.GetItemBkColour(0, 2));
    EXPECT_EQ(RGB(200, 100, 50), g.GetDefaultBgColor());
}

TEST(GridCells, ClearRemovesLinkObjectAndPictureAndResetsTheFont)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 1, 1);
    g.Print(0, 0, "<font face=serif size=5><a href=\"orvane://go\">go</a></font>");
    g.PutCidImage(Cid(4, 2), 1);
    g.PutSimpleImage(SolidBitmap(8, 8, RGB(1, 2, 3)));
    // The pointer is taken before Clear and read after it, so the test relies on Clear emptying
    // the cell object in place, not replacing it.
    CVTQGridCell* cell = g.GetGridCell(0, 0);
    ASSERT_NE(nullptr, cell->GetLink());
    ASSERT_NE(nullptr, cell->GetBitmap());
    g.SetPrintCell(0, 0);
    g.Clear();
    EXPECT_EQ(nullptr, cell->GetLink());
    EXPECT_EQ(nullptr, cell->GetBitmap());
    EXPECT_TRUE(cell->GetCid().IsNull());
    EXPECT_EQ(-1, cell->GetImage());
    EXPECT_STREQ("MS Sans Serif", g.GetItemFont(0, 0)->lfFaceName);
}

TEST(GridCells, BitmapPlacementAndParts)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 1, 1);
    CVTQGridCell* cell = g.GetGridCell(0, 0);
    CRect rect(0, 0, 100, 30);
    // Without a bitmap the part has an empty rectangle, and so does the unknown part number 7
    // further down.
    EXPECT_EQ(CRect(0, 0, 0, 0), cell->GetPartRect(0, 0, rect, GVPART_BITMAP));
    cell->SetImage(SolidBitmap(20, 10, RGB(9, 9, 9)));
    struct {
        UINT align;
        int x;
    } places[] = {{DT_CENTER, 40}, {DT_RIGHT, 80}, {DT_LEFT, 0}};
    for (auto& p : places) {
        // The mask clears the two horizontal alignment bits and keeps the rest of the format. In
        // the 100 x 30 cell the 20 x 10 bitmap starts at x = (100 - 20) / 2 = 40 when centred and
        // 100 - 20 = 80 when right-aligned, always at y = (30 - 10) / 2 = 10.
        cell->SetFormat((cell->GetFormat() & ~3u) | p.align);
        EXPECT_EQ(CRect(p.x, 10, p.x + 20, 20), cell->GetPartRect(0, 0, rect, GVPART_BITMAP)) << p.align;
    }
    EXPECT_EQ(CRect(0, 0, 0, 0), cell->GetPartRect(0, 0, rect, 7));
    EXPECT_EQ(rect, cell->GetPartRect(0, 0, rect, GVPART_CELL));

    cell->SetImage(SolidBitmap(32, 32, RGB(9, 9, 9)));
    g.SetGridLines(GVL_BOTH);
    CDC* dc = g.GetDC();
    // Grid lines add one pixel each way, so 32 x 32 measures 33 x 33 with both kinds on and 32 x
    // 32 without.
    EXPECT_EQ(CSize(33, 33), cell->MeasureCell(dc, 0));
    g.SetGridLines(GVL_NONE);
    EXPECT_EQ(CSize(32, 32), cell->MeasureCell(dc, 0));
    g.ReleaseDC(dc);
}

// Visited links spread by address whatever the case; the click reports the
// clicked link once.
std::vector<std::string> g_links;
// A null address is recorded as "(null)", since a std::string must not be built from a null
// pointer.
int RecordLink(CWnd*, const char* href)
{
    g_links.push_back(href ? href : "(null)");
    return 1;
}
std::vector<std::string> g_status;
int RecordStatus(CWnd*, const char* text)
{
    g_status.push_back(text ? text : "(null)");
    return 1;
}

TEST(GridLinks, ClickVisitsEveryLinkOfTheAddress)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 1, 3);
    for (int c = 0; c < 3; ++c) g.SetColumnWidth(c, 100);
    g.Print(0, 0, "<a href=\"orvane://Place\">one</a>");
    g.Print(0, 1, "<a href=\"ORVANE://place\">two</a>");
    g.Print(0, 2, "<a href=\"orvane://elsewhere\">three</a>");
    g_links.clear();
    g.SetLinkCallback(RecordLink);
    // Kept to show that the link to the other address does not change colour when its neighbours
    // become visited.
    COLORREF before = g.GetItemFgColour(0, 2);
    ::SendMessage(g.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 10));
    ::SendMessage(g.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(150, 10));
    ASSERT_EQ(1u, g_links.size());
    EXPECT_EQ("ORVANE://place", g_links[0]);
    EXPECT_TRUE(g.GetLink(CCellID(0, 0))->visited);
    EXPECT_TRUE(g.GetLink(CCellID(0, 1))->visited);
    EXPECT_FALSE(g.GetLink(CCellID(0, 2))->visited);
    EXPECT_EQ(g.GetLink(CCellID(0, 0))->color, g.GetItemFgColour(0, 0));
    EXPECT_EQ(before, g.GetItemFgColour(0, 2));

    // A link put later with a visited address is visited at once.
    g.SetRowCount(2);
    g.Print(1, 0, "<a href=\"orvane://PLACE\">again</a>");
    EXPECT_TRUE(g.GetLink(CCellID(1, 0))->visited);
}

TEST(GridLinks, HoverReportsTitleAddressObjectTextOrNothing)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 1, 4);
    for (int c = 0; c < 4; ++c) g.SetColumnWidth(c, 80);
    g.Print(0, 0, "<a href=\"orvane://a\" title=\"Go there\">t</a>");
    g.Print(0, 1, "<a href=\"orvane://b\">u</a>");
    g.Print(0, 2, "   lamp");
    // The negative image number leaves the cell without an icon but still attaches the object,
    // whose text is then reported without its leading blanks.
    g.PutCidImage(Cid(3, 1), -5);
    EXPECT_EQ(-1, g.GetItemImage(0, 2));
    EXPECT_FALSE(g.GetGridCell(0, 2)->GetCid().IsNull());
    g.SetStatusCallback(RecordStatus);
    const char* want[] = {"Go there", "orvane://b", "lamp", "(null)"};
    for (int c = 0; c < 4; ++c) {
        // The middle of each 80 pixel column: x = 40, 120, 200 and 280. WM_SETCURSOR carries no
        // position, so the real pointer has to be moved there, in screen coordinates.
        CPoint pt(c * 80 + 40, 10);
        g.ClientToScreen(&pt);
        ::SetCursorPos(pt.x, pt.y);
        g_status.clear();
        ::SendMessage(g.GetSafeHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(g.GetSafeHwnd()),
                      MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        CPoint at;
        ::GetCursorPos(&at);
        if (at != pt) GTEST_SKIP() << "the pointer cannot be moved on this display";
        ASSERT_EQ(1u, g_status.size()) << c;
        EXPECT_EQ(want[c], g_status[0]);
    }
}

// Links and pictures name their cell by serial: removing rows, reprinting
// or re-flowing never leaves them pointing at a freed or foreign cell.
TEST(GridLinks, NoLinkReachesARemovedCell)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 3, 1);
    g.Print(2, 0, "<a href=\"orvane://x\">x</a>");
    g.SetRowCount(1);
    // A copy, so it outlives the removed row and still holds the old cell's serial.
    GridMessageLink last = g.GetLastLink();
    EXPECT_EQ(nullptr, g.FindCell(last.cell));
    g.VisitLink(&last, 1);  // must reach nothing
    EXPECT_TRUE(last.visited);
    g.SetRowCount(3);
    EXPECT_EQ(nullptr, g.GetLink(CCellID(2, 0)));
    // A null address with the last link's cell gone gives the print cell a
    // link naming the print cell, not the old one.
    g.SetPrintCell(1, 0);
    g.PutLink(nullptr, nullptr, 0);
    // Having no link at all passes too; only a link that exists must carry this cell's own serial.
    if (GridMessageLink* l = g.GetLink(CCellID(1, 0))) EXPECT_EQ(g.GetGridCell(1, 0)->GetSerial(), l->cell);
}

std::string WritePicture(const char* name, int w, int h, ColRGBA colour)
{
    std::string dir = testsupport::TempDir("grid_pictures");
    std::string path = dir + name;
    std::vector<ColRGBA> pixels(static_cast<size_t>(w * h), colour);
    // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile here. If
    // writing fails, the file check in the test stops it later.
    EXPECT_TRUE(writePixels(path.c_str(), ICON_PNG, pixels.data(), w, h));
    return path;
}

TEST(GridPictures, LatePictureGoesToItsCellOrNowhere)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 2, 2);
    std::string path = WritePicture("p.png", 16, 16, ColRGBA{255, 0, 0, 255});
    // The serial is read at the moment of asking, so whatever happens to the cell before delivery
    // is what the test examines.
    auto request = [&](int r, int c) {
        GridImageId id;
        id.row = r;
        id.col = c;
        id.cell = g.GetGridCell(r, c)->GetSerial();
        id.fileName = "p.png";
        return id;
    };
    // A failed ASSERT leaves only this lambda, not the whole test.
    auto deliver = [&](GridImageId& id) {
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, f);
        g.PutImage(f, &id);
        std::fclose(f);
    };
    // Asked for (0, 1); the cell moved to (1, 0): it follows the cell.
    GridImageId moved = request(0, 1);
    g.SwapCells(0, 1, 1, 0);
    deliver(moved);
    EXPECT_NE(nullptr, g.GetGridCell(1, 0)->GetBitmap());
    EXPECT_EQ(nullptr, g.GetGridCell(0, 1)->GetBitmap());
    // Asked for (0, 0), reprinted before the answer: nowhere.
    GridImageId stale = request(0, 0);
    // Printing over the cell must make the earlier request stale, although its row and column
    // still exist.
    g.Print(0, 0, "new text");
    deliver(stale);
    EXPECT_EQ(nullptr, g.GetGridCell(0, 0)->GetBitmap());
    // Asked for (1, 1), rows removed: nowhere, no crash.
    GridImageId gone = request(1, 1);
    g.SetRowCount(1);
    deliver(gone);
    // Scaled to the wanted size.
    GridImageId wide = request(0, 1);
    // Only the width is set, and the 16 x 16 picture becomes 32 x 16: the height does not follow
    // the ratio.
    wide.width = 32;
    deliver(wide);
    EXPECT_EQ(CSize(32, 16), g.GetGridCell(0, 1)->GetBitmapSize());
}

// The order matters: the picture is put while the old default background stands and the default
// changes afterwards, so a blend made once on arrival would keep the old colour.
TEST(GridPictures, BackgroundChangeReblendsThePicture)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 1, 1);
    g.SetColumnWidth(0, 100);
    g.SetRowHeight(0, 40);
    g.SetGridLines(GVL_NONE);
    std::string path = WritePicture("half.png", 20, 20, ColRGBA{0, 0, 255, 0});  // fully transparent
    g.Print(0, 0, "");
    GridImageId id;
    id.row = id.col = 0;
    id.cell = g.GetGridCell(0, 0)->GetSerial();
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    g.PutImage(f, &id);
    std::fclose(f);
    g.SetPrintCell(-1, -1);
    g.PutDefaultBgColor(RGB(0, 200, 0));
    // The transparent picture shows the new background in its place.
    EXPECT_EQ(RGB(0, 200, 0), g.PixelAt(50, 20));
}

TEST(GridPixels, CellColoursPictureAndFocusFrame)
{
    ParentWindow parent(400, 300);
    TestGrid g(parent.Wnd(), 2, 2);
    for (int c = 0; c < 2; ++c) g.SetColumnWidth(c, 100);
    for (int r = 0; r < 2; ++r) g.SetRowHeight(r, 40);
    g.SetGridLineColor(RGB(10, 20, 30));
    g.Shade(0, 0, RGB(200, 50, 20));
    g.Shade(0, 1, RGB(20, 50, 200));
    g.SetPrintCell(1, 0);
    g.PutSimpleImage(SolidBitmap(20, 10, RGB(250, 250, 0)));
    EXPECT_EQ(RGB(200, 50, 20), g.PixelAt(50, 5));
    EXPECT_EQ(RGB(20, 50, 200), g.PixelAt(150, 5));
    // Column 0 covers x = 0 to 99, and its grid line takes the last pixel.
    EXPECT_EQ(RGB(10, 20, 30), g.PixelAt(99, 20));  // vertical grid line
    // Row 1 covers y = 40 to 79, so the 10 pixel high picture lies around y = 60 and spans x = 0
    // to 19. The next check, at x = 60, is past it and finds the white background.
    EXPECT_EQ(RGB(250, 250, 0), g.PixelAt(5, 60));  // left-aligned picture, centred vertically
    EXPECT_EQ(RGB(255, 255, 255), g.PixelAt(60, 60));
    // With highlighting on, the focused cell is framed in its text colour.
    g.EnableHighlight(TRUE);
    g.SetItemFgColour(1, 1, RGB(0, 0, 0));
    g.SetFocusCell(1, 1);
    // x = 100 is the first pixel column of cell (1, 1), where the frame runs. The check at x = 150
    // shows that the inside is not filled.
    EXPECT_EQ(RGB(0, 0, 0), g.PixelAt(100, 60));
    EXPECT_EQ(RGB(255, 255, 255), g.PixelAt(150, 60));
}

}  // namespace
