#pragma once
// The prompt dialogs' text rules, portable (no system header): list-entry
// abbreviations, number texts, the file dialog's filter list, its chosen
// paths and names.
#include <string>
#include <vector>

#include "paneloft/api.h"

// Whether the default text typed names the list entry: word by word without
// case, a space or "-" standing for either, a numeric ".N" suffix left out,
// "\" taking the next character literally, a two-byte text code (0xFF and one
// byte) inside a word skipped. A typed text must spell each word it reaches
// out: one that runs out inside a word does not match. Never reads past
// either terminator.
PANELOFT_API int MatchAbbreviation(const char* entry, const char* typed);

// A number as the number prompt takes it: an optional leading "-", then
// digits with at most one "."; null, "", "-" and "." count.
PANELOFT_API int IsNumberText(const char* text);

// The file dialog's filters from "|"-separated extension items (".png;.bmp")
// and descriptions, taken in pairs while both lists have items; an empty
// extension item adds nothing.
struct PANELOFT_API FileFilterList {
    std::vector<std::string> extensions;   // one item per filter, as given
    // "Desc (*.a;*.b)|*.a;*.b|...All Files (*.*)|*.*||", "|" not yet zeroed.
    std::string filter;
};
PANELOFT_API FileFilterList BuildFileFilter(const char* extensions, const char* descriptions);

// The index of the first extension item holding the path's extension
// (from its last "."), without case; -1 when none does or there is none.
PANELOFT_API int FindExtensionType(const std::vector<std::string>& extensions, const std::string& path);

// The extension of a path with its dot ("" when the name has none).
PANELOFT_API std::string PathExtension(const std::string& path);

// A multiple selection as the file dialog reports it: the folder, then
// quoted names. Each quoted name, trimmed of blanks, joined to the folder
// part; a text without a double quote is one path (multi ends).
PANELOFT_API std::vector<std::string> SplitChosenPaths(const std::string& reported, bool* multi);

// The first character a file name may not hold: "\:*?><|", plus "[]" when
// saving and the double quote unless several files may be chosen; 0 for none.
PANELOFT_API char IllegalFileNameChar(const std::string& name, bool save, bool multi);
