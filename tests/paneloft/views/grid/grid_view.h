#pragma once
// A grid view on a real window for the tests, with its protected parts open.
#include "fixture.h"
#include "views/grid/VTQGridCtrl.h"

class TestGrid : public CVTQGridCtrl {
public:
    using CVTQGridCtrl::IsVisitedLink;
    using CVTQGridCtrl::VisitLink;

    TestGrid(CWnd* parent, int rows, int cols, int width = 300, int height = 200)
    {
        Create(CRect(0, 0, width, height), parent, 3001, WS_CHILD | WS_VISIBLE);
        SetColumnCount(cols);
        SetRowCount(rows);
    }
    // Prints markup into a cell as the grid's owners do.
    void Print(int row, int col, const char* markup)
    {
        SetPrintCell(row, col);
        Clear();
        ClearParser();
        PrintText(markup);
    }
    // Prints text and gives the cell a background of its own.
    void Shade(int row, int col, COLORREF colour, const char* text = "")
    {
        Print(row, col, text);
        PutBgColor(1, colour);
        PutSimpleText("", -1);
    }
    COLORREF PixelAt(int x, int y)
    {
        ::RedrawWindow(GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        PumpMessages();
        HDC dc = ::GetDC(GetSafeHwnd());
        COLORREF c = ::GetPixel(dc, x, y);
        ::ReleaseDC(GetSafeHwnd(), dc);
        return c;
    }
};

// A solid bitmap of the size, compatible with the screen.
inline HBITMAP SolidBitmap(int w, int h, COLORREF colour)
{
    HDC screen = ::GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT r = {0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(mem, &r, brush);
    DeleteObject(brush);
    SelectObject(mem, old);
    DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    return bmp;
}
