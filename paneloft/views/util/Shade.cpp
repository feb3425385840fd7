/*
 * Makes darker and lighter shades of a colour, and reads a bitmap back into an array of opaque
 * RGBA pixels. The two lighter shades share one calculation and differ only in how strongly
 * brightness beyond 255 turns into white.
 */
#include "views/util/Shade.h"

#include <cstdlib>

namespace {

int Cap(double v) { return v >= 255.0 ? 255 : (v <= 0.0 ? 0 : static_cast<int>(v)); }

// Raises the largest channel by (factor - 1) * 255 and scales the others with it, which keeps the
// hue; what passes 255 becomes a blend towards white. For (200, 100, 0) at 1.5 the top is 327.5,
// so the scaled colour is (255, 163, 0); the excess 72.5 gives w = 0.284 and the result (255, 189,
// 72), or (255, 176, 36) with whiteWeight 0.5.
COLORREF Lighter(COLORREF colour, float factor, double whiteWeight)
{
    // Written as a negation so that a NaN factor also returns the colour unchanged.
    if (!(factor > 1.0f)) return colour & 0xFFFFFF;
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    const int m = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const double add = (static_cast<double>(factor) - 1.0) * 255.0;
    const double top = m + add;
    double nr, ng, nb;
    // Black has no hue to scale and would divide by zero, so it becomes a grey.
    if (m == 0) {
        nr = ng = nb = add;
    } else {
        const double k = top / m;
        nr = r * k;
        ng = g * k;
        nb = b * k;
    }
    int cr = Cap(nr), cg = Cap(ng), cb = Cap(nb);
    if (top > 255.0) {
        double w = (top - 255.0) / 255.0 * whiteWeight;
        if (w > 1.0) w = 1.0;
        cr = Cap(cr + (255 - cr) * w);
        cg = Cap(cg + (255 - cg) * w);
        cb = Cap(cb + (255 - cb) * w);
    }
    return RGB(cr, cg, cb);
}

}  // namespace

COLORREF DarkerShade(COLORREF colour, float factor)
{
    double f = factor < 0.0f ? 0.0 : (factor > 1.0f ? 1.0 : static_cast<double>(factor));
    return RGB(static_cast<int>(GetRValue(colour) * f), static_cast<int>(GetGValue(colour) * f),
               static_cast<int>(GetBValue(colour) * f));
}

COLORREF LighterShade(COLORREF colour, float factor) { return Lighter(colour, factor, 1.0); }

COLORREF TabLighterShade(COLORREF colour, float factor) { return Lighter(colour, factor, 0.5); }

ColRGBA* bitmapToPixels(HDC dc, HBITMAP bitmap, int width, int height)
{
    // The caller releases the returned array with free.
    if (!bitmap || width < 1 || height < 1) return nullptr;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    DWORD* bits = static_cast<DWORD*>(std::malloc(count * sizeof(DWORD)));
    ColRGBA* px = static_cast<ColRGBA*>(std::malloc(count * sizeof(ColRGBA)));
    HDC use = dc ? dc : ::GetDC(nullptr);
    const int rows = (bits && px) ? ::GetDIBits(use, bitmap, 0, static_cast<UINT>(height), bits, &bi, DIB_RGB_COLORS) : 0;
    if (!dc) ::ReleaseDC(nullptr, use);
    if (rows != height) {
        std::free(bits);
        std::free(px);
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        // Each DWORD holds blue in its low byte and red in bits 16 to 23.
        px[i].r = static_cast<unsigned char>((bits[i] >> 16) & 0xFF);
        px[i].g = static_cast<unsigned char>((bits[i] >> 8) & 0xFF);
        px[i].b = static_cast<unsigned char>(bits[i] & 0xFF);
        px[i].a = 255;
    }
    std::free(bits);
    return px;
}
