// Completion lines and mouse texts: the last word starts inside the line, the
// parameter text never begins with its separator, verb menus keep only
// verbs of the list and never two equal ones side by side.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/mouse/MouseText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    size_t start = mousetext::LastWordStart(in);
    if (start != std::string::npos && start > in.size())
        abort();
    int bits = size ? data[0] : 0;
    int iconX = size > 1 ? static_cast<int8_t>(data[1]) : 0;
    std::string params = mousetext::BuildParams(iconX, iconX / 2, bits, in, std::string());
    if (!params.empty() && params[0] == ';')
        abort();
    // The line as a list of verbs, split at blanks.
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= in.size() && words.size() < 300) {
        size_t sp = in.find(' ', at);
        words.push_back(in.substr(at, sp == std::string::npos ? std::string::npos : sp - at));
        if (sp == std::string::npos)
            break;
        at = sp + 1;
    }
    std::vector<const char*> verbs;
    for (const std::string& w : words)
        verbs.push_back(w.c_str());
    std::vector<int> kept = mousetext::MenuVerbs(verbs.data(), static_cast<int>(verbs.size()));
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] < 0 || kept[i] >= static_cast<int>(verbs.size()))
            abort();
        if (i && std::strcmp(verbs[kept[i]], verbs[kept[i - 1]]) == 0)
            abort();
    }
    std::vector<int> totals;
    int total = 0;
    for (size_t i = 0; i < kept.size() && i < 20; ++i)
        totals.push_back(total += 1 + kept[i] % 5);
    for (int id = -1; id <= total + 1; ++id) {
        int position = -1;
        int sub = mousetext::ObjectMenuPick(totals, id, &position);
        if (sub >= 0 && (position < 0 || position >= totals[sub] - (sub ? totals[sub - 1] : 0)))
            abort();
    }
    return 0;
}
