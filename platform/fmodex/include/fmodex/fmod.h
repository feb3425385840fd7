#pragma once
// The sound API of the FMOD Ex stand-in: a software mixer in fmodex.dll.
//
// The library exports one C entry, FMOD_System_Create; every other call is a
// virtual member of the objects it hands out, so a caller that loads the
// library at run time needs nothing but that one address.
#include <stddef.h>

typedef enum {
    FMOD_OK = 0,
    FMOD_ERR_BADCOMMAND,
    FMOD_ERR_CHANNEL_ALLOC,
    FMOD_ERR_FILE_BAD,
    FMOD_ERR_FILE_NOTFOUND,
    FMOD_ERR_FORMAT,
    FMOD_ERR_INITIALIZED,
    FMOD_ERR_INVALID_HANDLE,
    FMOD_ERR_INVALID_PARAM,
    FMOD_ERR_MEMORY,
    FMOD_ERR_OUTPUT_INIT,
    FMOD_ERR_UNINITIALIZED,
    FMOD_ERR_UNSUPPORTED,
} FMOD_RESULT;

typedef unsigned int FMOD_MODE;
#define FMOD_DEFAULT        0x00000000
#define FMOD_LOOP_OFF       0x00000001
#define FMOD_LOOP_NORMAL    0x00000002
#define FMOD_LOOP_BIDI      0x00000004
#define FMOD_2D             0x00000008
#define FMOD_3D             0x00000010
#define FMOD_HARDWARE       0x00000020
#define FMOD_SOFTWARE       0x00000040
#define FMOD_CREATESTREAM   0x00000080
#define FMOD_CREATESAMPLE   0x00000100
#define FMOD_ACCURATETIME   0x00004000

typedef unsigned int FMOD_INITFLAGS;
#define FMOD_INIT_NORMAL    0x00000000

typedef unsigned int FMOD_TIMEUNIT;
#define FMOD_TIMEUNIT_MS    0x00000001
#define FMOD_TIMEUNIT_PCM   0x00000002

typedef int FMOD_CHANNELINDEX;
#define FMOD_CHANNEL_FREE   (-1)
#define FMOD_CHANNEL_REUSE  (-2)

typedef enum {
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_NOSOUND,
    FMOD_OUTPUTTYPE_WAVWRITER,
    FMOD_OUTPUTTYPE_NOSOUND_NRT,
    FMOD_OUTPUTTYPE_WAVWRITER_NRT,
    FMOD_OUTPUTTYPE_WINMM,
} FMOD_OUTPUTTYPE;

typedef struct {
    float x, y, z;
} FMOD_VECTOR;

typedef struct {
    int Instance;
    int Environment;
    float EnvSize;
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    FMOD_VECTOR ReflectionsPan;
    int Reverb;
    float ReverbDelay;
    FMOD_VECTOR ReverbPan;
    float EchoTime;
    float EchoDepth;
    float ModulationTime;
    float ModulationDepth;
    float AirAbsorptionHF;
    float HFReference;
    float LFReference;
    float RoomRolloffFactor;
    float Diffusion;
    float Density;
    unsigned int Flags;
} FMOD_REVERB_PROPERTIES;

typedef struct {
    int Direct;
    int DirectHF;
    int Room;
    int RoomHF;
    int Obstruction;
    float ObstructionLFRatio;
    int Occlusion;
    float OcclusionLFRatio;
    float OcclusionRoomRatio;
    float OcclusionDirectRatio;
    int Exclusion;
    float ExclusionLFRatio;
    int OutsideVolumeHF;
    float DopplerFactor;
    float RolloffFactor;
    float RoomRolloffFactor;
    float AirAbsorptionFactor;
    unsigned int Flags;
} FMOD_REVERB_CHANNELPROPERTIES;

// The 26 standard environments, generic (0) to psychotic (25). The values are
// this library's own; the mixer keeps reverb settings but renders no reverb.
#define FMOD_PRESET_COUNT 26
static inline FMOD_REVERB_PROPERTIES FMOD_ReverbPreset(int index)
{
    // size (m), diffusion, room, room HF, decay (s), reflections, reverb
    static const float t[FMOD_PRESET_COUNT][7] = {
        {7.5f, 1.0f, -1000, -100, 1.49f, -2602, 200},   {1.4f, 1.0f, -1000, -6000, 0.17f, -1204, 207},
        {1.9f, 1.0f, -1000, -454, 0.40f, -1646, 53},    {1.4f, 1.0f, -1000, -1200, 1.49f, -370, 1030},
        {2.5f, 1.0f, -1000, -6000, 0.50f, -1376, -1104}, {11.6f, 1.0f, -1000, -300, 2.31f, -711, 83},
        {21.6f, 1.0f, -1000, -476, 4.32f, -789, -289},  {19.6f, 1.0f, -1000, -500, 3.92f, -1230, -2},
        {14.6f, 1.0f, -1000, 0, 2.91f, -602, -302},     {36.2f, 1.0f, -1000, -698, 7.24f, -1166, 16},
        {50.3f, 1.0f, -1000, -1000, 10.05f, -602, 198}, {1.9f, 1.0f, -1000, -4000, 0.30f, -1831, 1530},
        {1.8f, 1.0f, -1000, -300, 1.49f, -1219, 441},   {13.5f, 1.0f, -1000, -237, 2.70f, -1214, 395},
        {7.5f, 0.3f, -1000, -270, 1.49f, -1204, -4},    {38.0f, 0.3f, -1000, -3300, 1.49f, -2560, -229},
        {7.5f, 0.5f, -1000, -800, 1.49f, -2273, -1691}, {100.0f, 0.27f, -1000, -2500, 1.49f, -2780, -1434},
        {17.5f, 1.0f, -1000, -1000, 1.49f, -10000, -1000}, {42.5f, 0.21f, -1000, -2000, 1.49f, -2466, -1926},
        {8.3f, 1.0f, -1000, 0, 1.65f, -1363, -1153},    {1.7f, 0.8f, -1000, -1000, 2.81f, 429, 1023},
        {1.8f, 1.0f, -1000, -4000, 1.49f, -449, 1700},  {1.9f, 0.5f, -1000, 0, 8.39f, -115, 985},
        {1.8f, 0.6f, -1000, -400, 17.23f, -1713, -613}, {1.0f, 0.5f, -1000, -151, 7.56f, -626, 774},
    };
    FMOD_REVERB_PROPERTIES p = {};
    if (index < 0 || index >= FMOD_PRESET_COUNT)
        index = 0;
    const float* r = t[index];
    p.Instance = 0;
    p.Environment = index;
    p.EnvSize = r[0];
    p.EnvDiffusion = r[1];
    p.Room = (int)r[2];
    p.RoomHF = (int)r[3];
    p.DecayTime = r[4];
    p.DecayHFRatio = 0.83f;
    p.DecayLFRatio = 1.0f;
    p.Reflections = (int)r[5];
    p.ReflectionsDelay = 0.007f;
    p.Reverb = (int)r[6];
    p.ReverbDelay = 0.011f;
    p.EchoTime = 0.25f;
    p.ModulationTime = 0.25f;
    p.AirAbsorptionHF = -5.0f;
    p.HFReference = 5000.0f;
    p.LFReference = 250.0f;
    p.Diffusion = 100.0f;
    p.Density = 100.0f;
    p.Flags = 0x3F;
    return p;
}

namespace FMOD {

class Sound;
class Channel;
class ChannelGroup;

// A sound created from a file: whole in memory, or decoded while it plays
// (FMOD_CREATESTREAM).
class Sound {
public:
    virtual FMOD_RESULT release() = 0;
    virtual FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT unit) = 0;
    // Own frequency (Hz), volume, pan and priority of new channels.
    virtual FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority) = 0;
    virtual FMOD_RESULT getMode(FMOD_MODE* mode) = 0;

protected:
    virtual ~Sound() {}
};

// A playing voice. The handle stays valid for the system's life; once its
// sound ended or was stopped, or its voice was given to another sound, calls
// answer FMOD_ERR_INVALID_HANDLE (isPlaying answers false).
class Channel {
public:
    virtual FMOD_RESULT stop() = 0;
    virtual FMOD_RESULT isPlaying(bool* playing) = 0;
    virtual FMOD_RESULT setPaused(bool paused) = 0;
    virtual FMOD_RESULT getPaused(bool* paused) = 0;
    virtual FMOD_RESULT setMute(bool mute) = 0;
    virtual FMOD_RESULT getMute(bool* mute) = 0;
    virtual FMOD_RESULT setVolume(float volume) = 0;
    virtual FMOD_RESULT getVolume(float* volume) = 0;
    // Hz; a negative frequency plays backwards.
    virtual FMOD_RESULT setFrequency(float frequency) = 0;
    virtual FMOD_RESULT getFrequency(float* frequency) = 0;
    // -1 full left to 1 full right.
    virtual FMOD_RESULT setPan(float pan) = 0;
    virtual FMOD_RESULT getPan(float* pan) = 0;
    virtual FMOD_RESULT setPriority(int priority) = 0;
    virtual FMOD_RESULT getPriority(int* priority) = 0;
    // FMOD_LOOP_OFF, FMOD_LOOP_NORMAL or FMOD_LOOP_BIDI.
    virtual FMOD_RESULT setMode(FMOD_MODE mode) = 0;
    virtual FMOD_RESULT getMode(FMOD_MODE* mode) = 0;
    // -1 loops for ever, 0 plays once, n repeats n more times.
    virtual FMOD_RESULT setLoopCount(int count) = 0;
    virtual FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT unit) = 0;
    virtual FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT unit) = 0;
    virtual FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel) = 0;
    virtual FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance) = 0;
    virtual FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop) = 0;
    virtual FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop) = 0;
    virtual FMOD_RESULT getCurrentSound(Sound** sound) = 0;

protected:
    virtual ~Channel() {}
};

// The master channel group: applies to every channel.
class ChannelGroup {
public:
    virtual FMOD_RESULT stop() = 0;
    virtual FMOD_RESULT setVolume(float volume) = 0;
    virtual FMOD_RESULT getVolume(float* volume) = 0;
    virtual FMOD_RESULT setMute(bool mute) = 0;
    virtual FMOD_RESULT getMute(bool* mute) = 0;
    virtual FMOD_RESULT setPaused(bool paused) = 0;
    virtual FMOD_RESULT getPaused(bool* paused) = 0;
    virtual FMOD_RESULT setPitch(float pitch) = 0;
    virtual FMOD_RESULT getPitch(float* pitch) = 0;

protected:
    virtual ~ChannelGroup() {}
};

class System {
public:
    // Stops everything and frees the system with its sounds and channels.
    virtual FMOD_RESULT release() = 0;
    // Before init only. AUTODETECT (the default) takes the FMODEX_OUTPUT
    // environment variable when set, else winmm when a device opens, else no
    // sound.
    virtual FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output) = 0;
    virtual FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output) = 0;
    // extradriverdata: the file name (const char*) for the WAV writers.
    virtual FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata) = 0;
    virtual FMOD_RESULT close() = 0;
    // Ends finished channels; the non-real-time outputs mix one block
    // (1024 frames) per call.
    virtual FMOD_RESULT update() = 0;
    virtual FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale) = 0;
    virtual FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel,
                                                const FMOD_VECTOR* forward, const FMOD_VECTOR* up) = 0;
    virtual FMOD_RESULT setReverbProperties(const FMOD_REVERB_PROPERTIES* prop) = 0;
    virtual FMOD_RESULT getReverbProperties(FMOD_REVERB_PROPERTIES* prop) = 0;
    virtual FMOD_RESULT createSound(const char* name, FMOD_MODE mode, void* exinfo, Sound** sound) = 0;
    virtual FMOD_RESULT createStream(const char* name, FMOD_MODE mode, void* exinfo, Sound** sound) = 0;
    virtual FMOD_RESULT playSound(FMOD_CHANNELINDEX index, Sound* sound, bool paused, Channel** channel) = 0;
    virtual FMOD_RESULT getMasterChannelGroup(ChannelGroup** group) = 0;
    virtual FMOD_RESULT getChannelsPlaying(int* channels) = 0;

protected:
    virtual ~System() {}
};

} // namespace FMOD

#define FMOD_OUTPUT_RATE 44100
#define FMOD_NRT_BLOCK 1024

#ifdef FMODEX_BUILD
#define FMODEX_API extern "C" __declspec(dllexport)
#else
#define FMODEX_API extern "C" __declspec(dllimport)
#endif

// The library's one export. Load it with LoadLibrary("fmodex.dll") and
// GetProcAddress(module, "FMOD_System_Create").
typedef FMOD_RESULT (*FMOD_SYSTEM_CREATE_FN)(FMOD::System** system);
FMODEX_API FMOD_RESULT FMOD_System_Create(FMOD::System** system);
