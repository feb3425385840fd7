#pragma once
// Portable text rules of the multi-font dialog: family lists, recently used
// font entries, the one-line summary and moving selected list items. No
// Win32 here.
#include <string>
#include <vector>

#include "paneloft/api.h"

namespace fontlist {

// The families of a list: cut at every ",", trimmed; an item longer than 2
// characters that begins and ends with the same quote (" or ') loses the
// two quotes; empty items are dropped.
PANELOFT_API std::vector<std::string> SplitFamilies(const char* families);

// The families joined by "," without blanks.
PANELOFT_API std::string JoinFamilies(const std::vector<std::string>& families);

// A recently used font entry: an optional point size (digits, optionally
// followed by "pt " and blanks), optional style words, and a family list or
// "Default".
struct RecentFont {
    int pointSize = 0;        // 0 when the entry starts with no digit
    int style = 0;            // the bits of the leading style words
    bool isDefault = false;   // the rest is exactly "Default": no families
    std::string families;     // the rest otherwise
};
PANELOFT_API RecentFont ParseRecentFont(const char* text);

// The summary of a font description: "[SIZEpt ][Style ]FirstFamily[ ...]" with
// "Default" for no family. style is rewritten in the normal form of its bits.
PANELOFT_API std::string Summary(const char* families, int pointSize, std::string& style);

// Moves the selected items one place up (or down): walking from the top (or
// the bottom), a selected item swaps with its neighbour unless it is the
// first (last) item or the neighbour is a selected item that stayed. The
// result lists, for each new position, the old index; selected is updated.
PANELOFT_API std::vector<int> MoveSelected(std::vector<bool>& selected, bool up);

}  // namespace fontlist
