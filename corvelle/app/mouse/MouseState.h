#pragma once
// What the main dialog keeps about the mouse between events: the press and
// its source, the last target, the drag flag, the capture's press record and
// hover window, and the pointer with its cursors.
#include "classlib.h"
#include "mirelith/types.h"

#include <map>

class CChoicePopupDlg;

struct MouseSpot {
    Cid object;          // none at construction
    CWnd* window = nullptr;
    CString location;
    CString control;     // registry id of the control
};

struct MouseState {
    // The press and the last target of the mouse commands.
    int dragButton = 0;      // button bits of the press under way; 0 for none
    CString sourceParams;    // the pressed control's source parameters
    MouseSpot press;
    Cid pressLoc;            // the location object of the pressed object
    MouseSpot last;
    int dragFlag = 0;        // 0 no drag, 1 drag commands went out, 2 moved on the same target

    // The press record of the capture and its target.
    Cid capObject;
    int capTileX = -1, capTileY = -1, capIconX = 0, capIconY = 0;
    CWnd* pressWindow = nullptr;   // while null the dialog's mouse handlers do nothing
    CString pressLocation;
    Cid hoverObject;
    int hoverTileX = -1, hoverTileY = -1;
    CWnd* hoverWindow = nullptr;

    // The pointer.
    Cid tracked;
    int trackedMode = 0;
    HCURSOR current = nullptr;
    unsigned short pointers[5] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};   // override, default, over, drag, drop
    struct Cursors {
        HCURSOR plain = nullptr;
        HCURSOR drag = nullptr;
        int plainMade = 0, dragMade = 0;
    };
    std::map<unsigned, Cursors> cursors;

    // The completion pop-up.
    CChoicePopupDlg* popup = nullptr;
    HWND focusBack = nullptr;
};

// Pointer-state slots of SetPointerState_CIO.
enum : int { kPointerOverride = 0, kPointerDefault, kPointerOver, kPointerDrag, kPointerDrop };
