/*
 * Turns a hub path into scrambled text and back. Packing pads the path with zeros to a multiple of
 * five bytes, scrambles it with the fixed seed, writes it in 32 symbols and scrambles that text
 * again with the archive size as seed. DecodePackedGameId undoes all but that last step, so its
 * caller must first run Apply over the text with the same size.
 */
#include "app/package/PackedId.h"

#include <cstring>

const uint32_t IdScrambler::kInnerSeed = 0x6C0A51E3u;

namespace {

// 26 letters and six punctuation characters, in value order.
const char kSymbols[] = "QXJ.MZTW-KBDR_GYNAF!VHOLC~SEUP*I";
static_assert(sizeof kSymbols == 33, "32 symbols");

} // namespace

uint32_t IdScrambler::Mix(uint32_t x)
{
    // Ids already stored decode only while these constants and their order stay as they are; the
    // arithmetic wraps at 32 bits.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x += 0x2C1B3C6Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= 0x5BD1E995u;
    x ^= x >> 13;
    return x;
}

void IdScrambler::Apply(unsigned char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // The next state depends on the scrambled byte, so it is kept before the XOR replaces it.
        // Scramble feeds its output instead, and both directions walk through the same states.
        unsigned char in = bytes[i];
        bytes[i] = static_cast<unsigned char>(in ^ (state_ & 0xFF));
        state_ = Mix(uint32_t(in) + state_);
    }
}

void IdScrambler::Scramble(unsigned char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        unsigned char out = static_cast<unsigned char>(bytes[i] ^ (state_ & 0xFF));
        bytes[i] = out;
        state_ = Mix(uint32_t(out) + state_);
    }
}

const IdAlphabet& BuildIdAlphabet()
{
    static IdAlphabet a = [] {
        IdAlphabet t;
        memcpy(t.symbols, kSymbols, sizeof t.symbols);
        memset(t.values, 0, sizeof t.values);
        for (int v = 0; v < 32; ++v)
            t.values[static_cast<unsigned char>(kSymbols[v])] = static_cast<unsigned char>(v);
        return t;
    }();
    return a;
}

bool DecodeIdText(const char* text, size_t length, unsigned char* out)
{
    if (length > kMaxIdText || length % 8 != 0 || (length && !text))
        return false;
    const IdAlphabet& a = BuildIdAlphabet();
    for (size_t g = 0; g < length / 8; ++g) {
        const unsigned char* c = reinterpret_cast<const unsigned char*>(text) + g * 8;
        // Five symbols carry the low 5 bits of each byte and the last three share the top 3 bits.
        // For bytes 0, 167, 0, 0, 0 the values are 0, 7, 0, 0, 0, 8, 1, 0: high is 8 + 32 = 40,
        // and byte 1 becomes 7 | (5 << 5) = 167.
        unsigned high = a.values[c[5]] | (a.values[c[6]] << 5) | (a.values[c[7]] << 10);
        for (int k = 0; k < 5; ++k)
            out[g * 5 + k] = static_cast<unsigned char>(a.values[c[k]] | (((high >> (3 * k)) & 7) << 5));
    }
    return true;
}

std::string EncodeIdText(const unsigned char* bytes, size_t length)
{
    const IdAlphabet& a = BuildIdAlphabet();
    std::string text;
    for (size_t g = 0; g < length / 5; ++g) {
        unsigned high = 0;
        for (int k = 0; k < 5; ++k) {
            unsigned char b = bytes[g * 5 + k];
            text += a.symbols[b & 31];
            high |= unsigned(b >> 5) << (3 * k);
        }
        for (int k = 0; k < 3; ++k)
            text += a.symbols[(high >> (5 * k)) & 31];
    }
    return text;
}

bool DecodePackedGameId(const char* text, size_t length, char* out)
{
    unsigned char bytes[kMaxIdBytes];
    if (!DecodeIdText(text, length, bytes))
        return false;
    size_t n = length / 8 * 5;
    IdScrambler s;
    s.Seed(IdScrambler::kInnerSeed);
    s.Apply(bytes, n);
    // The padding goes here, which is why the packer refuses paths holding zero bytes.
    while (n > 0 && bytes[n - 1] == 0)
        --n;
    memcpy(out, bytes, n);
    out[n] = '\0';
    return true;
}

bool EncodePackedGameId(const std::string& hubPath, uint32_t archiveSize, std::string* stored)
{
    if (hubPath.size() > kMaxIdBytes || hubPath.find('\0') != std::string::npos)
        return false;
    // Rounds up: 12 bytes take 3 groups, which are 15 padded bytes and 24 characters.
    size_t groups = (hubPath.size() + 4) / 5;
    unsigned char bytes[kMaxIdBytes] = {};
    memcpy(bytes, hubPath.data(), hubPath.size());
    IdScrambler inner;
    inner.Seed(IdScrambler::kInnerSeed);
    inner.Scramble(bytes, groups * 5);
    std::string text = EncodeIdText(bytes, groups * 5);
    IdScrambler outer;
    outer.Seed(archiveSize);
    outer.Scramble(reinterpret_cast<unsigned char*>(&text[0]), text.size());
    *stored = text;
    return true;
}
