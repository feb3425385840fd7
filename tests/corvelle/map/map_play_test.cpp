// The demo world played on its map end to end: corvelle.exe on the bundled
// demo world served by hostrel. The map shows the player and the things on
// their tiles; the arrow keys walk the player and the map follows; a click on
// the lantern reaches the world as its verb. A capture of the client's window
// is saved beside the test results (Testing/corvelle_map_play.bmp).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "background.h"
#include "hostrel_server.h"
#include "demo_play.h"
#include "process.h"

using namespace demoplay;

namespace {

class PlayDemoMap : public ::testing::Test, protected DemoSession {};

TEST_F(PlayDemoMap, MapShowsWalksAndClicks)
{
    using namespace testsupport;
    ASSERT_TRUE(Open("corvelle_map_play")) << ReadFileText(world.log);
    SkinWindows c;
    ASSERT_TRUE(WaitFor([&] {
        c.Find(client.main);
        return c.map && c.output && c.input && IsWindowVisible(c.map);
    }, 15000));
    KeepOnTop(client.main);

    // The player (its blue shirt) and the lantern (its brass body) on the map.
    const unsigned shirt = 0x2850B4, brass = 0xE6C85A;
    Capture before;
    POINT player = {0, 0}, lantern = {0, 0};
    ASSERT_TRUE(WaitFor([&] {
        return before.Take(client.main) && before.Centre(c.map, shirt, &player) && before.Centre(c.map, brass, &lantern);
    }, 20000)) << "the map shows the player and the lantern";
    EXPECT_TRUE(before.SaveResult("corvelle_map_play"));

    // The arrow keys walk; the map follows the player.
    SetForegroundWindow(client.main);
    SetFocus(c.input);
    for (int i = 0; i < 3; ++i) {
        PostKey(c.input, VK_RIGHT, 150);
        Sleep(400);
    }
    EXPECT_TRUE(WaitForText(world.log, "east", 15000)) << ReadFileText(world.log);
    POINT moved = player, lanternNow = lantern;
    Capture after;
    EXPECT_TRUE(WaitFor([&] {
        if (!after.Take(client.main) || !after.Centre(c.map, shirt, &moved)) return false;
        bool lanternMoved = !after.Centre(c.map, brass, &lanternNow) || lanternNow.x != lantern.x;
        return moved.x > player.x + 16 || lanternMoved;
    }, 15000)) << "player " << player.x << " -> " << moved.x;

    // A click on the lantern runs its verb in the world.
    Capture now;
    ASSERT_TRUE(WaitFor([&] { return now.Take(client.main) && now.Centre(c.map, brass, &lantern); }, 10000));
    PostMessageA(c.map, WM_MOUSEMOVE, 0, MAKELPARAM(lantern.x, lantern.y));
    PostClick(c.map, lantern.x, lantern.y);
    EXPECT_TRUE(WaitForText(world.log, "MOUSE", 15000)) << ReadFileText(world.log);
    EXPECT_TRUE(WaitFor([&] { return WindowText(c.output).find("The lantern burns steadily") != std::string::npos; },
                        15000))
        << WindowText(c.output);

    unsigned long code = 1;
    EXPECT_TRUE(client.Quit(c.input, &code));
    EXPECT_EQ(code, 0u);
}

} // namespace
