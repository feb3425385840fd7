/*
 * Turns the command line into Options and keeps the log in bounds by cutting long lines and
 * metering how many are written. ParseArgs walks the words once, letting options and the two
 * positional words mix freely, and fills o as it goes, so a failed call can leave it partly
 * changed. LogBudget carries its token count from call to call, and the refused lines gather until
 * they are fetched.
 */
#include "settings.h"

#include "mirelith/protocol.h"

namespace hostrel {

namespace {

bool ParseCount(const std::string& s, unsigned long lo, unsigned long hi, unsigned long& out)
{
    // Nine digits stay below 1000000000, so v cannot overflow even where unsigned long has 32
    // bits.
    if (s.empty() || s.size() > 9)
        return false;
    unsigned long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + unsigned(c - '0');
    }
    if (v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& err)
{
    bool havePort = false;
    err.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option in last place matches no branch that needs a value, reaches the dash test
        // below and fails with err empty.
        bool hasValue = i + 1 < args.size();
        unsigned long v = 0;
        if (a == "-log" && hasValue) {
            o.log = args[++i];
        } else if (a == "-bind" && hasValue) {
            if (!mirelith::proto::ParseIPv4(args[++i], o.bind)) {
                err = "bad bind address " + args[i];
                return false;
            }
        } else if ((a == "-max" || a == "-per-address") && hasValue) {
            if (!ParseCount(args[++i], 1, kConnectionCeiling, v)) {
                err = "bad " + a.substr(1) + " " + args[i] + " (1-" + std::to_string(kConnectionCeiling) + ")";
                return false;
            }
            (a == "-max" ? o.maxConnections : o.perAddress) = size_t(v);
        } else if (a == "-login-timeout" && hasValue) {
            if (!ParseCount(args[++i], 1, 3600, v)) {
                err = "bad login-timeout " + args[i] + " (1-3600 seconds)";
                return false;
            }
            o.loginSeconds = unsigned(v);
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else if (o.world.empty()) {
            if (a.empty())
                return false;
            o.world = a;
        } else if (!havePort) {
            if (!mirelith::proto::ParsePort(a, o.port)) {
                err = "bad port " + a;
                return false;
            }
            havePort = true;
        } else {
            return false;
        }
    }
    return !o.world.empty();
}

std::string Excerpt(const std::string& line, size_t cap)
{
    if (line.size() <= cap)
        return line;
    return line.substr(0, cap) + "... (" + std::to_string(line.size()) + " characters)";
}

bool LogBudget::Take(uint64_t nowMs)
{
    if (!started_) {
        started_ = true;
        last_ = nowMs;
    }
    if (nowMs > last_) {
        // Fractions are kept: at a rate of 4, 125 ms adds half a token. A clock that stands still
        // or steps back adds nothing.
        tokens_ += double(nowMs - last_) * rate_ / 1000.0;
        if (tokens_ > burst_)
            tokens_ = burst_;
        last_ = nowMs;
    }
    if (tokens_ >= 1.0) {
        tokens_ -= 1.0;
        return true;
    }
    ++dropped_;
    return false;
}

uint64_t LogBudget::TakeDropped()
{
    // Reading resets the count, so a refused line is reported once.
    uint64_t d = dropped_;
    dropped_ = 0;
    return d;
}

} // namespace hostrel
