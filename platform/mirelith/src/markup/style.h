#pragma once
// Style sheets of the markup parser: declarations, selectors, rules and the
// computed style of an element. Portable; no platform headers.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace mirelith_markup {

// Limits that keep hostile sheets bounded.
constexpr size_t kMaxSheetText = 64 * 1024;   // bytes of one sheet that are read
constexpr size_t kMaxRules = 256;             // rules kept per sheet
constexpr size_t kMaxSelectorParts = 16;      // compounds in one selector
constexpr size_t kMaxClasses = 8;             // classes per element or compound
constexpr size_t kMaxFontSpec = 256;          // bytes of a font family list

struct Color {
    int r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

// "#rgb", "#rrggbb", "rgb(r, g, b)" or a colour name, case-insensitive. With
// allowBareHex, six hex digits without "#" are accepted too (old attribute form).
bool ParseColor(const std::string& text, Color& out, bool allowBareHex = false);

// A length or size as written; resolved against the font size in use.
struct Length {
    enum Kind { None, Points, Em, Percent, Base } kind = None;
    double value = 0;   // points, a factor of the parent's size (Em), percent, or a factor of the base size
};

// What one element, rule or inline style declares.
struct Declarations {
    enum : uint32_t {
        kColor = 1u << 0, kBackground = 1u << 1, kFont = 1u << 2, kSize = 1u << 3,
        kBold = 1u << 4, kItalic = 1u << 5, kDecoration = 1u << 6, kAlign = 1u << 7,
        kVertAlign = 1u << 8, kMarginLeft = 1u << 9, kMarginRight = 1u << 10,
        kMarginTop = 1u << 11, kMarginBottom = 1u << 12, kIndent = 1u << 13,
        kWidth = 1u << 14, kHeight = 1u << 15,
    };
    // Decoration bits.
    enum : unsigned { kUnderline = 1, kStrike = 2, kBlink = 4 };

    uint32_t set = 0;
    Color color, background;
    std::string font;              // family list, quotes removed, comma-separated
    Length size;
    bool bold = false, italic = false;
    unsigned decorationMask = 0, decorationOn = 0;
    int align = 0;                 // 0 left, 1 centre, 2 right
    int vertAlign = 0;             // 0 top, 1 middle, 2 bottom, 3 baseline
    Length marginLeft, marginRight, marginTop, marginBottom, indent;
    int width = 0, height = 0;     // pixels, pictures only

    // Applies later declarations over these ones.
    void Merge(const Declarations& later);
    // Takes from earlier declarations what these ones leave unset.
    void MergeUnder(const Declarations& earlier);
    // Parses "name: value; ..." (a style attribute or a rule body).
    void Parse(const std::string& text);
    // Back to declaring nothing; the font's storage is kept.
    void Clear();
};

// The element a selector is matched against. Its texts keep their storage
// when the record is filled again for the next element.
struct ElementInfo {
    std::string name;                 // lower case
    std::string id;                   // lower case
    std::string classes[kMaxClasses]; // lower case, the first classCount in use
    size_t classCount = 0;
    bool isLink = false;              // an "a" with an href

    bool HasClass(const std::string& c) const {
        for (size_t k = 0; k < classCount; ++k)
            if (classes[k] == c) return true;
        return false;
    }
};

// Matching's working storage, kept by the caller from element to element.
struct MatchScratch {
    std::vector<unsigned> candidates;
    std::string key;
};

struct Compound {
    std::string element;              // empty or "*" for any
    std::string id;
    std::vector<std::string> classes;
    int pseudo = 0;                   // 0 none, 1 :link, 2 :visited
};

struct Rule {
    std::vector<Compound> parts;      // outermost first; descendant combinators between them
    int specificity = 0;
    int order = 0;
    Declarations decls;
};

class StyleSheet {
public:
    // Replaces the rules with those of the text (null or empty: no rules).
    void Parse(const char* text);
    void Clear();
    bool Empty() const { return rules_.empty(); }
    size_t Size() const { return rules_.size(); }
    // Appends to out the declarations of the rules matching the last element of
    // the chain (ancestors first), in cascade order: by specificity, then by order.
    void Match(const std::vector<const ElementInfo*>& chain, bool visited,
               std::vector<const Rule*>& out, MatchScratch& scratch) const;

private:
    std::vector<Rule> rules_;
    // Rules by the last compound's id ("#x"), first class (".x") or element name;
    // the rest (only "*" or pseudo-classes) in universal_.
    std::unordered_map<std::string, std::vector<unsigned>> index_;
    std::vector<unsigned> universal_;
};

// The style in force at a point of the text.
struct Style {
    std::string font;       // empty: the printer's own default
    int size = 10;          // points
    bool bold = false, italic = false, underline = false, strike = false, blink = false;
    Color color;
    Color background{255, 255, 255, 255};
    int align = 0, vertAlign = 0;
    int indent = 0, marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
};

// A family list with quotes removed, comma-separated; false when nothing usable
// remains (out is then unchanged).
bool ParseFontFamilies(const std::string& text, std::string& out);
// A picture dimension ("32", "32px", "24pt") in whole pixels, 0-4096.
bool ParsePixelLength(const std::string& text, int& px);

// Resolves a size against the parent's size and the base size, in whole points (1-72).
int ResolveSize(const Length& l, int parentSize, int baseSize);
// Resolves a margin in whole points (em against fontSize); clamped to +-1000.
int ResolveLength(const Length& l, int fontSize);

// Lower-cases ASCII letters.
std::string Lower(std::string s);

} // namespace mirelith_markup
