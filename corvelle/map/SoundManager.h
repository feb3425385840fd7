#pragma once
// Music and sound effects of the world over the sound library (fmodex.dll,
// loaded on the first sound record). The main dialog owns one manager for its
// whole life, gives it the file cache at start-up, hands it every stored sound
// file and sound record, calls Update on every tick, StopAll when the core
// asks and Reset when a world closes. Sound errors are never shown.
#include <ctime>
#include <functional>

#include "classlib.h"
#include "fmodex/fmod.h"
#include "mirelith/types.h"

class CacheList;

class SoundManager {
public:
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    void SetCacheList(CacheList* cache) { m_cache = cache; }
    CacheList* GetCacheList() const { return m_cache; }

    // Copies a sound resource into the cache (kind 1 MIDI, 2 WAV).
    void StoreSoundFile(int id, int kind, FILE* file, unsigned size);
    // Starts, queues, changes or stops sounds as the record says; always 1.
    int Play(Sound* sound);
    // Plays what waits for a free channel, releases sounds silent for 300
    // seconds, and updates the sound system.
    void Update();
    // Stops every sound; nothing while no sound system runs.
    void StopAll();
    // Stops everything and forgets every sound (the cache files stay).
    void Reset();

    // What the manager needs from its owner: the core's look-up of a missing
    // sound (which delivers the file through StoreSoundFile), the world's
    // version, the sound system's maker (default: fmodex.dll) and the clock.
    std::function<void(uint32_t id)> lookupSound;
    std::function<int()> worldVersion;
    std::function<FMOD::System*()> createSystem;
    std::function<time_t()> clock;

    int GetSoundCount() const { return (int)m_sounds.GetSize(); }
    int GetQueueLength() const { return (int)m_queue.GetSize(); }
    int HasSystem() const { return m_system != nullptr; }
    // Whether the entry's plain (0) or spatial (1) sound is loaded.
    int IsLoaded(int entry, int spatial) const;
    CString GetSoundPath(int entry) const { return m_sounds[entry].path; }
    // The last failure text (dropped otherwise).
    const CString& GetLastError() const { return m_lastError; }
    // Finds the channel playing on number; 0 when found.
    int FindChannel(int number, FMOD::Channel** channel, int stop);
    // How many channels of the table still play.
    int CountPlaying()
    {
        FindChannel(-1, nullptr, 0);
        return (int)m_channels.GetSize();
    }

private:
    struct SoundEntry {
        uint32_t id = 0;
        CString path;
        unsigned char kind = 0;                   // 1 MIDI, 2 WAV
        FMOD::Sound* sound[2] = {nullptr, nullptr};  // plain, spatial
        uint32_t release[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};  // -1 in use, else a time()
    };
    struct ChannelEntry {
        int number = 0;
        FMOD::Channel* channel = nullptr;
    };
    struct QueuedSound {
        int entry = 0;
        Sound sound;
        int channel = 0;
    };

    void Init();
    void Report(const char* text);
    int FindEntry(uint32_t id) const;
    FMOD::Sound* MakeSound(SoundEntry& entry, const Sound& rec);
    int PlaySample(int entry, Sound& rec, int c);
    void PreloadSample(int entry, const Sound& rec);
    void ApplyChannelSettings(FMOD::Channel* channel, Sound& rec);
    time_t Now() const { return clock ? clock() : time(nullptr); }

    FMOD::System* m_system;
    HMODULE m_library;
    CacheList* m_cache;
    CArray<ChannelEntry, const ChannelEntry&> m_channels;
    CArray<SoundEntry, const SoundEntry&> m_sounds;
    CArray<QueuedSound*, QueuedSound*> m_queue;
    int m_releaseIndex;
    CString m_lastError;
};
