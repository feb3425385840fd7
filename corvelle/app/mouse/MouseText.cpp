/*
 * Builds the text of mouse commands, links menu ids to verbs and finds the word to complete,
 * keeping no state between calls. FlagPieces and ScreenLoc start their pieces with a semicolon,
 * which lets BuildParams join them without separators and drop the first one. MenuVerbs picks the
 * verbs that get item ids, and ObjectMenuPick leads from an id back to a submenu and position.
 */
#include "app/mouse/MouseText.h"

#include <cstdio>
#include <cstring>

namespace mousetext {

std::string FlagPieces(int bits)
{
    static const struct {
        int bit;
        const char* text;
    } kPieces[] = {{kLeft, ";left=1"},   {kRight, ";right=1"}, {kMiddle, ";middle=1"},
                   {kCtrl, ";ctrl=1"},   {kShift, ";shift=1"}, {kAlt, ";alt=1"}};
    std::string out;
    for (const auto& p : kPieces)
        if (bits & p.bit)
            out += p.text;
    return out;
}

std::string BuildParams(int iconX, int iconY, int bits, const std::string& controlParams,
                        const std::string& screenLoc)
{
    std::string out;
    if (iconX > 0 || iconY > 0) {
        char icon[48];
        std::snprintf(icon, sizeof icon, "icon-x=%d;icon-y=%d", iconX, iconY);
        out = icon;
    }
    out += FlagPieces(bits);
    out += controlParams;
    out += screenLoc;
    if (!out.empty() && out[0] == ';')
        out.erase(0, 1);
    return out;
}

std::string ScreenLoc(const std::string& mapId, int tileX, int pixelX, int tileY, int pixelY)
{
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%d:%d,%d:%d", tileX, pixelX, tileY, pixelY);
    std::string out = ";screen-loc=";
    if (!mapId.empty())
        out += mapId + ":";
    return out + numbers;
}

std::vector<int> MenuVerbs(const char* const* verbs, int count)
{
    std::vector<int> kept;
    const char* last = nullptr;
    for (int i = 0; i < count; ++i) {
        const char* v = verbs[i] ? verbs[i] : "";
        // Only neighbours are compared, so a, a, b, a keeps indices 0, 2 and 3. A null verb counts
        // as empty text.
        if (last && std::strcmp(last, v) == 0)
            continue;
        kept.push_back(i);
        last = v;
    }
    return kept;
}

int ObjectMenuPick(const std::vector<int>& totals, int id, int* position)
{
    int n = id - 1;
    if (n < 0)
        return -1;
    // With totals {3, 5} and id 4, n is 3; the first total is not above it, the second is, so the
    // result is submenu 1, position 0.
    for (size_t i = 0; i < totals.size(); ++i)
        if (totals[i] > n) {
            *position = n - (i ? totals[i - 1] : 0);
            return static_cast<int>(i);
        }
    return -1;
}

size_t LastWordStart(const std::string& line)
{
    size_t start = std::string::npos;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // The escaped character is skipped, so an escaped blank or quote starts no word. A
        // backslash at the very end is an ordinary character.
        if (c == '\\' && i + 1 < line.size()) {
            ++i;
            continue;
        }
        if (quote) {
            if (c == quote) {
                quote = 0;
                start = i + 1;
            }
        } else if (c == ' ') {
            start = i + 1;
        } else if (c == '"' || c == '\'') {
            quote = c;
            start = i;
        }
    }
    return start;
}

} // namespace mousetext
