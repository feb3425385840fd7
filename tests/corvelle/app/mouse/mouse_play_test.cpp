// The demo world played with the mouse end to end: corvelle.exe on the bundled
// demo world served by a real hostrel, driven by real input (SendInput, so the
// messages go where the system routes them, the capture included). A click
// and a double click on a thing in the bag grid, a drag from the bag onto the
// map, a thing's verb menu and the completion list above the command line all
// reach the world's log as the commands they stand for. Captures of the verb
// menu and the completion list are saved beside the test results.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "background.h"
#include "demo_play.h"
#include "hostrel_server.h"
#include "process.h"

using namespace demoplay;
using namespace testsupport;

namespace {

// Real input: the pointer to a point of a window, buttons and keys.
void MoveTo(HWND h, POINT client)
{
    POINT s = client;
    ClientToScreen(h, &s);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((s.x * 65535.0) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = static_cast<LONG>((s.y * 65535.0) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
    Sleep(60);
}

void Button(DWORD flag)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    SendInput(1, &in, sizeof in);
    Sleep(60);
}

void Click(HWND h, POINT at, DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP)
{
    MoveTo(h, at);
    Button(down);
    Button(up);
}

void Key(WORD vk)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
    Sleep(80);
}

// How many lines of the log hold every one of the pieces.
int LogLines(const std::string& log, std::initializer_list<const char*> pieces)
{
    int n = 0;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        bool all = true;
        for (const char* p : pieces)
            all = all && line.find(p) != std::string::npos;
        n += all;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return n;
}

class MousePlay : public ::testing::Test, protected DemoSession {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Open("corvelle_mouse_play")) << ReadFileText(world.log);
        ASSERT_TRUE(WaitFor([&] {
            w.Find(client.main);
            return w.map && w.grid && w.input && w.output && IsWindowVisible(w.map) && IsWindowVisible(w.grid);
        }, 15000));
        SetWindowPos(client.main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(client.main);
        // The bag shows its two things: the coin's gold, the flower's petals.
        ASSERT_TRUE(WaitFor([&] {
            Capture c;
            return c.Take(client.main) && c.Centre(w.grid, kCoin, &coin, 20) && c.Centre(w.grid, kPetal, &flower, 20);
        }, 20000)) << "the bag grid shows the silver coin and the pressed flower";
        // Centre gives window coordinates; the grid has no frame of its own to speak of.
        POINT origin = {0, 0};
        ClientToScreen(w.grid, &origin);
        RECT wr;
        GetWindowRect(w.grid, &wr);
        coin.x -= origin.x - wr.left;
        coin.y -= origin.y - wr.top;
        flower.x -= origin.x - wr.left;
        flower.y -= origin.y - wr.top;
    }
    void TearDown() override
    {
        if (w.input) {
            SendMessageA(w.input, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
            SetFocus(w.input);
        }
        EXPECT_TRUE(client.Quit(w.input));
    }
    std::string Log() const { return ReadFileText(world.log); }
    bool OutputHas(const char* text, DWORD ms = 15000)
    {
        return WaitFor([&] { return WindowText(w.output).find(text) != std::string::npos; }, ms);
    }

    static constexpr unsigned kCoin = 0xFAD23C, kPetal = 0xDC4678, kShirt = 0x2850B4;
    SkinWindows w;
    POINT coin = {0, 0}, flower = {0, 0};
};

TEST_F(MousePlay, AClickADoubleClickAndADragReachTheWorld)
{
    // A click on the coin in the bag: down, up and click, each naming the
    // grid's cell; the world runs the coin's first verb.
    Click(w.grid, coin);
    ASSERT_TRUE(OutputHas("A silver coin from your bag")) << Log();
    std::string log = Log();
    EXPECT_EQ(LogLines(log, {"recv MOUSE kind=1 ", "location=\"1,2\"", "control=\"notes.bag\"",
                             ";left=1;drag-cell=1,2\""}), 1) << log;
    EXPECT_EQ(LogLines(log, {"recv MOUSE kind=2 ", "location=\"1,2\"", ";left=1;drag-cell=1,2;drop-cell=1,2\""}), 1)
        << log;
    EXPECT_EQ(LogLines(log, {"recv MOUSE kind=3 ", "location=\"1,2\"", "control=\"notes.bag\""}), 1) << log;
    EXPECT_EQ(LogLines(log, {"recv DRAG"}), 0) << "a click is no drag";

    // A double click: a press and release (a click), then a second down that
    // is the double click (a mouse-down, then the double click); its release
    // comes the usual way, as a mouse-up and a click.
    Sleep(800);
    MoveTo(w.grid, coin);
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    // The second release's click goes out after the double click: wait for it
    // too, or the log may be read before it arrives.
    ASSERT_TRUE(WaitFor([&] {
        std::string now = Log();
        return LogLines(now, {"recv MOUSE kind=4 "}) >= 1 && LogLines(now, {"recv MOUSE kind=3 "}) >= 3;
    }, 15000)) << Log();
    log = Log();
    EXPECT_EQ(LogLines(log, {"recv MOUSE kind=4 "}), 1) << log;
    EXPECT_EQ(LogLines(log, {"recv MOUSE kind=4 ", "location=\"1,2\"", ";left=1;drag-cell=1,2\""}), 1) << log;
    EXPECT_EQ(LogLines(log, {"recv MOUSE kind=1 "}), 3) << log;
    EXPECT_EQ(LogLines(log, {"recv MOUSE kind=3 "}), 3) << "the double click's release is a click too";

    // A drag of the flower from the bag onto the floor beside the player:
    // the drag goes out as the target changes, the release over the map drops.
    Capture map;
    POINT player = {0, 0};
    ASSERT_TRUE(map.Take(client.main) && map.Centre(w.map, kShirt, &player)) << "the player on the map";
    RECT mr, mc;
    GetWindowRect(w.map, &mr);
    GetClientRect(w.map, &mc);
    POINT origin = {0, 0};
    ClientToScreen(w.map, &origin);
    player.x -= origin.x - mr.left;
    player.y -= origin.y - mr.top;
    int tile = (mc.right - mc.left) / 15;
    POINT beside = {player.x - tile, player.y};
    MoveTo(w.grid, flower);
    Button(MOUSEEVENTF_LEFTDOWN);
    for (int i = 1; i <= 8; ++i) {
        POINT a = flower, b = beside;
        ClientToScreen(w.grid, &a);
        ClientToScreen(w.map, &b);
        POINT step = {a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8};
        ScreenToClient(w.grid, &step);
        MoveTo(w.grid, step);
    }
    Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(OutputHas("You put the pressed flower down.")) << Log() << WindowText(w.output);
    log = Log();
    EXPECT_GE(LogLines(log, {"recv DRAG kind=5 ", "source_location=\"1,3\"", "source_control=\"notes.bag\""}), 1) << log;
    EXPECT_EQ(LogLines(log, {"recv DRAG kind=6 ", "source_location=\"1,3\"", "source_control=\"notes.bag\"",
                             "control=\"main.map\"", "screen-loc="}), 1) << log;
    EXPECT_EQ(LogLines(log, {"recv MOUSE kind=3 ", "location=\"1,3\""}), 0) << "a drop is no click";
}

TEST_F(MousePlay, TheVerbMenuRunsTheChosenVerb)
{
    // The world's mouse mode is 1: a right click on the coin opens its verbs.
    MoveTo(w.grid, coin);
    Button(MOUSEEVENTF_RIGHTDOWN);
    Button(MOUSEEVENTF_RIGHTUP);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (menu = ShownOfClass(client.Pid(), "#32768", client.main)) != nullptr; }, 10000));
    Sleep(300);
    Capture shot;
    RECT r;
    GetWindowRect(menu, &r);
    if (shot.Take(client.main))
        shot.SaveResult("corvelle_verb_menu");
    // look, drop: the second.
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_TRUE(OutputHas("You drop the silver coin.")) << Log() << WindowText(w.output);
    EXPECT_EQ(LogLines(Log(), {"recv MOUSE kind=2 "}), 0) << "a menu's right click sends no mouse command";
}

TEST_F(MousePlay, TabOpensTheChoiceListAboveTheInputLineAndAPickCompletesIt)
{
    SetFocus(w.input);
    // "w" starts two verbs: wave and wish.
    PostMessageA(w.input, WM_CHAR, 'w', 1);
    Sleep(200);
    Key(VK_TAB);
    HWND popup = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        popup = ShownOfClass(client.Pid(), "#32770", client.main);
        return popup && FindWindowExA(popup, nullptr, "ListBox", nullptr);
    }, 10000));
    HWND list = FindWindowExA(popup, nullptr, "ListBox", nullptr);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    RECT pr, ir;
    GetWindowRect(popup, &pr);
    GetWindowRect(w.input, &ir);
    EXPECT_EQ(pr.left, ir.left);
    EXPECT_EQ(pr.bottom, ir.top) << "just above the input line";
    Sleep(300);
    Capture shot;
    if (shot.Take(client.main))
        shot.SaveResult("corvelle_choice_popup");
    // Picking the second entry with the mouse completes the line.
    char second[64] = "";
    SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(second));
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    POINT at = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    MoveTo(list, at);
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(popup); }, 10000)) << "the pick closes the list";
    EXPECT_TRUE(WaitFor([&] { return WindowText(w.input).rfind(second, 0) == 0; }, 10000))
        << "\"" << WindowText(w.input) << "\" from " << second;
    // The completed line goes to the world as typed.
    PostKey(w.input, VK_RETURN);
    EXPECT_TRUE(WaitForText(world.log, std::string("recv COMMAND text=\"") + second, 15000)) << Log();
}

} // namespace
