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
