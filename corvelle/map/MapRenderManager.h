#pragma once
// The icon registry and renderer owner of one icon size. The main dialog owns
// two: one at the world's icon size (multi-size) and one at 16 x 16.
//
// Built so far: the icon size, the device context, the multi-size switch and
// Clear. The renderers and the icon registry come with the map display; until
// then there is no shared image list (GetImageList gives null) and no icon is
// ever registered.
#include "classlib.h"

class MapRenderManager {
public:
    MapRenderManager();
    ~MapRenderManager();
    MapRenderManager(const MapRenderManager&) = delete;
    MapRenderManager& operator=(const MapRenderManager&) = delete;

    // Clears the manager, then keeps the icon size and the device context's
    // handle for the renderers made later. A null dc keeps no handle.
    void Init(int width, int height, CDC* dc);
    // Takes effect at the next Init.
    void SetMultiSize(int multi) { m_multiSizeNext = multi ? 1 : 0; }
    // Drops every renderer and every registered icon.
    void Clear();

    // The shared image list of the icons; null while no renderer exists.
    CImageList* GetImageList() { return nullptr; }

    int GetIconWidth() const { return m_iconWidth; }
    int GetIconHeight() const { return m_iconHeight; }
    int IsMultiSize() const { return m_multiSize; }
    HDC GetDC() const { return m_dc; }
    int IsInitialized() const { return m_initialized; }

private:
    int m_iconWidth;
    int m_iconHeight;
    HDC m_dc;
    int m_multiSize;      // in force since the last Init
    int m_multiSizeNext;  // set by SetMultiSize
    int m_initialized;
};
