// hostrel's command line: NUL-separated arguments either parse into settings
// within their documented ranges, or are refused.
#include "settings.h"

#include <cstdlib>
#include <string>
#include <vector>

// Cuts the input into arguments at zero bytes and, when ParseArgs accepts them, checks that the
// world name and the three limits are usable; a refusal is a valid end.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::vector<std::string> args(1);
    // Empty input still gives one empty argument, and reading stops as soon as a 64th is begun,
    // which therefore stays empty.
    for (size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    hostrel::Options o;
    std::string err;
    if (!hostrel::ParseArgs(args, o, err))
        return 0;
    if (o.world.empty() || o.world[0] == '-')
        std::abort();
    if (o.maxConnections < 1 || o.maxConnections > hostrel::kConnectionCeiling)
        std::abort();
    if (o.perAddress < 1 || o.perAddress > hostrel::kConnectionCeiling)
        std::abort();
    if (o.loginSeconds < 1 || o.loginSeconds > 3600)
        std::abort();
    return 0;
}
