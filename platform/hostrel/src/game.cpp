// The game state of a world with a map, and the messages that show it.
#include "game.h"

#include <cstdio>
#include <cstdlib>

namespace hostrel {

namespace proto = mirelith::proto;
using proto::Message;

namespace {

// Folds only ASCII A to Z, so the result does not depend on the locale; any other byte comes back
// unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// "#id:type" or "id:type"; false for anything else.
bool ParseRef(const std::string& ref, uint32_t& id, uint32_t& type)
{
    std::string s = !ref.empty() && ref[0] == '#' ? ref.substr(1) : ref;
    size_t colon = s.find(':');
    // Rejects a missing colon, an empty number on either side, and overlong text. Two full 32-bit
    // numbers with the colon take 21 characters, so the limit of 24 leaves room for a few leading
    // zeros.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size() || s.size() > 24)
        return false;
    uint64_t a = 0, b = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only the first colon is skipped; a second one fails the digit test below, so "1:2:3" is
        // refused.
        if (i == colon)
            continue;
        if (s[i] < '0' || s[i] > '9')
            return false;
        uint64_t& v = i < colon ? a : b;
        v = v * 10 + uint64_t(s[i] - '0');
        // Checking after each digit keeps v at 32 bits before the next multiplication, so the
        // 64-bit arithmetic cannot wrap.
        if (v > 0xffffffffu)
            return false;
    }
    id = uint32_t(a);
    type = uint32_t(b);
    return true;
}

// Replaces each {name} in a template with a counter's value, or with the player's name or
// position. Counters are looked up first, so a counter called "x" hides the built-in one. Unknown
// names stay in the text with their braces, and inserted text is not scanned again.
std::string Fill(const std::string& tmpl, const std::map<std::string, int32_t>& counters,
                 const std::string& player, int x, int y)
{
    std::string out;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        size_t e = tmpl[i] == '{' ? tmpl.find('}', i) : std::string::npos;
        // A brace with no closing partner, or with a name longer than 64 characters, is copied as
        // an ordinary character and the scan goes on right after it.
        if (e == std::string::npos || e - i > 65) {
            out += tmpl[i];
            continue;
        }
        std::string name = tmpl.substr(i + 1, e - i - 1);
        auto it = counters.find(name);
        if (it != counters.end())
            out += std::to_string(it->second);
        else if (name == "player")
            out += player;
        else if (name == "x")
            out += std::to_string(x);
        else if (name == "y")
            out += std::to_string(y);
        else
            out += tmpl.substr(i, e - i + 1);
        // Jumps to the closing brace; the loop's increment then steps past it.
        i = e;
    }
    return out;
}

} // namespace

namespace {

bool ReadBeside(const std::string& folder, const std::string& file, int line, const char* what,
                std::string& bytes, std::string& error)
{
    // An empty folder must not add the slash, or a relative name would turn into a path from the
    // root.
    std::string path = folder.empty() ? file : folder + "/" + file;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::to_string(line) + ": cannot read " + what + " file " + file;
        return false;
    }
    char buf[16384];
    size_t n;
    bytes.clear();
    // Reading stops soon after the limit is passed, so a huge file costs at most one buffer more
    // than kMaxIconFile in memory. The size test below then turns it down.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() <= kMaxIconFile)
        bytes.append(buf, n);
    std::fclose(f);
    if (bytes.empty() || bytes.size() > kMaxIconFile) {
        error = std::to_string(line) + ": " + what + " file " + file + " is empty or larger than 1 MiB";
        return false;
    }
    return true;
}

} // namespace

// Fills in the bytes of each icon and resource, stopping at the first file that fails with error
// set. Entries loaded before the failure keep their bytes. The checksum is taken from the bytes
// just read, so it has to follow the read.
bool LoadIcons(World& world, const std::string& folder, std::string& error)
{
    for (IconDef& d : world.icons)
        if (!ReadBeside(folder, d.file, d.line, "icon", d.bytes, error))
            return false;
    for (ResourceDef& r : world.resources) {
        if (!ReadBeside(folder, r.file, r.line, "resource", r.bytes, error))
            return false;
        r.crc = proto::ResourceCrc(r.bytes.data(), r.bytes.size());
    }
    return true;
}

// Things get ids 1, 2, 3 and so on in the order of the world's objects, so the thing with a given
// id sits at things_[id - 1]; Drop and ClickCommand rely on that. Each thing keeps a pointer into
// w.objects, so the world passed in must outlive the game and its object list must not be resized.
Game::Game(const World& w) : world_(w)
{
    uint32_t id = 0;
    for (const ObjectDef& o : w.objects) {
        Thing t;
        t.id = ++id;
        t.def = &o;
        t.x = o.x;
        t.y = o.y;
        things_.push_back(t);
    }
}

// Sets up a player at the world's start position with every counter at its start value. Player
// numbers must not be 0, because a holder of 0 means that nobody holds the thing.
void Game::Join(int player, const std::string& name)
{
    Player p;
    p.name = name;
    p.x = world_.player.x;
    p.y = world_.player.y;
    for (const CounterDef& c : world_.counters)
        p.counters[c.name] = c.start;
    players_[player] = p;
    // The first player to join receives all the carried things. The given flag stays set
    // afterwards, so a thing that was dropped or left behind is not handed out again to a later
    // player.
    for (Thing& t : things_)
        if (t.def->carried && !t.given && !t.holder) {
            t.holder = player;
            t.given = true;
            ++t.version;
        }
}

void Game::Leave(int player)
{
    // What the player carried stays where the player stood.
    auto it = players_.find(player);
    if (it == players_.end())
        return;
    // Must run before the player is erased, since the position is read through the iterator.
    // Raising the version makes Sync send the things again at their new place.
    for (Thing& t : things_)
        if (t.holder == player) {
            t.holder = 0;
            t.x = it->second.x;
            t.y = it->second.y;
            ++t.version;
        }
    players_.erase(it);
}

// Gives 0 both for an unknown player and for an unknown counter, so a caller cannot tell these
// from a counter that stands at 0.
int Game::Counter(int player, const std::string& name) const
{
    auto it = players_.find(player);
    if (it == players_.end())
        return 0;
    auto c = it->second.counters.find(name);
    return c == it->second.counters.end() ? 0 : c->second;
}

// Map coordinates start at 1 while rows and columns are stored from 0. Returns null outside the
// map or when the map character has no turf.
const TurfDef* Game::TurfAt(int x, int y) const
{
    if (x < 1 || y < 1 || x > world_.mapW || y > world_.mapH)
        return nullptr;
    auto it = world_.turfs.find(world_.map[size_t(y - 1)][size_t(x - 1)]);
    return it == world_.turfs.end() ? nullptr : &it->second;
}

// Within reach means the player's own square and the eight around it, diagonals included.
bool Game::InReach(const Player& p, int x, int y) const
{
    return std::abs(p.x - x) <= 1 && std::abs(p.y - y) <= 1;
}

void Game::Say(Messages& out, const std::string& text) const
{
    out.push_back(Message(proto::MSG_OUTPUT).S("").S(proto::EscapeMarkup(text) + "\n"));
}

// An object reference: "#id:type" (as menus and clicks give it) or a name,
// matched whole or by its last word, without case. Held things come first.
Game::Thing* Game::Resolve(int player, const std::string& ref, bool held, bool reach)
{
    // Throws if the player is unknown, so callers look the player up first. The returned pointer
    // leads into things_ and stays good only while that vector is not resized.
    const Player& p = players_.at(player);
    uint32_t id = 0, type = 0;
    bool byId = ParseRef(ref, id, type);
    if (byId && type != TYPE_THING)
        return nullptr;
    // Things held by another player never match. The distance test skips held things, because
    // their x and y still say where they lay before being picked up.
    auto fits = [&](const Thing& t) {
        if (t.holder && t.holder != player)
            return false;
        if (held && t.holder != player)
            return false;
        if (reach && !t.holder && !InReach(p, t.x, t.y))
            return false;
        if (byId)
            return t.id == id;
        const std::string& n = t.def->name;
        size_t sp = n.find_last_of(' ');
        // A thing named "brass lamp" answers to "brass lamp" and to "lamp", but not to "brass".
        return SameNoCase(n, ref) || (sp != std::string::npos && SameNoCase(n.substr(sp + 1), ref));
    };
    // The first pass looks only at what the player holds, the second at the rest. Within a pass
    // the lowest id wins when several things share a name.
    for (int pass = 0; pass < 2; ++pass)
        for (Thing& t : things_)
            if ((pass == 0) == (t.holder == player) && fits(t))
                return &t;
    return nullptr;
}

// Carries out one game action for a player, pushing replies to out. Changes to players and things
// are only marked by raising their version; the objects themselves reach the client when Sync next
// runs. Does nothing for an unknown player or a world without a map.
void Game::Act(int player, const Action& a, const std::string& ref, Messages& out)
{
    auto pit = players_.find(player);
    if (pit == players_.end() || !world_.HasMap())
        return;
    Player& p = pit->second;
    switch (a.game) {
    case GAME_MOVE: {
        int nx = p.x + a.dx, ny = p.y + a.dy;
        const TurfDef* t = TurfAt(nx, ny);
        // A null turf covers the map's edge, so leaving the map and walking into a dense turf are
        // refused alike, with the position unchanged.
        if (!t || t->dense) {
            Say(out, "You can't go that way.");
            return;
        }
        p.x = nx;
        p.y = ny;
        ++p.version;
        std::string here;
        for (const Thing& th : things_)
            if (!th.holder && th.x == nx && th.y == ny)
                here += (here.empty() ? "" : ", ") + th.def->name;
        if (!here.empty())
            Say(out, "You see here: " + here + ".");
        return;
    }
    case GAME_LOOK: {
        if (ref.empty()) {
            const TurfDef* t = TurfAt(p.x, p.y);
            std::string s = t ? (t->desc.empty() ? "You stand on " + t->name + "." : t->desc) : std::string();
            std::string near;
            for (const Thing& th : things_)
                if (!th.holder && InReach(p, th.x, th.y))
                    near += (near.empty() ? "" : ", ") + th.def->name;
            if (!near.empty())
                s += " Near you: " + near + ".";
            Say(out, s);
            return;
        }
        uint32_t id = 0, type = 0;
        // Turf ids count along the rows from 1, as Sync hands them out. With a map 10 wide, id 13
        // gives x = 12 % 10 + 1 = 3 and y = 12 / 10 + 1 = 2.
        if (ParseRef(ref, id, type) && type == TYPE_TURF && id >= 1 &&
            id <= uint32_t(world_.mapW) * uint32_t(world_.mapH)) {
            const TurfDef* t = TurfAt(int((id - 1) % uint32_t(world_.mapW)) + 1,
                                      int((id - 1) / uint32_t(world_.mapW)) + 1);
            Say(out, t->desc.empty() ? "That is " + t->name + "." : t->desc);
            return;
        }
        if (ParseRef(ref, id, type) && type == TYPE_PLAYER) {
            auto o = players_.find(int(id));
            Say(out, o == players_.end() ? "Nobody is there." : "That is " + o->second.name + ".");
            return;
        }
        // Without the reach test a thing can be looked at from any distance, as long as no other
        // player holds it.
        Thing* t = Resolve(player, ref, false, false);
        if (!t) {
            Say(out, "You see no " + ref + " here.");
            return;
        }
        Say(out, t->def->desc.empty() ? "It is " + t->def->name + "." : t->def->desc);
        return;
    }
    case GAME_GET: {
        Thing* t = Resolve(player, ref, false, true);
        if (!t || t->holder == player) {
            Say(out, t ? "You already carry the " + t->def->name + "." : "There is no " + ref + " within reach.");
            return;
        }
        if (!t->def->pickup) {
            Say(out, "The " + t->def->name + " will not move.");
            return;
        }
        t->holder = player;
        ++t->version;
        Say(out, "You pick up the " + t->def->name + ".");
        return;
    }
    case GAME_DROP: {
        Thing* t = Resolve(player, ref, true, false);
        if (!t) {
            Say(out, "You carry no " + ref + ".");
            return;
        }
        t->holder = 0;
        t->x = p.x;
        t->y = p.y;
        ++t->version;
        Say(out, "You drop the " + t->def->name + ".");
        return;
    }
    case GAME_COUNT: {
        for (const CounterDef& c : world_.counters)
            if (c.name == ref) {
                // The sum is made in 64 bits so that it cannot overflow before being clamped. With
                // a maximum of 100, a counter at 95 and a step of 10 ends at 100. No version is
                // raised: counters reach the client through the panel lines, which Sync compares
                // as text.
                int64_t v = int64_t(p.counters[c.name]) + a.dx;
                p.counters[c.name] = int32_t(v < c.min ? c.min : v > c.max ? c.max : v);
            }
        return;
    }
    case GAME_PUT: {
        Thing* t = Resolve(player, ref, false, false);
        if (t && a.strings.size() > 1)
            out.push_back(Message(proto::MSG_CONTROL_OBJECT).U(t->id).U(TYPE_THING).S(a.strings[1]));
        return;
    }
    case GAME_NONE: return;
    }
}

// Handles dragging one object onto another. The source may be held by the player or lie within
// reach; the target must be an id reference, not a name. Nothing moves until the target's square
// has passed every check.
void Game::Drop(int player, const std::string& source, const std::string& target, Messages& out)
{
    auto pit = players_.find(player);
    if (pit == players_.end() || !world_.HasMap())
        return;
    Player& p = pit->second;
    uint32_t tid = 0, ttype = 0;
    Thing* t = Resolve(player, source, false, true);
    if (!t || !ParseRef(target, tid, ttype)) {
        Say(out, "That cannot be moved from here.");
        return;
    }
    if (!t->def->pickup) {
        Say(out, "The " + t->def->name + " will not move.");
        return;
    }
    // Dragging a thing onto oneself is the same as getting it, so Act does the work and gives the
    // replies. It resolves the source with the same settings and so finds the same thing.
    if (ttype == TYPE_PLAYER && int(tid) == player) {
        Action get;
        get.game = GAME_GET;
        Act(player, get, source, out);
        return;
    }
    int x = 0, y = 0;
    if (ttype == TYPE_TURF && tid >= 1 && tid <= uint32_t(world_.mapW) * uint32_t(world_.mapH)) {
        x = int((tid - 1) % uint32_t(world_.mapW)) + 1;
        // A thing serves as target only if it is a drop zone lying on the map. A held one is
        // excluded because its x and y are out of date; otherwise its square becomes the
        // destination.
        y = int((tid - 1) / uint32_t(world_.mapW)) + 1;
    } else if (ttype == TYPE_THING && tid >= 1 && tid <= things_.size() && things_[tid - 1].def->dropZone &&
               !things_[tid - 1].holder) {
        x = things_[tid - 1].x;
        y = things_[tid - 1].y;
    } else {
        Say(out, "You cannot put the " + t->def->name + " there.");
        return;
    }
    const TurfDef* turf = TurfAt(x, y);
    if (!turf || turf->dense) {
        Say(out, "You cannot put the " + t->def->name + " there.");
        return;
    }
    if (!InReach(p, x, y)) {
        Say(out, "You cannot reach that far.");
        return;
    }
    t->holder = 0;
    t->x = x;
    t->y = y;
    ++t->version;
    Say(out, "You put the " + t->def->name + " down.");
}

// Builds the command a click stands for from the object's first verb, with a reference that
// ParseRef accepts. Spaces in the verb become hyphens so that it stays one word: "pick up" on an
// object gives "pick-up" followed by its reference. The result is empty for a bad reference or an
// object without verbs.
std::string Game::ClickCommand(const std::string& object) const
{
    uint32_t id = 0, type = 0;
    if (!ParseRef(object, id, type))
        return std::string();
    const std::vector<std::string>* verbs = nullptr;
    if (type == TYPE_THING && id >= 1 && id <= things_.size())
        verbs = &things_[id - 1].def->verbs;
    else if (type == TYPE_TURF && world_.HasMap() && id >= 1 && id <= uint32_t(world_.mapW) * uint32_t(world_.mapH))
        verbs = &world_.turfs.at(world_.map[(id - 1) / uint32_t(world_.mapW)][(id - 1) % uint32_t(world_.mapW)]).verbs;
    else if (type == TYPE_PLAYER && players_.count(int(id)))
        verbs = &world_.player.verbs;
    if (!verbs || verbs->empty())
        return std::string();
    std::string verb;
    for (char c : (*verbs)[0])
        verb += c == ' ' ? '-' : c;
    return verb + " #" + std::to_string(id) + ":" + std::to_string(type);
}

// The setup messages that are the same for every player; empty for a world without a map. What
// changes during play comes from Sync.
Messages Game::Welcome(int player) const
{
    (void)player;
    Messages out;
    if (!world_.HasMap())
        return out;
    out.push_back(Message(proto::MSG_ICONSIZE).U(world_.iconSize).U(world_.iconSize).U(0).U(0));
    for (const IconDef& d : world_.icons)
        out.push_back(Message(proto::MSG_ICON).U(d.id).U(d.frameW).U(d.frameH).U(d.hotSpot).U(d.delay).S(d.bytes));
    Message verbs(proto::MSG_VERBS);
    // Each verb adds three entries in a flat list: name, panel and help. Dropping one would shift
    // all that follow.
    for (const VerbDef& v : world_.verbs)
        verbs.L(v.name).L(v.panel).L(v.help);
    out.push_back(verbs);
    Message panels(proto::MSG_STATPANELS);
    panels.U(0);
    for (const PanelDef& p : world_.panels)
        panels.L(p.name);
    out.push_back(panels);
    out.push_back(Message(proto::MSG_MOUSEMODE).U(1));
    return out;
}

Message Game::ThingMessage(const Thing& t) const
{
    const IconDef* icon = world_.Icon(t.def->icon);
    uint32_t bits = 1;                 // hit by the icon's alpha
    if (t.def->dropZone)
        bits |= 0x04;
    if (t.def->pickup)
        bits |= 7u << 8;               // the hand pointer
    Message m(proto::MSG_OBJECT);
    m.U(t.id).U(TYPE_THING).S(t.def->name).S(std::string()).U(icon ? icon->id : 0);
    // The same four fields hold either the carrying player, with a zero position, or no container
    // and the square on the map.
    if (t.holder)
        m.U(uint32_t(t.holder)).U(TYPE_PLAYER).U(0).U(0);
    else
        m.U(0).U(0xffff).U(uint32_t(t.x)).U(uint32_t(t.y));
    m.U(uint32_t(t.def->layer)).U(bits).U(0);
    for (const std::string& v : t.def->verbs)
        m.L(v);
    return m;
}

Message Game::PlayerMessage(int id, const Player& p) const
{
    const IconDef* icon = world_.Icon(world_.player.icon);
    Message m(proto::MSG_OBJECT);
    m.U(uint32_t(id)).U(TYPE_PLAYER).S(p.name).S(std::string()).U(icon ? icon->id : 0).U(0).U(0xffff)
        .U(uint32_t(p.x)).U(uint32_t(p.y)).U(10).U(0x04 | 1).U(0);
    for (const std::string& v : world_.player.verbs)
        m.L(v);
    return m;
}

// Finds the map square at the view's top left corner, centred on the player but kept inside the
// map. With a map 20 wide, a view of 7 and the player at x = 19, centring gives 16 and the limit
// of 14 wins, so columns 14 to 20 show.
void Game::Origin(const Player& p, int& ox, int& oy) const
{
    int vw = world_.player.viewW, vh = world_.player.viewH;
    ox = p.x - vw / 2;
    oy = p.y - vh / 2;
    int maxX = world_.mapW - vw + 1, maxY = world_.mapH - vh + 1;
    ox = ox > maxX ? maxX : ox;
    oy = oy > maxY ? maxY : oy;
    // The lower limit must come last: on a map smaller than the view the upper limit falls below
    // 1, and this brings the origin back to 1.
    ox = ox < 1 ? 1 : ox;
    oy = oy < 1 ? 1 : oy;
}

// Each line is one string of three fields, parted by two 0x1f characters, so Sync can compare
// whole lines and split them later. When objects is given it receives one entry per line, keeping
// both lists in step.
std::vector<std::string> Game::PanelLines(int player, const PanelDef& panel, std::vector<Cid>* objects) const
{
    std::vector<std::string> lines;
    const Player& p = players_.at(player);
    for (const PanelLine& l : panel.lines) {
        lines.push_back(Fill(l.left, p.counters, p.name, p.x, p.y) + '\x1f' + '\x1f' +
                        Fill(l.right, p.counters, p.name, p.x, p.y));
        if (objects)
            objects->push_back(Cid());
    }
    if (panel.inventory)
        for (const Thing& t : things_)
            if (t.holder == player) {
                // The id at the end makes lines for two things of the same name differ, so
                // swapping one for the other still counts as a change. Sync removes it before
                // sending.
                lines.push_back(std::string("\x1f") + t.def->name + "\x1f" + "#" + std::to_string(t.id));
                if (objects)
                    objects->push_back(Cid(t.id, TYPE_THING));
            }
    return lines;
}

// Brings one client up to date by comparing the game with sent, the record of what that client
// already has, and then updating the record. The game itself is not changed, so each client needs
// its own Sent, and a fresh one causes a full send.
void Game::Sync(int player, Sent& sent, Messages& out) const
{
    auto pit = players_.find(player);
    if (pit == players_.end() || !world_.HasMap())
        return;
    const Player& me = pit->second;
    // Turfs go out just once per client, so a later change to a turf would not be noticed here.
    if (!sent.turfs) {
        sent.turfs = true;
        for (int y = 1; y <= world_.mapH; ++y)
            for (int x = 1; x <= world_.mapW; ++x) {
                const TurfDef* t = TurfAt(x, y);
                const IconDef* icon = world_.Icon(t->icon);
                uint32_t id = uint32_t((y - 1) * world_.mapW + x);
                Message m(proto::MSG_OBJECT);
                m.U(id).U(TYPE_TURF).S(t->name).S(std::string()).U(icon ? icon->id : 0).U(0).U(0xffff)
                    .U(uint32_t(x)).U(uint32_t(y)).U(0).U(0x20 | 2 | (t->dense ? 0 : 0x04)).U(0);
                for (const std::string& v : t->verbs)
                    m.L(v);
                out.push_back(m);
            }
    }
    // Things and players: what changed since the last sync, and what went away.
    std::map<uint64_t, uint32_t> now;
    // An object is sent when the client lacks it or has another version. Any change that shows in
    // ThingMessage or PlayerMessage therefore has to raise the version.
    for (const Thing& t : things_) {
        uint64_t k = Key(t.id, TYPE_THING);
        now[k] = t.version;
        auto s = sent.objects.find(k);
        if (s == sent.objects.end() || s->second != t.version)
            out.push_back(ThingMessage(t));
    }
    for (const auto& e : players_) {
        uint64_t k = Key(uint32_t(e.first), TYPE_PLAYER);
        now[k] = e.second.version;
        auto s = sent.objects.find(k);
        if (s == sent.objects.end() || s->second != e.second.version)
            out.push_back(PlayerMessage(e.first, e.second));
    }
    // Whatever the client had that is no longer present gets a farewell message. The key holds the
    // id in its low 32 bits and the type in the high ones. This has to run before the record is
    // replaced below.
    for (const auto& s : sent.objects)
        if (!now.count(s.first))
            out.push_back(Message(proto::MSG_OBJECT_GONE).U(uint32_t(s.first & 0xffffffffu)).U(uint32_t(s.first >> 32)));
    sent.objects = std::move(now);

    int ox = 1, oy = 1;
    Origin(me, ox, oy);
    // The view is sent again only when its corner moves, so walking near the map's edge, where
    // Origin is clamped, may send nothing.
    if (ox != sent.originX || oy != sent.originY) {
        sent.originX = ox;
        sent.originY = oy;
        int vw = world_.player.viewW, vh = world_.player.viewH;
        out.push_back(Message(proto::MSG_MAPVIEW).S("").U(1).U(uint32_t(vw)).U(uint32_t(vh)).U(0).U(0)
                          .U(uint32_t(vw < world_.mapW ? vw : world_.mapW))
                          .U(uint32_t(vh < world_.mapH ? vh : world_.mapH)).U(0).U(0).U(uint32_t(ox)).U(uint32_t(oy)));
    }

    // Stat lines: each changed line, and the last one when the count changed.
    for (const PanelDef& panel : world_.panels) {
        std::vector<Cid> objects;
        std::vector<std::string> lines = PanelLines(player, panel, &objects);
        std::vector<std::string>& was = sent.lines[panel.name];
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i < was.size() && was[i] == lines[i] && !(was.size() != lines.size() && i + 1 == lines.size()))
                continue;
            size_t a = lines[i].find('\x1f'), b = lines[i].find('\x1f', a + 1);
            std::string middle = lines[i].substr(a + 1, b - a - 1);
            std::string right = lines[i].substr(b + 1);
            if (!objects[i].IsNull())
                right.clear();
            out.push_back(Message(proto::MSG_STAT).S(panel.name).U(uint32_t(i)).U(uint32_t(lines.size()))
                              .S(lines[i].substr(0, a)).S(middle).S(right).U(objects[i].id).U(objects[i].type));
        }
        // With no lines left the loop above sends nothing, so a message with a count of 0 tells
        // the client to empty the panel.
        if (lines.empty() && !was.empty())
            out.push_back(Message(proto::MSG_STAT).S(panel.name).U(0).U(0).S("").S("").S("").U(0).U(0xffff));
        was = lines;
    }
}

// Advances the clock and lists which timed entries are due, once for each player; running them is
// up to the caller. Counting starts at 1, so an entry with ticks of 10 first comes due on the
// tenth call. The pointers lead into the world's list and hold no copy.
std::vector<std::pair<int, const EveryDef*>> Game::Tick()
{
    ++ticks_;
    std::vector<std::pair<int, const EveryDef*>> due;
    for (const EveryDef& e : world_.every)
        if (ticks_ % e.ticks == 0)
            for (const auto& p : players_)
                due.emplace_back(p.first, &e);
    return due;
}

} // namespace hostrel
