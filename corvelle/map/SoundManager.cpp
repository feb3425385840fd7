/*
 * Stores received sound files on disk and plays sound records from them through FMOD Ex. Play
 * starts the sound system when needed, applies the record's reverb, then either carries out a
 * control command, starts the sample, or queues it behind a busy channel. Update has to be called
 * regularly: it starts queued sounds, unloads idle samples and drives FMOD. Queue items refer to
 * sounds by index, which holds because entries are only appended until Reset empties both lists.
 * Channels that have finished leave the channel list whenever FindChannel runs.
 */
#include "map/SoundManager.h"

#include <windows.h>

#include "views/cache/CacheList.h"

namespace {

// As a release time this means that no unloading is scheduled.
const uint32_t kInUse = 0xFFFFFFFFu;
// A record with this id names no sound; it is a command to a channel or to the whole output.
const uint32_t kControl = 0xFFFF;

// The record's 23 environment values into the library's reverb structure.
FMOD_REVERB_PROPERTIES ToReverb(const float* e)
{
    // The values are read by position, so their order must match these assignments. Whole-number
    // fields cut off the fraction: -1000.7 becomes -1000.
    FMOD_REVERB_PROPERTIES p = {};
    p.Instance = 0;
    p.Environment = -1;
    p.EnvSize = e[0];
    p.EnvDiffusion = e[1];
    p.Room = (int)e[2];
    p.RoomHF = (int)e[3];
    p.RoomLF = (int)e[4];
    p.DecayTime = e[5];
    p.DecayHFRatio = e[6];
    p.DecayLFRatio = e[7];
    p.Reflections = (int)e[8];
    p.ReflectionsDelay = e[9];
    p.Reverb = (int)e[10];
    p.ReverbDelay = e[11];
    p.EchoTime = e[12];
    p.EchoDepth = e[13];
    p.ModulationTime = e[14];
    p.ModulationDepth = e[15];
    p.AirAbsorptionHF = e[16];
    p.HFReference = e[17];
    p.LFReference = e[18];
    p.RoomRolloffFactor = e[19];
    p.Diffusion = e[20];
    p.Density = e[21];
    // Goes through int because converting a negative float straight to unsigned is undefined.
    p.Flags = (unsigned)(int)e[22];
    return p;
}

// Same scheme as ToReverb, for the 18 values that apply to a single channel.
FMOD_REVERB_CHANNELPROPERTIES ToChannelReverb(const float* r)
{
    FMOD_REVERB_CHANNELPROPERTIES p = {};
    p.Direct = (int)r[0];
    p.DirectHF = (int)r[1];
    p.Room = (int)r[2];
    p.RoomHF = (int)r[3];
    p.Obstruction = (int)r[4];
    p.ObstructionLFRatio = r[5];
    p.Occlusion = (int)r[6];
    p.OcclusionLFRatio = r[7];
    p.OcclusionRoomRatio = r[8];
    p.OcclusionDirectRatio = r[9];
    p.Exclusion = (int)r[10];
    p.ExclusionLFRatio = r[11];
    p.OutsideVolumeHF = (int)r[12];
    p.DopplerFactor = r[13];
    p.RolloffFactor = r[14];
    p.RoomRolloffFactor = r[15];
    p.AirAbsorptionFactor = r[16];
    p.Flags = (unsigned)(int)r[17];
    return p;
}

// One flag for the program: a look-up for a missing sound is under way.
int g_lookingUp = 0;

} // namespace

SoundManager::SoundManager() : m_system(nullptr), m_library(nullptr), m_cache(nullptr), m_releaseIndex(0)
{
}

// The order matters: sounds are released before the system that made them, and the library is
// unloaded last because the system's code lives in it.
SoundManager::~SoundManager()
{
    Reset();
    if (m_system)
        m_system->release();
    m_system = nullptr;
    if (m_library)
        FreeLibrary(m_library);
}

void SoundManager::Report(const char* text) { m_lastError = text; }

// Each entry has two sample slots: 0 for plain playback, 1 for 3D.
int SoundManager::IsLoaded(int entry, int spatial) const
{
    return entry >= 0 && entry < m_sounds.GetSize() && m_sounds[entry].sound[spatial ? 1 : 0] != nullptr;
}

// Copies the data to a file and registers it only when every byte was written, so a failed copy
// leaves no entry. Kinds other than 1 and 2 are ignored without a report.
void SoundManager::StoreSoundFile(int id, int kind, FILE* file, unsigned size)
{
    if (size == 0) {
        Report("Empty sound file");
        return;
    }
    const char* ext = kind == 1 ? ".mid" : kind == 2 ? ".wav" : nullptr;
    if (!ext || !m_cache || !file)
        return;
    CString name;
    // The process id keeps programs running side by side apart: id 7 in process 1234 gives
    // "1234_7".
    name.Format("%u_%d", (unsigned)GetCurrentProcessId(), id);
    CString path = m_cache->AddBufPath(name, ext, 0, 0);
    FILE* out = fopen(path, "wb");
    if (!out) {
        CString t;
        t.Format("Unable to open sound file %s", (LPCSTR)path);
        Report(t);
        return;
    }
    char buf[512];
    unsigned left = size;
    while (left > 0) {
        // Copies in blocks of up to 512 bytes; a size of 1200 takes 512, 512 and 176. A short read
        // counts as a failure, just like a short write.
        size_t want = left < sizeof buf ? left : sizeof buf;
        size_t got = fread(buf, 1, want, file);
        if (got != want || fwrite(buf, 1, got, out) != got) {
            fclose(out);
            CString t;
            t.Format("Unable to write sound file %s", (LPCSTR)path);
            Report(t);
            return;
        }
        left -= (unsigned)got;
    }
    fclose(out);
    SoundEntry e;
    e.id = (uint32_t)id;
    e.path = path;
    e.kind = (unsigned char)kind;
    m_sounds.Add(e);
}

// Does nothing once a system exists; after a failure m_system stays null and the next Play tries
// again. A createSystem hook replaces the library, which is otherwise loaded at run time, so the
// program also starts without it.
void SoundManager::Init()
{
    if (m_system)
        return;
    FMOD::System* sys = nullptr;
    if (createSystem) {
        sys = createSystem();
    } else {
        if (!m_library)
            m_library = LoadLibraryA("fmodex.dll");
        auto create = m_library ? (FMOD_SYSTEM_CREATE_FN)(void*)GetProcAddress(m_library, "FMOD_System_Create") : nullptr;
        if (!create || create(&sys) != FMOD_OK)
            sys = nullptr;
    }
    if (!sys) {
        Report("Unable to create FMOD Ex system object.");
        return;
    }
    if (sys->init(1024, FMOD_INIT_NORMAL, nullptr) != FMOD_OK) {
        // Released, so the next sound record tries again.
        sys->release();
        Report("Unable to initialize FMOD Ex.");
        return;
    }
    m_system = sys;
    // The listener sits at the origin and looks along negative z with y up. In FMOD's left-handed
    // axes this puts negative x on the right, which is why ApplyChannelSettings negates a record's
    // x.
    FMOD_VECTOR pos = {0, 0, 0}, vel = {0, 0, 0}, forward = {0, 0, -1}, up = {0, 1, 0};
    m_system->set3DSettings(1, 1, 1);
    m_system->set3DListenerAttributes(0, &pos, &vel, &forward, &up);
}

int SoundManager::FindEntry(uint32_t id) const
{
    for (int i = 0; i < m_sounds.GetSize(); ++i)
        if (m_sounds[i].id == id)
            return i;
    return -1;
}

// Returns 0 when the channel number is playing and 1 when it is not, so non-zero means free. As a
// side effect it removes every finished channel from the list, walking backwards so that removal
// does not skip entries. A negative number matches nothing and just does this tidying.
int SoundManager::FindChannel(int number, FMOD::Channel** channel, int stop)
{
    int found = 1;
    for (int i = (int)m_channels.GetSize() - 1; i >= 0; --i) {
        bool playing = false;
        FMOD::Channel* ch = m_channels[i].channel;
        if (!ch || ch->isPlaying(&playing) != FMOD_OK || !playing) {
            m_channels.RemoveAt(i);
            continue;
        }
        if (number >= 0 && m_channels[i].number == number) {
            if (stop)
                ch->stop();
            if (channel)
                *channel = ch;
            found = 0;
        }
    }
    return found;
}

// The result is 1 in every case; failures show up in the last error text.
int SoundManager::Play(Sound* rec)
{
    Init();
    if (!m_system || !rec)
        return 1;
    // The record's own reverb values take precedence over a preset number. With neither, the
    // current reverb stays as it is.
    if (rec->soundFlags & 4) {
        FMOD_REVERB_PROPERTIES p = ToReverb(rec->environmentProps);
        m_system->setReverbProperties(&p);
    } else if (rec->environment >= 0 && rec->environment <= 25) {
        FMOD_REVERB_PROPERTIES p = FMOD_ReverbPreset(rec->environment);
        m_system->setReverbProperties(&p);
    }
    // Channels count from 1 in the record, so 0 becomes -1, meaning no particular channel.
    int c = rec->channel - 1;
    if (rec->id == kControl) {
        FMOD::ChannelGroup* master = nullptr;
        m_system->getMasterChannelGroup(&master);
        // A command for one channel drops its queued sounds too, or Update would start the next
        // one as soon as the channel fell silent.
        if (c >= 0) {
            for (int i = (int)m_queue.GetSize() - 1; i >= 0; --i)
                if (m_queue[i]->channel == c) {
                    delete m_queue[i];
                    m_queue.RemoveAt(i);
                }
            FindChannel(c, nullptr, 1);
        } else if (rec->flags & 0x10) {
            if (master) {
                master->setMute((rec->flags & 1) != 0);
                master->setPaused((rec->flags & 2) != 0);
                // 255 is full volume, 1.0. A pitch outside the range above 0 up to 10 is ignored.
                master->setVolume(rec->volume / 255.0f);
                if (rec->frequency > 0 && rec->frequency <= 10)
                    master->setPitch(rec->frequency);
            }
        } else if (!(rec->soundFlags & 4) && rec->environment < 0) {
            StopAll();
        }
        return 1;
    }
    int entry = FindEntry(rec->id);
    if (entry >= 0) {
        // Waiting only makes sense behind a sound on the same channel; with a free channel, or
        // none given, it plays at once.
        if (!rec->wait || FindChannel(c, nullptr, 0) != 0) {
            PlaySample(entry, *rec, c);
            return 1;
        }
        QueuedSound* q = new QueuedSound;
        q->entry = entry;
        // The queue keeps its own copy, as the caller's record need not live until the sound's
        // turn comes.
        q->sound.Copy(*rec);
        q->channel = c;
        m_queue.Add(q);
        PreloadSample(entry, *rec);
        return 1;
    }
    if (g_lookingUp) {
        Report("Unable to load sound");
        return 1;
    }
    // The flag limits the retry to one round: if the sound is still unknown after the look-up, the
    // nested Play reports it instead of looking it up again. The retry succeeds only if the sound
    // was stored by the time lookupSound returned.
    g_lookingUp = 1;
    if (lookupSound)
        lookupSound(rec->id);
    Play(rec);
    g_lookingUp = 0;
    return 1;
}

// Returns the sample for the record's playback type, loading it on first use. The mode, including
// streaming, is fixed by the record that caused the load; later records share that sample. A
// failed load leaves the slot null, so the next call tries again.
FMOD::Sound* SoundManager::MakeSound(SoundEntry& e, const Sound& rec)
{
    FMOD_MODE mode = (e.kind == 1 && rec.repeat != 0) ? 0 : FMOD_ACCURATETIME;
    if (rec.flags & 4)
        mode |= FMOD_CREATESTREAM;
    int spatial = (rec.soundFlags & 3) ? 1 : 0;
    if (!e.sound[spatial]) {
        mode |= spatial ? FMOD_3D : FMOD_SOFTWARE;
        FMOD::Sound* s = nullptr;
        if (m_system->createSound(e.path, mode, nullptr, &s) != FMOD_OK)
            s = nullptr;
        e.sound[spatial] = s;
    }
    return e.sound[spatial];
}

int SoundManager::PlaySample(int entry, Sound& rec, int c)
{
    SoundEntry& e = m_sounds[entry];
    // In worlds below version 347, MIDI without a channel shares channel 1024, so a new tune
    // replaces the one playing.
    if (c < 0 && e.kind == 1 && worldVersion && worldVersion() < 347)
        c = 1024;
    FMOD::Sound* s = MakeSound(e, rec);
    if (!s) {
        Report("Unable to load sample");
        return 0;
    }
    FMOD::Channel* ch = nullptr;
    FMOD_CHANNELINDEX how = FMOD_CHANNEL_FREE;
    if (c >= 0) {
        // An update record changes the settings of the sound already playing without restarting
        // it. If the channel is silent, it starts the sound like any other record.
        if (rec.flags & 0x10) {
            if (FindChannel(c, &ch, 0) == 0) {
                ApplyChannelSettings(ch, rec);
                return 1;
            }
        } else if (FindChannel(c, &ch, 1) == 0) {
            how = FMOD_CHANNEL_REUSE;
        }
    }
    bool fresh = how == FMOD_CHANNEL_FREE;
    if (fresh)
        ch = nullptr;
    // Starts paused so that nothing is heard before volume, position and the rest are set;
    // ApplyChannelSettings lifts the pause.
    if (m_system->playSound(how, s, true, &ch) != FMOD_OK || !ch) {
        Report("Unable to play sample");
        return 0;
    }
    unsigned length = 0;
    s->getLength(&length, FMOD_TIMEUNIT_MS);
    // Cancels an unloading time left over from an earlier idle spell.
    e.release[(rec.soundFlags & 3) ? 1 : 0] = kInUse;
    // Backward playback has to begin at the end. The check for a length of 0 prevents the unsigned
    // subtraction from wrapping.
    if (!(rec.frequency >= 0))
        ch->setPosition(length ? length - 1 : 0, FMOD_TIMEUNIT_MS);
    // A reused channel already has its entry in the list.
    if (fresh) {
        ChannelEntry ce;
        ce.number = c;
        ce.channel = ch;
        m_channels.Add(ce);
    }
    ApplyChannelSettings(ch, rec);
    return 1;
}

// Loads a queued sound ahead of its turn. Update may unload it again during a long wait;
// PlaySample then loads it anew.
void SoundManager::PreloadSample(int entry, const Sound& rec)
{
    SoundEntry& e = m_sounds[entry];
    if (MakeSound(e, rec))
        e.release[(rec.soundFlags & 3) ? 1 : 0] = kInUse;
}

void SoundManager::ApplyChannelSettings(FMOD::Channel* ch, Sound& rec)
{
    ch->setMode(rec.repeat == 1 ? FMOD_LOOP_NORMAL : rec.repeat == 2 ? FMOD_LOOP_BIDI : FMOD_LOOP_OFF);
    ch->setVolume(rec.volume / 255.0f);
    // Maps 0 to -1 (left), 128 to the centre and 255 to just under 1; a negative pan leaves the
    // channel as it is.
    if (rec.pan >= 0)
        ch->setPan((rec.pan - 128) / 128.0f);
    if (rec.frequency != 0) {
        // Small values are factors of the current rate: 0.5 at 44100 Hz gives 22050. From 100 up,
        // or below -100, the value is in Hz, and 0 changes nothing. The result is written back
        // into the caller's record.
        if (rec.frequency >= -100 && rec.frequency < 100) {
            float current = 0;
            ch->getFrequency(&current);
            rec.frequency = current * rec.frequency;
        }
        ch->setFrequency(rec.frequency);
    }
    ch->setPriority(rec.priority);
    if (rec.soundFlags & 1) {
        FMOD_VECTOR pos = {-rec.x, rec.y, rec.z}, vel = {0, 0, 0};
        // The huge maximum distance lets the sound keep fading instead of levelling off at a
        // nearer limit.
        ch->set3DMinMaxDistance(rec.falloff, 1e9f);
        ch->set3DAttributes(&pos, &vel);
    }
    if (rec.soundFlags & 2) {
        FMOD_REVERB_CHANNELPROPERTIES p = ToChannelReverb(rec.channelReverb);
        ch->setReverbProperties(&p);
    }
    ch->setMute((rec.flags & 1) != 0);
    // Comes last, since for a new sound this is the moment it becomes audible.
    ch->setPaused((rec.flags & 2) != 0);
}

void SoundManager::Update()
{
    if (!m_system)
        return;
    // Runs in queue order. Once a sound starts, its channel counts as busy, so later ones for that
    // channel wait for their turn. A sound that fails to start is dropped and does not block those
    // behind it.
    for (int i = 0; i < m_queue.GetSize();) {
        QueuedSound* q = m_queue[i];
        if (FindChannel(q->channel, nullptr, 0) != 0) {
            m_queue.RemoveAt(i);
            PlaySample(q->entry, q->sound, q->channel);
            delete q;
        } else {
            ++i;
        }
    }
    if (m_sounds.GetSize() > 0) {
        // One entry is examined per call, in rotation, to keep each call cheap.
        if (m_releaseIndex >= m_sounds.GetSize())
            m_releaseIndex = 0;
        SoundEntry& e = m_sounds[m_releaseIndex++];
        const uint32_t now = (uint32_t)Now();
        for (int k = 0; k < 2; ++k) {
            if (!e.sound[k])
                continue;
            bool used = false;
            for (int i = 0; i < m_channels.GetSize() && !used; ++i) {
                FMOD::Sound* cur = nullptr;
                bool playing = false;
                FMOD::Channel* ch = m_channels[i].channel;
                used = ch && ch->isPlaying(&playing) == FMOD_OK && playing && ch->getCurrentSound(&cur) == FMOD_OK &&
                       cur == e.sound[k];
            }
            // The first visit that finds the sample idle sets a deadline 300 ahead on the Now()
            // clock: idle at 1000 means it is unloaded on the first visit after 1300. Playing
            // again in the meantime cancels it.
            if (used)
                e.release[k] = kInUse;
            else if (e.release[k] == kInUse)
                e.release[k] = now + 300;
        }
        for (int k = 0; k < 2; ++k) {
            // In use never compares as past.
            if (e.sound[k] && e.release[k] != kInUse && e.release[k] < now) {
                e.sound[k]->release();
                e.sound[k] = nullptr;
                e.release[k] = kInUse;
            }
        }
    }
    m_system->update();
}

// Stops what is sounding but leaves the channel list alone; FindChannel clears out the stopped
// channels on its next run.
void SoundManager::StopAll()
{
    if (!m_system)
        return;
    FMOD::ChannelGroup* master = nullptr;
    if (m_system->getMasterChannelGroup(&master) == FMOD_OK && master)
        master->stop();
}

// Returns to the state without sounds but keeps the FMOD system for further use. Playback stops
// before the samples are released, and the queue is emptied along with the entries its indexes
// refer to.
void SoundManager::Reset()
{
    StopAll();
    for (int i = 0; i < m_sounds.GetSize(); ++i)
        for (int k = 0; k < 2; ++k)
            if (m_sounds[i].sound[k])
                m_sounds[i].sound[k]->release();
    m_sounds.RemoveAll();
    for (int i = 0; i < m_queue.GetSize(); ++i)
        delete m_queue[i];
    m_queue.RemoveAll();
    m_channels.RemoveAll();
    m_releaseIndex = 0;
}
