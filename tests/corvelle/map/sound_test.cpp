// The sound manager over the real sound library with its non-real-time WAV
// writer: every Update mixes one block of 1,024 frames, and the written file
// shows what played when. The clock of the release pass is the test's.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "map/SoundManager.h"
#include "views/cache/CacheCrc.h"
#include "views/cache/CacheList.h"
#include "wav_probe.h"

using testsupport::MixedWav;
using testsupport::ToneFile;

namespace {

// Seconds of mixing to whole updates.
int Updates(double seconds) { return (int)(seconds * 44100 / FMOD_NRT_BLOCK + 0.999); }

// Fixture that gives each test a fresh SoundManager with its four hooks (createSystem, clock,
// worldVersion, lookupSound) wired to test members. A test stores files, plays records, mixes with
// Run, then calls Finish to judge the written WAV.
class Sounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testsupport::TempFile("cache\\");
        CreateDirectoryA(m_dir.c_str(), nullptr);
        m_cache.SetDir(m_dir.c_str());
        m_out = testsupport::TempFile("mix.wav");
        // The path must be in the environment before the manager initialises the system that
        // createSystem returns, since the WAV writer picks it up from there.
        SetEnvironmentVariableA("FMODEX_WAVFILE", m_out.c_str());
        m_mgr.reset(new SoundManager);
        m_mgr->SetCacheList(&m_cache);
        m_mgr->createSystem = [] {
            FMOD::System* s = nullptr;
            FMOD_System_Create(&s);
            s->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT);
            return s;
        };
        // These hooks capture the fixture, and the manager also holds a pointer to m_cache, so
        // TearDown destroys the manager while both still exist.
        m_mgr->clock = [this] { return m_now; };
        m_mgr->worldVersion = [this] { return m_version; };
        m_mgr->lookupSound = [this](uint32_t id) { m_lookups.push_back(id); };
    }
    void TearDown() override { m_mgr.reset(); }

    // Stores a file as the core would hand it over.
    void Store(int id, const std::string& path, int kind = 2)
    {
        // The assertion below leaves only Store, not the calling test. The size is taken by
        // seeking to the end, and the rewind lets StoreSoundFile read from the first byte.
        FILE* f = fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, f);
        fseek(f, 0, SEEK_END);
        long size = ftell(f);
        fseek(f, 0, SEEK_SET);
        m_mgr->StoreSoundFile(id, kind, f, (unsigned)size);
        fclose(f);
    }
    static Sound Rec(uint32_t id, int channel = 0)
    {
        Sound s;
        s.id = id;
        s.channel = (int8_t)channel;
        return s;
    }
    // Rounds up to whole blocks, so slightly more than asked is mixed: 0.5 s is 21.5 blocks, which
    // becomes 22 updates or about 0.511 s.
    void Run(double seconds)
    {
        for (int i = Updates(seconds); i > 0; --i)
            m_mgr->Update();
    }
    // Destroys the manager first so that the writer has finished the file before it is read.
    // Afterwards m_mgr is null, and Run, Store or Playing must not be called until SetUp runs
    // again.
    MixedWav Finish()
    {
        m_mgr.reset();
        return MixedWav::Read(m_out);
    }
    int Playing() { return m_mgr->CountPlaying(); }

    std::string m_dir, m_out;
    CacheList m_cache;
    std::unique_ptr<SoundManager> m_mgr;
    // Time stands still unless a test moves it, so release timing does not depend on how long a
    // test takes.
    time_t m_now = 1000000;
    int m_version = 500;
    std::vector<uint32_t> m_lookups;
};

TEST_F(Sounds, StoredFilesAreNamedByTheCacheAndBadOnesAreDropped)
{
    std::string tone = ToneFile("store.wav", 440, 22050, 0.1);
    Store(7, tone);
    ASSERT_EQ(1, m_mgr->GetSoundCount());
    char name[64];
    // The cached file name contains the hex CRC of "<process id>_<sound id>", here for sound 7.
    sprintf(name, "%u_7", (unsigned)GetCurrentProcessId());
    char hex[16];
    sprintf(hex, "%lx", (unsigned long)CacheCrc(name, strlen(name)));
    CString path = m_mgr->GetSoundPath(0);
    EXPECT_NE(-1, path.Find(hex)) << (LPCSTR)path;
    EXPECT_EQ(".wav", std::string(path).substr(path.GetLength() - 4));
    FILE* a = fopen(path, "rb");
    ASSERT_NE(nullptr, a);
    fseek(a, 0, SEEK_END);
    // 44 header bytes plus 2205 samples (22050 Hz for 0.1 s) of two bytes each: 44 + 4410 = 4454.
    EXPECT_EQ(4454, ftell(a));
    fclose(a);

    struct Case {
        const char* what;
        int kind;
        unsigned size;
        const char* error;
    } cases[] = {
        {"empty", 2, 0, "Empty sound file"},
        {"unknown kind", 3, 100, ""},
        {"shorter than said", 2, 100000, "Unable to write sound file"},
    };
    // The file is reopened for each case so reading starts at its beginning. A rejected file must
    // leave the count at 1, with only sound 7 stored.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FILE* f = fopen(tone.c_str(), "rb");
        m_mgr->StoreSoundFile(8, k.kind, f, k.size);
        fclose(f);
        EXPECT_EQ(1, m_mgr->GetSoundCount());
        // Position 0 means the message starts with the expected text; more detail may follow it.
        EXPECT_EQ(0, std::string(m_mgr->GetLastError()).find(k.error));
    }
    EXPECT_FALSE(m_mgr->HasSystem()) << "nothing starts the sound library before a sound record";
}

TEST_F(Sounds, WaitingSoundsQueueAndOthersReplaceOnTheirChannel)
{
    Store(1, ToneFile("a.wav", 440, 44100, 0.3));
    Store(2, ToneFile("b.wav", 880, 44100, 0.3));
    Sound first = Rec(1, 1), second = Rec(2, 1);
    first.wait = second.wait = 1;
    m_mgr->Play(&first);
    m_mgr->Play(&second);
    EXPECT_EQ(1, m_mgr->GetQueueLength());
    Run(0.5);
    // The queue empties when the second sound starts, not when it ends; it is still sounding here
    // and needs the next Run to finish.
    EXPECT_EQ(0, m_mgr->GetQueueLength());
    // Without wait the new sound stops the old one on its channel.
    Run(0.3);
    Sound third = Rec(1, 3), fourth = Rec(2, 3);
    m_mgr->Play(&third);
    Run(0.1);
    m_mgr->Play(&fourth);
    Run(0.4);
    MixedWav o = Finish();
    EXPECT_NEAR(440, MixedWav::Hz(o.left, 0.02, 0.28), 5);
    EXPECT_NEAR(880, MixedWav::Hz(o.left, 0.35, 0.58), 8) << "the second starts on the tick after the first ends";
    EXPECT_LT(MixedWav::Rms(o.left, 0.65, 0.78), 0.005);
    // Sums the two runs separately because each rounds up by itself: 22 + 13 blocks of 1024 frames
    // put the third sound at about 0.813 s.
    double t = Updates(0.5) * FMOD_NRT_BLOCK / 44100.0 + Updates(0.3) * FMOD_NRT_BLOCK / 44100.0;
    EXPECT_NEAR(440, MixedWav::Hz(o.left, t + 0.01, t + 0.09), 15);
    EXPECT_NEAR(880, MixedWav::Hz(o.left, t + 0.13, t + 0.38), 8);
    // 0.354 is the RMS of a sine with peak 0.5. The third sound would last until t + 0.3 if it
    // were not stopped, and the overlap would raise the level.
    EXPECT_NEAR(0.354, MixedWav::Rms(o.left, t + 0.13, t + 0.38), 0.02) << "one sound, not two";
}

TEST_F(Sounds, ControlRecordsStopChannelsAndSetTheMaster)
{
    Store(1, ToneFile("c.wav", 440, 44100, 1.0));
    Sound on2 = Rec(1, 2), waiting = Rec(1, 2);
    waiting.wait = 1;
    m_mgr->Play(&on2);
    m_mgr->Play(&waiting);
    EXPECT_EQ(1, m_mgr->GetQueueLength());
    // Id 0xFFFF marks a control record. With a channel it stops that channel and drops what waits
    // for it; on channel 0 it stops everything, or sets the master volume when flags is 0x10.
    Sound stop2 = Rec(0xFFFF, 2);
    m_mgr->Play(&stop2);
    EXPECT_EQ(0, m_mgr->GetQueueLength());
    EXPECT_EQ(0, Playing());
    Run(0.2);
    Sound any = Rec(1, 0);
    m_mgr->Play(&any);
    Sound master = Rec(0xFFFF, 0);
    master.flags = 0x10;
    master.volume = 128;
    m_mgr->Play(&master);
    Run(0.3);
    Sound all = Rec(0xFFFF, 0);
    m_mgr->Play(&all);
    EXPECT_EQ(0, Playing());
    MixedWav o = Finish();
    // No Update ran between starting and stopping the first sound, so none of it may reach the
    // file.
    EXPECT_LT(MixedWav::Rms(o.left, 0.0, 0.18), 0.005);
    EXPECT_NEAR(0.354 * 128 / 255, MixedWav::Rms(o.left, 0.22, 0.45), 0.01);
}

TEST_F(Sounds, FrequencyAndPanFollowTheRecord)
{
    // Frequency 0 keeps the file's rate, a small value multiplies it, a large one is absolute in
    // Hz, and a negative one plays backwards. Length scales inversely: 0.4 s at factor 2 lasts 0.2
    // s, at 22050 Hz 0.8 s.
    struct Case {
        const char* what;
        float frequency;
        int16_t pan;
        double hz, end, left, right;
    } cases[] = {
        {"own frequency, pan unchanged", 0, -1, 440, 0.4, 0.354, 0.354},
        {"factor 2: twice as high, half as long", 2, -1, 880, 0.2, 0.354, 0.354},
        {"absolute 22050 Hz: half speed", 22050, -1, 220, 0.8, 0.354, 0.354},
        {"-1: backwards from the end", -1, -1, 440, 0.4, 0.354, 0.354},
        {"pan 0: full left", 0, 0, 440, 0.4, 0.354, 0},
        {"pan 255: almost full right", 0, 255, 440, 0.4, 0.354 / 128, 0.354},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Finish destroyed the previous case's manager, and each case needs a mix starting at time
        // zero, so the fixture is rebuilt by hand.
        TearDown();
        SetUp();
        Store(1, ToneFile("f.wav", 440, 44100, 0.4));
        Sound s = Rec(1, 1);
        s.frequency = k.frequency;
        s.pan = k.pan;
        m_mgr->Play(&s);
        // Play changes the caller's record: 2 * 44100 = 88200, so playing the same record again
        // would pass an absolute rate.
        if (k.frequency == 2) {
            EXPECT_EQ(88200.0f, s.frequency) << "the factor is written back as the frequency";
        }
        Run(1.0);
        MixedWav o = Finish();
        double until = k.end - 0.05;
        // Pitch is measured on the side that carries the tone; at pan 255 the left holds only
        // 0.354 / 128, about 0.003.
        EXPECT_NEAR(k.hz, MixedWav::Hz(k.left > 0.1 ? o.left : o.right, 0.02, until), 5);
        EXPECT_NEAR(k.left, MixedWav::Rms(o.left, 0.02, until), 0.01);
        EXPECT_NEAR(k.right, MixedWav::Rms(o.right, 0.02, until), 0.01);
        EXPECT_NEAR(k.end, o.End(), 0.03);
    }
}

TEST_F(Sounds, OldWorldsShareOneChannelForMidi)
{
    // A song of two seconds: one note held.
    std::string trk = std::string("\x00\x90\x3C\x64", 4) + std::string("\x83\x00\x80\x3C\x00", 5) +
                      std::string("\x00\xFF\x2F\x00", 4);
    // Explicit lengths keep the embedded zero bytes, which would otherwise end the literals. The
    // track length is four bytes, high byte first, so one char suffices while trk is shorter than
    // 256 bytes.
    std::string mid = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) + "MTrk" + std::string("\0\0\0", 3) +
                      (char)trk.size() + trk;
    Store(5, testsupport::WriteTempFile("song.mid", mid), 1);
    Store(6, testsupport::WriteTempFile("song2.mid", mid), 1);
    // One version on each side of the 347 limit. Below it both songs go to channel 1024, where the
    // second replaces the first; above it they play side by side.
    for (int version : {300, 400}) {
        SCOPED_TRACE(version);
        m_version = version;
        Sound a = Rec(5), b = Rec(6);
        m_mgr->Play(&a);
        m_mgr->Play(&b);
        Run(0.1);
        FMOD::Channel* ch = nullptr;
        // FindChannel returns 0 when it finds a playing channel and 1 when it does not.
        EXPECT_EQ(version < 347 ? 0 : 1, m_mgr->FindChannel(1024, &ch, 0));
        EXPECT_EQ(version < 347 ? 1 : 2, m_mgr->CountPlaying()) << "the second song replaced the first";
        Sound all = Rec(0xFFFF, 0);
        m_mgr->Play(&all);
    }
}

TEST_F(Sounds, MissingSoundsAreLookedUpOncePerRecord)
{
    Sound s = Rec(42, 1);
    m_mgr->Play(&s);
    m_mgr->Play(&s);
    // A failed look-up is not remembered: playing the same record twice asks for the file twice.
    EXPECT_EQ((std::vector<uint32_t>{42, 42}), m_lookups);
    EXPECT_EQ("Unable to load sound", std::string(m_mgr->GetLastError()));
    // A core that delivers the file during the look-up: the record plays at once.
    std::string tone = ToneFile("late.wav", 440, 44100, 0.5);
    // The hook stores the file while Play is still running, so Play must search for the sound
    // again after the look-up returns.
    m_mgr->lookupSound = [&](uint32_t id) { Store((int)id, tone); };
    m_mgr->Play(&s);
    EXPECT_EQ(0, m_mgr->FindChannel(0, nullptr, 0));
}

TEST_F(Sounds, SilentSoundsAreReleasedAfter300SecondsAndReloaded)
{
    Store(1, ToneFile("r.wav", 440, 44100, 0.1));
    Sound s = Rec(1, 1);
    m_mgr->Play(&s);
    EXPECT_TRUE(m_mgr->IsLoaded(0, 0));
    Run(0.3);   // ends; the pass marks it silent now
    // The silence was stamped at the old clock value. 299 s later the sound stays loaded; 2 s more
    // makes 301, past the limit, and the next Update releases it.
    m_now += 299;
    m_mgr->Update();
    EXPECT_TRUE(m_mgr->IsLoaded(0, 0));
    m_now += 2;
    m_mgr->Update();
    EXPECT_FALSE(m_mgr->IsLoaded(0, 0));
    // Release frees only the loaded sound; the stored file remains, so Play can load it again
    // without a look-up.
    m_mgr->Play(&s);
    EXPECT_TRUE(m_mgr->IsLoaded(0, 0));
    EXPECT_EQ(0, m_mgr->FindChannel(0, nullptr, 0));
    // A playing sound is never released, however late the clock.
    s.repeat = 1;
    m_mgr->Play(&s);
    m_now += 100000;
    Run(0.5);
    EXPECT_TRUE(m_mgr->IsLoaded(0, 0));
}

TEST_F(Sounds, ASoundLibraryThatFailsToStartIsTriedAgain)
{
    Store(1, ToneFile("retry.wav", 440, 44100, 0.2));
    int made = 0;
    std::string bad = testsupport::TempFile("no such folder\\mix.wav");
    // Three attempts: the first returns no system, the second gets a WAV path in a folder that
    // does not exist and fails to initialise, the third gets the real path and works.
    m_mgr->createSystem = [&]() -> FMOD::System* {
        ++made;
        if (made == 1)
            return nullptr;
        FMOD::System* s = nullptr;
        FMOD_System_Create(&s);
        s->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT);
        SetEnvironmentVariableA("FMODEX_WAVFILE", made == 2 ? bad.c_str() : m_out.c_str());
        return s;
    };
    Sound s = Rec(1, 1);
    m_mgr->Play(&s);
    EXPECT_EQ("Unable to create FMOD Ex system object.", std::string(m_mgr->GetLastError()));
    m_mgr->Play(&s);
    EXPECT_EQ("Unable to initialize FMOD Ex.", std::string(m_mgr->GetLastError()));
    // A system that failed to initialise must not be kept, or the next Play would not call
    // createSystem again.
    EXPECT_FALSE(m_mgr->HasSystem());
    m_mgr->Play(&s);
    EXPECT_TRUE(m_mgr->HasSystem());
    EXPECT_EQ(3, made);
    EXPECT_EQ(0, m_mgr->FindChannel(0, nullptr, 0));
}

TEST(SoundLibrary, TheDefaultLoaderStartsTheLibraryBesideTheProgram)
{
    // Runs without the fixture, so the manager's own createSystem is used. This output needs no
    // sound device.
    SetEnvironmentVariableA("FMODEX_OUTPUT", "nosound_nrt");
    SoundManager m;
    Sound s;
    s.id = 1;
    s.channel = 1;
    EXPECT_FALSE(m.HasSystem());
    // Nothing was stored under id 1, so Play returns 1, yet the library has started: that happens
    // before the sound is found.
    EXPECT_EQ(1, m.Play(&s));
    EXPECT_TRUE(m.HasSystem());
    // The variable belongs to the whole process, so it is cleared for the tests that run later.
    SetEnvironmentVariableA("FMODEX_OUTPUT", nullptr);
}

} // namespace
