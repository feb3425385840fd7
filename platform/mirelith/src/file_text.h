#pragma once
// Whole small files read into memory, for the library's own files (the
// configuration, macro scripts).
#include <cstdio>
#include <string>

namespace mirelith {

// Reads the file at path into text, stopping once it holds cap bytes or more;
// false when the file cannot be opened.
inline bool ReadFileText(const char* path, size_t cap, std::string& text)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < cap)
        text.append(buf, n);
    std::fclose(f);
    return true;
}

} // namespace mirelith
