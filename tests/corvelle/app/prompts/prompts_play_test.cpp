// The world's prompts end to end: corvelle.exe on a world served by hostrel
// (the demo world, and a small world of every prompt kind written here),
// each prompt a real dialog answered with posted keys and clicks, the answer
// found in the world's log and output. Captures of the dialogs are saved
// beside the test results (Testing/prompt_*.bmp in the build folder).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "background.h"
#include "demo_play.h"
#include "hostrel_server.h"
#include "process.h"

using namespace demoplay;

namespace {

class PromptPlay : public ::testing::Test, protected DemoSession {
protected:
    SkinWindows c;

    // Starts the demo world and the client on it; false when the window or
    // the welcome does not come.
    bool Open(const std::string& tag)
    {
        if (!DemoSession::Open(tag))
            return false;
        c.Find(client.main);
        return c.input && c.output &&
               WaitFor([&] { return WindowText(c.output).find("Welcome") != std::string::npos; }, 15000);
    }
    bool LogHas(const std::string& text, DWORD ms = 15000)
    {
        return testsupport::WaitForText(world.log, text, ms);
    }
    bool OutputHas(const std::string& text, DWORD ms = 15000)
    {
        return WaitFor([&] { return WindowText(c.output).find(text) != std::string::npos; }, ms);
    }
    void TearDown() override
    {
        client.Quit(c.input, nullptr, 15000);
    }
};

} // namespace

// The demo world's three questions open as real dialogs; typed answers,
// a chosen colour and a number come back to the world.
TEST_F(PromptPlay, DemoWorldAsksNameColourAndNumber)
{
    ASSERT_TRUE(Open("prompt_demo")) << testsupport::ReadFileText(world.log);

    TypeLine(c.input, "name");
    HWND name = WaitForTitled(client.Pid(), "Your name", 20000);
    ASSERT_NE(name, nullptr) << testsupport::ReadFileText(world.log);
    HWND edit = GetDlgItem(name, 1002);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(WindowText(edit), "Guest-1");
    EXPECT_EQ(WindowText(GetDlgItem(name, 1001)), "What shall the meadow call you?");
    // The world's own input offers no Cancel.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(name, IDCANCEL)));
    SaveWindowResult(name, "prompt_text");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    TypeText(edit, "Ada \"Lamp\" Row");
    PostKey(edit, VK_RETURN);
    EXPECT_TRUE(OutputHas("The meadow will call you Ada \"Lamp\" Row.")) << WindowText(c.output);
    EXPECT_TRUE(LogHas("answered name")) << testsupport::ReadFileText(world.log);
    EXPECT_FALSE(IsWindow(name) && IsWindowVisible(name));
    // The focus is back on the input line once the last prompt closed.
    EXPECT_TRUE(WaitFor([&] {
        GUITHREADINFO gi = {sizeof gi};
        return GetGUIThreadInfo(GetWindowThreadProcessId(c.input, nullptr), &gi) && gi.hwndFocus == c.input;
    }, 5000));

    TypeLine(c.input, "colour");
    HWND colour = WaitForTitled(client.Pid(), "Your colour", 20000);
    ASSERT_NE(colour, nullptr);
    SaveWindowResult(colour, "prompt_colour");
    // The picker's red box takes a typed value; OK answers with it.
    HWND picker = FindWindowExA(colour, nullptr, "#32770", nullptr);
    ASSERT_NE(picker, nullptr);
    HWND hex = GetDlgItem(picker, 1213);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(WindowText(hex), "#4080c0");
    SendMessageA(hex, EM_SETSEL, 0, -1);
    TypeText(hex, "#c02010");
    PostClick(GetDlgItem(colour, IDOK), 5, 5);
    EXPECT_TRUE(OutputHas("Your words take the colour #c02010.")) << WindowText(c.output);

    TypeLine(c.input, "wish");
    HWND wish = WaitForTitled(client.Pid(), "A lucky number", 20000);
    ASSERT_NE(wish, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(wish, 1005)), "as number between 1 and 100");
    SaveWindowResult(wish, "prompt_number");
    HWND number = GetDlgItem(wish, 1002);
    SendMessageA(number, EM_SETSEL, 0, -1);
    TypeText(number, "4x2");   // the letter is refused by the edit
    PostKey(number, VK_RETURN);
    EXPECT_TRUE(OutputHas("You wish on the number 42.")) << WindowText(c.output);
}

namespace {

// The name field of a system file dialog.
HWND NameField(HWND dialog)
{
    HWND field = GetDlgItem(dialog, 1152);
    if (!field)
        field = GetDlgItem(dialog, 1148);
    char cls[32] = "";
    if (field)
        GetClassNameA(field, cls, sizeof cls);
    if (field && _stricmp(cls, "Edit") != 0)
        if (HWND inner = FindWindowExA(field, nullptr, "Edit", nullptr))
            field = inner;
    return field;
}

} // namespace

// The other kinds: a multi-line note, a masked secret, a list, an alert, a
// file that is not chosen, and a question the world withdraws.
TEST_F(PromptPlay, EveryOtherKindAnswersAndAWithdrawnQuestionCloses)
{
    ASSERT_TRUE(Open("prompt_kinds")) << testsupport::ReadFileText(world.log);

    TypeLine(c.input, "note");
    HWND note = WaitForTitled(client.Pid(), "A note", 20000);
    ASSERT_NE(note, nullptr);
    HWND edit = GetDlgItem(note, 1002);
    // The default's "\n" is a line break in the edit.
    EXPECT_EQ(WindowText(edit), "Dear meadow,\r\nthe lantern is bright.");
    SaveWindowResult(note, "prompt_message");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    TypeText(edit, "Oil\r");   // Enter starts a new line
    TypeText(edit, "wanted");
    PostClick(GetDlgItem(note, IDOK), 5, 5);
    EXPECT_TRUE(OutputHas("You pin a note to the board: Oil")) << WindowText(c.output);
    EXPECT_TRUE(OutputHas("wanted")) << WindowText(c.output);

    TypeLine(c.input, "secret");
    HWND secret = WaitForTitled(client.Pid(), "A secret word", 20000);
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(secret, 1002, EM_GETPASSWORDCHAR, 0, 0), '*');
    TypeText(GetDlgItem(secret, 1002), "moonlight");
    PostKey(GetDlgItem(secret, 1002), VK_RETURN);
    EXPECT_TRUE(OutputHas("The meadow keeps your secret.")) << WindowText(c.output);
    EXPECT_EQ(testsupport::ReadFileText(world.log).find("moonlight"), std::string::npos);

    TypeLine(c.input, "pick");
    HWND pick = WaitForTitled(client.Pid(), "A path", 20000);
    ASSERT_NE(pick, nullptr);
    HWND list = GetDlgItem(pick, 1003);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);   // the default, preselected
    SaveWindowResult(pick, "prompt_list");
    // A double-click on the last entry chooses it.
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
    PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(OutputHas("You take the old-mill.")) << WindowText(c.output);

    TypeLine(c.input, "signal");
    HWND signal = WaitForTitled(client.Pid(), "Signal", 20000);
    ASSERT_NE(signal, nullptr);
    SaveWindowResult(signal, "prompt_alert");
    EXPECT_EQ(WindowText(GetDlgItem(signal, 1118)), "Green");
    PostClick(GetDlgItem(signal, 1118), 5, 5);
    EXPECT_TRUE(OutputHas("You raise the Green flag.")) << WindowText(c.output);

    // A file prompt that allows none: Cancel answers "None", the world gets
    // an empty answer.
    TypeLine(c.input, "portrait");
    HWND file = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (file = ShownTitledFrom(client.Pid(), "A portrait")) != nullptr; }, 20000));
    SaveWindowResult(file, "prompt_file");
    PostMessageA(file, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(OutputHas("You hang  on the wall.")) << WindowText(c.output);
    EXPECT_TRUE(LogHas("answered portrait"));

    // The world withdraws a question: its dialog closes without an answer.
    TypeLine(c.input, "forget");
    EXPECT_TRUE(LogHas("prompts withdrawn")) << testsupport::ReadFileText(world.log);
    EXPECT_TRUE(OutputHas("The question fades")) << WindowText(c.output);
    EXPECT_TRUE(WaitFor([&] { return ShownTitledFrom(client.Pid(), "Something to forget") == nullptr; }, 10000));
    TypeLine(c.input, "look");
    EXPECT_TRUE(OutputHas("Creaking floorboards."));
    EXPECT_EQ(WindowText(c.output).find("You should not have been able to answer that."), std::string::npos);
}

// Downloads: a text saved where the player says, a program refused without
// a box; a run of a program refused without a box.
TEST_F(PromptPlay, ADownloadIsSavedAndAnExecutableIsRefusedWithoutABox)
{
    ASSERT_TRUE(Open("prompt_files")) << testsupport::ReadFileText(world.log);
    std::string folder = testsupport::FreshDir("prompt_files_saved");
    folder.pop_back();

    TypeLine(c.input, "save-notes");
    HWND save = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (save = ShownTitledFrom(client.Pid(), "Save")) != nullptr; }, 20000))
        << testsupport::ReadFileText(world.log);
    SaveWindowResult(save, "download_save");
    HWND field = NameField(save);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(WindowText(field), "notes.txt");
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((folder + "\\kept-notes.txt").c_str()));
    PostMessageA(save, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(save, IDOK)));
    EXPECT_TRUE(LogHas("accepted")) << testsupport::ReadFileText(world.log);
    EXPECT_TRUE(WaitFor([&] {
        return testsupport::ReadFileText(folder + "\\kept-notes.txt").find("spare key") != std::string::npos;
    }, 15000));

    // A picture chosen in the world's file prompt goes up to the world.
    const std::string picture = folder + "\\it's me.png";
    ASSERT_TRUE(testsupport::WriteFileText(picture, std::string(40000, 'p')));
    TypeLine(c.input, "portrait");
    HWND open = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (open = ShownTitledFrom(client.Pid(), "A portrait")) != nullptr; }, 20000));
    HWND name = NameField(open);
    ASSERT_NE(name, nullptr);
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(picture.c_str()));
    PostMessageA(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(open, IDOK)));
    // The apostrophe of the name keeps the answer whole.
    EXPECT_TRUE(OutputHas("it\\'s me.png' on the wall.")) << WindowText(c.output);
    EXPECT_TRUE(LogHas("upload 1 received (40000 bytes)")) << testsupport::ReadFileText(world.log);

    TypeLine(c.input, "save-tool");
    EXPECT_TRUE(LogHas(" refused")) << testsupport::ReadFileText(world.log);
    TypeLine(c.input, "run-tool");
    TypeLine(c.input, "look");
    EXPECT_TRUE(OutputHas("Creaking floorboards."));
    Sleep(500);
    EXPECT_EQ(ShownTitledFrom(client.Pid(), "Save"), nullptr);
    EXPECT_EQ(ShownTitledFrom(client.Pid(), "Accept?"), nullptr);
}
