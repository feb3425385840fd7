/*
 * Holds the text rules for converting an old script: cutting out its style block and judging macro
 * names. Letter case is ignored for A to Z only, independent of the locale.
 */
#include "app/macros/ScriptConversion.h"

#include <cstring>

namespace macroconv {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is lowered, so word must already be in lower case. An empty word is never found.
size_t FindNoCase(const std::string& text, const char* word)
{
    const size_t n = std::strlen(word);
    if (n == 0 || text.size() < n)
        return std::string::npos;
    for (size_t i = 0; i + n <= text.size(); ++i) {
        size_t j = 0;
        while (j < n && Lower(text[i + j]) == word[j])
            ++j;
        if (j == n)
            return i;
    }
    return std::string::npos;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool SameNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b))
            return false;
    // Equal only if both ended together: "North" does not match "Northeast".
    return *a == *b;
}

}  // namespace

std::string StripStyleBlock(const std::string& script)
{
    std::string text = script;
    const size_t open = FindNoCase(text, "<style>");
    if (open != std::string::npos) {
        const size_t close = FindNoCase(text, "</style>");
        // The 8 is the length of "</style>". In "a<style>b</style>c" the tags start at 1 and 9, so
        // 16 characters go and "ac" remains.
        if (close != std::string::npos && close > open)
            text.erase(open, close + 8 - open);
        else
            text.erase(open);
    }
    // Text of nothing but white space ends with b equal to e and gives an empty string.
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

bool IsDirectionKey(const char* name)
{
    static const char* const kDirections[] = {"Northwest", "North",     "Northeast", "West",     "Center",
                                              "East",      "Southwest", "South",     "Southeast"};
    if (!name)
        return false;
    for (const char* d : kDirections)
        if (SameNoCase(name, d))
            return true;
    return false;
}

int ConvertedFlags(const char* name)
{
    // "a" gives 1; "ab", an empty name and null give 0.
    return name && name[0] && !name[1] ? 1 : 0;
}

}  // namespace macroconv
