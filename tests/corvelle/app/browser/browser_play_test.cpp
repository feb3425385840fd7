// The skin's browser pane end to end: corvelle.exe on the demo world served
// by hostrel. The world's notice board arrives as a page in the Board tab's
// browser; its title becomes the pane's title; a real mouse click on one of
// its world links reaches the world as a command; text the world places with
// a function name becomes a script call in the page. A capture of the pane
// is saved beside the test results (Testing/corvelle_browser_board.bmp).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "background.h"
#include "demo_play.h"
#include "hostrel_server.h"
#include "process.h"

using namespace demoplay;

namespace {

struct BrowserWindows {
    HWND tabs = nullptr;
    HWND control = nullptr;  // the hosted control (id 1013)
    HWND page = nullptr;     // its page window
};

BOOL CALLBACK FindBrowser(HWND h, LPARAM lp)
{
    BrowserWindows* b = reinterpret_cast<BrowserWindows*>(lp);
    char cls[128] = "";
    GetClassNameA(h, cls, sizeof cls);
    std::string name = cls;
    if (name == "SysTabControl32" && !b->tabs)
        b->tabs = h;
    if (name == "BrowserControlFrame" && !b->control)
        b->control = h;
    if (name == "Internet Explorer_Server" && !b->page)
        b->page = h;
    return TRUE;
}

std::string ScriptLog(HWND control)
{
    HWND log = FindWindowExA(control, nullptr, "BrowserScriptLog", nullptr);
    return log ? WindowText(log) : std::string();
}

// The topmost pixel of the colour in the window, in screen coordinates.
bool FirstPixel(const Capture& cap, HWND h, unsigned rgb, POINT* at)
{
    RECT r;
    GetWindowRect(h, &r);
    for (int y = std::max(0L, r.top - cap.top); y < std::min<long>(cap.height, r.bottom - cap.top); ++y)
        for (int x = std::max(0L, r.left - cap.left); x < std::min<long>(cap.width, r.right - cap.left); ++x)
            if ((cap.pixels[static_cast<size_t>(y) * cap.width + x] & 0xFFFFFF) == rgb) {
                at->x = x + cap.left;
                at->y = y + cap.top;
                return true;
            }
    return false;
}

class BrowserPane : public ::testing::Test, protected DemoSession {};

} // namespace

TEST_F(BrowserPane, WorldPageTitleLinkAndScriptCall)
{
    using namespace testsupport;
    ASSERT_TRUE(Open("corvelle_browser_play")) << ReadFileText(world.log);
    BrowserWindows b;
    ASSERT_TRUE(WaitFor([&] {
        b = BrowserWindows();
        EnumChildWindows(client.main, FindBrowser, reinterpret_cast<LPARAM>(&b));
        return b.control && b.page;
    }, 15000));

    // The board the world sends for "board".
    SkinWindows skin;
    skin.Find(client.main);
    HWND input = skin.input;
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(input) != FALSE; }, 10000));
    Sleep(1000);
    TypeLine(input, "board");
    ASSERT_TRUE(WaitFor([&] { return WindowText(b.page).find("The notice board") != std::string::npos; }, 15000))
        << WindowText(b.page);
    std::string text = WindowText(b.page);
    EXPECT_NE(text.find("Look around the room"), std::string::npos) << text;
    EXPECT_EQ(text.find("<"), std::string::npos) << text;
    // Its title names the pane (the tab shows the pane's title).
    HWND view = GetParent(b.control);
    HWND pane = GetParent(view);
    EXPECT_TRUE(WaitFor([&] { return WindowText(pane) == "Notice board"; }, 10000)) << WindowText(pane);

    KeepOnTop(client.main);
    // The world brings the Board tab to the front.
    bool shown = WaitFor([&] { return IsWindowVisible(b.page) != FALSE; }, 10000);
    if (!shown) {
        Capture whole;
        whole.Take(client.main);
        whole.SaveResult("corvelle_browser_main");
    }
    ASSERT_TRUE(shown);
    Sleep(500);
    Capture cap;
    ASSERT_TRUE(cap.Take(pane));
    cap.SaveResult("corvelle_browser_board");

    // A real click on the first link (the links are blue) reaches the world.
    POINT link;
    ASSERT_TRUE(FirstPixel(cap, b.page, 0x0000FF, &link)) << "no link drawn";
    ClickAt(link.x + 2, link.y + 3);
    EXPECT_TRUE(WaitForText(world.log, "?look", 15000)) << ReadFileText(world.log);

    // Text placed with a function name is a script call in the page.
    TypeLine(input, "pin mind the pond");
    EXPECT_TRUE(WaitFor([&] { return ScriptLog(b.control) == "pin(\"mind the pond\")\n"; }, 15000))
        << ScriptLog(b.control);

    EXPECT_TRUE(client.Quit(input, nullptr, 20000));
}

namespace {

// The page window of a browser in another top-level window of the client
// whose text holds the needle.
HWND PageWithText(DWORD pid, HWND except, const std::string& needle)
{
    HWND found = nullptr;
    TopWindow(pid, [&](HWND top) {
        if (top == except || !IsWindowVisible(top))
            return false;
        BrowserWindows b;
        EnumChildWindows(top, FindBrowser, reinterpret_cast<LPARAM>(&b));
        if (b.page && WindowText(b.page).find(needle) != std::string::npos)
            found = b.page;
        return found != nullptr;
    });
    return found;
}

} // namespace

// A page the world sends as a resource opens in a window of its own, on the
// first asking (its file reaches the cache then) and again later.
TEST_F(BrowserPane, AResourcePageOpensInItsOwnWindowEachTime)
{
    using namespace testsupport;
    ASSERT_TRUE(Open("corvelle_browser_guide")) << ReadFileText(world.log);
    SkinWindows skin;
    skin.Find(client.main);
    ASSERT_NE(skin.input, nullptr);
    ASSERT_NE(skin.output, nullptr);
    ASSERT_TRUE(WaitFor([&] { return WindowText(skin.output).find("this link") != std::string::npos; }, 15000));
    for (int visit = 0; visit < 2; ++visit) {
        TypeLine(skin.input, "guide");
        HWND page = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            page = PageWithText(client.Pid(), client.main, "A guide to the meadow");
            return page != nullptr;
        }, 15000)) << "visit " << visit << ": " << ReadFileText(world.log);
        if (page)
            PostMessageA(GetAncestor(page, GA_ROOT), WM_CLOSE, 0, 0);
        WaitFor([&] { return !PageWithText(client.Pid(), client.main, "A guide to the meadow"); }, 5000);
    }
    EXPECT_EQ(WindowText(skin.output).find("Unable to"), std::string::npos) << WindowText(skin.output);
    EXPECT_TRUE(client.Quit(skin.input, nullptr, 20000));
}
