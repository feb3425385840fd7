/*
 * Turns a tabs value into a mode and a list of names, and cuts one name out of a stored list. Both
 * functions walk the text comma by comma and keep no state, and a null pointer counts as empty
 * text. ParseTabs trims each piece, while RemoveName compares pieces exactly as stored, folding
 * only the case of A to Z.
 */
#include "controls/tab/TabNames.h"

#include <cstring>

namespace tabnames {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const char* a, size_t n, const char* b)
{
    if (std::strlen(b) != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace

TabList ParseTabs(const char* text)
{
    TabList list;
    std::string s = text ? text : "";
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        list.mode = s[0] == '+' ? Add : Remove;
        s.erase(0, 1);
    }
    if (s.empty()) return list;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(',', start);
        const bool last = end == std::string::npos;
        if (last) end = s.size();
        // The start > 0 test means "a," gives one name, and "," gives one empty name.
        if (last && end == start && start > 0) break;  // a comma at the very end
        size_t a = start, b = end;
        while (a < b && Blank(s[a])) ++a;
        while (b > a && Blank(s[b - 1])) --b;
        list.names.push_back(s.substr(a, b - a));
        if (last) break;
        start = end + 1;
    }
    return list;
}

std::string RemoveName(const char* list, const char* name)
{
    std::string s = list ? list : "";
    const char* n = name ? name : "";
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos) end = s.size();
        if (SameIgnoringCase(s.data() + start, end - start, n)) {
            // Taking "b" from "a,b,c" joins "a," and "c"; taking "c" finds no comma after it, so
            // the cut drops the one before.
            if (end < s.size()) return s.substr(0, start) + s.substr(end + 1);
            if (start > 0) return s.substr(0, start - 1);
            return std::string();
        }
        start = end + 1;
    }
    return s;
}

}  // namespace tabnames
