// The prompt call-backs with the main dialog in this process: which call-back
// shows a dialog, the open-prompt list and its releases, the values answer
// of a list prompt, the message boxes of ShowMessageBox, and a file prompt
// without Cancel that a world's withdrawal still ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>
#include <string>

#include "app/OptionsDlg.h"
#include "app/resource.h"
#include "app_test_main.h"
#include "command_line_dlg.h"
#include "dialog_pump.h"
#include "dialogs/VMessageBox.h"
#include "dialogs/prompt/PromptDlg.h"
#include "mirelith/orvanelib.h"

#include <functional>
#include <utility>

namespace {

using apptest::DrainQuit;
using apptest::Pump;
using apptest::PumpUntil;

class PromptDlgUnderTest : public apptest::CommandLineDlg {
public:
    using CommandLineDlg::CommandLineDlg;
    void SetSkinLoaded(int on) { m_skinLoaded = on; }
    void SetQuitting(int on) { m_quitting = on; }
    int ReleasedCount() const { return (int)m_releasedPrompts.GetSize(); }
    // The boxes asked, answered with boxAnswer.
    std::vector<std::string> boxes;
    int boxAnswer = IDCANCEL;
    int ShowMessageBox(const char* text, const char* title, UINT type) override
    {
        boxes.push_back(std::string(title) + ": " + text);
        (void)type;
        return boxAnswer;
    }
    using CWclientDlg::ShowMessageBox;
    std::string program;   // the program that opens a file ("" none)
    std::vector<std::string> looked;
    CString FindOpeningProgram(const char* path) override
    {
        looked.push_back(path);
        return CString(program.c_str());
    }
    std::string CacheDir() { return std::string((const char*)m_cache.GetDir()); }
    // The answers handed to the core: the command and whether an answer was given.
    std::vector<std::pair<std::string, int>> answers;
    int SendPromptAnswer(const char* command, int answered) override
    {
        answers.emplace_back(command ? command : "", answered);
        return 1;
    }
    // The clock of the progress throttle, in milliseconds.
    LONGLONG nowMs = 0;
    LONGLONG ReadPerfCounter(LONGLONG* frequency) override
    {
        if (frequency)
            *frequency = 1000;
        return nowMs;
    }
};

class PromptCalls : public ::testing::Test {
protected:
    PromptDlgUnderTest& Make()
    {
        dlg.reset(new PromptDlgUnderTest({"127.0.0.1:9"}));
        EXPECT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        return *dlg;
    }
    void TearDown() override
    {
        dlg.reset();
        DrainQuit();
    }
    std::unique_ptr<PromptDlgUnderTest> dlg;
};

std::string Text(HWND h)
{
    char buf[256] = "";
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

} // namespace

TEST_F(PromptCalls, WithoutASkinNothingShowsButTheListStillAsks)
{
    PromptDlgUnderTest& d = Make();
    d.SetSkinLoaded(0);
    EXPECT_FALSE(d.PromptText_CIO("say", "what", "", "", false));
    EXPECT_FALSE(d.PromptMessage_CIO("say", "what", "", "", false));
    EXPECT_FALSE(d.PromptColor_CIO("say", "what", "", "", false));
    EXPECT_FALSE(d.PromptNum_CIO("say", "what", "", "", false, 0, 0));
    EXPECT_FALSE(d.PromptAlert_CIO("say", "what", "", "", false));
    EXPECT_FALSE(d.PromptFile_CIO("say", "what", "", "", false, true, false, 0));
    EXPECT_EQ(d.GetPromptCount(), 0);
    d.PromptList_CIO("give", "what", "", "", false);
    EXPECT_TRUE(d.GetPendingArgPrompt().waiting);
    const char* values[] = {"a"};
    EXPECT_FALSE(d.PromptListReady_CIO(values, 1));
    EXPECT_EQ(d.GetPromptCount(), 0);
}

TEST_F(PromptCalls, AnAnsweredPromptLeavesTheListAndIsReleasedAfterItsCallBack)
{
    PromptDlgUnderTest& d = Make();
    d.SetSkinLoaded(1);
    ASSERT_TRUE(d.PromptText_CIO("say", "what", "hel\\\"lo", "Say it.", false));
    ASSERT_TRUE(d.PromptNum_CIO(".prompt ", "How many", "3", "", true, 1, 9));
    ASSERT_EQ(d.GetPromptCount(), 2);
    CWnd* number = d.GetPromptAt(0);   // newest first
    CWnd* text = d.GetPromptAt(1);
    EXPECT_EQ(Text(text->m_hWnd), "say what");
    EXPECT_EQ(Text(GetDlgItem(text->m_hWnd, 1002)), "hel\"lo");   // the default unescaped
    EXPECT_EQ(Text(number->m_hWnd), "How many");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(number->m_hWnd, IDCANCEL)));
    EXPECT_EQ(Text(GetDlgItem(number->m_hWnd, 3)), "Cancel");   // None, in Cancel's place

    // OK: the call-back closes the prompt from inside its own handling; the
    // object lives until that handling has returned.
    HWND h = text->m_hWnd;
    SendMessageA(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(d.GetPromptCount(), 1);
    EXPECT_EQ(d.ReleasedCount(), 1);
    Pump();
    EXPECT_EQ(d.ReleasedCount(), 0);
    EXPECT_FALSE(IsWindow(h));
    // The position of the closed prompt is where the next one opens.
    EXPECT_NE(d.GetPromptPos().x, 0);

    // The world withdraws the rest: destroyed, nothing answered.
    HWND n = number->m_hWnd;
    d.DestroyPopups_CIO();
    EXPECT_EQ(d.GetPromptCount(), 0);
    EXPECT_FALSE(IsWindow(n));
}

TEST_F(PromptCalls, EachKindWritesItsAnswerIntoTheCommand)
{
    PromptDlgUnderTest& d = Make();
    d.SetSkinLoaded(1);
    enum Press { OK, NONE, CANCEL };
    struct Row {
        const char* what;
        std::function<bool()> open;
        const char* typed;   // into control 1002 (null: leave it)
        Press press;
        std::string command;   // what reaches the core ("" nothing)
        int answered;
    } rows[] = {
        {"text", [&] { return d.PromptText_CIO("say", "what", "", "", true); }, "a \"b\"\tc", OK,
         d.GenAddArgText("say ", "\"a \\\"b\\\"\\tc\""), 1},
        {"text none", [&] { return d.PromptText_CIO("say", "what", "", "", true); }, "x", NONE, "say ", 0},
        {"text cancel", [&] { return d.PromptText_CIO("say", "what", "", "", true); }, "x", CANCEL, "", 0},
        {"masked", [&] { return d.PromptCommandText_CIO(".prompt ", "pw", "", "", false); }, "pw d", OK,
         ".prompt pw d", 1},
        {"message, world input", [&] { return d.PromptMessage_CIO(".prompt ", "note", "", "", false); }, "x", OK,
         std::string(d.GenAddArgText(".prompt ", "\"x\"")) + "\n", 1},
        {"message, verb", [&] { return d.PromptMessage_CIO("note", "text", "", "", false); }, "one\r\ntwo", OK,
         d.GenAddArgText("note ", "\"one\\ntwo\""), 1},
        {"number", [&] { return d.PromptNum_CIO("give 3", "n", "", "", false, 0, 0); }, "42", OK, "give 3 42", 1},
        {"colour", [&] { return d.PromptColor_CIO("paint", "c", "#ff0000", "", false); }, nullptr, OK,
         d.GenAddArgText("paint ", (std::string("\"") + OrvaneLib::RGBToString(255, 0, 0) + "\"").c_str()), 1},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.what);
        d.answers.clear();
        ASSERT_TRUE(r.open());
        ASSERT_EQ(d.GetPromptCount(), 1);
        HWND h = d.GetPromptAt(0)->m_hWnd;
        if (r.typed)
            SetDlgItemTextA(h, 1002, r.typed);
        const int button = r.press == OK ? IDOK : r.press == NONE ? 3 : IDCANCEL;
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(h, button));
        Pump();
        EXPECT_EQ(d.GetPromptCount(), 0);
        if (r.command.empty()) {
            EXPECT_TRUE(d.answers.empty());
            continue;
        }
        ASSERT_EQ(d.answers.size(), 1u);
        EXPECT_EQ(d.answers[0].first, r.command);
        EXPECT_EQ(d.answers[0].second, r.answered);
    }
    // A list entry goes in escaped, without quotes; an alert's label as it is.
    d.answers.clear();
    d.PromptList_CIO("go", "where", "", "", false);
    const char* one[] = {"old mill"};
    d.PromptListReady_CIO(one, 1);
    Pump();
    ASSERT_EQ(d.answers.size(), 1u);
    EXPECT_EQ(d.answers[0].first, d.GenAddArgText("go ", "old-mill"));
    d.answers.clear();
    d.PromptAlert_CIO("signal", "Flag", "", "", false);
    const char* flags[] = {"Red", "Blue"};
    d.PromptListReady_CIO(flags, 2);
    HWND box = d.GetPromptAt(0)->m_hWnd;
    SendMessageA(GetDlgItem(box, 1118), BM_CLICK, 0, 0);
    Pump();
    ASSERT_EQ(d.answers.size(), 1u);
    EXPECT_EQ(d.answers[0].first, "signal Blue");
}

TEST_F(PromptCalls, TheValuesAnswerOfAListPrompt)
{
    PromptDlgUnderTest& d = Make();
    d.SetSkinLoaded(1);
    const char* values[] = {"north road", nullptr, "", "old mill"};
    EXPECT_FALSE(d.PromptListReady_CIO(values, 4));   // nothing waits
    d.PromptList_CIO("go", "where", "old", "", false);
    EXPECT_TRUE(d.PromptListReady_CIO(values, 4));
    EXPECT_FALSE(d.PromptListReady_CIO(values, 4));   // a second answer is refused
    ASSERT_EQ(d.GetPromptCount(), 1);
    HWND list = GetDlgItem(d.GetPromptAt(0)->m_hWnd, 1003);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    char item[64] = "";
    SendMessageA(list, LB_GETTEXT, 1, (LPARAM)item);
    EXPECT_STREQ(item, "old mill");
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);   // "old" stops inside a word

    // One value and no None: answered without a window, nothing listed after.
    d.DestroyPopups_CIO();
    d.PromptList_CIO("go", "where", "", "", false);
    const char* one[] = {"river bank"};
    EXPECT_TRUE(d.PromptListReady_CIO(one, 1));
    Pump();
    EXPECT_EQ(d.GetPromptCount(), 0);
    EXPECT_EQ(d.ReleasedCount(), 0);

    // An alert: the values become its buttons.
    d.PromptAlert_CIO("signal", "Flag", "", "Raise which?", false);
    const char* flags[] = {"Red", "", "Blue"};
    EXPECT_TRUE(d.PromptListReady_CIO(flags, 3));
    ASSERT_EQ(d.GetPromptCount(), 1);
    EXPECT_EQ(static_cast<CVMessageBox*>(d.GetPromptAt(0))->GetButtonCount(), 2);
}

TEST_F(PromptCalls, MessageBoxesLeaveTheListWhenTheyClose)
{
    PromptDlgUnderTest& d = Make();
    d.ShowMessageBox("The map falls back to drawing in software.", "Hardware Rendering");
    ASSERT_EQ(d.GetPromptCount(), 1);
    HWND box = d.GetPromptAt(0)->m_hWnd;
    EXPECT_EQ(Text(box), "Hardware Rendering");
    SendMessageA(GetDlgItem(box, 1117), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(d.GetPromptCount(), 0);
    EXPECT_FALSE(IsWindow(box));
    d.SetQuitting(1);
    d.ShowMessageBox("late", "Late");
    EXPECT_EQ(d.GetPromptCount(), 0);
    d.SetQuitting(0);
}

TEST_F(PromptCalls, WorldLinksAreAskedAndRunsOfProgramsAreRefusedWithoutABox)
{
    PromptDlgUnderTest& d = Make();
    // A link to another world is asked first, outside the call-back.
    EXPECT_TRUE(d.HandleLink_CIO("orvane://127.0.0.1:9"));
    EXPECT_TRUE(d.boxes.empty());
    EXPECT_TRUE(PumpUntil([&] { return !d.boxes.empty(); }, 5000));
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0], "Accept?: Connect to world: orvane://127.0.0.1:9?\nThis will log you out of the current world.");
    // A link into this world goes to the core at once.
    d.boxes.clear();
    EXPECT_TRUE(d.HandleLink_CIO("orvane://?help"));
    EXPECT_TRUE(PumpUntil([&] { return d.GetDeferredRequestCount() == 0; }, 5000));
    EXPECT_TRUE(d.boxes.empty());

    // Programs and other code: refused, nothing asked, nothing looked up.
    struct Row {
        const char* name;
        bool asked;
    } rows[] = {{"tool.exe", false}, {"x.BAT", false}, {"run.cmd", false}, {"s.scr", false},
                {"a.js", false}, {"k.lnk", false}, {"p.ps1", false}, {"j.jar", false},
                {"tool.exe. ", false}, {"probe-notes.txt", true}};
    const std::string cache = d.CacheDir();
    d.program = "C:\\windows\\notepad.exe";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        d.boxes.clear();
        d.looked.clear();
        const std::string path = cache + "\\" + r.name;
        DeleteFileA(path.c_str());
        EXPECT_TRUE(d.ConfirmRun_CIO(path.c_str(), 0, 1));
        EXPECT_TRUE(PumpUntil([&] { return d.GetDeferredRequestCount() == 0; }, 5000));
        EXPECT_EQ(!d.boxes.empty(), r.asked);
        EXPECT_EQ(!d.looked.empty(), r.asked);
        if (r.asked && !d.boxes.empty())
            EXPECT_EQ(d.boxes[0], "Accept?: Open file " + path + " with notepad.exe?");
        EXPECT_FALSE(d.IsRunPending(path.c_str()));   // Cancel
        // The probe file inside the cache is gone again.
        EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // OK: the path waits for its file.
    d.boxAnswer = IDOK;
    const std::string notes = cache + "\\probe-notes.txt";
    d.ConfirmRun_CIO(notes.c_str(), 0, 1);
    EXPECT_TRUE(PumpUntil([&] { return d.GetDeferredRequestCount() == 0; }, 5000));
    EXPECT_TRUE(d.IsRunPending(notes.c_str()));
    // A missing file outside the cache is never probed: refused unasked.
    d.boxes.clear();
    d.looked.clear();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string outside = std::string(temp) + "corvelle-probe-outside.txt";
    DeleteFileA(outside.c_str());
    d.ConfirmRun_CIO(outside.c_str(), 0, 2);
    EXPECT_TRUE(PumpUntil([&] { return d.GetDeferredRequestCount() == 0; }, 5000));
    EXPECT_TRUE(d.boxes.empty());
    EXPECT_TRUE(d.looked.empty());
    EXPECT_EQ(GetFileAttributesA(outside.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PromptCalls, TransferProgressReachesTheOptionsWindowThrottled)
{
    PromptDlgUnderTest& d = Make();
    COptionsDlg* options = d.GetOptionsDlg();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(IsWindow(options->m_hWnd));
    CProgressCtrl& bar = options->GetProgressBar();
    // Over 21 MB: the percent does not overflow.
    d.DownloadProgress_CIO("map.zip", 40000000, 30000000);
    EXPECT_EQ(bar.GetPos(), 75);
    EXPECT_TRUE(options->GetCancelButton().IsWindowEnabled());
    // Less than 1 % and less than 0.25 s later: not shown.
    d.nowMs = 100;
    d.DownloadProgress_CIO("map.zip", 40000000, 30200000);
    EXPECT_EQ(bar.GetPos(), 75);
    d.nowMs = 400;
    d.DownloadProgress_CIO("map.zip", 40000000, 30200000);
    EXPECT_EQ(bar.GetPos(), 75);   // shown; still 75 % in whole numbers
    d.DownloadProgress_CIO("map.zip", 40000000, 36000000);
    EXPECT_EQ(bar.GetPos(), 90);   // 15 % more shows at once
    d.DownloadDone_CIO();
    EXPECT_EQ(bar.GetPos(), 0);
    EXPECT_FALSE(options->GetCancelButton().IsWindowEnabled());
    // Uploads the same way; a total of 0 shows no percent.
    d.UploadProgress_CIO("portrait.png", 0, 0);
    EXPECT_EQ(bar.GetPos(), 0);
    d.UploadProgress_CIO("portrait.png", 200, 100);
    EXPECT_EQ(bar.GetPos(), 50);
    d.UploadDone_CIO();
    EXPECT_EQ(bar.GetPos(), 0);
}

namespace {

PromptDlgUnderTest* g_dlg = nullptr;
int g_sawFileDialog = 0;

// Withdraws the prompts once the file dialog runs (inside its modal loop).
void CALLBACK WithdrawWhileOpen(HWND, UINT, UINT_PTR id, DWORD)
{
    if (!g_dlg || !g_dlg->GetFileDialog())
        return;
    ++g_sawFileDialog;
    KillTimer(nullptr, id);
    g_dlg->DestroyPopups_CIO();
}

} // namespace

TEST_F(PromptCalls, AFilePromptWithoutCancelStillEndsWhenTheWorldWithdrawsIt)
{
    PromptDlgUnderTest& d = Make();
    d.SetSkinLoaded(1);
    g_dlg = &d;
    g_sawFileDialog = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 200, WithdrawWhileOpen);
    ASSERT_TRUE(d.PromptFile_CIO(".prompt ", "Pick a file", "", "", false, true, false, 0));
    EXPECT_TRUE(PumpUntil([&] { return g_sawFileDialog > 0 && !d.GetFileDialog(); }, 20000));
    KillTimer(nullptr, timer);
    EXPECT_EQ(d.GetFileDialog(), nullptr);
    EXPECT_EQ(d.GetUnqueuedRequestCount(), 0);
    g_dlg = nullptr;
}

int main(int argc, char** argv)
{
    return apptest::RunAppTests(argc, argv, "corvelle_prompt_calls_test");
}
