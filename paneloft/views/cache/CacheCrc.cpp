#include "views/cache/CacheCrc.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define CACHE_CRC_FOLD 1
#include <cpuid.h>
#include <immintrin.h>
#endif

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

uint32_t CacheCrcUpdateTable(uint32_t crc, const void* data, size_t length)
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

// ---------------------------------------------------------------------------
// Folding with carry-less multiplication. A 16-byte block, byte-swapped so its
// first byte is the top of a 128-bit register, is a polynomial of degree
// below 128 (bit i the coefficient of x^i). The running value A stands for
// everything read so far modulo P; moving it over d more bits is
//   A * x^d = A_hi * x^(d+64) + A_lo * x^d = A_hi * (x^(d+64) mod P) + A_lo * (x^d mod P),
// two 64 x 32-bit carry-less products. The register's start value joins the
// first four bytes (crc * x^(8n) is those bytes' place). The folded 16 bytes
// and the tail finish on the table path from 0.

#ifdef CACHE_CRC_FOLD
namespace {

constexpr uint32_t XPow(unsigned bits) { return ZeroBytesFactor(bits / 8); }

__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i a, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00));
}

__attribute__((target("pclmul,ssse3"))) inline __m128i Load(const unsigned char* p, __m128i swap)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), swap);
}

inline __m128i Constants(unsigned d)
{
    return _mm_set_epi64x(static_cast<long long>(XPow(d + 64)), static_cast<long long>(XPow(d)));
}

// length >= 64.
__attribute__((target("pclmul,ssse3"))) uint32_t FoldUpdate(uint32_t crc, const unsigned char* p, size_t length)
{
    const __m128i swap = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i k512 = Constants(512), k384 = Constants(384), k256 = Constants(256),
                  k128 = Constants(128);
    __m128i a0 = _mm_xor_si128(Load(p, swap), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
    __m128i a1 = Load(p + 16, swap), a2 = Load(p + 32, swap), a3 = Load(p + 48, swap);
    p += 64;
    length -= 64;
    // Four lanes of neighbouring blocks, each moved over 512 bits per step.
    while (length >= 64) {
        a0 = _mm_xor_si128(Fold(a0, k512), Load(p, swap));
        a1 = _mm_xor_si128(Fold(a1, k512), Load(p + 16, swap));
        a2 = _mm_xor_si128(Fold(a2, k512), Load(p + 32, swap));
        a3 = _mm_xor_si128(Fold(a3, k512), Load(p + 48, swap));
        p += 64;
        length -= 64;
    }
    __m128i a = _mm_xor_si128(_mm_xor_si128(Fold(a0, k384), Fold(a1, k256)), _mm_xor_si128(Fold(a2, k128), a3));
    while (length >= 16) {
        a = _mm_xor_si128(Fold(a, k128), Load(p, swap));
        p += 16;
        length -= 16;
    }
    alignas(16) unsigned char rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), _mm_shuffle_epi8(a, swap));
    return CacheCrcUpdateTable(CacheCrcUpdateTable(0, rest, 16), p, length);
}

int DetectFold()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
    return (c & (1u << 1)) && (c & (1u << 9)) ? 1 : 0;  // PCLMULQDQ, SSSE3
}

}  // namespace
#endif

int CacheCrcFoldAvailable()
{
#ifdef CACHE_CRC_FOLD
    static const int available = DetectFold();
    return available;
#else
    return 0;
#endif
}

uint32_t CacheCrcUpdateFold(uint32_t crc, const void* data, size_t length)
{
#ifdef CACHE_CRC_FOLD
    if (length >= 64 && CacheCrcFoldAvailable())
        return FoldUpdate(crc, static_cast<const unsigned char*>(data), length);
#endif
    return CacheCrcUpdateTable(crc, data, length);
}

uint32_t CacheCrcUpdate(uint32_t crc, const void* data, size_t length)
{
    // Below a few blocks the table is as quick.
    if (length >= 256) return CacheCrcUpdateFold(crc, data, length);
    return CacheCrcUpdateTable(crc, data, length);
}
