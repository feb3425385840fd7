#include "views/util/PathRebuild.h"

#include <windows.h>

#include <cctype>
#include <vector>

namespace {

bool IsSep(char c)
{
    return c == '\\' || c == '/';
}

// The name of the entry path (whose last component is name) as its folder
// lists it. The folder is searched with the last character as a wildcard and the
// entries compared without case, because a search for the exact name may answer
// with the name as asked.
bool StoredName(const std::string& path, const std::string& name, std::string& found)
{
    std::string mask = path;
    mask.back() = '?';
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(mask.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = false;
    do {
        if (!lstrcmpiA(fd.cFileName, name.c_str()) ||
            (fd.cAlternateFileName[0] && !lstrcmpiA(fd.cAlternateFileName, name.c_str()))) {
            found = fd.cFileName;
            ok = true;
        }
    } while (!ok && FindNextFileA(h, &fd));
    FindClose(h);
    return ok;
}

} // namespace

bool RebuildPath(const char* path, bool strict, std::string& out)
{
    out.clear();
    if (!path)
        return false;
    const std::string p = path;
    size_t i = 0;
    std::string root;
    if (p.size() >= 2 && IsSep(p[0]) && IsSep(p[1])) {
        // \\server\share stays as written.
        root = "\\\\";
        i = 2;
        for (int part = 0; part < 2 && i < p.size(); ++part) {
            while (i < p.size() && !IsSep(p[i]))
                root += p[i++];
            if (i < p.size()) {
                root += '\\';
                ++i;
            }
        }
    } else if (p.size() >= 2 && isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        root = p.substr(0, 2);
        i = 2;
        if (i < p.size() && IsSep(p[i])) {
            root += '\\';
            ++i;
        }
    } else if (!p.empty() && IsSep(p[0])) {
        root = "\\";
        i = 1;
    }

    std::vector<std::string> parts;
    std::string cur;
    for (; i <= p.size(); ++i) {
        if (i == p.size() || IsSep(p[i])) {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += p[i];
        }
    }

    std::vector<std::string> stored = parts;
    std::string prefix = root;
    for (size_t k = 0; k < parts.size(); ++k) {
        prefix += parts[k];
        const std::string& c = parts[k];
        const bool literal = c != "." && c != ".." && c.find_first_of("*?") == std::string::npos;
        std::string found;
        if (literal && StoredName(prefix, c, found))
            stored[k] = found;
        else if (strict)
            return false;
        prefix += '\\';
    }

    out = root;
    for (size_t k = 0; k < stored.size(); ++k) {
        if (k)
            out += '\\';
        out += stored[k];
    }
    if (out.size() > 3 && out.back() == '\\' && root.size() > 3 && stored.empty())
        out.pop_back(); // a bare share loses its trailing separator
    return true;
}
