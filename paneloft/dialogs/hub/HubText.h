#pragma once
// The hub splash's text rules: hub paths, the "hub.ini" settings, script
// strings, link queries and splits, the links that stay inside the splash,
// the generated hub page and the page's script calls. Portable: no system
// headers, so the parsers build natively for fuzzing.
#include <paneloft/api.h>

#include <map>
#include <string>

typedef std::map<std::string, std::string> HubSettings;

// Every "/" becomes ".", then everything but digits, A-Z, a-z, "_" and "." goes.
PANELOFT_API std::string SanitizeHubPath(const char* path);

// "hub.ini": "/* ... */" comments cut out (an unclosed one runs to the end),
// lines split at "\n" without carriage returns, ";" lines and lines without
// "=" skipped, "key = value" trimmed of blanks; empty keys or values skipped;
// a later key replaces an earlier one. The map is cleared first.
PANELOFT_API void ParseHubIni(const std::string& text, HubSettings& map);
// "true"/"yes" 1, "false"/"no" 0 (any case), a value starting with "0" or
// "1" read as a number (nonzero 1), anything else the default.
PANELOFT_API int GetIniBool(const HubSettings& map, const char* key, int def);
// "WindowSize" as width "x" height; no "x", or a part below 1, gives 600 and
// 450 (each part on its own when the "x" is there).
PANELOFT_API void ParseWindowSize(const char* value, int& width, int& height);

// The text safe inside a single-quoted script string that sits in an HTML
// page: backslash, apostrophe and double quote get a backslash; "\n" and
// "\r" become "\n" and "\r"; U+2028 and U+2029 become "\u2028" and
// "\u2029"; "</" becomes "<\/". Null gives "".
PANELOFT_API std::string EscapeScriptString(const char* text);
// The text safe inside a double-quoted HTML attribute (& < > " ').
PANELOFT_API std::string EscapeHtmlAttribute(const std::string& text);

// The items of a query ("&" or ";" separated, "name=value", URL-decoded);
// a later name replaces an earlier one. The map is cleared first.
PANELOFT_API void ParseLinkQuery(const char* query, HubSettings& map);

// A link followed in the hub page, split: the fragment from the first "#"
// cut off, the query after the first "?", the scheme before "://", the
// command after it without leading "/" and one trailing "/".
struct HubLink {
    bool hasScheme = false;   // "://" was there
    std::string scheme;
    std::string command;
    std::string query;
};
PANELOFT_API HubLink SplitHubLink(const char* link);

// The platform site a hub talks to: the plain and the secure root, each
// ending in "/", and the hub's games page (plain root + "games/" + the
// sanitised path with its first "." turned into "/").
struct HubSite {
    std::string plainRoot;
    std::string secureRoot;
};
PANELOFT_API std::string GamesPageUrl(const HubSite& site, const std::string& hubPath);

// Whether a link stays inside the splash: "file://" links, the games page's
// mini and login views, and the site's join, confirmation and password pages.
// Account pages stay only on the secure root.
PANELOFT_API int HubLocalLink(const char* url, const HubSite& site, const std::string& gamesUrl);

// The sources of the generated page; a missing file has its flag clear.
struct HubSources {
    std::string stub;   // "hubstub.html" ("" when missing)
    bool hasCss = false;
    std::string css;    // "hub.css"
    bool hasHtml = false;
    std::string html;   // "hub.html"
};
// The generated hub page: styles, title and content, the join and password
// links, and the live games frame.
PANELOFT_API std::string BuildHubPage(const HubSources& src, const std::string& hubPath, const HubSite& site,
                                      const std::string& gamesUrl);

// The page's script calls.
PANELOFT_API std::string FillAccountsScript(const char* list, const char* selected);
PANELOFT_API std::string SetAccountScript(const char* name, int remember);
PANELOFT_API std::string OpenLoginScript(const char* key);
PANELOFT_API std::string OpenFrameScript(const char* url);
PANELOFT_API std::string SetMessageScript(const char* text);
// "progress('text',P)" with P = done * 100 / total as "%lf" (0 for total 0).
PANELOFT_API std::string ProgressScript(const char* text, unsigned long done, unsigned long total);
