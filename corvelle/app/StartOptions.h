#pragma once
// The client's command line: "-trace", "-pager", "-trusted", "-safe",
// "-ultrasefe" (compared without case; other words beginning with "-" are
// ignored) and the first other word as the world address. Portable (fuzz
// target command_lines).
#include <string>

namespace startopts {

struct StartOptions {
    bool trace = false;
    bool pager = false;
    int safety = -1;          // -1 none; 0, 1, 2
    std::string address;      // empty: none given
};

// words[0] is the program; null words are skipped.
StartOptions Parse(int count, const char* const* words);

} // namespace startopts
