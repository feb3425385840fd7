#pragma once
// Pictures with a transparent colour, drawn over what lies behind them: the
// pair of a colour copy (transparent pixels black) and a monochrome mask
// (white where transparent), made from a copy so the picture itself keeps
// its pixels.
#include "classlib.h"
#include "paneloft/api.h"

// 1 with *colour and *mask (the caller deletes both); 0, with both null, when
// the source cannot be read or the bitmaps cannot be made. source is unchanged.
PANELOFT_API int MakeTransparentPair(HBITMAP source, COLORREF transparent, HBITMAP* colour, HBITMAP* mask);
// Draws the pair at (x, y) over what dc shows: mask SRCAND, then colour SRCPAINT.
PANELOFT_API void DrawTransparentPair(HDC dc, int x, int y, HBITMAP colour, HBITMAP mask);
