#pragma once
// The one interface through which skin controls reach the program hosting
// them. The program implements it once and hands the same handler to every
// control; the slot order below is part of the exported interface.
//
// Every control treats the handler as optional: without one, a call site
// skips the call and goes on.
#include "classlib.h"
#include "mirelith/types.h"
#include "paneloft/api.h"

class CImageList;
class CMenu;
class CMapStringToString;
class ClassyCallback;
class CIWindowCtrl;
class CIPaneKeeper;
class CIPaneCtrl;
class CIMainCtrl;
class CIButtonCtrl;

// The skin controls among a window's descendants (ClientEvents::EnumCtrls).
typedef CArray<CIWindowCtrl*, CIWindowCtrl*> CIWindowCtrlArray;

// Asks the program for an object's icon and name (ClientEvents::GetObjectInfo).
struct PANELOFT_API ObjectInfoRequest {
    Cid cid;                // in: the object
    CImageList* imageList;  // out: the list holding the object's composite icon; stays the program's
    int imageIndex;         // out: the icon's index in that list; negative when there is none
    CString name;           // out: the object's name, trimmed of leading and trailing blanks
    CString suffix;         // out: the object's name suffix
    int smallIcons;         // in: non-zero asks for 16 x 16 icons, zero for the world's icon size

    ObjectInfoRequest() : imageList(nullptr), imageIndex(-1), smallIcons(0) {}
};

// Asks the program for a named pane a container does not hold (ClientEvents::FindPane).
struct PANELOFT_API PaneRequest {
    CIPaneKeeper* keeper;  // in: the container asking
    CIPaneCtrl* pane;      // out: the pane to show, or null; null on entry
    CString name;          // in: the pane's name

    PaneRequest() : keeper(nullptr), pane(nullptr) {}
};

// The mouse operations carry: the object under the pointer (second word
// 0xffff for no object), the spot's x and y (-1 for none), the pixel offsets
// inside the object's icon, the world mouse bits (GetMouseModifiers of the
// message's key state), the control window (null over no control), a location
// text (may be empty) and the pointer in the control's client coordinates.
// Press, release, double-click and drag-start add the bits of the button
// concerned before the mouse bits.
class PANELOFT_API ClientEvents {
public:
    // 1-9: mouse
    virtual void CancelDrag() = 0;
    virtual void ResetCursor() = 0;
    virtual void OnMouseOver(Cid cid, int x, int y, int iconX, int iconY, int mouseBits, CWnd* wnd,
                             const char* location, CPoint pt) = 0;
    virtual void OnMouseDown(Cid cid, int x, int y, int iconX, int iconY, int buttonBits,
                             int mouseBits, CWnd* wnd, const char* location, CPoint pt) = 0;
    virtual void OnMouseUp(Cid cid, int x, int y, int iconX, int iconY, int buttonBits,
                           int mouseBits, CWnd* wnd, const char* location, CPoint pt) = 0;
    virtual void OnMouseDrag(Cid cid, int x, int y, int iconX, int iconY, int mouseBits, CWnd* wnd,
                             const char* location, CPoint pt) = 0;
    virtual void OnDblClick(Cid cid, int x, int y, int iconX, int iconY, int buttonBits,
                            int mouseBits, CWnd* wnd, const char* location, CPoint pt) = 0;
    virtual void OnVerbMenu(Cid cid, CWnd* wnd, const char* location) = 0;
    virtual void OnObjectMenu(Cid* cids, int count, CWnd* wnd, const char* location) = 0;

    // 10-17: objects, modifiers, controls, panes
    virtual void GetObjectInfo(ObjectInfoRequest* request) = 0;
    // World bits from a mouse message's key flags: 1 left, 2 right, 4 middle,
    // 8 ctrl, 16 shift, 32 alt.
    virtual int GetMouseModifiers(WPARAM keyFlags) = 0;
    // Non-zero: right clicks open the verb and object menus.
    virtual int GetMouseMode() = 0;
    virtual CIWindowCtrl* LookupCtrl(CWnd* wnd) = 0;
    virtual void EnumCtrls(CWnd* wnd, CIWindowCtrlArray& ctrls) = 0;
    virtual CWnd* GetMainWnd() = 0;
    virtual void OnDragStart(Cid cid, int x, int y, int iconX, int iconY, int buttonBits,
                             int mouseBits, CWnd* wnd, const char* location, CPoint pt) = 0;
    virtual int FindPane(PaneRequest* request) = 0;

    // 18-28: layout and window state
    virtual void PaneAbandoned(CIPaneCtrl* pane) = 0;
    virtual void TitleChanged(CWnd* browser, const char* title) = 0;
    virtual void MacroSetChanged(CIMainCtrl* main) = 0;
    // which 0: the window's menu bar; 1: the control's context menu.
    virtual void MenuChanged(CWnd* wnd, int which) = 0;
    // The enclosing main window's layout changed; the result is not used.
    virtual int PosChanged(CWnd* wnd) = 0;
    // Non-zero: the key was consumed and goes no further.
    virtual int TranslateKey(MSG* msg, int forced) = 0;
    virtual void DefaultChanged(CWnd* main) = 0;
    virtual void VisibilityChanged(CWnd* main) = 0;
    // mode 0 left the group, 1 joined it, 2 checked, 3 unchecked.
    virtual void ButtonGroup(CIButtonCtrl* button, const char* group, int mode) = 0;
    virtual void MenuUpdated(CMenu* top) = 0;
    virtual void IconChanged(CWnd* main, HICON icon) = 0;

    // 29-36: focus, commands, pages
    virtual void FocusChanged(CWnd* wnd, CWnd* other);
    virtual void RunOnSize(CWnd* wnd) = 0;
    virtual void RunCtrlCommand(CWnd* wnd, const char* command) = 0;
    // Put in front of default log names; may be empty or null.
    virtual const char* GetLogBaseName() = 0;
    virtual void SystemMenu(CMenu* menu);
    virtual void SysCommand(UINT id, LPARAM lParam);
    // Fetch what the page text refers to, then run the call-back once.
    virtual void LoadPageResources(ClassyCallback* callback) = 0;
    // The page file written for the text, or null for none.
    virtual const char* MakeBrowserPage(const char* text, CMapStringToString* params,
                                        int autoFormat) = 0;

protected:
    // Never deleted through the interface; the program owns its handler.
    ~ClientEvents() = default;
};
