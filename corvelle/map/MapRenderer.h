#pragma once
// What every map renderer shares: the operations in slot order and their
// results, the host interface a renderer reads its control through, and the
// view geometry the control computes.
#include "classlib.h"

#include "mirelith/icons.h"
#include "views/picture/VImageList.h"

class MapRenderManager;

// Results of renderer operations.
enum MapRenderResult {
    MAPR_ERROR = 0,          // the text is in MapRendererError
    MAPR_DONE = 1,
    MAPR_UNSUPPORTED = 2,    // the control switches to software silently
    MAPR_DEVICE_LOST = 3,    // the next frame tries again
};

// The last renderer error of the program.
extern CString MapRendererError;

// What a renderer is made for: the map control implements it.
class IMapRenderHost {
public:
    virtual ~IMapRenderHost() {}
    virtual int GetIconWidth() { return 32; }
    virtual int GetIconHeight() { return 32; }
    // Copies the control's font (height in tenths of a point) into out.
    virtual LOGFONT* GetFont(LOGFONT* out);

    // The view geometry, read by renderers directly.
    struct MapViewGeometry {
        CWnd* window = nullptr;
        int mapLeft = 0, mapTop = 0, mapRight = 0, mapBottom = 0;  // view cells, rows from the bottom
        int drawnWidth = 0, drawnHeight = 0;
        int cellWidth = 32, cellHeight = 32;
        int viewWidth = 0, viewHeight = 0;
        int mapX = 0, mapY = 0;
        int isoA = 0, isoB = 0;
        int surfaceWidth = 0, surfaceHeight = 0;
        int drawnX = 0, drawnY = 0;
        int renderMode = 0;   // 0 software, 1 hardware
    };
    MapViewGeometry geometry;
};
typedef IMapRenderHost::MapViewGeometry MapViewGeometry;

// One registered icon frame; the frame stays the core's.
struct IconRegistryEntry {
    TQFrame* frame;
    int hotX;
    int hotY;
};

// The pixels of a registry entry's frame as a pixel block.
inline PixBits EntryPixels(const IconRegistryEntry* e)
{
    PixBits p;
    p.pixels = e->frame->pixels;
    p.width = e->frame->width;
    p.height = e->frame->height;
    return p;
}

// The map's clip rule: when the map is smaller than the view, map objects are
// clipped to the map's pixel rectangle. Returns 1 and fills clip then.
int MapClipRect(const MapViewGeometry& g, RECT* clip);

class MapRenderer {
public:
    virtual ~MapRenderer() {}
    virtual int GetMode() = 0;
    virtual int ReleaseAll() = 0;
    virtual int ReleaseIcon(IconRegistryEntry* entry) = 0;
    virtual int Validate() = 0;
    virtual int ResetSurface() = 0;
    // malloc'd RGBA copy of the surface; the caller frees it.
    virtual int CapturePixels(ColRGBA** pixels, int* width, int* height) = 0;
    virtual int SetFont(const LOGFONT* font) = 0;
    virtual int SetTextColor(COLORREF colour) = 0;
    virtual int SetBackColor(COLORREF colour) = 0;
    virtual int DrawIcons(const MapIcon* records, int count, MapRenderManager* icons) = 0;
    virtual int DrawTextCells(const MapIcon* records, int count) = 0;
    virtual int Present() = 0;
    virtual SIZE MeasureText(const char* text, const LOGFONT* font, int* ascent) = 0;
    // colour: alpha << 24 | Windows colour.
    virtual void DrawText(const char* text, const LOGFONT* font, unsigned colour, int x, int y) = 0;
    // The handle is the renderer's own (an index for the GDI renderer).
    virtual INT_PTR CreateImage(PixBits* pixels) = 0;
    virtual void DrawImage(INT_PTR image, int x, int y) = 0;
};
