// The options window, its menu and dialogs, and the client command actions,
// with the main dialog in this process. Real dialogs are answered by a helper
// thread that finds them by title; screenshots are real files written and
// read back through the system's imaging codecs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "app/OptionsDlg.h"
#include "app/dialogs/PrefsDlg.h"
#include "app/dialogs/ScreenshotName.h"
#include "app/resource.h"
#include "answer.h"
#include "app_test_main.h"
#include "command_line_dlg.h"
#include "dialog_pump.h"
#include "dialogs/AboutDlg.h"
#include "map/ClientMapCtrl.h"
#include "map/MapRenderManager.h"
#include "mirelith/icons.h"

#include "mirelith/config.h"
#include "mirelith/paths.h"
#include "mirelith/pixels.h"

namespace {

using testsupport::Answer;
using testsupport::PostButtonClick;

using apptest::DrainQuit;
using apptest::Pump;
using apptest::PumpUntil;

// The main dialog with its three questions to the user (message box, command text, screenshot
// choice) answered by fields the test sets. Each override notes what it was asked, so a test can
// check a question as well as its effect. realBoxes and realCommandDialog hand the question to the
// real window instead, and then an Answer has to be in place to close it.
class TestDlg : public apptest::CommandLineDlg {
public:
    using CommandLineDlg::CommandLineDlg;

    int ShowMessageBox(const char* text, const char* title, UINT type) override
    {
        // Recorded before the branch, so real boxes end up in the list as well. The form is
        // "title: text", which is why the expected strings in the tests begin with "Error: ".
        boxes.push_back(std::string(title) + ": " + text);
        if (realBoxes)
            return CWclientDlg::ShowMessageBox(text, title, type);
        return boxAnswer;
    }
    int AskCommandText(CString& text) override
    {
        if (realCommandDialog)
            return CWclientDlg::AskCommandText(text);
        // Counts only the questions answered here; text is left as it came and 0 stands for
        // Cancel.
        ++commandDialogs;
        return 0;
    }
    int RunScreenshotDialog(ScreenshotChoice& choice) override
    {
        // The offered choice is copied before anything else, so a test can read the suggested
        // type, folder and name even when the dialog is then cancelled. An empty chosenPath is the
        // cancel case; otherwise the three chosen values are written back and 1 means OK.
        shown = choice;
        if (chosenPath.empty())
            return 0;
        choice.path = chosenPath.c_str();
        choice.type = chosenType;
        choice.folder = chosenFolder.c_str();
        return 1;
    }
    // With no target set, the dialog's own lookup runs. The first screenshot test relies on that
    // for its case without a map.
    CClientMapCtrl* ScreenshotMap() override { return target ? target : CWclientDlg::ScreenshotMap(); }

    void SetHosting(int on)
    {
        // The two members are set as a pair, so a test can't leave the mode saying one thing and
        // the port another.
        m_serverMode = on ? 2 : 0;
        m_hostingPort = on ? 7000 : -1;
    }
    void SetSkinFolder(const char* folder, int isDefault)
    {
        // A null folder is stored as an empty text, which is how the menu test says that there is
        // no skin folder.
        m_skinFolder = folder ? folder : "";
        m_skinFolderDefault = isDefault;
    }
    void SetTitle(const char* title) { m_worldTitle = title; }

    std::vector<std::string> boxes;
    int boxAnswer = IDCANCEL;
    int realBoxes = 0;
    int realCommandDialog = 0;
    int commandDialogs = 0;
    ScreenshotChoice shown;
    std::string chosenPath, chosenFolder;
    int chosenType = 1;
    CClientMapCtrl* target = nullptr;
};

// Holds one dialog at a time. A test that needs a second one resets dlg first and then calls Make
// again; the reference from the first Make is dead from that reset on.
class Dialogs : public ::testing::Test {
protected:
    TestDlg& Make(std::vector<std::string> args)
    {
        // The new dialog is constructed before reset destroys an old one, so without an earlier
        // dlg.reset() two main dialogs would exist together for a moment.
        dlg.reset(new TestDlg(std::move(args)));
        // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        return *dlg;
    }
    void TearDown() override
    {
        // The dialog is destroyed before DrainQuit runs, so a quit message posted while it closes
        // is already in the queue by then and is not left for the next test's message loop.
        dlg.reset();
        DrainQuit();
    }
    // A copy of the options window's log, empty when there is no dialog or no options window.
    // Tests note its size before an action and look only at what was added after it.
    std::string Log() const
    {
        return dlg && dlg->GetOptionsDlg() ? std::string(dlg->GetOptionsDlg()->GetMessageLog())
                                           : std::string();
    }
    std::unique_ptr<TestDlg> dlg;
};

// Returns at most 511 characters, and an empty text when the window is missing, since the buffer
// starts zeroed. For a window of this process the call sends WM_GETTEXT, so from a helper thread
// it needs the dialog's thread to be handling messages.
std::string Text(HWND h)
{
    char buf[512] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

// ---- the menu ----

// The options window's menu after its update handlers ran: one character per
// command, "x" enabled, "." greyed, in the order of kCommands.
const UINT kCommands[] = {ID_CLIENT_SCREENSHOT, ID_CLIENT_RECONNECT, ID_CLIENT_COMMAND,
                          ID_CLIENT_MACROS,     ID_CLIENT_EDIT_SKIN, ID_CLIENT_PREFERENCES,
                          ID_OPTIONS_QUIT,      ID_CLIENT_HOST,      ID_CLIENT_PROFILE,
                          ID_CLIENT_REBOOT,     ID_CLIENT_ABOUT,     ID_CLIENT_GENERAL};

// Runs the update handlers on each top-level popup and then reads the states by command id, which
// also searches the submenus. A command missing from the menu reads as greyed: GetMenuState gives
// -1 for it, and that has both tested bits set.
std::string EnabledItems(COptionsDlg* o)
{
    HMENU bar = ::GetMenu(o->m_hWnd);
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        o->UpdateMenu(GetSubMenu(bar, i));
    std::string out;
    for (UINT id : kCommands)
        out += (GetMenuState(bar, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) ? '.' : 'x';
    return out;
}

// Each row sets the inputs and compares the whole menu as one string. For {0, 0, 1, 0, 1} the
// world is local and has a skin folder, so edit skin and reboot are enabled, while host and
// profile stay greyed without hosting or debug: ".xxxxxx..xxx". The screenshot item is greyed in
// every row.
TEST_F(Dialogs, TheMenuFollowsTheWindowModeBitsAndTheHostingState)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    COptionsDlg* o = d.GetOptionsDlg();
    ASSERT_NE(::GetMenu(o->m_hWnd), nullptr);
    struct Case {
        unsigned short bits;
        int hosting, local, debug, skinFolder;
        const char* enabled;   // screenshot reconnect command macros editskin prefs quit host profile reboot about general
    } cases[] = {
        {0, 0, 0, 0, 0, ".xxx.xx...xx"},
        {0, 1, 1, 1, 1, ".xxxxxxxxxxx"},
        {0, 0, 1, 0, 1, ".xxxxxx..xxx"},
        {0, 0, 1, 1, 0, ".xxx.xx.xxxx"},
        // Bit 0 hides the features: quit, preferences, about and help stay,
        // and the profiler while the world is hosted here.
        {1, 1, 1, 1, 1, ".....xx.x.xx"},
        {1, 0, 1, 1, 1, ".....xx...xx"},
        // Bits 1 and 2 turn skin editing and macros around.
        {2, 0, 0, 0, 1, ".xxx.xx...xx"},
        {3, 0, 0, 0, 1, "....xxx...xx"},
        {4, 0, 0, 0, 1, ".xx.xxx...xx"},
        {5, 0, 0, 0, 1, "...x.xx...xx"},
        {6, 0, 0, 0, 1, ".xx..xx...xx"},
        {7, 0, 0, 0, 1, "...xxxx...xx"},
    };
    // Bits 1 and 2 work against bit 0. With bits 2 skin editing is greyed, but with bits 3 bit 0
    // has already taken it away and bit 1 brings it back, so "....xxx...xx" has edit skin enabled
    // and macros greyed. The same dialog serves all rows, so all five inputs are set again each
    // time.
    for (const Case& c : cases) {
        d.SetWindowMode_CIO(c.bits);
        d.SetHosting(c.hosting);
        d.SetWorldLocal_CIO((unsigned char)c.local);
        d.SetWorldDebug_CIO((unsigned char)c.debug);
        d.SetSkinFolder(c.skinFolder ? "C:\\skins\\Demo" : nullptr, 0);
        EXPECT_EQ(EnabledItems(o), c.enabled)
            << "bits " << c.bits << " hosting " << c.hosting << " local " << c.local << " debug "
            << c.debug << " folder " << c.skinFolder;
    }
    // The skin item's caption says which skin it edits.
    d.SetWindowMode_CIO(0);
    d.SetSkinFolder("C:\\skins\\default", 1);
    // Called for its side effect: the update handlers write the caption. The returned string is
    // not needed.
    EnabledItems(o);
    char caption[64] = {};
    GetMenuStringA(::GetMenu(o->m_hWnd), ID_CLIENT_EDIT_SKIN, caption, sizeof caption, MF_BYCOMMAND);
    EXPECT_STREQ(caption, "&Edit Default Skin");
    d.SetSkinFolder("C:\\skins\\Demo", 0);
    EnabledItems(o);
    GetMenuStringA(::GetMenu(o->m_hWnd), ID_CLIENT_EDIT_SKIN, caption, sizeof caption, MF_BYCOMMAND);
    EXPECT_STREQ(caption, "&Edit Skin");
    // The hosting state names the host item.
    o->SetStatus("Hosting on port 5000", "Change &Hosting...");
    // Read without running the update handlers first: SetStatus has to change the caption itself.
    GetMenuStringA(::GetMenu(o->m_hWnd), ID_CLIENT_HOST, caption, sizeof caption, MF_BYCOMMAND);
    EXPECT_STREQ(caption, "Change &Hosting...");
}

// Sending WM_COMMAND goes past the greyed menu items, so this checks that the handlers test bit 0
// themselves and do not count on the menu to keep commands away.
TEST_F(Dialogs, WithBitZeroTheCommandsAreIgnoredButQuitWorks)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    COptionsDlg* o = d.GetOptionsDlg();
    // With a local world, a reboot that got through would ask its question, and that would show up
    // in boxes.
    d.SetWorldLocal_CIO(1);
    d.SetWindowMode_CIO(1);
    for (UINT id : {ID_CLIENT_COMMAND, ID_CLIENT_REBOOT, ID_CLIENT_PROFILE, ID_CLIENT_HOST,
                    ID_CLIENT_SCREENSHOT, ID_CLIENT_RECONNECT})
        o->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    EXPECT_EQ(d.commandDialogs, 0);
    EXPECT_TRUE(d.boxes.empty());
    o->SendMessage(WM_COMMAND, MAKEWPARAM(ID_OPTIONS_QUIT, 0), 0);
    EXPECT_TRUE(d.IsQuitting());
    // Without bit 0 "&Command..." opens the command dialog.
    dlg.reset();
    TestDlg& e = Make({"127.0.0.1:9"});
    e.GetOptionsDlg()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CLIENT_COMMAND, 0), 0);
    EXPECT_EQ(e.commandDialogs, 1);
}

// ---- messages and pop-ups ----

TEST_F(Dialogs, PopUpsFollowTheRuleAndTheOption)
{
    // The start-up reads the configuration file: the values go there first.
    SetUserConfig("popup-messages", "on", 1);
    WriteConfig();
    TestDlg& d = Make({"127.0.0.1:1"});
    COptionsDlg* o = d.GetOptionsDlg();
    // Everything up to the WM_TIMER message below depends on the pause still running, so the test
    // stops here if it is not.
    ASSERT_EQ(o->PopupTimerRunning(), 1);
    // Held during the start-up pause, shown once when it ends (the timer's
    // message stands for the clock), without taking the activation.
    HWND active = GetActiveWindow();
    o->AddMessage("<span class=\"system\">held line\n</span>", 0, 0);
    EXPECT_FALSE(o->IsWindowVisible());
    // Sent, not posted, so the timer's handler has finished when the next line looks at the
    // window.
    o->SendMessage(WM_TIMER, 1, 0);
    EXPECT_TRUE(o->IsWindowVisible());
    EXPECT_EQ(GetActiveWindow(), active);
    // The view shows the text, not the markup.
    CString shown;
    o->GetMessageView().GetWindowText(shown);
    EXPECT_NE(shown.Find("held line"), -1);
    EXPECT_EQ(shown.Find("<span"), -1);
    // A message that also reached a default output never pops up.
    o->ShowWindow(SW_HIDE);
    // The second argument is the only difference between this message and the loud one below: 1
    // says it was already shown elsewhere.
    o->AddMessage("quiet line\n", 1, 0);
    EXPECT_FALSE(o->IsWindowVisible());
    o->AddMessage("loud line\n", 0, 0);
    EXPECT_TRUE(o->IsWindowVisible());
    // Unticking the box (a real click) stores the option and stops pop-ups.
    o->ShowWindow(SW_HIDE);
    o->GetDlgItem(IDC_OPTIONS_POPUP)->SendMessage(BM_CLICK);
    EXPECT_STREQ(GetConfig("popup-messages", "on", 1), "off");
    o->AddMessage("unwanted line\n", 0, 0);
    EXPECT_FALSE(o->IsWindowVisible());
    // The option governs the pop-up only; the text still has to reach the log.
    EXPECT_NE(o->GetMessageLog().Find("unwanted line"), -1);
    // A window started with the option off stays hidden after the pause too.
    dlg.reset();
    TestDlg& e = Make({"127.0.0.1:1"});
    COptionsDlg* p = e.GetOptionsDlg();
    EXPECT_EQ(p->IsDlgButtonChecked(IDC_OPTIONS_POPUP), (UINT)BST_UNCHECKED);
    // This window also starts in its pause, so the message is held first. The timer message then
    // ends the pause, and the window must stay hidden because of the option alone.
    p->AddMessage("during the pause\n", 0, 0);
    p->SendMessage(WM_TIMER, 1, 0);
    EXPECT_FALSE(p->IsWindowVisible());
    p->GetDlgItem(IDC_OPTIONS_POPUP)->SendMessage(BM_CLICK);
    EXPECT_STREQ(GetConfig("popup-messages", "on", 1), "on");
    p->AddMessage("wanted again\n", 0, 0);
    // Ticking the box takes effect at once in the running window, with no restart.
    EXPECT_TRUE(p->IsWindowVisible());
}

TEST_F(Dialogs, TheStyleSheetAndTheClearedView)
{
    // Pins the exact length of the style sheet, so any edit that makes it longer or shorter needs
    // this number changed too.
    EXPECT_EQ(std::strlen(COptionsDlg::MessageStyleSheet()), 401u);
    TestDlg& d = Make({"127.0.0.1:9"});
    COptionsDlg* o = d.GetOptionsDlg();
    o->AddMessage("<span class=\"error\">red line</span>", 0, 0);
    EXPECT_TRUE(o->HasMessages());
    // Two things have to be emptied: the record behind HasMessages and the text in the view. Each
    // is checked on its own below.
    o->ClearMessages();
    EXPECT_FALSE(o->HasMessages());
    CString shown;
    o->GetMessageView().GetWindowText(shown);
    EXPECT_EQ(shown.Find("red line"), -1);
}

// ---- the status bar ----

TEST_F(Dialogs, ProgressAndTheCancelButton)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    COptionsDlg* o = d.GetOptionsDlg();
    EXPECT_FALSE(o->GetCancelButton().IsWindowEnabled());
    // The percentage is held to 0..100: 150 is shown as 100, -5 as 0, and 42 goes through
    // unchanged.
    struct {
        int percent, shown;
    } cases[] = {{150, 100}, {-5, 0}, {42, 42}};
    for (auto& c : cases) {
        // The same number 3 is used in all three calls and again in Find(3) below, so the calls
        // update one transfer and do not add new ones.
        o->ShowProgress("Downloading map.png", 3, c.percent);
        EXPECT_EQ(o->GetProgressBar().GetPos(), c.shown) << c.percent;
    }
    EXPECT_TRUE(o->GetCancelButton().IsWindowEnabled());
    EXPECT_EQ(o->GetStatusBar().Find(3), 1);
    // The cancel button asks; "No" keeps the transfer, "Yes" ends it.
    o->ShowWindow(SW_SHOW);
    {
        // The helper has to exist before the click, because SendMessage does not return until the
        // question box is closed. The block ends this helper before the next one starts, as both
        // look for the title "Cancel".
        Answer no("Cancel", [](HWND box) { PostButtonClick(box, IDNO); });
        o->GetCancelButton().SendMessage(BM_CLICK);
        EXPECT_TRUE(no.Found());
    }
    EXPECT_EQ(o->GetStatusBar().Find(3), 1);
    {
        std::string question;
        Answer yes("Cancel", [&](HWND box) {
            // 0xFFFF is the control id Windows gives to the text of a message box.
            question = Text(GetDlgItem(box, 0xFFFF));
            PostButtonClick(box, IDYES);
        });
        o->GetCancelButton().SendMessage(BM_CLICK);
        EXPECT_TRUE(yes.Found());
        EXPECT_EQ(question, "Cancel current file download?");
    }
    EXPECT_EQ(o->GetStatusBar().Find(3), 0);
    EXPECT_EQ(o->GetProgressBar().GetPos(), 0);
    EXPECT_FALSE(o->GetCancelButton().IsWindowEnabled());
    // The panes' children sit inside their panes.
    CRect pane, bar;
    o->GetStatusBar().GetItemRect(1, &pane);
    // GetWindowRect gives screen coordinates while GetItemRect gives those of the status bar, so
    // the bar's rectangle is converted before the two are compared.
    o->GetProgressBar().GetWindowRect(&bar);
    o->GetStatusBar().ScreenToClient(&bar);
    EXPECT_EQ(bar, pane);
}

// ---- preferences, about, the command dialog ----

TEST_F(Dialogs, PreferencesSendOnlyTheChangedOptions)
{
    // The three options are given known values and written out before Make, since the outcome
    // depends on how the check boxes start.
    SetUserConfig("guest-login", "on", 1);
    SetUserConfig("sound", "on", 1);
    SetUserConfig("graphics-hwmode", "off", 1);
    WriteConfig();
    TestDlg& d = Make({"127.0.0.1:9"});
    d.SetWindowMode_CIO(1);   // works with bit 0 set too
    std::string checks;
    Answer prefs("Preferences", [&](HWND box) {
        // The starting states are read before any click. Expected is "xx.": guest and sound on,
        // hardware mode off.
        for (UINT id : {IDC_PREFS_GUEST, IDC_PREFS_SOUND, IDC_PREFS_HWMODE})
            checks += SendMessageA(GetDlgItem(box, id), BM_GETCHECK, 0, 0) == BST_CHECKED ? 'x' : '.';
        // Two of the three boxes are switched, one from on to off and one from off to on, and
        // guest is left alone to show that an untouched option keeps its value. The clicks are
        // sent, so both are done before OK is pressed.
        SendMessageA(GetDlgItem(box, IDC_PREFS_SOUND), BM_CLICK, 0, 0);
        SendMessageA(GetDlgItem(box, IDC_PREFS_HWMODE), BM_CLICK, 0, 0);
        PostButtonClick(box, IDOK);
    });
    d.GetOptionsDlg()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CLIENT_PREFERENCES, 0), 0);
    EXPECT_TRUE(prefs.Found());
    EXPECT_EQ(checks, "xx.");
    EXPECT_STREQ(GetConfig("sound", "on", 1), "off");
    EXPECT_STREQ(GetConfig("graphics-hwmode", "on", 1), "on");
    EXPECT_STREQ(GetConfig("guest-login", "on", 1), "on");
    // Cancel changes nothing.
    Answer cancel("Preferences", [&](HWND box) {
        SendMessageA(GetDlgItem(box, IDC_PREFS_GUEST), BM_CLICK, 0, 0);
        PostButtonClick(box, IDCANCEL);
    });
    d.GetOptionsDlg()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CLIENT_PREFERENCES, 0), 0);
    EXPECT_TRUE(cancel.Found());
    EXPECT_STREQ(GetConfig("guest-login", "on", 1), "on");
}

TEST_F(Dialogs, TheAboutBoxFollowsItsPicture)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    CRect outer, ok, credits, textRect;
    std::string caption, creditsCaption;
    int links = 0;
    // The measurements are taken on the helper thread while the box is open, as the window is gone
    // once the command returns. The results go out through captured variables and are checked
    // after SendMessage has come back.
    Answer about("About ORVANE", [&](HWND box) {
        caption = Text(box);
        GetWindowRect(box, &outer);
        GetWindowRect(GetDlgItem(box, IDOK), &ok);
        GetWindowRect(GetDlgItem(box, 1017), &credits);
        // From screen to client coordinates of the about box; a rectangle is passed as its two
        // corner points, hence the 2.
        MapWindowPoints(nullptr, box, (POINT*)&ok, 2);
        MapWindowPoints(nullptr, box, (POINT*)&credits, 2);
        // The credits box opens over it and lists its links.
        Answer creditsBox("Credits", [&](HWND c) {
            creditsCaption = Text(c);
            // Counts the link controls that exist. Only when every id from 0 to LinkCount - 1 has
            // a control does the sum equal LinkCount.
            for (int i = 0; i < CCreditsBox::LinkCount; ++i)
                links += GetDlgItem(c, CCreditsBox::LinkControlId(i)) != nullptr;
            PostButtonClick(c, IDOK);
        });
        // Posted, so this thread goes on at once to the credits helper and is not held up until
        // the credits box closes.
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(1017, BN_CLICKED), 0);
        creditsBox.Found();
        // Leaves time for the credits box to close and the about box to take input again before OK
        // is pressed.
        Sleep(200);
        PostButtonClick(box, IDOK);
    });
    d.SetWindowMode_CIO(1);   // works with bit 0 set too
    d.GetOptionsDlg()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_CLIENT_ABOUT, 0), 0);
    ASSERT_TRUE(about.Found());
    EXPECT_EQ(caption, "About ORVANE");
    // The outer size in pixels includes the frame and the caption bar, while the button tops below
    // are measured inside the client area.
    EXPECT_EQ(outer.Width(), 356);
    EXPECT_EQ(outer.Height(), 325);
    EXPECT_EQ(ok.top, 260);
    EXPECT_EQ(credits.top, 260);
    EXPECT_EQ(creditsCaption, "Credits");
    EXPECT_EQ(links, CCreditsBox::LinkCount);
}

TEST_F(Dialogs, TheAboutTextEndsAtTheBottomEdge)
{
    // A label with its own line break pushes "Version" to a third line.
    for (const char* label : {"ORVANE", "ORVANE\nPreview"}) {
        // The dialog is built directly to choose its label and version: 4 and 120 have to come out
        // as "Version 4.120".
        CAboutDlg about(label, 4, 120, nullptr);
        CRect client, text;
        Answer a("About ORVANE", [&](HWND box) {
            // Makes the box paint itself before it is measured and closed.
            RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            Sleep(200);
            GetClientRect(box, &client);
            PostButtonClick(box, IDOK);
        });
        about.DoModal();
        ASSERT_TRUE(a.Found());
        // The object outlives its window, so the text and its rectangle can still be read here.
        // The client rectangle could not, and was taken by the helper.
        text = about.GetTextRect();
        // Holds for the two-line and the three-line text alike, so extra lines have to grow
        // upwards from the bottom edge and not run below it.
        EXPECT_EQ(text.bottom, client.bottom) << label;
        EXPECT_EQ(text.left, 5) << label;
        EXPECT_GT(text.Height(), 0);
        // For the second label this gives "ORVANE\nPreview\nVersion 4.120".
        std::string expected = std::string(label) + "\nVersion 4.120";
        EXPECT_EQ(std::string(about.GetText()), expected);
    }
}

TEST_F(Dialogs, TheCommandDialogRunsItsText)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    d.realCommandDialog = 1;
    COptionsDlg* o = d.GetOptionsDlg();
    // Hidden first, so a visible window later can only come from the ".options" text.
    o->ShowWindow(SW_HIDE);
    std::string help;
    Answer enter("Enter Command", [&](HWND box) {
        help = Text(GetDlgItem(box, IDC_COMMAND_HELP));
        SetWindowTextA(GetDlgItem(box, IDC_COMMAND_TEXT), ".options");
        PostButtonClick(box, IDOK);
    });
    // Does not return until the dialog has been answered, so the effect of the entered text can be
    // checked straight after.
    EXPECT_EQ(d.ExecClientCommand(".command", nullptr, 1), 1);
    EXPECT_TRUE(enter.Found());
    EXPECT_EQ(help, "Enter a verb or command.");
    // The text ran as a typed command: ".options" showed the window.
    EXPECT_TRUE(o->IsWindowVisible());
    // Cancel runs nothing.
    o->ShowWindow(SW_HIDE);
    Answer cancel("Enter Command", [&](HWND box) {
        // The same text is typed as before, so Cancel is the only difference between the two runs.
        SetWindowTextA(GetDlgItem(box, IDC_COMMAND_TEXT), ".options");
        PostButtonClick(box, IDCANCEL);
    });
    d.ExecClientCommand(".command", nullptr, 1);
    EXPECT_TRUE(cancel.Found());
    EXPECT_FALSE(o->IsWindowVisible());
}

TEST_F(Dialogs, RebootHostAndProfileOnAndOffThisMachine)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    // As recorded by ShowMessageBox: the title "Error", a colon and the text. Reboot and hosting
    // have to give the same message.
    const std::string notHere = "Error: This feature requires the world to be running on your machine.";
    d.ConfirmReboot();
    d.ShowHostDialog();
    // Stops here if the count is wrong, because the next two lines index into the list.
    ASSERT_EQ(d.boxes.size(), 2u);
    EXPECT_EQ(d.boxes[0], notHere);
    EXPECT_EQ(d.boxes[1], notHere);
    // A local world asks first; the real box is answered with Cancel.
    d.SetWorldLocal_CIO(1);
    d.realBoxes = 1;
    std::string question;
    Answer box("Reboot", [&](HWND b) {
        question = Text(GetDlgItem(b, 0xFFFF));
        PostButtonClick(b, IDCANCEL);
    });
    d.ConfirmReboot();
    EXPECT_TRUE(box.Found());
    EXPECT_EQ(question, "Are you sure you want to reboot?");
    // A world in debug mode gets no error box from ".profile".
    d.realBoxes = 0;
    // The list holds three entries by now, the two errors and the reboot question, which was
    // recorded although it was shown for real.
    d.boxes.clear();
    d.SetWorldDebug_CIO(1);
    d.ShowProfiler();
    EXPECT_TRUE(d.boxes.empty());
}

// ---- screenshots ----

// A known map on a shown window: 4 x 3 tiles, the left half red, the right
// half blue, drawn into a 128 x 96 frame that its 200 x 150 window stretches.
class ShotMap {
public:
    // 4 tiles of 32 pixels across and 3 down. The window is 200 x 150 on purpose, so a picture of
    // the window can't pass for a picture of the frame.
    static constexpr int kFrameWidth = 128, kFrameHeight = 96;

    // Builds the scene from the bottom up: host window, render manager, icons, tile records, then
    // the map that uses them all. Returns false when the host window can't be made, and the
    // destructor copes with that half-built state.
    bool Make()
    {
        CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          (HBRUSH)::GetStockObject(WHITE_BRUSH));
        if (!host.CreateEx(WS_EX_TOPMOST, cls, "Shot", WS_POPUP | WS_VISIBLE, 20, 20, 200, 150, nullptr, 0))
            return false;
        // A screen DC borrowed from the system. The destructor has to detach it and give it back
        // with ReleaseDC, as CDC would otherwise delete it.
        dc.Attach(::GetDC(nullptr));
        manager.Init(32, 32, &dc);
        red = Icon(RGB(200, 30, 30));
        blue = Icon(RGB(30, 30, 200));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                MapIcon r;
                // Fields not set below are zero and not left to chance.
                std::memset(&r, 0, sizeof r);
                r.pixelX = (int16_t)(x * 32);
                r.pixelY = (int16_t)(y * 32);
                r.boxWidth = r.boxHeight = 32;
                r.slot = x < 2 ? red : blue;
                r.tileX = (int16_t)(x + 1);
                // Tile rows count from the bottom while pixel rows count from the top: the row at
                // pixelY 0 is tile row 3, the one at 64 is row 1.
                r.tileY = (int16_t)(3 - y);
                records.push_back(r);
            }
        map.reset(new CClientMapCtrl(0, &host, &elem));
        map->SetWindowPos(nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // The map gets a pointer into records, not a copy, so the vector must not change after
        // this. The lambda also captures this, so the object has to stay where it is while the map
        // lives.
        map->getMapIcons = [this](const char*, MapIcon** out, int* count, int, int) {
            *out = records.data();
            *count = (int)records.size();
            return 1;
        };
        map->SetRenderManager(&manager);
        map->SetView(4, 3, 0, 0, 0, 0, 4, 3, 0, 0, 0);
        // Draws at once and lets pending messages run, so that a frame exists when Make returns.
        map->RedrawNow();
        Pump();
        return true;
    }
    ~ShotMap()
    {
        // The map goes first because it uses the manager and sits in the host window. The two
        // checks below cover a Make that failed early, when there is no DC or no window to
        // release.
        map.reset();
        manager.Clear();
        if (dc.GetSafeHdc())
            ::ReleaseDC(nullptr, dc.Detach());
        if (host.GetSafeHwnd())
            host.DestroyWindow();
    }
    // The map's own frame, as the renderer holds it.
    std::vector<ColRGBA> Frame(int* width, int* height)
    {
        std::vector<ColRGBA> out;
        // The buffer comes from malloc and belongs to the caller, so it is copied and freed here.
        // When there is no capture the result is an empty vector.
        if (ColRGBA* px = map->CapturePixels(width, height)) {
            out.assign(px, px + (size_t)*width * (size_t)*height);
            free(px);
        }
        return out;
    }

    CWnd host;
    IMapElem elem{"map"};
    std::unique_ptr<CClientMapCtrl> map;

private:
    // Makes a 32 x 32 frame of one opaque colour and returns the number under which the manager
    // knows it, which goes into MapIcon::slot. The frame is kept in frames through a pointer, so
    // its address does not change when the vector grows.
    unsigned Icon(COLORREF c)
    {
        frames.emplace_back(new TQFrame);
        TQFrame& f = *frames.back();
        f.pixels = static_cast<ColRGBA*>(malloc(sizeof(ColRGBA) * 32 * 32));
        for (int i = 0; i < 32 * 32; ++i)
            f.pixels[i] = ColRGBA{GetRValue(c), GetGValue(c), GetBValue(c), 255};
        f.width = f.height = 32;
        f.pixelCount = 32 * 32;
        f.hotSpot = -1;
        return manager.AddIcon(&f, -1);
    }
    CDC dc;
    MapRenderManager manager;
    std::vector<std::unique_ptr<TQFrame>> frames;
    std::vector<MapIcon> records;
    unsigned red = 0, blue = 0;
};

// What was read back from a picture file. A default object, with ok at 0, stands for a file that
// could not be opened.
struct Decoded {
    int ok = 0, width = 0, height = 0;
    IconType type = ICON_UNKNOWN;
    std::set<unsigned> colours;
    int reddish = 0, bluish = 0;
    std::vector<ColRGBA> pixels;
};

Decoded Decode(const std::string& path)
{
    Decoded d;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return d;
    ColRGBA* pixels = nullptr;
    d.ok = readPixels(f, &d.type, &pixels, &d.width, &d.height, nullptr, -1, -1);
    fclose(f);
    // ok is part of the condition, so the pixels are not touched after a failed read.
    for (int i = 0; d.ok && i < d.width * d.height; ++i) {
        const ColRGBA& p = pixels[i];
        // Packed as 0xRRGGBB without alpha: the red tile (200, 30, 30) becomes 0xC81E1E.
        d.colours.insert((unsigned)p.r << 16 | (unsigned)p.g << 8 | p.b);
        // The limits lie well away from the tile colours, 200 against 150 and 30 against 90, so
        // pixels that JPEG has shifted a little still count.
        d.reddish += p.r > 150 && p.b < 90;
        d.bluish += p.b > 150 && p.r < 90;
    }
    if (d.ok)
        d.pixels.assign(pixels, pixels + (size_t)d.width * (size_t)d.height);
    free(pixels);
    return d;
}

// Returns bare names without the folder, or an empty list when nothing matches. The pattern is
// simply appended, so the folder has to end in a backslash.
std::vector<std::string> FilesIn(const std::string& folder, const char* pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

// The names are collected before the first delete, so the search is not disturbed by it. "*.*"
// also matches subfolders and the dot entries; DeleteFile fails on those and they stay.
void ClearFolder(const std::string& folder)
{
    for (const std::string& n : FilesIn(folder, "*.*"))
        DeleteFileA((folder + n).c_str());
}

TEST_F(Dialogs, AutomaticScreenshotsAreRealPicturesNamedFromTheTitle)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    // Without a map to show nothing happens.
    size_t before = Log().size();
    // 1 asks for the automatic save, which picks folder and name itself; the tests further down
    // pass 0 to go through the dialog.
    d.SaveScreenshot(1);
    EXPECT_EQ(Log().size(), before);

    ShotMap shot;
    ASSERT_TRUE(shot.Make());
    d.target = shot.map.get();
    const std::string folder = shotname::AutoFolder(GetUserPath());
    // The result is not checked, since the folder may be there already. Clearing it then removes
    // pictures from earlier runs that would upset the counts below.
    CreateDirectoryA(folder.c_str(), nullptr);
    ClearFolder(folder);
    d.SetTitle("Quest: Part \"Two\"?");
    d.SaveScreenshot(1);
    // The colon, the quotes and the question mark of the title are gone from the name; the
    // wildcard stands for the date and time.
    std::vector<std::string> files = FilesIn(folder, "Quest Part Two *.png");
    ASSERT_EQ(files.size(), 1u) << Log();
    const std::string path = folder + files[0];
    EXPECT_NE(Log().find("Saved screenshot to <a href=\"" + path + "\">" + path + "</a>\n"),
              std::string::npos)
        << Log();
    Decoded png = Decode(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.type, ICON_PNG);
    // The map's rendered frame at its own size, not its window's.
    EXPECT_EQ(png.width, ShotMap::kFrameWidth);
    EXPECT_EQ(png.height, ShotMap::kFrameHeight);
    // A third of the 12288 pixels is 4096, and each colour fills half, 6144, so the check leaves
    // room but still fails when one half is missing.
    EXPECT_GT(png.reddish, ShotMap::kFrameWidth * ShotMap::kFrameHeight / 3);
    EXPECT_GT(png.bluish, ShotMap::kFrameWidth * ShotMap::kFrameHeight / 3);

    // A second one within the same second is numbered.
    d.SaveScreenshot(1);
    // Two files are right in either case: a numbered name within the same second, or a new time if
    // the clock has moved on.
    EXPECT_GE(FilesIn(folder, "Quest Part Two *.png").size(), 2u);

    // With the name and its 99 numbered forms taken for the seconds ahead,
    // the 100th screenshot within a second fails.
    ClearFolder(folder);
    d.SetTitle("Busy");
    std::time_t now = std::time(nullptr);
    // The save below may fall a little later than now, so the names of four seconds are taken: 4
    // times (1 + 99) gives the 400 files counted at the end.
    for (int s = 0; s < 4; ++s) {
        std::time_t t = now + s;
        std::tm local = {};
        localtime_s(&local, &t);
        // The same form of time text that the program uses in its names; with another form the
        // files would not be in the way.
        char when[100];
        std::strftime(when, sizeof when, "%Y-%m-%d %H%M%S", &local);
        std::string base = folder + shotname::AutoName("Busy", when);
        fclose(fopen((base + ".png").c_str(), "wb"));
        for (int n = 1; n <= 99; ++n)
            fclose(fopen((base + " (" + std::to_string(n) + ").png").c_str(), "wb"));
    }
    // The log already holds the earlier saves, so only the text added from here on is searched.
    before = Log().size();
    d.SaveScreenshot(1);
    EXPECT_EQ(Log().substr(before).find("Unable to save screenshot.\n") != std::string::npos, true)
        << Log().substr(before);
    // Still exactly 400: the failed save neither added a file nor removed one.
    EXPECT_EQ(FilesIn(folder, "*.png").size(), 400u);
    ClearFolder(folder);
}

// The picture is the map's own frame, pixel for pixel, from the software
// renderer and from the Direct3D one (when this display has a device).
TEST_F(Dialogs, ScreenshotsAreTheMapsRenderedFrameInBothRenderers)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    ShotMap shot;
    ASSERT_TRUE(shot.Make());
    d.target = shot.map.get();
    // Replaces the map control's message handler, so that a renderer that can't start does not
    // stop the test with a box. The handler is static and remains replaced after this test.
    CClientMapCtrl::showMessage = [](const char*, const char*) {};
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "corvelle_frames\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    ClearFolder(folder);
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode ? "Direct3D" : "software");
        // The switch may be refused, so the mode is read back. Software comes first, so on a
        // display without a device that half has been checked before the test is skipped.
        shot.map->SetRenderMode(mode);
        if (shot.map->GetRenderMode() != mode)
            GTEST_SKIP() << "no Direct3D device on this display: " << (const char*)MapRendererError;
        // A new frame is drawn after the switch, so the capture comes from the renderer under
        // test.
        shot.map->RedrawNow();
        int w = 0, h = 0;
        std::vector<ColRGBA> frame = shot.Frame(&w, &h);
        ASSERT_EQ(w, ShotMap::kFrameWidth);
        ASSERT_EQ(h, ShotMap::kFrameHeight);
        // The same pixels would differ from a capture of the stretched window.
        CRect client;
        shot.map->GetClientRect(&client);
        EXPECT_NE(client.Width(), w);
        // Only PNG and BMP are compared, as an exact match needs a format that keeps each pixel;
        // JPEG changes them.
        for (const char* type : {"png", "bmp"}) {
            d.chosenPath = folder + "frame" + std::to_string(mode) + "." + type;
            d.chosenFolder = folder;
            // The type numbers follow the order bmp, png, gif, jpg, counted from 0.
            d.chosenType = std::string(type) == "png" ? 1 : 0;
            d.SaveScreenshot(0);
            Decoded pic = Decode(d.chosenPath);
            ASSERT_TRUE(pic.ok) << type;
            ASSERT_EQ(pic.width, w) << type;
            ASSERT_EQ(pic.height, h) << type;
            int differ = 0;
            // The sizes were asserted above, so both vectors can be indexed together. Colours are
            // compared with the frame, but alpha has to be 255 in the file whatever the frame
            // holds. Differences are counted, so a bad picture gives one failure and not
            // thousands.
            for (size_t i = 0; i < frame.size(); ++i)
                differ += pic.pixels[i].r != frame[i].r || pic.pixels[i].g != frame[i].g ||
                          pic.pixels[i].b != frame[i].b || pic.pixels[i].a != 255;
            EXPECT_EQ(differ, 0) << type;
            // Two blank pictures would also match, so the content is checked as well.
            EXPECT_GT(pic.reddish, w * h / 3) << type;
            EXPECT_GT(pic.bluish, w * h / 3) << type;
        }
    }
    EXPECT_TRUE(d.boxes.empty());
    ClearFolder(folder);
}

TEST_F(Dialogs, TheSaveDialogWithEachType)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    ShotMap shot;
    ASSERT_TRUE(shot.Make());
    d.target = shot.map.get();
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "corvelle_shots\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    ClearFolder(folder);
    struct Case {
        const char* type;
        IconType icon;
    } cases[] = {{"bmp", ICON_BMP}, {"png", ICON_PNG}, {"gif", ICON_GIF}, {"jpg", ICON_JPEG}};
    // The index doubles as the dialog's type number, so the order of the table matters.
    for (int i = 0; i < 4; ++i) {
        SetUserConfig("screenshot-type", cases[i].type, 1);
        SetUserConfig("screenshot-dir", folder.c_str(), 1);
        d.chosenPath = folder + "shot." + cases[i].type;
        d.chosenFolder = folder;
        d.chosenType = i;
        d.SaveScreenshot(0);
        // What the dialog was offered, taken from the configuration text set above and not from
        // chosenType, which is only applied afterwards.
        EXPECT_EQ(d.shown.type, i) << cases[i].type;
        EXPECT_STREQ((const char*)d.shown.folder, folder.c_str());
        Decoded pic = Decode(d.chosenPath);
        ASSERT_TRUE(pic.ok) << cases[i].type;
        EXPECT_EQ(pic.type, cases[i].icon) << cases[i].type;
        EXPECT_EQ(pic.width, ShotMap::kFrameWidth);
        EXPECT_GT(pic.reddish, ShotMap::kFrameWidth * ShotMap::kFrameHeight / 3) << cases[i].type;
        EXPECT_GT(pic.bluish, ShotMap::kFrameWidth * ShotMap::kFrameHeight / 3) << cases[i].type;
        EXPECT_STREQ(GetConfig("screenshot-type", "", 1), cases[i].type);
    }
    EXPECT_TRUE(d.boxes.empty());
    // The type shown: exactly the four lower-case texts, else PNG.
    struct {
        const char* config;
        int shown;
    } types[] = {{"PNG", 1}, {"gif", 2}, {"GIF", 1}, {"tiff", 1}, {"", 1}};
    // From here the dialog is cancelled each time; only what it was offered is of interest, and no
    // file is written.
    d.chosenPath.clear();
    for (auto& t : types) {
        SetUserConfig("screenshot-type", t.config, 1);
        d.SaveScreenshot(0);
        EXPECT_EQ(d.shown.type, t.shown) << t.config;
    }
    // The suggested name is the first free "scrnshotN", a name without the
    // folder; a file with the type's extension counts as taken.
    SetUserConfig("screenshot-type", "png", 1);
    // Two names are taken without an extension and the third with ".png", so the first free one is
    // scrnshot4.
    for (const char* taken : {"scrnshot1", "scrnshot2", "scrnshot3.png"})
        fclose(fopen((folder + taken).c_str(), "wb"));
    d.SaveScreenshot(0);
    EXPECT_STREQ((const char*)d.shown.name, "scrnshot4");
    // The choice was written to the configuration file.
    d.chosenPath = folder + "later.png";
    d.chosenFolder = folder;
    d.chosenType = 1;
    d.SaveScreenshot(0);
    std::string config = std::string(GetUserPath());
    EXPECT_STREQ(GetConfig("screenshot-dir", "", 1), folder.c_str());
    // A file that cannot be written gives the warning box.
    d.chosenPath = folder + "no such folder\\x.png";
    d.SaveScreenshot(0);
    // Exactly one box in the whole test: neither the successful saves nor the cancelled dialogs
    // may have shown any.
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0], "Error: Unable to save screenshot.");
    ClearFolder(folder);
}

} // namespace

// Needs no dialog and so no fixture: these functions only turn texts into texts. The time is
// passed in, which keeps the results fixed.
TEST(ScreenshotNames, TheCharacterRules)
{
    // Characters that a file name can't hold are dropped, not replaced, so "a/b\\c*d|e<f>g" closes
    // up to "abcdefg". Dots in the middle stay, and an empty or null title becomes "Game".
    struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Quest: the \"Two\"?", "Quest the Two 2026-12-27 010203"},
        {"", "Game 2026-12-27 010203"},
        {nullptr, "Game 2026-12-27 010203"},
        {"a/b\\c*d|e<f>g", "abcdefg 2026-12-27 010203"},
        {"tab\there\x01", "tabhere 2026-12-27 010203"},
        {"..\\..\\windows", "....windows 2026-12-27 010203"},
        {"CON", "CON 2026-12-27 010203"},
    };
    for (auto& c : cases)
        EXPECT_EQ(shotname::AutoName(c.title, "2026-12-27 010203"), c.name) << (c.title ? c.title : "null");
    // Long titles keep their last 240 characters.
    std::string longTitle(300, 'x');
    // 300 letters, a space and "T" make 302 characters, and the last 240 of them are kept. The cut
    // is made at the front so that the time at the end, which tells the names apart, survives.
    EXPECT_EQ(shotname::AutoName(longTitle.c_str(), "T").size(), 240u);
    EXPECT_EQ(shotname::AutoName(longTitle.c_str(), "T").back(), 'T');
    // Without a time text the name is still one plain file name.
    EXPECT_EQ(shotname::AutoName("CON", ""), "_CON");
    // A null time counts as an empty one, and device names are recognised in lower case too. With
    // a time behind it "CON" needs no underscore, as the table above shows.
    EXPECT_EQ(shotname::AutoName("com1", nullptr), "_com1");
    // Dots and spaces at the end are removed, as Windows would drop them itself. Here nothing is
    // left, so the fallback name steps in.
    EXPECT_EQ(shotname::AutoName("..", ""), "Game");
    EXPECT_EQ(shotname::AutoName("name. ", ""), "name");
    // Folders.
    EXPECT_EQ(shotname::AutoFolder("C:\\u"), "C:\\u\\screenshots\\");
    // A backslash that is already there is not doubled.
    EXPECT_EQ(shotname::AutoFolder("C:\\u\\"), "C:\\u\\screenshots\\");
    EXPECT_EQ(shotname::AutoFolder(""), "\\screenshots\\");
    EXPECT_EQ(shotname::DialogFolder("C:\\x"), "C:\\x\\");
    // An empty folder stays empty; adding a backslash would turn it into the root of the current
    // drive.
    EXPECT_EQ(shotname::DialogFolder(""), "");
}

// The program has its own main because the tests run inside RunAppTests, whose result becomes the
// exit code.
int main(int argc, char** argv)
{
    return apptest::RunAppTests(argc, argv, "corvelle_dialogs_test");
}
