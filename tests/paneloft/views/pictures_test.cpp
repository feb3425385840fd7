// The client's picture loading (fileToBitmap over the core's decoders) on a
// corpus of broken PNG, GIF, JPEG and BMP files made from good ones: cut
// short, bytes flipped, sizes out of range. Each gives no picture or a
// picture of a sane size; none crashes, and good files decode after them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mirelith/pixels.h"
#include "process.h"
#include "views/util/FileUtil.h"
#include "views/util/Pixels.h"

namespace {

// A file that can't be opened reads as an empty string, which the size check in the test then
// catches. Binary mode keeps Windows from translating line ends, which would shift the offsets
// patched later.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bitwise form of the CRC-32 that PNG chunks carry. The caller keeps from + n within data, since
// nothing here checks it.
uint32_t Crc32(const std::string& data, size_t from, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < from + n; ++i) {
        c ^= static_cast<unsigned char>(data[i]);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Overwrites four bytes in place, high byte first: 1000000 (0x000F4240) becomes 00 0F 42 40. The
// string is never grown, so at + 3 must already exist.
void PutBE32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
void PutBE16(std::string& s, size_t at, uint16_t v)
{
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v);
}
void PutLE16(std::string& s, size_t at, uint16_t v)
{
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}
// Low byte first, as BMP stores its fields: 100000 (0x000186A0) becomes A0 86 01 00.
void PutLE32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

// PNG with the IHDR size set and its checksum mended, so the decoder believes it.
std::string PngSized(std::string png, uint32_t w, uint32_t h)
{
    PutBE32(png, 16, w);
    PutBE32(png, 20, h);
    // Must follow both size writes. The sum covers 17 bytes from offset 12, the chunk type (4) and
    // its data (13), so it ends just before the stored checksum at 29.
    PutBE32(png, 29, Crc32(png, 12, 17));
    return png;
}

struct Broken {
    std::string what;
    std::string bytes;
};

// Needs a good file of more than 40 bytes: the subtractions below are unsigned and would wrap on a
// very short one, and the patched header fields must exist.
std::vector<Broken> Corpus(const std::string& kind, const std::string& good)
{
    std::vector<Broken> out;
    for (size_t cut : {size_t(1), size_t(4), size_t(8), size_t(16), size_t(26), size_t(33), good.size() / 2,
                       good.size() - 4, good.size() - 1})
        if (cut < good.size())
            out.push_back({kind + " cut at " + std::to_string(cut), good.substr(0, cut)});
    // At most 20 variants, at offsets 0, 5 and so on to 95, so the damage falls mainly on headers
    // and tables.
    for (size_t at = 0; at < good.size() && at < 96; at += 5) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0xFF);
        out.push_back({kind + " byte " + std::to_string(at) + " flipped", b});
    }
    std::string zeros = good.substr(0, 12) + std::string(good.size() - 12, '\0');
    out.push_back({kind + " zeros after the header", zeros});
    out.push_back({kind + " header then noise", good.substr(0, 12) + std::string(4096, '\xA5')});
    out.push_back({kind + " twice over", good + good});
    if (kind == "png") {
        out.push_back({"png huge", PngSized(good, 0x7FFFFFFF, 0x7FFFFFFF)});
        // A million pixels is within the limit the test sets, so this one may decode; 100000
        // square is 10^10 pixels and may not.
        out.push_back({"png wide", PngSized(good, 1000000, 1)});
        out.push_back({"png zero", PngSized(good, 0, 0)});
        out.push_back({"png 100000 square", PngSized(good, 100000, 100000)});
    } else if (kind == "bmp") {
        // BMP sizes are signed, and a negative height means rows run top-down. 0x80000000 is the
        // lowest such value and has no positive counterpart in 32 bits.
        for (uint32_t v : {0x7FFFFFFFu, 0x80000000u, 0u, 100000u}) {
            std::string b = good;
            PutLE32(b, 18, v);
            PutLE32(b, 22, v);
            out.push_back({"bmp size " + std::to_string(v), b});
        }
        std::string b = good;
        PutLE32(b, 10, 0xFFFFFF00u);   // pixel data far past the end
        out.push_back({"bmp data offset", b});
        b = good;
        PutLE16(b, 28, 7);             // no such bit depth
        out.push_back({"bmp depth", b});
    } else if (kind == "gif") {
        for (uint16_t v : {uint16_t(0xFFFF), uint16_t(0)}) {
            std::string b = good;
            PutLE16(b, 6, v);
            PutLE16(b, 8, v);
            out.push_back({"gif screen " + std::to_string(v), b});
            size_t image = b.find('\x2C', 13);
            if (image != std::string::npos && image + 9 < b.size()) {
                // b already carries the changed screen size, so this variant has both sizes
                // altered. The last byte written is image + 8, inside the bound just checked.
                PutLE16(b, image + 5, v);
                PutLE16(b, image + 7, v);
                out.push_back({"gif image " + std::to_string(v), b});
            }
        }
    } else if (kind == "jpeg") {
        size_t sof = good.find("\xFF\xC0");
        if (sof != std::string::npos && sof + 9 < good.size())
            for (uint16_t v : {uint16_t(0xFFFF), uint16_t(0)}) {
                std::string b = good;
                // After the two marker bytes come a two-byte length and one byte of precision,
                // which puts the height at 5 and the width at 7, both big-endian.
                PutBE16(b, sof + 5, v);
                PutBE16(b, sof + 7, v);
                out.push_back({"jpeg size " + std::to_string(v), b});
            }
    }
    return out;
}

} // namespace

TEST(PictureLoading, BrokenFilesGiveNoPictureOrASaneOne)
{
    const std::string dir = testsupport::BinDir() + "paneloft_views_pictures";
    // CreateDirectoryA fails on an existing directory, so one left by an earlier run has to go
    // first.
    removeFile(dir.c_str());
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    std::vector<ColRGBA> px(16 * 12);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = ColRGBA{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 3), 90, 255};
    HDC dc = ::GetDC(nullptr);
    // Fills bm only when it returns true. The bitmap is deleted here once measured, so callers own
    // nothing.
    auto load = [&](const std::string& path, BITMAP* bm) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        HBITMAP b = fileToBitmap(f, dc, RGB(255, 255, 255));
        std::fclose(f);
        if (!b) return false;
        ::GetObjectA(b, sizeof *bm, bm);
        ::DeleteObject(b);
        return true;
    };

    struct Kind {
        const char* name;
        IconType type;
    } kinds[] = {{"png", ICON_PNG}, {"bmp", ICON_BMP}, {"gif", ICON_GIF}, {"jpeg", ICON_JPEG}};
    int refused = 0, decoded = 0;
    for (const Kind& k : kinds) {
        const std::string goodPath = dir + "\\good." + k.name;
        ASSERT_TRUE(writePixels(goodPath.c_str(), k.type, px.data(), 16, 12)) << k.name;
        const std::string good = ReadBytes(goodPath);
        ASSERT_GT(good.size(), 40u) << k.name;
        for (const Broken& b : Corpus(k.name, good)) {
            SCOPED_TRACE(b.what);
            const std::string path = dir + "\\broken." + k.name;
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before load opens it.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << b.bytes;
            BITMAP bm = {};
            if (load(path, &bm)) {
                ++decoded;
                EXPECT_GT(bm.bmWidth, 0);
                EXPECT_GT(bm.bmHeight, 0);
                // Multiplied in 64 bits, because a 32-bit product can wrap: 65536 x 65536 would
                // come out as 0 and pass.
                EXPECT_LE(static_cast<long long>(bm.bmWidth) * bm.bmHeight, 100000000LL);
            } else {
                ++refused;
            }
        }
        // The good file still decodes after its broken kin.
        BITMAP bm = {};
        ASSERT_TRUE(load(goodPath, &bm)) << k.name;
        EXPECT_EQ(16, bm.bmWidth);
        EXPECT_EQ(12, bm.bmHeight);
    }
    ::ReleaseDC(nullptr, dc);
    // The corpus holds at most 146 files: 32 common variants for each of four formats, plus up to
    // 18 with altered header fields. This floor catches a loader that accepts nearly anything,
    // while the good-file check catches one that refuses everything.
    EXPECT_GT(refused, 40) << "most of the corpus is no picture";
    std::printf("corpus: %d refused, %d decoded\n", refused, decoded);
    removeFile(dir.c_str());
}
