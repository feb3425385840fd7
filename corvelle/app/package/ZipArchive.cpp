/*
 * Reads a ZIP archive from a byte source and decides which entries may be extracted. Archive::Open
 * finds the end record near the source's end, derives where the archive really begins, loads the
 * central headers and marks entries whose bytes collide. A caller then takes a header from
 * Central, has Local check it and give the data offset, asks DataRefused, and hands header and
 * offset to EntryData::Begin. Repeated Read calls inflate or copy the bytes until the state leaves
 * kMore. Only a pointer to the source is kept, so the source must outlive both objects' use of it.
 */
#include "app/package/ZipArchive.h"

#include <algorithm>
#include <cstring>

namespace corvzip {

namespace {

const size_t kEndRecordSize = 22;
const size_t kCentralSize = 46;
const size_t kLocalSize = 30;
const uint64_t kEndSearch = 65535;
const size_t kInputSize = 65536;   // compressed bytes read at a time

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Tests one path level against the reserved device names, ignoring case: "con.txt" gives the stem
// "CON" and is refused, while ".cfg" gives an empty stem and passes.
bool IsDeviceName(const std::string& level)
{
    // The part before the first dot, blanks at its end ignored, as Windows does.
    std::string stem = level.substr(0, level.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* n : kNames)
        if (stem == n)
            return true;
    if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
        stem[3] >= '0' && stem[3] <= '9')
        return true;
    return false;
}

} // namespace

bool MemorySource::ReadAt(uint64_t offset, void* out, size_t n)
{
    if (offset > size_ || n > size_ - offset)
        return false;
    if (n)
        memcpy(out, data_ + offset, n);
    return true;
}

// Walks the extra field block by block, each with a 2-byte id, a 2-byte length and its data. A
// length reaching past the field is cut to what is there, so values are read only from bytes that
// exist.
ExtendedTimes ParseExtendedTimes(const uint8_t* extra, size_t size)
{
    ExtendedTimes t;
    size_t pos = 0;
    while (pos + 4 <= size) {
        uint16_t id = U16(extra + pos);
        size_t len = U16(extra + pos + 2);
        const uint8_t* data = extra + pos + 4;
        size_t avail = std::min(len, size - pos - 4);
        if (id == 0x5455) {   // "UT"
            if (avail < 1)
                break;
            uint8_t flags = data[0];
            size_t at = 1;
            struct {
                int bit;
                bool* has;
                uint32_t* value;
            } fields[] = {{1, &t.hasModified, &t.modified},
                          {2, &t.hasAccessed, &t.accessed},
                          {4, &t.hasCreated, &t.created}};
            for (auto& f : fields) {
                if (!(flags & f.bit))
                    continue;
                // The times are packed in flag order with no gaps. With flags 3 and 9 bytes,
                // modified is at 1 and accessed at 5; with flags 3 and only 5 bytes, accessed does
                // not fit and stays unset.
                if (at + 4 > avail)
                    break;
                *f.has = true;
                *f.value = U32(data + at);
                at += 4;
            }
            break;   // only the first block counts
        }
        pos += 4 + len;
    }
    return t;
}

// Reads the high 16 bits as a Unix mode, where bit 30 is the directory bit and bit 23 the owner's
// write permission, and the low byte as DOS attributes. A Unix 0644 file, 0x81A40000, gives 0x80;
// a 0555 folder, 0x416D0000, gives 0x91.
uint32_t EntryAttributes(uint32_t external)
{
    uint32_t a = 0x80;
    if ((external & (1u << 30)) || (external & 0x10))
        a = 0x90;
    if (external & 0x20)
        a |= 0x20;
    if (external & 0x02)
        a |= 0x02;
    if (!(external & (1u << 23)) || (external & 0x01))
        a |= 0x01;
    if (external & 0x04)
        a |= 0x04;
    return a;
}

bool EntryNameIsDirectory(const std::string& name)
{
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

bool EntryNameRefused(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return true;
    // Zero bytes fall under the first test, which matters because strchr would also match its own
    // terminator. Refusing ':' rules out drive letters and alternate data streams.
    for (unsigned char c : name)
        if (c < 0x20 || strchr(":*?\"<>|", c))
            return true;
    // Both slashes separate levels. Empty levels pass, so "a//b" and the folder name "a/" are
    // accepted, while "a/../b" fails on its second level.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        std::string level = name.substr(start, end - start);
        if (!level.empty()) {
            if (level.back() == '.' || level.back() == ' ')   // "..", "." and "name." alike
                return true;
            if (IsDeviceName(level))
                return true;
        }
        start = end + 1;
    }
    return false;
}

// ---- the archive ----

int Archive::FindEndRecord(uint64_t* position)
{
    uint64_t size = source_->Size();
    uint64_t window = std::min(size, kEndSearch);
    if (window < 4)
        return kErrRead;
    std::vector<uint8_t> tail(static_cast<size_t>(window));
    if (!source_->ReadAt(size - window, tail.data(), tail.size()))
        return kErrRead;
    // Runs backwards from the last place where four bytes fit, so the signature nearest the end
    // wins. A record at offset 0 is refused, so an archive with no entries and nothing in front of
    // it gives kErrRead.
    for (size_t p = tail.size() - 4 + 1; p-- > 0;) {
        if (tail[p] == 0x50 && tail[p + 1] == 0x4B && tail[p + 2] == 0x05 && tail[p + 3] == 0x06) {
            uint64_t at = size - window + p;
            if (at == 0)
                return kErrRead;
            *position = at;
            return kOk;
        }
    }
    return kErrRead;
}

int Archive::Open(Source* source)
{
    source_ = source;
    count_ = 0;
    entries_.clear();
    refused_.clear();
    walkError_ = 0;
    uint64_t end = 0;
    int r = FindEndRecord(&end);
    if (r != kOk)
        return r;
    uint8_t rec[kEndRecordSize];
    if (!source_->ReadAt(end, rec, sizeof rec))
        return kErrRead;
    uint16_t disk = U16(rec + 4), centralDisk = U16(rec + 6);
    uint16_t onDisk = U16(rec + 8), total = U16(rec + 10);
    uint32_t centralSize = U32(rec + 12), centralOffset = U32(rec + 16);
    if (disk != 0 || centralDisk != 0 || onDisk != total)
        return kErrStructure;
    if (end < uint64_t(centralOffset) + centralSize)
        return kErrStructure;
    // Every header takes at least 46 bytes of the directory.
    if (uint64_t(total) * kCentralSize > centralSize)
        return kErrStructure;
    // The directory is taken to end right where the end record starts, so any difference is data
    // put before the archive. With the record at 1000, a stored offset of 700 and a size of 200,
    // base_ is 100 and the directory spans 800 to 1000.
    base_ = end - (uint64_t(centralOffset) + centralSize);
    centralStart_ = base_ + centralOffset;
    centralEnd_ = centralStart_ + centralSize;
    count_ = total;
    // A bad header does not fail the opening: the entries before it stay usable, and Central
    // returns walkError_ for the rest. MarkSpans needs the finished list, so it comes second.
    Walk();
    MarkSpans();
    return kOk;
}

void Archive::Walk()
{
    uint64_t pos = centralStart_;
    entries_.reserve(count_);
    for (int i = 0; i < count_; ++i) {
        uint8_t h[kCentralSize];
        if (pos + kCentralSize > centralEnd_) {
            walkError_ = kErrStructure;
            return;
        }
        if (!source_->ReadAt(pos, h, sizeof h)) {
            walkError_ = kErrRead;
            return;
        }
        if (U32(h) != 0x02014b50) {
            walkError_ = kErrStructure;
            return;
        }
        size_t nameLen = U16(h + 28), extraLen = U16(h + 30), commentLen = U16(h + 32);
        uint64_t next = pos + kCentralSize + nameLen + extraLen + commentLen;
        if (next > centralEnd_) {
            walkError_ = kErrStructure;
            return;
        }
        CentralEntry e;
        e.flags = U16(h + 8);
        e.method = U16(h + 10);
        e.dosTime = U32(h + 12);
        e.crc = U32(h + 16);
        e.compressedSize = U32(h + 20);
        e.uncompressedSize = U32(h + 24);
        e.externalAttributes = U32(h + 38);
        e.localOffset = U32(h + 42);
        e.name.resize(nameLen);
        if (nameLen && !source_->ReadAt(pos + kCentralSize, &e.name[0], nameLen)) {
            walkError_ = kErrRead;
            return;
        }
        entries_.push_back(std::move(e));
        pos = next;
    }
}

// Each entry owns the bytes from its local header to the end of its data;
// an entry whose bytes another entry also claims, or that run into the
// central directory, is not extracted.
void Archive::MarkSpans()
{
    struct Span {
        uint64_t start, end;
        size_t index;
    };
    std::vector<Span> spans;
    refused_.assign(entries_.size(), false);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const CentralEntry& e = entries_[i];
        uint64_t start = base_ + e.localOffset;
        uint64_t header = kLocalSize + e.name.size();
        uint8_t h[kLocalSize];
        // The local name and extra lengths may differ from the central ones, so the real header is
        // measured when it can be read; otherwise the fixed 30 bytes plus the central name's
        // length stand in.
        if (start + kLocalSize <= centralStart_ && source_->ReadAt(start, h, sizeof h) &&
            U32(h) == 0x04034b50)
            header = kLocalSize + U16(h + 26) + U16(h + 28);
        uint64_t end = start + header + e.compressedSize;
        if (end > centralStart_)
            refused_[i] = true;
        spans.push_back({start, end, i});
    }
    // In start order one running maximum is enough: reach is the furthest end so far and holder
    // its entry. With spans 0-100, 40-60 and 90-120, the second and the third both start before
    // 100, so all three are refused.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    uint64_t reach = 0;
    size_t holder = 0;
    for (size_t k = 0; k < spans.size(); ++k) {
        if (k > 0 && spans[k].start < reach) {
            refused_[spans[k].index] = true;
            refused_[holder] = true;
        }
        if (k == 0 || spans[k].end > reach) {
            reach = spans[k].end;
            holder = spans[k].index;
        }
    }
}

int Archive::Central(int index, CentralEntry* out) const
{
    if (index < 0 || index >= count_)
        return kErrArgument;
    if (size_t(index) >= entries_.size())
        return walkError_ ? walkError_ : kErrStructure;
    *out = entries_[index];
    return kOk;
}

bool Archive::DataRefused(int index) const
{
    // An index outside the list counts as refused, which covers entries the walk never reached.
    return index < 0 || size_t(index) >= refused_.size() || refused_[index];
}

int Archive::Local(int index, LocalEntry* out)
{
    CentralEntry c;
    int r = Central(index, &c);
    if (r != kOk)
        return r;
    uint64_t at = base_ + c.localOffset;
    uint8_t h[kLocalSize];
    if (!source_->ReadAt(at, h, sizeof h))
        return kErrRead;
    uint16_t flags = U16(h + 6), method = U16(h + 8);
    if (U32(h) != 0x04034b50 || method != c.method || (method != 0 && method != 8))
        return kErrStructure;
    // Flag 8 means the check sum and sizes follow the data, so the local fields may be zero and
    // only the central values count.
    if (!(flags & 8) && (U32(h + 14) != c.crc || U32(h + 18) != c.compressedSize ||
                         U32(h + 22) != c.uncompressedSize))
        return kErrStructure;
    size_t nameLen = U16(h + 26), extraLen = U16(h + 28);
    if (nameLen != c.name.size())
        return kErrStructure;
    out->extra.resize(extraLen);
    if (extraLen && !source_->ReadAt(at + kLocalSize + nameLen, out->extra.data(), extraLen))
        return kErrLocalExtra;
    out->dataOffset = at + kLocalSize + nameLen + extraLen;
    return kOk;
}

// ---- entry data ----

int EntryData::Begin(Source* source, const CentralEntry& central, uint64_t dataOffset)
{
    End();
    if (central.method != 0 && central.method != 8)
        return kErrStructure;
    if (central.method == 0 && central.compressedSize != central.uncompressedSize)
        return kErrStructure;
    source_ = source;
    method_ = central.method;
    if (method_ == 8) {
        // Clearing the structure selects zlib's default allocators. The negative window size means
        // raw deflate, the form ZIP uses, without a zlib header.
        z_ = z_stream{};
        if (inflateInit2(&z_, -MAX_WBITS) != Z_OK)
            return kErrData;
        zopen_ = true;
    }
    in_.resize(kInputSize);
    inPos_ = inLen_ = 0;
    next_ = dataOffset;
    compressedLeft_ = central.compressedSize;
    uncompressedLeft_ = central.uncompressedSize;
    crc_ = uint32_t(crc32(0L, Z_NULL, 0));
    expectedCrc_ = central.crc;
    streamEnded_ = false;
    open_ = true;
    // Even an empty entry starts as kMore, so it takes a Read call to run Finish and check the
    // sum.
    state_ = kMore;
    return kOk;
}

void EntryData::End()
{
    if (zopen_)
        inflateEnd(&z_);
    zopen_ = false;
    open_ = false;
    std::vector<uint8_t>().swap(in_);
    // The earlier state is lost here, so a caller must take it before ending the entry.
    state_ = kDone;
}

bool EntryData::Fill()
{
    size_t n = std::min<size_t>(kInputSize, compressedLeft_);
    if (!source_->ReadAt(next_, in_.data(), n))
        return false;
    next_ += n;
    compressedLeft_ -= uint32_t(n);
    inPos_ = 0;
    inLen_ = n;
    return true;
}

// All declared bytes are out: the deflate stream must end here, and the
// check sum must agree.
void EntryData::Finish()
{
    if (method_ == 8 && !streamEnded_) {
        // The stream's end marker may still be unread when the last byte is out. One spare byte of
        // output lets inflate reach it; if that byte gets filled, the entry holds more than it
        // declared.
        unsigned char scratch;
        for (;;) {
            if (inPos_ == inLen_ && compressedLeft_ > 0 && !Fill()) {
                state_ = kReadFault;
                return;
            }
            z_.next_in = in_.data() + inPos_;
            z_.avail_in = uInt(inLen_ - inPos_);
            z_.next_out = &scratch;
            z_.avail_out = 1;
            int r = inflate(&z_, Z_SYNC_FLUSH);
            inPos_ = inLen_ - z_.avail_in;
            if (z_.avail_out == 0) {   // more than the declared size
                state_ = kCorrupt;
                return;
            }
            if (r == Z_STREAM_END)
                break;
            if (r != Z_OK || (inPos_ == inLen_ && compressedLeft_ == 0)) {
                state_ = kCorrupt;
                return;
            }
        }
        streamEnded_ = true;
    }
    state_ = crc_ == expectedCrc_ ? kDone : kCorrupt;
}

size_t EntryData::Read(void* out, size_t n)
{
    if (!open_ || state_ != kMore)
        return 0;
    uint8_t* dst = static_cast<uint8_t*>(out);
    // Capped by the 32-bit remaining count, so the casts to uInt below lose nothing and the output
    // cannot pass the declared size.
    size_t want = std::min<size_t>(n, uncompressedLeft_);
    size_t produced = 0;
    bool stopped = false;
    while (produced < want) {
        if (inPos_ == inLen_ && compressedLeft_ > 0 && !Fill()) {
            state_ = kReadFault;
            break;
        }
        size_t got = 0;
        if (method_ == 0) {
            got = std::min(inLen_ - inPos_, want - produced);
            if (got == 0) {
                stopped = true;
                break;
            }
            memcpy(dst + produced, in_.data() + inPos_, got);
            inPos_ += got;
        } else {
            z_.next_in = in_.data() + inPos_;
            z_.avail_in = uInt(inLen_ - inPos_);
            z_.next_out = dst + produced;
            z_.avail_out = uInt(want - produced);
            // Runs even with no input left, since inflate may still hold output that did not fit
            // before.
            int r = inflate(&z_, Z_SYNC_FLUSH);
            inPos_ = inLen_ - z_.avail_in;
            got = (want - produced) - z_.avail_out;
            if (r == Z_STREAM_END) {
                streamEnded_ = true;
                stopped = true;
            } else if (r == Z_BUF_ERROR && got == 0 && inPos_ == inLen_ && compressedLeft_ > 0) {
                continue;   // it needs new input, read next round
            } else if (r != Z_OK && !(r == Z_BUF_ERROR && got > 0)) {
                state_ = kCorrupt;
            } else if (got == 0 && inPos_ == inLen_ && compressedLeft_ == 0) {
                stopped = true;
            }
        }
        // Bytes made before a fault are still summed and counted, so the caller can get data
        // together with kCorrupt.
        crc_ = uint32_t(crc32(crc_, dst + produced, uInt(got)));
        produced += got;
        uncompressedLeft_ -= uint32_t(got);
        if (state_ != kMore || stopped)
            break;
    }
    if (state_ != kMore)
        return produced;
    // The call that delivers the last declared byte also runs Finish, so a wrong check sum shows
    // up together with that last piece.
    if (uncompressedLeft_ == 0)
        Finish();
    else if (stopped)
        state_ = kCorrupt;   // the data ended before the declared size
    return produced;
}

} // namespace corvzip
