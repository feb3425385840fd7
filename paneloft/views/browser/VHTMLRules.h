#pragma once
// The browser view's rules that do not need a window: page names, the
// display form of URLs, the same-page test, the navigation filter's
// decision, the wheel remainder, the layout rectangles and the script call a
// skin browser builds from placed text.
#include "classlib.h"
#include "paneloft/api.h"

namespace vhtml {

// The URL's text after its last backslash, or the whole URL.
PANELOFT_API CString PageName(const char* url);

// The display form of a URL (history flag 0 turns a "file://" URL with a
// query into "orvane://" and the query; "/?" and "/#" right after the host
// lose the "/", the fragment moving in front of the query).
PANELOFT_API CString FormatURL(const char* url, int historyFlag);

// Same page: equal queries, and equal bases once a missing trailing "/" is added.
PANELOFT_API bool SameUrl(const char* a, const char* b);

struct PANELOFT_API FilterInput {
    CString url;
    CString postData;     // the post data's bytes as characters, "" when none
    CString pending;      // the view's pending URL
    int handleOrvane = 0;
    int historyFlag = 1;
    bool hasLinkCallback = false;
};

struct PANELOFT_API FilterDecision {
    bool offered = false;         // the owner's link call-back is asked
    CString offeredUrl;           // what it is given (post data added, formatted)
    bool blank = false;           // "about:blank": nothing else happens
    // When the owner lets it go (or it was not offered): the URL the
    // pending-URL rule runs with, when it runs.
    bool pendingRuleRuns = false;
    CString pendingRuleUrl;
    bool web = false;
};

// The filter's decision for one BeforeNavigate2. A web or file navigation
// that arrives while another load is pending is offered to the owner unless
// it is that pending page itself.
PANELOFT_API FilterDecision DecideNavigation(const FilterInput& in);

// The pending-URL rule: the pending URL after a navigation to url passes.
PANELOFT_API CString PendingAfter(const char* pending, const char* url, bool web);

// Adds a wheel delta to the shared remainder; the scroll steps to send
// (positive: down, toward the user). The remainder keeps the sign of the sum.
PANELOFT_API int WheelSteps(int& remainder, int delta);

struct PANELOFT_API LayoutInput {
    int width = 0, height = 0;
    int margin = 0;
    bool arrows = false, url = false, status = false, busy = false;
    int editHeight = 0, statusHeight = 0;
};

struct PANELOFT_API LayoutRects {
    CRect back, forward, stop, go, edit, status, browser;
    bool showBack = false, showForward = false, showStop = false, showGo = false, showEdit = false,
         showStatus = false;
};

PANELOFT_API LayoutRects ComputeLayout(const LayoutInput& in);

// True for a plain script identifier: a letter, "_" or "$", then letters,
// digits, "_", "$" or "." between identifiers, at most 128 characters.
PANELOFT_API bool IsScriptName(const char* name);

// The call of function name with the text's pieces (cut at "&" and ";",
// URL-decoded) as string arguments: f("a","b"). Quotes, backslashes, tab,
// CR, LF, U+2028 and U+2029 (as UTF-8) are escaped and "</" is written
// "<\/". False, with out empty, when name is not a script identifier.
PANELOFT_API bool BuildScriptCall(const char* name, const char* text, CString& out);

} // namespace vhtml
