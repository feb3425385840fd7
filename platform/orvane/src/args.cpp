/*
 * Walks the argument list once, filling the caller's Args and stopping at the first argument it
 * cannot place; fields set before a failure stay set.
 */
#include "args.h"

#include "mirelith/protocol.h"

namespace orvane {

bool ParseArgs(const std::vector<std::string>& args, Args& out)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-minimize") {
            out.minimize = true;
        } else if (a == "-port" && i + 1 < args.size()) {
            if (!mirelith::proto::ParsePort(args[++i], out.port) || out.port == 0)
                return false;
        } else if (a == "-log" && i + 1 < args.size()) {
            out.log = args[++i];
        } else if (!a.empty() && a[0] != '-' && out.address.empty()) {
            out.address = a;
        } else {
            // Reached by a second address, an empty argument, or -port or -log in last place.
            return false;
        }
    }
    return true;
}

} // namespace orvane
