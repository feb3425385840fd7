// Login crypts of passwords: a salted SHA-256, cut to the level's length.
// Portable. The password is never logged or kept; working copies are wiped.
#include "mirelith/pixels.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Streaming hash state. Add collects bytes in block and runs Compress at each full 64, so used
// stays below 64 between calls. Finish pads, writes the digest and wipes the state, which leaves
// the object good for one message.
struct Sha256 {
    uint32_t h[8];
    unsigned char block[64];
    size_t used = 0;
    uint64_t bits = 0;

    Sha256()
    {
        static const uint32_t init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        std::memcpy(h, init, sizeof h);
    }

    // n has to be 1 to 31, because shifting a 32-bit value by 32 is undefined.
    static uint32_t Rot(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void Compress()
    {
        static const uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
            0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
            0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
            0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
            0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
            0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
            0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
            0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
            0xc67178f2};
        uint32_t w[64];
        // Words are read with the high byte first whatever the machine's byte order: bytes 61 62
        // 63 80 become 0x61626380.
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(block[i * 4]) << 24) | (uint32_t(block[i * 4 + 1]) << 16) |
                   (uint32_t(block[i * 4 + 2]) << 8) | block[i * 4 + 3];
        // Each word needs those 2, 7, 15 and 16 places back, so the loop must run upwards from the
        // first sixteen.
        for (int i = 16; i < 64; ++i) {
            uint32_t s0 = Rot(w[i - 15], 7) ^ Rot(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = Rot(w[i - 2], 17) ^ Rot(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t s1 = Rot(e, 6) ^ Rot(e, 11) ^ Rot(e, 25);
            uint32_t ch = (e & f) ^ (~e & g);
            uint32_t t1 = hh + s1 + ch + k[i] + w[i];
            uint32_t s0 = Rot(a, 2) ^ Rot(a, 13) ^ Rot(a, 22);
            uint32_t mj = (a & b) ^ (a & c) ^ (b & c);
            uint32_t t2 = s0 + mj;
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding to the old state instead of replacing it chains the blocks together; the sums
        // wrap modulo 2^32.
        h[0] += a; h[1] += b; h[2] += c; h[3] += d;
        h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
        // The schedule holds message bytes, password included. Writing through volatile keeps the
        // compiler from dropping stores to an array that is about to go out of scope.
        volatile uint32_t* vw = w;
        for (int i = 0; i < 64; ++i)
            vw[i] = 0;
    }

    void Add(const void* data, size_t n)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        bits += static_cast<uint64_t>(n) * 8;
        while (n--) {
            block[used++] = *p++;
            if (used == 64) {
                Compress();
                used = 0;
            }
        }
    }

    void Finish(unsigned char out[32])
    {
        // Saved first, because Add counts the padding bytes too.
        uint64_t total = bits;
        unsigned char pad = 0x80;
        Add(&pad, 1);
        unsigned char zero = 0;
        // Leaves eight bytes for the length. A 60-byte message has used at 61 after the 0x80, so
        // three zeros complete that block and 56 more start another.
        while (used != 56)
            Add(&zero, 1);
        unsigned char len[8];
        for (int i = 0; i < 8; ++i)
            len[i] = static_cast<unsigned char>(total >> (56 - 8 * i));
        // These eight bytes bring the block to 64 and so trigger the last Compress.
        Add(len, 8);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                out[i * 4 + j] = static_cast<unsigned char>(h[i] >> (24 - 8 * j));
        Wipe();
    }

    void Wipe()
    {
        volatile unsigned char* vb = block;
        for (size_t i = 0; i < sizeof block; ++i)
            vb[i] = 0;
        volatile uint32_t* vh = h;
        for (int i = 0; i < 8; ++i)
            vh[i] = 0;
    }
};

} // namespace

// Returns a malloc'd string that the caller must free, or null for a null password, another level
// or lack of memory.
char* PwordCrypt(const char* password, int salt, int level)
{
    if (!password || (level != 1 && level != 2))
        return nullptr;
    char tag[32];
    // Fits with the longest salt: 17 characters up to the second colon, 11 for the salt, a colon
    // and the zero make 30. As the level is hashed too, a level 1 result is not the start of the
    // level 2 one.
    std::snprintf(tag, sizeof tag, "mirelith-crypt:%d:%d:", level, salt);
    Sha256 sha;
    sha.Add(tag, std::strlen(tag));
    sha.Add(password, std::strlen(password));
    unsigned char digest[32];
    sha.Finish(digest);
    // Two digits per byte, so level 1 shows the first 8 bytes of the digest and level 2 the first
    // 16.
    size_t digits = level == 1 ? 16 : 32;
    char* out = static_cast<char*>(std::malloc(digits + 1));
    if (out) {
        static const char hex[] = "0123456789abcdef";
        for (size_t i = 0; i < digits; ++i)
            out[i] = hex[(digest[i / 2] >> ((i & 1) ? 0 : 4)) & 15];
        out[digits] = '\0';
    }
    volatile unsigned char* vd = digest;
    for (size_t i = 0; i < sizeof digest; ++i)
        vd[i] = 0;
    return out;
}
