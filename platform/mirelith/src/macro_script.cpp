/*
 * Turns the text of a macro script into a list of key and command pairs in one pass. Each line is
 * cut out, trimmed and then taken as a comment, a section mark or a definition, so a bad line
 * costs only itself. Definitions keep their order, and a key given twice appears twice.
 */
#include "macro_script.h"

#include <cstring>

namespace mirelith {

namespace {

bool Blank(char c)
{
    // Carriage return counts, so files with CR LF line ends read like those with LF.
    return c == ' ' || c == '\t' || c == '\r';
}

bool WordIs(const std::string& s, const char* word)
{
    // Only s is folded, so word must be given in lower case.
    if (s.size() != std::strlen(word))
        return false;
    for (size_t k = 0; k < s.size(); ++k) {
        char c = s[k];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[k])
            return false;
    }
    return true;
}

// Unquotes a command; false for an unclosed quote or text after the closing one.
bool Command(const std::string& in, std::string* out)
{
    out->clear();
    if (in.empty() || in[0] != '"') {
        *out = in;
        return true;
    }
    size_t k = 1;
    for (; k < in.size(); ++k) {
        char c = in[k];
        if (c == '"')
            break;
        // A backslash at the very end stays as written; an unknown escape gives the character
        // itself, so \q becomes q.
        if (c == '\\' && k + 1 < in.size()) {
            char e = in[++k];
            *out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            *out += c;
        }
    }
    if (k >= in.size())
        return false;
    for (++k; k < in.size(); ++k)
        if (!Blank(in[k]))
            return false;
    return true;
}

} // namespace

MacroList ParseMacroScript(const char* text, size_t size, int* skipped)
{
    MacroList list;
    int bad = 0;
    bool inMacro = false;
    size_t pos = 0;
    while (text && pos < size) {
        size_t eol = pos;
        while (eol < size && text[eol] != '\n')
            ++eol;
        std::string line(text + pos, eol - pos);
        pos = eol + 1;
        size_t a = 0, b = line.size();
        while (a < b && Blank(line[a]))
            ++a;
        while (b > a && Blank(line[b - 1]))
            --b;
        line = line.substr(a, b - a);
        if (line.empty() || line[0] == '#' || line.compare(0, 2, "//") == 0)
            continue;
        // Counted as bad even outside a macro section, since this test comes first.
        if (line.find('\0') != std::string::npos) {
            ++bad;
            continue;
        }
        if (WordIs(line, "macro")) {
            inMacro = true;
            continue;
        }
        if (WordIs(line, "end")) {
            inMacro = false;
            continue;
        }
        if (!inMacro)
            continue;
        size_t sp = 0;
        while (sp < line.size() && !Blank(line[sp]))
            ++sp;
        std::string key = line.substr(0, sp);
        while (sp < line.size() && Blank(line[sp]))
            ++sp;
        std::string command;
        // A command of "" unquotes to nothing and counts as bad too.
        if (sp >= line.size() || !Command(line.substr(sp), &command) || command.empty()) {
            ++bad;
            continue;
        }
        list.emplace_back(key, command);
    }
    if (skipped)
        *skipped = bad;
    return list;
}

} // namespace mirelith
