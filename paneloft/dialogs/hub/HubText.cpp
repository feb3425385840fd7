/*
 * Does the string work behind the splash: cleaning hub paths, reading settings, splitting links
 * and building the page and its script calls. The functions share no state and work from their
 * arguments alone. A sanitised path goes into GamesPageUrl, whose address BuildHubPage writes into
 * the live games frame and HubLocalLink later recognises. The join and password links go the same
 * way, so a change to an address in one of these two functions has to be matched in the other.
 */
#include "dialogs/hub/HubText.h"

#include "mirelith/stringeditor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return s.size() >= n && s.compare(0, n, prefix) == 0;
}

std::string TrimBlanks(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

std::string UrlDecoded(const std::string& s)
{
    StringEditor e;
    e.AddUrlDecoded(s.c_str());
    return std::string(e.Str(), e.Length());
}

// Replaces the first occurrence of marker; false when it is not there.
bool ReplaceFirst(std::string& page, const std::string& marker, const std::string& with)
{
    size_t at = page.find(marker);
    if (at == std::string::npos)
        return false;
    page.replace(at, marker.size(), with);
    return true;
}

// tail ends the quoted argument and the call, so it can also carry a second argument: setaccount
// with Bob and the tail ',true) gives setaccount('Bob',true).
std::string Call(const char* fn, const char* arg, const char* tail = "')")
{
    return std::string(fn) + "('" + EscapeScriptString(arg) + tail;
}

} // namespace

// My/Hub 2 becomes My.Hub2. Cleaning a cleaned path changes nothing, which lets SetHubPath and
// LoadPage both do it.
std::string SanitizeHubPath(const char* path)
{
    std::string out;
    for (const char* p = path; p && *p; ++p) {
        char c = *p == '/' ? '.' : *p;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.')
            out += c;
    }
    return out;
}

void ParseHubIni(const std::string& input, HubSettings& map)
{
    map.clear();
    std::string text = input;
    // Comments go before the lines are split, so one that spans lines joins what stands around it.
    // The end is looked for from at + 2, so the star of the opening mark cannot close it.
    for (size_t at; (at = text.find("/*")) != std::string::npos;) {
        size_t end = text.find("*/", at + 2);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        start = nl == std::string::npos ? text.size() + 1 : nl + 1;
        std::string clean;
        for (char c : line)
            if (c != '\r')
                clean += c;
        if (clean.empty() || clean[0] == ';')
            continue;
        size_t eq = clean.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = TrimBlanks(clean.substr(0, eq));
        std::string value = TrimBlanks(clean.substr(eq + 1));
        if (!key.empty() && !value.empty())
            map[key] = value;
    }
}

int GetIniBool(const HubSettings& map, const char* key, int def)
{
    auto it = map.find(key ? key : "");
    if (it == map.end() || it->second.empty())
        return def;
    std::string v = Lower(it->second);
    if (v == "true" || v == "yes")
        return 1;
    if (v == "false" || v == "no")
        return 0;
    // 10 gives 1 and 0 gives 0, while 2 falls through to def.
    if (v[0] == '0' || v[0] == '1')
        return std::atoi(v.c_str()) != 0 ? 1 : 0;
    return def;
}

void ParseWindowSize(const char* value, int& width, int& height)
{
    width = 600;
    height = 450;
    // 800x600 gives both sizes, x600 gives 600 by 600 and 800x0 gives 800 by 450.
    const char* x = value ? std::strchr(value, 'x') : nullptr;
    if (!x)
        return;
    int w = std::atoi(std::string(value, size_t(x - value)).c_str());
    int h = std::atoi(x + 1);
    if (w >= 1)
        width = w;
    if (h >= 1)
        height = h;
}

std::string EscapeScriptString(const char* text)
{
    std::string out;
    for (const char* p = text; p && *p; ++p) {
        unsigned char c = (unsigned char)*p;
        if (c == '\\' || c == '\'' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == 0xE2 && (unsigned char)p[1] == 0x80 && ((unsigned char)p[2] == 0xA8 || (unsigned char)p[2] == 0xA9)) {
            // These are the UTF-8 bytes of U+2028 and U+2029, which script engines may take for
            // line ends inside a string. The tests above stop at the first mismatch, so they do
            // not read past the terminator.
            out += (unsigned char)p[2] == 0xA8 ? "\\u2028" : "\\u2029";
            p += 2;
        } else if (c == '<' && p[1] == '/') {
            // An HTML parser ends a script element at its closing tag even inside a string; the
            // script itself ignores the added backslash.
            out += "<\\/";
            ++p;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string EscapeHtmlAttribute(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

void ParseLinkQuery(const char* query, HubSettings& map)
{
    map.clear();
    std::string q = query ? query : "";
    size_t start = 0;
    while (start <= q.size()) {
        size_t end = q.find_first_of("&;", start);
        std::string item = q.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? q.size() + 1 : end + 1;
        if (item.empty())
            continue;
        size_t eq = item.find('=');
        std::string name = item.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        // Decoding comes after the split, so an encoded separator stays in its value: x=a%26b&y
        // gives x the value a&b and y an empty one.
        map[UrlDecoded(name)] = UrlDecoded(value);
    }
}

HubLink SplitHubLink(const char* link)
{
    HubLink out;
    std::string s = link ? link : "";
    size_t hash = s.find('#');
    if (hash != std::string::npos)
        s.erase(hash);
    size_t q = s.find('?');
    if (q != std::string::npos) {
        out.query = s.substr(q + 1);
        s.erase(q);
    }
    size_t sep = s.find("://");
    if (sep == std::string::npos)
        return out;
    out.hasScheme = true;
    out.scheme = s.substr(0, sep);
    std::string cmd = s.substr(sep + 3);
    size_t lead = cmd.find_first_not_of('/');
    cmd = lead == std::string::npos ? std::string() : cmd.substr(lead);
    if (!cmd.empty() && cmd.back() == '/')
        cmd.pop_back();
    out.command = cmd;
    return out;
}

std::string GamesPageUrl(const HubSite& site, const std::string& hubPath)
{
    std::string path = hubPath;
    size_t dot = path.find('.');
    if (dot != std::string::npos)
        path[dot] = '/';
    return site.plainRoot + "games/" + path;
}

int HubLocalLink(const char* url, const HubSite& site, const std::string& gamesUrl)
{
    std::string u = url ? url : "";
    if (StartsWith(u, "file://"))
        return 1;
    size_t q = u.find('?');
    std::string base = u.substr(0, q);
    HubSettings query;
    ParseLinkQuery(q == std::string::npos ? "" : u.c_str() + q + 1, query);
    auto value = [&](const char* name) {
        auto it = query.find(name);
        return it == query.end() ? std::string() : Lower(it->second);
    };
    // b has one final slash less and bs ends in a slash, so an address matches with or without it.
    // The base is compared with its case; the query values are lowercased by value().
    std::string b = base, bs = base;
    if (!b.empty() && b.back() == '/')
        b.pop_back();
    else
        bs += '/';
    std::string command = value("command");
    if (!gamesUrl.empty() && b == gamesUrl)
        return value("format") == "mini" || command == "pager_login" || command == "mini_live";
    // Account pages (joining, confirmations, passwords) stay only when they
    // come over the secure root.
    if (site.secureRoot.empty())
        return 0;
    // The link BuildHubPage writes has page=Join; value() lowercases it, so it matches join here.
    if (bs == site.secureRoot)
        return value("page") == "join" || command == "email_confirmation" || command == "email_verification" ||
               command == "create_account";
    if (bs == site.secureRoot + "members/")
        return command == "forgot_password" || command == "email_confirmation" ||
               command == "email_verification" || command == "reset_password";
    return 0;
}

std::string BuildHubPage(const HubSources& src, const std::string& hubPath, const HubSite& site,
                         const std::string& gamesUrl)
{
    std::string page = src.stub;
    // Styles.
    if (src.hasCss)
        ReplaceFirst(page, "<!-- USER STYLES -->",
                     "<style type=\"text/css\"><!--\n" + src.css + "\n--></style>\n");
    // Title and content.
    if (src.hasHtml) {
        std::string content = src.html;
        size_t t0 = content.find("<title>"), t1 = content.find("</title>");
        // 7 and 8 are the lengths of the two title tags. With the title AB at the very start, t0
        // is 0 and t1 is 9: the title is 2 characters from 7, and 17 characters leave the content,
        // so the title does not appear in the body too.
        if (t0 != std::string::npos && t1 != std::string::npos && t1 >= t0 + 7) {
            std::string title = content.substr(t0 + 7, t1 - t0 - 7);
            content.erase(t0, t1 + 8 - t0);
            ReplaceFirst(page, "<!-- TITLE -->", title);
        }
        const std::string start = "<!-- USER CONTENT -->", end = "<!-- END USER CONTENT -->";
        // The stub's default content between the marks goes with them; without an end mark only
        // the start mark is replaced. With no hub.html the branch below removes just the marks and
        // the default stays.
        size_t a = page.find(start);
        if (a != std::string::npos) {
            size_t e = page.find(end, a + start.size());
            page.replace(a, e == std::string::npos ? start.size() : e + end.size() - a, content);
        }
    } else {
        ReplaceFirst(page, "<!-- TITLE -->", "");
        ReplaceFirst(page, "<!-- USER CONTENT -->", "");
        ReplaceFirst(page, "<!-- END USER CONTENT -->", "");
    }
    // The join and password links, their addresses escaped for the attribute
    // (and for the script string inside the onclick attribute).
    auto anchor = [](const std::string& url) {
        // The browser undoes the HTML escaping before it runs the onclick text, so the script
        // escaping is done first and the HTML escaping over it. Returning false keeps the href
        // from being followed as well.
        return "<a href=\"" + EscapeHtmlAttribute(url) + "\" onclick=\"iframepop('" +
               EscapeHtmlAttribute(EscapeScriptString(url.c_str())) + "'); return false\">";
    };
    // A sanitised hubPath holds no character that needs URL encoding, so it is added as it is.
    ReplaceFirst(page, "<a fill=\"JOIN\">", anchor(site.secureRoot + "?page=Join&pager=1&hub=" + hubPath));
    ReplaceFirst(page, "<a fill=\"LOCKSMITH\">",
                 anchor(site.secureRoot + "members/?command=forgot_password&pager=1&hub=" + hubPath));
    // The live games: the games page's mini view in a frame, never a remote
    // script inside this local page.
    std::string live;
    if (!hubPath.empty())
        live = "<iframe class=\"livegames\" src=\"" + EscapeHtmlAttribute(gamesUrl + "?format=mini&pager=1") +
               "\"></iframe>";
    ReplaceFirst(page, "<!-- LOAD LIVE GAMES -->", live);
    return page;
}

std::string FillAccountsScript(const char* list, const char* selected)
{
    // list goes in unquoted, so it must already be valid script; ['a','b'] with b selected gives
    // fillaccounts(['a','b'],'b').
    std::string s = std::string("fillaccounts(") + (list ? list : "");
    if (selected && *selected)
        s += std::string(",'") + selected + "'";
    return s + ")";
}

std::string SetAccountScript(const char* name, int remember)
{
    return Call("setaccount", name, remember ? "',true)" : "')");
}

std::string OpenLoginScript(const char* key) { return Call("pagerlogin", key); }
std::string OpenFrameScript(const char* url) { return Call("iframepop", url); }
std::string SetMessageScript(const char* text) { return Call("loginmessage", text); }

std::string ProgressScript(const char* text, unsigned long done, unsigned long total)
{
    // Doubles keep done * 100 from overflowing a 32-bit unsigned long, which would happen above
    // 42949672. 1 of 4 gives 25.000000.
    double pct = total ? double(done) * 100.0 / double(total) : 0.0;
    char num[64];
    std::snprintf(num, sizeof num, "%lf", pct);
    return Call("progress", text, "',") + num + ")";
}
