// The main dialog's message loop on a real (hidden) dialog in this process:
// the socket-drain rule before timer work, nested socket events, the tick's
// key pump and repeat schedule on a controlled clock, deferred requests, the
// pumps' quit messages, and the quit and reconnect timers.
#include <gtest/gtest.h>

#include "app/WclientDlg.h"
#include "app/resource.h"

#include "mirelith/config.h"
#include "mirelith/events.h"
#include "views/link/Link.h"

#include "dialog_pump.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

struct KeyCall {
    UINT message;
    WPARAM key;
    LONGLONG at;
};

struct RunCall {
    UINT message;
    std::string text;
};

// The dialog with a clock, key state and key handling the test controls; the
// deferred requests' work and the system output are recorded.
class LoopDlg : public CWclientDlg {
public:
    BOOL OnInitDialog() override
    {
        char program[] = "corvelle.exe";
        char address[] = "127.0.0.1:1";
        char* words[] = {program, address, nullptr};
        BOOL r = InitClientDialog(2, words);
        if (onInit)
            onInit();
        return r;
    }

    LONGLONG ReadPerfCounter(LONGLONG* frequency) override
    {
        if (!fakeClock)
            return CWclientDlg::ReadPerfCounter(frequency);
        *frequency = kFrequency;
        return now;
    }
    int IsKeyPhysicallyDown(int key) override { return down.count(key) ? 1 : 0; }

    // Stands in for the key handling: records, and (unless told not to)
    // releases a key on its key-up as the key handling does.
    int TranslateKey(MSG* msg, int) override
    {
        keys.push_back({msg->message, msg->wParam, now});
        if (releaseOnKeyUp && (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP))
            m_keys.Released((int)msg->wParam);
        return 1;
    }

    void RunDeferredRequest(UINT message, DeferredRequest* request) override
    {
        runs.push_back({message, (const char*)request->text3});
        if (onRun)
            onRun(request);
    }

    void PutsSystem_CIO(const char* text, int) override { system.push_back(text ? text : ""); }

    // A key-down of a repeating macro at the current time, as the key
    // handling records it.
    void PressRepeatKey(int key)
    {
        down.insert(key);
        m_keys.flags[key] = 0x10;
        m_keys.StartRepeat(key, now, (LONGLONG)(GetTickLag() * kFrequency), 0);
    }
    void SetQuitting() { m_quitting = 1; }
    void ArmQuitFallback(UINT ms)
    {
        m_quitting = 1;
        m_quitTimer = SetTimer(kQuitTimerId, ms);
    }
    int Repeats() const
    {
        int n = 0;
        for (auto& k : keys)
            n += k.message == WM_CLIENT_KEYREPEAT;
        return n;
    }

    static const LONGLONG kFrequency = 1000000;   // counter units a second
    bool fakeClock = false;
    LONGLONG now = 0;
    std::set<int> down;
    bool releaseOnKeyUp = true;
    std::vector<KeyCall> keys;
    std::vector<RunCall> runs;
    std::vector<std::string> system;
    std::function<void()> onInit;
    std::function<void(DeferredRequest*)> onRun;

    using CWclientDlg::OnTimer;
};

// What the core's socket and timer layers ran, in order.
std::vector<std::string> g_log;
// Only the test's own socket numbers: the start-up's real connection attempt
// has socket events of its own.
void RecordSocket(UINT_PTR socket, int, int)
{
    if (socket >= 7000 && socket < 8000)
        g_log.push_back("socket " + std::to_string(socket));
}
void RecordTimer(void*) { g_log.push_back("timer"); }
std::function<void(UINT_PTR)> g_onSocket;
void RecordSocketAndReact(UINT_PTR socket, int event, int error)
{
    RecordSocket(socket, event, error);
    if (g_onSocket)
        g_onSocket(socket);
}

using apptest::DrainQuit;
using apptest::Pump;

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    return apptest::PumpUntil(done, timeoutMs, 20);
}

void PumpFor(DWORD ms)
{
    DWORD start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

bool Queued(HWND hwnd, UINT message)
{
    MSG msg;
    return PeekMessageA(&msg, hwnd, message, message, PM_NOREMOVE) != 0;
}

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWclientDlg::ResetConnectOrLaunchFlags();
        SetUserConfig("guest-login", nullptr, 1);
        DrainQuit();
        g_log.clear();
        g_onSocket = nullptr;
        liveBefore = DeferredRequest::LiveCount();
    }
    void TearDown() override
    {
        g_onSocket = nullptr;
        dlg.reset();
        DrainQuit();
        EXPECT_EQ(DeferredRequest::LiveCount(), liveBefore);
    }

    // The dialog, with the core's own tick stopped so only the test ticks,
    // and the socket layer's hook recording every socket event it runs.
    LoopDlg& Make(SocketLib::Hook hook = RecordSocket)
    {
        dlg.reset(new LoopDlg);
        EXPECT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        dlg->CloseClient();
        SocketLib::Init(hook, dlg->m_hWnd, WM_CLIENT_SOCKET, WM_CLIENT_NSLOOKUP);
        return *dlg;
    }

    std::unique_ptr<LoopDlg> dlg;
    int liveBefore = 0;
};

} // namespace

// ---- socket and timer messages ----

TEST_F(LoopTest, QueuedSocketMessagesRunBeforeTheTimerEvent)
{
    LoopDlg& d = Make();
    GlobalTimer timer;
    ASSERT_NE(timer.Start(TimeLib::FracSeconds(1000), 1, RecordTimer, nullptr), -1);
    // The timer message is ahead of two socket messages in the queue.
    PostMessageA(d.m_hWnd, WM_CLIENT_TIME, (WPARAM)timer.GetId(), 0);
    PostMessageA(d.m_hWnd, WM_CLIENT_SOCKET, 7001, FD_READ);
    PostMessageA(d.m_hWnd, WM_CLIENT_SOCKET, 7002, FD_READ);
    ASSERT_TRUE(PumpUntil([] { return g_log.size() >= 3; }, 3000));
    EXPECT_EQ(g_log, (std::vector<std::string>{"socket 7001", "socket 7002", "timer"}));
}

TEST_F(LoopTest, ALookUpTakenFirstStillDrainsTheSocketQueue)
{
    LoopDlg& d = Make();
    GlobalTimer timer;
    ASSERT_NE(timer.Start(TimeLib::FracSeconds(1000), 1, RecordTimer, nullptr), -1);
    PostMessageA(d.m_hWnd, WM_CLIENT_TIME, (WPARAM)timer.GetId(), 0);
    PostMessageA(d.m_hWnd, WM_CLIENT_NSLOOKUP, 999, 0);   // a look-up nobody waits for
    PostMessageA(d.m_hWnd, WM_CLIENT_SOCKET, 7003, FD_READ);
    ASSERT_TRUE(PumpUntil([] { return g_log.size() >= 2; }, 3000));
    EXPECT_EQ(g_log, (std::vector<std::string>{"socket 7003", "timer"}));
}

TEST_F(LoopTest, NestedLoopInsideASocketEvent)
{
    LoopDlg& d = Make(RecordSocketAndReact);
    GlobalTimer timer;
    ASSERT_NE(timer.Start(TimeLib::FracSeconds(1000), 1, RecordTimer, nullptr), -1);
    HWND hwnd = d.m_hWnd;
    int id = timer.GetId();
    // The first socket event opens a nested loop (as a modal dialog of a
    // call-back would), in which a timer message and a socket message arrive;
    // another socket message is queued when the nested loop has ended.
    g_onSocket = [hwnd, id](UINT_PTR socket) {
        if (socket != 7010)
            return;
        PostMessageA(hwnd, WM_CLIENT_TIME, (WPARAM)id, 0);
        PostMessageA(hwnd, WM_CLIENT_SOCKET, 7011, FD_READ);
        PumpFor(60);
        PostMessageA(hwnd, WM_CLIENT_SOCKET, 7012, FD_READ);
    };
    PostMessageA(hwnd, WM_CLIENT_SOCKET, 7010, FD_READ);
    ASSERT_TRUE(PumpUntil([] { return g_log.size() >= 3; }, 3000));
    PumpFor(50);
    // The timer ran in the nested loop and only asked for a drain; the socket
    // message dispatched there was dropped; the one queued afterwards ran when
    // the first socket event returned.
    EXPECT_EQ(g_log, (std::vector<std::string>{"socket 7010", "timer", "socket 7012"}));
}

// ---- the tick ----

TEST_F(LoopTest, RepeatScheduleOnAControlledTick)
{
    LoopDlg& d = Make();
    d.SetTickLag(0.1);
    ASSERT_DOUBLE_EQ(d.GetTickLag(), 0.1);
    d.fakeClock = true;
    d.now = 1000000;
    d.PressRepeatKey(VK_LEFT);
    const LONGLONG t0 = d.now;
    // Ticks every 25 ms for half a second: the first repeat comes 175 ms
    // after the key went down, then one at every tick.
    std::vector<LONGLONG> repeats;
    for (int i = 1; i <= 20; ++i) {
        d.now = t0 + i * 25000;
        size_t before = d.keys.size();
        d.Tick_CIO();
        for (size_t k = before; k < d.keys.size(); ++k)
            if (d.keys[k].message == WM_CLIENT_KEYREPEAT) {
                EXPECT_EQ(d.keys[k].key, (WPARAM)VK_LEFT);
                repeats.push_back(d.keys[k].at - t0);
            }
    }
    ASSERT_FALSE(repeats.empty());
    EXPECT_EQ(repeats[0], 175000);
    for (size_t i = 1; i < repeats.size(); ++i)
        EXPECT_EQ(repeats[i] - repeats[i - 1], 25000);
    EXPECT_EQ(repeats.size(), 14u);   // 175 ms ... 500 ms

    // Released between two ticks: the next tick sends the key-up, no repeat.
    d.keys.clear();
    d.down.erase(VK_LEFT);
    d.now += 25000;
    d.Tick_CIO();
    ASSERT_EQ(d.keys.size(), 1u);
    EXPECT_EQ(d.keys[0].message, (UINT)WM_KEYUP);
    EXPECT_EQ(d.keys[0].key, (WPARAM)VK_LEFT);
    EXPECT_EQ(d.GetHeldKeys().repeatKey, 0);
    d.now += 25000;
    d.Tick_CIO();
    EXPECT_EQ(d.keys.size(), 1u);
}

TEST_F(LoopTest, ASecondRepeatKeyTakesOverAndGivesBack)
{
    LoopDlg& d = Make();
    d.SetTickLag(0.05);
    d.fakeClock = true;
    d.now = 0;
    d.PressRepeatKey(VK_LEFT);
    d.now = 100000;
    d.Tick_CIO();
    EXPECT_EQ(d.Repeats(), 1);
    // Alt held on the second key: its key-up is the system one.
    d.PressRepeatKey(VK_UP);
    d.GetHeldKeys().flags[VK_UP] = 0x11;
    d.keys.clear();
    d.now = 200000;
    d.Tick_CIO();
    ASSERT_EQ(d.keys.size(), 1u);
    EXPECT_EQ(d.keys[0].key, (WPARAM)VK_UP);
    // Releasing it gives the repeat back to the key still held.
    d.down.erase(VK_UP);
    d.keys.clear();
    d.now = 300000;
    d.Tick_CIO();
    ASSERT_EQ(d.keys.size(), 2u);
    EXPECT_EQ(d.keys[0].message, (UINT)WM_SYSKEYUP);
    EXPECT_EQ(d.keys[0].key, (WPARAM)VK_UP);
    EXPECT_EQ(d.keys[1].message, (UINT)WM_CLIENT_KEYREPEAT);
    EXPECT_EQ(d.keys[1].key, (WPARAM)VK_LEFT);
}

TEST_F(LoopTest, AReleaseTheKeyHandlingIgnoresStillEndsTheRepeat)
{
    LoopDlg& d = Make();
    d.fakeClock = true;
    d.releaseOnKeyUp = false;   // e.g. no focus window: the key-up is not taken
    d.PressRepeatKey(VK_LEFT);
    d.PressRepeatKey(VK_RIGHT);
    d.down.clear();
    d.now += 10 * LoopDlg::kFrequency;
    d.Tick_CIO();   // must return
    EXPECT_EQ(d.GetHeldKeys().repeatKey, 0);
    EXPECT_EQ(d.GetHeldKeys().stackCount, 0);
    EXPECT_EQ(d.GetHeldKeys().flags[VK_LEFT], 0);
    EXPECT_EQ(d.Repeats(), 0);
}

TEST_F(LoopTest, TickPumpsKeysAndDoesNothingWhileQuitting)
{
    LoopDlg& d = Make();
    PostMessageA(d.m_hWnd, WM_KEYDOWN, 'A', 0);
    d.Tick_CIO();
    EXPECT_FALSE(Queued(d.m_hWnd, WM_KEYDOWN));

    d.PressRepeatKey(VK_LEFT);
    d.down.clear();
    d.SetQuitting();
    PostMessageA(d.m_hWnd, WM_KEYDOWN, 'B', 0);
    d.keys.clear();
    d.Tick_CIO();
    EXPECT_TRUE(Queued(d.m_hWnd, WM_KEYDOWN));
    EXPECT_TRUE(d.keys.empty());
    EXPECT_EQ(d.GetHeldKeys().repeatKey, VK_LEFT);
}

// A tick that runs inside a pop-up menu's loop leaves the keys to the menu.
static LoopDlg* g_menuDlg;
static bool g_keyKeptForMenu;
static void CALLBACK TickInsideTheMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    HWND menu = FindWindowA("#32768", nullptr);
    PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    g_menuDlg->Tick_CIO();
    MSG m;
    g_keyKeptForMenu = PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) != 0;
    EndMenu();
}

TEST_F(LoopTest, ATickInsideAMenusLoopLeavesItsKeys)
{
    LoopDlg& d = Make();
    g_menuDlg = &d;
    g_keyKeptForMenu = false;
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, "one");
    AppendMenuA(menu, MF_STRING, 2, "two");
    SetTimer(nullptr, 0, 100, TickInsideTheMenu);
    TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, d.m_hWnd, nullptr);
    DestroyMenu(menu);
    EXPECT_TRUE(g_keyKeptForMenu);
    // Outside a menu the tick takes keys again.
    PostMessageA(d.m_hWnd, WM_KEYDOWN, 'A', 0);
    d.Tick_CIO();
    EXPECT_FALSE(Queued(d.m_hWnd, WM_KEYDOWN));
}

TEST_F(LoopTest, PumpsNeverLoseAQuitMessage)
{
    LoopDlg& d = Make();
    PostQuitMessage(5);
    d.Tick_CIO();
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);

    // The splash pump takes the quit message and posts it again; the
    // client's own messages stay queued.
    PostMessageA(d.m_hWnd, WM_CLIENT_CONFIRMLINK, 0, 0);
    PostQuitMessage(6);
    for (int i = 0; i < 100 && d.PumpSplashMessage(); ++i) {
        MSG q;
        if (PeekMessageA(&q, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
            break;
    }
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 6u);
    EXPECT_TRUE(Queued(d.m_hWnd, WM_CLIENT_CONFIRMLINK));
}

// ---- deferred requests ----

TEST_F(LoopTest, ARequestPostsOnceAndIsDeletedByItsHandler)
{
    LoopDlg& d = Make();
    DeferredRequest* r = d.NewDeferredRequest();
    r->text3 = "orvane://127.0.0.1:5000";
    ASSERT_EQ(r->Start(d.m_hWnd, WM_CLIENT_CONFIRMLINK), 1);
    EXPECT_EQ(d.GetDeferredRequestCount(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !d.runs.empty(); }, 3000));
    PumpFor(50);
    ASSERT_EQ(d.runs.size(), 1u);
    EXPECT_EQ(d.runs[0].message, (UINT)WM_CLIENT_CONFIRMLINK);
    EXPECT_EQ(d.runs[0].text, "orvane://127.0.0.1:5000");
    EXPECT_EQ(d.GetDeferredRequestCount(), 0);
    EXPECT_EQ(DeferredRequest::LiveCount(), liveBefore);
}

TEST_F(LoopTest, AWorldCloseDeletesARequestWhoseMessageIsPosted)
{
    LoopDlg& d = Make();
    DeferredRequest* r = d.NewDeferredRequest();
    ASSERT_EQ(r->Start(d.m_hWnd, WM_CLIENT_CONFIRMRUN), 1);
    // Let only the timer run until its message waits in the queue.
    DWORD start = GetTickCount();
    while (!Queued(d.m_hWnd, WM_CLIENT_CONFIRMRUN) && GetTickCount() - start < 3000) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(1);
    }
    ASSERT_TRUE(Queued(d.m_hWnd, WM_CLIENT_CONFIRMRUN));
    d.ResetResources_CIO();
    EXPECT_EQ(d.GetDeferredRequestCount(), 0);
    EXPECT_EQ(DeferredRequest::LiveCount(), liveBefore);
    PumpFor(100);
    EXPECT_TRUE(d.runs.empty());
}

TEST_F(LoopTest, MessagesNamingNoQueuedRequestAreIgnored)
{
    LoopDlg& d = Make();
    DeferredRequest* gone = d.NewDeferredRequest();
    d.RemoveDeferredRequest(gone);
    EXPECT_EQ(DeferredRequest::LiveCount(), liveBefore);
    d.RemoveDeferredRequest(gone);   // not queued any more: nothing deleted twice
    d.RemoveDeferredRequest(nullptr);
    EXPECT_EQ(DeferredRequest::LiveCount(), liveBefore);

    DeferredRequest* r = d.NewDeferredRequest();
    r->text3 = "live";
    // Forged and stale messages, all posted before the request's own.
    PostMessageA(d.m_hWnd, WM_CLIENT_CONFIRMLINK, 0, (LPARAM)gone);
    PostMessageA(d.m_hWnd, WM_CLIENT_CONFIRMLINK, 0, (LPARAM)0x12345678);
    PostMessageA(d.m_hWnd, WM_CLIENT_FILEPROMPT, 0, (LPARAM)r);       // another kind
    PostMessageA(d.m_hWnd, WM_CLIENT_CONFIRMDOWNLOAD, 0, (LPARAM)r);  // another kind
    PumpFor(50);
    EXPECT_TRUE(d.runs.empty());
    EXPECT_TRUE(d.IsDeferredRequestQueued(r));
    ASSERT_EQ(r->Start(d.m_hWnd, WM_CLIENT_CONFIRMLINK), 1);
    ASSERT_TRUE(PumpUntil([&] { return !d.runs.empty(); }, 3000));
    // A copy of its message arriving later finds nothing.
    PostMessageA(d.m_hWnd, WM_CLIENT_CONFIRMLINK, 0, (LPARAM)r);
    PumpFor(50);
    ASSERT_EQ(d.runs.size(), 1u);
    EXPECT_EQ(d.runs[0].text, "live");
}

// A file prompt's request is built outside the queue: its message still
// reaches the prompt's work, once, also across a world close that found the
// message already posted; a forged copy finds nothing.
TEST_F(LoopTest, ARequestOutsideTheQueueIsTakenByItsMessage)
{
    LoopDlg& d = Make();
    DeferredRequest* r = d.NewUnqueuedRequest();
    r->text3 = "file prompt";
    EXPECT_EQ(d.GetDeferredRequestCount(), 0);
    ASSERT_EQ(r->Start(d.m_hWnd, WM_CLIENT_FILEPROMPT), 1);
    DWORD start = GetTickCount();
    while (!Queued(d.m_hWnd, WM_CLIENT_FILEPROMPT) && GetTickCount() - start < 3000) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(1);
    }
    ASSERT_TRUE(Queued(d.m_hWnd, WM_CLIENT_FILEPROMPT));
    d.ResetResources_CIO();
    PostMessageA(d.m_hWnd, WM_CLIENT_CONFIRMLINK, 0, (LPARAM)r);   // another kind
    ASSERT_TRUE(PumpUntil([&] { return !d.runs.empty(); }, 3000));
    PostMessageA(d.m_hWnd, WM_CLIENT_FILEPROMPT, 0, (LPARAM)r);    // a copy, after the delete
    PumpFor(50);
    ASSERT_EQ(d.runs.size(), 1u);
    EXPECT_EQ(d.runs[0].message, (UINT)WM_CLIENT_FILEPROMPT);
    EXPECT_EQ(d.runs[0].text, "file prompt");
    EXPECT_EQ(d.GetUnqueuedRequestCount(), 0);
    EXPECT_EQ(DeferredRequest::LiveCount(), liveBefore);
}

TEST_F(LoopTest, AWorldCloseDuringARequestsWorkLeavesThatRequestAlone)
{
    LoopDlg& d = Make();
    DeferredRequest* waiting = d.NewDeferredRequest();
    DeferredRequest* r = d.NewDeferredRequest();
    r->text3 = "first";
    int liveInside = -1;
    std::string textInside;
    d.onRun = [&](DeferredRequest* running) {
        // The world closes inside the work (a socket event in its nested loop).
        d.ResetResources_CIO();
        liveInside = DeferredRequest::LiveCount();
        textInside = (const char*)running->text3;
    };
    ASSERT_EQ(r->Start(d.m_hWnd, WM_CLIENT_CONFIRMLINK), 1);
    ASSERT_TRUE(PumpUntil([&] { return !d.runs.empty(); }, 3000));
    EXPECT_EQ(liveInside, liveBefore + 1);   // the waiting one went, the running one stayed
    EXPECT_EQ(textInside, "first");
    EXPECT_FALSE(d.IsDeferredRequestQueued(waiting));
    EXPECT_EQ(DeferredRequest::LiveCount(), liveBefore);
}

// ---- timers 100 and 101 ----

TEST_F(LoopTest, TheQuitFallbackTimerEndsTheModalLoop)
{
    LoopDlg d;
    // A quit whose answers never come: only the fallback timer ends it.
    d.onInit = [&] { d.ArmQuitFallback(150); };
    DWORD start = GetTickCount();
    INT_PTR result = d.DoModal();
    DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_GE(elapsed, 140u);
    EXPECT_LT(elapsed, 20000u);
    EXPECT_GE(DrainQuit(), 1);
}

TEST_F(LoopTest, ReconnectTimerPrintsOnceAndReconnects)
{
    LoopDlg& d = Make();
    auto failed = [&] {
        for (auto& s : d.system)
            if (s.find("could not be reached") != std::string::npos)
                return true;
        return false;
    };
    PumpUntil(failed, 3000);   // the start-up's own connection attempt
    d.system.clear();
    d.StartReconnect_CIO();
    d.StartReconnect_CIO();
    ASSERT_EQ(d.system.size(), 1u);
    EXPECT_EQ(d.system[0], "Reconnecting in 10 seconds...\n");
    EXPECT_TRUE(d.IsReconnectPending());
    // The timer's message, without the ten seconds' wait.
    d.OnTimer(kReconnectTimerId);
    EXPECT_FALSE(d.IsReconnectPending());
    EXPECT_TRUE(PumpUntil(failed, 5000));
    // A new reconnect can be started once the timer has gone.
    d.system.clear();
    d.StartReconnect_CIO();
    EXPECT_EQ(d.system.size(), 1u);
    d.Reconnect();
    EXPECT_FALSE(d.IsReconnectPending());
}

// ---- links ----

namespace {
std::vector<std::string> g_started;
int RecordStart(const char*, const char* line)
{
    g_started.push_back(line);
    return 1;
}
} // namespace

TEST_F(LoopTest, TheCoresWebLinksOpenInTheBrowser)
{
    LoopDlg& d = Make();
    HKEY root;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\CorvelleTests\\LoopLink", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &root, nullptr),
              ERROR_SUCCESS);
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(root, "Htm\\shell\\open\\command", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const char command[] = "\"C:\\Web\\web.exe\" \"%1\"";
    RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)command, sizeof(command));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(root, ".htm", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)"Htm", 4);
    RegCloseKey(key);
    CLink::SetRegistryRoots(root, root);
    CLink::Launcher recorder = {RecordStart, nullptr, nullptr};
    CLink::SetLauncher(&recorder);
    g_started.clear();

    d.BrowseLink_CIO("http://example.org/page");
    d.BrowseLink_CIO("-remote http://evil/");
    d.BrowseLink_CIO("orvane://127.0.0.1:5000");
    d.BrowseLink_CIO(nullptr);

    CLink::SetLauncher(nullptr);
    CLink::SetRegistryRoots(nullptr, nullptr);
    RegCloseKey(root);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\CorvelleTests\\LoopLink");
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0], "\"C:\\Web\\web.exe\"  \"http://example.org/page\"");
}
