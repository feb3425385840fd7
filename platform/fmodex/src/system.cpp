// The system object: sounds, channel handles, the master group and the
// outputs (winmm wave out, no sound, WAV writer; real time or one block per
// update).
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "decode/midi.h"
#include "decode/vorbis.h"
#include "decode/wav.h"
#include "fmodex/fmod.h"
#include "mixer.h"

using namespace fmx;

namespace {

// Declared early because sounds, channels and the group each point back to the system that owns
// them.
class SystemImpl;

// A loaded sound. SystemImpl::sounds owns it, and release destroys it through the system, so the
// pointer is dead after that call.
class SoundImpl : public FMOD::Sound {
public:
    SystemImpl* sys = nullptr;
    // Shared with the voices that play it, so one copy of the samples serves several channels.
    std::shared_ptr<PcmSource> pcm;
    FMOD_MODE mode = 0;

    FMOD_RESULT release() override;
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT unit) override;
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority) override;
    FMOD_RESULT getMode(FMOD_MODE* m) override;
    ~SoundImpl() override {}
};

// A caller's handle to a voice. It stores the voice's index and the serial it had when the sound
// started; once that voice is stopped or given to another sound, the serials differ and most calls
// return FMOD_ERR_INVALID_HANDLE. The object itself stays in SystemImpl::handles, so a stale
// handle is still valid memory until the system is released.
class ChannelImpl : public FMOD::Channel {
public:
    SystemImpl* sys = nullptr;
    int voice = -1;
    uint32_t serial = 0;
    // Not owned; ReleaseSound sets it to null before the sound is destroyed.
    SoundImpl* sound = nullptr;

    Voice* V();
    FMOD_RESULT stop() override;
    FMOD_RESULT isPlaying(bool* playing) override;
    FMOD_RESULT setPaused(bool paused) override;
    FMOD_RESULT getPaused(bool* paused) override;
    FMOD_RESULT setMute(bool mute) override;
    FMOD_RESULT getMute(bool* mute) override;
    FMOD_RESULT setVolume(float volume) override;
    FMOD_RESULT getVolume(float* volume) override;
    FMOD_RESULT setFrequency(float frequency) override;
    FMOD_RESULT getFrequency(float* frequency) override;
    FMOD_RESULT setPan(float pan) override;
    FMOD_RESULT getPan(float* pan) override;
    FMOD_RESULT setPriority(int priority) override;
    FMOD_RESULT getPriority(int* priority) override;
    FMOD_RESULT setMode(FMOD_MODE mode) override;
    FMOD_RESULT getMode(FMOD_MODE* mode) override;
    FMOD_RESULT setLoopCount(int count) override;
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT unit) override;
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT unit) override;
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel) override;
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance) override;
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop) override;
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop) override;
    FMOD_RESULT getCurrentSound(FMOD::Sound** s) override;
    ~ChannelImpl() override {}

    // Kept for the getter to return; the mixer does not read it.
    FMOD_REVERB_CHANNELPROPERTIES reverb = {};
};

// The master group. It holds no settings of its own: its methods read and write the group fields
// of the Mixer, so they fail until init has made one.
class GroupImpl : public FMOD::ChannelGroup {
public:
    SystemImpl* sys = nullptr;
    FMOD_RESULT stop() override;
    FMOD_RESULT setVolume(float volume) override;
    FMOD_RESULT getVolume(float* volume) override;
    FMOD_RESULT setMute(bool mute) override;
    FMOD_RESULT getMute(bool* mute) override;
    FMOD_RESULT setPaused(bool paused) override;
    FMOD_RESULT getPaused(bool* paused) override;
    FMOD_RESULT setPitch(float pitch) override;
    FMOD_RESULT getPitch(float* pitch) override;
    ~GroupImpl() override {}
};

// 16-bit stereo WAV file; the sizes are written when it closes.
class WavWriter {
public:
    ~WavWriter() { Close(); }
    // Writes 44 zero bytes to hold the header's place, because the sizes are not known until
    // Close.
    bool Open(const char* path)
    {
        m_file = fopen(path, "wb");
        if (!m_file)
            return false;
        unsigned char h[44] = {};
        fwrite(h, 1, 44, m_file);
        m_frames = 0;
        return true;
    }
    void Write(const float* mix, size_t frames)
    {
        if (!m_file)
            return;
        std::vector<int16_t> pcm(frames * 2);
        for (size_t i = 0; i < frames * 2; ++i) {
            // Full scale 1.0 maps to 32767. The mixer adds voices without limiting them, so a sum
            // of 1.5 is clamped here to 32767 instead of wrapping to a negative sample.
            float v = mix[i] * 32767.0f;
            pcm[i] = (int16_t)(v > 32767.0f ? 32767 : (v < -32768.0f ? -32768 : std::lrint(v)));
        }
        fwrite(pcm.data(), sizeof(int16_t), pcm.size(), m_file);
        fflush(m_file);   // readable while it is written
        m_frames += frames;
    }
    // Fills in the header and closes the file. A second call finds no file and does nothing, so
    // both SystemImpl::close and the destructor may call it.
    void Close()
    {
        if (!m_file)
            return;
        // Two 16-bit samples make 4 bytes a frame: 44100 frames give 176400 bytes of data, and a
        // RIFF size of 36 more, 176436.
        uint32_t data = (uint32_t)(m_frames * 4);
        unsigned char h[44];
        auto le32 = [](unsigned char* p, uint32_t v) {
            p[0] = (unsigned char)v; p[1] = (unsigned char)(v >> 8); p[2] = (unsigned char)(v >> 16); p[3] = (unsigned char)(v >> 24);
        };
        memcpy(h, "RIFF", 4);
        le32(h + 4, 36 + data);
        // Writes two tags in one go: the form type at offset 8 and the format chunk's name at 12.
        memcpy(h + 8, "WAVEfmt ", 8);
        le32(h + 16, 16);
        // Encoding 1 is plain PCM, with 2 channels.
        h[20] = 1; h[21] = 0; h[22] = 2; h[23] = 0;
        le32(h + 24, FMOD_OUTPUT_RATE);
        le32(h + 28, FMOD_OUTPUT_RATE * 4);
        // 4 bytes a frame and 16 bits a sample, matching what Write stores.
        h[32] = 4; h[33] = 0; h[34] = 16; h[35] = 0;
        memcpy(h + 36, "data", 4);
        le32(h + 40, data);
        fseek(m_file, 0, SEEK_SET);
        fwrite(h, 1, 44, m_file);
        fclose(m_file);
        m_file = nullptr;
    }

private:
    FILE* m_file = nullptr;
    uint64_t m_frames = 0;
};

// Owns the mixer, sounds, handles and output devices. The caller's thread changes them under mu,
// while an output thread, if the chosen output needs one, pulls blocks through MixBlock, which
// takes the same lock. Without such a thread, update does the mixing. Calls run from setOutput
// through init to loading and playing, then close and release.
class SystemImpl : public FMOD::System {
public:
    // Guards the mixer and the lists. It is recursive because update holds it while calling
    // MixBlock, which locks it again.
    std::recursive_mutex mu;
    std::unique_ptr<Mixer> mixer;
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    bool initialised = false;
    GroupImpl group;
    std::vector<std::unique_ptr<SoundImpl>> sounds;
    // Entries are reused or added by playSound and removed on release, so pointers given to
    // callers stay good between the two.
    std::vector<std::unique_ptr<ChannelImpl>> handles;
    FMOD_REVERB_PROPERTIES reverb = FMOD_ReverbPreset(0);
    WavWriter wav;
    HWAVEOUT waveOut = nullptr;
    HANDLE waveEvent = nullptr;
    HMIDIOUT midiOut = nullptr;
    bool midiTried = false;
    std::thread thread;
    // Atomic because the output loops read it without holding mu.
    std::atomic<bool> stopping{false};

    SystemImpl() { group.sys = this; }
    ~SystemImpl() override {}

    FMOD_RESULT release() override
    {
        // Joins the output thread first, so nothing is mixing while the mixer goes away.
        close();
        {
            // The inner block lets go of the lock before delete, which destroys the mutex itself.
            std::lock_guard<std::recursive_mutex> lock(mu);
            mixer.reset();
            sounds.clear();
            handles.clear();
        }
        delete this;
        return FMOD_OK;
    }

    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE o) override
    {
        std::lock_guard<std::recursive_mutex> lock(mu);
        // The output cannot change while running, since init has already opened its device or file
        // and chosen its thread.
        if (initialised)
            return FMOD_ERR_INITIALIZED;
        if (o < FMOD_OUTPUTTYPE_AUTODETECT || o > FMOD_OUTPUTTYPE_WINMM)
            return FMOD_ERR_INVALID_PARAM;
        output = o;
        return FMOD_OK;
    }

    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* o) override
    {
        if (!o)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::recursive_mutex> lock(mu);
        *o = output;
        return FMOD_OK;
    }

    // Looks the output up by name, ignoring case. An unset or unknown name falls back to automatic
    // choice.
    static FMOD_OUTPUTTYPE FromEnvironment()
    {
        char v[64] = {};
        if (!GetEnvironmentVariableA("FMODEX_OUTPUT", v, sizeof v))
            return FMOD_OUTPUTTYPE_AUTODETECT;
        static const struct { const char* name; FMOD_OUTPUTTYPE type; } names[] = {
            {"nosound", FMOD_OUTPUTTYPE_NOSOUND},         {"wavwriter", FMOD_OUTPUTTYPE_WAVWRITER},
            {"nosound_nrt", FMOD_OUTPUTTYPE_NOSOUND_NRT}, {"wavwriter_nrt", FMOD_OUTPUTTYPE_WAVWRITER_NRT},
            {"winmm", FMOD_OUTPUTTYPE_WINMM},
        };
        for (const auto& n : names)
            if (lstrcmpiA(v, n.name) == 0)
                return n.type;
        return FMOD_OUTPUTTYPE_AUTODETECT;
    }

    // Opens the default wave device for 16-bit stereo. On failure both handles are back to null,
    // so init can fall back to another output and close has nothing to undo.
    bool OpenWaveOut()
    {
        if (waveOutGetNumDevs() == 0)
            return false;
        WAVEFORMATEX wf = {};
        wf.wFormatTag = WAVE_FORMAT_PCM;
        wf.nChannels = 2;
        wf.nSamplesPerSec = FMOD_OUTPUT_RATE;
        wf.wBitsPerSample = 16;
        wf.nBlockAlign = 4;
        wf.nAvgBytesPerSec = FMOD_OUTPUT_RATE * 4;
        // An auto-reset event: the driver signals it when a buffer finishes, and one wait in
        // WaveOutLoop consumes the signal.
        waveEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (waveOutOpen(&waveOut, WAVE_MAPPER, &wf, (DWORD_PTR)waveEvent, 0, CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            waveOut = nullptr;
            CloseHandle(waveEvent);
            waveEvent = nullptr;
            return false;
        }
        return true;
    }

    // Settles the output, opens what it needs, makes the mixer and starts a thread if that output
    // runs in real time. The state is marked initialised only after the device or file has opened,
    // so those failures leave the system uninitialised.
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS, void* extradriverdata) override
    {
        std::lock_guard<std::recursive_mutex> lock(mu);
        if (initialised)
            return FMOD_ERR_INITIALIZED;
        if (maxchannels < 1 || maxchannels > 4093)
            return FMOD_ERR_INVALID_PARAM;
        // A type set through setOutput wins over the environment, which is asked only when the
        // choice is automatic.
        FMOD_OUTPUTTYPE o = output;
        if (o == FMOD_OUTPUTTYPE_AUTODETECT)
            o = FromEnvironment();
        // The driver data is read as a zero-terminated file name. Without one the environment
        // variable is used, then a default name.
        std::string file = extradriverdata ? (const char*)extradriverdata : "";
        if (file.empty()) {
            char v[MAX_PATH] = {};
            file = GetEnvironmentVariableA("FMODEX_WAVFILE", v, sizeof v) ? v : "fmodoutput.wav";
        }
        // An automatic choice never fails for lack of a device: it falls back to NOSOUND, which
        // still moves the voices in real time. An explicit WINMM request reports the failure.
        if (o == FMOD_OUTPUTTYPE_AUTODETECT)
            o = OpenWaveOut() ? FMOD_OUTPUTTYPE_WINMM : FMOD_OUTPUTTYPE_NOSOUND;
        else if (o == FMOD_OUTPUTTYPE_WINMM && !OpenWaveOut())
            return FMOD_ERR_OUTPUT_INIT;
        if ((o == FMOD_OUTPUTTYPE_WAVWRITER || o == FMOD_OUTPUTTYPE_WAVWRITER_NRT) && !wav.Open(file.c_str()))
            return FMOD_ERR_OUTPUT_INIT;
        // Stores the settled type, which update and ClockLoop test to decide whether to mix or
        // write.
        output = o;
        mixer.reset(new Mixer(maxchannels, FMOD_OUTPUT_RATE));
        // Looks at midiOut on each message, because the device is opened later, when a MIDI file
        // is loaded. Until then messages are dropped.
        mixer->midiSink = [this](uint32_t msg) {
            if (midiOut)
                midiOutShortMsg(midiOut, msg);
        };
        initialised = true;
        // Must be cleared before the thread starts; after an earlier close it is still true and
        // the loop would end at once.
        stopping = false;
        // The NRT outputs get no thread and advance by one block for each update call.
        if (o == FMOD_OUTPUTTYPE_WINMM)
            thread = std::thread([this] { WaveOutLoop(); });
        else if (o == FMOD_OUTPUTTYPE_NOSOUND || o == FMOD_OUTPUTTYPE_WAVWRITER)
            thread = std::thread([this] { ClockLoop(); });
        return FMOD_OK;
    }

    FMOD_RESULT close() override
    {
        // The thread is told to stop and joined before mu is taken. It locks mu in MixBlock, so
        // joining it while holding the lock could wait for ever.
        stopping = true;
        if (thread.joinable())
            thread.join();
        std::lock_guard<std::recursive_mutex> lock(mu);
        // Voices stop while the MIDI device is still open, so that the all-notes-off messages
        // reach it.
        if (mixer)
            mixer->StopAll();
        if (waveOut) {
            // Reset hands back the buffers still queued; closing the device fails while it holds
            // some.
            waveOutReset(waveOut);
            waveOutClose(waveOut);
            waveOut = nullptr;
        }
        if (waveEvent) {
            CloseHandle(waveEvent);
            waveEvent = nullptr;
        }
        if (midiOut) {
            midiOutReset(midiOut);
            midiOutClose(midiOut);
            midiOut = nullptr;
        }
        wav.Close();
        initialised = false;
        return FMOD_OK;
    }

    // Mixes frames under the lock into buf (2 floats a frame).
    void MixBlock(float* buf, size_t frames)
    {
        // Mix adds to what is there, so the buffer must start at zero. It also gives silence when
        // the group is paused.
        std::fill(buf, buf + frames * 2, 0.0f);
        std::lock_guard<std::recursive_mutex> lock(mu);
        if (mixer)
            mixer->Mix(buf, frames);
    }

    // Paces the outputs that have no device by the performance counter. The frames due are worked
    // out from the start time, not added up from the sleeps, so late wake-ups do not build up
    // drift: at 44100 Hz, one second after the start 44100 frames are due however long each sleep
    // took.
    void ClockLoop()
    {
        LARGE_INTEGER freq, start, now;
        QueryPerformanceFrequency(&freq);
        QueryPerformanceCounter(&start);
        uint64_t done = 0;
        std::vector<float> buf(FMOD_NRT_BLOCK * 2);
        while (!stopping) {
            Sleep(10);
            QueryPerformanceCounter(&now);
            uint64_t due = (uint64_t)((double)(now.QuadPart - start.QuadPart) * FMOD_OUTPUT_RATE / freq.QuadPart);
            // Catches up in blocks no larger than buf, and tests stopping each time so that a long
            // backlog does not hold up close.
            while (done < due && !stopping) {
                size_t n = (size_t)std::min<uint64_t>(due - done, FMOD_NRT_BLOCK);
                MixBlock(buf.data(), n);
                // Written without the lock: with this output no other code writes the file, and
                // close joins this thread before closing it.
                if (output == FMOD_OUTPUTTYPE_WAVWRITER)
                    wav.Write(buf.data(), n);
                done += n;
            }
        }
    }

    // Keeps four buffers queued on the wave device, refilling each one the driver has finished
    // with. The headers and samples are locals, so the driver must have given them back before
    // this returns.
    void WaveOutLoop()
    {
        const int kBuffers = 4;
        std::vector<float> mix(FMOD_NRT_BLOCK * 2);
        // The outer vector is never resized, so the data pointers stored in the headers stay good.
        std::vector<std::vector<int16_t>> pcm(kBuffers, std::vector<int16_t>(FMOD_NRT_BLOCK * 2));
        WAVEHDR hdr[kBuffers] = {};
        for (int i = 0; i < kBuffers; ++i) {
            hdr[i].lpData = (LPSTR)pcm[(size_t)i].data();
            hdr[i].dwBufferLength = FMOD_NRT_BLOCK * 4;
            waveOutPrepareHeader(waveOut, &hdr[i], sizeof(WAVEHDR));
            // Marks the buffers as finished so that the first pass fills and queues them like any
            // later one.
            hdr[i].dwFlags |= WHDR_DONE;
        }
        while (!stopping) {
            for (int i = 0; i < kBuffers; ++i) {
                if (!(hdr[i].dwFlags & WHDR_DONE))
                    continue;
                MixBlock(mix.data(), FMOD_NRT_BLOCK);
                for (size_t k = 0; k < mix.size(); ++k) {
                    float v = mix[k] * 32767.0f;
                    pcm[(size_t)i][k] = (int16_t)(v > 32767.0f ? 32767 : (v < -32768.0f ? -32768 : std::lrint(v)));
                }
                // Cleared before queueing, so that seeing it set again means the driver is done
                // with the buffer.
                hdr[i].dwFlags &= ~WHDR_DONE;
                waveOutWrite(waveOut, &hdr[i], sizeof(WAVEHDR));
            }
            // The timeout makes the loop look at stopping again even if no buffer finishes.
            WaitForSingleObject(waveEvent, 50);
        }
        // Takes the queued buffers back from the driver; a header still in its queue cannot be
        // unprepared.
        waveOutReset(waveOut);
        for (int i = 0; i < kBuffers; ++i)
            waveOutUnprepareHeader(waveOut, &hdr[i], sizeof(WAVEHDR));
    }

    // Produces one block of FMOD_NRT_BLOCK frames for the NRT outputs, so there the sound's time
    // depends on the number of calls. For the other outputs it does no mixing, as their thread
    // does it.
    FMOD_RESULT update() override
    {
        std::lock_guard<std::recursive_mutex> lock(mu);
        if (!initialised)
            return FMOD_ERR_UNINITIALIZED;
        if (output == FMOD_OUTPUTTYPE_NOSOUND_NRT || output == FMOD_OUTPUTTYPE_WAVWRITER_NRT) {
            std::vector<float> buf(FMOD_NRT_BLOCK * 2);
            MixBlock(buf.data(), FMOD_NRT_BLOCK);
            if (output == FMOD_OUTPUTTYPE_WAVWRITER_NRT)
                wav.Write(buf.data(), FMOD_NRT_BLOCK);
        }
        return FMOD_OK;
    }

    // Uses just the rolloff scale. A negative one becomes 0, with which MixVoice's gain is min /
    // min = 1 at every distance.
    FMOD_RESULT set3DSettings(float, float, float rolloffscale) override
    {
        std::lock_guard<std::recursive_mutex> lock(mu);
        if (!mixer)
            return FMOD_ERR_UNINITIALIZED;
        mixer->rolloff = rolloffscale < 0 ? 0 : rolloffscale;
        return FMOD_OK;
    }

    // Supports the single listener 0 and takes its position alone; velocity and orientation are
    // ignored. A null position leaves the old one.
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR*, const FMOD_VECTOR*,
                                        const FMOD_VECTOR*) override
    {
        std::lock_guard<std::recursive_mutex> lock(mu);
        if (!mixer)
            return FMOD_ERR_UNINITIALIZED;
        if (listener != 0)
            return FMOD_ERR_INVALID_PARAM;
        if (pos) {
            mixer->listenerX = pos->x;
            mixer->listenerY = pos->y;
            mixer->listenerZ = pos->z;
        }
        return FMOD_OK;
    }

    // Stored for the getter; the mixer has no reverb to apply it to.
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_PROPERTIES* prop) override
    {
        if (!prop)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::recursive_mutex> lock(mu);
        reverb = *prop;
        return FMOD_OK;
    }

    FMOD_RESULT getReverbProperties(FMOD_REVERB_PROPERTIES* prop) override
    {
        if (!prop)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::recursive_mutex> lock(mu);
        *prop = reverb;
        return FMOD_OK;
    }

    // Picks the decoder by the file's first four bytes, not by its name. A stream keeps its
    // decoder and reads blocks while playing; otherwise the samples are decoded here, with the
    // lock held, so mixing waits meanwhile. MIDI is parsed whole in both cases. *out is null until
    // success, so an error never leaves an old pointer there.
    FMOD_RESULT Load(const char* name, FMOD_MODE mode, FMOD::Sound** out)
    {
        if (!name || !out)
            return FMOD_ERR_INVALID_PARAM;
        *out = nullptr;
        std::lock_guard<std::recursive_mutex> lock(mu);
        if (!initialised)
            return FMOD_ERR_UNINITIALIZED;
        auto file = std::make_shared<FileSource>();
        if (!file->Open(name))
            return FMOD_ERR_FILE_NOTFOUND;
        unsigned char magic[4] = {};
        if (file->ReadAt(0, magic, 4) != 4)
            return FMOD_ERR_FORMAT;
        std::shared_ptr<PcmSource> pcm;
        bool stream = (mode & FMOD_CREATESTREAM) != 0;
        if (memcmp(magic, "RIFF", 4) == 0) {
            WavFormat f;
            if (!ParseWav(*file, &f, nullptr))
                return FMOD_ERR_FORMAT;
            if (stream) {
                auto s = std::make_shared<StreamPcm>();
                // The copy of the shared pointer keeps the file open for as long as the stream
                // exists.
                s->read = [file, f](uint64_t first, float* o, size_t n) { return ReadWavFrames(*file, f, first, o, n); };
                pcm = s;
            } else {
                auto m = std::make_shared<MemoryPcm>();
                // Caps decoded sound at 268435456 samples over all channels, so stereo may have
                // 134217728 frames. Dividing keeps the test itself from overflowing.
                if (f.frames > (256u << 20) / (uint64_t)f.channels)
                    return FMOD_ERR_MEMORY;
                m->data.resize((size_t)f.frames * (size_t)f.channels);
                // Uses the count actually read, so a failed or short read never leaves unread
                // samples to be played.
                m->frames = ReadWavFrames(*file, f, 0, m->data.data(), (size_t)f.frames);
                m->channels = f.channels;
                m->rate = f.rate;
                pcm = m;
            }
            pcm->channels = f.channels;
            pcm->rate = f.rate;
            if (stream)
                pcm->frames = f.frames;
        } else if (memcmp(magic, "OggS", 4) == 0) {
            // The decoder opens the file again by name; the handle used for the first bytes closes
            // when Load returns.
            auto v = std::make_shared<VorbisFile>();
            if (!v->OpenFile(name))
                return FMOD_ERR_FORMAT;
            if (stream) {
                auto s = std::make_shared<StreamPcm>();
                // Holds the decoder by shared pointer. Voices on the same stream share its
                // position too, and VorbisFile::Read seeks when they differ.
                s->read = [v](uint64_t first, float* o, size_t n) { return v->Read(first, o, n); };
                pcm = s;
            } else {
                auto m = std::make_shared<MemoryPcm>();
                // VorbisFile refuses fewer than one channel, so this does not divide by zero.
                if (v->Frames() > (256u << 20) / (uint64_t)v->Channels())
                    return FMOD_ERR_MEMORY;
                m->data.resize((size_t)v->Frames() * (size_t)v->Channels());
                m->frames = v->Read(0, m->data.data(), (size_t)v->Frames());
                pcm = m;
            }
            pcm->channels = v->Channels();
            pcm->rate = v->Rate();
            if (stream)
                pcm->frames = v->Frames();
        } else if (memcmp(magic, "MThd", 4) == 0) {
            uint64_t size = file->Size();
            // The same limit as ParseMidi's, tested here before the memory is allocated.
            if (size > (16u << 20))
                return FMOD_ERR_FORMAT;
            std::vector<uint8_t> bytes((size_t)size);
            if (file->ReadAt(0, bytes.data(), bytes.size()) != bytes.size())
                return FMOD_ERR_FILE_BAD;
            auto m = std::make_shared<MidiPcm>();
            if (!ParseMidi(bytes.data(), bytes.size(), &m->song, nullptr))
                return FMOD_ERR_FORMAT;
            m->rate = FMOD_OUTPUT_RATE;
            m->channels = 1;
            // The extra frame keeps a song of zero length from having no frames, which MixVoice
            // would end before sending its messages. At 44100 Hz, 1000 ms gives 44101 frames.
            m->frames = (uint64_t)(m->song.lengthMs * FMOD_OUTPUT_RATE / 1000.0) + 1;
            pcm = m;
            // Opens the MIDI device when the first song is loaded. Having none is no error: the
            // song loads and keeps time, but its messages go nowhere.
            if (!midiTried) {
                midiTried = true;
                if (midiOutGetNumDevs() > 0 && midiOutOpen(&midiOut, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
                    midiOut = nullptr;
            }
        } else {
            return FMOD_ERR_FORMAT;
        }
        // The system's list owns the sound; the caller gets a plain pointer, good until the sound
        // or the system is released.
        auto s = std::make_unique<SoundImpl>();
        s->sys = this;
        s->pcm = pcm;
        s->mode = mode;
        *out = s.get();
        sounds.push_back(std::move(s));
        return FMOD_OK;
    }

    // Decodes in full unless mode already asks for a stream. The third argument is ignored.
    FMOD_RESULT createSound(const char* name, FMOD_MODE mode, void*, FMOD::Sound** sound) override
    {
        return Load(name, mode, sound);
    }

    FMOD_RESULT createStream(const char* name, FMOD_MODE mode, void*, FMOD::Sound** sound) override
    {
        return Load(name, mode | FMOD_CREATESTREAM, sound);
    }

    // Starts a sound on a chosen voice, on the voice of a reused handle, or on one that
    // Mixer::Start picks. The handle is then tied to the voice by index and serial. It runs under
    // one lock, so the output thread cannot mix the voice before its settings are in place.
    FMOD_RESULT playSound(FMOD_CHANNELINDEX index, FMOD::Sound* sound, bool paused, FMOD::Channel** channel) override
    {
        std::lock_guard<std::recursive_mutex> lock(mu);
        if (!initialised)
            return FMOD_ERR_UNINITIALIZED;
        SoundImpl* s = Find(sound);
        if (!s || !channel)
            return FMOD_ERR_INVALID_PARAM;
        ChannelImpl* h = nullptr;
        int voice = -1;
        if (index == FMOD_CHANNEL_REUSE && *channel) {
            // Compares addresses without following the caller's pointer, so an unknown handle is
            // refused, not read.
            for (auto& c : handles)
                if (c.get() == *channel)
                    h = c.get();
            if (!h)
                return FMOD_ERR_INVALID_HANDLE;
            // V checks the serial, so a stale handle does not stop a sound that has since taken
            // over its voice.
            if (h->V())
                mixer->Stop(h->voice);
        } else if (index >= 0) {
            if (index >= mixer->VoiceCount())
                return FMOD_ERR_INVALID_PARAM;
            if (mixer->At(index).active)
                mixer->Stop(index);
            voice = index;
        }
        // A reused handle keeps its former voice when that is free, even if its sound ended long
        // ago. Otherwise another voice is picked below.
        if (h && h->voice >= 0 && h->voice < mixer->VoiceCount() && !mixer->At(h->voice).active)
            voice = h->voice;
        // 128 is the default priority, the one getDefaults reports; setPriority can change it
        // afterwards.
        voice = voice >= 0 ? mixer->StartOn(voice, s->pcm, 128) : mixer->Start(s->pcm, 128);
        if (voice < 0)
            return FMOD_ERR_CHANNEL_ALLOC;
        if (!h) {
            handles.push_back(std::make_unique<ChannelImpl>());
            h = handles.back().get();
            h->sys = this;
        }
        Voice& v = mixer->At(voice);
        // StartOn creates the voice unpaused. Setting this under the lock means a paused start
        // lets no sound out first.
        v.paused = paused;
        // When both loop flags are set, the normal loop wins.
        v.loop = s->mode & FMOD_LOOP_NORMAL ? kLoopNormal : (s->mode & FMOD_LOOP_BIDI ? kLoopBidi : kLoopOff);
        v.spatial = (s->mode & FMOD_3D) != 0;
        h->voice = voice;
        // Copied after the start, because StartOn gives the voice a new serial.
        h->serial = v.serial;
        h->sound = s;
        h->reverb = FMOD_REVERB_CHANNELPROPERTIES();
        *channel = h;
        return FMOD_OK;
    }

    FMOD_RESULT getMasterChannelGroup(FMOD::ChannelGroup** g) override
    {
        if (!g)
            return FMOD_ERR_INVALID_PARAM;
        *g = &group;
        return FMOD_OK;
    }

    FMOD_RESULT getChannelsPlaying(int* n) override
    {
        if (!n)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::recursive_mutex> lock(mu);
        *n = mixer ? mixer->Playing() : 0;
        return FMOD_OK;
    }

    // Looks a sound up by address without reading it, so a pointer already released gives null.
    // Callers hold mu.
    SoundImpl* Find(FMOD::Sound* sound)
    {
        for (auto& s : sounds)
            if (s.get() == sound)
                return s.get();
        return nullptr;
    }

    // The order matters: the voices stop and the handles forget the sound before erase destroys
    // it. After the erase s must not be touched.
    void ReleaseSound(SoundImpl* s)
    {
        std::lock_guard<std::recursive_mutex> lock(mu);
        if (mixer)
            mixer->StopSource(s->pcm.get());
        for (auto& h : handles)
            if (h->sound == s)
                h->sound = nullptr;
        for (size_t i = 0; i < sounds.size(); ++i)
            if (sounds[i].get() == s) {
                sounds.erase(sounds.begin() + (ptrdiff_t)i);
                return;
            }
    }
};

FMOD_RESULT SoundImpl::release()
{
    // This object is gone when the call returns, so no member may be used after it.
    sys->ReleaseSound(this);
    return FMOD_OK;
}

// Milliseconds are rounded down: 66150 frames at 44100 Hz give 1500. The product is 64-bit, and
// the loaders refuse a rate below 1, so the division holds.
FMOD_RESULT SoundImpl::getLength(unsigned int* length, FMOD_TIMEUNIT unit)
{
    if (!length)
        return FMOD_ERR_INVALID_PARAM;
    if (unit == FMOD_TIMEUNIT_PCM)
        *length = (unsigned)pcm->frames;
    else if (unit == FMOD_TIMEUNIT_MS)
        *length = (unsigned)(pcm->frames * 1000 / (uint64_t)pcm->rate);
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

// Each pointer may be null to skip that value. These match what playSound gives a new voice.
FMOD_RESULT SoundImpl::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    if (frequency)
        *frequency = (float)pcm->rate;
    if (volume)
        *volume = 1.0f;
    if (pan)
        *pan = 0.0f;
    if (priority)
        *priority = 128;
    return FMOD_OK;
}

FMOD_RESULT SoundImpl::getMode(FMOD_MODE* m)
{
    if (!m)
        return FMOD_ERR_INVALID_PARAM;
    *m = mode;
    return FMOD_OK;
}

// Returns the handle's voice, or null once the sound has ended, been stopped or lost its voice.
// Call it with mu held and drop the pointer before unlocking, as the output thread may end the
// voice at the next block.
Voice* ChannelImpl::V()
{
    if (!sys->mixer || voice < 0 || voice >= sys->mixer->VoiceCount())
        return nullptr;
    Voice& v = sys->mixer->At(voice);
    return v.active && v.serial == serial ? &v : nullptr;
}

// The whole tail of a channel method: lock, find the voice as v, run stmt, return. It declares
// variables and returns, so nothing can follow it. A comma outside parentheses in stmt would split
// the macro's argument.
#define CHANNEL_BODY(stmt)                                \
    std::lock_guard<std::recursive_mutex> lock(sys->mu);  \
    Voice* v = V();                                       \
    if (!v)                                               \
        return FMOD_ERR_INVALID_HANDLE;                   \
    stmt;                                                 \
    return FMOD_OK

// Checks the caller's pointer before locking, so a null one gives FMOD_ERR_INVALID_PARAM even on a
// stale handle.
#define CHANNEL_GET(out, expr)                            \
    if (!(out))                                           \
        return FMOD_ERR_INVALID_PARAM;                    \
    CHANNEL_BODY(*(out) = (expr))

FMOD_RESULT ChannelImpl::stop() { CHANNEL_BODY(sys->mixer->Stop(voice)); }

// Unlike the other getters, it writes its result for a stale handle too: false, along with the
// error code.
FMOD_RESULT ChannelImpl::isPlaying(bool* playing)
{
    if (!playing)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> lock(sys->mu);
    *playing = V() != nullptr;
    return *playing ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

// A paused voice stays active and keeps its position, so it still counts as playing.
FMOD_RESULT ChannelImpl::setPaused(bool paused) { CHANNEL_BODY(v->paused = paused); }
FMOD_RESULT ChannelImpl::getPaused(bool* paused) { CHANNEL_GET(paused, v->paused); }
FMOD_RESULT ChannelImpl::setMute(bool mute) { CHANNEL_BODY(v->mute = mute); }
FMOD_RESULT ChannelImpl::getMute(bool* mute) { CHANNEL_GET(mute, v->mute); }
FMOD_RESULT ChannelImpl::setVolume(float volume)
{
    // Not-a-number becomes 0 and the rest is clamped to 0 to 1, so 1.5 is stored as 1.
    CHANNEL_BODY(v->volume = volume != volume ? 0.0f : (volume < 0 ? 0.0f : (volume > 1 ? 1.0f : volume)));
}
FMOD_RESULT ChannelImpl::getVolume(float* volume) { CHANNEL_GET(volume, v->volume); }
// A negative value plays backwards, and 0 holds the voice in place. Not-a-number is refused, as it
// would spoil the position for good.
FMOD_RESULT ChannelImpl::setFrequency(float frequency)
{
    if (frequency != frequency || std::fabs(frequency) > 1e7f)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BODY(v->frequency = frequency);
}
FMOD_RESULT ChannelImpl::getFrequency(float* frequency) { CHANNEL_GET(frequency, v->frequency); }
FMOD_RESULT ChannelImpl::setPan(float pan)
{
    // Not-a-number becomes the centre; other values are clamped to -1 (left) to 1 (right).
    CHANNEL_BODY(v->pan = pan != pan ? 0.0f : (pan < -1 ? -1.0f : (pan > 1 ? 1.0f : pan)));
}
FMOD_RESULT ChannelImpl::getPan(float* pan) { CHANNEL_GET(pan, v->pan); }
// A larger number means less important: Mixer::Start takes the voice with the largest one first.
FMOD_RESULT ChannelImpl::setPriority(int priority)
{
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BODY(v->priority = priority);
}
FMOD_RESULT ChannelImpl::getPriority(int* priority) { CHANNEL_GET(priority, v->priority); }
// Changes the loop mode alone. The normal loop wins over back-and-forth, and that over off; with
// none of the three flags the loop stays as it is.
FMOD_RESULT ChannelImpl::setMode(FMOD_MODE mode)
{
    CHANNEL_BODY(if (mode & FMOD_LOOP_NORMAL) v->loop = kLoopNormal; else if (mode & FMOD_LOOP_BIDI) v->loop = kLoopBidi;
                 else if (mode & FMOD_LOOP_OFF) v->loop = kLoopOff);
}
// Joins the sound's creation flags, less their loop bits, with the loop mode the voice has now,
// which setMode may have changed.
FMOD_RESULT ChannelImpl::getMode(FMOD_MODE* mode)
{
    CHANNEL_GET(mode, (sound ? sound->mode & ~(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI) : 0) |
                          (v->loop == kLoopNormal ? FMOD_LOOP_NORMAL : v->loop == kLoopBidi ? FMOD_LOOP_BIDI : FMOD_LOOP_OFF));
}
// Counts the passes after the current one: 2 gives three in all, 0 ends at the next edge and -1
// never ends. It has no effect while the loop is off.
FMOD_RESULT ChannelImpl::setLoopCount(int count)
{
    if (count < -1)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BODY(v->loopCount = count);
}
// Converts milliseconds by the source's own rate, so 500 ms at 44100 Hz is frame 22050. Positions
// past the end go to the last frame.
FMOD_RESULT ChannelImpl::setPosition(unsigned int position, FMOD_TIMEUNIT unit)
{
    if (unit != FMOD_TIMEUNIT_MS && unit != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BODY(double p = unit == FMOD_TIMEUNIT_PCM ? (double)position : (double)position * v->source->rate / 1000.0;
                 double last = (double)v->source->frames - 1; v->pos = p > last ? (last < 0 ? 0 : last) : p;
                 if (auto* m = dynamic_cast<MidiPcm*>(v->source.get())) {
                     // Finds the song's next message anew from the start, since the move may be
                     // backwards. Messages before the new position are skipped without being sent;
                     // one exactly on it is still to come.
                     v->nextMidiEvent = 0;
                     while (v->nextMidiEvent < m->song.events.size() &&
                            m->song.events[v->nextMidiEvent].ms * v->source->rate / 1000.0 < v->pos)
                         ++v->nextMidiEvent;
                 });
}
// Fractions are dropped in both units.
FMOD_RESULT ChannelImpl::getPosition(unsigned int* position, FMOD_TIMEUNIT unit)
{
    if (unit != FMOD_TIMEUNIT_MS && unit != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_GET(position, (unsigned)(unit == FMOD_TIMEUNIT_PCM ? v->pos : v->pos * 1000.0 / v->source->rate));
}
// A null position changes nothing, and velocity is ignored. The position is heard only on voices
// whose sound was made with FMOD_3D.
FMOD_RESULT ChannelImpl::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR*)
{
    CHANNEL_BODY(if (pos) { v->x = pos->x; v->y = pos->y; v->z = pos->z; });
}
// The negated tests also refuse not-a-number. A minimum above 0 keeps MixVoice's distance formula
// from dividing by zero.
FMOD_RESULT ChannelImpl::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    if (!(mindistance > 0) || !(maxdistance >= mindistance))
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BODY(v->minDistance = mindistance; v->maxDistance = maxdistance);
}
FMOD_RESULT ChannelImpl::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    if (!prop)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_BODY(reverb = *prop);
}
FMOD_RESULT ChannelImpl::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop) { CHANNEL_GET(prop, reverb); }
FMOD_RESULT ChannelImpl::getCurrentSound(FMOD::Sound** s) { CHANNEL_GET(s, sound); }

// The group's counterpart of CHANNEL_BODY: it needs a mixer instead of a live voice and serves
// getters too. It returns as well, so it must come last.
#define GROUP_SET(stmt)                                   \
    std::lock_guard<std::recursive_mutex> lock(sys->mu);  \
    if (!sys->mixer)                                      \
        return FMOD_ERR_UNINITIALIZED;                    \
    stmt;                                                 \
    return FMOD_OK

// There is one group, so this stops every voice in the system.
FMOD_RESULT GroupImpl::stop() { GROUP_SET(sys->mixer->StopAll()); }
FMOD_RESULT GroupImpl::setVolume(float volume)
{
    GROUP_SET(sys->mixer->groupVolume = volume != volume ? 0.0f : (volume < 0 ? 0.0f : (volume > 1 ? 1.0f : volume)));
}
FMOD_RESULT GroupImpl::getVolume(float* volume)
{
    if (!volume)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_SET(*volume = sys->mixer->groupVolume);
}
FMOD_RESULT GroupImpl::setMute(bool mute) { GROUP_SET(sys->mixer->groupMute = mute); }
FMOD_RESULT GroupImpl::getMute(bool* mute)
{
    if (!mute)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_SET(*mute = sys->mixer->groupMute);
}
// Mix adds nothing while this is set, but the outputs go on running, so a WAV file gains silence.
FMOD_RESULT GroupImpl::setPaused(bool paused) { GROUP_SET(sys->mixer->groupPaused = paused); }
FMOD_RESULT GroupImpl::getPaused(bool* paused)
{
    if (!paused)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_SET(*paused = sys->mixer->groupPaused);
}
// Multiplies the step of every voice: 2 doubles speed and pitch, 0 holds the voices in place. The
// negated test also refuses not-a-number.
FMOD_RESULT GroupImpl::setPitch(float pitch)
{
    if (!(pitch >= 0) || pitch > 100)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_SET(sys->mixer->groupPitch = pitch);
}
FMOD_RESULT GroupImpl::getPitch(float* pitch)
{
    if (!pitch)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_SET(*pitch = sys->mixer->groupPitch);
}

} // namespace

// Makes the object without opening a device or starting a thread, which waits for init. The caller
// gives it back with release, which deletes it.
FMODEX_API FMOD_RESULT FMOD_System_Create(FMOD::System** system)
{
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    *system = new (std::nothrow) SystemImpl();
    return *system ? FMOD_OK : FMOD_ERR_MEMORY;
}
