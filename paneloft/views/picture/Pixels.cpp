/*
 * Moves pictures between RGBA pixel blocks, packed bitmaps and device bitmaps. Drawing goes
 * through pixelsToDIB, which builds a packed block that SetDIBits copies into a bitmap, and the
 * file route decodes first and then takes the same path. Reading goes the other way: GetDIBits
 * fills a packed block and DIBToPixels hands it to the shared reader. Temporary blocks are
 * released before each function returns, so the caller owns just the result.
 */
#include "views/picture/Pixels.h"

#include <cstdlib>
#include <cstring>

#include "mirelith/pixels.h"
#include "views/picture/DibRead.h"

namespace {

// Bytes in a row padded to 4: 3 pixels of 24 bits are 72 bits, giving 12 bytes, of which 9 are
// used.
int RowBytes(int width, int bits) { return ((bits * width + 31) / 32) * 4; }

}  // namespace

BITMAPINFO* pixelsToDIB(const ColRGBA* pixels, int width, int height, const ColRGBA* background)
{
    if (!pixels || width < 1 || height < 1) return nullptr;
    int bits = background ? 24 : 32;
    int row = RowBytes(width, bits);
    unsigned long long total = 40ull + static_cast<unsigned long long>(row) * height;
    // Keeping the total within 31 bits also makes sure that biSizeImage below fits its field.
    if (total > 0x7FFFFFFFull) return nullptr;
    BITMAPINFO* info = static_cast<BITMAPINFO*>(::GlobalAlloc(GPTR, static_cast<SIZE_T>(total)));
    if (!info) return nullptr;
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(row) * height;
    unsigned char* rows = reinterpret_cast<unsigned char*>(info) + 40;
    for (int y = 0; y < height; ++y) {
        // The top row of the pixels goes last in the block. Starting afresh for each row skips the
        // padding, which GPTR has already zeroed.
        unsigned char* out = rows + static_cast<size_t>(height - 1 - y) * row;
        const ColRGBA* in = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            ColRGBA p = background ? blendPixels(in[x], *background) : in[x];
            *out++ = p.b;
            *out++ = p.g;
            *out++ = p.r;
            if (!background) *out++ = p.a;
        }
    }
    return info;
}

HBITMAP pixelsToBitmap(HDC dc, ColRGBA* pixels, int width, int height, COLORREF background)
{
    if (!pixels || width < 1 || height < 1 || !dc) return nullptr;
    // Alpha 255 makes the background opaque, and passing it selects the 24-bit form.
    ColRGBA bg = {GetRValue(background), GetGValue(background), GetBValue(background), 255};
    BITMAPINFO* packed = pixelsToDIB(pixels, width, height, &bg);
    if (!packed) return nullptr;
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
    if (bitmap &&
        !::SetDIBits(dc, bitmap, 0, static_cast<UINT>(height), reinterpret_cast<unsigned char*>(packed) + 40,
                     packed, DIB_RGB_COLORS)) {
        ::DeleteObject(bitmap);
        bitmap = nullptr;
    }
    ::GlobalFree(packed);
    return bitmap;
}

HBITMAP fileToBitmap(FILE* file, HDC dc, COLORREF background)
{
    if (!file) return nullptr;
    ColRGBA* pixels = nullptr;
    int w = 0, h = 0;
    if (!readPixels(file, nullptr, &pixels, &w, &h, nullptr, -1, -1) || !pixels) {
        // The decoder may fail after handing over a block, and freeing null does nothing.
        std::free(pixels);
        return nullptr;
    }
    HBITMAP bitmap = pixelsToBitmap(dc, pixels, w, h, background);
    std::free(pixels);
    return bitmap;
}

ColRGBA* bitmapToPixels(HDC dc, HBITMAP bitmap, int width, int height)
{
    if (!dc || !bitmap || width < 1 || height < 1) return nullptr;
    int row = RowBytes(width, 24);
    unsigned long long total = 40ull + static_cast<unsigned long long>(row) * height;
    if (total > 0x7FFFFFFFull) return nullptr;
    BITMAPINFO* info = static_cast<BITMAPINFO*>(::GlobalAlloc(GPTR, static_cast<SIZE_T>(total)));
    if (!info) return nullptr;
    BITMAPINFOHEADER& h = info->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    // A negative height asks for the top row first, and the reader recognises the same sign, so
    // the picture is not flipped.
    h.biHeight = -height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    ColRGBA* pixels = nullptr;
    if (::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), reinterpret_cast<unsigned char*>(info) + 40, info,
                    DIB_RGB_COLORS))
        pixels = DIBToPixels(info, static_cast<size_t>(total), nullptr, nullptr);
    ::GlobalFree(info);
    return pixels;
}

ColRGBA* DIBToPixels(const BITMAPINFO* dib, int* width, int* height)
{
    // With the largest possible size the length check has nothing real to compare with, so the
    // block must truly hold what its header claims.
    return DIBToPixels(dib, static_cast<size_t>(-1), width, height);
}

ColRGBA* DIBToPixels(const BITMAPINFO* dib, size_t size, int* width, int* height)
{
    if (!dib) return nullptr;
    // Local sizes leave the caller's width and height untouched when the bitmap is refused.
    int w = 0, h = 0;
    ColRGBA* pixels = picture::ReadPackedDib(reinterpret_cast<const unsigned char*>(dib), size, &w, &h);
    if (!pixels) return nullptr;
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}
