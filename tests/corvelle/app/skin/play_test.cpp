// The client's main road end to end: corvelle.exe on the bundled demo world
// served by hostrel, a fresh player folder. The world's skin shows a main
// window with an output and an input control; lines typed into the input
// control (posted key messages) and submitted with Enter reach the world;
// its styled answers, with colours and a link, appear in the output control;
// ".quit" ends the program. A capture of the client's window is saved beside the test
// results (Testing/corvelle_play.bmp in the build folder). The world also moves,
// resizes, recolours, hides and clones elements of the skin while the player
// watches (Testing/corvelle_rearrange_before.bmp and _after.bmp).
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

// The label of the lantern picture: the static control at x 302 of its window.
BOOL CALLBACK FindLanternLabel(HWND h, LPARAM lp)
{
    char cls[64] = "";
    GetClassNameA(h, cls, sizeof cls);
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    if (_stricmp(cls, "Static") == 0 && r.left == 302 && r.right - r.left == 26) {
        *reinterpret_cast<HWND*>(lp) = h;
        return FALSE;
    }
    return TRUE;
}

// The demo world and the client on it, for each test.
class PlayDemoWorld : public ::testing::Test, protected DemoSession {};

TEST_F(PlayDemoWorld, ConnectSkinTypeAnswerQuit)
{
    using namespace testsupport;
    // The world's skin: its main window with an output and an input control.
    ASSERT_TRUE(Open("corvelle_play")) << ReadFileText(world.log);
    SkinWindows c;
    c.Find(client.main);
    ASSERT_NE(c.output, nullptr);
    ASSERT_NE(c.input, nullptr);
    // The main window may show a moment before its controls.
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(c.output) && IsWindowVisible(c.input); }, 10000));
    // The command line has its frame.
    EXPECT_TRUE(GetWindowLongA(c.input, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // The output sits in a pane beside a pane of tabs (notes, journal, board), split by a child.
    ASSERT_NE(c.tabs, nullptr);
    EXPECT_TRUE(IsWindowVisible(c.tabs));
    EXPECT_EQ(SendMessageA(c.tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    RECT outRect, tabRect;
    GetWindowRect(c.output, &outRect);
    GetWindowRect(c.tabs, &tabRect);
    EXPECT_LE(outRect.right, tabRect.left);
    // The welcome, styled, with its link.
    ASSERT_TRUE(WaitFor([&] { return WindowText(c.output).find("this link") != std::string::npos; }, 15000))
        << WindowText(c.output);
    std::string text = WindowText(c.output);
    EXPECT_NE(text.find("The Lantern Room"), std::string::npos) << text;
    EXPECT_NE(text.find("Welcome, Guest-1!"), std::string::npos) << text;
    EXPECT_EQ(text.find("<"), std::string::npos) << text;   // no markup shows as text
    // The skin's local copy was stored for the world.
    EXPECT_FALSE(ReadFileText(user + "\\skins\\Demo World\\skin.tqf").empty());

    // A typed line reaches the world, and its answer comes back.
    TypeLine(c.input, "say hello there");
    EXPECT_TRUE(WaitForText(world.log, "hello there", 15000)) << ReadFileText(world.log);
    EXPECT_TRUE(WaitFor([&] {
        return WindowText(c.output).find("You say, \"hello there\"") != std::string::npos;
    }, 15000)) << WindowText(c.output);
    TypeLine(c.input, "look");
    EXPECT_TRUE(WaitFor([&] { return WindowText(c.output).find("Creaking floorboards.") != std::string::npos; },
                        15000))
        << WindowText(c.output);
    EXPECT_EQ(WindowText(c.input), "");
    // The world renames the window.
    TypeLine(c.input, "title Lantern Hall");
    EXPECT_TRUE(WaitFor([&] { return WindowText(client.main) == "Lantern Hall"; }, 15000))
        << WindowText(client.main);

    // Colours as the world's style sheet and the link rule give them. The
    // display is shared with other tests: the client is kept on top.
    KeepOnTop(client.main);
    Sleep(500);
    Capture shot;
    ASSERT_TRUE(shot.Take(client.main));
    EXPECT_GT(shot.Count(c.output, 0xC08040), 20) << "room heading colour";
    EXPECT_GT(shot.Count(c.output, 0x4080C0), 20) << "speech colour";
    EXPECT_GT(shot.Count(c.output, 0x0000FF, 60), 10) << "link colour";
    EXPECT_TRUE(shot.SaveResult("corvelle_play"));


    // Following the welcome's link asks the world for its help text.
    {
        std::string shown = WindowText(c.output);
        size_t at = shown.find("this link");
        ASSERT_NE(at, std::string::npos);
        long index = 0;   // the view counts a line end as one character
        for (size_t i = 0; i < at + 3; ++i)
            if (!(shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n'))
                ++index;
        LRESULT pos = SendMessageA(c.output, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
        PostClick(c.output, LOWORD(pos) + 1, HIWORD(pos) + 3);
        EXPECT_TRUE(WaitForText(world.log, "?help", 15000)) << ReadFileText(world.log);
        EXPECT_TRUE(WaitFor([&] { return WindowText(c.output).find("dim lamp") != std::string::npos; },
                            15000))
            << WindowText(c.output);
    }

    // The world filled the side pane's grid: styled cells, and a link cell
    // whose click reaches the world as a command.
    {
        HWND grid = nullptr;
        EnumChildWindows(client.main, [](HWND h, LPARAM lp) -> BOOL {
            char cls[64] = "";
            GetClassNameA(h, cls, sizeof cls);
            if (std::string(cls) == "PaneloftGrid") {
                *reinterpret_cast<HWND*>(lp) = h;
                return FALSE;
            }
            return TRUE;
        }, reinterpret_cast<LPARAM>(&grid));
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(IsWindowVisible(grid));
        Capture cells;
        ASSERT_TRUE(cells.Take(client.main));
        EXPECT_GT(cells.Count(grid, 0xC0E0C0, 6), 100) << "a cell's own background";
        EXPECT_GT(cells.Count(grid, 0x0000FF, 60), 5) << "the link cell";
        EXPECT_TRUE(cells.SaveResult("corvelle_grid"));
        RECT r;
        GetClientRect(grid, &r);
        PostClick(grid, r.right * 3 / 4, 8);
        EXPECT_TRUE(WaitForText(world.log, "?bag", 15000)) << ReadFileText(world.log);
        EXPECT_TRUE(WaitFor([&] { return WindowText(c.output).find("a silver coin and a pressed flower") != std::string::npos; },
                            15000))
            << WindowText(c.output);
    }

    // ".quit" ends the program cleanly, long before the quit fallback.
    unsigned long code = 1;
    EXPECT_TRUE(client.Quit(c.input, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(WaitForText(world.log, "#1 recv BYE", 5000)) << ReadFileText(world.log);
}

} // namespace

namespace {

// The skin's bars: static windows of the shared id 0xFFFF, by their width.
struct Bars {
    HWND light = nullptr;
    HWND volume = nullptr;
};

BOOL CALLBACK FindBars(HWND h, LPARAM lp)
{
    Bars* b = reinterpret_cast<Bars*>(lp);
    char cls[64] = "";
    GetClassNameA(h, cls, sizeof cls);
    RECT r;
    GetWindowRect(h, &r);
    if (_stricmp(cls, "Static") == 0 && GetDlgCtrlID(h) == 0xFFFF) {
        if (r.right - r.left == 180)
            b->light = h;
        else if (r.right - r.left == 200)
            b->volume = h;
    }
    return TRUE;
}

// Pixels of the lantern's orange shown in the bar, from the screen.
int Orange(HWND main, HWND bar)
{
    Capture shot;
    if (!shot.Take(main))
        return -1;
    return shot.Count(bar, 0xE0A030, 70);
}

} // namespace

// The demo skin's bars: the world fills the lantern bar, and a slider dragged
// with the mouse runs its on-change command once, when it is let go.
TEST_F(PlayDemoWorld, BarsFollowTheWorldAndTheMouse)
{
    using namespace testsupport;
    ASSERT_TRUE(Open("corvelle_bars")) << ReadFileText(world.log);
    Bars bars;
    ASSERT_TRUE(WaitFor([&] {
        EnumChildWindows(client.main, FindBars, reinterpret_cast<LPARAM>(&bars));
        return bars.light && bars.volume && IsWindowVisible(bars.volume);
    }, 10000));
    KeepOnTop(client.main);
    SkinWindows c;
    c.Find(client.main);
    ASSERT_NE(c.input, nullptr);

    // The lantern bar starts at 60 and the world fills it at "light lamp".
    Sleep(500);
    int atStart = Orange(client.main, bars.light);
    EXPECT_GT(atStart, 100);
    TypeLine(c.input, "light lamp");
    EXPECT_TRUE(WaitFor([&] { return Orange(client.main, bars.light) > atStart * 5 / 4; }, 15000))
        << atStart << " then " << Orange(client.main, bars.light);
    TypeLine(c.input, "dim lamp");
    EXPECT_TRUE(WaitFor([&] { return Orange(client.main, bars.light) < atStart / 2; }, 15000))
        << atStart << " then " << Orange(client.main, bars.light);

    // A drag across the slider with the real mouse: one command, at the release.
    RECT r;
    GetWindowRect(bars.volume, &r);
    int y = (r.top + r.bottom) / 2;
    MouseAt(r.left + 60, y, MOUSEEVENTF_MOVE);
    MouseAt(r.left + 60, y, MOUSEEVENTF_LEFTDOWN);
    MouseAt(r.left + 90, y, MOUSEEVENTF_MOVE);
    MouseAt(r.left + 120, y, MOUSEEVENTF_MOVE);
    Sleep(300);
    EXPECT_EQ(ReadFileText(world.log).find("text=\"volume\""), std::string::npos) << "nothing before the release";
    MouseAt(r.left + 120, y, MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(WaitForText(world.log, "text=\"volume\"", 15000)) << ReadFileText(world.log);
    Sleep(500);
    std::string log = ReadFileText(world.log);
    size_t first = log.find("text=\"volume\"");
    EXPECT_EQ(log.find("text=\"volume\"", first + 1), std::string::npos) << "exactly once";

    unsigned long code = 1;
    EXPECT_TRUE(client.Quit(c.input, &code));
}

namespace {

BOOL CALLBACK CountRichEdits(HWND h, LPARAM lp)
{
    char cls[64] = "";
    GetClassNameA(h, cls, sizeof cls);
    std::string name = cls;
    for (char& ch : name)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    if (name.find("richedit") != std::string::npos)
        ++*reinterpret_cast<int*>(lp);
    return TRUE;
}

int RichEditCount(HWND main)
{
    int n = 0;
    EnumChildWindows(main, CountRichEdits, reinterpret_cast<LPARAM>(&n));
    return n;
}

// The window's rectangle in its parent's client coordinates.
RECT InParent(HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int Pixels(HWND main, HWND part, unsigned rgb, int tolerance)
{
    Capture shot;
    if (!shot.Take(main))
        return -1;
    return shot.Count(part, rgb, tolerance);
}

} // namespace

// The world moves, resizes and recolours elements, hides and shows one and
// clones a pane into a new tab while the player watches; the screen shows
// each change. Captures before and after are saved beside the test results.
TEST_F(PlayDemoWorld, WorldRearrangesTheSkin)
{
    using namespace testsupport;
    ASSERT_TRUE(Open("corvelle_rearrange")) << ReadFileText(world.log);
    Bars bars;
    ASSERT_TRUE(WaitFor([&] {
        EnumChildWindows(client.main, FindBars, reinterpret_cast<LPARAM>(&bars));
        return bars.light && bars.volume && IsWindowVisible(bars.volume);
    }, 10000));
    SkinWindows c;
    ASSERT_TRUE(WaitFor([&] {
        c.Find(client.main);
        return c.output && c.input && c.tabs && IsWindowVisible(c.output);
    }, 10000));
    ASSERT_TRUE(WaitFor([&] { return WindowText(c.output).find("this link") != std::string::npos; }, 15000));
    KeepOnTop(client.main);
    // The world's pictures are in: the story shows its parchment.
    const unsigned kParchment = 0xF2ECD2;
    EXPECT_TRUE(WaitFor([&] { return Pixels(client.main, c.output, kParchment, 14) > 2000; }, 15000));
    Sleep(500);

    const unsigned kOrange = 0xE0A030, kGreen = 0x40A040, kTint = 0xD8ECD8;
    const unsigned kNotes = 0xEFE6D0, kJournal = 0xE0E8EF;
    {
        Capture before;
        ASSERT_TRUE(before.Take(client.main));
        EXPECT_TRUE(before.SaveResult("corvelle_rearrange_before"));
        EXPECT_GT(before.Count(bars.light, kOrange, 40), 100);
        EXPECT_LT(before.Count(bars.light, kGreen, 40), 10);
        EXPECT_LT(before.Count(c.output, kTint, 6), 100);
        EXPECT_GT(before.Count(c.tabs, kNotes, 6), 1000) << "the notes tab shows";
    }
    RECT r = InParent(bars.light);
    EXPECT_EQ(r.left, 330);
    EXPECT_EQ(r.right - r.left, 180);

    // Moved, resized and recoloured.
    TypeLine(c.input, "arrange");
    ASSERT_TRUE(WaitFor([&] { return InParent(bars.light).left == 20; }, 15000)) << ReadFileText(world.log);
    r = InParent(bars.light);
    EXPECT_EQ(r.top, 530);
    EXPECT_EQ(r.right - r.left, 260);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_TRUE(WaitFor([&] { return Pixels(client.main, bars.light, kGreen, 40) > 100; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return Pixels(client.main, bars.light, kOrange, 40) < 10; }, 10000))
        << Pixels(client.main, bars.light, kOrange, 40);
    // The tint in place of the parchment.
    EXPECT_TRUE(WaitFor([&] { return Pixels(client.main, c.output, kTint, 6) > 10000; }, 10000))
        << Pixels(client.main, c.output, kTint, 6);
    EXPECT_LT(Pixels(client.main, c.output, kParchment, 14), 100);

    // Hidden and shown again.
    TypeLine(c.input, "hide lantern");
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(bars.light); }, 15000));
    Sleep(300);
    EXPECT_LT(Pixels(client.main, bars.light, kGreen, 40), 10) << "nothing of the bar is drawn";
    TypeLine(c.input, "show lantern");
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(bars.light); }, 15000));
    EXPECT_TRUE(WaitFor([&] { return Pixels(client.main, bars.light, kGreen, 40) > 100; }, 10000));

    // The journal pane cloned into a fourth tab (after the board), which is shown.
    int outputs = RichEditCount(client.main);
    TypeLine(c.input, "copy journal");
    EXPECT_TRUE(WaitFor([&] { return SendMessageA(c.tabs, TCM_GETITEMCOUNT, 0, 0) == 4; }, 15000))
        << ReadFileText(world.log);
    EXPECT_TRUE(WaitFor([&] { return SendMessageA(c.tabs, TCM_GETCURSEL, 0, 0) == 3; }, 10000));
    EXPECT_EQ(RichEditCount(client.main), outputs + 1) << "the clone brings its own output";
    EXPECT_TRUE(WaitFor([&] { return Pixels(client.main, c.tabs, kJournal, 6) > 1000; }, 10000));
    EXPECT_LT(Pixels(client.main, c.tabs, kNotes, 6), 100);
    {
        Capture after;
        ASSERT_TRUE(after.Take(client.main));
        EXPECT_TRUE(after.SaveResult("corvelle_rearrange_after"));
    }

    unsigned long code = 1;
    EXPECT_TRUE(client.Quit(c.input, &code));
    EXPECT_EQ(code, 0u);
}

namespace {

// The demo world's pictures, read back as pixels: the welcome's lantern in
// the text, the story's tiled parchment background and the skin's lantern
// label. On the first visit they are named while their files are still on
// their way and show once they arrive; the next visit finds them in the
// cache as the welcome arrives.
TEST_F(PlayDemoWorld, PicturesFromTheWorldsResources)
{
    using namespace testsupport;
    ASSERT_TRUE(Open("corvelle_pictures")) << ReadFileText(world.log);
    SkinWindows c;
    c.Find(client.main);
    ASSERT_NE(c.output, nullptr);
    ASSERT_NE(c.input, nullptr);
    ASSERT_TRUE(WaitFor([&] { return WindowText(c.output).find("this link") != std::string::npos; }, 15000));
    // Both pictures arrive in the resource cache.
    ASSERT_TRUE(WaitFor([&] {
        return !ReadFileText(user + "\\cache\\lantern.png").empty() &&
               !ReadFileText(user + "\\cache\\parchment.png").empty();
    }, 15000));
    KeepOnTop(client.main);
    {
        // The first visit: what waited for the files shows them.
        Capture shot;
        EXPECT_TRUE(WaitFor([&] {
            InvalidateRect(c.output, nullptr, TRUE);
            Sleep(300);
            return shot.Take(client.main) && shot.Count(c.output, 0x5A4628, 8) > 20 &&
                   shot.Count(c.output, 0xF2ECD2, 14) > 2000;
        }, 15000)) << "first visit: lantern " << shot.Count(c.output, 0x5A4628, 8) << ", parchment "
                   << shot.Count(c.output, 0xF2ECD2, 14);
        HWND lantern = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            EnumChildWindows(client.main, FindLanternLabel, reinterpret_cast<LPARAM>(&lantern));
            return lantern && IsWindowVisible(lantern) && shot.Take(client.main) &&
                   shot.Count(lantern, 0x5A4628, 24) > 10;
        }, 10000)) << "first visit: " << (lantern ? shot.Count(lantern, 0x5A4628, 24) : -1);
        shot.SaveResult("corvelle_pictures_first");
    }

    // A second visit finds them in the cache as the welcome arrives.
    ASSERT_TRUE(client.Quit(c.input));
    DemoClient again;
    ASSERT_TRUE(again.Open(world, user)) << ReadFileText(world.log);
    ASSERT_TRUE(WaitFor([&] {
        c.Find(again.main);
        return c.output && WindowText(c.output).find("this link") != std::string::npos;
    }, 30000));
    KeepOnTop(again.main);
    // The lantern's frame (90, 70, 40) in the text, the parchment around it.
    Capture shot;
    EXPECT_TRUE(WaitFor([&] {
        InvalidateRect(c.output, nullptr, TRUE);
        Sleep(300);
        return shot.Take(again.main) && shot.Count(c.output, 0x5A4628, 8) > 20 &&
               shot.Count(c.output, 0xF2ECD2, 14) > 2000;
    }, 15000)) << "lantern " << shot.Count(c.output, 0x5A4628, 8) << ", parchment "
               << shot.Count(c.output, 0xF2ECD2, 14);
    // The text itself still reads as text.
    EXPECT_NE(WindowText(c.output).find("The Lantern Room"), std::string::npos);
    // The skin's lantern label shows the same picture, fitted into its 26 x 24.
    HWND lantern = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        EnumChildWindows(again.main, FindLanternLabel, reinterpret_cast<LPARAM>(&lantern));
        return lantern && IsWindowVisible(lantern) && shot.Take(again.main) && shot.Count(lantern, 0x5A4628, 24) > 10;
    }, 10000)) << (lantern ? shot.Count(lantern, 0x5A4628, 24) : -1);
    shot.SaveResult("corvelle_pictures");

    EXPECT_TRUE(again.Quit(c.input));
}

} // namespace

namespace {

struct SkinButtons {
    HWND look = nullptr, walk = nullptr, run = nullptr;
};

BOOL CALLBACK FindButtons(HWND h, LPARAM lp)
{
    SkinButtons* b = reinterpret_cast<SkinButtons*>(lp);
    char cls[64] = "";
    GetClassNameA(h, cls, sizeof cls);
    if (_stricmp(cls, "Button") != 0)
        return TRUE;
    const std::string text = WindowText(h);
    if (text == "Look") b->look = h;
    if (text == "Walk") b->walk = h;
    if (text == "Run") b->run = h;
    return TRUE;
}

// A left click at the middle of the window through the system's input queue.
void ClickAt(HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Sleep(100);
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in[0], sizeof(INPUT));
    Sleep(60);
    SendInput(1, &in[1], sizeof(INPUT));
    Sleep(200);
}

bool Checked(HWND h) { return SendMessageA(h, BM_GETCHECK, 0, 0) != 0; }

} // namespace

// The skin's buttons are real buttons: a click sends the button's command to
// the world, and the two pace buttons are a radio group that always keeps
// one of them checked, whatever is clicked.
TEST_F(PlayDemoWorld, SkinButtonsSendTheirCommandsAndKeepTheirGroup)
{
    using namespace testsupport;
    ASSERT_TRUE(Open("corvelle_buttons")) << ReadFileText(world.log);
    SkinButtons b;
    ASSERT_TRUE(WaitFor([&] {
        b = SkinButtons();
        EnumChildWindows(client.main, FindButtons, reinterpret_cast<LPARAM>(&b));
        return b.look && b.walk && b.run && IsWindowVisible(b.run);
    }, 15000));
    KeepOnTop(client.main);
    SetForegroundWindow(client.main);
    Sleep(300);
    EXPECT_TRUE(GetWindowLongA(b.look, GWL_STYLE) & BS_OWNERDRAW);
    EXPECT_TRUE(Checked(b.walk)) << "the skin checks Walk";
    EXPECT_FALSE(Checked(b.run));

    ClickAt(b.look);
    EXPECT_TRUE(WaitForText(world.log, "\"look\"", 15000)) << ReadFileText(world.log);
    EXPECT_FALSE(Checked(b.look)) << "a push button is never checked";

    struct Step {
        HWND* click;
        const char* command;
        bool walk, run;
    } steps[] = {
        {&b.run, "pace run", false, true},
        {&b.run, nullptr, false, true},   // clicking the checked one leaves it checked
        {&b.walk, "pace walk", true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(WindowText(*s.click));
        ClickAt(*s.click);
        if (s.command)
            EXPECT_TRUE(WaitForText(world.log, s.command, 15000)) << ReadFileText(world.log);
        EXPECT_TRUE(WaitFor([&] { return Checked(b.walk) == s.walk && Checked(b.run) == s.run; }, 5000))
            << "walk " << Checked(b.walk) << ", run " << Checked(b.run);
    }

    // A capture of the bottom row beside the test results.
    Capture shot;
    if (shot.Take(client.main)) {
        shot.SaveResult("corvelle_buttons");
    }
    client.proc.Kill();
}
