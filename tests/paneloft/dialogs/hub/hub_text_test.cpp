// The hub page's text rules: hub paths, settings, script strings, link
// queries and splits, links that stay in the splash, the script calls.
#include "dialogs/hub/HubText.h"

#include <gtest/gtest.h>

namespace {

// Both roots share one host and differ only in the scheme, so a rule that asks for the secure root
// can be told from one that only looks at the host. The expected texts below spell these addresses
// out, so a change here has to be made there too.
HubSite TestSite()
{
    HubSite s;
    s.plainRoot = "http://www.orvane.example/";
    s.secureRoot = "https://www.orvane.example/";
    return s;
}

TEST(HubText, SanitizedHubPaths)
{
    // A slash becomes a dot, while spaces, hyphens, colons and backslashes are dropped without a
    // replacement, so "a-b:c\\d" shrinks to "abcd". Both bytes of the accented letter go as well.
    // Null counts as an empty path.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Demo/World", "Demo.World"},
        {"My Maker/My Game 2", "MyMaker.MyGame2"},
        {"a-b:c\\d", "abcd"},
        {"under_score.x", "under_score.x"},
        {"", ""},
        {nullptr, ""},
        {"caf\xc3\xa9/x", "caf.x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SanitizeHubPath(c.in), c.out) << (c.in ? c.in : "(null)");
}

TEST(HubText, SettingsFile)
{
    // The same map goes through every parse, so each expectation also proves that ParseHubIni
    // drops what an earlier text had put there.
    HubSettings m;
    // The lone carriage return after "yes" must end the line, or "a = b" would vanish with the
    // skipped line. A line without "=", one without a key and one without a value leave no entry
    // at all.
    ParseHubIni("/* a comment\nover = lines */\r\n; skipped = yes\r\na = b\r\nnoequals\n = novalue\nempty =\n", m);
    EXPECT_EQ(m, (HubSettings{{"a", "b"}}));

    // The last of two equal keys wins, and the final line counts although no line break ends it.
    ParseHubIni("WindowSize=800x600\nWindowSize = 640x480\nLoginFirst=1", m);
    EXPECT_EQ(m, (HubSettings{{"WindowSize", "640x480"}, {"LoginFirst", "1"}}));
    // Keys are exact.
    EXPECT_EQ(m.count("windowsize"), 0u);

    // An unclosed comment runs to the end of the text.
    ParseHubIni("x = 1\n/* open\ny = 2\n", m);
    // "x" was read before the comment opened and stays; "y" lies inside the comment and is lost.
    EXPECT_EQ(m, (HubSettings{{"x", "1"}}));
    // The shortest unclosed comment: the parser must stop at the end of the text, and "x" from the
    // parse before must be gone.
    ParseHubIni("/*", m);
    EXPECT_TRUE(m.empty());
}

TEST(HubText, IniBooleans)
{
    // There are three outcomes: true, false, or the default for a value that is neither. Where the
    // value itself must decide, the default is the opposite of the result, so a function that just
    // returned the default would fail. "12" and "10abc" read as true and "00" as false, but "2"
    // falls back to the default. "off" is tried with both defaults to show that it is not a word
    // for false.
    struct Case {
        const char* value;   // null: key missing
        int def, result;
    } cases[] = {
        {"Yes", 0, 1}, {"TRUE", 0, 1}, {"1", 0, 1}, {"12", 0, 1}, {"10abc", 0, 1},
        {"0", 1, 0},   {"no", 1, 0},   {"False", 1, 0}, {"00", 1, 0},
        {"off", 0, 0}, {"off", 1, 1},  {"2", 1, 1},  {nullptr, 1, 1}, {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh map for each row; the rows with a null value leave it empty, which is the
        // missing key.
        HubSettings m;
        if (c.value)
            m["LoginFirst"] = c.value;
        EXPECT_EQ(GetIniBool(m, "LoginFirst", c.def), c.result) << (c.value ? c.value : "(missing)") << " " << c.def;
    }
}

TEST(HubText, WindowSizes)
{
    // Each side falls back on its own: "0x300" gives 600 by 300 and "700x-5" gives 700 by 450,
    // since zero and negative numbers are refused. Only a small "x" separates the sides, so
    // "800X600" yields the full default of 600 by 450. Text after the height is ignored.
    struct Case {
        const char* value;
        int w, h;
    } cases[] = {
        {"800x600", 800, 600}, {"800X600", 600, 450}, {"x", 600, 450},     {"0x300", 600, 300},
        {"700x-5", 700, 450},  {"abc", 600, 450},     {nullptr, 600, 450}, {" 320 x 200", 320, 200},
        {"640x480x2", 640, 480},
    };
    for (const Case& c : cases) {
        // Starting from zero shows that the function sets both values even for null, as no
        // expected size is zero.
        int w = 0, h = 0;
        ParseWindowSize(c.value, w, h);
        EXPECT_EQ(w, c.w) << (c.value ? c.value : "(null)");
        EXPECT_EQ(h, c.h) << (c.value ? c.value : "(null)");
    }
}

TEST(HubText, ScriptStringsCannotEndTheStringOrThePageScript)
{
    // "</" becomes "<\\/", which script reads as the same text but which no longer closes the
    // script element for the HTML parser; a plain "<b>" needs no change. The three-byte sequences
    // for U+2028 and U+2029 count as line ends in script, while the dagger shares their first two
    // bytes and must pass, so the third byte has to be checked. The literals are split before "b"
    // and "c" because a hex escape would take these letters as further digits.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"it's", "it\\'s"},
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"one\ntwo\rthree", "one\\ntwo\\rthree"},
        {"</script><script>x()</script>", "<\\/script><script>x()<\\/script>"},
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c", "a\\u2028b\\u2029c"},
        {"\xe2\x80\xa0", "\xe2\x80\xa0"},
        {"<b>", "<b>"},
        {nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeScriptString(c.in), c.out) << (c.in ? c.in : "(null)");
    // Each input character is replaced once: the "&" of an inserted "&lt;" must not turn into
    // "&amp;lt;".
    EXPECT_EQ(EscapeHtmlAttribute("a&b<\"'>"), "a&amp;b&lt;&quot;&#39;&gt;");
}

TEST(HubText, LinkQueries)
{
    // Pairs are split before they are decoded, so "k%3Dey=v=w" gives the key "k=ey", and only the
    // first plain "=" divides. Both "&" and ";" end a pair, and a later equal key wins. Broken
    // escapes such as "%zz" or a cut-off "%4" stay as typed. Unlike in the settings file, a name
    // without a value is kept, with an empty text.
    struct Case {
        const char* query;
        HubSettings items;
    } cases[] = {
        {"key=Alice&password=p%40ss+word", {{"key", "Alice"}, {"password", "p@ss word"}}},
        {"a=1;b=2&a=3", {{"a", "3"}, {"b", "2"}}},
        {"flag&x=", {{"flag", ""}, {"x", ""}}},
        {"k%3Dey=v=w", {{"k=ey", "v=w"}}},
        {"Key=1&key=2", {{"Key", "1"}, {"key", "2"}}},
        {"bad=%zz%4", {{"bad", "%zz%4"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The stale entry must disappear for every query, the empty one included.
        HubSettings m{{"stale", "x"}};
        ParseLinkQuery(c.query, m);
        EXPECT_EQ(m, c.items) << c.query;
    }
}

TEST(HubText, LinkSplit)
{
    struct Case {
        const char* link;
        bool hasScheme;
        const char* scheme;
        const char* command;
        const char* query;
    } cases[] = {
        {"pager://login/?key=a", true, "pager", "login", "key=a"},
        {"pager:///login", true, "pager", "login", ""},
        {"PAGER://Logout#frag?x=1", true, "PAGER", "Logout", ""},
        {"orvane://127.0.0.1:7780/?a=b#c", true, "orvane", "127.0.0.1:7780", "a=b"},
        {"pager:login", false, "", "", ""},
        {"pager://a//", true, "pager", "a/", ""},
        {"x?pager://z", false, "", "", "pager://z"},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        HubLink l = SplitHubLink(c.link);
        EXPECT_EQ(l.hasScheme, c.hasScheme) << c.link;
        EXPECT_EQ(l.scheme, c.scheme) << c.link;
        EXPECT_EQ(l.command, c.command) << c.link;
        EXPECT_EQ(l.query, c.query) << c.link;
    }
}

TEST(HubText, LinksThatStayInTheSplash)
{
    HubSite site = TestSite();
    std::string games = GamesPageUrl(site, "Maker.Game");
    EXPECT_EQ(games, "http://www.orvane.example/games/Maker/Game");
    // Only the first dot turns back into a slash, so dots within the rest of the name survive.
    EXPECT_EQ(GamesPageUrl(site, "a.b.c"), "http://www.orvane.example/games/a/b.c");
    struct Case {
        const char* url;
        // This says only that the splash may open the link itself. It does not make the page
        // local: in the window tests a different file stays in the splash while IsLocal() turns 0.
        int stays;
    } cases[] = {
        {"file:///C:/x/hubstub-out.html", 1},
        {"http://www.orvane.example/games/Maker/Game?format=MINI", 1},
        {"http://www.orvane.example/games/Maker/Game/?format=mini", 1},
        {"http://www.orvane.example/games/Maker/Game?format=full", 0},
        {"http://www.orvane.example/games/Maker/Game?command=pager_login", 1},
        {"http://www.orvane.example/games/Maker/Game?command=mini_live", 1},
        {"http://www.orvane.example/games/Maker/Other?format=mini", 0},
        // Account pages: only over the secure root; values without case, names exact.
        {"https://www.orvane.example/?page=join", 1},
        {"https://www.orvane.example?page=Join&pager=1", 1},
        {"https://www.orvane.example/?Page=Join", 0},
        {"http://www.orvane.example/?page=Join", 0},
        {"https://www.orvane.example/?command=email_confirmation", 1},
        {"https://www.orvane.example/?command=email_verification", 1},
        {"https://www.orvane.example/?command=create_account", 1},
        {"https://www.orvane.example/?command=forgot_password", 0},
        {"https://www.orvane.example/members/?command=forgot_password", 1},
        {"https://www.orvane.example/members?command=reset_password", 1},
        {"https://www.orvane.example/members/?command=edit_account", 0},
        {"http://www.orvane.example/members/?command=reset_password", 0},
        {"https://elsewhere.example/?page=Join", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HubLocalLink(c.url, site, games), c.stays) << (c.url ? c.url : "(null)");
}

TEST(HubText, ScriptCalls)
{
    EXPECT_EQ(ProgressScript("Loading", 1, 3), "progress('Loading',33.333333)");
    // A total of zero must give zero percent instead of a division by zero.
    EXPECT_EQ(ProgressScript(nullptr, 5, 0), "progress('',0.000000)");
    EXPECT_EQ(ProgressScript("x", 3, 3), "progress('x',100.000000)");
    // The list is put in as a script expression without quotes or escaping, so it has to be valid
    // script already; only the selected name is quoted.
    EXPECT_EQ(FillAccountsScript("[{name:'a',saved:true}]", "a"), "fillaccounts([{name:'a',saved:true}],'a')");
    EXPECT_EQ(FillAccountsScript(nullptr, ""), "fillaccounts()");
    EXPECT_EQ(SetAccountScript("O'Neil", 1), "setaccount('O\\'Neil',true)");
    // The second argument is left out when the flag is 0; it is never written as "false".
    EXPECT_EQ(SetAccountScript(nullptr, 0), "setaccount('')");
    // The text gets the same escaping as in EscapeScriptString, here for the closing script tag.
    EXPECT_EQ(OpenLoginScript("orvane://w</script>"), "pagerlogin('orvane://w<\\/script>')");
    EXPECT_EQ(OpenFrameScript(nullptr), "iframepop('')");
    EXPECT_EQ(SetMessageScript("Bad\npassword"), "loginmessage('Bad\\npassword')");
}

// ---- the generated page ----

const char kStub[] = "<html><head><title><!-- TITLE --></title><!-- USER STYLES --></head><body>"
                     "<!-- USER CONTENT -->default<!-- END USER CONTENT -->"
                     "<a fill=\"JOIN\">Join</a> <a fill=\"JOIN\">again</a> <a fill=\"LOCKSMITH\">Lost</a>"
                     "<!-- LOAD LIVE GAMES --></body></html>";

TEST(HubPage, JoinsTheSourcesAtTheirMarkers)
{
    HubSite site = TestSite();
    HubSources src;
    src.stub = kStub;
    src.hasCss = true;
    src.css = "h1{color:red}";
    src.hasHtml = true;
    // The title is moved, not copied: it replaces the title marker and is missing from the content
    // in the expected page.
    src.html = "<title>My Game</title><h1>Hello</h1>";
    std::string games = GamesPageUrl(site, "Maker.Game");
    std::string page = BuildHubPage(src, "Maker.Game", site, games);
    // Only the first "JOIN" anchor becomes a link; the second keeps its fill attribute. The "&" is
    // written as "&amp;" inside onclick too, because the HTML parser decodes that attribute before
    // the script runs.
    EXPECT_EQ(page,
              "<html><head><title>My Game</title><style type=\"text/css\"><!--\nh1{color:red}\n--></style>\n"
              "</head><body><h1>Hello</h1>"
              "<a href=\"https://www.orvane.example/?page=Join&amp;pager=1&amp;hub=Maker.Game\" "
              "onclick=\"iframepop('https://www.orvane.example/?page=Join&amp;pager=1&amp;hub=Maker.Game'); "
              "return false\">Join</a> <a fill=\"JOIN\">again</a> "
              "<a href=\"https://www.orvane.example/members/?command=forgot_password&amp;pager=1&amp;hub=Maker.Game\" "
              "onclick=\"iframepop('https://www.orvane.example/members/?command=forgot_password&amp;pager=1&amp;"
              "hub=Maker.Game'); return false\">Lost</a>"
              "<iframe class=\"livegames\" src=\"http://www.orvane.example/games/Maker/Game?format=mini&amp;pager=1\">"
              "</iframe></body></html>");
    // No remote script is loaded into the local page.
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(HubPage, MissingSourcesLeaveTheirMarkers)
{
    HubSite site = TestSite();
    struct Case {
        const char* name;
        bool hasHtml;
        const char* html;
        const char* hub;
        const char* expected;
    } cases[] = {
        // No hub.html: the three markers go, the template's own content stays.
        {"no content", false, "", "",
         "<title></title><!-- USER STYLES -->[default]J;L;"},
        // Content without a title: the title marker stays as a comment.
        {"no title", true, "<p>x</p>", "A.B",
         "<title><!-- TITLE --></title><!-- USER STYLES -->[<p>x</p>]J;L;G"},
        // No end marker: only the start marker is replaced.
        {"title only", true, "<title>T</title>body", "A.B",
         "<title>T</title><!-- USER STYLES -->[bodydefault]J;L;G"},
    };
    for (const Case& c : cases) {
        HubSources src;
        // The brackets and semicolons are fixed points that show where each replaced piece ends.
        // No style sheet is set, so the style marker stays in every row.
        std::string stub = "<title><!-- TITLE --></title><!-- USER STYLES -->[<!-- USER CONTENT -->default"
                           "<!-- END USER CONTENT -->]<a fill=\"JOIN\">;<a fill=\"LOCKSMITH\">;"
                           "<!-- LOAD LIVE GAMES -->";
        // Without the end marker there is no range to replace, so "default" remains behind the
        // inserted content and the result reads "[bodydefault]".
        if (std::string(c.name) == "title only") {
            size_t at = stub.find("<!-- END USER CONTENT -->");
            stub.erase(at, std::string("<!-- END USER CONTENT -->").size());
        }
        src.stub = stub;
        src.hasHtml = c.hasHtml;
        src.html = c.html;
        std::string page = BuildHubPage(src, c.hub, site, GamesPageUrl(site, c.hub));
        // Compare with the links shortened to one letter each.
        auto shorten = [&](const std::string& tag, const char* letter) {
            // The lambda holds the page by reference and edits it in place. A failed ASSERT leaves
            // only the lambda, not the test.
            size_t at = page.find("<a href=\"https://www.orvane.example/" + tag);
            ASSERT_NE(at, std::string::npos) << c.name;
            size_t end = page.find("return false\">", at);
            // 14 is the length of the search text, so the cut ends right behind the opening tag.
            page.replace(at, end + 14 - at, letter);
        };
        shorten("?page=Join", "J");
        shorten("members/?command=forgot_password", "L");
        size_t frame = page.find("<iframe");
        // The frame is optional here because the row with an empty hub path has none; 9 is the
        // length of "</iframe>".
        if (frame != std::string::npos)
            page.replace(frame, page.find("</iframe>") + 9 - frame, "G");
        EXPECT_EQ(page, c.expected) << c.name;
    }
    // An empty hub path: the links end in "hub=" and no live games frame.
    HubSources src;
    src.stub = kStub;
    std::string page = BuildHubPage(src, "", site, GamesPageUrl(site, ""));
    // The quote right after "hub=" proves that nothing follows it.
    EXPECT_NE(page.find("pager=1&amp;hub=\""), std::string::npos);
    EXPECT_EQ(page.find("<iframe"), std::string::npos);
    // The marker is removed even though no frame takes its place.
    EXPECT_EQ(page.find("LOAD LIVE GAMES"), std::string::npos);
    // An empty template gives only what the steps insert.
    EXPECT_EQ(BuildHubPage(HubSources(), "", site, ""), "");
}

} // namespace
