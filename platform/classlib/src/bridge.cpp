// The window code meets the drawing and menu classes only here.
#include "cl_helpers.h"
#include "cl_gdi.h"
#include "cl_menu.h"

// In all six functions null turns into null before the wrapped class is touched, so callers can
// pass on an absent object or handle without a test of their own.
CDC* ClDCFromHandle(HDC hDC) { return hDC ? CDC::FromHandle(hDC) : nullptr; }
HDC ClHandleFromDC(CDC* pDC) { return pDC ? pDC->GetSafeHdc() : nullptr; }
CFont* ClFontFromHandle(HFONT hFont) { return hFont ? CFont::FromHandle(hFont) : nullptr; }
HFONT ClHandleFromFont(CFont* pFont) { return pFont ? (HFONT)pFont->GetSafeHandle() : nullptr; }
CMenu* ClMenuFromHandle(HMENU hMenu) { return hMenu ? CMenu::FromHandle(hMenu) : nullptr; }
HMENU ClHandleFromMenu(CMenu* pMenu) { return pMenu ? pMenu->GetSafeHmenu() : nullptr; }
