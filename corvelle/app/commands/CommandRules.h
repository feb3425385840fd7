#pragma once
// The text rules of the command path: "!" history references, the client's
// own dot-commands, the ".winset" runner and command texts of several lines.
// Portable (no system header): it reads what the world, the skin and the
// player type, and has a fuzz target (fuzz/command_rules_fuzz.cpp).
#include <string>

class IParam;

namespace cmdrules {

// The text trimmed of white space at both ends.
std::string Trim(const std::string& text);
// ASCII letters lowered; other bytes unchanged.
std::string Lower(const std::string& text);

// The history entry a "!" reference names (1 = the newest): one "!" 1, two 2;
// "!4" 4, "!!4" 5, "!-2" 1, "!x" 0. -1 when the text does not begin with "!".
int HistoryReference(const char* text);

// The client's own commands, as ExecClientCommand matches them.
enum ClientCommand {
    CmdNone = 0,        // not the client's: it goes to the core
    CmdHost,            // ".host" (prefix)
    CmdProfile,
    CmdReboot,
    CmdReconnect,
    CmdScreenshot,
    CmdScreenshotAuto,
    CmdOptions,
    CmdCommand,
    CmdQuit,
    CmdWinset,          // ".winset" (prefix)
    CmdHeld,            // ".configure", ".debug", "@", ".key", "$", ".hub": the held group
};

// The rule that decides a text (trimmed, matched without case; the first rule
// that matches wins).
ClientCommand MatchClientCommand(const char* text);

// The recognition of lines submitted from the input line: 1 when the line is
// held back (neither run nor sent), 0 when it goes to the core. ".quit" is
// not among them.
int IsClientCommand(const char* text);

// A key binding typed as ".key" or ".key NAME COMMAND" (trimmed, without
// case): its macro text stays out of the input history, as a password does.
bool IsKeyBinding(const char* text);

// What ".winset" hands to the runner: of the trimmed text, what follows the
// first double quote, then what precedes the last one.
std::string WinsetArgument(const char* text);

// The ".winset" runner's view of the skin.
class WinsetTarget {
public:
    // The element's current value of a parameter (false when none was found;
    // the value then counts as empty).
    virtual bool Query(const std::string& id, const std::string& name, std::string& value) = 0;
    // Applies one record to the element (an empty id: the record alone).
    virtual void Apply(const std::string& id, const IParam& record) = 0;

protected:
    ~WinsetTarget() = default;
};

// Parses the parameter text and applies its records in order; a record
// followed by "?" is a condition on the element's current value (negated by
// "!="), the records up to ":" form its then-branch, those up to ";" or the
// end its else-branch. Returns how many records were applied.
int RunWinset(const char* text, WinsetTarget& target);

// One line of a command text of several lines (buttons, menus, macros).
enum LineKind {
    LineEnd = 0,     // nothing is left
    LineRun,         // run line; rest holds what follows
    LineToInput,     // line (its "\..." removed) goes to the input line; the rest is dropped
};
LineKind NextCommandLine(std::string& rest, std::string& line);

// A link to another world: "orvane://", "telnet://" or "irc://" without case,
// but not "orvane://#", "orvane://?" or "orvane:///" (links into this world).
bool IsWorldLink(const char* link);

// The command line that opens a world link in a new client: the program's
// path and the link, each one quoted argument. Double quotes, backslashes,
// percent signs and control characters of the link are percent-encoded, so
// the link stays one argument whatever it holds.
std::string WorldLinkCommandLine(const char* program, const char* link);

} // namespace cmdrules
