// The browser view's rules without windows: URL display forms, the same-page
// test, the navigation filter's decisions, the pending-URL rule, the wheel
// remainder, the layout, the script call a skin browser builds, and the
// host's external object and host information.
#include <gtest/gtest.h>

#include <mshtmhst.h>

#include <string>

#include "views/browser/BrowserHost.h"
#include "views/browser/VHTMLRules.h"

using namespace vhtml;

TEST(BrowserRules, FormatURL)
{
    struct Case {
        const char* url;
        int history;
        const char* want;
    } cases[] = {
        {"http://host/?q=1#frag", 1, "http://host#frag?q=1"},
        {"http://host/?#frag", 1, "http://host#frag"},
        {"http://host/?a=1", 1, "http://host?a=1"},
        {"http://host/#top", 1, "http://host#top"},
        {"http://host/path/?a", 1, "http://host/path/?a"},  // a longer path keeps its "/?"
        {"no slashes?x", 1, "no slashes?x"},
        {"file:///C:/w/page.htm?look", 0, "orvane://?look"},
        {"FILE:///C:/w/page.htm?look", 0, "orvane://?look"},
        {"file:///C:/w/page.htm?look", 1, "file:///C:/w/page.htm?look"},
        {"file:///C:/w/page.htm", 0, "file:///C:/w/page.htm"},
        {"", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatURL(c.url, c.history), c.want) << c.url << " history " << c.history;
}

TEST(BrowserRules, SameUrlAndPageName)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"http://a/b", "http://a/b/", true},
        {"http://a/b?x", "http://a/b/?x", true},
        {"http://a/?x", "http://a/?y", false},
        {"http://a/b", "http://a/B", false},
        {"C:\\w\\p.htm", "C:\\w\\p.htm", true},
        {"", "", true},
        {"", "/", false},  // an empty base stays empty
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameUrl(c.a, c.b), c.same) << c.a << " | " << c.b;
        EXPECT_EQ(SameUrl(c.b, c.a), c.same) << c.b << " | " << c.a;
    }
    EXPECT_STREQ(PageName("C:\\cache\\page.htm"), "page.htm");
    EXPECT_STREQ(PageName("http://host/a/b.htm"), "http://host/a/b.htm");
}

// Scheme x pending load x flag x query: offered to the owner or not, what
// the owner is given, and the pending URL afterwards when the owner lets the
// navigation go on.
TEST(BrowserRules, NavigationFilter)
{
    struct Case {
        const char* url;
        const char* pending;
        int handleOrvane;
        int history;
        const char* post;
        bool offered;
        const char* given;
        const char* pendingAfter;
    } cases[] = {
        // "about:blank" is never offered and never pending, in any case.
        {"about:blank", "", 0, 1, "", false, "", ""},
        {"ABOUT:Blank", "", 0, 1, "", false, "", ""},
        // A script URL passes and becomes pending; "javascript:" alone is a URL.
        {"javascript:go()", "", 0, 1, "", false, "", "javascript:go()"},
        {"javascript:", "", 0, 1, "", true, "javascript:", "javascript:"},
        // orvane: with a host goes to the browser unless all are handled.
        {"orvane://host:5000", "", 0, 1, "", false, "", "orvane://host:5000"},
        {"orvane://host:5000", "", 1, 1, "", true, "orvane://host:5000", "orvane://host:5000"},
        {"orvane://?look", "", 0, 1, "", true, "orvane://?look", ""},
        {"orvane://?look", "file:///C:/p.htm", 0, 1, "", true, "orvane://?look", "file:///C:/p.htm"},
        // pager: always; web pages only when no other load is pending.
        {"pager:friend", "file:///C:/p.htm", 0, 1, "", true, "pager:friend", "file:///C:/p.htm"},
        {"http://example.org/", "", 0, 1, "", true, "http://example.org/", "http://example.org/"},
        {"http://example.org/", "http://example.org", 0, 1, "", false, "", "http://example.org/"},
        {"http://example.org/x", "http://example.org/", 0, 1, "", true, "http://example.org/x",
         "http://example.org/x"},
        {"http://example.org/x", "file:///C:/p.htm", 0, 1, "", true, "http://example.org/x", "file:///C:/p.htm"},
        // A local page's own load passes; another local page while one loads is offered.
        {"file:///C:/p.htm", "file:///C:/p.htm", 0, 0, "", false, "", "file:///C:/p.htm"},
        {"file:///C:/q.htm", "file:///C:/p.htm", 0, 0, "", true, "file:///C:/q.htm", "file:///C:/p.htm"},
        // A query out of a local page is a platform command and never pending.
        {"file:///C:/p.htm?look", "", 0, 0, "", true, "orvane://?look", ""},
        {"file:///C:/p.htm?look", "", 0, 1, "", true, "file:///C:/p.htm?look", ""},
        // Post data go after one "?".
        {"http://h/x", "", 0, 1, "a=1&b=2", true, "http://h/x?a=1&b=2", "http://h/x?a=1&b=2"},
        {"http://h/x?", "", 0, 1, "a=1", true, "http://h/x?a=1", "http://h/x?a=1"},
    };
    for (const Case& c : cases) {
        FilterInput in;
        in.url = c.url;
        in.pending = c.pending;
        in.handleOrvane = c.handleOrvane;
        in.historyFlag = c.history;
        in.postData = c.post;
        in.hasLinkCallback = true;
        FilterDecision d = DecideNavigation(in);
        EXPECT_EQ(d.offered, c.offered) << c.url << " pending " << c.pending;
        if (c.offered) {
            EXPECT_STREQ(d.offeredUrl, c.given) << c.url;
        }
        CString after = d.pendingRuleRuns ? PendingAfter(c.pending, d.pendingRuleUrl, d.web) : CString(c.pending);
        EXPECT_STREQ(after, c.pendingAfter) << c.url << " pending " << c.pending;
    }
    // Without a link call-back nothing is offered.
    FilterInput none;
    none.url = "pager:friend";
    EXPECT_FALSE(DecideNavigation(none).offered);
}

TEST(BrowserRules, PendingUrlRule)
{
    EXPECT_STREQ(PendingAfter("", "file:///a.htm", false), "file:///a.htm");
    EXPECT_STREQ(PendingAfter("http://a/", "http://b/", true), "http://b/");   // a redirection
    EXPECT_STREQ(PendingAfter("HTTPS://a/", "http://b/", true), "http://b/");
    EXPECT_STREQ(PendingAfter("file:///a.htm", "http://b/", true), "file:///a.htm");
    EXPECT_STREQ(PendingAfter("http://a/", "file:///b.htm", false), "http://a/");
}

TEST(BrowserRules, WheelRemainderIsSharedAndKeepsItsSign)
{
    struct Step {
        int delta;
        int lines;      // positive: down
        int remainder;
    } steps[] = {
        {60, 0, 60},    // half a notch away from the user: nothing yet
        {60, -1, 0},    // the second half (on any view): one line up
        {-240, 2, 0},   // two notches toward the user: two lines down
        {-100, 0, -100},
        {-100, 1, -80}, // the sum keeps its sign
        {180, 0, 100},
        {-300, 1, -80},
    };
    int remainder = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(WheelSteps(remainder, s.delta), s.lines) << s.delta;
        EXPECT_EQ(remainder, s.remainder) << s.delta;
    }
}

TEST(BrowserRules, Layout)
{
    LayoutInput all;
    all.width = 400;
    all.height = 300;
    all.arrows = all.url = all.status = true;
    all.editHeight = 20;
    all.statusHeight = 16;
    LayoutRects r = ComputeLayout(all);
    EXPECT_EQ(r.back, CRect(4, 4, 36, 26));
    EXPECT_EQ(r.forward, CRect(41, 4, 73, 26));
    EXPECT_EQ(r.go, CRect(83, 6, 105, 28));  // the edit's bottom lines up with the buttons
    EXPECT_EQ(r.stop, r.go);
    EXPECT_EQ(r.edit, CRect(110, 6, 396, 26));
    EXPECT_EQ(r.status, CRect(4, 280, 396, 296));
    EXPECT_EQ(r.browser, CRect(4, 31, 396, 280));
    EXPECT_TRUE(r.showGo);
    EXPECT_FALSE(r.showStop);
    all.busy = true;
    r = ComputeLayout(all);
    EXPECT_TRUE(r.showStop);
    EXPECT_FALSE(r.showGo);

    LayoutInput bare;
    bare.width = 400;
    bare.height = 300;
    bare.editHeight = 20;
    r = ComputeLayout(bare);
    EXPECT_EQ(r.browser, CRect(0, 0, 400, 300));
    EXPECT_FALSE(r.showBack || r.showEdit || r.showStatus);

    LayoutInput margin = bare;
    margin.margin = 10;
    margin.status = true;
    margin.statusHeight = 16;
    r = ComputeLayout(margin);
    EXPECT_EQ(r.browser, CRect(10, 10, 390, 274));
    EXPECT_EQ(r.status, CRect(10, 274, 390, 290));

    LayoutInput urlOnly = bare;
    urlOnly.url = true;
    urlOnly.editHeight = 24;  // taller than the buttons: no shift
    r = ComputeLayout(urlOnly);
    EXPECT_EQ(r.go, CRect(4, 4, 26, 26));
    EXPECT_EQ(r.edit, CRect(31, 4, 396, 28));
    EXPECT_EQ(r.browser.top, 33);
}

TEST(BrowserRules, ScriptCall)
{
    struct Case {
        const char* name;
        const char* text;
        bool made;
        const char* call;
    } cases[] = {
        {"f", "a%20b&c;d", true, "f(\"a b\",\"c\",\"d\")"},
        {"f", "say \"hi\" \\ now", true, "f(\"say \\\"hi\\\" \\\\ now\")"},
        {"f", "a&", true, "f(\"a\")"},
        {"f", "a&&b", true, "f(\"a\",\"\",\"b\")"},
        {"f", "", true, "f()"},
        {"f", "  padded  ", true, "f(\"padded\")"},
        {"f", "1%0A2%0D3%094", true, "f(\"1\\n2\\r3\\t4\")"},
        {"f", "</script>", true, "f(\"<\\/script>\")"},
        {"f", "a\xE2\x80\xA8" "b\xE2\x80\xA9", true, "f(\"a\\u2028b\\u2029\")"},
        {"board.pin", "x", true, "board.pin(\"x\")"},
        {"$_go9", "x", true, "$_go9(\"x\")"},
        // The name comes from the world: anything but an identifier is refused.
        {"alert(1);f", "x", false, ""},
        {"1f", "x", false, ""},
        {"a..b", "x", false, ""},
        {"a.", "x", false, ""},
        {"f g", "x", false, ""},
        {"", "x", false, ""},
    };
    for (const Case& c : cases) {
        CString call = "stale";
        EXPECT_EQ(BuildScriptCall(c.name, c.text, call), c.made) << c.name << " " << c.text;
        EXPECT_STREQ(call, c.call) << c.name << " " << c.text;
    }
}

TEST(BrowserHostObjects, ExternalObject)
{
    CVHTMLExternal external;
    OLECHAR good[] = L"xxyyzz", upper[] = L"XXYYZZ", longer[] = L"xxyyzzz", other[] = L"open";
    struct Case {
        OLECHAR* name;
        DISPID id;
        HRESULT hr;
    } cases[] = {
        {good, 12345, S_OK},
        {upper, 12345, S_OK},
        {longer, DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
        {other, DISPID_UNKNOWN, DISP_E_UNKNOWNNAME},
    };
    for (const Case& c : cases) {
        DISPID id = 0;
        LPOLESTR names[] = {c.name};
        EXPECT_EQ(external.GetIDsOfNames(IID_NULL, names, 1, 0, &id), c.hr);
        EXPECT_EQ(id, c.id);
    }
    // One unknown name among several fails the whole look-up.
    LPOLESTR two[] = {good, other};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(external.GetIDsOfNames(IID_NULL, two, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 12345);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);

    // Reading the property gives "Wibble"; a method call or another id writes nothing.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(external.Invoke(12345, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK);
    ASSERT_EQ(V_VT(&v), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&v), L"Wibble");
    VariantClear(&v);
    EXPECT_EQ(external.Invoke(12345, IID_NULL, 0, DISPATCH_METHOD, &none, &v, nullptr, nullptr), S_OK);
    EXPECT_EQ(V_VT(&v), VT_EMPTY);
    EXPECT_EQ(external.Invoke(7, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK);
    EXPECT_EQ(V_VT(&v), VT_EMPTY);

    // Counted, never deleted: IUnknown and IDispatch only.
    void* p = nullptr;
    EXPECT_EQ(external.QueryInterface(IID_IDispatch, &p), S_OK);
    EXPECT_EQ(p, static_cast<IDispatch*>(&external));
    EXPECT_EQ(external.RefCount(), 1);
    EXPECT_EQ(external.Release(), 0u);
    EXPECT_EQ(external.QueryInterface(IID_IOleWindow, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
}

TEST(BrowserHostObjects, SiteAnswersTheHostQuestions)
{
    CCustomControlSite site(nullptr);
    IDocHostUIHandler* host = nullptr;
    ASSERT_EQ(site.ExternalQueryInterface(&IID_IDocHostUIHandler, reinterpret_cast<void**>(&host)), S_OK);
    // The nested interface shares the site's identity and count.
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    host->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    site.ExternalQueryInterface(&IID_IOleClientSite, reinterpret_cast<void**>(&b));
    IUnknown* c = nullptr;
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&c));
    EXPECT_EQ(a, c);
    DOCHOSTUIINFO info = {};
    info.cbSize = sizeof info;
    info.dwFlags = 0xFFFF;
    EXPECT_EQ(host->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, (DWORD)DOCHOSTUIFLAG_NO3DBORDER);
    EXPECT_EQ(info.dwDoubleClick, (DWORD)DOCHOSTUIDBLCLK_DEFAULT);
    EXPECT_EQ(host->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(host->TranslateAccelerator(nullptr, nullptr, 0), S_FALSE);
    EXPECT_EQ(host->EnableModeless(TRUE), E_NOTIMPL);
    // Without start-up there is no external object.
    IDispatch* ext = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(host->GetExternal(&ext), E_NOTIMPL);
    EXPECT_EQ(ext, nullptr);
}
