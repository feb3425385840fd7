// The text rules of the command path (see CommandRules.h).
#include "app/commands/CommandRules.h"

#include "mirelith/skin.h"
#include "mirelith/values.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace cmdrules {

namespace {

bool IsWhite(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// compare() clamps the count to the text's length, so a text shorter than the literal is simply
// unequal and nothing is read past its end.
bool Prefix(const std::string& text, const char* literal)
{
    return text.compare(0, std::strlen(literal), literal) == 0;
}

} // namespace

std::string Trim(const std::string& text)
{
    size_t start = 0, end = text.size();
    while (start < end && IsWhite(static_cast<unsigned char>(text[start])))
        ++start;
    // The start bound stops this loop when the text is all white space; start equals end then and
    // the result is empty.
    while (end > start && IsWhite(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(start, end - start);
}

std::string Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Each "!" adds one and each number adds itself less one, because the "!" before it has already
// counted one. "!!4" goes 1, 2, then 2 + 3 = 5; "!x" reads 0 and goes 1 - 1 = 0. As a "!" precedes
// every number, n never falls below 0, which keeps -1 free for texts that are no reference.
int HistoryReference(const char* text)
{
    if (!text || text[0] != '!')
        return -1;
    // Wider than int, so a sum of two values near INT_MAX is still exact when it is clamped.
    long long n = 1;
    const char* p = text + 1;
    while (*p) {
        if (*p == '!') {
            ++n;
            ++p;
        } else {
            // The number that starts here, read as atoi reads it (white space,
            // a sign, digits; anything else gives 0), held to the int range.
            const char* q = p;
            while (IsWhite(static_cast<unsigned char>(*q)))
                ++q;
            bool negative = false;
            if (*q == '+' || *q == '-')
                negative = *q++ == '-';
            long long number = 0;
            while (*q >= '0' && *q <= '9') {
                // Further digits are skipped once the limit is reached, so a digit string of any
                // length cannot overflow number.
                if (number < INT_MAX)
                    number = number * 10 + (*q - '0');
                ++q;
            }
            if (number > INT_MAX)
                number = INT_MAX;
            if (!negative)
                n += number - 1;
            // The search skips whatever follows the number: "!4abc!" gives 4, then 5 for the
            // second "!".
            const char* next = std::strchr(p, '!');
            if (!next)
                break;
            p = next;
        }
        if (n > INT_MAX)
            n = INT_MAX;
    }
    // The break above leaves the loop before its own clamp, so "!!2147483647" arrives here one
    // above INT_MAX.
    if (n > INT_MAX)
        n = INT_MAX;
    return static_cast<int>(n);
}

ClientCommand MatchClientCommand(const char* text)
{
    const std::string t = Lower(Trim(text ? text : ""));
    if (Prefix(t, ".host"))
        return CmdHost;
    if (t == ".profile")
        return CmdProfile;
    if (t == ".reboot")
        return CmdReboot;
    if (t == ".reconnect")
        return CmdReconnect;
    if (t == ".screenshot")
        return CmdScreenshot;
    if (t == ".screenshot auto")
        return CmdScreenshotAuto;
    if (t == ".options")
        return CmdOptions;
    if (t == ".command")
        return CmdCommand;
    if (t == ".quit")
        return CmdQuit;
    if (Prefix(t, ".winset"))
        return CmdWinset;
    // Must come before the ".configure" prefix below, which would hold this command too. The text
    // is already trimmed, so ".configure delay" without an argument has lost its last blank and is
    // held.
    if (Prefix(t, ".configure delay "))
        return CmdNone;
    if (Prefix(t, ".configure") || Prefix(t, ".debug") || Prefix(t, "@") || t == ".key" ||
        Prefix(t, ".key ") || Prefix(t, "$") || t == ".hub" || Prefix(t, ".hub "))
        return CmdHeld;
    return CmdNone;
}

// The separator after ".key" is required, so ".keyboard" is not taken for a binding.
bool IsKeyBinding(const char* text)
{
    const std::string t = Lower(Trim(text ? text : ""));
    return t == ".key" || Prefix(t, ".key ") || Prefix(t, ".key\t");
}

int IsClientCommand(const char* text)
{
    const std::string trimmed = Trim(text ? text : "");
    // Ordinary input leaves here before it is lowered; the empty test also guards the access to
    // the first character.
    if (trimmed.empty() || (trimmed[0] != '.' && trimmed[0] != '@' && trimmed[0] != '$'))
        return 0;
    const std::string t = Lower(trimmed);
    if (Prefix(t, ".host") || t == ".profile" || t == ".reboot" || t == ".reconnect" ||
        t == ".screenshot" || t == ".screenshot auto" || t == ".options" || t == ".command" ||
        Prefix(t, ".winset"))
        return 1;
    if (Prefix(t, ".configure delay "))
        return 0;
    if (Prefix(t, ".configure") || Prefix(t, ".debug") || Prefix(t, "@") || Prefix(t, ".key") ||
        Prefix(t, "$") || Prefix(t, ".hub"))
        return 1;
    return 0;
}

std::string WinsetArgument(const char* text)
{
    std::string t = Trim(text ? text : "");
    size_t first = t.find('"');
    if (first != std::string::npos)
        t = t.substr(first + 1);
    // Searches the text already cut at the first quote, so a lone quote is not used twice and
    // inner quotes survive. Without quotes the whole trimmed text is returned.
    size_t last = t.rfind('"');
    if (last != std::string::npos)
        t = t.substr(0, last);
    return t;
}

// A record's separator tells what comes after it. In "a.x=1?b.y=2:c.z=3" the first record is only
// compared; if it holds, skip is false, b.y is applied, the ":" flips skip and c.z is passed over.
// If it fails, b.y is skipped and c.z applied. Either way the result is 1.
int RunWinset(const char* text, WinsetTarget& target)
{
    IParam* records = nullptr;
    int count = IFace::StringToParams(text, &records);
    int applied = 0;
    int state = 0;      // 0 no conditional, 1 then-branch, 2 else-branch
    bool skip = false;  // the records of the current branch are skipped
    for (int i = 0; i < count; ++i) {
        const IParam& record = records[i];
        bool skipThis = false;
        if (state != 0) {
            // Taken before the separator changes skip, since the separator affects only the
            // records after this one.
            skipThis = skip;
            if (record.separator == ' ') {
                // the branch goes on
            } else if (record.separator == ':') {
                if (++state > 2) {
                    state = 0;
                    skip = false;
                } else {
                    skip = !skip;
                }
            } else {
                state = 0;
                skip = false;
            }
        }
        if (skipThis)
            continue;

        const std::string name = record.name.text ? record.name.text : "";
        // The last dot divides, so "a.b.c" is parameter "c" of element "a.b".
        size_t dot = name.rfind('.');
        std::string id = dot == std::string::npos ? std::string() : name.substr(0, dot);
        std::string param = dot == std::string::npos ? name : name.substr(dot + 1);

        if (record.separator == '?' && !param.empty()) {
            std::string current;
            if (!target.Query(id, param, current))
                current.clear();
            const char* given = record.value.text ? record.value.text : "";
            bool holds = current == given;
            if (record.negated)
                holds = !holds;
            skip = !holds;
            state = 1;
            continue;
        }

        // The target gets a copy named by the parameter alone; the flags and the separator are set
        // by hand because the constructor receives only name and value.
        IParam one(param.c_str(), record.value.text);
        one.taken = record.taken;
        one.negated = record.negated;
        one.separator = record.separator;
        target.Apply(id, one);
        ++applied;
    }
    // The parsed array belongs to this function, so a new early return in the loop would leak it.
    delete[] records;
    return applied;
}

// Call it until it returns LineEnd; each call takes its line off rest. "\nlook\nsay hi" gives
// "look" and leaves "say hi". On LineEnd, line keeps its former value.
LineKind NextCommandLine(std::string& rest, std::string& line)
{
    while (!rest.empty() && rest[0] == '\n')
        rest.erase(0, 1);
    if (rest.empty())
        return LineEnd;
    size_t nl = rest.find('\n');
    if (nl == std::string::npos) {
        line = rest;
        rest.clear();
    } else {
        line = rest.substr(0, nl);
        rest.erase(0, nl + 1);
    }
    // The size test comes first because size() - 4 would wrap around on a shorter line.
    if (line.size() >= 4 && line.compare(line.size() - 4, 4, "\\...") == 0) {
        line.erase(line.size() - 4);
        rest.clear();
        return LineToInput;
    }
    return LineRun;
}

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (!*text || std::tolower(static_cast<unsigned char>(*text)) != *prefix)
            return false;
    return true;
}

} // namespace

bool IsWorldLink(const char* link)
{
    if (!link)
        return false;
    // The prefix has nine characters, so link[9] is the character after it, or the terminating
    // zero when nothing follows.
    if (StartsNoCase(link, "orvane://"))
        return !(link[9] == '#' || link[9] == '?' || link[9] == '/');
    return StartsNoCase(link, "telnet://") || StartsNoCase(link, "irc://");
}

std::string WorldLinkCommandLine(const char* program, const char* link)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string line = "\"";
    line += program ? program : "";
    line += "\" \"";
    for (const char* p = link ? link : ""; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // A quote would end the argument, and a backslash before the closing quote could escape
        // it. The two hex digits are the byte's high and low halves: a quote, 0x22, becomes "%22".
        if (c == '"' || c == '%' || c == '\\' || c < 0x20 || c == 0x7F) {
            line += '%';
            line += hex[c >> 4];
            line += hex[c & 15];
        } else {
            line += static_cast<char>(c);
        }
    }
    line += '"';
    return line;
}

} // namespace cmdrules
