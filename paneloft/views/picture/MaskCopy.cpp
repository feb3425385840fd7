/*
 * Splits a bitmap into a colour copy and a one-bit mask, and later combines the two with whatever
 * a device context already shows. The mask is derived by blitting the copy into a monochrome
 * bitmap, after which the same mask blackens the copy. Drawing relies on that black: AND with the
 * mask clears the opaque pixels, and OR then fills them without disturbing the rest.
 */
#include "views/picture/MaskCopy.h"

#include <cstdlib>
#include <cstring>

int MakeTransparentPair(HBITMAP source, COLORREF transparent, HBITMAP* colour, HBITMAP* mask)
{
    if (colour) *colour = nullptr;
    if (mask) *mask = nullptr;
    if (!source || !colour || !mask) return 0;
    BITMAP bm;
    std::memset(&bm, 0, sizeof bm);
    if (!::GetObjectA(source, sizeof bm, &bm) || bm.bmWidth < 1 || bm.bmHeight < 1) return 0;
    int w = bm.bmWidth, h = std::abs(bm.bmHeight);
    HDC screen = ::GetDC(nullptr);
    HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen), mdc = ::CreateCompatibleDC(screen);
    // Made from the screen context, because a new memory context holds a monochrome bitmap and
    // would yield a monochrome copy.
    HBITMAP copy = ::CreateCompatibleBitmap(screen, w, h);
    HBITMAP bits = ::CreateBitmap(w, h, 1, 1, nullptr);
    ::ReleaseDC(nullptr, screen);
    int ok = src && dst && mdc && copy && bits;
    if (ok) {
        HGDIOBJ o1 = ::SelectObject(src, source), o2 = ::SelectObject(dst, copy), o3 = ::SelectObject(mdc, bits);
        // The copy first: the mask and the blackening work on it alone.
        ::BitBlt(dst, 0, 0, w, h, src, 0, 0, SRCCOPY);
        ::SelectObject(src, o1);
        ::SetBkColor(dst, transparent);
        ::BitBlt(mdc, 0, 0, w, h, dst, 0, 0, SRCCOPY);  // white where transparent
        ::SetBkColor(dst, RGB(255, 255, 255));
        ::SetTextColor(dst, RGB(0, 0, 0));
        ::BitBlt(dst, 0, 0, w, h, mdc, 0, 0, 0x00220326);  // copy AND NOT mask
        ::SelectObject(dst, o2);
        ::SelectObject(mdc, o3);
    }
    if (src) ::DeleteDC(src);
    if (dst) ::DeleteDC(dst);
    if (mdc) ::DeleteDC(mdc);
    // Nothing was selected on this path, so whichever bitmaps were made can be deleted at once.
    if (!ok) {
        if (copy) ::DeleteObject(copy);
        if (bits) ::DeleteObject(bits);
        return 0;
    }
    *colour = copy;
    *mask = bits;
    return 1;
}

void DrawTransparentPair(HDC dc, int x, int y, HBITMAP colour, HBITMAP mask)
{
    if (!dc || !colour || !mask) return;
    BITMAP bm;
    std::memset(&bm, 0, sizeof bm);
    if (!::GetObjectA(colour, sizeof bm, &bm)) return;
    HDC mem = ::CreateCompatibleDC(dc);
    if (!mem) return;
    // A monochrome source takes its colours from the target: 1 bits become the background colour,
    // 0 bits the text colour. White and black make the mask work as all ones and all zeros.
    COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255)), oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(mem, mask);
    ::BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCAND);
    ::SelectObject(mem, colour);
    ::BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCPAINT);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::SetBkColor(dc, oldBk);
    ::SetTextColor(dc, oldText);
}
