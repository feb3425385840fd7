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
    static const StyleSheet sheet = [] {
        StyleSheet s;
        s.Parse(kAgentSheet);
        return s;
    }();
    return sheet;
}

enum TagKind { kInline, kBlock, kLink, kVoid, kRaw, kStructural };

struct TagDef {
    const char* name;
    TagKind kind;
};

const TagDef kTags[] = {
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

// Tags by length and first letter: a name is compared with the one or two
// tags that share both, never with the whole list.
struct TagIndex {
    static constexpr size_t kLongest = 6;
    static constexpr int kPerBucket = 4;
    signed char bucket[kLongest + 1][26][kPerBucket];

    TagIndex() {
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

// name: lower case.
const TagDef* FindTag(const std::string& name) {
    size_t len = name.size();
    if (len == 0 || len > TagIndex::kLongest || name[0] < 'a' || name[0] > 'z') return nullptr;
    const signed char* b = Tags().bucket[len][name[0] - 'a'];
    for (int k = 0; k < TagIndex::kPerBucket && b[k] >= 0; ++k)
        if (std::memcmp(kTags[b[k]].name, name.data(), len) == 0) return &kTags[b[k]];
    return nullptr;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A character reference at s[i] == '&': its code point and length, or 0 when it is none.
size_t DecodeReference(const char* s, size_t n, size_t i, int& code) {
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
        if (digits == 0 || digits > 8 || j >= n || s[j] != ';') return 0;
        if (v <= 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
        code = static_cast<int>(v);
        return j + 1 - i;
    }
    size_t start = j;
    while (j < n && j - start <= 10 && (IsAlpha(s[j]) || IsDigit(s[j]))) ++j;
    if (j == start || j - start > 10 || j >= n || s[j] != ';') return 0;
    int c = LookupEntity(s + start, j - start);
    if (c < 0) return 0;
    code = c;
    return j + 1 - i;
}

// Attribute values: references decoded into code page bytes ("?" for the rest),
// tabs and line breaks made blanks, other control bytes dropped.
std::string DecodeValue(const char* s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n;) {
        int code;
        size_t len = s[i] == '&' ? DecodeReference(s, n, i, code) : 0;
        int b;
        if (len) {
            i += len;
            b = CodePointToByte(code);
            if (b < 0 && code < 0x100) continue;
            if (b < 0) b = '?';
        } else {
            b = static_cast<unsigned char>(s[i++]);
        }
        if (b == '\t' || b == '\n' || b == '\r') b = ' ';
        if (b < 0x20 || b == 0x7f) continue;
        out += static_cast<char>(b);
    }
    return out;
}

struct ScannedTag {
    std::string name;
    std::vector<Attribute> attrs;
    bool end = false;
    bool selfClose = false;
    size_t length = 0;
};

// A tag at s[i] == '<'. Fails (false) on a '<' inside it, the end of the text or
// kMaxTag bytes, so every byte is scanned a bounded number of times.
bool ScanTag(const char* s, size_t n, size_t i, ScannedTag& t) {
    size_t j = i + 1;
    if (j < n && s[j] == '/') { t.end = true; ++j; }
    if (j >= n || !IsAlpha(s[j])) return false;
    while (j < n && (IsAlpha(s[j]) || IsDigit(s[j]) || s[j] == '-')) {
        if (t.name.size() >= kMaxTagName) return false;
        t.name += static_cast<char>(s[j] >= 'A' && s[j] <= 'Z' ? s[j] - 'A' + 'a' : s[j]);
        ++j;
    }
    for (;;) {
        while (j < n && IsBlank(s[j])) ++j;
        if (j >= n || s[j] == '<' || j - i > kMaxTag) return false;
        if (s[j] == '>') { t.length = j + 1 - i; return true; }
        if (s[j] == '/') {
            if (j + 1 < n && s[j + 1] == '>') { t.selfClose = true; t.length = j + 2 - i; return true; }
            ++j;
            continue;
        }
        size_t nameStart = j;
        while (j < n && !IsBlank(s[j]) && s[j] != '=' && s[j] != '>' && s[j] != '<' && s[j] != '/') ++j;
        if (j == nameStart) ++j;   // a stray '=': skip it
        std::string name = Lower(std::string(s + nameStart, std::min(j - nameStart, kMaxAttributeName)));
        while (j < n && IsBlank(s[j])) ++j;
        std::string value;
        if (j < n && s[j] == '=') {
            ++j;
            while (j < n && IsBlank(s[j])) ++j;
            if (j >= n) return false;
            size_t vs, ve;
            if (s[j] == '"' || s[j] == '\'') {
                char q = s[j++];
                vs = j;
                while (j < n && s[j] != q) {
                    if (s[j] == '<' || j - i > kMaxTag) return false;
                    ++j;
                }
                if (j >= n) return false;
                ve = j++;
            } else {
                vs = j;
                while (j < n && !IsBlank(s[j]) && s[j] != '>') {
                    if (s[j] == '<') return false;
                    ++j;
                }
                ve = j;
            }
            value = DecodeValue(s + vs, ve - vs);
        }
        if (!name.empty() && name != "=" && t.attrs.size() < kMaxAttributes) t.attrs.push_back({name, value});
    }
}

const std::string* FindAttr(const std::vector<Attribute>& attrs, const char* name) {
    for (const Attribute& a : attrs)
        if (a.name == name) return &a.value;
    return nullptr;
}

std::string TrimCopy(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Case-insensitive search for an ASCII needle; npos when absent.
size_t FindNoCase(const char* s, size_t n, size_t from, const char* needle) {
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

void ParseElementInfo(const std::string& tag, const std::vector<Attribute>& attrs, ElementInfo& info) {
    info.name = tag;
    if (const std::string* id = FindAttr(attrs, "id")) info.id = Lower(TrimCopy(*id));
    if (const std::string* cls = FindAttr(attrs, "class")) {
        std::string c = Lower(*cls), word;
        for (size_t k = 0; k <= c.size(); ++k) {
            if (k == c.size() || IsBlank(c[k])) {
                if (!word.empty() && info.classes.size() < kMaxClasses) info.classes.push_back(word);
                word.clear();
            } else {
                word += c[k];
            }
        }
    }
}

int AlignWord(const std::string& v) {
    std::string a = Lower(TrimCopy(v));
    if (a == "center" || a == "middle") return 1;
    if (a == "right") return 2;
    if (a == "left" || a == "justify") return 0;
    return -1;
}

// Old "size" of a font tag: 1-7, or +n / -n from 3.
bool FontSizeAttr(const std::string& raw, Length& out) {
    std::string v = TrimCopy(raw);
    if (v.empty() || v.size() > 4) return false;
    int sign = 0;
    size_t k = 0;
    if (v[0] == '+') { sign = 1; k = 1; }
    else if (v[0] == '-') { sign = -1; k = 1; }
    if (k >= v.size()) return false;
    int n = 0;
    for (; k < v.size(); ++k) {
        if (!IsDigit(v[k])) return false;
        n = n * 10 + (v[k] - '0');
    }
    if (sign) n = 3 + sign * n;
    n = std::max(1, std::min(7, n));
    static const double kFactor[] = {0, 3.0 / 4, 8.0 / 9, 1, 6.0 / 5, 3.0 / 2, 2, 3};
    out = {Length::Base, kFactor[n]};
    return true;
}

Declarations Hints(const std::string& tag, const std::vector<Attribute>& attrs) {
    Declarations d;
    if (tag == "font") {
        if (const std::string* c = FindAttr(attrs, "color"))
            if (ParseColor(*c, d.color, true)) d.set |= Declarations::kColor;
        if (const std::string* f = FindAttr(attrs, "face"))
            if (ParseFontFamilies(*f, d.font)) d.set |= Declarations::kFont;
        if (const std::string* sz = FindAttr(attrs, "size"))
            if (FontSizeAttr(*sz, d.size)) d.set |= Declarations::kSize;
    }
    if (tag == "div" || tag == "p" || tag == "center") {
        if (const std::string* a = FindAttr(attrs, "align")) {
            int v = AlignWord(*a);
            if (v >= 0) { d.align = v; d.set |= Declarations::kAlign; }
        }
    }
    if (tag == "img") {
        if (const std::string* w = FindAttr(attrs, "width"))
            if (ParsePixelLength(*w, d.width)) d.set |= Declarations::kWidth;
        if (const std::string* h = FindAttr(attrs, "height"))
            if (ParsePixelLength(*h, d.height)) d.set |= Declarations::kHeight;
        if (const std::string* a = FindAttr(attrs, "align")) {
            std::string v = Lower(TrimCopy(*a));
            int va = v == "top" || v == "texttop" ? 0
                   : v == "middle" || v == "absmiddle" || v == "center" ? 1
                   : v == "bottom" || v == "absbottom" ? 2
                   : v == "baseline" ? 3 : -1;
            if (va >= 0) { d.vertAlign = va; d.set |= Declarations::kVertAlign; }
        }
    }
    return d;
}

// Computed style of an element from its parent's and what it declares.
Style Inherit(const Style& parent, const Declarations& d, bool block, int baseSize) {
    Style s = parent;
    if (d.set & Declarations::kColor) s.color = d.color;
    if (d.set & Declarations::kBackground) s.background = d.background;
    if (d.set & Declarations::kFont) s.font = d.font;
    if (d.set & Declarations::kSize) s.size = ResolveSize(d.size, parent.size, baseSize);
    if (d.set & Declarations::kBold) s.bold = d.bold;
    if (d.set & Declarations::kItalic) s.italic = d.italic;
    if (d.set & Declarations::kDecoration) {
        if (d.decorationMask & Declarations::kUnderline) s.underline = (d.decorationOn & Declarations::kUnderline) != 0;
        if (d.decorationMask & Declarations::kStrike) s.strike = (d.decorationOn & Declarations::kStrike) != 0;
        if (d.decorationMask & Declarations::kBlink) s.blink = (d.decorationOn & Declarations::kBlink) != 0;
    }
    if (block) {
        if (d.set & Declarations::kAlign) s.align = d.align;
        if (d.set & Declarations::kVertAlign) s.vertAlign = d.vertAlign == 3 ? 0 : d.vertAlign;
        // Nested blocks indent further; the other margins are the block's own.
        auto clampMargin = [](int v) { return std::max(0, std::min(1000, v)); };
        if (d.set & Declarations::kMarginLeft) s.marginLeft = clampMargin(parent.marginLeft + ResolveLength(d.marginLeft, s.size));
        if (d.set & Declarations::kMarginRight) s.marginRight = clampMargin(parent.marginRight + ResolveLength(d.marginRight, s.size));
        if (d.set & Declarations::kMarginTop) s.marginTop = clampMargin(ResolveLength(d.marginTop, s.size));
        if (d.set & Declarations::kMarginBottom) s.marginBottom = clampMargin(ResolveLength(d.marginBottom, s.size));
        if (d.set & Declarations::kIndent) s.indent = ResolveLength(d.indent, s.size);
    }
    return s;
}

std::string ReaderName(const std::string& url) {
    std::string u = url.substr(0, url.find_first_of("?#"));
    size_t slash = u.find_last_of("/\\");
    return slash == std::string::npos ? u : u.substr(slash + 1);
}

} // namespace

TQMarkupState::TQMarkupState(TQTextPrinter* printer) : p(printer) {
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
    stack.clear();
    overflow = 0;
    worldSheet.Clear();
    cur = Defaults();
    base = cur;
    dirty = true;
    canvasEmitted = false;
    pending.clear();
    pendingBlank = false;
    atLineStart = true;
    inTitle = false;
    title.clear();
}

// ---- text ----

void TQMarkupState::AddChar(unsigned char c) {
    if (c == '\r' || c == 0x7f || (c < 0x20 && c != '\t' && c != '\n')) return;
    if (inTitle) {
        if (title.size() < mirelith_markup::kMaxTitle) title += static_cast<char>(c);
        return;
    }
    bool blank = c == ' ' || c == '\t' || c == '\n';
    if (splitWords && !pending.empty()) {
        // Words and blanks go separately; line feeds start a blank run of their own.
        if (blank != pendingBlank || (c == '\n' && pending.back() != '\n')) Flush();
    }
    pending += static_cast<char>(c);
    pendingBlank = blank;
}

void TQMarkupState::AddCode(int code) {
    int b = CodePointToByte(code);
    if (b >= 0) {
        AddChar(static_cast<unsigned char>(b));
        return;
    }
    if (code < 0x100) return;   // the C1 controls the code page leaves unassigned
    if (inTitle) {
        if (title.size() < mirelith_markup::kMaxTitle) title += '?';
        return;
    }
    Flush();
    atLineStart = false;
    p->PutUnicode(code);
}

void TQMarkupState::AddText(const std::string& bytes) {
    for (char c : bytes) AddChar(static_cast<unsigned char>(c));
}

void TQMarkupState::Flush() {
    if (pending.empty()) return;
    std::string text;
    text.swap(pending);
    atLineStart = text.back() == '\n';
    if (splitWords && pendingBlank) p->PutSpace(text.c_str());
    else p->Puts(text.c_str());
    // The buffer goes back for the next text unless the printer wrote more
    // meanwhile (a nested print).
    if (pending.empty()) {
        text.clear();
        pending.swap(text);
    }
}

void TQMarkupState::EnsureLineStart() {
    Flush();
    if (atLineStart) return;
    atLineStart = true;
    if (splitWords) p->PutSpace("\n");
    else p->Puts("\n");
}

// ---- style ----

void TQMarkupState::Cascade(const std::vector<const ElementInfo*>& chain, const Frame* f, bool visited,
                            Declarations& out) const {
    // Kept between calls (nothing here calls out, so nothing re-enters).
    thread_local std::vector<const Rule*> agent, author, world;
    thread_local std::vector<const Declarations*> order;
    agent.clear();
    author.clear();
    world.clear();
    order.clear();
    AgentSheet().Match(chain, visited, agent);
    defaultSheet.Match(chain, visited, author);
    worldSheet.Match(chain, visited, world);
    // In rising weight: built-in rules, the tag's attributes, both author sheets
    // by specificity (the world's after the default's), the style attribute.
    for (const Rule* r : agent) order.push_back(&r->decls);
    if (f) order.push_back(&f->hints);
    size_t a = 0, w = 0;
    while (a < author.size() || w < world.size()) {
        if (w >= world.size() || (a < author.size() && author[a]->specificity <= world[w]->specificity))
            order.push_back(&author[a++]->decls);
        else
            order.push_back(&world[w++]->decls);
    }
    if (f) order.push_back(&f->inlineDecls);
    // The weightiest first, each later one filling only what is still unset.
    for (size_t k = order.size(); k-- > 0;) out.MergeUnder(*order[k]);
}

void TQMarkupState::Compute(size_t index) {
    std::vector<const ElementInfo*>& chain = chainScratch;
    chain.clear();
    chain.push_back(&rootInfo);
    for (size_t k = 0; k <= index; ++k) chain.push_back(&stack[k].info);
    Frame& f = stack[index];
    const Style& parent = index == 0 ? base : stack[index - 1].computed;
    Declarations d;
    Cascade(chain, &f, false, d);
    f.computed = Inherit(parent, d, f.block, base.size);
    if (f.link) {
        Declarations v;
        Cascade(chain, &f, true, v);
        f.visited = Inherit(parent, v, false, base.size).color;
    }
}

void TQMarkupState::ComputeAll() {
    std::vector<const ElementInfo*> chain{&rootInfo};
    Declarations d;
    Cascade(chain, nullptr, false, d);
    base = Inherit(Defaults(), d, true, defaultSize);
    canvasDeclared = (d.set & Declarations::kBackground) != 0;
    for (size_t k = 0; k < stack.size(); ++k) Compute(k);
}

void TQMarkupState::ApplyDirty() {
    if (!dirty) return;
    dirty = false;
    ComputeAll();
    if (canvasDeclared && (!canvasEmitted || canvasEmittedColor != base.background)) {
        Flush();
        canvasEmitted = true;
        canvasEmittedColor = base.background;
        cur.background = base.background;
        const Color& c = base.background;
        p->SetCanvasColor(c.r, c.g, c.b, c.a);
    }
    Style target = stack.empty() ? base : stack.back().computed;
    EmitTo(target, false);
}

static bool SameStyle(const Style& a, const Style& b) {
    return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike && a.blink == b.blink && a.color == b.color &&
           a.background == b.background && a.align == b.align && a.vertAlign == b.vertAlign &&
           a.indent == b.indent && a.marginLeft == b.marginLeft && a.marginRight == b.marginRight &&
           a.marginTop == b.marginTop && a.marginBottom == b.marginBottom;
}

void TQMarkupState::EmitTo(const Style& t, bool reset) {
    // Text runs on unbroken across elements that change nothing.
    if (SameStyle(t, cur)) return;
    Flush();
    Style was = cur;
    cur = t;   // first, so that a printer calling back in sees the new state
    if (t.align != was.align) p->SetAlignment(static_cast<AlignmentEnum>(t.align));
    if (t.vertAlign != was.vertAlign) p->SetVertAlignment(static_cast<AlignmentEnum>(t.vertAlign));
    if (t.indent != was.indent || t.marginLeft != was.marginLeft || t.marginRight != was.marginRight ||
        t.marginTop != was.marginTop || t.marginBottom != was.marginBottom)
        p->SetMargins(t.indent, t.marginLeft, t.marginRight, t.marginTop, t.marginBottom);
    if (t.font != was.font) {
        const char* spec = t.font.empty() ? nullptr : t.font.c_str();
        if (reset || !spec) p->ResetFont(spec);
        else p->SetFont(spec);
    }
    if (t.size != was.size) {
        if (reset) p->ResetSize(t.size);
        else p->SetSize(t.size);
    }
    if (t.bold != was.bold) p->SetBold(t.bold);
    if (t.italic != was.italic) p->SetItalic(t.italic);
    if (t.underline != was.underline) p->SetUnderline(t.underline);
    if (t.strike != was.strike) p->SetStrike(t.strike);
    if (t.blink != was.blink) p->SetBlink(t.blink);
    if (t.color != was.color) {
        if (reset) p->ResetColor(t.color.r, t.color.g, t.color.b, t.color.a);
        else p->SetColor(t.color.r, t.color.g, t.color.b, t.color.a);
    }
    if (t.background != was.background) {
        if (reset) p->ResetBgColor(t.background.r, t.background.g, t.background.b, t.background.a);
        else p->SetBgColor(t.background.r, t.background.g, t.background.b, t.background.a);
    }
}

// ---- elements ----

void TQMarkupState::Open(const std::string& tag, const std::vector<Attribute>& attrs) {
    const TagDef* def = FindTag(tag);
    if (stack.size() >= mirelith_markup::kMaxDepth) {
        ++overflow;
        return;
    }
    const std::string* href = tag == "a" ? FindAttr(attrs, "href") : nullptr;
    if (href && TrimCopy(*href).empty()) href = nullptr;   // a link to nowhere is plain text
    if (href) {
        // Links do not nest: a new one ends the open one.
        for (size_t k = stack.size(); k-- > 0;)
            if (stack[k].link) { CloseTo(k); break; }
    }
    Frame f;
    f.tag = tag;
    ParseElementInfo(tag, attrs, f.info);
    f.block = def->kind == kBlock;
    f.link = href != nullptr;
    f.info.isLink = f.link;
    if (f.link) {
        f.href = TrimCopy(*href);
        if (const std::string* t = FindAttr(attrs, "title")) f.title = *t;
    }
    f.hints = Hints(tag, attrs);
    if (const std::string* st = FindAttr(attrs, "style")) f.inlineDecls.Parse(*st);
    stack.push_back(std::move(f));
    Compute(stack.size() - 1);
    Frame top = stack.back();
    if (top.block) EnsureLineStart();
    EmitTo(top.computed, false);
    if (top.link) {
        Flush();
        atLineStart = false;
        p->SetLinkStart(top.href.c_str(), top.title.c_str(), top.visited.r, top.visited.g, top.visited.b,
                        top.visited.a, top.computed.color.r, top.computed.color.g, top.computed.color.b,
                        top.computed.color.a);
    }
}

void TQMarkupState::CloseTo(size_t index) {
    if (index >= stack.size()) return;
    bool link = false, block = false;
    for (size_t k = index; k < stack.size(); ++k) {
        link = link || stack[k].link;
        block = block || stack[k].block;
    }
    stack.resize(index);
    if (link) {
        Flush();
        p->SetLinkEnd();
    }
    if (block) EnsureLineStart();
    Style target = stack.empty() ? base : stack.back().computed;
    EmitTo(target, true);
}

void TQMarkupState::Close(const std::string& tag) {
    if (overflow > 0) {
        --overflow;
        return;
    }
    for (size_t k = stack.size(); k-- > 0;)
        if (stack[k].tag == tag) {
            CloseTo(k);
            return;
        }
    // A closing tag with nothing open to close is dropped.
}

void TQMarkupState::Image(const std::vector<Attribute>& attrs) {
    const std::string* srcAttr = FindAttr(attrs, "src");
    std::string src = srcAttr ? TrimCopy(*srcAttr) : std::string();
    const std::string* altAttr = FindAttr(attrs, "alt");
    std::string alt = altAttr ? *altAttr : std::string();
    if (src.empty() || src.size() > mirelith_markup::kMaxUrl || !p->ValidateResourceFile(src.c_str())) {
        AddText(alt);
        return;
    }
    Frame f;
    f.tag = "img";
    ParseElementInfo("img", attrs, f.info);
    f.hints = Hints("img", attrs);
    if (const std::string* st = FindAttr(attrs, "style")) f.inlineDecls.Parse(*st);
    std::vector<const ElementInfo*> chain{&rootInfo};
    for (const Frame& s : stack) chain.push_back(&s.info);
    chain.push_back(&f.info);
    Declarations d;
    Cascade(chain, &f, false, d);
    int width = (d.set & Declarations::kWidth) ? d.width : 0;
    int height = (d.set & Declarations::kHeight) ? d.height : 0;
    VertAlignmentEnum va = (d.set & Declarations::kVertAlign) ? static_cast<VertAlignmentEnum>(d.vertAlign)
                                                                : VALIGN_BASELINE;
    Flush();
    atLineStart = false;
    std::string reader = ReaderName(src);
    p->PutUrlImage(src.c_str(), height, width, alt.c_str(), va, reader.c_str(), width, height);
}

void TQMarkupState::StyleBlock(const std::string& css) {
    worldSheet.Parse(css.c_str());
    dirty = true;
    ApplyDirty();
}

// ---- the scanner ----

void TQMarkupState::Parse(const char* s, size_t n) {
    // Searches for a closing "-->", "</style" or "</title" that failed once fail
    // for the rest of the text too; remembering that keeps the scan linear.
    bool noCommentEnd = false, noStyleEnd = false, noTitleEnd = false;
    size_t i = 0;
    ScannedTag t;
    while (i < n) {
        char c = s[i];
        if (c == '&') {
            int code;
            size_t len = DecodeReference(s, n, i, code);
            if (len) {
                AddCode(code);
                i += len;
            } else {
                AddChar('&');
                ++i;
            }
            continue;
        }
        if (c != '<') {
            AddChar(static_cast<unsigned char>(c));
            ++i;
            continue;
        }
        // Comments and declarations.
        if (i + 1 < n && s[i + 1] == '!') {
            if (i + 3 < n && s[i + 2] == '-' && s[i + 3] == '-') {
                size_t end = std::string::npos;
                if (!noCommentEnd) {
                    for (size_t k = i + 4; k + 2 < n; ++k)
                        if (s[k] == '-' && s[k + 1] == '-' && s[k + 2] == '>') { end = k; break; }
                }
                if (end == std::string::npos) {
                    noCommentEnd = true;
                    AddChar('<');
                    ++i;
                } else {
                    i = end + 3;
                }
                continue;
            }
            size_t k = i + 2;
            while (k < n && s[k] != '>' && s[k] != '<' && k - i <= mirelith_markup::kMaxTag) ++k;
            if (k < n && s[k] == '>') {
                i = k + 1;
            } else {
                AddChar('<');
                ++i;
            }
            continue;
        }
        // One tag record for the whole text: its name and attribute list keep
        // their storage from tag to tag.
        t.name.clear();
        t.attrs.clear();
        t.end = t.selfClose = false;
        t.length = 0;
        const TagDef* def = nullptr;
        if (ScanTag(s, n, i, t)) def = FindTag(t.name);
        if (!def) {
            // Not markup we know: the text shows as written.
            AddChar('<');
            ++i;
            continue;
        }
        i += t.length;
        if (t.end) {
            if (def->kind == kInline || def->kind == kBlock || def->kind == kLink) Close(t.name);
            continue;
        }
        switch (def->kind) {
        case kStructural:
            break;
        case kVoid:
            if (t.name == "br") AddChar('\n');
            else if (t.name == "hr") { Flush(); atLineStart = true; p->HLine(); }
            else if (t.name == "beep") { Flush(); p->Beep(); }
            else if (t.name == "img") Image(t.attrs);
            break;
        case kRaw: {
            bool style = t.name == "style";
            std::string body;
            if (!t.selfClose) {
                // Raw text up to the closing tag, or to the end of the text when there is none.
                bool& missing = style ? noStyleEnd : noTitleEnd;
                size_t end = missing ? std::string::npos : FindNoCase(s, n, i, style ? "</style" : "</title");
                if (end == std::string::npos) {
                    missing = true;
                    body.assign(s + i, n - i);
                    i = n;
                } else {
                    body.assign(s + i, end - i);
                    size_t gt = end;
                    while (gt < n && s[gt] != '>') ++gt;
                    i = gt < n ? gt + 1 : n;
                }
            }
            if (style) {
                Flush();
                StyleBlock(body);
            } else {
                Flush();
                p->SetTitleStart();
                for (size_t k = 0; k < body.size();) {
                    int code;
                    size_t len = body[k] == '&' ? DecodeReference(body.data(), body.size(), k, code) : 0;
                    if (len) { AddCode(code); k += len; }
                    else AddChar(static_cast<unsigned char>(body[k++]));
                }
                Flush();
                p->SetTitleEnd();
            }
            break;
        }
        default:
            if (t.selfClose) break;   // <b/> opens nothing
            Open(t.name, t.attrs);
            break;
        }
    }
    Flush();
}
