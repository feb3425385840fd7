/*
 * Checks picture files, scaling and blending, password crypts, and the address and colour-text
 * helpers. The picture tests build pixels in memory, write them to a file in the scratch user
 * folder, and read that file back through ReadBack to compare type, size and colours. Pixel
 * buffers, crypts and address parts that the library allocates belong to the test, which releases
 * them with std::free. Sizes are asserted before whole buffers are compared, so a wrong size ends
 * the test before any read past the end.
 */
#include "runtime_support.h"

#include "mirelith/orvanelib.h"
#include "mirelith/paths.h"
#include "mirelith/pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Red follows the column, green the row and blue their sum, so a swapped channel, a flipped
// picture or a mixed-up width changes some pixel. At x = 4, y = 2 the colour is 160, 120, 120,
// with alpha 135 if asked for. The products fit a byte while x is at most 6 and y at most 4;
// larger patterns would wrap.
std::vector<ColRGBA> Pattern(int w, int h, bool alpha)
{
    std::vector<ColRGBA> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ColRGBA& c = p[static_cast<size_t>(y) * w + x];
            c.r = static_cast<uint8_t>(x * 40);
            c.g = static_cast<uint8_t>(y * 60);
            c.b = static_cast<uint8_t>((x + y) * 20);
            c.a = alpha ? static_cast<uint8_t>(255 - x * 30) : 255;
        }
    return p;
}

// Returns false without touching the outputs if the file cannot be opened. After a successful read
// the caller owns *px and must free it.
bool ReadBack(const std::string& path, IconType* type, ColRGBA** px, int* w, int* h)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int ok = readPixels(f, type, px, w, h, nullptr, -1, -1);
    std::fclose(f);
    return ok != 0;
}

} // namespace

TEST(PixelsTest, PngKeepsEveryPixelAndAlpha)
{
    const int w = 5, h = 3;
    std::vector<ColRGBA> src = Pattern(w, h, true);
    std::string path = rt::UserDir() + "\\pattern.png";
    ASSERT_TRUE(writePixels(path.c_str(), ICON_PNG, src.data(), w, h));
    std::string bytes = testsupport::ReadFileText(path);
    // The signature's first byte is not a letter, so the name sits at offsets 1 to 3; the length
    // check keeps substr from throwing on a very short file.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    ColRGBA* px = nullptr;
    int rw = 0, rh = 0;
    IconType type = ICON_UNKNOWN;
    ASSERT_TRUE(ReadBack(path, &type, &px, &rw, &rh));
    EXPECT_EQ(type, ICON_PNG);
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    // PNG is lossless, so all 15 pixels must match byte for byte, alpha included.
    EXPECT_EQ(std::memcmp(px, src.data(), src.size() * sizeof(ColRGBA)), 0);
    std::free(px);
}

TEST(PixelsTest, BmpKeepsColoursTopRowFirst)
{
    const int w = 4, h = 3;
    std::vector<ColRGBA> src = Pattern(w, h, false);
    std::string path = rt::UserDir() + "\\pattern.bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(writePixels(f, ICON_BMP, src.data(), w, h));   // the open-file form
    // Closing flushes the buffered bytes; without it the reads by path below could see a cut-off
    // file.
    std::fclose(f);
    EXPECT_EQ(testsupport::ReadFileText(path).substr(0, 2), "BM");
    ColRGBA* px = nullptr;
    int rw = 0, rh = 0;
    IconType type = ICON_UNKNOWN;
    ASSERT_TRUE(ReadBack(path, &type, &px, &rw, &rh));
    EXPECT_EQ(type, ICON_BMP);
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    // Green tells the rows apart: if the picture came back bottom row first, px[0].g would be 120
    // instead of 0.
    for (int k = 0; k < w * h; ++k) {
        EXPECT_EQ(px[k].r, src[k].r) << k;
        EXPECT_EQ(px[k].g, src[k].g) << k;
        EXPECT_EQ(px[k].b, src[k].b) << k;
        EXPECT_EQ(px[k].a, 255) << k;
    }
    std::free(px);
}

TEST(PixelsTest, GifAndJpegWriteAndReadBack)
{
    const int w = 8, h = 8;
    // One flat colour fits a GIF palette and survives JPEG's lossy coding with little change,
    // which the tolerance of 8 per channel allows for.
    std::vector<ColRGBA> src(w * h, ColRGBA{200, 10, 10, 255});
    for (IconType t : {ICON_GIF, ICON_JPEG}) {
        std::string path = rt::UserDir() + (t == ICON_GIF ? "\\flat.gif" : "\\flat.jpg");
        ASSERT_TRUE(writePixels(path.c_str(), t, src.data(), w, h)) << t;
        ColRGBA* px = nullptr;
        int rw = 0, rh = 0;
        IconType type = ICON_UNKNOWN;
        ASSERT_TRUE(ReadBack(path, &type, &px, &rw, &rh)) << t;
        EXPECT_EQ(type, t);
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        // Index 32 is the first pixel of row 4, away from the top and bottom edges.
        EXPECT_NEAR(px[w * h / 2].r, 200, 8);
        EXPECT_NEAR(px[w * h / 2].g, 10, 8);
        std::free(px);
    }
}

TEST(PixelsTest, BadInputIsRefused)
{
    std::string path = rt::UserDir() + "\\garbage.png";
    // The text starts with the complete 8-byte PNG signature, so a look at the signature alone
    // cannot refuse it. The explicit length of 35 covers those 8 bytes and the 27 that follow.
    ASSERT_TRUE(testsupport::WriteFileText(path, std::string("\x89PNG\r\n\x1a\n garbage that is no picture", 35)));
    // A non-null start value lets the check below prove that a failed read sets the pointer to
    // null.
    ColRGBA* px = reinterpret_cast<ColRGBA*>(1);
    int w = -1, h = -1;
    EXPECT_FALSE(ReadBack(path, nullptr, &px, &w, &h));
    EXPECT_EQ(px, nullptr);
    ASSERT_TRUE(testsupport::WriteFileText(path, ""));
    EXPECT_FALSE(ReadBack(path, nullptr, &px, &w, &h));
    ColRGBA one = {1, 2, 3, 4};
    // Three separate refusals: a type that cannot be written, a width of zero, and a folder that
    // does not exist.
    EXPECT_FALSE(writePixels((rt::UserDir() + "\\x.png").c_str(), ICON_UNKNOWN, &one, 1, 1));
    EXPECT_FALSE(writePixels((rt::UserDir() + "\\x.png").c_str(), ICON_PNG, &one, 0, 1));
    EXPECT_FALSE(writePixels((rt::UserDir() + "\\no\\such\\dir\\x.png").c_str(), ICON_PNG, &one, 1, 1));
}

TEST(PixelsTest, ScaleAndBlend)
{
    // 2x2 of four colours to 1x1: the average; to 4x4: corners keep their colour.
    ColRGBA four[4] = {{0, 0, 0, 255}, {200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}};
    // Each colour channel is 200 in one pixel of the four and 0 in the others, so the average is
    // 200 / 4 = 50.
    ColRGBA* one = scalePixels(four, 2, 2, 1, 1, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0].r, 50);
    EXPECT_EQ(one[0].g, 50);
    EXPECT_EQ(one[0].b, 50);
    EXPECT_EQ(one[0].a, 255);
    std::free(one);
    ColRGBA* big = scalePixels(four, 2, 2, 4, 4, nullptr);
    ASSERT_NE(big, nullptr);
    // In the 4x4 result, index 0 is the top left corner, 3 the top right and 15 the bottom right.
    EXPECT_EQ(big[0].r, 0);
    EXPECT_EQ(big[3].r, 200);
    EXPECT_EQ(big[15].b, 200);
    std::free(big);
    // Given a target buffer, scalePixels fills it and returns that same pointer, so there is
    // nothing to free.
    ColRGBA into[1];
    EXPECT_EQ(scalePixels(four, 2, 2, 1, 1, into), into);
    EXPECT_EQ(scalePixels(four, 2, 2, 0, 1, nullptr), nullptr);
    // Transparent pixels do not darken the average colour.
    ColRGBA half[2] = {{255, 0, 0, 255}, {0, 0, 0, 0}};
    // Colour is weighted by alpha: the clear black pixel has weight 0, so red stays 255 where a
    // plain mean would give 127. Alpha itself averages to 127.5, hence the tolerance of 1.
    ColRGBA* h = scalePixels(half, 2, 1, 1, 1, nullptr);
    EXPECT_EQ(h[0].r, 255);
    EXPECT_NEAR(h[0].a, 128, 1);
    std::free(h);

    ColRGBA bg = {0, 0, 255, 255};
    ColRGBA p = blendPixels({255, 0, 0, 255}, bg);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.b, 0);
    p = blendPixels({255, 0, 0, 0}, bg);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.b, 255);
    // White at alpha 128 over opaque black gives 255 * 128 / 255 = 128, and the result stays
    // opaque.
    p = blendPixels({255, 255, 255, 128}, {0, 0, 0, 255});
    EXPECT_EQ(p.r, 128);
    EXPECT_EQ(p.a, 255);
}

TEST(CryptTest, CryptsHaveTheLevelsLengthAndDifferByInput)
{
    // The last argument picks the level: 1 gives 16 characters, 2 gives 32, and 3 is refused with
    // null. The input is case-sensitive, so b2 must differ from a2.
    char* a1 = PwordCrypt("secret", 0, 1);
    char* a2 = PwordCrypt("secret", 0, 2);
    char* b2 = PwordCrypt("Secret", 0, 2);
    char* c2 = PwordCrypt("secret", 0, 2);
    ASSERT_TRUE(a1 && a2 && b2 && c2);
    EXPECT_EQ(std::strlen(a1), 16u);
    EXPECT_EQ(std::strlen(a2), 32u);
    EXPECT_STRNE(a2, b2);
    EXPECT_STREQ(a2, c2);   // stable
    EXPECT_EQ(std::string(a2).find("secret"), std::string::npos);
    EXPECT_EQ(PwordCrypt("secret", 0, 3), nullptr);
    EXPECT_EQ(PwordCrypt(nullptr, 0, 1), nullptr);
    for (char* p : {a1, a2, b2, c2})
        std::free(p);
}

TEST(OrvaneLibTest, AddressesAndColourTexts)
{
    // A part the address lacks comes back as an empty string, not null. The fragment after # is
    // dropped, a drive letter is kept in the path instead of becoming a scheme, and a bare host
    // with a port has no scheme.
    struct Case {
        const char* url;
        const char *scheme, *host, *port, *path, *query;
    } cases[] = {
        {"orvane://host.example:5000/p?x=1", "orvane", "host.example", "5000", "/p", "x=1"},
        {"http://www.example.com/a/b.html?q=2#top", "http", "www.example.com", "", "/a/b.html", "q=2"},
        {"file:///C:/dir/x.htm", "file", "", "", "/C:/dir/x.htm", ""},
        {"orvane://#frag", "orvane", "", "", "", ""},
        {"127.0.0.1:4000", "", "127.0.0.1", "4000", "", ""},
        {"C:\\dir\\x.htm", "", "", "", "C:\\dir\\x.htm", ""},
        {"pager:login?save=1&key=a", "pager", "", "", "login", "save=1&key=a"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        char *s, *h, *p, *pa, *q;
        ASSERT_TRUE(OrvaneLib::ParseUrl(c.url, &s, &h, &p, &pa, &q));
        EXPECT_STREQ(s, c.scheme) << c.url;
        EXPECT_STREQ(h, c.host) << c.url;
        EXPECT_STREQ(p, c.port) << c.url;
        EXPECT_STREQ(pa, c.path) << c.url;
        EXPECT_STREQ(q, c.query) << c.url;
        for (char* x : {s, h, p, pa, q})
            std::free(x);
    }
    EXPECT_TRUE(OrvaneLib::IsRemoteUrl("orvane://1.2.3.4:5000"));
    EXPECT_TRUE(OrvaneLib::IsRemoteUrl("example.org:5000"));
    EXPECT_FALSE(OrvaneLib::IsRemoteUrl("orvane://Maker.Game"));
    EXPECT_FALSE(OrvaneLib::IsRemoteUrl("http://example.org:80/"));
    EXPECT_TRUE(OrvaneLib::UrlIsServer("telnet://mud.example:23"));
    EXPECT_FALSE(OrvaneLib::UrlIsServer("http://example.org/"));
    EXPECT_FALSE(OrvaneLib::UrlIsServer(nullptr));

    // The order matters: the hub must be unknown first, and counts as installed once CreatePathTo
    // has run for its skin file. No hub.ini is written here.
    ASSERT_TRUE(orvanelib.Init(0));
    EXPECT_FALSE(OrvaneLib::IsInstalledHubUrl("orvane://Maker.Game", nullptr));
    ASSERT_TRUE(CreatePathTo(GetSkinFile("hub.ini", "Maker.Game")));
    char* hub = nullptr;
    EXPECT_TRUE(OrvaneLib::IsInstalledHubUrl("orvane://Maker.Game", &hub));
    EXPECT_STREQ(hub, "Maker.Game");
    std::free(hub);

    EXPECT_STREQ(OrvaneLib::RGBToString(255, 0, 16), "#ff0010");
    int r, g, b;
    ASSERT_TRUE(OrvaneLib::StringToRGB("#0a0b0c", &r, &g, &b));
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 11);
    EXPECT_EQ(b, 12);
    EXPECT_FALSE(OrvaneLib::StringToRGB("nonsense", &r, &g, &b));
    EXPECT_STREQ(OrvaneLib::GetOrvaneLabel(), "ORVANE");
    EXPECT_NE(std::string(OrvaneLib::GetOrvaneVersionText()).find("ORVANE"), std::string::npos);
}
