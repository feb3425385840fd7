// Tabs values from skins and the world: the list's mode and names, and the
// removal of a name from a stored list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/tab/TabNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // the controls see texts up to the first zero
    tabnames::TabList list = tabnames::ParseTabs(text.c_str());
    size_t total = 0;
    for (const std::string& n : list.names) {
        if (n.find(',') != std::string::npos) __builtin_trap();
        if (!n.empty() && (n.front() == ' ' || n.back() == ' ')) __builtin_trap();
        total += n.size();
    }
    if (total > text.size()) __builtin_trap();
    // Removing each name shortens the list by it and at most one comma.
    for (const std::string& n : list.names) {
        std::string rest = tabnames::RemoveName(text.c_str(), n.c_str());
        if (rest.size() > text.size()) __builtin_trap();
        if (rest != text && text.size() - rest.size() > n.size() + 1) __builtin_trap();
    }
    return 0;
}
