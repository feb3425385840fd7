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

// One action: a protocol message whose texts may hold $-variables.
struct Action {
    uint16_t type = 0;                 // a world-to-client message type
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

struct World {
    std::string name = "World";
    std::string title;
    uint32_t build = 0;
    uint32_t tick = 100;               // tick lag in ms
    uint32_t mode = 0;                 // window-mode bits sent with the skin
    std::map<std::string, std::string> texts;
    std::vector<Action> onConnect;
    std::vector<Action> onReply;
    std::vector<Rule> rules;
};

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

// The message an action sends. The request number is used by winget and type.
mirelith::proto::Message Expand(const Action& a, const Vars& vars, uint32_t request);

// Splits "name=value;name=value" (values may be "quoted" with \" and \\) into
// name, value, name, value ...; false on a broken text.
bool SplitParams(const std::string& text, std::vector<std::string>& out);

} // namespace hostrel
