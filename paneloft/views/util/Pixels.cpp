/*
 * Turns an array of RGBA pixels, or an image file, into a bitmap blended over a solid background
 * colour. fileToBitmap decodes the file with readPixels and passes the array to pixelsToBitmap,
 * which copies it, so the array is freed straight afterwards. The caller owns the bitmap and must
 * delete it; a null result means bad arguments or a failed step.
 */
#include "views/util/Pixels.h"

#include <cstdlib>
#include <vector>

#include "mirelith/pixels.h"

HBITMAP pixelsToBitmap(HDC dc, ColRGBA* pixels, int width, int height, COLORREF background)
{
    if (!pixels || width < 1 || height < 1 || !dc) return nullptr;
    ColRGBA bg = {GetRValue(background), GetGValue(background), GetBValue(background), 255};
    std::vector<unsigned char> bits(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        ColRGBA p = blendPixels(pixels[i], bg);
        // A 32-bit BI_RGB pixel is stored blue, green, red, unused, so the channels swap places
        // here.
        bits[i * 4 + 0] = p.b;
        bits[i * 4 + 1] = p.g;
        bits[i * 4 + 2] = p.r;
        bits[i * 4 + 3] = 0;
    }
    BITMAPINFO bi;
    ZeroMemory(&bi, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
    if (!bitmap) return nullptr;
    if (!::SetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits.data(), &bi, DIB_RGB_COLORS)) {
        ::DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

HBITMAP fileToBitmap(FILE* file, HDC dc, COLORREF background)
{
    if (!file) return nullptr;
    ColRGBA* pixels = nullptr;
    int w = 0, h = 0;
    if (!readPixels(file, nullptr, &pixels, &w, &h, nullptr, -1, -1) || !pixels) {
        // pixels starts as null, so this is harmless when nothing was allocated.
        std::free(pixels);
        return nullptr;
    }
    HBITMAP bitmap = pixelsToBitmap(dc, pixels, w, h, background);
    std::free(pixels);
    return bitmap;
}
