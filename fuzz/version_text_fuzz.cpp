// Version texts from files' version resources: any text gives four numbers,
// missing parts 0; a text of plain small numbers reads back exactly.
#include "views/util/VersionText.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    int d[4] = {7, 7, 7, 7};
    ParseVersionDigits(text.c_str(), d);
    if (text.empty() && (d[0] | d[1] | d[2] | d[3]))
        std::abort();
    // Four small numbers written out come back.
    int want[4];
    for (int i = 0; i < 4; ++i)
        want[i] = size > size_t(i) ? data[i] : 0;
    std::string plain = std::to_string(want[0]) + "." + std::to_string(want[1]) + "." +
                        std::to_string(want[2]) + "." + std::to_string(want[3]) + "." + text;
    ParseVersionDigits(plain.c_str(), d);
    for (int i = 0; i < 4; ++i)
        if (d[i] != want[i])
            std::abort();
    ParseVersionDigits(nullptr, d);
    if (d[0] | d[1] | d[2] | d[3])
        std::abort();
    return 0;
}
