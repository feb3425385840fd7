#pragma once
// The control factory: one maker per element kind, and what the window
// builders need of the main-window and pane classes.
//
// A kind whose control class has not landed has no maker; CreateControl then
// prints a status line and builds nothing. The issue that lands a class adds
// its maker to the table in ControlFactory.cpp with one line.
#include "classlib.h"

#include "controls/base/IWindowCtrl.h"
#include "mirelith/skin_elem.h"

class CWclientDlg;

enum : UINT {
    kSkinCommandMessage = 2027,   // commands of skin windows, menu items and buttons
    kFirstMenuCode = 4000,        // menu item command codes count up from here
    kFirstControlId = 1000,       // the n-th control created gets 1000 + n
};

// How the default output takes a style sheet (CIOutputCtrl::SetStyle by
// default); a test may put its own in (null: the default again).
void SetOutputStyleHook(void (*setStyle)(CIWindowCtrl* output, const char* sheet));

// The call-backs the factory hands to views (window, text; the result:
// non-zero handled). Status: the hover text (null when the pointer leaves)
// goes to the status bar of the main window the view is in; always 1.
int StatusTextCallback(CWnd* view, const char* text);
// A link followed in an output or grid view; always 1.
int OutputLinkCallback(CWnd* view, const char* link);

// Makes the control of one kind with (control id, parent, element) and gives
// it the kind's extra set-up. Null when it cannot.
typedef CIWindowCtrl* (*CtrlMaker)(CWclientDlg* dlg, int ctrlId, CWnd* parent, IWindowElem* elem);

// The maker of a kind 2-12 (null when the kind has none), and the way a test
// or a landing class puts one in (null removes it). Returns the one it replaced.
CtrlMaker GetCtrlMaker(int kind);
CtrlMaker SetCtrlMaker(int kind, CtrlMaker maker);

// What the window builders and the registry need of main windows and panes
// (CIMainCtrl, CIPaneCtrl, CIPaneKeeper) and of the containers' resizable
// layout. The main-window class installs one (CWclientDlg::SetWindowKind);
// until then no main window or pane can be built. Defaults: no pane, no
// keeper, no layout.
class SkinWindowKind {
public:
    virtual ~SkinWindowKind() {}
    // CIMainCtrl(0, parent, elem) / CIPaneCtrl(0, parent, elem).
    virtual CIWindowCtrl* MakeMainWindow(CWnd* parent, IMainElem* elem) = 0;
    virtual CIWindowCtrl* MakePane(CWnd* parent, IMainElem* elem) = 0;
    // CIMainCtrl::MakeMainWindow: offer the system menu to the handler.
    virtual void MakeTopWindow(CIWindowCtrl*) {}
    // CIMainCtrl::SetMessage(message, target).
    virtual void SetMessage(CIWindowCtrl*, UINT, CWnd*) {}
    // Alpha below 255 or a transparent colour.
    virtual int IsTranslucent(CIWindowCtrl*) { return 0; }
    // CIMainCommonCtrl::GetPane.
    virtual int IsPane(CIWindowCtrl*) { return 0; }
    // CIPaneCtrl::GetKeeper / SetKeeper (keepers are child or tab controls).
    virtual CIWindowCtrl* GetKeeper(CIWindowCtrl*) { return nullptr; }
    virtual void SetKeeper(CIWindowCtrl*, CIWindowCtrl*) {}
    // CIPaneKeeper::GetChild(name) != null, and CIPaneKeeper::ChildAdopted(name).
    virtual int KeeperHolds(CIWindowCtrl*, const char*) { return 0; }
    virtual void ChildAdopted(CIWindowCtrl*, const char*) {}
    // The container's resizable layout (AddAnchor, RemoveAnchor, ResetLayout).
    virtual void AddAnchor(CWnd*, CWnd*, CSize, CSize) {}
    virtual void RemoveAnchor(CWnd*, CWnd*) {}
    virtual void ResetLayout(CWnd*) {}
    // CIMainCtrl::GetStatusCtrl()->SetText(text) when the window has a status bar.
    virtual void SetStatusText(CIWindowCtrl*, const char*) {}
};

// Puts the window library's main window in (SetWindowKind). The main dialog
// calls it at start-up.
void InstallSkinClasses(CWclientDlg* dlg);
