#include "map/MapRenderManager.h"

MapRenderManager::MapRenderManager()
    : m_iconWidth(32), m_iconHeight(32), m_dc(nullptr), m_multiSize(0), m_multiSizeNext(0),
      m_initialized(0)
{
}

MapRenderManager::~MapRenderManager() { Clear(); }

void MapRenderManager::Init(int width, int height, CDC* dc)
{
    Clear();
    m_iconWidth = width;
    m_iconHeight = height;
    m_dc = dc ? dc->GetSafeHdc() : nullptr;
    m_multiSize = m_multiSizeNext;
    m_initialized = 1;
}

void MapRenderManager::Clear()
{
    // No renderer or icon entry exists yet: nothing to release.
}
