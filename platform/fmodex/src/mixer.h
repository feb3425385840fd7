#pragma once
// The software mixer (portable): voices over PCM sources, mixed into
// interleaved stereo floats at a fixed output rate.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "decode/midi.h"

namespace fmx {

// Decoded sample frames, read through a window of contiguous frames.
class PcmSource {
public:
    virtual ~PcmSource() {}
    int rate = 44100;
    int channels = 1;
    uint64_t frames = 0;
    // Frames from first on, interleaved, with *count set to how many follow
    // contiguously (at least 1 while first < frames); null past the end.
    virtual const float* Window(uint64_t first, size_t* count) = 0;
};

class MemoryPcm : public PcmSource {
public:
    std::vector<float> data;
    const float* Window(uint64_t first, size_t* count) override
    {
        if (first >= frames)
            return nullptr;
        *count = (size_t)(frames - first);
        return data.data() + first * (uint64_t)channels;
    }
};

// Frames decoded block by block as the voice reaches them.
class StreamPcm : public PcmSource {
public:
    // Reads frames [first, first + n) into out; returns the count read.
    std::function<size_t(uint64_t first, float* out, size_t n)> read;
    const float* Window(uint64_t first, size_t* count) override;

private:
    std::vector<float> m_block;
    uint64_t m_start = 0;
    size_t m_count = 0;
};

// Frames of silence that time a MIDI song; its events go to the mixer's
// MIDI sink as the voice passes them.
class MidiPcm : public PcmSource {
public:
    MidiSong song;
    const float* Window(uint64_t first, size_t* count) override;

private:
    std::vector<float> m_zero;
};

enum LoopMode { kLoopOff = 0, kLoopNormal = 1, kLoopBidi = 2 };

struct Voice {
    std::shared_ptr<PcmSource> source;
    bool active = false;
    bool paused = false;
    bool mute = false;
    float volume = 1.0f;
    float pan = 0.0f;
    float frequency = 44100.0f;   // negative plays backwards
    int priority = 128;
    LoopMode loop = kLoopOff;
    int loopCount = -1;           // -1 for ever; n more passes
    bool reversed = false;        // a back-and-forth loop on its way back
    double pos = 0;               // in source frames
    bool spatial = false;
    float x = 0, y = 0, z = 0;
    float minDistance = 1.0f, maxDistance = 10000.0f;
    size_t nextMidiEvent = 0;
    uint32_t serial = 0;          // changes whenever the voice is given out
};

class Mixer {
public:
    explicit Mixer(int voices = 1024, int rate = 44100);

    int Rate() const { return m_rate; }
    int VoiceCount() const { return (int)m_voices.size(); }
    Voice& At(int i) { return m_voices[(size_t)i]; }

    // A free voice for the source, else the least important playing voice
    // whose priority number is not below the new one's; -1 when none.
    int Start(std::shared_ptr<PcmSource> source, int priority);
    // Starts on that voice, stopping what plays there.
    int StartOn(int voice, std::shared_ptr<PcmSource> source, int priority);
    void Stop(int voice);
    void StopAll();
    // Stops every voice playing the source.
    void StopSource(const PcmSource* source);
    int Playing() const;

    // Adds frames of stereo output into out (2 floats a frame).
    void Mix(float* out, size_t frames);

    // The master group.
    float groupVolume = 1.0f;
    bool groupMute = false;
    bool groupPaused = false;
    float groupPitch = 1.0f;
    float listenerX = 0, listenerY = 0, listenerZ = 0;
    float rolloff = 1.0f;
    // Short MIDI messages of playing MIDI voices.
    std::function<void(uint32_t message)> midiSink;

private:
    void MixVoice(Voice& v, float* out, size_t frames);
    void MidiEvents(Voice& v, double fromMs, double toMs);
    void MidiSilence();

    int m_rate;
    uint32_t m_serial = 0;
    std::vector<Voice> m_voices;
};

} // namespace fmx
