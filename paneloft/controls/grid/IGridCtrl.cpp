/*
 * Shows a grid element in a CVTQGridCtrl and keeps the two in step: setters write the element and
 * change the view or its style sheet. Element positions count from 1 as column and row, while view
 * cells count from 0 as row and column. In list mode the element is one column of n items, which
 * the view wraps over as many columns as it has. The put methods set the current cell, choose a
 * print cell, clear it and print into it. Changes that may alter the layout ask for a fit, and a
 * short timer merges those requests into one.
 */
#include "controls/grid/IGridCtrl.h"

#include <algorithm>
#include <set>

#include "views/text/ElemFont.h"

namespace {

// Child, visible, clip siblings. Not a tab stop: a dialog would give the
// grid the focus a skin's input line should have.
const DWORD kGridStyle = 0x54000000;

// Grid, info and tab windows take ids from their own range, so they never
// meet the ids the client numbers its controls and commands with (1000 + n)
// and stay within 16 bits (0xFFFF is the labels' and bars' id).
const UINT kFirstOwnId = 0x8000;
const UINT kLastOwnId = 0xFFFE;

// One size handling at a time among all grid controls.
int g_inSize = 0;

// Writes red, green, blue as a style sheet expects them: 255, 128, 0 gives "#ff8000".
CString HexColour(const IColor& c)
{
    CString s;
    s.Format("#%02x%02x%02x", c.r, c.g, c.b);
    return s;
}

// An image that arrives after its cell was laid out can change the cell's size, so a new fit is
// requested.
int ImageLoaded(CWnd* grid, void*)
{
    if (CIGridCtrl* g = dynamic_cast<CIGridCtrl*>(grid)) g->RequestResize();
    return 1;
}

// A COLORREF holds red in its lowest byte: 0x0080FF gives red 255, green 128, blue 0.
IColor ColourOf(unsigned long colour)
{
    return IColor(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255, 255);
}

}  // namespace

BEGIN_MESSAGE_MAP(CIGridCtrl, CVTQGridCtrl)
ON_WM_SIZE()
END_MESSAGE_MAP()

UINT CIGridCtrl::NextSiblingId(CWnd* parent)
{
    // Normally gives one more than the largest id in the range and leaves gaps alone: siblings
    // 1001, 0x8000 and 0x8002 give 0x8003. Only when the last id is taken does it look for the
    // lowest free one; with none free it returns the last id, which is then a duplicate.
    std::set<UINT> used;
    UINT largest = 0;
    HWND p = parent ? parent->GetSafeHwnd() : nullptr;
    for (HWND child = p ? ::GetWindow(p, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        LONG_PTR id = ::GetWindowLongPtrA(child, GWLP_ID);
        if (id < static_cast<LONG_PTR>(kFirstOwnId) || id > static_cast<LONG_PTR>(kLastOwnId)) continue;
        used.insert(static_cast<UINT>(id));
        largest = std::max(largest, static_cast<UINT>(id));
    }
    if (!largest) return kFirstOwnId;
    if (largest < kLastOwnId) return largest + 1;
    for (UINT id = kFirstOwnId; id <= kLastOwnId; ++id)
        if (!used.count(id)) return id;
    return kLastOwnId;
}

// The window must exist before Update, whose setters work on the view, and so must the control's
// own element, which they write to. The forced update then pushes every listed value without
// comparing. With a null elem the fresh element's defaults stay, and the closing UpdatePrinter
// still builds a style sheet from them.
CIGridCtrl::CIGridCtrl(int, CWnd* parent, IGridElem* elem) : m_resizePending(0), m_fitCount(0)
{
    CRect client(0, 0, 0, 0);
    if (parent && parent->GetSafeHwnd()) parent->GetClientRect(&client);
    CVTQGridCtrl::Create(client, parent, NextSiblingId(parent), kGridStyle);
    if (parent && parent->GetSafeHwnd()) CWnd::SetFont(parent->GetFont(), FALSE);
    SetImageLoadedCallback(ImageLoaded);
    SetWnd(this);
    SetWindowElem(new IGridElem());
    BeginBuild();
    Update(elem, 1);
    EndBuild();
    UpdatePrinter();
}

// The timer holds a bare pointer to this control, so it must be stopped before the object goes.
CIGridCtrl::~CIGridCtrl() { m_resizeTimer.Abort(); }

// ---------------------------------------------------------------------------
// Update

void CIGridCtrl::Update(IElem* elem, int force)
{
    if (!elem) return;
    CIWindowCtrl::Update(elem, force);
    IGridElem* n = dynamic_cast<IGridElem*>(elem);
    IGridElem* o = GridElem();
    if (!n || !o || n == o) return;
    // List mode goes first because SetGridSize and SetCurrentCell read their arguments by it; the
    // size goes before the current cell, which can itself grow the grid by one.
    if (force || n->isList != o->isList) SetList(n->isList);
    if (force || n->cells != o->cells) SetGridSize(n->cells.cx, n->cells.cy);
    if (force || n->currentCell != o->currentCell) SetCurrentCell(n->currentCell.x, n->currentCell.y);
    if (force || n->showLines.value != o->showLines.value) SetShowLines(n->showLines.value);
    if (force || n->smallIcons != o->smallIcons) SetSmallIcons(n->smallIcons);
    if (force || n->showNames != o->showNames) SetShowNames(n->showNames);
    if (force || n->httpImages != o->httpImages) SetHttpImagesEnabled(n->httpImages);
    if (force || n->linkColor != o->linkColor) SetLinkCol(n->linkColor.ToColorRef(), n->linkColor.isDefault);
    if (force || n->visitedColor != o->visitedColor)
        SetVisitedCol(n->visitedColor.ToColorRef(), n->visitedColor.isDefault);
    if (force || n->lineColor != o->lineColor) SetLineCol(n->lineColor.ToColorRef(), n->lineColor.isDefault);
    if (force || n->style != o->style) SetStyle(CString(n->style.Get()));
    // The cell span is compared only in an unforced update.
    if (force) return;
    CCellID cur(o->currentCell.y - 1, o->currentCell.x - 1);
    if (IsValid(cur)) {
        int cx = 1, cy = 1;
        GetCellSpan(cx, cy);
        // A span of 0 in the new element means "leave as it is": 0 by 2 on an unmerged cell asks
        // for 1 by 2.
        if ((n->cellSpan.cx && n->cellSpan.cx != cx) || (n->cellSpan.cy && n->cellSpan.cy != cy))
            SetCellSpan(n->cellSpan.cx ? n->cellSpan.cx : cx, n->cellSpan.cy ? n->cellSpan.cy : cy);
    }
}

// Rebuilds the sheet that the put methods hand to the parser, so a change here reaches a cell's
// text when that cell is next printed. The element's own style comes last and so wins over the
// rules above it of equal weight.
void CIGridCtrl::UpdatePrinter()
{
    IGridElem* e = GridElem();
    if (!e) return;
    CString font, part;
    ElemFontDeclarations(e, this, font);
    m_styleSheet.Format(
        "body {%sbackground: %s; color: %s}\na:link {color: %s; text-decoration: underline}\n"
        "a:visited {color: %s}\nimg.icon {width: 16px; height: 16px}\n%s",
        static_cast<const char*>(font), static_cast<const char*>(HexColour(e->backColor)),
        static_cast<const char*>(HexColour(e->textColor)), static_cast<const char*>(HexColour(e->linkColor)),
        static_cast<const char*>(HexColour(e->visitedColor)), e->style.Get());
}

// ---------------------------------------------------------------------------
// Getters and setters

void CIGridCtrl::GetGridSize(int& columns, int& rows)
{
    columns = GridElem()->cells.cx;
    rows = GridElem()->cells.cy;
}

// In grid mode each count is applied on its own and a negative one leaves that dimension alone. In
// list mode the two arguments together give a number of items, and the call can only shrink the
// list; growth happens in ChoosePrintCell.
void CIGridCtrl::SetGridSize(int columns, int rows)
{
    IGridElem* e = GridElem();
    if (!GetAdjustableGridMode()) {
        if (columns >= 0) {
            e->cells.cx = columns;
            SetColumnCount(columns);
        }
        if (rows >= 0) {
            e->cells.cy = rows;
            SetRowCount(rows);
        }
        RequestResize();
        return;
    }
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    int wanted = columns * rows;
    // One count may be 0 in list mode: 0 by 5 and 5 by 0 both mean five items.
    if (!wanted) wanted = columns + rows;
    int c = GetColumnCount();
    int have = c * GetRowCount();
    if (wanted >= have) return;
    // No columns: nothing to divide by; the list is emptied.
    if (c <= 0) return;
    // Rounds up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows.
    int needRows = (wanted + c - 1) / c;
    if (needRows < GetRowCount()) SetRowCount(needRows);
    // A list that fits in one row also loses its spare columns, so that no empty cells follow the
    // last item.
    if (needRows == 1) {
        SetColumnCount(wanted);
        e->cells = ISize(1, wanted);
        return;
    }
    if (wanted % c) {
        int last = GetRowCount() - 1;
        CCellID saved = GetPrintCell();
        // Empties the cells after the last item: with 7 items in 3 columns, 7 % 3 = 1, so columns
        // 1 and 2 of the last row are cleared. Clear works on the print cell, which is why that is
        // moved and then restored.
        for (int col = wanted % c; col < c; ++col) {
            SetPrintCell(last, col);
            Clear();
        }
        SetPrintCell(saved.row, saved.col);
    }
    e->cells = ISize(1, wanted);
    RequestResize();
}

void CIGridCtrl::GetCurrentCell(int& column, int& row)
{
    column = GridElem()->currentCell.x;
    row = GridElem()->currentCell.y;
}

// In list mode a positive row is the item number and a column above 1 is refused; without a row,
// the column is taken as the item number. In grid mode a value of 0 or less keeps that coordinate.
void CIGridCtrl::SetCurrentCell(int column, int row)
{
    IGridElem* e = GridElem();
    if (GetAdjustableGridMode()) {
        if (row > 0) {
            if (column > 1) return;
            e->currentCell = IPosition(1, row);
        } else if (column > 0) {
            e->currentCell = IPosition(1, column);
        }
        return;
    }
    // Naming the column just past the end adds it, and likewise for rows below. In a grid of 3
    // columns, 4 grows it, while 6 is stored without growing and leaves the print cell outside the
    // grid.
    if (column == GetColumnCount() + 1) {
        SetColumnCount(column);
        e->cells.cx = column;
        RequestResize();
    }
    if (row == GetRowCount() + 1) {
        SetRowCount(row);
        e->cells.cy = row;
        RequestResize();
    }
    if (column > 0) e->currentCell.x = column;
    if (row > 0) e->currentCell.y = row;
    SetPrintCell(e->currentCell.y - 1, e->currentCell.x - 1);
    int cx, cy;
    // Called for its side effect: it stores the new current cell's span in the element.
    GetCellSpan(cx, cy);
}

// Besides answering, this refreshes the element's cellSpan from the view's merged range, giving 1
// by 1 for an invalid cell. In list mode it answers 1 by 1 and leaves the element alone.
void CIGridCtrl::GetCellSpan(int& columns, int& rows)
{
    IGridElem* e = GridElem();
    columns = rows = 1;
    if (GetAdjustableGridMode()) return;
    CCellID cur(e->currentCell.y - 1, e->currentCell.x - 1);
    if (IsValid(cur)) {
        CCellRange m = GetMergedRange(cur.row, cur.col);
        columns = m.GetColSpan();
        rows = m.GetRowSpan();
    }
    e->cellSpan = ISize(columns, rows);
}

void CIGridCtrl::SetCellSpan(int columns, int rows)
{
    IGridElem* e = GridElem();
    if (GetAdjustableGridMode()) return;
    CCellID cur(e->currentCell.y - 1, e->currentCell.x - 1);
    if (!IsValid(cur)) {
        e->cellSpan = ISize(1, 1);
        return;
    }
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    CCellRange present = GetMergedRange(cur.row, cur.col);
    CCellID start = cur;
    // A current cell inside a merged block stands for the whole block, so the old block is split
    // first and the new one starts at its top left cell.
    if (present.Count() > 1) {
        start = present.GetTopLeft();
        SplitCells(present);
    }
    // The range is cut at the grid's edge: 3 columns asked for from the third of 4 ends at the
    // fourth, and the span stored below is 2.
    CCellRange range(start.row, start.col, std::min(start.row + rows - 1, GetRowCount() - 1),
                     std::min(start.col + columns - 1, GetColumnCount() - 1));
    MergeCells(range);
    RequestResize();
    e->cellSpan = ISize(range.GetColSpan(), range.GetRowSpan());
}

void CIGridCtrl::GetShowLines(int& lines) { lines = GridElem()->showLines.value; }

void CIGridCtrl::SetShowLines(int lines)
{
    // Values outside 1 to 3 mean no lines.
    if (lines < 1 || lines > 3) lines = 0;
    SetGridLines(lines);
    GridElem()->showLines.value = lines;
    Refresh();
}

void CIGridCtrl::GetSmallIcons(int& on) { on = GridElem()->smallIcons; }

void CIGridCtrl::SetSmallIcons(int on)
{
    GridElem()->smallIcons = on ? 1 : 0;
    // The icons come from the handler, so each cell with a cid has to be asked for again in the
    // new size.
    UpdateCids();
    RequestResize();
}

void CIGridCtrl::GetShowNames(int& on) { on = GridElem()->showNames; }

void CIGridCtrl::SetShowNames(int on)
{
    GridElem()->showNames = on ? 1 : 0;
    UpdateCids();
    RequestResize();
}

void CIGridCtrl::GetHttpImagesEnabled(int& on) { on = GridElem()->httpImages; }

void CIGridCtrl::SetHttpImagesEnabled(int on)
{
    GridElem()->httpImages = on ? 1 : 0;
    CVTQGridCtrl::SetHttpImagesEnabled(on);
}

void CIGridCtrl::GetList(int& on) { on = GridElem()->isList; }

void CIGridCtrl::SetList(int on)
{
    on = on ? 1 : 0;
    IGridElem* e = GridElem();
    // Both flags must agree before the call is skipped, since the view's mode can differ from the
    // element's.
    if (on == e->isList && on == GetAdjustableGridMode()) return;
    int c = GetColumnCount(), r = GetRowCount();
    if (on) {
        IPosition cur = e->currentCell;
        // Items are numbered row by row: with 3 columns, column 2 of row 3 becomes item (3 - 1) *
        // 3 + 2 = 8.
        e->currentCell = IPosition(1, (cur.y - 1) * c + cur.x);
        // A list item takes exactly one cell, so merged blocks cannot stay.
        UnMergeAll();
        e->cells = ISize(1, c * r);
        e->cellSpan = ISize(1, 1);
    } else {
        int n = e->currentCell.y;
        int cols = c > 0 ? c : 1;
        // The reverse of the numbering above: item 8 in 3 columns gives column 7 % 3 + 1 = 2 and
        // row 7 / 3 + 1 = 3. An item number below 1 is left as it is.
        if (n > 0) e->currentCell = IPosition((n - 1) % cols + 1, (n - 1) / cols + 1);
        e->cells = ISize(c, r);
    }
    e->isList = static_cast<uint8_t>(on);
    SetAdjustableGridMode(on);
    RequestResize();
}

void CIGridCtrl::GetLinkCol(unsigned long& colour, int& isDefault)
{
    colour = GridElem()->linkColor.ToColorRef();
    isDefault = 0;
}

void CIGridCtrl::SetLinkCol(unsigned long colour, int)
{
    GridElem()->linkColor = ColourOf(colour);
    // Link colours reach the cells only through the style sheet, so the sheet is rebuilt.
    UpdatePrinter();
}

void CIGridCtrl::GetVisitedCol(unsigned long& colour, int& isDefault)
{
    colour = GridElem()->visitedColor.ToColorRef();
    isDefault = 0;
}

void CIGridCtrl::SetVisitedCol(unsigned long colour, int)
{
    GridElem()->visitedColor = ColourOf(colour);
    UpdatePrinter();
}

void CIGridCtrl::GetLineCol(unsigned long& colour, int& isDefault)
{
    colour = GridElem()->lineColor.ToColorRef();
    isDefault = 0;
}

void CIGridCtrl::SetLineCol(unsigned long colour, int)
{
    SetGridLineColor(colour & 0xFFFFFF);
    GridElem()->lineColor = ColourOf(colour);
    Refresh();
}

void CIGridCtrl::GetStyle(CString& style) { style = GridElem()->style.Get(); }

void CIGridCtrl::SetStyle(CString style)
{
    GridElem()->style = static_cast<const char*>(style);
    UpdatePrinter();
}

void CIGridCtrl::SetFont(CString family, int size, CString style)
{
    CIWindowCtrl::SetFont(family, size, style);
    UpdatePrinter();
}

void CIGridCtrl::SetFgCol(unsigned long colour, int)
{
    PutDefaultColor(colour & 0xFFFFFF);
    GridElem()->textColor = ColourOf(colour);
    UpdatePrinter();
}

void CIGridCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    // Read back after the base class has run, so the view gets the colour that the element now
    // holds.
    COLORREF bk = GridElem()->backColor.ToColorRef();
    GetDefaultCell(FALSE, FALSE)->SetBackClr(bk);
    SetGridBkColor(bk);
    // Cells still on the old default follow; the print cell's own style does not.
    CCellID saved = GetPrintCell();
    SetPrintCell(-1, -1);
    PutDefaultBgColor(bk);
    SetPrintCell(saved.row, saved.col);
    UpdatePrinter();
    Refresh();
}

// ---------------------------------------------------------------------------
// Output verbs

void CIGridCtrl::ApplyWhere(const char* where)
{
    if (!where || !*where) return;
    IPosition pos;
    if (pos.Parse(where)) SetCurrentCell(pos.x, pos.y);
}

// Points the view's print cell at the element's current cell and returns nonzero when that cell
// exists. With grow set, a list gains the rows it needs for the item, and a first column if it has
// none; a grid is never grown here.
int CIGridCtrl::ChoosePrintCell(int grow)
{
    IGridElem* e = GridElem();
    // The element's flag: a put switches the view's list mode off meanwhile.
    if (!e->isList) {
        SetPrintCell(e->currentCell.y - 1, e->currentCell.x - 1);
        return IsValid(GetPrintCell());
    }
    int n = e->currentCell.y;
    if (GetColumnCount() <= 0) {
        if (!grow) {
            SetPrintCell(-1, -1);
            return 0;
        }
        SetColumnCount(1);
    }
    int c = GetColumnCount();
    if (n < 1) {
        SetPrintCell(-1, -1);
        return 0;
    }
    // Item 8 in 3 columns is row 7 / 3 = 2, column 7 % 3 = 1.
    int row = (n - 1) / c, col = (n - 1) % c;
    if (grow && row >= GetRowCount()) {
        SetRowCount(row + 1);
        // Growth is by whole rows, so the item count includes the unused cells of the last row:
        // adding item 8 in 3 columns records 9.
        e->cells = ISize(1, GetRowCount() * c);
    }
    SetPrintCell(row, col);
    return IsValid(GetPrintCell());
}

int CIGridCtrl::PutClear(const char* where)
{
    ApplyWhere(where);
    // Without growing, so clearing an item past the end does not create it.
    if (!ChoosePrintCell(0)) return 1;
    Clear();
    ClearParser();
    SetDefaultStyleSheet(m_styleSheet);
    PutSimpleText("", -1);
    RequestResize();
    return 1;
}

int CIGridCtrl::PutText(CString text, const char* where)
{
    // Must come before list mode is switched off below, because SetCurrentCell reads the position
    // by the view's mode.
    ApplyWhere(where);
    text.TrimRight();
    // Text that is blank after trimming clears the cell. The position has already been applied, so
    // none is passed on.
    if (text.IsEmpty()) return PutClear(nullptr);
    int list = GetAdjustableGridMode();
    // The view is taken out of list mode while printing and put back afterwards. ChoosePrintCell
    // still numbers items correctly because it goes by the element's flag.
    if (list) SetAdjustableGridMode(0);
    if (ChoosePrintCell(1)) {
        Clear();
        ClearParser();
        SetDefaultStyleSheet(m_styleSheet);
        PrintText(text);
    }
    if (list) SetAdjustableGridMode(1);
    RequestResize();
    return 1;
}

int CIGridCtrl::PutObject(Cid cid, const char* where)
{
    ApplyWhere(where);
    int list = GetAdjustableGridMode();
    if (list) SetAdjustableGridMode(0);
    if (ChoosePrintCell(1)) {
        Clear();
        ClearParser();
        SetDefaultStyleSheet(m_styleSheet);
        // Gives the cell some content even when there is no handler to supply an icon and a name.
        PrintText("&nbsp;");
        if (m_handler) {
            ObjectInfoRequest request;
            request.cid = cid;
            request.smallIcons = GridElem()->smallIcons;
            m_handler->GetObjectInfo(&request);
            if (request.imageList) SetImageList(request.imageList);
            PutCidImage(cid, request.imageIndex);
            CString name = request.name;
            // The leading space separates the name from the icon; without an icon or a name none
            // is added.
            if (request.imageIndex >= 0 && !name.IsEmpty()) name = " " + name;
            CCellID p = GetPrintCell();
            SetItemText(p.row, p.col, name);
        }
    }
    if (list) SetAdjustableGridMode(1);
    RequestResize();
    return 1;
}

// Asks the handler again about every cell that holds a cid and puts in the current icon and name.
// It runs when the icon size or the showing of names changes; without a handler nothing happens.
void CIGridCtrl::UpdateCids()
{
    if (!m_handler) return;
    int changed = 0, found = 0, listSet = 0;
    CCellID saved = GetPrintCell();
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            CVTQGridCell* cell = GetGridCell(r, c);
            if (!cell || cell->GetCid().IsNull()) continue;
            found = 1;
            ObjectInfoRequest request;
            request.cid = cell->GetCid();
            request.smallIcons = GridElem()->smallIcons;
            m_handler->GetObjectInfo(&request);
            // The first image list the handler supplies serves the whole grid, so it is set only
            // once per pass.
            if (!listSet && request.imageList) {
                SetImageList(request.imageList);
                listSet = 1;
            }
            SetPrintCell(r, c);
            PutCidImage(request.cid, request.imageIndex);
            CString name = GridElem()->showNames ? request.name : CString();
            if (request.imageIndex >= 0 && !name.IsEmpty()) name = " " + name;
            // Only changed text calls for a new fit; if the names are the same, a repaint is
            // enough to show the icons.
            if (GetItemText(r, c) != name) {
                SetItemText(r, c, name);
                changed = 1;
            }
        }
    SetPrintCell(saved.row, saved.col);
    if (changed)
        RequestResize();
    else if (found)
        Refresh();
}

// Reports once per cell, so a cid that stands in several cells is reported several times.
void CIGridCtrl::CidsInUse(void (*report)(Cid))
{
    if (!report) return;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            CVTQGridCell* cell = GetGridCell(r, c);
            if (cell && !cell->GetCid().IsNull()) report(cell->GetCid());
        }
}

void CIGridCtrl::ReleaseImageList(HIMAGELIST list)
{
    // Lets go of the list only if it is the one in use; the grid keeps any other.
    if (GetImageList() && GetImageList()->GetSafeHandle() == list) SetImageList(nullptr);
}

// ---------------------------------------------------------------------------
// Mouse support

int CIGridCtrl::GetDragDropName(CPoint pt, CString& name)
{
    // Names the cell under the point as "column,row" counted from 1, so view row 2, column 1 is
    // "2,3"; in list mode the name is a single number. Outside the cells the name is empty and the
    // result is still 1.
    CCellID id = GetCellFromPt(pt);
    name.Empty();
    if (!IsValid(id)) return 1;
    if (GetAdjustableGridMode())
        name.Format("%d", ListIndex(id.row, id.col));
    else
        name.Format("%d,%d", id.col + 1, id.row + 1);
    return 1;
}

// Returns 1 only for a cell that holds a cid. The position in x and y is filled in for any cell
// hit, even one without a cid, and is -1 when no cell lies there.
int CIGridCtrl::HitCid(CPoint pt, Cid& cid, int& x, int& y, int& iconX, int& iconY)
{
    x = y = -1;
    iconX = iconY = 0;
    CCellID id = GetCellFromPt(pt);
    CVTQGridCell* cell = GetGridCell(id.row, id.col);
    if (!cell) {
        cid.Clear();
        return 0;
    }
    if (GetAdjustableGridMode()) {
        x = 1;
        y = ListIndex(id.row, id.col);
    } else {
        x = id.col + 1;
        y = id.row + 1;
    }
    cid = cell->GetCid();
    if (cid.IsNull()) {
        cid.Clear();
        return 0;
    }
    CRect rect;
    if (GetCellRect(id.row, id.col, &rect)) {
        CRect icon = cell->GetPartRect(id.row, id.col, rect, GVPART_ICON);
        if (!icon.IsRectEmpty()) {
            // Offsets count from 1, rightwards from the icon's left edge and upwards from its
            // bottom. For an icon with left 10 and bottom 30, the point 12, 25 gives 3 and 5. Both
            // stay 0 when the cell shows no icon.
            iconX = pt.x - icon.left + 1;
            iconY = icon.bottom - pt.y;
        }
    }
    return 1;
}

void CIGridCtrl::MouseSrcParams(CPoint pt, CString& params)
{
    CCellID id = GetCellFromPt(pt);
    // Outside the cells the caller's params stay untouched; on a cell they are replaced, not
    // appended to.
    if (!IsValid(id)) return;
    CString part;
    if (GetAdjustableGridMode())
        part.Format(";drag-cell=%d", ListIndex(id.row, id.col));
    else
        part.Format(";drag-cell=%d,%d", id.col + 1, id.row + 1);
    params = part;
}

void CIGridCtrl::MouseTrgParams(CPoint pt, CString& params)
{
    CCellID id = GetCellFromPt(pt);
    if (!IsValid(id)) return;
    CString part;
    if (GetAdjustableGridMode())
        part.Format(";drop-cell=%d", ListIndex(id.row, id.col));
    else
        part.Format(";drop-cell=%d,%d", id.col + 1, id.row + 1);
    params = part;
}

// ---------------------------------------------------------------------------
// Coalesced fitting

void CIGridCtrl::ResizeTimer(void* data) { static_cast<CIGridCtrl*>(data)->AutoSizeEvent(); }

// Requests made while one is pending or the timer runs are dropped, so a burst of changes within a
// tenth of a second costs a single fit. If the timer cannot start, the fit is done at once.
void CIGridCtrl::RequestResize()
{
    if (m_resizePending || m_resizeTimer.IsRunning()) return;
    m_resizePending = 1;
    if (m_resizeTimer.Start(TimeLib::FracSeconds(0.1), 1, ResizeTimer, this) == -1) AutoSizeEvent();
}

void CIGridCtrl::Fit()
{
    ++m_fitCount;
    AutoSizeToFit(nullptr, 0);
}

void CIGridCtrl::AutoSizeEvent()
{
    m_resizePending = 0;
    // The timer can fire after the window has been destroyed, when there is nothing left to fit.
    if (GetSafeHwnd()) Fit();
}

void CIGridCtrl::OnSize(UINT type, int cx, int cy)
{
    // Fitting can change the window's size or scroll bars and so send WM_SIZE again. The shared
    // flag drops such nested calls, including those that reach another grid meanwhile.
    if (g_inSize) return;
    g_inSize = 1;
    SuspendScrollBars(TRUE);
    CVTQGridCtrl::OnSize(type, cx, cy);
    SuspendScrollBars(FALSE);
    Fit();
    // The fit just done also covers a waiting request; a timer that is already running still fires
    // and fits once more.
    m_resizePending = 0;
    g_inSize = 0;
}
