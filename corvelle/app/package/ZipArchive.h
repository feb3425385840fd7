#pragma once
// The portable part of the ZIP reader: the archive's structure (end record,
// central directory, local headers), entry data (stored or raw-deflated, with
// CRC-32 and size checks) and the lexical entry-name rules. No Win32 here:
// ZipReader adds handles, files, attributes and times on top.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace corvzip {

// Result codes shared with ZipReader.
enum : int {
    kOk = 0,
    kErrDuplicate = 0x100,
    kErrCreate = 0x200,
    kErrData = 0x400,
    kMoreData = 0x600,
    kErrLocalHeader = 0x700,
    kErrLocalExtra = 0x800,
    kErrArgument = 0x10000,
    kErrHandleKind = 0x80000,
    kErrNotDisk = 0x2000000,
    kErrMemoryData = 0x5000000,
    kErrRead = -1,
    kErrStructure = -103,
};

// Where the archive's bytes come from; offsets are counted from the start of
// the archive's source (a handle's position at opening, a file's or a
// block's first byte).
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t Size() = 0;
    // Reads exactly n bytes at offset; false when they are not all there.
    virtual bool ReadAt(uint64_t offset, void* out, size_t n) = 0;
};

class MemorySource : public Source {
public:
    MemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    uint64_t Size() override { return size_; }
    bool ReadAt(uint64_t offset, void* out, size_t n) override;

private:
    const uint8_t* data_;
    size_t size_;
};

// One central directory header.
struct CentralEntry {
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t dosTime = 0;   // DOS time in the low 16 bits, date in the high 16
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t externalAttributes = 0;
    uint32_t localOffset = 0;
    std::string name;   // as stored, whole
};

// An entry's local header, checked against its central one.
struct LocalEntry {
    uint64_t dataOffset = 0;   // from the source's start
    std::vector<uint8_t> extra;
};

// Times from an extended-timestamp ("UT") extra block, seconds since 1970 UTC.
struct ExtendedTimes {
    bool hasModified = false, hasAccessed = false, hasCreated = false;
    uint32_t modified = 0, accessed = 0, created = 0;
};
ExtendedTimes ParseExtendedTimes(const uint8_t* extra, size_t size);

// File attributes for an extracted entry from its external attributes
// (Win32 attribute values: 0x80 normal, 0x10 directory, 0x20 archive, 0x02
// hidden, 0x01 read-only, 0x04 system).
uint32_t EntryAttributes(uint32_t external);

// The lexical name rules, before any path is joined: empty names, a leading
// "/" or "\", ":" anywhere, characters no file name may hold, ".." levels,
// levels ending in a dot or a blank, and device names (CON, NUL, COM1, ...,
// with any extension) are refused.
bool EntryNameRefused(const std::string& name);
// True when the name (or a directory entry's) ends in "/" or "\".
bool EntryNameIsDirectory(const std::string& name);

class Archive {
public:
    // Finds and reads the end record and walks the central directory.
    // 0, kErrRead or kErrStructure. The source stays the caller's.
    int Open(Source* source);

    int Count() const { return count_; }
    // The central header of entry i (0 <= i < Count()): 0, kErrRead or
    // kErrStructure (a header of the walk was bad or out of bounds).
    int Central(int index, CentralEntry* out) const;
    // Checks entry i's local header and reads its extra field: 0,
    // kErrRead, kErrStructure or kErrLocalExtra.
    int Local(int index, LocalEntry* out);
    // True when entry i's bytes (local header to the end of its data) overlap
    // another entry's or run past the central directory.
    bool DataRefused(int index) const;

    Source* GetSource() const { return source_; }
    uint64_t Base() const { return base_; }

private:
    int FindEndRecord(uint64_t* position);
    void Walk();
    void MarkSpans();

    Source* source_ = nullptr;
    int count_ = 0;
    uint64_t base_ = 0;          // where the archive's offsets count from
    uint64_t centralStart_ = 0;  // from the source's start
    uint64_t centralEnd_ = 0;
    std::vector<CentralEntry> entries_;
    int walkError_ = 0;          // the code for entries past the last good header
    std::vector<bool> refused_;
};

// Reads one entry's data: stored bytes are copied, deflated ones inflated.
// Never produces more than the declared uncompressed size; a short stream, an
// inflate error, data left after the declared size or a CRC-32 mismatch is a
// fault.
class EntryData {
public:
    enum State { kMore, kDone, kReadFault, kCorrupt };

    EntryData() = default;
    ~EntryData() { End(); }
    EntryData(const EntryData&) = delete;
    EntryData& operator=(const EntryData&) = delete;

    // 0, or kErrStructure for a method other than 0 and 8 or a stored entry
    // whose two sizes differ.
    int Begin(Source* source, const CentralEntry& central, uint64_t dataOffset);
    // Fills up to n bytes; returns how many were produced. State() tells
    // whether more follow, the entry is complete and checked, or it failed.
    size_t Read(void* out, size_t n);
    State GetState() const { return state_; }
    void End();

private:
    bool Fill();
    void Finish();

    Source* source_ = nullptr;
    uint16_t method_ = 0;
    bool open_ = false;
    bool zopen_ = false;
    bool streamEnded_ = false;
    z_stream z_{};
    std::vector<uint8_t> in_;
    size_t inPos_ = 0, inLen_ = 0;
    uint64_t next_ = 0;          // next compressed byte's offset
    uint32_t compressedLeft_ = 0;
    uint32_t uncompressedLeft_ = 0;
    uint32_t crc_ = 0, expectedCrc_ = 0;
    State state_ = kDone;
};

} // namespace corvzip
