/*
 * Gives the decoders one way to read bytes at an offset, whether from memory or from an open file.
 * Callers ask for a range and get back the count read, which is short at the end and 0 past it or
 * on failure. FileSource finds its size once, when it opens, and seeks before each read.
 */
#pragma once
// Random-access byte sources for the decoders (portable).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace fmx {

// Takes a 64-bit offset, since plain fseek takes a long, which is 32 bits on Windows.
inline int Seek64(FILE* f, long long off)
{
#ifdef _WIN32
    return _fseeki64(f, off, SEEK_SET);
#else
    return fseeko(f, (off_t)off, SEEK_SET);
#endif
}

// Leaves the file position at the end, so a read must seek first, as FileSource::ReadAt does.
inline long long SizeOf(FILE* f)
{
#ifdef _WIN32
    if (_fseeki64(f, 0, SEEK_END) != 0)
        return -1;
    return _ftelli64(f);
#else
    if (fseeko(f, 0, SEEK_END) != 0)
        return -1;
    return (long long)ftello(f);
#endif
}

class ByteSource {
public:
    virtual ~ByteSource() {}
    virtual uint64_t Size() const = 0;
    // Reads up to n bytes at offset; returns the count read.
    virtual size_t ReadAt(uint64_t offset, void* buf, size_t n) = 0;
};

class MemorySource : public ByteSource {
public:
    // Keeps the pointer without copying, so the bytes must outlive this object.
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    size_t ReadAt(uint64_t offset, void* buf, size_t n) override
    {
        if (offset >= m_size)
            return 0;
        // Comparing n with what is left avoids offset + n, which could overflow.
        size_t k = (size_t)(m_size - offset) < n ? (size_t)(m_size - offset) : n;
        memcpy(buf, m_data + offset, k);
        return k;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

class FileSource : public ByteSource {
public:
    FileSource() {}
    ~FileSource() override { Close(); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    bool Open(const std::string& path)
    {
        Close();
        m_file = fopen(path.c_str(), "rb");
        if (!m_file)
            return false;
        long long end = SizeOf(m_file);
        // If the size cannot be found it becomes 0: Open still succeeds, but reads return nothing.
        m_size = end > 0 ? (uint64_t)end : 0;
        return true;
    }
    void Close()
    {
        if (m_file)
            fclose(m_file);
        m_file = nullptr;
        m_size = 0;
    }
    uint64_t Size() const override { return m_size; }
    size_t ReadAt(uint64_t offset, void* buf, size_t n) override
    {
        if (!m_file || offset >= m_size || Seek64(m_file, (long long)offset) != 0)
            return 0;
        return fread(buf, 1, n, m_file);
    }

private:
    FILE* m_file = nullptr;
    uint64_t m_size = 0;
};

} // namespace fmx
