#pragma once
// Portable parsing of skin font texts: style words and font specifications
// ("Arial,sans-serif+12"). No Win32 here; the Win32 side (installed faces,
// LOGFONT, CString) lives in ElemFont.h and calls into this.
#include <string>
#include <vector>

#include "paneloft/api.h"

namespace elemfont {

// Style bits.
enum { kBold = 1, kItalic = 2, kUnderline = 4, kStrike = 8 };

// Bit of one style word (already lower case and trimmed); 0 for other words.
PANELOFT_API int StyleWordBit(const std::string& word);

// Bits from the words of a style text, without regard to case; words are
// separated by tab, blank, "&", "," or ";"; unknown words are skipped.
PANELOFT_API int ParseStyle(const char* text);

// Removes the leading style words (with their separators) from a trimmed font
// text and returns their bits; what remains is the name.
PANELOFT_API int ParseStyleAndName(std::string& text);

// "Bold", "Italic", "Underline", "Strike" for the bits set, blank separated.
PANELOFT_API std::string StyleToString(int bits);

// Trims blanks (space, tab, CR, LF) at both ends.
PANELOFT_API std::string Trim(const std::string& s);

// One family of a specification.
struct SpecItem {
    std::string face;  // trimmed, quotes removed when the item was quoted whole
    int size = 0;      // the "+N" size: 0 none; below 8 becomes 20, above 72 becomes 72
};

// Splits a specification at each "," into its families.
PANELOFT_API std::vector<SpecItem> SplitSpec(const char* spec);

// The installed face standing in for a generic family name (serif,
// sans-serif, monospace, fantasy, cursive; without case), or null.
PANELOFT_API const char* GenericReplacement(const std::string& face);

// Asks whether a face is installed.
typedef bool (*FaceCheck)(const std::string& face, void* data);

// Results of ResolveSpec.
enum Resolved {
    kEmptySpec = 0,  // null or empty specification: face untouched, use the default face
    kFound = 1,      // a family was accepted: face set (untouched when its face was empty)
    kNoneFound = 2,  // no family accepted: face = the whole font list as given
};

// Picks the face a specification names: the first family whose face the
// check accepts, a generic family tried once more under its replacement. An
// empty face is accepted without asking the check.
PANELOFT_API Resolved ResolveSpec(const char* spec, FaceCheck check, void* data, std::string& face);

}  // namespace elemfont
