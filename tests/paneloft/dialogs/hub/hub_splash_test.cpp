// The hub splash window and its generated page on real files: the page
// rebuilt only when a source is newer, the window's size from "hub.ini",
// links kept in the splash or handed to the client only from the local page,
// and the page's script calls through a recording page view.
#include "dialogs/hub/HubSplash.h"

#include "background.h"
#include "mirelith/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFileText;
using testsupport::TempDir;
using testsupport::WriteFileText;

// A fresh user folder for the core's paths.
void FreshUser(const char* name)
{
    // Its own folder each run: process ids come back under Wine, and the
    // skin folders below would outlive a cleared folder.
    std::string dir = TempDir(std::string(name) + "-" + std::to_string(GetTickCount64()));
    _putenv_s("MIRELITH_USER_DIR", dir.c_str());
}

void SetTime(const std::string& path, int secondsFromNow)
{
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += (long long)secondsFromNow * 10000000LL;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

std::string HubFile(const char* name, const char* hub) { return HubSkinFile(name, hub); }

struct Recorder : HubSplashInterface {
    std::vector<std::string> calls;
    const char* key = nullptr;
    const char* GetLoginKey() override { return key; }
    void RefreshLogins() override { calls.push_back("RefreshLogins"); }
    void OpenedHubSplash(CHubSplash*) override { calls.push_back("Opened"); }
    void ClosedHubSplash(CHubSplash*) override { calls.push_back("Closed"); }
    void HubSplashLink(const char* url, CWnd*) override { calls.push_back(std::string("Link ") + url); }
    void FirstLogin(int open) override { calls.push_back("FirstLogin " + std::to_string(open)); }
};

// A page view that is a plain child window and records what the splash asks.
struct RecordingView : HubPageView {
    static std::vector<std::string> log;
    HWND wnd = nullptr;
    bool CreateIn(CHubSplash* splash, const RECT& r) override
    {
        wnd = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, splash->GetSafeHwnd(), nullptr, nullptr, nullptr);
        return wnd != nullptr;
    }
    HWND GetHwnd() override { return wnd; }
    void Navigate(const char* url) override { log.push_back(std::string("navigate ") + url); }
    void InvokeScript(const char* script) override { log.push_back(script); }
};
std::vector<std::string> RecordingView::log;

HubPageView* MakeRecordingView(CHubSplash*) { return new RecordingView; }
HubPageView* MakeNoView(CHubSplash*) { return nullptr; }

struct ViewScope {
    explicit ViewScope(CHubSplash::ViewFactory make = MakeRecordingView)
    {
        RecordingView::log.clear();
        CHubSplash::SetViewFactory(make);
    }
    ~ViewScope() { CHubSplash::SetViewFactory(nullptr); }
};

TEST(HubSplashPage, RebuiltOnlyWhenASourceIsNewer)
{
    FreshUser("hub-page");
    const char* hub = "Maker.Game";
    std::string folder = HubFile("", hub);
    ASSERT_TRUE(CreatePathTo(folder.c_str()));
    ASSERT_TRUE(WriteFileText(HubFile("hubstub.html", hub),
                              "<title><!-- TITLE --></title><!-- USER CONTENT --><!-- END USER CONTENT -->"
                              "<a fill=\"JOIN\">join</a><!-- LOAD LIVE GAMES -->"));
    ASSERT_TRUE(WriteFileText(HubFile("hub.html", hub), "<title>Game</title><p>first</p>"));
    for (const char* f : {"hubstub.html", "hub.html"})
        SetTime(HubFile(f, hub), -100);

    CHubSplash splash(nullptr, nullptr, "Maker/Game");
    std::string out = splash.LoadPage("Maker/Game");
    EXPECT_EQ(out, HubFile("hubstub-out.html", hub));
    std::string page = ReadFileText(out);
    EXPECT_NE(page.find("<title>Game</title><p>first</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("hub=Maker.Game"), std::string::npos) << page;
    EXPECT_NE(page.find("games/Maker/Game?format=mini"), std::string::npos) << page;

    // The output newer than every source there is (scripts and styles
    // missing): not rewritten.
    ASSERT_TRUE(WriteFileText(HubFile("hub.html", hub), "<p>second</p>"));
    SetTime(HubFile("hub.html", hub), -100);
    SetTime(out, -10);
    splash.LoadPage(hub);
    EXPECT_EQ(ReadFileText(out), page);

    // A newer script counts although it is not part of the page.
    ASSERT_TRUE(WriteFileText(HubFile("orvane.js", hub), "//"));
    SetTime(HubFile("orvane.js", hub), -5);
    splash.LoadPage(hub);
    EXPECT_NE(ReadFileText(out).find("<p>second</p>"), std::string::npos);

    // A missing output is made again, also without any source (empty hub
    // path: the default folder).
    DeleteFileA(out.c_str());
    splash.LoadPage(hub);
    EXPECT_NE(ReadFileText(out).find("<p>second</p>"), std::string::npos);
    std::string def = splash.LoadPage("");
    EXPECT_EQ(def, HubFile("hubstub-out.html", "ORVANE.default"));
    EXPECT_EQ(GetFileAttributesA(def.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(ReadFileText(def), "");
}

TEST(HubSplashPage, WholeFiles)
{
    std::string dir = TempDir("hub-files");
    std::string f = dir + "a.txt";
    WriteWholeFile(f.c_str(), "line one\nline two\n");
    EXPECT_EQ(ReadWholeFile(f.c_str()), "line one\nline two\n");
    // Text mode: the file holds CR LF.
    EXPECT_EQ(ReadFileText(f), "line one\r\nline two\r\n");
    WriteWholeFile(f.c_str(), nullptr);
    EXPECT_EQ(GetFileAttributesA(f.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadWholeFile(f.c_str()), "");
    WriteWholeFile((dir + "missing\\x.txt").c_str(), "x");   // silently skipped
    std::string big(5000, 'b');
    WriteWholeFile(f.c_str(), big.c_str());
    EXPECT_EQ(ReadWholeFile(f.c_str()), big);
}

TEST(HubSplashWindow, SizeFromTheSettingsClippedToTheWorkArea)
{
    FreshUser("hub-size");
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* ini;   // null: no hub.ini
        int w, h;          // client size; -1: clipped to the work area
    } cases[] = {
        {nullptr, 600, 450},
        {"WindowSize = 400x300\n", 400, 300},
        {"WindowSize=400X300\n", 600, 450},
        {"/* big */ WindowSize=9000x8000", -1, -1},
    };
    for (const Case& c : cases) {
        std::string ini = HubFile("hub.ini", "Size.Game");
        CreatePathTo(ini.c_str());
        DeleteFileA(ini.c_str());
        if (c.ini)
            ASSERT_TRUE(WriteFileText(ini, c.ini));
        CHubSplash splash(nullptr, nullptr, "Size.Game");
        ASSERT_TRUE(splash.GetSafeHwnd());
        EXPECT_FALSE(splash.IsWindowVisible());
        DWORD style = splash.GetStyle();
        EXPECT_FALSE(style & (WS_THICKFRAME | WS_MAXIMIZEBOX));
        EXPECT_TRUE(style & WS_MINIMIZEBOX);
        EXPECT_TRUE(splash.GetExStyle() & WS_EX_APPWINDOW);
        CRect client, window;
        splash.GetClientRect(&client);
        splash.GetWindowRect(&window);
        if (c.w > 0) {
            EXPECT_EQ(client.Width(), c.w) << (c.ini ? c.ini : "(none)");
            EXPECT_EQ(client.Height(), c.h) << (c.ini ? c.ini : "(none)");
            // Centred in the work area.
            EXPECT_LE(std::abs((window.left + window.right) / 2 - (work.left + work.right) / 2), 1);
        } else {
            EXPECT_EQ(window.left, work.left);
            EXPECT_EQ(window.top, work.top);
            EXPECT_EQ(window.right, work.right);
            EXPECT_EQ(window.bottom, work.bottom);
        }
    }
}

TEST(HubSplashWindow, WithoutAViewTheSplashStaysEmptyAndRemembersProgress)
{
    FreshUser("hub-empty");
    ViewScope none(MakeNoView);
    Recorder r;
    {
        CHubSplash splash(nullptr, &r, "Empty.Game");
        ASSERT_TRUE(splash.GetSafeHwnd());
        EXPECT_EQ(splash.GetBrowser(), nullptr);
        splash.Progress("Downloading", 1, 2);
        EXPECT_EQ(splash.m_progressText, "Downloading");
        splash.SetAccount("kept", 1);
        splash.OnComplete();
        EXPECT_EQ(r.calls, (std::vector<std::string>{"RefreshLogins", "FirstLogin 0"}));
        r.calls.clear();
    }
    // The destructor tells the client once more.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Closed"}));
}

TEST(HubSplashWindow, LinksOfTheLocalPageReachTheClient)
{
    FreshUser("hub-links");
    ASSERT_TRUE(CreatePathTo(HubFile("hub.ini", "Link.Game").c_str()));
    ASSERT_TRUE(WriteFileText(HubFile("hub.ini", "Link.Game"), "LoginFirst = yes\n"));
    ViewScope views;
    Recorder r;
    CHubSplash splash(nullptr, &r, "Link/Game");
    ASSERT_NE(splash.GetBrowser(), nullptr);
    std::string page = HubFile("hubstub-out.html", "Link.Game");
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Opened"}));
    EXPECT_EQ(RecordingView::log, (std::vector<std::string>{"navigate " + page}));
    EXPECT_EQ(splash.IsLocal(), 1);
    r.calls.clear();
    RecordingView::log.clear();

    // The first load asks for the first login once; later loads do not.
    r.key = "Alice";
    splash.OnComplete();
    splash.OnComplete();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"RefreshLogins", "FirstLogin 1", "RefreshLogins"}));
    EXPECT_EQ(RecordingView::log, (std::vector<std::string>{"setaccount('Alice')", "settitle()",
                                                            "setaccount('Alice')", "settitle()"}));
    r.calls.clear();
    RecordingView::log.clear();

    // "pager:" and "orvane:" links of the page go to the client; a frame's
    // links do not.
    EXPECT_EQ(splash.OnLink("pager://login?key=a&password=b", 0), 1);
    EXPECT_EQ(splash.OnLink("orvane://127.0.0.1:7780", 0), 1);
    EXPECT_EQ(splash.OnLink("pager://delete_key?key=a", 1), 1);
    EXPECT_EQ(splash.OnLink(nullptr, 0), 1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Link pager://login?key=a&password=b", "Link orvane://127.0.0.1:7780"}));
    r.calls.clear();

    // The join page stays in the splash but is not local: account calls and
    // "pager:" links do nothing there.
    EXPECT_EQ(splash.OnLink("https://www.orvane.example/?page=Join&pager=1&hub=Link.Game", 0), 0);
    EXPECT_EQ(splash.IsLocal(), 0);
    splash.FillAccounts("[]", "");
    splash.SetAccount("Bob", 0);
    splash.OpenLogin("x");
    splash.SetMessage("Logged in as Alice");
    EXPECT_EQ(splash.OnLink("pager://delete_key?key=a", 0), 1);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_TRUE(RecordingView::log.empty());
    // Progress and the pop-up frame still show.
    splash.Progress("Part", 1, 3);
    splash.OpenFrame("https://www.orvane.example/");
    splash.CloseFrame();
    EXPECT_EQ(RecordingView::log, (std::vector<std::string>{"progress('Part',33.333333)",
                                                            "iframepop('https://www.orvane.example/')",
                                                            "closepop()"}));
    RecordingView::log.clear();

    // Another local file is not the hub page either; the generated page is.
    EXPECT_EQ(splash.OnLink("file:///C:/somewhere/else.html", 0), 0);
    EXPECT_EQ(splash.IsLocal(), 0);
    std::string back = "file:///" + page;
    for (char& c : back)
        if (c == '\\')
            c = '/';
    EXPECT_EQ(splash.OnLink(back.c_str(), 0), 0);
    EXPECT_EQ(splash.IsLocal(), 1);

    // The account calls, the remembered account replacing the selection.
    splash.FillAccounts("[{name:'a',saved:true}]", "a");
    splash.SetAccount("O'Neil", 1);
    splash.FillAccounts("[]", "a");
    splash.OpenLogin(nullptr);
    splash.SetMessage("Hi");
    EXPECT_EQ(RecordingView::log,
              (std::vector<std::string>{"fillaccounts([{name:'a',saved:true}],'a')", "setaccount('O\\'Neil',true)",
                                        "fillaccounts([],'O\\'Neil')", "pagerlogin('')", "loginmessage('Hi')"}));

    // Any other link leaves the splash.
    EXPECT_EQ(splash.OnLink("http://elsewhere.example/", 0), 1);
    EXPECT_EQ(splash.IsLocal(), 1);
}

TEST(HubSplashWindow, CloseTellsTheClientAndDestroysTheWindow)
{
    FreshUser("hub-close");
    Recorder r;
    CHubSplash splash(nullptr, &r, "Close.Game");
    ASSERT_TRUE(splash.GetSafeHwnd());
    splash.SendMessage(WM_CLOSE);
    EXPECT_EQ(splash.GetSafeHwnd(), nullptr);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"Opened", "Closed"}));
}

} // namespace
