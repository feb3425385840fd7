/*
 * Keeps an image list whose slots can be freed and refilled without renumbering the others. Pixel
 * blocks are rendered into two scratch bitmaps of one cell, and these are what the list receives;
 * the colour scratch is also where an image is read back for blending and hit tests. Beside the
 * list, one map records which indexes have partial alpha and one array holds the freed ranges.
 * CreateEx must succeed before pixel blocks can be added, and the scratch contents last only until
 * the next add, replace, draw or hit test that uses them.
 */
#include "views/picture/VImageList.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "views/picture/CellScale.h"

namespace {

HBITMAP MakeScratch(int cx, int cy, int bits, unsigned char** out)
{
    BITMAPINFO bi;
    std::memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = cx;
    // With the top row first, row y starts at y times the stride in the returned memory.
    bi.bmiHeader.biHeight = -cy;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<WORD>(bits);
    bi.bmiHeader.biCompression = BI_RGB;
    void* bitsOut = nullptr;
    // The pixel memory belongs to the bitmap, so the pointer in *out dies when the bitmap is
    // deleted.
    HBITMAP b = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bitsOut, nullptr, 0);
    *out = b ? static_cast<unsigned char*>(bitsOut) : nullptr;
    return b;
}

int Stride(int cx, int bits) { return ((cx * bits + 31) / 32) * 4; }

}  // namespace

// Zero cell sizes make HitTest answer 0 for every point until CreateEx has set them.
CVImageList::CVImageList() : m_cx(0), m_cy(0), m_colourBits(nullptr), m_maskBits(nullptr) {}

CVImageList::~CVImageList()
{
    m_alpha.RemoveAll();
    m_free.RemoveAll();
    m_colourScratch.DeleteObject();
    m_maskScratch.DeleteObject();
}

int CVImageList::CreateEx(int cx, int cy, int initial, int grow)
{
    if (cx < 1 || cy < 1) return 0;
    if (!Create(cx, cy, ILC_COLOR32 | ILC_MASK, initial, grow)) return 0;
    HBITMAP colour = MakeScratch(cx, cy, 32, &m_colourBits);
    HBITMAP mask = colour ? MakeScratch(cx, cy, 24, &m_maskBits) : nullptr;
    if (!colour || !mask) {
        if (colour) ::DeleteObject(colour);
        // Null pointers make the pixel-block methods refuse to work after this failure.
        m_colourBits = m_maskBits = nullptr;
        return 0;
    }
    m_colourScratch.DeleteObject();
    m_maskScratch.DeleteObject();
    m_colourScratch.Attach(colour);
    m_maskScratch.Attach(mask);
    m_cx = cx;
    m_cy = cy;
    return 1;
}

int CVImageList::DeleteImageListEx()
{
    m_colourScratch.DeleteObject();
    m_maskScratch.DeleteObject();
    // The pixel memory went with the scratch bitmaps, so these must not outlive them.
    m_colourBits = m_maskBits = nullptr;
    m_alpha.RemoveAll();
    m_free.RemoveAll();
    return DeleteImageList();
}

void CVImageList::RemoveAllEx()
{
    // Remove(-1) empties the list but keeps it and the scratch cells, ready for new images.
    if (GetSafeHandle()) Remove(-1);
    m_alpha.RemoveAll();
    m_free.RemoveAll();
}

// Fills both scratch cells and returns the flag that callers store in m_alpha. GDI is flushed
// first, because batched drawing could still touch the bitmap memory that is written directly
// here.
int CVImageList::PrepareToAdd(PixBits* pixels)
{
    ::GdiFlush();
    return picture::FillCell(pixels ? pixels->pixels : nullptr, pixels ? pixels->width : 0,
                             pixels ? pixels->height : 0, m_cx, m_cy, m_colourBits, Stride(m_cx, 32), m_maskBits,
                             Stride(m_cx, 24));
}

// Takes the lowest free slot out of the records, or gives -1. From the range (2, 4) it returns 2
// and leaves (3, 4); a range of one slot, such as (2, 2), is removed as a pair.
int CVImageList::GetFreeIndex()
{
    if (m_free.GetSize() < 2) return -1;
    int index = m_free[0];
    if (m_free[0] == m_free[1])
        m_free.RemoveAt(0, 2);
    else
        m_free[0] = index + 1;
    return index;
}

// Records a slot as free while keeping the ranges sorted and merged. With (1, 2) and (5, 6),
// freeing 4 gives (1, 2) and (4, 6); freeing 3 then touches both sides and leaves (1, 6).
int CVImageList::FreeIndex(int index)
{
    INT_PTR pairs = m_free.GetSize() / 2;
    INT_PTR next = 0;  // the first range after index
    while (next < pairs && m_free[next * 2 + 1] < index) ++next;
    if (next < pairs && m_free[next * 2] <= index) return 0;  // already free
    bool joinsNext = next < pairs && m_free[next * 2] == index + 1;
    bool joinsPrev = next > 0 && m_free[(next - 1) * 2 + 1] == index - 1;
    if (joinsNext) {
        m_free[next * 2] = index;
        if (joinsPrev) {
            m_free[(next - 1) * 2 + 1] = m_free[next * 2 + 1];
            m_free.RemoveAt(next * 2, 2);
        }
    } else if (joinsPrev) {
        m_free[(next - 1) * 2 + 1] = index;
    } else {
        // Inserting the index twice makes it both first and last of a new range.
        m_free.InsertAt(next * 2, index, 2);
    }
    return 1;
}

void CVImageList::GetFreeRange(int i, int& first, int& last) const
{
    first = last = -1;
    if (i < 0 || i >= GetFreeRangeCount()) return;
    first = m_free[i * 2];
    last = m_free[i * 2 + 1];
}

int CVImageList::HasPartialAlpha(int index) const
{
    int flag = 0;
    // An index without a record counts as having no partial alpha.
    return m_alpha.Lookup(index, flag) ? flag : 0;
}

int CVImageList::AddEx(PixBits* pixels)
{
    if (!GetSafeHandle() || !m_colourBits) return -1;
    int index = GetFreeIndex();
    // A freed slot still holds its old image, so reuse is a replacement and the image count stays
    // the same.
    if (index >= 0 && index < GetImageCount()) return ReplaceEx(index, pixels);
    // Reached when no usable free slot exists. Ranges beyond the current count are stale and would
    // mislead later adds, so they are dropped.
    m_free.RemoveAll();
    int flag = PrepareToAdd(pixels);
    int added = Add(&m_colourScratch, &m_maskScratch);
    if (added < 0) return -1;
    m_alpha.SetAt(added, flag);
    return added;
}

int CVImageList::AddEx(CBitmap* colour, CBitmap* mask)
{
    if (!GetSafeHandle()) return -1;
    int index = GetFreeIndex();
    if (index >= 0 && index < GetImageCount()) return ReplaceEx(index, colour, mask);
    m_free.RemoveAll();
    int added = Add(colour, mask);
    if (added < 0) return -1;
    // Images given as a bitmap pair are recorded without partial alpha, so DrawEx leaves them to
    // ImageList_Draw.
    m_alpha.SetAt(added, 0);
    return added;
}

int CVImageList::ReplaceEx(int index, PixBits* pixels)
{
    if (!GetSafeHandle() || !m_colourBits || index < 0 || index >= GetImageCount()) return -1;
    int flag = PrepareToAdd(pixels);
    if (!Replace(index, &m_colourScratch, &m_maskScratch)) return -1;
    m_alpha.SetAt(index, flag);
    return index;
}

int CVImageList::ReplaceEx(int index, CBitmap* colour, CBitmap* mask)
{
    if (!GetSafeHandle() || index < 0 || index >= GetImageCount()) return -1;
    if (!Replace(index, colour, mask)) return -1;
    m_alpha.SetAt(index, 0);
    return index;
}

int CVImageList::RemoveEx(int index)
{
    int count = GetSafeHandle() ? GetImageCount() : 0;
    // An index past the list would record a free slot that does not exist.
    if (index < 0 || index >= count) return 0;
    // Removing an inner image from the list would shift the indexes after it, so its slot is
    // merely marked free.
    if (index != count - 1) {
        m_alpha.RemoveKey(index);
        FreeIndex(index);
        return 1;
    }
    int newSize = index;
    INT_PTR n = m_free.GetSize();
    // A free range that ends just below the last image goes with it: of 6 images with (3, 4) free,
    // removing 5 leaves 3.
    if (n >= 2 && m_free[n - 1] == index - 1) {
        newSize = m_free[n - 2];
        m_free.RemoveAt(n - 2, 2);
    }
    for (int i = count - 1; i >= newSize; --i) m_alpha.RemoveKey(i);
    SetImageCount(static_cast<UINT>(newSize));
    return 1;
}

int CVImageList::DrawToScratch(CDC* dc, int index)
{
    if (!dc || !m_colourBits) return 0;
    // The image's own pixels, alpha included, read into the scratch. (Wine's
    // image list blends an image that has alpha while drawing it, which would
    // premultiply the premultiplied colours a second time, and keeps its
    // bitmap selected in its own context, so the rows are read, not drawn.)
    IMAGEINFO info;
    std::memset(&info, 0, sizeof info);
    if (!::ImageList_GetImageInfo(GetSafeHandle(), index, &info) || !info.hbmImage) return 0;
    BITMAP bm;
    std::memset(&bm, 0, sizeof bm);
    // The cell's right edge must lie inside the bitmap, or the copy below would read past each
    // row.
    if (!::GetObjectA(info.hbmImage, sizeof bm, &bm) || bm.bmWidth < info.rcImage.right) return 0;
    BITMAPINFO bi;
    std::memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -std::abs(bm.bmHeight);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // GetDIBits delivers whole scan lines, so the buffer is as wide as the list's bitmap; the
    // cell's columns are cut out afterwards.
    std::vector<unsigned char> rows(static_cast<size_t>(bm.bmWidth) * 4 * m_cy);
    ::GdiFlush();
    std::memset(m_colourBits, 0, static_cast<size_t>(Stride(m_cx, 32)) * m_cy);
    // Top-down: scan line k is row k from the top.
    int got = ::GetDIBits(dc->GetSafeHdc(), info.hbmImage, static_cast<UINT>(std::abs(bm.bmHeight) - info.rcImage.top - m_cy),
                          static_cast<UINT>(m_cy), rows.data(), &bi, DIB_RGB_COLORS);
    if (got <= 0) return 0;
    for (int y = 0; y < m_cy; ++y)
        std::memcpy(m_colourBits + static_cast<size_t>(y) * Stride(m_cx, 32),
                    rows.data() + (static_cast<size_t>(y) * bm.bmWidth + info.rcImage.left) * 4,
                    static_cast<size_t>(m_cx) * 4);
    return 1;
}

void CVImageList::DrawEx(CDC* dc, int index, POINT at, unsigned style)
{
    if (!dc || !GetSafeHandle()) return;
    // The three conditions run in this order so that the scratch is overwritten only when blending
    // is wanted. If reading or the memory context fails, the plain draw below still shows the
    // image.
    if (!(style & ILD_MASK) && HasPartialAlpha(index) && DrawToScratch(dc, index)) {
        HDC mem = ::CreateCompatibleDC(dc->GetSafeHdc());
        if (mem) {
            HGDIOBJ old = ::SelectObject(mem, m_colourScratch.GetSafeHandle());
            // Constant alpha 255 leaves the transparency entirely to the pixels.
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            ::AlphaBlend(dc->GetSafeHdc(), at.x, at.y, m_cx, m_cy, mem, 0, 0, m_cx, m_cy, blend);
            ::SelectObject(mem, old);
            ::DeleteDC(mem);
            return;
        }
    }
    ::ImageList_Draw(GetSafeHandle(), index, dc->GetSafeHdc(), at.x, at.y, style);
}

int CVImageList::HitTest(CDC* dc, int index, POINT at)
{
    if (at.x < 0 || at.y < 0 || at.x >= m_cx || at.y >= m_cy) return 0;
    if (!GetSafeHandle() || index < 0 || index >= GetImageCount()) return 0;
    if (!DrawToScratch(dc, index)) return 0;
    // The fourth byte of a pixel is its alpha: point (3, 2) in a 16-pixel cell is byte 2 * 64 + 12
    // + 3 = 143.
    return m_colourBits[static_cast<size_t>(at.y) * Stride(m_cx, 32) + at.x * 4 + 3] != 0;
}
