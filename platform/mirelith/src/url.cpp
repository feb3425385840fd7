// Address splitting. Portable.
#include "mirelith/orvanelib.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The copy comes from malloc, so it is released with std::free; null when memory runs out.
char* Dup(const std::string& s)
{
    char* r = static_cast<char*>(std::malloc(s.size() + 1));
    if (r)
        std::memcpy(r, s.c_str(), s.size() + 1);
    return r;
}

// A null out means the caller does not want that part. A part that is absent from the address
// comes back as an empty text.
void Put(char** out, const std::string& s)
{
    if (out)
        *out = Dup(s);
}

bool IsSchemeChar(char c, bool first)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return !first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
}

// Tests for a port number. The limit of five digits keeps atoi within int; "70000" passes that and
// fails the last test.
bool AllDigits(const std::string& s)
{
    if (s.empty() || s.size() > 5)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return std::atoi(s.c_str()) <= 65535;
}

// Folds a alone, so b must be given in lower case.
bool EqualNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t k = 0; k < n; ++k) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool OrvaneLib::ParseUrl(const char* url, char** scheme, char** host, char** port, char** path,
                         char** query, char** fragment)
{
    if (!url) {
        Put(scheme, "");
        Put(host, "");
        Put(port, "");
        Put(path, "");
        Put(query, "");
        Put(fragment, "");
        return false;
    }
    std::string s = url;
    std::string sch, hst, prt, pth, qry, frg;
    size_t pos = 0;
    // scheme: letters then ":"; a single letter followed by ":" is a drive, not a scheme.
    size_t k = 0;
    while (k < s.size() && IsSchemeChar(s[k], k == 0))
        ++k;
    // "host:port" is no scheme: the part after ":" is all digits up to the path.
    bool hostPort = false;
    // For "host:5000/x" the text between ':' and '/' is "5000", so "host" is not taken as a
    // scheme.
    if (k > 1 && k < s.size() && s[k] == ':') {
        size_t e = s.find_first_of("/?#", k + 1);
        hostPort = AllDigits(s.substr(k + 1, e == std::string::npos ? std::string::npos : e - k - 1));
    }
    if (k > 1 && k < s.size() && s[k] == ':' && !hostPort) {
        sch = s.substr(0, k);
        pos = k + 1;
    }
    bool authority = s.compare(pos, 2, "//") == 0;
    if (authority) {
        pos += 2;
        size_t end = s.find_first_of("/?#", pos);
        if (end == std::string::npos)
            end = s.size();
        std::string auth = s.substr(pos, end - pos);
        size_t at = auth.rfind('@');
        if (at != std::string::npos)
            auth = auth.substr(at + 1);   // user information is not part of the host
        size_t colon = auth.rfind(':');
        if (colon != std::string::npos && auth.find(']') == std::string::npos) {
            hst = auth.substr(0, colon);
            prt = auth.substr(colon + 1);
        } else {
            hst = auth;
        }
        pos = end;
    } else if (sch.empty()) {
        // "host:port" with no scheme
        size_t end = s.find_first_of("/?#");
        std::string head = s.substr(0, end);
        size_t colon = head.rfind(':');
        if (colon != std::string::npos && colon > 0 && AllDigits(head.substr(colon + 1))) {
            hst = head.substr(0, colon);
            prt = head.substr(colon + 1);
            pos = end == std::string::npos ? s.size() : end;
        }
    }
    // The fragment is cut off before the query is looked for, since a '?' after '#' belongs to the
    // fragment: "/a#b?c" has no query.
    size_t hash = s.find('#', pos);
    if (hash != std::string::npos) {
        frg = s.substr(hash + 1);
        s.resize(hash);
    }
    size_t q = s.find('?', pos);
    if (q != std::string::npos) {
        qry = s.substr(q + 1);
        s.resize(q);
    }
    if (pos < s.size())
        pth = s.substr(pos);
    Put(scheme, sch);
    Put(host, hst);
    Put(port, prt);
    Put(path, pth);
    Put(query, qry);
    Put(fragment, frg);
    return true;
}

bool OrvaneLib::IsRemoteUrl(const char* address)
{
    char *sch = nullptr, *hst = nullptr, *prt = nullptr;
    bool ok = ParseUrl(address, &sch, &hst, &prt, nullptr, nullptr, nullptr);
    bool remote = false;
    if (ok) {
        // ParseUrl leaves a null where a copy could not be allocated.
        std::string s = sch ? sch : "", h = hst ? hst : "", p = prt ? prt : "";
        remote = !h.empty() && AllDigits(p) && (s.empty() || EqualNoCase(s, "orvane"));
    }
    std::free(sch);
    std::free(hst);
    std::free(prt);
    return remote;
}

// For telnet and irc the scheme alone decides; neither host nor port is needed.
bool OrvaneLib::UrlIsServer(const char* link)
{
    if (!link)
        return false;
    if (IsRemoteUrl(link))
        return true;
    char* sch = nullptr;
    ParseUrl(link, &sch, nullptr, nullptr, nullptr, nullptr, nullptr);
    bool server = sch && (EqualNoCase(sch, "telnet") || EqualNoCase(sch, "irc"));
    std::free(sch);
    return server;
}
