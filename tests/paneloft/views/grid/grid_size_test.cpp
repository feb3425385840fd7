// Fitting columns and rows, merged cells, list mode and the kit's geometry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "grid_view.h"

namespace {

std::vector<int> Shares(std::vector<int> widths, int total)
{
    GridWidthArray t;
    t.Reset(static_cast<int>(widths.size()));
    t.Level(0) = widths;
    CVTQGridCtrl::FitCells(t, total);
    return t.Level(0);
}

TEST(GridFit, ColumnSharesTable)
{
    struct {
        std::vector<int> widths;
        int total;
        std::vector<int> fitted;
    } cases[] = {
        {{50, 100, 150}, 600, {200, 200, 200}},
        {{50, 100, 150}, 240, {50, 95, 95}},
        {{50, 100, 150}, 300, {50, 100, 150}},
        {{10, 300}, 400, {100, 300}},
        {{7}, 0, {0}},
    };
    for (auto& k : cases) EXPECT_EQ(k.fitted, Shares(k.widths, k.total)) << k.total;
}

TEST(GridFit, MeasuringLeavesTheSizesAlone)
{
    ParentWindow parent(500, 400);
    TestGrid g(parent.Wnd(), 2, 3);
    g.Print(0, 0, "a fairly long piece of text");
    g.Print(1, 2, "b");
    for (int c = 0; c < 3; ++c) g.SetColumnWidth(c, 11);
    for (int r = 0; r < 2; ++r) g.SetRowHeight(r, 13);
    CRect r(10, 20, 410, 320);
    g.AutoSizeToFit(&r, 0);
    EXPECT_EQ(410, r.right);  // columns fitted to the 400 pixels
    EXPECT_GT(r.bottom, 20);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(11, g.GetColumnWidth(c));
    for (int row = 0; row < 2; ++row) EXPECT_EQ(13, g.GetRowHeight(row));
    // Applied: the columns fill the width and the rows sum to the measured height.
    CRect applied(0, 0, 400, 300);
    g.AutoSizeToFit(&applied, 1);
    EXPECT_EQ(400, g.GetVirtualWidth());
    EXPECT_EQ(r.bottom - 20, g.GetVirtualHeight());
}

TEST(GridFit, LongTextWrapsShortTextStaysOnOneLine)
{
    ParentWindow parent(500, 400);
    TestGrid g(parent.Wnd(), 2, 1);
    g.Print(0, 0, "short");
    g.Print(1, 0, "a much longer text that cannot fit on one line of a narrow column at all");
    CRect r(0, 0, 120, 400);
    g.AutoSizeToFit(&r, 1);
    EXPECT_TRUE(g.GetItemFormat(0, 0) & DT_SINGLELINE);
    EXPECT_FALSE(g.GetItemFormat(1, 0) & DT_SINGLELINE);
    EXPECT_TRUE(g.GetItemFormat(1, 0) & DT_WORDBREAK);
    EXPECT_GT(g.GetRowHeight(1), 2 * g.GetRowHeight(0));
}

TEST(GridFit, MergedCellWidensTheColumnsItSpans)
{
    ParentWindow parent(900, 400);
    TestGrid g(parent.Wnd(), 2, 3);
    g.SetGridLines(GVL_NONE);
    g.SetPrintCell(0, 0);
    g.PutSimpleImage(SolidBitmap(300, 10, 0));
    g.SetPrintCell(1, 0);
    g.PutSimpleImage(SolidBitmap(40, 10, 0));
    g.SetPrintCell(1, 1);
    g.PutSimpleImage(SolidBitmap(40, 10, 0));
    g.SetPrintCell(1, 2);
    g.PutSimpleImage(SolidBitmap(40, 10, 0));
    ASSERT_TRUE(g.MergeCells(CCellRange(0, 0, 0, 1)));
    // Measured against a width smaller than the needs: nothing grows past it,
    // but the merged pair still takes the room the 300 pixels ask for.
    CRect r(0, 0, 800, 300);
    g.AutoSizeToFit(&r, 1);
    EXPECT_GE(g.GetColumnWidth(0) + g.GetColumnWidth(1), 300);
    EXPECT_LE(std::abs(g.GetColumnWidth(0) - g.GetColumnWidth(1)), 1);
    EXPECT_EQ(800, g.GetVirtualWidth());
    // The covered cell answers with its origin's range.
    EXPECT_EQ(CCellRange(0, 0, 0, 1), g.GetMergedRange(0, 1));
    CRect cell;
    g.GetCellRect(0, 0, &cell);
    EXPECT_EQ(g.GetColumnWidth(0) + g.GetColumnWidth(1), cell.Width());
}

// Seven items, one column, each 60 pixels wide, fitted into 200 pixels.
TEST(GridList, SevenItemsReflowOverThreeColumns)
{
    ParentWindow parent(400, 400);
    TestGrid g(parent.Wnd(), 7, 1);
    g.SetGridLines(GVL_NONE);
    for (int i = 0; i < 7; ++i) {
        CString t;
        t.Format("%d", i);
        g.Print(i, 0, t);
        g.PutSimpleImage(SolidBitmap(60, 10, 0));
    }
    g.SetPrintCell(4, 0);
    g.SetAdjustableGridMode(1);
    g.ChangeListColumns(200);
    ASSERT_EQ(3, g.GetColumnCount());
    ASSERT_EQ(3, g.GetRowCount());
    for (int i = 0; i < 7; ++i) {
        CString want;
        want.Format("%d", i);
        EXPECT_EQ(want, g.GetItemText(i / 3, i % 3)) << i;
    }
    EXPECT_EQ(CCellID(1, 1), g.GetPrintCell());
    // Back to one column at a narrow width, in order.
    g.ChangeListColumns(60);
    ASSERT_EQ(1, g.GetColumnCount());
    ASSERT_EQ(7, g.GetRowCount());
    for (int i = 0; i < 7; ++i) EXPECT_EQ(i, std::atoi(g.GetItemText(i, 0))) << i;
    EXPECT_EQ(CCellID(4, 0), g.GetPrintCell());
}

TEST(GridList, EmptyItemsAndItemsWithNothingToMeasure)
{
    ParentWindow parent(400, 400);
    TestGrid g(parent.Wnd(), 4, 1);
    g.Print(0, 0, "x");
    g.Print(1, 0, "y");
    g.SetAdjustableGridMode(1);
    g.ChangeListColumns(400);
    // The trailing empty cells are no items.
    EXPECT_EQ(1, g.GetRowCount());
    EXPECT_EQ(2, g.GetColumnCount());
    // Objects without text, icon or margin measure 0 wide: no division by it.
    TestGrid h(parent.Wnd(), 3, 1);
    for (int i = 0; i < 3; ++i) {
        h.SetPrintCell(i, 0);
        h.PutCidImage(Cid(i + 1, 1), -1);
        h.GetGridCell(i, 0)->SetMargin(0);
    }
    h.GetDefaultCell(FALSE, FALSE)->SetMargin(0);
    h.SetAdjustableGridMode(1);
    h.ChangeListColumns(100);
    EXPECT_EQ(3, h.GetRowCount() * h.GetColumnCount());
    // All empty: the grid collapses to 0 x 0 and keeps no print cell.
    TestGrid e(parent.Wnd(), 3, 2);
    e.SetPrintCell(1, 1);
    e.SetAdjustableGridMode(1);
    e.ChangeListColumns(300);
    EXPECT_EQ(0, e.GetRowCount());
    EXPECT_EQ(0, e.GetColumnCount());
    EXPECT_FALSE(e.GetPrintCell().IsValid());
    e.PutText("nowhere");
}

TEST(GridKit, CellFromPointMergesAndScrolling)
{
    ParentWindow parent(400, 400);
    TestGrid g(parent.Wnd(), 10, 4, 200, 100);
    for (int c = 0; c < 4; ++c) g.SetColumnWidth(c, 100);
    for (int r = 0; r < 10; ++r) g.SetRowHeight(r, 20);
    g.SetFixedRowCount(1);
    g.ResetScrollBars();
    struct {
        CPoint pt;
        CCellID id;
    } hits[] = {{{0, 0}, {0, 0}}, {{150, 30}, {1, 1}}, {{199, 99}, {4, 1}}, {{-1, 5}, {}}, {{5, 250}, {}}};
    for (auto& h : hits) EXPECT_EQ(h.id, g.GetCellFromPt(h.pt)) << h.pt.x << "," << h.pt.y;
    g.SetScrollPos(100, 40);
    EXPECT_EQ(CCellID(0, 1), g.GetCellFromPt(CPoint(5, 5)));   // fixed row stays
    EXPECT_EQ(CCellID(3, 1), g.GetCellFromPt(CPoint(5, 25)));  // scrolled by 2 rows
    // Merges: a new merge splits the older one it meets.
    ASSERT_TRUE(g.MergeCells(CCellRange(2, 0, 3, 1)));
    ASSERT_TRUE(g.MergeCells(CCellRange(3, 1, 4, 2)));
    EXPECT_EQ(CCellRange(2, 0, 2, 0), g.GetMergedRange(2, 0));
    EXPECT_EQ(CCellRange(3, 1, 4, 2), g.GetMergedRange(4, 2));
    // Removing rows a merge reaches ends the merge, and nothing dangles.
    g.SetRowCount(4);
    EXPECT_EQ(CCellRange(3, 1, 3, 1), g.GetMergedRange(3, 1));
    g.SetColumnCount(0);
    EXPECT_EQ(nullptr, g.GetCell(0, 0));
}

// The sizing hook runs twice from ResetScrollBars: measure, then apply.
std::vector<std::pair<CRect, int>> g_hookCalls;
void RecordHook(CGridCtrl* grid, RECT* r, int apply)
{
    g_hookCalls.push_back({CRect(*r), apply});
    if (!apply) {
        r->right = grid->GetVirtualWidth();
        r->bottom = 10000;  // taller than the window: a vertical bar is needed
    }
}

TEST(GridKit, SizingHookMeasuresThenApplies)
{
    ParentWindow parent(400, 400);
    TestGrid g(parent.Wnd(), 3, 2, 300, 200);
    g_hookCalls.clear();
    g.SetSizingHook(RecordHook);
    g.ResetScrollBars();
    g.SetSizingHook(nullptr);
    ASSERT_EQ(2u, g_hookCalls.size());
    EXPECT_EQ(0, g_hookCalls[0].second);
    EXPECT_EQ(1, g_hookCalls[1].second);
    CRect client;
    g.GetClientRect(&client);
    EXPECT_EQ(client.Height(), g_hookCalls[1].first.Height());
    EXPECT_EQ(client.Width() - GetSystemMetrics(SM_CXVSCROLL), g_hookCalls[1].first.Width());
}

}  // namespace
