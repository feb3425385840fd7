// The world server under crowding, silence, floods and oversized answers:
// real hostrel processes on loopback, driven by raw protocol peers.
#include <gtest/gtest.h>

#include "background.h"
#include "hostrel_server.h"
#include "peer.h"
#include "process.h"
#include "settings.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace testsupport;
using testpeer::Peer;
namespace proto = mirelith::proto;
using proto::Message;

namespace {

// Gives the raw bytes of a message, so a test can send it in pieces or join many into one write.
std::string Frame(const Message& m)
{
    std::string f;
    proto::Encode(m, f);
    return f;
}

// Both client frames of a guest log-in as one string: an empty key, the guest flag and no token.
std::string LoginFrames() { return Frame(Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S("x")) + Frame(Message(proto::MSG_LOGIN).S("").U(1).S("")); }

bool LogIn(Peer& p)
{
    // The server speaks first. Its HELLO is read before anything is sent, and reading then goes on
    // to WELCOME; messages after that stay queued for the caller.
    Message m;
    if (!p.Next(m) || m.type != proto::MSG_HELLO)
        return false;
    p.SendRaw(LoginFrames());
    return p.Until(proto::MSG_WELCOME, m);
}

// Sends "look" and waits for the room's description.
bool Looks(Peer& p, unsigned timeoutMs = 5000)
{
    p.Send(Message(proto::MSG_COMMAND).S("look").U(0));
    Message m;
    // The deadline is compared through a signed difference, which holds when GetTickCount wraps.
    // With until at 100 and the clock at 4294967196, the unsigned difference is 200, still in the
    // future.
    DWORD until = GetTickCount() + timeoutMs;
    // Other OUTPUT messages, such as a greeting, are passed over, and each wait gets only the time
    // that is left.
    while (long(until - GetTickCount()) > 0)
        if (!p.Until(proto::MSG_OUTPUT, m, unsigned(long(until - GetTickCount()))))
            return false;
        else if (m.Str(1) == "You see a test room.")
            return true;
    return false;
}

// The reason of the REFUSE that ends the connection, "" when none comes.
std::string Refusal(Peer& p, unsigned timeoutMs = 5000)
{
    Message m;
    // Messages ahead of the refusal, such as the server's HELLO, are skipped.
    return p.Until(proto::MSG_REFUSE, m, timeoutMs) ? m.Str(0) : std::string();
}

} // namespace

TEST(HostrelLimits, SixtyThreePlayersAndASlowOneAreAllServed)
{
    HostrelServer w;
    // All peers come from loopback and so count as one address; the default of 8 places per
    // address would stop the crowd early.
    ASSERT_TRUE(w.Start("hostrel-crowd", "", TestWorld(), "-per-address 64"));
    std::vector<std::unique_ptr<Peer>> players;
    // 63 players leave exactly one of the default 64 places for the slow peer.
    for (int i = 0; i < 63; ++i) {
        players.push_back(std::make_unique<Peer>());
        ASSERT_TRUE(players.back()->Connect(w.port));
        ASSERT_TRUE(LogIn(*players.back())) << "player " << i + 1;
    }
    // The 64th dribbles its log-in a byte at a time while the others play.
    Peer slow;
    ASSERT_TRUE(slow.Connect(w.port));
    std::string bytes = LoginFrames();
    // After every single byte another player, taken in turn, must get an answer, so a server that
    // blocks on the unfinished frame fails here. The whole dribble also has to fit in the log-in
    // time, 10 s by default.
    for (size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_TRUE(slow.SendRaw(bytes.substr(i, 1)));
        ASSERT_TRUE(Looks(*players[i % players.size()])) << "player " << i % players.size() + 1;
        Sleep(20);
    }
    Message m;
    ASSERT_TRUE(slow.Until(proto::MSG_WELCOME, m));
    EXPECT_EQ(m.Str(0), "Guest-64");
    EXPECT_TRUE(Looks(slow));
    for (size_t i = 0; i < players.size(); ++i)
        EXPECT_TRUE(Looks(*players[i])) << "player " << i + 1;

    // One more is told the world is full; nobody else notices.
    Peer extra;
    ASSERT_TRUE(extra.Connect(w.port));
    // Both limits, 64 in all and 64 per address, are reached now. The text shows that the world's
    // own limit is the one reported. The peer is refused without having sent anything.
    EXPECT_EQ(Refusal(extra), "The world is full.");
    EXPECT_TRUE(extra.ClosedWithin(5000));
    EXPECT_TRUE(Looks(slow));
    EXPECT_TRUE(Looks(*players.front()));
}

TEST(HostrelLimits, SilentAndCrowdingConnectionsAreTurnedAway)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("hostrel-silent", "", TestWorld(), "-login-timeout 1 -per-address 3"));
    // The first three take all the places of the address, since a connection counts before it logs
    // in; the fourth, crowd, is one too many.
    Peer player, silent1, silent2, crowd;
    ASSERT_TRUE(player.Connect(w.port));
    ASSERT_TRUE(LogIn(player));
    ASSERT_TRUE(silent1.Connect(w.port));
    ASSERT_TRUE(silent2.Connect(w.port));
    ASSERT_TRUE(crowd.Connect(w.port));
    EXPECT_EQ(Refusal(crowd), "Too many connections from your address.");
    EXPECT_TRUE(crowd.ClosedWithin(5000));

    // The silent ones are let go after the log-in time; the player stays.
    for (Peer* p : {&silent1, &silent2}) {
        // The wait is well above the 1 s log-in limit, and Refusal passes over the greeting that
        // comes first.
        EXPECT_EQ(Refusal(*p, 8000), "The log-in took too long.");
        EXPECT_TRUE(p->ClosedWithin(5000));
    }
    EXPECT_TRUE(Looks(player));
    // Their places are free again.
    Peer next;
    ASSERT_TRUE(next.Connect(w.port));
    // Logging in here shows that the silent connections were taken off the address's count.
    EXPECT_TRUE(LogIn(next));
    EXPECT_TRUE(Looks(player));
    EXPECT_TRUE(WaitForText(w.log, "refused: The log-in took too long.", 5000));
}

TEST(HostrelLimits, AFloodKeepsTheLogBoundedAndSaysWhatWasDropped)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("hostrel-flood"));
    // The connections are made in the order good, big, flood. The server numbers them so, and "#2"
    // in the log check below is the big one.
    Peer good, flood, big;
    ASSERT_TRUE(good.Connect(w.port));
    ASSERT_TRUE(LogIn(good));

    // One frame near the cap before any log-in, full of bytes the log escapes.
    Message m;
    ASSERT_TRUE(big.Connect(w.port));
    ASSERT_TRUE(big.Next(m));
    big.Send(Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S(std::string(900000, '\x01')));

    // About 8 MB of commands as fast as the socket takes them.
    ASSERT_TRUE(flood.Connect(w.port));
    ASSERT_TRUE(LogIn(flood));
    std::string burst;
    // 4000 commands of about 2000 bytes each are joined first and sent with one call, so no pause
    // between them slows the flood.
    for (int i = 0; i < 4000; ++i)
        burst += Frame(Message(proto::MSG_COMMAND).S("flood " + std::string(2000, 'x')).U(0));
    // About 8.9 MB in all, which puts the log's limit below at roughly 450 KB.
    const size_t sent = burst.size() + 900000;
    ASSERT_TRUE(flood.SendRaw(burst));
    // The quiet player must be answered while the flood is worked through; the long timeout allows
    // for a slow machine.
    EXPECT_TRUE(Looks(good, 30000));
    Sleep(1200);
    // Bytes of one connection arrive in order, so once this command shows in the log the whole
    // burst before it has been read. The pause gives the log room for the line.
    flood.Send(Message(proto::MSG_COMMAND).S("after").U(0));
    ASSERT_TRUE(WaitForText(w.log, "recv COMMAND text=\"after\"", 30000));

    std::string log = ReadFileText(w.log);
    EXPECT_LT(log.size(), sent / 20) << "the log keeps pace with the budget, not the input";
    EXPECT_NE(log.find(" lines dropped"), std::string::npos);
    std::istringstream lines(log);
    std::string line;
    size_t longest = 0;
    while (std::getline(lines, line))
        longest = line.size() > longest ? line.size() : longest;
    // The 80 characters on top of the excerpt leave room for the rest of the line, such as the
    // connection number and message name.
    EXPECT_LT(longest, hostrel::kLogExcerpt + 80);
    EXPECT_NE(log.find("#2 recv HELLO"), std::string::npos) << "the big frame has its excerpt";
    EXPECT_TRUE(w.proc.Running());
}

TEST(HostrelLimits, AnAnswerOverTheFrameCapGetsAShortNotice)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("hostrel-toolarge"));
    Peer p;
    ASSERT_TRUE(p.Connect(w.port));
    ASSERT_TRUE(LogIn(p));
    // Each "<" comes back as "&lt;": the answer outgrows the frame cap.
    p.Send(Message(proto::MSG_COMMAND).S("say " + std::string(300000, '<')).U(0));
    Message m;
    // The 300,000 characters sent fit in a frame, but at four bytes each the escaped answer would
    // take 1,200,000.
    ASSERT_TRUE(p.Until(proto::MSG_SYSTEM, m, 10000));
    EXPECT_EQ(m.Str(0), "The world's answer was too large to send.\n");
    // The player stays connected and gets the next answer as usual.
    EXPECT_TRUE(Looks(p));
    EXPECT_TRUE(WaitForText(w.log, "not sent (too large or invalid): OUTPUT", 5000));
}

TEST(HostrelLimits, SettingsOnTheCommandLine)
{
    // A bare word is the world, a second one the port, and options may stand before or after them.
    // The first row shows the defaults 64, 8 and 10. The long run of nines is beyond 64 bits and
    // must be refused, not wrapped; 1000 is the highest maximum accepted. The numbers of refused
    // rows are not compared.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        size_t max, perAddress;
        unsigned login;
    } cases[] = {
        {{"w"}, true, 64, 8, 10},
        {{"w", "4000", "-max", "200", "-per-address", "1", "-login-timeout", "3600"}, true, 200, 1, 3600},
        {{"-max", "1000", "w"}, true, 1000, 8, 10},
        {{"w", "-max", "0"}, false, 0, 0, 0},
        {{"w", "-max", "1001"}, false, 0, 0, 0},
        {{"w", "-max", "99999999999999999999"}, false, 0, 0, 0},
        {{"w", "-per-address", "-1"}, false, 0, 0, 0},
        {{"w", "-login-timeout", "0"}, false, 0, 0, 0},
        {{"w", "-login-timeout"}, false, 0, 0, 0},
        {{"w", "-max", "12x"}, false, 0, 0, 0},
        {{"w", "1", "2"}, false, 0, 0, 0},
        {{""}, false, 0, 0, 0},
        {{}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const std::string& a : c.args)
            all += a + " ";
        SCOPED_TRACE(all);
        hostrel::Options o;
        std::string err;
        ASSERT_EQ(hostrel::ParseArgs(c.args, o, err), c.ok) << err;
        if (c.ok) {
            EXPECT_EQ(o.maxConnections, c.max);
            EXPECT_EQ(o.perAddress, c.perAddress);
            EXPECT_EQ(o.loginSeconds, c.login);
        }
    }
    std::string exe = "\"" + BinDir() + "hostrel.exe\" \"" + TestWorld() + "\" 0 ";
    // The program itself must turn a refused argument into exit code 2, before it serves anything.
    EXPECT_EQ(RunProcess(exe + "-max 1001", 30000).exitCode, 2u);
    EXPECT_EQ(RunProcess(exe + "-login-timeout x", 30000).exitCode, 2u);
}
