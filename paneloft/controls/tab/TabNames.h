#pragma once
// The text forms of a tab control's tabs value, portable (no system header):
// the list a skin or the world gives ("a,b", "+c", "-b") and the removal of
// one name from a stored list. Tabs values come from the world, so
// everything here takes any text.
#include <string>
#include <vector>

#include "paneloft/api.h"

namespace tabnames {

enum Mode { Replace = 0, Add = 1, Remove = 2 };

struct TabList {
    Mode mode = Replace;
    std::vector<std::string> names;
};

// "+" in front adds, "-" removes, anything else replaces. The rest splits at
// commas; each piece is trimmed of blanks and tabs on both sides; an empty
// piece between two commas stays (it is looked up like any name); a comma at
// the very end adds no piece; an empty rest has no piece.
PANELOFT_API TabList ParseTabs(const char* text);

// The list without the first name that equals the given one ignoring case
// (bounded by the start or a comma and by the end or a comma), together with
// the comma after it, or for the last name the one before it. The list as it
// was when the name is not in it.
PANELOFT_API std::string RemoveName(const char* list, const char* name);

}  // namespace tabnames
