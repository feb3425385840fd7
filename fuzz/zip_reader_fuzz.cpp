// The archive reader on any bytes: opening, listing and reading every entry's
// data stays within the input and within each entry's declared size. The
// packaged game's id decoding gets the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/package/PackedId.h"
#include "app/package/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char hub[kMaxIdBytes + 1];
    size_t idLength = size < kMaxIdText + 8 ? size : kMaxIdText + 8;
    if (DecodePackedGameId(reinterpret_cast<const char*>(data), idLength, hub) &&
        (idLength > kMaxIdText || idLength % 8 != 0 || strlen(hub) > idLength / 8 * 5))
        abort();

    corvzip::MemorySource src(data, size);
    corvzip::Archive archive;
    if (archive.Open(&src) != 0)
        return 0;
    std::vector<uint8_t> buf(4096);
    for (int i = 0; i < archive.Count() && i < 64; ++i) {
        corvzip::CentralEntry c;
        if (archive.Central(i, &c) != 0)
            continue;
        corvzip::EntryNameRefused(c.name);
        corvzip::LocalEntry l;
        if (archive.Local(i, &l) != 0)
            continue;
        corvzip::ParseExtendedTimes(l.extra.data(), l.extra.size());
        if (archive.DataRefused(i))
            continue;
        corvzip::EntryData d;
        if (d.Begin(&src, c, l.dataOffset) != 0)
            continue;
        // The declared size bounds the output; cap the work for huge claims.
        size_t total = 0;
        while (d.GetState() == corvzip::EntryData::kMore && total < (8u << 20)) {
            size_t got = d.Read(buf.data(), buf.size());
            total += got;
            if (total > c.uncompressedSize)
                abort();
            if (got == 0 && d.GetState() == corvzip::EntryData::kMore)
                abort();   // no progress would loop for ever
        }
        if (d.GetState() == corvzip::EntryData::kDone && total != c.uncompressedSize)
            abort();
    }
    return 0;
}
