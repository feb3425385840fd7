// World protocol codec: frames, schemas, order rules and strict address parsing.
#include "mirelith/protocol.h"

#include "../text_util.h"

#include <cstdlib>
#include <cstring>

namespace mirelith {
namespace proto {

namespace {

// One message type. In the schema, u is a 32-bit number, b a one-byte flag, s a text without NUL,
// x raw bytes and L a list of texts. Numbers and flags share Message::ints, texts and bytes share
// Message::strings, so an index counts within its group: in "sus" the u is Int(0) and the second s
// is Str(1).
struct TypeInfo {
    uint16_t type;
    const char* name;
    const char* schema;
    const char* fields; // field names for Describe, space separated, schema order
    Direction dir;
};

// The codec, the direction rules and the log text all read this table. A schema is the wire layout
// itself, so both ends must agree on it, and its letters must match the words in the field list
// one for one, because Describe walks the two in step.
const TypeInfo kTypes[] = {
    {MSG_HELLO, "HELLO", "uus", "magic version software", DIR_EITHER},
    {MSG_LOGIN, "LOGIN", "sbs", "key guest token", DIR_TO_WORLD},
    {MSG_WELCOME, "WELCOME", "sus", "player tick world", DIR_TO_CLIENT},
    {MSG_REFUSE, "REFUSE", "s", "reason", DIR_EITHER},
    {MSG_BYE, "BYE", "", "", DIR_TO_WORLD},
    {MSG_SHUTDOWN, "SHUTDOWN", "s", "reason", DIR_TO_CLIENT},
    {MSG_COMMAND, "COMMAND", "su", "text source", DIR_TO_WORLD},
    {MSG_WINGET_REPLY, "WINGET_REPLY", "uL", "request values", DIR_TO_WORLD},
    {MSG_ELEMTYPE_REPLY, "ELEMTYPE_REPLY", "us", "request type", DIR_TO_WORLD},
    {MSG_MOUSE, "MOUSE", "ussss", "kind object location control params", DIR_TO_WORLD},
    {MSG_DRAG, "DRAG", "usssssss", "kind source target location source_location control source_control params",
     DIR_TO_WORLD},
    {MSG_OUTPUT, "OUTPUT", "ss", "target text", DIR_TO_CLIENT},
    {MSG_BROWSE, "BROWSE", "ss", "text options", DIR_TO_CLIENT},
    {MSG_CLEAR, "CLEAR", "s", "target", DIR_TO_CLIENT},
    {MSG_STYLE, "STYLE", "s", "text", DIR_TO_CLIENT},
    {MSG_STATUS, "STATUS", "s", "text", DIR_TO_CLIENT},
    {MSG_SYSTEM, "SYSTEM", "s", "text", DIR_TO_CLIENT},
    {MSG_SPECIAL, "SPECIAL", "s", "text", DIR_TO_CLIENT},
    {MSG_WINSET, "WINSET", "sL", "id params", DIR_TO_CLIENT},
    {MSG_WINGET, "WINGET", "usL", "request ids names", DIR_TO_CLIENT},
    {MSG_WINCLONE, "WINCLONE", "ss", "source id", DIR_TO_CLIENT},
    {MSG_ELEMTYPE, "ELEMTYPE", "us", "request id", DIR_TO_CLIENT},
    {MSG_SHOW, "SHOW", "sb", "id visible", DIR_TO_CLIENT},
    {MSG_TITLE, "TITLE", "su", "title build", DIR_TO_CLIENT},
    {MSG_WINDOWMODE, "WINDOWMODE", "u", "bits", DIR_TO_CLIENT},
    {MSG_SKIN, "SKIN", "ssu", "skin world bits", DIR_TO_CLIENT},
    {MSG_INITMACROS, "INITMACROS", "", "", DIR_TO_CLIENT},
    {MSG_RESET, "RESET", "", "", DIR_TO_CLIENT},
    {MSG_QUIT, "QUIT", "", "", DIR_TO_CLIENT},
    {MSG_TICK, "TICK", "u", "lag", DIR_TO_CLIENT},
    {MSG_RESOURCE_WANT, "RESOURCE_WANT", "s", "name", DIR_TO_WORLD},
    {MSG_PROMPT_ANSWER, "PROMPT_ANSWER", "s", "answer", DIR_TO_WORLD},
    {MSG_PROMPT, "PROMPT", "ussssbussL", "kind command label default help none files minimum maximum values",
     DIR_TO_CLIENT},
    {MSG_PROMPT_CLOSE, "PROMPT_CLOSE", "", "", DIR_TO_CLIENT},
    {MSG_AUTH, "AUTH", "s", "response", DIR_TO_WORLD},
    {MSG_PROFILE_REQUEST, "PROFILE_REQUEST", "sb", "state clear", DIR_TO_WORLD},
    {MSG_NETPROFILE_REQUEST, "NETPROFILE_REQUEST", "", "", DIR_TO_WORLD},
    {MSG_PROFILE, "PROFILE", "uL", "on records", DIR_TO_CLIENT},
    {MSG_NETPROFILE, "NETPROFILE", "L", "records", DIR_TO_CLIENT},
    {MSG_HOST, "HOST", "us", "action value", DIR_TO_WORLD},
    {MSG_HOSTING, "HOSTING", "uubs", "port safety debug update", DIR_TO_CLIENT},
    {MSG_CHALLENGE, "CHALLENGE", "s", "nonce", DIR_TO_CLIENT},
    {MSG_DOWNLOAD_ACCEPT, "DOWNLOAD_ACCEPT", "ub", "id ok", DIR_TO_WORLD},
    {MSG_LINK, "LINK", "s", "link", DIR_TO_CLIENT},
    {MSG_DOWNLOAD_OFFER, "DOWNLOAD_OFFER", "usu", "id name size", DIR_TO_CLIENT},
    {MSG_DOWNLOAD_DATA, "DOWNLOAD_DATA", "uux", "id offset bytes", DIR_TO_CLIENT},
    {MSG_DOWNLOAD_END, "DOWNLOAD_END", "uu", "id crc", DIR_TO_CLIENT},
    {MSG_UPLOAD_WANT, "UPLOAD_WANT", "us", "id path", DIR_TO_CLIENT},
    {MSG_UPLOAD_DATA, "UPLOAD_DATA", "uux", "id offset bytes", DIR_TO_WORLD},
    {MSG_UPLOAD_END, "UPLOAD_END", "uub", "id crc ok", DIR_TO_WORLD},
    {MSG_RUN, "RUN", "s", "resource", DIR_TO_CLIENT},
    {MSG_SOUND_FILE, "SOUND_FILE", "uus", "id kind resource", DIR_TO_CLIENT},
    {MSG_SOUND, "SOUND", "uubuuuuuuuuuuuuL",
     "id repeat wait channel frequency pan volume flags priority environment x y z falloff sound_flags numbers",
     DIR_TO_CLIENT},
    {MSG_STOP_SOUNDS, "STOP_SOUNDS", "", "", DIR_TO_CLIENT},
    {MSG_RESOURCE_OFFER, "RESOURCE_OFFER", "suuu", "name crc size kind", DIR_TO_CLIENT},
    {MSG_RESOURCE, "RESOURCE", "suux", "name crc kind data", DIR_TO_CLIENT},
    {MSG_FILE, "FILE", "ss", "target name", DIR_TO_CLIENT},
    {MSG_CONTROL_OBJECT, "CONTROL_OBJECT", "uus", "id type target", DIR_TO_CLIENT},
    {MSG_BROWSE_FILE, "BROWSE_FILE", "ss", "name options", DIR_TO_CLIENT},
    {MSG_EXTRACT, "EXTRACT", "s", "name", DIR_TO_CLIENT},
    {MSG_FONT, "FONT", "s", "name", DIR_TO_CLIENT},
    {MSG_ICON, "ICON", "uuuuux", "id frame_width frame_height hotspot delay picture", DIR_TO_CLIENT},
    {MSG_ICON_FREE, "ICON_FREE", "u", "id", DIR_TO_CLIENT},
    {MSG_ICONSIZE, "ICONSIZE", "uuub", "width height format native", DIR_TO_CLIENT},
    {MSG_MAPVIEW, "MAPVIEW", "sbuuuuuuuuuu",
     "map shown view_width view_height x y width height iso_a iso_b origin_x origin_y", DIR_TO_CLIENT},
    {MSG_OBJECT, "OBJECT", "uussuuuuuuuuL",
     "id type name suffix icon loc_id loc_type x y layer bits pointer verbs", DIR_TO_CLIENT},
    {MSG_OBJECT_GONE, "OBJECT_GONE", "uu", "id type", DIR_TO_CLIENT},
    {MSG_STATPANELS, "STATPANELS", "uL", "current names", DIR_TO_CLIENT},
    {MSG_STAT, "STAT", "suusssuu", "panel index count left middle right id type", DIR_TO_CLIENT},
    {MSG_VERBS, "VERBS", "L", "verbs", DIR_TO_CLIENT},
    {MSG_MOUSEMODE, "MOUSEMODE", "u", "mode", DIR_TO_CLIENT},
    {MSG_POINTER, "POINTER", "uuuuu", "override default over drag drop", DIR_TO_CLIENT},
    {MSG_MAPGRAPHICS, "MAPGRAPHICS", "u", "value", DIR_TO_CLIENT},
    {MSG_PAGER_STATE, "PAGER_STATE", "bs", "connect key", DIR_FROM_PAGER},
    {MSG_PAGER_TEXT, "PAGER_TEXT", "ssu", "text arg value", DIR_TO_PAGER},
    {MSG_PAGER_ACK, "PAGER_ACK", "s", "text", DIR_FROM_PAGER},
};

// A linear search; the result points into the static table and may be kept. Null means the type is
// unknown.
const TypeInfo* Find(uint16_t type)
{
    for (const TypeInfo& t : kTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}

// Most significant byte first, whatever the machine's own order: 258 is written as 00 00 01 02.
void PutU32(std::string& out, uint32_t v)
{
    out += char((v >> 24) & 0xff);
    out += char((v >> 16) & 0xff);
    out += char((v >> 8) & 0xff);
    out += char(v & 0xff);
}

uint32_t GetU32(const unsigned char* p)
{
    // The casts come before the shifts: a byte of 0x80 or more, promoted to int and shifted by 24,
    // would run into the sign bit. The caller must have checked that four bytes are there.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The payload size a message would encode to, or 0 with ok=false when it does
// not fit the schema.
bool PayloadSize(const Message& m, const char* schema, size_t& size)
{
    size_t ni = 0, ns = 0;
    bool hasList = false;
    size = 0;
    for (const char* c = schema; *c; ++c) {
        switch (*c) {
        case 'u': size += 4; ++ni; break;
        case 'b': size += 1; ++ni; break;
        case 's':
        case 'x':
            // Texts are indexed in this loop and need the check here; numbers are just counted and
            // compared after the loop.
            if (ns >= m.strings.size())
                return false;
            // A text costs its four-byte length and its bytes, so "abc" adds 7.
            size += 4 + m.strings[ns++].size();
            break;
        case 'L':
            hasList = true;
            size += 4;
            for (const std::string& s : m.list)
                size += 4 + s.size();
            break;
        }
    }
    // Values left over are as wrong as missing ones: the encoder would drop them without a word.
    if (ni != m.ints.size() || ns != m.strings.size())
        return false;
    if (!hasList && !m.list.empty())
        return false;
    if (m.list.size() > kMaxListItems)
        return false;
    return true;
}

// Looks through the full size, since a std::string can hold a NUL that C string functions would
// take for its end.
bool HasNul(const std::string& s) { return std::memchr(s.data(), 0, s.size()) != nullptr; }

} // namespace

const std::string& Message::Str(size_t i) const
{
    // One shared empty string, so that an index out of range still yields a reference that
    // outlives the call.
    static const std::string empty;
    return i < strings.size() ? strings[i] : empty;
}

const char* Schema(uint16_t type)
{
    const TypeInfo* t = Find(type);
    return t ? t->schema : nullptr;
}

const char* TypeName(uint16_t type)
{
    const TypeInfo* t = Find(type);
    return t ? t->name : "?";
}

Direction TypeDirection(uint16_t type)
{
    const TypeInfo* t = Find(type);
    // An unknown type gets DIR_EITHER, which is none of the directions the roles in Session::Check
    // ask for.
    return t ? t->dir : DIR_EITHER;
}

bool Valid(const Message& m)
{
    const TypeInfo* t = Find(m.type);
    if (!t)
        return false;
    size_t size = 0;
    // Must come first: it proves that the numbers and texts match the schema in count, and the
    // loop below indexes them without checks.
    if (!PayloadSize(m, t->schema, size) || size > kMaxPayload)
        return false;
    size_t ni = 0, ns = 0;
    for (const char* c = t->schema; *c; ++c) {
        // A flag travels as one byte and the decoder refuses values above 1, so a larger one is
        // stopped here.
        if (*c == 'b' && m.ints[ni] > 1)
            return false;
        if (*c == 'u' || *c == 'b')
            ++ni;
        if (*c == 's' && HasNul(m.strings[ns]))
            return false;
        if (*c == 's' || *c == 'x')
            ++ns;
    }
    for (const std::string& s : m.list)
        if (HasNul(s))
            return false;
    return true;
}

bool Encode(const Message& m, std::string& out)
{
    // Checked before the first byte is written: on failure the caller's buffer, which may hold
    // earlier frames waiting to be sent, stays as it was.
    if (!Valid(m))
        return false;
    const TypeInfo* t = Find(m.type);
    size_t size = 0;
    PayloadSize(m, t->schema, size);
    out.reserve(out.size() + kHeaderSize + size);
    // The header is the payload size, without the header itself, in four bytes and then the type
    // in two. A TICK with lag 100 gives size 4, its type, and 00 00 00 64.
    PutU32(out, uint32_t(size));
    out += char((m.type >> 8) & 0xff);
    out += char(m.type & 0xff);
    size_t ni = 0, ns = 0;
    for (const char* c = t->schema; *c; ++c) {
        switch (*c) {
        case 'u': PutU32(out, m.ints[ni++]); break;
        case 'b': out += char(m.ints[ni++]); break;
        case 's':
        case 'x':
            PutU32(out, uint32_t(m.strings[ns].size()));
            out += m.strings[ns++];
            break;
        case 'L':
            PutU32(out, uint32_t(m.list.size()));
            for (const std::string& s : m.list) {
                PutU32(out, uint32_t(s.size()));
                out += s;
            }
            break;
        }
    }
    return true;
}

bool DecodePayload(uint16_t type, const unsigned char* p, size_t n, Message& out, std::string* why)
{
    // The reason is optional; callers may pass null.
    auto fail = [why](const char* w) {
        if (why)
            *why = w;
        return false;
    };
    const TypeInfo* t = Find(type);
    if (!t)
        return fail("unknown message type");
    // Built on the side and moved to the caller at the very end, so a payload that fails half way
    // leaves the caller's message alone.
    Message m(type);
    size_t pos = 0;
    // Reads one length and its bytes. Since pos stays at or below n, n - pos cannot wrap, and
    // comparing the length with that rest avoids the overflow that pos + len could have on a
    // 32-bit build.
    auto str = [&](std::string& s, bool bytes = false) {
        if (n - pos < 4)
            return false;
        uint32_t len = GetU32(p + pos);
        pos += 4;
        if (len > n - pos)
            return false;
        s.assign(reinterpret_cast<const char*>(p + pos), len);
        pos += len;
        return bytes || !HasNul(s);
    };
    for (const char* c = t->schema; *c; ++c) {
        switch (*c) {
        case 'u':
            if (n - pos < 4)
                return fail("truncated message");
            m.ints.push_back(GetU32(p + pos));
            pos += 4;
            break;
        case 'b':
            if (n - pos < 1)
                return fail("truncated message");
            if (p[pos] > 1)
                return fail("bad flag value");
            m.ints.push_back(p[pos++]);
            break;
        case 's':
        case 'x': {
            std::string s;
            if (!str(s, *c == 'x'))
                return fail("bad text field");
            m.strings.push_back(std::move(s));
            break;
        }
        case 'L': {
            if (n - pos < 4)
                return fail("truncated message");
            uint32_t count = GetU32(p + pos);
            pos += 4;
            // Every item takes at least its 4-byte length.
            if (count > kMaxListItems || count > (n - pos) / 4)
                return fail("bad list field");
            // Reserved after the count has been held against the bytes that are really there, so a
            // false count cannot ask for a huge block.
            m.list.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                std::string s;
                if (!str(s))
                    return fail("bad list field");
                m.list.push_back(std::move(s));
            }
            break;
        }
        }
    }
    // Leftover bytes mean that the two ends disagree about the schema.
    if (pos != n)
        return fail("trailing bytes in message");
    out = std::move(m);
    return true;
}

void FrameReader::Feed(const void* data, size_t size)
{
    if (Failed())
        return;
    // Everything buffered has been consumed, so the buffer starts afresh instead of growing behind
    // the read position.
    if (pos_ > 0 && pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    }
    buf_.append(static_cast<const char*>(data), size);
}

FrameReader::Result FrameReader::Fail(const std::string& why)
{
    error_ = why;
    // After a bad frame there is no telling where the next one begins, so the rest of the stream
    // is thrown away.
    buf_.clear();
    pos_ = 0;
    return FAILED;
}

// Takes one message from the buffered bytes. NEED_MORE consumes nothing: the next call reads the
// same header again once Feed has added bytes. The caller loops until the result is no longer
// MESSAGE.
FrameReader::Result FrameReader::Next(Message& out)
{
    if (Failed())
        return FAILED;
    size_t avail = buf_.size() - pos_;
    if (avail < kHeaderSize)
        return NEED_MORE;
    const unsigned char* h = reinterpret_cast<const unsigned char*>(buf_.data()) + pos_;
    uint32_t len = GetU32(h);
    // The type follows the four size bytes, high byte first, as Encode writes it.
    uint16_t type = uint16_t((h[4] << 8) | h[5]);
    // Refuse early: neither an oversized nor an unknown frame is buffered.
    if (len > kMaxPayload)
        return Fail("frame too large");
    if (!Find(type))
        return Fail("unknown message type " + std::to_string(type));
    if (avail - kHeaderSize < len)
        return NEED_MORE;
    std::string why;
    if (!DecodePayload(type, h + kHeaderSize, len, out, &why))
        return Fail(std::string(TypeName(type)) + ": " + why);
    // Moves on after the payload has been decoded; until here h and the decoder still read from
    // the buffer.
    pos_ += kHeaderSize + len;
    if (pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    } else if (pos_ > 65536) {
        // Erasing shifts the whole rest, so the consumed front is cut off in blocks of more than
        // 64 KB and not after each small message.
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    return MESSAGE;
}

namespace {

void Quote(std::string& o, const std::string& s, size_t limit)
{
    o += '"';
    size_t n = 0;
    for (unsigned char c : s) {
        // The limit counts characters of the input, not the escaped output, which can be longer.
        if (n++ >= limit) {
            o += "...";
            break;
        }
        text::PutEscaped(c, [&o](char x) { o += x; });
    }
    o += '"';
}

} // namespace

// Text for a log line, such as "TICK lag=100". It does not require a valid message: a missing text
// is shown as empty. Raw bytes appear as a count, and long texts are cut at 2000 characters.
std::string Describe(const Message& m)
{
    const TypeInfo* t = Find(m.type);
    if (!t)
        return "? type=" + std::to_string(m.type);
    std::string o = t->name;
    const char* f = t->fields;
    size_t ni = 0, ns = 0;
    const size_t limit = 2000;
    for (const char* c = t->schema; *c; ++c) {
        // Takes the next word of the field list for this schema letter.
        while (*f == ' ')
            ++f;
        const char* e = f;
        while (*e && *e != ' ')
            ++e;
        std::string name(f, size_t(e - f));
        f = e;
        o += ' ';
        o += name;
        o += '=';
        if (*c == 'u' || *c == 'b') {
            o += std::to_string(m.Int(ni++));
        } else if (*c == 'x') {
            o += std::to_string(m.Str(ns++).size()) + " bytes";
        } else if (*c == 's') {
            const std::string& s = m.Str(ns++);
            // The host token of a LOGIN and the response of an AUTH are secrets; the text says
            // just whether one was there.
            if ((m.type == MSG_LOGIN && name == "token") || m.type == MSG_AUTH)
                o += s.empty() ? "none" : "given";
            else
                Quote(o, s, limit);
        } else {
            o += '[';
            for (size_t i = 0; i < m.list.size(); ++i) {
                if (i)
                    o += ',';
                Quote(o, m.list[i], limit);
            }
            o += ']';
        }
    }
    return o;
}

// Returns an empty string when the message may be handled now, else the reason to refuse it. It
// remembers HELLO and the log-in, so it must see each received message once and in order of
// arrival. Codec rules are not repeated here; this adds order, direction and the ranges that the
// handlers rely on.
std::string Session::Check(const Message& m)
{
    Direction d = TypeDirection(m.type);
    // A refusal may come at any point, even in place of the peer's HELLO.
    if (m.type == MSG_REFUSE)
        return std::string();
    if (!greeted_) {
        if (m.type != MSG_HELLO)
            return std::string("out of order: ") + TypeName(m.type) + " before HELLO";
        if (m.Int(0) != kMagic)
            return "not a world protocol peer";
        // The first number tells a stranger on the port from a peer of another protocol version,
        // so the two get different reasons.
        if (m.Int(1) != kVersion)
            return "unsupported protocol version " + std::to_string(m.Int(1));
        greeted_ = true;
        return std::string();
    }
    if (m.type == MSG_HELLO)
        return "out of order: second HELLO";
    // Names and values alternate in one flat list; an odd count would leave the last name without
    // a partner.
    if ((m.type == MSG_WINSET || m.type == MSG_WINGET_REPLY) && m.list.size() % 2)
        return std::string(TypeName(m.type)) + ": a name without a value";
    // Records are laid flat too, five texts for a profile line and thirteen for a network line.
    // Twelve texts leave a remainder of 2 and are refused, so handlers can divide without
    // checking.
    if ((m.type == MSG_PROFILE && m.list.size() % 5) || (m.type == MSG_NETPROFILE && m.list.size() % 13))
        return std::string(TypeName(m.type)) + ": an incomplete record";
    if (m.type == MSG_VERBS && m.list.size() % 3)
        return "VERBS: a verb without its panel and help";
    if (m.type == MSG_PROMPT && (m.Int(0) < PROMPT_TEXT || m.Int(0) > PROMPT_FILE))
        return "PROMPT: unknown kind";
    if (m.type == MSG_DRAG && m.Int(0) != MOUSE_DRAG && m.Int(0) != MOUSE_DROP)
        return "DRAG: the kind is neither drag nor drop";
    // The handler narrows these bits to an unsigned short; a larger value would lose its upper
    // part there.
    if (m.type == MSG_WINDOWMODE && m.Int(0) > 0xffff)
        return "WINDOWMODE: bits out of range";
    if (m.type == MSG_SKIN && m.Int(0) > 0xffff)
        return "SKIN: bits out of range";
    // The lag is in milliseconds, from a hundredth of a second to ten seconds. In WELCOME it is
    // the second field but the first number, hence Int(0).
    if ((m.type == MSG_TICK && (m.Int(0) < 10 || m.Int(0) > 10000)) ||
        (m.type == MSG_WELCOME && (m.Int(0) < 10 || m.Int(0) > 10000)))
        return std::string(TypeName(m.type)) + ": tick lag out of range";
    switch (role_) {
    case WORLD: // a world receives from a client
        if (d != DIR_TO_WORLD)
            return std::string("out of order: ") + TypeName(m.type) + " sent to a world";
        if (m.type == MSG_LOGIN) {
            if (loggedIn_)
                return "out of order: second LOGIN";
            loggedIn_ = true;
            return std::string();
        }
        if (!loggedIn_)
            return std::string("out of order: ") + TypeName(m.type) + " before LOGIN";
        return std::string();
    case CLIENT: // a client receives from a world
        if (d != DIR_TO_CLIENT)
            return std::string("out of order: ") + TypeName(m.type) + " sent to a client";
        if (m.type == MSG_WELCOME) {
            if (loggedIn_)
                return "out of order: second WELCOME";
            loggedIn_ = true;
            return std::string();
        }
        // A challenge belongs to the log-in itself, and a world may announce its end before it has
        // let the client in.
        if (!loggedIn_ && m.type != MSG_SHUTDOWN && m.type != MSG_CHALLENGE)
            return std::string("out of order: ") + TypeName(m.type) + " before WELCOME";
        return std::string();
    case PAGER: // the pager receives from a client
        if (d != DIR_TO_PAGER)
            return std::string("out of order: ") + TypeName(m.type) + " sent to the pager";
        return std::string();
    case PAGER_CLIENT: // a client receives from the pager
        if (d != DIR_FROM_PAGER)
            return std::string("out of order: ") + TypeName(m.type) + " sent by the pager";
        return std::string();
    }
    return "out of order";
}

// A bitwise CRC, highest bit first, without a final inversion. The running value goes in and out,
// so a file can be summed in pieces: passing the result of the first piece as the start of the
// second gives the sum of the whole.
uint32_t ResourceCrc(const void* data, size_t size, uint32_t crc)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < size; ++k) {
        crc ^= uint32_t(p[k]) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0xAFu : crc << 1;
    }
    return crc;
}

bool ValidResourceName(const std::string& s)
{
    // The name becomes a file name in the cache: no leading dot, no two dots in a row ("a..b"
    // fails as well), and below no separators, blanks or colons.
    if (s.empty() || s.size() > 128 || s[0] == '.' || s.find("..") != std::string::npos)
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return false;
    return true;
}

std::string EscapeMarkup(const std::string& s)
{
    // One pass over the input, so the "&" of an inserted entity is not escaped a second time.
    std::string o;
    o.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': o += "&amp;"; break;
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '"': o += "&quot;"; break;
        default: o += c;
        }
    }
    return o;
}

bool ParsePort(const std::string& text, uint16_t& port)
{
    // Five digits reach 99999 at most, which cannot overflow the sum; "70000" is refused by the
    // range check below. Zero is accepted, so callers that need a real port test for it
    // themselves.
    if (text.empty() || text.size() > 5)
        return false;
    uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint32_t(c - '0');
    }
    if (v > 65535)
        return false;
    port = uint16_t(v);
    return true;
}

uint16_t PagerPort()
{
    const char* v = std::getenv("ORVANE_PAGER_PORT");
    uint16_t p = 0;
    // A value that is no port, or zero, is passed over and the built-in port is used.
    if (v && ParsePort(v, p) && p != 0)
        return p;
    return kPagerPort;
}

bool ParseIPv4(const std::string& text, uint32_t& hostOrder)
{
    uint32_t v = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        size_t start = i;
        uint32_t part = 0;
        // Takes at most three digits: in "1234" the 4 is left standing where a dot is expected,
        // and the address is refused.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
            part = part * 10 + uint32_t(text[i++] - '0');
        size_t len = i - start;
        // A leading zero is refused because some address parsers read such a part as octal.
        if (len == 0 || part > 255 || (len > 1 && text[start] == '0'))
            return false;
        v = (v << 8) | part;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
    }
    if (i != text.size())
        return false;
    hostOrder = v;
    return true;
}

bool ParseAddress(const std::string& text, std::string& host, uint16_t& port)
{
    std::string s = text;
    static const char scheme[] = "orvane://";
    if (s.size() >= 9) {
        bool same = true;
        for (size_t i = 0; i < 9; ++i) {
            char c = s[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != scheme[i])
                same = false;
        }
        if (same)
            s.erase(0, 9);
    }
    if (!s.empty() && s.back() == '/')
        s.pop_back();
    size_t colon = s.rfind(':');
    // Exactly one colon, and not in front; this also shuts out IPv6 addresses.
    if (colon == std::string::npos || colon == 0 || s.find(':') != colon)
        return false;
    std::string h = s.substr(0, colon);
    uint16_t p = 0;
    if (!ParsePort(s.substr(colon + 1), p) || p == 0)
        return false;
    // 253 characters is the longest a DNS name can be written.
    if (h.size() > 253)
        return false;
    bool digitsAndDots = true;
    for (char c : h) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '.';
        if (!ok)
            return false;
        if (!((c >= '0' && c <= '9') || c == '.'))
            digitsAndDots = false;
    }
    if (h.front() == '.' || h.front() == '-' || h.back() == '-' || h.find("..") != std::string::npos)
        return false;
    // A host of digits and dots must be a complete IPv4 address, so "1.2.3" is refused here and
    // does not reach a name look-up that might fill in the missing part.
    if (digitsAndDots) {
        uint32_t ip;
        if (!ParseIPv4(h, ip))
            return false;
    }
    host = h;
    port = p;
    return true;
}

} // namespace proto
} // namespace mirelith
