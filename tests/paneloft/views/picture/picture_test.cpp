// Converters between pixel blocks, packed bitmaps and device bitmaps; the
// shade rules; the buffered device context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

#include "mirelith/pixels.h"

#include "views/picture/BufferDC.h"
#include "views/picture/DibRead.h"
#include "views/picture/MaskCopy.h"
#include "views/picture/Pixels.h"
#include "views/picture/ShadeMath.h"
#include "views/picture/Shades.h"

namespace {

// Small pictures with known pixels are sent through each converter and compared byte by byte with
// what comes back, while the shade functions are checked against worked colours. The results have
// different owners' duties: pixel blocks are released with std::free, packed bitmaps with
// GlobalFree and device bitmaps with DeleteObject. Tests that need a device borrow the screen's
// context and must give it back. The last two tests draw into a memory bitmap and read single
// pixels from it, so nothing appears on the screen.
unsigned long Rgb(int r, int g, int b) { return RGB(r, g, b); }

struct ShadeCase {
    const char* what;
    // The four functions share this signature, so one table can drive them all.
    unsigned long (*fn)(unsigned long, float);
    unsigned long colour;
    float factor;
    unsigned long want;
};

// Results are cut, not rounded: black lightened by 1.5 gives 0.5 * 255 = 127.5 and so 127, and 101
// darkened by half gives 50. Factors outside a function's range are in the table to fix how they
// are clamped.
TEST(Shades, Examples)
{
    const ShadeCase cases[] = {
        {"lighter black 1.5", LighterShade, Rgb(0, 0, 0), 1.5f, Rgb(127, 127, 127)},
        {"lighter black 3", LighterShade, Rgb(0, 0, 0), 3.0f, Rgb(255, 255, 255)},
        {"lighter red-ish 1", LighterShade, Rgb(255, 100, 100), 1.0f, Rgb(255, 221, 221)},
        {"lighter below 1 acts as 1", LighterShade, Rgb(255, 100, 100), 0.2f, Rgb(255, 221, 221)},
        // 0 < max < 255, total below 255: scaled only. (100,50,0) x 1.2:
        // total = trunc(51 + 100) = 151, m = 1.51 -> (151, 75, 0).
        {"lighter scaled", LighterShade, Rgb(100, 50, 0), 1.2f, Rgb(151, 75, 0)},
        {"darker half", DarkerShade, Rgb(200, 101, 3), 0.5f, Rgb(100, 50, 1)},
        {"darker above 1 keeps", DarkerShade, Rgb(200, 101, 3), 4.0f, Rgb(200, 101, 3)},
        {"darker negative is black", DarkerShade, Rgb(200, 101, 3), -1.0f, Rgb(0, 0, 0)},
        {"adjusted 1 is the colour", AdjustedShade, 0x01102030ul, 1.0f, 0x01102030ul},
        {"adjusted -0.5 is black", AdjustedShade, Rgb(200, 200, 200), -0.5f, 0},
        {"adjusted below 1 darkens", AdjustedShade, Rgb(200, 100, 50), 0.5f, Rgb(100, 50, 25)},
        {"adjusted above 1 lightens", AdjustedShade, Rgb(0, 0, 0), 1.5f, Rgb(127, 127, 127)},
        {"highlight 1 on black", HighlightOrShadow, Rgb(0, 0, 0), 1.0f, Rgb(192, 192, 192)},
        {"shadow -1 is 20 %", HighlightOrShadow, Rgb(100, 200, 50), -1.0f, Rgb(20, 40, 10)},
        {"0 is 70 %", HighlightOrShadow, Rgb(100, 200, 50), 0.0f, Rgb(70, 140, 35)},
        {"highlight caps at 255", HighlightOrShadow, Rgb(200, 100, 0), 1.0f, Rgb(255, 255, 192)},
    };
    for (const ShadeCase& c : cases) EXPECT_EQ(c.want, c.fn(c.colour, c.factor)) << c.what;
    float nan = std::nanf("");
    // Comparisons with NaN are false, so it slips past range checks written as "below" or "above";
    // the result must still be a definite colour, here black.
    EXPECT_EQ(0ul, AdjustedShade(Rgb(9, 9, 9), nan));
}

// The factor is the share of the first colour and is clamped to 0 to 1: 1.5 gives the first
// colour, -0.1 the second. NaN counts as 0.
TEST(Shades, AlphaMix)
{
    EXPECT_EQ(Rgb(127, 127, 127), AlphaShade(Rgb(255, 255, 255), Rgb(0, 0, 0), 0.5f));
    EXPECT_EQ(Rgb(1, 2, 3), AlphaShade(Rgb(1, 2, 3), Rgb(9, 9, 9), 1.5f));
    EXPECT_EQ(Rgb(9, 9, 9), AlphaShade(Rgb(1, 2, 3), Rgb(9, 9, 9), -0.1f));
    EXPECT_EQ(Rgb(9, 9, 9), AlphaShade(Rgb(1, 2, 3), Rgb(9, 9, 9), std::nanf("")));
    EXPECT_EQ(Rgb(1, 2, 3), AlphaShade(Rgb(1, 2, 3), Rgb(9, 9, 9), 1.0f));
}

TEST(Shades, TabVariantDiffersWhereTheRulesSay)
{
    // Total exactly 255: the plain shade goes on towards white, the tab
    // shade keeps the scaled colour (255, 127, 51).
    float f = 1.0f + 155.0f / 255.0f + 0.0001f;
    EXPECT_EQ(Rgb(255, 152, 91), shade::Lighter(Rgb(100, 50, 20), f, false));
    EXPECT_EQ(Rgb(255, 127, 51), shade::Lighter(Rgb(100, 50, 20), f, true));
    // Above 255 the tab shade blends the colour's own channels: total 355,
    // k = 104 / 255.
    EXPECT_EQ(Rgb(255, 202, 171), shade::Lighter(Rgb(100, 50, 20), 2.0f, false));
    // Red is 100 * 104 / 255 + 255 * 151 / 255 = 40.8 + 151, cut to 191. Green and blue start from
    // 50 and 20 in the same way and give 171 and 159.
    EXPECT_EQ(Rgb(191, 171, 159), shade::Lighter(Rgb(100, 50, 20), 2.0f, true));
    // Largest channel 255: the scaled and own channels are the same.
    EXPECT_EQ(shade::Lighter(Rgb(255, 100, 100), 1.0f, false), shade::Lighter(Rgb(255, 100, 100), 1.0f, true));
}

// Neighbouring pixels differ in every channel, so swapped rows, columns or channels show up. Alpha
// alternates between 128 and 255 to cover blended and plain pixels alike.
std::vector<ColRGBA> Sample(int w, int h)
{
    std::vector<ColRGBA> p(static_cast<size_t>(w) * h);
    for (int i = 0; i < w * h; ++i)
        p[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13 + 1), static_cast<uint8_t>(255 - i),
                static_cast<uint8_t>(i % 2 ? 255 : 128)};
    return p;
}

TEST(Pixels, PackedRowsArePaddedBottomUp)
{
    std::vector<ColRGBA> px = Sample(3, 2);
    ColRGBA white = {255, 255, 255, 255};
    // A background colour asks for 24 bits with the alpha blended in; without one, further down,
    // the result has 32 bits.
    BITMAPINFO* dib = pixelsToDIB(px.data(), 3, 2, &white);
    ASSERT_TRUE(dib);
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    EXPECT_EQ(40u, h.biSize);
    EXPECT_EQ(3, h.biWidth);
    EXPECT_EQ(2, h.biHeight);
    EXPECT_EQ(24, h.biBitCount);
    // Three pixels of three bytes make 9, padded to 12. At 32 bits a row is 12 bytes without
    // padding, so both sizes are 24.
    EXPECT_EQ(24u, h.biSizeImage);  // two rows of 12 bytes
    // GlobalSize gets the pointer itself, which works for fixed memory, where pointer and handle
    // are the same.
    EXPECT_EQ(40u + 24u, ::GlobalSize(dib));
    const unsigned char* rows = reinterpret_cast<const unsigned char*>(dib) + 40;
    // The top pixel row is the bitmap's last row; padding is zero.
    const unsigned char* top = rows + 12;
    ColRGBA blended = {0, 0, 0, 0};
    int a = px[0].a;
    // The + 127 rounds to the nearest value. Here red is 0 and alpha 128, so (0 + 255 * 127 + 127)
    // / 255 = 127.
    blended.r = static_cast<uint8_t>((px[0].r * a + 255 * (255 - a) + 127) / 255);
    // Bytes are stored as blue, green, red, so red is at offset 2.
    EXPECT_EQ(blended.r, top[2]);
    EXPECT_EQ(0, top[9]);
    EXPECT_EQ(0, top[10]);
    EXPECT_EQ(0, top[11]);
    ::GlobalFree(dib);

    BITMAPINFO* dib32 = pixelsToDIB(px.data(), 3, 2, nullptr);
    ASSERT_TRUE(dib32);
    EXPECT_EQ(32, dib32->bmiHeader.biBitCount);
    EXPECT_EQ(24u, dib32->bmiHeader.biSizeImage);
    ::GlobalFree(dib32);
    EXPECT_EQ(nullptr, pixelsToDIB(nullptr, 3, 2, nullptr));
    EXPECT_EQ(nullptr, pixelsToDIB(px.data(), 0, 2, nullptr));
}

// A packed bitmap of the given depth holding pixel rows with a colour table.
std::vector<unsigned char> MakeDib(int w, int h, int bits, const std::vector<unsigned char>& table,
                                   const std::vector<std::vector<int>>& indexRows, bool topDown)
{
    // Rows are padded to four bytes: five pixels take 4 bytes at 1 or 4 bits and 8 bytes at 8
    // bits.
    int row = ((w * bits + 31) / 32) * 4;
    std::vector<unsigned char> d(40 + table.size() + static_cast<size_t>(row) * h, 0);
    BITMAPINFOHEADER hdr = {};
    hdr.biSize = 40;
    hdr.biWidth = w;
    // A negative height marks rows stored from the top down.
    hdr.biHeight = topDown ? -h : h;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<WORD>(bits);
    hdr.biClrUsed = static_cast<DWORD>(table.size() / 4);
    std::memcpy(d.data(), &hdr, 40);
    std::memcpy(d.data() + 40, table.data(), table.size());
    for (int y = 0; y < h; ++y) {
        // Bottom-up storage puts picture row 0 last, at h - 1.
        unsigned char* out = d.data() + 40 + table.size() + static_cast<size_t>(topDown ? y : h - 1 - y) * row;
        for (int x = 0; x < w; ++x) {
            int v = indexRows[y][x];
            // The leftmost pixel is in the highest bit, and at 4 bits in the upper half of the
            // byte. The bits are joined with |=, which relies on the block being zero at the
            // start.
            if (bits == 1) out[x / 8] |= static_cast<unsigned char>(v << (7 - x % 8));
            if (bits == 4) out[x / 2] |= static_cast<unsigned char>(x % 2 ? v : v << 4);
            if (bits == 8) out[x] = static_cast<unsigned char>(v);
        }
    }
    return d;
}

TEST(Pixels, PackedRoundTripAtEachDepth)
{
    // Palette depths: a table of blue, green, red, reserved entries.
    std::vector<unsigned char> table = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 10, 20, 30, 0};
    std::vector<std::vector<int>> rows = {{0, 1, 2, 3, 0}, {3, 2, 1, 0, 1}};
    struct Case {
        int bits;
        bool topDown;
    } cases[] = {{1, false}, {4, false}, {8, false}, {4, true}, {8, true}};
    for (const Case& c : cases) {
        std::vector<std::vector<int>> use = rows;
        // One bit can name only the table entries 0 and 1, so the indices are cut down to these.
        if (c.bits == 1)
            for (auto& r : use)
                for (int& v : r) v &= 1;
        std::vector<unsigned char> d = MakeDib(5, 2, c.bits, table, use, c.topDown);
        int w = 0, h = 0;
        ColRGBA* p = DIBToPixels(reinterpret_cast<BITMAPINFO*>(d.data()), d.size(), &w, &h);
        ASSERT_TRUE(p) << c.bits;
        EXPECT_EQ(5, w);
        EXPECT_EQ(2, h);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x) {
                const unsigned char* e = table.data() + use[y][x] * 4;
                const ColRGBA& got = p[y * 5 + x];
                EXPECT_EQ(e[2], got.r) << c.bits << " at " << x << "," << y;
                EXPECT_EQ(e[1], got.g);
                EXPECT_EQ(e[0], got.b);
                // The fourth byte of a table entry is not alpha: it is 0 here, yet the pixels come
                // out opaque.
                EXPECT_EQ(255, got.a);
            }
        std::free(p);
    }
    // 24 and 32 bits through pixelsToDIB: 32 keeps alpha, 24 blends on the background.
    std::vector<ColRGBA> px = Sample(5, 3);
    BITMAPINFO* d32 = pixelsToDIB(px.data(), 5, 3, nullptr);
    int w = 0, h = 0;
    ColRGBA* back = DIBToPixels(d32, &w, &h);
    ASSERT_TRUE(back);
    // Half of the sample has alpha 128, so equality shows that alpha survives at 32 bits.
    EXPECT_EQ(0, std::memcmp(back, px.data(), px.size() * sizeof(ColRGBA)));
    std::free(back);
    ::GlobalFree(d32);
    // Opaque pixels are not changed by blending, so the 24-bit copy can be compared exactly,
    // including the alpha of 255 it gets on the way back.
    for (ColRGBA& c : px) c.a = 255;
    ColRGBA black = {0, 0, 0, 255};
    BITMAPINFO* d24 = pixelsToDIB(px.data(), 5, 3, &black);
    // Both size outputs may be null.
    back = DIBToPixels(d24, nullptr, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(0, std::memcmp(back, px.data(), px.size() * sizeof(ColRGBA)));
    std::free(back);
    ::GlobalFree(d24);
}

TEST(Pixels, PackedBitmapsThatAreRefused)
{
    // A valid 4 x 3 bitmap with one table entry, 40 + 4 + 12 = 56 bytes in all. The cases below
    // each spoil a copy of it.
    std::vector<unsigned char> d = MakeDib(4, 3, 8, {1, 2, 3, 0}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, false);
    BITMAPINFOHEADER* hdr = reinterpret_cast<BITMAPINFOHEADER*>(d.data());

    // 16 bits: a block of the right size, all zero.
    std::vector<unsigned char> d16(40 + 8 * 3, 0xAB);
    std::memcpy(d16.data(), d.data(), 40);
    reinterpret_cast<BITMAPINFOHEADER*>(d16.data())->biBitCount = 16;
    // The copied header counts one table entry, whose four bytes would push the rows past the end
    // of this block.
    reinterpret_cast<BITMAPINFOHEADER*>(d16.data())->biClrUsed = 0;
    int w = 0, h = 0;
    ColRGBA* p = DIBToPixels(reinterpret_cast<BITMAPINFO*>(d16.data()), d16.size(), &w, &h);
    ASSERT_TRUE(p);
    EXPECT_EQ(4, w);
    EXPECT_EQ(3, h);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(0u, p[i].r | p[i].g | p[i].b | p[i].a);
    std::free(p);

    struct Case {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER*);
    } cases[] = {
        {"run-length compression", [](BITMAPINFOHEADER* x) { x->biCompression = BI_RLE8; }},
        {"jpeg", [](BITMAPINFOHEADER* x) { x->biCompression = BI_JPEG; }},
        {"zero width", [](BITMAPINFOHEADER* x) { x->biWidth = 0; }},
        {"odd depth", [](BITMAPINFOHEADER* x) { x->biBitCount = 7; }},
        {"rows past the block", [](BITMAPINFOHEADER* x) { x->biHeight = 300; }},
        {"huge", [](BITMAPINFOHEADER* x) { x->biWidth = 1 << 20; x->biHeight = -(1 << 20); }},
        {"short header", [](BITMAPINFOHEADER* x) { x->biSize = 12; }},
        {"table past the block", [](BITMAPINFOHEADER* x) { x->biClrUsed = 1000; }},
    };
    // The sizes are checked against the 56 bytes: 300 rows of 4 bytes or a table of 1000 entries
    // do not fit. The huge case has 2 to the power of 40 pixels, too many for 32-bit arithmetic.
    for (const Case& c : cases) {
        std::vector<unsigned char> copy = d;
        c.spoil(reinterpret_cast<BITMAPINFOHEADER*>(copy.data()));
        EXPECT_EQ(nullptr, DIBToPixels(reinterpret_cast<BITMAPINFO*>(copy.data()), copy.size(), &w, &h)) << c.what;
    }
    (void)hdr;
    // One byte less than the header needs, so it must be refused before its fields are used.
    EXPECT_EQ(nullptr, DIBToPixels(reinterpret_cast<BITMAPINFO*>(d.data()), 39, &w, &h));
}

// A device bitmap made this way keeps no alpha: the colours are mixed with the background on the
// way in and come back opaque. The exact comparison needs a screen mode with 8 bits for each
// channel.
TEST(Pixels, DeviceBitmapRoundTrip)
{
    HDC screen = ::GetDC(nullptr);
    std::vector<ColRGBA> px = Sample(7, 5);
    COLORREF bg = RGB(10, 200, 30);
    HBITMAP bitmap = pixelsToBitmap(screen, px.data(), 7, 5, bg);
    ASSERT_TRUE(bitmap);
    ColRGBA* back = bitmapToPixels(screen, bitmap, 7, 5);
    ASSERT_TRUE(back);
    ColRGBA bgPixel = {10, 200, 30, 255};
    for (int i = 0; i < 35; ++i) {
        int a = px[i].a;
        // The same rounding as for packed bitmaps, so both ways of blending must agree to the last
        // digit.
        auto mix = [&](int p, int b) { return (p * a + b * (255 - a) + 127) / 255; };
        EXPECT_EQ(mix(px[i].r, bgPixel.r), back[i].r) << i;
        EXPECT_EQ(mix(px[i].g, bgPixel.g), back[i].g) << i;
        EXPECT_EQ(mix(px[i].b, bgPixel.b), back[i].b) << i;
        EXPECT_EQ(255, back[i].a);
    }
    std::free(back);
    ::DeleteObject(bitmap);
    EXPECT_EQ(nullptr, pixelsToBitmap(screen, nullptr, 7, 5, bg));
    EXPECT_EQ(nullptr, fileToBitmap(nullptr, screen, bg));
    ::ReleaseDC(nullptr, screen);
}

TEST(Pixels, FileToBitmapReadsAPictureFile)
{
    // A 2 x 1 picture written by the core, read back through the converter.
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + "picture_test_two.png";
    // The second pixel is blue but wholly transparent, so only the background should be seen
    // there.
    ColRGBA two[2] = {{255, 0, 0, 255}, {0, 0, 255, 0}};
    ASSERT_TRUE(writePixels(path.c_str(), ICON_PNG, two, 2, 1));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = fileToBitmap(f, screen, RGB(0, 255, 0));
    std::fclose(f);
    ASSERT_TRUE(bitmap);
    ColRGBA* back = bitmapToPixels(screen, bitmap, 2, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(255, back[0].r);
    EXPECT_EQ(0, back[0].g);
    EXPECT_EQ(255, back[1].g);  // transparent: the background
    EXPECT_EQ(0, back[1].b);
    std::free(back);
    ::DeleteObject(bitmap);
    ::ReleaseDC(nullptr, screen);
    // Not a picture: null.
    f = std::fopen(path.c_str(), "w+b");
    std::fputs("not a picture", f);
    // A stream has to be repositioned between writing and reading; this also puts the reader at
    // the start of the text.
    std::rewind(f);
    screen = ::GetDC(nullptr);
    EXPECT_EQ(nullptr, fileToBitmap(f, screen, 0));
    ::ReleaseDC(nullptr, screen);
    std::fclose(f);
    // Windows does not delete a file that the C library still holds open, so the stream is closed
    // first.
    std::remove(path.c_str());
}

TEST(TransparentPair, TheSourceKeepsItsPixels)
{
    // Red with a magenta (transparent) column.
    HDC screen = ::GetDC(nullptr);
    std::vector<ColRGBA> px(16, ColRGBA{255, 0, 0, 255});
    for (int y = 0; y < 4; ++y) px[y * 4 + 2] = {255, 0, 255, 255};
    HBITMAP source = pixelsToBitmap(screen, px.data(), 4, 4, 0);
    ASSERT_TRUE(source);
    HBITMAP colour = nullptr, mask = nullptr;
    // On success the caller owns both new bitmaps and keeps the source.
    ASSERT_EQ(1, MakeTransparentPair(source, RGB(255, 0, 255), &colour, &mask));
    ColRGBA* kept = bitmapToPixels(screen, source, 4, 4);
    ASSERT_TRUE(kept);
    // Element 2 is the third pixel of the top row, in the transparent column. Painting it black in
    // the source itself would show here.
    EXPECT_EQ(255, kept[2].b);  // still magenta
    EXPECT_EQ(255, kept[2].r);
    std::free(kept);

    // Drawn over blue: blue shows through the transparent column only.
    CDC target;
    target.CreateCompatibleDC(CDC::FromHandle(screen));
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(CDC::FromHandle(screen), 6, 6);
    CBitmap* old = target.SelectObject(&canvas);
    target.FillSolidRect(0, 0, 6, 6, RGB(0, 0, 255));
    // The picture starts at (1, 1), so its transparent column 2 lands on x = 3. (4, 4) is its last
    // pixel and (5, 5) lies just outside.
    DrawTransparentPair(target.GetSafeHdc(), 1, 1, colour, mask);
    EXPECT_EQ(RGB(255, 0, 0), target.GetPixel(1, 1));
    EXPECT_EQ(RGB(0, 0, 255), target.GetPixel(3, 2));
    EXPECT_EQ(RGB(255, 0, 0), target.GetPixel(4, 4));
    EXPECT_EQ(RGB(0, 0, 255), target.GetPixel(5, 5));
    // The canvas is destroyed before the context and must not be selected in it by then.
    target.SelectObject(old);
    ::DeleteObject(colour);
    ::DeleteObject(mask);
    ::DeleteObject(source);
    EXPECT_EQ(0, MakeTransparentPair(nullptr, 0, &colour, &mask));
    // The variable still held the deleted bitmap's handle, so null shows that a failed call clears
    // its output.
    EXPECT_EQ(nullptr, colour);
    ::ReleaseDC(nullptr, screen);
}

TEST(BufferDC, DrawsOffScreenThenCopiesInPlace)
{
    HDC screen = ::GetDC(nullptr);
    CDC target;
    target.CreateCompatibleDC(CDC::FromHandle(screen));
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(CDC::FromHandle(screen), 40, 30);
    CBitmap* old = target.SelectObject(&canvas);
    target.FillSolidRect(0, 0, 40, 30, RGB(1, 2, 3));
    // Set before the buffer is made, because the buffer takes its fill from the target's
    // background colour.
    target.SetBkColor(RGB(200, 0, 0));
    CRgn clip;
    clip.CreateRectRgn(10, 5, 30, 25);
    target.SelectClipRgn(&clip);
    {
        // The buffer covers the target's clip box. Its destructor does the copying, so the inner
        // block has to end before the result can be read.
        CBufferDC buffer(&target);
        EXPECT_TRUE(buffer.IsBuffering());
        EXPECT_EQ(CRect(10, 5, 30, 25), buffer.BufferRect());
        // Drawing in the destination's coordinates; nothing shows yet.
        buffer.FillSolidRect(12, 7, 4, 4, RGB(0, 0, 250));
        EXPECT_EQ(RGB(1, 2, 3), target.GetPixel(13, 8));
    }
    // GetPixel reads nothing outside the clip region, and (5, 5) below lies outside it, so the
    // clip is removed first.
    target.SelectClipRgn(nullptr);
    EXPECT_EQ(RGB(0, 0, 250), target.GetPixel(13, 8));
    EXPECT_EQ(RGB(200, 0, 0), target.GetPixel(11, 6));   // filled with the background colour
    EXPECT_EQ(RGB(1, 2, 3), target.GetPixel(5, 5));     // outside the clip box: untouched
    target.SelectObject(old);
    ::ReleaseDC(nullptr, screen);
}

}  // namespace
