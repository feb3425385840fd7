/*
 * Turns a packed bitmap held in memory into a freshly allocated block of RGBA pixels. The header
 * fields are read byte by byte and checked first, then the sizes of the colour table and rows are
 * worked out in 64 bits and compared with the block's length. Pixels are allocated and decoded
 * only after that, so the decoding loop itself needs no bounds checks on the rows.
 */
#include "views/picture/DibRead.h"

#include <cstdint>
#include <cstdlib>

namespace picture {

namespace {

// The top byte is widened to unsigned before its shift, because 128 or more shifted by 24 does not
// fit a signed int.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

ColRGBA* ReadPackedDib(const unsigned char* data, size_t size, int* width, int* height)
{
    if (!data || size < 40) return nullptr;
    uint32_t headerSize = U32(data);
    int32_t w = static_cast<int32_t>(U32(data + 4));
    int32_t h = static_cast<int32_t>(U32(data + 8));
    unsigned bits = U16(data + 14);
    uint32_t compression = U32(data + 16);
    uint32_t used = U32(data + 32);
    if (compression != 0 && compression != 3) return nullptr;
    if (headerSize < 40 || headerSize > size) return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    // INT32_MIN has no positive 32-bit counterpart, so it is refused before the signs are dropped.
    if (w == 0 || h == 0 || w == INT32_MIN || h == INT32_MIN) return nullptr;
    uint64_t pw = static_cast<uint64_t>(w < 0 ? -static_cast<int64_t>(w) : w);
    uint64_t ph = static_cast<uint64_t>(h < 0 ? -static_cast<int64_t>(h) : h);
    if (pw * ph > (1ull << 26)) return nullptr;

    uint64_t colours = used ? used : (bits <= 8 ? (1ull << bits) : 0);
    uint64_t table = 0;
    if (bits <= 8)
        table = colours * 4;
    else if (compression == 3)
        table = 12;
    // The table keeps its full size even when the count is cut: 300 entries still take 1200 bytes
    // before the rows begin.
    if (bits <= 8 && colours > 256) colours = 256;  // an index never reaches past 255
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which gives 16 bytes.
    uint64_t row = ((pw * bits + 31) / 32) * 4;
    uint64_t need = headerSize + table + row * ph;
    if (need > size) return nullptr;

    // Zeroed memory matters here, since 16-bit pixels and indexes outside the table are never
    // written.
    ColRGBA* pixels = static_cast<ColRGBA*>(std::calloc(static_cast<size_t>(pw * ph), sizeof(ColRGBA)));
    if (!pixels) return nullptr;
    const unsigned char* palette = data + headerSize;
    const unsigned char* rows = data + headerSize + table;
    auto fromTable = [&](unsigned index, ColRGBA& out) {
        if (index >= colours) return;  // outside the table: stays zero
        const unsigned char* e = palette + index * 4;
        out.r = e[2];
        out.g = e[1];
        out.b = e[0];
        out.a = 255;
    };
    for (uint64_t i = 0; i < ph; ++i) {
        const unsigned char* in = rows + i * row;
        // A positive height means the bottom row is stored first, so stored row 0 lands at ph - 1;
        // a negative height keeps the order.
        ColRGBA* out = pixels + (h < 0 ? i : ph - 1 - i) * pw;
        for (uint64_t x = 0; x < pw; ++x) {
            switch (bits) {
            // The leftmost pixel is the highest bit: pixel 10 is byte 1 shifted right by 5.
            case 1: fromTable((in[x / 8] >> (7 - x % 8)) & 1, out[x]); break;
            case 4: fromTable((x % 2 ? in[x / 2] : in[x / 2] >> 4) & 15, out[x]); break;
            case 8: fromTable(in[x], out[x]); break;
            case 16: break;
            case 24:
                out[x].b = in[x * 3];
                out[x].g = in[x * 3 + 1];
                out[x].r = in[x * 3 + 2];
                out[x].a = 255;
                break;
            default:
                out[x].b = in[x * 4];
                out[x].g = in[x * 4 + 1];
                out[x].r = in[x * 4 + 2];
                out[x].a = in[x * 4 + 3];
                break;
            }
        }
    }
    if (width) *width = static_cast<int>(pw);
    if (height) *height = static_cast<int>(ph);
    return pixels;
}

}  // namespace picture
