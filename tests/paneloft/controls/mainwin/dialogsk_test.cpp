// The skinned dialog's background layouts, painted into a 32-bit bitmap and
// checked pixel by pixel, and its layered-window transparency.
#include <gtest/gtest.h>

#include <vector>

#include "classlib.h"
#include "controls/base/DialogSK.h"
#include "fixture.h"
#include "canvas.h"

namespace {

// No painted pixel can equal this colour: the pattern's blue is 100 throughout and kBack differs
// too. A pixel that still has it was missed by the painting.
const COLORREF kUnpainted = RGB(255, 0, 255);
const COLORREF kBack = RGB(10, 20, 30);

// A 32 x 32 bitmap whose every pixel is distinct: (x * 8, y * 8, 100).
HBITMAP Pattern(int w = 32, int h = 32)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // The negative height makes the bitmap top-down, so row y starts at p[y * w]. At 32 bits a
    // pixel the rows need no padding.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    DWORD* p = static_cast<DWORD*>(bits);
    // A DIB pixel holds red in bits 16 to 23 and blue in the lowest byte, the reverse of a
    // COLORREF, hence the shifts. Past 32 pixels the masks make the colours repeat: x = 99 gives
    // 792 & 0xFF = 24, the same red as x = 3.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[y * w + x] = ((x * 8 & 0xFF) << 16) | ((y * 8 & 0xFF) << 8) | 100;
    return b;
}

// The colour Pattern stores at (x, y), in COLORREF order for comparison with what the canvas reads
// back. It uses the same masks, so it also holds for bitmaps wider than 32.
COLORREF PatternAt(int x, int y) { return RGB(x * 8 & 0xFF, y * 8 & 0xFF, 100); }

// A canvas of the unpainted colour for a background to be painted into.
struct PaintCanvas : Canvas {
    PaintCanvas(int w, int h) : Canvas(w, h, kUnpainted, nullptr) {}
    CDC* Dc() { return CDC::FromHandle(dc); }
    int UnpaintedPixels() const { return Count(kUnpainted); }
};

class Dialog : public CDialogSK {
public:
    // Set by a test before painting. GetScrollPosition hands it to the base class, so no scrolling
    // pane is needed.
    CPoint scroll{0, 0};
    explicit Dialog(int w, int h)
    {
        // A DLGTEMPLATE is followed by words for menu, class and title. Zeroed words mean none of
        // each, and the zero item count means no controls.
        std::vector<WORD> t(64, 0);
        reinterpret_cast<DLGTEMPLATE*>(t.data())->style = WS_POPUP;
        CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(t.data()), CWnd::GetDesktopWindow());
        ShowSizeGrip(FALSE);
        // The size is set after creation because a template measures in dialog units, while the
        // tests count pixels. The popup style without a border lets the client area have the full
        // w x h.
        SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetBackgroundColor(kBack);
    }
    ~Dialog() override
    {
        // Destroying the window here, while the object is still a Dialog, lets the messages of
        // destruction meet a complete object. The test skips this if no window was created.
        if (m_hWnd) DestroyWindow();
    }
    void GetScrollPosition(CPoint& pt) override { pt = scroll; }
};

}  // namespace

TEST(DialogSK, TilesFromTheOriginAndTheScrollPosition)
{
    // The expected first pixel is (origin + scroll) modulo 32, brought into 0..31: -5 gives 27 and
    // -100 gives 28. In the last row 2147483647 + 5 exceeds an int, and the remainder must still
    // be 4.
    const struct {
        CPoint origin, scroll;
        int firstX, firstY;  // the bitmap pixel at (0, 0)
    } rows[] = {
        {{0, 0}, {0, 0}, 0, 0},
        {{0, 0}, {10, 0}, 10, 0},   // a pane scrolled by 10: the first column starts at -10
        {{-5, 0}, {0, 0}, 27, 0},   // a negative origin still covers the left edge
        {{-100, -3}, {0, 0}, 28, 29},
        {{1000000007, -2000000001}, {0, 0}, 7, 31},  // far off: no walk over the tiles in between
        {{2147483647, 0}, {5, 0}, 4, 0},
    };
    for (const auto& r : rows) {
        Dialog dlg(100, 70);
        dlg.SetBitmap(Pattern());
        dlg.SetStyle(CDialogSK::LO_TILE);
        dlg.SetTileOrigin(r.origin);
        dlg.scroll = r.scroll;
        PaintCanvas c(100, 70);
        dlg.PaintBackground(c.Dc());
        EXPECT_EQ(0, c.UnpaintedPixels()) << r.origin.x << "," << r.origin.y;
        EXPECT_EQ(PatternAt(r.firstX, r.firstY), c.At(0, 0)) << r.origin.x << "," << r.origin.y;
        // This pixel lies in a later tile than (0, 0), so it checks the step between tiles as well
        // as the start. For origin -5 it is (27 + 40) % 32 = 3 across and 35 % 32 = 3 down.
        EXPECT_EQ(PatternAt((r.firstX + 40) % 32, (r.firstY + 35) % 32), c.At(40, 35));
    }
}

TEST(DialogSK, RowAndColumnBands)
{
    {
        Dialog dlg(100, 70);
        dlg.SetBitmap(Pattern());
        dlg.SetStyle(CDialogSK::LO_TILE_HORZ);
        // An origin is the bitmap point shown at the window's corner, so -20 moves the row down to
        // y = 20..51. Across, -3 wraps to bitmap column 29.
        dlg.SetTileOrigin(CPoint(-3, -20));  // the row lies 20 pixels down
        PaintCanvas c(100, 70);
        dlg.PaintBackground(c.Dc());
        EXPECT_EQ(0, c.UnpaintedPixels());
        EXPECT_EQ(kBack, c.At(50, 10));
        EXPECT_EQ(PatternAt(29, 0), c.At(0, 20));
        // The last line of the row: 51 - 20 = 31. From y = 52 on, only the background colour is
        // painted.
        EXPECT_EQ(PatternAt(29, 31), c.At(0, 51));
        EXPECT_EQ(kBack, c.At(50, 60));
    }
    {
        Dialog dlg(100, 70);
        dlg.SetBitmap(Pattern());
        dlg.SetStyle(CDialogSK::LO_TILE_HORZ);
        dlg.SetTileOrigin(CPoint(123456789, 900000000));  // the row is far above
        PaintCanvas c(100, 70);
        dlg.PaintBackground(c.Dc());
        // With no part of the row in view, the background colour must still fill the whole area.
        EXPECT_EQ(0, c.UnpaintedPixels());
        EXPECT_EQ(kBack, c.At(0, 0));
        EXPECT_EQ(kBack, c.At(99, 69));
    }
    {
        Dialog dlg(100, 70);
        dlg.SetBitmap(Pattern());
        dlg.SetStyle(CDialogSK::LO_TILE_VERT);
        // The column covers x = 20..51 and repeats downwards only. The vertical origin 7 puts
        // bitmap row 7 at the top, so (50, 0) shows bitmap pixel (30, 7).
        dlg.SetTileOrigin(CPoint(-20, 7));  // the column lies 20 pixels right
        PaintCanvas c(100, 70);
        dlg.PaintBackground(c.Dc());
        EXPECT_EQ(0, c.UnpaintedPixels());
        EXPECT_EQ(kBack, c.At(10, 0));
        EXPECT_EQ(PatternAt(30, 7), c.At(50, 0));
        EXPECT_EQ(PatternAt(0, 7), c.At(20, 0));
        EXPECT_EQ(kBack, c.At(90, 0));
    }
}

TEST(DialogSK, CentredStretchedAndPlain)
{
    {
        // Larger than the window: the bitmap's centre, no margins.
        Dialog dlg(20, 20);
        dlg.SetBitmap(Pattern());
        dlg.SetStyle(CDialogSK::LO_CENTER);
        PaintCanvas c(20, 20);
        dlg.PaintBackground(c.Dc());
        EXPECT_EQ(0, c.UnpaintedPixels());
        // The left edge is (20 - 32) / 2 = -6, which puts bitmap pixel 6 at window pixel 0 and
        // pixel 25 at 19.
        EXPECT_EQ(PatternAt(6, 6), c.At(0, 0));
        EXPECT_EQ(PatternAt(25, 25), c.At(19, 19));
    }
    {
        Dialog dlg(100, 60);
        dlg.SetBitmap(Pattern());
        dlg.SetStyle(CDialogSK::LO_CENTER);
        PaintCanvas c(100, 60);
        dlg.PaintBackground(c.Dc());
        EXPECT_EQ(0, c.UnpaintedPixels());
        EXPECT_EQ(kBack, c.At(33, 30));
        // The margins are (100 - 32) / 2 = 34 and (60 - 32) / 2 = 14. The bitmap covers x =
        // 34..65, and the checks at 33 and 66 sit just outside it.
        EXPECT_EQ(PatternAt(0, 0), c.At(34, 14));
        EXPECT_EQ(kBack, c.At(66, 30));
    }
    {
        // Keep aspect: a 100 x 100 bitmap in a 200 x 100 area, 50-pixel bands.
        Dialog dlg(200, 100);
        dlg.SetBitmap(Pattern(100, 100));
        dlg.SetStyle(CDialogSK::LO_STRETCH);
        // The height limits the scale to 100 / 100 = 1, so the pixels are copied unscaled and can
        // be compared exactly. The picture covers x = 50..149.
        dlg.KeepAspect(1);
        PaintCanvas c(200, 100);
        dlg.PaintBackground(c.Dc());
        EXPECT_EQ(0, c.UnpaintedPixels());
        EXPECT_EQ(kBack, c.At(49, 50));
        EXPECT_EQ(PatternAt(0, 50), c.At(50, 50));
        EXPECT_EQ(PatternAt(99, 50), c.At(149, 50));
        EXPECT_EQ(kBack, c.At(150, 50));
    }
    {
        Dialog dlg(60, 50);
        dlg.SetBitmap(Pattern());
        dlg.SetStyle(CDialogSK::LO_DEFAULT);
        PaintCanvas c(60, 50);
        dlg.PaintBackground(c.Dc());
        EXPECT_EQ(0, c.UnpaintedPixels());
        // The default layout draws the bitmap once at the corner. This is its last pixel, and (40,
        // 10) already shows the background colour.
        EXPECT_EQ(PatternAt(31, 31), c.At(31, 31));
        EXPECT_EQ(kBack, c.At(40, 10));
    }
    {
        Dialog dlg(60, 50);  // no bitmap: the colour alone
        PaintCanvas c(60, 50);
        dlg.PaintBackground(c.Dc());
        EXPECT_EQ(kBack, c.At(0, 0));
        EXPECT_EQ(kBack, c.At(59, 49));
    }
}

TEST(DialogSK, StyleSixSizesOnlyWithABitmap)
{
    Dialog dlg(80, 60);
    // The resize happens inside SetStyle and needs a bitmap at that moment. That is why the same
    // style is set again below, after SetBitmap.
    dlg.SetStyle(CDialogSK::LO_RESIZE);
    CRect r;
    dlg.GetWindowRect(&r);
    EXPECT_EQ(80, r.Width());
    EXPECT_EQ(1u, dlg.SetBitmap(Pattern()));
    dlg.GetWindowRect(&r);
    EXPECT_EQ(80, r.Width()) << "setting a bitmap alone does not resize";
    dlg.SetStyle(CDialogSK::LO_RESIZE);
    dlg.GetWindowRect(&r);
    EXPECT_EQ(32, r.Width());
    EXPECT_EQ(32, r.Height());
    // A rejected handle also drops the bitmap set before, so GetBitmap returns null afterwards.
    EXPECT_EQ(0u, dlg.SetBitmap(reinterpret_cast<HBITMAP>(::CreateSolidBrush(0)))) << "not a bitmap";
    EXPECT_EQ(nullptr, dlg.GetBitmap());
}

TEST(DialogSK, TransparencyThroughLayeredWindows)
{
    Dialog dlg(80, 60);
    // The second argument switches the colour key on and the third is the opacity. With no key and
    // 128, only LWA_ALPHA may be set.
    ASSERT_EQ(1, dlg.SetTransparent(0, 0, 128));
    EXPECT_NE(0u, dlg.GetExStyle() & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(dlg.GetSafeHwnd(), nullptr, &alpha, &flags));
    EXPECT_EQ(128, alpha);
    EXPECT_EQ(static_cast<DWORD>(LWA_ALPHA), flags);
    // At full opacity the key stands alone. The flags must lose LWA_ALPHA from the call before,
    // not gather both.
    ASSERT_EQ(1, dlg.SetTransparent(RGB(1, 2, 3), 1, 255));
    COLORREF key = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(dlg.GetSafeHwnd(), &key, &alpha, &flags));
    EXPECT_EQ(RGB(1, 2, 3), key);
    EXPECT_EQ(static_cast<DWORD>(LWA_COLORKEY), flags);
    ASSERT_EQ(1, dlg.SetTransparent(0, 0, 255));
    EXPECT_EQ(0u, dlg.GetExStyle() & WS_EX_LAYERED) << "opaque again: the layered style goes";
}

TEST(DialogSK, TileOffsetHelper)
{
    EXPECT_EQ(0, DialogTileOffset(0, 32));
    EXPECT_EQ(10, DialogTileOffset(10, 32));
    EXPECT_EQ(27, DialogTileOffset(-5, 32));
    EXPECT_EQ(0, DialogTileOffset(-64, 32));
    // The offset is computed in 64 bits. -(2^63 - 1) is 1 above a multiple of 32, so the result is
    // 1, not a negative remainder.
    EXPECT_EQ(1, DialogTileOffset(-9223372036854775807LL, 32));
    // A tile size of 0 yields 0 instead of a division by zero.
    EXPECT_EQ(0, DialogTileOffset(123, 0));
}
