#pragma once
// Resources of the skin windows.
#define IDD_SKIN_MAIN 195  // empty pop-up dialog of main windows; the setters add caption and frame
