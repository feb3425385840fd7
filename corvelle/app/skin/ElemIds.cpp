/*
 * Grades how well a dotted element id fits a name, folding only ASCII letters.
 */
#include "app/skin/ElemIds.h"

#include <cstring>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b))
            return false;
    return *a == *b;
}

} // namespace

int MatchElementId(const char* registered, const char* wanted)
{
    if (!registered)
        registered = "";
    if (!wanted)
        wanted = "";
    if (SameNoCase(registered, wanted))
        return 2;
    size_t r = std::strlen(registered), w = std::strlen(wanted);
    // r > w keeps the index at 0 or above: "main.chat" and "chat" give 9 - 4 - 1 = 4, the dot.
    if (r > w && registered[r - w - 1] == '.' && SameNoCase(registered + (r - w), wanted))
        return 1;
    return 0;
}
