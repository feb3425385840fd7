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
