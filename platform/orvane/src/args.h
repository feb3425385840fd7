#pragma once
// The pager's command line: orvane [-minimize] [-port N] [-log FILE] [address].
// Portable (fuzz target command_lines).
#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct Args {
    bool minimize = false;
    uint16_t port = 0;        // the caller's default unless -port is given
    std::string log;
    std::string address;      // kept, never acted on
};

// args without the program name; false on a bad or unknown argument.
bool ParseArgs(const std::vector<std::string>& args, Args& out);

} // namespace orvane
