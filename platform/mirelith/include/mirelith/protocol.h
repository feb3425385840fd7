#pragma once
// The world protocol: framed, versioned messages over TCP between the core
// (client side), the world server and the pager. Portable: no Win32 here, so
// the codec also builds natively for its fuzz target.
//
// A frame is a 6-byte header, a big-endian u32 payload length and a big-endian
// u16 message type, followed by the payload. Every type has a fixed field
// schema; a payload that does not match it exactly is malformed. The README's
// "World protocol" section is the reference.
#include "mirelith/api.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mirelith {
namespace proto {

constexpr uint32_t kMagic = 0x4F525657u; // "ORVW"
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 6;
constexpr uint32_t kMaxPayload = 1u << 20;    // larger frames are refused
constexpr uint32_t kMaxListItems = 4096;      // items of one list field
constexpr uint16_t kPagerPort = 7779;         // the pager listens on 127.0.0.1 here

enum MsgType : uint16_t {
    // Session, either direction.
    MSG_HELLO = 1,     // u magic, u version, s software
    MSG_LOGIN = 2,     // client: s key, b guest, s host token
    MSG_WELCOME = 3,   // world: s player, u tick lag (ms), s world name
    MSG_REFUSE = 4,    // s reason; the sender closes the connection next
    MSG_BYE = 5,       // client: leaving (".quit"); the world answers MSG_QUIT
    MSG_SHUTDOWN = 6,  // world: s reason; the world is stopping

    // Client to world.
    MSG_COMMAND = 16,       // s text, u source
    MSG_WINGET_REPLY = 17,  // u request, L name/value pairs
    MSG_ELEMTYPE_REPLY = 18,// u request, s type (empty: no such element)
    MSG_MOUSE = 19,         // u kind, s object, s location, s control, s params
    MSG_DRAG = 20,          // u kind, s source, s target, s location, s source location,
                            // s control, s source control, s params
    MSG_RESOURCE_WANT = 21, // s name: send this resource's file
    MSG_PROMPT_ANSWER = 22, // s answer: what the player gave a world's prompt (".prompt " taken off)
    MSG_DOWNLOAD_ACCEPT = 23, // u id, b ok: the player's answer to a download; 0 also cancels one under way
    MSG_AUTH = 24,          // s response: PwordCrypt(crypt + nonce, 0, 2) for the world's CHALLENGE
    MSG_PROFILE_REQUEST = 25, // s state ("on", "off", "": only the figures), b clear
    MSG_NETPROFILE_REQUEST = 26, // none: the host asks for the connections' figures
    MSG_UPLOAD_DATA = 27,   // u id, u offset, x bytes: a piece of a file the world asked for
    MSG_UPLOAD_END = 28,    // u id, u crc, b ok: the upload is whole (ok) or ends (refused, cancelled)
    // 29-62 reserved: uploads.
    MSG_HOST = 63,          // u action (HostAction), s value: the host changes its world

    // World to client.
    MSG_OUTPUT = 64,     // s target, s text
    MSG_BROWSE = 65,     // s text, s options
    MSG_CLEAR = 66,      // s target
    MSG_STYLE = 67,      // s text
    MSG_STATUS = 68,     // s text
    MSG_SYSTEM = 69,     // s text
    MSG_SPECIAL = 70,    // s text
    MSG_WINSET = 71,     // s id, L name/value pairs
    MSG_WINGET = 72,     // u request, s ids, L names
    MSG_WINCLONE = 73,   // s source, s new id
    MSG_ELEMTYPE = 74,   // u request, s id
    MSG_SHOW = 75,       // s id, b visible
    MSG_TITLE = 76,      // s title, u build
    MSG_WINDOWMODE = 77, // u bits (16-bit)
    MSG_SKIN = 78,       // s skin text (empty: default skin), s world name, u bits
    MSG_INITMACROS = 79, // none
    MSG_RESET = 80,      // none
    MSG_QUIT = 81,       // none
    MSG_TICK = 82,       // u tick lag (ms)
    MSG_ICON = 83,       // u id, u frame width, u frame height, u hot spot, u delay, x picture
    MSG_ICON_FREE = 84,  // u id
    MSG_ICONSIZE = 85,   // u width, u height, u format, b native sizes
    MSG_MAPVIEW = 86,    // s map, b shown, u view w, u view h, u x, u y, u width, u height,
                         // u iso a, u iso b, u origin x, u origin y
    MSG_OBJECT = 87,     // u id, u type, s name, s suffix, u icon, u loc id, u loc type, u x, u y,
                         // u layer, u bits, u pointer icon, L verbs
    MSG_OBJECT_GONE = 88,// u id, u type
    MSG_STATPANELS = 89, // u current, L names
    MSG_STAT = 90,       // s panel, u index, u count, s left, s middle, s right, u id, u type
    MSG_VERBS = 91,      // L verb, panel, help, ...
    MSG_MOUSEMODE = 92,  // u mode
    MSG_POINTER = 93,    // u override, u default, u over, u drag, u drop (icon ids, 0 none)
    MSG_MAPGRAPHICS = 94,// u value
    MSG_RESOURCE_OFFER = 95, // s name, u crc, u size, u kind: a file the world has
    MSG_RESOURCE = 96,   // s name, u crc, u kind, x data: the file asked for
    MSG_FILE = 97,       // s target, s name: a resource to a control
    MSG_BROWSE_FILE = 98,// s name, s options: a resource shown in a browser
    MSG_EXTRACT = 99,    // s name: a resource written into the cache
    MSG_FONT = 100,      // s name: a resource installed as a font
    MSG_PROMPT = 101,    // u kind, s command, s label, s default, s help, b allow none, u file kinds,
                         // s minimum, s maximum, L values
    MSG_PROMPT_CLOSE = 102, // none: the world's prompts are withdrawn
    MSG_SOUND_FILE = 103,// u id, u kind, s resource: the file of a sound (1 MIDI, 2 WAV)
    MSG_SOUND = 104,     // u id, u repeat, b wait, u channel, u frequency (float bits), u pan, u volume,
                         // u flags, u priority, u environment, u x, u y, u z, u falloff (float bits),
                         // u sound flags, L channel reverb and environment numbers
    MSG_STOP_SOUNDS = 105, // none
    MSG_LINK = 106,      // s link: HandleLink_CIO
    MSG_DOWNLOAD_OFFER = 107, // u id, s file name, u size: a file to save, if the player wants it
    MSG_DOWNLOAD_DATA = 108,  // u id, u offset, x bytes
    MSG_DOWNLOAD_END = 109,   // u id, u crc
    MSG_RUN = 110,       // s resource: a file the player may open
    MSG_CHALLENGE = 111, // s nonce: before WELCOME, the world asks a keyed log-in for its password
    MSG_PROFILE = 112,   // u on, L name, self, total, real, calls, ... (seconds as decimal text)
    MSG_NETPROFILE = 113,// L address, name, type, id, count, start, end, in x3, out x3, ...
    MSG_UPLOAD_WANT = 114, // u id, s path: the world asks for a file the player chose in a file prompt
    // 115-125 reserved: uploads.
    MSG_HOSTING = 126,   // to the host: u port (0: closed to new connections), u safety level,
                         // b debug, s update (a world address, or empty)
    MSG_CONTROL_OBJECT = 127, // u id, u type, s target: an object shown in a control (a grid cell)

    // Pager protocol (same framing, its own port).
    MSG_PAGER_STATE = 128, // pager: b connect now, s key
    MSG_PAGER_TEXT = 129,  // client: s text, s argument, u value
    MSG_PAGER_ACK = 130,   // pager: s text it acted on
};

// Actions of MSG_HOST.
enum HostAction : uint32_t {
    HOST_REBOOT = 1,  // reads the world file again and restarts the world for everyone
    HOST_PORT = 2,    // value "none" closes the port to new connections, a number (0 any) opens one
    HOST_SAFETY = 3,  // value "0", "1" or "2": trusted, safe, ultrasafe
};

// Mouse command kinds of MSG_MOUSE.
enum MouseKind : uint32_t {
    MOUSE_DOWN = 1, MOUSE_UP, MOUSE_CLICK, MOUSE_DBLCLICK, MOUSE_DRAG, MOUSE_DROP, MOUSE_OVER
};

// Prompt kinds of MSG_PROMPT.
enum PromptKind : uint32_t {
    PROMPT_TEXT = 1, PROMPT_PASSWORD, PROMPT_MESSAGE, PROMPT_COLOR, PROMPT_NUMBER, PROMPT_LIST, PROMPT_ALERT,
    PROMPT_FILE
};

// Who sends a message type.
enum Direction { DIR_EITHER, DIR_TO_WORLD, DIR_TO_CLIENT, DIR_TO_PAGER, DIR_FROM_PAGER };

struct MIRELITH_API Message {
    uint16_t type = 0;
    std::vector<uint32_t> ints;           // the u and b fields, in schema order
    std::vector<std::string> strings;     // the s fields, in schema order
    std::vector<std::string> list;        // the one L field, when the type has one

    Message() = default;
    explicit Message(uint16_t t) : type(t) {}
    Message& U(uint32_t v) { ints.push_back(v); return *this; }
    Message& S(const std::string& v) { strings.push_back(v); return *this; }
    Message& L(const std::string& v) { list.push_back(v); return *this; }
    uint32_t Int(size_t i) const { return i < ints.size() ? ints[i] : 0; }
    const std::string& Str(size_t i) const;
};

// The schema of a type ('u' u32, 'b' byte 0 or 1, 's' string, 'x' bytes (a
// string that may hold NUL bytes, kept in strings), 'L' string list, last), or
// null for a type this version does not know.
MIRELITH_API const char* Schema(uint16_t type);
MIRELITH_API const char* TypeName(uint16_t type);   // "COMMAND"; "?" when unknown
MIRELITH_API Direction TypeDirection(uint16_t type);

// True when the message's fields fit its type's schema, its strings hold no NUL
// byte and the encoded payload stays within kMaxPayload.
MIRELITH_API bool Valid(const Message& m);

// Appends one frame to out; false (out unchanged) when the message is not Valid.
MIRELITH_API bool Encode(const Message& m, std::string& out);

// One line for logs: TYPE field=value ... with strings quoted and escaped.
// The host token of LOGIN and the response of AUTH are never shown.
MIRELITH_API std::string Describe(const Message& m);

// Stream decoder: feed bytes as they arrive, take messages out one by one. After
// an error it stays failed and Error() holds the status text.
class MIRELITH_API FrameReader {
public:
    enum Result { NEED_MORE, MESSAGE, FAILED };
    void Feed(const void* data, size_t size);
    Result Next(Message& out);
    const std::string& Error() const { return error_; }
    bool Failed() const { return !error_.empty(); }
    size_t Buffered() const { return buf_.size() - pos_; }

private:
    Result Fail(const std::string& why);
    std::string buf_;
    size_t pos_ = 0;
    std::string error_;
};

// Decodes one payload against its type's schema; false with a reason when malformed.
MIRELITH_API bool DecodePayload(uint16_t type, const unsigned char* p, size_t n, Message& out,
                                std::string* why);

// The order rules of one connection, seen from the receiving side. Check() is
// given every received message; a non-empty result is the reason to refuse it
// and close the connection.
class MIRELITH_API Session {
public:
    enum Role { WORLD, CLIENT, PAGER, PAGER_CLIENT };
    explicit Session(Role role) : role_(role) {}
    std::string Check(const Message& m);
    bool Greeted() const { return greeted_; }
    bool LoggedIn() const { return loggedIn_; }

private:
    Role role_;
    bool greeted_ = false;
    bool loggedIn_ = false;
};

// The file cache's checksum of a resource (polynomial 0xAF, most significant
// bit first, start 0xFFFFFFFF, no final XOR); pass the last value to go on.
MIRELITH_API uint32_t ResourceCrc(const void* data, size_t size, uint32_t crc = 0xFFFFFFFFu);

// A resource name: 1-128 letters, digits, '.', '_' and '-', not starting with
// '.' and without "..", so it is a plain file name in the cache folder.
MIRELITH_API bool ValidResourceName(const std::string& name);

// Markup escaping of player text placed into world output: & < > ".
MIRELITH_API std::string EscapeMarkup(const std::string& s);

// Strict "host:port" parsing: host is a dotted IPv4 address or a DNS name of
// letters, digits, '-' and '.', port 1-65535 in plain decimal. An optional
// "orvane://" prefix and a trailing "/" are accepted. False for anything else.
MIRELITH_API bool ParseAddress(const std::string& text, std::string& host, uint16_t& port);
// Plain decimal 0-65535, no sign, no blanks, at most 5 digits.
MIRELITH_API bool ParsePort(const std::string& text, uint16_t& port);
// The pager's port: ORVANE_PAGER_PORT from the environment when it is a valid
// port, else kPagerPort.
MIRELITH_API uint16_t PagerPort();
// Dotted IPv4, four decimal parts 0-255 without leading zeros.
MIRELITH_API bool ParseIPv4(const std::string& text, uint32_t& hostOrder);

} // namespace proto
} // namespace mirelith
