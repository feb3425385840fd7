// The skin runtime of the main dialog on real windows: the element registry's
// look-up rules, the control factory and window builders over a skin read by
// the core's skin model, output routing from recorded call-back sequences,
// and resources extracted into the cache under hostile names.
//
// The control classes of the window library land with their own parts; this
// program puts test controls in their place through the factory's maker table
// and the window-kind interface, as those parts will.
#include "app_test_main.h"
#include <gtest/gtest.h>

#include "app/skin/ControlFactory.h"
#include "app/skin/ElemRegistry.h"
#include "app/OptionsDlg.h"
#include "app/skin/OutputText.h"
#include "app/WclientDlg.h"
#include "app/resource.h"

#include "controls/button/IButtonCtrl.h"
#include "controls/text/IInputCtrl.h"
#include "controls/macro/IMacroInfo.h"
#include "controls/mainwin/IMainCtrl.h"
#include "controls/child/IChildCtrl.h"
#include "controls/pane/IPaneCtrl.h"
#include "controls/tab/ITabCtrl.h"
#include "controls/text/IOutputCtrl.h"
#include "controls/menu/MenuCtrl.h"

#include "mirelith/orvanelib.h"
#include "mirelith/skin.h"
#include "views/util/FileUtil.h"
#include "background.h"
#include "guarded_heap.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The entries a macro set has from the skin (the player's and the default
// macros are local).
int OwnMacroCount(IMacroInfo* set)
{
    int n = 0;
    for (int i = 0; set && i < set->GetCount(); ++i)
        n += set->GetEntry(i)->local ? 0 : 1;
    return n;
}

std::vector<std::string> g_log;   // what the test controls were asked to do

std::string TempDir(const char* leaf)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string dir = std::string(temp) + leaf;
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\";
}

// A skin control in the window library's place: a child window of the given
// class driven by CIWindowCtrl. Output verbs are recorded.
class TestCtrl : public CWnd, public CIWindowCtrl {
public:
    TestCtrl(int ctrlId, CWnd* parent, IWindowElem* elem, const char* wndClass = "STATIC")
    {
        CreateEx(0, wndClass, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, ctrlId);
        SetWnd(this);
        SetWindowElem(elem->Clone());
        Update(elem, 1);
    }
    ~TestCtrl() override
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    using CIWindowCtrl::PutClear;
    using CIWindowCtrl::PutFile;
    using CIWindowCtrl::PutObject;
    using CIWindowCtrl::PutText;

    int PutText(CString text, const char* where) override
    {
        g_log.push_back(Id() + " text[" + where + "] " + (const char*)text);
        return 1;
    }
    int PutClear(const char* where) override
    {
        g_log.push_back(Id() + " clear[" + where + "]");
        return 0;   // no clear of its own: the router puts an empty text
    }
    int PutFile(CString name, const char* where) override
    {
        g_log.push_back(Id() + " file[" + where + "] " + (const char*)name);
        return 1;
    }
    int PutObject(Cid cid, const char* where) override
    {
        char buf[64];
        snprintf(buf, sizeof buf, " object[%s] %u", where, (unsigned)cid.id);
        g_log.push_back(Id() + buf);
        return 1;
    }

private:
    // The id the control is registered under.
    std::string Id()
    {
        ElemRegistry& reg = g_clientDlg->GetRegistry();
        for (int i = 0; i < reg.GetCount(); ++i)
            if (reg.GetAt(i)->control == this)
                return (const char*)reg.GetAt(i)->id;
        return "?";
    }
};

CIWindowCtrl* MakeStatic(CWclientDlg*, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    return new TestCtrl(ctrlId, parent, elem);
}

CIWindowCtrl* MakeEdit(CWclientDlg*, int ctrlId, CWnd* parent, IWindowElem* elem)
{
    return new TestCtrl(ctrlId, parent, elem, "EDIT");
}

void RecordStyle(CIWindowCtrl* ctrl, const char* sheet)
{
    ElemEntry* e = g_clientDlg->FindElementByWnd(ctrl->GetWnd(), -1);
    g_log.push_back(std::string(e ? (const char*)e->id : "?") + " style " + sheet);
}

// Main windows (hidden pop-ups) and panes (child windows) in the place of the
// window library's main-window classes.
class TestMain : public CWnd, public CIWindowCtrl {
public:
    TestMain(CWnd* parent, IMainElem* elem, bool pane) : m_pane(pane)
    {
        // A pane without a keeper waits under the message-only window.
        CWnd* owner = parent && parent != CWnd::GetDesktopWindow() ? parent : nullptr;
        if (pane && !owner)
            owner = CWnd::FromHandle(HWND_MESSAGE);
        DWORD style = pane ? WS_CHILD : WS_POPUP | WS_CAPTION;
        CreateEx(0, "STATIC", "", style, CRect(0, 0, 50, 50), owner, 0);
        SetWnd(this);
        SetWindowElem(elem->Clone());
        Update(elem, 1);
    }
    ~TestMain() override
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    bool m_pane;
    CIWindowCtrl* m_keeper = nullptr;
};

class TestWindowKind : public SkinWindowKind {
public:
    CIWindowCtrl* MakeMainWindow(CWnd* parent, IMainElem* elem) override
    {
        return new TestMain(parent, elem, false);
    }
    CIWindowCtrl* MakePane(CWnd* parent, IMainElem* elem) override
    {
        return new TestMain(parent, elem, true);
    }
    void SetMessage(CIWindowCtrl*, UINT message, CWnd*) override { lastMessage = message; }
    int IsTranslucent(CIWindowCtrl* main) override
    {
        IMainElem* e = static_cast<IMainElem*>(main->GetWindowElem());
        return e->alpha.ToInt() != 255;
    }
    int IsPane(CIWindowCtrl* ctrl) override
    {
        TestMain* m = dynamic_cast<TestMain*>(ctrl);
        return m && m->m_pane;
    }
    CIWindowCtrl* GetKeeper(CIWindowCtrl* pane) override
    {
        TestMain* m = dynamic_cast<TestMain*>(pane);
        return m ? m->m_keeper : nullptr;
    }
    void SetKeeper(CIWindowCtrl* pane, CIWindowCtrl* keeper) override
    {
        if (TestMain* m = dynamic_cast<TestMain*>(pane))
            m->m_keeper = keeper;
    }
    void ChildAdopted(CIWindowCtrl*, const char* name) override { adopted.push_back(name); }
    UINT lastMessage = 0;
    std::vector<std::string> adopted;
};

// The main dialog without the core's connection: the options window and the
// cache, nothing else.
class SkinDlg : public CWclientDlg {
public:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_options = new COptionsDlg(this);
        // Messages are logged without popping the window up: a shown window
        // costs seconds to destroy under Wine.
        m_options->SetWindowMode(1);
        m_options->Create(this);
        m_cache.SetDir(TempDir("corvelle_skin_cache").c_str());
        return TRUE;
    }
    void SetQuitting(int on) { m_quitting = on; }
    void SetTeardown(int on) { m_skinTeardown = on; }
    void SetSkinLoaded(int on) { m_skinLoaded = on; }
    void SetDebug(int on) { m_debugOption = on; }
    CString Log() { return m_options ? m_options->GetMessageLog() : CString(); }
    LRESULT CtrlCommand(WPARAM id, LPARAM container) { return OnCtrlCommand(id, container); }
};

const char kSkin[] = R"(
window "main"
    elem "main"
        type = main
        is-default = true
        size = 400x300
    elem "output"
        type = output
        is-default = true
    elem "input"
        type = input
    elem "go"
        type = button
        command = ".go north"
    elem "info"
        type = info
window "side"
    elem "side"
        type = main
        is-visible = true
    elem "output"
        type = output
window "pane1"
    elem "pane1"
        type = pane
    elem "label"
        type = label
menu "menu"
    elem "file"
        name = "&File"
macro "macro"
    elem
        name = "F1"
        command = ".f1"
)";

class SkinRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // The client's own makers, as the program has them.
        static bool saved = false;
        for (int k = CTRL_TYPE_CHILD; k <= CTRL_TYPE_BAR && !saved; ++k)
            builtIn[k] = GetCtrlMaker(k);
        saved = true;
        SetCtrlMaker(CTRL_TYPE_LABEL, MakeStatic);
        SetCtrlMaker(CTRL_TYPE_BUTTON, MakeStatic);
        SetCtrlMaker(CTRL_TYPE_OUTPUT, MakeStatic);
        SetCtrlMaker(CTRL_TYPE_INPUT, MakeEdit);
        SetCtrlMaker(CTRL_TYPE_CHILD, MakeStatic);
        // The info kind stands for a kind without a control class.
        SetCtrlMaker(CTRL_TYPE_INFO, nullptr);
        SetOutputStyleHook(RecordStyle);
        dlg.reset(new SkinDlg);
        ASSERT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        dlg->SetWindowKind(&kind);
    }
    void TearDown() override
    {
        dlg.reset();
        for (int k = CTRL_TYPE_CHILD; k <= CTRL_TYPE_BAR; ++k)
            SetCtrlMaker(k, builtIn[k]);
        SetOutputStyleHook(nullptr);
    }
    // Reads the skin and builds its windows as the skin load does.
    CIWindowCtrl* Build(const char* text = kSkin)
    {
        IFace* skin = new IFace;
        skin->Read(text);
        EXPECT_EQ(skin->GetStatusCount(), 0);
        dlg->SetSkinModel(skin);
        return dlg->BuildWindows(nullptr, nullptr);
    }
    std::string Logged() const
    {
        std::string all;
        for (auto& l : g_log)
            all += l + "\n";
        return all;
    }

    TestWindowKind kind;
    std::unique_ptr<SkinDlg> dlg;
    static CtrlMaker builtIn[CTRL_TYPE_BAR + 1];
};

CtrlMaker SkinRuntimeTest::builtIn[CTRL_TYPE_BAR + 1] = {};

// ---- ids ----

TEST(MatchElementId, CaseAndQualifiedSuffix)
{
    struct Case {
        const char* registered;
        const char* wanted;
        int result;
    } cases[] = {
        {"output", "output", 2},      {"Main.Output", "main.output", 2},
        {"main.output", "output", 1}, {"main.output", "OUTPUT", 1},
        {"xoutput", "output", 0},     {"output", "main.output", 0},
        {"a.b.c", "b.c", 1},          {"a.b.c", "c", 1},
        {".output", "output", 1},     {"output", "", 0},
        {"", "", 2},                  {nullptr, nullptr, 2},
        {"main.output", "put", 0},    {"main..", ".", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchElementId(c.registered, c.wanted), c.result)
            << (c.registered ? c.registered : "(null)") << " / " << (c.wanted ? c.wanted : "(null)");
}

// ---- the registry's look-up rules ----

TEST_F(SkinRuntimeTest, LookupRulesAsATable)
{
    ElemRegistry& reg = dlg->GetRegistry();
    IOutputElem out;
    IInputElem in;
    auto add = [&](const char* id, IWindowElem* e, int type, int isDefault) {
        e->isDefault = (uint8_t)isDefault;
        CIWindowCtrl* c = new TestCtrl(reg.NextCommandId(), dlg.get(), e);
        return reg.Add(c, id, type, reg.AddCtrlCommand(""));
    };
    ElemEntry* mainOut = add("main.output", &out, CTRL_TYPE_OUTPUT, 0);
    ElemEntry* sideOut = add("side.output", &out, CTRL_TYPE_OUTPUT, 0);
    ElemEntry* plainOut = add("output", &out, CTRL_TYPE_OUTPUT, 0);
    ElemEntry* xout = add("xoutput", &out, CTRL_TYPE_OUTPUT, 1);
    ElemEntry* input = add("main.input", &in, CTRL_TYPE_INPUT, 0);

    struct Case {
        const char* id;
        int kind;
        ElemEntry* expected;
    } cases[] = {
        {"output", CTRL_TYPE_OUTPUT, plainOut},     // exact wins over an earlier suffix match
        {"OUTPUT", -1, plainOut},
        {"main.output", CTRL_TYPE_OUTPUT, mainOut},
        {"SIDE.OUTPUT", -1, sideOut},
        {"input", CTRL_TYPE_INPUT, input},
        {"input", CTRL_TYPE_OUTPUT, nullptr},        // wrong kind
        {"put", -1, nullptr},                        // no "." before the tail
        {"main", -1, nullptr},                       // a prefix is no match
        {"", CTRL_TYPE_OUTPUT, xout},                // the default flag
        {nullptr, CTRL_TYPE_INPUT, nullptr},         // no default input: none
    };
    for (const Case& c : cases)
        EXPECT_EQ(dlg->FindElement(c.id, c.kind), c.expected) << (c.id ? c.id : "(null)");
    // With no default, GetDefaultElement falls back to the first of the kind.
    EXPECT_EQ(dlg->GetDefaultElement(CTRL_TYPE_INPUT), input);
    EXPECT_EQ(dlg->GetDefaultElement(CTRL_TYPE_OUTPUT), xout);

    // Two qualified matches: the earlier one.
    DestroyWindow(plainOut->control->GetWnd()->GetSafeHwnd());
    EXPECT_EQ(dlg->FindElement("output", CTRL_TYPE_OUTPUT), mainOut);

    // Window look-ups: by the control's window or a temporary object of the
    // same handle; a gone window finds nothing; an element added after a
    // look-up is found, and one removed is no longer.
    EXPECT_EQ(dlg->FindElementByWnd(input->control->GetWnd(), -1), input);
    EXPECT_EQ(dlg->FindElementByWnd(input->control->GetWnd(), CTRL_TYPE_OUTPUT), nullptr);
    CWnd temporary;
    temporary.m_hWnd = sideOut->control->GetWnd()->GetSafeHwnd();
    EXPECT_EQ(dlg->FindElementByWnd(&temporary, CTRL_TYPE_OUTPUT), sideOut);
    temporary.m_hWnd = nullptr;
    EXPECT_EQ(dlg->FindElementByWnd(plainOut->control->GetWnd(), -1), nullptr);
    EXPECT_EQ(dlg->LookupCtrl(sideOut->control->GetWnd()), sideOut->control);
    EXPECT_EQ(dlg->FindOwningElement(dlg.get()), nullptr);
    ElemEntry* late = add("late.input", &in, CTRL_TYPE_INPUT, 0);
    CWnd* lateWnd = late->control->GetWnd();
    EXPECT_EQ(dlg->FindElementByWnd(lateWnd, CTRL_TYPE_INPUT), late);
    EXPECT_EQ(1, reg.DestroyElement(lateWnd));
    EXPECT_EQ(dlg->FindElementByWnd(input->control->GetWnd(), -1), input);

    // Command ids: the index of the command list.
    EXPECT_EQ(dlg->FindElementByIndex(mainOut->commandId - 1000), mainOut);
    EXPECT_EQ(dlg->FindElementByIndex(-1), nullptr);
    EXPECT_EQ(dlg->FindElementByIndex(reg.GetCtrlCommandCount()), nullptr);
    EXPECT_EQ(dlg->FindElementByIndex(plainOut->commandId - 1000), nullptr);   // window gone

    // Guarded look-ups find nothing while quitting or tearing down; the
    // command-id look-up has no guard.
    for (int which = 0; which < 2; ++which) {
        if (which == 0)
            dlg->SetQuitting(1);
        else
            dlg->SetTeardown(1);
        EXPECT_EQ(dlg->FindElement("main.output", -1), nullptr);
        EXPECT_EQ(dlg->GetDefaultElement(CTRL_TYPE_OUTPUT), nullptr);
        EXPECT_EQ(dlg->FindElementByWnd(input->control->GetWnd(), -1), nullptr);
        EXPECT_EQ(dlg->FindOwningElement(input->control->GetWnd()), nullptr);
        EXPECT_EQ(dlg->LookupCtrl(input->control->GetWnd()), nullptr);
        EXPECT_EQ(dlg->GetInputWindow(), nullptr);
        EXPECT_EQ(dlg->FindElementByIndex(mainOut->commandId - 1000), mainOut);
        dlg->SetQuitting(0);
        dlg->SetTeardown(0);
    }
    EXPECT_EQ(dlg->FindElement("main.output", -1), mainOut);
}

// ---- the factory and window builders ----

TEST_F(SkinRuntimeTest, BuildsTheSkinWithCommandIdsAndReportsUnbuiltKinds)
{
    CIWindowCtrl* main = Build();
    ASSERT_NE(main, nullptr);
    ElemRegistry& reg = dlg->GetRegistry();

    // Registry order: the top window, the other windows as they are built,
    // then the top window's controls. Controls count from 1000.
    std::vector<std::string> ids;
    for (int i = 0; i < reg.GetCount(); ++i) {
        ElemEntry* e = reg.GetAt(i);
        char buf[80];
        snprintf(buf, sizeof buf, "%s %d %d", (const char*)e->id, e->type, e->commandId);
        ids.push_back(buf);
    }
    std::vector<std::string> expected = {
        "main 1 -1",        "side 1 -1",       "side.output 5 1000", "pane1 1 -1",
        "pane1.label 3 1001", "main.output 5 1002", "main.input 9 1003", "main.go 4 1004",
    };
    EXPECT_EQ(ids, expected);
    EXPECT_STREQ(reg.GetCtrlCommand(4), ".go north");
    EXPECT_STREQ(reg.GetCtrlCommand(2), "");
    EXPECT_EQ(kind.lastMessage, kSkinCommandMessage);

    // A kind without a control class yet: a status line, nothing built, no id used.
    EXPECT_NE(dlg->Log().Find("INFO: Element main.info not found.\n"), -1) << (const char*)dlg->Log();
    EXPECT_EQ(reg.GetCtrlCommandCount(), 5);

    // Main windows; the pane is abandoned until a keeper claims it; windows
    // are hidden and the visible one is queued for the skin load.
    ASSERT_EQ(reg.GetMainWindowCount(), 2);
    EXPECT_EQ(dlg->GetMainWindow(nullptr), main);   // the default one
    EXPECT_EQ(dlg->GetMainWindow("side"), reg.GetMainWindowAt(1).window);
    EXPECT_EQ(dlg->GetMainWindow("SIDE"), nullptr);   // exact, with case
    EXPECT_NE(dlg->FindElement("SIDE", 1), nullptr);  // the registry ignores case
    ASSERT_EQ(reg.GetAbandonedCount(), 1);
    EXPECT_STREQ(reg.GetAbandonedAt(0).id, "pane1");
    EXPECT_FALSE(main->GetWnd()->IsWindowVisible());
    ASSERT_EQ(reg.VisibleWindows().GetSize(), 2);
    EXPECT_STREQ(reg.VisibleWindows()[0], "main");
    EXPECT_STREQ(reg.VisibleWindows()[1], "side");

    // Building again returns what exists.
    EXPECT_EQ(dlg->BuildWindows(nullptr, nullptr), main);
    EXPECT_EQ(dlg->BuildWindows("side", nullptr), reg.GetMainWindowAt(1).window);
    EXPECT_EQ(dlg->BuildPane(nullptr, "side", nullptr), reg.GetMainWindowAt(1).window);

    // Owning element and top window of a control's window.
    ElemEntry* input = dlg->FindElement("input", CTRL_TYPE_INPUT);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->control->GetWnd()->GetParent()->GetSafeHwnd(), main->GetWnd()->GetSafeHwnd());
    EXPECT_EQ(dlg->FindOwningElement(input->control->GetWnd()), input);
    EXPECT_EQ(dlg->FindTopWindow(input->control->GetWnd()), main);
    CIWindowCtrlArray ctrls;
    dlg->EnumCtrls(main->GetWnd(), ctrls);
    EXPECT_EQ(ctrls.GetSize(), 3);

    // A menu and a macro set are built under the id asked for, once.
    CMenu* menu = dlg->BuildMenu("menu", nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(dlg->BuildMenu("menu", nullptr), menu);
    EXPECT_NE(dlg->FindMenuItem("file"), nullptr);
    IMacroInfo* keys = dlg->BuildMacroSet("macro", "keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(OwnMacroCount(keys), 1);   // beside the default macros
    EXPECT_EQ(dlg->FindMacroSet("keys"), keys);
    EXPECT_EQ(dlg->FindMacroSet("macro"), nullptr);
    EXPECT_EQ(dlg->BuildMacroSet("macro", "keys"), keys);
    EXPECT_EQ(dlg->BuildMacroSet("nomacro", nullptr), nullptr);
    EXPECT_EQ(dlg->BuildMenu("nomenu", nullptr), nullptr);   // not in the skin: silent
    EXPECT_EQ(dlg->Log().Find("nomenu"), -1);
}

TEST_F(SkinRuntimeTest, TopWindowChoiceAndQualifiedIds)
{
    struct Case {
        const char* skin;
        const char* top;
    } cases[] = {
        // The default window wins over an earlier visible one.
        {"window a\n elem a\n  type = main\n  is-visible = true\n"
         "window b\n elem b\n  type = main\n  is-default = true\n",
         "b"},
        // Only panes: the first window becomes the top window, built as a main window.
        {"window p\n elem p\n  type = pane\nwindow q\n elem q\n  type = pane\n", "p"},
    };
    for (const Case& c : cases) {
        SetUp();
        CIWindowCtrl* top = Build(c.skin);
        ASSERT_NE(top, nullptr) << c.top;
        EXPECT_EQ(dlg->GetRegistry().GetMainWindowAt(0).window, top);
        EXPECT_STREQ(dlg->GetRegistry().GetMainWindowAt(0).id, c.top);
        TearDown();
    }
    SetUp();
    Build();
    // An element with an empty id is registered under the window id itself.
    ILabelElem unnamed;
    ElemEntry* e = dlg->CreateControl(&unnamed, "main", dlg->GetMainWindow("main")->GetWnd());
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->id, "main");
    EXPECT_EQ(e->commandId, 1005);
    EXPECT_EQ(dlg->CreateControl(nullptr, "main", nullptr), nullptr);
}

TEST_F(SkinRuntimeTest, CommandIdsAreNeverReused)
{
    CIWindowCtrl* main = Build();
    ElemEntry* go = dlg->FindElement("go", CTRL_TYPE_BUTTON);
    ASSERT_NE(go, nullptr);
    int goIndex = go->commandId - 1000;
    EXPECT_EQ(dlg->DestroyElement(go->control->GetWnd()), 1);
    EXPECT_EQ(dlg->FindElementByIndex(goIndex), nullptr);
    EXPECT_STREQ(dlg->GetRegistry().GetCtrlCommand(goIndex), ".go north");   // kept

    IButtonElem again;
    again.id = "go";
    again.command = ".go south";
    ElemEntry* e = dlg->CreateControl(&again, "main", main->GetWnd());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->commandId, 1005);
    EXPECT_EQ(dlg->FindElementByIndex(5), e);

    // A skin torn down and built again goes on counting.
    dlg->SetTeardown(1);
    dlg->GetRegistry().Reset(nullptr);
    dlg->SetTeardown(0);
    EXPECT_EQ(dlg->GetRegistry().GetCount(), 0);
    Build();
    ElemEntry* out = dlg->FindElement("side.output", CTRL_TYPE_OUTPUT);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->commandId, 1006);
}

// Message 2027 turns a control's command id back into its command, also
// after the control is gone, and a close of the default main window quits.
TEST_F(SkinRuntimeTest, CommandIdsReachTheCommandPath)
{
    enum { LiveButton, DeletedButton, CloseDefault } cases[] = {LiveButton, DeletedButton,
                                                                 CloseDefault};
    for (auto c : cases) {
        SetUp();
        CIWindowCtrl* main = Build();
        ASSERT_NE(main, nullptr);
        IButtonElem quit;
        quit.id = "quit";
        quit.command = ".quit";
        ElemEntry* e = dlg->CreateControl(&quit, "main", main->GetWnd());
        ASSERT_NE(e, nullptr);
        WPARAM id = static_cast<WPARAM>(e->commandId);
        if (c == DeletedButton)
            dlg->DestroyElement(e->control->GetWnd());
        if (c == CloseDefault)
            id = 0;
        EXPECT_FALSE(dlg->IsQuitting());
        dlg->SendMessage(kSkinCommandMessage, id, (LPARAM)main->GetWnd()->GetSafeHwnd());
        EXPECT_TRUE(dlg->IsQuitting()) << c;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        TearDown();
    }
    SetUp();
}

// Destroying a window that shows a pane destroys the pane's window unless the
// pane is taken out first; the registry never hands out a dead control.
TEST_F(SkinRuntimeTest, PanesOutliveTheWindowThatShowedThem)
{
    CIWindowCtrl* main = Build();
    ElemEntry* pane = dlg->FindElement("pane1", CTRL_TYPE_MAIN);
    ASSERT_NE(pane, nullptr);
    // The main window's child control shows the pane.
    IChildElem childElem;
    childElem.id = "child";
    ElemEntry* child = dlg->CreateControl(&childElem, "main", main->GetWnd());
    ASSERT_NE(child, nullptr);
    ::SetParent(pane->control->GetWnd()->GetSafeHwnd(), child->control->GetWnd()->GetSafeHwnd());
    kind.SetKeeper(pane->control, child->control);

    int before = dlg->GetRegistry().GetCount();
    // main, its three controls and the child; the pane and "side" stay.
    EXPECT_EQ(dlg->DestroyElement(main->GetWnd()), 5);
    EXPECT_EQ(dlg->GetRegistry().GetCount(), before - 5);
    ElemEntry* kept = dlg->FindElement("pane1", CTRL_TYPE_MAIN);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(ElemRegistry::IsAlive(kept->control));
    EXPECT_EQ(kind.GetKeeper(kept->control), nullptr);
    EXPECT_EQ(kind.adopted, std::vector<std::string>{"pane1"});
    EXPECT_NE(dlg->FindElement("pane1.label", CTRL_TYPE_LABEL), nullptr);
    EXPECT_EQ(dlg->GetRegistry().GetMainWindowCount(), 1);

    // A window gone behind the registry's back is never handed out.
    HWND paneWnd = kept->control->GetWnd()->GetSafeHwnd();
    CWnd* paneObj = kept->control->GetWnd();
    ::DestroyWindow(paneWnd);
    EXPECT_EQ(dlg->FindElement("pane1", -1), nullptr);
    EXPECT_EQ(dlg->FindElement("label", -1), nullptr);   // died with it
    EXPECT_EQ(dlg->FindElementByWnd(paneObj, -1), nullptr);
    EXPECT_EQ(dlg->LookupCtrl(paneObj), nullptr);
    // Still destroyable through the registry: the records go.
    EXPECT_EQ(dlg->DestroyElement(paneObj), 2);
}

// ---- panes in child and tab controls ----

// Two child controls whose ids name each other's panes (a cycle for the
// keeper walk), two tab controls, a pane with a label, a free pane and a
// second main window.
const char kPaneSkin[] = R"(
menu "menu"
    elem "file"
        name = "&File"
window "main"
    elem "main"
        type = main
        is-default = true
        size = 400x300
        menu = "menu"
    elem "A"
        type = child
        left = "B"
        size = 100x100
    elem "B"
        type = child
        left = "A"
        pos = 100,0
        size = 100x100
    elem "split"
        type = child
        left = "left"
        right = "right"
        vertical = true
        pos = 0,100
        size = 400x100
    elem "tabs1"
        type = tab
        tabs = "t"
        pos = 0,200
        size = 200x100
    elem "tabs2"
        type = tab
        pos = 200,200
        size = 200x100
    elem "light"
        type = bar
        value = 60
        pos = 0,300
        size = 100x10
window "A"
    elem "A"
        type = pane
window "B"
    elem "B"
        type = pane
window "left"
    elem "left"
        type = pane
window "right"
    elem "right"
        type = pane
window "t"
    elem "t"
        type = pane
        title = "Tee"
    elem "label"
        type = label
window "free"
    elem "free"
        type = pane
window "other"
    elem "other"
        type = main
)";

class PaneRuntimeTest : public SkinRuntimeTest {
protected:
    void SetUp() override
    {
        SkinRuntimeTest::SetUp();
        SetCtrlMaker(CTRL_TYPE_CHILD, builtIn[CTRL_TYPE_CHILD]);
        SetCtrlMaker(CTRL_TYPE_TAB, builtIn[CTRL_TYPE_TAB]);
        SetCtrlMaker(CTRL_TYPE_BAR, builtIn[CTRL_TYPE_BAR]);
        InstallSkinClasses(dlg.get());
        top = Build(kPaneSkin);
        ASSERT_NE(top, nullptr);
    }
    template <class T>
    T* Ctrl(const char* id, int kind)
    {
        ElemEntry* e = dlg->FindElement(id, kind);
        return e ? dynamic_cast<T*>(e->control) : nullptr;
    }
    CIPaneCtrl* Pane(const char* id) { return Ctrl<CIPaneCtrl>(id, CTRL_TYPE_MAIN); }
    int Abandoned(CIPaneCtrl* pane)
    {
        int n = 0;
        for (int i = 0; i < dlg->GetRegistry().GetAbandonedCount(); ++i)
            n += dlg->GetRegistry().GetAbandonedAt(i).control == pane;
        return n;
    }
    int Ask(CIPaneKeeper* keeper, const char* name, CIPaneCtrl** out = nullptr)
    {
        PaneRequest request;
        request.keeper = keeper;
        request.name = name;
        int r = dlg->FindPane(&request);
        if (out)
            *out = request.pane;
        return r;
    }
    CIWindowCtrl* top = nullptr;
};

TEST_F(PaneRuntimeTest, AChildHoldsTwoPanesAndParametersMoveOneAcross)
{
    CIChildCtrl* split = Ctrl<CIChildCtrl>("main.split", CTRL_TYPE_CHILD);
    ASSERT_NE(split, nullptr);
    CIPaneCtrl* left = Pane("left");
    CIPaneCtrl* right = Pane("right");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(split->GetLeftPane(), left);
    EXPECT_EQ(split->GetRightPane(), right);
    EXPECT_EQ(left->GetKeeper(), static_cast<CIPaneKeeper*>(split));
    EXPECT_EQ(left->GetParent(), split);
    EXPECT_EQ(dlg->FindPaneKeeper("LEFT"), split);
    EXPECT_NE(split->GetSplitterBar(), nullptr);
    // As winset does: the right pane named for the left moves across.
    IParam params[] = {IParam("left", "right")};
    split->SetParams(params, 1);
    EXPECT_EQ(split->GetLeftPane(), right);
    EXPECT_EQ(split->GetRightPane(), nullptr);
    EXPECT_EQ(right->GetParent(), split);
}

TEST_F(PaneRuntimeTest, FindPaneStepsAndTheKeeperCycle)
{
    CIChildCtrl* a = Ctrl<CIChildCtrl>("main.A", CTRL_TYPE_CHILD);
    CIChildCtrl* b = Ctrl<CIChildCtrl>("main.B", CTRL_TYPE_CHILD);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->GetLeftPane(), Pane("B"));
    // B counts as inside pane "B", which A holds: pane "A" would hold itself.
    EXPECT_EQ(b->GetLeftPane(), nullptr);
    EXPECT_EQ(dlg->KeeperChainHas("B", "A"), 1);
    EXPECT_EQ(dlg->KeeperChainHas("B", "free"), 0);
    // Recorded by hand, A holds B and B holds A: the walk over keeper ids
    // ends, refusing.
    b->SetChild("A", Pane("A"));
    EXPECT_EQ(dlg->KeeperChainHas("A", "nothing"), 1);
    EXPECT_EQ(Ask(a, "nothing"), 0);
    b->SetChild("A", nullptr);
    // What the keeper holds already is the answer.
    CIPaneCtrl* got = nullptr;
    EXPECT_EQ(Ask(a, "b", &got), 1);
    EXPECT_EQ(got, Pane("B"));
    // A main window never becomes a pane, though the skin has a window of that name.
    CIChildCtrl* split = Ctrl<CIChildCtrl>("main.split", CTRL_TYPE_CHILD);
    EXPECT_EQ(Ask(split, "other", &got), 0);
    EXPECT_EQ(got, nullptr);
    // A name the skin does not have.
    EXPECT_EQ(Ask(split, "nowhere"), 0);
    // The free pane comes from the abandoned panes and leaves them.
    CIPaneCtrl* free = Pane("free");
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(Abandoned(free), 1);
    EXPECT_EQ(Ask(split, "free", &got), 1);
    EXPECT_EQ(got, free);
    EXPECT_EQ(Abandoned(free), 0);
    EXPECT_EQ(free->GetKeeper(), static_cast<CIPaneKeeper*>(split));
    EXPECT_EQ(free->GetParent(), split);
    EXPECT_FALSE(free->IsWindowVisible());
}

TEST_F(PaneRuntimeTest, ATabTakesAPaneFromAnotherWithItsControls)
{
    CITabCtrl* tabs1 = Ctrl<CITabCtrl>("main.tabs1", CTRL_TYPE_TAB);
    CITabCtrl* tabs2 = Ctrl<CITabCtrl>("main.tabs2", CTRL_TYPE_TAB);
    ASSERT_TRUE(tabs1 && tabs2);
    CIPaneCtrl* t = Pane("t");
    ASSERT_EQ(tabs1->GetPageCount(), 1);
    EXPECT_EQ(tabs1->GetActivePage(), t);
    tabs2->SetTabs("t", nullptr);
    EXPECT_EQ(tabs1->GetPageCount(), 0);
    CString tabs;
    tabs1->GetTabs(tabs);
    EXPECT_STREQ(tabs, "");
    EXPECT_EQ(tabs2->GetActivePage(), t);
    EXPECT_EQ(t->GetParent(), tabs2);
    EXPECT_EQ(t->GetKeeper(), static_cast<CIPaneKeeper*>(tabs2));
    ElemEntry* label = dlg->FindElement("t.label", CTRL_TYPE_LABEL);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(::IsChild(t->GetSafeHwnd(), label->control->GetWnd()->GetSafeHwnd()));

    // A title change from inside the pane renames its tab.
    dlg->TitleChanged(label->control->GetWnd(), "Renamed");
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 63;
    tabs2->GetItem(0, &item);
    EXPECT_STREQ(text, "Renamed");
}

TEST_F(PaneRuntimeTest, GivenUpPanesWaitOnceAndDeadOnesAreNeverHandedOut)
{
    CIPaneCtrl* free = Pane("free");
    ASSERT_NE(free, nullptr);
    dlg->PaneAbandoned(free);
    dlg->PaneAbandoned(free);
    EXPECT_EQ(Abandoned(free), 1);
    EXPECT_EQ(free->GetParent(), dlg.get());
    EXPECT_EQ(free->GetKeeper(), nullptr);

    // A pane whose window went leaves the registry; asking again builds a
    // fresh one from the skin.
    CIChildCtrl* split = Ctrl<CIChildCtrl>("main.split", CTRL_TYPE_CHILD);
    free->DestroyWindow();
    CIPaneCtrl* got = nullptr;
    EXPECT_EQ(Ask(split, "free", &got), 1);
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(ElemRegistry::IsAlive(got));
    EXPECT_EQ(Pane("free"), got);
    int records = 0;
    for (int i = 0; i < dlg->GetRegistry().GetCount(); ++i)
        records += dlg->GetRegistry().GetAt(i)->id == "free";
    EXPECT_EQ(records, 1);
}

TEST_F(PaneRuntimeTest, DestroyingAKeeperGivesItsPanesBack)
{
    CIChildCtrl* split = Ctrl<CIChildCtrl>("main.split", CTRL_TYPE_CHILD);
    CIPaneCtrl* left = Pane("left");
    EXPECT_GT(dlg->DestroyElement(split->GetWnd()), 0);
    ASSERT_TRUE(ElemRegistry::IsAlive(left));
    EXPECT_EQ(left->GetKeeper(), nullptr);
    EXPECT_EQ(Abandoned(left), 1);
    // Another keeper can take it.
    CITabCtrl* tabs2 = Ctrl<CITabCtrl>("main.tabs2", CTRL_TYPE_TAB);
    tabs2->SetTabs("+left", nullptr);
    EXPECT_EQ(tabs2->GetActivePage(), left);
    EXPECT_EQ(Abandoned(left), 0);
}

// ---- winset, winget and winclone ----

class WinsetTest : public PaneRuntimeTest {
protected:
    // The status lines printed since the last call.
    std::string Lines()
    {
        std::string all = (const char*)dlg->Log();
        std::string fresh = all.substr(std::min(seen, all.size()));
        seen = all.size();
        // The log keeps each status line in its own span.
        for (const std::string tag : {std::string("<span class=\"status\">"), std::string("</span>")})
            for (size_t at; (at = fresh.find(tag)) != std::string::npos;)
                fresh.erase(at, tag.size());
        return fresh;
    }
    void Winset(const char* id, std::vector<IParam> params, std::vector<int>* taken = nullptr)
    {
        dlg->Winset_CIO(id, params.data(), static_cast<int>(params.size()));
        if (taken) {
            taken->clear();
            for (auto& p : params)
                taken->push_back(p.taken);
        }
    }
    // The records winget hands back, as "name=value" texts.
    std::vector<std::string> Winget(const char* ids, std::vector<const char*> names, int* countOut = nullptr)
    {
        int count = static_cast<int>(names.size());
        IParam* records = new IParam[names.size()];
        for (size_t i = 0; i < names.size(); ++i)
            records[i].name = names[i];
        dlg->Winget_CIO(ids, &records, &count);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(std::string(records[i].name.Get()) + "=" + records[i].value.Get());
        delete[] records;
        if (countOut)
            *countOut = count;
        return out;
    }
    size_t seen = 0;
};

TEST_F(WinsetTest, SetInsertAndDelete)
{
    Lines();
    CIChildCtrl* split = Ctrl<CIChildCtrl>("main.split", CTRL_TYPE_CHILD);
    ASSERT_NE(split, nullptr);
    // Parameters applied; one the element does not know is reported.
    std::vector<int> taken;
    Winset("main.split", {IParam("splitter", "30"), IParam("bogus", "1")}, &taken);
    float pos = 0;
    split->GetSplitterPos(pos);
    EXPECT_FLOAT_EQ(pos, 30);
    EXPECT_EQ(Lines(), "winset: Parameter main.split.bogus not found.\n");
    // A skin control with parent "none": nothing deleted, nothing said.
    Winset("main.split", {IParam("parent", "none")});
    EXPECT_NE(Ctrl<CIChildCtrl>("main.split", CTRL_TYPE_CHILD), nullptr);
    EXPECT_EQ(Lines(), "");
    // A main window cannot be deleted; an unknown id is reported.
    Winset("main", {IParam("parent", "")});
    EXPECT_EQ(Lines(), "winset: Element main cannot be deleted.\n");
    Winset("nothing", {IParam("size", "1x1")});
    EXPECT_EQ(Lines(), "winset: Element nothing not found.\n");

    // Inserted under a main window with the last type; the rest applied.
    Winset("extra", {IParam("type", "label"), IParam("parent", "main"), IParam("type", "child"),
                     IParam("left", "free"), IParam("colour", "red")});
    EXPECT_EQ(Lines(), "winset: Parameter extra.colour not found.\n");
    CIChildCtrl* extra = Ctrl<CIChildCtrl>("main.extra", CTRL_TYPE_CHILD);
    ASSERT_NE(extra, nullptr);
    int runtime = 0;
    extra->GetRuntimeFlag(runtime);
    EXPECT_EQ(runtime, 1);
    EXPECT_EQ(extra->GetLeftPane(), Pane("free"));
    Winset("extra2", {IParam("parent", "main"), IParam("type", "gadget")});
    EXPECT_EQ(Lines(), "Unknown control type: gadget\nCannot insert new element extra2: no control type.\n");
    Winset("extra3", {IParam("parent", "nowhere"), IParam("type", "child")});
    EXPECT_EQ(Lines(), "Cannot insert new element extra3: parent element nowhere was not found.\n");
    // A run-time control is deleted; its pane goes back to the program.
    Winset("main.extra", {IParam("parent", "null")});
    EXPECT_EQ(dlg->FindElement("main.extra", CTRL_TYPE_CHILD), nullptr);
    EXPECT_EQ(Pane("free")->GetKeeper(), nullptr);
    EXPECT_EQ(Lines(), "");
}

TEST_F(WinsetTest, WithoutAnIdEachRecordAlone)
{
    Lines();
    std::vector<int> taken;
    Winset(nullptr, {IParam("main.split.splitter", "20"), IParam("Command", ".x"), IParam("main.split.nope", "1"),
                     IParam("plain", "1")},
           &taken);
    float pos = 0;
    Ctrl<CIChildCtrl>("main.split", CTRL_TYPE_CHILD)->GetSplitterPos(pos);
    EXPECT_FLOAT_EQ(pos, 20);
    // What each record took reaches the caller.
    EXPECT_EQ(taken, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(Lines(), "winset: Parameter main.split.nope not found.\n");
}

TEST_F(WinsetTest, WingetForms)
{
    Lines();
    // One element, in place.
    EXPECT_EQ(Winget("main.split", {"splitter", "bogus"}),
              (std::vector<std::string>{"splitter=50", "bogus="}));
    EXPECT_EQ(Lines(), "winget: Parameter main.split.bogus not found.\n");
    // A list: one record each and an empty one after them, counted.
    int count = 0;
    EXPECT_EQ(Winget("main.split;;main.tabs1&main.A", {"vertical"}, &count),
              (std::vector<std::string>{"main.split.vertical=true", "main.A.vertical=false", "="}));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Lines(), "");   // the tab control has no such parameter but another had
    // A wildcard: the window's own parameters and its controls'.
    std::vector<std::string> all = Winget("main.*", {"splitter"});
    EXPECT_EQ(all, (std::vector<std::string>{"main.A.splitter=50", "main.B.splitter=50",
                                             "main.split.splitter=50", "="}));
    std::vector<std::string> titles = Winget("main.*", {"title"});
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.front().rfind("main.title=", 0), 0u) << titles.front();
    // ".*" alone is a single id.
    Winget(".*", {"size"});
    EXPECT_EQ(Lines(), "winget: Element .* not found.\n");
    Winget("nowhere;main.split", {"nope"});
    EXPECT_EQ(Lines(), "winget: Element nowhere not found.\nwinget: Parameter nowhere;main.split.nope not found.\n");
    // The pseudo parameters, named with case.
    EXPECT_EQ(Winget("", {"windows", "Windows", "menus", "macros"}),
              (std::vector<std::string>{"windows=main;other", "Windows=", "menus=menu", "macros="}));
}

TEST_F(WinsetTest, ClonesTypesAndShowing)
{
    Lines();
    EXPECT_STREQ(dlg->GetElementType_CIO("main.split"), "CHILD");
    EXPECT_STREQ(dlg->GetElementType_CIO("tabs2"), "TAB");
    EXPECT_STREQ(dlg->GetElementType_CIO("main"), "MAIN");
    EXPECT_STREQ(dlg->GetElementType_CIO("menu"), "MENU");   // a built menu's own id
    EXPECT_EQ(dlg->GetElementType_CIO("nowhere"), nullptr);
    EXPECT_EQ(dlg->GetElementType_CIO(""), nullptr);

    dlg->ShowElement_CIO("main.split", 0);
    EXPECT_FALSE(Ctrl<CIChildCtrl>("main.split", CTRL_TYPE_CHILD)->IsWindowVisible());

    // A skin pane cloned under a new id, made at run time.
    dlg->Winclone_CIO("free", "freecopy");
    CIPaneCtrl* copy = Pane("freecopy");
    ASSERT_NE(copy, nullptr);
    int runtime = 0;
    copy->GetRuntimeFlag(runtime);
    EXPECT_EQ(runtime, 1);
    // Ids already taken: nothing, silently.
    const int before = dlg->GetRegistry().GetCount();
    dlg->Winclone_CIO("free", "other");
    dlg->Winclone_CIO("free", "Left");
    dlg->Winclone_CIO("free", "menu");
    EXPECT_EQ(dlg->GetRegistry().GetCount(), before);
    EXPECT_EQ(Lines(), "");
    // A blank pane waits hidden, without a parent window of its own, until a
    // tab control asks for it.
    dlg->Winclone_CIO("Pane", "blank");
    CIPaneCtrl* blank = Pane("blank");
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(blank->IsWindowVisible());
    EXPECT_EQ(blank->GetKeeper(), nullptr);
    CITabCtrl* tabs2 = Ctrl<CITabCtrl>("main.tabs2", CTRL_TYPE_TAB);
    tabs2->SetTabs("+blank", nullptr);
    EXPECT_EQ(tabs2->GetActivePage(), blank);
    // A blank window and menu; a kind that is none.
    dlg->Winclone_CIO("window", "w2");
    ASSERT_NE(dlg->GetMainWindow("w2"), nullptr);
    dlg->Winclone_CIO("menus", "m2");
    EXPECT_NE(dlg->FindMenu("m2"), nullptr);
    dlg->Winclone_CIO("gadget", "g2");
    EXPECT_EQ(Lines(), "winclone: Element gadget not found.\n");
    dlg->Winclone_CIO("FREE", "free3");   // the skin has it only with other case
    EXPECT_EQ(Lines(), "winclone: Window/pane FREE not found.\n");
}

TEST_F(WinsetTest, TheWorldsTwoWinsetsOfACommand)
{
    // As the demo's "light lamp": one element recoloured, another's value set.
    Lines();
    IParam a[] = {IParam("background-color", "#fff8e0")};
    dlg->Winset_CIO("main.split", a, 1);
    IParam b[] = {IParam("value", "100")};
    dlg->Winset_CIO("main.light", b, 1);
    EXPECT_EQ(Lines(), "");
    EXPECT_EQ(Winget("main.light", {"value"}), (std::vector<std::string>{"value=100"}));
}

TEST_F(WinsetTest, AMenuItemDeletedWhileAWindowShowsTheMenu)
{
    Lines();
    CIMainCtrl* main = dynamic_cast<CIMainCtrl*>(dlg->GetMainWindow("main"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(::GetMenu(main->GetSafeHwnd()), nullptr);
    Winset("quitnow", {IParam("parent", "file"), IParam("name", "&Quit now")});
    CIMenuCtrl* item = dlg->FindMenuItem("quitnow");
    ASSERT_NE(item, nullptr);
    // A menu item from the skin stays; the run-time one goes, and the window
    // showing its menu drops the menu first.
    Winset("file", {IParam("parent", "")});
    EXPECT_NE(dlg->FindMenuItem("file"), nullptr);
    Winset("quitnow", {IParam("parent", "")});
    EXPECT_EQ(dlg->FindMenuItem("quitnow"), nullptr);
    CString menu;
    main->GetMenu(menu);
    EXPECT_STREQ(menu, "");
    EXPECT_EQ(::GetMenu(main->GetSafeHwnd()), nullptr);
    EXPECT_EQ(Lines(), "");
}

// ---- output routing ----

TEST_F(SkinRuntimeTest, RoutingFromARecordedSequence)
{
    // Before the first skin load: text and style sheets wait, the rest is dropped.
    dlg->PutsControl_CIO("early ", "output");
    dlg->PutsControl_CIO("text", "output:sub");   // the sub-target is not kept
    dlg->PutsControl_CIO("for side", "side.output");
    dlg->SetStyleSheet_CIO("<style>.a{}</style>");
    dlg->SetStyleSheet_CIO("<style>.a{}</style>");   // the same text again: once
    dlg->ClearControl_CIO("output");
    dlg->PutsControlObject_CIO(Cid(7, 0), "output");
    dlg->PutsStatus_CIO("status before\n");
    dlg->Browse_CIO("<p>page</p>", "");
    EXPECT_TRUE(g_log.empty());
    EXPECT_NE(dlg->Log().Find("<span class=\"status\">status before\n</span>"), -1);
    EXPECT_TRUE(dlg->HasPendingOutput());

    dlg->LoadSkin_CIO(kSkin, "RoutingFromARecordedSequence", 0);
    EXPECT_FALSE(dlg->HasPendingOutput());
    EXPECT_EQ(Logged(),
              "main.output style .a{}\n"
              "main.output text[] <style>.a{}</style>\n"
              "side.output text[] early text\n"
              "side.output text[] for side\n");

    g_log.clear();
    dlg->PutsControl_CIO("one", "MAIN.OUTPUT:where");
    dlg->PutsControl_CIO("two", ":w2");              // the default output
    dlg->PutsControl_CIO("three", "output");        // the first qualified match
    dlg->PutsControl_CIO("none", "nosuch");          // silently nothing
    dlg->ClearControl_CIO("main.output:c");
    dlg->PutsControlObject_CIO(Cid(7, 0), "main.input:x");
    dlg->SetStyleSheet_CIO("lead words <STYLE>.b{}</Style> tail");
    dlg->PutsSystem_CIO("sys\n", 0);
    dlg->PutsSpecial_CIO("spec\n");
    dlg->PutsStatus_CIO("stat\n");                   // never the default output
    dlg->PutsDebug_CIO("hidden\n");                  // debug option off: nowhere
    dlg->SetDebug(1);
    dlg->PutsDebug_CIO("dbg\n");                     // the options window only
    EXPECT_EQ(Logged(),
              "main.output text[where] one\n"
              "main.output text[w2] two\n"
              "side.output text[] three\n"
              "main.output clear[c]\n"
              "main.output text[c] \n"
              "main.input object[x] 7\n"
              "main.output style .b{}\n"
              "main.output text[] lead words <STYLE>.b{}</Style> tail\n"
              "main.output text[] <pre class=\"system system\">sys\n</pre>\n"
              "main.output text[] <pre class=\"system special\">spec\n</pre>\n");
    CString log = dlg->Log();
    EXPECT_NE(log.Find("<span class=\"system\">sys\n</span>"), -1);
    EXPECT_NE(log.Find("<span class=\"status\">stat\n</span>"), -1);
    EXPECT_NE(log.Find("<span class=\"debug\">dbg\n</span>"), -1);
    EXPECT_EQ(log.Find("hidden"), -1);

    // No browser control exists: a page waits as the pending browse text.
    dlg->Browse_CIO("<p>x</p>", "display=1");
    EXPECT_TRUE(dlg->IsBrowserShown());
    EXPECT_FALSE(dlg->GetPendingBrowseText().IsEmpty());
    CString before = dlg->GetPendingBrowseText();
    dlg->Browse_CIO("<p>y</p>", "display=0");   // display 0: nothing at all
    EXPECT_EQ(dlg->GetPendingBrowseText(), before);

    // While quitting nothing reaches any control.
    g_log.clear();
    dlg->SetQuitting(1);
    dlg->PutsControl_CIO("late", "output");
    dlg->PutsSystem_CIO("late\n", 0);
    dlg->SetQuitting(0);
    EXPECT_TRUE(g_log.empty());
}

std::string ReadAll(const char* path)
{
    std::string out;
    if (FILE* in = fopen(path, "rb")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, in)) > 0)
            out.append(buf, n);
        fclose(in);
    }
    return out;
}

// A page is shown once its object reference arrived: the reference becomes
// the resource's cache name, encoded; a page still waiting when the dialog
// goes leaves nothing queued behind.
TEST_F(SkinRuntimeTest, PageReferencesResolveIntoTheCache)
{
    Build();
    dlg->SetSkinLoaded(1);
    std::string rsc = TempDir("corvelle_skin_rsc") + "pic it's.png";
    FILE* f = fopen(rsc.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("picture bytes", f);
    fclose(f);
    ASSERT_TRUE(orvanelib.AddResource("[0xabc]", rsc.c_str(), 0));

    dlg->Browse_CIO("<img src=\"[0xabc]\"> [0xabc]", "");
    EXPECT_TRUE(dlg->GetPendingBrowseText().IsEmpty());   // waits for the resource
    DWORD start = GetTickCount();
    while (dlg->GetPendingBrowseText().IsEmpty() && GetTickCount() - start < 5000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    CString page = dlg->GetPendingBrowseText();
    ASSERT_FALSE(page.IsEmpty());
    std::string text = ReadAll(page);
    EXPECT_NE(text.find("<img src=\"pic%20it%27s.png\"> [0xabc]"), std::string::npos) << text;
    std::string cached = std::string((const char*)dlg->GetResourceCache().GetDir()) + "pic it's.png";
    EXPECT_EQ(ReadAll(cached.c_str()), "picture bytes");

    int before = ClassyCallback::PendingCount();
    dlg->Browse_CIO("<img src=\"[0xabc]\"> again", "");
    EXPECT_EQ(ClassyCallback::PendingCount(), before + 1);
    dlg.reset();
    EXPECT_EQ(ClassyCallback::PendingCount(), before);
    orvanelib.RemoveResource("[0xabc]");
}

// The client's own output control from the factory: routed text, classed
// lines, style sheets and clears reach its text view.
TEST_F(SkinRuntimeTest, TheOutputControlOfTheFactory)
{
    ASSERT_NE(builtIn[CTRL_TYPE_OUTPUT], nullptr);
    SetCtrlMaker(CTRL_TYPE_OUTPUT, builtIn[CTRL_TYPE_OUTPUT]);
    SetOutputStyleHook(nullptr);
    dlg->PutsControl_CIO("early line\n", "main.output");
    dlg->SetStyleSheet_CIO("<style>.x { color: red }</style>");
    dlg->LoadSkin_CIO(kSkin, "TheOutputControlOfTheFactory", 0);
    ElemEntry* e = dlg->FindElement("main.output", CTRL_TYPE_OUTPUT);
    ASSERT_NE(e, nullptr);
    CIOutputCtrl* output = dynamic_cast<CIOutputCtrl*>(e->control);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(e->control->GetWnd()->GetDlgCtrlID(), e->commandId);
    dlg->PutsControl_CIO("Hello <b>world</b>\n", "main.output:ignored");
    dlg->PutsSystem_CIO("system line\n", 0);
    CString text;
    output->GetWindowText(text);
    EXPECT_NE(text.Find("early line"), -1) << (const char*)text;
    EXPECT_NE(text.Find("Hello world"), -1) << (const char*)text;
    EXPECT_NE(text.Find("system line"), -1) << (const char*)text;
    CString style;
    output->GetStyle(style);
    EXPECT_NE(style.Find(".x { color: red }"), -1) << (const char*)style;
    dlg->ClearControl_CIO("main.output");
    output->GetWindowText(text);
    EXPECT_EQ(text.Find("Hello"), -1);
}

// The window library's main window from the factory, with its real output
// and input controls: command ids, the window's title, size and status bar,
// its commands to the main dialog and the macro set its element names.
TEST_F(SkinRuntimeTest, ARealMainWindowWithInputAndMacroSet)
{
    SetCtrlMaker(CTRL_TYPE_OUTPUT, builtIn[CTRL_TYPE_OUTPUT]);
    SetCtrlMaker(CTRL_TYPE_INPUT, builtIn[CTRL_TYPE_INPUT]);
    ASSERT_NE(builtIn[CTRL_TYPE_INPUT], nullptr);
    SetOutputStyleHook(nullptr);
    InstallSkinClasses(dlg.get());
    const char skin[] = R"(
window "main"
    elem "main"
        type = main
        title = "Real window"
        size = 320x200
        status-bar = true
        macro = "keys"
    elem "output"
        type = output
    elem "input"
        type = input
window "other"
    elem "other"
        type = main
        macro = "nothing"
window "pane"
    elem "pane"
        type = pane
macro "keys"
    elem "north"
        name = "CTRL+N"
        command = ".north"
    elem
        name = "F2"
        command = ".f2"
macro "spare"
    elem "north"
        name = "N"
        command = ".spare"
)";
    CIWindowCtrl* top = Build(skin);
    ASSERT_NE(top, nullptr);
    CIMainCtrl* main = dynamic_cast<CIMainCtrl*>(top);
    ASSERT_NE(main, nullptr);
    CString title;
    main->GetWindowText(title);
    EXPECT_STREQ(title, "Real window");
    EXPECT_EQ(main->GetMessageWnd(), dlg.get());
    EXPECT_EQ(main->GetCommandMessage(), 2027);
    EXPECT_NE(main->GetStatusCtrl(), nullptr);
    EXPECT_FALSE(main->IsWindowVisible());
    // The skin's pane is built without a keeper and waits among the
    // abandoned panes, hidden.
    ElemEntry* pane = dlg->FindElement("pane", CTRL_TYPE_MAIN);
    ASSERT_NE(pane, nullptr);
    CIPaneCtrl* paneCtrl = dynamic_cast<CIPaneCtrl*>(pane->control);
    ASSERT_NE(paneCtrl, nullptr);
    EXPECT_EQ(paneCtrl->GetKeeper(), nullptr);
    EXPECT_FALSE(paneCtrl->IsWindowVisible());
    ASSERT_EQ(dlg->GetRegistry().GetAbandonedCount(), 1);
    EXPECT_EQ(dlg->GetRegistry().GetAbandonedAt(0).control, pane->control);
    EXPECT_EQ(dlg->Log().Find("PANE: Element pane not found.\n"), -1) << (const char*)dlg->Log();

    // Controls: real classes, command ids in order, children of the window.
    ElemEntry* output = dlg->FindElement("main.output", CTRL_TYPE_OUTPUT);
    ElemEntry* input = dlg->FindElement("input", CTRL_TYPE_INPUT);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(input, nullptr);
    EXPECT_NE(dynamic_cast<CIOutputCtrl*>(output->control), nullptr);
    EXPECT_NE(dynamic_cast<CIInputCtrl*>(input->control), nullptr);
    EXPECT_EQ(input->commandId, output->commandId + 1);
    EXPECT_EQ(input->control->GetWnd()->GetDlgCtrlID(), input->commandId);
    EXPECT_EQ(input->control->GetWnd()->GetParent(), main);
    EXPECT_EQ(dlg->FindElementByIndex(input->commandId - 1000), input);
    EXPECT_EQ(dlg->FindTopWindow(input->control->GetWnd()), top);

    // The status text of a view reaches the window's status bar.
    StatusTextCallback(output->control->GetWnd(), "hovered");
    CString status;
    main->GetStatusCtrl()->GetWindowText(status);
    EXPECT_NE(status.Find("hovered"), -1) << (const char*)status;

    // The macro set named by the element is built once and attached; a
    // window naming a set the skin does not have gets none.
    IMacroInfo* set = main->GetMacroTable();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set, dlg->FindMacroSet("keys"));
    EXPECT_EQ(OwnMacroCount(set), 2);
    EXPECT_EQ(dlg->BuildMacroSet("keys", nullptr), set);
    CIMainCtrl* other = dynamic_cast<CIMainCtrl*>(dlg->GetMainWindow("other"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetMacroTable(), nullptr);
    EXPECT_EQ(dlg->GetRegistry().GetMacroSetCount(), 1);

    // FindMacro: by set and id, by id alone, ambiguous across sets, guarded.
    MacroSetEntry* found = nullptr;
    CICtrl* north = dlg->FindMacro("KEYS.north", &found);
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(found, dlg->FindMacroSetEntry("keys"));
    EXPECT_EQ(dlg->FindMacro("north"), north);
    EXPECT_NE(dlg->FindMacro("keys.F2"), nullptr);   // by the key name
    ASSERT_NE(dlg->BuildMacroSet("spare", nullptr), nullptr);
    EXPECT_EQ(dlg->FindMacro("north"), nullptr);   // both sets hold one
    EXPECT_NE(dlg->FindMacro("spare.north"), nullptr);
    EXPECT_EQ(dlg->FindMacro("keys.west"), nullptr);
    EXPECT_EQ(dlg->FindMacro(""), nullptr);
    dlg->SetQuitting(1);
    EXPECT_EQ(dlg->FindMacro("keys.north"), nullptr);
    dlg->SetQuitting(0);

    // A close request of the window reaches the main dialog as 2027.
    MSG msg;
    while (PeekMessageA(&msg, dlg->GetSafeHwnd(), 2027, 2027, PM_REMOVE)) {
    }
    main->PostMessageA(WM_CLOSE);
    bool posted = false;
    for (int i = 0; i < 200 && !posted; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == 2027 && msg.hwnd == dlg->GetSafeHwnd()) {
                posted = true;
                EXPECT_EQ(msg.wParam, 0u);
                EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(static_cast<CWnd*>(main)));
                break;
            }
            DispatchMessageA(&msg);
        }
        if (!posted)
            Sleep(5);
    }
    EXPECT_TRUE(posted);
    dlg->SetWindowKind(&kind);
}

namespace {

// The 2027 message the main dialog is posted, taken from its queue without
// being handled; other messages are dispatched while waiting.
bool TakeCommandMessage(CWnd* dlg, MSG& out)
{
    for (int i = 0; i < 200; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == 2027 && msg.hwnd == dlg->GetSafeHwnd()) {
                out = msg;
                return true;
            }
            DispatchMessageA(&msg);
        }
        Sleep(5);
    }
    return false;
}

} // namespace

// A main window's menu bar from the skin's menu: item codes from 4000, items
// filed under their categories, look-ups by id and code, and a chosen item
// reaching the main dialog as 2027 with its code.
TEST_F(SkinRuntimeTest, MenusWithCodesFrom4000)
{
    InstallSkinClasses(dlg.get());
    const char skin[] = R"(
window "main"
    elem "main"
        type = main
        menu = "bar"
menu "bar"
    elem "file"
        name = "&File"
    elem "open"
        name = "&Open"
        command = ".open"
        category = "&File"
    elem
        name = ""
        category = "&File"
    elem "quit"
        name = "&Quit"
        command = ".quit"
        category = "&File"
    elem "help"
        name = "&Help"
        command = ".help"
    elem "loud"
        name = "Loud"
        category = "&Sound"
        can-check = true
        group = "volume"
        is-checked = true
    elem "soft"
        name = "Soft"
        category = "&sound"
        can-check = true
        group = "VOLUME"
menu "other"
    elem "open"
        name = "Open"
)";
    CIWindowCtrl* top = Build(skin);
    ASSERT_NE(top, nullptr);
    CIMainCtrl* main = dynamic_cast<CIMainCtrl*>(top);
    ASSERT_NE(main, nullptr);
    CMenu* bar = dlg->FindMenu("bar");
    ASSERT_NE(bar, nullptr);
    HMENU hbar = ::GetMenu(main->GetSafeHwnd());
    EXPECT_EQ(hbar, bar->GetSafeHmenu());

    // The bar: File (a pop-up), Help (an item of its own), Sound (made for the
    // category, both spellings one pop-up).
    ASSERT_EQ(::GetMenuItemCount(hbar), 3);
    char text[64];
    ::GetMenuStringA(hbar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&File");
    ::GetMenuStringA(hbar, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Sound");
    HMENU file = ::GetSubMenu(hbar, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::GetMenuItemCount(file), 3);
    EXPECT_EQ(::GetSubMenu(hbar, 1), nullptr);

    // Codes: every leaf (a separator too) its own, from 4000, none reused.
    CIMenuCtrl* open = dlg->FindMenuItem("bar.file.open");
    CIMenuCtrl* quit = dlg->FindMenuItem("QUIT");
    CIMenuCtrl* help = dlg->FindMenuItem("help");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(::GetMenuItemID(file, 0), open->GetCode());
    EXPECT_EQ(::GetMenuItemID(file, 2), quit->GetCode());
    EXPECT_EQ(::GetMenuItemID(hbar, 1), help->GetCode());
    std::vector<unsigned int> codes = {open->GetCode(), ::GetMenuItemID(file, 1), quit->GetCode(),
                                       help->GetCode()};
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_GE(codes[i], 4000u);
        EXPECT_LT(codes[i], 4010u);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(codes[i], codes[j]);
    }
    EXPECT_EQ(dlg->GetRegistry().FindMenuItemByCode(quit->GetCode()), quit);
    EXPECT_EQ(dlg->GetRegistry().FindMenuItemByCode(3999), nullptr);

    // Look-ups: "open" is in two menus (ambiguous) until a path names one.
    ASSERT_NE(dlg->BuildMenu("other", nullptr), nullptr);
    EXPECT_EQ(dlg->FindMenuItem("open"), nullptr);
    EXPECT_EQ(dlg->FindMenuItem("file.open"), open);
    EXPECT_EQ(dlg->FindMenuItem("help.open"), nullptr);
    EXPECT_EQ(dlg->FindMenuItem(""), nullptr);
    dlg->SetTeardown(1);
    EXPECT_EQ(dlg->FindMenuItem("quit"), nullptr);
    dlg->SetTeardown(0);

    // A radio group (without case): choosing one unchecks the other.
    CIMenuCtrl* loud = dlg->FindMenuItem("loud");
    CIMenuCtrl* soft = dlg->FindMenuItem("soft");
    ASSERT_NE(loud, nullptr);
    ASSERT_NE(soft, nullptr);
    HMENU sound = ::GetSubMenu(hbar, 2);
    EXPECT_TRUE(::GetMenuState(sound, 0, MF_BYPOSITION) & MF_CHECKED);
    soft->CheckAction();
    EXPECT_FALSE(::GetMenuState(sound, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_TRUE(::GetMenuState(sound, 1, MF_BYPOSITION) & MF_CHECKED);

    // Message 2027 from the window with an item's code runs the item's action;
    // a container the registry does not know is ignored, never followed.
    dlg->SendMessageA(2027, loud->GetCode(), reinterpret_cast<LPARAM>(static_cast<CWnd*>(main)));
    EXPECT_TRUE(::GetMenuState(sound, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_FALSE(::GetMenuState(sound, 1, MF_BYPOSITION) & MF_CHECKED);
    dlg->SendMessageA(2027, soft->GetCode(), static_cast<LPARAM>(0x12345678));
    EXPECT_TRUE(::GetMenuState(sound, 0, MF_BYPOSITION) & MF_CHECKED);

    // Choosing Quit: the window's command becomes 2027 with the item's code.
    MSG msg;
    while (PeekMessageA(&msg, dlg->GetSafeHwnd(), 2027, 2027, PM_REMOVE)) {
    }
    main->SendMessageA(WM_COMMAND, MAKEWPARAM(quit->GetCode(), 0), 0);
    ASSERT_TRUE(TakeCommandMessage(dlg.get(), msg));
    EXPECT_EQ(msg.wParam, quit->GetCode());
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(static_cast<CWnd*>(main)));
    CString command;
    dlg->GetRegistry().FindMenuItemByCode(static_cast<unsigned int>(msg.wParam))->GetCommand(command);
    EXPECT_STREQ(command, ".quit");

    // Destroying the window leaves the built menu whole.
    EXPECT_EQ(dlg->DestroyElement(main), 1);
    EXPECT_TRUE(::IsMenu(bar->GetSafeHmenu()));
    EXPECT_EQ(::GetMenuItemCount(bar->GetSafeHmenu()), 3);
    dlg->SetWindowKind(&kind);
}

// The full reset of a skin whose window shows a menu bar, on a checked heap:
// the menus go first, and nothing of them is read after they are freed.
TEST_F(SkinRuntimeTest, ResetWithAMenuBarReadsNoFreedMenu)
{
    InstallSkinClasses(dlg.get());
    const char skin[] = R"(
window "main"
    elem "main"
        type = main
        menu = "bar"
    elem "output"
        type = output
menu "bar"
    elem "file"
        name = "&File"
    elem "quit"
        name = "&Quit"
        command = ".quit"
        category = "&File"
)";
    testsupport::GuardedHeap guard;
    ASSERT_TRUE(guard.Active());
    CIWindowCtrl* top = Build(skin);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(::GetMenu(top->GetWnd()->GetSafeHwnd()), nullptr);
    long freed = testsupport::GuardedHeap::FreedCount();
    dlg->ResetSkin(1, 0, 0);
    EXPECT_GT(testsupport::GuardedHeap::FreedCount(), freed);
    EXPECT_EQ(dlg->GetMainWindow(nullptr), nullptr);
    EXPECT_EQ(dlg->FindMenu("bar"), nullptr);
    dlg->SetWindowKind(&kind);
}

TEST(OutputText, TargetsSheetsOptionsAndReferences)
{
    std::string id, where;
    outtext::SplitTarget("a.b:c:d", id, where);
    EXPECT_EQ(id, "a.b");
    EXPECT_EQ(where, "c:d");
    outtext::SplitTarget(nullptr, id, where);
    EXPECT_EQ(id, "");

    EXPECT_EQ(outtext::ExtractStyleSheet("x <style>body{}</style> y"), "body{}");
    EXPECT_EQ(outtext::ExtractStyleSheet("body{}</STYLE> y"), "body{}");
    EXPECT_EQ(outtext::ExtractStyleSheet("<style>open"), "open");
    EXPECT_EQ(outtext::ExtractStyleSheet("plain"), "plain");

    outtext::OptionList opts = outtext::ParseOptions("Window=Pop;size=10x20&title=Hi,x,size=5x5");
    ASSERT_EQ(opts.size(), 3u);
    EXPECT_EQ(opts[0], std::make_pair(std::string("window"), std::string("pop")));
    EXPECT_EQ(opts[1].second, "5x5");
    EXPECT_EQ(opts[2].second, "hi");

    std::vector<std::string> refs = outtext::FindObjectReferences(
        "text [0x1] <img src=\"[0x2]\" alt=\"[b]\"> <a [0x3 <b> <i [0x4]");
    EXPECT_EQ(refs, (std::vector<std::string>{"[0x2]\" alt=\"[b]", "[0x4]"}));

    EXPECT_EQ(outtext::EncodePageAddress("a b\"'<>/\\x.png"), "a%20b%22%27%3C%3E%2F%5Cx.png");
}

// ---- resources into the cache ----

TEST_F(SkinRuntimeTest, HostileResourceNamesStayInsideTheCache)
{
    std::string cacheDir = (const char*)dlg->GetResourceCache().GetDir();
    std::string outside = TempDir("corvelle_skin_outside");
    DeleteFileA((outside + "evil.txt").c_str());

    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fputs("resource body", f);
    long size = ftell(f);

    struct Case {
        const char* name;
    } cases[] = {
        {"..\\corvelle_skin_outside\\evil.txt"},
        {"../../corvelle_skin_outside/evil.txt"},
        {"C:evil.txt"},
        {"CON"},
        {"..."},
        {"   "},
    };
    for (const Case& c : cases) {
        rewind(f);
        CString path = dlg->ExtractToCache(f, size, 0, c.name, 0);
        ASSERT_FALSE(path.IsEmpty()) << c.name;
        std::string p = (const char*)path;
        EXPECT_EQ(p.compare(0, cacheDir.size(), cacheDir), 0) << p;
        EXPECT_EQ(p.find('\\', cacheDir.size()), std::string::npos) << p;
        EXPECT_EQ(p.find('/', cacheDir.size()), std::string::npos) << p;
        FILE* in = fopen(p.c_str(), "rb");
        ASSERT_NE(in, nullptr) << p;
        char buf[64] = {};
        fread(buf, 1, sizeof buf - 1, in);
        fclose(in);
        EXPECT_STREQ(buf, "resource body") << p;
    }
    EXPECT_FALSE(existsFile((outside + "evil.txt").c_str()));

    // Raw option text naming the file of a shown resource follows the same rules.
    DeleteFileA((outside + "evil2.htm").c_str());
    rewind(f);
    dlg->BrowseResource_CIO(f, size, 0, 0, "res.bin", "..\\corvelle_skin_outside\\evil2.htm");
    EXPECT_FALSE(existsFile((outside + "evil2.htm").c_str()));
    EXPECT_TRUE(existsFile((cacheDir + "evil2.htm").c_str()));
    rewind(f);
    dlg->BrowseResource_CIO(f, size, 0, 0, "res.bin", "window=w;file=../corvelle_skin_outside/evil3.htm");
    EXPECT_FALSE(existsFile((outside + "evil3.htm").c_str()));
    EXPECT_TRUE(existsFile((cacheDir + "evil3.htm").c_str()));

    // A short read leaves no file under the content's key.
    rewind(f);
    unsigned long crc = 0x12345678;
    CString path = dlg->ExtractToCache(f, size + 100, crc, "short.bin", 0);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_NE(dlg->Log().Find("Unable to read cache file.\n"), -1);
    EXPECT_TRUE(dlg->GetResourceCache().FindPath(crc).IsEmpty());
    EXPECT_FALSE(existsFile((cacheDir + "short.bin").c_str()));
    fclose(f);
}

// The core keeps its resources in the same folder: a resource handed over
// from the file the cache would write is kept, not emptied by its own copy.
TEST_F(SkinRuntimeTest, AResourceReadFromItsOwnCachePathIsKept)
{
    std::string cacheDir = (const char*)dlg->GetResourceCache().GetDir();
    for (const char* name : {"kept-page.html", "kept-page.html"}) {
        std::string own = cacheDir + "kept-page.html";
        FILE* w = fopen(own.c_str(), "wb");
        ASSERT_NE(w, nullptr);
        fputs("<p>the guide</p>", w);
        fclose(w);
        FILE* f = fopen(own.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        fseek(f, 0, SEEK_END);
        long size = ftell(f);
        rewind(f);
        int logged = dlg->Log().GetLength();
        CString path = dlg->ExtractToCache(f, size, 0, name, 0);
        fclose(f);
        EXPECT_EQ(std::string((const char*)path), own);
        EXPECT_EQ(dlg->Log().Mid(logged).Find("Unable"), -1) << (const char*)dlg->Log().Mid(logged);
        EXPECT_EQ(testsupport::ReadFileText(own), "<p>the guide</p>");
    }
}

TEST_F(SkinRuntimeTest, PagesAreContainedAndRefusedLookupsComplete)
{
    Build();
    dlg->SetSkinLoaded(1);
    std::string cacheDir = (const char*)dlg->GetResourceCache().GetDir();

    // A world-named page keeps the cache's name rules and a page extension,
    // and carries the Internet-zone mark.
    CMapStringToString params;
    params.SetAt("file", "..\\..\\evil.hta");
    const char* page = dlg->MakeBrowserPage("<p>named</p>", &params, 1);
    ASSERT_NE(page, nullptr);
    std::string p = page;
    EXPECT_EQ(p, cacheDir + "evil.hta.htm");
    FILE* in = fopen(page, "rt");
    ASSERT_NE(in, nullptr);
    char buf[256] = {};
    fread(buf, 1, sizeof buf - 1, in);
    fclose(in);
    EXPECT_EQ(std::string(buf).find("<!-- saved from url=(0014)about:internet -->\n"), 0u);
    EXPECT_NE(std::string(buf).find("<p>named</p>"), std::string::npos);
    // The same page twice: one file, one key.
    EXPECT_STREQ(dlg->MakeBrowserPage("<p>named</p>", nullptr, 1), p.c_str());
    // A cached page whose file lost its mark gets it back before it is shown again.
    FILE* out = fopen(page, "wt");
    ASSERT_NE(out, nullptr);
    fputs("<p>named</p>", out);
    fclose(out);
    EXPECT_STREQ(dlg->MakeBrowserPage("<p>named</p>", nullptr, 1), p.c_str());
    in = fopen(p.c_str(), "rt");
    ASSERT_NE(in, nullptr);
    memset(buf, 0, sizeof buf);
    fread(buf, 1, sizeof buf - 1, in);
    fclose(in);
    EXPECT_EQ(std::string(buf).find("<!-- saved from url=(0014)about:internet -->\n<p>named</p>"), 0u) << buf;

    // A page whose reference the core refuses is shown with the reference as
    // it was; nothing stays pending.
    int pendingBefore = ClassyCallback::PendingCount();
    dlg->Browse_CIO("<img src=\"[0xdeadbeef]\"> [0x1] text", "");
    EXPECT_EQ(ClassyCallback::PendingCount(), pendingBefore);
    CString shown = dlg->GetPendingBrowseText();
    ASSERT_FALSE(shown.IsEmpty());
    in = fopen(shown, "rt");
    ASSERT_NE(in, nullptr);
    memset(buf, 0, sizeof buf);
    fread(buf, 1, sizeof buf - 1, in);
    fclose(in);
    EXPECT_NE(std::string(buf).find("<img src=\"[0xdeadbeef]\"> [0x1] text"), std::string::npos);
}

} // namespace

int main(int argc, char** argv)
{
    return apptest::RunAppTests(argc, argv, "corvelle_skin_runtime_test");
}

// ---- grouped buttons ----

namespace {

const char kGroupSkin[] = R"(
window "main"
    elem "main"
        type = main
        is-default = true
        size = 400x300
    elem "r1"
        type = button
        button-type = radio
        group = "g"
        is-checked = true
        pos = 0,0
        size = 60x20
    elem "r2"
        type = button
        button-type = radio
        group = "g"
        pos = 0,20
        size = 60x20
    elem "r3"
        type = button
        button-type = radio
        group = "g"
        pos = 0,40
        size = 60x20
    elem "other"
        type = button
        button-type = radio
        group = "G"
        is-checked = true
        pos = 0,60
        size = 60x20
window "side"
    elem "side"
        type = main
    elem "far"
        type = button
        button-type = radio
        group = "g"
        is-checked = true
)";

void Pump()
{
    MSG msg;
    for (int i = 0; i < 5; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

} // namespace

// The client keeps a group's check states exclusive within one container:
// the four notices of the group rules, then real clicks through the main
// window's command message.
TEST_F(SkinRuntimeTest, ButtonGroupsKeepOneChecked)
{
    SetCtrlMaker(CTRL_TYPE_BUTTON, builtIn[CTRL_TYPE_BUTTON]);
    Build(kGroupSkin);
    CIButtonCtrl* b[5] = {};
    const char* ids[5] = {"r1", "r2", "r3", "other", "far"};
    for (int i = 0; i < 5; ++i) {
        ElemEntry* e = dlg->FindElement(ids[i], CTRL_TYPE_BUTTON);
        ASSERT_NE(e, nullptr) << ids[i];
        b[i] = dynamic_cast<CIButtonCtrl*>(e->control);
        ASSERT_NE(b[i], nullptr) << ids[i];
    }
    auto states = [&]() {
        std::string s;
        for (CIButtonCtrl* x : b)
            s += x->GetCheck() ? '1' : '0';
        return s;
    };
    ASSERT_EQ("10011", states());
    struct Step {
        const char* what;
        int button, mode;
        const char* after;
    } steps[] = {
        {"r2 checked: the others of its container are unchecked", 1, 2, "01011"},
        {"r2 unchecked: a member cannot uncheck itself", 1, 3, "01011"},
        {"r3 joins while r2 is checked: r3 unchecked", 2, 1, "01011"},
        {"r2 leaves while r1 and r3 are off: the first other member is checked", 1, 0, "11011"},
        {"r3 leaves while r1 is on: nothing changes", 2, 0, "11011"},
        {"r1 and r2 both on, r2 checked again: r1 goes off", 1, 2, "01011"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        dlg->ButtonGroup(b[s.button], "g", s.mode);
        EXPECT_EQ(s.after, states());
    }
    // An empty group changes nothing.
    dlg->ButtonGroup(b[0], "", 2);
    EXPECT_EQ("01011", states());

    // A click toggles the button; its command message (which the main
    // window posts, this test's window kind does not) lets the group keep
    // one of them checked.
    struct Click {
        int button;
        const char* after;
    } clicks[] = {{2, "00111"}, {2, "00111"}, {0, "10011"}};
    for (const Click& c : clicks) {
        SCOPED_TRACE(ids[c.button]);
        SendMessageA(b[c.button]->GetSafeHwnd(), BM_CLICK, 0, 0);
        Pump();
        ElemEntry* e = dlg->FindElement(ids[c.button], CTRL_TYPE_BUTTON);
        dlg->CtrlCommand(static_cast<WPARAM>(e->commandId),
                         reinterpret_cast<LPARAM>(dlg->GetMainWindow("main")->GetWnd()));
        EXPECT_EQ(c.after, states());
    }
    int flag = -1;
    b[0]->GetCheckFlag(flag);
    EXPECT_EQ(1, flag);
    b[1]->GetCheckFlag(flag);
    EXPECT_EQ(0, flag);
}

// ---- the skin build ----

namespace {

// Each kind twice in one window, shown and hidden; a tab and a child with a
// pane each, and an output anchored to both corners.
const char kBuildSkin[] = R"(
window "main"
    elem "main"
        type = main
        is-default = true
        size = 400x300
    elem "input_on"
        type = input
        pos = 0,0
        size = 60x20
    elem "input_off"
        type = input
        pos = 60,0
        size = 60x20
        is-visible = false
    elem "bar_on"
        type = bar
        pos = 0,30
        size = 60x20
    elem "bar_off"
        type = bar
        pos = 60,30
        size = 60x20
        is-visible = false
    elem "label_on"
        type = label
        text = "on"
        pos = 0,60
        size = 60x20
    elem "label_off"
        type = label
        text = "off"
        pos = 60,60
        size = 60x20
        is-visible = false
        is-disabled = true
    elem "button_on"
        type = button
        pos = 0,90
        size = 60x20
    elem "button_off"
        type = button
        pos = 60,90
        size = 60x20
        is-visible = false
    elem "tab_on"
        type = tab
        tabs = "p1"
        pos = 130,0
        size = 120x80
    elem "tab_off"
        type = tab
        pos = 130,90
        size = 120x40
        is-visible = false
    elem "child_on"
        type = child
        left = "p2"
        pos = 260,0
        size = 120x80
    elem "child_off"
        type = child
        pos = 260,90
        size = 120x40
        is-visible = false
    elem "output_on"
        type = output
        pos = 0,150
        size = 400x150
        anchor1 = 0,50
        anchor2 = 100,100
    elem "output_off"
        type = output
        pos = 130,130
        size = 60x15
        is-visible = false
window "p1"
    elem "p1"
        type = pane
    elem "p1in"
        type = input
window "p2"
    elem "p2"
        type = pane
)";

CRect PlaceInParent(CWnd* wnd)
{
    CRect r;
    wnd->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, ::GetParent(wnd->GetSafeHwnd()), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool Shown(CWnd* wnd) { return (wnd->GetStyle() & WS_VISIBLE) != 0; }

} // namespace

// Every kind is made hidden at its place, takes its settings once and shows
// once, only when its element is visible; later elements lie above earlier
// ones; tabs and children have their panes; the window's layout, made once
// all its controls are built, moves an anchored control with the window; a
// winset on a hidden control places it, and it shows there when shown.
TEST_F(SkinRuntimeTest, EveryKindIsBuiltHiddenAtItsPlaceAndShowsAsItsElementSays)
{
    for (int k : {CTRL_TYPE_INPUT, CTRL_TYPE_BAR, CTRL_TYPE_LABEL, CTRL_TYPE_BUTTON, CTRL_TYPE_TAB, CTRL_TYPE_CHILD,
                  CTRL_TYPE_OUTPUT})
        SetCtrlMaker(k, builtIn[k]);
    SetOutputStyleHook(nullptr);
    InstallSkinClasses(dlg.get());
    CIWindowCtrl* top = Build(kBuildSkin);
    ASSERT_NE(top, nullptr);
    CWnd* main = top->GetWnd();
    struct Case {
        const char* id;
        int kind;
        CRect place;
    } cases[] = {
        {"input", CTRL_TYPE_INPUT, CRect(0, 0, 60, 20)},   {"bar", CTRL_TYPE_BAR, CRect(0, 30, 60, 50)},
        {"label", CTRL_TYPE_LABEL, CRect(0, 60, 60, 80)},  {"button", CTRL_TYPE_BUTTON, CRect(0, 90, 60, 110)},
        {"tab", CTRL_TYPE_TAB, CRect(130, 0, 250, 80)},    {"child", CTRL_TYPE_CHILD, CRect(260, 0, 380, 80)},
        {"output", CTRL_TYPE_OUTPUT, CRect(0, 150, 400, 300)},
    };
    std::vector<HWND> order;   // the controls in skin order
    for (const Case& c : cases) {
        ElemEntry* on = dlg->FindElement((std::string(c.id) + "_on").c_str(), c.kind);
        ElemEntry* off = dlg->FindElement((std::string(c.id) + "_off").c_str(), c.kind);
        ASSERT_TRUE(on && off) << c.id;
        CWnd* w = on->control->GetWnd();
        EXPECT_TRUE(Shown(w)) << c.id;
        EXPECT_FALSE(Shown(off->control->GetWnd())) << c.id;
        EXPECT_EQ(PlaceInParent(w), c.place) << c.id;
        EXPECT_EQ(w->GetParent(), main) << c.id;
        int visible = -1;
        off->control->GetVisibleFlag(visible);
        EXPECT_EQ(visible, 0) << c.id;
        order.push_back(w->GetSafeHwnd());
        order.push_back(off->control->GetWnd()->GetSafeHwnd());
    }
    // A hidden label made disabled stays hidden (enabling redraws nothing).
    EXPECT_FALSE(dlg->FindElement("label_off", CTRL_TYPE_LABEL)->control->GetWnd()->IsWindowEnabled());
    // Top of the z-order first: the skin's order backwards.
    std::vector<HWND> stack;
    for (HWND h = ::GetWindow(main->GetSafeHwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (std::find(order.begin(), order.end(), h) != order.end())
            stack.push_back(h);
    std::reverse(order.begin(), order.end());
    EXPECT_EQ(stack, order);

    // Panes taken while the build ran, each shown inside its keeper.
    CITabCtrl* tab = dynamic_cast<CITabCtrl*>(dlg->FindElement("tab_on", CTRL_TYPE_TAB)->control);
    CIChildCtrl* child = dynamic_cast<CIChildCtrl*>(dlg->FindElement("child_on", CTRL_TYPE_CHILD)->control);
    ASSERT_TRUE(tab && child);
    ASSERT_EQ(tab->GetPageCount(), 1);
    ASSERT_NE(child->GetLeftPane(), nullptr);
    EXPECT_EQ(child->GetLeftPane()->GetParent(), child);
    EXPECT_TRUE(Shown(child->GetLeftPane()));
    ElemEntry* inPane = dlg->FindElement("p1.p1in", CTRL_TYPE_INPUT);
    ASSERT_NE(inPane, nullptr);
    EXPECT_TRUE(Shown(inPane->control->GetWnd()));

    // The layout: the window 100 wider and taller; the output keeps its top
    // at half the height and its edges at the corner.
    top->SetPos(CRect(0, 0, 500, 400));
    CRect client;
    top->GetTrueClientRect(client);
    ASSERT_EQ(client.Width(), 500);
    ASSERT_EQ(client.Height(), 400);
    CWnd* output = dlg->FindElement("output_on", CTRL_TYPE_OUTPUT)->control->GetWnd();
    EXPECT_EQ(PlaceInParent(output), CRect(0, 200, 500, 400));
    CRect in = PlaceInParent(dlg->FindElement("input_on", CTRL_TYPE_INPUT)->control->GetWnd());
    EXPECT_EQ(in, CRect(0, 0, 60, 20)) << in.left << "," << in.top << "," << in.right << "," << in.bottom;
    top->SetPos(CRect(0, 0, 400, 300));

    // A winset on a hidden control, then shown.
    IParam place[] = {IParam("pos", "200,200"), IParam("size", "50x10")};
    dlg->Winset_CIO("bar_off", place, 2);
    CWnd* bar = dlg->FindElement("bar_off", CTRL_TYPE_BAR)->control->GetWnd();
    EXPECT_FALSE(Shown(bar));
    IParam show("is-visible", "true");
    dlg->Winset_CIO("bar_off", &show, 1);
    EXPECT_TRUE(Shown(bar));
    EXPECT_EQ(PlaceInParent(bar), CRect(200, 200, 250, 210));
    dlg->SetWindowKind(&kind);
}
