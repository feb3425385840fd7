/*
 * Turns the program's words into a StartOptions in one pass: a later safety switch replaces an
 * earlier one, while only the first address is kept.
 */
#include "app/StartOptions.h"

namespace startopts {

namespace {

bool SameNoCase(const char* a, const char* b)
{
    // Only a is folded to lower case, so b must already be lower case.
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
        if (x != *b)
            return false;
    }
    // Both must end together: "-tra" against "-trace" compares a null with 'c' and fails.
    return *a == *b;
}

} // namespace

StartOptions Parse(int count, const char* const* words)
{
    StartOptions o;
    for (int i = 1; i < count && words; ++i) {
        const char* word = words[i];
        if (!word)
            continue;
        if (word[0] == '-') {
            if (SameNoCase(word, "-trace"))
                o.trace = true;
            else if (SameNoCase(word, "-pager"))
                o.pager = true;
            else if (SameNoCase(word, "-trusted"))
                o.safety = 0;
            else if (SameNoCase(word, "-safe"))
                o.safety = 1;
            else if (SameNoCase(word, "-ultrasefe"))
                o.safety = 2;
        } else if (o.address.empty()) {
            o.address = word;
        }
    }
    return o;
}

} // namespace startopts
