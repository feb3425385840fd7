// The sound library with its non-real-time WAV writer: each update mixes one
// block, and the written file is measured (frequency by zero crossings, level
// by RMS, timing by where the sound starts and stops).
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fmodex/fmod.h"
#include "process.h"
#include "wav_probe.h"

namespace {

using testsupport::MixedWav;
using testsupport::ToneFile;
using testsupport::WavBytes;
using Output = testsupport::MixedWav;

std::string TempPath(const std::string& name) { return testsupport::TempFile(name); }
std::string WriteFile(const std::string& name, const std::string& bytes) { return testsupport::WriteTempFile(name, bytes); }

// The channel and sound pointers a test holds come from m_sys and end with it, so they must not be
// used after Finish. Time passes only through Run: nothing is mixed between two calls, so settings
// made there take effect together.
class Fmod : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_out = TempPath("out.wav");
        ASSERT_EQ(FMOD_OK, FMOD_System_Create(&m_sys));
        ASSERT_EQ(FMOD_OK, m_sys->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT));
        // The last argument is the WAV writer's output file name, so m_out has to be set before
        // this call.
        ASSERT_EQ(FMOD_OK, m_sys->init(64, FMOD_INIT_NORMAL, (void*)m_out.c_str()));
        ASSERT_EQ(FMOD_OK, m_sys->getMasterChannelGroup(&m_group));
    }
    void TearDown() override
    {
        // Finish leaves m_sys null, so a test that has read its output does not release the system
        // a second time here. A failed create is covered by the same check.
        if (m_sys)
            m_sys->release();
        DeleteFileA(m_out.c_str());
    }
    // Mixes seconds of output (whole blocks).
    void Run(double seconds)
    {
        // Rounding up means at least the asked time is mixed. Each call rounds on its own, so
        // several calls in a row can run up to one block over each, and later events drift
        // slightly behind the nominal times.
        int blocks = (int)std::ceil(seconds * 44100 / FMOD_NRT_BLOCK);
        // A failed assertion leaves only Run, not the test that called it.
        for (int i = 0; i < blocks; ++i)
            ASSERT_EQ(FMOD_OK, m_sys->update());
    }
    Output Finish()
    {
        // The system has to be released before the file is read, so that the writer is done with
        // it. Clearing the pointer then tells TearDown that nothing is left to release.
        m_sys->release();
        m_sys = nullptr;
        return Output::Read(m_out);
    }
    FMOD::Channel* Play(FMOD::Sound* s, bool paused = false)
    {
        FMOD::Channel* c = nullptr;
        // EXPECT is used because ASSERT cannot return from a function that has a result.
        EXPECT_EQ(FMOD_OK, m_sys->playSound(FMOD_CHANNEL_FREE, s, paused, &c));
        return c;
    }
    FMOD::Sound* Load(const std::string& path, FMOD_MODE mode = FMOD_SOFTWARE)
    {
        FMOD::Sound* s = nullptr;
        EXPECT_EQ(FMOD_OK, m_sys->createSound(path.c_str(), mode, nullptr, &s));
        return s;
    }

    FMOD::System* m_sys = nullptr;
    FMOD::ChannelGroup* m_group = nullptr;
    std::string m_out;
};

TEST_F(Fmod, ToneFileReadsAndPlaysAtItsOwnFrequencyThenEnds)
{
    // Half a second at 22050 Hz is 11025 frames, which gives the 500 ms and the PCM length checked
    // below.
    FMOD::Sound* s = Load(ToneFile("a440.wav", 440, 22050, 0.5));
    unsigned ms = 0, pcm = 0;
    ASSERT_EQ(FMOD_OK, s->getLength(&ms, FMOD_TIMEUNIT_MS));
    ASSERT_EQ(FMOD_OK, s->getLength(&pcm, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(500u, ms);
    EXPECT_EQ(11025u, pcm);
    float freq = 0;
    s->getDefaults(&freq, nullptr, nullptr, nullptr);
    EXPECT_EQ(22050.0f, freq);

    FMOD::Channel* c = Play(s);
    // At 0.3 s the tone is still running; the next Run brings the total to 0.7 s, past its end at
    // 0.5 s.
    Run(0.3);
    bool playing = false;
    EXPECT_EQ(FMOD_OK, c->isPlaying(&playing));
    EXPECT_TRUE(playing);
    Run(0.4);
    // The handle of an ended channel is no longer valid, so the call fails, yet it must still
    // write the flag: playing was true before this line.
    EXPECT_NE(FMOD_OK, c->isPlaying(&playing));
    EXPECT_FALSE(playing);
    int n = -1;
    m_sys->getChannelsPlaying(&n);
    EXPECT_EQ(0, n);

    Output o = Finish();
    // The window keeps 0.05 s clear of both ends of the tone. The level expected next is that of a
    // sine with peak 0.5, which is 0.5 / 1.414 = 0.354.
    EXPECT_NEAR(440, Output::Hz(o.left, 0.05, 0.45), 3);
    EXPECT_NEAR(0.5 / std::sqrt(2.0), Output::Rms(o.left, 0.05, 0.45), 0.02);
    EXPECT_NEAR(0.5, o.End(), 0.01);
}

TEST_F(Fmod, FrequencyVolumeAndPanShapeTheChannel)
{
    // The expected numbers follow from the factors: twice the frequency gives 880 Hz and 0.5 / 2 =
    // 0.25 s. Pan lowers only the side it turns away from, so 0.5 to the right leaves the right at
    // 0.354 and halves the left to 0.177.
    struct Case {
        const char* what;
        float freqFactor, volume, pan;
        double hz, end, rmsLeft, rmsRight;
    } cases[] = {
        {"own settings", 1, 1, 0, 440, 0.5, 0.354, 0.354},
        {"twice the frequency: an octave up, half as long", 2, 1, 0, 880, 0.25, 0.354, 0.354},
        {"half the volume", 1, 0.5f, 0, 440, 0.5, 0.177, 0.177},
        {"full left", 1, 1, -1, 440, 0.5, 0.354, 0},
        {"full right", 1, 1, 1, 440, 0.5, 0, 0.354},
        {"half right: the left side at half", 1, 1, 0.5f, 440, 0.5, 0.177, 0.354},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Every case needs its own system and output file, so the fixture is cycled by hand. The
        // first pass discards the system gtest has just set up, and after the last Finish the
        // regular TearDown finds a null pointer.
        TearDown();
        SetUp();
        FMOD::Sound* s = Load(ToneFile("shape.wav", 440, 44100, 0.5));
        // Starting paused lets all settings apply from the first mixed block; otherwise the start
        // of the file could carry the defaults.
        FMOD::Channel* c = Play(s, true);
        float f = 0;
        ASSERT_EQ(FMOD_OK, c->getFrequency(&f));
        EXPECT_EQ(FMOD_OK, c->setFrequency(f * k.freqFactor));
        EXPECT_EQ(FMOD_OK, c->setVolume(k.volume));
        EXPECT_EQ(FMOD_OK, c->setPan(k.pan));
        EXPECT_EQ(FMOD_OK, c->setPaused(false));
        Run(0.8);
        Output o = Finish();
        // The window has to end before the sound does: 0.45 s for most cases, 0.20 s for the
        // octave.
        double until = k.end - 0.05;
        // Zero crossings need a side with sound on it, so the right side is used when the left is
        // panned to silence.
        EXPECT_NEAR(k.hz, Output::Hz(k.rmsLeft > 0 ? o.left : o.right, 0.02, until), 4);
        EXPECT_NEAR(k.rmsLeft, Output::Rms(o.left, 0.02, until), 0.015);
        EXPECT_NEAR(k.rmsRight, Output::Rms(o.right, 0.02, until), 0.015);
        EXPECT_NEAR(k.end, o.End(), 0.01);
    }
}

TEST_F(Fmod, LoopsRepeatUntilStoppedAndCountedLoopsEnd)
{
    FMOD::Sound* s = Load(ToneFile("loop.wav", 440, 22050, 0.2));
    FMOD::Channel* forever = Play(s, true);
    forever->setMode(FMOD_LOOP_NORMAL);
    // A count of -1 repeats until the channel is stopped.
    forever->setLoopCount(-1);
    forever->setPaused(false);
    FMOD::Channel* twice = Play(s, true);
    twice->setMode(FMOD_LOOP_NORMAL);
    // The count is of repeats after the first pass: 1 means two passes of 0.2 s, so this channel
    // ends at 0.4 s.
    twice->setLoopCount(1);
    // Opposite pans put each channel on a side of its own, so one output file can measure both.
    twice->setPan(1);
    forever->setPan(-1);
    twice->setPaused(false);
    Run(0.7);
    bool playing = false;
    forever->isPlaying(&playing);
    EXPECT_TRUE(playing);
    twice->isPlaying(&playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(FMOD_OK, forever->stop());
    // A stopped channel's handle is refused instead of acting on whatever plays next.
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, forever->setVolume(1));
    // Mixing goes on after the stop so that the file holds a stretch where silence can be
    // measured.
    Run(0.3);
    Output o = Finish();
    // The window crosses the loop ends at 0.2, 0.4 and 0.6 s; gaps there would pull the level
    // down.
    EXPECT_NEAR(0.354, Output::Rms(o.left, 0.02, 0.68), 0.02) << "the endless loop plays through its ends";
    EXPECT_NEAR(0.354, Output::Rms(o.right, 0.02, 0.38), 0.02) << "one repeat: two passes";
    EXPECT_LT(Output::Rms(o.right, 0.42, 0.7), 0.005);
    EXPECT_LT(Output::Rms(o.left, 0.75, 1.0), 0.005) << "stop silences the channel";
}

TEST_F(Fmod, NegativeFrequencyPlaysBackwardsFromThePositionGiven)
{
    // A rising ramp played backwards falls.
    std::vector<short> ramp(22050);
    // The ramp lasts one second and climbs to just under 30000. The largest product, 22049 *
    // 30000, is about 661 million and fits a 32-bit size_t.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (short)(i * 30000 / ramp.size());
    FMOD::Sound* s = Load(WriteFile("ramp.wav", WavBytes(1, 22050, ramp)));
    FMOD::Channel* c = Play(s, true);
    unsigned len = 0;
    s->getLength(&len, FMOD_TIMEUNIT_MS);
    // Backwards play runs toward the start, so the channel has to begin near the end, here at 999
    // ms.
    c->setPosition(len - 1, FMOD_TIMEUNIT_MS);
    c->setFrequency(-22050);
    c->setPaused(false);
    Run(1.2);
    Output o = Finish();
    // At 0.1 s the channel has come back to about 90% of the ramp: 27000 / 32768 = 0.82. At 0.9 s
    // it is near 10%, about 0.09.
    EXPECT_GT(o.left[Output::Frame(0.1)], 0.7f);
    EXPECT_LT(o.left[Output::Frame(0.9)], 0.15f);
    EXPECT_GT(o.left[Output::Frame(0.1)], o.left[Output::Frame(0.5)]);
    EXPECT_NEAR(1.0, o.End(), 0.03);
}

TEST_F(Fmod, MasterGroupAndReuseAndPriority)
{
    FMOD::Sound* s = Load(ToneFile("group.wav", 440, 44100, 1.0));
    FMOD::Channel* c = Play(s);
    m_group->setVolume(0.5f);
    Run(0.2);
    m_group->setMute(true);
    Run(0.2);
    m_group->setMute(false);
    m_group->setPaused(true);
    Run(0.2);
    m_group->setPaused(false);
    m_group->setVolume(1);
    unsigned pos = 0;
    c->getPosition(&pos, FMOD_TIMEUNIT_MS);
    // The half-volume and the muted stretch both advance the position, 200 + 200 ms, while the
    // paused one adds nothing. The tolerance takes up the rounding to whole blocks.
    EXPECT_NEAR(400, (int)pos, 25) << "a paused group holds the position";
    // Reuse: the same handle, a new start.
    FMOD::Channel* again = c;
    // FMOD_CHANNEL_REUSE reads the channel from the last argument, so again must hold a valid
    // handle on entry.
    ASSERT_EQ(FMOD_OK, m_sys->playSound(FMOD_CHANNEL_REUSE, s, false, &again));
    EXPECT_EQ(c, again);
    c->getPosition(&pos, FMOD_TIMEUNIT_MS);
    EXPECT_EQ(0u, pos);
    Run(0.2);
    m_group->stop();
    bool playing = true;
    c->isPlaying(&playing);
    EXPECT_FALSE(playing);
    Output o = Finish();
    // The file's timeline is half volume to 0.2 s, mute to 0.4 s, pause to 0.6 s, then the
    // restarted sound at full volume to 0.8 s.
    EXPECT_NEAR(0.177, Output::Rms(o.left, 0.02, 0.18), 0.015);
    EXPECT_LT(Output::Rms(o.left, 0.24, 0.55), 0.005) << "mute, then pause: silence";
    EXPECT_NEAR(0.354, Output::Rms(o.left, 0.65, 0.78), 0.02);
}

TEST_F(Fmod, SpatialSoundsFallOffWithDistance)
{
    FMOD::Sound* s = Load(ToneFile("far.wav", 440, 44100, 0.5), FMOD_3D);
    FMOD::Channel* c = Play(s, true);
    FMOD_VECTOR at = {0, 0, 9}, still = {0, 0, 0};
    // With a minimum distance of 1 the level falls as 1 / distance, so 9 units away leaves 0.354 /
    // 9 = 0.039. The huge maximum keeps its limit out of play.
    EXPECT_EQ(FMOD_OK, c->set3DMinMaxDistance(1, 1e9f));
    EXPECT_EQ(FMOD_OK, c->set3DAttributes(&at, &still));
    c->setPaused(false);
    Run(0.5);
    Output o = Finish();
    EXPECT_NEAR(0.354 / 9, Output::Rms(o.left, 0.02, 0.45), 0.005);
}

TEST_F(Fmod, OggVorbisAsSampleAndAsStream)
{
    std::string ogg = testsupport::SourceDir() + "tests\\platform\\fmodex\\fixtures\\tone660.ogg";
    FMOD::Sound* whole = Load(ogg);
    FMOD::Sound* stream = nullptr;
    ASSERT_EQ(FMOD_OK, m_sys->createStream(ogg.c_str(), FMOD_SOFTWARE, nullptr, &stream));
    unsigned a = 0, b = 0;
    whole->getLength(&a, FMOD_TIMEUNIT_MS);
    stream->getLength(&b, FMOD_TIMEUNIT_MS);
    EXPECT_NEAR(1000, (int)a, 5);
    EXPECT_EQ(a, b);
    FMOD::Channel* l = Play(whole, true);
    FMOD::Channel* r = Play(stream, true);
    // The fully decoded sample goes left and the stream right, so their pitch and level can be
    // compared within one file.
    l->setPan(-1);
    r->setPan(1);
    l->setPaused(false);
    r->setPaused(false);
    Run(1.3);
    Output o = Finish();
    EXPECT_NEAR(660, Output::Hz(o.left, 0.05, 0.95), 4);
    EXPECT_NEAR(660, Output::Hz(o.right, 0.05, 0.95), 4);
    EXPECT_NEAR(Output::Rms(o.left, 0.05, 0.95), Output::Rms(o.right, 0.05, 0.95), 0.01);
    EXPECT_NEAR(1.0, o.End(), 0.02);
}

TEST_F(Fmod, BrokenAndMissingFilesAreRefused)
{
    std::string good = WavBytes(1, 8000, std::vector<short>(100, 1000));
    // The literals with a length keep their NUL bytes. In a plain WAV header offset 20 holds the
    // encoding and offset 22 the channel count, so those two cases change just one field of a good
    // file.
    struct Case {
        const char* what;
        std::string bytes;
        FMOD_RESULT result;
    } cases[] = {
        {"empty", "", FMOD_ERR_FORMAT},
        {"unknown kind", "hello world", FMOD_ERR_FORMAT},
        {"RIFF alone", "RIFF", FMOD_ERR_FORMAT},
        {"no format chunk", std::string("RIFF\x10\0\0\0WAVEdata\0\0\0\0", 20), FMOD_ERR_FORMAT},
        {"zero channels", good.substr(0, 22) + std::string("\0\0", 2) + good.substr(24), FMOD_ERR_FORMAT},
        {"compressed encoding", good.substr(0, 20) + std::string("\x55\0", 2) + good.substr(22), FMOD_ERR_FORMAT},
        {"Ogg page header alone", "OggS\0\x02", FMOD_ERR_FORMAT},
        {"MIDI header alone", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14), FMOD_ERR_FORMAT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string path = WriteFile("broken.bin", k.bytes);
        FMOD::Sound* s = nullptr;
        EXPECT_EQ(k.result, m_sys->createSound(path.c_str(), FMOD_SOFTWARE, nullptr, &s));
        // A refused file must leave the caller's pointer null.
        EXPECT_EQ(nullptr, s);
    }
    FMOD::Sound* s = nullptr;
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, m_sys->createSound(TempPath("missing.wav").c_str(), 0, nullptr, &s));
    // A data chunk cut short keeps the frames that are there.
    std::string cut = good.substr(0, good.size() - 50);
    ASSERT_EQ(FMOD_OK, m_sys->createSound(WriteFile("cut.wav", cut).c_str(), 0, nullptr, &s));
    unsigned pcm = 0;
    s->getLength(&pcm, FMOD_TIMEUNIT_PCM);
    // The good file has 100 mono 16-bit frames, 200 bytes of data. Cutting 50 leaves 150 bytes, or
    // 75 frames, though the header still announces 200.
    EXPECT_EQ(75u, pcm);
}

TEST_F(Fmod, MidiSongsKeepTimeAndEnd)
{
    // One track at 60 beats a minute, 96 ticks a beat: a note held two beats.
    std::string trk;
    // The three data bytes 0F 42 40 are the tempo, 1,000,000 in decimal.
    trk += std::string("\x00\xFF\x51\x03\x0F\x42\x40", 7);   // 1,000,000 us a beat
    trk += std::string("\x00\x90\x3C\x64", 4);
    // The delta time is stored seven bits to a byte: 81 40 is 1 * 128 + 64 = 192 ticks, two beats.
    trk += std::string("\x81\x40\x80\x3C\x00", 5);            // 192 ticks later
    trk += std::string("\x00\xFF\x2F\x00", 4);
    std::string mid = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) + "MTrk";
    // The track length is four bytes, high byte first. Only the low one is filled in, so the track
    // must stay under 256 bytes; it has 7 + 4 + 5 + 4 = 20.
    mid += (char)0; mid += (char)0; mid += (char)0; mid += (char)trk.size();
    mid += trk;
    FMOD::Sound* s = Load(WriteFile("song.mid", mid));
    unsigned ms = 0;
    s->getLength(&ms, FMOD_TIMEUNIT_MS);
    EXPECT_EQ(2000u, ms);
    FMOD::Channel* c = Play(s);
    // The song lasts 2 s: it still plays at 1.5 s and is over at 2.2 s.
    Run(1.5);
    bool playing = false;
    c->isPlaying(&playing);
    EXPECT_TRUE(playing);
    Run(0.7);
    c->isPlaying(&playing);
    EXPECT_FALSE(playing);
}

TEST(FmodLibrary, LoadsAtRunTimeAndRefusesMisuse)
{
    HMODULE lib = LoadLibraryA("fmodex.dll");
    ASSERT_NE(nullptr, lib);
    auto create = (FMOD_SYSTEM_CREATE_FN)(void*)GetProcAddress(lib, "FMOD_System_Create");
    ASSERT_NE(nullptr, create);
    FMOD::System* sys = nullptr;
    ASSERT_EQ(FMOD_OK, create(&sys));
    FMOD::Sound* s = nullptr;
    // Before init a system accepts setOutput but neither loads nor mixes; after init the rule
    // turns round, and output changes and a second init are refused.
    EXPECT_EQ(FMOD_ERR_UNINITIALIZED, sys->createSound("x.wav", 0, nullptr, &s));
    EXPECT_EQ(FMOD_ERR_UNINITIALIZED, sys->update());
    ASSERT_EQ(FMOD_OK, sys->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT));
    ASSERT_EQ(FMOD_OK, sys->init(4, FMOD_INIT_NORMAL, nullptr));
    EXPECT_EQ(FMOD_ERR_INITIALIZED, sys->init(4, FMOD_INIT_NORMAL, nullptr));
    EXPECT_EQ(FMOD_ERR_INITIALIZED, sys->setOutput(FMOD_OUTPUTTYPE_WINMM));
    FMOD::Channel* c = nullptr;
    // The pointer is the address of a local variable, so the library has to notice that it is no
    // sound of its own.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, sys->playSound(FMOD_CHANNEL_FREE, (FMOD::Sound*)&c, false, &c));
    EXPECT_EQ(FMOD_OK, sys->release());
    // The system's code lives in the library, so it is released before the library is unloaded.
    FreeLibrary(lib);
}

} // namespace
