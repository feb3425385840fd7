#include "views/cache/CacheCrc.h"

namespace {

constexpr uint32_t kPoly = 0x000000AFu;

// The register holds a polynomial over GF(2) of degree below 32, x^31 in the
// top bit. One byte b turns r into (r * x^8 + b * x^32) mod P; that is linear,
// which lets independent runs over neighbouring blocks be joined afterwards.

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

// a * b mod P.
constexpr uint32_t MulMod(uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    for (int i = 31; i >= 0; --i) {
        r = (r & 0x80000000u) ? (r << 1) ^ kPoly : (r << 1);
        if (b & (1u << i))
            r ^= a;
    }
    return r;
}

// x^(8 * bytes) mod P: what a register value becomes over that many zero bytes.
constexpr uint32_t ZeroBytesFactor(unsigned long bytes)
{
    uint32_t result = 1, square = 1u << 8; // x^0, x^8
    for (; bytes; bytes >>= 1) {
        if (bytes & 1)
            result = MulMod(result, square);
        square = MulMod(square, square);
    }
    return result;
}

// Long inputs run as four interleaved lanes over neighbouring blocks, so the
// table look-ups of one lane overlap with those of the others.
constexpr size_t kLane = 4096;
constexpr uint32_t kLaneFactor = ZeroBytesFactor(kLane);

inline uint32_t Step8(uint32_t crc, const unsigned char* p)
{
    const auto& t = kTables.t;
    const uint32_t hi = crc ^ ((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
                               (uint32_t(p[2]) << 8) | uint32_t(p[3]));
    return t[7][hi >> 24] ^ t[6][(hi >> 16) & 0xFF] ^ t[5][(hi >> 8) & 0xFF] ^ t[4][hi & 0xFF] ^
           t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
}

} // namespace

uint32_t CacheCrcUpdate(uint32_t crc, const void* data, size_t length)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);

    while (length >= 4 * kLane) {
        // Lane 0 continues crc; lanes 1-3 start from zero and are joined by
        // shifting the running value over the next block's length.
        uint32_t c0 = crc, c1 = 0, c2 = 0, c3 = 0;
        const unsigned char* p1 = p + kLane;
        const unsigned char* p2 = p + 2 * kLane;
        const unsigned char* p3 = p + 3 * kLane;
        for (size_t i = 0; i < kLane; i += 8) {
            c0 = Step8(c0, p + i);
            c1 = Step8(c1, p1 + i);
            c2 = Step8(c2, p2 + i);
            c3 = Step8(c3, p3 + i);
        }
        crc = MulMod(c0, kLaneFactor) ^ c1;
        crc = MulMod(crc, kLaneFactor) ^ c2;
        crc = MulMod(crc, kLaneFactor) ^ c3;
        p += 4 * kLane;
        length -= 4 * kLane;
    }
    while (length >= 8) {
        crc = Step8(crc, p);
        p += 8;
        length -= 8;
    }
    const auto& t0 = kTables.t[0];
    while (length--)
        crc = (crc << 8) ^ t0[(crc >> 24) ^ *p++];
    return crc;
}
