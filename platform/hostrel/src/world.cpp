// World file parser, command patterns and action expansion.
#include "world.h"

#include <cctype>
#include <cstring>

namespace hostrel {

using mirelith::proto::Message;
namespace proto = mirelith::proto;

namespace {

// Limits on the work and memory one world file can ask for. kMaxTokens counts the words of a
// single line, keyword included, and kMaxPattern the characters of a single command pattern.
// kMaxActions is a total for the whole file, since Parser keeps one running count across its
// blocks.
constexpr size_t kMaxLines = 200000;
constexpr size_t kMaxTokens = 64;
constexpr size_t kMaxPattern = 512;
constexpr size_t kMaxRules = 10000;
constexpr size_t kMaxActions = 100000;

// Folds ASCII capitals whatever the locale is and leaves other bytes alone. MatchPattern sends
// both sides through it, so accented letters have to agree byte for byte.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// For a text of blanks alone the first loop brings b up to e, the second then has nothing to do,
// and the result is empty.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return s.substr(b, e - b);
}

// Quoting is remembered after the quotes are gone because it changes the meaning: a bare @rules
// names a text block while "@rules" is plain text, and a turf's bare words are flags or verbs
// while a quoted one is its description.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits an action or directive line into tokens; false on an unterminated
// quote or a bad escape.
bool Tokenize(const std::string& line, std::vector<Token>& out, std::string& why)
{
    // The line say "a b" c gives three tokens: say, then a b marked as quoted, then c. The one
    // successful way out is running out of characters while skipping blanks, so trailing blanks
    // add no token, but a pair of quotes with nothing inside does add one with empty text.
    size_t i = 0, n = line.size();
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= n)
            return true;
        if (out.size() >= kMaxTokens) {
            why = "too many words on one line";
            return false;
        }
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character leaves closed unset, so the line is
                    // reported as unterminated and nothing past its end is read.
                    if (i >= n)
                        break;
                    char e = line[i++];
                    switch (e) {
                    case 'n': t.text += '\n'; break;
                    case 't': t.text += '\t'; break;
                    case '\\': t.text += '\\'; break;
                    case '"': t.text += '"'; break;
                    default:
                        why = std::string("unknown escape \\") + e;
                        return false;
                    }
                    continue;
                }
                t.text += c;
            }
            if (!closed) {
                why = "unterminated quoted text";
                return false;
            }
            // A text such as "a"b is refused instead of being split in two, so a forgotten blank
            // shows up as an error and does not shift the values after it.
            if (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                why = "text after a closing quote";
                return false;
            }
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                if (line[i] == '"') {
                    why = "quote inside a word";
                    return false;
                }
                t.text += line[i++];
            }
        }
        out.push_back(std::move(t));
    }
}

// Reads decimal or 0x hexadecimal. v is written only on success, which lets callers preload a
// default, as play does with its volume.
bool ParseNumber(const std::string& s, uint32_t max, uint32_t& v)
{
    // Ten characters admit ten decimal digits, or 0x and eight hex digits. Both fit in the 64-bit
    // x, so the comparison with max sees the true value: 9999999999 is held exactly and then
    // refused. A bare 0x is too short for the hex branch and fails on the x as a decimal.
    if (s.empty() || s.size() > 10)
        return false;
    uint64_t x = 0;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        for (size_t i = 2; i < s.size(); ++i) {
            char c = Lower(s[i]);
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (d < 0)
                return false;
            x = x * 16 + uint64_t(d);
        }
    } else {
        for (char c : s) {
            if (c < '0' || c > '9')
                return false;
            x = x * 10 + uint64_t(c - '0');
        }
    }
    if (x > max)
        return false;
    v = uint32_t(x);
    return true;
}

// False means the word is not a known one, not that the flag is off; the setting itself comes back
// in v. Case does not matter, so ON and Yes pass.
bool ParseFlag(const std::string& s, uint32_t& v)
{
    std::string l;
    for (char c : s)
        l += Lower(c);
    if (l == "1" || l == "on" || l == "true" || l == "yes") {
        v = 1;
        return true;
    }
    if (l == "0" || l == "off" || l == "false" || l == "no") {
        v = 0;
        return true;
    }
    return false;
}

bool ParseSigned(const std::string& s, int32_t lo, int32_t hi, int32_t& v)
{
    // Set for a leading + as well as -, since it only tells whether one character has to be
    // skipped. The sign itself is read from s[0] below. With --5 the rest is -5, which ParseNumber
    // refuses.
    bool neg = !s.empty() && (s[0] == '-' || s[0] == '+');
    uint32_t x = 0;
    if (!ParseNumber(neg ? s.substr(1) : s, 0x7fffffff, x))
        return false;
    int64_t r = (!s.empty() && s[0] == '-') ? -int64_t(x) : int64_t(x);
    if (r < lo || r > hi)
        return false;
    v = int32_t(r);
    return true;
}

// Keeps a name to one bare word that needs no quotes in the world file. The test is on ASCII
// ranges, so the locale has no say and bytes above 127 are refused.
bool ValidName(const std::string& s)
{
    if (s.empty() || s.size() > 64)
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

// Fills a World in two stages. Run splits the text into lines and calls TopLine, which acts on the
// first word of a directive. Readers of blocks move the shared idx_ forward and leave it on their
// end line, so the loop in Run goes on after it. Names that may be defined further down are noted
// with their line and checked in Resolve. The first failure ends the parse and leaves the World
// half filled, which is why ParseWorld hands in a scratch one.
class Parser {
public:
    Parser(World& w, std::string& err) : world_(w), err_(err) {}

    bool Run(const std::string& text)
    {
        if (text.size() > kMaxWorldFile)
            return Fail(0, "world file too large");
        if (std::memchr(text.data(), 0, text.size()))
            return Fail(0, "world file holds a NUL byte");
        size_t pos = 0;
        // The <= lets a text that ends in a line feed give one last empty line. With a and a line
        // feed, the first turn stores a and sets pos to 2, the second finds no further line feed,
        // stores an empty line and leaves. MapBlock allows for that extra line.
        while (pos <= text.size()) {
            size_t nl = text.find('\n', pos);
            std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            // Text blocks and map rows use the stored lines without Tokenize, so the carriage
            // return of a CR LF file is taken off here for them.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines_.push_back(std::move(line));
            if (lines_.size() > kMaxLines)
                return Fail(0, "world file has too many lines");
            if (nl == std::string::npos)
                break;
            pos = nl + 1;
        }
        for (idx_ = 0; idx_ < lines_.size(); ++idx_)
            if (!TopLine())
                return false;
        return Resolve();
    }

private:
    int LineNo() const { return int(idx_) + 1; }

    bool Fail(int line, const std::string& why)
    {
        err_ = std::to_string(line) + ": " + why;
        return false;
    }

    // Handles the directive at idx_, together with its block if it has one. The trimmed line is
    // not empty at Tokenize, so a successful split leaves at least one token and tok[0] exists.
    // Keywords are compared with their case.
    bool TopLine()
    {
        std::string t = Trim(lines_[idx_]);
        if (t.empty() || t[0] == '#')
            return true;
        std::vector<Token> tok;
        std::string why;
        if (!Tokenize(t, tok, why))
            return Fail(LineNo(), why);
        const std::string& kw = tok[0].text;
        // A later line with the same keyword replaces the value: world, title, build, tick and
        // mode are not checked for duplicates, unlike things that have a name of their own.
        auto one = [&](std::string& v) {
            if (tok.size() != 2)
                return Fail(LineNo(), kw + " takes one value");
            v = tok[1].text;
            return true;
        };
        auto num = [&](uint32_t max, uint32_t& v) {
            if (tok.size() != 2 || !ParseNumber(tok[1].text, max, v))
                return Fail(LineNo(), kw + " takes a number up to " + std::to_string(max));
            return true;
        };
        if (kw == "world")
            return one(world_.name);
        if (kw == "title")
            return one(world_.title);
        if (kw == "build")
            return num(0x7fffffff, world_.build);
        if (kw == "tick") {
            // num knows an upper bound only, so the lower one is tested on the value it has
            // already stored. That value does no harm on failure, as the whole World is then
            // dropped.
            if (!num(10000, world_.tick))
                return false;
            if (world_.tick < 10)
                return Fail(LineNo(), "tick must be at least 10 ms");
            return true;
        }
        if (kw == "mode")
            return num(0xffff, world_.mode);
        if (kw == "text")
            return TextBlock(tok);
        if (kw == "on" && tok.size() == 3 && tok[1].text == "answer") {
            if (!ValidName(tok[2].text))
                return Fail(LineNo(), "on answer takes a name of letters, digits, _ and -");
            if (world_.answers.count(tok[2].text))
                return Fail(LineNo(), "on answer " + tok[2].text + " defined twice");
            // The [] makes the entry even if the block turns out to hold no actions, so an empty
            // on answer block still satisfies an ask of that name in Resolve.
            return Actions(world_.answers[tok[2].text]);
        }
        if (kw == "on") {
            if (tok.size() != 2)
                return Fail(LineNo(), "on takes connect, reply or answer NAME");
            // Actions appends to its list, so a second on connect or on reply block adds to the
            // first, where a second on answer of one name is an error.
            if (tok[1].text == "connect")
                return Actions(world_.onConnect);
            if (tok[1].text == "reply")
                return Actions(world_.onReply);
            if (tok[1].text == "answer")
                return Fail(LineNo(), "on answer takes the prompt's name");
            return Fail(LineNo(), "unknown event " + tok[1].text);
        }
        if (kw == "command") {
            if (tok.size() != 2)
                return Fail(LineNo(), "command takes one pattern (quote it when it has blanks)");
            if (tok[1].text.empty() || tok[1].text.size() > kMaxPattern)
                return Fail(LineNo(), "bad command pattern");
            if (world_.rules.size() >= kMaxRules)
                return Fail(LineNo(), "too many commands");
            Rule r;
            r.pattern = tok[1].text;
            // Taken before Actions runs, because afterwards idx_ stands on the end line of the
            // block.
            r.line = LineNo();
            if (!Actions(r.actions))
                return false;
            world_.rules.push_back(std::move(r));
            return true;
        }
        if (kw == "icons") {
            // The message from num is overwritten here, so both a malformed number and a size
            // under 8 give the text with the real range.
            if (!num(uint32_t(64 * 4), world_.iconSize) || world_.iconSize < 8)
                return Fail(LineNo(), "icons takes an icon size of 8 to 256 pixels");
            return true;
        }
        if (kw == "icon")
            return IconLine(tok);
        if (kw == "external-libraries") {
            if (tok.size() != 1)
                return Fail(LineNo(), "external-libraries takes no value");
            world_.externalLibraries = true;
            return true;
        }
        if (kw == "debug") {
            if (tok.size() != 1)
                return Fail(LineNo(), "debug takes no value");
            world_.debug = true;
            return true;
        }
        if (kw == "safety") {
            static const char* const levels[] = {"trusted", "safe", "ultrasafe"};
            // The position in levels is the number stored: trusted is 0, safe 1 and ultrasafe 2.
            // The word count is part of the loop condition, so tok[1] is not touched when the
            // value is missing.
            for (uint32_t i = 0; tok.size() == 2 && i < 3; ++i)
                if (tok[1].text == levels[i]) {
                    world_.safety = i;
                    return true;
                }
            return Fail(LineNo(), "safety takes trusted, safe or ultrasafe");
        }
        if (kw == "update") {
            if (tok.size() != 2 || tok[1].text.empty() || tok[1].text.size() > 200)
                return Fail(LineNo(), "update takes the address of the updated world (at most 200 characters)");
            world_.update = tok[1].text;
            return true;
        }
        if (kw == "account") {
            bool hex = tok.size() == 3 && (tok[2].text.size() == 16 || tok[2].text.size() == 32);
            // hex starts as the length test and turns false at the first character that is no hex
            // digit, which also ends the loop. The cast matters because isxdigit is undefined for
            // a negative char.
            for (size_t i = 0; hex && i < tok[2].text.size(); ++i)
                hex = std::isxdigit((unsigned char)tok[2].text[i]) != 0;
            if (!hex || tok[1].text.empty() || tok[1].text.size() > 64)
                return Fail(LineNo(), "account takes a key name and its password crypt of 16 or 32 hex digits");
            if (world_.accounts.count(tok[1].text))
                return Fail(LineNo(), "account " + tok[1].text + " defined twice");
            std::string crypt;
            // Stored in lower case, so the same digits give the same text however the file spells
            // them.
            for (char c : tok[2].text)
                crypt += Lower(c);
            world_.accounts[tok[1].text] = crypt;
            return true;
        }
        if (kw == "sound") {
            SoundDef d;
            // The conditions run from left to right, so tok[3] is read only when there are four
            // words. Number 0 and 65535 are both refused, and so is an explicit kind of 0; leaving
            // the kind out keeps the default of SoundDef.
            if (tok.size() < 3 || tok.size() > 4 || !ParseNumber(tok[1].text, 0xfffe, d.id) || d.id == 0 ||
                (tok.size() == 4 && (!ParseNumber(tok[3].text, 2, d.kind) || d.kind == 0)))
                return Fail(LineNo(), "sound takes a number 1-65534, a resource and optionally a kind 1 (MIDI) or 2 (WAV)");
            for (const SoundDef& o : world_.sounds)
                if (o.id == d.id)
                    return Fail(LineNo(), "sound " + tok[1].text + " defined twice");
            if (world_.sounds.size() >= 1024)
                return Fail(LineNo(), "too many sounds");
            d.resource = tok[2].text;
            d.line = LineNo();
            // The resource line may come later in the file, so the name is put aside with this
            // line's number and looked up in Resolve.
            resourceRefs_.emplace_back(d.resource, LineNo());
            world_.sounds.push_back(d);
            return true;
        }
        if (kw == "resource") {
            ResourceDef r;
            if (tok.size() < 3 || tok.size() > 4 || !proto::ValidResourceName(tok[1].text) ||
                (tok.size() == 4 && !ParseNumber(tok[3].text, 255, r.kind)))
                return Fail(LineNo(), "resource takes a plain file name, a file and optionally a kind 0-255");
            // Checked before the name is stored, so a ResourceDef in the list holds a path that
            // does not climb out of the folder by its spelling.
            if (!SafeRelativePath(tok[2].text))
                return Fail(LineNo(), "resource file must be a relative name inside the world's folder");
            if (world_.Resource(tok[1].text))
                return Fail(LineNo(), "resource " + tok[1].text + " defined twice");
            if (world_.resources.size() >= 1024)
                return Fail(LineNo(), "too many resources");
            r.name = tok[1].text;
            r.file = tok[2].text;
            r.line = LineNo();
            world_.resources.push_back(std::move(r));
            return true;
        }
        if (kw == "turf")
            return TurfLine(tok);
        if (kw == "map")
            return MapBlock(tok);
        if (kw == "object")
            return ObjectBlock(tok);
        if (kw == "player")
            return PlayerBlock(tok);
        if (kw == "counter") {
            CounterDef c;
            // The order of the || chain matters: start, min and max are compared only after the
            // three ParseSigned calls have filled them. A counter hp 5 10 20 is refused, since its
            // start 5 lies under its least value 10.
            if (tok.size() != 5 || !ValidName(tok[1].text) || !ParseSigned(tok[2].text, -1000000000, 1000000000, c.start) ||
                !ParseSigned(tok[3].text, -1000000000, 1000000000, c.min) ||
                !ParseSigned(tok[4].text, -1000000000, 1000000000, c.max) || c.min > c.max || c.start < c.min ||
                c.start > c.max)
                return Fail(LineNo(), "counter takes a name, a start, a least and a most value");
            c.name = tok[1].text;
            for (const CounterDef& o : world_.counters)
                if (o.name == c.name)
                    return Fail(LineNo(), "counter " + c.name + " defined twice");
            if (world_.counters.size() >= 32)
                return Fail(LineNo(), "too many counters");
            world_.counters.push_back(c);
            return true;
        }
        if (kw == "panel")
            return PanelBlock(tok);
        if (kw == "verb") {
            if (tok.size() < 3 || tok.size() > 4 || tok[1].text.empty())
                return Fail(LineNo(), "verb takes a name, a panel and a help text");
            if (world_.verbs.size() >= 256)
                return Fail(LineNo(), "too many verbs");
            world_.verbs.push_back({tok[1].text, tok[2].text, tok.size() == 4 ? tok[3].text : std::string()});
            return true;
        }
        if (kw == "every") {
            EveryDef e;
            if (tok.size() != 2 || !ParseNumber(tok[1].text, 1000000, e.ticks) || e.ticks < 1)
                return Fail(LineNo(), "every takes a number of ticks");
            if (!Actions(e.actions))
                return false;
            world_.every.push_back(std::move(e));
            return true;
        }
        return Fail(LineNo(), "unknown directive " + kw);
    }

    bool IconLine(const std::vector<Token>& tok)
    {
        IconDef d;
        if (tok.size() < 3 || tok.size() > 6 || !ValidName(tok[1].text))
            return Fail(LineNo(), "icon takes a name, a file and optionally a frame width, height and delay");
        if (!SafeRelativePath(tok[2].text))
            return Fail(LineNo(), "icon file must be a relative name inside the world's folder");
        // Each optional value is read only if its word is there, so values left out keep the
        // defaults of IconDef.
        if ((tok.size() >= 4 && !ParseNumber(tok[3].text, 1024, d.frameW)) ||
            (tok.size() >= 5 && !ParseNumber(tok[4].text, 1024, d.frameH)) ||
            (tok.size() >= 6 && !ParseNumber(tok[5].text, 100000, d.delay)))
            return Fail(LineNo(), "icon: bad frame size or delay");
        // With one number the frame is square: icon hero hero.png 32 gives 32 by 32, and icon hero
        // hero.png 32 48 gives 32 by 48.
        if (tok.size() == 4)
            d.frameH = d.frameW;
        if (world_.Icon(tok[1].text))
            return Fail(LineNo(), "icon " + tok[1].text + " defined twice");
        if (world_.icons.size() >= kMaxWorldIcons)
            return Fail(LineNo(), "too many icons");
        d.name = tok[1].text;
        d.file = tok[2].text;
        // Ids count from 1 in file order, so the icon with id n sits at icons[n - 1]. Removing or
        // reordering entries later would break that.
        d.id = uint32_t(world_.icons.size() + 1);
        d.line = LineNo();
        world_.icons.push_back(std::move(d));
        return true;
    }

    bool TurfLine(const std::vector<Token>& tok)
    {
        // The glyph is a single byte, so a character that takes several bytes is refused. A blank
        // is refused too: MapBlock strips blanks from the end of its rows, which would make such
        // tiles vanish.
        if (tok.size() < 4 || tok[1].text.size() != 1 || tok[1].text[0] == ' ')
            return Fail(LineNo(), "turf takes one character, a name, an icon and then dense, a description or verbs");
        TurfDef t;
        t.glyph = tok[1].text[0];
        t.name = tok[2].text;
        t.icon = tok[3].text;
        // After the icon the order is free. In turf W wall stone dense "A cold wall." push the
        // bare dense sets the flag, the quoted text becomes the description and push is a verb. A
        // later quoted text replaces the earlier one.
        for (size_t i = 4; i < tok.size(); ++i) {
            if (!tok[i].quoted && tok[i].text == "dense")
                t.dense = true;
            else if (tok[i].quoted)
                t.desc = tok[i].text;
            else
                t.verbs.push_back(tok[i].text);
        }
        if (world_.turfs.count(t.glyph))
            return Fail(LineNo(), std::string("turf ") + t.glyph + " defined twice");
        world_.turfs[t.glyph] = t;
        // TurfLine leaves the icon unchecked here, so icon lines may follow the turfs that use
        // them.
        iconRefs_.emplace_back(t.icon, LineNo());
        return true;
    }

    bool MapBlock(const std::vector<Token>& tok)
    {
        uint32_t w = 0, h = 0;
        if (tok.size() != 3 || !ParseNumber(tok[1].text, kMaxMapSide, w) || !ParseNumber(tok[2].text, kMaxMapSide, h) ||
            w < 1 || h < 1)
            return Fail(LineNo(), "map takes a width and a height of 1 to " + std::to_string(kMaxMapSide));
        if (world_.HasMap())
            return Fail(LineNo(), "a second map");
        int start = LineNo();
        mapLine_ = start;
        for (++idx_; idx_ < lines_.size(); ++idx_) {
            // Rows are taken as they stand: a # is a tile here and not a comment, and leading
            // blanks count towards the width. Trailing blanks are dropped first, so they do no
            // harm after a full row.
            std::string row = lines_[idx_];
            while (!row.empty() && (row.back() == '\r' || row.back() == ' '))
                row.pop_back();
            // Leaving the loop here reports the missing end line, which is the real trouble, and
            // not a row of width 0.
            if (row.empty() && idx_ + 1 == lines_.size())
                break; // the file's last line feed
            // Tested before the width, so a line reading end closes the map even when the map is
            // three tiles wide.
            if (Trim(row) == "end") {
                if (world_.map.size() != h)
                    return Fail(start, "map has " + std::to_string(world_.map.size()) + " rows, not " + std::to_string(h));
                // The sizes are set once the rows have been counted, so mapW and mapH agree with
                // what world_.map holds.
                world_.mapW = int(w);
                world_.mapH = int(h);
                return true;
            }
            if (row.size() != w)
                return Fail(LineNo(), "map row is " + std::to_string(row.size()) + " wide, not " + std::to_string(w));
            // Stops at the first row too many, at its own line. Too few rows can be seen only at
            // the end line and are reported at the map line.
            if (world_.map.size() >= h)
                return Fail(LineNo(), "map has more than " + std::to_string(h) + " rows");
            world_.map.push_back(row);
        }
        return Fail(start, "map has no end line");
    }

    // Lines of a block until "end": each line's tokens go to fn.
    template <class Fn> bool Block(int start, const char* what, Fn fn)
    {
        // On success idx_ is left on the end line, which Run then steps over. fn reports its own
        // failures, and LineNo inside it gives the line being read, since idx_ moves before the
        // call. A missing end is reported at start, because idx_ has by then run off the list.
        for (++idx_; idx_ < lines_.size(); ++idx_) {
            std::string t = Trim(lines_[idx_]);
            if (t.empty() || t[0] == '#')
                continue;
            if (t == "end")
                return true;
            std::vector<Token> tok;
            std::string why;
            if (!Tokenize(t, tok, why))
                return Fail(LineNo(), why);
            if (!fn(tok))
                return false;
        }
        return Fail(start, std::string(what) + " has no end line");
    }

    bool ObjectBlock(const std::vector<Token>& tok)
    {
        if (tok.size() != 2 || !ValidName(tok[1].text))
            return Fail(LineNo(), "object takes a name of letters, digits, _ and -");
        if (world_.objects.size() >= kMaxWorldObjects)
            return Fail(LineNo(), "too many objects");
        for (const ObjectDef& o : world_.objects)
            if (o.key == tok[1].text)
                return Fail(LineNo(), "object " + tok[1].text + " defined twice");
        ObjectDef o;
        o.key = tok[1].text;
        // The key serves as the shown name until a name line replaces it.
        o.name = o.key;
        o.line = LineNo();
        int start = LineNo();
        bool placed = false;
        // Limits are part of the conditions, so a 65th verb or a layer of 101 falls through to the
        // last branch and is reported as malformed. Words that take no value have to stand alone
        // on their line for the same reason.
        if (!Block(start, "object", [&](const std::vector<Token>& t) {
                const std::string& k = t[0].text;
                uint32_t a = 0, b = 0;
                if (k == "name" && t.size() == 2) o.name = t[1].text;
                else if (k == "icon" && t.size() == 2) { o.icon = t[1].text; iconRefs_.emplace_back(o.icon, LineNo()); }
                else if (k == "desc" && t.size() == 2) o.desc = t[1].text;
                else if (k == "verb" && t.size() == 2 && o.verbs.size() < 64) o.verbs.push_back(t[1].text);
                else if (k == "pickup" && t.size() == 1) o.pickup = true;
                else if (k == "dropzone" && t.size() == 1) o.dropZone = true;
                else if (k == "carried" && t.size() == 1) o.carried = true;
                else if (k == "layer" && t.size() == 2 && ParseNumber(t[1].text, 100, a)) o.layer = int(a);
                else if (k == "at" && t.size() == 3 && ParseNumber(t[1].text, kMaxMapSide, a) &&
                         ParseNumber(t[2].text, kMaxMapSide, b) && a >= 1 && b >= 1) {
                    o.x = int(a);
                    o.y = int(b);
                    placed = true;
                } else return Fail(LineNo(), "object: unknown or malformed line " + k);
                return true;
            }))
            return false;
        // A place is required. Coordinates count from 1, and only kMaxMapSide bounds them here;
        // the real map size is checked in Resolve, as the map may come after the object.
        if (!placed)
            return Fail(start, "object " + o.key + " has no place (at X Y)");
        world_.objects.push_back(std::move(o));
        return true;
    }

    bool PlayerBlock(const std::vector<Token>& tok)
    {
        if (tok.size() != 1)
            return Fail(LineNo(), "player takes no value");
        // The block writes straight into the World's one player, so a second player block adds its
        // verbs to the earlier ones and replaces the icon, place or view it names.
        PlayerDef& p = world_.player;
        return Block(LineNo(), "player", [&](const std::vector<Token>& t) {
            const std::string& k = t[0].text;
            uint32_t a = 0, b = 0;
            if (k == "icon" && t.size() == 2) { p.icon = t[1].text; iconRefs_.emplace_back(p.icon, LineNo()); }
            else if (k == "verb" && t.size() == 2 && p.verbs.size() < 64) p.verbs.push_back(t[1].text);
            else if (k == "at" && t.size() == 3 && ParseNumber(t[1].text, kMaxMapSide, a) &&
                     ParseNumber(t[2].text, kMaxMapSide, b) && a >= 1 && b >= 1) {
                p.x = int(a);
                p.y = int(b);
            } else if (k == "view" && t.size() == 3 && ParseNumber(t[1].text, 51, a) &&
                       ParseNumber(t[2].text, 51, b) && a >= 1 && b >= 1) {
                p.viewW = int(a);
                p.viewH = int(b);
            } else return Fail(LineNo(), "player: unknown or malformed line " + k);
            return true;
        });
    }

    bool PanelBlock(const std::vector<Token>& tok)
    {
        if (tok.size() != 2 || tok[1].text.empty())
            return Fail(LineNo(), "panel takes a name");
        if (world_.panels.size() >= 16)
            return Fail(LineNo(), "too many panels");
        for (const PanelDef& p : world_.panels)
            if (p.name == tok[1].text)
                return Fail(LineNo(), "panel " + tok[1].text + " defined twice");
        PanelDef p;
        p.name = tok[1].text;
        // The panel is built aside and added after its end line. Once it holds 256 lines, the next
        // line entry falls to the last branch and gets the same message as a malformed one.
        if (!Block(LineNo(), "panel", [&](const std::vector<Token>& t) {
                if (t[0].text == "line" && t.size() == 3 && p.lines.size() < 256)
                    p.lines.push_back({t[1].text, t[2].text});
                else if (t[0].text == "inventory" && t.size() == 1)
                    p.inventory = true;
                else
                    return Fail(LineNo(), "panel: a line is line LEFT RIGHT or inventory");
                return true;
            }))
            return false;
        world_.panels.push_back(std::move(p));
        return true;
    }

    bool TextBlock(const std::vector<Token>& tok)
    {
        if (tok.size() != 2 || !ValidName(tok[1].text))
            return Fail(LineNo(), "text takes a name of letters, digits, _ and -");
        const std::string& name = tok[1].text;
        if (world_.texts.count(name))
            return Fail(LineNo(), "text " + name + " defined twice");
        int start = LineNo();
        // The lines are kept as they stand, blank ones and those with # included, and each gets a
        // line feed, the last one too. A line holding just end cannot be part of the text, since
        // it closes the block.
        std::string body;
        for (++idx_; idx_ < lines_.size(); ++idx_) {
            if (Trim(lines_[idx_]) == "end") {
                world_.texts[name] = body;
                return true;
            }
            body += lines_[idx_];
            body += '\n';
        }
        return Fail(start, "text " + name + " has no end line");
    }

    // Reads actions into out until the end line, adding to what out already holds. A failure
    // leaves the earlier actions in place.
    bool Actions(std::vector<Action>& out)
    {
        int start = LineNo();
        for (++idx_; idx_ < lines_.size(); ++idx_) {
            std::string t = Trim(lines_[idx_]);
            if (t.empty() || t[0] == '#')
                continue;
            if (t == "end")
                return true;
            Action a;
            if (!ActionLine(t, a))
                return false;
            // Counts over the whole file, so many small blocks meet the same limit as one large
            // block.
            if (++actions_ > kMaxActions)
                return Fail(LineNo(), "too many actions");
            out.push_back(std::move(a));
        }
        return Fail(start, "block has no end line");
    }

    // A text argument: a word, a quoted text, or @name of a text block.
    void Text(Action& a, const Token& t)
    {
        if (!t.quoted && t.text.size() > 1 && t.text[0] == '@') {
            // Notes the position the text will have and the name without its @. The empty string
            // pushed next holds that position, so strings added later keep theirs until
            // ResolveList puts the text in. A lone @ is too short for this and stays plain text.
            a.refs.emplace_back(a.strings.size(), t.text.substr(1));
            a.strings.push_back(std::string());
        } else {
            a.strings.push_back(t.text);
        }
    }

    // Turns one line into an Action that Expand can make a message from. The places in strings,
    // ints and list become the places in the message, so the order of the push_back calls below is
    // part of the format. Game actions set game and leave type alone. Words with $ are stored as
    // written, because their values exist only when the action runs.
    bool ActionLine(const std::string& line, Action& a)
    {
        std::vector<Token> tok;
        std::string why;
        if (!Tokenize(line, tok, why))
            return Fail(LineNo(), why);
        const std::string kw = tok[0].text;
        size_t n = tok.size() - 1;
        a.line = LineNo();
        auto arity = [&](size_t lo, size_t hi) {
            if (n < lo || n > hi) {
                Fail(LineNo(), kw + (lo == hi ? " takes " + std::to_string(lo) + " values"
                                             : " takes " + std::to_string(lo) + " to " +
                                                   std::to_string(hi) + " values"));
                return false;
            }
            return true;
        };
        // Covers the actions whose values are plain text arguments. markup decides whether Expand
        // escapes the values put in for $ words; the world's own text around them is not escaped
        // in either case.
        auto texts = [&](uint16_t type, size_t count, bool markup) {
            if (!arity(count, count))
                return false;
            a.type = type;
            a.markup = markup;
            for (size_t i = 1; i <= count; ++i)
                Text(a, tok[i]);
            return true;
        };
        if (kw == "output")
            return texts(proto::MSG_OUTPUT, 2, true);
        if (kw == "style")
            return texts(proto::MSG_STYLE, 1, true);
        if (kw == "status")
            return texts(proto::MSG_STATUS, 1, true);
        if (kw == "system")
            return texts(proto::MSG_SYSTEM, 1, true);
        if (kw == "special")
            return texts(proto::MSG_SPECIAL, 1, true);
        if (kw == "winclone")
            return texts(proto::MSG_WINCLONE, 2, false);
        if (kw == "file" || kw == "page" || kw == "extract" || kw == "font") {
            bool page = kw == "page";
            // file needs a target and a resource, page a resource and perhaps options, extract and
            // font just a resource.
            if (!arity(kw == "file" ? 2 : 1, kw == "file" || page ? 2 : 1))
                return false;
            a.type = kw == "file" ? proto::MSG_FILE : page ? proto::MSG_BROWSE_FILE
                                                          : kw == "extract" ? proto::MSG_EXTRACT : proto::MSG_FONT;
            const Token& name = tok[kw == "file" ? 2 : 1];
            // The resource name is the second string for file and the first for the other three.
            // page gets a second string even when no options are written, so its message has two
            // strings either way.
            if (kw == "file")
                a.strings.push_back(tok[1].text);
            a.strings.push_back(name.text);
            if (page)
                a.strings.push_back(n == 2 ? tok[2].text : std::string());
            resourceRefs_.emplace_back(name.text, LineNo());
            return true;
        }
        if (kw == "browse") {
            if (!arity(1, 2))
                return false;
            a.type = proto::MSG_BROWSE;
            a.markup = true;
            Text(a, tok[1]);
            // The missing value is sent as an empty string, so the message has two strings in both
            // forms.
            if (n == 2)
                Text(a, tok[2]);
            else
                a.strings.push_back(std::string());
            return true;
        }
        if (kw == "clear") {
            if (!arity(0, 1))
                return false;
            a.type = proto::MSG_CLEAR;
            a.strings.push_back(n ? tok[1].text : std::string());
            return true;
        }
        if (kw == "winset") {
            if (!arity(2, 2))
                return false;
            a.type = proto::MSG_WINSET;
            // A dash is the way to write an empty first value; winget below reads it alike.
            a.strings.push_back(tok[1].text == "-" ? std::string() : tok[1].text);
            // Split now, before $ words are filled in. If $1 later turns out to hold a ; or an =,
            // it stays inside its own value and does not start a new parameter. The list holds
            // name and value by turns, hence the halves in the check that follows.
            if (!SplitParams(tok[2].text, a.list))
                return Fail(LineNo(), "winset: broken parameter text");
            if (a.list.size() / 2 > proto::kMaxListItems / 2)
                return Fail(LineNo(), "winset: too many parameters");
            return true;
        }
        if (kw == "winget") {
            if (!arity(2, 2))
                return false;
            a.type = proto::MSG_WINGET;
            // Holds the place of the request number, which Expand writes over when the action
            // runs. type does the same.
            a.ints.push_back(0);
            a.strings.push_back(tok[1].text == "-" ? std::string() : tok[1].text);
            std::string cur;
            // The added comma closes the last name, so it needs no code after the loop. For size;
            // pos, the result is size and pos, trimmed; doubled separators give empty pieces that
            // are skipped.
            for (char c : tok[2].text + ",") {
                if (c == ',' || c == ';') {
                    std::string w = Trim(cur);
                    if (!w.empty())
                        a.list.push_back(w);
                    cur.clear();
                } else {
                    cur += c;
                }
            }
            if (a.list.empty() || a.list.size() > proto::kMaxListItems)
                return Fail(LineNo(), "winget: no parameter names");
            return true;
        }
        if (kw == "type") {
            if (!arity(1, 1))
                return false;
            a.type = proto::MSG_ELEMTYPE;
            a.ints.push_back(0);
            a.strings.push_back(tok[1].text);
            return true;
        }
        if (kw == "show") {
            uint32_t f = 0;
            if (!arity(2, 2))
                return false;
            if (!ParseFlag(tok[2].text, f))
                return Fail(LineNo(), "show: the second value is on or off");
            a.type = proto::MSG_SHOW;
            a.strings.push_back(tok[1].text);
            a.ints.push_back(f);
            return true;
        }
        if (kw == "title") {
            uint32_t build = world_.build;
            if (!arity(1, 2))
                return false;
            if (n == 2 && !ParseNumber(tok[2].text, 0x7fffffff, build))
                return Fail(LineNo(), "title: bad build number");
            a.type = proto::MSG_TITLE;
            a.markup = false;
            Text(a, tok[1]);
            a.ints.push_back(build);
            return true;
        }
        if (kw == "mode" || kw == "tick") {
            uint32_t v = 0;
            if (!arity(1, 1) || !ParseNumber(tok[1].text, kw == "mode" ? 0xffff : 10000, v))
                return Fail(LineNo(), kw + " takes a number");
            if (kw == "tick" && v < 10)
                return Fail(LineNo(), "tick must be at least 10 ms");
            a.type = kw == "mode" ? proto::MSG_WINDOWMODE : proto::MSG_TICK;
            a.ints.push_back(v);
            return true;
        }
        if (kw == "skin") {
            if (!arity(0, 1))
                return false;
            a.type = proto::MSG_SKIN;
            // Only a bare default or no value at all gives the empty skin. A quoted "default" is
            // taken as the skin text itself.
            if (n == 0 || (!tok[1].quoted && tok[1].text == "default"))
                a.strings.push_back(std::string());
            else
                Text(a, tok[1]);
            // Left for Substitute to replace. It has to be the second string, because Expand
            // passes the first one of a skin through untouched.
            a.strings.push_back("$world");
            // Provisional: it makes the place in ints, and ResolveList writes the final mode
            // there.
            a.ints.push_back(world_.mode);
            return true;
        }
        if (kw == "macros" || kw == "reset" || kw == "quit") {
            if (!arity(0, 0))
                return false;
            a.type = kw == "macros" ? proto::MSG_INITMACROS
                                    : kw == "reset" ? proto::MSG_RESET : proto::MSG_QUIT;
            return true;
        }
        if (kw == "ask") {
            static const char* kinds[] = {"text", "password", "message", "color", "number", "list", "alert", "file"};
            std::string k = tok.size() > 1 ? tok[1].text : std::string();
            // A question mark after the kind sets the second number of the message, so ask text?
            // name label is kind 1 with that flag at 1. It is taken off before the kind is looked
            // up.
            bool none = !k.empty() && k.back() == '?';
            if (none)
                k.pop_back();
            uint32_t kind = 0;
            // Kinds count from 1 in the order of the table, which leaves 0 to mean that no kind
            // matched. Changing the order changes the number sent.
            for (uint32_t i = 0; i < 8; ++i)
                if (k == kinds[i])
                    kind = i + 1;
            if (!kind || n < 3 || !ValidName(tok[2].text))
                return Fail(LineNo(), "ask takes a kind, a name, a label and optionally a default, a help text and more");
            a.type = proto::MSG_PROMPT;
            a.prompt = tok[2].text;
            a.ints = {kind, none ? 1u : 0u, 0};
            // The six places are fixed: the label is at 1, the default at 2, the help text at 3,
            // and the least and most values at 4 and 5. The last two stay "0" unless a number
            // prompt gives them.
            a.strings = {".prompt ", tok[3].text, n >= 4 ? tok[4].text : std::string(),
                         n >= 5 ? tok[5].text : std::string(), "0", "0"};
            // Words from the sixth on depend on the kind. To give them, the default and the help
            // text have to be written too, as empty quotes if need be.
            for (size_t i = 6; i < tok.size(); ++i) {
                if (kind == proto::PROMPT_NUMBER && i < 8) {
                    int32_t v = 0;
                    if (!ParseSigned(tok[i].text, -1000000000, 1000000000, v))
                        return Fail(LineNo(), "ask number: the least and most values are whole numbers");
                    // i of 6 lands at 4 and i of 7 at 5. The value is stored as text; v is there
                    // just to check it. A third extra word fails the i < 8 test and is reported as
                    // unexpected.
                    a.strings[i - 6 + 4] = tok[i].text;
                } else if (kind == proto::PROMPT_FILE && (tok[i].text == "image" || tok[i].text == "sound")) {
                    // Bits, so a file prompt can name both: image gives 1, sound 2 and the two
                    // together 3.
                    a.ints[2] |= tok[i].text == "image" ? 1u : 2u;
                } else if (kind == proto::PROMPT_LIST || kind == proto::PROMPT_ALERT) {
                    a.list.push_back(tok[i].text);
                } else {
                    return Fail(LineNo(), "ask: unexpected value " + tok[i].text);
                }
            }
            // Lets Resolve insist on an on answer block of this name, which may stand anywhere in
            // the file.
            answerRefs_.emplace_back(a.prompt, LineNo());
            return true;
        }
        if (kw == "link") {
            if (!arity(1, 1))
                return false;
            a.type = proto::MSG_LINK;
            Text(a, tok[1]);
            return true;
        }
        if (kw == "download" || kw == "open") {
            if (!arity(1, 1))
                return false;
            a.type = kw == "download" ? proto::MSG_DOWNLOAD_OFFER : proto::MSG_RUN;
            a.strings.push_back(tok[1].text);
            resourceRefs_.emplace_back(tok[1].text, LineNo());
            return true;
        }
        if (kw == "play") {
            // The values used when words are left out: play 3 1 has repeat 1, channel 0 and volume
            // 255.
            uint32_t id = 0, repeat = 0, channel = 0, volume = 255;
            if (!arity(1, 4) || !ParseNumber(tok[1].text, 0xffff, id) ||
                (n >= 2 && !ParseNumber(tok[2].text, 2, repeat)) || (n >= 3 && !ParseNumber(tok[3].text, 127, channel)) ||
                (n >= 4 && !ParseNumber(tok[4].text, 255, volume)))
                return Fail(LineNo(), "play takes a sound, and optionally a repeat 0-2, a channel 0-127 and a volume 0-255");
            a.type = proto::MSG_SOUND;
            const uint32_t one = 0x3f800000u; // 1.0f
            // The order is the message's own. The values from the line go to positions 0, 1, 3 and
            // 6, counted from 0; the rest are constants.
            a.ints = {id, repeat, 0, channel, 0, 0xffff, volume, 0, 128, 0xff, 0, 0, 0, one, 0};
            return true;
        }
        if (kw == "stopsounds") {
            if (!arity(0, 0))
                return false;
            a.type = proto::MSG_STOP_SOUNDS;
            return true;
        }
        if (kw == "upload") {
            if (!arity(1, 1))
                return false;
            a.type = proto::MSG_UPLOAD_WANT;
            a.strings.push_back(tok[1].text);
            return true;
        }
        if (kw == "unask") {
            if (!arity(0, 0))
                return false;
            a.type = proto::MSG_PROMPT_CLOSE;
            return true;
        }
        if (kw == "move") {
            if (!arity(2, 2) || !ParseSigned(tok[1].text, -1, 1, a.dx) || !ParseSigned(tok[2].text, -1, 1, a.dy))
                return Fail(LineNo(), "move takes two steps of -1, 0 or 1");
            a.game = GAME_MOVE;
            return true;
        }
        if (kw == "look" || kw == "get" || kw == "drop") {
            if (!arity(kw == "look" ? 0 : 1, 1))
                return false;
            a.game = kw == "look" ? GAME_LOOK : kw == "get" ? GAME_GET : GAME_DROP;
            a.strings.push_back(n ? tok[1].text : std::string());
            return true;
        }
        if (kw == "put") {
            // put TARGET THING: the thing's object into a control (a grid cell).
            if (!arity(2, 2))
                return false;
            a.game = GAME_PUT;
            // The thing goes first although it is written last, so strings[0] names the thing for
            // put just as it does for get and drop.
            a.strings.push_back(tok[2].text);
            a.strings.push_back(tok[1].text);
            return true;
        }
        if (kw == "count") {
            // The change travels in dx, the field that move uses for its step, so its meaning
            // depends on game.
            if (!arity(2, 2) || !ParseSigned(tok[2].text, -1000000, 1000000, a.dx))
                return Fail(LineNo(), "count takes a counter and a change");
            a.game = GAME_COUNT;
            a.strings.push_back(tok[1].text);
            counterRefs_.emplace_back(tok[1].text, LineNo());
            return true;
        }
        return Fail(LineNo(), "unknown action " + kw);
    }

    // Puts the bodies of text blocks in the places Text kept for them. It runs after the whole
    // file is read, so an action may name a block further down. The body then counts as part of
    // the action, and Expand fills in its $ words, a skin's text excepted.
    bool ResolveList(std::vector<Action>& actions)
    {
        for (Action& a : actions) {
            for (auto& r : a.refs) {
                auto it = world_.texts.find(r.second);
                if (it == world_.texts.end())
                    return Fail(a.line, "no text named " + r.second);
                a.strings[r.first] = it->second;
            }
            a.refs.clear();
            if (a.type == proto::MSG_SKIN)
                a.ints[0] = world_.mode; // the mode directive may come after the action
        }
        return true;
    }

    // Checks what can be known only at the end of the file: text blocks, then answers, icons,
    // resources and counters, then the map. Errors carry the line that used the name, not the last
    // line read. A name missing from several lines is reported at the first one noted.
    bool Resolve()
    {
        if (!ResolveList(world_.onConnect) || !ResolveList(world_.onReply))
            return false;
        for (Rule& r : world_.rules)
            if (!ResolveList(r.actions))
                return false;
        for (EveryDef& e : world_.every)
            if (!ResolveList(e.actions))
                return false;
        for (auto& e : world_.answers)
            if (!ResolveList(e.second))
                return false;
        for (auto& r : answerRefs_)
            if (!world_.answers.count(r.first))
                return Fail(r.second, "no on answer " + r.first + " block");
        for (auto& r : iconRefs_)
            if (!world_.Icon(r.first))
                return Fail(r.second, "no icon named " + r.first);
        for (auto& r : resourceRefs_)
            if (!world_.Resource(r.first))
                return Fail(r.second, "no resource named " + r.first);
        for (auto& r : counterRefs_) {
            bool found = false;
            for (const CounterDef& c : world_.counters)
                found |= c.name == r.first;
            if (!found)
                return Fail(r.second, "no counter named " + r.first);
        }
        // A world without a map is valid as long as it defines no objects. The checks below are
        // then skipped, the player's place among them.
        if (!world_.HasMap()) {
            if (!world_.objects.empty())
                return Fail(world_.objects[0].line, "objects need a map");
            return true;
        }
        for (size_t y = 0; y < world_.map.size(); ++y)
            for (char c : world_.map[y])
                if (!world_.turfs.count(c))
                    return Fail(mapLine_ + int(y) + 1, std::string("no turf for the character ") + c);
        // Places count from 1, so x equal to mapW is the last column and still inside. The lower
        // bound was tested when the place was read.
        for (const ObjectDef& o : world_.objects)
            if (o.x > world_.mapW || o.y > world_.mapH)
                return Fail(o.line, "object " + o.key + " lies outside the map");
        if (world_.player.x > world_.mapW || world_.player.y > world_.mapH)
            return Fail(0, "the player starts outside the map");
        return true;
    }

    // Both references belong to the caller of the constructor and have to outlive the Parser.
    World& world_;
    std::string& err_;
    std::vector<std::string> lines_;
    // The line being read, from 0, shared by TopLine and the block readers. LineNo adds 1 for
    // messages.
    size_t idx_ = 0;
    size_t actions_ = 0;
    int mapLine_ = 0;
    // Names used so far, each with the line that used it, waiting for Resolve.
    std::vector<std::pair<std::string, int>> iconRefs_, counterRefs_, resourceRefs_, answerRefs_;
};

} // namespace

// Null when the name is unknown, which Parser uses to find duplicates as well as missing names.
// The pointer goes into the vector, so adding a resource can make it invalid. Names are compared
// with their case.
const ResourceDef* World::Resource(const std::string& name) const
{
    for (const ResourceDef& r : resources)
        if (r.name == name)
            return &r;
    return nullptr;
}

// Searches by name, not by id, under the same rules as Resource: null for an unknown name, and a
// pointer that holds until icons changes.
const IconDef* World::Icon(const std::string& name) const
{
    for (const IconDef& d : icons)
        if (d.name == name)
            return &d;
    return nullptr;
}

// Judges the spelling alone and does not look at the disk. A colon is refused anywhere, which
// rules out drive letters, and both slashes count as separators on every platform, so a name is
// judged the same wherever the world is loaded.
bool SafeRelativePath(const std::string& p)
{
    if (p.empty() || p.size() > 260 || p[0] == '/' || p[0] == '\\' || p.find(':') != std::string::npos)
        return false;
    for (unsigned char c : p)
        if (c < 32 || c == 127)
            return false;
    size_t b = 0;
    // The <= gives a trailing slash one more turn, with b at the end and an empty part, so icons/
    // is refused. In icons/../x the second part is .. and ends the check; a//b fails on its empty
    // middle.
    while (b <= p.size()) {
        size_t e = p.find_first_of("/\\", b);
        std::string part = p.substr(b, e == std::string::npos ? std::string::npos : e - b);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (e == std::string::npos)
            break;
        b = e + 1;
    }
    return true;
}

bool ParseWorld(const std::string& text, World& world, std::string& error)
{
    // Parsed into a scratch World, so the caller's world keeps its old content when the text is
    // bad. error is written on failure and left alone on success.
    World w;
    Parser p(w, error);
    if (!p.Run(text))
        return false;
    // Done after the parse, so it does not matter whether the world line or a title line comes
    // first.
    if (w.title.empty())
        w.title = w.name;
    world = std::move(w);
    return true;
}

// Splits a=1;b="x;y" into a, 1, b, x;y. One ; at the very end is accepted, and an empty text gives
// no pairs and true. The pairs are gathered in res first, so out is unchanged on failure.
bool SplitParams(const std::string& text, std::vector<std::string>& out)
{
    std::vector<std::string> res;
    size_t i = 0, n = text.size();
    while (i < n) {
        std::string name, value;
        while (i < n && text[i] != '=' && text[i] != ';')
            name += text[i++];
        name = Trim(name);
        // A name without = fails, and so does an empty name, which is what two ; in a row produce.
        if (i >= n || text[i] != '=' || name.empty())
            return false;
        ++i;
        while (i < n && text[i] == ' ')
            ++i;
        if (i < n && text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // The character after a backslash is taken as it is, so \n gives the letter n
                // here, unlike in Tokenize. It is how a quote or a backslash gets into a quoted
                // value.
                if (c == '\\' && i < n)
                    c = text[i++];
                value += c;
            }
            if (!closed)
                return false;
            // After the closing quote only blanks may come before the ; or the end.
            while (i < n && text[i] == ' ')
                ++i;
            if (i < n && text[i] != ';')
                return false;
        } else {
            while (i < n && text[i] != ';')
                value += text[i++];
            value = Trim(value);
        }
        if (i < n)
            ++i; // the ';'
        res.push_back(name);
        res.push_back(value);
    }
    out.insert(out.end(), res.begin(), res.end());
    return true;
}

// Compares the whole text with the pattern, where * stands for zero or more characters and case is
// ignored for ASCII letters. Instead of recursing it remembers just the latest * and lets it grow
// by one on a mismatch. For give * to * and give a to b, the first * opens at 5, grows to 6, and
// the second takes the b at 10, so the captures are a and b.
bool MatchPattern(const std::string& pattern, const std::string& text,
                  std::vector<std::string>* captures)
{
    const size_t m = pattern.size(), n = text.size();
    std::vector<std::pair<size_t, size_t>> caps;
    std::vector<size_t> starIndex(m, 0);
    // Gives each * its number, so a position in the pattern leads to its capture.
    for (size_t i = 0, k = 0; i < m; ++i)
        if (pattern[i] == '*')
            starIndex[i] = k++, caps.emplace_back(0, 0);
    size_t p = 0, t = 0;
    size_t star = std::string::npos, starT = 0;
    while (t < n) {
        // Asked before the letters are compared, so a * in the pattern is a wildcard even where
        // the text has a * too. The capture starts empty, which makes each * take as little as it
        // can.
        if (p < m && pattern[p] == '*') {
            star = p;
            starT = t;
            caps[starIndex[p]] = {t, t};
            ++p;
        } else if (p < m && Lower(pattern[p]) == Lower(text[t])) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            // The latest * takes one more character and the pattern is tried again right after it.
            // Earlier ones keep their length: what follows them has already matched at the first
            // place it could, and a later place would only leave less text.
            ++starT;
            caps[starIndex[star]].second = starT;
            t = starT;
            p = star + 1;
        } else {
            return false;
        }
    }
    // The text is used up, so what is left of the pattern has to be *, each with an empty capture.
    while (p < m && pattern[p] == '*') {
        caps[starIndex[p]] = {n, n};
        ++p;
    }
    if (p != m)
        return false;
    if (captures) {
        // Reached only on a full match, so captures keeps its old content when the pattern fails.
        // Null means the caller wants just the yes or no. Captures are trimmed, so blanks around
        // the matched words are lost.
        captures->clear();
        for (auto& c : caps)
            captures->push_back(Trim(text.substr(c.first, c.second - c.first)));
    }
    return true;
}

// Replaces $0 to $9, $player, $world and $reply, and $$ by one dollar sign. Inserted values are
// not scanned again, so a $ typed by a player stays a plain character.
std::string Substitute(const std::string& tmpl, const Vars& vars, bool markup)
{
    std::string out;
    size_t i = 0, n = tmpl.size();
    auto put = [&](const std::string& v) { out += markup ? proto::EscapeMarkup(v) : v; };
    // Tests for w right after the $ and steps over both if it is there. It compares a prefix, so
    // $players gives the player's name and then an s. Near the end of the text a shorter rest
    // simply does not match.
    auto word = [&](const char* w) {
        size_t l = std::strlen(w);
        if (tmpl.compare(i + 1, l, w) != 0)
            return false;
        i += 1 + l;
        return true;
    };
    while (i < n) {
        char c = tmpl[i];
        // A $ that is the last character is copied, which also guarantees that tmpl[i + 1] exists
        // below.
        if (c != '$' || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        char d = tmpl[i + 1];
        if (d == '$') {
            out += '$';
            i += 2;
        } else if (d >= '0' && d <= '9') {
            // One digit is read, so $12 is the first capture followed by a 2. $1 is captures[0]. A
            // number beyond the captures gives nothing, and the $ and its digit still disappear.
            size_t k = size_t(d - '0');
            if (k == 0)
                put(vars.command);
            else if (k <= vars.captures.size())
                put(vars.captures[k - 1]);
            i += 2;
        } else if (word("player")) {
            put(vars.player);
        } else if (word("world")) {
            put(vars.world);
        } else if (word("reply")) {
            put(vars.reply);
        } else {
            // An unknown word keeps its $, and the letters after it are copied on the next turns.
            out += c;
            ++i;
        }
    }
    return out;
}

namespace {

// One level of double quotes with \" \\ \t \n; the text as it is when unquoted.
std::string Unquote(const std::string& s)
{
    if (s.size() < 2 || s.front() != '"' || s.back() != '"')
        return s;
    std::string o;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        // The bound keeps the closing quote out of an escape: a backslash right before it is
        // copied as it is. Escapes other than \n and \t give the character itself.
        if (c == '\\' && i + 2 < s.size()) {
            char e = s[++i];
            o += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            o += c;
        }
    }
    return o;
}

} // namespace

// Takes off up to two levels of quotes. An answer that arrives as "\"hi\"" becomes "hi" and then
// hi. The second step runs only if the first changed something, so unquoted text is returned
// trimmed and otherwise as it came.
std::string DecodeAnswer(const std::string& text)
{
    std::string s = Trim(text);
    std::string once = Unquote(s);
    return once != s ? Unquote(once) : once;
}

// Builds the message for one run of an action. The Action is not changed and can be used again
// with other vars. It expects actions that ResolveList has been through, since a text reference
// still open would be sent as an empty string.
Message Expand(const Action& a, const Vars& vars, uint32_t request)
{
    Message m(a.type);
    m.ints = a.ints;
    // ActionLine put a 0 in this place for both types. The request number belongs to this one
    // message, so it goes into the copy.
    if ((a.type == proto::MSG_WINGET || a.type == proto::MSG_ELEMTYPE) && !m.ints.empty())
        m.ints[0] = request;
    for (size_t i = 0; i < a.strings.size(); ++i) {
        // The skin text is the world's own; only its world name is a variable.
        if (a.type == proto::MSG_SKIN && i == 0)
            m.strings.push_back(a.strings[i]);
        else
            m.strings.push_back(Substitute(a.strings[i], vars, a.markup));
    }
    // List items are filled in one by one after they were split, and without escaping, whatever
    // a.markup says.
    for (const std::string& s : a.list)
        m.list.push_back(Substitute(s, vars, false));
    return m;
}

} // namespace hostrel
