// Mixes 32 looping channels for 60 s of audio through the sound library's
// non-real-time no-sound output, beside a plain sum of the same samples into
// a stereo buffer, and prints both as multiples of real time.
//   bench_sound [SECONDS] [CHANNELS]
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fmodex/fmod.h"

namespace {

// Gives seconds from an arbitrary starting point, so only the difference between two calls means
// anything.
double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart / (double)f.QuadPart;
}

// Appends the low n bytes of v, least significant first, so Le(s, 16, 4) adds 10 00 00 00. Keep n
// at 4 or below, because a larger shift would exceed the width of unsigned.
void Le(std::string& s, unsigned v, int n)
{
    for (int i = 0; i < n; ++i)
        s += (char)(v >> (8 * i) & 0xFF);
}

// One second of a tone, 16-bit mono at 44,100 Hz.
std::string ToneFile(int index, std::vector<float>& samples)
{
    const int rate = 44100;
    samples.resize(rate);
    std::string data;
    for (int i = 0; i < rate; ++i) {
        // The pitch is a whole number of hertz (220 for index 0, 840 for index 31), so one second
        // holds complete cycles and the loop joins without a jump.
        short v = (short)(8000 * std::sin(2 * 3.14159265 * (220 + 20 * index) * i / rate));
        samples[(size_t)i] = v / 32768.0f;
        // The cast to unsigned short keeps the two's complement bits of negative samples, so -1 is
        // stored as FF FF.
        Le(data, (unsigned short)v, 2);
    }
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining headers plus 88,200 of
    // samples gives 88,236.
    Le(s, 36 + (unsigned)data.size(), 4);
    s += "WAVEfmt ";
    Le(s, 16, 4); Le(s, 1, 2); Le(s, 1, 2); Le(s, rate, 4); Le(s, rate * 2, 4); Le(s, 2, 2); Le(s, 16, 2);
    s += "data";
    Le(s, (unsigned)data.size(), 4);
    s += data;
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + "bench_sound_" + std::to_string(index) + ".wav";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(s.data(), 1, s.size(), f);
    fclose(f);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? atof(argv[1]) : 60;
    int channels = argc > 2 ? atoi(argv[2]) : 32;
    std::vector<std::vector<float>> samples((size_t)channels);
    std::vector<std::string> files;
    for (int i = 0; i < channels; ++i)
        files.push_back(ToneFile(i, samples[(size_t)i]));

    FMOD::System* sys = nullptr;
    // The output type has to be chosen before init, and the || chain keeps that order and stops at
    // the first failure.
    if (FMOD_System_Create(&sys) != FMOD_OK || sys->setOutput(FMOD_OUTPUTTYPE_NOSOUND_NRT) != FMOD_OK ||
        sys->init(64, FMOD_INIT_NORMAL, nullptr) != FMOD_OK) {
        fprintf(stderr, "bench_sound: the sound library did not start\n");
        return 1;
    }
    for (int i = 0; i < channels; ++i) {
        FMOD::Sound* s = nullptr;
        FMOD::Channel* c = nullptr;
        if (sys->createSound(files[(size_t)i].c_str(), FMOD_LOOP_NORMAL, nullptr, &s) != FMOD_OK ||
            sys->playSound(FMOD_CHANNEL_FREE, s, false, &c) != FMOD_OK) {
            fprintf(stderr, "bench_sound: channel %d did not start\n", i);
            return 1;
        }
        c->setPan(i % 2 ? 0.5f : -0.5f);
        c->setVolume(0.5f);
    }
    // Each update() is counted as one block of FMOD_NRT_BLOCK frames; a fractional last block is
    // dropped, so the audio length printed later is computed from blocks, not from seconds.
    const int blocks = (int)(seconds * 44100 / FMOD_NRT_BLOCK);
    double t0 = Now();
    for (int b = 0; b < blocks; ++b)
        sys->update();
    double mixTime = Now() - t0;
    sys->release();

    // The baseline: the same samples summed with the same gains, no resampling.
    std::vector<float> out(FMOD_NRT_BLOCK * 2);
    size_t pos = 0;
    double t1 = Now();
    // Writing one output value per block to a volatile keeps the compiler from discarding the
    // summing loop as unused work.
    volatile float sink = 0;
    for (int b = 0; b < blocks; ++b) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int i = 0; i < channels; ++i) {
            const std::vector<float>& x = samples[(size_t)i];
            // Even channels lean left and odd ones right, matching the setPan signs above, with
            // the 0.5 volume already multiplied in.
            float gl = i % 2 ? 0.25f : 0.5f, gr = i % 2 ? 0.5f : 0.25f;
            for (size_t k = 0; k < FMOD_NRT_BLOCK; ++k) {
                // The modulo does the looping: position 44,100 reads sample 0 again.
                float v = x[(pos + k) % x.size()];
                out[2 * k] += v * gl;
                out[2 * k + 1] += v * gr;
            }
        }
        pos += FMOD_NRT_BLOCK;
        sink = sink + out[0];
    }
    double sumTime = Now() - t1;
    double audio = (double)blocks * FMOD_NRT_BLOCK / 44100;
    printf("channels %d, audio %.1f s\n", channels, audio);
    printf("mixer      %8.1f x real time (%.3f s)\n", audio / mixTime, mixTime);
    printf("plain sum  %8.1f x real time (%.3f s)\n", audio / sumTime, sumTime);
    // The audio length cancels out of the two speeds, leaving the times inverted; a value below 1
    // means the mixer is slower than the plain sum.
    printf("ratio      %8.2f (mixer / plain sum)\n", sumTime / mixTime);
    for (const std::string& f : files)
        DeleteFileA(f.c_str());
    return 0;
}
