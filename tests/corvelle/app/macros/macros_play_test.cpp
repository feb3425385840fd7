// corvelle.exe on the demo world, a fresh player folder: F1 (a default
// macro) opens the options window; its "Macros..." opens the macros dialog,
// where a macro is made with "New Macro..." and "Find Key..." from a real key
// press; OK saves it. After a restart the key sends the macro's command to
// hostrel, beside the skin's own macros. A capture of the dialog is saved
// beside the test results (Testing/corvelle_macros_dialog.bmp).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "background.h"
#include "demo_play.h"
#include "hostrel_server.h"
#include "process.h"

using namespace demoplay;

namespace {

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

HWND WaitForWindow(DWORD pid, const char* title, DWORD ms = 15000)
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

BOOL CALLBACK FindInput(HWND h, LPARAM lp)
{
    char cls[64] = "";
    GetClassNameA(h, cls, sizeof cls);
    if (lstrcmpiA(cls, "Edit") == 0 && !(GetWindowLongA(h, GWL_STYLE) & ES_READONLY)) {
        *reinterpret_cast<HWND*>(lp) = h;
        return FALSE;
    }
    return TRUE;
}

void PostKey(HWND h, WPARAM vk)
{
    UINT code = MapVirtualKeyA(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
    PostMessageA(h, WM_KEYDOWN, vk, 1 | (code << 16));
    PostMessageA(h, WM_KEYUP, vk, 1 | (code << 16) | 0xC0000000u);
}

void Click(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

// A real key press, as the keyboard gives it, into the foreground window.
void PressKey(HWND target, WORD vk)
{
    SetForegroundWindow(target);
    Sleep(200);
    INPUT in[2] = {};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = vk;
        in[i].ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    }
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
}

void RemoveTree(const std::string& dir)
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
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

struct Client {
    testsupport::BackgroundProcess proc;
    HWND main = nullptr;
    HWND input = nullptr;

    bool Open(testsupport::HostrelServer& world, const std::string& user)
    {
        if (!proc.Start("\"" + testsupport::BinDir() + "corvelle.exe\" " + world.Address(),
                        "MIRELITH_USER_DIR=" + user))
            return false;
        main = WaitForWindow(proc.Pid(), "Demo World", 30000);
        if (!main)
            return false;
        WaitFor([&] {
            input = nullptr;
            EnumChildWindows(main, FindInput, reinterpret_cast<LPARAM>(&input));
            return input && IsWindowVisible(input);
        }, 10000);
        return input != nullptr;
    }
    bool Quit()
    {
        TypeLine(input, ".quit");
        unsigned long code = 1;
        return proc.Wait(30000, &code);
    }
};

TEST(MacrosPlay, AMacroMadeWithTheKeyDialogsWorksAfterARestart)
{
    using namespace testsupport;
    HostrelServer world;
    ASSERT_TRUE(world.Start("corvelle_macros_play", "", SourceDir() + "demo\\demo.world"));
    std::string user = TempDir("corvelle_macros_play_user");
    user.pop_back();
    RemoveTree(user);
    {
        Client c;
        ASSERT_TRUE(c.Open(world, user)) << ReadFileText(world.log);
        ASSERT_TRUE(WaitForText(world.log, "Guest", 15000));
        // F1 is a default macro: the options window.
        PostKey(c.input, VK_F1);
        HWND options = WaitForWindow(c.proc.Pid(), "Options and Messages");
        ASSERT_NE(options, nullptr);
        // Its "Macros..." opens the macros dialog (posted: the dialog runs modally).
        PostMessageA(options, WM_COMMAND, MAKEWPARAM(32779, 0), 0);
        HWND macros = WaitForWindow(c.proc.Pid(), "Macros");
        ASSERT_NE(macros, nullptr);
        EXPECT_EQ(SendMessageA(GetDlgItem(macros, 1005), LVM_GETITEMCOUNT, 0, 0), 0);
        Click(macros, 1135);
        HWND editor = WaitForWindow(c.proc.Pid(), "New Macro");
        ASSERT_NE(editor, nullptr);
        Click(editor, 1086);
        HWND find = WaitForWindow(c.proc.Pid(), "Find Key");
        ASSERT_NE(find, nullptr);
        PressKey(find, VK_F5);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(find); }, 10000));
        EXPECT_EQ(WindowText(GetDlgItem(editor, 1009)), "F5");
        SendMessageA(GetDlgItem(editor, 1123), WM_SETTEXT, 0, (LPARAM) "say made with keys");
        Click(editor, IDOK);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(editor); }, 10000));
        EXPECT_EQ(SendMessageA(GetDlgItem(macros, 1005), LVM_GETITEMCOUNT, 0, 0), 1);
        // A picture of the dialog beside the test results
        // (Testing/corvelle_macros_dialog.bmp in the build folder).
        SetWindowPos(macros, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Sleep(300);
        Capture shot;
        if (shot.Take(macros)) {
            std::string results = BinDir() + "..\\Testing\\";
            CreateDirectoryA(results.c_str(), nullptr);
            shot.Save(results + "corvelle_macros_dialog.bmp");
        }
        Click(macros, IDOK);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(macros); }, 10000));
        // A world is known: the dialog edits that world's set ("Apply only to
        // this game" is on), kept in the world's skin folder.
        const std::string file = user + "\\skins\\Demo World\\macros.tqf";
        EXPECT_NE(ReadFileText(file).find("say made with keys"), std::string::npos) << ReadFileText(file);
        ShowWindow(options, SW_HIDE);
        ASSERT_TRUE(c.Quit());
    }
    {
        Client c;
        ASSERT_TRUE(c.Open(world, user)) << ReadFileText(world.log);
        ASSERT_TRUE(WaitFor([&] { return ReadFileText(world.log).find("Guest-2") != std::string::npos; }, 15000));
        // The player's macro, and the skin's own beside it.
        PostKey(c.input, VK_F5);
        EXPECT_TRUE(WaitForText(world.log, "made with keys", 15000)) << ReadFileText(world.log);
        PostKey(c.input, VK_UP);
        EXPECT_TRUE(WaitFor([&] {
            std::string log = ReadFileText(world.log);
            return log.find("north", log.find("made with keys")) != std::string::npos;
        }, 15000)) << ReadFileText(world.log);
        ASSERT_TRUE(c.Quit());
    }
}

}  // namespace
