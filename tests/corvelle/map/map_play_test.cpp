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


struct Children {
    HWND map = nullptr;
    HWND output = nullptr;
    HWND input = nullptr;
    HWND tabs = nullptr;
};

BOOL CALLBACK FindChildren(HWND h, LPARAM lp)
{
    Children* c = reinterpret_cast<Children*>(lp);
    char cls[128] = "";
    GetClassNameA(h, cls, sizeof cls);
    std::string name = cls;
    for (char& ch : name)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    if (name == "systabcontrol32")
        c->tabs = h;
    if (name == "static" && GetDlgCtrlID(h) == 0xFFFF)
        c->map = h;
    if (name.find("richedit") != std::string::npos) {
        // The world's text goes to the largest output; the side panes hold smaller ones.
        RECT r, o;
        GetWindowRect(h, &r);
        if (c->output)
            GetWindowRect(c->output, &o);
        if (!c->output || (r.right - r.left) * (r.bottom - r.top) > (o.right - o.left) * (o.bottom - o.top))
            c->output = h;
    } else if (!c->input && name == "edit" && (GetWindowLongA(h, GWL_STYLE) & ES_READONLY) == 0)
        c->input = h;
    return TRUE;
}


TEST(PlayDemoMap, MapShowsWalksAndClicks)
{
    using namespace testsupport;
    HostrelServer world;
    ASSERT_TRUE(world.Start("corvelle_map_play", "", SourceDir() + "demo\\demo.world"));
    std::string user = TempDir("corvelle_map_play_user");
    user.pop_back();
    BackgroundProcess client;
    ASSERT_TRUE(client.Start("\"" + BinDir() + "corvelle.exe\" " + world.Address(),
                             "MIRELITH_USER_DIR=" + user));
    FoundWindows found;
    found.pid = client.Pid();
    ASSERT_TRUE(WaitFor([&] {
        found.main = nullptr;
        EnumWindows(FindMain, reinterpret_cast<LPARAM>(&found));
        return found.main != nullptr;
    }, 30000)) << ReadFileText(world.log);
    Children c;
    ASSERT_TRUE(WaitFor([&] {
        c = Children();
        EnumChildWindows(found.main, FindChildren, reinterpret_cast<LPARAM>(&c));
        return c.map && c.output && c.input && IsWindowVisible(c.map);
    }, 15000));
    SetWindowPos(found.main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The player (its blue shirt) and the lantern (its brass body) on the map.
    const unsigned shirt = 0x2850B4, brass = 0xE6C85A;
    Capture before;
    POINT player = {0, 0}, lantern = {0, 0};
    ASSERT_TRUE(WaitFor([&] {
        return before.Take(found.main) && before.Centre(c.map, shirt, &player) && before.Centre(c.map, brass, &lantern);
    }, 20000)) << "the map shows the player and the lantern";
    std::string results = BinDir() + "..\\Testing\\";
    CreateDirectoryA(results.c_str(), nullptr);
    EXPECT_TRUE(before.Save(results + "corvelle_map_play.bmp"));

    // The arrow keys walk; the map follows the player.
    SetForegroundWindow(found.main);
    SetFocus(c.input);
    for (int i = 0; i < 3; ++i) {
        UINT code = MapVirtualKeyA(VK_RIGHT, MAPVK_VK_TO_VSC);
        PostMessageA(c.input, WM_KEYDOWN, VK_RIGHT, 1 | (code << 16));
        Sleep(150);
        PostMessageA(c.input, WM_KEYUP, VK_RIGHT, 1 | (code << 16) | 0xC0000000u);
        Sleep(400);
    }
    EXPECT_TRUE(WaitForText(world.log, "east", 15000)) << ReadFileText(world.log);
    POINT moved = player, lanternNow = lantern;
    Capture after;
    EXPECT_TRUE(WaitFor([&] {
        if (!after.Take(found.main) || !after.Centre(c.map, shirt, &moved)) return false;
        bool lanternMoved = !after.Centre(c.map, brass, &lanternNow) || lanternNow.x != lantern.x;
        return moved.x > player.x + 16 || lanternMoved;
    }, 15000)) << "player " << player.x << " -> " << moved.x;

    // A click on the lantern runs its verb in the world.
    Capture now;
    ASSERT_TRUE(WaitFor([&] { return now.Take(found.main) && now.Centre(c.map, brass, &lantern); }, 10000));
    LPARAM at = MAKELPARAM(lantern.x, lantern.y);
    PostMessageA(c.map, WM_MOUSEMOVE, 0, at);
    PostMessageA(c.map, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(c.map, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(WaitForText(world.log, "MOUSE", 15000)) << ReadFileText(world.log);
    EXPECT_TRUE(WaitFor([&] { return WindowText(c.output).find("The lantern burns steadily") != std::string::npos; },
                        15000))
        << WindowText(c.output);

    TypeLine(c.input, ".quit");
    unsigned long code = 1;
    EXPECT_TRUE(client.Wait(30000, &code));
    EXPECT_EQ(code, 0u);
}

} // namespace
