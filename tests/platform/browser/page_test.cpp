// The browser control's page reader: what a page shows as text, its fields
// and forms, and the URL rules of links, files and submits.
#include <gtest/gtest.h>

#include <string>

#include "page/html_page.h"
#include "page/page_text.h"

using namespace browserpage;

namespace {

// Gives the plain text of a page without the blanks and line breaks that cannot be seen, so the
// expected texts below need not list them.
std::string Shown(const std::string& html)
{
    Page page = ParseHtml(html.data(), html.size());
    // Blanks at line ends and the last line break do not show.
    std::string text = BuildPageText(page).PlainText(), out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A blank is dropped only when the next character that is not a blank is a carriage
        // return: "ab  \r\nc" becomes "ab\r\nc", while "a b" stays. Blanks at the very end of the
        // text are kept, since nothing follows them.
        if (text[i] == ' ' && text.find_first_not_of(' ', i) != std::string::npos &&
            text[text.find_first_not_of(' ', i)] == '\r')
            continue;
        out.push_back(text[i]);
    }
    // Takes off one line break per turn until none is left. The size test comes first because
    // size() - 2 would wrap around on a shorter text.
    while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0)
        out.erase(out.size() - 2);
    return out;
}

} // namespace

TEST(BrowserPage, TextAsShown)
{
    // Line breaks are expected as "\r\n". The \x95 is the bullet of the Windows-1252 code page;
    // the blank after it also ends the hex escape, which would otherwise swallow a following
    // letter from a to f.
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"<h1>Head</h1>body", "Head\r\nbody"},
        {"a  \n  b", "a b"},                                  // blanks collapse
        {"<pre>a  b</pre>", "a  b"},
        {"<ul><li>one<li>two</ul>", "\x95 one\r\n\x95 two"},
        {"<ol><li>one<li>two</ol>", "1. one\r\n2. two"},
        {"<table><tr><th>k<td>v<tr><td>x</table>", "k | v\r\nx"},
        {"x<script>document.write('no')</script>y", "xy"},
        {"<blink2>kept</blink2> <p>text", "kept\r\ntext"},       // unknown tags go, their text stays
        {"1 < 2 &amp; 3 > 2", "1 < 2 & 3 > 2"},
        {"<!-- hidden -->shown<!-- open", "shown"},
        {"<select><option>gone</select>left", "left"},
        {"<a href=\"x\">link</a>", "link"},
        {"<img alt=\"pic\" src=\"a.png\">", "[pic]"},
        {"<title>T</title>only", "only"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.html), c.text) << c.html;
}

TEST(BrowserPage, LinksTitleAndStyles)
{
    std::string html = "<title>The &amp; title</title><p><a href=\"?look\">look</a> <b>bold</b></p>";
    Page page = ParseHtml(html.data(), html.size());
    PageText t = BuildPageText(page);
    EXPECT_EQ(t.title, "The & title");
    ASSERT_EQ(t.links.size(), 1u);
    // The address is kept as written in the page; resolving it against a base is a separate step,
    // done by ResolveUrl.
    EXPECT_EQ(t.links[0], "?look");
    // Both flags start false, so the test also fails when an item with exactly that text is
    // absent.
    bool sawBold = false, sawLink = false;
    for (const TextItem& i : t.items) {
        if (i.text == "bold")
            sawBold = t.styles[(size_t)i.style].bold;
        // An item names its style by index, and the style names its link by index into t.links, so
        // 0 is the first link.
        if (i.text == "look")
            sawLink = t.styles[(size_t)i.style].link == 0;
    }
    EXPECT_TRUE(sawBold);
    EXPECT_TRUE(sawLink);
}

TEST(BrowserPage, FormsAndQueries)
{
    // The form mixes what the reader has to cope with: unquoted and upper-case attribute values,
    // character references in a value, a submit without name or value, and a field after the form
    // has closed.
    std::string html = "<form action=\"go.htm?old=1\" method=POST><input name=a value=\"x y\">"
                       "<input type=password name=p><input type=hidden name=h value=\"&lt;&#38;&gt;\">"
                       "<input type=checkbox name=c><input type=submit name=s value=Go><input type=submit></form>"
                       "<input name=outside>";
    Page page = ParseHtml(html.data(), html.size());
    ASSERT_EQ(page.forms.size(), 1u);
    EXPECT_TRUE(page.forms[0].post);
    EXPECT_EQ(page.forms[0].action, "go.htm?old=1");
    // In page order the fields are a, p, h, s, the nameless submit and outside, which gives the
    // indexes 0 to 5 used below.
    ASSERT_EQ(page.fields.size(), 6u);  // the checkbox is not shown
    EXPECT_EQ(page.fields[2].value, "<&>");
    // A submit without a value gets this caption by default.
    EXPECT_EQ(page.fields[4].value, "Submit");
    // A field outside every form has -1 in place of a form index.
    EXPECT_EQ(page.fields[5].form, -1);
    // The third argument is the index of the pressed submit. Field 3 is s, so s=Go is sent; the
    // empty password still appears as "p=", and a blank is written as "+".
    EXPECT_EQ(FormQuery(page, 0, 3, {}), "a=x+y&p=&h=%3C%26%3E&s=Go");
    // Typed values replace the page's own by field index, and fields past the end of the list keep
    // theirs, as h does. The pressed field 4 has no name and adds nothing, and s is left out
    // because it was not pressed.
    EXPECT_EQ(FormQuery(page, 0, 4, {"typed", "secret"}), "a=typed&p=secret&h=%3C%26%3E");
    // The field places come in page order.
    int places = 0;
    for (const Piece& p : page.pieces)
        places += p.kind == Piece::FieldRef;
    // One less than the number of fields, because the hidden field has no place on the page.
    EXPECT_EQ(places, 5);
}

TEST(BrowserPage, UrlRules)
{
    // A reference starting with "?" replaces the base's query and fragment, and one with its own
    // scheme ignores the base. A base without a scheme still yields a rooted path, while an empty
    // base leaves the reference as it is.
    struct Resolve {
        const char* base;
        const char* ref;
        const char* want;
    } resolves[] = {
        {"file:///C:/cache/page.htm", "?look", "file:///C:/cache/page.htm?look"},
        {"file:///C:/cache/page.htm?x#y", "?look", "file:///C:/cache/page.htm?look"},
        {"file:///C:/cache/page.htm", "other.htm", "file:///C:/cache/other.htm"},
        {"file:///C:/cache/sub/page.htm", "../up.htm", "file:///C:/cache/up.htm"},
        {"http://host/a/b.htm", "/root.htm", "http://host/root.htm"},
        {"http://host/a/b.htm", "#top", "http://host/a/b.htm#top"},
        {"http://host/a/b.htm", "//other/x", "http://other/x"},
        {"http://host", "x.htm", "http://host/x.htm"},
        {"file:///C:/p.htm", "orvane://world:5000", "orvane://world:5000"},
        {"file:///C:/p.htm", "  pager:friend ", "pager:friend"},
        {"page.htm", "other.htm", "/other.htm"},
        {"", "x.htm", "x.htm"},
    };
    for (const Resolve& r : resolves)
        EXPECT_EQ(ResolveUrl(r.base, r.ref), r.want) << r.base << " + " << r.ref;

    // Only file URLs give a path. The query and fragment are cut off, %20 is decoded, "C|" is read
    // as "C:", and a host name turns into a \\server\share path.
    struct Path {
        const char* url;
        const char* path;
    } paths[] = {
        {"file:///C:/cache/a%20b.htm?q#f", "C:\\cache\\a b.htm"},
        {"file://C:\\cache\\p.htm", "C:\\cache\\p.htm"},
        {"FILE:///C|/p.htm", "C:\\p.htm"},
        {"file://server/share/p.htm", "\\\\server\\share\\p.htm"},
        {"http://host/p.htm", ""},
        {"file://", ""},
    };
    for (const Path& p : paths)
        EXPECT_EQ(FileUrlPath(p.url), p.path) << p.url;
    // The way back escapes the blank again; text that already has a scheme passes through
    // unchanged.
    EXPECT_EQ(LocalPathUrl("C:\\cache\\a b.htm"), "file:///C:/cache/a%20b.htm");
    EXPECT_EQ(LocalPathUrl("orvane://x"), "orvane://x");
    // A single letter before the colon is a drive, not a scheme. Real schemes are returned in
    // lower case.
    EXPECT_EQ(UrlScheme("C:\\x"), "");
    EXPECT_EQ(UrlScheme("JavaScript:x"), "javascript");
}
