// The client on the demo world with the sound library writing its mix to a
// file: the world's looping tune, an Ogg Vorbis resource, reaches the file
// from its first note.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "background.h"
#include "hostrel_server.h"
#include "process.h"
#include "wav_probe.h"

TEST(SoundPlay, TheDemoWorldsTuneIsMixed)
{
    using namespace testsupport;
    std::string mix = TempFile("demo_mix.wav");
    DeleteFileA(mix.c_str());
    SetEnvironmentVariableA("FMODEX_OUTPUT", "wavwriter");
    SetEnvironmentVariableA("FMODEX_WAVFILE", mix.c_str());
    HostrelServer world;
    ASSERT_TRUE(world.Start("corvelle_sound", "", DemoWorld()));
    // A new user folder each run: the tune is fetched into an empty cache.
    std::string user = FreshDir("corvelle_sound_user");
    user.pop_back();
    {
        BackgroundProcess client;
        ASSERT_TRUE(client.Start("\"" + BinDir() + "corvelle.exe\" " + world.Address(), "MIRELITH_USER_DIR=" + user));
        EXPECT_TRUE(WaitForText(world.log, "logged in", 30000)) << ReadFileText(world.log);
        // The tune loops from the start; give the mixer a few seconds of it.
        DWORD until = GetTickCount() + 20000;
        MixedWav m;
        while (GetTickCount() < until) {
            Sleep(500);
            m = MixedWav::Read(mix);
            if (m.left.size() > 44100 * 3 && MixedWav::Rms(m.left, 0, 99) > 0.01)
                break;
        }
        EXPECT_GT(MixedWav::Rms(m.left, 0, 99), 0.01) << m.left.size() << " frames written";
        EXPECT_GT(MixedWav::Rms(m.right, 0, 99), 0.01);
        // The tune is the world's Ogg file, decoded from the cache: it starts
        // with its first note, C5 (523 Hz) over a low C.
        size_t start = 0;
        while (start < m.left.size() && std::fabs(m.left[start]) < 0.02f)
            ++start;
        ASSERT_LT(start + MixedWav::Frame(0.2), m.left.size());
        const double at = static_cast<double>(start) / 44100;
        EXPECT_NEAR(MixedWav::Hz(m.left, at + 0.01, at + 0.1), 523, 523 * 0.05);
    }
    SetEnvironmentVariableA("FMODEX_OUTPUT", nullptr);
    SetEnvironmentVariableA("FMODEX_WAVFILE", nullptr);
}
