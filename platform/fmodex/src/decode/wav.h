#pragma once
// RIFF WAVE parsing (portable): PCM 8, 16, 24 and 32 bit and 32-bit float,
// plain or extensible format, 1 to 8 channels.
#include "decode/source.h"
#include <string>

namespace fmx {

struct WavFormat {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    bool isFloat = false;
    int blockAlign = 0;
    uint64_t dataOffset = 0;
    uint64_t frames = 0;   // whole frames present in the file
};

// Walks the chunks up to "data". A data chunk cut short by the end of the
// file keeps the frames that are there.
bool ParseWav(ByteSource& src, WavFormat* out, std::string* error);

// Reads frames [first, first + count) as interleaved floats in [-1, 1]
// (format.channels per frame); returns the frames read.
size_t ReadWavFrames(ByteSource& src, const WavFormat& format, uint64_t first, float* out, size_t count);

} // namespace fmx
