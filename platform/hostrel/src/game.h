#pragma once
// The world's game state: the tile map, the things on it, the players who walk
// it, their counters and stat panels. Every change is sent to a client as the
// difference to what it was sent before, at the world's tick. Portable.
#include "world.h"

#include "mirelith/types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hostrel {

using Messages = std::vector<mirelith::proto::Message>;

// Object types on the wire.
enum : uint32_t { TYPE_TURF = 1, TYPE_THING = 2, TYPE_PLAYER = 3 };

// Reads each icon's and resource's file from the world's folder; false with
// "LINE: reason".
bool LoadIcons(World& world, const std::string& folder, std::string& error);

class Game {
public:
    explicit Game(const World& w);

    bool HasMap() const { return world_.HasMap(); }
    void Join(int player, const std::string& name);
    void Leave(int player);

    // What a client is sent once, after its log-in: icons, icon size, verbs, panels.
    Messages Welcome(int player) const;
    // A game action of a rule; ref is the expanded object reference or counter.
    void Act(int player, const Action& a, const std::string& ref, Messages& out);
    // A drop of source onto target ("id:type" texts from the mouse).
    void Drop(int player, const std::string& source, const std::string& target, Messages& out);
    // The command a click on an object runs ("VERB #id:type"); empty for none.
    std::string ClickCommand(const std::string& object) const;

    // What the client was sent, to send only the changes.
    struct Sent {
        bool turfs = false;
        std::map<uint64_t, uint32_t> objects;   // object -> version
        int originX = 0, originY = 0;
        std::map<std::string, std::vector<std::string>> lines;  // panel -> encoded lines
    };
    void Sync(int player, Sent& sent, Messages& out) const;
    // The world's tick: the every-blocks whose time has come, per player.
    std::vector<std::pair<int, const EveryDef*>> Tick();

    int Counter(int player, const std::string& name) const;

private:
    struct Thing {
        uint32_t id = 0;
        const ObjectDef* def = nullptr;
        int x = 0, y = 0;
        int holder = 0;       // the carrying player, 0 on the map
        uint32_t version = 1;
        bool given = false;   // a carried thing went to its first player
    };
    struct Player {
        std::string name;
        int x = 1, y = 1;
        std::map<std::string, int32_t> counters;
        uint32_t version = 1;
    };

    static uint64_t Key(uint32_t id, uint32_t type) { return (uint64_t(type) << 32) | id; }
    const TurfDef* TurfAt(int x, int y) const;
    Thing* Resolve(int player, const std::string& ref, bool held, bool reach);
    bool InReach(const Player& p, int x, int y) const;
    void Say(Messages& out, const std::string& text) const;
    mirelith::proto::Message ThingMessage(const Thing& t) const;
    mirelith::proto::Message PlayerMessage(int id, const Player& p) const;
    std::vector<std::string> PanelLines(int player, const PanelDef& panel, std::vector<Cid>* objects) const;
    void Origin(const Player& p, int& ox, int& oy) const;

    const World& world_;
    std::vector<Thing> things_;
    std::map<int, Player> players_;
    uint64_t ticks_ = 0;
};

} // namespace hostrel
