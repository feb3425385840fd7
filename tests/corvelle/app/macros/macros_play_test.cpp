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

#include "answer.h"
#include "background.h"
#include "demo_play.h"
#include "hostrel_server.h"
#include "process.h"

using namespace demoplay;
using testsupport::PostButtonClick;

namespace {

// A real key press, as the keyboard gives it, once the target is the
// foreground window: the keyboard goes to the foreground window, and another
// program on the display may hold it for a while. False when it never is.
bool PressKey(HWND target, WORD vk)
{
    if (!WaitFor([&] {
            if (GetForegroundWindow() == target)
                return true;
            SetForegroundWindow(target);
            return false;
        }, 15000))
        return false;
    INPUT in[2] = {};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = vk;
        in[i].ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    }
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput(2, in, sizeof in[0]) == 2;
}

struct Client : DemoClient {
    HWND input = nullptr;

    bool Open(testsupport::HostrelServer& world, const std::string& user)
    {
        if (!DemoClient::Open(world, user))
            return false;
        WaitFor([&] {
            SkinWindows skin;
            skin.Find(main);
            input = skin.input;
            return input && IsWindowVisible(input);
        }, 10000);
        return input != nullptr;
    }
    bool Quit() { return DemoClient::Quit(input); }
};

TEST(MacrosPlay, AMacroMadeWithTheKeyDialogsWorksAfterARestart)
{
    using namespace testsupport;
    HostrelServer world;
    ASSERT_TRUE(world.Start("corvelle_macros_play", "", DemoWorld()));
    std::string user = FreshUser("corvelle_macros_play_user");
    {
        Client c;
        ASSERT_TRUE(c.Open(world, user)) << ReadFileText(world.log);
        ASSERT_TRUE(WaitForText(world.log, "Guest", 15000));
        // F1 is a default macro: the options window.
        PostKey(c.input, VK_F1);
        HWND options = WaitForTitled(c.Pid(), "Options and Messages", 15000);
        ASSERT_NE(options, nullptr);
        // Its "Macros..." opens the macros dialog (posted: the dialog runs modally).
        PostMessageA(options, WM_COMMAND, MAKEWPARAM(32779, 0), 0);
        HWND macros = WaitForTitled(c.Pid(), "Macros", 15000);
        ASSERT_NE(macros, nullptr);
        EXPECT_EQ(SendMessageA(GetDlgItem(macros, 1005), LVM_GETITEMCOUNT, 0, 0), 0);
        PostButtonClick(macros, 1135);
        HWND editor = WaitForTitled(c.Pid(), "New Macro", 15000);
        ASSERT_NE(editor, nullptr);
        PostButtonClick(editor, 1086);
        HWND find = WaitForTitled(c.Pid(), "Find Key", 15000);
        ASSERT_NE(find, nullptr);
        ASSERT_TRUE(PressKey(find, VK_F5)) << "Find Key never became the foreground window";
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(find); }, 10000));
        EXPECT_EQ(WindowText(GetDlgItem(editor, 1009)), "F5");
        SendMessageA(GetDlgItem(editor, 1123), WM_SETTEXT, 0, (LPARAM) "say made with keys");
        PostButtonClick(editor, IDOK);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(editor); }, 10000));
        EXPECT_EQ(SendMessageA(GetDlgItem(macros, 1005), LVM_GETITEMCOUNT, 0, 0), 1);
        // A picture of the dialog beside the test results
        // (Testing/corvelle_macros_dialog.bmp in the build folder).
        SaveWindowResult(macros, "corvelle_macros_dialog");
        PostButtonClick(macros, IDOK);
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
