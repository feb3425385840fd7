#pragma once
// Resource ids of the macros dialog.
#define IDD_MACROS 163
#define IDC_MACROS_LIST 1005
#define IDC_MACROS_THIS_GAME 1010
#define IDC_MACROS_NEW 1135
