// Command-line splitting: every word lies inside the text and ends in a zero.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "views/util/CommandWords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const size_t len = strlen(text.data());
    std::vector<char*> words;
    SplitCommandWords(text.data(), words);
    const char* prev = nullptr;
    for (char* w : words) {
        if (w < text.data() || w > text.data() + len)
            abort();
        if (prev && w <= prev)
            abort();
        for (const char* p = w; *p; ++p)
            if (*p == '"')
                abort(); // quotes never stay inside a word
        prev = w;
    }
    return 0;
}
