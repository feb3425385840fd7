// Version texts. Portable (fuzz target version_text).
#include "views/util/VersionText.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

void ParseVersionDigits(const char* text, int digits[4])
{
    for (int i = 0; i < 4; ++i)
        digits[i] = 0;
    if (!text)
        return;
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        const char* dot = strchr(p, '.');
        // Cutting at the dot keeps each number apart; a part without leading digits gives 0, so
        // "1.2b.x" becomes 1, 2, 0, 0.
        const std::string part = dot ? std::string(p, dot) : std::string(p);
        const long v = strtol(part.c_str(), nullptr, 10);
        // strtol stops at the limits of long; this narrows to int where long is wider.
        digits[i] = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
        if (!dot)
            break;
        p = dot + 1;
    }
}
