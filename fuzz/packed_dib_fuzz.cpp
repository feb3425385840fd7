// Packed bitmaps: any block is read within its size or refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "views/picture/DibRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading past the end is caught.
    std::vector<unsigned char> block(data, data + size);
    int w = -1, h = -1;
    ColRGBA* pixels = picture::ReadPackedDib(block.empty() ? nullptr : block.data(), block.size(), &w, &h);
    if (pixels) {
        if (w < 1 || h < 1 || static_cast<long long>(w) * h > (1ll << 26)) __builtin_trap();
        volatile unsigned sum = 0;
        for (long long i = 0, n = static_cast<long long>(w) * h; i < n; ++i) sum += pixels[i].a;
        std::free(pixels);
    }
    return 0;
}
