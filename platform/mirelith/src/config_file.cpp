/*
 * Parses configuration text into a map of sections and writes such a map back as text. ParseConfig
 * goes line by line, remembers the section of the last valid header, and lets ReadConfigToken take
 * the key and then the value while moving a shared cursor forward. FormatConfig sends both through
 * Token, which quotes what would not survive as bare text, so a change to the bare syntax has to
 * be made on both the reading and the writing side.
 */
#include "config_file.h"

#include "mirelith/values.h"
#include "text_util.h"

#include <cstdlib>
#include <cstring>

namespace mirelith {

const std::string* ConfigData::Find(int set, bool custom, const std::string& key) const
{
    auto s = sections.find({set, custom});
    if (s == sections.end())
        return nullptr;
    auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

void ConfigData::Set(int set, bool custom, const std::string& key, const std::string& value)
{
    // Overwrites, so a key repeated in a file keeps its last value, and repeated headers for one
    // section merge.
    sections[{set, custom}][key] = value;
}

bool ConfigData::Remove(int set, bool custom, const std::string& key)
{
    auto s = sections.find({set, custom});
    if (s == sections.end())
        return false;
    bool removed = s->second.erase(key) > 0;
    // Dropping the emptied section keeps operator== true between data whose last key was removed
    // and data that never had the section.
    if (s->second.empty())
        sections.erase(s);
    return removed;
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A token is written bare only when it reads back the same: no quote, escape,
// "=", "#" or "[" at its start, no control bytes, no blanks at either end.
bool NeedsQuotes(const std::string& s)
{
    if (s.empty())
        return true;
    if (IsBlank(s.front()) || IsBlank(s.back()) || s[0] == '#' || s[0] == '[' || s[0] == '"')
        return true;
    // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and count
    // as control bytes.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '=')
            return true;
    return false;
}

void Token(const std::string& s, std::string& out)
{
    if (NeedsQuotes(s))
        text::AppendQuoted(out, s.data(), s.size());
    else
        out += s;
}

const char* SkipBlanks(const char* s, const char* end)
{
    while (s < end && IsBlank(*s))
        ++s;
    return s;
}

// Section header text between "[" and "]": "N" or "custom N", N in 0..9999.
bool ParseHeader(const char* s, const char* end, int* set, bool* custom)
{
    s = SkipBlanks(s, end);
    *custom = false;
    // No blank is required after the word, so "custom13" and "custom 13" name the same section.
    if (end - s >= 6 && std::strncmp(s, "custom", 6) == 0) {
        *custom = true;
        s = SkipBlanks(s + 6, end);
    }
    int v = 0, digits = 0;
    // Taking up to five digits lets the check below see that a number is too long: "0012" gives
    // 12, while "12345" is refused.
    while (s < end && *s >= '0' && *s <= '9' && digits < 5) {
        v = v * 10 + (*s++ - '0');
        ++digits;
    }
    s = SkipBlanks(s, end);
    if (digits == 0 || digits > 4 || s != end)
        return false;
    *set = v;
    return true;
}

} // namespace

bool ReadConfigToken(const char*& s, const char* end, const char* stops, std::string* out)
{
    s = SkipBlanks(s, end);
    out->clear();
    if (s < end && *s == '"') {
        size_t len = IString::QuotedLength(s, static_cast<size_t>(end - s));
        // With a length of 1 the last character would be the opening quote itself, hence the
        // minimum of 2.
        if (len < 2 || s[len - 1] != '"')
            return false;   // unclosed quote
        // A closing quote preceded by an odd run of backslashes was escaped.
        IString v = IString::Unformat(s, len, nullptr);
        // Unformat stops at an embedded zero byte; such a value is not sound.
        if (std::memchr(s, '\0', len))
            return false;
        out->assign(v.Get());
        s += len;
        return true;
    }
    const char* start = s;
    // strchr also matches the terminating zero of stops, so a zero byte ends a token too. With
    // empty stops, a line free of zero bytes is read to its end.
    while (s < end && !std::strchr(stops, *s))
        ++s;
    const char* e = s;
    // Only the copied text is trimmed; s stays at the stop character, so for "key  = v" the caller
    // gets "key" and finds s on the "=".
    while (e > start && IsBlank(e[-1]))
        --e;
    out->assign(start, static_cast<size_t>(e - start));
    return true;
}

ConfigData ParseConfig(const char* text, size_t size, int* skipped)
{
    ConfigData data;
    int bad = 0;
    bool haveSection = false;
    int set = 0;
    bool custom = false;
    const char* p = text ? text : "";
    const char* end = p + (text ? size : 0);
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* lineEnd = eol ? eol : end;
        const char* next = eol ? eol + 1 : end;
        const char* e = lineEnd;
        if (e > p && e[-1] == '\r')
            --e;
        const char* s = SkipBlanks(p, e);
        // Moved on before any of the continue statements, so a skipped line cannot be read again.
        p = next;
        if (s == e || *s == '#')
            continue;
        if (std::memchr(s, '\0', static_cast<size_t>(e - s))) {
            ++bad;
            continue;
        }
        if (*s == '[') {
            const char* close = static_cast<const char*>(std::memchr(s, ']', static_cast<size_t>(e - s)));
            // ParseHeader may change custom and still fail, so the two variables count only while
            // haveSection is true.
            if (close && SkipBlanks(close + 1, e) == e && ParseHeader(s + 1, close, &set, &custom)) {
                haveSection = true;
            } else {
                haveSection = false;   // entries under a broken header are not trusted
                ++bad;
            }
            continue;
        }
        std::string key, value;
        if (!haveSection || !ReadConfigToken(s, e, "=", &key) || key.empty()) {
            ++bad;
            continue;
        }
        s = SkipBlanks(s, e);
        if (s >= e || *s != '=') {
            ++bad;
            continue;
        }
        ++s;
        // Only blanks may follow a quoted value, so a trailing comment there spoils the line. In a
        // bare value, "a # b" is kept whole.
        if (!ReadConfigToken(s, e, "", &value) || SkipBlanks(s, e) != e) {
            ++bad;
            continue;
        }
        data.Set(set, custom, key, value);
    }
    if (skipped)
        *skipped = bad;
    return data;
}

std::string FormatConfig(const ConfigData& data)
{
    std::string out = "# configuration\n";
    for (const auto& sec : data.sections) {
        if (sec.second.empty())
            continue;
        // The map orders by set and then by the custom flag, so [1] comes before [custom 1], which
        // comes before [2].
        out += sec.first.second ? "\n[custom " : "\n[";
        out += std::to_string(sec.first.first);
        out += "]\n";
        for (const auto& kv : sec.second) {
            Token(kv.first, out);
            out += " = ";
            Token(kv.second, out);
            out += '\n';
        }
    }
    return out;
}

} // namespace mirelith
