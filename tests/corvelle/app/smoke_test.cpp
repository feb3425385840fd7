// The real client program under Wine: it ends by itself without a world, and
// with a world server on loopback it connects and quits cleanly.
#include <gtest/gtest.h>

#include <windows.h>

#include "background.h"
#include "demo_play.h"
#include "hostrel_server.h"
#include "process.h"

#include <cstdio>
#include <string>

using namespace testsupport;
using demoplay::Titled;
using demoplay::WaitFor;
using demoplay::WindowText;

namespace {

const unsigned long kWaitMs = 30000;   // well under the client's 60-second fallback

std::string Client() { return "\"" + BinDir() + "corvelle.exe\""; }

// The client's user folder and pager port, for every program started here.
void UseScratchUser(const std::string& name)
{
    std::string dir = TempDir(name);
    SetEnvironmentVariableA("MIRELITH_USER_DIR", dir.c_str());
    // No pager answers on this port: the client decides by itself.
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
}

void WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// hostrel on a free port with the given world file text.
struct World : HostrelServer {
    bool Start(const std::string& name, const std::string& text)
    {
        std::string file = TempDir(name + "-world") + "test.world";
        WriteFile(file, text);
        return HostrelServer::Start(name, std::string(), file);
    }
};

const char kOptionsTitle[] = "Options and Messages";

} // namespace

TEST(CorvelleSmoke, NoAddressEndsWithZero)
{
    UseScratchUser("corvelle-smoke-none");
    auto r = RunProcess(Client(), 60000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
}

TEST(CorvelleSmoke, OptionsAloneAreNoAddress)
{
    UseScratchUser("corvelle-smoke-options");
    auto r = RunProcess(Client() + " -TRACE -Pager -foo", 60000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
}

// The core cannot start (its user folder cannot be made): the dialog ends
// at once and the teardown closes a core that never started.
TEST(CorvelleSmoke, CoreStartFailureEndsCleanly)
{
    std::string dir = TempDir("corvelle-smoke-nocore");
    WriteFile(dir + "blocker", "a file where the user folder would go");
    SetEnvironmentVariableA("MIRELITH_USER_DIR", (dir + "blocker\\user").c_str());
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    auto r = RunProcess(Client() + " 127.0.0.1:1", kWaitMs);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
}

// The world says ".quit" right after the log-in: the client hands ".quit" to
// the core (the world sees BYE) and ends once the world has let it go.
TEST(CorvelleWorld, QuitFromTheWorld)
{
    UseScratchUser("corvelle-world-quit");
    World w;
    ASSERT_TRUE(w.Start("corvelle-world-quit-host", "world \"Quit World\"\n"
                                                    "on connect\n"
                                                    "  quit\n"
                                                    "end\n"));
    auto r = RunProcess(Client() + " " + w.Address(), kWaitMs);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    std::string log = ReadFileText(w.log);
    EXPECT_NE(log.find("recv LOGIN"), std::string::npos) << log;
    EXPECT_NE(log.find("recv BYE"), std::string::npos) << log;
}

// The user leaves a world that plays on from the options window, the
// program's task-bar window while no skin shows: its menu's "&Quit", or
// closing it. Either goes through the quit sequence: the world sees the
// player leave (BYE) before the program ends.
TEST(CorvelleWorld, TheOptionsWindowLeavesTheWorld)
{
    struct Case {
        const char* user;
        UINT message;
        WPARAM wp;
    } cases[] = {
        {"corvelle-world-user", WM_COMMAND, 32774},   // "&Quit"
        {"corvelle-world-close", WM_CLOSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        UseScratchUser(c.user);
        World w;
        ASSERT_TRUE(w.Start(std::string(c.user) + "-host", "world \"Stay World\"\n"
                                                         "on connect\n"
                                                         "  title \"Stay World\"\n"
                                                         "end\n"));
        BackgroundProcess client;
        ASSERT_TRUE(client.Start(Client() + " " + w.Address()));
        ASSERT_TRUE(WaitForText(w.log, "recv LOGIN", kWaitMs)) << ReadFileText(w.log);

        HWND options = nullptr;
        WaitFor([&] { return (options = Titled(client.Pid(), kOptionsTitle)) != nullptr; }, 10000);
        ASSERT_NE(options, nullptr);
        EXPECT_TRUE(GetWindowLongA(options, GWL_EXSTYLE) & WS_EX_APPWINDOW);
        PostMessageA(options, c.message, c.wp, 0);

        unsigned long code = 1;
        ASSERT_TRUE(client.Wait(kWaitMs, &code));
        EXPECT_EQ(code, 0u);
        const std::string log = ReadFileText(w.log);
        EXPECT_NE(log.find("recv BYE"), std::string::npos) << log;
    }
}

// No world at the address: the options window shows why, in its message
// view, and closing it ends the program.
TEST(CorvelleWorld, NoWorldAtTheAddressSaysSo)
{
    UseScratchUser("corvelle-world-none");
    BackgroundProcess client;
    ASSERT_TRUE(client.Start(Client() + " 127.0.0.1:1"));
    HWND options = nullptr;
    std::string shown;
    WaitFor([&] {
        options = Titled(client.Pid(), kOptionsTitle);
        if (!options || !IsWindowVisible(options))
            return false;
        shown = WindowText(GetDlgItem(options, 1006));
        return shown.find("could not be reached") != std::string::npos;
    }, 15000);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(IsWindowVisible(options));
    EXPECT_NE(shown.find("The world at 127.0.0.1:1 could not be reached."), std::string::npos) << shown;
    PostMessageA(options, WM_CLOSE, 0, 0);
    unsigned long code = 1;
    ASSERT_TRUE(client.Wait(kWaitMs, &code));
    EXPECT_EQ(code, 0u);
}

// In pager mode, with the pager running: the pager lets the client connect,
// and a client that never showed a skin tells the pager "<close>" on its way out.
TEST(CorvelleWorld, PagerModeConnectsThroughThePagerAndClosesIt)
{
    UseScratchUser("corvelle-world-pager");
    unsigned port = 20000 + unsigned((GetCurrentProcessId() + 7919) % 20000);
    std::string plog = TempDir("corvelle-world-pager-orvane") + "orvane.log";
    BackgroundProcess pager;
    ASSERT_TRUE(pager.Start("\"" + BinDir() + "orvane.exe\" -minimize -port " + std::to_string(port) +
                            " -log \"" + plog + "\""));
    ASSERT_TRUE(WaitForText(plog, "listening on 127.0.0.1:" + std::to_string(port), 20000));
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", std::to_string(port).c_str());

    World w;
    ASSERT_TRUE(w.Start("corvelle-world-pager-host", "world \"Quit World\"\n"
                                                     "on connect\n"
                                                     "  quit\n"
                                                     "end\n"));
    auto r = RunProcess(Client() + " -pager " + w.Address(), kWaitMs);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_NE(ReadFileText(w.log).find("recv BYE"), std::string::npos) << ReadFileText(w.log);
    EXPECT_TRUE(WaitForText(plog, "recv PAGER_TEXT text=\"<close>\"", 10000)) << ReadFileText(plog);
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
}
