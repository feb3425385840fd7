// The multi-font dialog's text rules: family lists, recent entries, summaries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/fontdlg/FontListText.h"

// Puts the text through the family, recent-font and summary rules, then turns the same bytes into
// selection flags to test the reordering in MoveSelected.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* c = text.c_str();
    std::vector<std::string> families = fontlist::SplitFamilies(c);
    for (const std::string& f : families)
        if (f.empty()) __builtin_trap();
    fontlist::RecentFont recent = fontlist::ParseRecentFont(c);
    if (recent.pointSize < 0) __builtin_trap();
    std::string style = text;
    std::string summary = fontlist::Summary(c, recent.pointSize, style);
    if (summary.empty()) __builtin_trap();
    std::vector<bool> selected;
    for (size_t i = 0; i < size && i < 64; ++i)
        selected.push_back(data[i] & 1);
    // Counted before MoveSelected and again after it, because a move must neither add nor lose a
    // selected item.
    size_t count = 0;
    for (bool b : selected)
        count += b;
    std::vector<int> order = fontlist::MoveSelected(selected, size % 2 == 0);
    std::vector<bool> seen(order.size(), false);
    for (int o : order) {
        // Each index must be in range and appear once: {1, 0, 2} passes, {1, 1, 2} traps at the
        // second 1.
        if (o < 0 || o >= (int)order.size() || seen[o]) __builtin_trap();
        seen[o] = true;
    }
    size_t after = 0;
    for (bool b : selected)
        after += b;
    if (after != count) __builtin_trap();
    return 0;
}
