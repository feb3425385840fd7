// The main dialog in this process: start-up, the quit sequence, world close,
// the options window and the small call-backs, on real (hidden) windows.
#include "app_test_main.h"
#include <gtest/gtest.h>

#include "app/OptionsDlg.h"
#include "app/PackagedGame.h"
#include "app/WclientDlg.h"
#include "app/resource.h"

#include "mirelith/config.h"
#include "mirelith/orvanelib.h"

#include "background.h"
#include "command_line_dlg.h"
#include "dialog_pump.h"
#include "hostrel_server.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The dialog with the command line given by the test.
class TestDlg : public apptest::CommandLineDlg {
public:
    using CommandLineDlg::CommandLineDlg;

    const CString& LastNotAvailable() const { return m_notAvailable; }
    int WorldDebug() const { return m_worldDebug; }
    int WorldLocal() const { return m_worldLocal; }
    // Sets the flag directly, so that a test can reach the branch of ConnectionClosed_CIO that
    // quits after a skin without loading one.
    void MarkSkinShown() { m_skinShown = 1; }

    using CWclientDlg::OnCancel;
    using CWclientDlg::OnOK;
    using CWclientDlg::PreTranslateMessage;
};

using apptest::DrainQuit;
using apptest::Pump;
using apptest::PumpUntil;

// Holds one dialog at a time and clears what outlives it: the connect-or-launch flags, the
// guest-login setting, a waiting quit message and the crash trace switch. Without this the result
// of a test would depend on the tests that ran before it.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flags are static and so survive the dialog. A launch tried in one test would
        // otherwise make ConnectOrLaunch_CIO answer "tried already" in the next.
        CWclientDlg::ResetConnectOrLaunchFlags();
        // A null value takes the setting back to its default, which
        // GuestLoginFollowsTheConfiguration expects to allow the guest login.
        SetUserConfig("guest-login", nullptr, 1);
        DrainQuit();
    }
    void TearDown() override
    {
        // The dialog goes before the drain, so that a quit message posted while it is torn down is
        // removed as well and cannot be counted by the next test.
        dlg.reset();
        DrainQuit();
        orvane_crash_trace = 0;
    }

    // Creates the dialog modeless, so WM_INITDIALOG is handled inside Create and the start-up has
    // run when this returns. The reference is good until dlg is reset. A test that needs a second
    // dialog calls dlg.reset() first, because the new object is constructed here before the old
    // one is deleted. The check is an EXPECT since ASSERT needs a function that returns void.
    TestDlg& Make(std::vector<std::string> args)
    {
        dlg.reset(new TestDlg(std::move(args)));
        EXPECT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        return *dlg;
    }

    std::unique_ptr<TestDlg> dlg;
};

// ---- start-up ----

TEST(CommandLine, OptionsWithoutCaseAndTheFirstPlainWord)
{
    // A safety of -1 means that no option chose a level. The last such option wins: "-safe",
    // "-trusted", "world:5", "-pager", "other" gives 1 and then 0 for the level, keeps "world:5"
    // as the address and still takes "-pager" after it. An option has to match as a whole word, so
    // "-trace-x" does not switch the trace on, and a lone "-" is not taken as the address.
    struct Case {
        std::vector<std::string> args;
        int trace, pager, safety;
        const char* address;
    } cases[] = {
        {{"-TRACE"}, 1, 0, -1, ""},
        {{"-Pager"}, 0, 1, -1, ""},
        {{"-foo"}, 0, 0, -1, ""},
        {{"first", "second"}, 0, 0, -1, "first"},
        {{"-trusted"}, 0, 0, 0, ""},
        {{"-Safe"}, 0, 0, 1, ""},
        {{"-ULTRASEFE"}, 0, 0, 2, ""},
        {{"-ultrasafe", "-trace-x"}, 0, 0, -1, ""},
        {{"-safe", "-trusted", "world:5", "-pager", "other"}, 0, 1, 0, "world:5"},
        {{"-", "x"}, 0, 0, -1, "x"},
    };
    for (auto& c : cases) {
        // ParseCommandLine writes this global too, so a value left by the "-TRACE" row would fail
        // the rows after it.
        orvane_crash_trace = 0;
        CWclientDlg d;
        std::vector<std::string> args = c.args;
        // The parser expects the program name in the first place, as main gets it, and does not
        // take it for the address.
        args.insert(args.begin(), "corvelle.exe");
        std::vector<char*> words;
        // The loop must go by reference: words keeps pointers into the strings held by args, and
        // pointers into copies would dangle. For the same reason args may not change between here
        // and the parse.
        for (auto& a : args)
            words.push_back(&a[0]);
        d.ParseCommandLine((int)words.size(), words.data());
        SCOPED_TRACE(args.size() > 1 ? args[1] : "");
        EXPECT_EQ(d.IsTraceOn(), c.trace);
        EXPECT_EQ(orvane_crash_trace, c.trace);
        EXPECT_EQ(d.IsPagerMode(), c.pager);
        EXPECT_EQ(d.GetPendingSafetyLevel(), c.safety);
        EXPECT_STREQ((const char*)d.GetWorldAddress(), c.address);
    }
    orvane_crash_trace = 0;
}

TEST(StartupPopup, SwitchByAddressAndMode)
{
    struct Case {
        const char* address;
        int normal, pager, packaged;
    } cases[] = {
        {"#tag", -1, -1, -1},
        {"/path", -1, -1, -1},
        {"?query", -1, -1, -1},
        {"file://C:/worlds/demo.tqw", 1, 0, 0},
        {"FILE://x", 1, 0, 0},
        {"127.0.0.1:5000", 1, 0, 0},
        {"", 1, 0, 0},
        {"orvane://127.0.0.1:5000", -1, -1, -1},
        {"http://example.org/", -1, -1, -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(CWclientDlg::StartupPopupSwitch(c.address, 0, 0), c.normal);
        EXPECT_EQ(CWclientDlg::StartupPopupSwitch(c.address, 1, 0), c.pager);
        EXPECT_EQ(CWclientDlg::StartupPopupSwitch(c.address, 0, 1), c.packaged);
    }
}

TEST_F(DialogTest, StartupBuildsTheServicesAndStaysHidden)
{
    // The tests use this address wherever the dialog must stay open, since a dialog started
    // without an address ends itself, as NoAddressEndsOnceStartupIsDone shows.
    TestDlg& d = Make({"127.0.0.1:1"});
    EXPECT_FALSE(d.IsEnded());
    EXPECT_EQ(DrainQuit(), 0);
    EXPECT_FALSE(d.IsWindowVisible());

    COptionsDlg* options = d.GetOptionsDlg();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->m_hWnd != nullptr);
    EXPECT_TRUE(options->GetExStyle() & WS_EX_APPWINDOW);
    // For an owned pop-up window GetParent gives the owner, so this checks that the main dialog
    // owns the options window.
    EXPECT_EQ(options->GetParent()->m_hWnd, d.m_hWnd);
    // A plain address in normal mode sets the switch before creation, so the
    // start-up timer runs and pop-ups wait for it.
    EXPECT_EQ(options->GetStartupPopup(), 1);
    EXPECT_EQ(options->PopupTimerRunning(), 1);
    EXPECT_EQ(options->PopupsAllowed(), 0);

    EXPECT_TRUE(d.IsClientStarted());
    EXPECT_EQ(d.GetSupportedGlitz(), 127);
    EXPECT_STRNE((const char*)d.GetResourceCache().GetDir(), "");
    EXPECT_EQ(d.GetWorldRenderManager().GetIconWidth(), 32);
    EXPECT_EQ(d.GetWorldRenderManager().GetIconHeight(), 32);
    EXPECT_EQ(d.GetSmallRenderManager().GetIconWidth(), 16);
    EXPECT_TRUE(d.GetWorldRenderManager().IsInitialized());
    EXPECT_TRUE(d.GetSmallRenderManager().IsInitialized());
    EXPECT_EQ(d.GetSoundManager().GetCacheList(), &d.GetResourceCache());
    EXPECT_NE(d.GetAppIcon(), nullptr);
    EXPECT_EQ(d.GetIcon(TRUE), d.GetAppIcon());

    // Showing the dialog never makes it visible.
    d.ShowWindow(SW_SHOW);
    EXPECT_FALSE(d.IsWindowVisible());

    // DestroyWindow runs the shut-down before it returns. The C++ object stays alive in dlg, which
    // is why its state can still be asked for below.
    d.DestroyWindow();
    EXPECT_FALSE(d.IsClientStarted());
    EXPECT_TRUE(d.IsQuitting());
    EXPECT_EQ(d.GetOptionsDlg(), nullptr);
}

TEST_F(DialogTest, StartupPopupSwitchLeftAloneOrCleared)
{
    TestDlg& d = Make({"orvane://127.0.0.1:1"});
    EXPECT_EQ(d.GetOptionsDlg()->GetStartupPopup(), 0);
    EXPECT_EQ(d.GetOptionsDlg()->PopupTimerRunning(), 0);
    EXPECT_EQ(d.GetOptionsDlg()->PopupsAllowed(), 1);
    dlg.reset();
    TestDlg& p = Make({"-pager", "127.0.0.1:1"});
    EXPECT_EQ(p.GetOptionsDlg()->GetStartupPopup(), 0);
    EXPECT_EQ(p.GetOptionsDlg()->PopupTimerRunning(), 0);
}

TEST_F(DialogTest, NoAddressEndsOnceStartupIsDone)
{
    // An unknown option is dropped and is not taken for an address, so this dialog starts with
    // none.
    TestDlg& d = Make({"-foo"});
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(d.ModalResult(), IDOK);
    EXPECT_EQ(DrainQuit(), 1);
    // The rest of the start-up still ran.
    EXPECT_NE(d.GetOptionsDlg(), nullptr);
    EXPECT_TRUE(d.IsClientStarted());
}

TEST_F(DialogTest, EnterAndEscapeDoNotEndTheDialog)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    // The result is compared with its value before the keys, so the test does not depend on what a
    // dialog that has not ended holds there.
    int before = d.ModalResult();
    for (WPARAM key : {(WPARAM)VK_RETURN, (WPARAM)VK_ESCAPE}) {
        // A modeless dialog has no modal loop to pass keys through PreTranslateMessage, so the
        // test calls it directly. The WM_COMMAND messages below cover the other way in, the
        // commands that Windows makes of Enter and Escape.
        MSG msg = {};
        msg.hwnd = d.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        d.PreTranslateMessage(&msg);
    }
    d.SendMessage(WM_COMMAND, IDOK, 0);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    Pump();
    EXPECT_TRUE(::IsWindow(d.m_hWnd));
    EXPECT_EQ(d.ModalResult(), before);
    EXPECT_FALSE(d.IsEnded());
}

// The modal run: Enter and Escape reach the dialog's loop and do not end it;
// only the test's own EndDialog does.
TEST_F(DialogTest, EnterAndEscapeInTheModalLoop)
{
    // Timer procedures get no user pointer, and a local struct cannot use the automatic variables
    // of its function, so the dialog is handed over in a static.
    static TestDlg* modal = nullptr;
    // Make is not used here because DoModal creates the window itself.
    dlg.reset(new TestDlg({"127.0.0.1:1"}));
    modal = dlg.get();
    struct Poster {
        static void CALLBACK Keys(HWND, UINT, UINT_PTR id, DWORD)
        {
            // A timer without a window gets its id from Windows, and the id passed in is how the
            // procedure learns it. Such timers repeat, so each one is stopped on its first run.
            KillTimer(nullptr, id);
            HWND h = modal->m_hWnd;
            PostMessageA(h, WM_KEYDOWN, VK_RETURN, 0);
            PostMessageA(h, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageA(h, WM_COMMAND, IDOK, 0);
            PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
            // The second timer leaves the loop 200 ms to handle the four posted messages before
            // the dialog is ended.
            SetTimer(nullptr, 0, 200, End);
        }
        static void CALLBACK End(HWND, UINT, UINT_PTR id, DWORD)
        {
            KillTimer(nullptr, id);
            modal->EndDialog(1234);
        }
    };
    SetTimer(nullptr, 0, 100, Poster::Keys);
    // 1234 is neither IDOK nor IDCANCEL, so this result shows that End closed the dialog and not
    // one of the keys. The timer has to be set before, as DoModal does not return until then.
    EXPECT_EQ(dlg->DoModal(), 1234);
    modal = nullptr;
}

// ---- connecting ----

TEST_F(DialogTest, ConnectOrLaunchConnectsOnce)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    // With a first argument of 1 the call asks for a connection. Repeated calls, with 1 or 0,
    // still answer true and neither end the dialog nor post a quit message.
    EXPECT_TRUE(d.ConnectOrLaunch_CIO(1, 0));
    EXPECT_TRUE(d.ConnectOrLaunch_CIO(1, 0));
    EXPECT_TRUE(d.ConnectOrLaunch_CIO(0, 0));
    EXPECT_FALSE(d.IsEnded());
    EXPECT_EQ(DrainQuit(), 0);
}

TEST_F(DialogTest, ConnectOrLaunchRemoteAddressLogsInAsGuest)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    EXPECT_TRUE(d.ConnectOrLaunch_CIO(0, 0));
    EXPECT_EQ(d.GuestLoginMade(), 1);
    // The guest login made, the next call connects, and later ones do nothing.
    EXPECT_TRUE(d.ConnectOrLaunch_CIO(0, 0));
    EXPECT_TRUE(d.ConnectOrLaunch_CIO(0, 0));
    EXPECT_FALSE(d.IsEnded());
}

TEST_F(DialogTest, ConnectOrLaunchLaunchesOnce)
{
    TestDlg& d = Make({"world.tqw"});
    // The setting is read when the call is made, so it can change after the dialog exists. With
    // the guest login off, the call below goes straight to the pager program.
    SetUserConfig("guest-login", "off", 1);
    d.SetPagerProgram("paneloft_views_helper.exe");
    EXPECT_FALSE(d.ConnectOrLaunch_CIO(0, 0));   // the pager program started
    EXPECT_FALSE(d.IsEnded());
    EXPECT_FALSE(d.ConnectOrLaunch_CIO(0, 0));   // tried already: nothing
    EXPECT_FALSE(d.IsEnded());
    EXPECT_EQ(d.GuestLoginMade(), 0);
    EXPECT_EQ(DrainQuit(), 0);
}

TEST_F(DialogTest, ConnectOrLaunchWithoutPagerProgramEndsTheClient)
{
    TestDlg& d = Make({"world.tqw"});   // local address, guest login allowed
    d.SetPagerProgram("no-such-pager.exe");
    // One call takes two steps here: the guest login is made first, and since the address is local
    // the launch follows. It fails for want of the program, which ends the dialog and posts one
    // quit message.
    EXPECT_FALSE(d.ConnectOrLaunch_CIO(0, 0));
    EXPECT_EQ(d.GuestLoginMade(), 1);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(DrainQuit(), 1);
    // Once tried, a second call does nothing; a connect request now connects.
    EXPECT_TRUE(d.ConnectOrLaunch_CIO(0, 0));
    EXPECT_EQ(DrainQuit(), 0);
}

TEST_F(DialogTest, ConnectOrLaunchNoLaunchLeavesThePagerAlone)
{
    TestDlg& d = Make({"world.tqw"});
    SetUserConfig("guest-login", "off", 1);
    d.SetPagerProgram("no-such-pager.exe");
    // A second argument of 1 forbids the launch. The missing program would otherwise end the
    // client, as in the test above.
    EXPECT_TRUE(d.ConnectOrLaunch_CIO(0, 1));
    EXPECT_FALSE(d.IsEnded());
    // The call that did not launch counts as the one attempt, so this one answers false and still
    // does not look for the program.
    EXPECT_FALSE(d.ConnectOrLaunch_CIO(0, 1));
}

// ---- quitting ----

TEST_F(DialogTest, QuitTwiceSetsOneTimer)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    d.SetTitle_CIO("Demo", 3);
    d.Quit();
    EXPECT_TRUE(d.IsQuitting());
    EXPECT_STREQ((const char*)d.GetWorldTitle(), "");   // the world's resources were reset
    // KillTimer succeeds only if the timer exists, so it serves as the check and also removes the
    // timer. That lets the same call after the second Quit show that no new timer was set.
    EXPECT_TRUE(KillTimer(d.m_hWnd, kQuitTimerId));     // timer 100 ran
    EXPECT_EQ(DrainQuit(), 1);   // no world plays: the quit message ends the loop
    d.Quit();
    EXPECT_FALSE(KillTimer(d.m_hWnd, kQuitTimerId));    // and no second one
    EXPECT_EQ(DrainQuit(), 0);
}

TEST_F(DialogTest, QuitTimerEndsTheDialog)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    d.Quit();
    // Takes the quit message posted by Quit itself, so that the count at the end belongs to the
    // timer alone.
    DrainQuit();
    // The message is sent by hand to avoid waiting for the real interval.
    d.SendMessage(WM_TIMER, kQuitTimerId, 0);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(d.ModalResult(), IDOK);
    EXPECT_EQ(DrainQuit(), 1);
}

// While quitting, the dialog needs both call-backs, the server's shut-down and the core's quit.
// Each one records its arrival, and the one that comes second ends the dialog. This test and the
// next take the two orders.
TEST_F(DialogTest, ServerShutdownThenQuitCallbackEnds)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    int before = d.ModalResult();
    d.Quit();
    DrainQuit();
    d.ServerShutdown_SIO();
    EXPECT_EQ(d.ServerShutdownArrived(), 1);
    EXPECT_EQ(d.ModalResult(), before);
    d.Quit_CIO();
    EXPECT_EQ(d.ModalResult(), IDOK);
}

TEST_F(DialogTest, QuitCallbackThenServerShutdownEnds)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    int before = d.ModalResult();
    d.Quit();
    DrainQuit();
    d.Quit_CIO();
    EXPECT_EQ(d.QuitCallbackArrived(), 1);
    EXPECT_EQ(d.ModalResult(), before);
    d.ServerShutdown_SIO();
    EXPECT_EQ(d.ModalResult(), IDOK);
}

TEST_F(DialogTest, CallbacksBeforeQuitting)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    // No world plays: a server shut-down alone changes nothing.
    d.ServerShutdown_SIO();
    EXPECT_EQ(d.ServerShutdownArrived(), 0);
    EXPECT_FALSE(d.IsQuitting());
    // The core's quit call-back outside quitting starts the quit sequence.
    d.Quit_CIO();
    EXPECT_TRUE(d.IsQuitting());
    // The call-back that starts the sequence is not recorded as an arrival, so the dialog still
    // waits for another one after it.
    EXPECT_EQ(d.QuitCallbackArrived(), 0);
    EXPECT_EQ(DrainQuit(), 1);
}

// A ".quit" the player typed goes to the core; the world lets the client go
// and the core's quit call-back starts the quit sequence, whose own ".quit"
// reaches the core again. The dialog ends on the two call-backs, not on the
// fallback timer.
TEST_F(DialogTest, TypedQuitWithAWorldEndsOnTheCallbacks)
{
    std::string dir = testsupport::TempDir("corvelle-dialog-world");
    std::string world = dir + "stay.world";
    FILE* f = fopen(world.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The world sets its title when a player connects, so reading "Stay" back later shows that
    // this world was really reached.
    fputs("world \"Stay\"\non connect\n  title \"Stay\"\nend\n", f);
    fclose(f);
    testsupport::HostrelServer host;
    // The server is a local object and stops when the test body ends, before TearDown destroys the
    // dialog.
    ASSERT_TRUE(host.Start("corvelle-dialog-host", std::string(), world));
    std::string address = host.Address();

    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    TestDlg& d = Make({address});
    // Waits for the prompt, so that the ".quit" below goes to a world that is being played.
    ASSERT_TRUE(PumpUntil([&] { return d.PlayingPromptIsOn(); }, 20000));
    EXPECT_STREQ((const char*)d.GetWorldTitle(), "Stay");
    int before = d.ModalResult();
    d.CommandEvent(0, 0, 1);
    d.ParseCommand(".quit", 0, 1);
    d.CommandEvent(0, 0, 1);
    EXPECT_TRUE(PumpUntil([&] { return d.ModalResult() != before; }, 20000));
    EXPECT_EQ(d.ModalResult(), IDOK);
    EXPECT_TRUE(d.IsQuitting());
    // The fallback timer ends the dialog with IDOK too, so the result alone would not tell the two
    // ways apart. The two arrival flags do.
    EXPECT_EQ(d.QuitCallbackArrived(), 1);
    EXPECT_EQ(d.ServerShutdownArrived(), 1);
}

// ---- world close and the options window ----

TEST_F(DialogTest, ConnectionClosedShowsTheOptionsWindow)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    EXPECT_FALSE(d.GetOptionsDlg()->IsWindowVisible());
    d.ConnectionClosed_CIO();
    EXPECT_TRUE(d.GetOptionsDlg()->IsWindowVisible());
    EXPECT_FALSE(d.IsQuitting());
    // Visible already: nothing more happens.
    d.ConnectionClosed_CIO();
    EXPECT_FALSE(d.IsQuitting());
}

// These are the two cases in which a closed connection starts the quit sequence and does not bring
// up the options window.
TEST_F(DialogTest, ConnectionClosedQuitsInPagerModeOrAfterASkin)
{
    TestDlg& p = Make({"-pager", "127.0.0.1:1"});
    p.ConnectionClosed_CIO();
    EXPECT_TRUE(p.IsQuitting());
    // The first dialog's quit message is taken out before the second dialog is made in the same
    // thread.
    EXPECT_EQ(DrainQuit(), 1);
    dlg.reset();
    TestDlg& s = Make({"127.0.0.1:1"});
    s.MarkSkinShown();
    s.ConnectionClosed_CIO();
    EXPECT_TRUE(s.IsQuitting());
}

TEST_F(DialogTest, ResetResourcesForgetsTheWorld)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    d.SetTitle_CIO("Demo", 7);
    d.SetWorldDebug_CIO(1);
    d.SetWorldLocal_CIO(1);
    EXPECT_STREQ(d.GetLogBaseName(), "Demo");
    d.ResetResources_CIO();
    EXPECT_STREQ((const char*)d.GetWorldTitle(), "");
    EXPECT_EQ(d.WorldDebug(), 0);
    EXPECT_EQ(d.WorldLocal(), 0);
    EXPECT_EQ(d.GetSoundManager().GetSoundCount(), 0);
    // The reset empties the managers but leaves them ready, so another world can use them without
    // a new start-up.
    EXPECT_TRUE(d.GetWorldRenderManager().IsInitialized());
}

TEST_F(DialogTest, ShowOptionsDoesNothingOnceEnded)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    // Ending a modeless dialog this way leaves its windows in place, so the options window still
    // exists and the check is that ShowOptions_CIO refuses to show it.
    d.EndAndQuit();
    DrainQuit();
    d.ShowOptions_CIO(1);
    EXPECT_FALSE(d.GetOptionsDlg()->IsWindowVisible());
}

TEST_F(DialogTest, SetTitleAndWindowMode)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    d.SetTitle_CIO("Demo World", 345);
    CString caption;
    d.GetWindowText(caption);
    EXPECT_STREQ((const char*)caption, "Demo World");
    EXPECT_EQ(d.GetWorldVersion(), 345);
    // A null title is accepted and gives an empty log name.
    d.SetTitle_CIO(nullptr, 0);
    EXPECT_STREQ(d.GetLogBaseName(), "");

    d.ShowOptions_CIO(1);
    ASSERT_TRUE(d.GetOptionsDlg()->IsWindowVisible());
    // The mode goes on to the options window, which is hidden by the change. It is shown first so
    // that the hiding can be seen.
    d.SetWindowMode_CIO(5);
    EXPECT_EQ(d.GetWindowMode(), 5);
    EXPECT_EQ(d.GetOptionsDlg()->GetWindowMode(), 5);
    EXPECT_FALSE(d.GetOptionsDlg()->IsWindowVisible());
}

// The plain address starts the pause, during which PopupsAllowed is 0. The end of the pause allows
// pop-ups, stops the timer and shows what has been collected.
TEST_F(DialogTest, OptionsWindowStartupPauseThenPopUp)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    COptionsDlg* o = d.GetOptionsDlg();
    // During the start-up pause messages collect silently...
    d.PutsSystem_CIO("first message\n", 0);
    EXPECT_FALSE(o->IsWindowVisible());
    EXPECT_TRUE(o->HasMessages());
    // ...and the window shows once, when the pause ends.
    o->SendMessage(WM_TIMER, 1, 0);
    EXPECT_TRUE(o->IsWindowVisible());
    EXPECT_EQ(o->PopupsAllowed(), 1);
    EXPECT_EQ(o->PopupTimerRunning(), 0);
    // An empty message changes nothing.
    CString log = o->GetMessageLog();
    d.PutsSystem_CIO("", 0);
    EXPECT_STREQ((const char*)o->GetMessageLog(), (const char*)log);
}

TEST_F(DialogTest, ClosingTheTaskbarOptionsWindowEndsTheProgram)
{
    // With this address no start-up pause runs, so the options window is free to show at once.
    TestDlg& d = Make({"orvane://127.0.0.1:1"});
    COptionsDlg* o = d.GetOptionsDlg();
    d.ShowOptions_CIO(1);
    ASSERT_TRUE(o->IsWindowVisible());
    MSG esc = {};
    esc.hwnd = o->m_hWnd;
    esc.message = WM_KEYDOWN;
    esc.wParam = VK_ESCAPE;
    EXPECT_TRUE(o->PreTranslateMessage(&esc));   // Escape closes it
    EXPECT_FALSE(o->IsWindowVisible());
    EXPECT_EQ(DrainQuit(), 1);
    // Without the task-bar style, closing only hides.
    o->ModifyStyleEx(WS_EX_APPWINDOW, 0);
    o->ShowPopup();
    o->SendMessage(WM_CLOSE);
    EXPECT_FALSE(o->IsWindowVisible());
    EXPECT_EQ(DrainQuit(), 0);
}

TEST(PackagedGame, PlainProgramIsNotPackaged)
{
    EXPECT_EQ(ReadPackedGameId(nullptr), nullptr);
    EXPECT_EQ(ExtractPackedGameData(nullptr, "C:\\nowhere\\"), 0);
    // A hidden splash on the browser view.
    CWnd* splash = CreateHubSplash(nullptr, nullptr, "Maker.Game");
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->IsWindowVisible());
    // The splash belongs to the caller, who has to delete it.
    delete splash;
}

// ---- the small call-backs ----

TEST_F(DialogTest, SplashEvents)
{
    // Only a first argument of 0 together with a null text ends the dialog. A first argument of 1,
    // or any of the texts tried here, leaves it running.
    TestDlg& d = Make({"127.0.0.1:1"});
    d.SplashEvent_CIO(1, 0, nullptr);
    d.SplashEvent_CIO(0, 0, "<DELAY>");
    d.SplashEvent_CIO(0, 0, "other");
    EXPECT_FALSE(d.IsEnded());
    d.SplashEvent_CIO(0, 0, nullptr);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(DrainQuit(), 1);
}

TEST_F(DialogTest, OptionsOfTheClient)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    const char** names = nullptr;
    const char** forms = nullptr;
    // An ASSERT, because the lines below read two entries from each list. The position in the list
    // is also the number that SetOption_CIO takes, so 1 is "debug".
    ASSERT_EQ(d.GetOptionList_CIO(&names, &forms), 2);
    EXPECT_STREQ(names[0], "graphics-hwmode");
    EXPECT_STREQ(names[1], "debug");
    EXPECT_STREQ(forms[0], "on/off");
    EXPECT_STREQ(forms[1], "on/off");

    EXPECT_TRUE(d.SetOption_CIO(0, "OFF"));
    EXPECT_TRUE(d.SetOption_CIO(0, "on"));
    EXPECT_TRUE(d.SetOption_CIO(1, "ON"));
    EXPECT_EQ(d.IsDebugOption(), 1);
    EXPECT_TRUE(d.SetOption_CIO(1, "off"));
    EXPECT_EQ(d.IsDebugOption(), 0);
    // A null value is accepted and the debug option stays off.
    EXPECT_TRUE(d.SetOption_CIO(1, nullptr));
    EXPECT_EQ(d.IsDebugOption(), 0);
    // The list has two entries, so 2 is the first number past its end and is refused.
    EXPECT_FALSE(d.SetOption_CIO(2, "on"));
}

TEST_F(DialogTest, DebugTextOnlyWithTheDebugOptionOrTrace)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    d.PutsDebug_CIO("hidden line\n");
    // Find gives -1 when the text is absent, so this checks that the line never reached the log.
    EXPECT_EQ(d.GetOptionsDlg()->GetMessageLog().Find("hidden line"), -1);
    d.SetOption_CIO(1, "on");
    d.PutsDebug_CIO("shown line\n");
    EXPECT_NE(d.GetOptionsDlg()->GetMessageLog().Find("<span class=\"debug\">shown line\n</span>"),
              -1);
    dlg.reset();
    // The trace switch alone lets debug text through: the debug option is not set on this dialog.
    // The line also comes in by the server's call-back and not the client's.
    TestDlg& t = Make({"-trace", "127.0.0.1:1"});
    t.PutsDebug_SIO("traced line\n");
    EXPECT_NE(t.GetOptionsDlg()->GetMessageLog().Find("traced line"), -1);
}

TEST_F(DialogTest, LoginAndResourceAnswersOutsidePackagedMode)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    EXPECT_FALSE(d.IsPackaged());
    EXPECT_FALSE(d.LoginFailed_CIO());
    d.LoginAborted_CIO();
    EXPECT_TRUE(d.LoginResult_CIO(1, "ok"));
    EXPECT_FALSE(d.HasResourceFiles_CIO(1));
    EXPECT_FALSE(d.IsEnded());
}

// The value is read again at each call, so a change works without a new dialog. Only "on", in
// either case, allows the login; "yes" counts as a refusal.
TEST_F(DialogTest, GuestLoginFollowsTheConfiguration)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    EXPECT_TRUE(d.GuestLoginAllowed_CIO());   // default "on"
    SetUserConfig("guest-login", "ON", 1);
    EXPECT_TRUE(d.GuestLoginAllowed_CIO());
    SetUserConfig("guest-login", "off", 1);
    EXPECT_FALSE(d.GuestLoginAllowed_CIO());
    SetUserConfig("guest-login", "yes", 1);
    EXPECT_FALSE(d.GuestLoginAllowed_CIO());
}

// Fixes the answers that the core gets from call-backs with a constant result, so that an
// accidental change of one shows up here.
TEST_F(DialogTest, ConstantAnswersAndUnbuiltCallbacks)
{
    TestDlg& d = Make({"127.0.0.1:1"});
    EXPECT_TRUE(d.Reserved28_CIO(0, 0));
    EXPECT_EQ(d.Reserved34_CIO(0), 1);
    EXPECT_FALSE(d.Reserved36_CIO(0));
    EXPECT_TRUE(d.SetLaunchParams_CIO(0, ""));
    EXPECT_TRUE(d.Reserved38_CIO(0, 0));
    EXPECT_EQ(d.Reserved63_CIO(), 0);
    EXPECT_TRUE(d.Reserved66_CIO(0));
    EXPECT_TRUE(d.Reserved90_CIO(0, 0));
    EXPECT_EQ(d.Reserved99_CIO(0, 0, 0, 0, 0, 0), 1);
    EXPECT_FALSE(d.SkinIsLoaded_CIO());
    EXPECT_TRUE(d.NoSkinLoaded_CIO());
    EXPECT_EQ(d.GetMainWnd(), &d);

    EXPECT_EQ(d.GetElementType_CIO("main"), nullptr);   // no skin yet: nothing to name
    // Every call-back of the client and server objects is built now; the
    // hub's login call-backs (packaged games only) are tested with the hub.
    EXPECT_EQ(d.SoundCommand_CIO(nullptr), 0);   // no sound: nothing to do
    EXPECT_EQ(d.LookupCtrl(&d), nullptr);   // nothing registered
}

} // namespace

int main(int argc, char** argv)
{
    return apptest::RunAppTests(argc, argv, "corvelle_dialog_test");
}
