// The hub page's outside input: "hub.ini" settings, page links and their
// queries, and the hub files joined into the generated page. The escapes
// must keep their promises: no raw line break, apostrophe or "</" in a
// script string, no raw quote or "<" in an attribute value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/hub/HubText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::string text = in.substr(0, in.find('\0'));

    HubSettings ini;
    ParseHubIni(in, ini);
    for (const auto& kv : ini)
        if (kv.first.empty() || kv.second.empty() || kv.first.find('\n') != std::string::npos)
            abort();
    GetIniBool(ini, "LoginFirst", 0);
    int w = 0, h = 0;
    ParseWindowSize(text.c_str(), w, h);
    if (w < 1 || h < 1)
        abort();

    std::string s = EscapeScriptString(text.c_str());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' || s[i] == '\r' || (s[i] == '<' && i + 1 < s.size() && s[i + 1] == '/'))
            abort();
        if (s[i] == '\'') {
            size_t back = 0;
            for (size_t j = i; j > 0 && s[j - 1] == '\\'; --j)
                ++back;
            if (back % 2 == 0)
                abort();
        }
    }
    std::string a = EscapeHtmlAttribute(text);
    if (a.find_first_of("<>\"'") != std::string::npos)
        abort();

    HubSettings q;
    ParseLinkQuery(text.c_str(), q);
    HubLink link = SplitHubLink(text.c_str());
    if (!link.command.empty() && link.command[0] == '/')
        abort();
    HubSite site{"http://www.orvane.example/", "https://www.orvane.example/"};
    std::string hub = SanitizeHubPath(text.c_str());
    if (hub.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_.") != std::string::npos)
        abort();
    std::string games = GamesPageUrl(site, hub);
    HubLocalLink(text.c_str(), site, games);

    // The input split into the template, the styles and the content.
    HubSources src;
    size_t a1 = in.find('\x01'), a2 = a1 == std::string::npos ? a1 : in.find('\x01', a1 + 1);
    src.stub = in.substr(0, a1);
    if (a1 != std::string::npos) {
        src.hasCss = true;
        src.css = in.substr(a1 + 1, a2 == std::string::npos ? std::string::npos : a2 - a1 - 1);
    }
    if (a2 != std::string::npos) {
        src.hasHtml = true;
        src.html = in.substr(a2 + 1);
    }
    BuildHubPage(src, hub, site, games);
    ProgressScript(text.c_str(), size, size / 3);
    return 0;
}
