/*
 * Turns HTML text into a Page of simplified markup pieces and field references, and works out form
 * queries and addresses. ParseHtml walks the buffer once, giving text runs to Builder::Text and
 * each tag read by ReadTag to Builder::Handle, which may itself move the read position past raw
 * content. The Builder lives for one parse and holds its state: open lists, tables, form and blank
 * handling. FormQuery later relies on the field and form indexes set during that parse. The
 * address functions work on plain strings, and UrlScheme decides for them whether a string has a
 * scheme.
 */
#include "page/html_page.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace browserpage {

namespace {

// Plain ASCII ranges, so the locale has no effect and bytes above 127, negative where char is
// signed, need no cast as isalpha would.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

std::string LowerText(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        c = Lower(c);
    return r;
}

// Only the text at p is folded, so word must be given in lower case. Text that ends before word
// does is no match.
bool StartsNoCase(const char* p, const char* end, const char* word)
{
    for (; *word; ++p, ++word)
        if (p >= end || Lower(*p) != *word)
            return false;
    return true;
}

struct Attr {
    std::string name;  // lower case
    std::string value; // as written
};

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::vector<Attr> attrs;
    // The pointer leads into this tag and lasts only as long as it. The first of duplicate
    // attributes wins; one written without a value gives an empty string, not null.
    const std::string* Get(const char* n) const
    {
        for (const Attr& a : attrs)
            if (a.name == n)
                return &a.value;
        return nullptr;
    }
};

// Attributes past this count are still read, so that the end of the tag is found, but not stored.
const size_t kMaxAttrs = 32;
// Counted from just after the "<". A longer tag is refused by ReadTag and its "<" becomes text,
// which bounds how far one unclosed tag can scan.
const size_t kMaxTagLength = 8192;

// Reads a tag at p (just after "<"); false when this is no tag, p unchanged.
bool ReadTag(const char*& p, const char* end, Tag& tag)
{
    // All reading is done on q, and p moves only on success, so the caller can fall back to
    // treating the "<" as text.
    const char* q = p;
    tag = Tag();
    if (q < end && *q == '/') {
        tag.closing = true;
        ++q;
    }
    if (q >= end || !IsAlpha(*q))
        return false;
    while (q < end && (IsAlpha(*q) || (*q >= '0' && *q <= '9')))
        tag.name.push_back(Lower(*q++));
    const char* limit = end - p > (ptrdiff_t)kMaxTagLength ? p + kMaxTagLength : end;
    for (;;) {
        while (q < limit && IsBlank(*q))
            ++q;
        if (q >= limit)
            return false;
        if (*q == '>') {
            p = q + 1;
            return true;
        }
        // Skips the slash of a form such as "br/", and any slash between attributes.
        if (*q == '/') {
            ++q;
            continue;
        }
        // A new "<" outside quotes means this tag was not closed. With "<b <i>" the first part
        // becomes text and the i tag is still read.
        if (*q == '<')
            return false;
        Attr a;
        while (q < limit && !IsBlank(*q) && *q != '=' && *q != '>' && *q != '/' && *q != '<')
            a.name.push_back(Lower(*q++));
        // Only "=" can get here with an empty name. Without the step forward the loop would stay
        // on it for good.
        if (a.name.empty()) {
            ++q;  // a stray character
            continue;
        }
        while (q < limit && IsBlank(*q))
            ++q;
        if (q < limit && *q == '=') {
            ++q;
            while (q < limit && IsBlank(*q))
                ++q;
            // Inside quotes ">" and "<" belong to the value. If the quote does not close within
            // the limit, the whole tag is refused.
            if (q < limit && (*q == '"' || *q == '\'')) {
                char quote = *q++;
                while (q < limit && *q != quote)
                    a.value.push_back(*q++);
                if (q >= limit)
                    return false;
                ++q;
            } else {
                // A slash does not end an unquoted value, so href=a/b.html is read whole.
                while (q < limit && !IsBlank(*q) && *q != '>')
                    a.value.push_back(*q++);
            }
        }
        if (tag.attrs.size() < kMaxAttrs)
            tag.attrs.push_back(a);
    }
}

// An attribute value written back inside double quotes.
std::string Quoted(const std::string& v)
{
    // "&" is left alone: values are held as written, so a reference in them would otherwise be
    // escaped twice. Control characters other than tab become blanks.
    std::string r = "\"";
    for (char c : v) {
        if (c == '"')
            r += "&quot;";
        else if (c == '<')
            r += "&lt;";
        else if (c == '>')
            r += "&gt;";
        else if ((unsigned char)c >= 0x20 || c == '\t')
            r.push_back(c);
        else
            r.push_back(' ');
    }
    return r + "\"";
}

// The tag written again with only the named attributes.
std::string Rewrite(const Tag& tag, std::initializer_list<const char*> keep)
{
    if (tag.closing)
        return "</" + tag.name + ">";
    std::string r = "<" + tag.name;
    // Attributes come out in source order, and those not named in keep are dropped. The break
    // leaves only the inner loop.
    for (const Attr& a : tag.attrs)
        for (const char* k : keep)
            if (a.name == k) {
                r += " " + a.name + "=" + Quoted(a.value);
                break;
            }
    return r + ">";
}

bool OneOf(const std::string& s, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (s == n)
            return true;
    return false;
}

// The raw text of an element such as <title> or <script>: up to its closing
// tag (or the end). p is moved past the closing tag.
std::string RawUntil(const char*& p, const char* end, const std::string& name)
{
    // The name must be in lower case for StartsNoCase. The ">" is not part of the match, so blanks
    // before it do no harm.
    std::string closing = "</" + name;
    const char* start = p;
    while (p < end) {
        if (*p == '<' && StartsNoCase(p, end, closing.c_str())) {
            std::string text(start, p);
            const char* gt = static_cast<const char*>(memchr(p, '>', (size_t)(end - p)));
            // A closing tag without ">" uses up the rest of the input.
            p = gt ? gt + 1 : end;
            return text;
        }
        ++p;
    }
    return std::string(start, end);
}

// One open list. count is the number of items begun so far; it decides the line break and gives
// the number in an ordered list.
struct ListLevel {
    bool ordered = false;
    int count = 0;
};

// Collects the output of one parse. Markup gathers in the last piece until a field reference
// splits it, and m_blank carries the collapsing of blanks across calls, tags and pieces.
class Builder {
public:
    Page page;

    void Text(const char* s, const char* e)
    {
        for (; s < e; ++s) {
            char c = *s;
            // Dropped before the blank test, so a CR LF pair inside pre gives one newline.
            if (c == '\r' || c == '\0')
                continue;
            // Outside pre a run of blanks becomes one space: "a", newline, two blanks, "b" gives
            // "a b". If m_blank is already set, as at the start of a line, the run gives nothing.
            if (m_pre == 0 && IsBlank(c)) {
                if (!m_blank)
                    Out().push_back(' ');
                m_blank = true;
                continue;
            }
            m_blank = false;
            // Escaped so that text cannot turn into markup. "&" passes unchanged, which leaves
            // references in the text as references.
            if (c == '<')
                Out() += "&lt;";
            else if (c == '>')
                Out() += "&gt;";
            else
                Out().push_back(c);
        }
    }

    void Raw(const std::string& s)
    {
        Out() += s;
        // Inline output counts as visible, so a blank after an image at the start of a line is
        // kept.
        m_blank = false;
    }

    // Markup that starts a new line: blanks before it do not show.
    void Block(const std::string& s)
    {
        Out() += s;
        m_blank = true;
    }

    void Handle(const Tag& t, const char*& p, const char* end);

private:
    // Opens a new piece at the start and after a field reference. A new Piece must have kind
    // Markup, or each call would add another. The reference holds only until page.pieces grows.
    std::string& Out()
    {
        if (page.pieces.empty() || page.pieces.back().kind != Piece::Markup)
            page.pieces.push_back(Piece());
        return page.pieces.back().markup;
    }

    // Past kMaxFields the field is dropped without a piece, so a FieldRef index is valid in
    // page.fields. Hidden fields are stored for FormQuery but get no piece.
    void AddField(Field f, bool shown)
    {
        if ((int)page.fields.size() >= kMaxFields)
            return;
        f.form = m_form;
        page.fields.push_back(f);
        if (shown) {
            Piece piece;
            piece.kind = Piece::FieldRef;
            piece.field = (int)page.fields.size() - 1;
            page.pieces.push_back(piece);
            m_blank = false;
        }
    }

    // Depth of open pre elements; blanks collapse only at 0.
    int m_pre = 0;
    // True when the next blank must not be written: after a blank, at the start of a line, and at
    // the very beginning.
    bool m_blank = true;
    // Index in page.forms of the open form, or -1 outside one; copied into each field.
    int m_form = -1;
    std::vector<ListLevel> m_lists;
    // Grows and shrinks together with m_rows, so testing one for empty covers both.
    std::vector<int> m_rowCells;  // cells seen in the current row, per open table
    std::vector<int> m_rows;      // rows seen, per open table
};

// Writes a small set of tags in place of the source tags. p stands just after the tag and is moved
// on only for elements whose content is taken raw. Each branch returns, so a tag that matches none
// leaves no output.
void Builder::Handle(const Tag& t, const char*& p, const char* end)
{
    const std::string& n = t.name;
    if (n == "title" && !t.closing) {
        Raw("<title>" + RawUntil(p, end, "title") + "</title>");
        return;
    }
    if (n == "style" && !t.closing) {
        std::string sheet = RawUntil(p, end, "style");
        Raw("<style>" + sheet + "</style>");
        return;
    }
    // The content is read and thrown away, otherwise script source and option texts would show as
    // page text.
    if ((n == "script" || n == "select") && !t.closing) {
        RawUntil(p, end, n);
        return;
    }
    if (n == "textarea" && !t.closing) {
        Field f;
        const std::string* name = t.Get("name");
        f.name = name ? DecodeReferences(*name) : "";
        // The content becomes the value as plain text, so references are decoded here; tags inside
        // it are not read as tags.
        f.value = DecodeReferences(RawUntil(p, end, "textarea"));
        AddField(f, true);
        return;
    }
    if (n == "base" && !t.closing) {
        // A later base tag with an href replaces an earlier one.
        if (const std::string* h = t.Get("href"))
            page.baseHref = DecodeReferences(*h);
        return;
    }
    if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6') {
        // Indexed by the heading digit: h1 takes index 0, size 6, and h6 takes index 5, size 1.
        static const char* sizes = "654321";
        if (t.closing)
            Block("</b></font></p>");
        else
            Block(std::string("<p><font size=") + sizes[n[1] - '1'] + "><b>");
        return;
    }
    if (OneOf(n, {"p", "div", "center", "pre"})) {
        // Held at 0 on a stray closing tag; a negative depth would fail the m_pre == 0 test in
        // Text and stop blanks from collapsing.
        if (n == "pre")
            m_pre = t.closing ? (m_pre > 0 ? m_pre - 1 : 0) : m_pre + 1;
        Block(Rewrite(t, {"align", "class", "id", "style"}));
        return;
    }
    if (n == "blockquote") {
        Block(t.closing ? "</div>" : "<div style=\"margin-left:24pt\">");
        return;
    }
    if (n == "br") {
        Block("<br>");
        return;
    }
    if (n == "hr") {
        Block("<hr>");
        return;
    }
    if (OneOf(n, {"b", "strong", "i", "em", "u", "ins", "s", "strike", "del", "span", "big", "small", "tt", "code",
                  "kbd", "samp"})) {
        Raw(Rewrite(t, {"class", "id", "style"}));
        return;
    }
    if (n == "font") {
        Raw(Rewrite(t, {"color", "face", "size", "class", "id", "style"}));
        return;
    }
    if (n == "a") {
        Raw(Rewrite(t, {"href", "title", "class", "id", "style"}));
        return;
    }
    if (n == "img" && !t.closing) {
        Raw(Rewrite(t, {"src", "alt", "width", "height", "align"}));
        return;
    }
    if (n == "ul" || n == "ol" || n == "dl") {
        if (t.closing) {
            // A closing tag with no open list writes nothing, so it cannot close a div that
            // belongs to something else.
            if (!m_lists.empty()) {
                m_lists.pop_back();
                Block("</div>");
            }
        } else if (m_lists.size() < 32) {
            ListLevel l;
            l.ordered = n == "ol";
            m_lists.push_back(l);
            Block("<div style=\"margin-left:18pt\">");
        }
        return;
    }
    if ((n == "li" || n == "dt" || n == "dd") && !t.closing) {
        // An item outside a list gets a level of its own, since back() needs one.
        if (m_lists.empty())
            m_lists.push_back(ListLevel());
        ListLevel& l = m_lists.back();
        // The first item needs no break. The increment comes before the number is written, so an
        // ordered list starts with "1. " and the second item gives a break and "2. ".
        if (l.count++ > 0)
            Block("<br>");
        if (n == "li")
            Raw(l.ordered ? std::to_string(l.count) + ". " : std::string("\x95 "));
        else if (n == "dd")
            Raw("&nbsp;&nbsp;&nbsp;&nbsp;");
        // The marker already ends in space, so blanks at the start of the item are dropped.
        m_blank = true;
        return;
    }
    // Tables are flattened: each row is a line and cells are parted by a bar, so cells a and b
    // give "a | b". Nested tables keep their own counts, up to 16 deep.
    if (n == "table") {
        if (t.closing) {
            if (!m_rows.empty()) {
                m_rows.pop_back();
                m_rowCells.pop_back();
                Block("</div>");
            }
        } else if (m_rows.size() < 16) {
            m_rows.push_back(0);
            m_rowCells.push_back(0);
            Block("<div>");
        }
        return;
    }
    if (n == "tr" && !t.closing && !m_rows.empty()) {
        if (m_rows.back()++ > 0)
            Block("<br>");
        // The count starts again in each row, so its first cell gets no bar.
        m_rowCells.back() = 0;
        return;
    }
    if ((n == "td" || n == "th") && !m_rows.empty()) {
        if (t.closing) {
            if (n == "th")
                Raw("</b>");
            return;
        }
        if (m_rowCells.back()++ > 0)
            Raw(" | ");
        // Drops blanks at the start of a td cell; for th the Raw call below clears the flag again.
        m_blank = true;
        if (n == "th")
            Raw("<b>");
        return;
    }
    if (n == "form") {
        if (t.closing) {
            // Fields after the closing tag belong to no form.
            m_form = -1;
            Block("</div>");
            return;
        }
        if ((int)page.forms.size() < kMaxForms) {
            Form f;
            if (const std::string* a = t.Get("action"))
                f.action = DecodeReferences(*a);
            if (const std::string* m = t.Get("method"))
                f.post = LowerText(*m) == "post";
            // The action is stored decoded but not resolved against a base. m_form must be set
            // after the push, as it is the index of the new entry.
            page.forms.push_back(f);
            m_form = (int)page.forms.size() - 1;
        }
        Block("<div>");
        return;
    }
    if (n == "input" && !t.closing) {
        const std::string* type = t.Get("type");
        // A missing type counts as text. Kinds not named below add no field, so they are left out
        // of the query too.
        std::string kind = type ? LowerText(*type) : "text";
        Field f;
        if (kind == "password")
            f.type = Field::Password;
        else if (kind == "hidden")
            f.type = Field::Hidden;
        else if (kind == "submit")
            f.type = Field::Submit;
        else if (kind != "text")
            return;  // other kinds are not shown
        if (const std::string* v = t.Get("name"))
            f.name = DecodeReferences(*v);
        if (const std::string* v = t.Get("value"))
            f.value = DecodeReferences(*v);
        else if (f.type == Field::Submit)
            f.value = "Submit";
        if (const std::string* v = t.Get("size")) {
            // atoi gives 0 for text that is no number, which becomes 1; 500 becomes 200.
            int s = atoi(v->c_str());
            f.size = s < 1 ? 1 : (s > 200 ? 200 : s);
        }
        AddField(f, f.type != Field::Hidden);
        return;
    }
    // html, head, body and every other tag: dropped, their text kept.
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in one pass: "%41" gives 4 * 16 + 1 = 65, "A", while "%2541" gives "%41". A "%" without
// two hex digits after it is kept.
std::string PercentDecode(const std::string& s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int a = HexValue(s[i + 1]), b = HexValue(s[i + 2]);
            if (a >= 0 && b >= 0) {
                r.push_back((char)(a * 16 + b));
                i += 2;
                continue;
            }
        }
        r.push_back(s[i]);
    }
    return r;
}

// Appends to out. The unsigned char matters for isalnum and for the shift: byte 0xE9 gives "%E9".
// A blank becomes "+", so a real "+" must be written as "%2B".
void FormEncode(std::string& out, const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : s) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*')
            out.push_back((char)c);
        else if (c == ' ')
            out.push_back('+');
        else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
}

// "a/./b/../c" -> "a/c"; the part before the path (scheme and host) is kept.
std::string NormalisePath(const std::string& path)
{
    // A leading slash gives an empty first part. "/a/../b" is cut into "", "a", "..", "b"; ".."
    // removes "a", and the result is "/b". A ".." with nothing left to remove is ignored, so the
    // path cannot climb above its root.
    std::vector<std::string> parts;
    size_t i = 0;
    bool lead = !path.empty() && path[0] == '/';
    std::string seg;
    for (; i <= path.size(); ++i) {
        // Runs one step past the last character to store the final segment.
        if (i == path.size() || path[i] == '/') {
            if (seg == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (seg != ".") {
                parts.push_back(seg);
            }
            seg.clear();
        } else {
            seg.push_back(path[i]);
        }
    }
    std::string r = lead ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        // The slash of the empty first part is already in r; adding it again would give two.
        if (k == 0 && lead && parts[k].empty())
            continue;
        r += parts[k];
        if (k + 1 < parts.size())
            r += "/";
    }
    // A last "." or ".." segment leaves a folder.
    if (!path.empty() && (path.size() >= 2 && (path.compare(path.size() - 2, 2, "/.") == 0 ||
                                               (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0))))
        if (r.empty() || r.back() != '/')
            r += "/";
    return r;
}

} // namespace

// Decodes in a single pass, so "&amp;lt;" gives "&lt;" and no further. An unknown reference keeps
// its "&" and the rest is copied as it stands. Names are matched with case.
std::string DecodeReferences(const std::string& text)
{
    static const struct { const char* name; char c; } named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", '\xA0'},
    };
    std::string r;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            r.push_back(text[i]);
            continue;
        }
        size_t semi = text.find(';', i);
        // Allows at most nine characters between "&" and ";", so a lone "&" far from a semicolon
        // stays text.
        if (semi == std::string::npos || semi - i > 10) {
            r.push_back('&');
            continue;
        }
        std::string ref = text.substr(i + 1, semi - i - 1);
        bool done = false;
        if (!ref.empty() && ref[0] == '#') {
            long v = -1;
            // "#x41" is read from its third character as hex 41, which is 65. Left-over
            // characters, as in "#12a", set v to -1 and the reference is refused.
            if (ref.size() > 2 && (ref[1] == 'x' || ref[1] == 'X')) {
                char* e = nullptr;
                v = strtol(ref.c_str() + 2, &e, 16);
                if (*e) v = -1;
            } else if (ref.size() > 1) {
                char* e = nullptr;
                v = strtol(ref.c_str() + 1, &e, 10);
                if (*e) v = -1;
            }
            // The result is a single byte, so only 1 to 255 can be stored.
            if (v > 0 && v < 256) {
                r.push_back((char)v);
                done = true;
            }
        } else {
            for (const auto& n : named)
                if (ref == n.name) {
                    r.push_back(n.c);
                    done = true;
                    break;
                }
        }
        if (done)
            i = semi;
        else
            r.push_back('&');
    }
    return r;
}

// Works by length and needs no final zero. A null html gives an empty page. text marks the start
// of the run not yet handed to the builder and must be reset whenever p jumps, or markup would be
// copied as text.
Page ParseHtml(const char* html, size_t length)
{
    Builder b;
    if (!html)
        return b.page;
    const char* p = html;
    const char* end = html + length;
    const char* text = p;
    while (p < end) {
        if (*p != '<') {
            ++p;
            continue;
        }
        b.Text(text, p);
        // Tested before the other "<!" forms because a comment may contain ">". One that is not
        // closed takes the rest of the input.
        if (end - p >= 4 && memcmp(p, "<!--", 4) == 0) {
            const char* q = p + 4;
            while (q + 3 <= end && memcmp(q, "-->", 3) != 0)
                ++q;
            p = q + 3 <= end ? q + 3 : end;
            text = p;
            continue;
        }
        if (end - p >= 2 && (p[1] == '!' || p[1] == '?')) {
            const char* gt = static_cast<const char*>(memchr(p, '>', (size_t)(end - p)));
            p = gt ? gt + 1 : end;
            text = p;
            continue;
        }
        const char* q = p + 1;
        Tag tag;
        if (ReadTag(q, end, tag)) {
            p = q;
            // Handle may move p past raw content, so text is set only after it.
            b.Handle(tag, p, end);
        } else {
            b.Text(p, p + 1);  // a "<" that starts no tag
            ++p;
        }
        text = p;
    }
    b.Text(text, end);
    return b.page;
}

// values is matched to page.fields by index, not by position within the form; a field beyond its
// end sends its parsed value. Fields without a name are left out.
std::string FormQuery(const Page& page, int form, int pressedField, const std::vector<std::string>& values)
{
    std::string q;
    auto add = [&](const Field& f, const std::string& value) {
        if (!q.empty())
            q.push_back('&');
        FormEncode(q, f.name);
        q.push_back('=');
        FormEncode(q, value);
    };
    for (size_t i = 0; i < page.fields.size(); ++i) {
        const Field& f = page.fields[i];
        if (f.form != form || f.name.empty() || f.type == Field::Submit)
            continue;
        add(f, i < values.size() ? values[i] : f.value);
    }
    // Submit fields are skipped above, so only the pressed one is sent, and it comes last. A
    // pressedField of -1 adds none.
    if (pressedField >= 0 && pressedField < (int)page.fields.size()) {
        const Field& f = page.fields[(size_t)pressedField];
        if (f.type == Field::Submit && f.form == form && !f.name.empty())
            add(f, f.value);
    }
    return q;
}

std::string UrlScheme(const std::string& url)
{
    size_t i = 0;
    while (i < url.size() && (IsAlpha(url[i]) || (i > 0 && (isdigit((unsigned char)url[i]) || url[i] == '+' ||
                                                            url[i] == '-' || url[i] == '.'))))
        ++i;
    // At least two characters are needed, so the drive letter in "C:\a" is not taken for a scheme.
    if (i < 2 || i >= url.size() || url[i] != ':')
        return "";
    return LowerText(url.substr(0, i));
}

// Resolves by cases, from a full address down to a relative path. With base path "/a/b.html" and
// ref "../c?d", the folder "/a/" and "../c" join to "/a/../c", which becomes "/c", and "?d" is put
// back.
std::string ResolveUrl(const std::string& base, const std::string& refIn)
{
    std::string ref = refIn;
    while (!ref.empty() && IsBlank(ref.front()))
        ref.erase(ref.begin());
    while (!ref.empty() && IsBlank(ref.back()))
        ref.pop_back();
    if (!UrlScheme(ref).empty() || base.empty())
        return ref;
    std::string b = base;
    // The fragment goes first, so an empty ref gives the base without it and a "#" ref replaces
    // it.
    size_t cut = b.find('#');
    if (cut != std::string::npos)
        b.erase(cut);
    if (ref.empty())
        return b;
    if (ref[0] == '#')
        return b + ref;
    size_t q = b.find('?');
    std::string bq = q == std::string::npos ? b : b.substr(0, q);
    if (ref[0] == '?')
        return bq + ref;
    // Everything up to the host: "scheme://host"; a base with no "//" keeps its "scheme:".
    // A base without a scheme is all path.
    std::string scheme = UrlScheme(bq);
    // Just after the colon, 5 for http. UrlScheme found that colon, so rootEnd is within bq and
    // compare cannot throw.
    size_t rootEnd = scheme.empty() ? 0 : scheme.size() + 1;
    if (!scheme.empty() && bq.compare(rootEnd, 2, "//") == 0) {
        size_t slash = bq.find('/', rootEnd + 2);
        rootEnd = slash == std::string::npos ? bq.size() : slash;
    }
    std::string root = bq.substr(0, rootEnd);
    std::string path = bq.substr(rootEnd);
    // A base written with backslashes would otherwise have no slash for rfind to find its folder
    // by.
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (ref.compare(0, 2, "//") == 0)
        return scheme.empty() ? ref : scheme + ":" + ref;
    // Query and fragment are split off so that slashes and dots in them are not treated as path
    // segments.
    std::string refPath = ref, refTail;
    size_t tail = refPath.find_first_of("?#");
    if (tail != std::string::npos) {
        refTail = refPath.substr(tail);
        refPath.erase(tail);
    }
    std::string joined;
    if (!refPath.empty() && refPath[0] == '/') {
        joined = refPath;
    } else {
        // A base with a host but no path is taken as its root folder.
        size_t last = path.rfind('/');
        joined = (last == std::string::npos ? std::string("/") : path.substr(0, last + 1)) + refPath;
    }
    return root + NormalisePath(joined) + refTail;
}

std::string FileUrlPath(const std::string& url)
{
    if (UrlScheme(url) != "file")
        return "";
    // Skips "file:", whose five characters the scheme test has proved.
    std::string rest = url.substr(5);
    size_t cut = rest.find_first_of("?#");
    if (cut != std::string::npos)
        rest.erase(cut);
    size_t slashes = 0;
    while (slashes < rest.size() && (rest[slashes] == '/' || rest[slashes] == '\\'))
        ++slashes;
    // Decoded only after the cut and the slash count, so "%23" stays a "#" in the name and does
    // not end the path.
    rest = PercentDecode(rest.substr(slashes));
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    // "file://host/share" names a share; a drive letter names a local path.
    bool drive = rest.size() >= 2 && IsAlpha(rest[0]) && (rest[1] == ':' || rest[1] == '|');
    // Tested before the slash count, so a drive path is found after any number of slashes. The old
    // "C|" spelling becomes "C:".
    if (drive) {
        rest[1] = ':';
        return rest;
    }
    if (rest.empty())
        return "";
    return slashes == 2 ? "\\\\" + rest : "\\" + rest;
}

std::string LocalPathUrl(const std::string& path)
{
    bool drive = path.size() >= 3 && IsAlpha(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    bool share = path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
    if (!drive && !share)
        return path;
    // A share brings its own two slashes from its leading backslashes, so only "file:" is put
    // before it.
    std::string u = drive ? "file:///" : "file:";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : path) {
        // "%", "#" and "?" must be escaped, because FileUrlPath decodes the first and cuts at the
        // other two.
        if (c == '\\')
            u.push_back('/');
        else if (c == ' ' || c == '%' || c == '#' || c == '?' || c < 0x20)
            u += std::string("%") + hex[c >> 4] + hex[c & 15];
        else
            u.push_back((char)c);
    }
    return u;
}

} // namespace browserpage
