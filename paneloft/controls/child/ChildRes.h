#pragma once
// Resources of child controls.
#define IDD_SKIN_CHILD 17001  // empty child dialog
