#pragma once
// Internal glue between the parts of the library.
#include "cl_wnd.h"

class CDC;
class CMenu;
class CFont;

// The application's main window, or null.
CWnd* ClMainWnd();
// The application as a command target, or null.
CCmdTarget* ClAppTarget();
// Called when the main window receives its last message.
void ClOnMainWndDestroyed(CWnd* pWnd);
// Passes a help request to the application.
void ClAppWinHelp(DWORD_PTR dwData, UINT nCmd);
// Ends the creation started by CWnd::PrepareCreate.
void ClEndCreate();

// Wrappers over the handle-mapped classes of the drawing and menu parts.
CDC* ClDCFromHandle(HDC hDC);
HDC ClHandleFromDC(CDC* pDC);
CMenu* ClMenuFromHandle(HMENU hMenu);
HMENU ClHandleFromMenu(CMenu* pMenu);
CFont* ClFontFromHandle(HFONT hFont);
HFONT ClHandleFromFont(CFont* pFont);

// Hosted controls (occ.cpp): the window's container is destroyed with every
// control; a control's CWnd is closed through its site (false when it has none).
void ClDestroyControlContainer(CWnd* pWnd);
bool ClDestroyControlSite(CWnd* pWndCtrl);
// A CWnd bound to a control's window goes away: the site forgets it.
void ClForgetControlWnd(CWnd* pWndCtrl);
// Dialogs with OLE control items: the template without them (true when it
// had some; info then holds them), the controls made before OnInitDialog,
// and DDX_Control binding a control's CWnd to its site.
struct AFX_OCC_DIALOG_INFO;
bool ClOccPreCreateDialog(LPCDLGTEMPLATE& tmpl, AFX_OCC_DIALOG_INFO*& info);
void ClOccCreateDialogControls(CWnd* dialog, AFX_OCC_DIALOG_INFO* info);
bool ClOccBindControl(CWnd* dialog, int nID, CWnd& control);
