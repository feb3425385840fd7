// The command path: history references, the client's dot-commands, the
// ".winset" runner, command texts, message 2027 and the held-key state; then
// the road of a typed line to a real world server.
#include "app_test_main.h"
#include <gtest/gtest.h>

#include "app/commands/CommandRules.h"
#include "app/skin/ControlFactory.h"
#include "app/skin/ElemRegistry.h"
#include "app/commands/KeyState.h"
#include "app/OptionsDlg.h"
#include "app/WclientDlg.h"
#include "app/resource.h"

#include "mirelith/config.h"
#include "mirelith/skin.h"
#include "mirelith/values.h"

#include "background.h"
#include "command_line_dlg.h"
#include "dialog_pump.h"
#include "hostrel_server.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace cmdrules;

// ---- the text rules ----

TEST(HistoryReference, TheExamples)
{
    struct Case {
        const char* text;
        int n;
    } cases[] = {
        {"!", 1},      {"!!", 2},     {"!!!", 3},    {"!4", 4},     {"!!4", 5},
        {"!-2", 1},    {"!a", 0},     {"!4!", 5},    {"!10", 10},   {"! 3", 3},
        {"!+2", 2},    {"!2x!!", 4},  {"", -1},      {"a!", -1},    {"!99999999999999", 2147483647},
    };
    for (auto& c : cases)
        EXPECT_EQ(HistoryReference(c.text), c.n) << c.text;
    EXPECT_EQ(HistoryReference(nullptr), -1);
}

TEST(ClientCommands, EachRuleCaseAndTrimming)
{
    struct Case {
        const char* text;
        ClientCommand rule;
    } cases[] = {
        {".host", CmdHost},
        {".HOSTING", CmdHost},               // prefix 5, lowered
        {"  .host now\t", CmdHost},
        {".profile", CmdProfile},
        {"  .Profile \n", CmdProfile},
        {".profile x", CmdNone},             // whole only: an ordinary command
        {".reboot", CmdReboot},
        {".reconnect", CmdReconnect},
        {".RECONNECT", CmdReconnect},
        {".screenshot", CmdScreenshot},
        {".screenshot auto", CmdScreenshotAuto},
        {".screenshot  auto", CmdNone},
        {".options", CmdOptions},
        {".command", CmdCommand},
        {".quit", CmdQuit},
        {" .Quit ", CmdQuit},
        {".quit now", CmdNone},
        {".winset", CmdWinset},
        {".WINSET \"a.b=1\"", CmdWinset},
        {".winsetx", CmdWinset},              // prefix 7
        {".configure delay 5", CmdNone},      // reaches the core from anywhere
        {".CONFIGURE DELAY 5", CmdNone},
        {".configure delay", CmdHeld},        // no blank after "delay"
        {".configure x", CmdHeld},
        {".configurex", CmdHeld},
        {".debug", CmdHeld},
        {".debug profile", CmdHeld},
        {"@", CmdHeld},
        {"@who", CmdHeld},
        {"  @who", CmdHeld},
        {".key", CmdHeld},
        {".key x", CmdHeld},
        {".keys", CmdNone},
        {"$", CmdHeld},
        {"$x", CmdHeld},
        {".hub", CmdHeld},
        {".hub x", CmdHeld},
        {".hubs", CmdNone},
        {"say hi", CmdNone},
        {"", CmdNone},
        {".", CmdNone},
    };
    for (auto& c : cases)
        EXPECT_EQ(MatchClientCommand(c.text), c.rule) << "[" << c.text << "]";
    EXPECT_EQ(MatchClientCommand(nullptr), CmdNone);
}

TEST(ClientCommands, InputLineRecognition)
{
    struct Case {
        const char* text;
        int held;
    } cases[] = {
        {".host", 1},           {".Hosting", 1},      {".profile", 1},     {" .profile ", 1},
        {".profile x", 0},      {".reboot", 1},       {".reconnect", 1},   {".screenshot", 1},
        {".screenshot auto", 1}, {".options", 1},     {".command", 1},     {".winset x", 1},
        {".quit", 0},           {".QUIT", 0},         {".configure delay 1", 0},
        {".configure x", 1},    {".debug x", 1},      {"@x", 1},           {".key", 1},
        {".keys", 1},           {"$x", 1},            {".hub", 1},         {".hubs", 1},
        {"say .host", 0},       {"", 0},              {"   ", 0},          {"hello", 0},
        {".unknown", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(IsClientCommand(c.text), c.held) << "[" << c.text << "]";
    EXPECT_EQ(IsClientCommand(nullptr), 0);
}

TEST(Winset, TheArgument)
{
    struct Case {
        const char* text;
        const char* argument;
    } cases[] = {
        {".winset \"a.b=1\"", "a.b=1"},
        {"  .winset \"a.b=\"x y\"\"  ", "a.b=\"x y\""},
        {".winset \"a.b=1", "a.b=1"},
        {".winset a.b=1", ".winset a.b=1"},
        {".WinSet \"Main.Text=Hi\"", "Main.Text=Hi"},
    };
    for (auto& c : cases)
        EXPECT_EQ(WinsetArgument(c.text), c.argument) << c.text;
}

// A skin of parameter values that records what is applied.
class RecordingTarget : public WinsetTarget {
public:
    std::map<std::string, std::string> values;
    std::vector<std::string> applied;
    std::vector<std::string> queried;

    bool Query(const std::string& id, const std::string& name, std::string& value) override
    {
        queried.push_back(id + "." + name);
        auto it = values.find(id + "." + name);
        if (it == values.end())
            return false;
        value = it->second;
        return true;
    }
    void Apply(const std::string& id, const IParam& record) override
    {
        applied.push_back(id + ":" + record.name.text + "=" +
                          (record.value.text ? record.value.text : ""));
    }
};

std::string Join(const std::vector<std::string>& v)
{
    std::string out;
    for (auto& s : v)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

TEST(Winset, Conditionals)
{
    struct Case {
        const char* text;
        const char* applied;
    } cases[] = {
        // Plain records; the name splits at its last ".".
        {"a.b=1", "a:b=1"},
        {"a.b=1;c.d=2", "a:b=1 c:d=2"},
        {"main.out.text=hi", "main.out:text=hi"},
        {"command=look", ":command=look"},
        // then and else.
        {"m.v=on ? x.t=yes : x.t=no", "x:t=yes"},
        {"m.v=off ? x.t=yes : x.t=no", "x:t=no"},
        // Negation inverts the condition.
        {"m.v!=on ? x.t=yes : x.t=no", "x:t=no"},
        {"m.v!=off ? x.t=yes : x.t=no", "x:t=yes"},
        // Blanks keep the branch: several records on each side.
        {"m.v=on ? x.a=1 x.b=2 : x.c=3 x.d=4", "x:a=1 x:b=2"},
        {"m.v=no ? x.a=1 x.b=2 : x.c=3 x.d=4", "x:c=3 x:d=4"},
        // ";" ends the conditional: what follows always runs.
        {"m.v=on ? x.a=1 : x.b=2; y.c=3", "x:a=1 y:c=3"},
        {"m.v=no ? x.a=1 : x.b=2; y.c=3", "x:b=2 y:c=3"},
        {"m.v=no ? x.a=1; y.c=3", "y:c=3"},
        // A line break ends it too.
        {"m.v=no ? x.a=1 : x.b=2\ny.c=3", "x:b=2 y:c=3"},
        // Both empty: holds; an unknown element's value counts as empty.
        {"q.r= ? x.a=1 : x.b=2", "x:a=1"},
        {"q.r ? x.a=1 : x.b=2", "x:a=1"},
        // Values compare with case.
        {"m.v=ON ? x.a=1 : x.b=2", "x:b=2"},
        // A second ":" ends the conditional.
        {"m.v=no ? x.a=1 : x.b=2 : x.c=3", "x:b=2 x:c=3"},
        // A condition without a parameter name is an ordinary record.
        {"m.=1 ? x.a=1", "m:=1 x:a=1"},
        // A condition inside a branch starts a new conditional.
        {"m.v=on ? x.a=1 : x.b=2; m.v=no ? y.a=1 : y.b=2", "x:a=1 y:b=2"},
        {"", ""},
    };
    for (auto& c : cases) {
        RecordingTarget t;
        t.values["m.v"] = "on";
        RunWinset(c.text, t);
        EXPECT_EQ(Join(t.applied), c.applied) << c.text;
    }
    RecordingTarget t;
    RunWinset("main.map.icon-size=32 ? a.b=1", t);
    ASSERT_EQ(t.queried.size(), 1u);
    EXPECT_EQ(t.queried[0], "main.map.icon-size");
}

TEST(CommandText, LineByLine)
{
    struct Case {
        const char* text;
        const char* lines;   // "run:" or "input:" pieces
    } cases[] = {
        {"look", "run:look"},
        {"look\nsay hi", "run:look run:say hi"},
        {"\n\nlook\n\n", "run:look"},
        {"look\nsay \\...\nnever", "run:look input:say "},
        {"\\...", "input:"},
        {"a\\..b", "run:a\\..b"},
        {"...", "run:..."},
        {"", ""},
    };
    for (auto& c : cases) {
        std::string rest = c.text, line;
        std::vector<std::string> got;
        for (;;) {
            LineKind k = NextCommandLine(rest, line);
            if (k == LineEnd)
                break;
            got.push_back((k == LineRun ? "run:" : "input:") + line);
            if (k == LineToInput)
                break;
        }
        EXPECT_EQ(Join(got), c.lines) << c.text;
    }
}

// Links to other worlds open in a new client; links into this world and web
// links do not. The new client's command line keeps the link one argument.
TEST(Links, WorldLinksAndTheirCommandLine)
{
    struct Case {
        const char* link;
        bool world;
    } cases[] = {
        {"orvane://host:7780", true}, {"ORVANE://Host", true},  {"telnet://host:23", true},
        {"irc://chat/room", true},    {"orvane://?help", false}, {"orvane://#top", false},
        {"orvane:///local", false},   {"?help", false},          {"http://host/", false},
        {"orvane:", false},           {"", false},               {nullptr, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(IsWorldLink(c.link), c.world) << (c.link ? c.link : "(null)");

    EXPECT_EQ(WorldLinkCommandLine("C:\\bin\\corvelle.exe", "orvane://host:7780"),
              "\"C:\\bin\\corvelle.exe\" \"orvane://host:7780\"");
    // A quote cannot close the argument and add switches of its own; neither
    // can a backslash before the closing quote.
    EXPECT_EQ(WorldLinkCommandLine("c.exe", "orvane://h\" -trusted \"x"),
              "\"c.exe\" \"orvane://h%22 -trusted %22x\"");
    EXPECT_EQ(WorldLinkCommandLine("c.exe", "irc://h/\\"), "\"c.exe\" \"irc://h/%5C\"");
    EXPECT_EQ(WorldLinkCommandLine("c.exe", "telnet://h/%41\n"), "\"c.exe\" \"telnet://h/%2541%0A\"");
}

// ---- the held-key state ----

TEST(HeldKeys, RepeatSchedule)
{
    // Counter units: a tick lag of 100.
    HeldKeyState k;
    k.flags[0x26] = 0x10;
    k.StartRepeat(0x26, 1000, 100, 0);
    EXPECT_EQ(k.repeatKey, 0x26);
    // The first repeat 1.75 lags after the key-down, then one at every tick.
    EXPECT_FALSE(k.RepeatDue(1100, 100));
    EXPECT_FALSE(k.RepeatDue(1174, 100));
    EXPECT_TRUE(k.RepeatDue(1175, 100));
    EXPECT_TRUE(k.RepeatDue(1176, 100));
    EXPECT_TRUE(k.RepeatDue(1276, 100));
}

TEST(HeldKeys, TheLaterRepeatKeyRepeatsThenTheEarlierAgain)
{
    HeldKeyState k;
    k.flags[0x26] = 0x10;
    k.StartRepeat(0x26, 0, 100, 0);
    k.flags[0x27] = 0x10;
    k.StartRepeat(0x27, 50, 100, 0);
    EXPECT_EQ(k.repeatKey, 0x27);
    k.Released(0x27);
    EXPECT_EQ(k.repeatKey, 0x26);   // still held: it repeats again
    EXPECT_EQ(k.flags[0x27], 0);
    k.Released(0x26);
    EXPECT_EQ(k.repeatKey, 0);
    EXPECT_EQ(k.stackCount, 0);
    // Releasing the earlier key leaves the later one repeating.
    k.StartRepeat(0x26, 0, 100, 0);
    k.StartRepeat(0x27, 0, 100, 0);
    k.Released(0x26);
    EXPECT_EQ(k.repeatKey, 0x27);
    // A key pressed again moves to the top once.
    k.StartRepeat(0x26, 0, 100, 0);
    k.StartRepeat(0x27, 0, 100, 0);
    EXPECT_EQ(k.stackCount, 2);
}

// ---- skin windows ----
// The window library's control and main-window classes land with their own
// parts; plain windows driven by CIWindowCtrl stand in for them through the
// factory's maker table and the window-kind interface.

class TestCtrl : public CWnd, public CIWindowCtrl {
public:
    TestCtrl(int ctrlId, CWnd* parent, IWindowElem* elem)
    {
        CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, ctrlId);
        SetWnd(this);
        SetWindowElem(elem->Clone());
        Update(elem, 1);
    }
    ~TestCtrl() override
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    using CIWindowCtrl::PutText;
    int PutText(CString text, const char*) override
    {
        texts.push_back((const char*)text);
        return 1;
    }
    std::vector<std::string> texts;
};

CIWindowCtrl* MakeCtrl(CWclientDlg*, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    return new TestCtrl(ctrlId, parent, elem);
}

class TestMain : public CWnd, public CIWindowCtrl {
public:
    TestMain(CWnd* parent, IMainElem* elem)
    {
        CWnd* owner = parent && parent != CWnd::GetDesktopWindow() ? parent : nullptr;
        CreateEx(0, "STATIC", "", WS_POPUP | WS_CAPTION, CRect(0, 0, 50, 50), owner, 0);
        SetWnd(this);
        SetWindowElem(elem->Clone());
        Update(elem, 1);
    }
    ~TestMain() override
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
};

class TestWindowKind : public SkinWindowKind {
public:
    CIWindowCtrl* MakeMainWindow(CWnd* parent, IMainElem* elem) override
    {
        return new TestMain(parent, elem);
    }
    CIWindowCtrl* MakePane(CWnd* parent, IMainElem* elem) override
    {
        return new TestMain(parent, elem);
    }
};

const char kSkin[] = R"(
window "main"
    elem "main"
        type = main
        is-default = true
        on-close = ".winset \"closed.main=1\""
    elem "go"
        type = button
        command = ".winset \"go.first=1\"\n.winset \"go.second=2\""
    elem "half"
        type = button
        command = ".winset \"half.ran=1\"\nsay \\...\n.winset \"half.never=1\""
    elem "again"
        type = button
        command = ".reconnect"
    elem "label"
        type = label
window "side"
    elem "side"
        type = main
        on-close = ".winset \"closed.side=1\""
    elem "page"
        type = browser
)";

// ---- the dialog ----

// The dialog with a command line given by the test. Each winset record is
// noted and then goes to the dialog's own winset (which runs an empty-id
// "command" record as a skin command); winget is served from a table of
// values, since the elements the tests name are not built.
class TestDlg : public apptest::CommandLineDlg {
public:
    using CommandLineDlg::CommandLineDlg;

    void Winset_CIO(const char* id, IParam* params, int count) override
    {
        for (int i = 0; i < count; ++i) {
            std::string name = params[i].name.text ? params[i].name.text : "";
            std::string value = params[i].value.text ? params[i].value.text : "";
            winsets.push_back(std::string(id ? id : "") + ":" + name + "=" + value);
            if (id && *id) values[std::string(id) + "." + name] = value;
        }
        CWclientDlg::Winset_CIO(id, params, count);
    }
    void Winget_CIO(const char* ids, IParam** params, int* count) override
    {
        for (int i = 0; i < *count; ++i) {
            auto it = values.find(std::string(ids ? ids : "") + "." + (*params)[i].name.text);
            (*params)[i].value = it == values.end() ? "" : it->second.c_str();
            (*params)[i].taken = it != values.end();
        }
    }

    LRESULT Send2027(WPARAM id, CWnd* container)
    {
        return SendMessage(WM_CLIENT_COMMAND, id, (LPARAM)(container ? container->m_hWnd : nullptr));
    }
    using CWclientDlg::PreTranslateMessage;
    void SetSkinLoaded(int on) { m_skinLoaded = on; }

    // The client actions' boxes and the command dialog are answered here.
    int ShowMessageBox(const char* text, const char* title, UINT) override
    {
        boxes.push_back(std::string(title) + ": " + text);
        return IDCANCEL;
    }
    int AskCommandText(CString&) override
    {
        ++commandDialogs;
        return 0;
    }

    std::map<std::string, std::string> values;
    std::vector<std::string> winsets;
    std::vector<std::string> boxes;
    int commandDialogs = 0;
};

using apptest::DrainQuit;
using apptest::Pump;
using apptest::PumpUntil;

class CommandDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWclientDlg::ResetConnectOrLaunchFlags();
        DrainQuit();
    }
    void TearDown() override
    {
        dlg.reset();
        for (int k = CTRL_TYPE_CHILD; k <= CTRL_TYPE_BAR; ++k)
            SetCtrlMaker(k, nullptr);
        DrainQuit();
    }
    // Builds the skin's windows as the skin load does.
    void BuildSkin()
    {
        for (int k : {CTRL_TYPE_BUTTON, CTRL_TYPE_LABEL, CTRL_TYPE_BROWSER})
            SetCtrlMaker(k, MakeCtrl);
        dlg->SetWindowKind(&kind);
        IFace* skin = new IFace;
        skin->Read(kSkin);
        ASSERT_EQ(skin->GetStatusCount(), 0);
        dlg->SetSkinModel(skin);
        ASSERT_NE(dlg->BuildWindows(nullptr, nullptr), nullptr);
        ASSERT_NE(dlg->BuildWindows("side", "side"), nullptr);
    }
    WPARAM CommandIdOf(const char* id)
    {
        ElemEntry* e = dlg->FindElement(id, -1);
        EXPECT_NE(e, nullptr) << id;
        return e ? (WPARAM)e->commandId : 0;
    }
    CWnd* WindowOf(const char* id)
    {
        CIWindowCtrl* w = dlg->GetMainWindow(id);
        EXPECT_NE(w, nullptr) << id;
        return w ? w->GetWnd() : nullptr;
    }
    TestWindowKind kind;
    TestDlg& Make(std::vector<std::string> args)
    {
        dlg.reset(new TestDlg(std::move(args)));
        EXPECT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        return *dlg;
    }
    std::string Log() const
    {
        return dlg && dlg->GetOptionsDlg() ? std::string(dlg->GetOptionsDlg()->GetMessageLog())
                                           : std::string();
    }
    std::unique_ptr<TestDlg> dlg;
};

TEST_F(CommandDialog, EmptyTextsAndHistoryWithoutInputLine)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    EXPECT_EQ(d.RunCommand(nullptr, 0, 0, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(d.RunCommand("", 0, 0, 0, nullptr, 0, 0), 0);
    // A "!" reference needs an input line's history: nothing is done.
    EXPECT_EQ(d.RunCommand("!", 0, 0, 0, nullptr, 1, 0), 0);
    CString text = "!2";
    EXPECT_EQ(d.ExpandHistory(text, nullptr), 0);
    EXPECT_EQ(d.RunCommand("look", 0, 0, 0, nullptr, 1, 0), 1);
    // No input control yet: nothing to put the text into.
    EXPECT_EQ(d.SetInputText("x", nullptr), 0);
}

TEST_F(CommandDialog, ClientActionsWithoutAWorldOnThisMachine)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    // ".profile" on a world that is not here in debug mode: the error box.
    EXPECT_EQ(d.ExecClientCommand(".profile", nullptr, 0), 1);
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0], "Error: This feature requires the world to be running on your machine "
                          "in \"debug\" mode.");
    // ".command" opens the command dialog; cancelled, nothing runs.
    EXPECT_EQ(d.ExecClientCommand(".command", nullptr, 0), 1);
    EXPECT_EQ(d.commandDialogs, 1);
    // ".host", ".reboot" and ".screenshot" need a world playing: without one
    // they are held back and do nothing.
    for (const char* c : {".host", ".reboot", ".screenshot", ".screenshot auto"}) {
        EXPECT_EQ(d.ExecClientCommand(c, nullptr, 0), 1) << c;
        EXPECT_EQ(Log().find(std::string(c) + ":"), std::string::npos) << c;
    }
    EXPECT_EQ(d.boxes.size(), 1u);
    // Window-mode bit 0 blocks ".profile" and ".options".
    d.SetWindowMode_CIO(1);
    EXPECT_EQ(d.ExecClientCommand(".profile", nullptr, 0), 1);
    EXPECT_EQ(d.boxes.size(), 1u);
}

TEST_F(CommandDialog, OptionsShowsTheOptionsWindow)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    COptionsDlg* options = d.GetOptionsDlg();
    ASSERT_NE(options, nullptr);
    options->ShowWindow(SW_HIDE);
    d.SetWindowMode_CIO(1);
    EXPECT_EQ(d.RunCommand(".options", 4, 0, 0, nullptr, 0, 0), 1);
    EXPECT_FALSE(d.GetOptionsDlg()->IsWindowVisible());
    d.SetWindowMode_CIO(0);
    EXPECT_EQ(d.RunCommand(" .OPTIONS ", 4, 0, 0, nullptr, 0, 0), 1);
    EXPECT_TRUE(d.GetOptionsDlg()->IsWindowVisible());
}

TEST_F(CommandDialog, WinsetRunsThroughWinsetAndWinget)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    d.values["main.map.icon-size"] = "32";
    d.RunCommand(".winset \"main.map.icon-size=32 ? main.t.text=big : main.t.text=small\"", 4, 0,
                 0, nullptr, 0, 0);
    ASSERT_EQ(d.winsets.size(), 1u);
    EXPECT_EQ(d.winsets[0], "main.t:text=big");
    d.values["main.map.icon-size"] = "16";
    d.RunCommand(".winset \"main.map.icon-size!=32 ? main.t.text=not32\"", 4, 0, 0, nullptr, 0, 0);
    ASSERT_EQ(d.winsets.size(), 2u);
    EXPECT_EQ(d.winsets[1], "main.t:text=not32");
    // ".winset" typed into the input line is recognised and held back.
    d.RunCommand(".winset \"a.b=1\"", 0, 0, 0, nullptr, 1, 1);
    EXPECT_EQ(d.winsets.size(), 2u);
}

TEST_F(CommandDialog, CloseMenuAndButtonIds)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "STATIC", "skin window", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50),
                                nullptr, 0));
    ASSERT_TRUE(window.IsWindowVisible());
    // Ids 4000 and up are menu items, 1000 and up controls (3999 is control
    // index 2999): none is registered, so none runs anything or closes.
    for (WPARAM id : {4000u, 4001u, 3999u, 1000u, 1001u})
        EXPECT_EQ(d.Send2027(id, &window), 0);
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_FALSE(d.IsQuitting());
    // Id 0 closes: a window that is not the default main window is hidden.
    EXPECT_EQ(d.Send2027(0, &window), 0);
    EXPECT_FALSE(window.IsWindowVisible());
    EXPECT_FALSE(d.IsQuitting());
    EXPECT_EQ(d.Send2027(0, nullptr), 0);
    window.DestroyWindow();
}

TEST_F(CommandDialog, ButtonsRunTheirCommandsLineByLine)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    BuildSkin();
    CWnd* main = WindowOf("main");
    d.Send2027(CommandIdOf("main.go"), main);
    ASSERT_EQ(d.winsets.size(), 2u);
    EXPECT_EQ(d.winsets[0], "go:first=1");
    EXPECT_EQ(d.winsets[1], "go:second=2");
    // A line ending in "\..." goes to the input line and ends the text.
    d.Send2027(CommandIdOf("main.half"), main);
    ASSERT_EQ(d.winsets.size(), 3u);
    EXPECT_EQ(d.winsets[2], "half:ran=1");
    // A control without a command, an id past the list, and 3999 (control
    // index 2999) and 4000 (a menu item of no menu) run nothing.
    d.Send2027(CommandIdOf("main.label"), main);
    d.Send2027(3999, main);
    d.Send2027(4000, main);
    d.Send2027(1000 + (WPARAM)d.GetRegistry().GetCtrlCommandCount(), main);
    EXPECT_EQ(d.winsets.size(), 3u);
}

TEST_F(CommandDialog, ClosingTheDefaultMainWindowQuits)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    BuildSkin();
    d.Send2027(0, WindowOf("main"));
    ASSERT_EQ(d.winsets.size(), 1u);
    EXPECT_EQ(d.winsets[0], "closed:main=1");
    EXPECT_TRUE(d.IsQuitting());
}

TEST_F(CommandDialog, ClosingAnotherWindowHidesItAndRunsItsOnClose)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    BuildSkin();
    CWnd* side = WindowOf("side");
    side->ShowWindow(SW_SHOWNA);
    TestCtrl* page = dynamic_cast<TestCtrl*>(d.FindElement("side.page", -1)->control);
    ASSERT_NE(page, nullptr);
    d.Send2027(0, side);
    EXPECT_FALSE(side->IsWindowVisible());
    EXPECT_EQ(d.GetMainWindow("side")->GetWindowElem()->isVisible, 0);
    ASSERT_EQ(d.winsets.size(), 1u);
    EXPECT_EQ(d.winsets[0], "closed:side=1");
    // Its browsers are blanked.
    ASSERT_EQ(page->texts.size(), 1u);
    EXPECT_EQ(page->texts[0], "");
    EXPECT_FALSE(d.IsQuitting());
}

// The ids of a menu's items in order; 0 for a separator.
// The menu as text: item ids, "-" for separators, sub-menus as
// "Caption{...}".
std::string MenuText(HMENU menu)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (!out.empty())
            out += ' ';
        char text[64] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text - 1;
        GetMenuItemInfoA(menu, i, TRUE, &info);
        if (info.fType & MFT_SEPARATOR)
            out += "-";
        else if (info.hSubMenu)
            out += std::string(text) + "{" + MenuText(info.hSubMenu) + "}";
        else
            out += std::to_string(info.wID);
    }
    return out;
}

TEST_F(CommandDialog, TheClientItemsOfTheSystemMenu)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    struct Case {
        unsigned short bits;
        int worldLocal, worldDebug;
        const char* menu;
    } cases[] = {
        {0, 0, 0,
         "17476 &Client{32772 32777 - 32783 32779 32780 32778 - 32774} &Help{32781 - 32782} - 61536"},
        // A local world in debug mode offers the profiler and the reboot.
        {0, 1, 1,
         "17476 &Client{32772 32777 - 32783 32779 32780 32778 - 32774} &Server{32771 32773} "
         "&Help{32781 - 32782} - 61536"},
        // Exactly 1: nothing is added.
        {1, 1, 1, "61536"},
        // Bit 0 with bit 1: no options window; skin editing stays, macros go;
        // the emptied menus are removed.
        {3, 1, 1, "&Client{32780 - 32774} - 61536"},
        {5, 0, 0, "&Client{32779 - 32774} - 61536"},
        // Bit 2 alone: no macros.
        {4, 0, 0, "17476 &Client{32772 32777 - 32783 32780 32778 - 32774} &Help{32781 - 32782} - 61536"},
    };
    for (auto& c : cases) {
        d.SetWindowMode_CIO(c.bits);
        d.SetWorldLocal_CIO((unsigned char)c.worldLocal);
        d.SetWorldDebug_CIO((unsigned char)c.worldDebug);
        CMenu menu;
        ASSERT_TRUE(menu.Attach(CreatePopupMenu()));
        AppendMenuA(menu.GetSafeHmenu(), MF_STRING, SC_CLOSE, "&Close");
        d.SystemMenu(&menu);
        EXPECT_EQ(MenuText(menu.GetSafeHmenu()), c.menu) << "bits " << c.bits;
        DestroyMenu(menu.Detach());
    }
    // The items' commands go to the options window's menu: "&Quit" quits.
    d.SetWindowMode_CIO(0);
    d.SysCommand(ID_OPTIONS_QUIT, 0);
    EXPECT_TRUE(d.IsQuitting());
}

// The wheel scrolls the outermost window under the pointer that can scroll:
// a list without a scroll range inside a scrolled list scrolls the outer one.
TEST_F(CommandDialog, TheWheelGoesToTheWindowUnderThePointer)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE,
                               CRect(100, 100, 300, 300), nullptr, 0));
    HWND outer = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 200,
                                 frame.GetSafeHwnd(), nullptr, nullptr, nullptr);
    HWND inner = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE, 20, 20, 100, 60, outer,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(outer && inner);
    for (int i = 0; i < 100; ++i)
        SendMessageA(outer, LB_ADDSTRING, 0, (LPARAM) "line");
    SendMessageA(inner, LB_ADDSTRING, 0, (LPARAM) "one");
    Pump();
    SetCursorPos(150, 150);   // over the inner list
    POINT p;
    GetCursorPos(&p);
    if (p.x != 150 || p.y != 150)
        GTEST_SKIP() << "the pointer cannot be placed on this display";
    ASSERT_EQ(SendMessageA(outer, LB_GETTOPINDEX, 0, 0), 0);
    MSG m = {};
    m.hwnd = inner;
    m.message = WM_MOUSEWHEEL;
    m.wParam = MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA);
    m.lParam = MAKELPARAM(150, 150);
    EXPECT_TRUE(d.PreTranslateMessage(&m));
    EXPECT_GT(SendMessageA(outer, LB_GETTOPINDEX, 0, 0), 0);
    frame.DestroyWindow();
}

TEST_F(CommandDialog, ReleaseKeysClearsEveryHeldKeyWithoutFocus)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    HeldKeyState& k = d.GetHeldKeys();
    k.flags['A'] = 0x10 | 1;
    k.window['A'] = "main";
    k.flags[VK_F1] = 0x10;
    k.window[VK_F1] = "main";
    k.StartRepeat(VK_F1, 0, 100, 0);
    ::SetFocus(nullptr);
    ASSERT_EQ(::GetFocus(), nullptr);
    d.ReleaseKeys();
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(k.flags[i], 0) << i;
        EXPECT_TRUE(k.window[i].empty()) << i;
    }
    EXPECT_EQ(k.repeatKey, 0);
    EXPECT_EQ(k.stackCount, 0);
    // Deactivating the program releases them too.
    k.flags['B'] = 0x10;
    d.SendMessage(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(k.flags['B'], 0);
}

TEST_F(CommandDialog, TheTickReleasesARepeatKeyThatIsUp)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    HeldKeyState& k = d.GetHeldKeys();
    k.flags[VK_UP] = 0x10;
    k.flags[VK_DOWN] = 0x10;
    k.StartRepeat(VK_UP, 0, 100, 0);
    k.StartRepeat(VK_DOWN, 0, 100, 0);
    // Neither key is physically down: the tick lets both go.
    d.Tick_CIO();
    EXPECT_EQ(k.repeatKey, 0);
    EXPECT_EQ(k.stackCount, 0);
    EXPECT_EQ(k.flags[VK_UP], 0);
    EXPECT_EQ(k.flags[VK_DOWN], 0);
}

// ---- keys, with the window library's main window and input line ----
#if __has_include("controls/mainwin/IMainCtrl.h") && __has_include("controls/text/IInputCtrl.h") && \
    __has_include("controls/macro/IMacroInfo.h")
} // namespace
#include "controls/text/IInputCtrl.h"
#include "controls/macro/IMacroInfo.h"
#include "controls/mainwin/IMainCtrl.h"
#include "controls/text/IOutputCtrl.h"
namespace {

CIWindowCtrl* MakeInput(CWclientDlg*, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    return new CIInputCtrl(ctrlId, parent, static_cast<IInputElem*>(elem));
}

class MainWindowKind : public SkinWindowKind {
public:
    CIWindowCtrl* MakeMainWindow(CWnd* parent, IMainElem* elem) override
    {
        return new CIMainCtrl(0, parent, elem);
    }
    CIWindowCtrl* MakePane(CWnd* parent, IMainElem* elem) override
    {
        return new CIMainCtrl(0, parent, elem);
    }
    void SetMessage(CIWindowCtrl* w, UINT message, CWnd* target) override
    {
        if (CIMainCtrl* m = dynamic_cast<CIMainCtrl*>(w))
            m->SetMessage((int)message, target);
    }
    int IsPane(CIWindowCtrl* w) override
    {
        int pane = 0;
        if (CIMainCtrl* m = dynamic_cast<CIMainCtrl*>(w))
            m->GetPane(pane);
        return pane;
    }
};

const char kKeySkin[] = R"(
window "main"
    elem "main"
        type = main
        is-default = true
        size = 300x200
    elem "input"
        type = input
        is-default = true
        size = 200x20
)";

// The skin's main window with its input line and a macro set, shown, the
// focus in the input line.
class KeyDialog : public CommandDialog {
protected:
    void Build(TestDlg& d)
    {
        SetCtrlMaker(CTRL_TYPE_INPUT, MakeInput);
        d.SetWindowKind(&mainKind);
        IFace* skin = new IFace;
        skin->Read(kKeySkin);
        ASSERT_EQ(skin->GetStatusCount(), 0);
        d.SetSkinModel(skin);
        CIWindowCtrl* w = d.BuildWindows(nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        main = dynamic_cast<CIMainCtrl*>(w);
        ASSERT_NE(main, nullptr);
        ElemEntry* e = d.FindElement("main.input", CTRL_TYPE_INPUT);
        ASSERT_NE(e, nullptr);
        input = dynamic_cast<CIInputCtrl*>(e->control);
        ASSERT_NE(input, nullptr);
        macros.Insert("F5", ".winset \"k.f5=down\"");
        macros.Insert("F6+UP", ".winset \"k.f6=up\"");
        macros.Insert("F7+REP", ".winset \"k.f7=rep\"");
        macros.Insert("F8", ".winset \"k.f8=1\"\n.winset \"k.f8=2\"");
        main->SetMacroTable(&macros);
        // Shown without activation: quicker on a display without a window manager.
        main->GetWindowElem()->isVisible = 1;
        main->GetWnd()->ShowWindow(SW_SHOWNA);
        input->GetWnd()->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        if (main)
            main->SetMacroTable(nullptr);
        CommandDialog::TearDown();
    }
    // A key message as the loop hands it over: the dialog's pre-translation.
    BOOL Key(UINT message, WPARAM key)
    {
        MSG m = {};
        m.hwnd = input->GetWnd()->GetSafeHwnd();
        m.message = message;
        m.wParam = key;
        m.lParam = 1;
        return dlg->PreTranslateMessage(&m);
    }
    int Translate(UINT message, WPARAM key)
    {
        MSG m = {};
        m.hwnd = input->GetWnd()->GetSafeHwnd();
        m.message = message;
        m.wParam = key;
        return dlg->TranslateKey(&m, 0);
    }
    CString Text()
    {
        CString t;
        input->GetWnd()->GetWindowText(t);
        return t;
    }
    int Count(const std::string& what)
    {
        int n = 0;
        for (auto& w : dlg->winsets)
            n += w == what;
        return n;
    }
    MainWindowKind mainKind;
    CIMainCtrl* main = nullptr;
    CIInputCtrl* input = nullptr;
    IMacroInfo macros;
};

TEST_F(KeyDialog, EnterSubmitsAndClearsUpAndDownWalkEscapeClears)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    Build(d);
    ASSERT_EQ(::GetFocus(), input->GetWnd()->GetSafeHwnd());
    input->SetText(".winset \"line.one=1\"");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_RETURN));
    // Typed into the input line: ".winset" is recognised and held back.
    EXPECT_EQ(d.winsets.size(), 0u);
    EXPECT_EQ(Text(), "");
    input->SetText("look");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_RETURN));
    EXPECT_EQ(Text(), "");
    CString newest;
    ASSERT_EQ(input->GetHistory(1, newest), 1);
    EXPECT_EQ(newest, "look");
    input->SetText("typing");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_UP));
    EXPECT_EQ(Text(), "look");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_UP));
    EXPECT_EQ(Text(), ".winset \"line.one=1\"");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_DOWN));
    EXPECT_EQ(Text(), "look");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_DOWN));
    EXPECT_EQ(Text(), "typing");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_ESCAPE));
    EXPECT_EQ(Text(), "");
    // Space and Tab at the end of the line go to the core, never further: the
    // core gives the line back with its blank; Tab leaves the line and the
    // focus where they are.
    input->SetText("say");
    ::SendMessageA(input->GetWnd()->GetSafeHwnd(), EM_SETSEL, 3, 3);
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_SPACE));
    EXPECT_EQ(Text(), "say ");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_TAB));
    EXPECT_EQ(Text(), "say ");
    EXPECT_EQ(::GetFocus(), input->GetWnd()->GetSafeHwnd());
    // With a command of its own the line comes back without it.
    input->SetCommand("say");
    input->SetText("hi");
    ::SendMessageA(input->GetWnd()->GetSafeHwnd(), EM_SETSEL, 2, 2);
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_SPACE));
    EXPECT_EQ(Text(), "hi ");
    input->SetCommand("");
    // Inside the line both keys go their normal way.
    input->SetText("say");
    ::SendMessageA(input->GetWnd()->GetSafeHwnd(), EM_SETSEL, 1, 1);
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_SPACE));
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_TAB));
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_ESCAPE));
    // A "!" reference runs the history entry it names.
    d.RunCommand(".winset \"hist.x=1\"", 4, 0, 0, input, 0, 0);
    input->SetText("!");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_RETURN));
    EXPECT_EQ(Count("hist:x=1"), 1);   // the input line holds the expanded ".winset" back
    input->SetText("!9");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_RETURN));
    EXPECT_EQ(Text(), "!9");   // not in history: the line keeps its text
}

TEST_F(KeyDialog, MacroKeysRunTheirCommands)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    Build(d);
    EXPECT_EQ(Translate(WM_KEYDOWN, VK_F5), 1);
    EXPECT_EQ(Count("k:f5=down"), 1);
    EXPECT_TRUE(d.GetHeldKeys().IsHeld(VK_F5));
    Translate(WM_KEYUP, VK_F5);
    EXPECT_FALSE(d.GetHeldKeys().IsHeld(VK_F5));
    // Two lines, the second a continuation.
    EXPECT_EQ(Translate(WM_KEYDOWN, VK_F8), 1);
    EXPECT_EQ(Count("k:f8=1"), 1);
    EXPECT_EQ(Count("k:f8=2"), 1);
    Translate(WM_KEYUP, VK_F8);
    // A key-up macro runs on the release, not the press.
    Translate(WM_KEYDOWN, VK_F6);
    EXPECT_EQ(Count("k:f6=up"), 0);
    EXPECT_EQ(Translate(WM_KEYUP, VK_F6), 1);
    EXPECT_EQ(Count("k:f6=up"), 1);
    // A plain letter typed into the input line is typing, not a macro.
    macros.Insert("A", ".winset \"k.a=1\"");
    EXPECT_EQ(Translate(WM_KEYDOWN, 'A'), 0);
    EXPECT_EQ(Count("k:a=1"), 0);
    Translate(WM_KEYUP, 'A');
    // With the input line showing ".alt ", letters run their Alt macros.
    macros.Insert("ALT+B", ".winset \"k.altb=1\"");
    EXPECT_EQ(Translate(WM_KEYDOWN, 'B'), 0);
    Translate(WM_KEYUP, 'B');
    input->SetCommand("!.alt ");
    ASSERT_EQ(Text(), ".alt ");
    EXPECT_EQ(Translate(WM_KEYDOWN, 'B'), 1);
    EXPECT_EQ(Count("k:altb=1"), 1);
    Translate(WM_KEYUP, 'B');
    // A letter without an Alt macro types nothing there; "/" still reaches
    // the line, and after the prefix the letters type again.
    EXPECT_EQ(Translate(WM_KEYDOWN, 'C'), 0);
    EXPECT_TRUE(Key(WM_KEYDOWN, 'C'));
    Translate(WM_KEYUP, 'C');
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_OEM_2));
    input->SetText(".alt x");
    EXPECT_FALSE(Key(WM_KEYDOWN, 'C'));
}

// The world's key bindings come before the input line's own keys: Return
// bound fires only on an empty line. A ".key" binding's macro text is not
// kept in the history.
TEST_F(KeyDialog, KeyBindingsAndTheHistory)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    Build(d);
    ASSERT_GE(d.GetKeyTable().SetBinding("Return", "say bound", 1), 0);
    input->SetText("");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_RETURN));
    CString newest;
    EXPECT_EQ(input->GetHistory(1, newest), 0);   // the binding ran, nothing was submitted
    input->SetText("look");
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_RETURN));
    ASSERT_EQ(input->GetHistory(1, newest), 1);
    EXPECT_EQ(newest, "look");
    EXPECT_EQ(Text(), "");
    d.GetKeyTable().RemoveAll();

    EXPECT_EQ(d.RunCommand(".key F9 say secret words", 0, 0, 0, input, 1, 0), 1);
    EXPECT_EQ(d.RunCommand(" .KEY", 0, 0, 0, input, 1, 0), 1);
    ASSERT_EQ(input->GetHistory(1, newest), 1);
    EXPECT_EQ(newest, "look");
    ASSERT_EQ(d.GetKeyTable().GetCount(), 1);
    EXPECT_EQ(d.GetKeyTable().GetAt(0).command, "say secret words");
    // ".keys" is another command: it is kept.
    d.RunCommand(".keys", 0, 0, 0, input, 1, 0);
    ASSERT_EQ(input->GetHistory(1, newest), 1);
    EXPECT_EQ(newest, ".keys");
}

// Resizing a skin window by its frame runs the on-size commands of the
// window and of the controls inside it; a move alone runs none.
TEST_F(KeyDialog, ResizingRunsTheOnSizeCommands)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    Build(d);
    main->SetOnSize(".winset \"size.main=1\"");
    input->SetOnSize(".winset \"size.input=1\"");
    HWND h = main->GetWnd()->GetSafeHwnd();
    RECT r;
    ::GetWindowRect(h, &r);
    ::SendMessageA(h, WM_ENTERSIZEMOVE, 0, 0);
    ::SetWindowPos(h, nullptr, r.left + 10, r.top + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageA(h, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(Count("size:main=1"), 0);
    ::SendMessageA(h, WM_ENTERSIZEMOVE, 0, 0);
    ::SetWindowPos(h, nullptr, 0, 0, r.right - r.left + 40, r.bottom - r.top + 20,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageA(h, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(Count("size:main=1"), 1);
    EXPECT_EQ(Count("size:input=1"), 1);
}

// New window-mode bits while a skin is built give the default main window's
// system menu the client items those bits allow, each once.
TEST_F(KeyDialog, WindowModeRebuildsTheSystemMenu)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    Build(d);
    d.SetSkinLoaded(1);
    HWND h = main->GetWnd()->GetSafeHwnd();
    // Items of the system menu and its sub-menus with the id.
    std::function<int(HMENU, UINT)> countIn = [&](HMENU menu, UINT id) {
        int n = 0;
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            if (HMENU sub = ::GetSubMenu(menu, i))
                n += countIn(sub, id);
            else
                n += ::GetMenuItemID(menu, i) == id;
        }
        return n;
    };
    auto count = [&](UINT id) { return countIn(::GetSystemMenu(h, FALSE), id); };
    d.SetWindowMode_CIO(0);
    EXPECT_EQ(count(ID_CLIENT_OPTIONS), 1);
    d.SetWindowMode_CIO(1);
    EXPECT_EQ(count(ID_CLIENT_OPTIONS), 0);
    EXPECT_EQ(count(ID_OPTIONS_QUIT), 0);
    EXPECT_EQ(count(SC_CLOSE), 1);
    d.SetWindowMode_CIO(0);
    EXPECT_EQ(count(ID_CLIENT_OPTIONS), 1);
    EXPECT_EQ(count(ID_OPTIONS_QUIT), 1);
    d.SetWindowMode_CIO(4);
    EXPECT_EQ(count(ID_CLIENT_MACROS), 0);
    EXPECT_EQ(count(ID_CLIENT_OPTIONS), 1);
}

TEST_F(KeyDialog, ReleaseKeysRunsKeyUpMacrosWithoutFocus)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    Build(d);
    Translate(WM_KEYDOWN, VK_F6);
    ASSERT_TRUE(d.GetHeldKeys().IsHeld(VK_F6));
    ::SetFocus(nullptr);
    d.SendMessage(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(Count("k:f6=up"), 1);
    EXPECT_FALSE(d.GetHeldKeys().IsHeld(VK_F6));
}

TEST_F(KeyDialog, ARepeatMacroRepeatsOnTheTickSchedule)
{
    TestDlg& d = Make({"127.0.0.1:9"});
    Build(d);
    // The key must be down for the tick to keep repeating it.
    keybd_event(VK_F7, 0, 0, 0);
    Pump();
    if (!(GetAsyncKeyState(VK_F7) & 0x8000)) {
        keybd_event(VK_F7, 0, KEYEVENTF_KEYUP, 0);
        GTEST_SKIP() << "no physical key state on this display";
    }
    const double lag = d.GetTickLag();
    DWORD down = GetTickCount();
    EXPECT_EQ(Translate(WM_KEYDOWN, VK_F7), 1);
    EXPECT_EQ(Count("k:f7=rep"), 1);
    EXPECT_EQ(d.GetHeldKeys().repeatKey, VK_F7);
    // No repeat before 1.75 tick lags; then one at every tick.
    while (GetTickCount() - down < (DWORD)(lag * 1000 * 1.5)) {
        d.TickKeys();
        Sleep(5);
    }
    EXPECT_EQ(Count("k:f7=rep"), 1);
    while (GetTickCount() - down < (DWORD)(lag * 1000 * 2.0) + 20)
        Sleep(5);
    d.TickKeys();
    EXPECT_EQ(Count("k:f7=rep"), 2);
    d.TickKeys();
    d.TickKeys();
    EXPECT_EQ(Count("k:f7=rep"), 4);
    // Released: the next tick lets it go, with no further repeat.
    keybd_event(VK_F7, 0, KEYEVENTF_KEYUP, 0);
    Pump();
    d.TickKeys();
    EXPECT_EQ(d.GetHeldKeys().repeatKey, 0);
    EXPECT_EQ(Count("k:f7=rep"), 4);
}

#endif

// ---- with a world ----

// A world server on loopback and the dialog connected to it.
class WorldRoad : public CommandDialog {
protected:
    void SetUp() override
    {
        CommandDialog::SetUp();
        std::string dir = testsupport::TempDir("corvelle-commands-world");
        std::string world = dir + "road.world";
        FILE* f = fopen(world.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(WorldText().c_str(), f);
        fclose(f);
        ASSERT_TRUE(host.Start("corvelle-commands-host", std::string(), world));
        log = host.log;
        address = host.Address();
        SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
        SetUserConfig("guest-login", nullptr, 1);
        Make({address});
        ASSERT_TRUE(PumpUntil([&] { return dlg->PlayingPromptIsOn(); }, 20000));
    }
    // Runs a marker line and waits until the world logged it, so every line
    // sent before it has arrived.
    std::string Settle()
    {
        static int n = 0;
        std::string marker = "marker " + std::to_string(++n);
        dlg->RunCommand(marker.c_str(), 0, 0, 0, nullptr, 1, 0);
        EXPECT_TRUE(PumpUntil([&] {
            return testsupport::ReadFileText(log).find("\"" + marker + "\"") != std::string::npos;
        }, 20000));
        return testsupport::ReadFileText(log);
    }
    static bool Sent(const std::string& log, const std::string& text)
    {
        return log.find("\"" + text + "\"") != std::string::npos;
    }

    virtual std::string WorldText() { return "world \"Road\"\ncommand *\n  output \"\" \"ok\"\nend\n"; }

    testsupport::HostrelServer host;
    std::string log, address;
};

TEST_F(WorldRoad, ATypedLineReachesTheWorld)
{
    EXPECT_EQ(dlg->SubmitInput("say hello world", nullptr, 0, 1), 1);
    std::string l = Settle();
    EXPECT_TRUE(Sent(l, "say hello world")) << l;
}

TEST_F(WorldRoad, WhatIsSentAndWhatIsHeldBack)
{
    TestDlg& d = *dlg;
    // From the input line: the client's own commands are recognised and
    // neither run nor sent; ".quit" would go to the core (not tried here).
    for (const char* c : {".reconnect", ".options", ".debug x", "@who", ".key a", "$x", ".hub y",
                          ".configure x", ".winset \"command=look\""})
        d.SubmitInput(c, nullptr, 0, 1);
    d.SubmitInput(".configure delay 3", nullptr, 0, 1);
    // From skin buttons, menus and macros (source 4, not typed): the held
    // group is held back, everything else not the client's is sent.
    d.RunCommand("@skin", 4, 0, 0, nullptr, 0, 0);
    d.RunCommand(".debug skin", 4, 0, 0, nullptr, 0, 0);
    d.RunCommand(".configure skin", 4, 0, 0, nullptr, 0, 0);
    d.RunCommand(".configure delay 7", 4, 0, 0, nullptr, 0, 0);
    d.RunCommand(".profile extra", 4, 0, 0, nullptr, 0, 0);
    // Typed in the command dialog: the held group reaches the core.
    d.RunCommand(".configure typed", 0, 0, 0, nullptr, 1, 0);
    d.RunCommand("@typed", 0, 0, 0, nullptr, 1, 0);
    std::string l = Settle();
    for (const char* c : {".reconnect", ".options", ".debug x", "@who", ".key a", "$x", ".hub y",
                          ".configure x", "look", "@skin", ".debug skin", ".configure skin"})
        EXPECT_FALSE(Sent(l, c)) << c;
    for (const char* c : {".configure delay 3", ".configure delay 7", ".profile extra",
                          ".configure typed", "@typed"})
        EXPECT_TRUE(Sent(l, c)) << c;
    EXPECT_EQ(d.winsets.size(), 0u);
}

TEST_F(WorldRoad, WinsetCommandsKeepTheHeldGroupRule)
{
    TestDlg& d = *dlg;
    BuildSkin();  // winset does nothing without a skin
    // A skin button running ".winset" with a "command" record: the record's
    // command runs as a skin command, so the held group stays held.
    d.RunCommand(".winset \"command=\".debug smuggled\"\"", 4, 0, 0, nullptr, 0, 0);
    d.RunCommand(".winset \"command=@smuggled\"", 4, 0, 0, nullptr, 0, 0);
    d.RunCommand(".winset \"command=\"say via winset\"\"", 4, 0, 0, nullptr, 0, 0);
    // A command a running client command issues itself still reaches the
    // core straight (as ".debug profile" from ".profile" does).
    std::string l = Settle();
    EXPECT_FALSE(Sent(l, ".debug smuggled")) << l;
    EXPECT_FALSE(Sent(l, "@smuggled")) << l;
    EXPECT_TRUE(Sent(l, "say via winset")) << l;
    ASSERT_EQ(d.winsets.size(), 3u);
    EXPECT_EQ(d.winsets[0], ":command=.debug smuggled");
}

TEST_F(WorldRoad, ReconnectFromTheSkinConnectsAgain)
{
    TestDlg& d = *dlg;
    ASSERT_TRUE(PumpUntil([&] { return testsupport::ReadFileText(log).find("#1 recv LOGIN") !=
                                       std::string::npos; }, 20000));
    // A skin button whose command is ".reconnect".
    BuildSkin();
    d.Send2027(CommandIdOf("main.again"), WindowOf("main"));
    EXPECT_TRUE(PumpUntil([&] { return testsupport::ReadFileText(log).find("#2 recv LOGIN") !=
                                       std::string::npos; }, 20000))
        << testsupport::ReadFileText(log);
    EXPECT_TRUE(PumpUntil([&] { return d.PlayingPromptIsOn(); }, 20000));
    std::string l = Settle();
    EXPECT_FALSE(Sent(l, ".reconnect"));
    EXPECT_NE(l.find("#2 recv COMMAND"), std::string::npos) << l;
}

#if __has_include("controls/mainwin/IMainCtrl.h") && __has_include("controls/text/IInputCtrl.h") && \
    __has_include("controls/macro/IMacroInfo.h")
// The player types a line into the skin's input line and presses Enter.
TEST_F(WorldRoad, ALineTypedIntoTheInputLineReachesTheWorld)
{
    TestDlg& d = *dlg;
    static MainWindowKind mainKind;
    SetCtrlMaker(CTRL_TYPE_INPUT, MakeInput);
    d.SetWindowKind(&mainKind);
    IFace* skin = new IFace;
    skin->Read(kKeySkin);
    d.SetSkinModel(skin);
    CIMainCtrl* main = dynamic_cast<CIMainCtrl*>(d.BuildWindows(nullptr, nullptr));
    ASSERT_NE(main, nullptr);
    CIInputCtrl* input = dynamic_cast<CIInputCtrl*>(d.FindElement("main.input", CTRL_TYPE_INPUT)->control);
    ASSERT_NE(input, nullptr);
    main->GetWindowElem()->isVisible = 1;
    main->GetWnd()->ShowWindow(SW_SHOWNA);
    input->GetWnd()->SetFocus();
    // Typed character by character through the edit control.
    for (const char* c = "say typed"; *c; ++c)
        input->GetWnd()->SendMessage(WM_CHAR, (WPARAM)(unsigned char)*c, 1);
    MSG m = {};
    m.hwnd = input->GetWnd()->GetSafeHwnd();
    m.message = WM_KEYDOWN;
    m.wParam = VK_RETURN;
    EXPECT_TRUE(d.PreTranslateMessage(&m));
    CString text;
    input->GetWnd()->GetWindowText(text);
    EXPECT_EQ(text, "");
    std::string l = Settle();
    EXPECT_TRUE(Sent(l, "say typed")) << l;
    EXPECT_NE(l.find("text=\"say typed\" source=0"), std::string::npos) << l;

    // The same road from real key events through the thread's message loop:
    // the main window offers each key to the key handling first.
    main->GetWnd()->SetForegroundWindow();
    input->GetWnd()->SetFocus();
    auto pumpKeys = [] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                continue;
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    };
    for (BYTE k : {(BYTE)'L', (BYTE)'O', (BYTE)'O', (BYTE)'K'}) {
        keybd_event(k, 0, 0, 0);
        keybd_event(k, 0, KEYEVENTF_KEYUP, 0);
        pumpKeys();
    }
    input->GetWnd()->GetWindowText(text);
    if (text.CompareNoCase("look") != 0) {
        d.DestroyElement(main->GetWnd());
        GTEST_SKIP() << "key events do not reach the input line on this display: " << (const char*)text;
    }
    keybd_event(VK_RETURN, 0, 0, 0);
    keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
    pumpKeys();
    input->GetWnd()->GetWindowText(text);
    EXPECT_EQ(text, "");
    l = Settle();
    EXPECT_TRUE(Sent(l, "look") || Sent(l, "LOOK")) << l;
    d.DestroyElement(main->GetWnd());
}

CIWindowCtrl* MakeOutput(CWclientDlg*, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    return new CIOutputCtrl(ctrlId, parent, static_cast<IOutputElem*>(elem));
}

const char kFloodSkin[] = R"(
window "main"
    elem "main"
        type = main
        is-default = true
        size = 400x300
    elem "output"
        type = output
        is-default = true
        size = 400x260
    elem "input"
        type = input
        is-default = true
        pos = 0,270
        size = 400x20
)";

// A world that answers "flood" with 20,000 lines in 400 messages.
class FloodRoad : public WorldRoad {
protected:
    std::string WorldText() override
    {
        std::string w = "world \"Flood\"\ntext block\n";
        for (int i = 1; i <= 50; ++i)
            w += "flood line " + std::to_string(i) + " of the block, <b>bold</b> and <i>italic</i> words\n";
        w += "end\ncommand flood\n";
        for (int i = 0; i < 400; ++i)
            w += "  output \"\" @block\n";
        w += "  output \"\" \"END-OF-FLOOD\"\nend\ncommand *\n  output \"\" \"ok\"\nend\n";
        return w;
    }
};

// The player types a line while a flood of output comes in: the keys wait
// in the message queue like any input, and the line reaches the world before
// the flood has been shown.
TEST_F(FloodRoad, ALineTypedDuringAFloodReachesTheWorld)
{
    TestDlg& d = *dlg;
    static MainWindowKind mainKind;
    SetCtrlMaker(CTRL_TYPE_INPUT, MakeInput);
    SetCtrlMaker(CTRL_TYPE_OUTPUT, MakeOutput);
    d.SetWindowKind(&mainKind);
    IFace* skin = new IFace;
    skin->Read(kFloodSkin);
    ASSERT_EQ(skin->GetStatusCount(), 0);
    d.SetSkinModel(skin);
    CIMainCtrl* main = dynamic_cast<CIMainCtrl*>(d.BuildWindows(nullptr, nullptr));
    ASSERT_NE(main, nullptr);
    ElemEntry* in = d.FindElement("main.input", CTRL_TYPE_INPUT);
    ElemEntry* out = d.FindElement("main.output", CTRL_TYPE_OUTPUT);
    ASSERT_TRUE(in && out);
    CWnd* input = in->control->GetWnd();
    CWnd* output = out->control->GetWnd();
    main->GetWindowElem()->isVisible = 1;
    main->GetWnd()->ShowWindow(SW_SHOWNA);
    auto shown = [&] {
        CString t;
        output->GetWindowText(t);
        return std::string(t);
    };
    // The thread's message loop, keys offered to the key handling first;
    // done is asked every 50 ms.
    auto pumpUntil = [&](const std::function<bool()>& done, DWORD ms) {
        DWORD start = GetTickCount(), asked = start;
        if (done())
            return true;
        for (;;) {
            DWORD now = GetTickCount();
            if (now - asked >= 50) {
                asked = now;
                if (done())
                    return true;
            }
            if (now - start > ms)
                return false;
            MSG msg;
            if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
                continue;
            }
            if (msg.message == WM_QUIT)
                continue;
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    };
    d.RunCommand("flood", 0, 0, 0, nullptr, 1, 0);
    ASSERT_TRUE(pumpUntil([&] { return Sent(testsupport::ReadFileText(log), "flood"); }, 30000));
    input->SetFocus();
    for (const char* c = "say in the flood"; *c; ++c)
        input->PostMessage(WM_CHAR, (WPARAM)(unsigned char)*c, 1);
    input->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(pumpUntil([&] { return Sent(testsupport::ReadFileText(log), "say in the flood"); }, 60000));
    EXPECT_EQ(shown().find("END-OF-FLOOD"), std::string::npos);
    // The rest of the flood is shown, the view within its cap.
    ASSERT_TRUE(pumpUntil([&] { return shown().find("END-OF-FLOOD") != std::string::npos; }, 120000));
    EXPECT_LE(static_cast<CRichEditCtrl*>(output)->GetLineCount(), 1050);
    d.DestroyElement(main->GetWnd());
}
#endif

} // namespace

int main(int argc, char** argv)
{
    return apptest::RunAppTests(argc, argv, "corvelle_commands_test");
}
