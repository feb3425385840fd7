// The command lines of corvelle and orvane: NUL-separated words either give
// options the programs can use, or are refused (orvane). The client takes at
// most one address, never a word beginning with "-", and only the safety
// levels it names.
#include "app/StartOptions.h"
#include "args.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += char(data[i]);
    }
    std::vector<const char*> argv{"corvelle.exe"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    startopts::StartOptions c = startopts::Parse(int(argv.size()), argv.data());
    if (c.safety < -1 || c.safety > 2 || (!c.address.empty() && c.address[0] == '-'))
        std::abort();
    bool found = c.address.empty();
    for (const std::string& w : words)
        found |= w == c.address;
    if (!found)
        std::abort();

    orvane::Args o;
    o.port = 4000;
    if (orvane::ParseArgs(words, o)) {
        if (o.port == 0 || (!o.address.empty() && o.address[0] == '-'))
            std::abort();
    }
    return 0;
}
