// The world server and the pager as real programs on loopback, driven by a raw
// protocol peer; and the world file parser, patterns and templates directly.
#include <gtest/gtest.h>

#include "background.h"
#include "hostrel_server.h"
#include "peer.h"
#include "process.h"
#include "world.h"

#include "mirelith/skin.h"

#include <string>

using namespace testsupport;
using testpeer::Peer;
namespace proto = mirelith::proto;
using proto::Message;

namespace {

// Greets and logs in; returns the player name, empty on failure.
std::string Login(Peer& p, const std::string& token = std::string())
{
    Message m;
    // The server greets first; anything else, or no message in time, counts as a failed log-in.
    if (!p.Next(m) || m.type != proto::MSG_HELLO)
        return std::string();
    // HELLO has to go before LOGIN, because the server refuses messages that come out of order.
    p.Hello();
    p.Send(Message(proto::MSG_LOGIN).S("").U(1).S(token));
    // Reading stops at WELCOME, so what the world sends on connecting is still unread when the
    // caller goes on.
    if (!p.Until(proto::MSG_WELCOME, m))
        return std::string();
    return m.Str(0);
}

} // namespace

TEST(WorldFile, TestWorldParses)
{
    hostrel::World w;
    std::string err;
    ASSERT_TRUE(hostrel::ParseWorld(ReadFileText(TestWorld()), w, err)) << err;
    EXPECT_EQ(w.name, "Test World");
    EXPECT_EQ(w.title, "The Test World");
    EXPECT_EQ(w.tick, 50u);
    EXPECT_EQ(w.build, 7u);
    ASSERT_EQ(w.onConnect.size(), 2u);
    EXPECT_EQ(w.onConnect[0].type, proto::MSG_SKIN);
    // A text block becomes one string with each line ended by a newline, and @name in an action is
    // replaced by it.
    EXPECT_EQ(w.onConnect[0].strings[0], "# a skin the tests only carry, never read\nwindow main\n");
    EXPECT_EQ(w.rules.size(), 9u);
    // Rules keep the order of the file.
    EXPECT_EQ(w.rules[2].pattern, "set * to *");
    // Every parsed action must name a message type that the protocol has a schema for.
    for (const hostrel::Rule& r : w.rules)
        for (const hostrel::Action& a : r.actions)
            EXPECT_NE(proto::Schema(a.type), nullptr);
}

TEST(WorldFile, DemoWorldParses)
{
    hostrel::World w;
    std::string err;
    ASSERT_TRUE(hostrel::ParseWorld(ReadFileText(SourceDir() + "demo\\demo.world"), w, err)) << err;
    EXPECT_EQ(w.name, "Demo World");
    ASSERT_FALSE(w.onConnect.empty());
    EXPECT_EQ(w.onConnect[0].type, proto::MSG_SKIN);
    EXPECT_NE(w.onConnect[0].strings[0].find("window \"main\""), std::string::npos);
    std::vector<std::string> caps;
    // The last rule has to match any text, so no command goes without an answer.
    EXPECT_TRUE(hostrel::MatchPattern(w.rules.back().pattern, "anything at all", &caps));

    // Its skin is one the core reads without a complaint.
    IFace skin;
    skin.Read(w.onConnect[0].strings[0].c_str());
    // The complaints are joined into one string so that a failure prints them all.
    std::string status;
    for (int i = 0; i < skin.GetStatusCount(); ++i)
        status += skin.GetStatusLine(i);
    EXPECT_EQ(status, "");
    // The main window and its panes: story, side, notes, journal and board.
    EXPECT_EQ(skin.GetWindowCount(), 6); // FindWindow is a Win32 macro here
    EXPECT_NE(skin.FindMenu("menu"), nullptr);
}

TEST(WorldFile, BrokenFilesAreRefusedWithTheirLine)
{
    // The number in front is the line the error belongs to. A block that never ends is reported at
    // its opening line, a second definition at its own line, and a bad action at the action's
    // line.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"world W\nbogus 1\n", "2: unknown directive bogus"},
        {"title \"open\n", "1: unterminated quoted text"},
        {"title \"a\"b\n", "1: text after a closing quote"},
        {"title a\"b\n", "1: quote inside a word"},
        {"title \"\\q\"\n", "1: unknown escape"},
        {"tick 5\n", "1: tick must be at least 10 ms"},
        {"tick abc\n", "1: tick takes a number"},
        {"mode 65536\n", "1: mode takes a number"},
        {"world\n", "1: world takes one value"},
        {"command look\n  output a b\n", "1: block has no end line"},
        {"text t\nline\n", "1: text t has no end line"},
        {"text a/b\nend\n", "1: text takes a name"},
        {"text t\nend\ntext t\nend\n", "3: text t defined twice"},
        {"on connect\n  output \"\" @missing\nend\n", "2: no text named missing"},
        {"on leave\nend\n", "1: unknown event leave"},
        {"command x\n  fly away\nend\n", "2: unknown action fly"},
        {"command x\n  output onlyone\nend\n", "2: output takes 2 values"},
        {"command x\n  show a maybe\nend\n", "2: show: the second value"},
        {"command x\n  winset a \"text=\\\"open\"\nend\n", "2: winset: broken parameter text"},
        {"command x\n  winset a novalue\nend\n", "2: winset: broken parameter text"},
        {"command x\n  winget a \",;\"\nend\n", "2: winget: no parameter names"},
        {"command \"\"\nend\n", "1: bad command pattern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hostrel::World w;
        std::string err;
        bool ok = hostrel::ParseWorld(c.text, w, err);
        EXPECT_FALSE(ok);
        // rfind with position 0 tests for a prefix, so a message may go on after the expected
        // part.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    }
    hostrel::World w;
    std::string err;
    // The explicit length of 10 carries the NUL into the string; a plain literal would stop before
    // it.
    EXPECT_FALSE(hostrel::ParseWorld(std::string("world a\0b\n", 10), w, err));
    EXPECT_NE(err.find("NUL"), std::string::npos);
    // One byte over the size limit is enough for a refusal.
    EXPECT_FALSE(hostrel::ParseWorld(std::string(hostrel::kMaxWorldFile + 1, '#'), w, err));
}

TEST(WorldFile, GameSectionsParseAndBrokenOnesAreRefusedWithTheirLine)
{
    hostrel::World g;
    std::string err;
    ASSERT_TRUE(hostrel::ParseWorld(ReadFileText(SourceDir() + "tests\\platform\\hostrel\\game.world"), g, err))
        << err;
    EXPECT_TRUE(g.HasMap());
    EXPECT_EQ(g.mapW, 6);
    // The 6 by 4 size matters beyond this test: the game test counts its 24 turfs.
    EXPECT_EQ(g.mapH, 4);
    EXPECT_EQ(g.iconSize, 16u);
    ASSERT_EQ(g.icons.size(), 4u);
    EXPECT_EQ(g.icons[2].frameW, 8u);
    EXPECT_EQ(g.icons[2].delay, 2u);
    ASSERT_EQ(g.objects.size(), 3u);
    EXPECT_EQ(g.objects[0].name, "brass key");
    EXPECT_TRUE(g.objects[0].pickup);
    EXPECT_TRUE(g.objects[2].dropZone);
    // Turfs are looked up by the character that stands for them in the map rows.
    EXPECT_TRUE(g.turfs.at('#').dense);
    EXPECT_EQ(g.panels.size(), 2u);
    EXPECT_TRUE(g.panels[1].inventory);
    EXPECT_EQ(g.verbs.size(), 3u);

    const std::string base = "icon a a.png\nturf . floor a\n";
    // Object errors come at two places: a stray line inside the block is reported at that line, 7,
    // while a missing or impossible place is known only for the object as a whole and is reported
    // at its first line, 6.
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"icon a ../a.png\n", "1: icon file must be a relative name"},
        {"icon a C:/a.png\n", "1: icon file must be a relative name"},
        {"icon a /etc/a.png\n", "1: icon file must be a relative name"},
        {"icon a \\\\srv\\a.png\n", "1: icon file must be a relative name"},
        {"icon a a.png\nicon a b.png\n", "2: icon a defined twice"},
        {"icon a a.png 2000\n", "1: icon: bad frame size"},
        {"turf . floor nothing\n", "1: no icon named nothing"},
        {base + "map 2 1\n..\n..\nend\n", "5: map has more than 1 rows"},
        {base + "map 3 1\n..\nend\n", "4: map row is 2 wide, not 3"},
        {base + "map 2 2\n.x\n..\nend\n", "4: no turf for the character x"},
        {base + "map 2 1\n..\n", "3: map has no end line"},
        {base + "map 300 1\n", "3: map takes a width and a height"},
        {base + "map 2 1\n..\nend\nobject o\n  at 5 1\nend\n", "6: object o lies outside the map"},
        {base + "map 2 1\n..\nend\nobject o\n  icon a\nend\n", "6: object o has no place"},
        {base + "map 2 1\n..\nend\nobject o\n  fly\nend\n", "7: object: unknown or malformed line fly"},
        {"object o\n  at 1 1\nend\n", "1: objects need a map"},
        {"counter c 5 0 3\n", "1: counter takes a name"},
        {"command x\n  count nothing 1\nend\n", "2: no counter named nothing"},
        {"command x\n  move 2 0\nend\n", "2: move takes two steps"},
        {"command x\n  get\nend\n", "2: get takes 1 values"},
        {"command x\n  put bag:1,1\nend\n", "2: put takes 2 values"},
        {"panel P\n  line only\nend\n", "2: panel: a line is line LEFT RIGHT"},
        {"every 0\nend\n", "1: every takes a number of ticks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hostrel::World w;
        EXPECT_FALSE(hostrel::ParseWorld(c.text, w, err));
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    }
}

// Logs in to the test game and reads up to the first stat lines.
std::vector<Message> JoinGame(Peer& p)
{
    std::vector<Message> got;
    Message m;
    // The name holds only for the first player of a freshly started server, so this helper must be
    // used before any other log-in.
    EXPECT_EQ(Login(p), "Guest-1");
    // The second line of the Stats panel marks the end of the opening burst. If it never comes,
    // the loop ends after 5 s without a message and the caller sees a shorter list.
    while (p.Next(m, 5000)) {
        got.push_back(m);
        if (m.type == proto::MSG_STAT && m.Str(0) == "Stats" && m.Int(0) == 1)
            break;
    }
    return got;
}

// Everything the world sends within ms.
std::vector<Message> Drain(Peer& p, unsigned ms)
{
    std::vector<Message> got;
    Message m;
    // Each message starts the wait anew, so this returns once the world has been quiet for ms, not
    // ms after the call. A world that keeps sending would hold it here.
    while (p.Next(m, ms))
        got.push_back(m);
    return got;
}

int CountOf(const std::vector<Message>& ms, uint16_t type)
{
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const Message& m : ms)
        n += m.type == type;
    return n;
}

TEST(Hostrel, AGameSendsItsWorldOnceThenOnlyWhatChanges)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("hostrel-game", std::string(), SourceDir() + "tests\\platform\\hostrel\\game.world"));
    Peer p;
    ASSERT_TRUE(p.Connect(w.port));
    std::vector<Message> got = JoinGame(p);
    ASSERT_FALSE(got.empty());
    // A type that never came gives an empty message, so the checks on it fail with a readable
    // text.
    auto first = [&](uint16_t type) {
        for (const Message& m : got)
            if (m.type == type)
                return m;
        return Message();
    };
    EXPECT_EQ(proto::Describe(first(proto::MSG_ICONSIZE)), "ICONSIZE width=16 height=16 format=0 native=0");
    ASSERT_EQ(CountOf(got, proto::MSG_ICON), 4);
    EXPECT_EQ(first(proto::MSG_ICON).Str(0).compare(0, 4, "\x89PNG"), 0) << "the picture travels as it is";
    EXPECT_EQ(CountOf(got, proto::MSG_RESOURCE_OFFER), 4);
    EXPECT_EQ(CountOf(got, proto::MSG_SOUND_FILE), 1);
    // A 6 by 4 map has 24 turfs, the file has 3 objects, and the player is the last one.
    EXPECT_EQ(CountOf(got, proto::MSG_OBJECT), 24 + 3 + 1) << "turfs, things and the player";
    EXPECT_EQ(CountOf(got, proto::MSG_MAPVIEW), 1);
    for (const Message& m : got) {
        // The view is 4 by 3, smaller than the 6 by 4 map.
        if (m.type == proto::MSG_MAPVIEW)
            EXPECT_EQ(proto::Describe(m), "MAPVIEW map=\"\" shown=1 view_width=4 view_height=3 x=0 y=0 width=4 "
                                          "height=3 iso_a=0 iso_b=0 origin_x=1 origin_y=1");
        if (m.type == proto::MSG_VERBS)
            EXPECT_EQ(proto::Describe(m), "VERBS verbs=[\"look\",\"Commands\",\"Look around\",\"get\",\"Commands\","
                                          "\"Pick a thing up\",\"gaze\",\"Commands\",\"Stare into space\"]");
    }
    // Quiet while nothing happens.
    EXPECT_TRUE(Drain(p, 300).empty());

    // A counter: one stat line, nothing else.
    p.Send(Message(proto::MSG_COMMAND).S("count").U(0));
    got = Drain(p, 400);
    // The exact count matters: a world that sent its whole state again would also contain the
    // right line.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(proto::Describe(got[0]),
              "STAT panel=\"Stats\" index=0 count=2 left=\"Moves\" middle=\"\" right=\"1\" id=0 type=65535");

    // A step: the player object and the two changed lines; the view stays.
    p.Send(Message(proto::MSG_COMMAND).S("east").U(0));
    got = Drain(p, 400);
    // The order is fixed: the text of the step, then the player object with its new place, then
    // the two Stats lines, the count and the position.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].Str(1), "You see here: brass key, gold coin.\n");
    EXPECT_EQ(got[1].type, proto::MSG_OBJECT);
    EXPECT_EQ(got[1].Int(1), 3u);
    EXPECT_EQ(got[1].Int(5), 3u) << "x";
    EXPECT_EQ(got[2].Int(0), 0u);
    EXPECT_EQ(got[3].Str(3), "3,2");

    // A wall stops the player; the counter still counts the try.
    p.Send(Message(proto::MSG_COMMAND).S("north").U(0));
    // emplace_back adds an empty message for Until to fill, and back() then reads it; earlier
    // messages stay in the list.
    ASSERT_TRUE(p.Until(proto::MSG_OUTPUT, got.emplace_back()));
    EXPECT_EQ(got.back().Str(1), "You can't go that way.\n");

    // Taking the key moves it into the player's bag: the object and the bag's line.
    p.Send(Message(proto::MSG_COMMAND).S("get brass key").U(0));
    got = Drain(p, 400);
    // The Stats lines must not come again here, as neither the count nor the position has changed.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].Str(1), "You pick up the brass key.\n");
    // The key now has the player, id 1 of type 3, as its location instead of a place on the map.
    // Only the start of the description is compared, since more fields follow.
    EXPECT_EQ(proto::Describe(got[1]).rfind("OBJECT id=1 type=2 name=\"brass key\" suffix=\"\" icon=3 loc_id=1 loc_type=3", 0),
              0u) << proto::Describe(got[1]);
    EXPECT_EQ(proto::Describe(got[2]),
              "STAT panel=\"Bag\" index=0 count=1 left=\"\" middle=\"brass key\" right=\"\" id=1 type=2");

    // A second player appears to the first, and goes away again.
    {
        // The peer lives only in this block; its end closes the connection, and that is what makes
        // the server report the second player gone below.
        Peer q;
        ASSERT_TRUE(q.Connect(w.port));
        ASSERT_EQ(Login(q), "Guest-2");
        got = Drain(p, 400);
        // The first player is told of the newcomer with a single object and gets none of the world
        // again.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].Int(0), 2u);
        EXPECT_EQ(got[0].Int(1), 3u);
    }
    got = Drain(p, 600);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(proto::Describe(got[0]), "OBJECT_GONE id=2 type=3");

    // Clicks and drops: by reference, checked for reach.
    p.Send(Message(proto::MSG_DRAG).U(proto::MOUSE_DROP).S("1:2").S("14:1").S("").S("").S("").S("").S(""));
    ASSERT_TRUE(p.Until(proto::MSG_OUTPUT, got.emplace_back()));
    EXPECT_EQ(got.back().Str(1), "You put the brass key down.\n");
    // The key was put down by the previous drop, so these two start from the floor; each refusal
    // has its own reason, a wall here and the distance next.
    p.Send(Message(proto::MSG_DRAG).U(proto::MOUSE_DROP).S("1:2").S("3:1").S("").S("").S("").S("").S(""));
    ASSERT_TRUE(p.Until(proto::MSG_OUTPUT, got.emplace_back()));
    EXPECT_EQ(got.back().Str(1), "You cannot put the brass key there.\n") << "a wall";
    p.Send(Message(proto::MSG_DRAG).U(proto::MOUSE_DROP).S("1:2").S("11:1").S("").S("").S("").S("").S(""));
    ASSERT_TRUE(p.Until(proto::MSG_OUTPUT, got.emplace_back()));
    EXPECT_EQ(got.back().Str(1), "You cannot reach that far.\n");
    p.Send(Message(proto::MSG_MOUSE).U(proto::MOUSE_CLICK).S("3:2").S("").S("").S(""));
    ASSERT_TRUE(p.Until(proto::MSG_OUTPUT, got.emplace_back()));
    EXPECT_EQ(got.back().Str(1), "A box that cannot be lifted.\n");
    // This click must produce nothing. The look sent right after it proves that, because its
    // answer has to be the next OUTPUT to arrive.
    p.Send(Message(proto::MSG_MOUSE).U(proto::MOUSE_CLICK).S("junk").S("").S("").S(""));
    // A "#" in front of a reference lets a command name a thing by id and type. An unknown one is
    // quoted back as the player wrote it.
    p.Send(Message(proto::MSG_COMMAND).S("look #99:2").U(0));
    ASSERT_TRUE(p.Until(proto::MSG_OUTPUT, got.emplace_back()));
    EXPECT_EQ(got.back().Str(1), "You see no #99:2 here.\n") << "a click on nothing runs nothing";

    // Profiles: the command runs for anyone, the connections only for the host.
    p.Send(Message(proto::MSG_PROFILE_REQUEST).S("on").U(1));
    ASSERT_TRUE(p.Until(proto::MSG_PROFILE, got.emplace_back()));
    EXPECT_EQ(proto::Describe(got.back()), "PROFILE on=1 records=[]");
    p.Send(Message(proto::MSG_NETPROFILE_REQUEST));
    // This player logged in without a host token, so the request is answered with a status text
    // instead of a profile.
    ASSERT_TRUE(p.Until(proto::MSG_STATUS, got.emplace_back()));
    EXPECT_EQ(got.back().Str(0), "Only the host can see the network profile.\n");
}

// The test game with a carried thing (its "stash" puts a thing into a grid
// cell), in a folder of its own beside copies of the game's files.
std::string CarryingWorld()
{
    std::string dir = TempDir("hostrel-carry");
    std::string src = SourceDir() + "tests\\platform\\hostrel\\";
    // The world names its pictures and files relative to itself, so both folders must exist beside
    // the new world file.
    for (const char* sub : {"icons", "files"}) {
        CreateDirectoryA((dir + sub).c_str(), nullptr);
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((src + sub + "\\*").c_str(), &fd);
        // A folder that is missing or cannot be listed is skipped and stays empty in the copy.
        if (h == INVALID_HANDLE_VALUE)
            continue;
        // FindFirstFileA has already delivered the first entry, so the body runs before the next
        // one is asked for. Subfolders, "." and ".." among them, are left out.
        do
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                CopyFileA((src + sub + "\\" + fd.cFileName).c_str(), (dir + sub + "\\" + fd.cFileName).c_str(), FALSE);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    std::string text = ReadFileText(src + "game.world");
    // The new object goes in ahead of the last "command *" line, or at the end of the text if
    // there is none. A match inside a block would split it, so the line has to start a rule.
    size_t last = text.rfind("command *");
    text.insert(last == std::string::npos ? text.size() : last,
                       "object pouch\n  name \"leather pouch\"\n  icon red\n  at 5 3\n  pickup\n  carried\n"
                       "  verb look\nend\n");
    std::string world = dir + "carry.world";
    // If the file cannot be opened the path is returned all the same, and the server's start then
    // fails in the calling test.
    FILE* f = fopen(world.c_str(), "wb");
    if (f) {
        fputs(text.c_str(), f);
        fclose(f);
    }
    return world;
}

TEST(Hostrel, ACarriedThingGoesToTheFirstPlayerAndPutShowsAThingInAGridCell)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("hostrel-carry-run", std::string(), CarryingWorld()));
    Peer p;
    ASSERT_TRUE(p.Connect(w.port));
    std::vector<Message> got = JoinGame(p);
    bool carried = false;
    // The pouch is the object after the game's three, so its id is 4. Fields 3 and 4 are its
    // location: id 1 of type 3 is the first player. If several messages tell of it, the last
    // decides.
    for (const Message& m : got)
        if (m.type == proto::MSG_OBJECT && m.Int(0) == 4 && m.Int(1) == 2)
            carried = m.Int(3) == 1 && m.Int(4) == 3;
    EXPECT_TRUE(carried) << "the pouch is in the first player's bag";
    // Empties the queue so that what follows is caused by the commands below.
    Drain(p, 300);

    // By name and by reference; a thing that is not there puts nothing.
    for (const char* ref : {"pouch", "#1:2"}) {
        p.Send(Message(proto::MSG_COMMAND).S(std::string("stash ") + ref).U(0));
        ASSERT_TRUE(p.Until(proto::MSG_CONTROL_OBJECT, got.emplace_back())) << ref;
        EXPECT_EQ(proto::Describe(got.back()), std::string("CONTROL_OBJECT id=") + (ref[0] == '#' ? "1" : "4") +
                                                   " type=2 target=\"bag:1,2\"");
    }
    p.Send(Message(proto::MSG_COMMAND).S("stash unicorn").U(0));
    // Nothing can be waited for when nothing should come, so 400 ms of quiet stand for it.
    EXPECT_EQ(CountOf(Drain(p, 400), proto::MSG_CONTROL_OBJECT), 0);

    // A second player gets nothing: the pouch went to its first player once.
    Peer q;
    ASSERT_TRUE(q.Connect(w.port));
    ASSERT_EQ(Login(q), "Guest-2");
    std::vector<Message> second = Drain(q, 1500);
    // The check applies only if the pouch is sent to the second player at all; if it is, it must
    // still lie with player 1.
    for (const Message& m : second)
        if (m.type == proto::MSG_OBJECT && m.Int(0) == 4 && m.Int(1) == 2)
            EXPECT_EQ(m.Int(3), 1u) << "still the first player's";
}

TEST(WorldFile, PatternsCaptureWithoutCase)
{
    // A star takes as little as it can, so in "set main.out to a to b" the first capture ends at
    // the first " to " and the last star gets "a to b". With "**" the first is empty and the
    // second takes everything. Blanks around the text do not count, which is why "say *" needs a
    // word while "say*" matches "say" alone.
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
        std::vector<std::string> caps;
    } cases[] = {
        {"look", "LOOK", true, {}},
        {"look", "look around", false, {}},
        {"say *", "say  hello there ", true, {"hello there"}},
        {"say *", "say", false, {}},
        {"say*", "say", true, {""}},
        {"set * to *", "set main.out to a to b", true, {"main.out", "a to b"}},
        {"*", "", true, {""}},
        {"a*b*c", "axxbyyc", true, {"xx", "yy"}},
        {"a*b*c", "axxbyy", false, {}},
        {"**", "abc", true, {"", "abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        std::vector<std::string> caps;
        // The assertion ends the test at the first wrong verdict, since captures mean nothing
        // then.
        ASSERT_EQ(hostrel::MatchPattern(c.pattern, c.text, &caps), c.match);
        if (c.match) {
            EXPECT_EQ(caps, c.caps);
        }
    }
    // A long hostile text against many stars ends quickly.
    std::string text(20000, 'a');
    // There is no "b" in the text, so the match can only fail. Trying every way to spread eight
    // stars over 20,000 letters would not end in any useful time. Null is accepted when the
    // captures are not wanted.
    EXPECT_FALSE(hostrel::MatchPattern("*a*a*a*a*a*a*a*b", text, nullptr));
}

TEST(WorldFile, TemplatesEscapePlayerTextInMarkupOnly)
{
    hostrel::Vars v;
    v.command = "say <i>x</i>";
    // $1 stands for the first capture and $2 for the second; $0 is the whole command.
    v.captures = {"<i>x</i>", "two"};
    v.player = "Guest-1";
    v.world = "W";
    v.reply = "a=b";
    // Only the inserted value is escaped: its "<" becomes "&lt;", while the template's own "&"
    // stays as written.
    EXPECT_EQ(hostrel::Substitute("$1 & $2", v, true), "&lt;i&gt;x&lt;/i&gt; & two");
    EXPECT_EQ(hostrel::Substitute("$1", v, false), "<i>x</i>");
    EXPECT_EQ(hostrel::Substitute("$player@$world $reply $0", v, false), "Guest-1@W a=b say <i>x</i>");
    // "$$" gives one dollar sign, so the 1 after it is plain text. $9 has no capture and becomes
    // empty, leaving two blanks in a row. An unknown $x and a dollar at the end stay as they are.
    EXPECT_EQ(hostrel::Substitute("$$1 $9 $x $", v, false), "$1  $x $");

    std::vector<std::string> p;
    // Semicolon and equals sign inside quotes belong to the value, and blanks around the equals
    // sign are dropped. The result is a flat list of names and values in turn, with an empty
    // string where the value is missing.
    ASSERT_TRUE(hostrel::SplitParams("text=\"a;b=c\";size = 10x20;is-visible=", p));
    EXPECT_EQ(p, (std::vector<std::string>{"text", "a;b=c", "size", "10x20", "is-visible", ""}));
}

TEST(Hostrel, ConnectLoginCommandsAndReplies)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("hostrel-session"));
    Peer p;
    ASSERT_TRUE(p.Connect(w.port));
    Message m;
    // This test reads with Next throughout, not Until, so an extra or misplaced message makes it
    // fail.
    ASSERT_TRUE(p.Next(m));
    ASSERT_EQ(m.type, proto::MSG_HELLO);
    EXPECT_EQ(m.Int(0), proto::kMagic);
    EXPECT_EQ(m.Int(1), proto::kVersion);
    p.Hello();
    p.Send(Message(proto::MSG_LOGIN).S("").U(1).S(""));

    ASSERT_TRUE(p.Next(m));
    ASSERT_EQ(m.type, proto::MSG_WELCOME);
    EXPECT_EQ(m.Str(0), "Guest-1");
    // The number is the world's tick from its file, the same 50 the parser test finds.
    EXPECT_EQ(m.Int(0), 50u);
    EXPECT_EQ(m.Str(1), "Test World");
    ASSERT_TRUE(p.Next(m));
    EXPECT_EQ(proto::Describe(m), "TITLE title=\"The Test World\" build=7");
    ASSERT_TRUE(p.Next(m));
    ASSERT_EQ(m.type, proto::MSG_SKIN);
    EXPECT_EQ(m.Str(1), "Test World");
    ASSERT_TRUE(p.Next(m));
    ASSERT_EQ(m.type, proto::MSG_OUTPUT);
    // The world's own markup goes out unchanged; compare the player's text below, where the tags
    // come back escaped.
    EXPECT_EQ(m.Str(1), "<b>Welcome</b>, Guest-1! <a href=\"?help\">help</a>\n");

    p.Send(Message(proto::MSG_COMMAND).S("say <b>hi</b>").U(0));
    ASSERT_TRUE(p.Next(m));
    EXPECT_EQ(proto::Describe(m), "OUTPUT target=\"main.out\" text=\"You say: &lt;b&gt;hi&lt;/b&gt;\"");

    // Blanks at the ends and the case of the fixed words are ignored. One rule then runs two
    // actions, the WINSET and a question about the value just set.
    p.Send(Message(proto::MSG_COMMAND).S("  SET main.input TO hello  ").U(0));
    ASSERT_TRUE(p.Next(m));
    EXPECT_EQ(proto::Describe(m), "WINSET id=\"main.input\" params=[\"text\",\"hello\"]");
    ASSERT_TRUE(p.Next(m));
    ASSERT_EQ(m.type, proto::MSG_WINGET);
    EXPECT_EQ(m.Str(0), "main.input");
    EXPECT_EQ(m.list, std::vector<std::string>{"text"});
    // The reply must carry the number of the request it answers. The two lists match by place: the
    // name "main.input.text" has the value "hello", and the world prints them as name=value.
    p.Send(Message(proto::MSG_WINGET_REPLY).U(m.Int(0)).L("main.input.text").L("hello"));
    ASSERT_TRUE(p.Next(m));
    EXPECT_EQ(m.Str(1), "reply: main.input.text=hello");

    p.Send(Message(proto::MSG_COMMAND).S("kind main.out").U(0));
    ASSERT_TRUE(p.Next(m));
    ASSERT_EQ(m.type, proto::MSG_ELEMTYPE);
    // Type questions draw on the same numbering as WINGET, so this is request 2 in the log below.
    p.Send(Message(proto::MSG_ELEMTYPE_REPLY).U(m.Int(0)).S("OUTPUT"));
    ASSERT_TRUE(p.Next(m));
    EXPECT_EQ(m.Str(1), "reply: OUTPUT");

    // Every world-to-client action of the file comes out in order.
    p.Send(Message(proto::MSG_COMMAND).S("show").U(0));
    const uint16_t want[] = {proto::MSG_SHOW,     proto::MSG_STATUS,  proto::MSG_SYSTEM,
                             proto::MSG_SPECIAL,  proto::MSG_STYLE,   proto::MSG_BROWSE,
                             proto::MSG_WINCLONE, proto::MSG_TITLE,   proto::MSG_WINDOWMODE,
                             proto::MSG_TICK,     proto::MSG_INITMACROS, proto::MSG_RESET};
    for (uint16_t t : want) {
        ASSERT_TRUE(p.Next(m));
        // Names are compared instead of numbers, so a failure says which message came.
        EXPECT_STREQ(proto::TypeName(m.type), proto::TypeName(t));
    }

    p.Send(Message(proto::MSG_COMMAND).S("dance").U(0));
    ASSERT_TRUE(p.Next(m));
    // No rule names "dance", so the world's last, general rule answers it.
    EXPECT_EQ(proto::Describe(m), "SYSTEM text=\"Unknown command: dance\\n\"");

    p.Send(Message(proto::MSG_BYE));
    ASSERT_TRUE(p.Next(m));
    // The server answers BYE with QUIT before it closes, so the client can tell this from a lost
    // connection.
    EXPECT_EQ(m.type, proto::MSG_QUIT);
    EXPECT_TRUE(p.ClosedWithin(5000));

    // The log has every message it received, in order.
    ASSERT_TRUE(WaitForText(w.log, "#1 recv BYE", 5000));
    std::string log = ReadFileText(w.log);
    const char* lines[] = {"#1 recv HELLO magic=", "#1 recv LOGIN key=\"\" guest=1 token=none",
                           "#1 recv COMMAND text=\"say <b>hi</b>\" source=0",
                           "#1 recv WINGET_REPLY request=1 values=[\"main.input.text\",\"hello\"]",
                           "#1 recv ELEMTYPE_REPLY request=2 type=\"OUTPUT\"",
                           "#1 recv COMMAND text=\"dance\"", "#1 recv BYE"};
    // Each search starts where the previous line was found, which checks the order as well as the
    // presence. A missing line leaves the position alone, so the later ones are still checked.
    size_t at = 0;
    for (const char* l : lines) {
        size_t f = log.find(l, at);
        EXPECT_NE(f, std::string::npos) << l << "\n" << log;
        if (f != std::string::npos)
            at = f;
    }
}

TEST(Hostrel, MalformedOrOutOfOrderFramesCloseOnlyThatConnection)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("hostrel-malformed"));
    Peer good;
    ASSERT_TRUE(good.Connect(w.port));
    ASSERT_EQ(Login(good), "Guest-1");

    auto frame = [](const Message& m) {
        std::string f;
        proto::Encode(m, f);
        return f;
    };
    std::string hello = frame(Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S("x"));
    std::string login = frame(Message(proto::MSG_LOGIN).S("").U(1).S(""));
    // A frame is a four-byte length, high byte first, then a two-byte type and the payload, which
    // alone is counted. So 03 E7 is type 999, and "GET " read as a length is about 1.2 billion,
    // too large. The truncated text announces 9 bytes where 4 follow. Cases with hello or login in
    // front bring the connection to the state in which the bad frame counts.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"oversized", std::string("\x7f\xff\xff\xff\x00\x10", 6), "frame too large"},
        {"unknown type", std::string("\x00\x00\x00\x00\x03\xe7", 6), "unknown message type 999"},
        {"garbage text", "GET / HTTP/1.0\r\n\r\n", "too large"},
        {"command first", frame(Message(proto::MSG_COMMAND).S("look").U(0)), "before HELLO"},
        {"command before login", hello + frame(Message(proto::MSG_COMMAND).S("look").U(0)),
         "before LOGIN"},
        {"wrong version", frame(Message(proto::MSG_HELLO).U(proto::kMagic).U(99).S("x")),
         "version 99"},
        {"reply to nothing", hello + login + frame(Message(proto::MSG_ELEMTYPE_REPLY).U(42).S("")),
         "reply to no request"},
        {"client message sent to the world", hello + login + frame(Message(proto::MSG_QUIT)),
         "sent to a world"},
        {"truncated text", hello + std::string("\x00\x00\x00\x08\x00\x44\x00\x00\x00\x09zzzz", 14),
         "STATUS: bad text field"},
    };
    // The server numbers its connections from 1 and the well-behaved client is #1, so the first
    // bad one is #2.
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        Peer bad;
        ASSERT_TRUE(bad.Connect(w.port));
        Message m;
        ASSERT_TRUE(bad.Next(m)); // HELLO
        bad.SendRaw(c.bytes);
        // Reading skips the WELCOME and the world's greeting, which the cases with a full log-in
        // get first.
        ASSERT_TRUE(bad.Until(proto::MSG_REFUSE, m));
        EXPECT_NE(m.Str(0).find(c.reason), std::string::npos) << m.Str(0);
        EXPECT_TRUE(bad.ClosedWithin(5000));
        EXPECT_TRUE(WaitForText(w.log, "#" + std::to_string(n) + " refused: ", 5000));
    }
    // The well-behaved client was never disturbed.
    good.Send(Message(proto::MSG_COMMAND).S("look").U(0));
    Message m;
    ASSERT_TRUE(good.Until(proto::MSG_OUTPUT, m));
    // Log-in stopped reading at WELCOME, so the greeting may still be queued ahead of the answer
    // to "look"; it is read past once.
    if (m.Str(1).find("Welcome") != std::string::npos) {
        ASSERT_TRUE(good.Until(proto::MSG_OUTPUT, m));
    }
    EXPECT_EQ(m.Str(1), "You see a test room.");
    EXPECT_TRUE(w.proc.Running());
}

TEST(Hostrel, OnlyTheHostShutsTheWorldDownAndEveryClientIsTold)
{
    const std::string token = "0123456789abcdef-host";
    HostrelServer w;
    // The host token reaches the server through its environment, not its command line.
    ASSERT_TRUE(w.Start("hostrel-shutdown", "HOSTREL_HOST_TOKEN=" + token));
    Peer guest, host;
    ASSERT_TRUE(guest.Connect(w.port));
    // The token differs in its last letter only. It does not stop the log-in, but the player is an
    // ordinary guest and the shutdown is refused.
    ASSERT_FALSE(Login(guest, "0123456789abcdef-hosx").empty());
    guest.Send(Message(proto::MSG_COMMAND).S(".shutdown").U(0));
    Message m;
    ASSERT_TRUE(guest.Until(proto::MSG_STATUS, m));
    EXPECT_EQ(m.Str(0), "Only the host can shut the world down.\n");
    EXPECT_TRUE(w.proc.Running());

    ASSERT_TRUE(host.Connect(w.port));
    ASSERT_FALSE(Login(host, token).empty());
    host.Send(Message(proto::MSG_COMMAND).S(".shutdown").U(0));
    ASSERT_TRUE(guest.Until(proto::MSG_SHUTDOWN, m));
    EXPECT_EQ(m.Str(0), "The host has shut the world down.");
    // The host is told in the same way as the guest, before the connections close.
    ASSERT_TRUE(host.Until(proto::MSG_SHUTDOWN, m));
    EXPECT_TRUE(guest.ClosedWithin(5000));
    // Starting at 99 shows that the exit code was really written.
    unsigned long code = 99;
    ASSERT_TRUE(w.proc.Wait(10000, &code));
    EXPECT_EQ(code, 0u);
    std::string log = ReadFileText(w.log);
    EXPECT_NE(log.find("#2 logged in as Guest-2 (host)"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos) << "the token is never logged";
}

// The host's changes: only the host makes them; the port closes and opens,
// the safety level is kept and told, a reboot restarts the world on the same
// connections, and a world file that no longer reads leaves the world running.
TEST(Hostrel, TheHostRebootsClosesAndOpensItsWorld)
{
    const std::string token = "0123456789abcdef-host";
    // The test rewrites this world file while the server runs, so it has a folder of its own.
    const std::string dir = TempDir("hostrel-hosted-world");
    const std::string world = dir + "hosted.world";
    ASSERT_TRUE(WriteFileText(world, "world Hosted\ndebug\nsafety safe\nupdate other.example:7000\n"
                                     "command look\n  output main.out \"You see a test room.\"\nend\n"));
    HostrelServer w;
    ASSERT_TRUE(w.Start("hostrel-hosting", "HOSTREL_HOST_TOKEN=" + token, world));
    Peer guest, host;
    ASSERT_TRUE(guest.Connect(w.port));
    ASSERT_FALSE(Login(guest).empty());
    // The server checks the sender before it looks at the order, so the guest's reboot must leave
    // the world as it is.
    guest.Send(Message(proto::MSG_HOST).U(proto::HOST_REBOOT).S(""));
    Message m;
    ASSERT_TRUE(guest.Until(proto::MSG_STATUS, m));
    EXPECT_EQ(m.Str(0), "Only the host can change the world.\n");

    ASSERT_TRUE(host.Connect(w.port));
    ASSERT_FALSE(Login(host, token).empty());
    // A host gets the state of the hosting without asking. Its fields mirror the file: "safety
    // safe" is 1 and "debug" is 1.
    ASSERT_TRUE(host.Until(proto::MSG_HOSTING, m));
    EXPECT_EQ(proto::Describe(m), "HOSTING port=" + std::to_string(w.port) +
                                      " safety=1 debug=1 update=\"other.example:7000\"");
    // Closed: nobody new gets in, the players stay.
    host.Send(Message(proto::MSG_HOST).U(proto::HOST_PORT).S("none"));
    ASSERT_TRUE(host.Until(proto::MSG_HOSTING, m));
    EXPECT_EQ(m.Int(0), 0u);
    Peer late;
    // With the port closed nothing listens there, so the connection itself fails and no REFUSE is
    // involved.
    EXPECT_FALSE(late.Connect(w.port));
    host.Send(Message(proto::MSG_HOST).U(proto::HOST_PORT).S("80x"));
    ASSERT_TRUE(host.Until(proto::MSG_STATUS, m));
    EXPECT_EQ(m.Str(0), "Not a port: 80x\n");
    // Even a refused change is followed by the current state, which this line has to read so that
    // the next one is not mistaken for it.
    ASSERT_TRUE(host.Until(proto::MSG_HOSTING, m));   // still closed
    EXPECT_EQ(m.Int(0), 0u);
    // The same number is opened again, so the later connection can use w.port.
    host.Send(Message(proto::MSG_HOST).U(proto::HOST_PORT).S(std::to_string(w.port)));
    ASSERT_TRUE(host.Until(proto::MSG_HOSTING, m));
    EXPECT_EQ(m.Int(0), w.port);
    Peer again;
    EXPECT_TRUE(again.Connect(w.port));
    host.Send(Message(proto::MSG_HOST).U(proto::HOST_SAFETY).S("0"));
    ASSERT_TRUE(host.Until(proto::MSG_HOSTING, m));
    EXPECT_EQ(m.Int(1), 0u);

    // A reboot reads the changed file; both players are welcomed into it.
    std::string text = ReadFileText(world);
    const std::string old = "You see a test room.";
    // The sentence was written into the file above, so find succeeds; replace would throw if it
    // were gone.
    text.replace(text.find(old), old.size(), "You see a rebuilt room.");
    ASSERT_TRUE(WriteFileText(world, text));
    host.Send(Message(proto::MSG_HOST).U(proto::HOST_REBOOT).S(""));
    // The order is the notice, then RESET, then the new world's TITLE. Only after TITLE is the
    // command sent, so the rebuilt world answers it.
    ASSERT_TRUE(guest.Until(proto::MSG_SYSTEM, m));
    EXPECT_EQ(m.Str(0), "The world is rebooting.\n");
    ASSERT_TRUE(guest.Until(proto::MSG_RESET, m));
    ASSERT_TRUE(guest.Until(proto::MSG_TITLE, m));
    guest.Send(Message(proto::MSG_COMMAND).S("look").U(0));
    // Texts without the word "room" are passed over until the answer to "look" comes.
    do {
        ASSERT_TRUE(guest.Until(proto::MSG_OUTPUT, m));
    } while (m.Str(1).find("room") == std::string::npos);
    EXPECT_EQ(m.Str(1), "You see a rebuilt room.");
    // A broken file: the host is told, the world runs on.
    ASSERT_TRUE(WriteFileText(world, "world W\ncommand x\n  launch rockets\nend\n"));
    // The new file has to be read in full before the running world is given up; the next "look"
    // still gets the rebuilt room.
    host.Send(Message(proto::MSG_HOST).U(proto::HOST_REBOOT).S(""));
    ASSERT_TRUE(host.Until(proto::MSG_STATUS, m));
    EXPECT_NE(m.Str(0).find("The world could not be rebooted: "), std::string::npos) << m.Str(0);
    guest.Send(Message(proto::MSG_COMMAND).S("look").U(0));
    ASSERT_TRUE(guest.Until(proto::MSG_OUTPUT, m));
    EXPECT_EQ(m.Str(1), "You see a rebuilt room.");
    const std::string log = ReadFileText(w.log);
    EXPECT_NE(log.find("closed the port to new connections"), std::string::npos) << log;
    // The level "0" sent above appears in the log under this name.
    EXPECT_NE(log.find("set the safety level trusted"), std::string::npos) << log;
    EXPECT_NE(log.find("rebooted the world"), std::string::npos) << log;
    EXPECT_NE(log.find("reboot failed"), std::string::npos) << log;
}

TEST(Hostrel, ArgumentsAndWorldFilesAreCheckedStrictly)
{
    std::string exe = "\"" + BinDir() + "hostrel.exe\" ";
    // Two exit codes are kept apart: 2 for arguments that cannot be used, 1 for a world file that
    // cannot be read or parsed.
    EXPECT_EQ(RunProcess(exe, 30000).exitCode, 2u);
    EXPECT_EQ(RunProcess(exe + "\"" + TestWorld() + "\" 80x", 30000).exitCode, 2u);
    // 65535 is the highest port, so this is the first number to be refused.
    EXPECT_EQ(RunProcess(exe + "\"" + TestWorld() + "\" 65536", 30000).exitCode, 2u);
    EXPECT_EQ(RunProcess(exe + "\"" + TestWorld() + "\" 0 -bind 127.1", 30000).exitCode, 2u);
    EXPECT_EQ(RunProcess(exe + "\"" + TestWorld() + "\" 0 -what", 30000).exitCode, 2u);

    std::string dir = TempDir("hostrel-args");
    std::string broken = dir + "broken.world";
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("world W\ncommand x\n  launch rockets\nend\n", f);
    std::fclose(f);
    std::string log = dir + "broken.log";
    EXPECT_EQ(RunProcess(exe + "\"" + broken + "\" 0 -log \"" + log + "\"", 30000).exitCode, 1u);
    // The log gives the file name and the line; "launch" stands on the third line of the text
    // written above.
    EXPECT_NE(ReadFileText(log).find("broken.world:3: unknown action launch"), std::string::npos)
        << ReadFileText(log);
    EXPECT_EQ(RunProcess(exe + "\"" + dir + "missing.world\"", 30000).exitCode, 1u);
}

TEST(Orvane, AnswersAClientAndEndsWhenStartedMinimized)
{
    // The port lies between 20000 and 39999 and follows from the process number, so test runs at
    // the same time seldom pick the same one.
    unsigned port = 20000 + unsigned(GetCurrentProcessId() % 20000);
    std::string log = TempDir("orvane") + "orvane.log";
    BackgroundProcess pager;
    ASSERT_TRUE(pager.Start("\"" + BinDir() + "orvane.exe\" -minimize -port " + std::to_string(port) +
                            " -log \"" + log + "\" 127.0.0.1:7780"));
    // The pager needs a moment to start, and a connection made before it listens would fail.
    ASSERT_TRUE(WaitForText(log, "listening on 127.0.0.1:" + std::to_string(port), 20000));
    Peer p;
    ASSERT_TRUE(p.Connect(port));
    Message m;
    ASSERT_TRUE(p.Next(m));
    ASSERT_EQ(m.type, proto::MSG_HELLO);
    // The pager sends its state straight after its greeting, before the client has said anything.
    ASSERT_TRUE(p.Next(m));
    EXPECT_EQ(proto::Describe(m), "PAGER_STATE connect=1 key=\"\"");
    p.Hello("corvelle");
    p.Send(Message(proto::MSG_PAGER_TEXT).S("<status>").S("x").U(0));
    ASSERT_TRUE(p.Next(m));
    // Each pager text is acknowledged with its first field, so the client knows which one was
    // taken.
    EXPECT_EQ(proto::Describe(m), "PAGER_ACK text=\"<status>\"");
    // A world message is refused there.
    Peer other;
    ASSERT_TRUE(other.Connect(port));
    ASSERT_TRUE(other.Next(m));
    other.Hello();
    other.Send(Message(proto::MSG_COMMAND).S("look").U(0));
    ASSERT_TRUE(other.Until(proto::MSG_REFUSE, m));
    EXPECT_NE(m.Str(0).find("sent to the pager"), std::string::npos);
    // This client has to be gone before the last step, because the pager ends only when no client
    // is left.
    EXPECT_TRUE(other.ClosedWithin(5000));

    p.Send(Message(proto::MSG_PAGER_TEXT).S("<close>").S("").U(0));
    ASSERT_TRUE(p.Next(m));
    EXPECT_EQ(proto::Describe(m), "PAGER_ACK text=\"<close>\"");
    // The acknowledgement comes first and the connection closes after it, so the client learns
    // that its request was taken.
    EXPECT_TRUE(p.ClosedWithin(5000));
    unsigned long code = 99;
    ASSERT_TRUE(pager.Wait(20000, &code)) << "a minimized pager ends with its last client";
    EXPECT_EQ(code, 0u);
    EXPECT_NE(ReadFileText(log).find("recv PAGER_TEXT text=\"<close>\""), std::string::npos);
}
