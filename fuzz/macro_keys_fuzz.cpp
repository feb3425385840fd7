// Macro names from skins and macro files: parsing, formatting and look-up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/macro/MacroKeys.h"

namespace {
// A keyboard where letters and digits have keys (upper-case codes).
int CharCode(unsigned char c, void*)
{
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return -1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string key;
    int flags = -1;
    macrokeys::Unformat(text.c_str(), key, flags);
    if (flags < 0 || flags > 31) __builtin_trap();
    unsigned char code = macrokeys::LookupCode(key.c_str(), CharCode, nullptr);
    std::string name = macrokeys::Format(key.c_str(), flags);
    // A key the table names survives a round trip through its text form.
    if (code && *macrokeys::KeyName(code) && macrokeys::TableCode(key.c_str()) == code) {
        std::string again;
        int againFlags = 0;
        macrokeys::Unformat(macrokeys::Format(macrokeys::KeyName(code), flags).c_str(), again, againFlags);
        if (macrokeys::TableCode(again.c_str()) != code) __builtin_trap();
    }
    std::string stripped = text;
    macrokeys::StripModifier(stripped, "CTRL");
    if (stripped.size() > text.size() + 4) __builtin_trap();
    (void)name;
    return 0;
}
