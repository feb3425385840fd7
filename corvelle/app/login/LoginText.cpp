/*
 * Holds the text rules behind the login page: recognising guest keys, editing the key file,
 * reading and writing the saved-key table, and preparing strings for display. The functions work
 * on their arguments alone and keep no state between calls. The parse and format functions, and
 * the two legacy password functions, are inverse pairs, so a change to one side needs the matching
 * change to the other.
 */
#include "app/login/LoginText.h"

#include <cstring>

namespace {

// Folds only A to Z, so the result does not depend on the locale. Strings that both end before n
// characters count as equal.
bool NoCaseEqualN(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y || !x)
            return x == y;
    }
    return true;
}

std::string TrimRight(const std::string& s)
{
    size_t n = s.size();
    while (n && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n'))
        --n;
    return s.substr(0, n);
}

} // namespace

// Makes a name fit inside a quoted script string. "</" becomes "<\/", which script reads as the
// same text but which cannot close an enclosing script element.
std::string EscapeAccountName(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' || c == '"' || c == '\'') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '<' && i + 1 < s.size() && s[i + 1] == '/') {
            out += "<\\/";
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Accepts "Guest" and "guest-12"; refuses "guests", "guest-" and "guest-1a".
bool IsGuestKey(const char* name)
{
    if (!name || std::strlen(name) < 5 || !NoCaseEqualN(name, "guest", 5))
        return false;
    const char* p = name + 5;
    if (!*p)
        return true;
    if (*p++ != '-' || !*p)
        return false;
    for (; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

const std::string& GuestKeyBlock()
{
    // The guest key's data as the core reads it: 39 printable characters.
    static const std::string block = "BEGIN KEY Guest\n"
                                     "g1:ORVANE-GUEST:000000:public-guest-key\n"
                                     "`\n"
                                     "END KEY\n";
    return block;
}

// Kept lines are copied with their original endings; only the comparisons use the trimmed copy, so
// files with CR LF endings match as well. A guest block without an "END KEY" line runs to the end
// of the text.
std::string DropGuestBlocks(const std::string& keyFile)
{
    std::string out;
    bool inGuest = false;
    size_t start = 0;
    while (start < keyFile.size()) {
        size_t nl = keyFile.find('\n', start);
        size_t end = nl == std::string::npos ? keyFile.size() : nl + 1;
        std::string line = keyFile.substr(start, end - start);
        start = end;
        std::string bare = TrimRight(line);
        if (inGuest) {
            if (bare == "END KEY")
                inGuest = false;
            continue;
        }
        if (bare.compare(0, 10, "BEGIN KEY ") == 0 && IsGuestKey(bare.c_str() + 10)) {
            inGuest = true;
            continue;
        }
        out += line;
    }
    return out;
}

// Each entry takes three lines, and only lines ended by a newline count. Seven such lines give two
// entries, and the seventh is ignored.
std::vector<SavedKeyEntry> ParseSavedKeyTable(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    std::vector<SavedKeyEntry> out;
    for (size_t i = 0; i + 3 <= lines.size(); i += 3)
        out.push_back({lines[i], lines[i + 1], lines[i + 2]});
    return out;
}

// Fields must not contain a newline, since that would shift the grouping by threes for every later
// entry.
std::string FormatSavedKeyTable(const std::vector<SavedKeyEntry>& entries)
{
    std::string out;
    for (const SavedKeyEntry& e : entries)
        out += e.name + "\n" + e.password + "\n" + e.crypt + "\n";
    return out;
}

// Lowers each byte by its position, modulo 256: "ace" becomes "abc". Position 0 is unchanged.
std::string DecodeLegacyPassword(const std::string& field)
{
    std::string out = field;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char((unsigned char)out[i] - (unsigned char)i);
    return out;
}

std::string EncodeLegacyPassword(const std::string& password)
{
    std::string out = password;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char((unsigned char)out[i] + (unsigned char)i);
    return out;
}

bool AllStars(const std::string& text)
{
    return !text.empty() && text.find_first_not_of('*') == std::string::npos;
}

// Keeps the first line without its tags: "<li>Loading <b>map</b>" becomes "- Loading map". A "<"
// that is never closed ends the text there, and null gives an empty string.
std::string ReduceSplashLine(const char* text)
{
    std::string out;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '\n')
            break;
        if (*p == '\r')
            continue;
        if (*p == '<') {
            const char* close = std::strchr(p, '>');
            if (!close)
                break;
            if (std::strlen(p) >= 4 && NoCaseEqualN(p, "<li>", 4))
                out += "- ";
            // Leaves p on the ">", which the loop's own increment then steps over.
            p = close;
            continue;
        }
        out += *p;
    }
    return out;
}

// Builds a script array literal such as [{name:'Ann',saved:true},{name:'Bo',saved:false}]; no
// accounts give []. Names are escaped because they sit between single quotes.
std::string AccountListText(const std::vector<HubAccount>& accounts)
{
    std::string out = "[";
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (i)
            out += ",";
        out += "{name:'" + EscapeAccountName(accounts[i].name) + "',saved:" + (accounts[i].saved ? "true" : "false") + "}";
    }
    return out + "]";
}
