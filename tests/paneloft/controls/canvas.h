#pragma once
// A 32-bit top-down memory canvas for the drawing tests: a device context
// with a DIB section selected, filled with one colour, read back as pixels.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int w, h;

    // font is selected into the context; null keeps the context's own.
    Canvas(int width, int height, COLORREF fill, HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT))
        : w(width), h(height)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        RECT r = {0, 0, w, h};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc, &r, b);
        DeleteObject(b);
        if (font)
            SelectObject(dc, font);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Hands the bitmap out (deselected).
    HBITMAP Take()
    {
        SelectObject(dc, old);
        HBITMAP b = bitmap;
        bitmap = nullptr;
        return b;
    }
    COLORREF At(int x, int y) const
    {
        GdiFlush();
        uint32_t v = bits[static_cast<size_t>(y) * w + x];
        return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
    // Pixels of exactly the colour.
    int Count(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += At(x, y) == c;
        return n;
    }
    // The bounding box of the pixels that differ from the colour.
    RECT Ink(COLORREF background) const
    {
        RECT r = {w, h, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y) != background) {
                    r.left = std::min<long>(r.left, x), r.top = std::min<long>(r.top, y);
                    r.right = std::max<long>(r.right, x + 1), r.bottom = std::max<long>(r.bottom, y + 1);
                }
        return r;
    }
};
