/*
 * Implements a scrolling grid window over a table of heap-allocated cell objects, which the grid
 * owns and deletes when their rows or columns go. A cell knows its grid and its place, and leaves
 * a font, colour or margin it has not set to one of four default cells chosen by whether its row
 * and column are fixed. Painting runs from OnPaint through DrawGrid to each cell's DrawCell, while
 * clicks go the other way, from a point through GetCellFromPt to the focus and selection bits in
 * the cells. Drawing and hit testing share the pixel offsets m_scrollX and m_scrollY, which
 * ClampScroll keeps in range once a window exists. The item, size and merge setters change data
 * only, so a caller follows them with Refresh, or with ResetScrollBars when sizes changed.
 */
#include "grid/GridCtrl.h"

#include <algorithm>
#include <cstring>

namespace {

// DT_VCENTER works only together with DT_SINGLELINE, so a cell given a multi-line format loses the
// vertical centring too. DT_NOPREFIX keeps an ampersand in the text visible instead of underlining
// the next letter.
const UINT kDefaultFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
const int kDefaultMargin = 2;

// Takes the system's message box font and falls back to the stock GUI font if the metrics can't be
// read. The result is a description, not a handle, so the caller has nothing to free.
LOGFONT DefaultLogFont()
{
    LOGFONT lf = {};
    NONCLIENTMETRICSA ncm = {};
    // SystemParametersInfo checks this size and fails if it is not filled in beforehand.
    ncm.cbSize = sizeof(ncm);
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
        lf = ncm.lfMessageFont;
    else
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    return lf;
}

}  // namespace

// ---------------------------------------------------------------------------
// CGridCell

IMPLEMENT_DYNCREATE(CGridCell, CObject)

CGridCell::CGridCell()
    : m_grid(nullptr), m_row(-1), m_col(-1), m_format(kDefaultFormat), m_state(0), m_image(-1),
      m_bk(CLR_DEFAULT), m_fg(CLR_DEFAULT), m_data(0), m_lf(), m_hasFont(0), m_font(nullptr),
      m_margin(-1)
{
}

// Frees only the font handle this cell created. One borrowed from a default cell is never stored
// in m_font, so it can't be deleted twice.
CGridCell::~CGridCell()
{
    if (m_font) DeleteObject(m_font);
}

// Returns the contents and look to the constructor's values but keeps m_grid, m_row and m_col, so
// the cell stays usable at its place in the table.
void CGridCell::Reset()
{
    m_text.Empty();
    m_format = kDefaultFormat;
    m_state = 0;
    m_image = -1;
    m_bk = m_fg = CLR_DEFAULT;
    m_data = 0;
    SetFont(nullptr);
    m_margin = -1;
    m_mergeRange = CCellRange();
    m_mergeOrigin = CCellID();
}

// Stores the description and drops the cached handle, so GetFontObject builds a new one at the
// next use. Null makes the cell inherit again; m_lf then keeps its old value, which m_hasFont
// marks as not in use.
void CGridCell::SetFont(const LOGFONT* lf)
{
    if (m_font) {
        DeleteObject(m_font);
        m_font = nullptr;
    }
    m_hasFont = lf ? 1 : 0;
    if (lf) m_lf = *lf;
}

// Looks for a font in three steps: the cell's own description, then the default cell for its
// position, then the system font. Handles are created on first use and stay the property of the
// cell that made them, so callers must not delete the result, and a later SetFont on that cell
// invalidates it.
HFONT CGridCell::GetFontObject()
{
    if (m_hasFont) {
        if (!m_font) m_font = CreateFontIndirectA(&m_lf);
        return m_font;
    }
    CGridCell* def = GetDefaultCell();
    // The default cells are made without a grid, so for them GetDefaultCell gives null and the
    // lookup ends here rather than recursing. The test against this covers a default cell that has
    // been given a grid.
    if (def && def != this) return def->GetFontObject();
    if (!m_font) {
        LOGFONT lf = DefaultLogFont();
        m_font = CreateFontIndirectA(&lf);
    }
    return m_font;
}

// A negative margin means inherit. With -1 here and 2 in the default cell the result is 2; if the
// default is negative as well, kDefaultMargin applies. Zero is a real margin and is not inherited.
int CGridCell::GetMargin() const
{
    if (m_margin >= 0) return m_margin;
    CGridCell* def = GetDefaultCell();
    return (def && def != this && def->m_margin >= 0) ? def->m_margin : kDefaultMargin;
}

// Depends on the current fixed counts, so changing those moves a cell to another set of defaults
// without touching the cell. The coordinates -1 of a cell not yet placed count as not fixed.
CGridCell* CGridCell::GetDefaultCell() const
{
    if (!m_grid) return nullptr;
    return m_grid->GetDefaultCell(m_row >= 0 && m_row < m_grid->GetFixedRowCount(),
                                  m_col >= 0 && m_col < m_grid->GetFixedColumnCount());
}

// Measures text in the cell's font and adds the margins and the grid line. A text of 30 by 13
// pixels with margin 2 gives 35 by 18. Format 0 stands for the cell's own format; without a device
// context only the margins are returned.
CSize CGridCell::GetTextExtent(const char* text, CDC* dc, UINT format)
{
    int margin = GetMargin();
    if (!dc) return CSize(2 * margin, 2 * margin);
    if (!format) format = m_format;
    HGDIOBJ old = SelectObject(dc->GetSafeHdc(), GetFontObject());
    CSize size;
    // Empty text has no width but still counts as one line high, so a row sized from empty cells
    // does not collapse.
    if (!text || !*text) {
        TEXTMETRICA tm;
        GetTextMetricsA(dc->GetSafeHdc(), &tm);
        size = CSize(0, tm.tmHeight + tm.tmExternalLeading);
    } else if (format & DT_SINGLELINE) {
        CRect r(0, 0, 0, 0);
        DrawTextA(dc->GetSafeHdc(), text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        size = CSize(r.Width(), r.Height());
    } else {
        // The widest line.
        CRect r(0, 0, 0, 0);
        // Without DT_WORDBREAK the zero-width rectangle does not wrap the text; lines end only at
        // the breaks in the text itself.
        DrawTextA(dc->GetSafeHdc(), text, -1, &r, DT_CALCRECT | DT_NOPREFIX);
        size = CSize(r.Width(), r.Height());
    }
    // The caller's font goes back into the device context, since the cell's handle may be deleted
    // by a later SetFont while the context lives on.
    SelectObject(dc->GetSafeHdc(), old);
    // The margins, and one pixel for the grid line at the right and bottom.
    size.cx += 2 * margin + 1;
    size.cy += 2 * margin + 1;
    return size;
}

// Places the image beside the text: widths add up, while the height is the larger of the two. Text
// measured as 35 by 18 with a 16 by 16 image and margin 2 gives 53 by 20. An index the list does
// not know adds nothing.
CSize CGridCell::MeasureCell(CDC* dc, UINT format)
{
    CSize size = GetTextExtent(m_text, dc, format);
    CImageList* list = m_grid ? m_grid->GetImageList() : nullptr;
    IMAGEINFO info;
    if (list && m_image >= 0 && ImageList_GetImageInfo(list->GetSafeHandle(), m_image, &info)) {
        int w = info.rcImage.right - info.rcImage.left;
        int h = info.rcImage.bottom - info.rcImage.top;
        size.cx += w + GetMargin();
        size.cy = std::max<LONG>(size.cy, h + 2 * GetMargin());
    }
    return size;
}

// Text has no rectangle of its own here: it shares the whole cell. Other parts come back empty,
// except for a cell outside a grid, which gets the whole rectangle for each part.
CRect CGridCell::GetPartRect(int, int, CRect rect, int part)
{
    if (part == GVPART_CELL || part == GVPART_TEXT || !m_grid) return rect;
    return CRect(0, 0, 0, 0);
}

// Resolves the colours against the default cell and hands over to DrawCellContents. Cells of zero
// width or height return FALSE undrawn, which is how a column of width 0 stays hidden.
BOOL CGridCell::DrawCell(CDC* dc, int row, int col, CRect rect, BOOL erase)
{
    if (!m_grid || !dc || rect.Width() <= 0 || rect.Height() <= 0) return FALSE;
    CGridCell* def = GetDefaultCell();
    if (!def) return FALSE;
    COLORREF fg = m_fg == CLR_DEFAULT ? def->m_fg : m_fg;
    COLORREF bk = m_bk;
    // A background set on the cell itself is painted even if the caller asked for no erasing; an
    // inherited one is painted only on request.
    if (bk == CLR_DEFAULT)
        bk = def->m_bk;
    else
        erase = TRUE;
    return DrawCellContents(dc, row, col, rect, erase, fg, bk);
}

// Paints in layers: background and focus frame, bevel of a fixed cell, image, sort arrow, then
// text. Each layer shrinks rect, so the next one keeps clear of it; changing the order changes
// where things land.
BOOL CGridCell::DrawCellContents(CDC* dc, int row, int col, CRect rect, BOOL erase, COLORREF fg, COLORREF bk)
{
    HDC hdc = dc->GetSafeHdc();
    // Together with RestoreDC at the end, this undoes the font, text colour and background mode
    // set below, so one cell's settings don't leak into the next cell drawn.
    int saved = SaveDC(hdc);
    SetBkMode(hdc, TRANSPARENT);
    if (fg == CLR_DEFAULT) fg = GetSysColor(COLOR_WINDOWTEXT);
    if (bk == CLR_DEFAULT) bk = GetSysColor(COLOR_WINDOW);
    bool fixed = m_grid->IsCellFixed(row, col);
    bool highlight = m_grid->IsHighlightEnabled() != 0;
    // The focus and drop states come first because they add a frame. A focused cell that is also
    // selected gets the highlight colours inside the frame; one that is not keeps its own colours.
    if (highlight && (m_state & (GVIS_FOCUSED | GVIS_DROPHILITED))) {
        if (m_state & GVIS_SELECTED) {
            bk = GetSysColor(COLOR_HIGHLIGHT);
            fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
            erase = TRUE;
        }
        if (erase) dc->FillSolidRect(rect, bk);
        if (m_grid->GetFrameFocusCell()) {
            HBRUSH brush = CreateSolidBrush(fg);
            FrameRect(hdc, &rect, brush);
            DeleteObject(brush);
        }
        // Keeps the content off the frame. The pixel is given up even when the frame is switched
        // off, so the text does not shift with that setting.
        rect.DeflateRect(1, 1);
    } else if (highlight && (m_state & GVIS_SELECTED)) {
        // The fill ignores erase, since highlighted text would be unreadable on the old
        // background.
        dc->FillSolidRect(rect, GetSysColor(COLOR_HIGHLIGHT));
        fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (erase) {
        dc->FillSolidRect(rect, bk);
    }
    SetTextColor(hdc, fg);

    if (fixed && m_grid->GetGridLines() != GVL_NONE) {
        CCellID focus = m_grid->GetFocusCell();
        // Fixed cells in the row or column of the focus are drawn sunken, so the headings show
        // where the focus is. The IsValid test matters because without a focus cell the stored
        // coordinates name no cell.
        if (m_grid->GetTrackFocusCell() && m_grid->IsValid(focus) && (focus.row == row || focus.col == col)) {
            RECT r = rect;
            DrawEdge(hdc, &r, BDR_SUNKENINNER, BF_RECT);
        } else {
            // Raised look: light along the top and left, dark along the right and bottom. LineTo
            // leaves out its end point, and the dark lines come second, so they win where both
            // meet.
            HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHIGHLIGHT));
            HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
            HGDIOBJ old = SelectObject(hdc, light);
            MoveToEx(hdc, rect.right - 1, rect.top, nullptr);
            LineTo(hdc, rect.left, rect.top);
            LineTo(hdc, rect.left, rect.bottom);
            SelectObject(hdc, dark);
            MoveToEx(hdc, rect.right - 1, rect.top, nullptr);
            LineTo(hdc, rect.right - 1, rect.bottom - 1);
            LineTo(hdc, rect.left, rect.bottom - 1);
            SelectObject(hdc, old);
            DeleteObject(light);
            DeleteObject(dark);
        }
        rect.DeflateRect(1, 1);
    }

    // When printing, the font the caller selected stays in use instead of the cell's screen font.
    if (!dc->IsPrinting()) SelectObject(hdc, GetFontObject());
    int m = GetMargin();
    rect.left += m;
    rect.right -= m;

    CImageList* list = m_grid->GetImageList();
    IMAGEINFO info;
    if (list && m_image >= 0 && ImageList_GetImageInfo(list->GetSafeHandle(), m_image, &info)) {
        int w = info.rcImage.right - info.rcImage.left;
        int h = info.rcImage.bottom - info.rcImage.top;
        // An image may overrun the rectangle by up to two margins and is otherwise not drawn. The
        // text start moves past it in both cases, so texts in a column stay aligned.
        if (w + rect.left <= rect.right + 2 * m && h + rect.top <= rect.bottom + 2 * m) {
            // Centres the image, but never above the top edge. With top 0, bottom 20 and a height
            // of 16, y is (20 - 16 - 1) / 2 = 1; a height of 22 gives a negative offset, and the
            // maximum holds y at 0.
            int y = std::max<LONG>(rect.top, rect.top + (rect.bottom - h - rect.top - 1) / 2);
            ImageList_Draw(list->GetSafeHandle(), m_image, hdc, rect.left, y,
                           (m_state & GVIS_SELECTED) ? ILD_SELECTED : ILD_NORMAL);
        }
        rect.left += m + w;
    }

    // The sort arrow appears only in row 0. A sort column of -1 matches no cell and so means no
    // arrow.
    if (row == 0 && col == m_grid->GetSortColumn()) {
        TEXTMETRICA tm;
        GetTextMetricsA(hdc, &tm);
        // The arrow is sized from the font, then cut down to the cell. A text height of 16 gives
        // 12; in a rectangle only 10 high that becomes 6. Cells too low or too narrow get no
        // arrow.
        int s = tm.tmHeight - 4;
        if (s >= rect.Height()) s = rect.Height() - 4;
        if (s > 0 && rect.left + s < rect.right + 2 * m) {
            int x = rect.right - s;
            int top = rect.bottom - s - 2;
            POINT tri[3];
            if (m_grid->GetSortAscending()) {
                tri[0] = {x + s / 2, top};
                tri[1] = {x, top + s};
                tri[2] = {x + s, top + s};
            } else {
                tri[0] = {x, top};
                tri[1] = {x + s, top};
                tri[2] = {x + s / 2, top + s};
            }
            HPEN hi = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
            HPEN sh = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
            HGDIOBJ old = SelectObject(hdc, hi);
            // The light outline, one pixel down and right, must come before the dark one, which
            // then lies over it and gives the engraved look. The first point is repeated because
            // Polyline does not close the shape.
            POINT off[4] = {{tri[0].x + 1, tri[0].y + 1}, {tri[1].x + 1, tri[1].y + 1}, {tri[2].x + 1, tri[2].y + 1},
                            {tri[0].x + 1, tri[0].y + 1}};
            Polyline(hdc, off, 4);
            SelectObject(hdc, sh);
            POINT line[4] = {tri[0], tri[1], tri[2], tri[0]};
            Polyline(hdc, line, 4);
            SelectObject(hdc, old);
            DeleteObject(hi);
            DeleteObject(sh);
            // Takes the arrow's width from the text area, so a long heading ends in front of the
            // arrow instead of running under it.
            rect.right -= s;
        }
    }

    if (!m_text.IsEmpty()) DrawTextA(hdc, m_text, -1, &rect, m_format);
    RestoreDC(hdc, saved);
    return TRUE;
}

// ---------------------------------------------------------------------------
// CGridCtrl

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETFOCUS()
ON_WM_MOUSEWHEEL()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
    : m_cols(0), m_fixedRows(0), m_fixedCols(0), m_defWidth(80), m_defHeight(20), m_defaults(),
      m_cellClass(RUNTIME_CLASS(CGridCell)), m_imageList(nullptr), m_gridLines(GVL_BOTH),
      m_lineColor(RGB(192, 192, 192)), m_gridBk(GetSysColor(COLOR_WINDOW)), m_editable(TRUE),
      m_selection(TRUE), m_highlight(TRUE), m_frameFocus(TRUE), m_trackFocus(TRUE), m_sortColumn(-1),
      m_sortAscending(TRUE), m_redraw(TRUE), m_sizingHook(nullptr), m_scrollSuspended(FALSE), m_scrollX(0),
      m_scrollY(0), m_inScrollReset(0)
{
    // Index 0 serves the scrolling cells and 1 to 3 the fixed ones, as GetDefaultCell computes.
    // Each gets real colours, a margin and a font, because lookups from ordinary cells end here.
    for (int i = 0; i < 4; ++i) {
        m_defaults[i] = new CGridCell;
        m_defaults[i]->SetMargin(kDefaultMargin);
        m_defaults[i]->SetTextClr(GetSysColor(COLOR_WINDOWTEXT));
        m_defaults[i]->SetBackClr(i ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
        LOGFONT lf = DefaultLogFont();
        m_defaults[i]->SetFont(&lf);
    }
    // Columns come before rows, so that SetRowCount can create each row at its full width. The
    // fixed counts come last, because the count setters would cut them down to a smaller table.
    SetColumnCount(cols);
    SetRowCount(rows);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

CGridCtrl::~CGridCtrl()
{
    DeleteAllItems();
    for (CGridCell* d : m_defaults) delete d;
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kGridClassName;
    if (!AfxRegisterClass(&wc)) return FALSE;
    return CWnd::Create(kGridClassName, "", style, rect, parent, id);
}

int CGridCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1) return -1;
    ResetScrollBars();
    return 0;
}

// A grid attached to an existing window gets no WM_CREATE, so its scroll bars are set up here.
// ResetScrollBars does nothing while there is no window handle.
void CGridCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    ResetScrollBars();
}

// Row adds 1 and column adds 2: 0 is a scrolling cell, 1 a fixed row, 2 a fixed column and 3 the
// corner where both meet.
CGridCell* CGridCtrl::GetDefaultCell(BOOL fixedRow, BOOL fixedCol) const
{
    return m_defaults[(fixedRow ? 1 : 0) + (fixedCol ? 2 : 0)];
}

// Creates a cell of the configured runtime class. If that class can't be created or is not derived
// from CGridCell, the object is dropped and a plain cell used, so the table never holds a null
// pointer from here.
CGridCell* CGridCtrl::NewCell(int row, int col)
{
    CObject* obj = m_cellClass ? m_cellClass->CreateObject() : nullptr;
    CGridCell* cell = obj ? dynamic_cast<CGridCell*>(obj) : nullptr;
    if (!cell) {
        delete obj;
        cell = new CGridCell;
    }
    cell->SetGrid(this);
    cell->SetCoords(row, col);
    return cell;
}

// Keeps m_cells and m_arRowHeights the same length, which the drawing and geometry loops rely on.
// When shrinking, SplitCells dissolves each merge that touches a removed row as a whole, before
// any cell is deleted, so no remaining cell refers to a deleted origin.
BOOL CGridCtrl::SetRowCount(int rows)
{
    if (rows < 0) return FALSE;
    int old = GetRowCount();
    if (rows < old) {
        // Merges reaching into the removed rows end at the last row kept.
        SplitCells(CCellRange(rows, 0, old - 1, std::max(m_cols - 1, 0)));
        for (int r = rows; r < old; ++r)
            for (CGridCell* c : m_cells[r]) delete c;
        m_cells.resize(rows);
        m_arRowHeights.SetSize(rows);
    } else {
        m_cells.resize(rows);
        m_arRowHeights.SetSize(rows);
        for (int r = old; r < rows; ++r) {
            m_cells[r].resize(m_cols);
            for (int c = 0; c < m_cols; ++c) m_cells[r][c] = NewCell(r, c);
            m_arRowHeights[r] = m_defHeight;
        }
    }
    if (m_fixedRows > rows) m_fixedRows = rows;
    // A focus cell that was removed is forgotten, not moved to a neighbour.
    if (!IsValid(m_focus)) m_focus = CCellID();
    if (GetSafeHwnd()) ResetScrollBars();
    return TRUE;
}

// Applies the same change to each row; depending on the direction, either the deleting or the
// creating loop runs empty. SplitCells must run first, since it walks the table by the old m_cols.
BOOL CGridCtrl::SetColumnCount(int cols)
{
    if (cols < 0) return FALSE;
    int old = m_cols;
    if (cols < old) SplitCells(CCellRange(0, cols, std::max(GetRowCount() - 1, 0), old - 1));
    for (int r = 0; r < GetRowCount(); ++r) {
        std::vector<CGridCell*>& line = m_cells[r];
        for (int c = cols; c < old; ++c) delete line[c];
        line.resize(cols);
        for (int c = old; c < cols; ++c) line[c] = NewCell(r, c);
    }
    m_cols = cols;
    m_arColWidths.SetSize(cols);
    for (int c = old; c < cols; ++c) m_arColWidths[c] = m_defWidth;
    if (m_fixedCols > cols) m_fixedCols = cols;
    if (!IsValid(m_focus)) m_focus = CCellID();
    if (GetSafeHwnd()) ResetScrollBars();
    return TRUE;
}

// Enlarges the table if it has fewer rows than are to be fixed, so m_fixedRows never exceeds the
// row count. Asking for 3 fixed rows in an empty grid creates 3 rows.
BOOL CGridCtrl::SetFixedRowCount(int rows)
{
    if (rows < 0) return FALSE;
    if (rows > GetRowCount()) SetRowCount(rows);
    m_fixedRows = rows;
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int cols)
{
    if (cols < 0) return FALSE;
    if (cols > m_cols) SetColumnCount(cols);
    m_fixedCols = cols;
    return TRUE;
}

// Empties the table along with all counts, sizes, focus and selection. The default cells survive
// until the destructor, so the grid can be filled again.
BOOL CGridCtrl::DeleteAllItems()
{
    for (auto& line : m_cells)
        for (CGridCell* c : line) delete c;
    m_cells.clear();
    m_cols = m_fixedRows = m_fixedCols = 0;
    m_arColWidths.RemoveAll();
    m_arRowHeights.RemoveAll();
    m_focus = CCellID();
    m_selected = CCellRange();
    return TRUE;
}

int CGridCtrl::GetRowHeight(int row) const
{
    return (row >= 0 && row < m_arRowHeights.GetSize()) ? m_arRowHeights[row] : -1;
}

int CGridCtrl::GetColumnWidth(int col) const
{
    return (col >= 0 && col < m_arColWidths.GetSize()) ? m_arColWidths[col] : -1;
}

// Zero is accepted and hides the row; negative heights are refused. Only the number is stored, so
// call ResetScrollBars and Refresh after a series of changes. SetColumnWidth works the same way.
BOOL CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_arRowHeights.GetSize() || height < 0) return FALSE;
    m_arRowHeights[row] = height;
    return TRUE;
}

BOOL CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_arColWidths.GetSize() || width < 0) return FALSE;
    m_arColWidths[col] = width;
    return TRUE;
}

int CGridCtrl::IsValid(int row, int col) const
{
    return row >= 0 && col >= 0 && row < GetRowCount() && col < m_cols;
}

CGridCell* CGridCtrl::GetCell(int row, int col) const
{
    return IsValid(row, col) ? m_cells[row][col] : nullptr;
}

BOOL CGridCtrl::SetCell(int row, int col, CGridCell* cell)
{
    if (!IsValid(row, col) || !cell) return FALSE;
    cell->SetGrid(this);
    cell->SetCoords(row, col);
    m_cells[row][col] = cell;
    return TRUE;
}

// Fills only the fields named in mask, with row and column as input. Font and margin come back
// resolved through the defaults, while colours may come back as CLR_DEFAULT. Passing the result on
// to SetItem therefore turns an inherited font or margin into one set on the cell.
BOOL CGridCtrl::GetItem(GV_ITEM* item)
{
    CGridCell* cell = item ? GetCell(item->row, item->col) : nullptr;
    if (!cell) return FALSE;
    UINT mask = item->mask;
    if (mask & GVIF_TEXT) item->strText = cell->GetText();
    if (mask & GVIF_IMAGE) item->iImage = cell->GetImage();
    if (mask & GVIF_PARAM) item->lParam = cell->GetData();
    if (mask & GVIF_STATE) item->nState = cell->GetState();
    if (mask & GVIF_BKCLR) item->crBkClr = cell->GetBackClr();
    if (mask & GVIF_FGCLR) item->crFgClr = cell->GetTextClr();
    if (mask & GVIF_FORMAT) item->nFormat = cell->GetFormat();
    if (mask & GVIF_FONT) {
        const LOGFONT* lf = GetItemFont(item->row, item->col);
        if (lf) item->lfFont = *lf;
    }
    if (mask & GVIF_MARGIN) item->nMargin = cell->GetMargin();
    return TRUE;
}

BOOL CGridCtrl::SetItem(const GV_ITEM* item)
{
    CGridCell* cell = item ? GetCell(item->row, item->col) : nullptr;
    if (!cell) return FALSE;
    UINT mask = item->mask;
    if (mask & GVIF_TEXT) cell->SetText(item->strText);
    if (mask & GVIF_IMAGE) cell->SetImage(item->iImage);
    if (mask & GVIF_PARAM) cell->SetData(item->lParam);
    if (mask & GVIF_STATE) cell->SetState(item->nState);
    if (mask & GVIF_BKCLR) cell->SetBackClr(item->crBkClr);
    if (mask & GVIF_FGCLR) cell->SetTextClr(item->crFgClr);
    if (mask & GVIF_FORMAT) cell->SetFormat(item->nFormat);
    if (mask & GVIF_FONT) cell->SetFont(&item->lfFont);
    if (mask & GVIF_MARGIN) cell->SetMargin(item->nMargin);
    return TRUE;
}

CString CGridCtrl::GetItemText(int row, int col) const
{
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetText() : CString();
}

BOOL CGridCtrl::SetItemText(int row, int col, const char* text)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell) return FALSE;
    cell->SetText(text);
    return TRUE;
}

// The returned pointer belongs to a cell or default cell, so copy the structure if it must outlive
// changes to the grid. Coordinates outside the table give the font of the scrolling default.
const LOGFONT* CGridCtrl::GetItemFont(int row, int col)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell) return GetDefaultCell(FALSE, FALSE)->GetFont();
    if (cell->GetFont()) return cell->GetFont();
    return GetDefaultCell(row < m_fixedRows, col < m_fixedCols)->GetFont();
}

BOOL CGridCtrl::SetItemFont(int row, int col, const LOGFONT* lf)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell) return FALSE;
    cell->SetFont(lf);
    return TRUE;
}

COLORREF CGridCtrl::GetItemFgColour(int row, int col) const
{
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetTextClr() : CLR_DEFAULT;
}

BOOL CGridCtrl::SetItemFgColour(int row, int col, COLORREF c)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell) return FALSE;
    cell->SetTextClr(c);
    return TRUE;
}

COLORREF CGridCtrl::GetItemBkColour(int row, int col) const
{
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetBackClr() : CLR_DEFAULT;
}

BOOL CGridCtrl::SetItemBkColour(int row, int col, COLORREF c)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell) return FALSE;
    cell->SetBackClr(c);
    return TRUE;
}

int CGridCtrl::GetItemImage(int row, int col) const
{
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetImage() : -1;
}

BOOL CGridCtrl::SetItemImage(int row, int col, int image)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell) return FALSE;
    cell->SetImage(image);
    return TRUE;
}

UINT CGridCtrl::GetItemFormat(int row, int col) const
{
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetFormat() : 0;
}

BOOL CGridCtrl::SetItemFormat(int row, int col, UINT format)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell) return FALSE;
    cell->SetFormat(format);
    return TRUE;
}

UINT CGridCtrl::GetItemState(int row, int col) const
{
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetState() : 0;
}

// Replaces the whole state word. To change one flag, read the state first and keep the rest, as
// SetFocusCell does; otherwise the focus and selection marks are lost.
BOOL CGridCtrl::SetItemState(int row, int col, UINT state)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell) return FALSE;
    cell->SetState(state);
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int row, int col) const
{
    CGridCell* cell = GetCell(row, col);
    return cell ? cell->GetData() : 0;
}

BOOL CGridCtrl::SetItemData(int row, int col, LPARAM data)
{
    CGridCell* cell = GetCell(row, col);
    if (!cell) return FALSE;
    cell->SetData(data);
    return TRUE;
}

// Moves the GVIS_FOCUSED bit along with m_focus, so that at most one cell carries it through this
// path. Coordinates outside the table, such as -1, leave the grid without a focus cell.
void CGridCtrl::SetFocusCell(int row, int col)
{
    if (CGridCell* old = GetCell(m_focus.row, m_focus.col)) old->SetState(old->GetState() & ~GVIS_FOCUSED);
    m_focus = IsValid(row, col) ? CCellID(row, col) : CCellID();
    if (CGridCell* cell = GetCell(m_focus.row, m_focus.col)) cell->SetState(cell->GetState() | GVIS_FOCUSED);
    if (GetSafeHwnd() && m_redraw) Invalidate(FALSE);
}

// Rewrites the selection bit of each cell and leaves the other bits alone. With selection switched
// off, the bits are cleared and an empty range is stored. It does not repaint; OnLButtonDown
// relies on the Invalidate in SetFocusCell, whose paint follows later.
void CGridCtrl::SetSelectedRange(const CCellRange& range)
{
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < m_cols; ++c) {
            CGridCell* cell = m_cells[r][c];
            UINT s = cell->GetState() & ~GVIS_SELECTED;
            if (m_selection && range.InRange(r, c)) s |= GVIS_SELECTED;
            cell->SetState(s);
        }
    m_selected = m_selection ? range : CCellRange();
}

// ---------------------------------------------------------------------------
// Merges

CCellRange CGridCtrl::GetMergedRange(int row, int col) const
{
    // In a merge the top left cell holds the range and the others hold only its coordinates. For
    // rows 1 to 2 and columns 1 to 3, cell (2,3) leads to (1,1), which supplies the range. A cell
    // in no merge is its own range of one.
    CGridCell* cell = GetCell(row, col);
    if (!cell) return CCellRange();
    CCellID origin = cell->GetMergeOrigin();
    if (IsValid(origin)) return GetCell(origin.row, origin.col)->GetMergeRange();
    if (cell->GetMergeRange().Count() > 1) return cell->GetMergeRange();
    return CCellRange(row, col, row, col);
}

// Cuts the range to the table first: in a grid of 10 rows, a range down to row 20 ends at row 9.
// If fewer than two cells remain, nothing changes and FALSE is returned.
BOOL CGridCtrl::MergeCells(const CCellRange& in)
{
    if (!in.IsValid() || in.Count() < 2) return FALSE;
    CCellRange range(in.minRow, in.minCol, std::min(in.maxRow, GetRowCount() - 1),
                     std::min(in.maxCol, m_cols - 1));
    if (!range.IsValid() || !IsValid(range.minRow, range.minCol) || range.Count() < 2) return FALSE;
    // Older merges that overlap are dissolved entirely, including their cells outside the new
    // range; otherwise those would go on pointing at an origin that no longer covers them.
    SplitCells(range);
    for (int r = range.minRow; r <= range.maxRow; ++r)
        for (int c = range.minCol; c <= range.maxCol; ++c) {
            CGridCell* cell = m_cells[r][c];
            if (r == range.minRow && c == range.minCol) {
                cell->SetMergeRange(range);
                cell->SetMergeOrigin(CCellID());
            } else {
                cell->SetMergeRange(CCellRange());
                cell->SetMergeOrigin(CCellID(range.minRow, range.minCol));
            }
        }
    return TRUE;
}

// Works in two passes. The first copies the ranges by value, because clearing the cells in the
// second overwrites the very ranges it reads. Two ranges meet unless one lies wholly above, below,
// left or right of the other.
void CGridCtrl::SplitCells(const CCellRange& range)
{
    // Every merge that the range meets: found through its origin.
    std::vector<CCellRange> hits;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < m_cols; ++c) {
            const CCellRange& m = m_cells[r][c]->GetMergeRange();
            if (m.Count() > 1 && !(m.maxRow < range.minRow || m.minRow > range.maxRow || m.maxCol < range.minCol ||
                                   m.minCol > range.maxCol))
                hits.push_back(m);
        }
    for (const CCellRange& m : hits)
        for (int r = m.minRow; r <= m.maxRow && r < GetRowCount(); ++r)
            for (int c = m.minCol; c <= m.maxCol && c < m_cols; ++c) {
                m_cells[r][c]->SetMergeRange(CCellRange());
                m_cells[r][c]->SetMergeOrigin(CCellID());
            }
}

void CGridCtrl::UnMergeAll()
{
    for (auto& line : m_cells)
        for (CGridCell* c : line) {
            c->SetMergeRange(CCellRange());
            c->SetMergeOrigin(CCellID());
        }
}

// ---------------------------------------------------------------------------
// Geometry

int CGridCtrl::GetVirtualWidth() const
{
    int w = 0;
    for (int c = 0; c < m_arColWidths.GetSize(); ++c) w += m_arColWidths[c];
    return w;
}

int CGridCtrl::GetVirtualHeight() const
{
    int h = 0;
    for (int r = 0; r < m_arRowHeights.GetSize(); ++r) h += m_arRowHeights[r];
    return h;
}

// The index is safe without a check because SetColumnCount lowers m_fixedCols and
// SetFixedColumnCount adds columns when needed.
int CGridCtrl::GetFixedColumnWidth() const
{
    int w = 0;
    for (int c = 0; c < m_fixedCols; ++c) w += m_arColWidths[c];
    return w;
}

int CGridCtrl::GetFixedRowHeight() const
{
    int h = 0;
    for (int r = 0; r < m_fixedRows; ++r) h += m_arRowHeights[r];
    return h;
}

// Gives client coordinates, with the scroll offset taken off. The origin of a merge yields the
// whole block, a covered cell just its own area. The rectangle may lie partly or wholly outside
// the window.
BOOL CGridCtrl::GetCellRect(int row, int col, LPRECT rect) const
{
    if (!IsValid(row, col) || !rect) return FALSE;
    CCellRange range(row, col, row, col);
    const CCellRange& m = m_cells[row][col]->GetMergeRange();
    if (m.Count() > 1) range = m;
    int x = 0, y = 0;
    for (int c = 0; c < range.minCol; ++c) x += m_arColWidths[c];
    for (int r = 0; r < range.minRow; ++r) y += m_arRowHeights[r];
    // Fixed columns stay put while the others shift. With columns 80 wide, one of them fixed and
    // an offset of 30, column 2 starts at 160 - 30 = 130 and column 0 stays at 0.
    if (range.minCol >= m_fixedCols) x -= m_scrollX;
    if (range.minRow >= m_fixedRows) y -= m_scrollY;
    int w = 0, h = 0;
    for (int c = range.minCol; c <= range.maxCol; ++c) w += m_arColWidths[c];
    for (int r = range.minRow; r <= range.maxRow; ++r) h += m_arRowHeights[r];
    rect->left = x;
    rect->top = y;
    rect->right = x + w;
    rect->bottom = y + h;
    return TRUE;
}

// The reverse of GetCellRect for single cells: a point on a merge gives the cell beneath it, not
// the origin. Points left of, above or past the last cell give an invalid id.
CCellID CGridCtrl::GetCellFromPt(CPoint pt) const
{
    if (pt.x < 0 || pt.y < 0) return CCellID();
    int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    // Only points beyond the fixed area are shifted. With 80 pixels fixed, an offset of 30 and
    // columns 80 wide, x 100 becomes 130 and falls in column 1, while x 60 stays in column 0.
    int x = pt.x < fixedW ? pt.x : pt.x + m_scrollX;
    int y = pt.y < fixedH ? pt.y : pt.y + m_scrollY;
    int col = -1, row = -1;
    for (int c = 0, edge = 0; c < m_cols; ++c) {
        edge += m_arColWidths[c];
        // Strictly less, so a pixel on a boundary belongs to the next column and a column of width
        // 0 can't be hit.
        if (x < edge) {
            col = c;
            break;
        }
    }
    for (int r = 0, edge = 0; r < GetRowCount(); ++r) {
        edge += m_arRowHeights[r];
        if (y < edge) {
            row = r;
            break;
        }
    }
    if (row < 0 || col < 0) return CCellID();
    return CCellID(row, col);
}

// Does nothing while redrawing is off; SetRedraw repaints the whole window when it is switched on
// again.
void CGridCtrl::Refresh()
{
    if (GetSafeHwnd() && m_redraw) Invalidate();
}

void CGridCtrl::SetRedraw(BOOL redraw, BOOL resetScrollBars)
{
    m_redraw = redraw;
    if (!GetSafeHwnd()) return;
    // Only a shown window switches redrawing off (switched on, a hidden
    // window would show), and only that is switched on again.
    if (!redraw) {
        m_redrawOff = (GetStyle() & WS_VISIBLE) != 0;
        if (m_redrawOff) CWnd::SetRedraw(FALSE);
    } else if (m_redrawOff) {
        m_redrawOff = FALSE;
        CWnd::SetRedraw(TRUE);
    }
    if (redraw) {
        // The bars come before Invalidate, since they can alter the client area and the scroll
        // offset the repaint uses.
        if (resetScrollBars) ResetScrollBars();
        Invalidate();
    }
}

// The largest offset brings the last pixel to the window's edge: 800 pixels of columns in a client
// 300 wide allow 0 to 500. A grid smaller than the window is forced back to 0.
void CGridCtrl::ClampScroll()
{
    CRect client;
    GetClientRect(&client);
    int maxX = std::max(0, GetVirtualWidth() - client.Width());
    int maxY = std::max(0, GetVirtualHeight() - client.Height());
    m_scrollX = std::min(std::max(m_scrollX, 0), maxX);
    m_scrollY = std::min(std::max(m_scrollY, 0), maxY);
}

// Callers may pass positions out of range, as the scroll handlers do, because ClampScroll corrects
// them. Without a window the values are only stored and are clamped when the scroll bars are set
// up.
void CGridCtrl::SetScrollPos(int x, int y)
{
    m_scrollX = x;
    m_scrollY = y;
    if (!GetSafeHwnd()) return;
    ClampScroll();
    CWnd::SetScrollPos(SB_HORZ, m_scrollX, TRUE);
    CWnd::SetScrollPos(SB_VERT, m_scrollY, TRUE);
    Refresh();
}

// Lets the sizing hook adapt the cells, then sets the ranges and offset to match the sizes. Call
// it after anything that changes row heights, column widths or the window size.
void CGridCtrl::ResetScrollBars()
{
    // Showing or hiding a bar changes the client area and sends WM_SIZE, whose handler calls this
    // method again. The counter stops that inner call.
    if (!GetSafeHwnd() || m_scrollSuspended || m_inScrollReset) return;
    ++m_inScrollReset;
    CRect client;
    GetClientRect(&client);
    if (m_sizingHook) {
        // The area of the scrolling cells, as if no scroll bar took room.
        CRect area = client;
        DWORD style = GetStyle();
        if (style & WS_VSCROLL) area.right += GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXBORDER);
        if (style & WS_HSCROLL) area.bottom += GetSystemMetrics(SM_CYHSCROLL) + GetSystemMetrics(SM_CYBORDER);
        area.left += GetFixedColumnWidth();
        area.top += GetFixedRowHeight();
        if (!area.IsRectEmpty()) {
            CRect r(0, 0, area.Width(), area.Height());
            // The hook is called twice. With 0 it gets the full area and may enlarge the rectangle
            // to report what it needs; with 1 it gets the area that really remains. If the height
            // overflows, the width of a vertical bar is taken off; only otherwise is the width
            // tested.
            m_sizingHook(this, &r, 0);
            CRect fit(0, 0, area.Width(), area.Height());
            if (r.bottom > fit.bottom)
                fit.right -= GetSystemMetrics(SM_CXVSCROLL);
            else if (r.right > fit.right)
                fit.bottom -= GetSystemMetrics(SM_CYHSCROLL);
            r = fit;
            m_sizingHook(this, &r, 1);
        }
    }
    // Read after the hook, which receives the grid and may have changed its columns or rows.
    int vw = GetVirtualWidth(), vh = GetVirtualHeight();
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE;
    // Horizontal first: its bar changes the height the vertical one sees.
    si.nMax = vw > client.Width() ? vw - 1 : 0;
    si.nPage = vw > client.Width() ? client.Width() : 0;
    SetScrollInfo(SB_HORZ, &si, TRUE);
    GetClientRect(&client);
    si.nMax = vh > client.Height() ? vh - 1 : 0;
    si.nPage = vh > client.Height() ? client.Height() : 0;
    SetScrollInfo(SB_VERT, &si, TRUE);
    ClampScroll();
    CWnd::SetScrollPos(SB_HORZ, m_scrollX, TRUE);
    CWnd::SetScrollPos(SB_VERT, m_scrollY, TRUE);
    --m_inScrollReset;
}

// ---------------------------------------------------------------------------
// Drawing

void CGridCtrl::DrawGrid(CDC* dc, const CRect& clip)
{
    dc->FillSolidRect(clip, m_gridBk);
    int rows = GetRowCount();
    CRect rect;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < m_cols; ++c) {
            CGridCell* cell = m_cells[r][c];
            if (IsValid(cell->GetMergeOrigin())) continue;  // drawn by its origin
            GetCellRect(r, c, &rect);
            if (rect.right <= clip.left || rect.left >= clip.right || rect.bottom <= clip.top ||
                rect.top >= clip.bottom)
                continue;
            // The lines go on the right and bottom edge of each cell.
            CRect inner = rect;
            // The pixel held back here is the one GetTextExtent adds, so a cell sized by
            // measurement still has room for its text.
            if (m_gridLines & GVL_VERT) inner.right -= 1;
            if (m_gridLines & GVL_HORZ) inner.bottom -= 1;
            cell->DrawCell(dc, r, c, inner, TRUE);
            HDC hdc = dc->GetSafeHdc();
            HPEN pen = CreatePen(PS_SOLID, 1, m_lineColor);
            HGDIOBJ old = SelectObject(hdc, pen);
            if (m_gridLines & GVL_VERT) {
                MoveToEx(hdc, rect.right - 1, rect.top, nullptr);
                // LineTo stops one pixel before its end point, so the last pixel drawn is bottom -
                // 1.
                LineTo(hdc, rect.right - 1, rect.bottom);
            }
            if (m_gridLines & GVL_HORZ) {
                MoveToEx(hdc, rect.left, rect.bottom - 1, nullptr);
                LineTo(hdc, rect.right, rect.bottom - 1);
            }
            SelectObject(hdc, old);
            DeleteObject(pen);
        }
}

// Redraws the whole client area, whatever part was invalid. BeginPaint and EndPaint must both run,
// or Windows keeps sending WM_PAINT.
void CGridCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    // Drawn off screen, then copied: no flicker between fill and text.
    HDC mem = CreateCompatibleDC(hdc);
    // At least one pixel each way, because a bitmap of zero size can't be used as a drawing
    // surface when the window is collapsed.
    HBITMAP bmp = CreateCompatibleBitmap(hdc, std::max(1L, client.right), std::max(1L, client.bottom));
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    CDC* dc = CDC::FromHandle(mem);
    DrawGrid(dc, client);
    BitBlt(hdc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    // A bitmap can't be deleted while it is selected, so the original one goes back in first.
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ::EndPaint(m_hWnd, &ps);
}

// Claims the erasing as done, since OnPaint covers the whole client area; a separate erase would
// bring back the flicker.
BOOL CGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CGridCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    ResetScrollBars();
    Refresh();
}

namespace {

// Turns a scroll bar code into a new pixel position without limiting it; SetScrollPos does that.
// Codes not listed, such as the end of scrolling, leave the position as it is.
int NewScrollPos(CWnd* wnd, int bar, UINT code, int pos, int line, int page)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    wnd->GetScrollInfo(bar, &si);
    switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // The tracking position comes from GetScrollInfo because the scroll message itself carries
    // only 16 bits, too few for a tall grid.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    // Deliberately past the end of the scroll range: with 800 pixels in a window of 300 this gives
    // 799, which the clamping turns into 500.
    case SB_BOTTOM: pos = si.nMax; break;
    default: break;
    }
    return pos;
}

}  // namespace

void CGridCtrl::OnHScroll(UINT code, UINT, CScrollBar*)
{
    CRect client;
    GetClientRect(&client);
    // A line step is a quarter of the default column width, 20 pixels for the initial 80, whatever
    // the actual widths are. A page is the full client width, fixed columns included.
    SetScrollPos(NewScrollPos(this, SB_HORZ, code, m_scrollX, m_defWidth / 4, client.Width()), m_scrollY);
}

void CGridCtrl::OnVScroll(UINT code, UINT, CScrollBar*)
{
    CRect client;
    GetClientRect(&client);
    SetScrollPos(m_scrollX, NewScrollPos(this, SB_VERT, code, m_scrollY, m_defHeight, client.Height()));
}

BOOL CGridCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    // One full notch moves three rows of default height, 60 pixels for the initial 20. Turning the
    // wheel away from the user gives a positive delta and so a smaller offset.
    SetScrollPos(m_scrollX, m_scrollY - delta / WHEEL_DELTA * 3 * m_defHeight);
    return TRUE;
}

// A click on a scrolling cell makes it the focus cell and the only selected one. Clicks on
// headings or beside the cells take the keyboard focus but leave the focus cell and selection
// unchanged.
void CGridCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (GetFocus() != this) SetFocus();
    CCellID id = GetCellFromPt(point);
    if (IsValid(id) && !IsCellFixed(id.row, id.col)) {
        SetFocusCell(id);
        if (m_selection) SetSelectedRange(CCellRange(id.row, id.col, id.row, id.col));
    }
}

void CGridCtrl::OnRButtonUp(UINT, CPoint) {}

void CGridCtrl::OnMouseMove(UINT, CPoint) {}

void CGridCtrl::OnSetFocus(CWnd* old)
{
    CWnd::OnSetFocus(old);
    Refresh();
}

// Inside a dialog this routes the arrow keys to the grid instead of letting them move between
// controls. Tab is not claimed and still leaves the grid.
UINT CGridCtrl::OnGetDlgCode() { return DLGC_WANTARROWS; }
