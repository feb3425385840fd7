// The configuration file reader: any bytes read without harm, and whatever
// was read writes out and reads back the same.
#include "config_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    int skipped = 0;
    mirelith::ConfigData d = mirelith::ParseConfig(reinterpret_cast<const char*>(data), size, &skipped);
    std::string text = mirelith::FormatConfig(d);
    int again = -1;
    mirelith::ConfigData back = mirelith::ParseConfig(text.data(), text.size(), &again);
    if (!(back == d) || again != 0)
        std::abort();
    return 0;
}
