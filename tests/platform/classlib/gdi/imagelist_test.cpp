// CImageList: adding images, drawing them into a memory bitmap, drag images.
#include <gtest/gtest.h>

#include "classlib.h"

namespace {

// A 32-bit memory bitmap filled with one colour, selected into its own DC.
struct Surface {
    Surface(int w, int h, COLORREF fill)
    {
        HDC screen = ::GetDC(nullptr);
        EXPECT_TRUE(bitmap.CreateBitmap(w, h, 1, 32, nullptr));
        ::ReleaseDC(nullptr, screen);
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    ~Surface() { Release(); }
    // Takes the bitmap out of the DC so that an image list can read it. Clearing old makes a
    // second call, such as the destructor's, do nothing.
    void Release()
    {
        if (old) {
            dc.SelectObject(old);
            old = nullptr;
        }
    }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

} // namespace

TEST(CImageListTest, AddDrawWithMaskColour)
{
    CImageList list;
    ASSERT_TRUE(list.Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 2));
    EXPECT_EQ(0, list.GetImageCount());
    int cx = 0, cy = 0;
    ASSERT_TRUE(list.GetIconSize(cx, cy));
    EXPECT_EQ(4, cx);
    EXPECT_EQ(4, cy);

    // Two images in one strip: red with a magenta (transparent) centre, and blue.
    {
        Surface strip(8, 4, RGB(255, 0, 0));
        strip.dc.FillSolidRect(1, 1, 2, 2, RGB(255, 0, 255));
        strip.dc.FillSolidRect(4, 0, 4, 4, RGB(0, 0, 255));
        strip.Release();
        // The strip is 8 wide and the images are 4 wide, so one call adds two. It returns the
        // index of the first, 0.
        EXPECT_EQ(0, list.Add(&strip.bitmap, RGB(255, 0, 255)));
    }
    EXPECT_EQ(2, list.GetImageCount());
    IMAGEINFO info;
    ASSERT_TRUE(list.GetImageInfo(1, &info));
    EXPECT_EQ(4, info.rcImage.right - info.rcImage.left);

    Surface target(12, 4, RGB(0, 255, 0));
    EXPECT_TRUE(list.Draw(&target.dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
    // This image covers x 6 to 9, so x = 4 and x = 10 keep the green fill.
    EXPECT_TRUE(list.Draw(&target.dc, 1, CPoint(6, 0), ILD_NORMAL));
    EXPECT_EQ(RGB(255, 0, 0), target.dc.GetPixel(0, 0));
    EXPECT_EQ(RGB(0, 255, 0), target.dc.GetPixel(1, 1)) << "the mask colour shows the background";
    EXPECT_EQ(RGB(255, 0, 0), target.dc.GetPixel(3, 3));
    EXPECT_EQ(RGB(0, 255, 0), target.dc.GetPixel(4, 0)) << "only one image is drawn";
    EXPECT_EQ(RGB(0, 0, 255), target.dc.GetPixel(6, 0));
    EXPECT_EQ(RGB(0, 0, 255), target.dc.GetPixel(9, 3));
    EXPECT_EQ(RGB(0, 255, 0), target.dc.GetPixel(10, 0));

    // Icons go in and come out; removal renumbers.
    HICON icon = list.ExtractIcon(1);
    ASSERT_NE(nullptr, icon);
    // The list takes its own copy of the icon, so the caller still has to destroy the handle.
    EXPECT_EQ(2, list.Add(icon));
    ::DestroyIcon(icon);
    EXPECT_EQ(3, list.GetImageCount());
    // Later images move down: blue goes from 1 to 0 and the copy made from the icon from 2 to 1.
    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(2, list.GetImageCount());
    // Pixel (1,1) was green until now, so reading blue there proves that index 1 is the icon's
    // image.
    EXPECT_TRUE(list.Draw(&target.dc, 1, CPoint(0, 0), ILD_NORMAL));
    EXPECT_EQ(RGB(0, 0, 255), target.dc.GetPixel(1, 1));

    CImageList copy;
    ASSERT_TRUE(copy.Create(&list));
    EXPECT_EQ(2, copy.GetImageCount());
    // An index of -1 removes every image.
    EXPECT_TRUE(list.Remove(-1));
    EXPECT_EQ(0, list.GetImageCount());
    EXPECT_EQ(2, copy.GetImageCount()) << "a copy is independent";
    EXPECT_FALSE(list.Draw(&target.dc, 0, CPoint(0, 0), ILD_NORMAL));

    HIMAGELIST h = copy.m_hImageList;
    EXPECT_EQ(&copy, CImageList::FromHandle(h));
    // Detach hands the handle to the test, which therefore destroys it by hand at the end.
    EXPECT_EQ(h, copy.Detach());
    CImageList* temp = CImageList::FromHandle(h);
    EXPECT_NE(&copy, temp);
    EXPECT_EQ(2, temp->GetImageCount());
    CImageList::DeleteTempMap(); // frees the wrapper only
    EXPECT_EQ(2, ImageList_GetImageCount(h));
    ImageList_Destroy(h);
}

TEST(CImageListTest, DragImageLifecycle)
{
    CImageList list;
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR24, 1, 1));
    Surface img(8, 8, RGB(10, 20, 30));
    img.Release();
    // The list was created without ILC_MASK, so there is no mask bitmap to pass.
    ASSERT_EQ(0, list.Add(&img.bitmap, static_cast<CBitmap*>(nullptr)));

    // The point is the hot spot inside the image, which GetDragImage reports separately from the
    // drag position.
    ASSERT_TRUE(list.BeginDrag(0, CPoint(2, 3)));
    POINT pt = {}, hot = {};
    CImageList* drag = CImageList::GetDragImage(&pt, &hot);
    ASSERT_NE(nullptr, drag);
    EXPECT_NE(nullptr, drag->m_hImageList);
    EXPECT_EQ(2, hot.x);
    EXPECT_EQ(3, hot.y);
    // With a null window the coordinates are relative to the screen.
    EXPECT_TRUE(CImageList::DragEnter(nullptr, CPoint(50, 60)));
    EXPECT_TRUE(CImageList::DragMove(CPoint(70, 80)));
    // Fetched again because pt and hot are copies that do not follow the drag.
    CImageList::GetDragImage(&pt, &hot);
    EXPECT_EQ(70, pt.x);
    EXPECT_EQ(80, pt.y);
    EXPECT_TRUE(CImageList::DragShowNolock(FALSE));
    // Shows the image again after the hide above, so that the drag leaves and ends in its normal
    // state.
    EXPECT_TRUE(CImageList::DragShowNolock(TRUE));
    EXPECT_TRUE(CImageList::DragLeave(nullptr));
    CImageList::EndDrag();
    // Frees the temporary wrapper that GetDragImage returned; drag must not be used after this.
    CImageList::DeleteTempMap();
    EXPECT_EQ(1, list.GetImageCount()) << "the source list is untouched";
}
