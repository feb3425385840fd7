#pragma once
// Ogg Vorbis through stb_vorbis (portable).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fmx {

class VorbisFile {
public:
    VorbisFile() {}
    ~VorbisFile();
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;

    bool OpenFile(const std::string& path);
    bool OpenMemory(const uint8_t* data, size_t size);
    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    uint64_t Frames() const { return m_frames; }
    // Frames [first, first + n) as interleaved floats; returns the count read.
    size_t Read(uint64_t first, float* out, size_t n);

private:
    bool Start();
    void* m_v = nullptr;
    int m_channels = 0;
    int m_rate = 0;
    uint64_t m_frames = 0;
    uint64_t m_next = 0;
};

} // namespace fmx
