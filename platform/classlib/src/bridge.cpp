// The window code meets the drawing and menu classes only here.
#include "cl_helpers.h"

#if __has_include("cl_gdi.h")
#include "cl_gdi.h"
#define CL_HAVE_GDI 1
#endif
#if __has_include("cl_imagelist.h")
#include "cl_imagelist.h"
#define CL_HAVE_IMAGELIST 1
#endif
#if __has_include("cl_menu.h")
#include "cl_menu.h"
#define CL_HAVE_MENU 1
#endif

#ifdef CL_HAVE_GDI
CDC* ClDCFromHandle(HDC hDC) { return hDC ? CDC::FromHandle(hDC) : nullptr; }
HDC ClHandleFromDC(CDC* pDC) { return pDC ? pDC->GetSafeHdc() : nullptr; }
CFont* ClFontFromHandle(HFONT hFont) { return hFont ? CFont::FromHandle(hFont) : nullptr; }
HFONT ClHandleFromFont(CFont* pFont) { return pFont ? (HFONT)pFont->GetSafeHandle() : nullptr; }
#else
CDC* ClDCFromHandle(HDC) { return nullptr; }
HDC ClHandleFromDC(CDC*) { return nullptr; }
CFont* ClFontFromHandle(HFONT) { return nullptr; }
HFONT ClHandleFromFont(CFont*) { return nullptr; }
#endif

#ifdef CL_HAVE_MENU
CMenu* ClMenuFromHandle(HMENU hMenu) { return hMenu ? CMenu::FromHandle(hMenu) : nullptr; }
HMENU ClHandleFromMenu(CMenu* pMenu) { return pMenu ? pMenu->GetSafeHmenu() : nullptr; }
#else
CMenu* ClMenuFromHandle(HMENU) { return nullptr; }
HMENU ClHandleFromMenu(CMenu*) { return nullptr; }
#endif

void ClDeleteOtherTempMaps()
{
#ifdef CL_HAVE_GDI
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
#endif
#ifdef CL_HAVE_MENU
    CMenu::DeleteTempMap();
#endif
#ifdef CL_HAVE_IMAGELIST
    CImageList::DeleteTempMap();
#endif
}
