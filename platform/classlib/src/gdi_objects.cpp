/*
 * Wraps GDI handles in C++ objects that own them and can be found again from the raw handle. The
 * create and load calls obtain a handle from GDI and pass it to Attach, which stores it and
 * registers the wrapper in one shared map; Detach undoes both, and DeleteObject and the destructor
 * go through Detach before destroying the handle. FromHandle returns the registered wrapper or
 * makes a temporary one that borrows the handle until DeleteTempMap runs. A null handle from GDI
 * makes Attach return FALSE, so failed creation needs no separate check.
 */
#include <cstdlib>

#include "cl_gdi.h"
#include "gdi_handlemap.h"


IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// A function-local static, so the map is built on first use and does not depend on static
// initialization order across source files. The cleaner passed here is handed to the application
// when the first temporary wrapper is made.
ClHandleMap<HGDIOBJ, CGdiObject>& ObjectMap()
{
    static ClHandleMap<HGDIOBJ, CGdiObject> map(&CGdiObject::DeleteTempMap);
    return map;
}

// Picks the wrapper class from the handle's real GDI type, so a caller that casts the result of
// FromHandle to CPen or CBrush gets an object of that class. Both plain and extended pens become
// CPen; other types, such as a palette, get a bare CGdiObject.
CGdiObject* MakeTemporary(HGDIOBJ h)
{
    CGdiObject* obj;
    switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        obj = new CPen;
        break;
    case OBJ_BRUSH:
        obj = new CBrush;
        break;
    case OBJ_FONT:
        obj = new CFont;
        break;
    case OBJ_BITMAP:
        obj = new CBitmap;
        break;
    case OBJ_REGION:
        obj = new CRgn;
        break;
    default:
        obj = new CGdiObject;
        break;
    }
    // Set directly, not through Attach, which would register the wrapper as permanent although it
    // only borrows the handle.
    obj->m_hObject = h;
    return obj;
}

} // namespace

// ---------------------------------------------------------------------------
// CGdiObject

CGdiObject::~CGdiObject()
{
    // Destroys the GDI object if a handle is still held. Call Detach first to let the handle
    // outlive the wrapper.
    DeleteObject();
}

// A temporary result is valid only until the next DeleteTempMap, so don't keep the pointer beyond
// the current message. Null gives null.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return ObjectMap().FromHandle(hObject, MakeTemporary);
}

void CGdiObject::DeleteTempMap()
{
    // The handle must be cleared before the wrapper is deleted; otherwise the destructor would
    // destroy a GDI object that belongs to someone else.
    ObjectMap().DeleteTemps([](CGdiObject* obj) { obj->m_hObject = nullptr; });
}

// Takes ownership. It refuses a null handle and also a wrapper that already holds one, so Detach
// or DeleteObject must come before a wrapper is reused. If a temporary wrapper exists for the same
// handle, FromHandle returns this one from now on, because permanent entries are looked up first.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    ObjectMap().SetPermanent(hObject, this);
    return TRUE;
}

// Gives the handle to the caller, who must then delete it. The map entry goes too, so a later
// FromHandle will not find this wrapper.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h)
        ObjectMap().Release(h, this);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach runs first, so the map holds no entry for a dead handle, whose value GDI may hand out
    // again for a new object. The wrapper is left empty even if the GDI call fails.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index)
{
    // Stock objects are shared: wrap without registering ownership.
    HGDIOBJ h = ::GetStockObject(index);
    return Attach(h);
}

BOOL CGdiObject::UnrealizeObject()
{
    return ::UnrealizeObject(m_hObject);
}

int CGdiObject::GetObject(int count, LPVOID object) const
{
    return m_hObject ? ::GetObjectA(m_hObject, count, object) : 0;
}

UINT CGdiObject::GetObjectType() const
{
    return m_hObject ? static_cast<UINT>(::GetObjectType(m_hObject)) : 0;
}

// ---------------------------------------------------------------------------
// CPen

CPen::CPen(int penStyle, int width, COLORREF color)
{
    if (!CreatePen(penStyle, width, color))
        AfxThrowResourceException();
}

CPen::CPen(int penStyle, int width, const LOGBRUSH* brush, int styleCount, const DWORD* style)
{
    if (!CreatePen(penStyle, width, brush, styleCount, style))
        AfxThrowResourceException();
}

BOOL CPen::CreatePen(int penStyle, int width, COLORREF color)
{
    return Attach(::CreatePen(penStyle, width, color));
}

BOOL CPen::CreatePen(int penStyle, int width, const LOGBRUSH* brush, int styleCount, const DWORD* style)
{
    return Attach(::ExtCreatePen(static_cast<DWORD>(penStyle), static_cast<DWORD>(width), brush,
                                 static_cast<DWORD>(styleCount), style));
}

BOOL CPen::CreatePenIndirect(LPLOGPEN logPen)
{
    return Attach(::CreatePenIndirect(logPen));
}

// ---------------------------------------------------------------------------
// CBrush

CBrush::CBrush(COLORREF color)
{
    if (!CreateSolidBrush(color))
        AfxThrowResourceException();
}

CBrush::CBrush(int hatchIndex, COLORREF color)
{
    if (!CreateHatchBrush(hatchIndex, color))
        AfxThrowResourceException();
}

CBrush::CBrush(CBitmap* bitmap)
{
    if (!CreatePatternBrush(bitmap))
        AfxThrowResourceException();
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    return Attach(::CreateSolidBrush(color));
}

BOOL CBrush::CreateHatchBrush(int index, COLORREF color)
{
    return Attach(::CreateHatchBrush(index, color));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush)
{
    return Attach(::CreateBrushIndirect(logBrush));
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    if (!bitmap)
        return FALSE;
    return Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject)));
}

BOOL CBrush::CreateDIBPatternBrush(const void* packedDIB, UINT usage)
{
    return Attach(::CreateDIBPatternBrushPt(packedDIB, usage));
}

BOOL CBrush::CreateSysColorBrush(int index)
{
    return Attach(::GetSysColorBrush(index));
}

// ---------------------------------------------------------------------------
// CFont

BOOL CFont::CreateFontIndirect(const LOGFONTA* logFont)
{
    return logFont ? Attach(::CreateFontIndirectA(logFont)) : FALSE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR faceName)
{
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

// pointSize is in tenths of a point: 120 asks for a 12-point font.
BOOL CFont::CreatePointFont(int pointSize, LPCSTR faceName, CDC* dc)
{
    LOGFONTA lf = {};
    // Needed because the zeroed structure would otherwise ask for ANSI_CHARSET, whose value is 0.
    lf.lfCharSet = DEFAULT_CHARSET;
    // Still tenths of a point here; CreatePointFontIndirect converts it.
    lf.lfHeight = pointSize;
    if (faceName)
        lstrcpynA(lf.lfFaceName, faceName, LF_FACESIZE);
    return CreatePointFontIndirect(&lf, dc);
}

// Measured once and cached for the life of the process; 96 stands in when no screen DC is
// available or the reported value is not positive.
int CFont::ScreenPixelsPerInch()
{
    static const int dpi = [] {
        HDC screen = ::GetDC(nullptr);
        const int d = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen)
            ::ReleaseDC(nullptr, screen);
        return d > 0 ? d : 96;
    }();
    return dpi;
}

// Reads lfHeight as tenths of a point and converts it in a local copy, leaving the caller's
// structure unchanged. The result is made negative because GDI takes a negative height as
// character height and a positive one as cell height. At 96 pixels per inch, 120 gives 96 * 120 /
// 720 = 16, so lfHeight becomes -16; an input of -120 gives the same.
BOOL CFont::CreatePointFontIndirect(const LOGFONTA* logFont, CDC* dc)
{
    if (!logFont)
        return FALSE;
    LOGFONTA lf = *logFont;
    if (!dc) {
        // The screen: tenths of a point to pixels (720 per inch).
        lf.lfHeight = -std::abs(MulDiv(ScreenPixelsPerInch(), lf.lfHeight, 720));
        return CreateFontIndirect(&lf);
    }
    HDC hdc = dc->m_hAttribDC;
    if (!hdc)
        return FALSE;
    // Tenths of a point to device pixels (720 per inch), then to logical units.
    POINT pt = {0, MulDiv(::GetDeviceCaps(hdc, LOGPIXELSY), lf.lfHeight, 720)};
    // Converting the device origin as well and subtracting it cancels any window or viewport
    // offset. In MM_TEXT with the viewport origin at y = 10, device 16 maps to 6 and device 0 to
    // -10, and the difference is again 16.
    POINT org = {0, 0};
    ::DPtoLP(hdc, &pt, 1);
    ::DPtoLP(hdc, &org, 1);
    // The difference is negative in mapping modes where y grows upwards, hence the absolute value.
    lf.lfHeight = -std::abs(pt.y - org.y);
    return CreateFontIndirect(&lf);
}

// ---------------------------------------------------------------------------
// CBitmap

BOOL CBitmap::LoadBitmap(LPCSTR resourceName)
{
    HINSTANCE inst = AfxFindResourceHandle(resourceName, RT_BITMAP);
    return Attach(::LoadBitmapA(inst, resourceName));
}

BOOL CBitmap::LoadOEMBitmap(UINT idBitmap)
{
    // A null instance makes Windows look among its own predefined bitmaps instead of a module's
    // resources.
    return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(idBitmap)));
}

BOOL CBitmap::LoadMappedBitmap(UINT idBitmap, UINT flags, LPCOLORMAP colorMap, int mapSize)
{
    HINSTANCE inst = AfxFindResourceHandle(MAKEINTRESOURCEA(idBitmap), RT_BITMAP);
    return Attach(::CreateMappedBitmap(inst, static_cast<INT_PTR>(idBitmap), flags, colorMap, mapSize));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateBitmapIndirect(LPBITMAP bitmap)
{
    return Attach(::CreateBitmapIndirect(bitmap));
}

// The format follows what is selected into the DC, so a fresh memory DC, which holds a monochrome
// bitmap, yields a monochrome result.
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    if (!dc)
        return FALSE;
    return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

BOOL CBitmap::CreateDiscardableBitmap(CDC* dc, int width, int height)
{
    return CreateCompatibleBitmap(dc, width, height);
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits)
{
    return static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits));
}

DWORD CBitmap::GetBitmapBits(DWORD count, LPVOID bits) const
{
    return static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(count), bits));
}

// Stores a size in units of 0.1 mm as a note on the bitmap, without changing its pixels, and
// returns the previous one, or 0 by 0 if none was set.
CSize CBitmap::SetBitmapDimension(int width, int height)
{
    SIZE old = {0, 0};
    ::SetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), width, height, &old);
    return CSize(old);
}

CSize CBitmap::GetBitmapDimension() const
{
    SIZE s = {0, 0};
    ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &s);
    return CSize(s);
}

// ---------------------------------------------------------------------------
// CRgn

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return Attach(::CreateRectRgn(x1, y1, x2, y2));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect)
{
    return rect ? Attach(::CreateRectRgnIndirect(rect)) : FALSE;
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return Attach(::CreateEllipticRgn(x1, y1, x2, y2));
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rect)
{
    return rect ? Attach(::CreateEllipticRgnIndirect(rect)) : FALSE;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int mode)
{
    return Attach(::CreatePolygonRgn(points, count, mode));
}

BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const INT* polyCounts, int count, int polyFillMode)
{
    return Attach(::CreatePolyPolygonRgn(points, polyCounts, count, polyFillMode));
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}

// The DC must hold a closed path; converting it to a region also removes it from the DC.
BOOL CRgn::CreateFromPath(CDC* dc)
{
    return dc ? Attach(::PathToRegion(dc->m_hDC)) : FALSE;
}

BOOL CRgn::CreateFromData(const XFORM* xForm, int count, const RGNDATA* rgnData)
{
    return Attach(::ExtCreateRegion(xForm, static_cast<DWORD>(count), rgnData));
}

// Reshapes the region already held, unlike CreateRectRgn, so a handle must be attached first.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    ::SetRectRgn(static_cast<HRGN>(m_hObject), x1, y1, x2, y2);
}

void CRgn::SetRectRgn(LPCRECT rect)
{
    if (rect)
        SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Stores the result in this wrapper's existing region, which may also be one of the sources. Only
// RGN_COPY can do without rgn2; in other modes a null rgn2 returns ERROR before GDI is called.
int CRgn::CombineRgn(const CRgn* rgn1, const CRgn* rgn2, int combineMode)
{
    if (!rgn1 || (combineMode != RGN_COPY && !rgn2))
        return ERROR;
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(rgn1->m_hObject),
                        rgn2 ? static_cast<HRGN>(rgn2->m_hObject) : nullptr, combineMode);
}

int CRgn::CopyRgn(const CRgn* rgnSrc)
{
    if (!rgnSrc)
        return ERROR;
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(rgnSrc->m_hObject), nullptr, RGN_COPY);
}

BOOL CRgn::EqualRgn(const CRgn* rgn) const
{
    return rgn ? ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(rgn->m_hObject)) : FALSE;
}

int CRgn::OffsetRgn(int x, int y)
{
    return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y);
}

int CRgn::GetRgnBox(LPRECT rect) const
{
    return ::GetRgnBox(static_cast<HRGN>(m_hObject), rect);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y);
}

BOOL CRgn::RectInRegion(LPCRECT rect) const
{
    return ::RectInRegion(static_cast<HRGN>(m_hObject), rect);
}

// With a null rgnData, GDI returns the buffer size needed in bytes, so callers can ask once for
// the size and again for the data.
int CRgn::GetRegionData(LPRGNDATA rgnData, int count) const
{
    return static_cast<int>(::GetRegionData(static_cast<HRGN>(m_hObject), static_cast<DWORD>(count), rgnData));
}
