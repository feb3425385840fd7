// Command lines of the link opener (portable).
#include "views/link/LinkCommand.h"

#include <cstring>

namespace linkcmd {

namespace {

// Builds command lines in which a URL or file name stays one argument, and splits such lines back
// into words. BrowserCommand checks the URL, encodes it and then quotes it; ProgramCommand quotes
// both of its paths and refuses what cannot be quoted. SplitArguments applies the reverse rules,
// so a quoted text comes back unchanged. Failure is reported as an empty string or false.
bool StartsNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        char a = *text, b = *prefix;
        if (a >= 'A' && a <= 'Z')
            a = (char)(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The text in quotes, its trailing backslashes doubled.
std::string Quoted(const std::string& text)
{
    size_t end = text.size();
    size_t slashes = 0;
    while (slashes < end && text[end - 1 - slashes] == '\\')
        ++slashes;
    std::string out;
    out.reserve(text.size() + slashes + 2);
    out += '"';
    out += text;
    out.append(slashes, '\\');
    out += '"';
    return out;
}

} // namespace

bool IsWebUrl(const char* url)
{
    if (!url)
        return false;
    // A matched prefix proves that seven characters exist, so url[7] is at worst the terminator;
    // the same holds for url[8] below.
    if (StartsNoCase(url, "http://"))
        return url[7] != 0;
    if (StartsNoCase(url, "https://"))
        return url[8] != 0;
    return false;
}

std::string EncodeUrl(const std::string& url)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    // The bytes must be unsigned: a negative char would index outside hex. A double quote, 0x22,
    // gives hex[2] twice, so "%22". An existing % passes unchanged, so encoded text is not encoded
    // again.
    for (unsigned char c : url) {
        if (c == '"' || c == ' ' || IsControl(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += (char)c;
        }
    }
    return out;
}

bool QuoteArgument(const std::string& text, std::string* out)
{
    for (unsigned char c : text)
        if (c == '"' || IsControl(c))
            return false;
    *out = Quoted(text);
    return true;
}

std::string BrowserCommand(const std::string& command, const char* url)
{
    if (!IsWebUrl(url))
        return std::string();
    std::string base = command;
    // Erasing from the placeholder also drops whatever follows it: for b.exe -u "%1" -x, the base
    // is b.exe -u and its trailing blank, and -x is lost.
    size_t quoted = base.find("\"%1\"");
    if (quoted != std::string::npos) {
        base.erase(quoted);
    } else {
        size_t plain = base.find("%1");
        if (plain != std::string::npos)
            base.erase(plain);
    }
    std::string arg;
    QuoteArgument(EncodeUrl(url), &arg);   // the encoded URL has no quote or control character
    return base + " " + arg;
}

std::string ProgramCommand(const std::string& program, const std::string& file)
{
    std::string p, f;
    // An empty program is refused, but an empty file would become "", one empty argument.
    if (program.empty() || !QuoteArgument(program, &p) || !QuoteArgument(file, &f))
        return std::string();
    return p + " " + f;
}

std::vector<std::string> SplitArguments(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0, n = line.size();
    // The program's name: no backslash rules.
    while (i < n && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i >= n)
        return words;
    std::string word;
    if (line[i] == '"') {
        ++i;
        while (i < n && line[i] != '"')
            word += line[i++];
        if (i < n)
            ++i;
    } else {
        while (i < n && line[i] != ' ' && line[i] != '\t')
            word += line[i++];
    }
    words.push_back(word);
    // The arguments.
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        word.clear();
        bool inQuotes = false;
        while (i < n) {
            char c = line[i];
            if (!inQuotes && (c == ' ' || c == '\t'))
                break;
            if (c == '\\') {
                size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                // Backslashes are special only before a quote. Two give one backslash and leave
                // the quote to open or close on the next pass; three give one backslash and a
                // literal quote.
                if (i < n && line[i] == '"') {
                    word.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        word += '"';
                        ++i;
                    }
                } else {
                    word.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (inQuotes && i + 1 < n && line[i + 1] == '"') {
                    word += '"';   // "" inside quotes: one literal quote
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            word += c;
            ++i;
        }
        // Pushed even when empty, so "" counts as an argument.
        words.push_back(word);
    }
    return words;
}

} // namespace linkcmd
