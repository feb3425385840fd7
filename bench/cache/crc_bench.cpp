// Throughput of the file cache's CRC on a 64 MiB buffer (the path chosen at
// run time and the table path), beside zlib's crc32 in the same run.
//   bench_cache_crc [PASSES]
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "views/cache/CacheCrc.h"

namespace {

double Seconds(const std::function<void()>& f)
{
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::atoi(argv[1]) : 7;
    std::vector<unsigned char> buf(64u << 20);
    std::mt19937 rng(12345);
    for (auto& b : buf)
        b = static_cast<unsigned char>(rng());
    const double mb = buf.size() / (1024.0 * 1024.0);

    // The three run one after the other within each pass, so a busy machine
    // slows them alike; the ratios are the median of the passes' ratios.
    volatile uint32_t sink = 0;
    uint32_t ourCrc = 0, tableCrc = 0, zlibCrc = 0;
    double bestOurs = 0, bestTable = 0, bestZlib = 0;
    std::vector<double> ratio, tableRatio;
    for (int i = 0; i < passes; ++i) {
        double ours = mb / Seconds([&] { sink = ourCrc = CacheCrc(buf.data(), buf.size()); });
        double table = mb / Seconds([&] { sink = tableCrc = CacheCrcUpdateTable(kCacheCrcStart, buf.data(), buf.size()); });
        double zl = mb / Seconds([&] {
            sink = zlibCrc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), buf.data(), static_cast<uInt>(buf.size())));
        });
        bestOurs = std::max(bestOurs, ours);
        bestTable = std::max(bestTable, table);
        bestZlib = std::max(bestZlib, zl);
        ratio.push_back(ours / zl);
        tableRatio.push_back(table / zl);
    }
    std::sort(ratio.begin(), ratio.end());
    std::sort(tableRatio.begin(), tableRatio.end());
    std::printf("buffer        64 MiB, %d passes, each running the three in turn\n", passes);
    std::printf("cache CRC     %8.0f MB/s best  (crc %08x, %s)\n", bestOurs, static_cast<unsigned>(ourCrc),
                CacheCrcFoldAvailable() ? "folding" : "table: no carry-less multiplication");
    std::printf("table path    %8.0f MB/s best  (crc %08x)\n", bestTable, static_cast<unsigned>(tableCrc));
    std::printf("zlib crc32    %8.0f MB/s best  (crc %08x, another polynomial)\n", bestZlib,
                static_cast<unsigned>(zlibCrc));
    std::printf("ratio         %8.2f median (cache CRC / zlib), table path %.2f\n", ratio[ratio.size() / 2],
                tableRatio[tableRatio.size() / 2]);
    return ourCrc == tableCrc ? 0 : 1;
}
