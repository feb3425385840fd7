#pragma once
// One refresh of an info control from a stat record: what changed is handed
// to the control and its change flags cleared (all of it for a control just
// made, given = 1). Returns whether the panels now have something to show,
// shownBefore when the record does not say.
#include "mirelith/types.h"

class CClientInfoCtrl;

int ApplyStatRecord(RVStat* stat, CClientInfoCtrl* ctrl, int given, int shownBefore);
