/*
 * Pure text functions that keep no state between calls. Two judge typed text against a list entry
 * or as a number. The others serve a file choice: BuildFileFilter turns paired "|" lists into a
 * filter string and a parallel extension list, FindExtensionType looks a path up in such a list
 * through PathExtension, and SplitChosenPaths and IllegalFileNameChar take apart and check what
 * was chosen. Letter case is folded for ASCII only, through one shared helper.
 */
#include "dialogs/prompt/PromptRules.h"

#include <cstdlib>
#include <cstring>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Zero is not in this set, so a scan has to test for the terminator itself.
bool EndsWord(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '.' || c == '-' || c == '\\'; }

} // namespace

int MatchAbbreviation(const char* entry, const char* typed)
{
    if (!entry || !typed)
        return 0;
    if (!*entry)
        return *typed == 0;
    const char* e = entry;
    const char* t = typed;
    for (;;) {
        size_t wl = 0;
        while (e[wl] && !EndsWord(e[wl]))
            ++wl;
        // The test of t[k] stops at the end of typed, so no later index passes its terminator.
        size_t k = 0;
        while (k < wl && t[k] && Lower(t[k]) == Lower(e[k]))
            ++k;
        if (k < wl) {
            if (static_cast<unsigned char>(t[k]) == 0xFF) {
                // A text code inside the word: the part before it is passed
                // over in both, the code in typed only.
                e += k;
                // "Save" against "Sa", 0xFF, one byte, "ve": k is 2, both sides go on at "ve". The
                // test below keeps a code cut off after 0xFF from stepping over the terminator.
                t += k + 1;
                if (*t)
                    ++t;
                continue;
            }
            // Typed ran out inside the word, or differs: no match.
            return 0;
        }
        e += wl;
        t += wl;
        const char d = *e;
        switch (d) {
        case 0:
            return *t == 0;
        case ' ':
        case '-':
            if (*t != ' ' && *t != '-')
                return 0;
            ++e;
            ++t;
            break;
        case '\n':
        case '\t':
            // Typed may stop before a line break or tab, so "open" matches "Open\tCtrl+O"; at a
            // space or "-" it may not.
            if (*t == 0)
                return 1;
            if (*t != d)
                return 0;
            ++e;
            ++t;
            break;
        case '.': {
            char* end = nullptr;
            // Base 0 also takes hex and octal. "Pen.2 blue" matches "pen" alone: the number and
            // all after it are left out. In "a.b" no digits follow, so the dot must be typed.
            std::strtol(e + 1, &end, 0);
            if (end && end > e + 1 && (*end == ' ' || *end == 0))
                return *t == 0;
            if (*t != '.')
                return 0;
            ++e;
            ++t;
            break;
        }
        case '\\':
            if (e[1] == 0)
                return *t == 0;
            if (*t == 0)
                return 1;
            // The escaped character is compared exactly, without case folding or the space and "-"
            // exchange: "A\-B" takes "a-b" but not "a b".
            if (*t != e[1])
                return 0;
            e += 2;
            ++t;
            break;
        default:
            return 0;
        }
    }
}

int IsNumberText(const char* text)
{
    if (!text)
        return 1;
    const char* p = text;
    // Only a leading sign is passed over; a later "-" fails the digit test.
    if (*p == '-')
        ++p;
    int dots = 0;
    for (; *p; ++p) {
        if (*p == '.') {
            if (++dots > 1)
                return 0;
        } else if (*p < '0' || *p > '9') {
            return 0;
        }
    }
    return 1;
}

namespace {

// Empty items are kept, "a||b" giving "a", "", "b", so that two lists can be paired by index. Null
// or empty text gives no items.
std::vector<std::string> SplitBars(const char* text)
{
    std::vector<std::string> items;
    if (!text || !*text)
        return items;
    const char* p = text;
    for (;;) {
        const char* bar = std::strchr(p, '|');
        items.emplace_back(p, bar ? size_t(bar - p) : std::strlen(p));
        if (!bar)
            break;
        p = bar + 1;
    }
    return items;
}

} // namespace

FileFilterList BuildFileFilter(const char* extensions, const char* descriptions)
{
    FileFilterList list;
    std::vector<std::string> exts = SplitBars(extensions);
    std::vector<std::string> descs = SplitBars(descriptions);
    for (size_t i = 0; i < exts.size() && i < descs.size(); ++i) {
        // Skipping drops the description too, so positions in list.extensions count the filters
        // written, not the items passed in.
        if (exts[i].empty())
            continue;
        std::string pattern;
        // A star goes before each dot: ".png;.bmp" becomes "*.png;*.bmp".
        for (char c : exts[i]) {
            if (c == '.')
                pattern += '*';
            pattern += c;
        }
        list.extensions.push_back(exts[i]);
        list.filter += descs[i] + " (" + pattern + ")|" + pattern + "|";
    }
    list.filter += "All Files (*.*)|*.*||";
    return list;
}

std::string PathExtension(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b\file" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return path.substr(dot);
}

int FindExtensionType(const std::vector<std::string>& extensions, const std::string& path)
{
    std::string ext = PathExtension(path);
    if (ext.empty())
        return -1;
    for (size_t i = 0; i < extensions.size(); ++i) {
        const std::string& item = extensions[i];
        size_t start = 0;
        for (;;) {
            size_t semi = item.find(';', start);
            // Parts are compared as they stand, without trimming: ".png; .bmp" does not find
            // ".bmp".
            std::string one = item.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
            if (one.size() == ext.size()) {
                bool same = true;
                for (size_t k = 0; k < one.size() && same; ++k)
                    same = Lower(one[k]) == Lower(ext[k]);
                if (same)
                    return int(i);
            }
            if (semi == std::string::npos)
                break;
            start = semi + 1;
        }
    }
    return -1;
}

std::vector<std::string> SplitChosenPaths(const std::string& reported, bool* multi)
{
    std::vector<std::string> paths;
    size_t quote = reported.find('"');
    if (quote == std::string::npos) {
        // Written only here; with quoted names the caller's value stays.
        if (multi)
            *multi = false;
        paths.push_back(reported);
        return paths;
    }
    std::string folder = reported.substr(0, quote);
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t'))
        folder.pop_back();
    // An empty folder gets no backslash, so the names stay as quoted.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    size_t p = quote;
    while (p < reported.size()) {
        size_t open = reported.find('"', p);
        if (open == std::string::npos)
            break;
        size_t close = reported.find('"', open + 1);
        // A last quote without a partner takes the rest of the text as its name.
        std::string name = reported.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        size_t a = name.find_first_not_of(" \t");
        size_t b = name.find_last_not_of(" \t");
        name = a == std::string::npos ? std::string() : name.substr(a, b - a + 1);
        if (!name.empty())
            paths.push_back(folder + name);
        if (close == std::string::npos)
            break;
        p = close + 1;
    }
    return paths;
}

char IllegalFileNameChar(const std::string& name, bool save, bool multi)
{
    for (char c : name) {
        // strchr also finds the terminator, so without the test of c an embedded zero would end
        // the scan as if nothing were wrong.
        if (c && std::strchr("\\:*?><|", c))
            return c;
        if (save && (c == '[' || c == ']'))
            return c;
        if (!multi && c == '"')
            return c;
    }
    return 0;
}
