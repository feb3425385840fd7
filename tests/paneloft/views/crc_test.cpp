// The cache CRC against a bit-at-a-time reference and fixed vectors.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "views/cache/CacheCrc.h"

namespace {

// Straight from the definition: generator 0x000000AF, most significant bit
// first, start 0xFFFFFFFF, no final XOR.
uint32_t BitwiseCrc(const unsigned char* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= uint32_t(p[i]) << 24;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x80000000u) ? (c << 1) ^ 0xAFu : (c << 1);
    }
    return c;
}

uint32_t Crc(const std::string& s)
{
    return CacheCrc(s.data(), s.size());
}

} // namespace

TEST(CacheCrc, FixedVectors)
{
    struct Case {
        std::string data;
        uint32_t crc;
    } cases[] = {
        {"", 0xFFFFFFFFu},
        {"a", 0xFFFFA4EAu},
        {"abc", 0xA4B041B4u},
        {"123456789", 0xA5FD3138u},
        {std::string(32, '\0'), 0x33A62B4Eu},
        {std::string(64, '\xff'), 0xF6B7F077u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Crc(c.data), c.crc) << "length " << c.data.size();

    // Long enough for the interleaved path, with a tail.
    std::vector<unsigned char> pattern(40000);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>(i * 31 + 7);
    EXPECT_EQ(CacheCrc(pattern.data(), pattern.size()), 0x9C7AC7AFu);
}

TEST(CacheCrc, MatchesBitwiseReferenceOnRandomData)
{
    std::mt19937 rng(20261221);
    std::vector<unsigned char> buf(3 * 16384 + 100);
    for (auto& b : buf)
        b = static_cast<unsigned char>(rng());

    // Every short length, each block-size boundary of the table and lane paths,
    // at unaligned starts.
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    for (size_t n : {4095u, 4096u, 16383u, 16384u, 16385u, 16391u, 32768u, 40001u, 49152u})
        lengths.push_back(n);
    for (size_t off = 0; off < 4; ++off)
        for (size_t n : lengths)
            ASSERT_EQ(CacheCrc(buf.data() + off, n), BitwiseCrc(buf.data() + off, n))
                << "offset " << off << " length " << n;
}

TEST(CacheCrc, ContinuesAcrossPieces)
{
    std::mt19937 rng(7);
    std::vector<unsigned char> buf(50000);
    for (auto& b : buf)
        b = static_cast<unsigned char>(rng());
    const uint32_t whole = BitwiseCrc(buf.data(), buf.size());
    for (size_t cut : {0u, 1u, 7u, 1024u, 16384u, 20001u, 50000u}) {
        uint32_t c = CacheCrcUpdate(kCacheCrcStart, buf.data(), cut);
        c = CacheCrcUpdate(c, buf.data() + cut, buf.size() - cut);
        EXPECT_EQ(c, whole) << "cut at " << cut;
    }
}

// The folding path (where the processor has it) and the table path agree
// with the reference for every length around the fold's block sizes, at
// every start offset within a block, and from any register value.
TEST(CacheCrc, FoldingAndTablePathsAgree)
{
    std::mt19937 rng(20261227);
    std::vector<unsigned char> buf(70000);
    for (auto& b : buf)
        b = static_cast<unsigned char>(rng());
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (size_t n : {511u, 512u, 513u, 4096u, 65535u, 65536u, 65537u, 69983u})
        lengths.push_back(n);
    for (size_t off = 0; off < 16; ++off)
        for (size_t n : lengths) {
            uint32_t want = BitwiseCrc(buf.data() + off, n);
            ASSERT_EQ(CacheCrcUpdateTable(kCacheCrcStart, buf.data() + off, n), want) << off << " " << n;
            ASSERT_EQ(CacheCrcUpdateFold(kCacheCrcStart, buf.data() + off, n), want) << off << " " << n;
        }
    for (uint32_t start : {0u, 1u, 0x80000000u, 0xDEADBEEFu}) {
        uint32_t table = CacheCrcUpdateTable(start, buf.data(), 1000);
        EXPECT_EQ(CacheCrcUpdateFold(start, buf.data(), 1000), table) << start;
    }
    // The build machines have the instructions; say so when a test ran without.
    if (!CacheCrcFoldAvailable())
        std::printf("note: no carry-less multiplication here; the folding path ran as the table path\n");
}
