#pragma once
// The arithmetic of a child control's split, apart from its windows: where
// the bar and the two panes go along the split axis, the splitter value a
// lock rewrites, and the value a dragged bar leaves.
#include "mirelith/values.h"
#include "paneloft/api.h"

struct ChildSplit {
    int s;          // the first pane runs from 0 to s
    int t;          // the bar's thickness between the panes (0 when hidden)
    int barStart;   // the bar's place along the axis
    int barEnd;
    int rewritten;  // 1 when a lock rewrote the splitter value
    IValue value;   // the rewritten value (integer when whole)
};

// The value as an integer when it has no fraction, else as a float.
PANELOFT_API IValue SplitterValue(double v);
// The percentage p of a splitter value, clamped to 0..100 (not a number is 0).
PANELOFT_API double SplitterPercent(const IValue& v);

// Lays out an extent along the split axis. m: the frame metric; show: the
// bar takes room; lock 1 or 2 with both panes keeps lockedSize for the left
// or the right pane. An extent not larger than the bar leaves no room: the
// value is not rewritten and the first pane gets nothing.
PANELOFT_API ChildSplit LayoutChildSplit(int extent, int m, int show, const IValue& splitter, int lock,
                                         int lockedSize, int bothPanes);

// The splitter value a bar leaves at before pixels from the start and after
// pixels before the end: 50 when both are 0 (no room), else their ratio in
// percent. Negative distances count as 0.
PANELOFT_API IValue SplitFromBar(int before, int after);

// The pixel size a lock keeps when its pane is missing: lock 1 the extent
// times p (unclamped) truncated, lock 2 the rest.
PANELOFT_API int LockedSizeWithoutPane(int lock, int extent, const IValue& splitter);
