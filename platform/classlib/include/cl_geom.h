/*
 * Gives the Win32 POINT, SIZE and RECT structures constructors, arithmetic and comparison without
 * adding data, so the objects can go straight to API calls. Points and sizes convert into each
 * other, and the operators return the type that fits: point minus point is a size, point plus size
 * is a point. CRect hands much of its work to the Win32 rectangle functions and follows their rule
 * that right and bottom lie just outside. Constructors store coordinates as given, so call
 * NormalizeRect when corners may be swapped.
 */
#pragma once
// Points, sizes and rectangles over the Win32 structures, and the opaque
// iteration position of the collections.
#include <windows.h>

// An empty type that gives POSITION a pointer type of its own, so the compiler rejects mixing it
// up with other pointers.
struct __POSITION {};
typedef __POSITION* POSITION;

class CSize;
class CRect;

class CPoint : public tagPOINT {
public:
    CPoint() { x = 0; y = 0; }
    CPoint(int initX, int initY) { x = initX; y = initY; }
    CPoint(POINT pt) { x = pt.x; y = pt.y; }
    CPoint(SIZE sz) { x = sz.cx; y = sz.cy; }
    // The casts to short keep negative coordinates from a packed message parameter: 0x0005FFFB
    // gives x = -5, y = 5, where a plain LOWORD would give x = 65531.
    explicit CPoint(DWORD dwPoint) { x = (short)LOWORD(dwPoint); y = (short)HIWORD(dwPoint); }

    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT pt) { x += pt.x; y += pt.y; }
    void Offset(SIZE sz) { x += sz.cx; y += sz.cy; }
    void SetPoint(int X, int Y) { x = X; y = Y; }

    BOOL operator==(POINT pt) const { return x == pt.x && y == pt.y; }
    BOOL operator!=(POINT pt) const { return !(*this == pt); }
    void operator+=(SIZE sz) { x += sz.cx; y += sz.cy; }
    void operator-=(SIZE sz) { x -= sz.cx; y -= sz.cy; }
    void operator+=(POINT pt) { x += pt.x; y += pt.y; }
    void operator-=(POINT pt) { x -= pt.x; y -= pt.y; }

    CPoint operator+(SIZE sz) const { return CPoint(x + sz.cx, y + sz.cy); }
    CPoint operator-(SIZE sz) const { return CPoint(x - sz.cx, y - sz.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
    // Only declared here, because CSize and CRect are still incomplete; the bodies follow once
    // those classes are defined.
    inline CSize operator-(POINT pt) const;
    inline CRect operator+(const RECT* lpRect) const;
    inline CRect operator-(const RECT* lpRect) const;
};

class CSize : public tagSIZE {
public:
    CSize() { cx = 0; cy = 0; }
    CSize(int initCX, int initCY) { cx = initCX; cy = initCY; }
    CSize(SIZE sz) { cx = sz.cx; cy = sz.cy; }
    CSize(POINT pt) { cx = pt.x; cy = pt.y; }
    explicit CSize(DWORD dwSize) { cx = (short)LOWORD(dwSize); cy = (short)HIWORD(dwSize); }

    void SetSize(int CX, int CY) { cx = CX; cy = CY; }
    BOOL operator==(SIZE sz) const { return cx == sz.cx && cy == sz.cy; }
    BOOL operator!=(SIZE sz) const { return !(*this == sz); }
    void operator+=(SIZE sz) { cx += sz.cx; cy += sz.cy; }
    void operator-=(SIZE sz) { cx -= sz.cx; cy -= sz.cy; }
    CSize operator+(SIZE sz) const { return CSize(cx + sz.cx, cy + sz.cy); }
    CSize operator-(SIZE sz) const { return CSize(cx - sz.cx, cy - sz.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT pt) const { return CPoint(cx + pt.x, cy + pt.y); }
    CPoint operator-(POINT pt) const { return CPoint(cx - pt.x, cy - pt.y); }
};

inline CSize CPoint::operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }

class CRect : public tagRECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& src) { ::CopyRect(this, &src); }
    CRect(const RECT* lpSrc) { ::CopyRect(this, lpSrc); }
    // Stores the far corner, not the size: point (10, 20) with size (30, 40) becomes (10, 20, 40,
    // 60).
    CRect(POINT pt, SIZE sz) { left = pt.x; top = pt.y; right = pt.x + sz.cx; bottom = pt.y + sz.cy; }
    CRect(POINT topLeft, POINT bottomRight)
    {
        left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y;
    }

    // Negative when the edges are swapped: left 10 and right 4 give -6.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(right - left, bottom - top); }
    // Views left and top in place as a point, so writing to it moves that corner. This relies on
    // RECT's member order and on CPoint adding no member or virtual function to POINT.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Halves round toward zero: edges 0 and 5 give 2, edges -3 and 0 give -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty means no positive width or height, null means four zeros: (5, 5, 5, 9) is empty but
    // not null.
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Needs a normalized rectangle. (0, 0, 10, 10) contains (9, 9) but not (10, 10).
    BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }

    void SetRect(int x1, int y1, int x2, int y2) { ::SetRect(this, x1, y1, x2, y2); }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(LPCRECT lpSrc) { ::CopyRect(this, lpSrc); }
    BOOL EqualRect(LPCRECT lpRect) const { return ::EqualRect(this, lpRect); }

    // Moves each side, so the width grows by twice x: (10, 10, 20, 20) inflated by (2, 3) is (8,
    // 7, 22, 23).
    void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
    void InflateRect(SIZE sz) { ::InflateRect(this, sz.cx, sz.cy); }
    // Reads r as four separate margins, not as an area.
    void InflateRect(LPCRECT r) { left -= r->left; top -= r->top; right += r->right; bottom += r->bottom; }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }
    void DeflateRect(SIZE sz) { ::InflateRect(this, -sz.cx, -sz.cy); }
    void DeflateRect(LPCRECT r) { left += r->left; top += r->top; right -= r->right; bottom -= r->bottom; }
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }

    void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
    void OffsetRect(SIZE sz) { ::OffsetRect(this, sz.cx, sz.cy); }
    void OffsetRect(POINT pt) { ::OffsetRect(this, pt.x, pt.y); }
    void NormalizeRect()
    {
        if (left > right) { LONG t = left; left = right; right = t; }
        if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
    }
    // right has to be set first because Width() still needs the old left. Moving 10..30 to 50
    // gives right = 70, then left = 50; in the other order right would stay 30.
    void MoveToX(int x) { right = Width() + x; left = x; }
    void MoveToY(int y) { bottom = Height() + y; top = y; }
    void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
    void MoveToXY(POINT pt) { MoveToXY(pt.x, pt.y); }

    BOOL IntersectRect(LPCRECT r1, LPCRECT r2) { return ::IntersectRect(this, r1, r2); }
    // An empty operand is ignored, so a union can be built up starting from an empty rectangle.
    BOOL UnionRect(LPCRECT r1, LPCRECT r2) { return ::UnionRect(this, r1, r2); }
    // Trims only when r2 spans r1 fully in one direction: (0, 0, 10, 10) less (6, 0, 10, 10) is
    // (0, 0, 6, 10), but less (6, 6, 10, 10) it stays whole.
    BOOL SubtractRect(LPCRECT r1, LPCRECT r2) { return ::SubtractRect(this, r1, r2); }

    CRect& operator=(const RECT& src) { ::CopyRect(this, &src); return *this; }
    BOOL operator==(const RECT& r) const { return ::EqualRect(this, &r); }
    BOOL operator!=(const RECT& r) const { return !::EqualRect(this, &r); }
    void operator+=(POINT pt) { OffsetRect(pt); }
    void operator+=(SIZE sz) { OffsetRect(sz); }
    // Adding a rectangle inflates by its four margins; the union is operator|=.
    void operator+=(LPCRECT r) { InflateRect(r); }
    void operator-=(POINT pt) { ::OffsetRect(this, -pt.x, -pt.y); }
    void operator-=(SIZE sz) { ::OffsetRect(this, -sz.cx, -sz.cy); }
    void operator-=(LPCRECT r) { DeflateRect(r); }
    void operator&=(const RECT& r) { ::IntersectRect(this, this, &r); }
    void operator|=(const RECT& r) { ::UnionRect(this, this, &r); }

    CRect operator+(POINT pt) const { CRect r(*this); r.OffsetRect(pt); return r; }
    CRect operator-(POINT pt) const { CRect r(*this); r.OffsetRect(-pt.x, -pt.y); return r; }
    CRect operator+(SIZE sz) const { CRect r(*this); r.OffsetRect(sz); return r; }
    CRect operator-(SIZE sz) const { CRect r(*this); r.OffsetRect(-sz.cx, -sz.cy); return r; }
    CRect operator+(LPCRECT lp) const { CRect r(*this); r.InflateRect(lp); return r; }
    CRect operator-(LPCRECT lp) const { CRect r(*this); r.DeflateRect(lp); return r; }
    CRect operator&(const RECT& r2) const { CRect r; ::IntersectRect(&r, this, &r2); return r; }
    CRect operator|(const RECT& r2) const { CRect r; ::UnionRect(&r, this, &r2); return r; }
};

inline CRect CPoint::operator+(const RECT* lpRect) const { return CRect(lpRect) + *this; }
// Subtracts the point from the rectangle despite the operand order: point (10, 10) minus (15, 15,
// 20, 20) is (5, 5, 10, 10).
inline CRect CPoint::operator-(const RECT* lpRect) const { return CRect(lpRect) - *this; }
