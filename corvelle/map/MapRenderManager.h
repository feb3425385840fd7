#pragma once
// The icon registry and renderer owner of one icon size. The main dialog owns
// two: one at the world's icon size (multi-size) and one at 16 x 16.
//
// The registry holds every frame the world has sent by slot number; the slot
// freed last is reused first and slot 0xFFFF is never given out (it means "no
// icon" in map records). One shared software renderer owns the image lists
// that every window showing icons draws from; each map control gets its own
// renderer in its render mode, reached through the forwarders by host.
#include "classlib.h"

#include "map/MapRenderer.h"

#include <map>
#include <memory>
#include <vector>

class GdiMapRenderer;

class MapRenderManager {
public:
    enum : unsigned { kNoSlot = 0xFFFF };

    MapRenderManager();
    ~MapRenderManager();
    MapRenderManager(const MapRenderManager&) = delete;
    MapRenderManager& operator=(const MapRenderManager&) = delete;

    // Clears the manager, keeps the icon size and the device context's handle
    // and makes a new shared renderer on it.
    void Init(int width, int height, CDC* dc);
    // Takes effect at the next Init.
    void SetMultiSize(int multi) { m_multiSizeNext = multi ? 1 : 0; }
    // Drops every renderer's images, every control renderer and every icon.
    void Clear();

    // ---- the icon registry ----
    // Registers a frame; the hot spot is scaled to the icon size. The slot.
    unsigned AddIcon(TQFrame* frame, int hotSpotIndex);
    void RemoveIcon(unsigned slot);
    // The shared image list; null before Init.
    CImageList* GetImageList();
    // The slot's index in the shared list, adding it on first use; -1 if none.
    int GetImageIndex(unsigned slot);
    // One image of all the slots' images over each other; -1 for none.
    int GetCompositeIndex(const unsigned* slots, int count);
    int GetIconHotSpot(unsigned slot, int* x, int* y);
    int GetIconFrameSize(unsigned slot, unsigned short* width, unsigned short* height);
    // Alpha (0-255) of a frame pixel; 0 outside the frame or for no entry.
    int GetIconAlpha(unsigned slot, int x, int y);
    IconRegistryEntry* GetEntry(unsigned slot);
    unsigned GetRegistrySize() const { return static_cast<unsigned>(m_registry.size()); }

    // ---- renderers by host ----
    void EnsureRenderer(IMapRenderHost* host, int mode);
    void RemoveRenderer(IMapRenderHost* host);
    MapRenderer* FindRenderer(IMapRenderHost* host);
    void SetRenderer(IMapRenderHost* host, MapRenderer* renderer);
    int IsReady();
    GdiMapRenderer* GetSharedRenderer() { return m_shared.get(); }
    // Makes the renderer of a mode (0 software, 1 hardware); a test may put
    // its own maker in.
    MapRenderer* (*makeRenderer)(MapRenderManager* mgr, IMapRenderHost* host, int mode);

    int Validate(IMapRenderHost* host);
    int ResetSurface(IMapRenderHost* host);
    int CapturePixels(IMapRenderHost* host, ColRGBA** pixels, int* width, int* height);
    int SetFont(IMapRenderHost* host, const LOGFONT* font);
    int SetTextColor(IMapRenderHost* host, COLORREF colour);
    int SetBackColor(IMapRenderHost* host, COLORREF colour);
    int DrawIcons(IMapRenderHost* host, const MapIcon* records, int count);
    int DrawTextCells(IMapRenderHost* host, const MapIcon* records, int count);
    int Present(IMapRenderHost* host);

    int GetIconWidth() const { return m_iconWidth; }
    int GetIconHeight() const { return m_iconHeight; }
    int IsMultiSize() const { return m_multiSize; }
    HDC GetDC() const { return m_dc; }
    int IsInitialized() const { return m_initialized; }
    int HasStoredFont() const { return m_fontStored; }

    static MapRenderer* DefaultMaker(MapRenderManager* mgr, IMapRenderHost* host, int mode);

private:
    MapRenderer* Renderer(IMapRenderHost* host);

    std::vector<IconRegistryEntry*> m_registry;
    std::vector<unsigned> m_free;
    std::unique_ptr<GdiMapRenderer> m_shared;
    std::map<IMapRenderHost*, MapRenderer*> m_renderers;
    int m_iconWidth;
    int m_iconHeight;
    HDC m_dc;
    int m_fontStored;
    LOGFONT m_font;
    int m_multiSize;      // in force since the last Init
    int m_multiSizeNext;  // set by SetMultiSize
    int m_initialized;
};
