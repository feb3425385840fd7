// Resource packs: any bytes either read as a table whose entries lie inside the
// pack and have plain file names, or are refused with a reason; a table written
// back reads the same.
#include "../platform/mirelith/src/world/pack.h"

#include "mirelith/protocol.h"

#include <cstdlib>

using namespace mirelith;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::vector<pack::Entry> entries;
    std::string why;
    size_t skipped = 0;
    if (!pack::Read(data, size, entries, why, &skipped)) {
        if (why.empty())
            std::abort();
        return 0;
    }
    std::vector<std::pair<std::string, std::string>> files;
    for (const pack::Entry& e : entries) {
        if (e.offset > size || e.size > size - e.offset || !proto::ValidResourceName(e.name))
            std::abort();
        files.emplace_back(e.name, std::string(reinterpret_cast<const char*>(data) + e.offset, e.size));
    }
    std::string again = pack::Write(files, 0);
    std::vector<pack::Entry> back;
    if (!pack::Read(reinterpret_cast<const unsigned char*>(again.data()), again.size(), back, why, nullptr) ||
        back.size() != entries.size())
        std::abort();
    return 0;
}
