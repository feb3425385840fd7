/*
 * Shrinks a picture into a fixed cell as premultiplied colour plus a mask. FillCell first clears
 * the whole cell to transparent, then writes one output pixel per source box, so parts the picture
 * does not reach stay transparent.
 */
#include "views/picture/CellScale.h"

#include <cstring>

namespace picture {

namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }
int Round255(double v) { int i = static_cast<int>(v + 0.5); return i < 0 ? 0 : i > 255 ? 255 : i; }

}  // namespace

int FillCell(const ColRGBA* pixels, int w, int h, int cellWidth, int cellHeight, unsigned char* colour,
             int colourStride, unsigned char* mask, int maskStride)
{
    if (!colour || !mask || cellWidth < 1 || cellHeight < 1) return 0;
    for (int y = 0; y < cellHeight; ++y) {
        std::memset(colour + static_cast<size_t>(y) * colourStride, 0, static_cast<size_t>(cellWidth) * 4);
        unsigned char* m = mask + static_cast<size_t>(y) * maskStride;
        std::memset(m, 255, static_cast<size_t>(cellWidth) * 3);
        // Zeroes the row padding; maskStride must be at least cellWidth * 3.
        std::memset(m + cellWidth * 3, 0, static_cast<size_t>(maskStride - cellWidth * 3));
    }
    if (!pixels || w < 1 || h < 1) {
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                // Pixels with an even x + y stay transparent; the others become opaque grey.
                if (((x + y) & 1) == 0) continue;
                unsigned char* c = colour + static_cast<size_t>(y) * colourStride + x * 4;
                c[0] = c[1] = c[2] = 128;
                c[3] = 255;
                std::memset(mask + static_cast<size_t>(y) * maskStride + x * 3, 0, 3);
            }
        return 0;
    }
    int partial = 0;
    for (int i = 0, n = w * h; i < n && !partial; ++i) partial = pixels[i].a != 0 && pixels[i].a != 255;

    // A 40x20 source in a 16x16 cell gives fx 3 and fy 2, so 14x10 output. The last column's box
    // holds one source column, hence the bounds on x and y below.
    int fx = CeilDiv(w, cellWidth), fy = CeilDiv(h, cellHeight);
    if (fx < 1) fx = 1;
    if (fy < 1) fy = 1;
    int outW = CeilDiv(w, fx), outH = CeilDiv(h, fy);
    for (int Y = 0; Y < outH && Y < cellHeight; ++Y) {
        for (int X = 0; X < outW && X < cellWidth; ++X) {
            double sr = 0, sg = 0, sb = 0, sa = 0;
            long long n = 0;
            for (int y = Y * fy; y < Y * fy + fy && y < h; ++y)
                for (int x = X * fx; x < X * fx + fx && x < w; ++x) {
                    const ColRGBA& p = pixels[static_cast<size_t>(y) * w + x];
                    // Transparent pixels count in neither average: one opaque pixel among three
                    // transparent ones still yields alpha 255.
                    if (!p.a) continue;
                    sr += p.r;
                    sg += p.g;
                    sb += p.b;
                    sa += p.a;
                    ++n;
                }
            if (!n) continue;
            // Combines mean colour and mean alpha in one factor. Reds 200 and 100 with alphas 255
            // and 127 give 300 * 382 / (4 * 255), stored as 112, with alpha 191.
            double scale = sa / (static_cast<double>(n) * n * 255.0);
            unsigned char* c = colour + static_cast<size_t>(Y) * colourStride + X * 4;
            c[0] = static_cast<unsigned char>(Round255(sb * scale));
            c[1] = static_cast<unsigned char>(Round255(sg * scale));
            c[2] = static_cast<unsigned char>(Round255(sr * scale));
            c[3] = static_cast<unsigned char>(Round255(sa / n));
            std::memset(mask + static_cast<size_t>(Y) * maskStride + X * 3, 0, 3);
        }
    }
    return partial;
}

}  // namespace picture
