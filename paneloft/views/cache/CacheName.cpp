/*
 * Turns a name of unknown origin into a bare file name that can be joined to a folder path, and
 * reads back a list of such names. CacheFileName cleans the name in a fixed order and ends by
 * asking IsReservedCacheName whether the outcome needs a prefix. ParseCacheIndex passes a line
 * through CacheFileName and keeps it only when nothing changes, so both share one rule. Blanks and
 * letter case are tested for ASCII by hand, so the locale has no effect.
 */
#include "views/cache/CacheName.h"

#include <set>

const char kCacheIndexName[] = "cachelist.idx";

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void Trim(std::string& s)
{
    size_t b = 0;
    while (b < s.size() && IsSpace(s[b]))
        ++b;
    size_t e = s.size();
    while (e > b && IsSpace(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool EqualNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    // Both strings must end together: "CO" and "CON1" both differ from "CON".
    return i == a.size() && !b[i];
}

bool IsDeviceStem(const std::string& stem)
{
    static const char* const plain[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* d : plain)
        if (EqualNoCase(stem, d))
            return true;
    if (stem.size() == 4) {
        const std::string head = stem.substr(0, 3);
        const unsigned char n = static_cast<unsigned char>(stem[3]);
        // COM0-9 and LPT0-9, and the superscript digits 1-3 of the 8-bit code page.
        const bool digit = (n >= '0' && n <= '9') || n == 0xB9 || n == 0xB2 || n == 0xB3;
        if (digit && (EqualNoCase(head, "COM") || EqualNoCase(head, "LPT")))
            return true;
    }
    return false;
}

} // namespace

bool IsReservedCacheName(const std::string& name)
{
    if (EqualNoCase(name, kCacheIndexName))
        return true;
    // The system maps a device name to the device whatever extension follows it,
    // and ignores blanks before the extension.
    std::string stem = name.substr(0, name.find('.'));
    // "con .txt" has the stem "con " and is matched as "con".
    while (!stem.empty() && (stem.back() == ' '))
        stem.pop_back();
    return IsDeviceStem(stem);
}

std::string CacheFileName(const char* name)
{
    if (!name)
        return std::string();
    std::string s = name;
    Trim(s);
    if (!s.empty() && s.front() == '"')
        s.erase(0, 1);
    if (!s.empty() && s.back() == '"')
        s.pop_back();
    const size_t sep = s.find_last_of("\\/");
    if (sep != std::string::npos)
        s.erase(0, sep + 1);

    Trim(s);
    // The system drops trailing dots and blanks, so "a.txt." would name "a.txt"
    // and ".." the folder above.
    while (!s.empty() && (s.back() == '.' || s.back() == ' '))
        s.pop_back();
    for (char& c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' ||
            c == '?' || c == '*')
            c = '_';
    }
    // Comes last because the steps above can produce a reserved name: "nul. " is "nul" by now and
    // becomes "_nul".
    if (!s.empty() && IsReservedCacheName(s))
        s.insert(0, 1, '_');
    return s;
}

std::vector<std::string> ParseCacheIndex(const char* data, size_t size)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    size_t i = 0;
    while (i < size) {
        size_t e = i;
        while (e < size && data[e] != '\n')
            ++e;
        std::string line(data + i, e - i);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        i = e + 1;
        if (line.empty() || line.find('\0') != std::string::npos)
            continue;
        // "..\a.txt" would come back as "a.txt", so that line is dropped and not repaired.
        if (CacheFileName(line.c_str()) != line)
            continue;
        // Duplicates are matched by exact case, and the vector keeps the order of the file.
        if (seen.insert(line).second)
            names.push_back(line);
    }
    return names;
}
