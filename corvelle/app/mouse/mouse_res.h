#pragma once
// Resources of the mouse pointer and the completion pop-up.
#define IDI_DRAG_MARK 155       // laid over an object's icon in a drag cursor
#define IDC_DRAG_POINTER 161    // the program's drag cursor
#define IDC_DROP_POINTER 162    // the program's drop cursor
#define IDD_CHOICE_POPUP 187    // the completion list above the input line
#define IDC_CHOICE_LIST 1005
