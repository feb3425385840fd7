#pragma once
// Resource packs: files a game ships beside itself, imported into the cache.
// Portable (a pack is outside input; fuzz target resource_pack).
//
// Format: "ORVP", a u32 version (1) and a u32 entry count, all big-endian;
// then each entry: a u16 name length, the name (a plain file name, see
// proto::ValidResourceName), a u8 kind, a u32 size and that many bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mirelith {
namespace pack {

constexpr uint32_t kMaxEntries = 4096;

struct Entry {
    std::string name;
    uint8_t kind = 0;
    size_t offset = 0;   // of the bytes in the pack
    uint32_t size = 0;
};

// Reads the table of a pack held in memory. False with a reason when the pack
// is broken; entries with names that are no plain file names are skipped and
// counted in skipped.
bool Read(const unsigned char* data, size_t size, std::vector<Entry>& out, std::string& why, size_t* skipped);

// Builds a pack (tests and tools).
std::string Write(const std::vector<std::pair<std::string, std::string>>& files, uint8_t kind);

} // namespace pack
} // namespace mirelith
