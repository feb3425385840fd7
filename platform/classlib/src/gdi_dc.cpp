/*
 * Wraps GDI device contexts in CDC objects. Drawing and state changes go to m_hDC and many queries
 * to m_hAttribDC; the code here sets both together to the same handle. Attach enters the object in
 * a handle map and Detach removes it, while FromHandle supplies wrappers for handles owned
 * elsewhere. Destroying a CDC deletes whatever DC it still holds, so the paint, client and window
 * classes return theirs to Windows in their own destructors first. Selecting a pen, brush, font or
 * bitmap returns the previous one, so that a caller can put it back.
 */
#include <cstdlib>
#include <cstring>

#include "cl_gdi.h"
#include "cl_wnd.h"
#include "gdi_handlemap.h"

IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

// A function-local static is built on first use, so the map is ready even if another global object
// needs it during start-up.
ClHandleMap<HDC, CDC>& DcMap()
{
    static ClHandleMap<HDC, CDC> map(&CDC::DeleteTempMap);
    return map;
}

// The cast is unchecked, so T must fit the kind of handle. Callers meet this because GDI returns
// the previous object of the kind just selected, or the kind named by the OBJ_ constant.
template <class T>
T* Wrap(HGDIOBJ h)
{
    return static_cast<T*>(CGdiObject::FromHandle(h));
}

// Lets a null wrapper stand for a null handle, which SelectClipRgn relies on.
HGDIOBJ Handle(const CGdiObject* obj)
{
    return obj ? obj->m_hObject : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Life and handles

CDC::~CDC()
{
    // Detach takes the handle out of the map before DeleteDC runs, so no entry is left for a
    // handle that Windows may reuse.
    if (m_hDC)
        ::DeleteDC(Detach());
}

CDC* CDC::FromHandle(HDC hDC)
{
    // The handle is stored directly, not through Attach, so the new wrapper is not registered as
    // permanent.
    return DcMap().FromHandle(hDC, [](HDC h) {
        CDC* dc = new CDC;
        dc->m_hDC = dc->m_hAttribDC = h;
        return dc;
    });
}

void CDC::DeleteTempMap()
{
    // Both handles are cleared so that ~CDC finds nothing to delete; the wrappers only borrowed
    // these DCs.
    DcMap().DeleteTemps([](CDC* dc) { dc->m_hDC = dc->m_hAttribDC = nullptr; });
}

void CDC::RegisterPermanent()
{
    DcMap().SetPermanent(m_hDC, this);
}

void CDC::UnregisterPermanent()
{
    if (m_hDC)
        DcMap().Release(m_hDC, this);
}

// Refuses a null handle and an object that already has one. The create functions pass their result
// straight in, so a failed creation comes back as FALSE.
BOOL CDC::Attach(HDC hDC)
{
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    RegisterPermanent();
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    // Must run while m_hDC is still set, because the map entry is found by that handle.
    UnregisterPermanent();
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

CWnd* CDC::GetWindow() const
{
    return m_hDC ? CWnd::FromHandle(::WindowFromDC(m_hDC)) : nullptr;
}


BOOL CDC::CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* initData)
{
    return Attach(::CreateDCA(driver, device, output, initData));
}

BOOL CDC::CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* initData)
{
    return Attach(::CreateICA(driver, device, output, initData));
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    // A null dc asks for a memory DC that matches the screen. A new memory DC holds a one-pixel
    // monochrome bitmap, so a real bitmap must be selected before drawing.
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

// Unlike the destructor, this reports whether the deletion worked. The leading :: matters here and
// in the other wrappers: without it the name would find the member function, not the Win32 call.
BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

// Returns a level number to hand to RestoreDC, or 0 on failure.
int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}

// A positive value names a level returned by SaveDC, and a negative one counts back, so -1 is the
// latest. Levels saved after the restored one are discarded as well.
BOOL CDC::RestoreDC(int savedDC)
{
    return ::RestoreDC(m_hDC, savedDC);
}

int CDC::GetDeviceCaps(int index) const
{
    return ::GetDeviceCaps(m_hAttribDC, index);
}

// ---------------------------------------------------------------------------
// Selection

CGdiObject* CDC::SelectStockObject(int index)
{
    // Stock objects belong to the system and need no deleting. An unknown index leaves the
    // selection unchanged and returns null.
    HGDIOBJ stock = ::GetStockObject(index);
    return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}

// A null pen leaves the selection alone. The new pen must outlive its selection, so put the
// returned one back before destroying it; the brush, font and bitmap forms work alike.
CPen* CDC::SelectObject(CPen* pen)
{
    return pen ? Wrap<CPen>(::SelectObject(m_hDC, Handle(pen))) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    return brush ? Wrap<CBrush>(::SelectObject(m_hDC, Handle(brush))) : nullptr;
}

CFont* CDC::SelectObject(CFont* font)
{
    return font ? Wrap<CFont>(::SelectObject(m_hDC, Handle(font))) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return bitmap ? Wrap<CBitmap>(::SelectObject(m_hDC, Handle(bitmap))) : nullptr;
}

// Regions differ from the other objects: GDI copies the region into the clip area and returns a
// code such as SIMPLEREGION, not a previous handle. There is nothing to select back.
int CDC::SelectObject(CRgn* rgn)
{
    if (!rgn)
        return ERROR;
    return static_cast<int>(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, Handle(rgn))));
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    return object ? CGdiObject::FromHandle(::SelectObject(m_hDC, Handle(object))) : nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    return object ? ::SelectObject(m_hDC, object) : nullptr;
}

CPen* CDC::GetCurrentPen() const
{
    return Wrap<CPen>(::GetCurrentObject(m_hDC, OBJ_PEN));
}

CBrush* CDC::GetCurrentBrush() const
{
    return Wrap<CBrush>(::GetCurrentObject(m_hDC, OBJ_BRUSH));
}

CFont* CDC::GetCurrentFont() const
{
    return Wrap<CFont>(::GetCurrentObject(m_hDC, OBJ_FONT));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return Wrap<CBitmap>(::GetCurrentObject(m_hDC, OBJ_BITMAP));
}

// ---------------------------------------------------------------------------
// Colours and modes

COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
// Like the other setters in this group, this returns the previous value, which a caller can keep
// and restore.
COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::GetROP2() const { return ::GetROP2(m_hAttribDC); }
int CDC::SetROP2(int drawMode) { return ::SetROP2(m_hDC, drawMode); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hAttribDC); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hAttribDC); }
int CDC::SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }
UINT CDC::SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }
COLORREF CDC::GetNearestColor(COLORREF color) const { return ::GetNearestColor(m_hAttribDC, color); }

CPoint CDC::SetBrushOrg(int x, int y)
{
    // Starting from zero means a failed call returns (0, 0), which looks the same as a true origin
    // there. The origin and extent functions below follow the same pattern.
    POINT old = {0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetBrushOrg() const
{
    POINT p = {0, 0};
    ::GetBrushOrgEx(m_hDC, &p);
    return CPoint(p);
}

// ---------------------------------------------------------------------------
// Mapping

int CDC::GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
int CDC::SetMapMode(int mapMode) { return ::SetMapMode(m_hDC, mapMode); }

CPoint CDC::GetViewportOrg() const
{
    POINT p = {0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return CPoint(p);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::OffsetViewportOrg(int width, int height)
{
    POINT old = {0, 0};
    ::OffsetViewportOrgEx(m_hDC, width, height, &old);
    return CPoint(old);
}

CSize CDC::GetViewportExt() const
{
    SIZE s = {0, 0};
    ::GetViewportExtEx(m_hAttribDC, &s);
    return CSize(s);
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    SIZE old = {0, 0};
    ::SetViewportExtEx(m_hDC, cx, cy, &old);
    return CSize(old);
}

CPoint CDC::GetWindowOrg() const
{
    POINT p = {0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &p);
    return CPoint(p);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::OffsetWindowOrg(int width, int height)
{
    POINT old = {0, 0};
    ::OffsetWindowOrgEx(m_hDC, width, height, &old);
    return CPoint(old);
}

CSize CDC::GetWindowExt() const
{
    SIZE s = {0, 0};
    ::GetWindowExtEx(m_hAttribDC, &s);
    return CSize(s);
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    SIZE old = {0, 0};
    ::SetWindowExtEx(m_hDC, cx, cy, &old);
    return CSize(old);
}

void CDC::LPtoDP(LPPOINT points, int count) const
{
    ::LPtoDP(m_hAttribDC, points, count);
}

// A RECT is four LONGs in the order left, top, right, bottom, so it can be converted as two
// points. If the y axis points up, top may end up greater than bottom.
void CDC::LPtoDP(LPRECT rect) const
{
    ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(rect), 2);
}

// A size has no position, so origins are ignored and just the extent ratio counts, without its
// sign. With window extent 1000 and viewport extent -500, a width of 200 becomes 200 * 500 / 1000
// = 100.
void CDC::LPtoDP(LPSIZE size) const
{
    CSize win = GetWindowExt();
    CSize view = GetViewportExt();
    // Extents are zero when their query fails. The size is then left unconverted, avoiding a
    // division by zero.
    if (win.cx == 0 || win.cy == 0)
        return;
    size->cx = MulDiv(size->cx, std::abs(view.cx), std::abs(win.cx));
    size->cy = MulDiv(size->cy, std::abs(view.cy), std::abs(win.cy));
}

void CDC::DPtoLP(LPPOINT points, int count) const
{
    ::DPtoLP(m_hAttribDC, points, count);
}

void CDC::DPtoLP(LPRECT rect) const
{
    ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(rect), 2);
}

// The reverse ratio: with the same extents, 100 becomes 200. The viewport extent is now the
// divisor, so that is the one checked for zero.
void CDC::DPtoLP(LPSIZE size) const
{
    CSize win = GetWindowExt();
    CSize view = GetViewportExt();
    if (view.cx == 0 || view.cy == 0)
        return;
    size->cx = MulDiv(size->cx, std::abs(win.cx), std::abs(view.cx));
    size->cy = MulDiv(size->cy, std::abs(win.cy), std::abs(view.cy));
}

// ---------------------------------------------------------------------------
// Clipping

int CDC::GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }

// A null region removes the clip region. GDI works on a copy, so the caller still owns rgn and may
// delete it.
int CDC::SelectClipRgn(CRgn* rgn)
{
    return ::SelectClipRgn(m_hDC, static_cast<HRGN>(Handle(rgn)));
}

// A null region is accepted only with RGN_COPY, where it resets the clipping.
int CDC::SelectClipRgn(CRgn* rgn, int mode)
{
    return ::ExtSelectClipRgn(m_hDC, static_cast<HRGN>(Handle(rgn)), mode);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
int CDC::IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
int CDC::OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::RectVisible(LPCRECT rect) const { return ::RectVisible(m_hDC, rect); }

// ---------------------------------------------------------------------------
// Pixels and lines

COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }
BOOL CDC::SetPixelV(int x, int y, COLORREF color) { return ::SetPixelV(m_hDC, x, y, color); }

CPoint CDC::GetCurrentPosition() const
{
    POINT p = {0, 0};
    ::GetCurrentPositionEx(m_hAttribDC, &p);
    return CPoint(p);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old = {0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
BOOL CDC::Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
BOOL CDC::Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }

// ---------------------------------------------------------------------------
// Filling and frames

void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    // A missing rectangle or brush means nothing is drawn, and the void return gives the caller no
    // sign of it.
    if (rect && brush)
        ::FillRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush)
{
    if (rect && brush)
        ::FrameRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}

void CDC::InvertRect(LPCRECT rect)
{
    if (rect)
        ::InvertRect(m_hDC, rect);
}

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush)
{
    if (!rgn || !brush)
        return FALSE;
    return ::FillRgn(m_hDC, static_cast<HRGN>(rgn->m_hObject), static_cast<HBRUSH>(brush->m_hObject));
}

BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int width, int height)
{
    if (!rgn || !brush)
        return FALSE;
    return ::FrameRgn(m_hDC, static_cast<HRGN>(rgn->m_hObject), static_cast<HBRUSH>(brush->m_hObject), width,
                      height);
}

BOOL CDC::InvertRgn(CRgn* rgn)
{
    return rgn ? ::InvertRgn(m_hDC, static_cast<HRGN>(rgn->m_hObject)) : FALSE;
}

BOOL CDC::PaintRgn(CRgn* rgn)
{
    return rgn ? ::PaintRgn(m_hDC, static_cast<HRGN>(rgn->m_hObject)) : FALSE;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    if (!rect)
        return;
    // Opaque text output with no characters fills the rectangle in the background colour, so no
    // brush has to be created. The old colour is put back so that later text is unaffected.
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // Right and bottom are exclusive: x = 10 with cx = 5 gives right = 15 and fills columns 10 to
    // 14.
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect)
        Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

// Draws four one-unit strips inside the rectangle. At (0, 0) with size 10 by 5, the top strip
// covers columns 0 to 8 and the left one rows 0 to 3, while the right and bottom strips run full
// length. The top-right and bottom-left corners therefore take the bottomRight colour.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    if (cx <= 0 || cy <= 0)
        return;
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags)
{
    return rect ? ::DrawEdge(m_hDC, rect, edge, flags) : FALSE;
}

void CDC::DrawFocusRect(LPCRECT rect)
{
    if (rect)
        ::DrawFocusRect(m_hDC, rect);
}

// The brush is made once and shared by later callers, so they must not delete it. A failure is not
// remembered, and the next call tries again.
CBrush* CDC::GetHalftoneBrush()
{
    static CBrush* brush = nullptr;
    if (!brush) {
        WORD pattern[8];
        // Even rows get 0x5555 and odd rows 0xAAAA, which shifts the set bits by one pixel and
        // forms a checkerboard. Bitmap rows are word-aligned, so each 8-pixel row takes one WORD.
        for (int i = 0; i < 8; ++i)
            pattern[i] = static_cast<WORD>(0x5555 << (i & 1));
        HBITMAP bmp = ::CreateBitmap(8, 8, 1, 1, pattern);
        if (!bmp)
            return nullptr;
        // The brush keeps its own copy of the pattern, so the bitmap can be deleted straight away,
        // whether or not the brush was made.
        HBRUSH hbr = ::CreatePatternBrush(bmp);
        ::DeleteObject(bmp);
        if (!hbr)
            return nullptr;
        brush = new CBrush;
        brush->Attach(hbr);
    }
    return brush;
}

// Moves a drag frame by inverting pixels. The first call passes no lastRect, later calls pass the
// previous rectangle and size, and a null rect just erases. Inverting twice restores the picture,
// so the last values must match what was drawn before and the pixels beneath must not have changed
// in between.
void CDC::DrawDragRect(LPCRECT rect, SIZE size, LPCRECT lastRect, SIZE lastSize, CBrush* brush,
                       CBrush* lastBrush)
{
    if (!rect && !lastRect)
        return;
    CBrush* halftone = GetHalftoneBrush();
    if (!brush)
        brush = halftone;
    // Runs after brush has received its own default, so leaving out both brushes gives the
    // halftone for the old and the new frame alike.
    if (!lastBrush)
        lastBrush = brush;
    if (!brush)
        return;

    // The frame of r: r minus r shrunk by s (nothing for a null rectangle).
    auto frame = [](HRGN out, LPCRECT r, SIZE s) {
        ::SetRectRgn(out, 0, 0, 0, 0);
        if (!r)
            return;
        HRGN outer = ::CreateRectRgnIndirect(r);
        // For a 100 by 50 rectangle at the origin and s of 2 by 2, this becomes (2, 2, 98, 48). If
        // s is too large the rectangle turns inside out, the intersection is empty and the whole
        // of r becomes the frame.
        RECT in = *r;
        ::InflateRect(&in, -s.cx, -s.cy);
        ::IntersectRect(&in, &in, r);
        HRGN inner = ::CreateRectRgnIndirect(&in);
        ::CombineRgn(out, outer, inner, RGN_XOR);
        ::DeleteObject(outer);
        ::DeleteObject(inner);
    };
    auto paint = [this](HRGN rgn, CBrush* br) {
        RECT box;
        if (::GetRgnBox(rgn, &box) == NULLREGION)
            return;
        // Saving the DC lets RestoreDC bring back the caller's clipping. RGN_AND narrows that
        // clipping, so nothing is painted outside it.
        int saved = ::SaveDC(m_hDC);
        ::ExtSelectClipRgn(m_hDC, rgn, RGN_AND);
        HGDIOBJ old = ::SelectObject(m_hDC, br->m_hObject);
        ::PatBlt(m_hDC, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
        ::SelectObject(m_hDC, old);
        ::RestoreDC(m_hDC, saved);
    };

    HRGN now = ::CreateRectRgn(0, 0, 0, 0);
    HRGN last = ::CreateRectRgn(0, 0, 0, 0);
    frame(now, rect, size);
    frame(last, lastRect, lastSize);
    // Handles are compared, not wrapper pointers, so two CBrush objects around one handle still
    // count as the same brush.
    if (lastRect && brush->m_hObject == lastBrush->m_hObject) {
        // One brush: inverting the symmetric difference moves the frame without flicker.
        HRGN update = ::CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(update, now, last, RGN_XOR);
        paint(update, brush);
        ::DeleteObject(update);
    } else {
        // With different brushes, pixels shared by both frames do not cancel out. The old frame is
        // erased with its own brush before the new one is drawn.
        if (lastRect)
            paint(last, lastBrush);
        paint(now, brush);
    }
    ::DeleteObject(now);
    ::DeleteObject(last);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    return ::DrawIcon(m_hDC, x, y, icon);
}

// ---------------------------------------------------------------------------
// Block transfers

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    return ::PatBlt(m_hDC, x, y, width, height, rop);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, DWORD rop)
{
    // A null source is passed on because some raster operations, such as PATCOPY, read no source
    // pixels.
    return ::BitBlt(m_hDC, x, y, width, height, srcDC ? srcDC->m_hDC : nullptr, xSrc, ySrc, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, width, height, srcDC ? srcDC->m_hDC : nullptr, xSrc, ySrc, srcWidth,
                        srcHeight, rop);
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, int srcWidth,
                         int srcHeight, UINT transparentColor)
{
    // Unlike BitBlt, this cannot work without source pixels, so a null source is refused.
    // AlphaBlend and PlgBlt do the same.
    if (!srcDC)
        return FALSE;
    return ::GdiTransparentBlt(m_hDC, x, y, width, height, srcDC->m_hDC, xSrc, ySrc, srcWidth, srcHeight,
                               transparentColor);
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, BLENDFUNCTION blend)
{
    if (!srcDC)
        return FALSE;
    return ::GdiAlphaBlend(m_hDC, x, y, width, height, srcDC->m_hDC, xSrc, ySrc, srcWidth, srcHeight, blend);
}

BOOL CDC::PlgBlt(const POINT* points, CDC* srcDC, int xSrc, int ySrc, int width, int height, CBitmap* mask,
                 int xMask, int yMask)
{
    if (!srcDC)
        return FALSE;
    // The three points are the upper-left, upper-right and lower-left corners of the target
    // parallelogram; GDI derives the fourth. Without a mask the whole source is copied.
    return ::PlgBlt(m_hDC, points, srcDC->m_hDC, xSrc, ySrc, width, height,
                    mask ? static_cast<HBITMAP>(mask->m_hObject) : nullptr, xMask, yMask);
}

// ---------------------------------------------------------------------------
// Drawing state

BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush)
{
    // The image type is ORed in here, so flags should carry DSS_ state bits only; a DST_ type from
    // the caller would mix with it and name another type.
    return ::DrawStateA(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, pt.x, pt.y, size.cx, size.cy,
                        flags | DST_BITMAP);
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush)
{
    return DrawState(pt, size, bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr, flags,
                     brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON icon, UINT flags, HBRUSH brush)
{
    return ::DrawStateA(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, pt.x, pt.y, size.cx, size.cy,
                        flags | DST_ICON);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON icon, UINT flags, CBrush* brush)
{
    return DrawState(pt, size, icon, flags, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCSTR text, UINT flags, BOOL prefixText, int textLen, HBRUSH brush)
{
    if (!text)
        return FALSE;
    // A zero or negative length means the text is zero-terminated and is measured here.
    if (textLen <= 0)
        textLen = static_cast<int>(std::strlen(text));
    // With prefixText set, an ampersand underlines the character after it; otherwise it is drawn
    // as it stands.
    return ::DrawStateA(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(textLen),
                        pt.x, pt.y, size.cx, size.cy, flags | (prefixText ? DST_PREFIXTEXT : DST_TEXT));
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCSTR text, UINT flags, BOOL prefixText, int textLen, CBrush* brush)
{
    return DrawState(pt, size, text, flags, prefixText, textLen,
                     brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

// ---------------------------------------------------------------------------
// Text

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count)
{
    return text ? ::TextOutA(m_hDC, x, y, text, count) : FALSE;
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    return ::TextOutA(m_hDC, x, y, static_cast<LPCSTR>(text), text.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const INT* dx)
{
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, count, dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx)
{
    return ::ExtTextOutA(m_hDC, x, y, options, rect, static_cast<LPCSTR>(text),
                         static_cast<UINT>(text.GetLength()), dx);
}

CSize CDC::TabbedTextOut(int x, int y, LPCSTR text, int count, int tabCount, const INT* tabStops, int tabOrigin)
{
    LONG r = ::TabbedTextOutA(m_hDC, x, y, text, count, tabCount, tabStops, tabOrigin);
    // The result packs the width in the low word and the height in the high word: 0x00100050 gives
    // a width of 80 and a height of 16.
    return CSize(LOWORD(r), HIWORD(r));
}

// A count of -1 means zero-terminated text. With DT_CALCRECT nothing is drawn and rect receives
// the measured size, which is why it is not const.
int CDC::DrawText(LPCSTR text, int count, LPRECT rect, UINT format)
{
    if (!text || !rect)
        return 0;
    return ::DrawTextA(m_hDC, text, count, rect, format);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    return DrawText(static_cast<LPCSTR>(text), text.GetLength(), rect, format);
}

// The text is writable because DT_MODIFYSTRING stores the shortened form back into it. That can
// add up to four characters, so the buffer needs the room.
int CDC::DrawTextEx(LPSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params)
{
    if (!text || !rect)
        return 0;
    return ::DrawTextExA(m_hDC, text, count, rect, format, params);
}

// Measures with the font selected at the time, so select the font first. Null text gives a size of
// 0 by 0.
CSize CDC::GetTextExtent(LPCSTR text, int count) const
{
    SIZE s = {0, 0};
    if (text)
        ::GetTextExtentPoint32A(m_hAttribDC, text, count, &s);
    return CSize(s);
}

CSize CDC::GetTextExtent(const CString& text) const
{
    return GetTextExtent(static_cast<LPCSTR>(text), text.GetLength());
}

CSize CDC::GetTabbedTextExtent(LPCSTR text, int count, int tabCount, const INT* tabStops) const
{
    // Width and height are packed as in TabbedTextOut, and a failure returns 0, which becomes an
    // empty size.
    DWORD r = ::GetTabbedTextExtentA(m_hAttribDC, text, count, tabCount, tabStops);
    return CSize(LOWORD(r), HIWORD(r));
}

BOOL CDC::GetTextMetrics(LPTEXTMETRICA metrics) const
{
    return ::GetTextMetricsA(m_hAttribDC, metrics);
}

int CDC::GetTextFace(int count, LPSTR faceName) const
{
    return ::GetTextFaceA(m_hAttribDC, count, faceName);
}

int CDC::GetTextFace(CString& faceName) const
{
    // The buffer is zeroed so that a failed query yields an empty name, not stray characters.
    char buf[LF_FACESIZE + 1] = {};
    int n = ::GetTextFaceA(m_hAttribDC, sizeof buf, buf);
    faceName = CString(buf);
    return n;
}

// The range includes both ends, so buffer needs lastChar - firstChar + 1 entries: 26 for 'A' to
// 'Z'.
BOOL CDC::GetCharWidth(UINT firstChar, UINT lastChar, LPINT buffer) const
{
    return ::GetCharWidthA(m_hAttribDC, firstChar, lastChar, buffer);
}

int CDC::SetTextCharacterExtra(int charExtra) { return ::SetTextCharacterExtra(m_hDC, charExtra); }
int CDC::SetTextJustification(int breakExtra, int breakCount) { return ::SetTextJustification(m_hDC, breakExtra, breakCount); }

// The colours take effect only after RealizePalette. The previous palette comes back as a raw
// handle, to be selected again when drawing is done.
HPALETTE CDC::SelectPalette(HPALETTE palette, BOOL forceBackground)
{
    return ::SelectPalette(m_hDC, palette, forceBackground);
}

UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }

// ---------------------------------------------------------------------------
// Window DCs

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr)
{
    // BeginPaint fills m_ps and EndPaint needs the same data, so it lives as long as the object. A
    // null window is refused here, while the client and window classes accept one.
    std::memset(&m_ps, 0, sizeof m_ps);
    if (!m_hWnd || !Attach(::BeginPaint(m_hWnd, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC()
{
    // EndPaint already gives the DC back. Detach then clears m_hDC, so that ~CDC does not call
    // DeleteDC on it.
    if (m_hDC) {
        ::EndPaint(m_hWnd, &m_ps);
        Detach();
    }
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr)
{
    // A null window handle makes GetDC return the DC of the whole screen.
    if (!Attach(::GetDC(m_hWnd)))
        AfxThrowResourceException();
}

CClientDC::~CClientDC()
{
    // Windows wants the handle that was passed to GetDC, which is why m_hWnd is kept. A DC from
    // GetDC must be released, not deleted, and Detach leaves ~CDC nothing to delete.
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr)
{
    // This DC covers the whole window, title bar and borders included, with its origin at the
    // window's top-left corner instead of the client area's.
    if (!Attach(::GetWindowDC(m_hWnd)))
        AfxThrowResourceException();
}

CWindowDC::~CWindowDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}
