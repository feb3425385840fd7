// Styled text into a grid view, one row per line, next to the same plain text
// in a bare list view (report style, one item per line).
//   bench_grid [ROWS]
// Prints rows per second for filling each, and the time of one full repaint
// (RedrawWindow with an immediate update) of each, and their ratios.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "classlib.h"
#include "views/grid/VTQGridCtrl.h"

namespace {

// Gives seconds from an arbitrary start, so only the difference of two calls means anything. Both
// counts become doubles before the division, which keeps the fraction of a second.
double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Messages already waiting are handled before the clock starts, so earlier work isn't charged to
// this repaint. RDW_UPDATENOW has the window painted before RedrawWindow returns, so the
// difference covers the painting itself.
double Repaint(HWND h)
{
    Pump();
    double t = Now();
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return Now() - t;
}

}  // namespace

int main(int argc, char** argv)
{
    int rows = argc > 1 ? std::atoi(argv[1]) : 1000;
    // atoi gives 0 for text that is no number, so such an argument falls back to the default, as a
    // negative one does.
    if (rows < 1) rows = 1000;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    CWnd frame;
    frame.CreateEx(0, AfxRegisterWndClass(0), "bench_grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 700,
                   nullptr, nullptr);
    CVTQGridCtrl grid;
    grid.Create(CRect(0, 0, 490, 660), &frame, 100, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 500, 0, 490, 660,
                                frame.GetSafeHwnd(), nullptr, nullptr, nullptr);
    // Report view shows subitem text only under existing columns, so three are inserted before the
    // rows, matching the grid's three cells a row.
    LVCOLUMNA col = {};
    col.mask = LVCF_WIDTH | LVCF_TEXT;
    col.cx = 150;
    col.pszText = const_cast<char*>("item");
    for (int c = 0; c < 3; ++c) SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&col));
    Pump();

    char markup[256], plain[128];
    // The grid's fill time also covers the column sizing, turning redraw back on and the messages
    // handled after that.
    double t = Now();
    grid.SetRedraw(0);
    grid.SetColumnCount(3);
    grid.SetRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c) {
            // The remainder keeps the red part at two hex digits: row 300 gives 44, written 2c, so
            // the colour is #2c4080.
            std::snprintf(markup, sizeof markup,
                          "<font color=#%02x4080><b>row %d</b> cell <i>%d</i></font>", r % 256, r, c);
            // Clear and PrintText take no cell of their own, so the print cell has to be set
            // before them.
            grid.SetPrintCell(r, c);
            grid.Clear();
            grid.ClearParser();
            grid.PrintText(markup);
        }
    grid.AutoSizeToFit(nullptr, 0);
    grid.SetRedraw(1);
    Pump();
    double gridFill = Now() - t;

    t = Now();
    // Keeps the list from redrawing after each insert, as SetRedraw(0) does on the grid's side.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int r = 0; r < rows; ++r) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        std::snprintf(plain, sizeof plain, "row %d cell 0", r);
        item.pszText = plain;
        // LVM_INSERTITEMA can set only the item's own text, column 0; the other two columns need a
        // message each, with the row in wParam.
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < 3; ++c) {
            std::snprintf(plain, sizeof plain, "row %d cell %d", r, c);
            item.iSubItem = c;
            item.pszText = plain;
            SendMessageA(list, LVM_SETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
        }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    Pump();
    double listFill = Now() - t;

    double gridPaint = 0, listPaint = 0;
    const int paints = 10;
    // The two views take turns, so a passing load on the machine falls on both averages.
    for (int i = 0; i < paints; ++i) {
        gridPaint += Repaint(grid.GetSafeHwnd());
        listPaint += Repaint(list);
    }
    gridPaint /= paints;
    listPaint /= paints;
    std::printf("rows %d\n", rows);
    std::printf("grid view: %.0f rows/s, repaint %.2f ms\n", rows / gridFill, gridPaint * 1000);
    std::printf("list view: %.0f rows/s, repaint %.2f ms\n", rows / listFill, listPaint * 1000);
    // Rows cancel out of the speed ratio: a grid fill of 2 s against 0.5 s for the list prints
    // 0.250. A slower grid thus gives a fill ratio below 1 but a repaint ratio above 1.
    std::printf("ratio grid/list: fill speed %.3f, repaint time %.2f\n", listFill / gridFill,
                listPaint > 0 ? gridPaint / listPaint : 0.0);
    // The children go first, since destroying the frame would destroy them with it.
    grid.DestroyWindow();
    DestroyWindow(list);
    frame.DestroyWindow();
    return 0;
}
