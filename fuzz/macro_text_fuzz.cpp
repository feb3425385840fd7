// Macro commands in their one-line form, and the old macro script's
// conversion rules. Beyond not crashing: unescaping an escaped command gives
// the command back; the style-block cut never grows the text and leaves no
// blank at either end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/macros/ScriptConversion.h"
#include "controls/macro/MacroText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (macrotext::UnescapeCommand(macrotext::EscapeCommand(text)) != text)
        std::abort();
    const std::string typed = macrotext::UnescapeCommand(text);
    if (typed.size() > text.size())
        std::abort();
    const std::string cut = macroconv::StripStyleBlock(text);
    if (cut.size() > text.size())
        std::abort();
    if (!cut.empty() && (cut.front() == ' ' || cut.back() == ' ' || cut.front() == '\n' || cut.back() == '\n'))
        std::abort();
    macroconv::IsDirectionKey(text.c_str());
    macroconv::ConvertedFlags(text.c_str());
    return 0;
}
