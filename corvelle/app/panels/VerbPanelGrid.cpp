/*
 * Shows one panel's verbs as text cells in a grid whose column count follows the client width.
 * SetPanel fetches the verb list from the core and gives it to SetVerbs, which keeps the verbs of
 * this panel, measures the widest and lets LayoutVerbs fill the cells row by row. The cells are
 * the only store of the texts: on a width change Redraw reads them back and lays them out again.
 * The mouse handlers share the hovered cell and its saved colour, which must be put back before
 * another cell is highlighted.
 */
#include "app/panels/VerbPanelGrid.h"

#include <algorithm>

#include "app/panels/ClientInfoCtrl.h"
#include "app/panels/PanelCore.h"

BEGIN_MESSAGE_MAP(CVerbPanelGrid, CIInfoGrid)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CVerbPanelGrid::CVerbPanelGrid(CClientInfoCtrl* owner, int id)
    : CIInfoGrid(owner, id, kType),
      m_owner(owner),
      m_click(nullptr),
      m_hoverCallback(nullptr),
      m_layingOut(0),
      m_tracking(0),
      m_hover(-1, -1),
      m_hoverColour(0),
      m_verbCount(0),
      m_columns(1),
      m_columnWidth(10)
{
}

int CVerbPanelGrid::ColumnsFor(int clientWidth) const
{
    const int width = std::max(m_columnWidth, 1);
    // The 10 added here makes up for the gap that SetVerbs includes in each column width, since
    // the last column needs none. With columns of 60 and a client width of 170, 180 / 60 gives 3
    // columns, where 170 / 60 would give 2.
    int columns = (clientWidth + 10) / width;
    columns = std::min(columns, m_verbCount);
    return std::max(columns, 1);
}

void CVerbPanelGrid::SetVerbs(const char** verbs, const char** panels, int count)
{
    if (count < 0 || !verbs) count = 0;
    // Stored before ColumnsFor is called below, which caps the columns by it.
    m_verbCount = count;
    std::vector<CString> kept;
    for (int i = 0; i < count; ++i) {
        const char* panel = panels && panels[i] ? panels[i] : "";
        if (m_name == panel) kept.push_back(CString(verbs[i] ? verbs[i] : ""));
    }
    int widest = 0;
    if (CDC* dc = GetDC()) {
        CGridCell* cell = GetDefaultCell(FALSE, FALSE);
        for (const CString& text : kept) widest = std::max<int>(widest, cell->GetTextExtent(text, dc).cx);
        ReleaseDC(dc);
    }
    m_columnWidth = widest + 2 * GetDefaultCell(FALSE, FALSE)->GetMargin() + 10;
    // Before the window exists the width counts as 0 and ColumnsFor gives 1 column; a later Redraw
    // corrects that from the real width.
    CRect client(0, 0, 0, 0);
    if (GetSafeHwnd()) GetClientRect(&client);
    m_columns = ColumnsFor(client.Width());
    LayoutVerbs(kept);
}

void CVerbPanelGrid::LayoutVerbs(const std::vector<CString>& texts)
{
    // A nested call returns at once, so the cells are not rebuilt while a layout is half done.
    if (m_layingOut) return;
    m_layingOut = 1;
    SetRedraw(0);
    SetPrintCell(-1, -1);
    SetColumnCount(m_columns);
    PutDefaultColor(m_fgCol);
    int n = 0;
    const CString* last = nullptr;
    for (const CString& text : texts) {
        // Drops only a repeat that directly follows its twin; the same verb further on gets its
        // own cell.
        if (last && *last == text) continue;
        last = &text;
        const int row = n / m_columns, col = n % m_columns;
        if (row >= GetRowCount()) SetRowCount(row + 1);
        SetPrintCell(row, col);
        Clear();
        SetItemText(row, col, text);
        SetItemFgColour(row, col, m_fgCol);
        ++n;
    }
    // Rounds up to whole rows: 7 texts in 3 columns give 6 / 3 + 1 = 3 rows.
    const int rows = n ? (n - 1) / m_columns + 1 : 0;
    // Blanks the rest of the last row, columns 1 and 2 in that example, so that no text of an
    // earlier layout stays there. A full last row starts the loop at m_columns and skips it.
    for (int col = n % m_columns ? n % m_columns : m_columns; n && col < m_columns; ++col) {
        SetPrintCell(rows - 1, col);
        Clear();
        SetItemText(rows - 1, col, "");
    }
    SetRowCount(rows);
    for (int col = 0; col < m_columns; ++col) SetColumnWidth(col, m_columnWidth);
    SetPrintCell(-1, -1);
    // The old position may now hold another verb, and its saved colour must not be put back onto
    // that one.
    m_hover = CCellID(-1, -1);
    SetRedraw(1);
    if (GetSafeHwnd()) Invalidate(TRUE);
    m_layingOut = 0;
}

void CVerbPanelGrid::Redraw()
{
    if (!GetSafeHwnd()) return;
    CRect client;
    GetClientRect(&client);
    const int columns = ColumnsFor(client.Width());
    if (columns == m_columns) return;
    std::vector<CString> texts;
    for (int row = 0; row < GetRowCount(); ++row)
        for (int col = 0; col < GetColumnCount(); ++col) {
            const CString text = GetItemText(row, col);
            // The first blank cell marks the end of the texts, as LayoutVerbs pads only behind the
            // last one; the goto leaves both loops.
            if (text.IsEmpty()) goto collected;
            texts.push_back(text);
        }
collected:
    m_columns = columns;
    LayoutVerbs(texts);
}

void CVerbPanelGrid::SetPanel(CIInfoGridArray* pages)
{
    PanelCore* core = m_owner ? m_owner->GetCore() : nullptr;
    if (!core) return;
    RVStat* stat = core->PanelStats();
    if (stat) stat->SetCurStatPanel(static_cast<int16_t>(stat->panelCount));
    bool mine = false;
    for (int i = 0; pages && i < pages->GetSize(); ++i)
        if (pages->GetAt(i) == this) mine = true;
    if (!mine) return;
    const char* verbs[256] = {};
    const char* panels[256] = {};
    const int n = core->PanelVerbs(verbs, panels, 256);
    // The core's count is capped at the array size, so SetVerbs does not read past the two arrays.
    SetVerbs(verbs, panels, std::min(n, 256));
}

void CVerbPanelGrid::RestoreHover()
{
    if (IsValid(m_hover)) {
        SetItemFgColour(m_hover.row, m_hover.col, m_hoverColour);
        Invalidate(FALSE);
    }
}

void CVerbPanelGrid::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    const CCellID cell = GetCellFromPt(point);
    if (!IsValid(cell)) return;
    const CString text = GetItemText(cell.row, cell.col);
    if (!text.IsEmpty() && m_click) m_click(this, text);
}

void CVerbPanelGrid::OnMouseMove(UINT, CPoint point)
{
    const CCellID cell = GetCellFromPt(point);
    // Movement inside the hovered cell ends here, which spares repeated call-backs and repaints.
    if (cell == m_hover && IsValid(cell)) return;
    if (!m_tracking) {
        // Windows sends one leave message per request, so OnMouseLeave clears m_tracking and the
        // next move asks again.
        TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, GetSafeHwnd(), 0};
        ::TrackMouseEvent(&tme);
        m_tracking = 1;
    }
    // Must run before m_hover and m_hoverColour are overwritten, or the cell just left would keep
    // the highlight colour.
    RestoreHover();
    if (!IsValid(cell)) {
        m_hover = CCellID(-1, -1);
        if (m_hoverCallback) m_hoverCallback(this, nullptr);
        return;
    }
    m_hover = cell;
    m_hoverColour = GetItemFgColour(cell.row, cell.col);
    const CString text = GetItemText(cell.row, cell.col);
    if (!text.IsEmpty()) {
        if (m_hoverCallback) m_hoverCallback(this, text);
        SetItemFgColour(cell.row, cell.col, m_highlightCol);
        Invalidate(FALSE);
    }
}

void CVerbPanelGrid::OnMouseLeave()
{
    if (!m_tracking) return;
    m_tracking = 0;
    if (m_hoverCallback) m_hoverCallback(this, nullptr);
    RestoreHover();
    m_hover = CCellID(-1, -1);
}
