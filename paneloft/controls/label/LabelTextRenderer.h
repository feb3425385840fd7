#pragma once
// CLabelTextRenderer: draws a label's text of several lines, or turned by a
// multiple of 90 degrees, into an off-screen square, turns it, and copies it
// into the label's paint buffer with the background as transparent colour,
// aligned in the client rectangle, with etched bevel lines beside it on
// request. One renderer is made per paint.
#include <string>
#include <vector>

#include "classlib.h"
#include "paneloft/api.h"

// The geometry of the renderer, without a device (the tests use it too).
namespace labelgeo {

// The box the lines are laid out in: the client rectangle, width and height
// swapped for 90..179 and 270..359 degrees, and widened to the rotated
// bounding box for angles that are no multiple of 90.
PANELOFT_API RECT LayoutBox(unsigned angle, const RECT& client);
// The result rectangle (0, 0, w, h) of a text w x h turned by the angle.
PANELOFT_API RECT ResultRect(unsigned angle, int w, int h);
// Where a source pixel (x, y) of a w x h text lands after turning.
PANELOFT_API POINT TurnPixel(unsigned angle, int x, int y, int w, int h);
// The top-left of a w x h result in a W x H area for the alignment indices.
PANELOFT_API POINT Place(int hIndex, int vIndex, int W, int H, int w, int h);

struct Line {
    int x1, y1, x2, y2;   // from (x1, y1) to (x2, y2); one coordinate equal
    int horizontal;
};
// The bevel lines beside a w x h result in a W x H area.
PANELOFT_API std::vector<Line> Bevels(unsigned angle, int hIndex, int vIndex, int W, int H, int w, int h);
// The lines of a text: a final "\n" adds no empty line.
PANELOFT_API std::vector<std::string> SplitLines(const char* text);

} // namespace labelgeo

class PANELOFT_API CLabelTextRenderer {
public:
    CLabelTextRenderer(HDC target, const char* text, int horizontalIndex, int verticalIndex);
    ~CLabelTextRenderer();
    CLabelTextRenderer(const CLabelTextRenderer&) = delete;
    CLabelTextRenderer& operator=(const CLabelTextRenderer&) = delete;

    // Lays out, draws and turns the text; 0 when a bitmap or context cannot be made.
    int Build(unsigned angle, const RECT* client);
    // Copies the result into the target aligned in the rectangle and draws the
    // bevel lines; the copy's result (0 when nothing was built).
    int Draw(int left, int top, int right, int bottom);
    int Draw(const RECT& r) { return Draw(r.left, r.top, r.right, r.bottom); }
    void Release();

    const RECT& ResultRect() const { return m_result; }
    HDC ResultDC() const { return m_resultDC; }

    // Set by the label after construction.
    int m_disabled = 0;
    int m_bevel = 0;
    int m_transparent = 0;
    int m_wrap = 0;
    COLORREF m_background;
    COLORREF m_textColour;

private:
    HDC m_target;
    HDC m_resultDC = nullptr;
    HBITMAP m_resultBitmap = nullptr;
    HGDIOBJ m_resultOld = nullptr;
    RECT m_result = {0, 0, 0, 0};
    int m_hIndex, m_vIndex;
    unsigned m_angle = 0;
    std::string m_text;
};
