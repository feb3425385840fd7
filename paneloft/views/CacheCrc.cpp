#include "views/CacheCrc.h"

#include <array>

namespace {

constexpr uint32_t kPoly = 0x000000AFu;

// tables[0][b] is byte b pushed through the register from the top; tables[k][b]
// is the same followed by k zero bytes, so eight bytes are folded in one step.
struct CrcTables {
    uint32_t t[8][256];
};

constexpr CrcTables MakeTables()
{
    CrcTables tb{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t r = b << 24;
        for (int i = 0; i < 8; ++i)
            r = (r & 0x80000000u) ? (r << 1) ^ kPoly : (r << 1);
        tb.t[0][b] = r;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t prev = tb.t[k - 1][b];
            tb.t[k][b] = (prev << 8) ^ tb.t[0][prev >> 24];
        }
    return tb;
}

constexpr CrcTables kTables = MakeTables();

} // namespace

uint32_t CacheCrcUpdate(uint32_t crc, const void* data, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    const auto& t = kTables.t;

    while (length >= 8) {
        uint32_t hi = crc ^ ((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
                             (uint32_t(p[2]) << 8) | uint32_t(p[3]));
        crc = t[7][hi >> 24] ^ t[6][(hi >> 16) & 0xFF] ^ t[5][(hi >> 8) & 0xFF] ^
              t[4][hi & 0xFF] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length--)
        crc = (crc << 8) ^ t[0][(crc >> 24) ^ *p++];
    return crc;
}
