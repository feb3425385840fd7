// Cache names: whatever the world sends, the name is a bare, stable, non-device
// file name; index files parse into such names only.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "views/cache/CacheName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::string name = CacheFileName(in.c_str());
    if (name.find_first_of("\\/:*?\"<>|") != std::string::npos)
        abort();
    if (name == "." || name == ".." || (!name.empty() && (name.back() == '.' || name.back() == ' ')))
        abort();
    if (!name.empty() && IsReservedCacheName(name))
        abort();
    if (CacheFileName(name.c_str()) != name)
        abort();
    for (const std::string& n : ParseCacheIndex(in.data(), in.size()))
        if (n.empty() || CacheFileName(n.c_str()) != n)
            abort();
    return 0;
}
