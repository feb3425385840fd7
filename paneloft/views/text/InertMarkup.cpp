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
        size_t nameStart = j;
        while (j < n && IsNameChar(in[j])) ++j;
        std::string name = Lower(in.substr(nameStart, j - nameStart));
        bool letter = !name.empty() && std::isalpha(static_cast<unsigned char>(name[0]));
        // The tag's end, quotes respected.
        size_t end = j;
        char quote = 0;
        while (end < n && (quote || in[end] != '>')) {
            if (quote) {
                if (in[end] == quote) quote = 0;
            } else if (in[end] == '"' || in[end] == '\'') {
                quote = in[end];
            } else if (in[end] == '<') {
                break;  // a new tag starts: this one never ended
            }
            ++end;
        }
        if (!letter || Blocked(name) || end >= n || in[end] != '>') {
            out += "&lt;";
            ++i;
            continue;
        }
        // Copy the tag, attribute by attribute.
        out += '<';
        if (closing) out += '/';
        out += in.substr(nameStart, j - nameStart);
        size_t k = j;
        while (k < end) {
            if (!IsNameChar(in[k])) {
                out += in[k++];
                continue;
            }
            size_t a = k;
            while (k < end && IsNameChar(in[k])) ++k;
            std::string attr = in.substr(a, k - a);
            size_t afterName = k;
            while (k < end && std::isspace(static_cast<unsigned char>(in[k]))) ++k;
            std::string value;
            bool hasValue = k < end && in[k] == '=';
            std::string between = in.substr(afterName, k - afterName);
            size_t valueStart = k, valueEnd = k;
            if (hasValue) {
                ++k;
                while (k < end && std::isspace(static_cast<unsigned char>(in[k]))) ++k;
                valueStart = k;
                if (k < end && (in[k] == '"' || in[k] == '\'')) {
                    char q = in[k++];
                    while (k < end && in[k] != q) ++k;
                    if (k < end) ++k;
                } else {
                    while (k < end && !std::isspace(static_cast<unsigned char>(in[k]))) ++k;
                }
                valueEnd = k;
                value = in.substr(valueStart, valueEnd - valueStart);
            }
            std::string lowerAttr = Lower(attr);
            if (lowerAttr.compare(0, 2, "on") == 0 || lowerAttr.compare(0, 5, "xmlns") == 0 ||
                lowerAttr.find(':') != std::string::npos)
                out += "data-inert-";
            if (lowerAttr.find(':') != std::string::npos)
                for (char& ch : attr)
                    if (ch == ':') ch = '-';
            out += attr;
            if (!hasValue) {
                out += between;
                continue;
            }
            out += in.substr(afterName, valueStart - afterName);
            out += ActiveValue(value) ? std::string("\"#\"") : value;
        }
        out += '>';
        i = end + 1;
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
