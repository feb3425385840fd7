// WAVE files: the chunk walk and every sample format, read through to the end.
#include <vector>

#include "decode/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fmx::MemorySource src(data, size);
    fmx::WavFormat f;
    if (!fmx::ParseWav(src, &f, nullptr))
        return 0;
    std::vector<float> out(4096 * (size_t)f.channels);
    for (uint64_t at = 0; at < f.frames;) {
        size_t n = fmx::ReadWavFrames(src, f, at, out.data(), 4096);
        if (n == 0)
            break;
        at += n;
    }
    return 0;
}
