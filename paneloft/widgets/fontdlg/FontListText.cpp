/*
 * Takes font descriptions apart, puts them together again, and works out the new order when
 * selected list items move. ParseRecentFont strips an entry from the front (size, unit, style
 * words) and keeps the rest as the family text; Summary builds such a line but names just the
 * first family. Results depend on the arguments alone, and a null text counts as empty.
 */
#include "widgets/fontdlg/FontListText.h"

#include <climits>
#include <cstring>
#include <utility>

#include "views/text/ElemFontParse.h"

namespace fontlist {

std::vector<std::string> SplitFamilies(const char* families)
{
    std::vector<std::string> out;
    if (!families)
        return out;
    const char* from = families;
    for (;;) {
        const char* cut = std::strchr(from, ',');
        std::string item = elemfont::Trim(cut ? std::string(from, cut - from) : std::string(from));
        // The length test leaves a lone quote or an empty pair of quotes as it is. Quotes do not
        // protect a comma, since the cut comes first.
        if (item.size() > 2 && (item[0] == '"' || item[0] == '\'') && item.back() == item[0])
            item = item.substr(1, item.size() - 2);
        if (!item.empty())
            out.push_back(item);
        if (!cut)
            break;
        from = cut + 1;
    }
    return out;
}

std::string JoinFamilies(const std::vector<std::string>& families)
{
    std::string out;
    for (size_t i = 0; i < families.size(); ++i) {
        if (i)
            out += ',';
        out += families[i];
    }
    return out;
}

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

RecentFont ParseRecentFont(const char* text)
{
    RecentFont r;
    std::string rest = text ? text : "";
    size_t i = 0;
    long long size = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
        // A size too large to hold stays at the largest one.
        size = size * 10 + (rest[i] - '0');
        // Capping after each digit also keeps the next multiplication by 10 within long long,
        // however many digits follow.
        if (size > INT_MAX)
            size = INT_MAX;
        ++i;
    }
    r.pointSize = (int)size;
    rest.erase(0, i);
    if (rest.size() > 3 && (rest[0] == 'p' || rest[0] == 'P') && (rest[1] == 't' || rest[1] == 'T') && rest[2] == ' ') {
        size_t j = 3;
        while (j < rest.size() && IsBlank(rest[j]))
            ++j;
        rest.erase(0, j);
    }
    rest = elemfont::Trim(rest);
    r.style = elemfont::ParseStyleAndName(rest);
    if (rest == "Default")
        r.isDefault = true;
    else
        r.families = rest;
    return r;
}

std::string Summary(const char* families, int pointSize, std::string& style)
{
    // The line grows from the back: "Arial,Verdana" with 12 and Bold becomes "Arial", "Bold
    // Arial", "12pt Bold Arial" and then "12pt Bold Arial ...".
    style = elemfont::StyleToString(elemfont::ParseStyle(style.c_str()));
    std::vector<std::string> items = SplitFamilies(families);
    std::string out = items.empty() ? std::string("Default") : items[0];
    if (!style.empty())
        out = style + " " + out;
    if (pointSize != 0)
        out = std::to_string(pointSize) + "pt " + out;
    if (items.size() > 1)
        out += " ...";
    return out;
}

// The walk starts at the end the items move towards, so a block moves as one. With A, B, C, D and
// B and C selected, up swaps B with A, then C with A: the order is 1, 2, 0, 3 and the flags move
// to places 0 and 1. With A and B selected, A stays at the edge and B stays behind it.
std::vector<int> MoveSelected(std::vector<bool>& selected, bool up)
{
    const int n = (int)selected.size();
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::vector<bool> stayed(n, false);
    const int step = up ? -1 : 1;
    for (int k = 0; k < n; ++k) {
        int i = up ? k : n - 1 - k;
        if (!selected[i])
            continue;
        int j = i + step;
        if (j < 0 || j >= n || (selected[j] && stayed[j])) {
            stayed[i] = true;
            continue;
        }
        std::swap(order[i], order[j]);
        selected[j] = true;
        selected[i] = false;
        stayed[j] = false;
        stayed[i] = false;
    }
    return order;
}

}  // namespace fontlist
