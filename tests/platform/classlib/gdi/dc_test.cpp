// Device contexts drawing into a 32-bit memory bitmap, checked pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib.h"

namespace {

// COLORREF keeps red in its low byte, so kRed is 0x000000FF, while a 32-bit DIB pixel keeps blue
// there. Canvas::At converts a pixel before it is compared with these.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// A memory DC with a white 32-bit top-down bitmap selected.
class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so row 0 comes first in memory and At can
        // index with y * m_w + x.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // The pixel memory belongs to the DIB section, so m_bits is valid only while m_bitmap
        // holds its handle.
        m_bitmap.Attach(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        m_bits = static_cast<DWORD*>(bits);
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        m_old = dc.SelectObject(&m_bitmap);
        dc.FillSolidRect(0, 0, w, h, kWhite);
    }
    // Members are destroyed in reverse order, so m_bitmap goes before dc. Putting the old bitmap
    // back first matters because GDI will not delete a bitmap that is still selected.
    ~Canvas() { dc.SelectObject(m_old); }

    // Reads the pixel straight from memory. GDI may batch drawing calls, so without the flush the
    // memory could lag behind what was drawn.
    COLORREF At(int x, int y) const
    {
        ::GdiFlush();
        // At 32 bits per pixel a row has no padding, so the stride is exactly m_w DWORDs. A pixel
        // of 0x00FF0000 is taken apart as red 255, green 0, blue 0 and comes back as kRed. Neither
        // x nor y is range-checked.
        DWORD v = m_bits[y * m_w + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // The picture as rows of characters: '.' white, 'R' red, 'G' green, 'B' blue, 'k' black, '?' other.
    std::vector<std::string> Rows(int x0, int y0, int w, int h) const
    {
        std::vector<std::string> rows;
        for (int y = y0; y < y0 + h; ++y) {
            std::string row;
            for (int x = x0; x < x0 + w; ++x) {
                COLORREF c = At(x, y);
                row += c == kWhite ? '.' : c == kRed ? 'R' : c == kGreen ? 'G' : c == kBlue ? 'B' : c == kBlack ? 'k' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Copies the raw pixels, unused high byte included. That suits comparing two canvases of the
    // same size; a test for a colour must mask the high byte off.
    std::vector<DWORD> Snapshot() const
    {
        ::GdiFlush();
        return std::vector<DWORD>(m_bits, m_bits + m_w * m_h);
    }
    CBitmap* Bitmap() { return &m_bitmap; }

    CDC dc;

private:
    int m_w, m_h;
    CBitmap m_bitmap;
    CBitmap* m_old = nullptr;
    DWORD* m_bits = nullptr;
};

using Rows = std::vector<std::string>;

} // namespace

TEST(CDCTest, FillSolidRectKeepsBackgroundColour)
{
    Canvas c(8, 6);
    c.dc.SetBkColor(kGreen);
    c.dc.FillSolidRect(2, 1, 4, 3, kRed);
    // The fill colour must not leak into the DC's background colour, which later text output would
    // use.
    EXPECT_EQ(kGreen, c.dc.GetBkColor());
    // Right and bottom are exclusive: this covers columns 0 to 1 and rows 4 to 5.
    CRect r(0, 4, 2, 6);
    c.dc.FillSolidRect(&r, kBlue);
    EXPECT_EQ((Rows{"........", "..RRRR..", "..RRRR..", "..RRRR..", "BB......", "BB......"}), c.Rows(0, 0, 8, 6));
}

TEST(CDCTest, Draw3dRectEdgesAndCorners)
{
    Canvas c(7, 6);
    // The box spans x 1 to 5 and y 1 to 4. Red runs along the top and left but stops one pixel
    // short of the far ends; blue takes the whole right column and bottom row, including the
    // corners (5,1) and (1,4).
    c.dc.Draw3dRect(1, 1, 5, 4, kRed, kBlue);
    EXPECT_EQ((Rows{".......", ".RRRRB.", ".R...B.", ".R...B.", ".BBBBB.", "......."}), c.Rows(0, 0, 7, 6));
    c.dc.Draw3dRect(CRect(2, 2, 3, 3), kGreen, kBlack); // 1x1: the bottom-right colour wins
    EXPECT_EQ(kBlack, c.At(2, 2));
    c.dc.Draw3dRect(4, 2, 0, 5, kGreen, kGreen); // empty: nothing
    EXPECT_EQ(kWhite, c.At(4, 2));
}

TEST(CDCTest, LinesRectanglesAndPens)
{
    Canvas c(8, 5);
    CPen pen(PS_SOLID, 1, kBlue);
    CPen* old = c.dc.SelectObject(&pen);
    ASSERT_NE(nullptr, old);
    EXPECT_TRUE(old->IsKindOf(RUNTIME_CLASS(CPen)));
    c.dc.MoveTo(1, 1);
    // MoveTo returns the position it replaces, here the (1,1) set by the call before.
    CPoint prev = c.dc.MoveTo(1, 2);
    EXPECT_EQ(1, prev.x);
    EXPECT_EQ(1, prev.y);
    // Pixels x = 1 to 5 are painted, yet the current position still advances to 6.
    EXPECT_TRUE(c.dc.LineTo(6, 2)); // the end point is not drawn
    EXPECT_EQ(6, c.dc.GetCurrentPosition().x);
    // The pen is destroyed before the canvas, so it has to leave the DC here.
    c.dc.SelectObject(old);
    c.dc.SetPixel(7, 4, kRed);
    EXPECT_EQ(kRed, c.dc.GetPixel(7, 4));
    EXPECT_EQ((Rows{"........", "........", ".BBBBB..", "........", ".......R"}), c.Rows(0, 0, 8, 5));

    CBrush brush(kGreen);
    CRect box(0, 0, 3, 2);
    // The frame is one pixel thick, so a 3x2 box has no interior and comes out solid.
    c.dc.FrameRect(&box, &brush);
    c.dc.FillRect(CRect(5, 0, 7, 1), &brush);
    EXPECT_EQ((Rows{"GGG..GG.", "GGG....."}), c.Rows(0, 0, 8, 2));
}

TEST(CDCTest, BitBltStretchBltAndTransparency)
{
    Canvas src(4, 2);
    src.dc.FillSolidRect(0, 0, 2, 2, kRed);
    src.dc.FillSolidRect(2, 0, 2, 2, kBlue);
    // The source now reads "GRBB" over "RRBB"; its single green pixel shows whether a copy is
    // shifted or mirrored.
    src.dc.SetPixel(0, 0, kGreen);

    Canvas dst(10, 6);
    EXPECT_TRUE(dst.dc.BitBlt(1, 1, 4, 2, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ((Rows{"..........", ".GRBB.....", ".RRBB.....", ".........."}), dst.Rows(0, 0, 10, 4));

    // COLORONCOLOR repeats pixels without blending them, so doubling the 2x2 corner "GR" / "RR"
    // gives exact 2x2 blocks that Rows can name.
    dst.dc.SetStretchBltMode(COLORONCOLOR);
    EXPECT_TRUE(dst.dc.StretchBlt(6, 0, 4, 4, &src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ((Rows{"GGRR", "GGRR", "RRRR", "RRRR"}), dst.Rows(6, 0, 4, 4));

    // Blue is the transparent colour: only red and green arrive.
    Canvas t(4, 2);
    // Black occurs nowhere in the source, so 'k' marks the pixels that the transparent copy
    // skipped.
    t.dc.FillSolidRect(0, 0, 4, 2, kBlack);
    EXPECT_TRUE(t.dc.TransparentBlt(0, 0, 4, 2, &src.dc, 0, 0, 4, 2, kBlue));
    EXPECT_EQ((Rows{"GRkk", "RRkk"}), t.Rows(0, 0, 4, 2));

    CBrush brush(kRed);
    CBrush* oldBrush = dst.dc.SelectObject(&brush);
    EXPECT_TRUE(dst.dc.PatBlt(0, 4, 3, 2, PATCOPY));
    dst.dc.SelectObject(oldBrush);
    EXPECT_EQ((Rows{"RRR.", "RRR."}), dst.Rows(0, 4, 4, 2));
}

TEST(CDCTest, ClipRegionsAndSavedState)
{
    Canvas c(8, 4);
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRectRgn(1, 1, 5, 3));
    EXPECT_EQ(SIMPLEREGION, c.dc.SelectClipRgn(&rgn));
    CRect box;
    EXPECT_EQ(SIMPLEREGION, c.dc.GetClipBox(&box));
    EXPECT_EQ(CRect(1, 1, 5, 3), box);

    // SaveDC records the clip region along with the rest of the state, and the returned number
    // names that level for RestoreDC.
    int saved = c.dc.SaveDC();
    // Cutting column 2 out of x 1 to 4 leaves two separate pieces, hence a complex region.
    EXPECT_EQ(COMPLEXREGION, c.dc.ExcludeClipRect(2, 1, 3, 3));
    c.dc.FillSolidRect(0, 0, 8, 4, kRed);
    EXPECT_TRUE(c.dc.RestoreDC(saved));
    EXPECT_EQ((Rows{"........", ".R.RR...", ".R.RR...", "........"}), c.Rows(0, 0, 8, 4));

    // After RestoreDC the excluded column is back inside the clip.
    c.dc.FillSolidRect(0, 0, 8, 4, kBlue);
    EXPECT_EQ((Rows{"........", ".BBBB...", ".BBBB...", "........"}), c.Rows(0, 0, 8, 4));
    EXPECT_FALSE(c.dc.PtVisible(6, 1));
    EXPECT_TRUE(c.dc.PtVisible(4, 2));

    // Combining regions, then removing the clip.
    CRgn a, b;
    a.CreateRectRgn(0, 0, 4, 4);
    b.CreateRectRgn(2, 0, 8, 1);
    CRgn both;
    // CombineRgn writes into an existing region, so an empty one has to be created first.
    both.CreateRectRgn(0, 0, 0, 0);
    // XOR drops the overlap, x 2 to 3 of row 0. So (5,0), which only b covers, is inside and
    // (3,0), covered by both, is outside.
    EXPECT_EQ(COMPLEXREGION, both.CombineRgn(&a, &b, RGN_XOR));
    EXPECT_TRUE(both.PtInRegion(5, 0));
    EXPECT_FALSE(both.PtInRegion(3, 0));
    c.dc.SelectClipRgn(nullptr);
    c.dc.SelectClipRgn(&both, RGN_COPY);
    c.dc.FillSolidRect(0, 0, 8, 4, kGreen);
    // The gap in row 0 stays white, and the blue at x = 4 in rows 1 and 2 survives from the
    // earlier fill because the new clip leaves it out.
    EXPECT_EQ((Rows{"GG..GGGG", "GGGGB...", "GGGGB...", "GGGG...."}), c.Rows(0, 0, 8, 4));
    c.dc.SelectClipRgn(nullptr);
    // With no clip region set, the box is the whole 8x4 bitmap.
    EXPECT_EQ(SIMPLEREGION, c.dc.GetClipBox(&box));
    EXPECT_EQ(CRect(0, 0, 8, 4), box);
}

TEST(CDCTest, MappingModesConvertPointsRectsAndSizes)
{
    Canvas c(12, 8);
    // The extents can be set freely in this mode, whereas MM_TEXT ignores them. Device = logical *
    // 2 + origin, so (3,2) becomes (3*2+2, 2*2+1) = (8,5).
    c.dc.SetMapMode(MM_ANISOTROPIC);
    c.dc.SetWindowExt(1, 1);
    c.dc.SetViewportExt(2, 2);
    c.dc.SetViewportOrg(2, 1);
    EXPECT_EQ(CSize(2, 2), c.dc.GetViewportExt());
    EXPECT_EQ(CPoint(2, 1), c.dc.GetViewportOrg());
    CPoint p(3, 2);
    c.dc.LPtoDP(&p);
    EXPECT_EQ(CPoint(8, 5), p);
    c.dc.DPtoLP(&p);
    EXPECT_EQ(CPoint(3, 2), p);
    CRect r(0, 0, 2, 1);
    c.dc.LPtoDP(&r);
    EXPECT_EQ(CRect(2, 1, 6, 3), r);
    CSize s(3, 4); // distances ignore the origin
    c.dc.LPtoDP(&s);
    EXPECT_EQ(CSize(6, 8), s);
    c.dc.DPtoLP(&s);
    EXPECT_EQ(CSize(3, 4), s);

    c.dc.FillSolidRect(0, 0, 2, 1, kRed);
    c.dc.SetMapMode(MM_TEXT);
    // Going back to MM_TEXT resets the scale but not the viewport origin, which needs its own
    // call.
    c.dc.SetViewportOrg(0, 0);
    // Rows reads bitmap memory, so its coordinates are device pixels in whatever mapping mode. The
    // logical 2x1 fill appears as 4x2 pixels at (2,1).
    EXPECT_EQ((Rows{"........", "..RRRR..", "..RRRR..", "........"}), c.Rows(0, 0, 8, 4));
}

TEST(CDCTest, DragRectMovesWithoutTrace)
{
    CRect first(2, 2, 12, 10), second(5, 4, 15, 12);
    CSize size(2, 2);

    Canvas fresh(20, 16);
    // A null last rectangle means there is no earlier frame to erase. This image is the reference
    // for the moves below.
    fresh.dc.DrawDragRect(&second, size, nullptr, size);
    std::vector<DWORD> expected = fresh.Snapshot();
    // The frame is 2 pixels thick, so its inside runs from x 7 to 12 and y 6 to 9; (5,4) is its
    // corner and (9,8) lies inside.
    EXPECT_NE(kWhite, fresh.At(5, 4)) << "the frame is drawn";
    EXPECT_EQ(kWhite, fresh.At(9, 8)) << "the inside is left alone";

    Canvas moved(20, 16);
    moved.dc.DrawDragRect(&first, size, nullptr, size);
    // One call both erases the first frame and draws the second. The two overlap, so a pixel
    // inverted once too often would show up in the comparison.
    moved.dc.DrawDragRect(&second, size, &first, size);
    EXPECT_EQ(expected, moved.Snapshot()) << "moving leaves only the new frame";
    moved.dc.DrawDragRect(&second, size, &second, size);
    EXPECT_EQ(expected, moved.Snapshot()) << "same place: no change";
    moved.dc.DrawDragRect(&second, size, nullptr, size);
    for (DWORD px : moved.Snapshot())
        ASSERT_EQ(0xFFFFFFu, px & 0xFFFFFF) << "inverting twice erases";
}

TEST(CDCTest, TextFontsAndState)
{
    Canvas c(64, 32);
    LOGFONTA lf = {};
    // The height goes in as tenths of a point and comes out as a negative character height in
    // pixels: at 96 dpi, -MulDiv(96, 12, 72) = -16.
    lf.lfHeight = 120; // 12 points
    lstrcpyA(lf.lfFaceName, "Tahoma");
    CFont font;
    ASSERT_TRUE(font.CreatePointFontIndirect(&lf, &c.dc));
    LOGFONTA got = {};
    ASSERT_TRUE(font.GetLogFont(&got));
    EXPECT_EQ(-MulDiv(c.dc.GetDeviceCaps(LOGPIXELSY), 12, 72), got.lfHeight);

    CFont* oldFont = c.dc.SelectObject(&font);
    ASSERT_NE(nullptr, oldFont);
    EXPECT_EQ(oldFont, CFont::FromHandle(static_cast<HFONT>(oldFont->m_hObject))) << "one temporary per handle";
    EXPECT_EQ(&font, c.dc.GetCurrentFont()) << "a permanent wrapper is found by its handle";
    TEXTMETRICA tm;
    ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
    EXPECT_GT(tm.tmHeight, 10);
    CSize wide = c.dc.GetTextExtent(CString("WWWW"));
    CSize narrow = c.dc.GetTextExtent("iiii", 4);
    EXPECT_GT(wide.cx, narrow.cx);
    EXPECT_EQ(wide.cy, tm.tmHeight);

    CRect calc(0, 0, 64, 0);
    // DT_CALCRECT measures without drawing: it adjusts the rectangle to the text and returns the
    // height.
    int h = c.dc.DrawText(CString("Hi"), &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(tm.tmHeight, h);
    EXPECT_EQ(c.dc.GetTextExtent("Hi", 2).cx, calc.Width());
    c.dc.SetTextColor(kRed);
    c.dc.SetBkMode(TRANSPARENT);
    CRect out(0, 0, 64, 32);
    c.dc.DrawText("H", -1, &out, DT_SINGLELINE | DT_LEFT | DT_TOP);
    int red = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            red += c.At(x, y) == kRed;
    // Smoothed edge pixels are blends and not pure red, so the test asks for a minimum and not an
    // exact count.
    EXPECT_GT(red, 10) << "the glyph is drawn in the text colour";
    c.dc.SelectObject(oldFont);

    // DrawState puts a bitmap at the point.
    Canvas src(2, 2);
    src.dc.FillSolidRect(0, 0, 2, 2, kBlue);
    CBitmap* srcBmp = src.dc.GetCurrentBitmap();
    ASSERT_EQ(src.Bitmap(), srcBmp);
    Canvas target(6, 4);
    CBitmap bmp;
    // Compatibility is taken from target.dc, which has a 32-bit bitmap selected. A fresh memory DC
    // holds a monochrome one and would give a bitmap without colour.
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&target.dc, 2, 2));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&target.dc));
    CBitmap* memOld = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, 2, 2, kGreen);
    // A bitmap can be selected into one DC at a time, so it must leave mem before DrawState uses
    // it.
    mem.SelectObject(memOld);
    EXPECT_TRUE(target.dc.DrawState(CPoint(3, 1), CSize(2, 2), &bmp, DSS_NORMAL));
    EXPECT_EQ((Rows{"......", "...GG.", "...GG.", "......"}), target.Rows(0, 0, 6, 4));
}

TEST(CDCTest, FromHandleMapsPermanentAndTemporaryWrappers)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(&dc, CDC::FromHandle(dc.m_hDC));

    HDC raw = ::CreateCompatibleDC(nullptr);
    CDC* temp = CDC::FromHandle(raw);
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(raw, temp->m_hDC);
    EXPECT_EQ(temp, CDC::FromHandle(raw));
    CDC::DeleteTempMap(); // frees the wrapper, not the DC
    EXPECT_NE(0, ::GetDeviceCaps(raw, BITSPIXEL));

    CDC owner;
    // Attach makes owner the permanent wrapper for raw, so the lookup returns it until Detach.
    // Detaching also leaves raw for the test to delete.
    ASSERT_TRUE(owner.Attach(raw));
    EXPECT_EQ(&owner, CDC::FromHandle(raw));
    EXPECT_EQ(raw, owner.Detach());
    EXPECT_NE(&owner, CDC::FromHandle(raw));
    CDC::DeleteTempMap();
    ::DeleteDC(raw);

    CBrush brush;
    ASSERT_TRUE(brush.CreateSolidBrush(kRed));
    HBRUSH hb = brush;
    EXPECT_EQ(&brush, CBrush::FromHandle(hb));
    // The lookup through the base class still picks the wrapper type from the kind of handle, so a
    // pen handle yields a CPen.
    CGdiObject* stock = CGdiObject::FromHandle(::GetStockObject(BLACK_PEN));
    EXPECT_TRUE(stock->IsKindOf(RUNTIME_CLASS(CPen)));
    EXPECT_TRUE(brush.DeleteObject());
    EXPECT_EQ(nullptr, brush.m_hObject);
    CGdiObject::DeleteTempMap();
    // Dropping the temporary wrapper must leave the stock pen itself alive.
    EXPECT_EQ(OBJ_PEN, static_cast<int>(::GetObjectType(::GetStockObject(BLACK_PEN))));
}
