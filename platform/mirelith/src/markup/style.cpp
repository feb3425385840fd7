// Style sheet parsing and matching for the markup parser.
#include "style.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tables.h"
#include "../text_util.h"

namespace mirelith_markup {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Yields an empty string when s is empty or all white space, since b then meets e.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

using mirelith::text::HexDigit;

// All digits are checked before any arithmetic, so HexDigit's negative answer for a bad character
// never enters a channel. Any length other than 3 or 6 is refused, and out is written only on
// success.
bool ParseHex(const char* h, size_t n, Color& out) {
    for (size_t k = 0; k < n; ++k)
        if (HexDigit(h[k]) < 0) return false;
    if (n == 3) {
        // Multiplying by 17 repeats the digit: "f" becomes 15 * 17 = 255 and "8" becomes 136, the
        // same as "88" in the long form.
        out = {HexDigit(h[0]) * 17, HexDigit(h[1]) * 17, HexDigit(h[2]) * 17, 255};
        return true;
    }
    if (n == 6) {
        out = {HexDigit(h[0]) * 16 + HexDigit(h[1]), HexDigit(h[2]) * 16 + HexDigit(h[3]),
               HexDigit(h[4]) * 16 + HexDigit(h[5]), 255};
        return true;
    }
    return false;
}

// Splits where isSep(c) holds outside quotes and parentheses; empty parts are
// kept only when keepEmpty is set.
template <class IsSep>
std::vector<std::string> SplitOutside(const std::string& s, IsSep isSep, bool keepEmpty) {
    std::vector<std::string> parts;
    std::string cur;
    char quote = 0;
    int paren = 0;
    for (char c : s) {
        // Inside quotes only the matching quote character has a meaning, so an apostrophe within
        // double quotes is plain text. A quote that is never closed keeps the rest of the string
        // in one part.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++paren;
        } else if (c == ')') {
            // An unmatched ")" is kept as text but does not take the depth below zero; a negative
            // depth would stop every later split.
            if (paren > 0) --paren;
        } else if (isSep(c) && paren == 0) {
            if (keepEmpty || !cur.empty()) parts.push_back(cur);
            cur.clear();
            continue;
        }
        // Quotes and parentheses stay in the part, so "a:url(x;y);b:c" split at ";" gives
        // "a:url(x;y)" and "b:c". Callers remove quotes themselves.
        cur += c;
    }
    if (keepEmpty || !cur.empty()) parts.push_back(cur);
    return parts;
}

// Splits at sep outside quotes and parentheses.
std::vector<std::string> SplitTop(const std::string& s, char sep) {
    return SplitOutside(s, [sep](char c) { return c == sep; }, true);
}

// Splits at white space outside quotes and parentheses.
std::vector<std::string> Tokens(const std::string& s) {
    return SplitOutside(s, IsSpace, false);
}

// A number with an optional unit. Returns false on anything else.
bool ParseNumberUnit(const std::string& text, double& value, std::string& unit) {
    const char* s = text.c_str();
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    size_t digits = 0;
    while (s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    if (s[i] == '.') {
        ++i;
        while (s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    }
    // At least one digit is needed, so "", "-" and "." fail. Digits on both sides of the point
    // count towards the limit of 12.
    if (digits == 0 || digits > 12) return false;
    // Only the scanned prefix reaches strtod, so forms it would also accept, such as exponents or
    // "inf", are never read as numbers; "1e5" fails below because its unit would hold a digit.
    value = std::strtod(std::string(s, i).c_str(), nullptr);
    unit = Lower(std::string(s + i));
    for (char c : unit)
        if (!((c >= 'a' && c <= 'z') || c == '%')) return false;
    return std::isfinite(value);
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Lengths in points; em and percent stay relative.
bool ParseLength(const std::string& text, Length& out, bool allowPercent) {
    double v;
    std::string unit;
    if (!ParseNumberUnit(text, v, unit)) return false;
    // The clamp applies to the number as written, before conversion, so 10000in still becomes
    // 720000 points. The final bounds are set by ResolveSize and ResolveLength.
    v = Clamp(v, -10000, 10000);
    if (unit == "pt") out = {Length::Points, v};
    else if (unit == "px" || unit.empty()) out = {Length::Points, v * 0.75};
    else if (unit == "em") out = {Length::Em, v};
    else if (unit == "ex") out = {Length::Em, v / 2};
    else if (unit == "in") out = {Length::Points, v * 72};
    else if (unit == "cm") out = {Length::Points, v * 72 / 2.54};
    else if (unit == "mm") out = {Length::Points, v * 72 / 25.4};
    else if (unit == "pc") out = {Length::Points, v * 12};
    else if (unit == "%" && allowPercent) out = {Length::Percent, v};
    else return false;
    return true;
}

// Tries the size words first, then the two relative words, then a length. Size words are factors
// of the base size, so "large" with a base of 10 resolves to 12 whatever the parent's size is,
// while "larger" scales the parent's.
bool ParseFontSize(const std::string& raw, Length& out) {
    std::string v = Lower(Trim(raw));
    static const struct { const char* name; double factor; } kWords[] = {
        {"xx-small", 3.0 / 5}, {"x-small", 3.0 / 4}, {"small", 8.0 / 9}, {"medium", 1},
        {"large", 6.0 / 5},    {"x-large", 3.0 / 2}, {"xx-large", 2},     {"xxx-large", 3},
    };
    for (const auto& w : kWords)
        if (v == w.name) { out = {Length::Base, w.factor}; return true; }
    if (v == "larger") { out = {Length::Em, 1.2}; return true; }
    if (v == "smaller") { out = {Length::Em, 1 / 1.2}; return true; }
    Length l;
    if (!ParseLength(v, l, true)) return false;
    // Zero and negative sizes are refused rather than clamped, so an earlier valid size stays in
    // force.
    if (l.value <= 0) return false;
    out = l;
    return true;
}

// Narrows a range of indices instead of copying, for the parsers that work in place on the
// original buffer.
void TrimRange(const char* s, size_t& b, size_t& e) {
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
}

// Calls part(begin, end) for each comma-separated part of s[0, n); commas
// inside quotes or parentheses do not split. Stops at the first part that
// answers false, and answers whether none did.
template <class Part>
bool ForEachListPart(const char* s, size_t n, Part part) {
    size_t start = 0;
    char quote = 0;
    int paren = 0;
    // The loop runs one step past the text so that the end closes the last part like a comma does.
    // Empty text therefore yields one empty part, and an open quote or parenthesis does not lose
    // the last part.
    for (size_t i = 0; i <= n; ++i) {
        if (i < n) {
            char c = s[i];
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '"' || c == '\'') { quote = c; continue; }
            if (c == '(') { ++paren; continue; }
            if (c == ')') { if (paren > 0) --paren; continue; }
            if (c != ',' || paren != 0) continue;
        }
        if (!part(start, i)) return false;
        start = i + 1;
    }
    return true;
}

// A comma-separated family list with quotes removed; false when nothing usable
// remains. Families are gathered in place, without a temporary per family.
bool ParseFamilies(const std::string& raw, std::string& out) {
    char spec[kMaxFontSpec + 1];
    size_t len = 0;
    const char* s = raw.data();
    bool inherit = false;
    ForEachListPart(s, raw.size(), [&](size_t b, size_t e) {
        TrimRange(s, b, e);
        // The quotes are removed only when the same character opens and closes the part. The range
        // is then trimmed again for blanks inside the quotes.
        if (e - b >= 2 && (s[b] == '"' || s[b] == '\'') && s[e - 1] == s[b]) {
            ++b;
            --e;
            TrimRange(s, b, e);
        }
        bool ok = e > b;
        for (size_t k = b; k < e; ++k) {
            char c = s[k];
            // The result is joined with commas and has no quoting, so a name containing a comma or
            // a quote could not be told apart later. Such a name is skipped and the scan goes on
            // with the next one.
            if (static_cast<unsigned char>(c) < 0x20 || c == ',' || c == '"' || c == '\'' || c == ';') ok = false;
        }
        if (!ok) return true;
        if (e - b == 7) {
            static const char kInherit[] = "inherit";
            size_t k = 0;
            while (k < 7 && (s[b + k] >= 'A' && s[b + k] <= 'Z' ? s[b + k] - 'A' + 'a' : s[b + k]) == kInherit[k]) ++k;
            // One "inherit", in any letter case, makes the whole list unusable, even if families
            // were gathered before it; the caller then leaves its font undeclared.
            if (k == 7) { inherit = true; return false; }
        }
        // Counts one byte for the separator. A family that does not fit ends the scan, but those
        // already gathered are kept, so the list is cut between names and never inside one.
        if (len + (e - b) + 1 > kMaxFontSpec) return false;
        if (len) spec[len++] = ',';
        std::memcpy(spec + len, s + b, e - b);
        len += e - b;
        return true;
    });
    if (inherit) return false;
    if (len == 0) return false;
    out.assign(spec, len);
    return true;
}

// Reduces weights to a flag: numbers from 600 to 1000 are bold, those from 1 to 599 are not.
// "bolder" and "lighter" are taken as absolute, without looking at the parent's weight. Words must
// arrive in lower case.
bool ParseWeight(const std::string& v, bool& bold) {
    if (v == "bold" || v == "bolder") { bold = true; return true; }
    if (v == "normal" || v == "lighter") { bold = false; return true; }
    double n;
    std::string unit;
    if (ParseNumberUnit(v, n, unit) && unit.empty() && n >= 1 && n <= 1000) { bold = n >= 600; return true; }
    return false;
}

// Pixels are the native unit here, so points are converted the other way from ParseLength: "24pt"
// gives 32. Percentages, relative units and negative values fail; larger values are cut to 4096,
// which also keeps the cast to int in range.
bool ParsePixels(const std::string& v, int& px) {
    double n;
    std::string unit;
    if (!ParseNumberUnit(Lower(Trim(v)), n, unit)) return false;
    if (unit == "pt") n = n * 4 / 3;
    else if (!unit.empty() && unit != "px") return false;
    if (n < 0) return false;
    px = static_cast<int>(Clamp(std::floor(n + 0.5), 0, 4096));
    return true;
}

} // namespace

bool ParseFontFamilies(const std::string& text, std::string& out) { return ParseFamilies(text, out); }
bool ParsePixelLength(const std::string& text, int& px) { return ParsePixels(text, px); }

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Tries the forms in turn: "#" digits, rgb(), a colour name, then bare hex if allowed. The out
// argument changes only when one of them succeeds.
bool ParseColor(const std::string& raw, Color& out, bool allowBareHex) {
    // Trimmed and lower-cased into a buffer of the longest form accepted.
    size_t b = 0, e = raw.size();
    TrimRange(raw.data(), b, e);
    size_t n = e - b;
    // The limit of 64 bytes matches the buffer t, which has one more byte for the terminator that
    // the name lookup relies on.
    if (n == 0 || n > 64) return false;
    char t[65];
    for (size_t k = 0; k < n; ++k) {
        char c = raw[b + k];
        t[k] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    t[n] = 0;
    if (t[0] == '#') return ParseHex(t + 1, n - 1, out);
    if (n >= 5 && std::memcmp(t, "rgb(", 4) == 0 && t[n - 1] == ')') {
        // Three parts split at commas outside quotes and parentheses.
        const char* in = t + 4;
        size_t parts = 0, pb[3], pe[3];
        // The text between "rgb(" and the final ")" is n - 5 bytes long. The callback answers
        // false at a fourth part, before it could write past pb and pe; fewer than three parts are
        // caught by the count afterwards.
        bool three = ForEachListPart(in, n - 5, [&](size_t b, size_t e) {
            if (parts == 3) return false;
            pb[parts] = b;
            pe[parts] = e;
            ++parts;
            return true;
        });
        if (!three) return false;
        if (parts != 3) return false;
        int ch[3];
        for (int i = 0; i < 3; ++i) {
            double v;
            std::string unit;
            TrimRange(in, pb[i], pe[i]);
            if (!ParseNumberUnit(std::string(in + pb[i], pe[i] - pb[i]), v, unit)) return false;
            if (unit == "%") v = v * 255 / 100;
            else if (!unit.empty()) return false;
            // Rounds to nearest, then clamps, so "rgb(100%, 50%, -5)" becomes 255, 128 (from
            // 127.5) and 0. Plain numbers and percentages may be mixed.
            ch[i] = static_cast<int>(Clamp(std::floor(v + 0.5), 0, 255));
        }
        out = {ch[0], ch[1], ch[2], 255};
        return true;
    }
    unsigned rgb;
    if (LookupColorName(t, rgb)) {
        out = {static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255), static_cast<int>(rgb & 255), 255};
        return true;
    }
    // Comes after the names, so a known colour name always wins over a bare hex reading. The
    // three-digit short form still needs its "#".
    if (allowBareHex && n == 6) return ParseHex(t, n, out);
    return false;
}

namespace {

// Copies from o every field but the decoration whose bit is in mask.
void CopyFields(Declarations& d, const Declarations& o, uint32_t mask) {
    if (mask & Declarations::kColor) d.color = o.color;
    if (mask & Declarations::kBackground) d.background = o.background;
    if (mask & Declarations::kFont) d.font = o.font;
    if (mask & Declarations::kSize) d.size = o.size;
    if (mask & Declarations::kBold) d.bold = o.bold;
    if (mask & Declarations::kItalic) d.italic = o.italic;
    if (mask & Declarations::kAlign) d.align = o.align;
    if (mask & Declarations::kVertAlign) d.vertAlign = o.vertAlign;
    if (mask & Declarations::kMarginLeft) d.marginLeft = o.marginLeft;
    if (mask & Declarations::kMarginRight) d.marginRight = o.marginRight;
    if (mask & Declarations::kMarginTop) d.marginTop = o.marginTop;
    if (mask & Declarations::kMarginBottom) d.marginBottom = o.marginBottom;
    if (mask & Declarations::kIndent) d.indent = o.indent;
    if (mask & Declarations::kWidth) d.width = o.width;
    if (mask & Declarations::kHeight) d.height = o.height;
}

} // namespace

// Fields declared by l replace these ones. Decoration combines per bit: with underline and strike
// on here and l declaring only underline off, strike stays on and both bits remain declared.
void Declarations::Merge(const Declarations& l) {
    CopyFields(*this, l, l.set);
    if (l.set & kDecoration) {
        decorationOn = (decorationOn & ~l.decorationMask) | l.decorationOn;
        decorationMask |= l.decorationMask;
    }
    set |= l.set;
}

// The mirror of Merge, for walking from the strongest declarations to the weakest: what is already
// set here wins. If these declare underline off and e has underline and strike on, only strike is
// taken over.
void Declarations::MergeUnder(const Declarations& e) {
    CopyFields(*this, e, e.set & ~set);
    if (e.set & kDecoration) {
        unsigned bits = e.decorationMask & ~decorationMask;
        decorationOn |= e.decorationOn & bits;
        decorationMask |= bits;
    }
    // Must come last: the copy above uses the old set to find the gaps, and with the bits already
    // added it would copy nothing.
    set |= e.set;
}

// Every field returns to its default, not only the bits in set, so nothing from the previous use
// remains readable.
void Declarations::Clear() {
    set = 0;
    color = Color();
    background = Color();
    font.clear();
    size = Length();
    bold = italic = false;
    decorationMask = decorationOn = 0;
    align = vertAlign = 0;
    marginLeft = marginRight = marginTop = marginBottom = indent = Length();
    width = height = 0;
}

// Adds to what is already declared. A later valid declaration of the same property overwrites the
// earlier one, while a value its helper refuses leaves both field and set bit as they were.
// Unknown properties are ignored.
void Declarations::Parse(const std::string& text) {
    for (const std::string& item : SplitTop(text.substr(0, kMaxSheetText), ';')) {
        // Only the first colon separates name from value, so a value may contain colons itself.
        size_t colon = item.find(':');
        if (colon == std::string::npos) continue;
        std::string name = Lower(Trim(item.substr(0, colon)));
        std::string value = Trim(item.substr(colon + 1));
        std::string lower = Lower(value);
        size_t bang = lower.rfind("!important");
        // "!important" is 10 characters long and counts only at the end of the value. It is
        // removed and gives the declaration no extra weight. Lower keeps the length, so a position
        // found in lower is valid in value.
        if (bang != std::string::npos && Trim(lower.substr(bang + 10)).empty()) {
            value = Trim(value.substr(0, bang));
            lower = Lower(value);
        }
        if (value.empty()) continue;
        std::vector<std::string> tokens = Tokens(lower);

        if (name == "color") {
            if (ParseColor(value, color)) set |= kColor;
        } else if (name == "background-color" || name == "background") {
            // The shorthand may hold other words besides a colour; the first token that parses as
            // one is used and the rest are ignored.
            for (const std::string& t : tokens)
                if (ParseColor(t, background)) { set |= kBackground; break; }
        } else if (name == "font-family") {
            if (ParseFamilies(value, font)) set |= kFont;
        } else if (name == "font-size") {
            if (ParseFontSize(value, size)) set |= kSize;
        } else if (name == "font-weight") {
            if (ParseWeight(lower, bold)) set |= kBold;
        } else if (name == "font-style") {
            if (lower == "italic" || lower == "oblique") { italic = true; set |= kItalic; }
            else if (lower == "normal") { italic = false; set |= kItalic; }
        } else if (name == "text-decoration" || name == "text-decoration-line") {
            // The mask holds the decorations the value speaks about and on those it turns on.
            // "none" speaks about all three, so "none underline" switches strike and blink off and
            // underline on.
            unsigned mask = 0, on = 0;
            for (const std::string& t : tokens) {
                if (t == "none") { mask = kUnderline | kStrike | kBlink; on = 0; }
                else if (t == "underline") { mask |= kUnderline; on |= kUnderline; }
                else if (t == "line-through") { mask |= kStrike; on |= kStrike; }
                else if (t == "blink") { mask |= kBlink; on |= kBlink; }
            }
            if (mask) {
                decorationOn = (decorationOn & ~mask) | on;
                decorationMask |= mask;
                set |= kDecoration;
            }
        } else if (name == "font") {
            // [style] [variant] [weight] size[/line-height] family-list
            std::vector<std::string> raw = Tokens(value);
            bool b = false, it = false;
            size_t i = 0;
            Length sz;
            bool haveSize = false;
            // Reads words up to the size and leaves i at the first word after it. In "italic bold
            // 12pt/14pt Arial" the size is the part before the slash, 12pt, and the line height is
            // dropped. An unknown word before the size ends the loop, and the whole declaration is
            // then ignored.
            for (; i < raw.size(); ++i) {
                std::string t = Lower(raw[i]);
                std::string sizePart = t.substr(0, t.find('/'));
                if (ParseFontSize(sizePart, sz)) { haveSize = true; ++i; break; }
                if (t == "italic" || t == "oblique") it = true;
                else if (!ParseWeight(t, b) && t != "normal" && t != "small-caps") break;
            }
            if (!haveSize) continue;
            size = sz;
            // The shorthand also resets what it does not mention: "font: 12pt Arial" declares not
            // bold and not italic, overriding an earlier font-weight or font-style.
            bold = b;
            italic = it;
            set |= kSize | kBold | kItalic;
            std::string families;
            // Joins the words again with single blanks, because an unquoted family such as Courier
            // New was split into two tokens.
            for (; i < raw.size(); ++i) families += (families.empty() ? "" : " ") + raw[i];
            if (!families.empty() && families[0] == '/') {
                // A line height written apart from the size: "12pt / 14pt Arial".
                size_t sp = families.find(' ', families.find_first_not_of("/ "));
                families = sp == std::string::npos ? "" : families.substr(sp + 1);
            }
            if (ParseFamilies(families, font)) set |= kFont;
        } else if (name == "text-align") {
            if (lower == "left" || lower == "start" || lower == "justify") { align = 0; set |= kAlign; }
            else if (lower == "center") { align = 1; set |= kAlign; }
            else if (lower == "right" || lower == "end") { align = 2; set |= kAlign; }
        } else if (name == "vertical-align") {
            if (lower == "top" || lower == "text-top") { vertAlign = 0; set |= kVertAlign; }
            else if (lower == "middle") { vertAlign = 1; set |= kVertAlign; }
            else if (lower == "bottom" || lower == "text-bottom") { vertAlign = 2; set |= kVertAlign; }
            else if (lower == "baseline") { vertAlign = 3; set |= kVertAlign; }
        } else if (name == "margin") {
            // Lengths go to a local array first, so one bad token leaves all four margins
            // unchanged. "4pt 8pt" gives 4 for top and bottom and 8 for right and left; with three
            // values the left margin repeats the right one.
            Length l[4];
            size_t n = 0;
            bool ok = !tokens.empty() && tokens.size() <= 4;
            for (; ok && n < tokens.size(); ++n) ok = ParseLength(tokens[n], l[n], false);
            if (!ok) continue;
            // top, right, bottom, left with the usual repetition rules.
            Length top = l[0], right = n > 1 ? l[1] : l[0], bottom = n > 2 ? l[2] : l[0],
                   left = n > 3 ? l[3] : right;
            marginTop = top; marginRight = right; marginBottom = bottom; marginLeft = left;
            set |= kMarginTop | kMarginRight | kMarginBottom | kMarginLeft;
        } else if (name == "margin-left") {
            if (ParseLength(lower, marginLeft, false)) set |= kMarginLeft;
        } else if (name == "margin-right") {
            if (ParseLength(lower, marginRight, false)) set |= kMarginRight;
        } else if (name == "margin-top") {
            if (ParseLength(lower, marginTop, false)) set |= kMarginTop;
        } else if (name == "margin-bottom") {
            if (ParseLength(lower, marginBottom, false)) set |= kMarginBottom;
        } else if (name == "text-indent") {
            if (ParseLength(lower, indent, false)) set |= kIndent;
        } else if (name == "width") {
            if (ParsePixels(lower, width)) set |= kWidth;
        } else if (name == "height") {
            if (ParsePixels(lower, height)) set |= kHeight;
        }
    }
}

namespace {

// Capital letters are missing because ParseSelector lower-cases the text first. Bytes from 0x80 up
// are accepted, so UTF-8 names pass without being decoded.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// One compound selector such as "a.note:link"; false when it uses anything unsupported.
bool ParseCompound(const std::string& t, Compound& c, int& spec) {
    size_t i = 0;
    if (i < t.size() && t[i] == '*') { c.element = "*"; ++i; }
    else {
        while (i < t.size() && IsNameChar(t[i])) c.element += t[i++];
        if (!c.element.empty()) spec += 1;
    }
    while (i < t.size()) {
        char kind = t[i++];
        std::string name;
        while (i < t.size() && IsNameChar(t[i])) name += t[i++];
        if (name.empty()) return false;
        if (kind == '.') {
            if (c.classes.size() >= kMaxClasses) return false;
            c.classes.push_back(name);
            spec += 100;
        } else if (kind == '#') {
            if (!c.id.empty()) return false;
            c.id = name;
            spec += 10000;
        } else if (kind == ':') {
            if (c.pseudo) return false;
            if (name == "link") c.pseudo = 1;
            else if (name == "visited") c.pseudo = 2;
            else return false;
            spec += 100;
        } else {
            return false;
        }
    }
    return !(c.element.empty() && c.id.empty() && c.classes.empty() && c.pseudo == 0);
}

// The specificity of r is summed over all its compounds. Child, sibling and attribute selectors
// are refused as a whole, so such a rule is dropped instead of matching too much. On false r may
// be half filled and must be discarded.
bool ParseSelector(const std::string& text, Rule& r) {
    std::string t = Lower(Trim(text));
    if (t.empty() || t.find_first_of(">+~[]()\"'\\") != std::string::npos) return false;
    std::vector<std::string> parts = Tokens(t);
    if (parts.empty() || parts.size() > kMaxSelectorParts) return false;
    for (const std::string& p : parts) {
        Compound c;
        if (!ParseCompound(p, c, r.specificity)) return false;
        r.parts.push_back(c);
    }
    return true;
}

// An empty field in c puts no condition on the element, while every listed class must be present.
// The visited flag comes from the caller; an element that is not a link matches neither
// pseudo-class.
bool MatchCompound(const Compound& c, const ElementInfo& e, bool visited) {
    if (!c.element.empty() && c.element != "*" && c.element != e.name) return false;
    if (!c.id.empty() && c.id != e.id) return false;
    for (const std::string& cl : c.classes)
        if (!e.HasClass(cl)) return false;
    if (c.pseudo == 1 && !(e.isLink && !visited)) return false;
    if (c.pseudo == 2 && !(e.isLink && visited)) return false;
    return true;
}

// Replaces comments with a blank; an unterminated comment runs to the end.
std::string StripComments(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        if (in.compare(i, 2, "/*") == 0) {
            size_t e = in.find("*/", i + 2);
            out += ' ';
            if (e == std::string::npos) break;
            i = e + 2;
        } else if (in.compare(i, 4, "<!--") == 0) {
            out += ' ';
            i += 4;
        } else if (in.compare(i, 3, "-->") == 0) {
            out += ' ';
            i += 3;
        } else {
            out += in[i++];
        }
    }
    return out;
}

// Index just past the block that opens at s[open] == '{' (nested blocks included).
size_t SkipBlock(const std::string& s, size_t open) {
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == '{') ++depth;
        else if (s[i] == '}' && --depth == 0) return i + 1;
    }
    // A block that is never closed takes the rest of the text, so the caller's scan ends there.
    return s.size();
}

} // namespace

void StyleSheet::Clear() {
    rules_.clear();
    index_.clear();
    universal_.clear();
}

// Works in two passes: it first collects the rules, then files each one's position in the index
// used by Match. Every turn of the first loop moves pos forward, so malformed text cannot hold it
// in place.
void StyleSheet::Parse(const char* text) {
    Clear();
    if (!text) return;
    std::string s(text, strnlen(text, kMaxSheetText));
    s = StripComments(s);
    size_t pos = 0;
    int order = 0;
    while (pos < s.size() && rules_.size() < kMaxRules) {
        while (pos < s.size() && (IsSpace(s[pos]) || s[pos] == '}' || s[pos] == ';')) ++pos;
        if (pos >= s.size()) break;
        if (s[pos] == '@') {
            size_t e = s.find_first_of(";{", pos);
            if (e == std::string::npos) break;
            // An at-rule ends at its ";" or with its block, whichever comes first. The block is
            // skipped whole, so rules inside "@media { ... }" are not applied.
            pos = s[e] == ';' ? e + 1 : SkipBlock(s, e);
            continue;
        }
        size_t open = s.find('{', pos);
        if (open == std::string::npos) break;
        std::string selectors = s.substr(pos, open - pos);
        size_t close = s.find('}', open + 1);
        size_t nested = s.find('{', open + 1);
        if (nested != std::string::npos && (close == std::string::npos || nested < close)) {
            pos = SkipBlock(s, open);   // malformed: a block inside a rule
            continue;
        }
        // A missing "}" at the end of the sheet is tolerated: the body then runs to the end of the
        // text.
        std::string body = s.substr(open + 1, (close == std::string::npos ? s.size() : close) - open - 1);
        pos = close == std::string::npos ? s.size() : close + 1;
        Declarations d;
        d.Parse(body);
        if (!d.set) continue;
        // Each selector of a list becomes a rule of its own with a copy of the declarations, so
        // "h1, h2 { ... }" makes two. One unsupported selector does not drop the others.
        for (const std::string& sel : SplitTop(selectors, ',')) {
            Rule r;
            if (!ParseSelector(sel, r)) continue;
            if (rules_.size() >= kMaxRules) break;
            r.order = order++;
            r.decls = d;
            rules_.push_back(std::move(r));
        }
    }
    // Each rule goes into exactly one bucket, the most selective its last compound offers:
    // "p.note" is filed under ".note" and not under "p". Positions are stored, not pointers. The
    // call to back() relies on ParseSelector accepting no rule without parts.
    for (unsigned k = 0; k < rules_.size(); ++k) {
        const Compound& last = rules_[k].parts.back();
        if (!last.id.empty()) index_["#" + last.id].push_back(k);
        else if (!last.classes.empty()) index_["." + last.classes[0]].push_back(k);
        else if (!last.element.empty() && last.element != "*") index_[last.element].push_back(k);
        else universal_.push_back(k);
    }
}

// Gathers candidates from the index, checks each in full and sorts the hits. Entries already in
// out are left in place and not sorted with the new ones. The pointers refer into rules_, so they
// last only until the sheet is parsed again or cleared.
void StyleSheet::Match(const std::vector<const ElementInfo*>& chain, bool visited,
                       std::vector<const Rule*>& out, MatchScratch& scratch) const {
    if (chain.empty() || rules_.empty()) return;
    const ElementInfo& e = *chain.back();
    // The caller's storage: matching runs at every tag and allocates nothing
    // once it has grown.
    std::vector<unsigned>& candidates = scratch.candidates;
    std::string& key = scratch.key;
    candidates.assign(universal_.begin(), universal_.end());
    auto add = [&](const std::string& k) {
        auto it = index_.find(k);
        if (it != index_.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    };
    add(e.name);
    if (!e.id.empty()) add(key.assign(1, '#').append(e.id));
    for (size_t k = 0; k < e.classCount; ++k) add(key.assign(1, '.').append(e.classes[k]));
    // Sorting brings equal positions together for unique; an element that lists the same class
    // twice would otherwise add its rules twice.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    size_t first = out.size();
    for (unsigned k : candidates) {
        const Rule& r = rules_[k];
        // The index looked at one feature only, so the whole last compound is tested here: a rule
        // found through ".note" may still ask for another element or a second class.
        if (!MatchCompound(r.parts.back(), e, visited)) continue;
        // Descendant combinators: match the remaining compounds against ancestors, nearest first.
        size_t anc = chain.size() - 1;
        bool ok = true;
        // Walks the compounds leftwards; anc is not reset between them, so each must match further
        // out than the one before. For "ul li a" the li is sought first, then a ul above it.
        // Taking the nearest match is enough, as it leaves the most ancestors for the remaining
        // compounds.
        for (size_t p = r.parts.size() - 1; ok && p-- > 0;) {
            ok = false;
            while (anc > 0) {
                --anc;
                if (MatchCompound(r.parts[p], *chain[anc], visited)) { ok = true; break; }
            }
        }
        if (ok) out.push_back(&r);
    }
    // Orders are unique, so this is the stable order without a stable sort's buffer.
    std::sort(out.begin() + static_cast<long>(first), out.end(), [](const Rule* a, const Rule* b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
}

// Rounds to nearest: 1.2 em of a 12 point parent is 14.4 and gives 14. A length of kind None falls
// to the default case and keeps the parent's size, within the same limits.
int ResolveSize(const Length& l, int parentSize, int baseSize) {
    double v;
    switch (l.kind) {
    case Length::Points: v = l.value; break;
    case Length::Em: v = parentSize * l.value; break;
    case Length::Percent: v = parentSize * l.value / 100; break;
    case Length::Base: v = baseSize * l.value; break;
    default: v = parentSize; break;
    }
    return static_cast<int>(Clamp(std::floor(v + 0.5), 1, 72));
}

// Only points and em count; percent, base and undeclared lengths give 0. Halves round upwards, so
// 1.5em at 11 points is 16.5 and gives 17, while -1.5 points gives -1.
int ResolveLength(const Length& l, int fontSize) {
    double v = 0;
    if (l.kind == Length::Points) v = l.value;
    else if (l.kind == Length::Em) v = l.value * fontSize;
    return static_cast<int>(Clamp(std::floor(v + 0.5), -1000, 1000));
}

} // namespace mirelith_markup
