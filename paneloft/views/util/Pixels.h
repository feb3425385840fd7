#pragma once
// Device bitmaps from pixel blocks and picture files, blended onto a
// background colour (no transparency is left).
#include <cstdio>

#include "classlib.h"
#include "mirelith/types.h"
#include "paneloft/api.h"

// A bitmap compatible with dc holding the pixels over the background; the
// caller deletes it. Null for no pixels or sizes below 1.
PANELOFT_API HBITMAP pixelsToBitmap(HDC dc, ColRGBA* pixels, int width, int height, COLORREF background);
// Decodes the picture in the open file (the core's readPixels) at its own
// size into a bitmap compatible with dc, over the background; null when the
// file holds no picture the core reads. The file stays open.
PANELOFT_API HBITMAP fileToBitmap(FILE* file, HDC dc, COLORREF background);
