// The macro editing dialogs as real windows: the one-line form of commands,
// the macro dialog's fields from a macro's name and back, its caption, its
// release and repeat boxes, and the key dialog capturing real key presses.
#include <gtest/gtest.h>

#include <string>

#include "classlib.h"
#include "controls/macro/MacroText.h"
#include "dialogs/macro/MacroDlgs.h"

#include "answer.h"

namespace {

using testsupport::Answer;
using testsupport::PostButtonClick;

// The zeroed buffer makes a missing control read as an empty text instead of garbage. Longer texts
// are cut to 511 characters.
std::string Text(HWND h)
{
    char buf[512] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

// A missing box reads as unchecked, so a wrong id shows up only where a check mark is expected.
bool Checked(HWND dialog, int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A real key event, as the keyboard gives it.
void Key(WORD vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    // SendInput names no target: the event goes to whichever window has the keyboard focus, so
    // Foreground() has to come first. Each press needs its release, or the key stays down for the
    // whole desktop.
    SendInput(1, &in, sizeof in);
}

void Foreground(HWND h)
{
    SetForegroundWindow(h);
    SetActiveWindow(h);
    // Gives the activation time to take effect before the first key is sent.
    Sleep(100);
}

// ---- the one-line form ----

TEST(MacroCommandText, EscapeAndUnescape)
{
    // Every row is checked in both directions, so only pairs that survive the round trip belong
    // here. In the row with two backslashes before the dots, the first is doubled and the second
    // belongs to the tag, which makes three.
    struct {
        const char* command;
        const char* escaped;
    } cases[] = {
        {"say hi\ngo north", "say hi\\ngo north"},
        {"jump \\...", "jump \\..."},            // the continuation tag stays
        {"dir c:\\", "dir c:\\\\"},              // a final backslash doubles
        {"a\tb", "a\\tb"},
        {"line\r\nnext", "line\r\\nnext"},        // a carriage return stays
        {"\\\\...", "\\\\\\..."},                 // a backslash before the tag
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(macrotext::EscapeCommand(c.command), c.escaped) << c.command;
        EXPECT_EQ(macrotext::UnescapeCommand(c.escaped), c.command) << c.escaped;
    }
    // Texts typed by hand.
    struct {
        // These go one way only: "\\x" gives "x", which would not escape back to "\\x". One or two
        // dots after a backslash are no continuation tag, so the backslash is dropped.
        const char* text;
        const char* command;
    } typed[] = {
        {"end\\", "end\\"},     // a lone final backslash is kept
        {"\\x", "x"},           // any other escaped character is itself
        {"\\.", "."},
        {"a\\..b", "a..b"},
    };
    for (const auto& t : typed)
        EXPECT_EQ(macrotext::UnescapeCommand(t.text), t.command) << t.text;
    // The dialog's own pair goes the same way.
    EXPECT_STREQ(CNewMacroDlg::EscapeCommand("say hi\ngo north"), "say hi\\ngo north");
    EXPECT_STREQ(CNewMacroDlg::UnescapeCommand("say hi\\ngo north"), "say hi\ngo north");
}

// ---- the macro dialog ----

struct Shown {
    // A copy of the controls' state, taken while the dialog is open, since its windows are gone
    // once DoModal() returns.
    std::string caption, key, command, id;
    bool alt = false, ctrl = false, shift = false, up = false, repeat = false, repeatEnabled = false;
};

Shown ReadDialog(HWND d)
{
    Shown s;
    s.caption = Text(d);
    s.key = Text(GetDlgItem(d, 1009));
    s.command = Text(GetDlgItem(d, 1123));
    s.id = Text(GetDlgItem(d, 1010));
    s.alt = Checked(d, 1004);
    // The ids do not follow the order of the fields: 1006 is Ctrl and 1005 is Shift.
    s.ctrl = Checked(d, 1006);
    s.shift = Checked(d, 1005);
    s.up = Checked(d, 1068);
    s.repeat = Checked(d, 1150);
    s.repeatEnabled = IsWindowEnabled(GetDlgItem(d, 1150)) != 0;
    return s;
}

TEST(NewMacroDialog, FieldsFromTheNameAndTheNameFromTheFields)
{
    struct {
        const char* name;
        const char* key;
        bool alt, ctrl, shift, up, repeat;
        // Release wins over repeat: "ALT+F1+UP+REP" is stored without "+REP". Letters of the key
        // become capitals, and a name with only a modifier shows "None" as its key but is stored
        // as plain "ALT".
        const char* stored;   // OK without changes
    } cases[] = {
        {"ALT+F1+UP+REP", "F1", true, false, false, true, false, "ALT+F1+UP"},
        {"CTRL+SHIFT+North+REP", "NORTH", false, true, true, false, true, "CTRL+SHIFT+NORTH+REP"},
        {"a", "A", false, false, false, false, false, "A"},
        {"ALT", "None", true, false, false, false, false, "ALT"},
    };
    for (const auto& c : cases) {
        IMacroElem elem("m1");
        elem.name = c.name;
        elem.command = "say one\nsay two";
        CNewMacroDlg dialog(&elem, nullptr);
        Shown s;
        // The answer must be in place before DoModal(), which does not return until the dialog is
        // closed.
        Answer ok("Edit Macro", [&](HWND d) {
            s = ReadDialog(d);
            PostButtonClick(d, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.name;
        ASSERT_TRUE(ok.Found()) << c.name;
        EXPECT_EQ(s.key, c.key) << c.name;
        EXPECT_EQ(s.command, "say one\\nsay two");
        EXPECT_EQ(s.id, "m1");
        EXPECT_EQ(s.alt, c.alt) << c.name;
        EXPECT_EQ(s.ctrl, c.ctrl) << c.name;
        EXPECT_EQ(s.shift, c.shift) << c.name;
        EXPECT_EQ(s.up, c.up) << c.name;
        EXPECT_EQ(s.repeat, c.repeat) << c.name;
        EXPECT_EQ(s.repeatEnabled, !c.up) << c.name;
        EXPECT_STREQ(dialog.m_macroElem.name.Get(), c.stored) << c.name;
        // The box showed a backslash and "n"; OK has turned them back into a real line break.
        EXPECT_STREQ(dialog.m_macroElem.command.Get(), "say one\nsay two");
        EXPECT_STREQ(dialog.m_macroElem.id.Get(), "m1");
    }
}

TEST(NewMacroDialog, ANewMacroTheReleaseBoxAndCancel)
{
    // Without an element the caption is "New Macro" and the key box is empty, not "None".
    CNewMacroDlg dialog(nullptr, nullptr);
    Shown before, afterRelease;
    Answer fill("New Macro", [&](HWND d) {
        before = ReadDialog(d);
        SetWindowTextA(GetDlgItem(d, 1009), "F7");
        SetWindowTextA(GetDlgItem(d, 1123), "jump \\...");
        // Checked first, so that the clearing by the release box can be seen.
        SendMessageA(GetDlgItem(d, 1150), BM_SETCHECK, BST_CHECKED, 0);
        // "When key is released" clears and disables "Repeat".
        SendMessageA(GetDlgItem(d, 1068), BM_SETCHECK, BST_CHECKED, 0);
        // BM_SETCHECK changes the box without telling the parent, so the click notice has to be
        // sent by hand.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1068, BN_CLICKED), (LPARAM)GetDlgItem(d, 1068));
        afterRelease = ReadDialog(d);
        SendMessageA(GetDlgItem(d, 1004), BM_SETCHECK, BST_CHECKED, 0);
        PostButtonClick(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_TRUE(fill.Found());
    EXPECT_EQ(before.key, "");
    EXPECT_EQ(before.command, "");
    EXPECT_FALSE(before.up || before.repeat || before.alt);
    EXPECT_TRUE(before.repeatEnabled);
    EXPECT_FALSE(afterRelease.repeat);
    EXPECT_FALSE(afterRelease.repeatEnabled);
    // The modifier comes before the key and the release after it; "+REP" is missing because the
    // box was cleared.
    EXPECT_STREQ(dialog.m_macroElem.name.Get(), "ALT+F7+UP");
    EXPECT_STREQ(dialog.m_macroElem.command.Get(), "jump \\...");

    // Cancel leaves the element as it was given.
    IMacroElem elem;
    elem.name = "F3";
    elem.command = "look";
    CNewMacroDlg other(&elem, nullptr);
    Answer cancel("Edit Macro", [&](HWND d) {
        SetWindowTextA(GetDlgItem(d, 1009), "F9");
        PostButtonClick(d, IDCANCEL);
    });
    EXPECT_EQ(other.DoModal(), IDCANCEL);
    EXPECT_TRUE(cancel.Found());
    // "F9" was only in the edit box, which Cancel does not read back.
    EXPECT_STREQ(other.m_macroElem.name.Get(), "F3");
}

// ---- the key dialog, with real key presses ----

TEST(FindKeyDialog, CapturesAKeyWithTheModifiersHeld)
{
    CFindKeyDlg find(nullptr);
    bool openAfterShift = false;
    std::string text;
    Answer press("Find Key", [&](HWND d) {
        // The prompt is the first child window, and it must be read before a key closes the
        // dialog.
        text = Text(GetWindow(d, GW_CHILD));
        Foreground(d);
        Key(VK_SHIFT, false);
        // Time for the dialog to handle Shift; had it taken Shift as the key, it would no longer
        // be visible at the check below.
        Sleep(300);
        openAfterShift = IsWindowVisible(d) != 0;   // a modifier alone is no key
        Key(VK_F5, false);
        Key(VK_F5, true);
        // Shift is released last, so it is still held when F5 arrives.
        Key(VK_SHIFT, true);
    });
    EXPECT_EQ(find.DoModal(), 1);
    ASSERT_TRUE(press.Found());
    EXPECT_TRUE(openAfterShift);
    EXPECT_EQ(text, "Type a key or ALT+CTRL+SHIFT combination to make into a macro.");
    CString name;
    // No valid result is -1, so flags left unset would show.
    int flags = -1;
    find.GetKey(name, flags);
    EXPECT_STREQ(name, "F5");
    // Shift is reported only here, as 4; the name stays plain "F5".
    EXPECT_EQ(flags, 4);

    // Escape and Return are keys here, not the end of the dialog.
    for (WORD vk : {VK_ESCAPE, VK_RETURN}) {
        CFindKeyDlg again(nullptr);
        Answer key("Find Key", [&](HWND d) {
            Foreground(d);
            Key(vk, false);
            Key(vk, true);
        });
        // The usual handling of Escape would end the dialog with IDCANCEL, which is 2, so 1 shows
        // that the key was captured.
        EXPECT_EQ(again.DoModal(), 1);
        EXPECT_TRUE(key.Found());
        again.GetKey(name, flags);
        EXPECT_STREQ(name, vk == VK_ESCAPE ? "Escape" : "Return");
        EXPECT_EQ(flags, 0);
    }
}

// "Find Key..." fills the key and the modifiers; release and repeat stay.
TEST(NewMacroDialog, FindKeyFillsTheKeyAndItsModifiers)
{
    IMacroElem elem;
    // "+REP" is there to show that the new key leaves the repeat setting alone.
    elem.name = "F2+REP";
    elem.command = "look";
    CNewMacroDlg dialog(&elem, nullptr);
    // Declared before the other answer, whose callback waits on it.
    Answer find("Find Key", [&](HWND d) {
        Foreground(d);
        Key(VK_CONTROL, false);
        Key(VK_F6, false);
        Key(VK_F6, true);
        Key(VK_CONTROL, true);
    });
    Shown s;
    Answer edit("Edit Macro", [&](HWND d) {
        PostButtonClick(d, 1086);
        // Waits at most 100 times 50 ms, five seconds, so a Find Key dialog that never appears
        // cannot hang the test here.
        for (int i = 0; i < 100 && !find.Found(); ++i)
            Sleep(50);
        // Found() speaks only of the Find Key dialog; the extra time lets the keys arrive and the
        // fields be filled before they are read.
        Sleep(200);
        s = ReadDialog(d);
        PostButtonClick(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_TRUE(edit.Found());
    EXPECT_EQ(s.key, "F6");
    EXPECT_TRUE(s.ctrl);
    EXPECT_FALSE(s.alt || s.shift);
    EXPECT_TRUE(s.repeat);
    EXPECT_STREQ(dialog.m_macroElem.name.Get(), "CTRL+F6+REP");
}

}  // namespace
