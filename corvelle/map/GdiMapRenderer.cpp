/*
 * Paints map frames into an off-screen surface with GDI, then stretches that surface onto the
 * host's window. ResetSurface has to run before the frame calls, which draw nothing without a
 * surface DC. Requests for images climb to the topmost renderer, which turns a registry entry into
 * image-list indices or a premultiplied bitmap on first use and remembers them by entry pointer.
 * When an image cannot be added, that renderer drops all its images and tries again, so an index
 * holds at most until the next ReleaseAll.
 */
#include "map/GdiMapRenderer.h"

#include "map/MapRenderManager.h"
#include "views/picture/Pixels.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// A class-library DC over a handle for the duration of a call.
class BorrowedDC : public CDC {
public:
    explicit BorrowedDC(HDC dc) { Attach(dc); }
    // CDC's destructor deletes a handle it still holds, and this one belongs to the caller.
    ~BorrowedDC() override { Detach(); }
};

}  // namespace

// Only a renderer without a parent builds the main list and the composite bitmaps; in the others
// they stay null, and image code reaches them through Top(). The handle of dc is kept for
// GetCompositeIndex, so that DC has to stay valid while composites are built.
GdiMapRenderer::GdiMapRenderer(IMapRenderHost* host, GdiMapRenderer* parent, int iconWidth, int iconHeight,
                               CDC* dc, int multiSize)
    : m_host(host), m_parent(parent), m_iconWidth(iconWidth), m_iconHeight(iconHeight),
      m_dc(dc ? dc->GetSafeHdc() : nullptr), m_surfaceDC(nullptr), m_savedState(0), m_surface(nullptr),
      m_oldSurface(nullptr), m_fastDC(nullptr), m_compColour(nullptr), m_compMask(nullptr), m_mainList(nullptr),
      m_multiSize(multiSize), m_textColor(0xFFFFFF), m_backColor(0), m_current(-1)
{
    if (parent) return;
    m_mainList = new CVImageList;
    m_mainList->CreateEx(iconWidth, iconHeight, 0, 100);
    HDC screen = m_dc ? m_dc : ::GetDC(nullptr);
    m_compColour = ::CreateCompatibleBitmap(screen, iconWidth, iconHeight);
    // A new memory DC holds a one-bit bitmap, so a bitmap made compatible with it has one bit per
    // pixel too, as an image-list mask needs.
    HDC mem = ::CreateCompatibleDC(nullptr);
    m_compMask = ::CreateCompatibleBitmap(mem, iconWidth, iconHeight);  // monochrome
    ::DeleteDC(mem);
    if (!m_dc) ::ReleaseDC(nullptr, screen);
}

// DeleteObject fails for an object still selected into a DC, so the DCs are emptied and deleted
// before the surface bitmap and the fonts. ReleaseAll stops early in a renderer with a parent,
// hence the separate DropFastImages.
GdiMapRenderer::~GdiMapRenderer()
{
    ReleaseAll();
    DropFastImages();
    if (m_fastDC) ::DeleteDC(m_fastDC);
    // RestoreDC drops the fonts selected since ResetSurface saved the state. The surface bitmap
    // was selected before that save, so it is still in the DC and needs its own SelectObject.
    if (m_surfaceDC) {
        ::RestoreDC(m_surfaceDC, m_savedState);
        if (m_oldSurface) ::SelectObject(m_surfaceDC, m_oldSurface);
        ::DeleteDC(m_surfaceDC);
    }
    if (m_surface) ::DeleteObject(m_surface);
    for (FontEntry& f : m_fonts)
        if (f.font) ::DeleteObject(f.font);
    for (CVImageList* l : m_sizeLists) {
        l->DeleteImageListEx();
        delete l;
    }
    if (m_mainList) {
        m_mainList->DeleteImageListEx();
        delete m_mainList;
    }
    if (m_compColour) ::DeleteObject(m_compColour);
    if (m_compMask) ::DeleteObject(m_compMask);
}

// A renderer without a parent is its own top, so a method that tests top != this forwards at most
// once.
GdiMapRenderer* GdiMapRenderer::Top()
{
    GdiMapRenderer* r = this;
    while (r->m_parent) r = r->m_parent;
    return r;
}

// ---------------------------------------------------------------------------
// Images

int GdiMapRenderer::ReleaseAll()
{
    m_textCache.Clear(1);
    if (m_parent) return MAPR_DONE;
    // Control renderers are not called when the images go; they notice in DrawMapText that this
    // count has moved.
    ++m_releases;
    DropFastImages();
    // The main list object stays and is only emptied, while the per-size lists are destroyed. The
    // index maps have to go with them, since images added later can get the same numbers.
    if (m_mainList) m_mainList->RemoveAllEx();
    m_mainIndex.clear();
    m_composites.clear();
    for (CVImageList* l : m_sizeLists) {
        l->DeleteImageListEx();
        delete l;
    }
    m_sizeLists.clear();
    m_sizeListBySize.clear();
    m_sizeIndexByMain.clear();
    return MAPR_DONE;
}

// Has to run before the entry is deleted: the caches are keyed by its address, which a new entry
// could get again. The frame must still exist too, because its size selects the per-size list.
int GdiMapRenderer::ReleaseIcon(IconRegistryEntry* entry)
{
    if (m_parent || !entry) return MAPR_DONE;
    auto fast = m_fast.find(entry);
    if (fast != m_fast.end()) {
        ::DeleteObject(fast->second.bitmap);
        m_fast.erase(fast);
    }
    auto it = m_mainIndex.find(entry);
    if (it == m_mainIndex.end()) return MAPR_DONE;
    int index = it->second;
    // No other stored index is adjusted, so this relies on RemoveEx leaving the remaining images
    // at their numbers.
    m_mainList->RemoveEx(index);
    m_mainIndex.erase(it);
    auto si = m_sizeIndexByMain.find(index);
    if (si != m_sizeIndexByMain.end()) {
        int w = entry->frame->width, h = entry->frame->height;
        auto li = m_sizeListBySize.find(std::make_pair(w, h));
        if ((w != m_iconWidth || h != m_iconHeight) && li != m_sizeListBySize.end())
            m_sizeLists[li->second]->RemoveEx(si->second);
        m_sizeIndexByMain.erase(si);
    }
    // A composite that shows the released image would show whatever takes its
    // index next: every composite holding it goes too.
    for (auto c = m_composites.begin(); c != m_composites.end();) {
        // A key is a row of main indices, each followed by a space. Reading whole numbers keeps 7
        // from matching inside 17: releasing 7 drops the key "3 7 " and keeps "3 17 ".
        std::istringstream key(c->first);
        int part;
        bool holds = false;
        while (key >> part)
            if (part == index) holds = true;
        if (holds) {
            // A composite takes up an image of the main list as well, unless adding it failed and
            // a negative index was stored.
            if (c->second >= 0) m_mainList->RemoveEx(c->second);
            c = m_composites.erase(c);
        } else {
            ++c;
        }
    }
    return MAPR_DONE;
}

// Returns the main-list index, or -1 if the image does not fit even into emptied lists. In
// multi-size mode a frame of another size is added twice: with 32 x 32 icons, a 48 x 48 frame gets
// a main index, which is returned, and an index in the 48 x 48 list, filed under the main one.
int GdiMapRenderer::AddImage(PixBits* pixels)
{
    GdiMapRenderer* top = Top();
    if (top != this) return top->AddImage(pixels);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int index = m_mainList->AddEx(pixels);
        if (index < 0) {
            ReleaseAll();
            index = m_mainList->AddEx(pixels);
        }
        if (index < 0) return -1;
        if (!m_multiSize || (pixels->width == m_iconWidth && pixels->height == m_iconHeight)) return index;
        auto key = std::make_pair(pixels->width, pixels->height);
        auto li = m_sizeListBySize.find(key);
        int listPos;
        // The first frame of a size creates its list. The stored position stays right because
        // lists are only appended or all dropped together.
        if (li == m_sizeListBySize.end()) {
            CVImageList* list = new CVImageList;
            list->CreateEx(pixels->width, pixels->height, 1, 10);
            m_sizeLists.push_back(list);
            listPos = static_cast<int>(m_sizeLists.size() - 1);
            m_sizeListBySize[key] = listPos;
        } else {
            listPos = li->second;
        }
        int sized = m_sizeLists[listPos]->AddEx(pixels);
        if (sized >= 0) {
            m_sizeIndexByMain[index] = sized;
            return index;
        }
        // This also throws away the main index obtained in this pass, so the next pass has to
        // start from the beginning.
        ReleaseAll();
    }
    return -1;
}

// Adds the pixels on first use and answers from the map afterwards. A failure is not recorded, so
// a later call tries again.
int GdiMapRenderer::GetImageIndex(IconRegistryEntry* entry)
{
    GdiMapRenderer* top = Top();
    if (top != this) return top->GetImageIndex(entry);
    if (!entry || !entry->frame) return -1;
    auto it = m_mainIndex.find(entry);
    if (it != m_mainIndex.end()) return it->second;
    PixBits p = EntryPixels(entry);
    int index = AddImage(&p);
    if (index >= 0) m_mainIndex[entry] = index;
    return index;
}

// GetImageIndex has to come first, as it fills the maps looked up below. The main index is
// replaced by the per-size one only when both lookups succeed; a negative index comes with a null
// list.
void GdiMapRenderer::FindImage(IconRegistryEntry* entry, CVImageList** list, int* index)
{
    GdiMapRenderer* top = Top();
    *index = top->GetImageIndex(entry);
    *list = nullptr;
    if (*index < 0) return;
    int w = entry->frame->width, h = entry->frame->height;
    if (top->m_multiSize && (w != top->m_iconWidth || h != top->m_iconHeight)) {
        auto li = top->m_sizeListBySize.find(std::make_pair(w, h));
        auto si = top->m_sizeIndexByMain.find(*index);
        if (li != top->m_sizeListBySize.end() && si != top->m_sizeIndexByMain.end()) {
            *list = top->m_sizeLists[li->second];
            *index = si->second;
            return;
        }
    }
    *list = top->m_mainList;
}

// Draws the entries over each other, the first at the bottom, into one icon-sized image. Order is
// part of the key, so "3 7 " and "7 3 " are two composites. One entry without an image makes the
// whole call return -1.
int GdiMapRenderer::GetCompositeIndex(IconRegistryEntry* const* entries, int count)
{
    GdiMapRenderer* top = Top();
    if (top != this) return top->GetCompositeIndex(entries, count);
    std::string key;
    std::vector<int> indices;
    for (int i = 0; i < count; ++i) {
        int index = GetImageIndex(entries[i]);
        if (index < 0) return -1;
        indices.push_back(index);
        char part[16];
        std::snprintf(part, sizeof part, "%d ", index);
        key += part;
    }
    auto it = m_composites.find(key);
    if (it != m_composites.end()) return it->second;
    HDC mem = ::CreateCompatibleDC(m_dc);
    BorrowedDC dc(mem);
    HGDIOBJ old = ::SelectObject(mem, m_compColour);
    RECT all = {0, 0, m_iconWidth, m_iconHeight};
    HBRUSH back = ::CreateSolidBrush(m_backColor);
    ::FillRect(mem, &all, back);
    ::DeleteObject(back);
    for (int index : indices) m_mainList->DrawEx(&dc, index, POINT{0, 0}, ILD_NORMAL);
    ::SelectObject(mem, m_compMask);
    ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    for (int index : indices) m_mainList->DrawEx(&dc, index, POINT{0, 0}, ILD_MASK);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    // The wrappers get the bitmaps only after both have left the memory DC. They are detached
    // below, or their destructors would delete bitmaps that the next composite needs.
    CBitmap colour, mask;
    colour.Attach(m_compColour);
    mask.Attach(m_compMask);
    int result = m_mainList->AddEx(&colour, &mask);
    if (result < 0) {
        ReleaseAll();
        result = m_mainList->AddEx(&colour, &mask);
    }
    colour.Detach();
    mask.Detach();
    m_composites[key] = result;
    return result;
}

void GdiMapRenderer::DropFastImages()
{
    for (auto& kv : m_fast) ::DeleteObject(kv.second.bitmap);
    m_fast.clear();
}

// The pointer stays good while other entries are added, since std::map does not move its elements;
// it ends when this entry or the whole cache is dropped. Null means there are no pixels or the
// bitmap could not be made.
GdiMapRenderer::FastImage* GdiMapRenderer::GetFastImage(IconRegistryEntry* entry)
{
    auto it = m_fast.find(entry);
    if (it != m_fast.end()) return &it->second;
    TQFrame* f = entry->frame;
    if (!f || !f->pixels || f->width <= 0 || f->height <= 0) return nullptr;
    BITMAPINFO bi;
    std::memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = f->width;
    // A negative height puts the top row first, like the frame's pixels. Rows of 32-bit pixels
    // need no padding, so one running index serves both buffers.
    bi.bmiHeader.biHeight = -f->height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits) return nullptr;
    unsigned char* out = static_cast<unsigned char*>(bits);
    int opaque = 1;
    for (int i = 0; i < f->width * f->height; ++i) {
        const ColRGBA& c = f->pixels[i];
        // AlphaBlend expects colours already multiplied by alpha, stored as blue, green, red,
        // alpha. Red 200 at alpha 128 becomes 200 * 128 / 255 = 100.
        out[i * 4 + 0] = static_cast<unsigned char>(c.b * c.a / 255);
        out[i * 4 + 1] = static_cast<unsigned char>(c.g * c.a / 255);
        out[i * 4 + 2] = static_cast<unsigned char>(c.r * c.a / 255);
        out[i * 4 + 3] = c.a;
        if (c.a != 255) opaque = 0;
    }
    FastImage img = {bmp, f->width, f->height, opaque};
    return &(m_fast[entry] = img);
}

int GdiMapRenderer::DrawEntry(HDC dc, IconRegistryEntry* entry, int x, int y)
{
    GdiMapRenderer* top = Top();
    if (top != this) return top->DrawEntry(dc, entry, x, y);
    if (!entry || !entry->frame) return 0;
    int w = entry->frame->width, h = entry->frame->height;
    // The main list fits other sizes into its cells: those draw from it.
    if (!m_multiSize && (w != m_iconWidth || h != m_iconHeight)) {
        int index = GetImageIndex(entry);
        if (index < 0) return 0;
        BorrowedDC target(dc);
        m_mainList->DrawEx(&target, index, POINT{x, y}, ILD_NORMAL);
        return 1;
    }
    FastImage* img = GetFastImage(entry);
    if (!img) return 0;
    if (!m_fastDC) m_fastDC = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(m_fastDC, img->bitmap);
    // With alpha 255 throughout, a plain copy gives the same picture as blending.
    if (img->opaque) {
        ::BitBlt(dc, x, y, img->width, img->height, m_fastDC, 0, 0, SRCCOPY);
    } else {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dc, x, y, img->width, img->height, m_fastDC, 0, 0, img->width, img->height, blend);
    }
    ::SelectObject(m_fastDC, old);
    return 1;
}

// Nothing is filed under an entry here, so each call adds another image, even for the same pixels.
INT_PTR GdiMapRenderer::CreateImage(PixBits* pixels) { return Top()->AddImage(pixels); }

void GdiMapRenderer::DrawImage(INT_PTR image, int x, int y)
{
    if (image == -1 || !m_surfaceDC) return;
    BorrowedDC dc(m_surfaceDC);
    Top()->m_mainList->DrawEx(&dc, static_cast<int>(image), POINT{x, y}, ILD_NORMAL);
}

// ---------------------------------------------------------------------------
// Surface

int GdiMapRenderer::ResetSurface()
{
    // Without a live window there is no device to match, and an existing surface is left as it is.
    if (!m_host || !m_host->geometry.window || !m_host->geometry.window->GetSafeHwnd()) return MAPR_DONE;
    HWND wnd = m_host->geometry.window->GetSafeHwnd();
    HDC client = ::GetDC(wnd);
    // The DC is reused. The old bitmap has to be swapped out before DeleteObject can free it.
    if (m_surfaceDC) {
        ::RestoreDC(m_surfaceDC, m_savedState);
        ::SelectObject(m_surfaceDC, m_oldSurface);
        ::DeleteObject(m_surface);
        m_surface = nullptr;
    } else {
        m_surfaceDC = ::CreateCompatibleDC(client);
    }
    int w = m_host->geometry.surfaceWidth, h = m_host->geometry.surfaceHeight;
    // Matched to the window's DC, because a new memory DC would give a monochrome bitmap. A size
    // of zero would do so too, so it is raised to 1.
    m_surface = ::CreateCompatibleBitmap(client, w > 0 ? w : 1, h > 0 ? h : 1);
    m_oldSurface = static_cast<HBITMAP>(::SelectObject(m_surfaceDC, m_surface));
    ::SetBkMode(m_surfaceDC, TRANSPARENT);
    m_savedState = ::SaveDC(m_surfaceDC);
    ::ReleaseDC(wnd, client);
    return MAPR_DONE;
}

// Works on a copy, so the surface never leaves its DC. The copy is deselected before it is read,
// as GetDIBits requires of a bitmap. The width and height pointers may be null, pixels may not.
int GdiMapRenderer::CapturePixels(ColRGBA** pixels, int* width, int* height)
{
    if (!m_surfaceDC || !m_host) return MAPR_ERROR;
    int w = m_host->geometry.surfaceWidth, h = m_host->geometry.surfaceHeight;
    HBITMAP copy = ::CreateCompatibleBitmap(m_surfaceDC, w, h);
    HDC mem = ::CreateCompatibleDC(m_surfaceDC);
    HGDIOBJ old = ::SelectObject(mem, copy);
    ::BitBlt(mem, 0, 0, w, h, m_surfaceDC, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    *pixels = bitmapToPixels(mem, copy, w, h);
    ::DeleteDC(mem);
    ::DeleteObject(copy);
    if (width) *width = w;
    if (height) *height = h;
    return *pixels ? MAPR_DONE : MAPR_ERROR;
}

int GdiMapRenderer::Present()
{
    if (!m_surfaceDC || !m_host || !m_host->geometry.window) return MAPR_DONE;
    HWND wnd = m_host->geometry.window->GetSafeHwnd();
    if (!wnd) return MAPR_DONE;
    const MapViewGeometry& g = m_host->geometry;
    // HALFTONE averages pixels when shrinking, and Windows wants the brush origin set again after
    // that mode is chosen, so the order of the next calls matters.
    HDC client = ::GetDC(wnd);
    ::SetStretchBltMode(client, HALFTONE);
    ::SetBrushOrgEx(client, 0, 0, nullptr);
    ::StretchBlt(client, g.drawnX, g.drawnY, g.drawnWidth, g.drawnHeight, m_surfaceDC, 0, 0, g.surfaceWidth,
                 g.surfaceHeight, SRCCOPY);
    ::ReleaseDC(wnd, client);
    return MAPR_DONE;
}

// ---------------------------------------------------------------------------
// Fonts and text

int GdiMapRenderer::FindFont(const LOGFONT& lf)
{
    // The comparison covers every byte, even those after the end of the face name, so
    // equal-looking fonts can get separate entries. Entries are never removed, which keeps
    // m_current valid.
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (std::memcmp(&m_fonts[i].lf, &lf, sizeof lf) == 0) return static_cast<int>(i);
    FontEntry e;
    e.lf = lf;
    // The height is in tenths of a point.
    HDC dc = m_surfaceDC ? m_surfaceDC : ::GetDC(nullptr);
    LOGFONT device = lf;
    // 720 is 72 points to the inch times ten. At 96 pixels per inch a height of 120, or 12 points,
    // gives 96 * 120 / 720 = 16 pixels; the negative sign then asks for character height without
    // internal leading.
    POINT pt = {0, ::GetDeviceCaps(dc, LOGPIXELSY) * lf.lfHeight / 720};
    device.lfHeight = -std::abs(static_cast<int>(pt.y));
    if (!m_surfaceDC) ::ReleaseDC(nullptr, dc);
    e.font = ::CreateFontIndirectA(&device);
    m_fonts.push_back(e);
    return static_cast<int>(m_fonts.size() - 1);
}

// Null tells the caller to stay with the font already in the DC. A font that could not be created
// falls back to the current one.
HFONT GdiMapRenderer::GetFontOrDefault(const LOGFONT* lf)
{
    if (!lf) return nullptr;
    int i = FindFont(*lf);
    if (m_fonts[i].font) return m_fonts[i].font;
    return m_current >= 0 ? m_fonts[m_current].font : nullptr;
}

// Null asks the window for its font; if that fails, the current font stays and MAPR_ERROR is
// returned.
int GdiMapRenderer::SetFont(const LOGFONT* font)
{
    LOGFONT lf;
    if (!font) {
        HWND wnd = m_host && m_host->geometry.window ? m_host->geometry.window->GetSafeHwnd() : nullptr;
        HFONT f = wnd ? reinterpret_cast<HFONT>(::SendMessageA(wnd, WM_GETFONT, 0, 0)) : nullptr;
        if (!f || !::GetObjectA(f, sizeof lf, &lf)) return MAPR_ERROR;
        font = &lf;
    }
    m_current = FindFont(*font);
    return MAPR_DONE;
}

int GdiMapRenderer::SetTextColor(COLORREF colour)
{
    m_textColor = colour;
    return MAPR_DONE;
}

int GdiMapRenderer::SetBackColor(COLORREF colour)
{
    m_backColor = colour;
    return MAPR_DONE;
}

// Uses the surface DC if there is one, where the chosen font then stays selected, otherwise a
// temporary DC. Null text gives 0 x 0 and leaves ascent unwritten.
SIZE GdiMapRenderer::MeasureText(const char* text, const LOGFONT* font, int* ascent)
{
    SIZE size = {0, 0};
    if (!text) return size;
    HDC dc = m_surfaceDC;
    bool own = !dc;
    if (own) dc = ::CreateCompatibleDC(nullptr);
    if (HFONT f = GetFontOrDefault(font)) ::SelectObject(dc, f);
    ::GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    TEXTMETRICA tm;
    if (ascent) *ascent = ::GetTextMetricsA(dc, &tm) ? tm.tmAscent : static_cast<int>(0.7 * size.cy);
    if (own) ::DeleteDC(dc);
    return size;
}

// The top bit of colour decides whether anything is drawn: 0x80FF0000 shows, 0x7FFF0000 does not.
// There is no blending.
void GdiMapRenderer::DrawText(const char* text, const LOGFONT* font, unsigned colour, int x, int y)
{
    if (!text || !*text || !m_surfaceDC || !(colour & 0x80000000u)) return;
    if (HFONT f = GetFontOrDefault(font)) ::SelectObject(m_surfaceDC, f);
    ::SetTextColor(m_surfaceDC, colour & 0xFFFFFF);
    ::TextOutA(m_surfaceDC, x, y, text, static_cast<int>(std::strlen(text)));
}

// The record's text in its box, bottom-aligned, clipped to the box.
void GdiMapRenderer::DrawMapText(const MapIcon& r)
{
    if (m_current < 0) SetFont(nullptr);
    if (m_current < 0) return;
    // A copy, because looking up a new font can grow m_fonts and move its elements.
    const LOGFONT lf = m_fonts[m_current].lf;
    // Pictures of texts laid out before the shared list was emptied are gone.
    const int releases = Top()->m_releases;
    if (releases != m_seenReleases) {
        m_textCache.Clear(1);
        m_seenReleases = releases;
    }
    // The text box can only narrow the clip set by DrawIcons; restoring the state brings that clip
    // back for the next record.
    int saved = ::SaveDC(m_surfaceDC);
    ::IntersectClipRect(m_surfaceDC, r.textX, r.textY, r.textX + r.textWidth, r.textY + r.textHeight);
    RECT box = {r.textX, r.textY, r.textX + r.textWidth, r.textY + r.textHeight};
    m_textCache.Draw(this, r.text, &lf, m_textColor & 0xFFFFFF, MAPTEXT_BOTTOM, box);
    ::RestoreDC(m_surfaceDC, saved);
}

// An opaque ExtTextOut without text fills the rectangle with the background colour, so no brush is
// needed. That colour does not show behind later text, because ResetSurface chose transparent
// mode.
void GdiMapRenderer::Fill(int x, int y, int w, int h, COLORREF c)
{
    ::SetBkColor(m_surfaceDC, c);
    RECT rc = {x, y, x + w, y + h};
    ::ExtTextOutA(m_surfaceDC, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

// ---------------------------------------------------------------------------
// Frames

int GdiMapRenderer::DrawIcons(const MapIcon* records, int count, MapRenderManager* icons)
{
    if (!m_surfaceDC || !m_host) return MAPR_DONE;
    const MapViewGeometry& g = m_host->geometry;
    RECT clip;
    int smaller = MapClipRect(g, &clip);
    Fill(0, 0, g.surfaceWidth, g.surfaceHeight, m_backColor);
    bool clipped = false;
    for (int i = 0; i < count && records; ++i) {
        const MapIcon& r = records[i];
        // Screen records may draw outside the map area, others may not. The region is switched
        // only where neighbouring records differ in this.
        bool wantClip = smaller && !(r.flags & MAPICON_SCREEN);
        if (wantClip && !clipped) {
            // SelectClipRgn takes a copy, so the region can be deleted at once.
            HRGN rgn = ::CreateRectRgnIndirect(&clip);
            ::SelectClipRgn(m_surfaceDC, rgn);
            ::DeleteObject(rgn);
            clipped = true;
        } else if (!wantClip && clipped) {
            ::SelectClipRgn(m_surfaceDC, nullptr);
            clipped = false;
        }
        if (r.flags & MAPICON_FILL) {
            Fill(r.pixelX, r.pixelY, g.cellWidth, g.cellHeight, m_backColor);
            continue;
        }
        if (icons && r.slot != MapRenderManager::kNoSlot && r.slot < icons->GetRegistrySize()) {
            if (IconRegistryEntry* e = icons->GetEntry(r.slot)) DrawEntry(m_surfaceDC, e, r.pixelX, r.pixelY);
            if (r.text && *r.text) DrawMapText(r);
        }
    }
    // A clip left over from the last record would also cut off the next frame's full fill.
    if (clipped) ::SelectClipRgn(m_surfaceDC, nullptr);
    return Present();
}

int GdiMapRenderer::DrawTextCells(const MapIcon* records, int count)
{
    if (!m_surfaceDC || !m_host) return MAPR_DONE;
    const MapViewGeometry& g = m_host->geometry;
    ::SetTextAlign(m_surfaceDC, TA_CENTER);
    Fill(0, 0, g.surfaceWidth, g.surfaceHeight, m_backColor);
    if (m_current >= 0 && m_fonts[m_current].font) ::SelectObject(m_surfaceDC, m_fonts[m_current].font);
    int w = g.cellWidth, h = g.cellHeight;
    for (int i = 0; i < count && records; ++i) {
        const MapIcon& r = records[i];
        if (!r.character) continue;
        ::SetTextColor(m_surfaceDC, RGB(r.textColor[0], r.textColor[1], r.textColor[2]));
        // With 8 x 16 cells, cell (3, 2) starts at pixel (24, 32), and its character is centred on
        // x = 28.
        Fill(r.cellX * w, r.cellY * h, w, h, RGB(r.backColor[0], r.backColor[1], r.backColor[2]));
        unsigned char c = static_cast<unsigned char>(r.character);
        // Spaces and control characters get only the background. Bytes from 0x80 up pass even
        // where the locale's isprint rejects them.
        if (c != ' ' && (std::isprint(c) || c >= 0x80)) {
            char s[2] = {r.character, 0};
            ::TextOutA(m_surfaceDC, r.cellX * w + w / 2, r.cellY * h, s, 1);
        }
    }
    return Present();
}
