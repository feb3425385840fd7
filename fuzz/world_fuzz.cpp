// World file parser: any text either parses or is refused with a line and a
// reason; a parsed world's actions expand to messages of their own types, and
// its patterns match commands without running away.
#include "world.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    hostrel::World w;
    std::string err;
    if (!hostrel::ParseWorld(text, w, err)) {
        if (err.empty())
            std::abort();
        return 0;
    }
    hostrel::Vars v;
    v.command = text.substr(0, 64);
    v.captures = {"<a>", "$1", "&"};
    v.player = "Guest-1";
    v.world = w.name;
    auto expand = [&](const std::vector<hostrel::Action>& list) {
        for (const hostrel::Action& a : list) {
            mirelith::proto::Message m = hostrel::Expand(a, v, 1);
            if (m.type != a.type || !mirelith::proto::Schema(m.type))
                std::abort();
            std::string frame;
            (void)mirelith::proto::Encode(m, frame);
        }
    };
    expand(w.onConnect);
    expand(w.onReply);
    for (const hostrel::Rule& r : w.rules) {
        std::vector<std::string> caps;
        (void)hostrel::MatchPattern(r.pattern, v.command, &caps);
        expand(r.actions);
    }
    return 0;
}
