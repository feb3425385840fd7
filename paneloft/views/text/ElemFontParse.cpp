/*
 * Turns skin font texts into style bits and a face name. Style texts are cut into words that
 * StyleWordBit looks up; ParseStyle scans them all, while ParseStyleAndName eats them from the
 * front until one is not a style word. A specification goes through SplitSpec, and ResolveSpec
 * offers the resulting faces in order to the caller's check, trying GenericReplacement after a
 * refused name. No state is kept between calls.
 */
#include "views/text/ElemFontParse.h"

#include <cstring>

namespace elemfont {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// CR and LF are not separators: "bold\nitalic" is one unknown word, while a line end beside a real
// separator is trimmed off the word.
bool IsSeparator(char c) { return c == '\t' || c == ' ' || c == '&' || c == ',' || c == ';'; }

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool EqualNoCase(const std::string& a, const char* b) { return Lower(a) == b; }

// Leading integer of a text (optional sign, then digits), saturated.
int LeadingInt(const std::string& s)
{
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Clamping after each digit keeps v * 10 far from overflow and the result within int,
        // however many digits come.
        if (v > 1000000000LL) v = 1000000000LL;
    }
    return static_cast<int>(neg ? -v : v);
}

}  // namespace

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

int StyleWordBit(const std::string& word)
{
    if (word == "bold") return kBold;
    if (word == "italic" || word == "italics") return kItalic;
    if (word == "underline") return kUnderline;
    if (word == "strike" || word == "strikethrough" || word == "strikethru" || word == "strikeout")
        return kStrike;
    return 0;
}

int ParseStyle(const char* text)
{
    int bits = 0;
    if (!text) return 0;
    std::string s = Trim(Lower(text));
    size_t i = 0;
    while (i < s.size()) {
        size_t start = i;
        while (i < s.size() && !IsSeparator(s[i])) ++i;
        // A leading separator gives an empty word, which adds no bit; the skip below still moves
        // on, so the loop ends.
        bits |= StyleWordBit(Trim(s.substr(start, i - start)));
        while (i < s.size() && IsSeparator(s[i])) ++i;
    }
    return bits;
}

// "Bold, italic Arial" returns 3 and leaves "Arial"; "Arial bold" returns 0 and stays whole, since
// the first other word stops the loop.
int ParseStyleAndName(std::string& text)
{
    int bits = 0;
    text = Trim(text);
    while (!text.empty()) {
        size_t i = 0;
        while (i < text.size() && !IsSeparator(text[i])) ++i;
        int bit = StyleWordBit(Trim(Lower(text.substr(0, i))));
        if (!bit) break;
        bits |= bit;
        while (i < text.size() && IsSeparator(text[i])) ++i;
        text.erase(0, i);
        size_t b = 0;
        while (b < text.size() && IsBlank(text[b])) ++b;
        text.erase(0, b);
    }
    return bits;
}

std::string StyleToString(int bits)
{
    static const char* const words[] = {"Bold", "Italic", "Underline", "Strike"};
    std::string out;
    for (int n = 0; n < 4; ++n) {
        if (!(bits & (1 << n))) continue;
        if (!out.empty()) out += ' ';
        out += words[n];
    }
    return out;
}

std::vector<SpecItem> SplitSpec(const char* spec)
{
    std::vector<SpecItem> items;
    if (!spec) return items;
    const char* p = spec;
    for (;;) {
        const char* comma = std::strchr(p, ',');
        std::string item = Trim(comma ? std::string(p, comma) : std::string(p));
        if (item.size() > 2 && (item[0] == '"' || item[0] == '\'') && item.back() == item[0])
            item = item.substr(1, item.size() - 2);
        SpecItem out;
        // The last plus counts, so "A+B+12" is face "A+B" with size 12.
        size_t plus = item.rfind('+');
        if (plus == std::string::npos) {
            out.face = Trim(item);
        } else {
            out.face = Trim(item.substr(0, plus));
            int size = LeadingInt(Trim(item.substr(plus + 1)));
            // Negative sizes land here too: "+-3" and "+5" both give 20, while a missing or
            // non-numeric size stays 0.
            if (size != 0 && size < 8) size = 20;
            if (size > 72) size = 72;
            out.size = size;
        }
        items.push_back(out);
        if (!comma) break;
        p = comma + 1;
    }
    return items;
}

const char* GenericReplacement(const std::string& face)
{
    if (EqualNoCase(face, "serif")) return "ms serif";
    if (EqualNoCase(face, "sans-serif")) return "ms sans serif";
    if (EqualNoCase(face, "monospace")) return "courier";
    if (EqualNoCase(face, "fantasy")) return "system";
    if (EqualNoCase(face, "cursive")) return "system";
    return nullptr;
}

Resolved ResolveSpec(const char* spec, FaceCheck check, void* data, std::string& face)
{
    if (!spec || !*spec) return kEmptySpec;
    for (const SpecItem& item : SplitSpec(spec)) {
        // An empty item ends the search with face untouched: in "X,,Y" Y is not asked for once X
        // is refused.
        if (item.face.empty()) return kFound;
        if (check(item.face, data)) {
            face = item.face;
            return kFound;
        }
        if (const char* repl = GenericReplacement(item.face)) {
            if (check(repl, data)) {
                face = repl;
                return kFound;
            }
        }
    }
    face = spec;
    return kNoneFound;
}

}  // namespace elemfont
