// The markup parser: tags, references and style sheets turned into TQTextPrinter calls.
#include <algorithm>
#include <cstring>

#include "state.h"
#include "tables.h"

using namespace mirelith_markup;

namespace {

// Built-in rules under every sheet: what the tags mean.
const char kAgentSheet[] =
    "b, strong { font-weight: bold }\n"
    "i, em { font-style: italic }\n"
    "u, ins { text-decoration: underline }\n"
    "s, strike, del { text-decoration: line-through }\n"
    "blink { text-decoration: blink }\n"
    "tt, code, kbd, samp, pre { font-family: monospace }\n"
    "big { font-size: larger }\n"
    "small { font-size: smaller }\n"
    "center { text-align: center }\n"
    "a:link { color: #0000ff; text-decoration: underline }\n"
    "a:visited { color: #800080 }\n";

const StyleSheet& AgentSheet() {
    // Parsed once, on the first call, and shared by every printer from then on.
    static const StyleSheet sheet = [] {
        StyleSheet s;
        s.Parse(kAgentSheet);
        return s;
    }();
    return sheet;
}

// The kind decides what Parse does with a tag. Inline, block and link tags go on the element stack
// through Open and Close; void tags act at once and have no end; raw tags take everything up to
// their closing tag as plain text; structural tags are dropped while their content is parsed as
// usual.
enum TagKind { kInline, kBlock, kLink, kVoid, kRaw, kStructural };

struct TagDef {
    const char* name;
    TagKind kind;
};

// The position of an entry is its tag number, used by the enum below and stored in Frame::tag.
// Names must be lower case and at most six letters long, because TagIndex uses the length and the
// first letter as array indices.
constexpr TagDef kTags[] = {
    {"a", kLink},       {"b", kInline},      {"beep", kVoid},     {"big", kInline},
    {"blink", kInline}, {"body", kStructural}, {"br", kVoid},     {"center", kBlock},
    {"code", kInline},  {"del", kInline},    {"div", kBlock},     {"em", kInline},
    {"font", kInline},  {"head", kStructural}, {"hr", kVoid},     {"html", kStructural},
    {"i", kInline},     {"img", kVoid},      {"ins", kInline},    {"kbd", kInline},
    {"p", kBlock},      {"pre", kBlock},     {"s", kInline},      {"samp", kInline},
    {"small", kInline}, {"span", kInline},   {"strike", kInline}, {"strong", kInline},
    {"style", kRaw},    {"title", kRaw},     {"tt", kInline},     {"u", kInline},
    {"wbr", kVoid},
};

// Indices in kTags of the tags the parser treats apart.
enum {
    // Adding a tag to the table shifts the entries after it, so these numbers must move with it;
    // the static_assert below stops the build when they do not.
    kTagA = 0, kTagBeep = 2, kTagBr = 6, kTagCenter = 7, kTagDiv = 10, kTagFont = 12, kTagHr = 14,
    kTagImg = 17, kTagP = 20, kTagStyle = 28, kTagTitle = 29,
};

// Recursive so that it can run at compile time; it ends at the first difference or at the zero
// byte both names share.
constexpr bool SameName(const char* a, const char* b) { return *a == *b && (*a == 0 || SameName(a + 1, b + 1)); }
static_assert(SameName(kTags[kTagA].name, "a") && SameName(kTags[kTagBeep].name, "beep") &&
                  SameName(kTags[kTagBr].name, "br") && SameName(kTags[kTagCenter].name, "center") &&
                  SameName(kTags[kTagDiv].name, "div") && SameName(kTags[kTagFont].name, "font") &&
                  SameName(kTags[kTagHr].name, "hr") && SameName(kTags[kTagImg].name, "img") &&
                  SameName(kTags[kTagP].name, "p") && SameName(kTags[kTagStyle].name, "style") &&
                  SameName(kTags[kTagTitle].name, "title"),
              "tag indices follow the table");

// Tags by length and first letter: a name is compared with the one or two
// tags that share both, never with the whole list.
struct TagIndex {
    static constexpr size_t kLongest = 6;
    static constexpr int kPerBucket = 4;
    // Indexed by name length, first letter and slot. A slot holds an index into kTags, and -1
    // marks the end of the used slots.
    signed char bucket[kLongest + 1][26][kPerBucket];

    TagIndex() {
        // Zero cannot mean empty, since it is the index of the "a" tag, so every slot is set to -1
        // first.
        for (auto& len : bucket)
            for (auto& letter : len)
                for (signed char& e : letter) e = -1;
        for (size_t i = 0; i < sizeof kTags / sizeof kTags[0]; ++i) {
            size_t len = std::strlen(kTags[i].name);
            signed char* b = bucket[len][kTags[i].name[0] - 'a'];
            int k = 0;
            while (b[k] >= 0) ++k;   // the table is built so that no bucket overflows
            b[k] = static_cast<signed char>(i);
        }
    }
};

const TagIndex& Tags() {
    static const TagIndex index;
    return index;
}

// name: lower case. The tag's index in kTags, or -1.
int FindTag(const std::string& name) {
    size_t len = name.size();
    // These bounds keep the array lookup below inside the table; a name such as "blockquote" is
    // refused here by its length.
    if (len == 0 || len > TagIndex::kLongest || name[0] < 'a' || name[0] > 'z') return -1;
    const signed char* b = Tags().bucket[len][name[0] - 'a'];
    // The bucket fixes the length, so comparing len bytes is a full comparison.
    for (int k = 0; k < TagIndex::kPerBucket && b[k] >= 0; ++k)
        if (std::memcmp(kTags[b[k]].name, name.data(), len) == 0) return b[k];
    return -1;
}

// ASCII letters only, whatever the locale, so the upper half of the code page never counts as part
// of a name.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A character reference at s[i] == '&': its code point and length, or 0 when it is none.
size_t DecodeReference(const char* s, size_t n, size_t i, int& code) {
    // Nothing is consumed on failure: the caller gets 0, leaves code alone and treats the '&' as
    // an ordinary character. For "&#65;" code becomes 65 and the result is 5, the length with '&'
    // and ';' included.
    size_t j = i + 1;
    if (j < n && s[j] == '#') {
        ++j;
        bool hex = j < n && (s[j] == 'x' || s[j] == 'X');
        if (hex) ++j;
        long v = 0;
        size_t digits = 0;
        for (; j < n && digits <= 8; ++j, ++digits) {
            char c = s[j];
            int d = IsDigit(c) ? c - '0' : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                          : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0) break;
            v = v * (hex ? 16 : 10) + d;
        }
        // The semicolon is required, so "&#65 " stays as text; so does a number with no digits or
        // more than eight.
        if (digits == 0 || digits > 8 || j >= n || s[j] != ';') return 0;
        // Zero, the surrogate range and values past the last Unicode code point are not
        // characters.
        if (v <= 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
        code = static_cast<int>(v);
        return j + 1 - i;
    }
    size_t start = j;
    while (j < n && j - start <= 10 && (IsAlpha(s[j]) || IsDigit(s[j]))) ++j;
    // The loop above stops after eleven characters, which is enough to see that a name is too long
    // without walking a whole word.
    if (j == start || j - start > 10 || j >= n || s[j] != ';') return 0;
    int c = LookupEntity(s + start, j - start);
    if (c < 0) return 0;
    code = c;
    return j + 1 - i;
}

// An attribute name (lower case) as one of the kinds the tags read, by its
// length and first letter; -1 for the rest.
int FindAttrKind(const char* s, size_t n) {
    // Compares n bytes only, so each name tried in a case must have exactly that case's length.
    auto is = [&](const char* name) { return std::memcmp(s, name, n) == 0; };
    switch (n) {
    case 2: return is("id") ? kAttrId : -1;
    case 3:
        if (s[0] == 'a') return is("alt") ? kAttrAlt : -1;
        if (s[0] == 's') return is("src") ? kAttrSrc : -1;
        return -1;
    case 4:
        if (s[0] == 'f') return is("face") ? kAttrFace : -1;
        if (s[0] == 'h') return is("href") ? kAttrHref : -1;
        if (s[0] == 's') return is("size") ? kAttrSize : -1;
        return -1;
    case 5:
        switch (s[0]) {
        case 'a': return is("align") ? kAttrAlign : -1;
        case 'c': return is("class") ? kAttrClass : is("color") ? kAttrColor : -1;
        case 's': return is("style") ? kAttrStyle : -1;
        case 't': return is("title") ? kAttrTitle : -1;
        case 'w': return is("width") ? kAttrWidth : -1;
        default: return -1;
        }
    case 6: return is("height") ? kAttrHeight : -1;
    default: return -1;
    }
}

// Attribute values: references decoded into code page bytes ("?" for the rest),
// tabs and line breaks made blanks, other control bytes dropped. Written into
// out, whose storage is kept.
void DecodeValue(const char* s, size_t n, std::string& out) {
    // The output never grows past the input by much work: plain runs are appended in one go, and
    // only '&' and control bytes take the slow path below.
    out.clear();
    size_t i = 0;
    for (;;) {
        // Runs that need no change are copied whole.
        size_t run = i;
        while (run < n) {
            unsigned char c = static_cast<unsigned char>(s[run]);
            if (c == '&' || c < 0x20 || c == 0x7f) break;
            ++run;
        }
        out.append(s + i, run - i);
        i = run;
        if (i >= n) return;
        int code;
        // code is set only when the length is not 0, and is read only then.
        size_t len = s[i] == '&' ? DecodeReference(s, n, i, code) : 0;
        int b;
        if (len) {
            i += len;
            b = CodePointToByte(code);
            // Code points below 256 that the code page has no byte for vanish, while higher ones
            // leave a '?'. AddCode drops the same low ones in running text.
            if (b < 0 && code < 0x100) continue;
            if (b < 0) b = '?';
        } else {
            // A control byte, or a '&' that begins no valid reference and is kept as it is.
            b = static_cast<unsigned char>(s[i++]);
        }
        // Done after decoding, so a line feed written as "&#10;" also becomes a blank.
        if (b == '\t' || b == '\n' || b == '\r') b = ' ';
        if (b < 0x20 || b == 0x7f) continue;
        out += static_cast<char>(b);
    }
}

// A tag at s[i] == '<'. Fails (false) on a '<' inside it, the end of the text or
// kMaxTag bytes, so every byte is scanned a bounded number of times. Only the
// values of attributes the tags read are decoded and kept.
bool ScanTag(const char* s, size_t n, size_t i, ScannedTag& t) {
    // t must arrive cleared, as Parse does before each call: the name is appended to, and the
    // present flags decide whether a value is stored.
    size_t j = i + 1;
    if (j < n && s[j] == '/') { t.end = true; ++j; }
    // A letter must follow directly, which keeps text like "a < b" or "<3" from being taken for a
    // tag.
    if (j >= n || !IsAlpha(s[j])) return false;
    while (j < n && (IsAlpha(s[j]) || IsDigit(s[j]) || s[j] == '-')) {
        if (t.name.size() >= kMaxTagName) return false;
        t.name += static_cast<char>(s[j] >= 'A' && s[j] <= 'Z' ? s[j] - 'A' + 'a' : s[j]);
        ++j;
    }
    for (;;) {
        while (j < n && IsBlank(s[j])) ++j;
        // The limit is measured from the opening '<' and is tested between attributes and within
        // quoted values.
        if (j >= n || s[j] == '<' || j - i > kMaxTag) return false;
        if (s[j] == '>') { t.length = j + 1 - i; return true; }
        if (s[j] == '/') {
            // Only "/>" marks a self-closing tag; a slash anywhere else between attributes is
            // skipped.
            if (j + 1 < n && s[j + 1] == '>') { t.selfClose = true; t.length = j + 2 - i; return true; }
            ++j;
            continue;
        }
        size_t nameStart = j;
        while (j < n && !IsBlank(s[j]) && s[j] != '=' && s[j] != '>' && s[j] != '<' && s[j] != '/') ++j;
        // Blanks, '<', '>' and '/' were dealt with above, so only '=' can leave the name empty.
        // Stepping over it keeps the loop moving.
        if (j == nameStart) ++j;   // a stray '=': skip it
        // The name, lower-cased; the known ones are all short.
        size_t nameLen = j - nameStart;
        bool stray = nameLen == 1 && s[nameStart] == '=';
        int kind = -1;
        // Six is the length of the longest known name, "height", and the size of the buffer;
        // longer names keep kind -1.
        if (nameLen <= 6 && !stray) {
            char lower[6];
            for (size_t k = 0; k < nameLen; ++k) {
                char c = s[nameStart + k];
                lower[k] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            }
            kind = FindAttrKind(lower, nameLen);
        }
        while (j < n && IsBlank(s[j])) ++j;
        // An attribute without '=' keeps this empty range and is stored as an empty value.
        size_t vs = 0, ve = 0;
        if (j < n && s[j] == '=') {
            ++j;
            while (j < n && IsBlank(s[j])) ++j;
            if (j >= n) return false;
            if (s[j] == '"' || s[j] == '\'') {
                char q = s[j++];
                vs = j;
                while (j < n && s[j] != q) {
                    // A quoted value may hold '>' but not '<': a forgotten closing quote then
                    // fails at the next tag instead of taking the text after it.
                    if (s[j] == '<' || j - i > kMaxTag) return false;
                    ++j;
                }
                if (j >= n) return false;
                ve = j++;
            } else {
                vs = j;
                // A slash belongs to an unquoted value, so <a href=x/> gives the address "x/" and
                // is not self-closing.
                while (j < n && !IsBlank(s[j]) && s[j] != '>') {
                    if (s[j] == '<') return false;
                    ++j;
                }
                ve = j;
            }
        }
        // Attributes past the limit are still scanned, since the end of the tag has to be found,
        // but their values are dropped.
        if (nameLen == 0 || stray || t.attributes >= kMaxAttributes) continue;
        ++t.attributes;
        // The first of two attributes with the same name wins.
        if (kind >= 0 && !t.present[kind]) {
            t.present[kind] = true;
            DecodeValue(s + vs, ve - vs, t.values[kind]);
            // Remembered so that ReleaseLarge later gives back the storage of long values, which
            // would otherwise be kept for the next tag.
            if (t.values[kind].size() > mirelith_markup::kMaxKept) t.big = true;
        }
    }
}

// s[b, e) without blanks at either end.
void TrimRange(const std::string& s, size_t& b, size_t& e) {
    // For a string of blanks both ends meet, so callers test b == e for an empty value.
    b = 0;
    e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
}

// Whether v, trimmed, is word (lower case) ignoring case.
bool IsWord(const std::string& v, const char* word) {
    size_t b, e;
    TrimRange(v, b, e);
    size_t m = std::strlen(word);
    if (e - b != m) return false;
    for (size_t k = 0; k < m; ++k) {
        char c = v[b + k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[k]) return false;
    }
    return true;
}

// Case-insensitive search for an ASCII needle; npos when absent.
size_t FindNoCase(const char* s, size_t n, size_t from, const char* needle) {
    // The needle must be lower case, as only the text is folded. Adding m to i, not taking it from
    // n, keeps the unsigned test right when the text is shorter than the needle.
    size_t m = std::strlen(needle);
    for (size_t i = from; i + m <= n; ++i) {
        size_t k = 0;
        while (k < m) {
            char c = s[i + k];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != needle[k]) break;
            ++k;
        }
        if (k == m) return i;
    }
    return std::string::npos;
}

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Fills info in place: its texts keep their storage.
void ParseElementInfo(const char* tag, const ScannedTag& t, ElementInfo& info) {
    // Ids and class names are folded to lower case here, so their case as written is lost to
    // everything that reads info.
    info.name.assign(tag);
    info.id.clear();
    info.classCount = 0;
    info.isLink = false;
    if (const std::string* id = t.Find(kAttrId)) {
        size_t b, e;
        TrimRange(*id, b, e);
        for (size_t k = b; k < e; ++k) info.id += LowerChar((*id)[k]);
    }
    if (const std::string* cls = t.Find(kAttrClass)) {
        const std::string& c = *cls;
        size_t k = 0;
        while (k < c.size()) {
            while (k < c.size() && IsBlank(c[k])) ++k;
            size_t w = k;
            while (k < c.size() && !IsBlank(c[k])) ++k;
            // Further classes are ignored. Slots from classCount on may still hold words of an
            // earlier element, so only the count says which are valid.
            if (k > w && info.classCount < kMaxClasses) {
                std::string& word = info.classes[info.classCount++];
                word.clear();
                for (size_t x = w; x < k; ++x) word += LowerChar(c[x]);
            }
        }
    }
}

// 0 is left, 1 centre and 2 right, the numbers EmitTo casts to the printer's alignment type; -1
// means no valid word, and the caller then declares nothing. Justified text is treated as left.
int AlignWord(const std::string& v) {
    if (IsWord(v, "center") || IsWord(v, "middle")) return 1;
    if (IsWord(v, "right")) return 2;
    if (IsWord(v, "left") || IsWord(v, "justify")) return 0;
    return -1;
}

// Old "size" of a font tag: 1-7, or +n / -n from 3.
bool FontSizeAttr(const std::string& raw, Length& out) {
    size_t b, e;
    TrimRange(raw, b, e);
    // Four characters at most, which also keeps n small.
    if (e == b || e - b > 4) return false;
    int sign = 0;
    size_t k = b;
    if (raw[k] == '+') { sign = 1; ++k; }
    else if (raw[k] == '-') { sign = -1; ++k; }
    if (k >= e) return false;
    int n = 0;
    for (; k < e; ++k) {
        if (!IsDigit(raw[k])) return false;
        n = n * 10 + (raw[k] - '0');
    }
    // A signed value counts from 3, not from the size in force. "+1" gives 4 and the factor 6/5,
    // "-1" gives 2 and 8/9, and "+9" gives 12, which is held to 7 and the factor 3.
    if (sign) n = 3 + sign * n;
    n = std::max(1, std::min(7, n));
    // Entry 0 is only a filler, as n is at least 1 by now.
    static const double kFactor[] = {0, 3.0 / 4, 8.0 / 9, 1, 6.0 / 5, 3.0 / 2, 2, 3};
    out = {Length::Base, kFactor[n]};
    return true;
}

// What the tag's own attributes declare, into d (cleared first).
void Hints(int tag, const ScannedTag& t, Declarations& d) {
    d.Clear();
    if (tag == kTagFont) {
        // Here and below a bit in set is raised only when the value could be read, so a bad
        // attribute leaves the property to the rules of lower weight.
        if (const std::string* c = t.Find(kAttrColor))
            if (ParseColor(*c, d.color, true)) d.set |= Declarations::kColor;
        if (const std::string* f = t.Find(kAttrFace))
            if (ParseFontFamilies(*f, d.font)) d.set |= Declarations::kFont;
        if (const std::string* sz = t.Find(kAttrSize))
            if (FontSizeAttr(*sz, d.size)) d.set |= Declarations::kSize;
    }
    if (tag == kTagDiv || tag == kTagP || tag == kTagCenter) {
        if (const std::string* a = t.Find(kAttrAlign)) {
            int v = AlignWord(*a);
            if (v >= 0) { d.align = v; d.set |= Declarations::kAlign; }
        }
    }
    if (tag == kTagImg) {
        if (const std::string* w = t.Find(kAttrWidth))
            if (ParsePixelLength(*w, d.width)) d.set |= Declarations::kWidth;
        if (const std::string* h = t.Find(kAttrHeight))
            if (ParsePixelLength(*h, d.height)) d.set |= Declarations::kHeight;
        if (const std::string* a = t.Find(kAttrAlign)) {
            const std::string& v = *a;
            // 0 top, 1 middle, 2 bottom, 3 baseline: the numbers Image casts to VertAlignmentEnum.
            int va = IsWord(v, "top") || IsWord(v, "texttop") ? 0
                   : IsWord(v, "middle") || IsWord(v, "absmiddle") || IsWord(v, "center") ? 1
                   : IsWord(v, "bottom") || IsWord(v, "absbottom") ? 2
                   : IsWord(v, "baseline") ? 3 : -1;
            if (va >= 0) { d.vertAlign = va; d.set |= Declarations::kVertAlign; }
        }
    }
}

// Computed style of an element from its parent's and what it declares, into s
// (its font's storage is kept).
void Inherit(const Style& parent, const Declarations& d, bool block, int baseSize, Style& s) {
    // Starts from a full copy, so whatever is not declared is inherited, background and margins
    // included.
    s = parent;
    if (d.set & Declarations::kColor) s.color = d.color;
    if (d.set & Declarations::kBackground) s.background = d.background;
    if (d.set & Declarations::kFont) s.font = d.font;
    // A relative size refers to the parent's. This has to come before the margins, which are
    // resolved against the element's own new size.
    if (d.set & Declarations::kSize) s.size = ResolveSize(d.size, parent.size, baseSize);
    if (d.set & Declarations::kBold) s.bold = d.bold;
    if (d.set & Declarations::kItalic) s.italic = d.italic;
    if (d.set & Declarations::kDecoration) {
        // The mask tells which decorations were declared and the other field whether they are on,
        // so a rule about underline leaves an inherited strike alone.
        if (d.decorationMask & Declarations::kUnderline) s.underline = (d.decorationOn & Declarations::kUnderline) != 0;
        if (d.decorationMask & Declarations::kStrike) s.strike = (d.decorationOn & Declarations::kStrike) != 0;
        if (d.decorationMask & Declarations::kBlink) s.blink = (d.decorationOn & Declarations::kBlink) != 0;
    }
    // Alignment, margins and indent declared on an inline element have no effect; it keeps the
    // values of the block around it.
    if (block) {
        if (d.set & Declarations::kAlign) s.align = d.align;
        // Baseline has no meaning for a whole block and becomes top.
        if (d.set & Declarations::kVertAlign) s.vertAlign = d.vertAlign == 3 ? 0 : d.vertAlign;
        // Nested blocks indent further; the other margins are the block's own.
        auto clampMargin = [](int v) { return std::max(0, std::min(1000, v)); };
        // A block with 30 pixels inside one with 20 gets 50. The sum is held to 0 to 1000, so deep
        // nesting cannot push text away without end.
        if (d.set & Declarations::kMarginLeft) s.marginLeft = clampMargin(parent.marginLeft + ResolveLength(d.marginLeft, s.size));
        if (d.set & Declarations::kMarginRight) s.marginRight = clampMargin(parent.marginRight + ResolveLength(d.marginRight, s.size));
        // Replaces the parent's value instead of adding to it.
        if (d.set & Declarations::kMarginTop) s.marginTop = clampMargin(ResolveLength(d.marginTop, s.size));
        if (d.set & Declarations::kMarginBottom) s.marginBottom = clampMargin(ResolveLength(d.marginBottom, s.size));
        if (d.set & Declarations::kIndent) s.indent = ResolveLength(d.indent, s.size);
    }
}

// The last path part of a picture's address, without its query.
void ReaderName(const std::string& url, std::string& out) {
    // For "pics/cat.png?x=1" the result is "cat.png"; an address ending in a slash gives an empty
    // name.
    size_t end = url.find_first_of("?#");
    if (end == std::string::npos) end = url.size();
    size_t start = end;
    while (start > 0 && url[start - 1] != '/' && url[start - 1] != '\\') --start;
    out.assign(url, start, end - start);
}

} // namespace

TQMarkupState::TQMarkupState(TQTextPrinter* printer) : p(printer) {
    // The root element answers to "body", so sheet rules for body apply to the whole output
    // although the body tag itself opens no element.
    rootInfo.name = "body";
    Reset();
}

TQMarkupState::Style TQMarkupState::Defaults() const {
    Style s;
    s.font = defaultFont;
    s.size = defaultSize;
    s.color = defaultColor;
    return s;
}

void TQMarkupState::Reset() {
    // Setting the count to zero empties the stack; the frames stay allocated and Open fills them
    // again.
    depth = 0;
    overflow = 0;
    worldSheet.Clear();
    // The printer is not called: cur simply takes the defaults to be what the printer now has, and
    // the next EmitTo sends only what differs from them.
    cur = Defaults();
    base = cur;
    // The base style is not yet cascaded, so the next ApplyDirty must compute it.
    dirty = true;
    canvasEmitted = false;
    text[pending].clear();
    pendingBlank = false;
    atLineStart = true;
    inTitle = false;
    title.clear();
}

void mirelith_markup::InlineStyleCache::Parse(const std::string& style, Declarations& out) {
    // A declaration block means the same wherever it appears, so the text alone is the key and
    // entries stay valid across resets.
    for (size_t k = 0; k < used; ++k)
        if (text[k] == style) {
            out = decls[k];
            return;
        }
    // The slots are filled in a ring: once all are used, the oldest entry is overwritten, whether
    // or not it was asked for lately.
    size_t k = next;
    next = (next + 1) % kEntries;
    if (used < kEntries) ++used;
    text[k] = style;
    // The slot may hold an older entry, whose declarations must not mix with the new ones.
    decls[k].Clear();
    decls[k].Parse(style);
    out = decls[k];
}

// ---- text ----

void TQMarkupState::AddChar(unsigned char c) {
    // Dropping carriage returns makes CR LF count as a single line feed.
    if (c == '\r' || c == 0x7f || (c < 0x20 && c != '\t' && c != '\n')) return;
    // Title text goes into its own buffer and never into the run. Past the limit it is cut off,
    // not refused.
    if (inTitle) {
        if (title.size() < mirelith_markup::kMaxTitle) title += static_cast<char>(c);
        return;
    }
    bool blank = c == ' ' || c == '\t' || c == '\n';
    // With splitWords on, "a b\n\nc" goes out as "a", " ", "b", "\n\n" and "c". A blank followed
    // by a line feed is split in two, but blanks after a line feed join its run.
    if (splitWords && !text[pending].empty()) {
        // Words and blanks go separately; line feeds start a blank run of their own.
        if (blank != pendingBlank || (c == '\n' && text[pending].back() != '\n')) Flush();
    }
    text[pending] += static_cast<char>(c);
    pendingBlank = blank;
}

void TQMarkupState::AddCode(int code) {
    // A character the code page can hold joins the run like typed text. Others cannot be stored
    // there and go to the printer one at a time, with the run flushed first to keep the order.
    int b = CodePointToByte(code);
    if (b >= 0) {
        AddChar(static_cast<unsigned char>(b));
        return;
    }
    if (code < 0x100) return;   // the C1 controls the code page leaves unassigned
    // The title buffer holds code page bytes only, so a placeholder stands for the character.
    if (inTitle) {
        if (title.size() < mirelith_markup::kMaxTitle) title += '?';
        return;
    }
    Flush();
    // Must follow Flush, which sets this flag from the run it sends.
    atLineStart = false;
    p->PutUnicode(code);
}

void TQMarkupState::AddText(const std::string& bytes) {
    // The bytes are taken as plain text: tags and references in them are not looked at again.
    for (char c : bytes) AddChar(static_cast<unsigned char>(c));
}

void TQMarkupState::Flush() {
    std::string& run = text[pending];
    if (run.empty()) return;
    // Set before the printer is called, so a print from inside that call already sees the right
    // line state.
    atLineStart = run.back() == '\n';
    const size_t mine = pending;
    // The last buffer has no next one to switch to. Swapping the text out empties the run before
    // the call, so nested text can collect in it.
    if (mine + 1 >= sizeof text / sizeof text[0]) {
        // Deeper than nested printing goes: hand over a copy.
        std::string copy;
        copy.swap(run);
        if (splitWords && pendingBlank) p->PutSpace(copy.c_str());
        else p->Puts(copy.c_str());
        return;
    }
    // The run is handed over from its own buffer; text a nested print collects
    // meanwhile goes to the next one.
    pending = mine + 1;
    if (splitWords && pendingBlank) p->PutSpace(run.c_str());
    else p->Puts(run.c_str());
    // Only now, because the printer was reading this buffer during the call.
    run.clear();
    if (!text[mine + 1].empty()) text[mine].swap(text[mine + 1]);   // the printer left text: it is next
    pending = mine;
}

void TQMarkupState::EnsureLineStart() {
    // Flushing first brings atLineStart up to date; until then it does not know about the waiting
    // text.
    Flush();
    if (atLineStart) return;
    // Set before the line feed is sent, so a nested print does not add a second one.
    atLineStart = true;
    if (splitWords) p->PutSpace("\n");
    else p->Puts("\n");
}

// ---- style ----

void TQMarkupState::Cascade(const std::vector<const ElementInfo*>& chain, const Frame* f, bool visited,
                            Declarations& out) const {
    // Kept between calls (nothing here calls out, so nothing re-enters).
    std::vector<const Rule*>& agent = agentRules;
    std::vector<const Rule*>& author = authorRules;
    std::vector<const Rule*>& world = worldRules;
    agent.clear();
    author.clear();
    world.clear();
    // The caller must pass out cleared, since declarations only fill what is unset in it. The
    // lists hold pointers into the sheets and the frame and are of use only during this call.
    order.clear();
    AgentSheet().Match(chain, visited, agent, matchScratch);
    defaultSheet.Match(chain, visited, author, matchScratch);
    worldSheet.Match(chain, visited, world, matchScratch);
    // In rising weight: built-in rules, the tag's attributes, both author sheets
    // by specificity (the world's after the default's), the style attribute.
    for (const Rule* r : agent) order.push_back(&r->decls);
    if (f) order.push_back(&f->hints);
    size_t a = 0, w = 0;
    // Merges two lists that must each be in rising specificity. With default rules of 1 and 10 and
    // a world rule of 1, the order is default 1, world 1, default 10. On a tie the world's comes
    // later and so wins.
    while (a < author.size() || w < world.size()) {
        if (w >= world.size() || (a < author.size() && author[a]->specificity <= world[w]->specificity))
            order.push_back(&author[a++]->decls);
        else
            order.push_back(&world[w++]->decls);
    }
    // A null f stands for the root element, which has neither attributes nor a style of its own.
    if (f) order.push_back(&f->inlineDecls);
    // The weightiest first, each later one filling only what is still unset.
    for (size_t k = order.size(); k-- > 0;) out.MergeUnder(*order[k]);
}

void TQMarkupState::Compute(size_t index) {
    std::vector<const ElementInfo*>& chain = chainScratch;
    chain.clear();
    // The chain runs from the root to the element itself, so selectors can look at its ancestors.
    chain.push_back(&rootInfo);
    for (size_t k = 0; k <= index; ++k) chain.push_back(&stack[k].info);
    Frame& f = stack[index];
    // The parent's style is read as it stands, so elements have to be computed from the outside
    // in.
    const Style& parent = index == 0 ? base : stack[index - 1].computed;
    Declarations& d = declScratch;
    d.Clear();
    Cascade(chain, &f, false, d);
    Inherit(parent, d, f.block, base.size, f.computed);
    // A link is cascaded a second time as visited. The printer is handed both colours when the
    // link starts, so both must be known by then.
    if (f.link) {
        d.Clear();
        Cascade(chain, &f, true, d);
        // Only the colour is kept: it depends on nothing but the declarations.
        f.visited = (d.set & Declarations::kColor) ? d.color : parent.color;
    }
}

void TQMarkupState::ComputeAll() {
    std::vector<const ElementInfo*>& chain = chainScratch;
    chain.clear();
    chain.push_back(&rootInfo);
    Declarations& d = declScratch;
    d.Clear();
    Cascade(chain, nullptr, false, d);
    // The level's target serves as working space here; ApplyDirty gives it its final value
    // afterwards.
    Style& defaults = Level().target;
    defaults = Style();
    defaults.font = defaultFont;
    defaults.size = defaultSize;
    defaults.color = defaultColor;
    // The root counts as a block, so margins and alignment set for body take effect.
    Inherit(defaults, d, true, defaultSize, base);
    // Only a background that was declared touches the canvas; the default one does not.
    canvasDeclared = (d.set & Declarations::kBackground) != 0;
    // From the outermost inwards, since each Compute reads the result of the one before.
    for (size_t k = 0; k < depth; ++k) Compute(k);
}

void TQMarkupState::ApplyDirty() {
    if (!dirty) return;
    // Cleared before any printer call, so a nested print does not start the same work again.
    dirty = false;
    ComputeAll();
    // The canvas colour is sent once, and again only when it changes.
    if (canvasDeclared && (!canvasEmitted || canvasEmittedColor != base.background)) {
        Flush();
        canvasEmitted = true;
        canvasEmittedColor = base.background;
        // The canvas now shows this colour, so it is recorded as the current background and EmitTo
        // sends no text background for it.
        cur.background = base.background;
        const Color& c = base.background;
        p->SetCanvasColor(c.r, c.g, c.b, c.a);
    }
    Style& target = Level().target;
    // A copy, because the frame may be reused by a nested print while EmitTo is still calling the
    // printer.
    target = depth == 0 ? base : stack[depth - 1].computed;
    EmitTo(target, false);
}

static bool SameStyle(const Style& a, const Style& b) {
    // Has to cover every field EmitTo sends: a difference missed here would never reach the
    // printer.
    return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike && a.blink == b.blink && a.color == b.color &&
           a.background == b.background && a.align == b.align && a.vertAlign == b.vertAlign &&
           a.indent == b.indent && a.marginLeft == b.marginLeft && a.marginRight == b.marginRight &&
           a.marginTop == b.marginTop && a.marginBottom == b.marginBottom;
}

// t stays unchanged while the printer is called (the callers pass their level's copy).
void TQMarkupState::EmitTo(const Style& t, bool reset) {
    // Text runs on unbroken across elements that change nothing.
    if (SameStyle(t, cur)) return;
    // The waiting text was written under the old style and must go out before anything changes.
    Flush();
    // What differs from the state the printer is in now.
    const Style& was = cur;
    // All differences are taken now, because was refers to cur, which is overwritten below.
    bool align = t.align != was.align, vertAlign = t.vertAlign != was.vertAlign;
    bool margins = t.indent != was.indent || t.marginLeft != was.marginLeft || t.marginRight != was.marginRight ||
                   t.marginTop != was.marginTop || t.marginBottom != was.marginBottom;
    bool font = t.font != was.font, size = t.size != was.size, bold = t.bold != was.bold;
    bool italic = t.italic != was.italic, underline = t.underline != was.underline;
    bool strike = t.strike != was.strike, blink = t.blink != was.blink;
    bool color = t.color != was.color, background = t.background != was.background;
    cur = t;   // first, so that a printer calling back in sees the new state
    if (align) p->SetAlignment(static_cast<AlignmentEnum>(t.align));
    if (vertAlign) p->SetVertAlignment(static_cast<AlignmentEnum>(t.vertAlign));
    if (margins) p->SetMargins(t.indent, t.marginLeft, t.marginRight, t.marginTop, t.marginBottom);
    if (font) {
        const char* spec = t.font.empty() ? nullptr : t.font.c_str();
        // An empty font name means the printer's default, which only ResetFont with null can ask
        // for, even while opening an element.
        if (reset || !spec) p->ResetFont(spec);
        else p->SetFont(spec);
    }
    if (size) {
        // reset is true when elements close. Font, size and the two colours then use the Reset
        // calls, while the other properties have one setter for both directions.
        if (reset) p->ResetSize(t.size);
        else p->SetSize(t.size);
    }
    if (bold) p->SetBold(t.bold);
    if (italic) p->SetItalic(t.italic);
    if (underline) p->SetUnderline(t.underline);
    if (strike) p->SetStrike(t.strike);
    if (blink) p->SetBlink(t.blink);
    if (color) {
        if (reset) p->ResetColor(t.color.r, t.color.g, t.color.b, t.color.a);
        else p->SetColor(t.color.r, t.color.g, t.color.b, t.color.a);
    }
    if (background) {
        if (reset) p->ResetBgColor(t.background.r, t.background.g, t.background.b, t.background.a);
        else p->SetBgColor(t.background.r, t.background.g, t.background.b, t.background.a);
    }
}

// ---- elements ----

void TQMarkupState::Open(int tag, const ScannedTag& t) {
    const TagDef* def = &kTags[tag];
    // Elements beyond the depth limit are only counted, so their text still prints in the style of
    // the last one that fitted. Close uses the count to pair their closing tags.
    if (depth >= mirelith_markup::kMaxDepth) {
        ++overflow;
        return;
    }
    const std::string* href = tag == kTagA ? t.Find(kAttrHref) : nullptr;
    size_t hb = 0, he = 0;
    if (href) {
        TrimRange(*href, hb, he);
        if (he == hb) href = nullptr;   // a link to nowhere is plain text
    }
    if (href) {
        // Links do not nest: a new one ends the open one.
        for (size_t k = depth; k-- > 0;)
            if (stack[k].link) { CloseTo(k); break; }
    }
    // Frames are reused from earlier elements, so each field is set again below. Growing the
    // vector can move the frames, and no reference to one may be held across this line.
    if (depth == stack.size()) stack.emplace_back();
    Frame& f = stack[depth];
    f.tag = tag;
    ParseElementInfo(def->name, t, f.info);
    f.block = def->kind == kBlock;
    f.link = href != nullptr;
    f.info.isLink = f.link;
    f.visited = Color();
    f.href.clear();
    f.title.clear();
    if (f.link) {
        f.href.assign(*href, hb, he - hb);
        if (const std::string* title = t.Find(kAttrTitle)) f.title = *title;
    }
    // Attribute declarations and the style attribute are kept in the frame because ComputeAll
    // cascades the open elements again when a new sheet arrives.
    Hints(tag, t, f.hints);
    f.inlineDecls.Clear();
    if (const std::string* st = t.Find(kAttrStyle)) inlineStyles.Parse(*st, f.inlineDecls);
    ++depth;
    Compute(depth - 1);
    // What the calls below need, kept at this level: a print from inside them
    // may open and close elements.
    mirelith_markup::LevelScratch& top = Level();
    top.target = f.computed;
    top.visited = f.visited;
    top.block = f.block;
    top.link = f.link;
    if (top.link) {
        top.text1 = f.href;
        top.text2 = f.title;
    }
    // Comes before the new style is sent, so the line break still belongs to the element outside.
    if (top.block) EnsureLineStart();
    EmitTo(top.target, false);
    if (top.link) {
        // EmitTo returns without flushing when no style changes, and the text before the link must
        // not end up inside it.
        Flush();
        // An open link counts as content on the line, so a block directly inside it starts a new
        // one.
        atLineStart = false;
        const Color& c = top.target.color;
        p->SetLinkStart(top.text1.c_str(), top.text2.c_str(), top.visited.r, top.visited.g, top.visited.b,
                        top.visited.a, c.r, c.g, c.b, c.a);
    }
}

// Closes the element at index and everything opened inside it. In "<b><i>x</b>" the closing b ends
// the i as well, and a later closing i finds nothing to close.
void TQMarkupState::CloseTo(size_t index) {
    if (index >= depth) return;
    bool link = false, block = false;
    // Gathered before depth drops, since the frames above it may be refilled as soon as the
    // printer is called.
    for (size_t k = index; k < depth; ++k) {
        link = link || stack[k].link;
        block = block || stack[k].block;
    }
    // Lowered before the calls below, so a nested print sees these elements as closed.
    depth = index;
    // The link ends before the outer style returns, the reverse of the order in Open. Links do not
    // nest, so a single end is enough.
    if (link) {
        Flush();
        p->SetLinkEnd();
    }
    if (block) EnsureLineStart();
    Style& target = Level().target;
    target = depth == 0 ? base : stack[depth - 1].computed;
    EmitTo(target, true);
}

void TQMarkupState::Close(int tag) {
    // While elements beyond the depth limit are open, a closing tag of whatever name only lowers
    // the count. With two of them, the third closing tag is the first to reach the stack.
    if (overflow > 0) {
        --overflow;
        return;
    }
    // Searched from the innermost element, so of two open ones with the same tag the inner one
    // closes.
    for (size_t k = depth; k-- > 0;)
        if (stack[k].tag == tag) {
            CloseTo(k);
            return;
        }
    // A closing tag with nothing open to close is dropped.
}

void TQMarkupState::Image(const ScannedTag& t) {
    // The texts live in the level's scratch space because the printer is called while they are in
    // use.
    mirelith_markup::LevelScratch& lv = Level();
    std::string& src = lv.text1;
    std::string& alt = lv.text2;
    src.clear();
    if (const std::string* srcAttr = t.Find(kAttrSrc)) {
        size_t b, e;
        TrimRange(*srcAttr, b, e);
        src.assign(*srcAttr, b, e - b);
    }
    alt.clear();
    if (const std::string* altAttr = t.Find(kAttrAlt)) alt = *altAttr;
    // The alternative text takes the place of a picture without an address, with one that is too
    // long, or with one the printer does not accept. The printer is asked last, so it never sees
    // an empty or overlong address.
    if (src.empty() || src.size() > mirelith_markup::kMaxUrl || !p->ValidateResourceFile(src.c_str())) {
        AddText(alt);
        return;
    }
    // A picture never goes on the stack, but it is styled as a child of the innermost open
    // element, with a chain and frame of its own.
    Frame& f = imageFrame;
    f.tag = kTagImg;
    ParseElementInfo("img", t, f.info);
    Hints(kTagImg, t, f.hints);
    f.inlineDecls.Clear();
    if (const std::string* st = t.Find(kAttrStyle)) inlineStyles.Parse(*st, f.inlineDecls);
    std::vector<const ElementInfo*>& chain = chainScratch;
    chain.clear();
    chain.push_back(&rootInfo);
    for (size_t k = 0; k < depth; ++k) chain.push_back(&stack[k].info);
    chain.push_back(&f.info);
    Declarations& d = declScratch;
    d.Clear();
    Cascade(chain, &f, false, d);
    // 0 stands for a size nobody declared. These values are copied out before Flush, as a nested
    // print may overwrite the shared declarations.
    int width = (d.set & Declarations::kWidth) ? d.width : 0;
    int height = (d.set & Declarations::kHeight) ? d.height : 0;
    VertAlignmentEnum va = (d.set & Declarations::kVertAlign) ? static_cast<VertAlignmentEnum>(d.vertAlign)
                                                                : VALIGN_BASELINE;
    Flush();
    atLineStart = false;
    ReaderName(src, lv.text3);
    p->PutUrlImage(src.c_str(), height, width, alt.c_str(), va, lv.text3.c_str(), width, height);
}

void TQMarkupState::StyleBlock(const std::string& css) {
    // css.c_str() ends at the first zero byte, so a sheet holding one is read only up to there.
    worldSheet.Parse(css.c_str());
    // Elements already open are styled again at once, so a sheet in the middle of the text also
    // affects what follows inside them.
    dirty = true;
    ApplyDirty();
}

namespace {

void Release(std::string& s) {
    // Swapping with a new string gives the memory back; clear() would keep it.
    if (s.capacity() > mirelith_markup::kMaxKept) std::string().swap(s);
}

void Release(Frame& f) {
    Release(f.info.id);
    for (std::string& c : f.info.classes) Release(c);
    Release(f.href);
    Release(f.title);
}

} // namespace

void TQMarkupState::ReleaseLarge() {
    // Checked on every call, as a run can grow without any long attribute. A run that still holds
    // text is left alone.
    for (std::string& run : text)
        if (run.empty() && run.capacity() > mirelith_markup::kMaxKeptRun) std::string().swap(run);
    // The walk over all kept texts is needed only after a tag stored an oversized value.
    if (!bigKept) return;
    bigKept = false;
    for (Frame& f : stack) Release(f);
    Release(imageFrame);
    for (mirelith_markup::ScannedTag& t : tagScratch) {
        Release(t.name);
        for (std::string& v : t.values) Release(v);
    }
    for (mirelith_markup::LevelScratch& lv : level) {
        Release(lv.text1);
        Release(lv.text2);
        Release(lv.text3);
    }
    for (std::string& k : inlineStyles.text) Release(k);
}

// ---- the scanner ----

void TQMarkupState::Parse(const char* s, size_t n) {
    // Searches for a closing "-->", "</style" or "</title" that failed once fail
    // for the rest of the text too; remembering that keeps the scan linear.
    bool noCommentEnd = false, noStyleEnd = false, noTitleEnd = false;
    size_t i = 0;
    // One tag record for the whole text (and one for each level of nested
    // printing): its texts keep their storage from tag to tag.
    ScannedTag& t = tagScratch[nesting < 0 ? 0 : nesting > mirelith_markup::kMaxNesting ? mirelith_markup::kMaxNesting : nesting];
    while (i < n) {
        char c = s[i];
        if (c == '&') {
            int code;
            size_t len = DecodeReference(s, n, i, code);
            if (len) {
                AddCode(code);
                i += len;
            } else {
                // Only the '&' itself is consumed, and what follows is scanned as ordinary text.
                AddChar('&');
                ++i;
            }
            continue;
        }
        if (c != '<') {
            // The first character goes through AddChar, which settles whether the waiting run must
            // be flushed. After that the rest of the word can be appended directly.
            AddChar(static_cast<unsigned char>(c));
            ++i;
            // The rest of a word goes on the run at once: bytes that are neither
            // blanks, controls nor markup change nothing but the run's length.
            if (!inTitle && i < n && !pendingBlank && !text[pending].empty()) {
                size_t j = i;
                while (j < n) {
                    unsigned char u = static_cast<unsigned char>(s[j]);
                    if (u <= 0x20 || u == 0x7f || u == '&' || u == '<') break;
                    ++j;
                }
                text[pending].append(s + i, j - i);
                i = j;
            }
            continue;
        }
        // Comments and declarations.
        if (i + 1 < n && s[i + 1] == '!') {
            if (i + 3 < n && s[i + 2] == '-' && s[i + 3] == '-') {
                size_t end = std::string::npos;
                if (!noCommentEnd) {
                    // The search starts behind the opening dashes, so "<!-->" does not close
                    // itself.
                    for (size_t k = i + 4; k + 2 < n; ++k)
                        if (s[k] == '-' && s[k + 1] == '-' && s[k + 2] == '>') { end = k; break; }
                }
                if (end == std::string::npos) {
                    noCommentEnd = true;
                    // A comment that never ends is shown as text, so a stray "<!--" does not
                    // swallow the remainder.
                    AddChar('<');
                    ++i;
                } else {
                    i = end + 3;
                }
                continue;
            }
            size_t k = i + 2;
            while (k < n && s[k] != '>' && s[k] != '<' && k - i <= mirelith_markup::kMaxTag) ++k;
            // A declaration such as <!DOCTYPE html> is dropped without output. When another '<',
            // the size limit or the end comes first, it is shown as text.
            if (k < n && s[k] == '>') {
                i = k + 1;
            } else {
                AddChar('<');
                ++i;
            }
            continue;
        }
        // The record is reused, so everything ScanTag relies on is cleared. Old values may stay,
        // as they are read only where present is set.
        t.name.clear();
        for (bool& b : t.present) b = false;
        t.attributes = 0;
        t.end = t.selfClose = t.big = false;
        t.length = 0;
        int tag = -1;
        if (ScanTag(s, n, i, t)) tag = FindTag(t.name);
        // Noted before the tag is looked up, because an unknown tag also leaves its values in the
        // record.
        if (t.big) bigKept = true;
        if (tag < 0) {
            // Not markup we know: the text shows as written.
            AddChar('<');
            // Moving on by one character lets markup inside the rejected part count: in "<foo <b>"
            // the b still opens.
            ++i;
            continue;
        }
        const TagDef* def = &kTags[tag];
        i += t.length;
        if (t.end) {
            // Closing tags of the other kinds, such as </br> or </body>, do nothing.
            if (def->kind == kInline || def->kind == kBlock || def->kind == kLink) Close(tag);
            continue;
        }
        switch (def->kind) {
        case kStructural:
            break;
        case kVoid:
            // A line break is a character in the run and follows the same splitting rules as a
            // typed line feed. The wbr tag matches none of these cases and has no effect.
            if (tag == kTagBr) AddChar('\n');
            else if (tag == kTagHr) { Flush(); atLineStart = true; p->HLine(); }
            else if (tag == kTagBeep) { Flush(); p->Beep(); }
            else if (tag == kTagImg) Image(t);
            break;
        case kRaw: {
            bool style = tag == kTagStyle;
            // Raw text up to the closing tag, or to the end of the text when there is none.
            size_t bodyStart = i, bodyEnd = i;
            // A self-closed style or title has an empty body, and the text after it is parsed
            // normally.
            if (!t.selfClose) {
                bool& missing = style ? noStyleEnd : noTitleEnd;
                size_t end = missing ? std::string::npos : FindNoCase(s, n, i, style ? "</style" : "</title");
                if (end == std::string::npos) {
                    missing = true;
                    bodyEnd = n;
                    i = n;
                } else {
                    bodyEnd = end;
                    // The closing tag may carry blanks before its '>'; without a '>' the rest of
                    // the text is used up.
                    size_t gt = end;
                    while (gt < n && s[gt] != '>') ++gt;
                    i = gt < n ? gt + 1 : n;
                }
            }
            if (style) {
                // Text in front of the sheet goes out in the style it was written under.
                Flush();
                StyleBlock(std::string(s + bodyStart, bodyEnd - bodyStart));
            } else {
                Flush();
                p->SetTitleStart();
                // References end with the body, as they would in a copy of it.
                const char* body = s + bodyStart;
                size_t bodyLen = bodyEnd - bodyStart;
                // Only references are decoded in a title; tags in it stay as written. Passing
                // bodyLen keeps a reference from reading on into the closing tag.
                for (size_t k = 0; k < bodyLen;) {
                    int code;
                    size_t len = body[k] == '&' ? DecodeReference(body, bodyLen, k, code) : 0;
                    if (len) { AddCode(code); k += len; }
                    else AddChar(static_cast<unsigned char>(body[k++]));
                }
                Flush();
                p->SetTitleEnd();
            }
            break;
        }
        // The inline, block and link kinds.
        default:
            if (t.selfClose) break;   // <b/> opens nothing
            Open(tag, t);
            break;
        }
    }
    // Sends the last run. Elements still open stay on the stack, so a later call continues inside
    // them until they are closed or Reset runs.
    Flush();
}
