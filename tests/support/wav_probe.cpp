/*
 * Writes sine tones as WAV files and measures recorded stereo sound. ToneFile computes the
 * samples, WavBytes puts a 44-byte header before them and WriteTempFile stores the image. Read
 * goes the other way, splitting frames into two float channels, which Hz, Rms and End then measure
 * at 44,100 frames a second.
 */
#include "wav_probe.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace testsupport {

namespace {
// Low byte first, as WAV requires: 0x1234 is appended as 34 12.
void Le16(std::string& s, unsigned v) { s += (char)(v & 0xFF); s += (char)(v >> 8 & 0xFF); }
void Le32(std::string& s, unsigned v) { Le16(s, v & 0xFFFF); Le16(s, v >> 16); }
} // namespace

std::string TempFile(const std::string& name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + "corv_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

std::string WriteTempFile(const std::string& name, const std::string& bytes)
{
    std::string path = TempFile(name);
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    // The path comes back even when the file could not be opened.
    return path;
}

std::string WavBytes(int channels, int rate, const std::vector<short>& samples)
{
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus 2 bytes a sample, so 100
    // samples give 236.
    Le32(s, 36 + (unsigned)samples.size() * 2);
    s += "WAVEfmt ";
    Le32(s, 16);
    Le16(s, 1);
    Le16(s, (unsigned)channels);
    Le32(s, (unsigned)rate);
    Le32(s, (unsigned)(rate * channels * 2));
    Le16(s, (unsigned)(channels * 2));
    Le16(s, 16);
    s += "data";
    Le32(s, (unsigned)samples.size() * 2);
    for (short v : samples)
        Le16(s, (unsigned short)v);
    return s;
}

std::string ToneFile(const std::string& name, double hz, int rate, double seconds, double amplitude)
{
    const double pi = 3.14159265358979323846;
    std::vector<short> s((size_t)(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (short)std::lrint(32767 * amplitude * std::sin(2 * pi * hz * (double)i / rate));
    return WriteTempFile(name, WavBytes(1, rate, s));
}

MixedWav MixedWav::Read(const std::string& path)
{
    MixedWav o;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return o;
    std::string b;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        b.append(buf, n);
    fclose(f);
    // Samples start after a 44-byte header; an incomplete last frame is dropped.
    for (size_t i = 44; i + 3 < b.size(); i += 4) {
        // The cast to short restores the sign: bytes 00 80 become -32768, hence -1.0.
        o.left.push_back((short)((unsigned char)b[i] | (unsigned char)b[i + 1] << 8) / 32768.0f);
        o.right.push_back((short)((unsigned char)b[i + 2] | (unsigned char)b[i + 3] << 8) / 32768.0f);
    }
    return o;
}

double MixedWav::Hz(const std::vector<float>& x, double from, double to)
{
    size_t a = Frame(from), b = std::min(Frame(to), x.size()), crossings = 0;
    for (size_t i = a + 1; i < b; ++i)
        crossings += (x[i - 1] < 0) != (x[i] < 0);
    // A sine changes sign twice a cycle, so 880 crossings in one second give 440 Hz. An empty span
    // gives 0.
    return b > a ? crossings / 2.0 / ((double)(b - a) / 44100) : 0;
}

double MixedWav::Rms(const std::vector<float>& x, double from, double to)
{
    size_t a = Frame(from), b = std::min(Frame(to), x.size());
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += (double)x[i] * x[i];
    return b > a ? std::sqrt(sum / (double)(b - a)) : 0;
}

double MixedWav::End() const
{
    // Searches backwards; i-- > 0 tests before decrementing, so the unsigned index ends cleanly at
    // frame 0.
    for (size_t i = left.size(); i-- > 0;)
        if (std::fabs(left[i]) > 0.01f || std::fabs(right[i]) > 0.01f)
            return (double)(i + 1) / 44100;
    return 0;
}

} // namespace testsupport
