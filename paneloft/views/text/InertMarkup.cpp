#include "views/text/InertMarkup.h"

#include <cctype>

namespace logmarkup {

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_'; }

std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Blocked(const std::string& lowerName)
{
    static const char* const names[] = {"script", "iframe", "frame", "frameset", "object", "embed", "applet",
                                        "meta", "base", "link", "form", "svg", "math", "noscript", "template",
                                        "portal", "xml", "import", "param", "isindex"};
    for (const char* n : names)
        if (lowerName == n) return true;
    return false;
}

// A value that would run or load code when the log is opened or clicked.
bool ActiveValue(const std::string& value)
{
    std::string squeezed;
    for (char c : value) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 127 || c == '"' || c == '\'') continue;  // browsers skip these inside schemes
        squeezed += static_cast<char>(std::tolower(u));
    }
    return squeezed.find("script:") != std::string::npos || squeezed.compare(0, 5, "data:") == 0 ||
           squeezed.find("expression(") != std::string::npos || squeezed.find("&#") != std::string::npos ||
           squeezed.find("&colon") != std::string::npos;
}

}  // namespace

std::string Inert(const std::string& in)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    std::string out;
    out.reserve(in.size() + 16);
    size_t i = 0, n = in.size();
    while (i < n) {
        char c = in[i];
        if (c != '<') {
            out += c;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool closing = j < n && in[j] == '/';
        if (closing) ++j;
        // A tag name runs to a blank, "/" or ">", as a browser reads it.
        size_t nameStart = j;
        while (j < n && !space(in[j]) && in[j] != '/' && in[j] != '>' && in[j] != '<') ++j;
        std::string name = Lower(in.substr(nameStart, j - nameStart));
        bool letter = !name.empty() && std::isalpha(static_cast<unsigned char>(name[0]));
        std::string shownName = in.substr(nameStart, j - nameStart);
        for (char& ch : shownName)
            if (!IsNameChar(ch)) ch = '-';
        // The tag is read the way a browser reads it: attribute names run to a
        // blank, "/", "=" or ">", quotes only open a value; it ends at the
        // first ">" outside a quoted value. A "<" before that end leaves it
        // unfinished here.
        std::string tag = "<";
        if (closing) tag += '/';
        tag += shownName;
        bool ended = false;
        size_t k = j;
        while (k < n && letter) {
            char ch = in[k];
            if (ch == '>') {
                ended = true;
                break;
            }
            if (ch == '<') break;
            if (space(ch) || ch == '/') {
                tag += ch;
                ++k;
                continue;
            }
            size_t a = k;
            do
                ++k;
            while (k < n && !space(in[k]) && in[k] != '/' && in[k] != '>' && in[k] != '=' && in[k] != '<');
            std::string attr = in.substr(a, k - a);
            size_t afterName = k;
            size_t probe = k;
            while (probe < n && space(in[probe])) ++probe;
            std::string lowerAttr = Lower(attr);
            bool renamed = lowerAttr.compare(0, 2, "on") == 0 || lowerAttr.compare(0, 5, "xmlns") == 0;
            for (char& ch2 : attr)
                if (!std::isalnum(static_cast<unsigned char>(ch2)) && ch2 != '-' && ch2 != '_' && ch2 != '.') {
                    ch2 = '-';
                    renamed = true;
                }
            if (renamed) tag += "data-inert-";
            tag += attr;
            if (probe >= n || in[probe] != '=') continue;  // no value
            tag += in.substr(afterName, probe - afterName);
            tag += '=';
            k = probe + 1;
            while (k < n && space(in[k])) tag += in[k++];
            size_t valueStart = k;
            if (k < n && (in[k] == '"' || in[k] == '\'')) {
                char q = in[k++];
                while (k < n && in[k] != q) ++k;
                if (k >= n) break;  // a quote never closed: unfinished
                ++k;
            } else {
                while (k < n && !space(in[k]) && in[k] != '>' && in[k] != '<') ++k;
            }
            std::string value = in.substr(valueStart, k - valueStart);
            if (ActiveValue(value)) {
                tag += "\"#\"";
                continue;
            }
            // Angle brackets inside a value as entities: the same value to a
            // browser, and no tag-like text left in the log.
            for (char ch2 : value) {
                if (ch2 == '<')
                    tag += "&lt;";
                else if (ch2 == '>')
                    tag += "&gt;";
                else
                    tag += ch2;
            }
        }
        if (!letter || !ended || Blocked(name)) {
            out += "&lt;";
            ++i;
            continue;
        }
        out += tag;
        out += '>';
        i = k + 1;
    }
    return out;
}

std::string InertSheet(const std::string& sheet)
{
    std::string out;
    out.reserve(sheet.size());
    for (char c : sheet) {
        if (c == '<')
            out += "\\3c ";
        else
            out += c;
    }
    return out;
}

}  // namespace logmarkup
