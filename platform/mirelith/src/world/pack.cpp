// Resource pack reader and writer.
#include "pack.h"

#include "mirelith/protocol.h"

namespace mirelith {
namespace pack {

namespace {

// Each byte is widened before the shift, since a byte promoted to int and moved up 24 places could
// reach the sign bit.
uint32_t U32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Put32(std::string& o, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        o += char((v >> s) & 0xff);
}

} // namespace

// Walks the table with pos as cursor, checking each length against size - pos, so pos never passes
// size and the subtraction cannot wrap. On false, out may still hold the entries read before the
// break.
bool Read(const unsigned char* data, size_t size, std::vector<Entry>& out, std::string& why, size_t* skipped)
{
    out.clear();
    if (skipped)
        *skipped = 0;
    if (!data || size < 12 || std::string(reinterpret_cast<const char*>(data), 4) != "ORVP") {
        why = "not a resource pack";
        return false;
    }
    if (U32(data + 4) != 1) {
        why = "unknown pack version " + std::to_string(U32(data + 4));
        return false;
    }
    uint32_t count = U32(data + 8);
    if (count > kMaxEntries) {
        why = "more than " + std::to_string(kMaxEntries) + " entries";
        return false;
    }
    size_t pos = 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - pos < 2) {
            why = "entry " + std::to_string(i + 1) + " is cut off";
            return false;
        }
        size_t len = (size_t(data[pos]) << 8) | data[pos + 1];
        pos += 2;
        // The 5 covers the kind byte and the u32 size after the name: a 3-byte name needs 8 more
        // bytes here.
        if (size - pos < len + 5) {
            why = "entry " + std::to_string(i + 1) + " is cut off";
            return false;
        }
        Entry e;
        e.name.assign(reinterpret_cast<const char*>(data + pos), len);
        pos += len;
        e.kind = data[pos++];
        e.size = U32(data + pos);
        pos += 4;
        // Comparing with what is left avoids pos + e.size, which could overflow where size_t has
        // 32 bits.
        if (e.size > size - pos) {
            why = "entry " + std::to_string(i + 1) + " is larger than the pack";
            return false;
        }
        e.offset = pos;
        pos += e.size;
        // Tested once pos is past the entry's bytes, so a skipped entry leaves the cursor on the
        // next one.
        if (!proto::ValidResourceName(e.name)) {
            if (skipped)
                ++*skipped;
            continue;
        }
        out.push_back(std::move(e));
    }
    if (pos != size) {
        why = "bytes after the last entry";
        return false;
    }
    return true;
}

// All entries get the same kind. One file "a" holding 2 bytes gives 12 + 2 + 1 + 1 + 4 + 2 = 22
// bytes.
std::string Write(const std::vector<std::pair<std::string, std::string>>& files, uint8_t kind)
{
    std::string o = "ORVP";
    Put32(o, 1);
    Put32(o, uint32_t(files.size()));
    for (const auto& f : files) {
        o += char((f.first.size() >> 8) & 0xff);
        o += char(f.first.size() & 0xff);
        o += f.first;
        o += char(kind);
        Put32(o, uint32_t(f.second.size()));
        o += f.second;
    }
    return o;
}

} // namespace pack
} // namespace mirelith
