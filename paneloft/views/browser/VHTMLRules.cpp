/*
 * Holds the browser view's decisions as functions of their arguments, with no state kept here
 * between calls. DecideNavigation sorts a URL by scheme, settles whether the owner is asked and
 * names the URL for the pending rule; PendingAfter is that rule, which DecideNavigation does not
 * call itself. Split, SameUrl and FormatURL serve this decision. The wheel, layout and script call
 * functions are independent of it, and the caller keeps the wheel remainder.
 */
#include "views/browser/VHTMLRules.h"

#include "mirelith/orvanelib.h"
#include "mirelith/stringeditor.h"

#include <cstdlib>
#include <cstring>

namespace vhtml {

namespace {

bool StartsNoCase(const CString& s, const char* prefix)
{
    size_t n = strlen(prefix);
    return (size_t)s.GetLength() >= n && _strnicmp(s, prefix, n) == 0;
}

struct UrlParts {
    CString scheme, host, query;
};

// A URL that cannot be parsed gives three empty parts and so matches no scheme in
// DecideNavigation. The strings are copied before they are freed.
UrlParts Split(const char* url)
{
    UrlParts p;
    char *scheme = nullptr, *host = nullptr, *query = nullptr;
    if (OrvaneLib::ParseUrl(url, &scheme, &host, nullptr, nullptr, &query)) {
        p.scheme = scheme ? scheme : "";
        p.host = host ? host : "";
        p.query = query ? query : "";
    }
    free(scheme);
    free(host);
    free(query);
    return p;
}

bool IsWebScheme(const CString& scheme) { return scheme.CompareNoCase("http") == 0 || scheme.CompareNoCase("https") == 0; }

} // namespace

CString PageName(const char* url)
{
    if (!url)
        return CString();
    const char* slash = strrchr(url, '\\');
    return CString(slash ? slash + 1 : url);
}

CString FormatURL(const char* url, int historyFlag)
{
    CString s = url ? url : "";
    // 1.
    if (!historyFlag && StartsNoCase(s, "file://")) {
        int q = s.Find('?');
        if (q >= 0)
            s = CString("orvane://") + s.Mid(q);
    }
    // 2.
    int dd = s.Find("//");
    if (dd < 0)
        return s;
    int cStart = dd + 2;
    CString c = s.Mid(cStart);
    int slashQ = c.Find("/?");
    int slash = c.Find('/');
    if (slashQ >= 0 && slash == slashQ) {
        // 3.
        int q = cStart + slashQ;
        CString fragment;
        int hash = s.Find('#');
        CString rest = s;
        if (hash > q) {
            fragment = s.Mid(hash);
            rest = s.Left(hash);
        }
        s = rest.Left(q) + fragment + rest.Mid(q + 1);
        if (!s.IsEmpty() && s[s.GetLength() - 1] == '?')
            s = s.Left(s.GetLength() - 1);
        return s;
    }
    int slashH = c.Find("/#");
    if (slashH >= 0 && slash == slashH) {
        // 4.
        int at = s.Find("/#");
        s = s.Left(at) + "#" + s.Mid(at + 2);
    }
    return s;
}

bool SameUrl(const char* a, const char* b)
{
    CString x = a ? a : "", y = b ? b : "";
    auto split = [](const CString& s, CString& base, CString& query) {
        int q = s.Find('?');
        base = q >= 0 ? s.Left(q) : s;
        query = q >= 0 ? s.Mid(q + 1) : CString();
        if (!base.IsEmpty() && base[base.GetLength() - 1] != '/')
            base += "/";
    };
    CString xb, xq, yb, yq;
    split(x, xb, xq);
    split(y, yb, yq);
    return xq == yq && xb == yb;
}

CString PendingAfter(const char* pending, const char* url, bool web)
{
    CString p = pending ? pending : "";
    if (p.IsEmpty())
        return CString(url ? url : "");
    // A web navigation replaces a pending web URL; in other cases a pending URL that is already
    // set stays.
    if (web && IsWebScheme(Split(p).scheme))
        return CString(url ? url : "");
    return p;
}

FilterDecision DecideNavigation(const FilterInput& in)
{
    FilterDecision d;
    CString url = in.url;
    // 1.
    if (url.CompareNoCase("about:blank") == 0) {
        d.blank = true;
        return d;
    }
    // 2.
    bool script = url.GetLength() >= 12 && StartsNoCase(url, "javascript:");
    // 3.
    bool orvane = false, pager = false, file = false, web = false;
    UrlParts parts;
    // A script URL is not parsed, so its scheme flags stay false, and step 5 does not offer it.
    if (!script) {
        parts = Split(url);
        orvane = parts.scheme.CompareNoCase("orvane") == 0;
        pager = parts.scheme.CompareNoCase("pager") == 0;
        file = parts.scheme.CompareNoCase("file") == 0;
        web = IsWebScheme(parts.scheme);
    }
    d.web = web;
    // 4.
    if (file && !StartsNoCase(url, "file://"))
        url = CString("file://") + url;
    // 5.
    bool offer = false;
    if (in.hasLinkCallback && !script) {
        // Offered are pager URLs, orvane URLs that the owner handles or that have no host,
        // anything but orvane while nothing is pending, and file URLs with a query.
        offer = pager || (orvane && (in.handleOrvane || parts.host.IsEmpty())) ||
                (in.pending.IsEmpty() && !orvane) || (file && !parts.query.IsEmpty());
        // A web or file page other than the one being loaded does not slip
        // through just because a load is pending.
        if (!offer && (web || file) && !in.pending.IsEmpty() && !SameUrl(in.pending, url) &&
            !SameUrl(in.pending, in.url))
            offer = true;
    }
    if (offer) {
        // 6.
        CString offered = url;
        if (!in.postData.IsEmpty()) {
            if (offered.IsEmpty() || offered[offered.GetLength() - 1] != '?')
                offered += "?";
            offered += in.postData;
        }
        d.offered = true;
        d.offeredUrl = FormatURL(offered, in.historyFlag);
        // A file or orvane URL with a query leaves pendingRuleRuns false, so the pending URL is
        // not to change.
        if (!((file || orvane) && !parts.query.IsEmpty())) {
            d.pendingRuleRuns = true;
            d.pendingRuleUrl = d.offeredUrl;
        }
        return d;
    }
    // 7.
    d.pendingRuleRuns = true;
    // Unlike an offered URL, this one carries no post data and has not been through FormatURL.
    d.pendingRuleUrl = url;
    return d;
}

int WheelSteps(int& remainder, int delta)
{
    remainder += delta;
    // Division and remainder both round toward zero, so no movement is lost: 100 kept plus a delta
    // of 50 is 150, which gives -1 and leaves 30. A delta of -240 from zero gives 2.
    int n = remainder / -120;
    if (n == 0)
        return 0;
    remainder %= 120;
    return n;
}

LayoutRects ComputeLayout(const LayoutInput& in)
{
    LayoutRects r;
    int W = in.width, H = in.height, e = in.editHeight, s = in.statusHeight;
    // 1.
    int m = in.margin;
    if (m == 0 && (in.arrows || in.url))
        m = 4;
    // 2.
    int x = m, y = m;
    if (in.arrows) {
        r.back = CRect(m, m, m + 32, m + 22);
        r.forward = CRect(m + 37, m, m + 37 + 32, m + 22);
        x = m + 79;
    }
    // 3.
    if (e < 22)
        y = m + 22 - e;
    // 4.
    if (in.url) {
        r.stop = CRect(x, y, x + 22, y + 22);
        // Go and stop share one place; the busy flag decides below which of them shows.
        r.go = r.stop;
        int ex = x + 27;
        // With margin 4, arrows and an edit height of 20, y is 6, so the edit ends at 26, level
        // with the arrows. It starts at 83 + 27 = 110 and ends at W - 4.
        r.edit = CRect(ex, y, ex + (W - m - ex), y + e);
    }
    // 5.
    int top = (in.arrows || in.url) ? y + e + 5 : m;
    // 6.
    int bottom = H - m;
    if (in.status) {
        r.status = CRect(m, H - m - s, m + (W - 2 * m), H - m);
        // The browser area ends where the status bar begins.
        bottom = H - m - s;
    }
    // 7.
    r.browser = CRect(m, top, m + (W - 2 * m), bottom);
    // 8.
    r.showBack = r.showForward = in.arrows;
    r.showGo = in.url && !in.busy;
    r.showStop = in.url && in.busy;
    r.showEdit = in.url;
    r.showStatus = in.status;
    return r;
}

bool IsScriptName(const char* name)
{
    if (!name || !*name || strlen(name) > 128)
        return false;
    bool start = true;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        bool digit = c >= '0' && c <= '9';
        if (start) {
            if (!letter)
                return false;
            start = false;
        } else if (c == '.') {
            start = true;
        } else if (!letter && !digit) {
            return false;
        }
    }
    // A "." sets start again, so "a..b", "a.1" and "a." are all refused.
    return !start;
}

bool BuildScriptCall(const char* name, const char* text, CString& out)
{
    out.Empty();
    if (!IsScriptName(name))
        return false;
    CString t = text ? text : "";
    t.Trim(" \t\r\n");
    CString call = CString(name) + "(";
    int start = 0, n = t.GetLength();
    bool first = true;
    while (start < n) {
        int end = start;
        // The text is cut before it is decoded, so an encoded "%26" stays inside its piece. "a&&b"
        // gives three arguments, the middle one empty, while "a&" gives just one.
        while (end < n && t[end] != '&' && t[end] != ';')
            ++end;
        StringEditor ed;
        ed.AddUrlDecoded(t.Mid(start, end - start));
        const char* piece = ed.TerminateStr();
        CString esc;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(piece); *p; ++p) {
            // The look-ahead at p[1] and p[2] stops at the terminating zero, so nothing beyond it
            // is read. For "</" only "<\" is added here, and the next round adds the "/".
            unsigned char c = *p;
            if (c == '\\') esc += "\\\\";
            else if (c == '"') esc += "\\\"";
            else if (c == '\t') esc += "\\t";
            else if (c == '\r') esc += "\\r";
            else if (c == '\n') esc += "\\n";
            else if (c == '<' && p[1] == '/') esc += "<\\";
            else if (c == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9)) {
                esc += p[2] == 0xA8 ? "\\u2028" : "\\u2029";
                p += 2;
            } else esc += (char)c;
        }
        if (!first)
            call += ",";
        first = false;
        call += "\"" + esc + "\"";
        start = end + 1;
    }
    call += ")";
    out = call;
    return true;
}

} // namespace vhtml
