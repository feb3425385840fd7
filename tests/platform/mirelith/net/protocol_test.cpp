// The world protocol codec: round trips of every message type, malformed and
// oversized frames, the order rules of a connection, and strict addresses.
#include <gtest/gtest.h>

#include "mirelith/protocol.h"

#include <string>

using namespace mirelith::proto;

namespace {

// Most significant byte first, built by hand so that tests can write lengths and counts that
// Encode would refuse. U32(10) gives the bytes 00 00 00 0a.
std::string U32(uint32_t v)
{
    std::string s;
    for (int i = 3; i >= 0; --i)
        s += char((v >> (i * 8)) & 0xff);
    return s;
}
// A text field is its byte count and then the bytes, with no terminator: Str("x") is 00 00 00 01
// 78.
std::string Str(const std::string& s) { return U32(uint32_t(s.size())) + s; }
// The header is six bytes: the payload length, which leaves the header out, and the type, high
// byte first. Frame(999, "") is 00 00 00 00 03 e7. The length written here matches the payload, so
// cases with a false frame length build their header from U32 instead.
std::string Frame(uint16_t type, const std::string& payload)
{
    // The casts to char are needed: the shift and the mask give an int, which cannot be added to a
    // std::string.
    return U32(uint32_t(payload.size())) + char(type >> 8) + char(type & 0xff) + payload;
}

// Feeds bytes one at a time and returns what the reader made of them.
FrameReader::Result Decode(const std::string& bytes, Message& m, std::string* error = nullptr)
{
    // A fresh reader for each call, fed one byte at a time, so a frame is cut at every possible
    // place and no state leaks between cases.
    FrameReader r;
    FrameReader::Result res = FrameReader::NEED_MORE;
    for (char c : bytes) {
        r.Feed(&c, 1);
        res = r.Next(m);
        // Stops at the first verdict, so the error read below belongs to the first failure.
        if (res != FrameReader::NEED_MORE)
            break;
    }
    // Copied out because the reader ends with this function.
    if (error)
        *error = r.Error();
    return res;
}

// The valid opening message of a connection. Session cases that need a wrong magic or version
// build their own HELLO.
Message Hello() { return Message(MSG_HELLO).U(kMagic).U(kVersion).S("test"); }

} // namespace

// Each message goes through Encode and Decode alone first, and the frames are then joined to check
// that the reader finds the borders between them.
TEST(ProtocolCodec, EveryTypeRoundTripsByteByByte)
{
    // The quote, backslash, newline and bytes outside printable ASCII must pass unchanged. The
    // space after \x01 ends the hex escape; without it the e of "end" would be read as part of the
    // number.
    const std::string awkward("a\"b\\c\n\xff\x01 end");
    const Message cases[] = {
        Hello(),
        Message(MSG_LOGIN).S("").U(1).S("secret-token-0123456789"),
        Message(MSG_WELCOME).S("Guest-1").U(100).S("Demo"),
        Message(MSG_REFUSE).S("why"),
        Message(MSG_BYE),
        Message(MSG_SHUTDOWN).S("bye"),
        Message(MSG_COMMAND).S("say " + awkward).U(4),
        Message(MSG_WINGET_REPLY).U(7).L("main.size").L("640x480").L("main.title").L(""),
        Message(MSG_ELEMTYPE_REPLY).U(8).S("OUTPUT"),
        Message(MSG_MOUSE).U(MOUSE_CLICK).S("0x1").S("3,4").S("main.map").S("left=1"),
        Message(MSG_OUTPUT).S("main.out:sub").S(awkward),
        Message(MSG_BROWSE).S("<p>x</p>").S("window=pop;size=200x100"),
        Message(MSG_CLEAR).S(""),
        Message(MSG_STYLE).S("<style>body{}</style>"),
        Message(MSG_STATUS).S("s"),
        Message(MSG_SYSTEM).S(""),
        Message(MSG_SPECIAL).S("sp"),
        Message(MSG_WINSET).S("").L("main.out.text").L("hi"),
        Message(MSG_WINGET).U(3).S("a;b").L("size"),
        Message(MSG_WINCLONE).S("window").S("pop"),
        Message(MSG_ELEMTYPE).U(9).S("main"),
        Message(MSG_SHOW).S("main.out").U(0),
        Message(MSG_TITLE).S("T").U(0xffffffffu),
        Message(MSG_WINDOWMODE).U(0xffff),
        Message(MSG_SKIN).S(std::string(100000, 'k')).S("Demo").U(3),
        Message(MSG_INITMACROS),
        Message(MSG_RESET),
        Message(MSG_QUIT),
        Message(MSG_TICK).U(50),
        Message(MSG_PAGER_STATE).U(1).S(""),
        Message(MSG_PAGER_TEXT).S("<close>").S("").U(0),
        Message(MSG_PAGER_ACK).S("<close>"),
    };
    std::string stream;
    for (const Message& m : cases) {
        SCOPED_TRACE(TypeName(m.type));
        ASSERT_TRUE(Valid(m));
        std::string f;
        ASSERT_TRUE(Encode(m, f));
        Message back;
        ASSERT_EQ(Decode(f, back), FrameReader::MESSAGE);
        EXPECT_EQ(back.type, m.type);
        // A message keeps its fields by kind, in three containers, so all three are compared.
        EXPECT_EQ(back.ints, m.ints);
        EXPECT_EQ(back.strings, m.strings);
        EXPECT_EQ(back.list, m.list);
        stream += f;
    }
    // All of them back to back in one feed come out in order.
    FrameReader r;
    // The other extreme from Decode: many frames in one Feed. Next hands out one message a call
    // and keeps the rest buffered.
    r.Feed(stream.data(), stream.size());
    Message m;
    for (const Message& want : cases) {
        ASSERT_EQ(r.Next(m), FrameReader::MESSAGE);
        // Types are enough here, since the contents were compared above.
        EXPECT_EQ(m.type, want.type);
    }
    // Running out of bytes at a frame border is a plain wait for more, not an error.
    EXPECT_EQ(r.Next(m), FrameReader::NEED_MORE);
}

// Where a case uses Frame, the announced length is true, so the failure must come from the type or
// the fields. U32(10) + "abc", for example, promises ten bytes of text where three follow.
TEST(ProtocolCodec, MalformedFramesFailWithAReason)
{
    // The error is a fragment looked for in the reader's text, not the whole message. Literals
    // that begin with a NUL are given with an explicit size, because a plain conversion to
    // std::string would stop at that NUL.
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"length over the limit", U32(kMaxPayload + 1) + std::string("\x00\x10", 2), "too large"},
        {"length 4 GiB", U32(0xffffffffu) + std::string("\x00\x10", 2), "too large"},
        {"unknown type", Frame(999, ""), "unknown message type 999"},
        {"type zero", Frame(0, ""), "unknown message type 0"},
        {"string length past the end", Frame(MSG_STATUS, U32(10) + "abc"), "bad text field"},
        {"missing int", Frame(MSG_COMMAND, Str("look") + "\x00\x00"), "truncated"},
        {"trailing bytes", Frame(MSG_STATUS, Str("x") + "!"), "trailing bytes"},
        {"fields for an empty type", Frame(MSG_QUIT, "x"), "trailing bytes"},
        {"flag of 2", Frame(MSG_SHOW, Str("a") + "\x02"), "bad flag"},
        {"NUL inside text", Frame(MSG_STATUS, Str(std::string("a\0b", 3))), "bad text field"},
        {"list count beyond the payload", Frame(MSG_WINSET, Str("a") + U32(1000)), "bad list"},
        {"list count over the limit", Frame(MSG_WINSET, Str("a") + U32(kMaxListItems + 1)),
         "bad list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Message m;
        std::string err;
        EXPECT_EQ(Decode(c.bytes, m, &err), FrameReader::FAILED);
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
}

TEST(ProtocolCodec, OversizedFrameFailsOnItsHeaderAndReaderStaysFailed)
{
    // The header alone is refused: nothing of the announced megabytes is awaited.
    FrameReader r;
    // One over the limit, and no payload follows, so a reader that waited for the body would
    // answer NEED_MORE.
    std::string h = U32(kMaxPayload + 1) + std::string("\x00\x40", 2);
    r.Feed(h.data(), h.size());
    Message m;
    EXPECT_EQ(r.Next(m), FrameReader::FAILED);
    std::string good;
    ASSERT_TRUE(Encode(Message(MSG_QUIT), good));
    // A valid frame after the failure must not revive the reader: once a length is refused, the
    // next frame border is unknown.
    r.Feed(good.data(), good.size());
    EXPECT_EQ(r.Next(m), FrameReader::FAILED);
    // Neither the refused header nor the later frame stays in memory.
    EXPECT_EQ(r.Buffered(), 0u);

    // A frame exactly at the limit is fine.
    Message big(MSG_STATUS);
    // The 4 is the text's own length field: 4 + (kMaxPayload - 4) is exactly kMaxPayload, the
    // largest payload accepted.
    big.S(std::string(kMaxPayload - 4, 'x'));
    std::string f;
    ASSERT_TRUE(Encode(big, f));
    FrameReader r2;
    r2.Feed(f.data(), f.size());
    EXPECT_EQ(r2.Next(m), FrameReader::MESSAGE);
}

TEST(ProtocolCodec, EncodeRefusesWhatItCouldNotSendFaithfully)
{
    // The text of kMaxPayload bytes is too long because its length field adds 4 more.
    const Message bad[] = {
        Message(MSG_COMMAND).S("look"),                   // missing source
        Message(MSG_COMMAND).S("look").U(0).U(1),         // one int too many
        Message(MSG_STATUS).S(std::string("a\0b", 3)),    // NUL would cut the text
        Message(MSG_SHOW).S("a").U(2),                    // a flag is 0 or 1
        Message(MSG_STATUS).S("x").L("y"),                // no list in this type
        Message(MSG_STATUS).S(std::string(kMaxPayload, 'x')), // over the limit
        Message(12345),
    };
    for (const Message& m : bad) {
        // The preset text shows that a refused message leaves the caller's buffer untouched.
        std::string out = "keep";
        EXPECT_FALSE(Encode(m, out)) << Describe(m);
        EXPECT_EQ(out, "keep");
    }
}

TEST(ProtocolCodec, DescribeQuotesTextAndNeverShowsTheHostToken)
{
    EXPECT_EQ(Describe(Message(MSG_COMMAND).S("say \"hi\"\n").U(0)),
              "COMMAND text=\"say \\\"hi\\\"\\n\" source=0");
    // The token repeats one piece three times, so showing even a third of it fails the check,
    // while "given" still tells that there was one.
    std::string d = Describe(Message(MSG_LOGIN).S("").U(1).S("s3cret-s3cret-s3cret"));
    EXPECT_EQ(d.find("s3cret"), std::string::npos) << d;
    EXPECT_NE(d.find("token=given"), std::string::npos) << d;
    EXPECT_EQ(Describe(Message(MSG_WINSET).S("a").L("text").L("x")),
              "WINSET id=\"a\" params=[\"text\",\"x\"]");
}

TEST(ProtocolSession, OrderRules)
{
    // The role is the side that receives the messages, so WORLD rows hold what a client sends.
    struct Step {
        Session::Role role;
        std::vector<Message> msgs; // all but the last are accepted
        const char* lastError;     // null: the last is accepted too
    };
    const Message login = Message(MSG_LOGIN).S("").U(1).S("");
    const Message cmd = Message(MSG_COMMAND).S("look").U(0);
    const Message welcome = Message(MSG_WELCOME).S("Guest-1").U(100).S("W");
    const Message out = Message(MSG_OUTPUT).S("").S("hi");
    // Besides order, the rows cover values: a list that ends in a name without its value, and a
    // window mode of 0x10000, one past 0xffff. REFUSE may come before HELLO, and SHUTDOWN before
    // WELCOME.
    const Step steps[] = {
        {Session::WORLD, {Hello(), login, cmd, Message(MSG_BYE)}, nullptr},
        {Session::WORLD, {cmd}, "before HELLO"},
        {Session::WORLD, {Hello(), cmd}, "before LOGIN"},
        {Session::WORLD, {Hello(), login, login}, "second LOGIN"},
        {Session::WORLD, {Hello(), Hello()}, "second HELLO"},
        {Session::WORLD, {Hello(), login, out}, "sent to a world"},
        {Session::WORLD, {Message(MSG_HELLO).U(kMagic).U(2).S("x")}, "version 2"},
        {Session::WORLD, {Message(MSG_HELLO).U(0x12345678).U(1).S("x")}, "not a world protocol"},
        {Session::CLIENT, {Hello(), welcome, out, Message(MSG_QUIT)}, nullptr},
        {Session::CLIENT, {Hello(), out}, "before WELCOME"},
        {Session::CLIENT, {Hello(), Message(MSG_SHUTDOWN).S("x")}, nullptr},
        {Session::CLIENT, {Hello(), welcome, cmd}, "sent to a client"},
        {Session::CLIENT, {Message(MSG_REFUSE).S("full")}, nullptr},
        {Session::CLIENT, {Hello(), welcome, Message(MSG_WINSET).S("a").L("text")}, "without a value"},
        {Session::CLIENT, {Hello(), welcome, Message(MSG_WINDOWMODE).U(0x10000)}, "out of range"},
        {Session::CLIENT, {Hello(), welcome, Message(MSG_TICK).U(5)}, "tick lag out of range"},
        {Session::CLIENT, {Hello(), Message(MSG_WELCOME).S("G").U(0).S("W")}, "tick lag"},
        {Session::WORLD, {Hello(), login, Message(MSG_WINGET_REPLY).U(1).L("a.b")}, "without a value"},
        {Session::PAGER, {Hello(), Message(MSG_PAGER_TEXT).S("<close>").S("").U(0)}, nullptr},
        {Session::PAGER, {Hello(), cmd}, "sent to the pager"},
        {Session::PAGER_CLIENT, {Hello(), Message(MSG_PAGER_STATE).U(1).S("")}, nullptr},
        {Session::PAGER_CLIENT, {Hello(), out}, "sent by the pager"},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        // Check remembers what came before, so each row needs its own session.
        Session session(s.role);
        for (size_t i = 0; i < s.msgs.size(); ++i) {
            std::string e = session.Check(s.msgs[i]);
            // For {HELLO, COMMAND} with "before LOGIN", message 0 must give an empty error and
            // message 1 must give that text.
            if (i + 1 < s.msgs.size() || !s.lastError)
                EXPECT_EQ(e, "") << TypeName(s.msgs[i].type);
            else
                EXPECT_NE(e.find(s.lastError), std::string::npos) << e;
        }
    }
}

TEST(ProtocolAddress, StrictParsing)
{
    // Host and port are compared only when ok is true; the empty values in refused rows are
    // fillers. Accepted rows show that the scheme's case does not matter and that one closing
    // slash is allowed.
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        unsigned port;
    } cases[] = {
        {"127.0.0.1:7780", true, "127.0.0.1", 7780},
        {"orvane://127.0.0.1:7780", true, "127.0.0.1", 7780},
        {"ORVANE://example.org:80/", true, "example.org", 80},
        {"localhost:1", true, "localhost", 1},
        {"play-1.example.org:65535", true, "play-1.example.org", 65535},
        {"127.0.0.1", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {":7780", false, "", 0},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:+80", false, "", 0},
        {"127.0.0.1: 80", false, "", 0},
        {"127.0.0.1:80x", false, "", 0},
        {"127.0.0.1:000080", false, "", 0},
        {"256.0.0.1:80", false, "", 0},
        {"127.0.0.01:80", false, "", 0},
        {"127.0.0:80", false, "", 0},
        {"a b:80", false, "", 0},
        {"host;cmd:80", false, "", 0},
        {"[::1]:80", false, "", 0},
        {"a:b:80", false, "", 0},
        {"-x.org:80", false, "", 0},
        {"x..org:80", false, "", 0},
        {"file://c:/x", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host;
        uint16_t port = 0;
        ASSERT_EQ(ParseAddress(c.text, host, port), c.ok);
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
    // Port 0 is valid for ParsePort alone, whereas ParseAddress refuses it above.
    uint16_t p = 0;
    EXPECT_TRUE(ParsePort("0", p));
    EXPECT_EQ(p, 0);
    EXPECT_FALSE(ParsePort("-1", p));
    EXPECT_FALSE(ParsePort("", p));
    uint32_t ip = 0;
    EXPECT_TRUE(ParseIPv4("0.0.0.0", ip));
    EXPECT_TRUE(ParseIPv4("10.1.2.3", ip));
    // The first number lands in the top byte: 10, 1, 2, 3 become 0a 01 02 03.
    EXPECT_EQ(ip, 0x0a010203u);
    EXPECT_FALSE(ParseIPv4("1.2.3.4.5", ip));
    EXPECT_FALSE(ParseIPv4("1.2.3.", ip));
}
