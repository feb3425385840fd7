// The HTML log's inert markup: no script element survives any input.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "views/text/InertMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string in(reinterpret_cast<const char*>(data), size);
    std::string out = logmarkup::Inert(in);
    std::string lower;
    for (char c : out) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A live element is "<" or "</" and the exact name, then no name character.
    for (const char* name : {"<script", "</script", "<iframe", "<object", "<embed"}) {
        std::string n = name;
        for (size_t at = lower.find(n); at != std::string::npos; at = lower.find(n, at + 1)) {
            char next = at + n.size() < lower.size() ? lower[at + n.size()] : ' ';
            if (!std::isalnum(static_cast<unsigned char>(next)) && next != '-' && next != ':' && next != '_')
                __builtin_trap();
        }
    }
    // Every tag left open is closed within the output.
    size_t open = lower.rfind('<');
    if (open != std::string::npos && lower.find('>', open) == std::string::npos) __builtin_trap();
    std::string sheet = logmarkup::InertSheet(in);
    if (sheet.find('<') != std::string::npos) __builtin_trap();
    return 0;
}
