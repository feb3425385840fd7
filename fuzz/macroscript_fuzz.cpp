// The macro script reader: any bytes, no harm; every macro has a key and a command.
#include "macro_script.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    int skipped = 0;
    mirelith::MacroList list =
        mirelith::ParseMacroScript(reinterpret_cast<const char*>(data), size, &skipped);
    for (const auto& m : list)
        if (m.first.empty() || m.second.empty())
            std::abort();
    return 0;
}
