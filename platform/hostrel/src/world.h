#pragma once
// The world file: what a world sends on connect and how it answers commands.
// Portable (the parser reads outside input and has a fuzz target); the format
// is documented in platform/hostrel/README.md.
#include "mirelith/protocol.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hostrel {

// Game actions: they change the world's state instead of sending one message.
enum GameAction { GAME_NONE, GAME_MOVE, GAME_LOOK, GAME_GET, GAME_DROP, GAME_COUNT, GAME_PUT };

// One action: a protocol message whose texts may hold $-variables, or a game
// action (type 0) with its object reference or counter in strings[0].
struct Action {
    uint16_t type = 0;                 // a world-to-client message type
    GameAction game = GAME_NONE;
    int32_t dx = 0, dy = 0;            // move; dx is the counter's change for count
    std::string prompt;                // ask: the name of the answer's block
    std::vector<uint32_t> ints;
    std::vector<std::string> strings;  // templates
    std::vector<std::string> list;     // templates (winset pairs, winget names)
    bool markup = false;               // player text substituted here is escaped
    int line = 0;
    std::vector<std::pair<size_t, std::string>> refs; // string index, text block (parse only)
};

struct Rule {
    std::string pattern;               // '*' matches any text, letters without case
    std::vector<Action> actions;
    int line = 0;
};

// An icon picture file beside the world file, cut into frames.
struct IconDef {
    std::string name;
    std::string file;                  // relative to the world file's folder
    uint32_t id = 0;                   // 1, 2, ... in file order
    uint32_t frameW = 0, frameH = 0;   // 0: the whole picture
    uint32_t delay = 1;
    uint32_t hotSpot = 0xffffffffu;
    std::string bytes;                 // the picture, read at start
    int line = 0;
};

// A file the world offers its clients (pages, pictures, fonts, downloads).
struct ResourceDef {
    std::string name;                  // the name on the wire, a plain file name
    std::string file;                  // relative to the world file's folder
    uint32_t kind = 0;
    std::string bytes;                 // read at start
    uint32_t crc = 0;
    int line = 0;
};

// A sound: its file is one of the world's resources.
struct SoundDef {
    uint32_t id = 0;
    std::string resource;
    uint32_t kind = 2;                 // 1 MIDI, 2 WAV
    int line = 0;
};

struct TurfDef {
    char glyph = 0;
    std::string name, icon, desc;
    bool dense = false;                // players cannot walk onto it
    std::vector<std::string> verbs;
};

struct ObjectDef {
    std::string key;                   // the name the world file gives it
    std::string name, icon, desc;
    int x = 0, y = 0;                  // its tile (1-based)
    bool pickup = false, dropZone = false;
    bool carried = false;              // the first player to join starts carrying it
    int layer = 2;
    std::vector<std::string> verbs;    // the first is what a click runs
    int line = 0;
};

struct PanelLine {
    std::string left, right;           // {counter}, {player}, {x}, {y} are filled in
};

struct PanelDef {
    std::string name;
    std::vector<PanelLine> lines;
    bool inventory = false;            // the things the player carries follow the lines
};

struct VerbDef {
    std::string name, panel, help;
};

struct CounterDef {
    std::string name;
    int32_t start = 0, min = 0, max = 0;
};

struct EveryDef {
    uint32_t ticks = 1;
    std::vector<Action> actions;
};

struct PlayerDef {
    std::string icon;
    int x = 1, y = 1;
    int viewW = 15, viewH = 11;
    std::vector<std::string> verbs;
};

struct World {
    std::string name = "World";
    std::string title;
    uint32_t build = 0;
    uint32_t tick = 100;               // tick lag in ms
    uint32_t mode = 0;                 // window-mode bits sent with the skin
    bool externalLibraries = false;    // the world asks its host for external libraries
    bool debug = false;                // the world runs in debug mode: its host may profile it
    uint32_t safety = 2;               // the safety level it starts at: 0 trusted, 1 safe, 2 ultrasafe
    std::string update;                // an update the host is told of (a world address), or empty
    std::map<std::string, std::string> texts;
    std::vector<Action> onConnect;
    std::vector<Action> onReply;
    std::vector<Rule> rules;
    std::map<std::string, std::vector<Action>> answers;   // on answer NAME: $1 is the answer

    // The game: a tile map with objects, a player, stat panels and verbs.
    uint32_t iconSize = 32;
    int mapW = 0, mapH = 0;
    std::vector<std::string> map;      // mapH rows of mapW turf glyphs
    std::map<char, TurfDef> turfs;
    std::vector<IconDef> icons;
    std::vector<ResourceDef> resources;
    std::vector<SoundDef> sounds;
    std::map<std::string, std::string> accounts;  // key name -> its password crypt (hex)
    const ResourceDef* Resource(const std::string& name) const;
    std::vector<ObjectDef> objects;
    PlayerDef player;
    std::vector<PanelDef> panels;
    std::vector<VerbDef> verbs;
    std::vector<CounterDef> counters;
    std::vector<EveryDef> every;
    bool HasMap() const { return mapW > 0; }
    const IconDef* Icon(const std::string& name) const;
};

constexpr int kMaxMapSide = 256;
constexpr size_t kMaxWorldObjects = 10000;
constexpr size_t kMaxWorldIcons = 256;
constexpr size_t kMaxIconFile = 1u << 20;

// True for an icon file name that stays in the world's folder: relative, no
// "..", no drive, no leading separator, no control characters.
bool SafeRelativePath(const std::string& path);

constexpr size_t kMaxWorldFile = 4u << 20;

// Parses a world file's text; false with "LINE: reason" in error.
bool ParseWorld(const std::string& text, World& world, std::string& error);

// Matches a command against a pattern; captures receive what each '*' took,
// trimmed of blanks.
bool MatchPattern(const std::string& pattern, const std::string& text,
                  std::vector<std::string>* captures);

// The values a template may use: $0 (the command), $1-$9 (captures), $player,
// $world, $reply. "$$" is a dollar sign; any other '$' stays as it is.
struct Vars {
    std::string command;
    std::vector<std::string> captures;
    std::string player;
    std::string world;
    std::string reply;
};

std::string Substitute(const std::string& tmpl, const Vars& vars, bool markup);

// A prompt's answer as the client sends it (the argument form, maybe quoted
// twice, with \" \\ \t \n) back to the player's text.
std::string DecodeAnswer(const std::string& text);

// The message an action sends. The request number is used by winget and type.
mirelith::proto::Message Expand(const Action& a, const Vars& vars, uint32_t request);

// Splits "name=value;name=value" (values may be "quoted" with \" and \\) into
// name, value, name, value ...; false on a broken text.
bool SplitParams(const std::string& text, std::vector<std::string>& out);

} // namespace hostrel
