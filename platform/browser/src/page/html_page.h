#pragma once
// A page's HTML read into what the browser control shows: the text in the
// core's markup (headings, lists and table rows turned into the core's tags,
// unknown tags dropped, text blanks collapsed), the form fields in between,
// and the forms they belong to. Also the URL rules of links and submits.
//
// Portable: no platform headers; it parses whatever a page holds (a native
// fuzz target runs it).
#include <cstddef>
#include <string>
#include <vector>

namespace browserpage {

struct Field {
    enum Type { Text, Password, Hidden, Submit };
    Type type = Text;
    std::string name;
    std::string value;  // references decoded
    int size = 20;      // characters of a text field, 1-200
    int form = -1;      // index into Page::forms, -1 outside any form
};

struct Form {
    std::string action;  // as written (references decoded); empty: the page itself
    bool post = false;   // method="post"
};

// The page in order: markup runs and the fields placed between them.
struct Piece {
    enum Kind { Markup, FieldRef };
    Kind kind = Markup;
    std::string markup;
    int field = -1;
};

struct Page {
    std::vector<Piece> pieces;
    std::vector<Field> fields;
    std::vector<Form> forms;
    std::string baseHref;  // <base href>, "" when none
};

// Bounds: at most this many fields and forms; further ones are dropped.
const int kMaxFields = 256;
const int kMaxForms = 64;

Page ParseHtml(const char* html, size_t length);

// Decodes the character references the page's attributes use (&amp; &lt;
// &gt; &quot; &apos; &nbsp; and numeric ones below 256; others stay as
// written).
std::string DecodeReferences(const std::string& text);

// The form's data as name=value pairs joined by "&", form-URL-encoded:
// every field of the form with a name except submit buttons, then the
// pressed submit button when it has a name. values[i] is field i's current
// value (the page's own value when values is shorter).
std::string FormQuery(const Page& page, int form, int pressedField, const std::vector<std::string>& values);

// The address a link or form action reaches from the page at base.
std::string ResolveUrl(const std::string& base, const std::string& ref);

// The local file a "file:" URL names ("" for any other URL): "file:///C:/a/b"
// and "file://C:\a\b" give "C:\a\b"; %XX escapes are decoded; query and
// fragment are dropped.
std::string FileUrlPath(const std::string& url);

// A local path written as a URL ("C:\a\b c" -> "file:///C:/a/b%20c"); a
// text that is no local path (no drive letter or "\\" share) is returned
// unchanged.
std::string LocalPathUrl(const std::string& path);

// The scheme of a URL in lower case ("" when it has none; a single letter
// before ":" is a drive, not a scheme).
std::string UrlScheme(const std::string& url);

} // namespace browserpage
