// Portable text helpers of the output routing.
#include "app/skin/OutputText.h"

#include <cctype>
#include <cstring>

namespace outtext {

namespace {

// The cast to unsigned char is needed because tolower is defined just for EOF and values an
// unsigned char can hold, while a plain char above 0x7F may be negative.
char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string Lowered(const std::string& s)
{
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

// The first position at or after from where tag starts, without case.
size_t FindNoCase(const std::string& text, const char* tag, size_t from)
{
    size_t n = std::strlen(tag);
    if (text.size() < n)
        return std::string::npos;
    // The bound i + n <= text.size() keeps text[i + k] inside the text, so a tag cut off at the
    // end is not matched.
    for (size_t i = from; i + n <= text.size(); ++i) {
        size_t k = 0;
        while (k < n && Lower(text[i + k]) == Lower(tag[k]))
            ++k;
        if (k == n)
            return i;
    }
    return std::string::npos;
}

} // namespace

void SplitTarget(const char* target, std::string& id, std::string& where)
{
    std::string t = target ? target : "";
    size_t colon = t.find(':');
    // The first colon alone splits: "a:b:c" gives id "a" and where "b:c".
    if (colon == std::string::npos) {
        id = t;
        where.clear();
    } else {
        id = t.substr(0, colon);
        where = t.substr(colon + 1);
    }
}

std::string ExtractStyleSheet(const char* text)
{
    std::string t = text ? text : "";
    size_t open = FindNoCase(t, "<style>", 0);
    if (open != std::string::npos) {
        // Seven is the length of "<style>", so the sheet starts right after the tag. A block that
        // is never closed runs to the end of the text.
        size_t start = open + 7;
        size_t close = FindNoCase(t, "</style>", start);
        return t.substr(start, close == std::string::npos ? std::string::npos : close - start);
    }
    size_t close = FindNoCase(t, "</style>", 0);
    return close == std::string::npos ? t : t.substr(0, close);
}

OptionList ParseOptions(const char* text)
{
    OptionList out;
    std::string t = text ? text : "";
    size_t start = 0;
    // start may equal t.size(), after a trailing separator or for an empty text. That last piece
    // is empty and skipped for want of "="; end + 1 then passes the size and ends the loop.
    while (start <= t.size()) {
        size_t end = t.find_first_of(",;&", start);
        if (end == std::string::npos)
            end = t.size();
        std::string piece = t.substr(start, end - start);
        size_t eq = piece.find('=');
        if (eq != std::string::npos) {
            std::string key = Lowered(piece.substr(0, eq));
            std::string value = Lowered(piece.substr(eq + 1));
            bool replaced = false;
            // The linear search keeps the order of first appearance: "A=1;b=2&a=3" gives a=3, then
            // b=2.
            for (auto& kv : out)
                if (kv.first == key) {
                    kv.second = value;
                    replaced = true;
                    break;
                }
            if (!replaced)
                out.emplace_back(key, value);
        }
        start = end + 1;
    }
    return out;
}

std::vector<std::string> FindObjectReferences(const char* text)
{
    std::vector<std::string> refs;
    std::string t = text ? text : "";
    size_t at = 0;
    while ((at = t.find("[0x", at)) != std::string::npos) {
        // Inside a tag: going back, a "<" comes before any ">".
        size_t back = t.find_last_of("<>", at == 0 ? std::string::npos : at - 1);
        if (at == 0 || back == std::string::npos || t[back] != '<') {
            at += 3;
            continue;
        }
        std::string ref;
        bool keep = true;
        size_t i = at + 3;
        for (; i < t.size(); ++i) {
            char c = t[i];
            // There is no break here, so a later "]" in the same tag overwrites ref with a longer
            // text; ref stays empty when the tag holds no "]" after the start.
            if (c == ']')
                ref = t.substr(at, i - at + 1);
            else if (c == '>')
                break;
            else if (c == '<') {
                keep = false;
                break;
            }
        }
        if (keep && !ref.empty())
            refs.push_back(ref);
        // Just the three characters of "[0x" are stepped over, so a second reference in the same
        // tag gets a pass of its own.
        at += 3;
    }
    return refs;
}

bool ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    // find would report an empty text at position 0, and with would then be inserted there with
    // nothing replaced.
    if (what.empty())
        return false;
    size_t at = text.find(what);
    if (at == std::string::npos)
        return false;
    text.replace(at, what.size(), with);
    return true;
}

std::string BaseName(const char* path)
{
    std::string p = path ? path : "";
    size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string EncodePageAddress(const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The loop byte must be unsigned: c >> 4 then stays within 0 to 15 and can index hex. A blank,
    // 0x20, becomes "%20".
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace outtext
