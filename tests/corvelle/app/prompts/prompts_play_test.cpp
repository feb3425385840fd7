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

void RemoveTreeOf(const std::string& dir)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = dir + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTreeOf(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

std::string FreshFolder(const std::string& tag)
{
    std::string dir = testsupport::TempDir(tag);
    dir.pop_back();
    RemoveTreeOf(dir);
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

struct Found {
    DWORD pid = 0;
    std::string title;
    HWND window = nullptr;
};

BOOL CALLBACK FindTitled(HWND h, LPARAM lp)
{
    Found* f = reinterpret_cast<Found*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char title[256] = "";
    GetWindowTextA(h, title, sizeof title);
    if (pid == f->pid && IsWindowVisible(h) && f->title == title) {
        f->window = h;
        return FALSE;
    }
    return TRUE;
}

HWND WaitWindow(DWORD pid, const std::string& title, DWORD ms = 20000)
{
    Found f;
    f.pid = pid;
    f.title = title;
    WaitFor([&] {
        f.window = nullptr;
        EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&f));
        return f.window != nullptr;
    }, ms);
    return f.window;
}

struct Controls {
    HWND input = nullptr;
    HWND output = nullptr;
};

BOOL CALLBACK FindControls(HWND h, LPARAM lp)
{
    Controls* c = reinterpret_cast<Controls*>(lp);
    char cls[128] = "";
    GetClassNameA(h, cls, sizeof cls);
    std::string name = cls;
    for (char& ch : name)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    if (name.find("richedit") != std::string::npos) {
        RECT r, o;
        GetWindowRect(h, &r);
        if (c->output)
            GetWindowRect(c->output, &o);
        if (!c->output || (r.right - r.left) * (r.bottom - r.top) > (o.right - o.left) * (o.bottom - o.top))
            c->output = h;
    } else if (!c->input && name == "edit" && (GetWindowLongA(h, GWL_STYLE) & ES_READONLY) == 0) {
        c->input = h;
    }
    return TRUE;
}

// Types text into a control as posted characters.
void TypeText(HWND h, const std::string& text)
{
    for (unsigned char ch : text) {
        PostMessageA(h, WM_CHAR, ch, 1);
        Sleep(5);
    }
}

// A button clicked as the mouse does: down and up over it.
void Click(HWND button)
{
    PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

void PressKey(HWND h, UINT vk)
{
    UINT code = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    PostMessageA(h, WM_KEYDOWN, vk, 1 | (code << 16));
    if (vk == VK_RETURN)
        PostMessageA(h, WM_CHAR, '\r', 1 | (code << 16));
    PostMessageA(h, WM_KEYUP, vk, 1 | (code << 16) | 0xC0000000u);
}

void SaveCapture(HWND h, const std::string& name)
{
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Sleep(300);
    Capture shot;
    if (shot.Take(h))
        shot.Save(testsupport::BinDir() + "..\\Testing\\" + name + ".bmp");
}

class PromptPlay : public ::testing::Test {
protected:
    testsupport::HostrelServer world;
    testsupport::BackgroundProcess client;
    FoundWindows found;
    Controls c;

    // Starts the world file and the client on it; false when the window
    // does not come.
    bool Open(const std::string& tag, const std::string& worldFile)
    {
        if (!world.Start(tag, "", worldFile))
            return false;
        std::string user = FreshFolder(tag + "_user");
        if (!client.Start("\"" + testsupport::BinDir() + "corvelle.exe\" " + world.Address(),
                          "MIRELITH_USER_DIR=" + user))
            return false;
        found.pid = client.Pid();
        if (!WaitFor([&] {
                found.main = nullptr;
                EnumWindows(FindMain, reinterpret_cast<LPARAM>(&found));
                return found.main != nullptr;
            }, 30000))
            return false;
        EnumChildWindows(found.main, FindControls, reinterpret_cast<LPARAM>(&c));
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
        if (c.input)
            TypeLine(c.input, ".quit");
        client.Wait(15000);
    }
};

} // namespace

// The demo world's three questions open as real dialogs; typed answers,
// a chosen colour and a number come back to the world.
TEST_F(PromptPlay, DemoWorldAsksNameColourAndNumber)
{
    ASSERT_TRUE(Open("prompt_demo", testsupport::SourceDir() + "demo\\demo.world")) << testsupport::ReadFileText(world.log);

    TypeLine(c.input, "name");
    HWND name = WaitWindow(found.pid, "Your name");
    ASSERT_NE(name, nullptr) << testsupport::ReadFileText(world.log);
    HWND edit = GetDlgItem(name, 1002);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(WindowText(edit), "Guest-1");
    EXPECT_EQ(WindowText(GetDlgItem(name, 1001)), "What shall the meadow call you?");
    // The world's own input offers no Cancel.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(name, IDCANCEL)));
    SaveCapture(name, "prompt_text");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    TypeText(edit, "Ada \"Lamp\" Row");
    PressKey(edit, VK_RETURN);
    EXPECT_TRUE(OutputHas("The meadow will call you Ada \"Lamp\" Row.")) << WindowText(c.output);
    EXPECT_TRUE(LogHas("answered name")) << testsupport::ReadFileText(world.log);
    EXPECT_FALSE(IsWindow(name) && IsWindowVisible(name));
    // The focus is back on the input line once the last prompt closed.
    EXPECT_TRUE(WaitFor([&] {
        GUITHREADINFO gi = {sizeof gi};
        return GetGUIThreadInfo(GetWindowThreadProcessId(c.input, nullptr), &gi) && gi.hwndFocus == c.input;
    }, 5000));

    TypeLine(c.input, "colour");
    HWND colour = WaitWindow(found.pid, "Your colour");
    ASSERT_NE(colour, nullptr);
    SaveCapture(colour, "prompt_colour");
    // The picker's red box takes a typed value; OK answers with it.
    HWND picker = FindWindowExA(colour, nullptr, "#32770", nullptr);
    ASSERT_NE(picker, nullptr);
    HWND hex = GetDlgItem(picker, 1213);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(WindowText(hex), "#4080c0");
    SendMessageA(hex, EM_SETSEL, 0, -1);
    TypeText(hex, "#c02010");
    Click(GetDlgItem(colour, IDOK));
    EXPECT_TRUE(OutputHas("Your words take the colour #c02010.")) << WindowText(c.output);

    TypeLine(c.input, "wish");
    HWND wish = WaitWindow(found.pid, "A lucky number");
    ASSERT_NE(wish, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(wish, 1005)), "as number between 1 and 100");
    SaveCapture(wish, "prompt_number");
    HWND number = GetDlgItem(wish, 1002);
    SendMessageA(number, EM_SETSEL, 0, -1);
    TypeText(number, "4x2");   // the letter is refused by the edit
    PressKey(number, VK_RETURN);
    EXPECT_TRUE(OutputHas("You wish on the number 42.")) << WindowText(c.output);
}

namespace {

// The first visible window of the process whose title starts with prefix.
struct Prefixed {
    DWORD pid = 0;
    std::string prefix;
    HWND window = nullptr;
};

BOOL CALLBACK FindPrefixed(HWND h, LPARAM lp)
{
    Prefixed* f = reinterpret_cast<Prefixed*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    char title[256] = "";
    GetWindowTextA(h, title, sizeof title);
    if (pid == f->pid && IsWindowVisible(h) && std::string(title).rfind(f->prefix, 0) == 0) {
        f->window = h;
        return FALSE;
    }
    return TRUE;
}

HWND AnyWindow(DWORD pid, const std::string& prefix)
{
    Prefixed f;
    f.pid = pid;
    f.prefix = prefix;
    EnumWindows(FindPrefixed, reinterpret_cast<LPARAM>(&f));
    return f.window;
}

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
    ASSERT_TRUE(Open("prompt_kinds", testsupport::SourceDir() + "demo\\demo.world")) << testsupport::ReadFileText(world.log);

    TypeLine(c.input, "note");
    HWND note = WaitWindow(found.pid, "A note");
    ASSERT_NE(note, nullptr);
    HWND edit = GetDlgItem(note, 1002);
    // The default's "\n" is a line break in the edit.
    EXPECT_EQ(WindowText(edit), "Dear meadow,\r\nthe lantern is bright.");
    SaveCapture(note, "prompt_message");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    TypeText(edit, "Oil\r");   // Enter starts a new line
    TypeText(edit, "wanted");
    Click(GetDlgItem(note, IDOK));
    EXPECT_TRUE(OutputHas("You pin a note to the board: Oil")) << WindowText(c.output);
    EXPECT_TRUE(OutputHas("wanted")) << WindowText(c.output);

    TypeLine(c.input, "secret");
    HWND secret = WaitWindow(found.pid, "A secret word");
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(secret, 1002, EM_GETPASSWORDCHAR, 0, 0), '*');
    TypeText(GetDlgItem(secret, 1002), "moonlight");
    PressKey(GetDlgItem(secret, 1002), VK_RETURN);
    EXPECT_TRUE(OutputHas("The meadow keeps your secret.")) << WindowText(c.output);
    EXPECT_EQ(testsupport::ReadFileText(world.log).find("moonlight"), std::string::npos);

    TypeLine(c.input, "pick");
    HWND pick = WaitWindow(found.pid, "A path");
    ASSERT_NE(pick, nullptr);
    HWND list = GetDlgItem(pick, 1003);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);   // the default, preselected
    SaveCapture(pick, "prompt_list");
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
    HWND signal = WaitWindow(found.pid, "Signal");
    ASSERT_NE(signal, nullptr);
    SaveCapture(signal, "prompt_alert");
    EXPECT_EQ(WindowText(GetDlgItem(signal, 1118)), "Green");
    Click(GetDlgItem(signal, 1118));
    EXPECT_TRUE(OutputHas("You raise the Green flag.")) << WindowText(c.output);

    // A file prompt that allows none: Cancel answers "None", the world gets
    // an empty answer.
    TypeLine(c.input, "portrait");
    HWND file = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (file = AnyWindow(found.pid, "A portrait")) != nullptr; }, 20000));
    SaveCapture(file, "prompt_file");
    PostMessageA(file, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(OutputHas("You hang  on the wall.")) << WindowText(c.output);
    EXPECT_TRUE(LogHas("answered portrait"));

    // The world withdraws a question: its dialog closes without an answer.
    TypeLine(c.input, "forget");
    EXPECT_TRUE(LogHas("prompts withdrawn")) << testsupport::ReadFileText(world.log);
    EXPECT_TRUE(OutputHas("The question fades")) << WindowText(c.output);
    EXPECT_TRUE(WaitFor([&] { return AnyWindow(found.pid, "Something to forget") == nullptr; }, 10000));
    TypeLine(c.input, "look");
    EXPECT_TRUE(OutputHas("Creaking floorboards."));
    EXPECT_EQ(WindowText(c.output).find("You should not have been able to answer that."), std::string::npos);
}

// Downloads: a text saved where the player says, a program refused without
// a box; a run of a program refused without a box.
TEST_F(PromptPlay, ADownloadIsSavedAndAnExecutableIsRefusedWithoutABox)
{
    ASSERT_TRUE(Open("prompt_files", testsupport::SourceDir() + "demo\\demo.world")) << testsupport::ReadFileText(world.log);
    std::string folder = FreshFolder("prompt_files_saved");

    TypeLine(c.input, "save-notes");
    HWND save = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (save = AnyWindow(found.pid, "Save")) != nullptr; }, 20000))
        << testsupport::ReadFileText(world.log);
    SaveCapture(save, "download_save");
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
    ASSERT_TRUE(WaitFor([&] { return (open = AnyWindow(found.pid, "A portrait")) != nullptr; }, 20000));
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
    EXPECT_EQ(AnyWindow(found.pid, "Save"), nullptr);
    EXPECT_EQ(AnyWindow(found.pid, "Accept?"), nullptr);
}
