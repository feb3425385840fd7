// The path guards: a world name becomes one folder name, a file name joined
// to a folder (GetSkinFile, GetRscFile) only when NameInside keeps it there,
// and a picture name only when it is a plain relative name. Checked by
// resolving the joined path's "." and ".." parts.
#include "mirelith/paths.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Parts of a path after "." and ".." are resolved; false when ".." climbs
// above the start.
bool Resolve(const std::string& path, std::vector<std::string>& parts)
{
    size_t i = 0;
    while (i <= path.size()) {
        size_t e = path.find_first_of("\\/", i);
        if (e == std::string::npos)
            e = path.size();
        std::string p = path.substr(i, e - i);
        if (p == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
        } else if (!p.empty() && p != ".") {
            parts.push_back(p);
        }
        i = e + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t cut = all.find('\0');
    std::string world = all.substr(0, cut);
    std::string name = cut == std::string::npos ? all : all.substr(cut + 1);
    name = name.substr(0, name.find('\0'));

    char* safe = SafeFolderName(world.c_str());
    if (!safe || !PlainResourceName(safe) || std::strpbrk(safe, "\\/"))
        std::abort();
    // The joined path stays in the world's folder: its first part is the
    // folder, and nothing climbs out of it.
    if (NameInside(name.c_str())) {
        if (std::strchr(name.c_str(), ':') || name[0] == '\\' || name[0] == '/')
            std::abort();
        std::vector<std::string> parts;
        if (!Resolve(std::string(safe) + "\\" + name, parts) || parts.empty() || parts[0] != safe)
            std::abort();
    }
    std::free(safe);

    if (PlainResourceName(name.c_str())) {
        if (!NameInside(name.c_str()) || name.size() > kMaxResourceName)
            std::abort();
        std::vector<std::string> parts;
        if (!Resolve(name, parts) || parts.empty())
            std::abort();
        for (unsigned char c : name)
            if (c < 0x20 || std::strchr(":*?\"<>|", c))
                std::abort();
    }
    return 0;
}
