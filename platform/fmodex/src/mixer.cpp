/*
 * Plays voices over PCM sources by adding them into a stereo buffer. Start or StartOn gives a
 * source to a voice, and Mix advances the unpaused ones, fetching frames through Window and
 * stopping those that finish. A MIDI voice plays silent frames whose position serves as the clock
 * for sending its messages to midiSink. Nothing here locks, so callers must serialise access.
 */
#include "mixer.h"

#include <cmath>

namespace fmx {

// The pointer lasts until the next call that refills the block. Voices that share this source
// share the block too.
const float* StreamPcm::Window(uint64_t first, size_t* count)
{
    if (first >= frames || !read)
        return nullptr;
    if (first < m_start || first >= m_start + m_count) {
        const size_t block = 4096;
        // Backwards play reads the block that ends at the wanted frame.
        uint64_t start = first;
        if (m_count && first < m_start)
            start = first + 1 >= block ? first + 1 - block : 0;
        m_block.resize(block * (size_t)channels);
        m_start = start;
        m_count = read(start, m_block.data(), block);
        // The read can come up short, so the wanted frame is tested again before its address is
        // used.
        if (first < m_start || first >= m_start + m_count) {
            m_count = 0;
            return nullptr;
        }
    }
    *count = (size_t)(m_start + m_count - first);
    return m_block.data() + (first - m_start) * (uint64_t)channels;
}

const float* MidiPcm::Window(uint64_t first, size_t* count)
{
    if (first >= frames)
        return nullptr;
    if (m_zero.empty())
        m_zero.assign(4096 * (size_t)channels, 0.0f);
    size_t left = (size_t)std::min<uint64_t>(frames - first, 4096);
    *count = left;
    return m_zero.data();
}

Mixer::Mixer(int voices, int rate) : m_rate(rate), m_voices((size_t)(voices > 0 ? voices : 1)) {}

int Mixer::Start(std::shared_ptr<PcmSource> source, int priority)
{
    int pick = -1;
    for (size_t i = 0; i < m_voices.size(); ++i)
        if (!m_voices[i].active) {
            pick = (int)i;
            break;
        }
    // With no voice free, the highest priority number not below the new one gives way. For a new
    // 128 among 100, 150 and 200, the 200 goes; among equals, the first.
    if (pick < 0) {
        int worst = -1;
        for (size_t i = 0; i < m_voices.size(); ++i)
            if (m_voices[i].priority >= priority && (worst < 0 || m_voices[i].priority > m_voices[(size_t)worst].priority))
                worst = (int)i;
        if (worst < 0)
            return -1;
        pick = worst;
    }
    return StartOn(pick, std::move(source), priority);
}

int Mixer::StartOn(int pick, std::shared_ptr<PcmSource> source, int priority)
{
    if (pick < 0 || pick >= (int)m_voices.size() || !source)
        return -1;
    if (m_voices[(size_t)pick].active)
        Stop(pick);
    // Starting from a fresh Voice resets volume, pan, loop and position left by the previous
    // sound.
    Voice v;
    v.source = std::move(source);
    v.active = true;
    v.frequency = (float)v.source->rate;
    v.priority = priority;
    v.serial = ++m_serial;
    m_voices[(size_t)pick] = v;
    return pick;
}

void Mixer::Stop(int i)
{
    Voice& v = m_voices[(size_t)i];
    if (v.active && dynamic_cast<MidiPcm*>(v.source.get()))
        MidiSilence();
    v.active = false;
    v.source.reset();
    // A new serial makes channel handles to the old sound fail their check.
    v.serial = ++m_serial;
}

void Mixer::StopAll()
{
    for (size_t i = 0; i < m_voices.size(); ++i)
        if (m_voices[i].active)
            Stop((int)i);
}

void Mixer::StopSource(const PcmSource* source)
{
    for (size_t i = 0; i < m_voices.size(); ++i)
        if (m_voices[i].active && m_voices[i].source.get() == source)
            Stop((int)i);
}

int Mixer::Playing() const
{
    int n = 0;
    for (const Voice& v : m_voices)
        n += v.active;
    return n;
}

void Mixer::Mix(float* out, size_t frames)
{
    // Nothing is added and no voice moves, so playing resumes at the same place.
    if (groupPaused)
        return;
    for (size_t i = 0; i < m_voices.size(); ++i) {
        Voice& v = m_voices[i];
        if (v.active && !v.paused) {
            MixVoice(v, out, frames);
            // MixVoice just clears the flag; Stop then drops the source and changes the serial.
            if (!v.active)
                Stop((int)i);
        }
    }
}

void Mixer::MidiSilence()
{
    if (!midiSink)
        return;
    // Sends control change 123, all notes off, on the 16 channels.
    for (uint32_t ch = 0; ch < 16; ++ch)
        midiSink(0xB0 | ch | 123u << 8);
}

void Mixer::MidiEvents(Voice& v, double fromMs, double toMs)
{
    MidiPcm* m = dynamic_cast<MidiPcm*>(v.source.get());
    if (!m || !midiSink)
        return;
    const std::vector<MidiEvent>& e = m->song.events;
    if (toMs < fromMs) {   // wrapped to the start
        while (v.nextMidiEvent < e.size())
            ++v.nextMidiEvent;
        MidiSilence();
        v.nextMidiEvent = 0;
        fromMs = 0;
    }
    while (v.nextMidiEvent < e.size() && e[v.nextMidiEvent].ms <= toMs) {
        // A muted voice still passes its messages by, so unmuting picks up at the current place.
        uint32_t msg = e[v.nextMidiEvent].message;
        if (!v.mute && !groupMute)
            midiSink(msg);
        ++v.nextMidiEvent;
    }
}

void Mixer::MixVoice(Voice& v, float* out, size_t frames)
{
    PcmSource& src = *v.source;
    if (src.frames == 0) {
        v.active = false;
        return;
    }
    const double last = (double)src.frames;
    // Source frames per output frame: 22050 Hz into 44100 gives 0.5, so each frame is heard twice.
    // There is no interpolation.
    const double step = std::fabs((double)v.frequency) * groupPitch / m_rate;
    float gain = (v.mute || groupMute) ? 0.0f : v.volume * groupVolume;
    if (v.spatial) {
        float dx = v.x - listenerX, dy = v.y - listenerY, dz = v.z - listenerZ;
        float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d > v.maxDistance)
            d = v.maxDistance;
        // With minimum 1, rolloff 1 and distance 4 the gain is 1 / (1 + 3) = 0.25. Past
        // maxDistance it falls no further.
        if (d > v.minDistance && v.minDistance > 0)
            gain *= v.minDistance / (v.minDistance + rolloff * (d - v.minDistance));
    }
    // Pan lowers the opposite side and leaves the nearer one full: 0.5 gives left 0.5, right 1.
    const float gl = v.pan <= 0 ? 1.0f : 1.0f - v.pan;
    const float gr = v.pan >= 0 ? 1.0f : 1.0f + v.pan;
    const int ch = src.channels;
    const double msPerFrame = 1000.0 / src.rate;
    const double startMs = v.pos * msPerFrame;
    const float* win = nullptr;
    uint64_t winStart = 0;
    size_t winCount = 0;
    for (size_t k = 0; k < frames; ++k) {
        uint64_t i = (uint64_t)v.pos;
        if (i >= src.frames)
            i = src.frames - 1;
        if (!win || i < winStart || i >= winStart + winCount) {
            win = src.Window(i, &winCount);
            winStart = i;
            if (!win) {
                v.active = false;
                return;
            }
        }
        const float* f = win + (i - winStart) * (uint64_t)ch;
        // Mono feeds both sides; beyond two channels the rest are ignored.
        float l = f[0], r = ch > 1 ? f[1] : f[0];
        out[2 * k] += l * gl * gain;
        out[2 * k + 1] += r * gr * gain;
        // A negative frequency and the return leg of a back-and-forth loop cancel out.
        bool backwards = (v.frequency < 0) != v.reversed;
        v.pos += backwards ? -step : step;
        if (v.pos >= last || v.pos < 0) {
            bool more = v.loop != kLoopOff && v.loopCount != 0;
            if (!more) {
                v.active = false;
                break;
            }
            if (v.loopCount > 0)
                --v.loopCount;
            if (v.loop == kLoopNormal) {
                // Keeps the overshoot so the loop does not drift: with 1000 frames, 1000.5 becomes
                // 0.5 and -0.5 becomes 999.5. A step longer than the sound can still land outside,
                // hence the reset to 0.
                v.pos = v.pos >= last ? v.pos - last : v.pos + last;
                if (v.pos >= last || v.pos < 0)
                    v.pos = 0;
            } else {
                v.reversed = !v.reversed;
                // Mirrors the position at the edge: with 1000 frames, 1000.5 turns into 998.5, and
                // -0.5 into 0.5.
                v.pos = v.pos >= last ? 2 * last - v.pos - 1 : -v.pos;
                if (v.pos >= last || v.pos < 0)
                    v.pos = 0;
            }
        }
    }
    // When the voice has ended, the huge end time sends the messages still waiting, such as the
    // last note offs.
    if (midiSink)
        MidiEvents(v, startMs, v.active ? v.pos * msPerFrame : 1e300);
}

} // namespace fmx
