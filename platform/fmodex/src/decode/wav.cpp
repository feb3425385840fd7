/*
 * Finds the format and the sample data of a RIFF WAVE file, then converts ranges of it to floats.
 * ParseWav walks the chunks and fills a WavFormat, and ReadWavFrames uses that description to
 * locate and decode frames. It relies on ParseWav's checks: a nonzero block size that matches
 * channels and bits, and a sample size the switch knows.
 */
#include "decode/wav.h"

#include <vector>

namespace fmx {

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
uint16_t Le16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

bool Fail(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool ParseWav(ByteSource& src, WavFormat* out, std::string* error)
{
    uint8_t head[12];
    if (src.ReadAt(0, head, 12) != 12 || memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF WAVE file");
    const uint64_t size = src.Size();
    uint64_t off = 12;
    bool haveFormat = false;
    WavFormat f;
    // The chunk limit bounds the walk through a file made of many tiny chunks.
    for (int chunks = 0; chunks < 10000 && off + 8 <= size; ++chunks) {
        uint8_t ch[8];
        if (src.ReadAt(off, ch, 8) != 8)
            break;
        uint64_t len = Le32(ch + 4);
        uint64_t body = off + 8;
        if (memcmp(ch, "fmt ", 4) == 0) {
            uint8_t fmt[40] = {};
            if (len < 16)
                return Fail(error, "format chunk too short");
            // Reads at most 40 bytes; a longer format chunk is still skipped by its full length.
            size_t want = len < sizeof fmt ? (size_t)len : sizeof fmt;
            if (src.ReadAt(body, fmt, want) != want)
                return Fail(error, "format chunk cut short");
            unsigned tag = Le16(fmt);
            f.channels = Le16(fmt + 2);
            f.rate = (int)Le32(fmt + 4);
            f.blockAlign = Le16(fmt + 12);
            f.bits = Le16(fmt + 14);
            if (tag == 0xFFFE) {
                if (want < 26)
                    return Fail(error, "extensible format chunk too short");
                // The extensible form keeps the real encoding in the first two bytes of its
                // sub-format, at offset 24.
                tag = Le16(fmt + 24);
            }
            if (tag == 3)
                f.isFloat = true;
            else if (tag != 1)
                return Fail(error, "unsupported WAVE encoding");
            if (f.channels < 1 || f.channels > 8)
                return Fail(error, "unsupported channel count");
            if (f.rate < 1 || f.rate > 384000)
                return Fail(error, "unsupported sample rate");
            if (f.isFloat ? f.bits != 32 : (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32))
                return Fail(error, "unsupported sample size");
            // 16-bit stereo must give 2 * (16 / 8) = 4. As channels and bits are already checked,
            // this also rules out a zero divisor below.
            if (f.blockAlign != f.channels * (f.bits / 8))
                return Fail(error, "inconsistent block size");
            haveFormat = true;
        } else if (memcmp(ch, "data", 4) == 0) {
            if (!haveFormat)
                return Fail(error, "data before format");
            uint64_t avail = size - body;
            // The loop condition has body within size, so avail cannot wrap.
            if (len > avail)
                len = avail;
            f.dataOffset = body;
            // Rounds down: 10 bytes of 4-byte frames make 2 frames.
            f.frames = len / (uint64_t)f.blockAlign;
            *out = f;
            return true;
        }
        // Chunks are padded to an even length, so a 5-byte body takes 6 bytes.
        off = body + len + (len & 1);
    }
    return Fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

size_t ReadWavFrames(ByteSource& src, const WavFormat& f, uint64_t first, float* out, size_t count)
{
    if (first >= f.frames)
        return 0;
    // Subtracting first keeps the test from overflowing on a huge count.
    if (count > f.frames - first)
        count = (size_t)(f.frames - first);
    std::vector<uint8_t> raw(count * (size_t)f.blockAlign);
    size_t got = src.ReadAt(f.dataOffset + first * (uint64_t)f.blockAlign, raw.data(), raw.size());
    // A short read yields the whole frames that arrived; a partial one is dropped.
    size_t frames = got / (size_t)f.blockAlign;
    size_t n = frames * (size_t)f.channels;
    const uint8_t* p = raw.data();
    for (size_t i = 0; i < n; ++i) {
        switch (f.bits) {
        // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0.
        case 8: out[i] = ((int)p[i] - 128) / 128.0f; break;
        case 16: out[i] = (int16_t)Le16(p + 2 * i) / 32768.0f; break;
        case 24: {
            const uint8_t* q = p + 3 * i;
            // The bytes go to the top of the word so that the shift back down extends the sign: FF
            // FF FF becomes 0xFFFFFF00, then -1.
            int32_t v = (int32_t)((uint32_t)q[0] << 8 | (uint32_t)q[1] << 16 | (uint32_t)q[2] << 24) >> 8;
            out[i] = v / 8388608.0f;
            break;
        }
        default:
            if (f.isFloat) {
                uint32_t u = Le32(p + 4 * i);
                float v;
                memcpy(&v, &u, 4);
                // Not-a-number is the one value unequal to itself; it becomes silence instead of
                // spoiling the mix.
                out[i] = v != v ? 0.0f : (v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v));
            } else {
                out[i] = (int32_t)Le32(p + 4 * i) / 2147483648.0f;
            }
        }
    }
    return frames;
}

} // namespace fmx
