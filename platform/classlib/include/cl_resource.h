#pragma once
// Resource and window ids the library defines.

// Split-bar cursors in the library's own resources: left and right arrows
// (for a bar that moves sideways) and up and down arrows.
#define AFX_IDC_HSPLITBAR 30980
#define AFX_IDC_VSPLITBAR 30981

// The window id of a frame's status bar.
#define AFX_IDW_STATUS_BAR 0xE801
// First and last window ids of control bars (RepositionBars).
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDW_PANE_FIRST 0xE900

// Standard command ids.
#define ID_HELP 0xE146
#define ID_DEFAULT_HELP 0xE147
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP_INDEX 0xE142
#define ID_HELP_FINDER 0xE143
#define ID_HELP_USING 0xE144
#define ID_APP_EXIT 0xE141
#define ID_APP_ABOUT 0xE140
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_EDIT_UNDO 0xE12B
#define ID_EDIT_CLEAR 0xE120
// The wizard buttons of a property sheet, and DoModal's answer after Finish.
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
