// Fitting columns and rows to the content, and list mode.
#include <algorithm>

#include "views/grid/VTQGridCtrl.h"

namespace {

// One re-flow at a time in the whole process.
int g_reflowing = 0;

}  // namespace

// Drops every deeper level as well, so Levels() is 0 until a span need is stored again.
void GridWidthArray::Reset(int n)
{
    m_count = n < 0 ? 0 : n;
    m_levels.assign(1, std::vector<int>(m_count, 0));
}

// Levels are made on demand, level k with n - k zeros, so with 5 columns level 2 has 3 entries.
// Adding a level can move the outer vector, so don't hold a returned reference across a call that
// may create a deeper one.
std::vector<int>& GridWidthArray::Level(int level)
{
    while (static_cast<int>(m_levels.size()) <= level)
        m_levels.emplace_back(std::max(0, m_count - static_cast<int>(m_levels.size())), 0);
    return m_levels[level];
}

// Even a read creates the level and so raises Levels(); j is not checked.
int& GridWidthArray::At(int level, int j) { return Level(level)[j]; }

void CVTQGridCtrl::SizingHookFn(CGridCtrl* grid, RECT* rect, int apply)
{
    if (CVTQGridCtrl* view = dynamic_cast<CVTQGridCtrl*>(grid)) view->AutoSizeToFit(rect, apply);
}

// Columns are settled before rows, because GetCellWrappedHeight wraps text to the current column
// widths. With neither a rectangle nor apply, the sizing hook is installed just for the
// ResetScrollBars call, and through it control comes back here.
void CVTQGridCtrl::AutoSizeToFit(RECT* rect, int apply)
{
    if (!rect && !apply) {
        SetSizingHook(SizingHookFn);
        ResetScrollBars();
        SetSizingHook(nullptr);
        Refresh();
        return;
    }
    CRect work;
    if (rect)
        work = CRect(0, 0, rect->right - rect->left, rect->bottom - rect->top);
    else
        GetClientRect(&work);
    int width = work.Width();
    CDC* dc = GetDC();
    if (!dc) return;
    if (m_listMode && width > 0) ChangeListColumns(width);
    bool measuring = rect && !apply;
    CArray<int, int> keptWidths, keptHeights;
    // Saved after the list re-flow, so the arrays put back at the end match the new column count.
    if (measuring) {
        keptWidths.Copy(m_arColWidths);
        keptHeights.Copy(m_arRowHeights);
    }
    GridWidthArray t;
    int cols = GetColumnCount(), rows = GetRowCount();
    if (width > 0 && cols > 0) {
        GetCellWidths(dc, 0, t);
        // The first fit shows how much room the spans really get, and Contract caps their needs to
        // that. The second fit starts again from the single-column needs, so columns are not left
        // widened for a span need that could not be met.
        std::vector<int> needs = t.Level(0);
        ExpandForMergedCellWidths(t);
        FitCells(t, width);
        ContractMergedCellWidths(t);
        t.Level(0) = needs;
        ExpandForMergedCellWidths(t);
        FitCells(t, width);
        for (int c = 0; c < cols; ++c) m_arColWidths[c] = t.At(0, c);
    }
    if (rows > 0) {
        GetCellWidths(dc, 1, t);
        ExpandForMergedCellWidths(t);
        for (int r = 0; r < rows; ++r) m_arRowHeights[r] = t.At(0, r);
    }
    ReleaseDC(dc);
    if (measuring) {
        rect->right = rect->left + GetVirtualWidth();
        rect->bottom = rect->top + GetVirtualHeight();
        m_arColWidths.Copy(keptWidths);
        m_arRowHeights.Copy(keptHeights);
    }
}

// Fills level 0 with the needs of single columns (rows 0) or rows (rows 1), and level span - 1
// with those of merged cells. A merge over columns 2 and 3 that needs 120 is stored as At(1, 2) =
// 120. A merge as long as the whole axis adds no need.
void CVTQGridCtrl::GetCellWidths(CDC* dc, int rows, GridWidthArray& t)
{
    int nr = GetRowCount(), nc = GetColumnCount();
    int n = rows ? nr : nc;
    t.Reset(n);
    for (int i = 0; i < n; ++i) {
        int need = 0;
        int other = rows ? nc : nr;
        for (int k = 0; k < other; ++k) {
            int r = rows ? i : k, c = rows ? k : i;
            CGridCell* cell = GetCell(r, c);
            if (!cell) continue;
            if (cell->IsMerged()) {
                CCellID origin = cell->GetMergeOrigin();
                if (IsValid(origin)) {
                    CCellRange m = GetCell(origin.row, origin.col)->GetMergeRange();
                    // Skips the rest of the merge along the other axis; the loop's own step adds
                    // the last one.
                    k += rows ? m.maxCol - m.minCol : m.maxRow - m.minRow;
                    continue;
                }
                const CCellRange& m = cell->GetMergeRange();
                int span = rows ? m.GetRowSpan() : m.GetColSpan();
                if (span < n) {
                    int v;
                    if (rows) {
                        GV_ITEM item;
                        v = GetCellWrappedHeight(dc, item, r, c);
                    } else {
                        v = cell->MeasureCell(dc, 0).cx;
                    }
                    if (span <= 1)
                        need = std::max(need, v);
                    else
                        t.At(span - 1, i) = std::max(t.At(span - 1, i), v);
                }
                k += rows ? m.maxCol - m.minCol : m.maxRow - m.minRow;
                continue;
            }
            int v;
            if (rows) {
                GV_ITEM item;
                v = GetCellWrappedHeight(dc, item, r, c);
            } else {
                // GetCellWrappedHeight leaves its chosen format on the cell, so a wrapping format
                // is set for the measurement. Otherwise the width would depend on the last row
                // pass.
                UINT f = cell->GetFormat();
                cell->SetFormat((f & ~DT_SINGLELINE) | DT_WORDBREAK);
                v = cell->MeasureCell(dc, 0).cx;
                cell->SetFormat(f);
            }
            need = std::max(need, v);
        }
        t.At(0, i) = need;
    }
}

// Compares the single-line height with that of the text wrapped to the cell's columns and returns
// the larger. It also changes the cell: the format that won stays set, and a tie goes to single
// line. Cells covered by a merge return 0.
int CVTQGridCtrl::GetCellWrappedHeight(CDC* dc, GV_ITEM& item, int row, int col)
{
    item.row = row;
    item.col = col;
    item.mask = GVIF_ALL;
    if (!GetItem(&item)) return 0;
    CGridCell* cell = GetCell(row, col);
    int span = 1;
    if (cell->IsMerged()) {
        if (IsValid(cell->GetMergeOrigin())) return 0;
        span = cell->GetMergeRange().GetColSpan();
    }
    UINT format = item.nFormat;
    SetItemFormat(row, col, (format & ~DT_WORDBREAK) | DT_SINGLELINE);
    int h1 = cell->MeasureCell(dc, 0).cy;
    int margin = cell->GetMargin();
    // Margins come off once for the whole span: columns of 60 and 40 with margin 3 leave 60 - 6 -
    // 1 + 40 = 93.
    int width = GetColumnWidth(col) - 2 * margin - 1;
    for (int c = col + 1; c < col + span && c < GetColumnCount(); ++c) width += GetColumnWidth(c);
    CRect r(0, 0, std::max(width, 1), 0);
    HGDIOBJ old = SelectObject(dc->GetSafeHdc(), cell->GetFontObject());
    // A space stands in for empty text, so that an empty cell is still measured as one line.
    DrawTextA(dc->GetSafeHdc(), item.strText.IsEmpty() ? " " : static_cast<const char*>(item.strText), -1, &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | (format & ~(DT_WORDBREAK | DT_SINGLELINE)));
    SelectObject(dc->GetSafeHdc(), old);
    int h2 = r.Height() + 2 * margin + 1;
    UINT base = (format & ~(DT_WORDBREAK | DT_SINGLELINE)) | DT_EDITCONTROL | DT_VCENTER;
    if (h2 > h1) {
        SetItemFormat(row, col, base | DT_WORDBREAK);
        return h2;
    }
    SetItemFormat(row, col, base | DT_SINGLELINE);
    return h1;
}

// Widens columns until every span need is met, leaving each deeper entry as the sum of its
// columns. With columns 30 and 40 and a span need of 100, 70 is too little and both become 50.
void CVTQGridCtrl::ExpandForMergedCellWidths(GridWidthArray& t)
{
    int n = t.Count();
    for (int k = 1; k <= t.Levels(); ++k) {
        for (int j = 0; j + k < n; ++j) {
            int present = std::max(t.At(0, j + k) + t.At(k - 1, j), t.At(k - 1, j + 1) + t.At(0, j));
            if (present < t.At(k, j)) {
                AdjustCellWidths(j, j + k, t.At(k, j), t, 1);
                // The widened columns change sums already stored at lower levels, so these must be
                // worked out again.
                k = 0;  // start again from level 1
                break;
            }
            t.At(k, j) = present;
        }
    }
}

// Lowers span needs to what the fitted columns provide and leaves level 0 alone: a need of 100
// over two columns of 40 becomes 80. Levels go upwards because each builds on the one below.
void CVTQGridCtrl::ContractMergedCellWidths(GridWidthArray& t)
{
    int n = t.Count();
    for (int k = 1; k <= t.Levels(); ++k)
        for (int j = 0; j + k < n; ++j) {
            int present = std::max(t.At(0, j + k) + t.At(k - 1, j), t.At(k - 1, j + 1) + t.At(0, j));
            if (present < t.At(k, j)) t.At(k, j) = present;
        }
}

// Shares total among the columns first to last. When growing, columns above the equal share keep
// their width; when shrinking, those below it do. Shrinking 10, 50, 90 to 120 keeps 10, then 50
// once the share has risen to 55, and leaves 60 for the last.
void CVTQGridCtrl::AdjustCellWidths(int first, int last, int total, GridWidthArray& t, int grow)
{
    if (first < 0 || last >= t.Count() || first > last) return;
    std::vector<int>& w = t.Level(0);
    std::vector<bool> open(w.size(), false);
    int m = last - first + 1;
    for (int i = first; i <= last; ++i) open[i] = true;
    bool closed = true;
    while (closed && m > 0) {
        closed = false;
        int share = total / m;
        for (int i = first; i <= last; ++i) {
            if (!open[i]) continue;
            if ((grow && w[i] > share) || (!grow && w[i] < share)) {
                open[i] = false;
                total -= w[i];
                --m;
                closed = true;
            }
        }
    }
    for (int i = first; i <= last && m > 0; ++i) {
        if (!open[i]) continue;
        // Dividing what is left anew each time makes the widths add up exactly: 10 over three
        // columns gives 3, 4, 3.
        w[i] = (total + m / 2) / m;
        total -= w[i];
        --m;
    }
}

void CVTQGridCtrl::FitCells(GridWidthArray& t, int total)
{
    int n = t.Count();
    if (n <= 0) return;
    int sum = 0;
    for (int v : t.Level(0)) sum += v;
    if (sum != total) AdjustCellWidths(0, n - 1, total, t, sum < total ? 1 : 0);
}

// A missing cell counts as empty, while a blank one with a background other than the default still
// counts as an item.
int CVTQGridCtrl::IsEmptyItem(int row, int col)
{
    CVTQGridCell* cell = GetGridCell(row, col);
    if (!cell) return 1;
    COLORREF bk = cell->GetBackClr();
    return cell->GetText().IsEmpty() && (bk == CLR_DEFAULT || bk == m_defaultBg) && !cell->GetBitmap() &&
           cell->GetCid().IsNull();
}

// Treats the grid as one row-by-row list, without its trailing empty cells, and re-flows it to as
// many columns of the widest item as fit. At width 500 and widest 120, 10 items get 4 columns and
// 3 rows.
void CVTQGridCtrl::ChangeListColumns(int width)
{
    if (g_reflowing) return;
    int rows = GetRowCount(), cols = GetColumnCount();
    CDC* dc = GetDC();
    if (!dc) return;
    // The print cell is kept as a list index so that it follows its item to the new place.
    int index = PrintCellValid() ? m_printCell.col + cols * m_printCell.row : -1;
    int count = rows * cols;
    while (count > 0 && IsEmptyItem((count - 1) / cols, (count - 1) % cols)) --count;
    int widest = 0;
    for (int i = 0; i < count; ++i)
        if (CGridCell* cell = GetCell(i / cols, i % cols)) widest = std::max<int>(widest, cell->MeasureCell(dc, 0).cx);
    ReleaseDC(dc);
    if (count == 0) {
        SetColumnCount(0);
        SetRowCount(0);
        m_printCell = CCellID();
        return;
    }
    // Items with nothing to measure take one column each way the width allows.
    int k = widest > 0 ? width / widest : count;
    // Keeps one column even when the widest item does not fit, and never more columns than items.
    k = std::max(1, std::min(k, count));
    if (k == cols) return;
    int newRows = (count + k - 1) / k;
    m_printCell = index >= 0 ? CCellID(index / k, index % k) : CCellID();
    // Resizing may lead back into sizing, and a nested re-flow would find items half moved.
    g_reflowing = 1;
    if (newRows > rows) SetRowCount(newRows);
    if (k > cols) {
        SetColumnCount(k);
        // Going upwards, each target is a new column or a place already left. From 2 to 3 columns,
        // item 2 moves to (0, 2), then item 3 takes (1, 0).
        for (int i = cols; i < count; ++i) SwapCells(i / k, i % k, i / cols, i % cols);
    } else {
        // Narrowing runs from the end for the same reason, and the surplus columns go only once
        // their items have moved out.
        for (int i = count - 1; i >= k; --i) SwapCells(i / k, i % k, i / cols, i % cols);
        SetColumnCount(k);
    }
    if (newRows < rows) SetRowCount(newRows);
    g_reflowing = 0;
    // A print cell beyond the last item may have lost its row.
    if (!IsValid(m_printCell)) m_printCell = CCellID();
}

// The cell objects themselves change places, so serial, link and picture travel along. If either
// is missing, nothing moves.
void CVTQGridCtrl::SwapCells(int row1, int col1, int row2, int col2)
{
    CGridCell* a = GetCell(row1, col1);
    CGridCell* b = GetCell(row2, col2);
    if (!a || !b) return;
    SetCell(row1, col1, b);
    SetCell(row2, col2, a);
}
