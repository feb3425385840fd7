// The skin's grid control: cell addressing in normal and list mode, the
// setters, spans, objects through the event handler, mouse names and the
// coalesced fit.
#include <gtest/gtest.h>

#include <string>

#include "controls/grid/IGridCtrl.h"
#include "fixture.h"

namespace {

// Gives the tests short access to the control: the element it holds, cell texts as std::string for
// readable comparisons, and points to aim at. Text and Centre take 0-based row then column,
// whereas places in put strings are 1-based column then row.
class Grid : public CIGridCtrl {
public:
    Grid(CWnd* parent, IGridElem* elem) : CIGridCtrl(0, parent, elem) {}
    IGridElem* Elem() { return GridElem(); }
    std::string Text(int row, int col) { return static_cast<const char*>(GetItemText(row, col)); }
    // The client point in the middle of a 0-based cell.
    CPoint Centre(int row, int col)
    {
        CRect r;
        GetCellRect(row, col, &r);
        return r.CenterPoint();
    }
};

// The caller owns the result. Note the order: ISize takes columns first, so NewGrid(3, 1) is three
// columns and one row.
IGridElem* NewGrid(int cols, int rows, int list = 0)
{
    IGridElem* e = new IGridElem("grid");
    e->cells = ISize(cols, rows);
    e->isList = static_cast<uint8_t>(list);
    e->pos = IPosition(0, 0);
    e->size = ISize(400, 300);
    return e;
}

// Members are destroyed in reverse order, so the grid goes first, while its element, the handler
// and the parent window still exist. Keep grid last.
struct GridFixture : ::testing::Test {
    ParentWindow parent{500, 400};
    RecEvents events;
    std::unique_ptr<IGridElem> elem;
    std::unique_ptr<Grid> grid;

    void Make(int cols, int rows, int list = 0)
    {
        elem.reset(NewGrid(cols, rows, list));
        grid.reset(new Grid(parent.Wnd(), elem.get()));
        // Attached after construction, so whatever the constructor does happens without a handler
        // and is not in events.
        grid->SetClientEventHandler(&events);
    }
};

TEST_F(GridFixture, ListPlacesAddRowsAndNameTheCellByIndex)
{
    const char* places[] = {"1,5", "5,0"};
    for (const char* where : places) {
        // A new grid for each spelling, so the second place cannot pass on text left by the first.
        Make(3, 1);
        grid->SetList(1);
        grid->PutText("fifth", where);
        // In a three-column list, index 5 is row (5 - 1) / 3 = 1 and column (5 - 1) % 3 = 1,
        // 0-based. The grid began with one row, so the put had to add the second.
        EXPECT_EQ("fifth", grid->Text(1, 1)) << where;
        EXPECT_GE(grid->GetRowCount(), 2);
        CString name;
        grid->GetDragDropName(grid->Centre(1, 1), name);
        EXPECT_STREQ("5", name);
        CString params;
        grid->MouseTrgParams(grid->Centre(1, 1), params);
        EXPECT_STREQ(";drop-cell=5", params);
    }
}

TEST_F(GridFixture, CurrentCellOnePastAddsOneColumn)
{
    Make(2, 2);
    grid->SetCurrentCell(3, 1);
    EXPECT_EQ(3, grid->GetColumnCount());
    // Column 5 is two past the last one, so no column is added, yet the position is still
    // remembered as current.
    grid->SetCurrentCell(5, 1);
    EXPECT_EQ(3, grid->GetColumnCount());
    int c, r;
    grid->GetCurrentCell(c, r);
    EXPECT_EQ(5, c);
    // Outside the grid: nothing is printed anywhere.
    grid->PutText("lost", nullptr);
    for (int row = 0; row < grid->GetRowCount(); ++row)
        for (int col = 0; col < grid->GetColumnCount(); ++col) EXPECT_EQ("", grid->Text(row, col));
}

TEST_F(GridFixture, ListModeRoundTripsTheCurrentCell)
{
    Make(4, 3);
    grid->SetCurrentCell(2, 3);
    grid->SetList(1);
    int c, r;
    grid->GetCurrentCell(c, r);
    EXPECT_EQ(1, c);
    // With four columns, column 2 of row 3 is list index (3 - 1) * 4 + 2 = 10. Leaving list mode
    // must undo the same sum.
    EXPECT_EQ(10, r);
    grid->SetList(0);
    grid->GetCurrentCell(c, r);
    EXPECT_EQ(2, c);
    EXPECT_EQ(3, r);
}

TEST_F(GridFixture, ListGridSizeShrinksAndClearsTheTail)
{
    Make(3, 5);
    // Fills the grid row by row, so item i sits where list mode later expects index i: item 7 goes
    // to "1,3" and item 15 to "3,5".
    for (int i = 1; i <= 15; ++i) {
        CString where, text;
        where.Format("%d,%d", (i - 1) % 3 + 1, (i - 1) / 3 + 1);
        text.Format("item %d", i);
        grid->PutText(text, where);
    }
    grid->SetList(1);
    grid->SetGridSize(0, 7);
    // Seven items in three columns need three rows. Items 8 and 9 share the last row with item 7,
    // so they must be cleared, not merely cut off with the rows below.
    EXPECT_EQ(3, grid->GetRowCount());
    EXPECT_EQ("item 7", grid->Text(2, 0));
    EXPECT_EQ("", grid->Text(2, 1));
    EXPECT_EQ("", grid->Text(2, 2));
}

TEST_F(GridFixture, NoColumnsDivideByNothing)
{
    // List addressing divides by the column count, so each call here has to cope with that count
    // being zero.
    Make(0, 0);
    grid->SetList(1);
    grid->SetGridSize(0, 0);
    grid->SetGridSize(0, 3);
    EXPECT_EQ(1, grid->PutClear("2,0"));
    grid->SetList(0);
    int c, r;
    grid->GetCurrentCell(c, r);
    EXPECT_GE(c, 0);
    // A put in list mode gives the list its first column.
    grid->SetList(1);
    grid->PutText("one", "1,0");
    EXPECT_EQ(1, grid->GetColumnCount());
    EXPECT_EQ("one", grid->Text(0, 0));
}

TEST_F(GridFixture, SpanIsClampedAndReplacedFromItsTopLeft)
{
    Make(3, 3);
    grid->SetCurrentCell(3, 1);
    grid->SetCellSpan(3, 2);
    // CCellRange is first row, first column, last row, last column. Starting at the last column,
    // the width of 3 is cut to 1 and the height of 2 fits.
    EXPECT_EQ(CCellRange(0, 2, 1, 2), grid->GetMergedRange(0, 2));
    int cx, cy;
    grid->GetCellSpan(cx, cy);
    EXPECT_EQ(1, cx);
    EXPECT_EQ(2, cy);
    grid->SetCurrentCell(1, 1);
    grid->SetCellSpan(2, 2);
    grid->SetCurrentCell(2, 2);  // inside the merge
    grid->SetCellSpan(1, 3);
    // Cell 2,2 belongs to the merge that starts at 1,1, so the new span of one column and three
    // rows is applied there. The cell at 2,2 then stands alone again.
    EXPECT_EQ(CCellRange(0, 0, 2, 0), grid->GetMergedRange(0, 0));
    EXPECT_EQ(CCellRange(1, 1, 1, 1), grid->GetMergedRange(1, 1));
}

TEST_F(GridFixture, ObjectsNamesAndHits)
{
    Make(2, 2);
    grid->PutObject(Cid(5, 1), "2,1");
    EXPECT_EQ(" object 5", grid->Text(0, 1));
    Cid cid;
    int x, y, ix, iy;
    EXPECT_EQ(1, grid->HitCid(grid->Centre(0, 1), cid, x, y, ix, iy));
    EXPECT_EQ(Cid(5, 1), cid);
    EXPECT_EQ(2, x);
    EXPECT_EQ(1, y);
    // An empty cell is a miss, but the place is still reported and the object id is reset, so
    // nothing from the previous hit remains.
    EXPECT_EQ(0, grid->HitCid(grid->Centre(1, 1), cid, x, y, ix, iy));
    EXPECT_TRUE(cid.IsNull());
    EXPECT_EQ(2, x);
    EXPECT_EQ(2, y);
    CString params = "keep";
    // A point outside the grid must leave the caller's string as it was.
    grid->MouseSrcParams(CPoint(-5, -5), params);
    EXPECT_STREQ("keep", params);
    grid->MouseSrcParams(grid->Centre(0, 1), params);
    EXPECT_STREQ(";drag-cell=2,1", params);

    // Names off: shown until the next refresh of the objects empties them.
    grid->SetShowNames(0);
    grid->PutObject(Cid(6, 1), "1,2");
    EXPECT_EQ(" object 6", grid->Text(1, 0));
    grid->UpdateCids();
    EXPECT_EQ("", grid->Text(1, 0));
    EXPECT_EQ("", grid->Text(0, 1));
    int seen = 0;
    // CidsInUse is given a lambda without captures. A static pointer can be used inside it without
    // capturing, and it is set again on each run.
    static int* counter;
    counter = &seen;
    grid->CidsInUse([](Cid) { ++*counter; });
    // Hiding the names emptied the texts only; both objects are still in their cells.
    EXPECT_EQ(2, seen);
}

TEST_F(GridFixture, ManyPutsCauseOneFit)
{
    Make(2, 2);
    // Lets any fit left from creating the grid finish first, so the count taken below starts from
    // a settled grid.
    PumpMessages();
    ::Sleep(150);
    PumpMessages();
    int before = grid->GetFitCount();
    for (int i = 0; i < 20; ++i) grid->PutText("again and again", "1,1");
    EXPECT_TRUE(grid->IsResizePending());
    // Keeps pumping for the full 400 ms instead of stopping at the first fit, so a second one
    // would be caught too.
    DWORD end = ::GetTickCount() + 400;
    while (::GetTickCount() < end) {
        PumpMessages();
        ::Sleep(10);
    }
    EXPECT_EQ(before + 1, grid->GetFitCount());
    EXPECT_FALSE(grid->IsResizePending());
}

TEST_F(GridFixture, WindowIdsStayOutOfTheClientsRangeAndWithin16Bits)
{
    CWnd sibling;
    // Takes an id below 0x8000 under the same parent; the grids' ids must start above that range.
    sibling.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), parent.Wnd(), 1001);
    Make(1, 1);
    UINT first = static_cast<UINT>(::GetDlgCtrlID(grid->GetSafeHwnd()));
    Grid second(parent.Wnd(), elem.get());
    UINT next = static_cast<UINT>(::GetDlgCtrlID(second.GetSafeHwnd()));
    EXPECT_EQ(first + 1, next);
    EXPECT_GE(first, 0x8000u);
    CWnd top;
    // Occupies 0xFFFE, so the next grid has to get an id that is neither this one nor either of
    // the two in use, and still fits in 16 bits.
    top.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), parent.Wnd(), 0xFFFE);
    Grid third(parent.Wnd(), elem.get());
    UINT wrapped = static_cast<UINT>(::GetDlgCtrlID(third.GetSafeHwnd()));
    EXPECT_LE(wrapped, 0xFFFEu);
    EXPECT_NE(first, wrapped);
    EXPECT_NE(next, wrapped);
    EXPECT_NE(0xFFFEu, wrapped);
    sibling.DestroyWindow();
    top.DestroyWindow();
}

TEST_F(GridFixture, StyleSheetFollowsTheSkin)
{
    Make(1, 1);
    grid->SetLinkCol(RGB(1, 2, 3), 0);
    grid->SetStyle(".x {color: red}");
    std::string sheet = static_cast<const char*>(grid->GetStyleSheet());
    // A COLORREF holds red in its lowest byte, so RGB(1, 2, 3) is 0x030201 and has to be turned
    // round for the sheet's #010203.
    EXPECT_NE(std::string::npos, sheet.find("a:link {color: #010203"));
    EXPECT_NE(std::string::npos, sheet.find(".x {color: red}"));
    unsigned long colour;
    // Starts at a value the getter would not return, so the 0 below proves it was written.
    int isDefault = 7;
    grid->GetLinkCol(colour, isDefault);
    EXPECT_EQ(RGB(1, 2, 3), colour);
    EXPECT_EQ(0, isDefault);
}

}  // namespace
