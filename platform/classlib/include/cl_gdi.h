/*
 * Wraps Win32 GDI handles in C++ classes, so that drawing code calls methods on a device context
 * and passes pens, brushes, fonts, bitmaps and regions as objects. The object classes share one
 * untyped handle in CGdiObject and add their own creation calls and a typed conversion. Normal use
 * has a fixed order: create an object, select it into a CDC, draw, then select the previous object
 * back before the new one is destroyed. Three CDC subclasses tie a window's DC to a scope, taking
 * it in the constructor and giving it back in the destructor.
 */
#pragma once
#ifndef RC_INVOKED // resource scripts see none of this
// Device contexts and GDI objects.
//
// A CDC or CGdiObject owns its handle unless it came from FromHandle or was
// Detach()ed: the destructor deletes an owned DC or object. FromHandle returns
// the permanent wrapper of a handle (one made by Create*, Attach) or else a
// temporary one that DeleteTempMap() frees; the application's idle step calls
// it, so a temporary pointer must not be kept across messages.
#include <windows.h>
#include <commctrl.h>

#include "classlib_api.h"
#include "cl_core.h"
#include "cl_geom.h"
#include "cl_string.h"

// CWnd is used below only through pointers, so no window header is needed. CDC and CBitmap are
// defined further down, but CFont and CBrush already name them.
class CWnd;
class CDC;
class CBitmap;

// ---------------------------------------------------------------------------
// GDI objects

class CLASSLIB_API CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    // Spelled out because declaring the deleted copy constructor suppresses the implicit default
    // one.
    CGdiObject() = default;
    // Two wrappers of one handle would both try to delete it, so copying is ruled out; pass
    // pointers or references instead.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();

    // Change it through Attach, Detach and the Create calls: FromHandle has to find the permanent
    // wrapper by this value, which a direct assignment would leave out of step.
    HGDIOBJ m_hObject = nullptr;

    operator HGDIOBJ() const { return m_hObject; }
    // Reads the member directly, so it needs a real object: an empty wrapper yields null, but a
    // null wrapper pointer must not be used.
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // The wrapper for a handle: the permanent one, else a temporary one of the
    // class matching the handle's type (CPen, CBrush, CFont, CBitmap, CRgn).
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    static void DeleteTempMap();

    BOOL Attach(HGDIOBJ hObject);
    // The caller takes over the returned handle and has to delete it.
    HGDIOBJ Detach();
    // Select the object out of every DC first; GDI objects must not be deleted while a DC still
    // uses them.
    BOOL DeleteObject();
    BOOL CreateStockObject(int index);
    BOOL UnrealizeObject();

    // The typed getters of the subclasses (GetLogPen, GetLogBrush, GetLogFont, GetBitmap) come
    // through here, passing the size of their structure as count.
    int GetObject(int count, LPVOID object) const;
    UINT GetObjectType() const;

    // Compares handles, not attributes: two red pens created separately differ, while two empty
    // wrappers are equal because both hold null.
    bool operator==(const CGdiObject& o) const { return m_hObject == o.m_hObject; }
    bool operator!=(const CGdiObject& o) const { return m_hObject != o.m_hObject; }
};

class CLASSLIB_API CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    // Starts empty for two-step creation: call a CreatePen overload next and test its BOOL, where
    // the other constructors throw.
    CPen() = default;
    // Throws CResourceException when the pen cannot be made.
    CPen(int penStyle, int width, COLORREF color);
    // style points to styleCount dash and gap lengths and matters only for PS_USERSTYLE; otherwise
    // leave both at their defaults.
    CPen(int penStyle, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* style = nullptr);

    // The cast is unchecked. It holds for temporary wrappers, whose class follows the handle's
    // type, but a pen attached to a plain CGdiObject must not be looked up this way.
    static CPen* FromHandle(HPEN hPen) { return static_cast<CPen*>(CGdiObject::FromHandle(hPen)); }
    operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }

    BOOL CreatePen(int penStyle, int width, COLORREF color);
    // A literal 0 as third argument fits this overload and the COLORREF one equally well and does
    // not compile; RGB(0, 0, 0) has type COLORREF and selects the colour form.
    BOOL CreatePen(int penStyle, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* style = nullptr);
    BOOL CreatePenIndirect(LPLOGPEN logPen);
    int GetLogPen(LOGPEN* logPen) const { return GetObject(sizeof(LOGPEN), logPen); }
    // EXTLOGPEN has room for one style entry, so a pen with a longer dash array needs a larger
    // buffer passed to GetObject.
    int GetExtLogPen(EXTLOGPEN* logPen) const { return GetObject(sizeof(EXTLOGPEN), logPen); }
};

class CLASSLIB_API CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // Throw CResourceException when the brush cannot be made.
    explicit CBrush(COLORREF color);
    // The colour is that of the hatch lines; the gaps between them follow the DC's background mode
    // and colour when painting.
    CBrush(int hatchIndex, COLORREF color);
    explicit CBrush(CBitmap* bitmap);

    static CBrush* FromHandle(HBRUSH hBrush) { return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }

    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int index, COLORREF color);
    BOOL CreateBrushIndirect(const LOGBRUSH* logBrush);
    // GDI keeps its own copy of the pattern, so the bitmap may be deleted once the brush exists.
    BOOL CreatePatternBrush(CBitmap* bitmap);
    // A packed DIB is a BITMAPINFO followed directly by its pixels; usage says whether its colour
    // table holds RGB values or palette indexes.
    BOOL CreateDIBPatternBrush(const void* packedDIB, UINT usage);
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* logBrush) const { return GetObject(sizeof(LOGBRUSH), logBrush); }
};

class CLASSLIB_API CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    static CFont* FromHandle(HFONT hFont) { return static_cast<CFont*>(CGdiObject::FromHandle(hFont)); }
    operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }

    // The ANSI structure is named explicitly, so the face name is a char string whatever character
    // set the build uses. A negative lfHeight asks for character height, a positive one for cell
    // height.
    BOOL CreateFontIndirect(const LOGFONTA* logFont);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
    // Height in tenths of a point, converted for the DC (the screen when null).
    BOOL CreatePointFont(int pointSize, LPCSTR faceName, CDC* dc = nullptr);
    // As CreateFontIndirect, but lfHeight is in tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONTA* logFont, CDC* dc = nullptr);
    // The screen's vertical pixels per inch, read once.
    static int ScreenPixelsPerInch();
    int GetLogFont(LOGFONTA* logFont) const { return GetObject(sizeof(LOGFONTA), logFont); }
};

class CLASSLIB_API CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    static CBitmap* FromHandle(HBITMAP hBitmap) { return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap)); }
    operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }

    // Resources come from the application's resource chain.
    BOOL LoadBitmap(LPCSTR resourceName);
    // The id travels in the low word of a fake string pointer, so it must fit in 16 bits: 0x10001
    // would be cut to 1.
    BOOL LoadBitmap(UINT idResource) { return LoadBitmap(MAKEINTRESOURCEA(idResource)); }
    BOOL LoadOEMBitmap(UINT idBitmap);
    BOOL LoadMappedBitmap(UINT idBitmap, UINT flags = 0, LPCOLORMAP colorMap = nullptr, int mapSize = 0);
    // Each row of bits is padded to a 16-bit boundary: a monochrome row of 20 pixels needs 3 bytes
    // but occupies 4.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateBitmapIndirect(LPBITMAP bitmap);
    // Pass the window or screen DC, not a fresh memory DC: that one holds a monochrome bitmap, so
    // the result would be monochrome too.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateDiscardableBitmap(CDC* dc, int width, int height);

    int GetBitmap(BITMAP* bitmap) const { return GetObject(sizeof(BITMAP), bitmap); }
    DWORD SetBitmapBits(DWORD count, const void* bits);
    DWORD GetBitmapBits(DWORD count, LPVOID bits) const;
    // These are tenths of a millimetre kept for the application's own use, not the pixel size,
    // which GetBitmap reports.
    CSize SetBitmapDimension(int width, int height);
    CSize GetBitmapDimension() const;
};

class CLASSLIB_API CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    static CRgn* FromHandle(HRGN hRgn) { return static_cast<CRgn*>(CGdiObject::FromHandle(hRgn)); }
    operator HRGN() const { return static_cast<HRGN>(GetSafeHandle()); }

    // The right and bottom edges lie outside the region: (0, 0, 10, 10) covers 0 to 9 each way.
    // CombineRgn and CopyRgn write into an existing region, so an empty one from (0, 0, 0, 0)
    // makes a usable target.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    BOOL CreateEllipticRgnIndirect(LPCRECT rect);
    BOOL CreatePolygonRgn(const POINT* points, int count, int mode);
    // The polygons' points lie back to back, and count is the number of polygons: with polyCounts
    // {4, 3} count is 2 and seven points are read.
    BOOL CreatePolyPolygonRgn(const POINT* points, const INT* polyCounts, int count, int polyFillMode);
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
    // The DC must hold a finished path, closed with EndPath; converting it to a region uses the
    // path up.
    BOOL CreateFromPath(CDC* dc);
    BOOL CreateFromData(const XFORM* xForm, int count, const RGNDATA* rgnData);

    // Reshapes the region already held instead of creating one, so a Create call or Attach has to
    // come first.
    void SetRectRgn(int x1, int y1, int x2, int y2);
    void SetRectRgn(LPCRECT rect);
    // The result is the region's kind (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR.
    int CombineRgn(const CRgn* rgn1, const CRgn* rgn2, int combineMode);
    int CopyRgn(const CRgn* rgnSrc);
    BOOL EqualRgn(const CRgn* rgn) const;
    int OffsetRgn(int x, int y);
    int OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
    int GetRgnBox(LPRECT rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
    BOOL RectInRegion(LPCRECT rect) const;
    int GetRegionData(LPRGNDATA rgnData, int count) const;
};

// ---------------------------------------------------------------------------
// Device contexts

class CLASSLIB_API CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    HDC m_hDC = nullptr;       // output
    HDC m_hAttribDC = nullptr; // attribute queries; the same DC here

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    CWnd* GetWindow() const;

    static CDC* FromHandle(HDC hDC);
    static void DeleteTempMap();
    BOOL Attach(HDC hDC);
    // The caller must then end the DC in the way it was obtained: DeleteDC for a created one,
    // ReleaseDC for one taken from a window.
    HDC Detach();

    BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* initData);
    // An information context answers queries about the device but cannot be drawn on.
    BOOL CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* initData);
    // A new memory DC starts with a one-by-one monochrome bitmap, so select a real bitmap before
    // drawing.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Answers from the flag below, not from the device; being virtual, it can be overridden by a
    // subclass.
    virtual BOOL IsPrinting() const { return m_bPrinting; }
    BOOL m_bPrinting = FALSE;

    int SaveDC();
    // Takes a level returned by SaveDC, or a negative count back from the latest. Levels saved
    // after the target are dropped too: after saves 1 and 2, RestoreDC(1) discards both.
    BOOL RestoreDC(int savedDC);
    int GetDeviceCaps(int index) const;

    // Selection: the previously selected object's wrapper (possibly temporary).
    CGdiObject* SelectStockObject(int index);
    // Keep the result and select it back before the pen is destroyed, within the same message,
    // since a temporary wrapper does not outlive the idle cleanup.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    // GDI accepts a bitmap only in a memory DC, and in one DC at a time.
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* rgn); // region kind or ERROR
    CGdiObject* SelectObject(CGdiObject* object);
    // HGDIOBJ is a void pointer, so typed handles such as HPEN arrive here, and the previous
    // object comes back as a raw handle without a wrapper.
    HGDIOBJ SelectObject(HGDIOBJ object);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Colours and modes.
    COLORREF GetTextColor() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetBkColor() const;
    COLORREF SetBkColor(COLORREF color);
    int GetBkMode() const;
    int SetBkMode(int mode);
    int GetROP2() const;
    int SetROP2(int drawMode);
    int GetStretchBltMode() const;
    // After choosing HALFTONE, call SetBrushOrg, or the brush pattern may be misaligned.
    int SetStretchBltMode(int mode);
    int GetPolyFillMode() const;
    int SetPolyFillMode(int mode);
    UINT GetTextAlign() const;
    // With TA_UPDATECP, text output starts at the current position and ignores the x and y passed
    // to it.
    UINT SetTextAlign(UINT flags);
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
    CPoint GetBrushOrg() const;
    COLORREF GetNearestColor(COLORREF color) const;

    // Mapping.
    int GetMapMode() const;
    int SetMapMode(int mapMode);
    CPoint GetViewportOrg() const;
    // Viewport origins are in device units, window origins in logical units, and they act in
    // opposite directions: in MM_TEXT a viewport origin of (10, 0) shifts drawing 10 pixels right,
    // a window origin of (10, 0) shifts it 10 left.
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    CPoint OffsetViewportOrg(int width, int height);
    CSize GetViewportExt() const;
    // Extents take effect only in MM_ISOTROPIC and MM_ANISOTROPIC; in the isotropic mode set the
    // window extent first, as GDI adjusts the viewport to keep the units square.
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
    CPoint GetWindowOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    CPoint OffsetWindowOrg(int width, int height);
    CSize GetWindowExt() const;
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void LPtoDP(LPSIZE size) const; // a distance: scaled by the extents, no origin
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;
    // With a window extent of 100 over a viewport extent of 200, 20 device pixels become 10
    // logical units.
    void DPtoLP(LPSIZE size) const;

    // Clipping.
    int GetClipBox(LPRECT rect) const;
    // GDI copies the region, so it can be changed or deleted afterwards. Its coordinates are
    // device units, whereas the clip rectangles below are logical.
    int SelectClipRgn(CRgn* rgn); // null removes the clip region
    int SelectClipRgn(CRgn* rgn, int mode);
    int ExcludeClipRect(int x1, int y1, int x2, int y2);
    int ExcludeClipRect(LPCRECT rect);
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT rect);
    int OffsetClipRgn(int x, int y);
    BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT point) const { return PtVisible(point.x, point.y); }
    BOOL RectVisible(LPCRECT rect) const;

    // Pixels and lines.
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT point, COLORREF color) { return SetPixel(point.x, point.y, color); }
    // Cheaper than SetPixel because it need not report the colour actually drawn.
    BOOL SetPixelV(int x, int y, COLORREF color);
    BOOL SetPixelV(POINT point, COLORREF color) { return SetPixelV(point.x, point.y, color); }
    CPoint GetCurrentPosition() const;
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // The end point itself is not drawn: from (0, 0) to (5, 0) a one-pixel pen sets x 0 to 4.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    BOOL Polyline(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT rect);
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT rect);

    // Filling and frames.
    void FillRect(LPCRECT rect, CBrush* brush);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect);
    BOOL FillRgn(CRgn* rgn, CBrush* brush);
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int width, int height);
    BOOL InvertRgn(CRgn* rgn);
    BOOL PaintRgn(CRgn* rgn);
    // Solid fill; the background colour is left as it was.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    // Takes a size, unlike Rectangle's two corners: (10, 10, 20, 20) fills x and y from 10 to 29
    // in MM_TEXT.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // One-pixel frame: the top and left edges in topLeft, the right and bottom
    // edges (and the top-right and bottom-left corners) in bottomRight.
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // The rectangle is writable because BF_ADJUST shrinks it to the area inside the edge.
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
    // Drawn by XOR, so a second call with the same rectangle erases it.
    void DrawFocusRect(LPCRECT rect);
    // Inverts the frame of rect (thickness size) and removes the last one
    // drawn at lastRect; the default brush is the halftone pattern.
    void DrawDragRect(LPCRECT rect, SIZE size, LPCRECT lastRect, SIZE lastSize, CBrush* brush = nullptr,
                      CBrush* lastBrush = nullptr);
    static CBrush* GetHalftoneBrush();
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT point, HICON icon) { return DrawIcon(point.x, point.y, icon); }

    // Block transfers.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL BitBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop);
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, int srcWidth,
                        int srcHeight, UINT transparentColor);
    // With AC_SRC_ALPHA the source colours must already be multiplied by their alpha: full red at
    // alpha 128 is stored as red 128, not 255.
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, BLENDFUNCTION blend);
    // points holds three corners of the target parallelogram, upper left, upper right and lower
    // left; the fourth follows from them.
    BOOL PlgBlt(const POINT* points, CDC* srcDC, int xSrc, int ySrc, int width, int height, CBitmap* mask,
                int xMask, int yMask);

    // Drawing state (icons, bitmaps, text) with DSS_* effects.
    BOOL DrawState(CPoint pt, CSize size, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, HICON icon, UINT flags, HBRUSH brush = nullptr);
    // The brush has no default here, unlike in the HBRUSH form above; with one in both, a call
    // that omits it would be ambiguous.
    BOOL DrawState(CPoint pt, CSize size, HICON icon, UINT flags, CBrush* brush);
    BOOL DrawState(CPoint pt, CSize size, LPCSTR text, UINT flags, BOOL prefixText = TRUE, int textLen = 0,
                   HBRUSH brush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, LPCSTR text, UINT flags, BOOL prefixText, int textLen,
                   CBrush* brush);

    // Text.
    BOOL TextOut(int x, int y, LPCSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const INT* dx = nullptr);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx = nullptr);
    // Tab stops are measured from tabOrigin, so one line can be written in several calls with its
    // columns still aligned.
    CSize TabbedTextOut(int x, int y, LPCSTR text, int count, int tabCount, const INT* tabStops, int tabOrigin);
    // With DT_CALCRECT nothing is drawn and rect receives the size needed, which is why it is not
    // const.
    int DrawText(LPCSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);
    // The text is writable because DT_MODIFYSTRING can put an ellipsis in it, which may need up to
    // four characters beyond the string.
    int DrawTextEx(LPSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
    CSize GetTextExtent(LPCSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const;
    // Output and attribute queries use the same DC here, so the output variants simply forward.
    CSize GetOutputTextExtent(LPCSTR text, int count) const { return GetTextExtent(text, count); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    CSize GetTabbedTextExtent(LPCSTR text, int count, int tabCount, const INT* tabStops) const;
    BOOL GetTextMetrics(LPTEXTMETRICA metrics) const;
    BOOL GetOutputTextMetrics(LPTEXTMETRICA metrics) const { return GetTextMetrics(metrics); }
    int GetTextFace(int count, LPSTR faceName) const;
    int GetTextFace(CString& faceName) const;
    // buffer needs lastChar - firstChar + 1 entries: 26 for 'A' to 'Z'.
    BOOL GetCharWidth(UINT firstChar, UINT lastChar, LPINT buffer) const;
    int SetTextCharacterExtra(int charExtra);
    // breakExtra is the total to spread over breakCount break characters: 12 over 4 spaces widens
    // each by 3. Reset with (0, 0) before the next line, as GDI carries the rounding error over.
    int SetTextJustification(int breakExtra, int breakCount);

    // Palettes.
    HPALETTE SelectPalette(HPALETTE palette, BOOL forceBackground);
    // Maps the palette chosen by SelectPalette, so that call has to come first.
    UINT RealizePalette();

private:
    // The registration methods are private, which shuts out even subclasses; another DC class that
    // needs them must be added to this list.
    friend class CPaintDC;
    friend class CClientDC;
    friend class CWindowDC;
    void RegisterPermanent();
    void UnregisterPermanent();
};

// BeginPaint/EndPaint for a window's WM_PAINT.
class CLASSLIB_API CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* wnd); // throws CResourceException on failure
    ~CPaintDC() override;
    // Filled by BeginPaint; rcPaint bounds the area that needs repainting.
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

// GetDC/ReleaseDC of a window's client area (the screen when null).
class CLASSLIB_API CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* wnd);
    // A DC from GetDC goes back through ReleaseDC, on the thread that took it, instead of being
    // deleted as ~CDC does with an owned one.
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// GetWindowDC/ReleaseDC of a whole window (the screen when null).
class CLASSLIB_API CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    // The origin is the window's top left corner including its frame, not that of the client area.
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
#endif // RC_INVOKED
