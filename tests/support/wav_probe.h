#pragma once
// WAV files for sound tests: tones written to disk, and a mixed 44,100 Hz
// 16-bit stereo file read back and measured.
#include <string>
#include <vector>

namespace testsupport {

// A file in the temporary folder, named for this process.
std::string TempFile(const std::string& name);
std::string WriteTempFile(const std::string& name, const std::string& bytes);

// A 16-bit PCM WAV image.
std::string WavBytes(int channels, int rate, const std::vector<short>& samples);
// A mono sine tone file; returns its path.
std::string ToneFile(const std::string& name, double hz, int rate, double seconds, double amplitude = 0.5);

struct MixedWav {
    std::vector<float> left, right;   // 44,100 frames a second

    static MixedWav Read(const std::string& path);
    static size_t Frame(double seconds) { return (size_t)(seconds * 44100); }
    // Frequency by zero crossings between two times.
    static double Hz(const std::vector<float>& x, double from, double to);
    static double Rms(const std::vector<float>& x, double from, double to);
    // The end of the last frame louder than 0.01.
    double End() const;
};

} // namespace testsupport
