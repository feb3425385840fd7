// Skin font texts: style words and font specifications.
#include <cstddef>
#include <cstdint>
#include <string>

#include "views/text/ElemFontParse.h"

namespace {
// Runs the text through the style and font specification parsers and traps on a broken result.
// OddLength answers ResolveSpec by the length of the face name, so the outcome depends on the
// input alone.
bool OddLength(const std::string& face, void*) { return face.size() % 2 == 1; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* c = text.c_str();
    int bits = elemfont::ParseStyle(c);
    std::string words = elemfont::StyleToString(bits);
    // The words may differ from the input text, but the bits must survive.
    if (elemfont::ParseStyle(words.c_str()) != bits) __builtin_trap();
    std::string rest = text;
    elemfont::ParseStyleAndName(rest);
    // Size 0 is exempt from the 8 to 72 range.
    for (const elemfont::SpecItem& item : elemfont::SplitSpec(c))
        if (item.size != 0 && (item.size < 8 || item.size > 72)) __builtin_trap();
    std::string face;
    elemfont::ResolveSpec(c, OddLength, nullptr, face);
    return 0;
}
