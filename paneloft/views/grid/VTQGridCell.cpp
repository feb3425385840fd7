/*
 * Implements a grid cell that carries a bitmap, a link, an object id and decoded pixels beside the
 * kit's text and icon, and that draws and measures itself with them. The cell owns the bitmap, the
 * link and the pixel holder and frees them when they are replaced or when it dies. A serial number
 * identifies the cell wherever it stands in the grid, and Renew changes it so that old references
 * stop matching. BitmapOrigin serves both drawing and GetPartRect, so the reported place agrees
 * with the painted one.
 */
#include "views/grid/VTQGridCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "mirelith/pixels.h"

namespace {

// Counting starts at 1 because serial 0 stands for no cell in CVTQGridCtrl::FindCell.
unsigned long g_nextSerial = 1;

}  // namespace

GridImagePix::~GridImagePix() { std::free(pixels); }

int GridImagePix::Read(FILE* file, const char* name, int hint1, int hint2, int wantWidth, int wantHeight)
{
    // The old picture goes first, so after a failed read the holder is empty with size 0 x 0.
    std::free(pixels);
    pixels = nullptr;
    width = height = 0;
    ColRGBA* read = nullptr;
    int w = 0, h = 0;
    if (!file || !readPixels(file, nullptr, &read, &w, &h, name, hint1, hint2) || !read) return 0;
    // Each zero is filled in separately, without keeping proportions: a 100 x 50 picture wanted at
    // 200 x 0 becomes 200 x 50.
    if (!wantWidth) wantWidth = w;
    if (!wantHeight) wantHeight = h;
    if (wantWidth != w || wantHeight != h) {
        ColRGBA* scaled = scalePixels(read, w, h, wantWidth, wantHeight, nullptr);
        std::free(read);
        if (!scaled) return 0;
        read = scaled;
        w = wantWidth;
        h = wantHeight;
    }
    pixels = read;
    width = w;
    height = h;
    return 1;
}

IMPLEMENT_DYNCREATE(CVTQGridCell, CGridCell)

CVTQGridCell::CVTQGridCell()
    : m_bitmap(nullptr), m_bitmapWidth(0), m_bitmapHeight(0), m_link(nullptr), m_pixels(nullptr),
      m_serial(g_nextSerial++)
{
    m_cid.Clear();
}

CVTQGridCell::~CVTQGridCell()
{
    if (m_bitmap) DeleteObject(m_bitmap);
    delete m_link;
    delete m_pixels;
}

void CVTQGridCell::Reset()
{
    CGridCell::Reset();
    SetImage(static_cast<HBITMAP>(nullptr));
    m_cid.Clear();
    SetLink(nullptr);
    SetImagePixels(nullptr);
}

// A link already attached keeps the old serial, so CVTQGridCtrl::Clear drops the link before it
// calls this.
void CVTQGridCell::Renew() { m_serial = g_nextSerial++; }

void CVTQGridCell::SetImage(HBITMAP bitmap)
{
    // The cell owns the handle; setting the same one again must not delete it.
    if (m_bitmap && m_bitmap != bitmap) DeleteObject(m_bitmap);
    m_bitmap = bitmap;
    BITMAP bm;
    if (bitmap && GetObjectA(bitmap, sizeof(bm), &bm)) {
        m_bitmapWidth = bm.bmWidth;
        m_bitmapHeight = bm.bmHeight;
    }
}

void CVTQGridCell::SetLink(const GridMessageLink* link)
{
    delete m_link;
    m_link = link ? new GridMessageLink(*link) : nullptr;
    // The copy gets this cell's serial whatever the source held, so that VisitLink can find its
    // way back to this cell.
    if (m_link) m_link->cell = m_serial;
}

void CVTQGridCell::SetImagePixels(const GridImagePix* pixels)
{
    delete m_pixels;
    // The argument only decides whether there is a holder; its contents are not carried over, and
    // Read fills the new one.
    m_pixels = pixels ? new GridImagePix : nullptr;
}

CPoint CVTQGridCell::BitmapOrigin(const CRect& rect) const
{
    // p counts halves of the free width: a 40 wide bitmap in a 100 wide cell starts at 0, 30 or 60
    // for left, centre and right.
    int p = (m_format & 3) == DT_CENTER ? 1 : (m_format & 3) == DT_RIGHT ? 2 : 0;
    return CPoint(rect.left + ((rect.right - m_bitmapWidth - rect.left) * p) / 2,
                  rect.top + (rect.bottom - m_bitmapHeight - rect.top) / 2);
}

BOOL CVTQGridCell::DrawCell(CDC* dc, int row, int col, CRect rect, BOOL erase)
{
    if (!m_grid || !dc || rect.Width() <= 0 || rect.Height() <= 0) return FALSE;
    CGridCell* def = GetDefaultCell();
    if (!def) return FALSE;
    COLORREF fg = m_fg == CLR_DEFAULT ? def->GetTextClr() : m_fg;
    COLORREF bk = m_bk;
    if (bk == CLR_DEFAULT)
        bk = def->GetBackClr();
    else
        erase = TRUE;
    if (erase || (m_grid->IsHighlightEnabled() && (m_state & GVIS_SELECTED))) {
        // The kit fills; the bitmap goes over the fill, unclipped, before the
        // icon and text.
        if (bk == CLR_DEFAULT) bk = GetSysColor(COLOR_WINDOW);
        dc->FillSolidRect(rect, bk);
        if (m_bitmap) {
            HDC mem = CreateCompatibleDC(dc->GetSafeHdc());
            HGDIOBJ old = SelectObject(mem, m_bitmap);
            CPoint at = BitmapOrigin(rect);
            BitBlt(dc->GetSafeHdc(), at.x, at.y, m_bitmapWidth, m_bitmapHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        // The background now holds the fill and the bitmap, so the kit is told not to erase it.
        erase = FALSE;
    }
    return DrawCellContents(dc, row, col, rect, erase, fg, bk);
}

CRect CVTQGridCell::GetPartRect(int row, int col, CRect rect, int part)
{
    const CRect none(0, 0, 0, 0);
    if (part == GVPART_CELL || part == GVPART_TEXT || !m_grid) return rect;
    if (part == GVPART_BITMAP) {
        if (!m_bitmap) return none;
        CPoint at = BitmapOrigin(rect);
        CRect r(at.x, at.y, at.x + m_bitmapWidth, at.y + m_bitmapHeight), out;
        return out.IntersectRect(&r, &rect) ? out : none;
    }
    if (part == GVPART_ICON) {
        CImageList* list = m_grid->GetImageList();
        IMAGEINFO info;
        if (!list || m_image < 0 || !ImageList_GetImageInfo(list->GetSafeHandle(), m_image, &info)) return none;
        CRect reduced = rect;
        if (m_grid->IsHighlightEnabled() && (m_state & (GVIS_FOCUSED | GVIS_DROPHILITED))) reduced.DeflateRect(1, 1);
        if (m_grid->IsCellFixed(row, col) && m_grid->GetGridLines() != GVL_NONE) reduced.DeflateRect(1, 1);
        int m = GetMargin();
        reduced.left += m;
        reduced.right -= m;
        int w = info.rcImage.right - info.rcImage.left;
        int h = info.rcImage.bottom - info.rcImage.top;
        // The fit test gives back both margins: with margin 3 and no other inset, a 22 wide cell
        // leaves 16, yet an icon up to 22 wide passes and is clipped below.
        if (w + reduced.left > reduced.right + 2 * m || h + reduced.top > reduced.bottom + 2 * m) return none;
        int x = reduced.left;
        int y = std::max<LONG>(reduced.top, reduced.top + (reduced.bottom - h - reduced.top - 1) / 2);
        CRect icon(x, y, x + w, y + h), out;
        return out.IntersectRect(&icon, &reduced) ? out : none;
    }
    return none;
}

CSize CVTQGridCell::MeasureCell(CDC* dc, UINT format)
{
    if (!m_bitmap) return CGridCell::MeasureCell(dc, format);
    int lines = m_grid ? m_grid->GetGridLines() : 0;
    CSize size(m_bitmapWidth + ((lines & GVL_VERT) ? 1 : 0), m_bitmapHeight + ((lines & GVL_HORZ) ? 1 : 0));
    if (!m_text.IsEmpty()) {
        CSize text = GetTextExtent(m_text, dc, 0);
        // Text is drawn over the bitmap, not beside it, so the larger extent counts and not the
        // sum.
        size.cx = std::max(size.cx, text.cx);
        size.cy = std::max(size.cy, text.cy);
    }
    return size;
}
