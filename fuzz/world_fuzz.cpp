// World file parser: any text either parses or is refused with a line and a
// reason; a parsed world's actions expand to messages of their own types, its
// patterns match commands without running away, and a world with a map plays:
// two players walk, take and drop, and every message they are sent is valid.
#include "game.h"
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
            if (a.game != hostrel::GAME_NONE)
                continue;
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
    for (const hostrel::EveryDef& e : w.every)
        expand(e.actions);
    for (const auto& e : w.answers)
        expand(e.second);
    (void)hostrel::DecodeAnswer(text.substr(0, 200));

    // The game, on pictures that are just their names.
    for (hostrel::IconDef& d : w.icons)
        d.bytes = d.name;
    hostrel::Game game(w);
    hostrel::Game::Sent sent[2];
    hostrel::Messages out;
    auto check = [&] {
        for (const mirelith::proto::Message& m : out)
            if (!mirelith::proto::Valid(m))
                std::abort();
        out.clear();
    };
    game.Join(1, "Guest-1");
    game.Join(2, "Guest-2");
    for (const mirelith::proto::Message& m : game.Welcome(1))
        if (!mirelith::proto::Valid(m))
            std::abort();
    const char* refs[] = {"", "#1:2", "#2:2", "#1:1", "#2:3", "key", "#99999999999:2", "#:", text.c_str()};
    size_t step = 0;
    for (unsigned char b : text.substr(0, 256)) {
        hostrel::Action a;
        a.game = hostrel::GameAction(b % 7);
        if (a.game == hostrel::GAME_PUT)
            a.strings = {std::string(), text.substr(0, 40)};
        a.dx = int(b / 6 % 3) - 1;
        a.dy = int(b / 18 % 3) - 1;
        int who = 1 + int(step++ % 2);
        const char* ref = refs[b % (sizeof refs / sizeof refs[0])];
        if (a.game == hostrel::GAME_COUNT && !w.counters.empty())
            game.Act(who, a, w.counters[b % w.counters.size()].name, out);
        else
            game.Act(who, a, ref, out);
        if (b % 7 == 0)
            game.Drop(who, ref, refs[(b / 7) % (sizeof refs / sizeof refs[0])], out);
        (void)game.ClickCommand(ref);
        game.Sync(who, sent[who - 1], out);
        check();
        (void)game.Tick();
    }
    game.Leave(1);
    game.Sync(2, sent[1], out);
    check();
    return 0;
}
