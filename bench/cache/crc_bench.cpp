// Throughput of the file cache's CRC on a 64 MiB buffer, beside zlib's crc32 in
// the same run. Prints MB/s (best of several passes) for each.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "views/cache/CacheCrc.h"

namespace {

template <class F> double BestMBps(const std::vector<unsigned char>& buf, int passes, F f)
{
    double best = 0;
    for (int i = 0; i < passes; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        double mbps = buf.size() / (1024.0 * 1024.0) / s;
        if (mbps > best)
            best = mbps;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::atoi(argv[1]) : 5;
    std::vector<unsigned char> buf(64u << 20);
    std::mt19937 rng(12345);
    for (auto& b : buf)
        b = static_cast<unsigned char>(rng());

    volatile uint32_t sink = 0;
    const double ours = BestMBps(buf, passes, [&] { sink = CacheCrc(buf.data(), buf.size()); });
    const uint32_t ourCrc = sink;
    const double zl = BestMBps(buf, passes, [&] {
        sink = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), buf.data(), static_cast<uInt>(buf.size())));
    });
    std::printf("buffer        64 MiB, best of %d passes\n", passes);
    std::printf("cache CRC     %8.0f MB/s  (crc %08x)\n", ours, static_cast<unsigned>(ourCrc));
    std::printf("zlib crc32    %8.0f MB/s  (crc %08x)\n", zl, static_cast<unsigned>(sink));
    std::printf("ratio         %8.2f\n", ours / zl);
    return 0;
}
