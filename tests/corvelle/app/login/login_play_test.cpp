// The packaged game's main dialog in this process, its hub splash showing the
// hub page through a recording page view, logging in to the demo world's
// account on a real hostrel: the right password joins and is saved
// protected, the next start logs in with it, a wrong one is refused, retried
// once and leaves the saved password working.
#include "app/WclientDlg.h"
#include "app/resource.h"
#include "app/login/ClientHubInterface.h"
#include "app/login/LoginText.h"

#include "app_test_main.h"
#include "background.h"
#include "command_line_dlg.h"
#include "dialog_pump.h"
#include "hostrel_server.h"
#include "process.h"
#include "mirelith/config.h"
#include "mirelith/paths.h"
#include "mirelith/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using apptest::DrainQuit;
using apptest::PumpUntil;
using testsupport::CountOf;
using testsupport::DemoWorld;
using testsupport::ReadFileText;
using testsupport::SourceDir;
using testsupport::WriteFileText;

const char kHub[] = "Demo.World";
const char kKey[] = "explorer";
const char kPassword[] = "lantern";

// The dialog of a packaged game whose hub path the test gives.
class PackagedDlg : public apptest::CommandLineDlg {
public:
    PackagedDlg(std::vector<std::string> args, const char* hub) : CommandLineDlg(std::move(args))
    {
        m_packaged = 1;
        m_hubPath = hub;
    }
    CHubSplash* Splash() { return GetHub()->GetSplash(); }
    // The transfer throttle's clock: the system's while negative.
    LONGLONG nowMs = -1;
    // The dialog may have shown its default skin by now; the let-through
    // below is the rule before any skin.
    void NoSkinYet() { m_skinLoadedBefore = 0; }
    LONGLONG ReadPerfCounter(LONGLONG* frequency) override
    {
        if (nowMs < 0)
            return CommandLineDlg::ReadPerfCounter(frequency);
        if (frequency)
            *frequency = 1000;
        return nowMs;
    }
};

// The hub page as a plain child window that records what the splash asks of it.
struct PageView : HubPageView {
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
std::vector<std::string> PageView::log;
HubPageView* MakePageView(CHubSplash*) { return new PageView; }

bool Logged(const std::string& script)
{
    return std::find(PageView::log.begin(), PageView::log.end(), script) != PageView::log.end();
}

std::string Crypt(const char* password, int level)
{
    char* c = PwordCrypt(password, 0, level);
    std::string s = c ? c : "";
    std::free(c);
    return s;
}

class LoginPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHubSplash::SetViewFactory(MakePageView);
        std::string folder = GetSkinFile("", kHub);
        ASSERT_TRUE(CreatePathTo(folder.c_str()));
        for (const char* f : {"hubstub.html", "hub.html", "hub.css"})
            ASSERT_TRUE(WriteFileText(folder + f, ReadFileText(SourceDir() + "demo\\package\\" + f))) << f;
        DeleteFileA((folder + "hubstub-out.html").c_str());
        SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
        ASSERT_TRUE(world.Start("login-play-world", std::string(), DemoWorld()));
    }
    void TearDown() override
    {
        dlg.reset();
        DrainQuit();
        CHubSplash::SetViewFactory(nullptr);
    }

    PackagedDlg& Start()
    {
        dlg.reset();
        DrainQuit();
        CWclientDlg::ResetConnectOrLaunchFlags();
        PageView::log.clear();
        dlg.reset(new PackagedDlg({world.Address()}, kHub));
        EXPECT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        return *dlg;
    }
    // The page finished loading, as the browser view reports it.
    void PageLoaded() { dlg->Splash()->OnComplete(); }
    bool Follow(const char* link) { return dlg->Splash()->OnLink(link, 0) == 1; }
    bool WaitForLog(const std::string& needle, size_t count)
    {
        return PumpUntil([&] { return CountOf(ReadFileText(world.log), needle) >= count; }, 30000);
    }

    testsupport::HostrelServer world;
    std::unique_ptr<PackagedDlg> dlg;
};

TEST_F(LoginPlay, KeysLogInRetryAndStaySaved)
{
    const std::string joined = std::string("logged in as ") + kKey;
    const std::string refused = std::string("gave a wrong password for ") + kKey;

    // First start: the splash shows the generated page; nothing connects yet.
    PackagedDlg& d = Start();
    ASSERT_NE(d.Splash(), nullptr);
    EXPECT_TRUE(d.Splash()->IsWindowVisible());
    std::string page = GetSkinFile("hubstub-out.html", kHub);
    EXPECT_EQ(PageView::log, (std::vector<std::string>{"navigate " + page}));
    EXPECT_NE(ReadFileText(page).find("Demo World"), std::string::npos);
    PageLoaded();
    EXPECT_TRUE(Logged("fillaccounts([{name:'Guest',saved:true}])"));
    EXPECT_FALSE(d.PlayingPromptIsOn());

    // The core's splash text on the page's progress line.
    EXPECT_EQ(d.ShowSplashText("Loading<li>world\nmore", false), 1);
    EXPECT_EQ(d.ShowSplashText("<c> now", false), 1);
    EXPECT_EQ(d.ShowSplashText("<delay>", false), 1);
    EXPECT_EQ(d.ShowSplashText("<refer:x>", false), 1);
    EXPECT_EQ(d.ShowSplashText("<lock>", false), 1);
    d.CloseSplash_CIO();
    std::vector<std::string> progress;
    for (const std::string& s : PageView::log)
        if (s.compare(0, 9, "progress(") == 0)
            progress.push_back(s);
    EXPECT_EQ(progress, (std::vector<std::string>{"progress('Loading- world',0.000000)",
                                                  "progress('Loading- world now',0.000000)",
                                                  "progress('',0.000000)"}));

    // The right password, to be saved.
    ASSERT_TRUE(Follow("pager://login?key=explorer&password=lantern&save=1"));
    ASSERT_TRUE(WaitForLog(joined, 1)) << ReadFileText(world.log);
    ASSERT_TRUE(PumpUntil([&] { return d.GetHub()->lastLoginKey == kKey; }, 10000));
    EXPECT_TRUE(Logged("setaccount('explorer',true)"));
    EXPECT_TRUE(Logged("closepop()"));

    // Saved: the key's file and the configuration hold no password, and no
    // crypt of it either.
    std::string keyFile = ReadFileText(GetKeyFile("keys\\explorer.key"));
    EXPECT_NE(keyFile.find("name = explorer"), std::string::npos) << keyFile;
    std::string config = ReadFileText(GetUserConfigFile("config.txt"));
    EXPECT_NE(config.find("key-info"), std::string::npos) << config;
    for (const std::string& secret : {std::string(kPassword), Crypt(kPassword, 2), Crypt(kPassword, 1)}) {
        EXPECT_EQ(keyFile.find(secret), std::string::npos);
        EXPECT_EQ(config.find(secret), std::string::npos) << config;
        EXPECT_EQ(ReadFileText(GetKeyFile("key.txt")).find(secret), std::string::npos);
    }

    // Next start: the saved password logs in once the page has loaded.
    PackagedDlg& next = Start();
    PageLoaded();
    EXPECT_TRUE(Logged("fillaccounts([{name:'explorer',saved:true},{name:'Guest',saved:true}],'explorer')"));
    ASSERT_TRUE(WaitForLog(joined, 2)) << ReadFileText(world.log);
    ASSERT_TRUE(PumpUntil([&] { return next.GetCurrentLoginKey() != nullptr; }, 10000));

    // Logged out, a wrong password: refused, retried once, refused again,
    // the world's reason on the page.
    ASSERT_TRUE(Follow("pager://logout"));
    EXPECT_EQ(next.GetCurrentLoginKey(), nullptr);
    PageView::log.clear();
    ASSERT_TRUE(Follow("pager://login?key=explorer&password=wrong"));
    ASSERT_TRUE(WaitForLog(refused, 2)) << ReadFileText(world.log);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return std::any_of(PageView::log.begin(), PageView::log.end(), [](const std::string& s) {
                return s.compare(0, 14, "loginmessage('") == 0 && s != "loginmessage('Validating key...')";
            });
        },
        10000));
    apptest::PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(CountOf(ReadFileText(world.log), refused), 2u);
    EXPECT_EQ(CountOf(ReadFileText(world.log), joined), 2u);

    // The saved password still works.
    ASSERT_TRUE(Follow("pager://login?key=explorer"));
    ASSERT_TRUE(WaitForLog(joined, 3)) << ReadFileText(world.log);
}

// A window that notes the messages dispatched to it.
struct NotingWindow {
    static std::vector<UINT> seen;
    HWND wnd = nullptr;
    NotingWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m >= WM_USER)
                seen.push_back(m);
            return DefWindowProcA(h, m, w, l);
        };
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "corvelle-noting-window";
        RegisterClassA(&wc);
        wnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    ~NotingWindow() { DestroyWindow(wnd); }
};
std::vector<UINT> NotingWindow::seen;

std::vector<std::string> ProgressCalls()
{
    std::vector<std::string> out;
    for (const std::string& s : PageView::log)
        if (s.compare(0, 9, "progress(") == 0)
            out.push_back(s);
    return out;
}

TEST_F(LoginPlay, TransfersShowTheirProgressOnTheSplashPage)
{
    PackagedDlg& d = Start();
    ASSERT_NE(d.Splash(), nullptr);
    PageLoaded();
    d.nowMs = 0;
    PageView::log.clear();
    // Downloads and uploads on the page's progress line, throttled: the same
    // count again at the same moment is not shown; done clears the line.
    d.DownloadProgress_CIO("map.zip", 3, 1);
    d.DownloadProgress_CIO("map.zip", 3, 1);
    d.DownloadProgress_CIO("map.zip", 3, 2);
    EXPECT_EQ(d.Splash()->m_progressText, "Downloading map.zip (2/3 bytes)");
    d.DownloadDone_CIO();
    EXPECT_EQ(d.Splash()->m_progressText, "");
    d.UploadProgress_CIO("portrait.png", 0, 0);
    d.UploadProgress_CIO("portrait.png", 200, 100);
    d.nowMs = 100;
    d.UploadProgress_CIO("portrait.png", 200, 101);   // under 1 % and 0.25 s
    d.nowMs = 400;
    d.UploadProgress_CIO("portrait.png", 200, 101);
    d.UploadDone_CIO();
    d.LoginAborted_CIO();
    EXPECT_EQ(ProgressCalls(), (std::vector<std::string>{
                                   "progress('Downloading map.zip (1/3 bytes)',33.333333)",
                                   "progress('Downloading map.zip (2/3 bytes)',66.666667)",
                                   "progress('',0.000000)",
                                   "progress('Uploading portrait.png (0/0 bytes)',0.000000)",
                                   "progress('Uploading portrait.png (100/200 bytes)',50.000000)",
                                   "progress('Uploading portrait.png (101/200 bytes)',50.500000)",
                                   "progress('',0.000000)",
                                   "progress('',0.000000)",
                               }));

    // Before the first skin a shown download lets one waiting message of the
    // splash's range through (1-2023, then 2034 on); the client's own
    // 2024-2033 wait, and uploads let nothing through.
    NotingWindow noting;
    ASSERT_NE(noting.wnd, nullptr);
    PumpUntil([] { return false; }, 300);
    // Whatever else is waiting goes now, so the pump below can only take
    // the messages posted here.
    MSG m;
    for (int i = 0; i < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    d.NoSkinYet();
    // The options window is hidden, so the progress it shows leaves no paint
    // waiting that the pump would take before the messages posted here.
    if (HWND options = FindWindowA(nullptr, "Options and Messages"))
        ShowWindow(options, SW_HIDE);
    NotingWindow::seen.clear();
    PostMessageA(noting.wnd, 3000, 0, 0);
    PostMessageA(noting.wnd, 2030, 0, 0);
    PostMessageA(noting.wnd, WM_USER + 5, 0, 0);
    d.UploadProgress_CIO("portrait.png", 500, 100);
    EXPECT_TRUE(NotingWindow::seen.empty());
    d.DownloadProgress_CIO("big.zip", 1000, 100);
    EXPECT_EQ(NotingWindow::seen, (std::vector<UINT>{WM_USER + 5}));
    d.DownloadProgress_CIO("big.zip", 1000, 100);   // not shown: nothing let through
    EXPECT_EQ(NotingWindow::seen, (std::vector<UINT>{WM_USER + 5}));
    // Each shown report lets one message through: a paint or timer of the
    // 1-2023 range first when one waits (the live dialog has some), else the
    // 3000; the client's own 2030 never.
    for (long done = 200; done <= 1000 && NotingWindow::seen.size() < 2; done += 20)
        d.DownloadProgress_CIO("big.zip", 1000, done);
    EXPECT_EQ(NotingWindow::seen, (std::vector<UINT>{WM_USER + 5, 3000}));
    d.DownloadProgress_CIO("big.zip", 1000, 1000);
    EXPECT_EQ(NotingWindow::seen, (std::vector<UINT>{WM_USER + 5, 3000}));
    d.DownloadDone_CIO();
    PumpUntil([] { return NotingWindow::seen.size() == 3; }, 2000);
    EXPECT_EQ(NotingWindow::seen, (std::vector<UINT>{WM_USER + 5, 3000, 2030}));
}

// Without a splash the core's splash text goes to the pager in pager mode
// until the pager was told "<close>"; otherwise nobody takes it.
TEST(SplashText, WithoutASplash)
{
    struct PagerDlg : apptest::CommandLineDlg {
        using CommandLineDlg::CommandLineDlg;
        void ToldClose() { m_pagerToldClose = 1; }
    };
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    CWclientDlg::ResetConnectOrLaunchFlags();
    {
        PagerDlg pager({"-pager", "127.0.0.1:1"});
        ASSERT_TRUE(pager.Create(IDD_WCLIENT_DIALOG, nullptr));
        EXPECT_EQ(pager.ShowSplashText("Loading", false), 1);
        pager.ToldClose();
        EXPECT_EQ(pager.ShowSplashText("Loading", false), 0);
        // Not a packaged game: the login call-backs leave the core's way.
        EXPECT_FALSE(pager.LoginFailed_CIO());
        EXPECT_TRUE(pager.LoginResult_CIO(0, "No."));
    }
    DrainQuit();
    CWclientDlg::ResetConnectOrLaunchFlags();
    PagerDlg plain({"127.0.0.1:1"});
    ASSERT_TRUE(plain.Create(IDD_WCLIENT_DIALOG, nullptr));
    EXPECT_EQ(plain.ShowSplashText("Loading", false), 0);
    plain.DestroyWindow();
    DrainQuit();
}

} // namespace

int main(int argc, char** argv)
{
    // A user folder of this run alone (process ids come back under Wine).
    std::string name = "corvelle_login_play_test-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(GetTickCount64());
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string user = std::string(temp) + name;
    CreateDirectoryA(user.c_str(), nullptr);
    _putenv_s("MIRELITH_USER_DIR", user.c_str());
    return apptest::RunAppTests(argc, argv, name.c_str());
}
