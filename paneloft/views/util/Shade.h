#pragma once
// Colour shades of the window library's drawing: bevel and tab colours
// derived from one colour. Windows colour values; the top byte of each
// result is 0.
#include "classlib.h"
#include "mirelith/types.h"
#include "paneloft/api.h"

// Each channel times the factor (clamped to 0..1), truncated.
PANELOFT_API COLORREF DarkerShade(COLORREF colour, float factor);
// Factors up to 1 keep the colour. Above 1 the strongest channel rises by
// (factor - 1) x 255 and the others in proportion, each capped at 255; what
// passes 255 blends the colour toward white.
PANELOFT_API COLORREF LighterShade(COLORREF colour, float factor);
// The tab strip's variant: as LighterShade up to full brightness; beyond it
// the blend toward white is half as strong.
PANELOFT_API COLORREF TabLighterShade(COLORREF colour, float factor);

// The pixels of a bitmap, top row first, through a device-independent copy;
// the caller frees the block with free. Null when it cannot be read.
PANELOFT_API ColRGBA* bitmapToPixels(HDC dc, HBITMAP bitmap, int width, int height);
