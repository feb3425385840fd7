#pragma once
// CGridCtrl: a window that shows a table of cells. Rows and columns are
// counted from 0; the first fixed rows and columns stay in place while the
// rest scrolls. Each cell is an object of the grid's cell type (CGridCell or a
// class derived from it, made through its run-time class), holding text,
// format, colours, font, margin, an image-list index and state bits. Cells can
// be merged over a rectangle of cells: the merge origin (top-left) draws over
// the whole range and the covered cells are skipped.
//
// Column widths and row heights live in two public arrays that owners may set
// directly; ResetScrollBars recomputes the scroll bars from them and, when a
// sizing hook is installed, lets the hook fit the sizes first.
#include <vector>

#include "classlib.h"
#include "kits_api.h"

// Cell state bits.
enum : UINT {
    GVIS_FOCUSED = 0x0001,
    GVIS_SELECTED = 0x0002,
    GVIS_DROPHILITED = 0x0004,
    GVIS_READONLY = 0x0008,
    GVIS_FIXED = 0x0010,
    GVIS_FIXEDROW = 0x0020,
    GVIS_FIXEDCOL = 0x0040,
};

// GV_ITEM mask bits.
enum : UINT {
    GVIF_TEXT = 0x0001,
    GVIF_IMAGE = 0x0002,
    GVIF_PARAM = 0x0004,
    GVIF_STATE = 0x0008,
    GVIF_BKCLR = 0x0010,
    GVIF_FGCLR = 0x0020,
    GVIF_FORMAT = 0x0040,
    GVIF_FONT = 0x0080,
    GVIF_MARGIN = 0x0100,
    GVIF_ALL = 0x01FF,
};

// Grid-line modes.
enum { GVL_NONE = 0, GVL_HORZ = 1, GVL_VERT = 2, GVL_BOTH = 3 };

// Cell parts for CGridCell::GetPartRect.
enum { GVPART_CELL = 0, GVPART_TEXT = 1, GVPART_BITMAP = 2, GVPART_ICON = 3 };

#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000L
#endif

// The window class of every grid.
#define kGridClassName "PaneloftGrid"

struct KITS_API CCellID {
    int row;
    int col;
    CCellID(int r = -1, int c = -1) : row(r), col(c) {}
    int IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }
};

// Rows minRow..maxRow and columns minCol..maxCol, both ends included.
struct KITS_API CCellRange {
    int minRow, minCol, maxRow, maxCol;
    CCellRange(int r1 = -1, int c1 = -1, int r2 = -1, int c2 = -1)
        : minRow(r1), minCol(c1), maxRow(r2), maxCol(c2) {}
    int IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol; }
    int InRange(int r, int c) const { return IsValid() && r >= minRow && r <= maxRow && c >= minCol && c <= maxCol; }
    int GetRowSpan() const { return IsValid() ? maxRow - minRow + 1 : 0; }
    int GetColSpan() const { return IsValid() ? maxCol - minCol + 1 : 0; }
    int Count() const { return GetRowSpan() * GetColSpan(); }
    CCellID GetTopLeft() const { return CCellID(minRow, minCol); }
    bool operator==(const CCellRange& o) const
    {
        return minRow == o.minRow && minCol == o.minCol && maxRow == o.maxRow && maxCol == o.maxCol;
    }
};

// One cell's contents, read and written as a whole (GetItem/SetItem).
struct KITS_API GV_ITEM {
    int row = 0;
    int col = 0;
    UINT mask = 0;
    UINT nState = 0;
    UINT nFormat = 0;
    int iImage = -1;
    COLORREF crBkClr = CLR_DEFAULT;
    COLORREF crFgClr = CLR_DEFAULT;
    LPARAM lParam = 0;
    LOGFONT lfFont = {};
    int nMargin = -1;
    CString strText;
};

class CGridCtrl;

class KITS_API CGridCell : public CObject {
    DECLARE_DYNCREATE(CGridCell)
public:
    CGridCell();
    ~CGridCell() override;
    CGridCell(const CGridCell&) = delete;
    CGridCell& operator=(const CGridCell&) = delete;

    // Back to the kit's defaults (no text, default colours, font and margin).
    virtual void Reset();
    // Draws the cell into rect; FALSE when nothing was drawn.
    virtual BOOL DrawCell(CDC* dc, int row, int col, CRect rect, BOOL erase = TRUE);
    // The rectangle of a part (GVPART_*) of the cell drawn in rect.
    virtual CRect GetPartRect(int row, int col, CRect rect, int part);
    // Width and height the contents need: text with margins, plus the icon.
    virtual CSize MeasureCell(CDC* dc, UINT format);
    // The extent of text in the cell's font with the margins.
    CSize GetTextExtent(const char* text, CDC* dc, UINT format = 0);

    void SetGrid(CGridCtrl* grid) { m_grid = grid; }
    CGridCtrl* GetGrid() const { return m_grid; }
    void SetCoords(int row, int col) { m_row = row; m_col = col; }
    CCellID GetCoords() const { return CCellID(m_row, m_col); }

    const CString& GetText() const { return m_text; }
    void SetText(const char* text) { m_text = text ? text : ""; }
    UINT GetFormat() const { return m_format; }
    void SetFormat(UINT format) { m_format = format; }
    UINT GetState() const { return m_state; }
    void SetState(UINT state) { m_state = state; }
    int GetImage() const { return m_image; }
    void SetImage(int image) { m_image = image < 0 ? -1 : image; }
    COLORREF GetBackClr() const { return m_bk; }
    void SetBackClr(COLORREF c) { m_bk = c; }
    COLORREF GetTextClr() const { return m_fg; }
    void SetTextClr(COLORREF c) { m_fg = c; }
    LPARAM GetData() const { return m_data; }
    void SetData(LPARAM d) { m_data = d; }
    // The cell's own font, or null for the default cell's.
    const LOGFONT* GetFont() const { return m_hasFont ? &m_lf : nullptr; }
    void SetFont(const LOGFONT* lf);
    // The font object of the cell's font (or of the default cell's).
    HFONT GetFontObject();
    // -1: the default cell's margin.
    int GetMargin() const;
    int GetOwnMargin() const { return m_margin; }
    void SetMargin(int m) { m_margin = m; }

    // Merge range this cell is the origin of (invalid when none), and the
    // origin covering it (invalid when none).
    const CCellRange& GetMergeRange() const { return m_mergeRange; }
    void SetMergeRange(const CCellRange& r) { m_mergeRange = r; }
    const CCellID& GetMergeOrigin() const { return m_mergeOrigin; }
    void SetMergeOrigin(const CCellID& id) { m_mergeOrigin = id; }
    int IsMerged() const { return m_mergeRange.Count() > 1 || m_mergeOrigin.IsValid(); }

protected:
    // The default cell this one falls back on (its row/column being fixed).
    CGridCell* GetDefaultCell() const;
    // Fills, frames fixed cells, selects the font, draws icon, sort mark and
    // text: the kit's drawing; rect is the cell's rectangle.
    BOOL DrawCellContents(CDC* dc, int row, int col, CRect rect, BOOL erase, COLORREF fg, COLORREF bk);

    CGridCtrl* m_grid;
    int m_row, m_col;
    CString m_text;
    UINT m_format;
    UINT m_state;
    int m_image;
    COLORREF m_bk, m_fg;
    LPARAM m_data;
    LOGFONT m_lf;
    int m_hasFont;
    HFONT m_font;
    int m_margin;
    CCellRange m_mergeRange;
    CCellID m_mergeOrigin;
};

class KITS_API CGridCtrl : public CWnd {
public:
    // The sizing hook of ResetScrollBars: (grid, rectangle, apply).
    typedef void (*SizingHook)(CGridCtrl* grid, RECT* rect, int apply);

    CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP);

    // The class new cells are made of (a CGridCell); existing cells stay.
    void SetDefaultCellType(CRuntimeClass* cls) { m_cellClass = cls; }
    // The default cell of normal cells, or of fixed rows / columns.
    CGridCell* GetDefaultCell(BOOL fixedRow, BOOL fixedCol) const;

    int GetRowCount() const { return static_cast<int>(m_cells.size()); }
    int GetColumnCount() const { return m_cols; }
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedCols; }
    BOOL SetRowCount(int rows);
    BOOL SetColumnCount(int cols);
    BOOL SetFixedRowCount(int rows);
    BOOL SetFixedColumnCount(int cols);
    BOOL DeleteAllItems();
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    BOOL SetRowHeight(int row, int height);
    BOOL SetColumnWidth(int col, int width);
    int GetDefCellHeight() const { return m_defHeight; }
    int GetDefCellWidth() const { return m_defWidth; }

    int IsValid(int row, int col) const;
    int IsValid(const CCellID& id) const { return IsValid(id.row, id.col); }
    int IsCellFixed(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }
    CGridCell* GetCell(int row, int col) const;
    // Puts a cell object at the place (the grid takes it; the one there is
    // not deleted: SetCell is for moving cells).
    BOOL SetCell(int row, int col, CGridCell* cell);

    BOOL GetItem(GV_ITEM* item);
    BOOL SetItem(const GV_ITEM* item);
    CString GetItemText(int row, int col) const;
    BOOL SetItemText(int row, int col, const char* text);
    const LOGFONT* GetItemFont(int row, int col);
    BOOL SetItemFont(int row, int col, const LOGFONT* lf);
    COLORREF GetItemFgColour(int row, int col) const;
    BOOL SetItemFgColour(int row, int col, COLORREF c = CLR_DEFAULT);
    COLORREF GetItemBkColour(int row, int col) const;
    BOOL SetItemBkColour(int row, int col, COLORREF c = CLR_DEFAULT);
    int GetItemImage(int row, int col) const;
    BOOL SetItemImage(int row, int col, int image);
    UINT GetItemFormat(int row, int col) const;
    BOOL SetItemFormat(int row, int col, UINT format);
    UINT GetItemState(int row, int col) const;
    BOOL SetItemState(int row, int col, UINT state);
    LPARAM GetItemData(int row, int col) const;
    BOOL SetItemData(int row, int col, LPARAM data);

    void SetImageList(CImageList* list) { m_imageList = list; }
    CImageList* GetImageList() const { return m_imageList; }

    void SetGridLines(int lines) { m_gridLines = lines & GVL_BOTH; }
    int GetGridLines() const { return m_gridLines; }
    void SetGridLineColor(COLORREF c) { m_lineColor = c; }
    COLORREF GetGridLineColor() const { return m_lineColor; }
    void SetGridBkColor(COLORREF c) { m_gridBk = c; }
    COLORREF GetGridBkColor() const { return m_gridBk; }

    void SetEditable(BOOL on) { m_editable = on; }
    BOOL IsEditable() const { return m_editable; }
    void EnableSelection(BOOL on) { m_selection = on; }
    BOOL IsSelectable() const { return m_selection; }
    void EnableHighlight(BOOL on) { m_highlight = on; }
    BOOL IsHighlightEnabled() const { return m_highlight; }
    void SetFrameFocusCell(BOOL on) { m_frameFocus = on; }
    BOOL GetFrameFocusCell() const { return m_frameFocus; }
    void SetTrackFocusCell(BOOL on) { m_trackFocus = on; }
    BOOL GetTrackFocusCell() const { return m_trackFocus; }
    CCellID GetFocusCell() const { return m_focus; }
    void SetFocusCell(int row, int col);
    void SetFocusCell(CCellID id) { SetFocusCell(id.row, id.col); }
    void SetSelectedRange(const CCellRange& range);
    CCellRange GetSelectedRange() const { return m_selected; }
    void SetSortColumn(int col) { m_sortColumn = col; }
    int GetSortColumn() const { return m_sortColumn; }
    void SetSortAscending(BOOL on) { m_sortAscending = on; }
    BOOL GetSortAscending() const { return m_sortAscending; }

    // Merges the range's cells (an earlier merge they meet is split first);
    // one cell or an invalid range merges nothing.
    BOOL MergeCells(const CCellRange& range);
    // Splits every merge that the range meets.
    void SplitCells(const CCellRange& range);
    void UnMergeAll();
    // The merge range the cell belongs to, or the cell alone.
    CCellRange GetMergedRange(int row, int col) const;

    // The cell under the client point (fixed cells included); (-1, -1) on none.
    CCellID GetCellFromPt(CPoint pt) const;
    // The cell's rectangle in client coordinates (a merge origin: the whole
    // range); FALSE when it is not valid.
    BOOL GetCellRect(int row, int col, LPRECT rect) const;
    void Refresh();
    // Redraw switch; resetScrollBars recomputes the scroll bars when turning on.
    void SetRedraw(BOOL redraw, BOOL resetScrollBars = FALSE);
    BOOL GetRedraw() const { return m_redraw; }
    // Scroll bars from the sizes; with a sizing hook the hook is called twice
    // (measure, then apply) with the area the scrolling cells have.
    void ResetScrollBars();
    void SetSizingHook(SizingHook hook) { m_sizingHook = hook; }
    SizingHook GetSizingHook() const { return m_sizingHook; }
    // Stops and resumes ResetScrollBars (a size handler does its own).
    void SuspendScrollBars(BOOL on) { m_scrollSuspended = on; }
    CPoint GetScrollPos() const { return CPoint(m_scrollX, m_scrollY); }
    void SetScrollPos(int x, int y);
    // The sum of all column widths / row heights, and of the fixed ones.
    int GetVirtualWidth() const;
    int GetVirtualHeight() const;
    int GetFixedColumnWidth() const;
    int GetFixedRowHeight() const;

    // Directly set sizes; ResetScrollBars after changing them.
    CArray<int, int> m_arColWidths;
    CArray<int, int> m_arRowHeights;

protected:
    void PreSubclassWindow() override;
    CGridCell* NewCell(int row, int col);
    void DrawGrid(CDC* dc, const CRect& clip);
    void ClampScroll();

    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnSetFocus(CWnd* old);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
    UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

    std::vector<std::vector<CGridCell*>> m_cells;
    int m_cols;
    int m_fixedRows, m_fixedCols;
    int m_defWidth, m_defHeight;
    CGridCell* m_defaults[4];  // normal, fixed row, fixed column, both
    CRuntimeClass* m_cellClass;
    CImageList* m_imageList;
    int m_gridLines;
    COLORREF m_lineColor;
    COLORREF m_gridBk;
    BOOL m_editable, m_selection, m_highlight, m_frameFocus, m_trackFocus;
    CCellID m_focus;
    CCellRange m_selected;
    int m_sortColumn;
    BOOL m_sortAscending;
    BOOL m_redraw;
    BOOL m_redrawOff = FALSE;  // the window's redrawing was switched off
    SizingHook m_sizingHook;
    BOOL m_scrollSuspended;
    int m_scrollX, m_scrollY;
    int m_inScrollReset;
};
