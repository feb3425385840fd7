#include "map/SoundManager.h"

SoundManager::SoundManager() : m_system(nullptr), m_cache(nullptr) {}

SoundManager::~SoundManager() { Reset(); }

void SoundManager::StopAll()
{
    if (!m_system)
        return;
}

void SoundManager::Reset()
{
    StopAll();
    m_sounds.RemoveAll();
}

void SoundManager::Update()
{
    if (!m_system)
        return;
}
