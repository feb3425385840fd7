#pragma once
// Fitting a pixel block into an image-list cell: shrink by whole box factors
// (never enlarge), average the non-transparent pixels of each box, premultiply
// by their average alpha, and make the matching mask. Portable.
#include "mirelith/types.h"
#include "paneloft/api.h"

namespace picture {

// Fills colour (cellWidth x cellHeight, 4 bytes a pixel blue, green, red,
// alpha; top row first, rows of colourStride bytes) and mask (3 bytes a pixel,
// 0 opaque / 255 transparent, rows of maskStride bytes) from pixels of w x h
// at the cell's top-left; null pixels give a grey checkerboard. Returns 1 when
// any source pixel is partly transparent (alpha neither 0 nor 255).
PANELOFT_API int FillCell(const ColRGBA* pixels, int w, int h, int cellWidth, int cellHeight,
                          unsigned char* colour, int colourStride, unsigned char* mask, int maskStride);

}  // namespace picture
