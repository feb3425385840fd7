#pragma once
// hostrel's command line, connection limits and log budget. Portable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostrel {

// The most connections one server can watch at once (its select set holds
// these and the listener).
constexpr size_t kConnectionCeiling = 1000;
// Characters of a received message kept in its log line.
constexpr size_t kLogExcerpt = 240;

struct Options {
    std::string world;
    std::string log;
    uint16_t port = 0;
    uint32_t bind = 0x7f000001;     // host order; 127.0.0.1 unless told otherwise
    size_t maxConnections = 64;      // -max N, 1..kConnectionCeiling
    size_t perAddress = 8;           // -per-address N, 1..kConnectionCeiling
    unsigned loginSeconds = 10;      // -login-timeout SECONDS, 1..3600
};

// Reads "WORLD [port] [-log FILE] [-bind ADDRESS] [-max N] [-per-address N]
// [-login-timeout SECONDS]". False with a one-line reason on bad arguments
// (an empty reason: show the usage).
bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& err);

// At most kLogExcerpt characters of line; a longer one is cut and says how
// long it was.
std::string Excerpt(const std::string& line, size_t cap = kLogExcerpt);

// A token bucket of log lines: burst lines at once, then perSecond. Lines
// over the budget are counted, not written.
class LogBudget {
public:
    LogBudget(unsigned burst, unsigned perSecond) : burst_(burst), rate_(perSecond), tokens_(burst) {}
    // True when a line may be written at nowMs (any monotonic milliseconds).
    bool Take(uint64_t nowMs);
    // Lines refused since the last call.
    uint64_t TakeDropped();

private:
    unsigned burst_, rate_;
    double tokens_;
    uint64_t last_ = 0;
    bool started_ = false;
    uint64_t dropped_ = 0;
};

} // namespace hostrel
