// The output routing's world texts: targets, style blocks, option lists and
// page references.
#include "app/skin/OutputText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // The calls given t stop at the first NUL, while EncodePageAddress near the end gets the whole
    // input, NULs included.
    const char* t = text.c_str();
    std::string id, where;
    outtext::SplitTarget(t, id, where);
    if (id.find(':') != std::string::npos)
        abort();
    std::string sheet = outtext::ExtractStyleSheet(t);
    if (sheet.size() > text.size())
        abort();
    // An option name that holds a separator would mean the split missed one; the values are left
    // unchecked.
    for (auto& kv : outtext::ParseOptions(t))
        if (kv.first.find_first_of(",;&=") != std::string::npos)
            abort();
    std::string page(t);
    for (auto& ref : outtext::FindObjectReferences(t)) {
        // An empty ref already fails the compare, so back() is never called on an empty string.
        if (ref.compare(0, 3, "[0x") != 0 || ref.back() != ']')
            abort();
        outtext::ReplaceFirst(page, ref, outtext::EncodePageAddress(outtext::BaseName(ref.c_str())));
    }
    std::string enc = outtext::EncodePageAddress(text);
    if (enc.find_first_of("/\\\"'<> ") != std::string::npos)
        abort();
    return 0;
}
