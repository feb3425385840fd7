#pragma once
// Resources of panes.
#define IDD_SKIN_PANE 17003  // empty child dialog with both scroll bars
