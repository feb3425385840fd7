#pragma once
// Conversions between the core's pixel blocks (ColRGBA, row-major, top row
// first, malloc'd), packed device-independent bitmaps and device bitmaps.
// Blending onto a background leaves no transparency.
#include <cstdio>

#include "classlib.h"
#include "mirelith/types.h"
#include "paneloft/api.h"

// A bitmap compatible with dc holding the pixels blended on the background;
// the caller deletes it. Null for no pixels, sizes below 1 or no memory.
PANELOFT_API HBITMAP pixelsToBitmap(HDC dc, ColRGBA* pixels, int width, int height, COLORREF background);
// Decodes the picture in the open file (the core's readPixels) at its own
// size into a bitmap compatible with dc, over the background; null when the
// file holds no picture the core reads. The file stays open.
PANELOFT_API HBITMAP fileToBitmap(FILE* file, HDC dc, COLORREF background);
// The pixels of w x h of a device bitmap read through dc, alpha 255; malloc'd
// (the caller frees them). Null on failure.
PANELOFT_API ColRGBA* bitmapToPixels(HDC dc, HBITMAP bitmap, int width, int height);
// A packed bitmap (header, then bottom-up rows padded to 4 bytes) in one
// fixed global block the caller frees with GlobalFree: 24 bits blended on the
// background pixel, or 32 bits keeping alpha when background is null.
PANELOFT_API BITMAPINFO* pixelsToDIB(const ColRGBA* pixels, int width, int height, const ColRGBA* background);
// The pixels of a packed bitmap of 1, 4, 8, 16 (read as all zero), 24 or 32
// bits; width and height go through the pointers that are not null. Null for
// compressed bitmaps or a header that does not describe a bitmap.
PANELOFT_API ColRGBA* DIBToPixels(const BITMAPINFO* dib, int* width, int* height);
// The same, refusing a block shorter than the header says (for bitmaps from
// outside: the clipboard, a file).
PANELOFT_API ColRGBA* DIBToPixels(const BITMAPINFO* dib, size_t size, int* width, int* height);
