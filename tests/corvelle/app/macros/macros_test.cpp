// The player's macros with the main dialog in this process: the merge of the
// user's and the world's sets and the default macros into the skin's sets,
// their files, the one-time conversion of the old macro script, the world's
// key binding table, and the macros dialog run as a real dialog.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/OptionsDlg.h"
#include "app/macros/ScriptConversion.h"
#include "app/resource.h"
#include "answer.h"
#include "app_test_main.h"
#include "command_line_dlg.h"
#include "controls/macro/IMacroInfo.h"
#include "dialog_pump.h"
#include "mirelith/paths.h"
#include "mirelith/skin.h"

namespace {

using testsupport::Answer;
using testsupport::PostButtonClick;

class TestDlg : public apptest::CommandLineDlg {
public:
    using CommandLineDlg::CommandLineDlg;
    void SetMode(unsigned short bits) { m_windowMode = bits; }
    void SetWorld(const char* world) { m_skinWorld = world; }
};

std::string ReadAll(const std::string& path)
{
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

void WriteAll(const std::string& path, const std::string& text)
{
    CreatePathTo(path.c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string UserFile(const char* name) { return GetUserConfigFile(name); }

// The command of the entry with exactly that key and flags; "-" for none.
std::string CommandOf(IMacroInfo* set, const char* name)
{
    CString key;
    int flags = 0;
    IMacroInfo::UnformatName(name, key, flags);
    unsigned char code = IMacroInfo::LookupCode(key);
    for (int i = 0; set && i < set->GetCount(); ++i) {
        IMacroEntry* e = set->GetEntry(i);
        if (e->code == code && e->flags == flags)
            return static_cast<const char*>(e->command);
    }
    return "-";
}

// An IMacroInfo from "NAME=command" pairs.
void Fill(IMacroInfo& set, std::initializer_list<std::pair<const char*, const char*>> macros)
{
    set.Clear();
    for (const auto& m : macros) {
        IMacroElem elem;
        elem.name = m.first;
        elem.command = m.second;
        set.Insert(&elem, 0);
    }
}

const char* kSkin =
    "macro \"keys\"\n"
    "    elem\n        name = \"F1+REP\"\n        command = \"say rep\"\n"
    "    elem\n        name = \"F5\"\n        command = \"look\"\n"
    "macro \"plain\"\n"
    "    elem\n        name = \"F9\"\n        command = \"inventory\"\n";

class Macros : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(UserFile("macros.tqf").c_str());
        DeleteFileA(UserFile("default.tqs").c_str());
    }
    TestDlg& Make()
    {
        dlg.reset(new TestDlg(std::vector<std::string>{"127.0.0.1:9"}));
        EXPECT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        if (dlg->GetOptionsDlg())
            dlg->GetOptionsDlg()->ShowWindow(SW_HIDE);
        IFace* skin = new IFace;
        skin->Read(kSkin);
        EXPECT_EQ(skin->GetStatusCount(), 0);
        dlg->SetSkinModel(skin);
        apptest::Pump();
        apptest::DrainQuit();
        return *dlg;
    }
    void TearDown() override
    {
        dlg.reset();
        apptest::DrainQuit();
    }
    std::unique_ptr<TestDlg> dlg;
};

// The skin's own macros win over the player's, the world's set over the
// user's; the default macros fill only keys left free (a "+REP" form
// counts); sets built later get the same (the build follows the merge).
TEST_F(Macros, TheMergeOfThePlayersSetsAndTheDefaults)
{
    TestDlg& d = Make();
    IMacroInfo user, world;
    Fill(user, {{"F5", "say user five"}, {"F6", "say user six"}, {"F7", "say user seven"}});
    Fill(world, {{"F6", "say world six"}});
    d.SetWorld("Macro World");
    d.SetUserMacros(&user);
    d.SetWorldMacros(&world);

    IMacroInfo* keys = d.BuildMacroSet("keys", nullptr);
    ASSERT_NE(keys, nullptr);
    struct {
        const char* key;
        const char* keys;    // in the set that binds F1+REP
        const char* plain;   // in the set that does not
    } table[] = {
        {"F1+REP", "say rep", "-"},
        {"F1", "-", ".options"},
        {"F2", ".screenshot auto", ".screenshot auto"},
        {"SHIFT+F2", ".screenshot", ".screenshot"},
        {"F5", "look", "say user five"},
        {"F6", "say world six", "say world six"},
        {"F7", "say user seven", "say user seven"},
        {"F9", "-", "inventory"},
    };
    IMacroInfo* plain = d.BuildMacroSet("plain", nullptr);
    ASSERT_NE(plain, nullptr);
    for (const auto& row : table) {
        EXPECT_EQ(CommandOf(keys, row.key), row.keys) << row.key;
        EXPECT_EQ(CommandOf(plain, row.key), row.plain) << row.key;
    }
    // A second merge gives the same sets, with nothing doubled.
    const int count = plain->GetCount();
    d.ApplyLocalMacros();
    EXPECT_EQ(plain->GetCount(), count);

    // With exactly one of the window-mode bits 1 and 4 the player's macros
    // stay out; the defaults do not.
    struct {
        unsigned short bits;
        bool merged;
    } modes[] = {{1, false}, {4, false}, {5, true}, {0, true}, {2, true}};
    for (const auto& m : modes) {
        d.SetMode(m.bits);
        d.ApplyLocalMacros();
        EXPECT_EQ(CommandOf(plain, "F7"), m.merged ? "say user seven" : "-") << m.bits;
        EXPECT_EQ(CommandOf(plain, "F1"), ".options") << m.bits;
    }
    // A set built while the bits forbid them has the defaults only.
    d.SetMode(1);
    IFace* skin = d.GetSkinModel();
    IMacro* later = new IMacro("later");
    skin->AddMacro(later);
    IMacroInfo* built = d.BuildMacroSet("later", nullptr);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(CommandOf(built, "F6"), "-");
    EXPECT_EQ(CommandOf(built, "SHIFT+F2"), ".screenshot");
}

// The files: written in the skin text form, read back by the next dialog;
// the world's file in the world's skin folder (made when missing). A broken
// file gives no set and breaks nothing.
TEST_F(Macros, SetsAreSavedAndLoaded)
{
    const std::string worldFile = GetSkinFile("macros.tqf", "Saved World");
    DeleteFileA(worldFile.c_str());
    RemoveDirectoryA(GetSkinFile("", "Saved World"));
    {
        TestDlg& d = Make();
        IMacroInfo none;
        Fill(none, {{"F3", "untouched"}});
        EXPECT_EQ(d.GetWorldMacros(&none), 0);   // no world name yet
        EXPECT_EQ(none.GetCount(), 1);
        IMacroInfo user, world;
        Fill(user, {{"CTRL+F3", "say one\nsay two"}, {"a", "say a"}});
        Fill(world, {{"F4+UP", "say up"}});
        d.SetUserMacros(&user);
        d.SaveUserMacros();
        d.SetWorld("Saved World");
        d.SetWorldMacros(&world);
        d.SaveWorldMacros();
    }
    EXPECT_TRUE(Exists(UserFile("macros.tqf")));
    ASSERT_TRUE(Exists(worldFile));
    IFace check;
    ASSERT_EQ(check.Read(ReadAll(UserFile("macros.tqf")).c_str()), 1);
    ASSERT_EQ(check.GetMacroCount(), 1);
    EXPECT_EQ(check.GetMenuCount() + check.GetWindowCount(), 0);

    TestDlg& d = Make();
    d.SetWorld("Saved World");
    d.LoadMacros();
    IMacroInfo user, world;
    d.GetUserMacros(&user);
    EXPECT_EQ(d.GetWorldMacros(&world), 1);
    EXPECT_EQ(user.GetCount(), 2);
    EXPECT_EQ(CommandOf(&user, "CTRL+F3"), "say one\nsay two");
    EXPECT_EQ(CommandOf(&user, "A"), "say a");
    EXPECT_EQ(CommandOf(&world, "F4+UP"), "say up");

    // Broken files: no sets, the skin's own macros and the defaults as before.
    WriteAll(UserFile("macros.tqf"), "macro \"x\n\x01\x02 elem = = \"");
    WriteAll(worldFile, std::string("\0\0\xff\xfe", 4));
    d.LoadMacros();
    EXPECT_EQ(d.GetUserMacroSet(), nullptr);
    EXPECT_EQ(d.GetWorldMacroSet(), nullptr);
    IMacroInfo* keys = d.BuildMacroSet("keys", nullptr);
    EXPECT_EQ(CommandOf(keys, "F5"), "look");
    EXPECT_EQ(CommandOf(keys, "F2"), ".screenshot auto");
}

// "default.tqs" becomes the user's "macros.tqf" once: the style block cut,
// the direction keys dropped, single characters with ALT.
TEST_F(Macros, TheOldMacroScriptIsConvertedOnce)
{
    WriteAll(UserFile("default.tqs"),
             "  \n<STYLE>\nmacro\nF3 styled\nend\n</style>\n"
             "macro\n"
             "North    \"north\"\n"
             "southeast go-se\n"
             "a        \"say a\"\n"
             "SHIFT+F2 \"say shot\"\n"
             "F8+REP   \"say again\"\n"
             "end\n");
    TestDlg& d = Make();
    d.InitMacros_CIO();
    EXPECT_FALSE(Exists(UserFile("macros.tqs")));
    d.LoadMacros();
    IMacroInfo user;
    d.GetUserMacros(&user);
    EXPECT_EQ(user.GetCount(), 3);
    EXPECT_EQ(CommandOf(&user, "ALT+A"), "say a");
    EXPECT_EQ(CommandOf(&user, "A"), "-");
    EXPECT_EQ(CommandOf(&user, "SHIFT+F2"), "say shot");
    EXPECT_EQ(CommandOf(&user, "F8+REP"), "say again");
    EXPECT_EQ(CommandOf(&user, "NORTH"), "-");
    EXPECT_EQ(CommandOf(&user, "SOUTHEAST"), "-");
    EXPECT_EQ(CommandOf(&user, "F3"), "-");   // it was in the style block

    // A second start does not convert again.
    const std::string saved = ReadAll(UserFile("macros.tqf"));
    WriteAll(UserFile("default.tqs"), "macro\nF11 \"say new\"\nend\n");
    d.InitMacros_CIO();
    EXPECT_EQ(ReadAll(UserFile("macros.tqf")), saved);
}

TEST(ScriptConversion, TheStyleBlockRule)
{
    struct {
        const char* script;
        const char* left;
    } cases[] = {
        {"a<style>x</style>b", "ab"},
        {" a <Style>x</STYLE> b ", "a  b"},
        {"a<style>x", "a"},                     // no closing tag: the rest goes
        {"a</style>b<style>c", "a</style>b"},   // the closing tag first
        {"\r\n\tplain\r\n", "plain"},
        {"<style></style>", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(macroconv::StripStyleBlock(c.script), c.left) << c.script;
}

// ---- the world's key bindings ----

TEST(KeyBindings, SetBindingAndItsRefusals)
{
    MacroKeyTable t;
    struct {
        const char* name;
        const char* command;
        int index;   // -1 refused
    } steps[] = {
        {"", "x", -1},          {"a", "", -1},
        {"F5", "look", 0},      {"b", "say b", 0},      // characters before named keys
        {"a", "say a", 0},      {"Return", "say ret", 3},
        {"A", "x", -1},         {"!", "x", -1},         // typed with SHIFT
        {"Bogus", "x", -1},     {" F5", "x", -1},
        {"Space", "jump", 4},
        {"f5", "inventory", 2},                          // the same key: replaced in place
    };
    for (const auto& s : steps)
        EXPECT_EQ(t.SetBinding(s.name, s.command, 1), s.index) << s.name;
    ASSERT_EQ(t.GetCount(), 5);
    const char* order[] = {"a", "b", "f5", "Return", "Space"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.GetAt(i).name, order[i]);
    EXPECT_EQ(t.GetAt(2).command, "inventory");
    EXPECT_EQ(t.GetAt(2).kind, 0);
    EXPECT_EQ(t.GetAt(2).code, VK_F5);
    EXPECT_EQ(t.GetAt(0).kind, 1);
    EXPECT_EQ(t.GetAt(0).code, 'a');
    EXPECT_EQ(t.FindByName("F5"), 2);
    EXPECT_EQ(t.FindByName("B"), -1);   // characters compare exactly
    EXPECT_EQ(t.FindByChar('b'), 1);
    EXPECT_EQ(t.FindByKey(VK_RETURN), 3);
    t.RemoveAll();
    EXPECT_EQ(t.GetCount(), 0);
}

TEST(KeyBindings, LookupFollowsTheModeBits)
{
    MacroKeyTable t;
    t.SetBinding("a", "say a", 1);
    t.SetBinding("F5", "look", 1);
    t.SetBinding("Return", "say ret", 1);
    t.SetBinding("Back", "say back", 1);
    struct {
        int code, mode, state;
        const char* command;   // null: none
        char ch;
    } cases[] = {
        {'A', 1, 0, "say a", 'a'},
        {'A', 2, 0, nullptr, 0},        // bit 0 clear: characters never fire
        {'A', 0, 0, nullptr, 0},
        {'A', 1, 1, nullptr, 'A'},      // SHIFT gives another character
        {'B', 1, 0, nullptr, 'b'},
        {VK_F5, 0, 0, "look", 0},       // other named keys always
        {VK_F5, 2, 0, "look", 0},
        {VK_RETURN, 0, 0, nullptr, 0},  // bit 1 clear: Return is ignored
        {VK_RETURN, 2, 0, "say ret", 0},
        {VK_RETURN, 1, 0, "say ret", 0},
        {VK_BACK, 0, 0, nullptr, 0},
        {VK_F6, 1, 0, nullptr, 0},      // a named key has no character
    };
    for (const auto& c : cases) {
        char ch = 'x';
        const MacroKeyEntry* e = t.LookupState(c.code, c.mode, c.state, &ch, 1);
        EXPECT_EQ(e ? e->command : std::string("(none)"), c.command ? c.command : "(none)")
            << c.code << " mode " << c.mode << " state " << c.state;
        EXPECT_EQ(ch, c.ch) << c.code << " mode " << c.mode;
    }
}

// ".key NAME COMMAND" through the command path binds the key; the core
// answers it itself.
TEST_F(Macros, TheKeyCommandBindsAKey)
{
    TestDlg& d = Make();
    EXPECT_EQ(d.RunCommand(".key F7 say bound", 0, 0, 0, nullptr, 1, 0), 1);
    EXPECT_EQ(d.RunCommand(".KEY   c   say   see ", 0, 0, 0, nullptr, 1, 0), 1);
    MacroKeyTable& t = d.GetKeyTable();
    ASSERT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.GetAt(0).name, "c");
    EXPECT_EQ(t.GetAt(0).command, "say   see");
    EXPECT_EQ(t.GetAt(1).command, "say bound");
    // A world's reset empties the table.
    d.ResetResources_CIO();
    EXPECT_EQ(t.GetCount(), 0);
}

// ---- the macros dialog ----

std::string Cell(HWND list, int row, int column)
{
    char buf[256] = {};
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessageA(list, LVM_GETITEMTEXTA, row, (LPARAM)&item);
    return buf;
}

void Select(HWND list, int row)
{
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, row, (LPARAM)&item);
}

void PostKey(HWND h, WPARAM vk)
{
    PostMessageA(h, WM_KEYDOWN, vk, 1);
    PostMessageA(h, WM_KEYUP, vk, 0xC0000001);
}

// Editing a macro onto another macro's key leaves one macro and one row for
// it; Return with nothing selected makes a new macro; Delete removes the
// selected rows; OK stores and saves the sets, Cancel keeps them.
TEST_F(Macros, TheMacrosDialogEditsTheUserSet)
{
    TestDlg& d = Make();
    IMacroInfo user;
    Fill(user, {{"F3", "say three\nsay more"}, {"F4", "say four"}});
    d.SetUserMacros(&user);

    struct Seen {
        int rows = -1;
        std::string key0, command0, columns;
        bool boxEnabled = true;
    } first, afterEdit, afterNew;
    Answer editor("Edit Macro", [&](HWND e) {
        SetWindowTextA(GetDlgItem(e, 1009), "F4");
        PostButtonClick(e, IDOK);
    });
    Answer maker("New Macro", [&](HWND e) {
        SetWindowTextA(GetDlgItem(e, 1009), "F10");
        SetWindowTextA(GetDlgItem(e, 1123), "say ten");
        PostButtonClick(e, IDOK);
    });
    Answer macros("Macros", [&](HWND m) {
        HWND list = GetDlgItem(m, 1005);
        HWND header = (HWND)SendMessageA(list, LVM_GETHEADER, 0, 0);
        first.rows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        first.key0 = Cell(list, 0, 0);
        first.command0 = Cell(list, 0, 1);
        first.boxEnabled = IsWindowEnabled(GetDlgItem(m, 1010)) != 0;
        RECT client;
        GetClientRect(list, &client);
        first.columns = std::to_string(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) + " " +
                        std::to_string(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0)) + " " +
                        std::to_string(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0) + SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0) == client.right);
        // F3 edited to F4: it replaces the old F4.
        Select(list, 0);
        PostKey(list, VK_RETURN);
        editor.Found();
        Sleep(300);
        afterEdit.rows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        afterEdit.key0 = Cell(list, 0, 0);
        afterEdit.command0 = Cell(list, 0, 1);
        // Return with no row selected: a new macro.
        Select(list, -1);
        LVITEMA none = {};
        none.stateMask = LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&none);
        PostKey(list, VK_RETURN);
        maker.Found();
        Sleep(300);
        afterNew.rows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        PostButtonClick(m, IDOK);
    });
    d.EditMacros();
    ASSERT_TRUE(macros.Found());
    EXPECT_TRUE(editor.Found());
    EXPECT_TRUE(maker.Found());
    EXPECT_EQ(first.rows, 2);
    EXPECT_EQ(first.key0, "F3");
    EXPECT_EQ(first.command0, "say three\\nsay more");
    EXPECT_FALSE(first.boxEnabled);   // no world: only the user set
    EXPECT_EQ(first.columns, "2 100 1");
    EXPECT_EQ(afterEdit.rows, 1);
    EXPECT_EQ(afterEdit.key0, "F4");
    EXPECT_EQ(afterEdit.command0, "say three\\nsay more");
    EXPECT_EQ(afterNew.rows, 2);
    // Stored, saved and merged.
    IMacroInfo stored;
    d.GetUserMacros(&stored);
    EXPECT_EQ(stored.GetCount(), 2);
    EXPECT_EQ(CommandOf(&stored, "F4"), "say three\nsay more");
    EXPECT_EQ(CommandOf(&stored, "F10"), "say ten");
    EXPECT_NE(ReadAll(UserFile("macros.tqf")).find("say ten"), std::string::npos);

    // Delete, then Cancel: nothing changes.
    Answer cancel("Macros", [&](HWND m) {
        HWND list = GetDlgItem(m, 1005);
        Select(list, 0);
        Select(list, 1);
        PostKey(list, VK_DELETE);
        Sleep(300);
        first.rows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        PostButtonClick(m, IDCANCEL);
    });
    d.EditMacros();
    EXPECT_TRUE(cancel.Found());
    EXPECT_EQ(first.rows, 0);
    d.GetUserMacros(&stored);
    EXPECT_EQ(stored.GetCount(), 2);
}

// With a world: the box is on and the list shows the world's set; turning
// it off shows the user's; OK saves both.
TEST_F(Macros, TheMacrosDialogWithAWorld)
{
    TestDlg& d = Make();
    d.SetWorld("Dialog World");
    IMacroInfo user, world;
    Fill(user, {{"F3", "say user"}});
    Fill(world, {{"F6", "say world"}, {"F7", "say seven"}});
    d.SetUserMacros(&user);
    d.SetWorldMacros(&world);
    int worldRows = -1, userRows = -1;
    bool checked = false, enabled = false;
    Answer macros("Macros", [&](HWND m) {
        HWND list = GetDlgItem(m, 1005);
        HWND box = GetDlgItem(m, 1010);
        checked = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
        enabled = IsWindowEnabled(box) != 0;
        worldRows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageA(m, WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), (LPARAM)box);
        userRows = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
        PostButtonClick(m, IDOK);
    });
    d.EditMacros();
    ASSERT_TRUE(macros.Found());
    EXPECT_TRUE(checked);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(worldRows, 2);
    EXPECT_EQ(userRows, 1);
    EXPECT_NE(ReadAll(GetSkinFile("macros.tqf", "Dialog World")).find("say seven"), std::string::npos);

    // Window-mode bits that forbid the player's macros open nothing.
    d.SetMode(1);
    d.EditMacros();   // returns at once: no dialog to answer
}

}  // namespace

int main(int argc, char** argv)
{
    return apptest::RunAppTests(argc, argv, "corvelle_macros_test");
}
