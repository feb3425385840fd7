/*
 * Pure integer arithmetic for scroll bars and scroll positions: it touches no window and keeps no
 * state, so equal arguments give equal results.
 */
#include "controls/pane/PaneScroll.h"

#include <windows.h>

PaneBars PaneBarsFor(int flags, int width, int height, int designWidth, int designHeight, int vbar, int hbar)
{
    const bool vert = (flags & PANE_SCROLL_VERT) != 0;
    const bool horz = (flags & PANE_SCROLL_HORZ) != 0;
    int w = width, h = height;
    bool vCounted = false;
    if (vert && h < designHeight) {
        w -= vbar;
        vCounted = true;
    }
    if (horz && w < designWidth) h -= hbar;
    // The horizontal bar may take the height that makes a vertical one needed.
    if (!vCounted && vert && h < designHeight) w -= vbar;
    // Both flags, bars of 17, a 300 x 200 window over a 310 x 190 design: the horizontal bar cuts
    // h to 183, now below 190, so the vertical bar comes on too. Maxima are 309 and 189, the room
    // 283 x 183.
    PaneBars b;
    b.vertOn = vert && h < designHeight;
    b.vertMax = b.vertOn ? designHeight - 1 : 0;
    b.horzOn = horz && w < designWidth;
    b.horzMax = b.horzOn ? designWidth - 1 : 0;
    b.width = w;
    b.height = h;
    return b;
}

int PaneScrollRequest(int code, int pos, int max, int page, int thumb)
{
    int p = pos;
    switch (code) {
    case SB_LINEUP:
        if (p > 0) p = p - 16 < 0 ? 0 : p - 16;
        break;
    case SB_LINEDOWN:
        if (p < max) p = p + 16 > max ? max : p + 16;
        break;
    case SB_PAGEUP:
        if (p > 0) p = p - page < 0 ? 0 : p - page;
        break;
    case SB_PAGEDOWN:
        if (p < max) p = p + page > max ? max : p + page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        p = thumb;
        break;
    case SB_TOP:
        if (p > 0) p = 0;
        break;
    case SB_BOTTOM:
        if (p < max) p = max;
        break;
    default:
        break;
    }
    return p;
}

int PaneWheelPosition(int delta, int pos, int max)
{
    int p = pos + (-delta * 32) / 120;
    if (p > max) p = max;
    // Tested after the upper limit, so a max below 0 still gives 0.
    if (p < 0) p = 0;
    return p;
}
