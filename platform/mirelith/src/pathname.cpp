// Portable path-name helpers.
#include "mirelith/paths.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Folds ASCII letters only, whatever the locale, so bytes from 0x80 up compare exactly.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// '%' is left out so that in an encoded name it can only start an escape. '~' is left out too,
// which reserves it for the tail of shortened names.
bool Allowed(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also matches the terminating zero of its list, so a zero byte has to be ruled out
    // first.
    return c != 0 && std::strchr(" -_.+(),'!@$&=;[]{}^#", c) != nullptr;
}

bool IsDeviceName(const std::string& s)
{
    // The part before the first "." counts ("CON.txt" is still the console).
    std::string base = s.substr(0, s.find('.'));
    // Blanks before the dot are ignored, so "con .txt" counts as "con".
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    std::string b;
    for (char c : base)
        b += Lower(c);
    static const char* const names[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
    for (const char* n : names)
        if (b == n)
            return true;
    // Exactly one digit must follow: "com1" matches, "com10" does not.
    if (b.size() == 4 && (b.compare(0, 3, "com") == 0 || b.compare(0, 3, "lpt") == 0) &&
        b[3] >= '0' && b[3] <= '9')
        return true;
    return false;
}

void Encode(unsigned char c, std::string& out)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

} // namespace

// Purely textual check that a relative name cannot climb out of its folder. Null and empty names
// pass.
bool NameInside(const char* name)
{
    if (!name)
        return true;
    // Refuses a colon anywhere, which covers drive prefixes such as "C:x" that have no leading
    // separator.
    if (std::strchr(name, ':'))
        return false;
    if (name[0] == '\\' || name[0] == '/')
        return false;
    const char* p = name;
    while (*p) {
        const char* e = p;
        while (*e && *e != '\\' && *e != '/')
            ++e;
        // Only a whole part of two dots is refused: "a..b" passes, while "a\..\b" fails even
        // though it would end up inside.
        if (e - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p = *e ? e + 1 : e;
    }
    return true;
}

bool PlainResourceName(const char* name)
{
    if (!name || !*name)
        return false;
    size_t n = std::strlen(name);
    if (n > kMaxResourceName)
        return false;
    if (name[0] == '\\' || name[0] == '/')
        return false;
    for (size_t k = 0; k < n; ++k) {
        unsigned char c = static_cast<unsigned char>(name[k]);
        if (c < 0x20 || c == 0x7f || std::strchr(":*?\"<>|", c))
            return false;
    }
    // Every part is a real name: not empty, not "." or "..", not ending in a
    // dot or blank (the file system would drop them) and no device.
    const char* p = name;
    for (;;) {
        const char* e = p;
        while (*e && *e != '\\' && *e != '/')
            ++e;
        std::string part(p, static_cast<size_t>(e - p));
        // A doubled or trailing separator yields an empty part, so "a//b" and "a/" are both
        // refused.
        if (part.empty() || part.back() == '.' || part.back() == ' ' || part[0] == ' ' ||
            IsDeviceName(part))
            return false;
        if (!*e)
            return true;
        p = e + 1;
    }
}

// Turns any text into a single folder name; null is treated as empty text. The result is malloc'ed
// and the caller frees it, or null if that allocation fails.
char* SafeFolderName(const char* text)
{
    const char* t = text ? text : "";
    size_t n = std::strlen(t);
    std::string out;
    for (size_t k = 0; k < n; ++k) {
        unsigned char c = static_cast<unsigned char>(t[k]);
        // A dot or blank is escaped only at either end, so ".." becomes "%2E%2E" while "a.b" stays
        // as it is.
        bool edge = (k == 0 && (c == '.' || c == ' ')) || (k == n - 1 && (c == '.' || c == ' '));
        if (Allowed(c) && !edge)
            out += static_cast<char>(c);
        else
            Encode(c, out);
    }
    if (out.empty())
        out = "%00";   // no text at all: a name no text encodes to
    if (IsDeviceName(out)) {
        // Encode the character that ends the device word.
        size_t dot = out.find('.');
        // For "con.txt" the dot is at 3, so the 'n' at 2 is escaped and the result is "co%6E.txt".
        size_t last = (dot == std::string::npos ? out.size() : dot) - 1;
        std::string enc;
        Encode(static_cast<unsigned char>(out[last]), enc);
        out.replace(last, 1, enc);
    }
    if (out.size() > 120) {
        // Keep it short for the file system; the checksum keeps long names apart.
        uint32_t h = 2166136261u;
        // FNV-1a over the original text rather than the encoded one.
        for (size_t k = 0; k < n; ++k)
            h = (h ^ static_cast<unsigned char>(t[k])) * 16777619u;
        char tail[16];
        std::snprintf(tail, sizeof tail, "~%08X", static_cast<unsigned>(h));
        // At most 110 characters plus the 9 of the tail, so the result stays below the limit of
        // 120.
        size_t keep = 110;
        // Do not cut an escape in half.
        if (out[keep - 1] == '%')
            keep -= 1;
        else if (out[keep - 2] == '%')
            keep -= 2;
        out = out.substr(0, keep) + tail;
        // The cut may leave a trailing "." or blank before the tail; those are fine
        // inside a name.
    }
    char* r = static_cast<char*>(std::malloc(out.size() + 1));
    if (r)
        std::memcpy(r, out.c_str(), out.size() + 1);
    return r;
}

// Returns a pointer into path, not a copy; a path ending in a separator gives an empty string.
const char* GetFileName(const char* path)
{
    if (!path)
        return nullptr;
    const char* r = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            r = p + 1;
    return r;
}

// Compares the end of name, ignoring ASCII case, with each entry of a list separated by '|'.
// Entries must carry their own dot: "txt" would also match "mytxt".
bool ExtCmp(const char* name, const char* exts)
{
    if (!name || !exts)
        return false;
    size_t n = std::strlen(name);
    const char* p = exts;
    while (true) {
        const char* bar = std::strchr(p, '|');
        size_t len = bar ? static_cast<size_t>(bar - p) : std::strlen(p);
        // Skips empty entries, which would match everything, and keeps n - len from wrapping below
        // zero.
        if (len > 0 && len <= n) {
            bool same = true;
            for (size_t k = 0; k < len && same; ++k)
                same = Lower(name[n - len + k]) == Lower(p[k]);
            if (same)
                return true;
        }
        if (!bar)
            return false;
        p = bar + 1;
    }
}

// Appends ext unless path already ends in one of exts; with null exts it is appended regardless.
// The caller frees the copy.
char* ExtCat(const char* path, const char* exts, const char* ext)
{
    if (!path)
        return nullptr;
    std::string s = path;
    if (!ExtCmp(path, exts) && ext)
        s += ext;
    char* r = static_cast<char*>(std::malloc(s.size() + 1));
    if (r)
        std::memcpy(r, s.c_str(), s.size() + 1);
    return r;
}

// Returns a malloc'ed folder part: "dir\a" gives "dir", "C:\a" gives "C:\", and a bare "a" gives
// an empty string.
char* GetPathPart(const char* path)
{
    if (!path)
        return nullptr;
    const char* name = GetFileName(path);
    size_t len = static_cast<size_t>(name - path);
    if (len > 0) {
        // Drop the separator unless it is a root ("C:\" or "\").
        bool root = len == 1 || (len == 3 && path[1] == ':');
        if (!root)
            --len;
    }
    char* r = static_cast<char*>(std::malloc(len + 1));
    if (r) {
        std::memcpy(r, path, len);
        r[len] = '\0';
    }
    return r;
}
