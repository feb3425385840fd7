/*
 * Wraps an stb_vorbis decoder so that frames can be read from a given position. Both open calls
 * end in Start, which fills in the format or closes the stream again. Read remembers where the
 * decoder stands and seeks only when asked for another place.
 */
#include "decode/vorbis.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace fmx {

VorbisFile::~VorbisFile()
{
    if (m_v)
        stb_vorbis_close((stb_vorbis*)m_v);
}

bool VorbisFile::OpenFile(const std::string& path)
{
    int err = 0;
    m_v = stb_vorbis_open_filename(path.c_str(), &err, nullptr);
    return Start();
}

// The decoder reads from data as it goes, so the caller must keep the bytes alive. Its length is
// an int, hence the limit.
bool VorbisFile::OpenMemory(const uint8_t* data, size_t size)
{
    int err = 0;
    if (size > 0x7FFFFFFF)
        return false;
    m_v = stb_vorbis_open_memory(data, (int)size, &err, nullptr);
    return Start();
}

bool VorbisFile::Start()
{
    if (!m_v)
        return false;
    stb_vorbis_info info = stb_vorbis_get_info((stb_vorbis*)m_v);
    m_channels = info.channels;
    m_rate = (int)info.sample_rate;
    m_frames = stb_vorbis_stream_length_in_samples((stb_vorbis*)m_v);
    if (m_channels < 1 || m_channels > 8 || m_rate < 1 || m_rate > 384000) {
        stb_vorbis_close((stb_vorbis*)m_v);
        m_v = nullptr;
        return false;
    }
    return true;
}

size_t VorbisFile::Read(uint64_t first, float* out, size_t n)
{
    stb_vorbis* v = (stb_vorbis*)m_v;
    if (!v || first >= m_frames)
        return 0;
    if (first != m_next) {
        if (!stb_vorbis_seek(v, (unsigned)first))
            return 0;
        m_next = first;
    }
    size_t got = 0;
    while (got < n) {
        size_t want = n - got;
        // The decoder counts floats in an int; 65536 frames of 8 channels are 524288, well within
        // it.
        if (want > 0x10000)
            want = 0x10000;
        int r = stb_vorbis_get_samples_float_interleaved(v, m_channels, out + got * (size_t)m_channels,
                                                         (int)(want * (size_t)m_channels));
        if (r <= 0)
            break;
        got += (size_t)r;
    }
    m_next += got;
    return got;
}

} // namespace fmx
