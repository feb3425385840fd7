#pragma once
// The arithmetic of a scrolling pane, apart from its window: which bars a
// window of a given size needs over its design size, their ranges and pages,
// and where a scroll request or a wheel notch takes the position.
#include "paneloft/api.h"

enum {
    PANE_SCROLL_VERT = 1,  // scroll flag bit: vertical scrolling
    PANE_SCROLL_HORZ = 2,  // scroll flag bit: horizontal scrolling
};

struct PaneBars {
    int vertOn, horzOn;  // bars shown
    int vertMax, horzMax;  // range maxima (0 when the bar is off)
    int width, height;   // room left for the content beside the bars
};

// The bars a window of width x height needs over a design size with the
// scroll flags; vbar and hbar are the width of a vertical and the height of
// a horizontal bar.
PANELOFT_API PaneBars PaneBarsFor(int flags, int width, int height, int designWidth, int designHeight,
                                  int vbar, int hbar);

// The page of a bar: the room beside the bars, 0 when the maximum is below 1.
inline int PaneBarPage(int max, int room) { return max < 1 ? 0 : room; }

// The position after a scroll request (SB_LINEUP ... SB_ENDSCROLL) at
// position pos with maximum max, page the client width or height, thumb the
// thumb position of the message. Requests that do not apply keep pos.
PANELOFT_API int PaneScrollRequest(int code, int pos, int max, int page, int thumb);

// The position after a wheel turn of delta (120 a notch, negative towards
// the user): 32 pixels a notch, limited to 0 and max.
PANELOFT_API int PaneWheelPosition(int delta, int pos, int max);
