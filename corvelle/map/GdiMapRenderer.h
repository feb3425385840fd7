#pragma once
// The software map renderer. As a manager's shared renderer (no host, no
// parent) it owns the icon images: a main image list at the icon size, in
// multi-size mode one list per other frame size, and composite images. As a
// control renderer (a host, the shared renderer as parent) it draws frames
// into a memory bitmap of the host's surface size and stretches that into the
// drawn rectangle of the host's window; images always come from the top of
// its parent chain.
#include "map/MapRenderer.h"
#include "map/MapTextCache.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class GdiMapRenderer : public MapRenderer {
public:
    GdiMapRenderer(IMapRenderHost* host, GdiMapRenderer* parent, int iconWidth, int iconHeight, CDC* dc,
                   int multiSize);
    ~GdiMapRenderer() override;
    GdiMapRenderer(const GdiMapRenderer&) = delete;
    GdiMapRenderer& operator=(const GdiMapRenderer&) = delete;

    int GetMode() override { return 0; }
    int ReleaseAll() override;
    int ReleaseIcon(IconRegistryEntry* entry) override;
    int Validate() override { return MAPR_DONE; }
    int ResetSurface() override;
    int CapturePixels(ColRGBA** pixels, int* width, int* height) override;
    int SetFont(const LOGFONT* font) override;
    int SetTextColor(COLORREF colour) override;
    int SetBackColor(COLORREF colour) override;
    int DrawIcons(const MapIcon* records, int count, MapRenderManager* icons) override;
    int DrawTextCells(const MapIcon* records, int count) override;
    int Present() override;
    SIZE MeasureText(const char* text, const LOGFONT* font, int* ascent) override;
    void DrawText(const char* text, const LOGFONT* font, unsigned colour, int x, int y) override;
    INT_PTR CreateImage(PixBits* pixels) override;
    void DrawImage(INT_PTR image, int x, int y) override;

    // ---- the shared renderer's images ----
    int GetImageIndex(IconRegistryEntry* entry);
    // The list and index an entry is drawn from; a null list when none.
    void FindImage(IconRegistryEntry* entry, CVImageList** list, int* index);
    int GetCompositeIndex(IconRegistryEntry* const* entries, int count);
    CVImageList* GetMainList() { return Top()->m_mainList; }
    // Draws an entry's image into dc at (x, y), as the list it is found in
    // draws it; 1 when drawn.
    int DrawEntry(HDC dc, IconRegistryEntry* entry, int x, int y);
    int GetPerSizeListCount() const { return static_cast<int>(m_sizeLists.size()); }
    int GetCompositeCount() const { return static_cast<int>(m_composites.size()); }
    COLORREF GetBackColor() const { return m_backColor; }
    HDC GetSurfaceDC() const { return m_surfaceDC; }
    const LOGFONT* GetCurrentFont() const { return m_current >= 0 ? &m_fonts[m_current].lf : nullptr; }

    // The map texts this renderer laid out (tests read it).
    MapTextCache& GetTextCache() { return m_textCache; }

private:
    struct FontEntry {
        LOGFONT lf;
        HFONT font;
    };
    GdiMapRenderer* Top();
    int AddImage(PixBits* pixels);
    int FindFont(const LOGFONT& lf);
    HFONT GetFontOrDefault(const LOGFONT* lf);
    void DrawMapText(const MapIcon& r);
    void Fill(int x, int y, int w, int h, COLORREF c);
    // Map frames draw from a device bitmap of each entry's pixels
    // (premultiplied), which GDI draws far faster than the image list.
    struct FastImage {
        HBITMAP bitmap;
        int width, height;
        int opaque;
    };
    FastImage* GetFastImage(IconRegistryEntry* entry);
    void DropFastImages();

    IMapRenderHost* m_host;
    GdiMapRenderer* m_parent;
    int m_iconWidth;
    int m_iconHeight;
    HDC m_dc;              // the DC given at construction
    HDC m_surfaceDC;
    int m_savedState;
    HBITMAP m_surface;
    HBITMAP m_oldSurface;
    HBITMAP m_compColour;
    HBITMAP m_compMask;
    CVImageList* m_mainList;
    std::vector<CVImageList*> m_sizeLists;
    std::map<IconRegistryEntry*, int> m_mainIndex;
    std::map<std::pair<int, int>, int> m_sizeListBySize;
    std::map<int, int> m_sizeIndexByMain;
    std::map<std::string, int> m_composites;
    std::map<IconRegistryEntry*, FastImage> m_fast;
    HDC m_fastDC;
    int m_multiSize;
    COLORREF m_textColor;
    COLORREF m_backColor;
    int m_current;         // index into m_fonts, -1 for none
    std::vector<FontEntry> m_fonts;
    // Map text laid out and kept; its pictures are images of the shared
    // renderer's list, so the cache is dropped whenever that list is emptied
    // (the shared renderer counts its releases).
    MapTextCache m_textCache;
    int m_releases = 0;        // shared renderer: how often its images went
    int m_seenReleases = 0;    // control renderer: the count its cache was made at
};
