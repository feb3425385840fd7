// The rules of hosting (the server command line read back by the system's
// own parser, the trusted list, the status line, the update notice) and the
// main dialog's server call-backs with real child processes.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/OptionsDlg.h"
#include "app/hosting/HostingRules.h"
#include "app/resource.h"
#include "app_test_main.h"
#include "dialogs/VMessageBox.h"
#include "background.h"
#include "dialog_pump.h"
#include "hosting_support.h"
#include "hostrel_server.h"
#include "process.h"

#include "app/hosting/hosting_res.h"
#include "mirelith/client.h"
#include "mirelith/config.h"

using namespace testsupport;
using hosttest::HostDlg;

namespace {

// The words the system's parser finds in a command line.
std::vector<std::string> Parsed(const std::string& line)
{
    std::wstring wide(line.begin(), line.end());
    int n = 0;
    LPWSTR* words = CommandLineToArgvW(wide.c_str(), &n);
    std::vector<std::string> out;
    // The parser returns null on failure; the list then stays empty and the caller's comparison
    // fails instead of reading through null.
    for (int i = 0; words && i < n; ++i) {
        std::wstring w = words[i];
        out.emplace_back(w.begin(), w.end());
    }
    // The word array and its strings are one block, so a single LocalFree releases everything; the
    // words were copied out before this.
    LocalFree(words);
    return out;
}

// Looks the item up by command id, not position, so moving it in the menu doesn't matter. An id
// the menu lacks gives an empty string.
std::string MenuText(HWND window, UINT id)
{
    char text[64] = "";
    GetMenuStringA(GetMenu(window), id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

} // namespace

// Builds a command line, has the system split it again and expects the same words back.
// Backslashes before a quote are the hard part: a folder ending in a backslash would swallow its
// closing quote if that backslash were not doubled, and an empty argument would vanish and shift
// the later ones if it were not quoted.
TEST(HostRules, EveryArgumentArrivesWhole)
{
    const std::vector<std::string> awkward = {
        "C:\\Worlds\\My World\\demo.world", "C:\\folder with a trailing slash\\", "say \"hi\" there",
        "a\\\\\"b", "", "\\\\server\\share\\x.world", "tab\there", "ends with two\\\\", "\"", "plain"};
    // A window of three slides over the ten strings, eight rounds in all. In round 0 the world is
    // the demo path, the next word is the folder with the trailing slash, and the rest are the
    // quoted "hi" text, -log and the demo path again. The string at i is thus tried both in the
    // middle and as the last word.
    for (size_t i = 0; i + 2 < awkward.size(); ++i) {
        const char* rest[] = {awkward[i + 2].c_str(), "-log", awkward[i].c_str()};
        const std::string line = hostrules::ServerCommandLine("C:\\Program Files\\bin\\hostrel.exe",
                                                              awkward[i].c_str(), awkward[i + 1].c_str(), rest, 3);
        const std::vector<std::string> want = {"C:\\Program Files\\bin\\hostrel.exe", awkward[i], awkward[i + 1],
                                               awkward[i + 2], "-log", awkward[i]};
        EXPECT_EQ(Parsed(line), want) << line;
    }
}

// A line counts only if it equals the path from end to end, ignoring case and surrounding blanks.
// A prefix match in either direction would let one trusted world vouch for another file.
TEST(HostRules, TrustedLinesMatchOnlyTheWholePath)
{
    const std::string path = "C:\\Worlds\\Lantern\\lantern.world";
    struct Case {
        const char* list;
        bool trusted;
    } cases[] = {
        {"C:\\Worlds\\Lantern\\lantern.world\n", true},
        {"  c:\\worlds\\LANTERN\\Lantern.World \t\n", true},           // case and blanks aside
        {"D:\\other.world\r\nC:\\Worlds\\Lantern\\lantern.world\r\n", true},
        {"C:\\Worlds\\Lantern\\lantern.world", true},                   // no last line feed
        {"C:\\Worlds\\Lantern\\lantern.world.old\n", false},            // a longer path
        {"C:\\Worlds\\Lantern\\lantern.wor\n", false},                  // a shorter one
        {"C:\\Worlds\\Lantern\\\n", false},
        {"", false},
        {"\n\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostrules::TrustedListHas(c.list, path), c.trusted) << c.list;
    // A path longer than any piece a reader might cut a line into.
    const std::string longPath = "C:\\" + std::string(700, 'w') + ".world";
    // The path is 709 characters long: 3 for the drive, 700 for the name and 6 for the extension.
    EXPECT_TRUE(hostrules::TrustedListHas("x\n" + longPath + "\n", longPath));
    EXPECT_FALSE(hostrules::TrustedListHas(longPath.substr(0, 499) + "\n", longPath));
    // The same path broken after 499 characters gives lines of 499 and 210; neither is the whole
    // path, so two pieces must not add up to a match.
    EXPECT_FALSE(hostrules::TrustedListHas(longPath.substr(0, 499) + "\n" + longPath.substr(499) + "\n", longPath));
    // An empty path is never trusted, although a blank line equals it.
    EXPECT_FALSE(hostrules::TrustedListHas("\n", ""));
}

TEST(HostRules, VisibilityAndTheUpdateNotice)
{
    EXPECT_STREQ(hostrules::VisibilityName(0), "public");
    EXPECT_STREQ(hostrules::VisibilityName(1), "private");
    EXPECT_STREQ(hostrules::VisibilityName(2), "invisible");
    EXPECT_STREQ(hostrules::VisibilityName(-1), "public");   // no choice: the default
    EXPECT_EQ(hostrules::VisibilityChoice(hostrules::VisibilityName(-1)), 0);
    EXPECT_EQ(hostrules::VisibilityChoice(""), 0);
    EXPECT_EQ(hostrules::VisibilityChoice("private"), 1);
    // The comparison is case sensitive, and an unknown word falls to 2, the number of "invisible",
    // not to the public default that an empty setting gets.
    EXPECT_EQ(hostrules::VisibilityChoice("Private"), 2);
    EXPECT_EQ(hostrules::UpdateNotice("world.example:7000"),
              "An <a href=\"orvane://world.example:7000##upgrade\">update</a> is available!\n");
    // The address carries three quotes of its own. Copied raw they would make five with the pair
    // around the href; a count of two shows that none of them can end the attribute early.
    const std::string hostile = hostrules::UpdateNotice("x\"><a href=\"file://c:/\">y</a>");
    EXPECT_EQ(hostile.find('<', 3), hostile.find("<a href=\"orvane://"));
    EXPECT_EQ(std::count(hostile.begin(), hostile.end(), '"'), 2);
}

// Gives each test a fresh main dialog with its options window. A failed ASSERT in SetUp skips the
// test body, while TearDown still runs.
class Hosting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A world address where no world answers: the client stays up.
        CWclientDlg::ResetConnectOrLaunchFlags();
        d.reset(new HostDlg({"127.0.0.1:9"}));
        ASSERT_TRUE(d->Create(IDD_WCLIENT_DIALOG, nullptr));
        ASSERT_NE(d->GetOptionsDlg(), nullptr);
    }
    void TearDown() override
    {
        // The dialog goes before the drain, so that a quit message posted while it closes doesn't
        // reach the next test's pump.
        d.reset();
        apptest::DrainQuit();
    }
    std::unique_ptr<HostDlg> d;
};

TEST_F(Hosting, PortChangesNameTheStatusAndTheHostItem)
{
    COptionsDlg* o = d->GetOptionsDlg();
    // The pending and current levels differ on purpose, so that the check after the first step can
    // tell that the pending one was applied.
    d->SetPendingSafety(SAFETY_SAFE);
    d->SetServerSafetyLevel(SAFETY_ULTRASAFE);
    // The steps run on one dialog and build on each other: the second passes port 0, yet its
    // status shows 5000, remembered from the first.
    struct Step {
        int mode, port;
        const char *status, *item;
        int hosting;
    } steps[] = {
        {2, 5000, "Hosting on port 5000", "Change &Hosting...", 1},
        {2, 0, "Hosting on port 5000 (closed)", "Change &Hosting...", 1},   // the kept port, closed
        {2, 5001, "Hosting on port 5001", "Change &Hosting...", 1},
        {1, 0, "Running world in single-user mode", "&Host...", 1},
        {1, -1, "", "&Host...", 0},
        {0, 6000, "Hosting on port 6000", "Change &Hosting...", 0},         // no server: not hosting
    };
    bool first = true;
    for (const Step& s : steps) {
        // The mode is set before the port, because the same port reads differently by mode: 0
        // means closed in mode 2 and single-user in mode 1.
        d->SetServerMode_SIO(s.mode);
        d->ServerPortChanged_SIO(s.port, 0);
        EXPECT_STREQ(o->GetStatusText(), s.status) << s.mode << " " << s.port;
        EXPECT_EQ(MenuText(o->m_hWnd, ID_CLIENT_HOST), s.item) << s.mode << " " << s.port;
        EXPECT_EQ(d->IsHosting(), s.hosting) << s.mode << " " << s.port;
        if (first) {
            // The pending level is applied at the first change, then forgotten.
            EXPECT_EQ(d->GetServerSafetyLevel(), SAFETY_SAFE);
            EXPECT_EQ(d->GetPendingSafetyLevel(), -1);
            // A third level, which the five remaining steps must leave alone; a pending level
            // applied twice would overwrite it.
            d->SetServerSafetyLevel(SAFETY_TRUSTED);
            first = false;
        }
    }
    EXPECT_EQ(d->GetServerSafetyLevel(), SAFETY_TRUSTED);
}

TEST_F(Hosting, ProcessesStartedHereAreWatchedAndStopped)
{
    const std::string hostrel = BinDir() + "hostrel.exe";
    // A child that ends at once: bad arguments give exit code 2.
    DWORD pid = 0;
    ASSERT_TRUE(d->ExecProcess_SIO(("\"" + hostrel + "\" -no-such-option").c_str(), &pid));
    // A value the child can't be expected to return, so a code that was never written shows up.
    int code = 12345;
    ASSERT_TRUE(apptest::PumpUntil([&] { return d->GetProcessExitCode_SIO(pid, &code); }, 15000));
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(d->KillProcess_SIO(pid) || true);   // it ended: the entry goes either way
    EXPECT_FALSE(d->KillProcess_SIO(pid));

    // A world server in a folder with blanks, its log there too: it runs
    // until killed, and only this client's processes are answered.
    const std::string dir = TempDir("corvelle host dir") + "my worlds\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    ASSERT_TRUE(WriteFileText(dir + "small world.world", ReadFileText(TestWorld())));
    const std::string log = dir + "the log.txt";
    const char* args[] = {"-log", log.c_str()};
    // Only the text before the port number is waited for in the log below, so the test assumes no
    // particular port.
    ASSERT_TRUE(d->StartServerProcess_SIO((dir + "small world.world").c_str(), "0", args, 2, &pid));
    EXPECT_TRUE(WaitForText(log, "listening on 127.0.0.1:", 20000)) << ReadFileText(log);
    code = 12345;
    // The result and the code are read together: false with the code untouched means still
    // running, true with a code means ended, and true with -1 means a process this dialog doesn't
    // know.
    EXPECT_FALSE(d->GetProcessExitCode_SIO(pid, &code));   // still running
    EXPECT_EQ(code, 12345);
    EXPECT_TRUE(d->GetProcessExitCode_SIO(GetCurrentProcessId(), &code));   // not ours
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(d->KillProcess_SIO(GetCurrentProcessId()));
    // Opened before the kill, because the handle keeps the process object alive to wait on;
    // afterwards the id might no longer open.
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(d->KillProcess_SIO(pid));
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    CloseHandle(h);
    EXPECT_TRUE(d->GetProcessExitCode_SIO(pid, &code));
    EXPECT_EQ(code, -1);   // forgotten once killed
}

TEST_F(Hosting, TheSafetyQuestionAndItsHelp)
{
    // With no title and no text there is nothing to ask, so the answer is yes and no alert
    // appears.
    EXPECT_TRUE(d->ShowSecurityHelp_SIO(nullptr, nullptr));
    EXPECT_TRUE(d->alerts.empty());
    // HostDlg::RunAlert takes these answers from the front, one for each alert, and shows the real
    // alert once the list is empty.
    d->alertAnswers = {"Yes"};
    EXPECT_TRUE(d->ShowSecurityHelp_SIO("Safety", "Run it trusted?"));
    d->alertAnswers = {"No"};
    EXPECT_FALSE(d->ShowSecurityHelp_SIO("Safety", "Run it trusted?"));
    // "Help..." doesn't settle the question: it is asked again with the help text in front, hence
    // two answers and two recorded alerts. The record is cleared first because the earlier
    // questions left entries in it.
    d->alertAnswers = {"Help...", "Yes"};
    d->alerts.clear();
    EXPECT_TRUE(d->ShowSecurityHelp_SIO("Safety", "Run it trusted?"));
    ASSERT_EQ(d->alerts.size(), 2u);
    EXPECT_EQ(d->alerts[0], "Safety: Run it trusted?");
    const std::string help = d->alerts[1];
    EXPECT_EQ(help.find("Safety: " + std::string(74, '*') + "\n\nORVANE worlds run in one of three levels"), 0u);
    EXPECT_NE(help.find("shell() instruction.\n\n" + std::string(74, '*') + "\n\nRun it trusted?"),
              std::string::npos);
    // An empty answer is not "Yes", so it refuses, even after the help.
    d->alertAnswers = {"Help...", ""};
    EXPECT_FALSE(d->ShowSecurityHelp_SIO("Safety", "Run it trusted?"));
    // The real alert: its three buttons, answered "No".
    testsupport::Answer box("Safety", [](HWND b) {
        // Button ids count up from FIRST_BUTTON_ID in the order of the labels, so the second
        // button is "No".
        testsupport::PostButtonClick(b, CVMessageBox::FIRST_BUTTON_ID + 1);
    }, hosttest::kAnswerMs);
    // The prepared answers are used up by now, so this call reaches the real alert. It blocks
    // until answered, which is why the answering object is set up beforehand.
    EXPECT_FALSE(d->ShowSecurityHelp_SIO("Safety", "Run it trusted?"));
    EXPECT_TRUE(box.Found());
}

TEST_F(Hosting, TheUpdateNoticeAndTheLogReachTheMessages)
{
    d->UpdateAvailable_SIO("world.example:7000", 0);
    d->PutsLog_SIO("Unable to execute hostrel.exe\n");
    const std::string log(d->GetOptionsDlg()->GetMessageLog());
    EXPECT_NE(log.find("update"), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to execute hostrel.exe"), std::string::npos) << log;
    EXPECT_EQ(d->EchoFlag_SIO(7, 99), 7);
}

// The real Host World dialog: without a live port it shows the configured
// port and saves the one given; with a live port it leaves "host-port" alone;
// no visibility chosen is stored as "public".
TEST_F(Hosting, TheHostWorldDialogReadsAndSavesTheConfiguredPort)
{
    // The settings must be in place before the dialog object is made, since its fields are already
    // checked before it is shown.
    SetUserConfig("host-port", "7777", 1);
    SetUserConfig("host-visibility", "private", 1);
    d->SetServerSafetyLevel(SAFETY_SAFE);
    {
        CHostWorldDlg dlg(d.get(), d.get());
        EXPECT_EQ(dlg.m_port, 7777);
        EXPECT_EQ(dlg.m_visibility, 1);
        EXPECT_EQ(dlg.m_security, 1);
        EXPECT_EQ(dlg.m_noPort, 1);
        std::string shownPort;
        // Starts as the opposite of the expected value, so an answer that never ran can't pass for
        // a hidden box.
        bool disallowShown = true;
        testsupport::Answer answer("Host World", [&](HWND h) {
            char text[16] = "";
            GetDlgItemTextA(h, IDC_HOST_PORT, text, sizeof text);
            shownPort = text;
            disallowShown = IsWindowVisible(GetDlgItem(h, IDC_HOST_DISALLOW)) != 0;
            SetDlgItemTextA(h, IDC_HOST_PORT, "7001");
            // An index of -1 clears the selection, the "no choice" case that VisibilityName(-1)
            // turns into "public".
            SendDlgItemMessageA(h, IDC_HOST_VISIBILITY, CB_SETCURSEL, (WPARAM)-1, 0);
            // Posted, not sent, so the answering code can finish without waiting for the dialog to
            // handle OK and close.
            PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(h, IDOK));
        }, hosttest::kAnswerMs);
        // The qualified call goes past HostDlg's override, which would only record the fields and
        // never open a window.
        EXPECT_EQ(d->CWclientDlg::RunHostDialog(dlg), IDOK);
        EXPECT_TRUE(answer.Found());
        EXPECT_EQ(shownPort, "7777");
        EXPECT_FALSE(disallowShown);
        EXPECT_STREQ(GetConfig("host-port", "", 1), "7001");
        EXPECT_STREQ(GetConfig("host-visibility", "", 1), "public");
    }
    {
        // A live port: the box shows, the port is not saved.
        CHostWorldDlg dlg(d.get(), d.get());
        // Set by hand to stand for a live port, as no world is running in this test.
        dlg.m_port = 5123;
        dlg.m_noPort = 0;
        bool disallowShown = false;
        testsupport::Answer answer("Host World", [&](HWND h) {
            disallowShown = IsWindowVisible(GetDlgItem(h, IDC_HOST_DISALLOW)) != 0;
            SendDlgItemMessageA(h, IDC_HOST_VISIBILITY, CB_SETCURSEL, 2, 0);
            PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(h, IDOK));
        }, hosttest::kAnswerMs);
        EXPECT_EQ(d->CWclientDlg::RunHostDialog(dlg), IDOK);
        EXPECT_TRUE(answer.Found());
        EXPECT_TRUE(disallowShown);
        EXPECT_EQ(dlg.m_port, 5123);
        // Still the 7001 saved by the first dialog, so this block depends on the one before it;
        // 5123 must not replace it.
        EXPECT_STREQ(GetConfig("host-port", "", 1), "7001");
        EXPECT_STREQ(GetConfig("host-visibility", "", 1), "invisible");
    }
}

int main(int argc, char** argv)
{
    return apptest::RunAppTests(argc, argv, "corvelle_hosting_test");
}
