// The core's world connection for real: a client object derived from
// VulkClientServer, driven by its socket and timer messages in a window, against
// hostrel on loopback, the pager orvane, and a raw test peer that misbehaves.
#include <gtest/gtest.h>

#include "background.h"
#include "hostrel_server.h"
#include "net_support.h"
#include "peer.h"
#include "process.h"

#include "mirelith/client.h"
#include "mirelith/events.h"
#include "mirelith/protocol.h"
#include "mirelith/values.h"

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace testsupport;
using nettest::PumpUntil;
namespace proto = mirelith::proto;
using proto::Message;

namespace {

// Private window messages: these numbers go to SocketLib::Init and TimeLib::Init, and EventWndProc
// switches on the same ones. They lie above WM_USER (1024), so they cannot be taken for messages
// of the system.
constexpr UINT kSocketMsg = 2024, kLookupMsg = 2025, kTimeMsg = 2026;

// Depth of event handlers now running, raised and lowered by EventWndProc around each library
// call. It is a count and not a flag, so a handler entered while another one runs does not mark
// the outer one as finished when it returns.
int g_inEvent = 0;
// Set in CoreNet::SetUp to the thread that creates the window and pumps its messages.
// Recorder::Note compares it with the thread a call-back arrives on.
DWORD g_guiThread = 0;

// Windows runs this on the thread that created the window, and only while that thread dispatches
// messages. Socket, look-up and timer work therefore makes no progress unless a test is pumping.
LRESULT CALLBACK EventWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kSocketMsg: ++g_inEvent; SocketLib::Event_io(wp, lp); --g_inEvent; return 0;
    case kLookupMsg: ++g_inEvent; SocketLib::Event_nslookup(wp, lp); --g_inEvent; return 0;
    case kTimeMsg: ++g_inEvent; TimeLib::Event_io(wp); --g_inEvent; return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

// Created on the first call and kept for the rest of the process, because a class name can be
// registered only once; each test passes the same handle to both libraries again. HWND_MESSAGE
// makes it a message-only window, which is never shown and gets no broadcasts.
HWND EventWindow()
{
    static HWND wnd = nullptr;
    if (!wnd) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = EventWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CoreNetTestEvents";
        RegisterClassA(&wc);
        wnd = CreateWindowA("CoreNetTestEvents", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            wc.hInstance, nullptr);
    }
    return wnd;
}

// The condition never holds, so messages are dispatched for the whole time given instead of until
// something happens.
void Pump(unsigned ms) { PumpUntil([] { return false; }, ms); }

// Records every call-back it gets, with where it ran.
class Recorder : public VulkClientServer, public nettest::CallLog {
public:
    // Takes the part of the skin's controls: Winset_CIO writes here and Winget_CIO answers from
    // here, which lets a value the world sets come back to it. A test may also put entries in
    // directly.
    std::map<std::string, std::string> params; // "id.name" -> value, from winset
    // Counted by Tick_CIO without a Note, so that steady ticks neither fill the call log nor take
    // part in the outsideEvents check.
    int ticks = 0;
    int outsideEvents = 0;                     // call-backs outside the event handlers
    std::string address;                       // connected to on ConnectOrLaunch_CIO(1, ...)
    // What ConnectOrLaunch_CIO answers. The pager test sets it to false to say that the client
    // started a pager itself and the core should wait for it.
    bool launchResult = true;

    // The recorded call-backs pass through here. One made straight from a test's own call into the
    // client finds g_inEvent at 0 and is counted, as is one from another thread. Counting instead
    // of failing at once lets a test check the total at its end.
    void Note(const std::string& s)
    {
        if (!g_inEvent || GetCurrentThreadId() != g_guiThread)
            ++outsideEvents;
        calls.push_back(s);
    }

    // An empty target leaves two blanks before the bar, so output without a control is matched as
    // "PutsControl  | text" and output to one as "PutsControl main.out | text".
    void PutsControl_CIO(const char* text, const char* target) override
    {
        Note(std::string("PutsControl ") + target + " | " + text);
    }
    void Browse_CIO(const char* text, const char* options) override
    {
        Note(std::string("Browse ") + text + " | " + options);
    }
    void ClearControl_CIO(const char* target) override { Note(std::string("Clear ") + target); }
    void SetStyleSheet_CIO(const char* text) override { Note(std::string("Style ") + text); }
    void PutsStatus_CIO(const char* text) override { Note(std::string("Status ") + text); }
    void PutsSystem_CIO(const char* text, int) override { Note(std::string("System ") + text); }
    void PutsSpecial_CIO(const char* text) override { Note(std::string("Special ") + text); }
    void ConnectionClosed_CIO() override { Note("ConnectionClosed"); }
    void StartReconnect_CIO() override { Note("StartReconnect"); }
    // For id main.input and one parameter text=hello this logs "Winset main.input text=hello" and
    // stores "hello" under "main.input.text". A later winset of the same name overwrites the
    // entry. Setting taken marks the parameter as handled.
    void Winset_CIO(const char* id, IParam* p, int count) override
    {
        std::string s = std::string("Winset ") + id;
        for (int i = 0; i < count; ++i) {
            s += std::string(" ") + p[i].name.Get() + "=" + p[i].value.Get();
            params[std::string(id) + "." + p[i].name.Get()] = p[i].value.Get();
            p[i].taken = 1;
        }
        Note(s);
    }
    // Answers in three ways: no ids asks about the whole skin, ids with a semicolon ask for a
    // list, and a single id is filled in place. The array comes as a pointer to a pointer because
    // the list form has to replace it.
    void Winget_CIO(const char* ids, IParam** p, int* count) override
    {
        Note(std::string("Winget ") + (ids ? ids : "(none)"));
        if (!ids) { // pseudo parameters of the whole skin
            for (int i = 0; i < *count; ++i)
                if (std::string((*p)[i].name.Get()) == "windows")
                    (*p)[i].value = "main;pop";
            return;
        }
        // Asking for text of "main.input;main.out" with both stored gives the records
        // main.input.text and main.out.text and the empty last one, so the count becomes 3. A
        // parameter that was never stored gives no record here.
        if (std::string(ids).find(';') != std::string::npos) {
            // The list form: a new array of id.name records and an empty last one.
            std::vector<IParam> out;
            std::string rest = ids;
            while (!rest.empty()) {
                size_t semi = rest.find(';');
                std::string id = rest.substr(0, semi);
                // The last id has no semicolon after it, and npos + 1 wraps round to 0: without
                // this test substr would return the whole rest again and the loop would not end.
                rest = semi == std::string::npos ? std::string() : rest.substr(semi + 1);
                for (int i = 0; i < *count; ++i) {
                    auto it = params.find(id + "." + (*p)[i].name.Get());
                    if (it != params.end()) {
                        out.emplace_back(it->first.c_str(), it->second.c_str());
                        out.back().taken = 1;
                    }
                }
            }
            out.emplace_back("", "");
            // The caller's array is released with delete[] and a new[] one put in its place, which
            // the caller then owns. The count set below includes the empty last record.
            delete[] *p;
            *p = new IParam[out.size()];
            for (size_t i = 0; i < out.size(); ++i)
                (*p)[i] = out[i];
            *count = int(out.size());
            return;
        }
        // With a single id the names stay as they were asked and just the values are filled in. A
        // parameter without a stored value is left untouched, its taken mark included.
        for (int i = 0; i < *count; ++i) {
            auto it = params.find(std::string(ids ? ids : "") + "." + (*p)[i].name.Get());
            if (it != params.end()) {
                (*p)[i].value = it->second.c_str();
                (*p)[i].taken = 1;
            }
        }
    }
    // Knows one element. For any other id the null answer reaches the world as an empty type,
    // which the session test finds in the world's log.
    const char* GetElementType_CIO(const char* id) override
    {
        Note(std::string("ElementType ") + id);
        return std::string(id) == "main.out" ? "OUTPUT" : nullptr;
    }
    void Winclone_CIO(const char* s, const char* n) override { Note(std::string("Winclone ") + s + " " + n); }
    void ShowElement_CIO(const char* id, unsigned char f) override
    {
        Note(std::string("Show ") + id + " " + std::to_string(f));
    }
    void SetTitle_CIO(const char* title, int build) override
    {
        Note(std::string("Title ") + title + " " + std::to_string(build));
    }
    void SetWindowMode_CIO(unsigned short bits) override { Note("WindowMode " + std::to_string(bits)); }
    void LoadSkin_CIO(const char* text, const char* world, unsigned short bits) override
    {
        Note(std::string("LoadSkin ") + (world ? world : "(none)") + " " + std::to_string(bits) +
             " | " + (text ? text : "(default)"));
    }
    void InitMacros_CIO() override { Note("InitMacros"); }
    void ResetResources_CIO() override { Note("ResetResources"); }
    void Quit_CIO() override { Note("Quit"); }
    void Tick_CIO() override { ++ticks; }
    // Connecting from inside the call-back keeps the new connection's start within an event
    // handler. Without an address the question is just recorded and answered.
    bool ConnectOrLaunch_CIO(unsigned char connectNow, unsigned char noLaunch) override
    {
        Note("ConnectOrLaunch " + std::to_string(connectNow) + " " + std::to_string(noLaunch));
        if (connectNow && !address.empty())
            GenConnectToServerCommand(address.c_str());
        return launchResult;
    }
    void ServerShutdown_SIO() override { Note("ServerShutdown"); }
};

class CoreNet : public ::testing::Test {
protected:
    // Both libraries must be running before InitClient, and the thread id must be known before the
    // first call-back can arrive. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        g_guiThread = GetCurrentThreadId();
        ASSERT_TRUE(SocketLib::Init(nullptr, EventWindow(), kSocketMsg, kLookupMsg));
        ASSERT_TRUE(TimeLib::Init(EventWindow(), kTimeMsg));
        client = new Recorder;
        ASSERT_TRUE(client->InitClient());
    }
    // The reverse of SetUp: the client closes and is destroyed while the socket and timer
    // libraries it uses still exist.
    void TearDown() override
    {
        client->CloseClient();
        delete client;
        TimeLib::Free();
        SocketLib::Free();
    }

    // Connects as guest and waits for the world's connect messages.
    void Play(const HostrelServer& w)
    {
        // GuestLogin returns false because nothing is connected yet, but the choice is kept and
        // used by the connection made on the next line.
        EXPECT_FALSE(client->GuestLogin()) << "no connection yet: the next one logs in as guest";
        ASSERT_TRUE(client->GenConnectToServerCommand(w.Address().c_str()));
        ASSERT_TRUE(PumpUntil([&] { return client->Has("PutsControl  | <b>Welcome</b>"); }))
            << client->All();
    }

    // Announces the input event first and then hands over the text, as a key press in the client
    // would. The result is false when the parser did not take the command, for example with no
    // world connected.
    bool Command(const std::string& text)
    {
        client->CommandEvent(0, 0, 1);
        return client->ParseCommand(text.c_str(), 0, 1) != 0;
    }

    Recorder* client = nullptr;
};

} // namespace

TEST_F(CoreNet, ConnectLoginCommandsAndWinsetWingetRoundTrips)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("core-session"));
    EXPECT_FALSE(client->PlayingPromptIsOn());
    EXPECT_FALSE(Command("look")) << "no world, nothing sent";
    Play(w);
    EXPECT_TRUE(client->PlayingPromptIsOn());
    EXPECT_TRUE(client->Has("Title The Test World 7"));
    EXPECT_TRUE(client->Has("LoadSkin Test World 0 | # a skin the tests only carry, never read\nwindow main\n"))
        << client->All();
    EXPECT_TRUE(client->Has("PutsControl  | <b>Welcome</b>, Guest-1!"));
    EXPECT_NEAR(client->GetTickLag(), 0.05, 1e-9);

    ASSERT_TRUE(Command("look"));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("PutsControl main.out | You see a test room."); }))
        << client->All();

    // One command makes a full round trip: the world sends a winset, which Winset_CIO stores, then
    // a winget, which Winget_CIO answers from the stored value, and then prints the answer it got.
    ASSERT_TRUE(Command("set main.input to hello"));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("PutsControl main.out | reply: "); })) << client->All();
    EXPECT_TRUE(client->Has("Winset main.input text=hello"));
    EXPECT_TRUE(client->Has("Winget main.input"));
    EXPECT_TRUE(client->Has("PutsControl main.out | reply: main.input.text=hello")) << client->All();

    // The list form answers with the names the client made; the pseudo
    // parameters of the whole skin with their own names.
    client->params["main.out.text"] = "two";
    ASSERT_TRUE(Command("get text of main.input;main.out"));
    // The first reply is still in the log, so Has would succeed at once. Counting to 2 waits for
    // the new one.
    ASSERT_TRUE(PumpUntil([&] { return client->Count("PutsControl main.out | reply: ") == 2; }))
        << client->All();
    EXPECT_TRUE(client->Has("PutsControl main.out | reply: main.input.text=hello;main.out.text=two"))
        << client->All();
    ASSERT_TRUE(Command("windows"));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("PutsControl main.out | reply: windows=main;pop"); }))
        << client->All();

    ASSERT_TRUE(Command("kind main.out"));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("PutsControl main.out | reply: OUTPUT"); }))
        << client->All();
    ASSERT_TRUE(Command("kind nothing"));
    // This reply has an empty type and reads just "reply: ", which the earlier replies also begin
    // with. It is the fifth after set, get, windows and kind main.out, so the count shows that it
    // came.
    ASSERT_TRUE(PumpUntil([&] { return client->Count("PutsControl main.out | reply: ") == 5; }))
        << client->All();

    ASSERT_TRUE(Command("show"));
    // The checks below do not pump, so they rely on the other messages of "show" having been
    // handled no later than ResetResources.
    ASSERT_TRUE(PumpUntil([&] { return client->Has("ResetResources"); })) << client->All();
    for (const char* c : {"Show main.out 0", "Status hidden", "System sys", "Special a special line",
                          "Style <style>.x{}</style>", "Browse <p>page</p> | window=pop",
                          "Winclone window pop", "Title New title 8", "WindowMode 1", "InitMacros"})
        EXPECT_TRUE(client->Has(c)) << c;
    EXPECT_NEAR(client->GetTickLag(), 0.2, 1e-9);

    // The world logged what the client sent, the source of each command with it.
    ASSERT_TRUE(WaitForText(w.log, "recv COMMAND text=\"show\" source=0", 5000));
    std::string log = ReadFileText(w.log);
    EXPECT_NE(log.find("#1 recv LOGIN key=\"\" guest=1 token=none"), std::string::npos) << log;
    EXPECT_NE(log.find("recv WINGET_REPLY request=1 values=[\"main.input.text\",\"hello\"]"),
              std::string::npos) << log;
    // Winget and element type requests share one numbering: set took 1, get 2, windows 3, kind
    // main.out 4, and kind nothing 5.
    EXPECT_NE(log.find("recv ELEMTYPE_REPLY request=5 type=\"\""), std::string::npos) << log;

    // Mouse commands reach the world.
    EXPECT_TRUE(client->GenClickCommand(Cid(5, 1), "3,4", 3, 4, 0, 0, 1, "left=1", "main.map"));
    ASSERT_TRUE(WaitForText(w.log, "recv MOUSE kind=3 object=\"5:1\" location=\"3,4\" "
                                   "control=\"main.map\" params=\"left=1\"", 5000))
        << ReadFileText(w.log);

    // The tick runs at the world's rate, inside the timer handler.
    int before = client->ticks;
    Pump(1000);
    // "show" set the lag to 0.2; read as seconds that makes about five ticks in the second pumped
    // above. Asking for two leaves room for a slow machine.
    EXPECT_GE(client->ticks - before, 2);
    EXPECT_EQ(client->outsideEvents, 0) << "every call-back runs inside the event handlers";
}

TEST_F(CoreNet, TheDemoWorldPlays)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("core-demo", std::string(), SourceDir() + "demo\\demo.world"));
    ASSERT_TRUE(client->GenConnectToServerCommand(w.Address().c_str()));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("PutsControl  | <div class=\"room\">"); }))
        << client->All();
    EXPECT_TRUE(client->Has("LoadSkin Demo World 0 | macro \"macro\""));
    EXPECT_TRUE(client->Has("Style <style>"));
    EXPECT_TRUE(client->Has("Title Demo World 1"));
    bool link = false;
    // Both texts stand in the middle of an output, so each entry is searched instead of matched
    // from its start, and one and the same output must hold both.
    for (const std::string& c : client->calls)
        link |= c.find("Welcome, <b>Guest-1</b>!") != std::string::npos &&
                c.find("<a href=\"?help\">") != std::string::npos;
    EXPECT_TRUE(link) << client->All();

    ASSERT_TRUE(Command("say <i>hi</i>"));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("PutsControl  | <span class=\"say\">"); }))
        << client->All();
    // What the player types is shown as text and not as markup: the <i> of the command comes back
    // as &lt;i&gt;.
    EXPECT_TRUE(client->Has("PutsControl  | <span class=\"say\">You say, \"&lt;i&gt;hi&lt;/i&gt;\"</span>"))
        << client->All();
    ASSERT_TRUE(Command("light lamp"));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("Winset story.output background-color=#fff8e0"); }))
        << client->All();
    ASSERT_TRUE(Command("dance"));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("PutsControl  | <span class=\"hint\">Nothing happens."); }))
        << client->All();
    EXPECT_EQ(client->outsideEvents, 0);
}

TEST_F(CoreNet, QuitTellsTheWorldAndEndsWithBothCallbacks)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("core-quit"));
    Play(w);
    ASSERT_TRUE(Command(".quit"));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("ServerShutdown"); })) << client->All();
    EXPECT_EQ(client->Count("Quit"), 1);
    // Leaving by choice is not a lost connection, so neither the closed nor the reconnect
    // call-back may come with it.
    EXPECT_FALSE(client->Has("ConnectionClosed"));
    EXPECT_FALSE(client->Has("StartReconnect"));
    EXPECT_FALSE(client->PlayingPromptIsOn());
    EXPECT_TRUE(WaitForText(w.log, "#1 recv BYE", 5000));
}

// ".logout" leaves the world quietly; ".url" logs in again.
TEST_F(CoreNet, LogoutLeavesQuietlyAndUrlComesBack)
{
    HostrelServer w;
    ASSERT_TRUE(w.Start("core-logout"));
    Play(w);
    // Clears what Play recorded, so that the checks for absent call-backs below speak of the
    // logout alone.
    client->calls.clear();
    EXPECT_EQ(client->ParseCommand(".logout", 0, 0), 1);
    EXPECT_FALSE(client->PlayingPromptIsOn());
    EXPECT_TRUE(WaitForText(w.log, "#1 recv BYE", 5000));
    // That something does not arrive can only be shown by waiting a little. The client handles
    // ".logout" itself and does not pass it on as a command.
    EXPECT_FALSE(WaitForText(w.log, "recv COMMAND text=\".logout\"", 200));
    EXPECT_FALSE(client->Has("ConnectionClosed"));
    EXPECT_FALSE(client->Has("Quit"));
    EXPECT_EQ(client->ParseCommand(".logout", 0, 0), 0);   // nothing to leave
    EXPECT_EQ(client->ParseCommand((".url " + w.Address()).c_str(), 0, 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return client->PlayingPromptIsOn(); })) << client->All();
    // The world numbers its connections, so "#2" proves a new login and not the first connection
    // living on.
    EXPECT_TRUE(WaitForText(w.log, "#2 logged in", 5000));
}

TEST_F(CoreNet, ServerClosingGivesConnectionClosed)
{
    const std::string token = "0123456789abcdef-core";
    HostrelServer w;
    ASSERT_TRUE(w.Start("core-shutdown", "HOSTREL_HOST_TOKEN=" + token));
    Play(w);
    // The host, another connection, shuts the world down.
    testpeer::Peer host;
    ASSERT_TRUE(host.Connect(w.port));
    Message m;
    // Takes the world's first message off the connection before the peer answers with its own
    // HELLO.
    ASSERT_TRUE(host.Next(m));
    host.Hello();
    // The fields are key, guest and token, in the order the world logs them. The token matches the
    // one given to the world's environment, and that is what lets this connection shut the world
    // down.
    host.Send(Message(proto::MSG_LOGIN).S("").U(1).S(token));
    host.Send(Message(proto::MSG_COMMAND).S(".shutdown").U(0));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("ConnectionClosed"); })) << client->All();
    EXPECT_TRUE(client->Has("System The host has shut the world down.\n"));
    EXPECT_TRUE(client->Has("ServerShutdown"));
    EXPECT_FALSE(client->Has("StartReconnect")) << "a world that stopped is not reconnected";
    EXPECT_TRUE(w.proc.Wait(10000));

    // A world that is lost (killed) is reconnected later.
    HostrelServer w2;
    ASSERT_TRUE(w2.Start("core-lost"));
    client->calls.clear();
    Play(w2);
    // Killing the process leaves it no time for a farewell. That is the difference from the
    // shutdown above, and it is why the client is asked to reconnect this time.
    w2.proc.Kill();
    ASSERT_TRUE(PumpUntil([&] { return client->Has("StartReconnect"); })) << client->All();
    EXPECT_TRUE(client->Has("ResetResources"));
    EXPECT_TRUE(client->Has("ConnectionClosed"));
    EXPECT_FALSE(client->PlayingPromptIsOn());

    // The client's reconnect is ".url ADDRESS" through the parser.
    HostrelServer w3;
    ASSERT_TRUE(w3.Start("core-reconnect"));
    client->calls.clear();
    EXPECT_EQ(client->ParseCommand((".url " + w3.Address()).c_str(), 0, 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return client->PlayingPromptIsOn(); })) << client->All();
    EXPECT_TRUE(client->Has("PutsControl  | <b>Welcome</b>, Guest-1!"));
    EXPECT_EQ(client->outsideEvents, 0);
}

TEST_F(CoreNet, MalformedFramesFromAPeerCloseWithAStatusLine)
{
    // The test makes its own socket calls below, so Winsock has to be started for them.
    testpeer::InitSockets();
    SOCKET ls = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7f000001);
    ASSERT_EQ(bind(ls, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(listen(ls, 4), 0);
    int len = sizeof sa;
    getsockname(ls, reinterpret_cast<sockaddr*>(&sa), &len);
    const std::string address = "127.0.0.1:" + std::to_string(ntohs(sa.sin_port));

    auto frame = [](const Message& m) {
        std::string f;
        proto::Encode(m, f);
        return f;
    };
    // A correct greeting, put before most cases so that the client gets past it and the bad part
    // alone is what ends the connection.
    const std::string hello = frame(Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S("bad"));
    const std::string welcome = frame(Message(proto::MSG_WELCOME).S("G").U(100).S("W"));
    // A frame starts with four bytes of length and two of type, high byte first: 00 00 00 00 01 00
    // is an empty frame of type 256. The literals hold zero bytes, so their lengths are given
    // explicitly. The broken text claims ff ff ff ff bytes inside a frame of four.
    struct Case {
        const char* what;
        std::string bytes;
        const char* status;
    } cases[] = {
        {"oversized frame", hello + std::string("\x7f\x00\x00\x00\x00\x40", 6), "frame too large"},
        {"unknown type", hello + std::string("\x00\x00\x00\x00\x01\x00", 6), "unknown message type 256"},
        {"output before welcome", hello + frame(Message(proto::MSG_OUTPUT).S("").S("x")),
         "OUTPUT before WELCOME"},
        {"a world sending a command", hello + welcome + frame(Message(proto::MSG_COMMAND).S("x").U(0)),
         "sent to a client"},
        {"winset name without value", hello + welcome + frame(Message(proto::MSG_WINSET).S("a").L("b")),
         "a name without a value"},
        {"broken text length", hello + welcome + std::string("\x00\x00\x00\x04\x00\x44\xff\xff\xff\xff", 10),
         "STATUS: bad text field"},
        {"wrong version", frame(Message(proto::MSG_HELLO).U(proto::kMagic).U(7).S("x")), "version 7"},
        {"refusal", hello + frame(Message(proto::MSG_REFUSE).S("The world is full.")), "The world is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client->calls.clear();
        ASSERT_TRUE(client->GenConnectToServerCommand(address.c_str()));
        SOCKET peer = INVALID_SOCKET;
        // The accept is polled with a zero timeout from inside the pump. A blocking accept would
        // stop the message loop on the thread where the client is still connecting.
        ASSERT_TRUE(PumpUntil([&] {
            fd_set rd;
            FD_ZERO(&rd);
            FD_SET(ls, &rd);
            timeval tv = {0, 0};
            if (select(0, &rd, nullptr, nullptr, &tv) > 0)
                peer = accept(ls, nullptr, nullptr);
            return peer != INVALID_SOCKET;
        }));
        send(peer, c.bytes.data(), int(c.bytes.size()), 0);
        // The peer keeps its end open until after these checks, so the closing seen here was the
        // client's own doing.
        ASSERT_TRUE(PumpUntil([&] { return client->Has("ConnectionClosed"); })) << client->All();
        EXPECT_TRUE(client->Has(std::string("Status The world connection was closed: ")))
            << client->All();
        bool found = false;
        // The reason stands at the end of the status line or in the middle of it, so it is looked
        // for anywhere in the recorded calls.
        for (const std::string& s : client->calls)
            found |= s.find(c.status) != std::string::npos;
        EXPECT_TRUE(found) << client->All();
        EXPECT_FALSE(client->Has("StartReconnect"));
        EXPECT_FALSE(client->PlayingPromptIsOn());
        closesocket(peer);
    }
    closesocket(ls);
    EXPECT_EQ(client->outsideEvents, 0);
}

// A world's skin messages name any world they like; the skin is loaded for
// the world the client logged into, so copies for other names are never made.
TEST_F(CoreNet, SkinsAreKeptOnlyForTheWorldLoggedInto)
{
    testpeer::InitSockets();
    SOCKET ls = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7f000001);
    ASSERT_EQ(bind(ls, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(listen(ls, 4), 0);
    int len = sizeof sa;
    getsockname(ls, reinterpret_cast<sockaddr*>(&sa), &len);
    ASSERT_TRUE(client->GenConnectToServerCommand(("127.0.0.1:" + std::to_string(ntohs(sa.sin_port))).c_str()));
    SOCKET peer = INVALID_SOCKET;
    ASSERT_TRUE(PumpUntil([&] {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(ls, &rd);
        timeval tv = {0, 0};
        if (select(0, &rd, nullptr, nullptr, &tv) > 0)
            peer = accept(ls, nullptr, nullptr);
        return peer != INVALID_SOCKET;
    }));
    // Encode appends to the string, so the greeting, the welcome and five skins go out as one
    // block of bytes.
    std::string bytes;
    proto::Encode(Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S("fake"), bytes);
    proto::Encode(Message(proto::MSG_WELCOME).S("G").U(100).S("Home World"), bytes);
    for (const char* other : {"Other 1", "Other 2", "..\\Home World", "Home World", ""})
        proto::Encode(Message(proto::MSG_SKIN).S("window main\n").S(other).U(0), bytes);
    send(peer, bytes.data(), int(bytes.size()), 0);
    ASSERT_TRUE(PumpUntil([&] { return client->Count("LoadSkin ") == 5; })) << client->All();
    // The four messages that name some world load the skin under "Home World", whatever name they
    // carry, the one with a path in it included. The fifth has an empty name and gives the
    // "(none)" line.
    EXPECT_EQ(client->Count("LoadSkin Home World 0 | window main"), 4) << client->All();
    EXPECT_EQ(client->Count("LoadSkin (none) 0 | window main"), 1) << "no name: no world's copy";
    EXPECT_FALSE(client->Has("LoadSkin Other")) << client->All();
    closesocket(peer);
    closesocket(ls);
}

TEST_F(CoreNet, AddressesAreParsedStrictlyBeforeAnyLookUp)
{
    // Among these are a missing port, port 0, a port above 65535, a blank in the host, a
    // semicolon, a bracketed IPv6 address and a file link.
    for (const char* bad : {"", "127.0.0.1", "127.0.0.1:0", "127.0.0.1:99999", "host name:80",
                            "a;b:80", "[::1]:80", "file://c:/x"}) {
        client->calls.clear();
        EXPECT_FALSE(client->GenConnectToServerCommand(bad)) << bad;
        // The refusal is returned at once, but its text arrives through an event, so it has to be
        // pumped for.
        EXPECT_TRUE(PumpUntil([&] { return client->Has("System Not a world address"); }, 3000))
            << bad << "\n" << client->All();
    }
    // An address nobody listens on reports the failure and the closed connection.
    client->calls.clear();
    // The address is well formed, so the call succeeds; that nobody listens there shows only
    // later, through the socket's events.
    ASSERT_TRUE(client->GenConnectToServerCommand("127.0.0.1:1"));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("ConnectionClosed"); })) << client->All();
    EXPECT_TRUE(client->Has("System The world at 127.0.0.1:1 could not be reached.\n")) << client->All();
}

TEST_F(CoreNet, PagerContactedOrTheClientAskedToLaunchIt)
{
    // Gives a port from 30000 to 49999 that depends on the process, so that test runs side by side
    // rarely meet on the same one.
    unsigned port = 30000 + unsigned(GetCurrentProcessId() % 20000);
    std::string setting = "ORVANE_PAGER_PORT=" + std::to_string(port);
    _putenv(setting.c_str());

    // No pager: the client decides; it launched one (false), so the core waits for it.
    client->launchResult = false;
    client->ConnectToOrvanePager();
    ASSERT_TRUE(PumpUntil([&] { return client->Has("ConnectOrLaunch 0 0"); })) << client->All();

    // The pager comes up: the core finds it and the client may connect now.
    HostrelServer w;
    ASSERT_TRUE(w.Start("core-pager"));
    // Set before the pager starts, because ConnectOrLaunch_CIO reads it in the moment the core
    // finds the pager.
    client->address = w.Address();
    client->launchResult = true;
    std::string log = TempDir("core-pager") + "orvane.log";
    BackgroundProcess pager;
    ASSERT_TRUE(pager.Start("\"" + BinDir() + "orvane.exe\" -minimize -port " + std::to_string(port) +
                            " -log \"" + log + "\""));
    ASSERT_TRUE(PumpUntil([&] { return client->Has("ConnectOrLaunch 1 0"); }, 20000)) << client->All();
    ASSERT_TRUE(PumpUntil([&] { return client->PlayingPromptIsOn(); })) << client->All();

    EXPECT_TRUE(client->PutsPager("<close>", "", 0));
    ASSERT_TRUE(WaitForText(log, "recv PAGER_TEXT text=\"<close>\" arg=\"\" value=0", 10000))
        << ReadFileText(log);
    Pump(300);
    unsigned long code = 99;
    EXPECT_TRUE(pager.Wait(10000, &code)) << "the minimized pager ends once its client is done";
    EXPECT_FALSE(client->PutsPager("<close>", "", 0)) << "the pager is gone";
    // An empty value removes the variable, so later tests in this process do not see the port.
    _putenv("ORVANE_PAGER_PORT=");
    EXPECT_EQ(client->outsideEvents, 0);
}
