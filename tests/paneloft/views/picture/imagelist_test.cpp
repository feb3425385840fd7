// The image list: fitting pictures into cells, partial alpha, free slots
// that merge and are reused lowest first, drawing and pixel hit tests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "views/picture/CellScale.h"
#include "views/picture/VImageList.h"

namespace {

// Pictures are fitted into fixed cells in two settings. The CellFit tests call picture::FillCell
// on a Cell, which owns the colour bytes, stored as blue, green, red and alpha, and a 24-bit mask
// in which 0 means opaque. The ImageListTest tests add pictures to a CVImageList of 8 x 8 cells
// and check the indices, free ranges, hits and drawn pixels it gives back. Their expected indices
// follow from the exact order of the adds and removes before them, so a step cannot be moved
// alone.
struct Cell {
    int w, h;
    std::vector<unsigned char> colour, mask;
    // Both buffers start at zero, and a zero mask reads as opaque, so FillCell has to write the
    // mask of uncovered pixels too. Mask rows are padded to four bytes: width 1 gives (24 + 31) /
    // 32 * 4 = 4 bytes, width 4 gives 12.
    Cell(int cw, int ch) : w(cw), h(ch), colour(static_cast<size_t>(cw) * ch * 4), mask(static_cast<size_t>(((cw * 24 + 31) / 32) * 4) * ch) {}
    // Must stay the same formula as in the constructor, which sizes the mask with it.
    int MaskStride() const { return ((w * 24 + 31) / 32) * 4; }
    int Fill(const ColRGBA* p, int pw, int ph)
    {
        return picture::FillCell(p, pw, ph, w, h, colour.data(), w * 4, mask.data(), MaskStride());
    }
    const unsigned char* At(int x, int y) const { return &colour[(static_cast<size_t>(y) * w + x) * 4]; }
    // Reads the first of the pixel's three mask bytes.
    bool Opaque(int x, int y) const { return mask[static_cast<size_t>(y) * MaskStride() + x * 3] == 0; }
};

std::vector<ColRGBA> Solid(int w, int h, ColRGBA c) { return std::vector<ColRGBA>(static_cast<size_t>(w) * h, c); }

// The factor is the smallest whole number that makes the picture fit, and the covered side is
// rounded up: 48 needs factor 2 and covers 24, 33 also needs 2 and covers 17. A picture of 16 is
// not enlarged.
TEST(CellFit, ShrinksByWholeFactorsAtTheTopLeft)
{
    struct Case {
        int size;
        int shown;  // side of the area the picture covers in a 32 x 32 cell
    } cases[] = {{64, 32}, {48, 24}, {16, 16}, {32, 32}, {33, 17}};
    for (const Case& c : cases) {
        Cell cell(32, 32);
        std::vector<ColRGBA> px = Solid(c.size, c.size, {0, 200, 0, 255});
        EXPECT_EQ(0, cell.Fill(px.data(), c.size, c.size));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                bool inside = x < c.shown && y < c.shown;
                // An assertion ends the test at the first wrong pixel; otherwise one bad case
                // could report up to 1024 of them.
                ASSERT_EQ(inside, cell.Opaque(x, y)) << c.size << " at " << x << "," << y;
                ASSERT_EQ(inside ? 200 : 0, cell.At(x, y)[1]) << c.size;
                ASSERT_EQ(inside ? 255 : 0, cell.At(x, y)[3]) << c.size;
            }
    }
}

// Fully transparent pixels do not count in the average. Red and blue give 255 / 2 = 127.5, rounded
// to 128. The single pixel of alpha 128 keeps 128 and is not thinned to 32 by its three empty
// neighbours.
TEST(CellFit, AveragesTheVisiblePixelsOfEachBox)
{
    // 2 x 2 boxes into a 1 x 1 cell.
    struct Case {
        const char* what;
        ColRGBA px[4];
        unsigned char b, g, r, a;
        int partial;
    } cases[] = {
        {"one opaque red among transparent", {{255, 0, 0, 255}, {0, 0, 0, 0}, {9, 9, 9, 0}, {0, 0, 0, 0}}, 0, 0, 255, 255, 0},
        {"red and blue", {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 128, 0, 128, 255, 0},
        // One pixel of alpha 128: colour premultiplied by the average alpha.
        {"half-transparent white", {{255, 255, 255, 128}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 128, 128, 128, 128, 1},
        {"all transparent", {{255, 255, 255, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Cell cell(1, 1);
        EXPECT_EQ(c.partial, cell.Fill(c.px, 2, 2)) << c.what;
        EXPECT_EQ(c.b, cell.At(0, 0)[0]) << c.what;
        EXPECT_EQ(c.g, cell.At(0, 0)[1]) << c.what;
        EXPECT_EQ(c.r, cell.At(0, 0)[2]) << c.what;
        EXPECT_EQ(c.a, cell.At(0, 0)[3]) << c.what;
        // The mask is clear only where alpha is 0, so a half-transparent pixel counts as opaque
        // there.
        EXPECT_EQ(c.a != 0, cell.Opaque(0, 0)) << c.what;
    }
    // No pixels: a grey checkerboard.
    Cell cell(4, 4);
    // Squares with x + y odd are grey and opaque, the others transparent.
    EXPECT_EQ(0, cell.Fill(nullptr, 0, 0));
    EXPECT_FALSE(cell.Opaque(0, 0));
    EXPECT_TRUE(cell.Opaque(1, 0));
    EXPECT_EQ(128, cell.At(1, 0)[2]);
    EXPECT_EQ(255, cell.At(0, 1)[3]);
    EXPECT_EQ(0, cell.At(1, 1)[3]);
}

class ImageListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(1, list.CreateEx(8, 8, 0, 4)); }
    void TearDown() override { list.DeleteImageListEx(); }
    int AddSolid(ColRGBA c)
    {
        std::vector<ColRGBA> px = Solid(8, 8, c);
        PixBits bits = {px.data(), 8, 8};
        return list.AddEx(&bits);
    }
    // Collects the free ranges as pairs of first and last slot, both included, so {2, 2} is one
    // free slot.
    std::vector<std::pair<int, int>> Ranges()
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < list.GetFreeRangeCount(); ++i) {
            int a, b;
            list.GetFreeRange(i, a, b);
            out.push_back({a, b});
        }
        return out;
    }
    CVImageList list;
};

using RangeList = std::vector<std::pair<int, int>>;

TEST_F(ImageListTest, FreedSlotsMergeAndAreReusedLowestFirst)
{
    for (int i = 0; i < 6; ++i) ASSERT_EQ(i, AddSolid({static_cast<uint8_t>(i * 40), 0, 0, 255}));
    EXPECT_EQ(1, list.RemoveEx(2));
    EXPECT_EQ(1, list.RemoveEx(4));
    EXPECT_EQ((RangeList{{2, 2}, {4, 4}}), Ranges());
    // Slot 3 closes the gap between {2, 2} and {4, 4}, and the three become one range.
    EXPECT_EQ(1, list.RemoveEx(3));
    EXPECT_EQ((RangeList{{2, 4}}), Ranges());
    // Free slots inside the list still count as images.
    EXPECT_EQ(6, list.GetImageCount());
    EXPECT_EQ(2, AddSolid({1, 1, 1, 255}));
    EXPECT_EQ(3, AddSolid({1, 1, 1, 255}));
    EXPECT_EQ(4, AddSolid({1, 1, 1, 255}));
    // With slots 2 to 4 filled again no free slot is left, so the next image is appended.
    EXPECT_EQ(6, AddSolid({1, 1, 1, 255}));
    EXPECT_EQ(7, list.GetImageCount());

    // Freed in other orders: a range grows at either end.
    list.RemoveEx(1);
    list.RemoveEx(0);
    list.RemoveEx(3);
    list.RemoveEx(2);
    EXPECT_EQ((RangeList{{0, 3}}), Ranges());
    EXPECT_EQ(1, list.RemoveEx(-1) + list.RemoveEx(2));  // negative: 0; already free: counted once
    EXPECT_EQ((RangeList{{0, 3}}), Ranges());
    EXPECT_EQ(0, list.RemoveEx(99));
}

TEST_F(ImageListTest, RemovingTheLastImageCutsTheList)
{
    for (int i = 0; i < 6; ++i) AddSolid({0, 0, 200, 255});
    list.RemoveEx(3);
    list.RemoveEx(4);
    EXPECT_EQ((RangeList{{3, 4}}), Ranges());
    // Slot 5 is the last, and the free range {3, 4} touches it, so all three are cut off and the
    // count falls from 6 to 3.
    EXPECT_EQ(1, list.RemoveEx(5));
    EXPECT_EQ(3, list.GetImageCount());
    EXPECT_TRUE(Ranges().empty());
    EXPECT_EQ(3, AddSolid({0, 0, 200, 255}));
    // Without a touching range only the last slot goes.
    list.RemoveEx(1);
    // Slot 2 is in use between the free slot 1 and the end, so the cut stops there.
    EXPECT_EQ(1, list.RemoveEx(3));
    EXPECT_EQ(3, list.GetImageCount());
    EXPECT_EQ((RangeList{{1, 1}}), Ranges());
    list.RemoveAllEx();
    EXPECT_EQ(0, list.GetImageCount());
    EXPECT_TRUE(Ranges().empty());
}

TEST_F(ImageListTest, HitTestsArePixelExact)
{
    // Left half opaque, right half transparent.
    std::vector<ColRGBA> px(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) px[y * 8 + x] = x < 4 ? ColRGBA{200, 10, 10, 255} : ColRGBA{0, 0, 0, 0};
    PixBits bits = {px.data(), 8, 8};
    // Behind other images, so it is not the list's first cell.
    for (int i = 0; i < 5; ++i) AddSolid({0, 0, 0, 0});
    int index = list.AddEx(&bits);
    ASSERT_EQ(5, index);
    // Alpha values of only 0 and 255 can be shown by the mask alone and are not partial.
    EXPECT_EQ(0, list.HasPartialAlpha(index));
    HDC screen = ::GetDC(nullptr);
    CDC* dc = CDC::FromHandle(screen);
    // Image 4 is wholly transparent, so a point inside its cell is no hit.
    EXPECT_EQ(0, list.HitTest(dc, 4, CPoint(0, 0)));
    struct Case {
        int x, y, hit;
    } cases[] = {{0, 0, 1}, {3, 7, 1}, {4, 0, 0}, {7, 7, 0}, {-1, 0, 0}, {0, -1, 0}, {8, 0, 0}, {0, 8, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.hit, list.HitTest(dc, index, CPoint(c.x, c.y))) << c.x << "," << c.y;
    ::ReleaseDC(nullptr, screen);
}

TEST_F(ImageListTest, PartialAlphaIsBlendedUnlessTheMaskBitIsGiven)
{
    // Half-transparent white over a black target.
    for (int i = 0; i < 6; ++i) AddSolid({0, 0, 0, 0});
    int index = AddSolid({255, 255, 255, 128});
    ASSERT_EQ(6, index);
    EXPECT_EQ(1, list.HasPartialAlpha(index));
    HDC screen = ::GetDC(nullptr);
    CDC target;
    target.CreateCompatibleDC(CDC::FromHandle(screen));
    CBitmap canvas;
    // Made from the screen, because a new memory context holds a monochrome bitmap and a bitmap
    // compatible with that would have no colours.
    canvas.CreateCompatibleBitmap(CDC::FromHandle(screen), 20, 10);
    CBitmap* old = target.SelectObject(&canvas);
    target.FillSolidRect(0, 0, 20, 10, RGB(0, 0, 0));
    list.DrawEx(&target, index, CPoint(0, 0), ILD_NORMAL);
    COLORREF blended = target.GetPixel(3, 3);
    // White at alpha 128 over black gives 255 * 128 / 255 = 128; the tolerance allows for rounding
    // in the blend.
    EXPECT_NEAR(128, GetRValue(blended), 2);
    EXPECT_NEAR(128, GetGValue(blended), 2);
    // With the mask bit the system drawing paints the mask: no blend.
    list.DrawEx(&target, index, CPoint(10, 0), ILD_MASK);
    COLORREF masked = target.GetPixel(13, 3);
    EXPECT_NE(blended, masked);
    // The canvas is destroyed before the context, and a bitmap cannot be deleted while it is
    // selected.
    target.SelectObject(old);
    ::ReleaseDC(nullptr, screen);
}

}  // namespace
