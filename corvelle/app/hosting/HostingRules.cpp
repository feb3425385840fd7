/*
 * Builds and reads the texts used in hosting a world, without window or file access. The functions
 * share no state: callers pass in the text of the trusted list, a port or a stored setting and get
 * back a string, a number or a yes or no.
 */
#include "app/hosting/HostingRules.h"

#include <cctype>
#include <cstdio>

namespace hostrules {

std::string QuoteArgument(const std::string& arg)
{
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        if (c == '"') {
            // The held backslashes are doubled and one more escapes the quote, so one backslash
            // before a quote becomes three.
            out.append(slashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(slashes, '\\');
            out += c;
        }
        slashes = 0;
    }
    out.append(slashes * 2, '\\');
    out += '"';
    return out;
}

std::string ServerCommandLine(const std::string& program, const char* text1, const char* text2,
                              const char* const* args, int count)
{
    std::string line = QuoteArgument(program);
    line += ' ';
    // A null text becomes an empty quoted argument, so the arguments after it keep their
    // positions.
    line += QuoteArgument(text1 ? text1 : "");
    line += ' ';
    line += QuoteArgument(text2 ? text2 : "");
    for (int i = 0; args && i < count; ++i) {
        line += ' ';
        line += QuoteArgument(args[i] ? args[i] : "");
    }
    return line;
}

namespace {

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b]))
        ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

} // namespace

bool TrustedLineMatches(const std::string& line, const std::string& path)
{
    const std::string want = Trim(path);
    // An empty path matches nothing, otherwise a blank line in the list would trust it.
    return !want.empty() && SameNoCase(Trim(line), want);
}

bool TrustedListHas(const std::string& text, const std::string& path)
{
    size_t start = 0;
    // The <= lets a last line without a line end be tested. The "\r" of a "\r\n" ending is removed
    // by Trim.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        const size_t end = nl == std::string::npos ? text.size() : nl;
        if (TrustedLineMatches(text.substr(start, end - start), path))
            return true;
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return false;
}

// A negative port leaves the status text empty. The closed flag matters only for a positive port.
HostStatus StatusFor(int port, bool closed)
{
    HostStatus s;
    if (port < 0) {
        s.hostCaption = "&Host...";
    } else if (port == 0) {
        s.text = "Running world in single-user mode";
        s.hostCaption = "&Host...";
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "Hosting on port %hu%s", (unsigned short)port,
                      closed ? " (closed)" : "");
        s.text = text;
        s.hostCaption = "Change &Hosting...";
    }
    return s;
}

const char* VisibilityName(int choice)
{
    switch (choice) {
    case 1: return "private";
    case 2: return "invisible";
    default: return "public";
    }
}

// The comparison is exact, so "Public" gives 2, invisible, while an empty setting gives 0.
int VisibilityChoice(const std::string& stored)
{
    if (stored.empty() || stored == "public")
        return 0;
    if (stored == "private")
        return 1;
    return 2;
}

// Bytes outside the listed characters become % and two hex digits: a blank turns into %20 and a
// double quote into %22, so the text cannot end the href.
std::string UpdateNotice(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string target;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == ':' || c == '/') {
            target += (char)c;
        } else {
            // c is unsigned, so both table indexes stay within 0 to 15.
            target += '%';
            target += hex[c >> 4];
            target += hex[c & 15];
        }
    }
    return "An <a href=\"orvane://" + target + "##upgrade\">update</a> is available!\n";
}

} // namespace hostrules
