#pragma once
// Music and sound effects of the world. The main dialog owns one manager for
// its whole life, gives it the file cache at start-up, calls Update on every
// tick and Reset when a world closes.
//
// Built so far: the cache, the sound table and the passes that need no audio
// system (Reset, StopAll, Update). The audio system starts on the first sound
// record, which comes with the sound call-backs; until then nothing plays.
#include "classlib.h"

class CacheList;

class SoundManager {
public:
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    void SetCacheList(CacheList* cache) { m_cache = cache; }
    CacheList* GetCacheList() const { return m_cache; }

    // Stops every sound; nothing while no audio system runs.
    void StopAll();
    // Stops everything and forgets every sound (the cache files stay).
    void Reset();
    // The periodic pass; nothing while no audio system runs.
    void Update();

    int GetSoundCount() const { return (int)m_sounds.GetSize(); }
    int HasSystem() const { return m_system != nullptr; }

private:
    struct SoundEntry {
        unsigned id = 0;
        CString path;
        unsigned char kind = 0;   // 1 MIDI, 2 WAV
    };

    void* m_system;   // the audio system, null until the first sound plays
    CacheList* m_cache;
    CArray<SoundEntry, const SoundEntry&> m_sounds;
};
