/*
 * Writes and splits the records of the saved window parameters. Line joins id and parameter into
 * one name and formats name and value apart, falling back on a quoted form of its own; Split takes
 * such a name, once read and unquoted, apart again.
 */
#include "app/skin/SavedParams.h"

#include "mirelith/values.h"

#include <cstdlib>

namespace savedparams {

namespace {

// The quoted form, also for texts the core would leave bare.
std::string Quoted(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Control bytes become two hex digits, 0x01 giving "\x01"; bytes from 0x80 up pass
            // unchanged.
            if (c < 0x20 || c == 0x7f) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string Formatted(const std::string& text, bool name)
{
    // A bare name may not begin with a character the reader takes for a
    // separator.
    if (name && !text.empty() && text[0] == ':')
        return Quoted(text);
    IString s;
    s.Set(text.data(), text.size());
    char* f = s.Format();
    // Format hands over a buffer to be freed here; null means it gave no text, and the quoted form
    // steps in.
    std::string out = f ? f : Quoted(text);
    std::free(f);
    return out;
}

} // namespace

std::string Line(const std::string& id, const std::string& param, const std::string& value)
{
    return Formatted(id + "." + param, true) + " = " + Formatted(value, false) + "\n";
}

bool Split(const std::string& name, std::string& id, std::string& param)
{
    // The last dot splits, so "main.chat.size" gives id "main.chat" and parameter "size".
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return false;
    id = name.substr(0, dot);
    param = name.substr(dot + 1);
    return true;
}

} // namespace savedparams
