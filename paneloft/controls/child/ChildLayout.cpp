/*
 * Converts between a splitter percentage and pixel positions along one axis. LayoutChildSplit lets
 * a lock replace the percentage before it derives the pane edge, and SplitFromBar goes back from a
 * bar's distances. Both pass computed percentages through SplitterValue.
 */
#include "controls/child/ChildLayout.h"

#include <cmath>

IValue SplitterValue(double v)
{
    if (std::floor(v) == v && v >= -2147483648.0 && v <= 2147483647.0) return IValue(static_cast<int>(v));
    return IValue(v);
}

double SplitterPercent(const IValue& v)
{
    double p = v.ToDouble();
    if (!(p >= 0.0)) return 0.0;  // below 0 or not a number
    return p > 100.0 ? 100.0 : p;
}

ChildSplit LayoutChildSplit(int extent, int m, int show, const IValue& splitter, int lock, int lockedSize,
                            int bothPanes)
{
    ChildSplit c = {};
    double p = SplitterPercent(splitter);
    c.t = show ? m : 0;
    const int r = extent - c.t;
    if (r > 0 && (lock == 1 || lock == 2) && bothPanes) {
        const int k = lockedSize < r ? lockedSize : r;
        // With r = 200 and 50 pixels locked, lock 1 gives 25 percent and lock 2 gives 75.
        const double v = lock == 1 ? static_cast<double>(k) * 100.0 / r : static_cast<double>(r - k) * 100.0 / r;
        c.value = SplitterValue(v);
        c.rewritten = 1;
        p = c.value.ToDouble();
    }
    // Adding 0.5 rounds to the nearest pixel: 50 percent of 101 gives 51.
    c.s = r > 0 ? static_cast<int>(r * p * 0.01 + 0.5) : 0;
    if (c.t > 0) {
        c.barStart = c.s;
        c.barEnd = c.s + c.t;
    } else if (lock == 1) {
        c.barStart = c.s;
        c.barEnd = c.s + m;
    } else if (lock == 2) {
        c.barStart = c.s - m;
        c.barEnd = c.s;
    } else {
        // A hidden bar takes no room, so without a lock it straddles the edge between the panes.
        c.barStart = c.s - m / 2;
        c.barEnd = c.barStart + m;
    }
    return c;
}

IValue SplitFromBar(int before, int after)
{
    if (before < 0) before = 0;
    if (after < 0) after = 0;
    if (before == 0 && after == 0) return IValue(50);
    return SplitterValue(static_cast<double>(before) * 100.0 / (before + after));
}

int LockedSizeWithoutPane(int lock, int extent, const IValue& splitter)
{
    const int part = static_cast<int>(extent * splitter.ToDouble() * 0.01);
    return lock == 1 ? part : extent - part;
}
