// The skin load of the main dialog on real files: local copies of a world's
// skin and of the default skin, the recorded checksums, the "Skin Update"
// question and both answers, the window-mode bits that switch local copies
// off, broken local copies, hostile world names, the saved window parameters
// of a reload, and a missing default skin file.
#include <gtest/gtest.h>

#include "app/skin/ControlFactory.h"
#include "app/skin/ElemRegistry.h"
#include "app/OptionsDlg.h"
#include "app/WclientDlg.h"
#include "controls/menu/MenuCtrl.h"
#include "app/resource.h"
#include "controls/text/IOutputCtrl.h"

#include "mirelith/config.h"
#include "mirelith/paths.h"
#include "mirelith/skin.h"
#include "views/util/FileUtil.h"
#include "background.h"
#include "hostrel_server.h"
#include "process.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
        return std::string();
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    return text;
}

void WriteAll(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string SkinFile(const char* name, const char* world) { return GetSkinFile(name, world); }

// The checksum the load records for a skin text: that of its written form read back.
uint32_t StoredChecksum(const char* text)
{
    IFace a, b;
    a.Read(text);
    b.Read(a.WriteText().c_str());
    return b.checksum;
}

std::string Hex(uint32_t v)
{
    char buf[16];
    snprintf(buf, sizeof buf, "%lX", static_cast<unsigned long>(v));
    return buf;
}

std::string Recorded(const char* key)
{
    const char* v = GetConfig(key, nullptr, 16);
    return v ? v : "(none)";
}

// Main windows and controls in the place of the window library's classes.
class TestWin : public CWnd, public CIWindowCtrl {
public:
    TestWin(CWnd* parent, IWindowElem* elem, const char* cls, DWORD style, int id)
    {
        CreateEx(0, cls, "", style, CRect(0, 0, 50, 50), parent, id);
        SetWnd(this);
        SetWindowElem(elem->Clone());
        Update(elem, 1);
    }
    ~TestWin() override
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    // Recorded, not shown: showing and hiding top-level windows is slow on a
    // display without a window manager, and nothing here looks at them.
    void SetVisibleFlag(int visible) override { shown = visible; }
    int shown = 0;
};

CIWindowCtrl* MakeEdit(CWclientDlg*, int id, CWnd* parent, IWindowElem* elem)
{
    return new TestWin(parent, elem, "EDIT", WS_CHILD | WS_VISIBLE, id);
}

class TestKind : public SkinWindowKind {
public:
    CIWindowCtrl* MakeMainWindow(CWnd* parent, IMainElem* elem) override
    {
        CWnd* owner = parent && parent != CWnd::GetDesktopWindow() ? parent : nullptr;
        return new TestWin(owner, elem, "STATIC", WS_POPUP | WS_CAPTION, 0);
    }
    CIWindowCtrl* MakePane(CWnd* parent, IMainElem* elem) override
    {
        return new TestWin(parent, elem, "STATIC", parent ? WS_CHILD : WS_POPUP, 0);
    }
};

const char* g_answer = "No";
int g_asked = 0;
std::string g_askedWorld;
const char* Answer(const char* world)
{
    ++g_asked;
    g_askedWorld = world ? world : "";
    return g_answer;
}

class LoadDlg : public CWclientDlg {
public:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_options = new COptionsDlg(this);
        m_options->Create(this);
        m_debugOption = 1;
        return TRUE;
    }
    CString Log() { return m_options ? m_options->GetMessageLog() : CString(); }
    const char* Folder() { return m_skinFolder; }
    int FolderDefault() { return m_skinFolderDefault; }
};

const char kSkinA[] = R"(
window "main"
    elem "main"
        type = main
        is-default = true
        size = 400x300
    elem "input"
        type = input
        is-default = true
)";

const char kSkinB[] = R"(
window "main"
    elem "main"
        type = main
        is-default = true
        size = 500x300
    elem "input"
        type = input
        is-default = true
window "extra"
    elem "extra"
        type = main
)";

const char kEdited[] = R"(
window "main"
    elem "main"
        type = main
        is-default = true
        size = 640x480
    elem "input"
        type = input
        is-default = true
window "edited"
    elem "edited"
        type = main
)";

class SkinLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_asked = 0;
        g_answer = "No";
        CWclientDlg::SetSkinQuestionHook(Answer);
        SetCtrlMaker(CTRL_TYPE_INPUT, MakeEdit);
        dlg.reset(new LoadDlg);
        ASSERT_TRUE(dlg->Create(IDD_WCLIENT_DIALOG, nullptr));
        dlg->SetWindowKind(&kind);
    }
    void TearDown() override
    {
        dlg.reset();
        SetCtrlMaker(CTRL_TYPE_INPUT, nullptr);
        CWclientDlg::SetSkinQuestionHook(nullptr);
    }
    // A world name of its own for each test (the configuration is shared).
    std::string World(const char* tag)
    {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + tag;
    }
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    bool LoadedWindow(const char* name) { return dlg->GetSkinModel()->FindSkinWindow(name) != nullptr; }
    bool Logged(const std::string& line) { return std::string(dlg->Log()).find(line) != std::string::npos; }

    std::unique_ptr<LoadDlg> dlg;
    TestKind kind;
};

TEST_F(SkinLoadTest, FirstVisitStoresLocalCopyAndSecondVisitLoadsIt)
{
    std::string w = World("");
    std::string folder = SkinFile("", w.c_str());
    ASSERT_TRUE(CreatePathTo((folder + "saved.txt").c_str()));
    WriteAll(folder + "saved.txt", "main.pos = 1,1\n");
    ASSERT_EQ(Recorded(w.c_str()), "(none)");

    dlg->LoadSkin_CIO(kSkinA, w.c_str(), 0);
    EXPECT_TRUE(dlg->IsSkinLoaded());
    EXPECT_STREQ(dlg->Folder(), folder.c_str());
    EXPECT_FALSE(dlg->FolderDefault());
    EXPECT_STREQ(dlg->GetLocalSkinPath(), folder.c_str());
    EXPECT_TRUE(Logged("Saving local copy of skin for " + w + "."));
    // The copy holds the skin; the environment file names the world.
    IFace copy, sent;
    copy.Read(ReadAll(folder + "skin.tqf").c_str());
    sent.Read(kSkinA);
    EXPECT_TRUE(copy.Equals(sent));
    std::string env = ReadAll(folder + "skin.tqe");
    EXPECT_EQ(env.find("// TQ environment file for " + w + ": skin.tqe\n\n"), 0u) << env;
    EXPECT_NE(env.find("#include \"skin.tqf\""), std::string::npos);
    EXPECT_FALSE(Exists(folder + "saved.txt"));
    EXPECT_FALSE(Exists(folder + "tmp.tqf"));
    EXPECT_EQ(Recorded(w.c_str()), Hex(StoredChecksum(kSkinA)));
    ASSERT_NE(dlg->GetMainWindow(nullptr), nullptr);

    // Second visit, same skin: the local copy, nothing new recorded.
    dlg->LoadSkin_CIO(kSkinA, w.c_str(), 0);
    EXPECT_TRUE(Logged("Loading local copy of skin for " + w + "."));
    EXPECT_EQ(Recorded(w.c_str()), Hex(StoredChecksum(kSkinA)));

    // The player edits the copy; the world's skin stays: the edited copy is used.
    WriteAll(folder + "skin.tqf", kEdited);
    dlg->LoadSkin_CIO(kSkinA, w.c_str(), 0);
    EXPECT_TRUE(LoadedWindow("edited"));
    EXPECT_EQ(dlg->GetSkinModel()->checksum, StoredChecksum(kEdited));
    EXPECT_EQ(Recorded(w.c_str()), Hex(StoredChecksum(kSkinA)));
    EXPECT_EQ(g_asked, 0);
}

// The world's skin changes under an edited copy: logout and the question;
// "Yes" replaces the copy, "No" keeps it; both record the new checksum so the
// next visit loads the copy without asking.
TEST_F(SkinLoadTest, ChangedSkinAsksAndBothAnswersRecord)
{
    for (const char* answer : {"Yes", "No", "no"}) {
        SCOPED_TRACE(answer);
        std::string w = World(answer);
        std::string folder = SkinFile("", w.c_str());
        dlg->LoadSkin_CIO(kSkinA, w.c_str(), 0);
        WriteAll(folder + "skin.tqf", kEdited);

        g_asked = 0;
        g_answer = answer;
        dlg->LoadSkin_CIO(kSkinB, w.c_str(), 0);
        EXPECT_TRUE(dlg->IsSkinQuestionOpen());
        EXPECT_EQ(g_asked, 0);   // asked once the load has returned
        dlg->SendMessage(2033);   // the completion pop-up's message asks nothing
        EXPECT_EQ(g_asked, 0);
        // Nothing was rebuilt or recorded while the question is open.
        EXPECT_EQ(dlg->GetMainWindow("extra"), nullptr);
        EXPECT_EQ(Recorded(w.c_str()), Hex(StoredChecksum(kSkinA)));
        Pump();
        EXPECT_EQ(g_asked, 1);
        EXPECT_EQ(g_askedWorld, w);
        EXPECT_FALSE(dlg->IsSkinQuestionOpen());
        EXPECT_EQ(Recorded(w.c_str()), Hex(StoredChecksum(kSkinB)));
        IFace copy;
        copy.Read(ReadAll(folder + "skin.tqf").c_str());
        const bool yes = std::string(answer) == "Yes";
        EXPECT_EQ(copy.FindSkinWindow("extra") != nullptr, yes);
        EXPECT_EQ(copy.FindSkinWindow("edited") != nullptr, !yes);

        // The reconnect brings the skin again: the copy, no second question.
        g_asked = 0;
        dlg->LoadSkin_CIO(kSkinB, w.c_str(), 0);
        EXPECT_FALSE(dlg->IsSkinQuestionOpen());
        EXPECT_EQ(g_asked, 0);
        EXPECT_EQ(LoadedWindow("extra"), yes);
        EXPECT_EQ(LoadedWindow("edited"), !yes);
        EXPECT_EQ(dlg->GetMainWindow("extra") != nullptr, yes);
    }
}

// An unedited copy under a changed world skin is simply replaced.
// Without the hook the player answers in the window library's alert box:
// "Yes" and "No" as its buttons; pressing one answers and removes the box.
TEST_F(SkinLoadTest, QuestionOpensAlertBoxWhoseButtonsAnswer)
{
    CWclientDlg::SetSkinQuestionHook(nullptr);
    std::string w = World("");
    std::string folder = SkinFile("", w.c_str());
    dlg->LoadSkin_CIO(kSkinA, w.c_str(), 0);
    WriteAll(folder + "skin.tqf", kEdited);
    dlg->LoadSkin_CIO(kSkinB, w.c_str(), 0);
    Pump();
    HWND box = ::FindWindowA(nullptr, "Skin Update");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(dlg->IsSkinQuestionOpen());
    char text[256] = {};
    ::GetWindowTextA(::GetDlgItem(box, 1002), text, sizeof(text));
    EXPECT_STREQ(text, "There has been an update to the skin for this world. Would you like to "
                       "replace your custom skin with the new version?");
    const char* labels[] = {"Yes", "No"};
    for (int i = 0; i < 2; ++i) {
        ::GetWindowTextA(::GetDlgItem(box, 1117 + i), text, sizeof(text));
        EXPECT_STREQ(text, labels[i]);
    }
    ::SendMessageA(::GetDlgItem(box, 1117), BM_CLICK, 0, 0);
    Pump();
    EXPECT_FALSE(::IsWindow(box));
    EXPECT_FALSE(dlg->IsSkinQuestionOpen());
    EXPECT_EQ(Recorded(w.c_str()), Hex(StoredChecksum(kSkinB)));
    IFace copy;
    copy.Read(ReadAll(folder + "skin.tqf").c_str());
    EXPECT_NE(copy.FindSkinWindow("extra"), nullptr);
}

// An open question goes with the main dialog.
TEST_F(SkinLoadTest, OpenAlertBoxGoesWithTheMainDialog)
{
    CWclientDlg::SetSkinQuestionHook(nullptr);
    std::string w = World("");
    std::string folder = SkinFile("", w.c_str());
    dlg->LoadSkin_CIO(kSkinA, w.c_str(), 0);
    WriteAll(folder + "skin.tqf", kEdited);
    dlg->LoadSkin_CIO(kSkinB, w.c_str(), 0);
    Pump();
    HWND box = ::FindWindowA(nullptr, "Skin Update");
    ASSERT_NE(box, nullptr);
    dlg.reset();
    EXPECT_FALSE(::IsWindow(box));
    EXPECT_EQ(Recorded(w.c_str()), Hex(StoredChecksum(kSkinA)));
}

TEST_F(SkinLoadTest, ChangedSkinWithUneditedCopyIsStoredWithoutAsking)
{
    std::string w = World("");
    dlg->LoadSkin_CIO(kSkinA, w.c_str(), 0);
    dlg->LoadSkin_CIO(kSkinB, w.c_str(), 0);
    Pump();
    EXPECT_EQ(g_asked, 0);
    EXPECT_TRUE(LoadedWindow("extra"));
    EXPECT_EQ(Recorded(w.c_str()), Hex(StoredChecksum(kSkinB)));
}

// Exactly one of the bit values 1 and 2: no copy read or written, nothing
// recorded; both bits count as neither.
TEST_F(SkinLoadTest, WindowModeBitsSwitchLocalCopiesOff)
{
    for (unsigned short bits : {1, 2}) {
        SCOPED_TRACE(bits);
        std::string w = World(bits == 1 ? "one" : "two");
        std::string folder = SkinFile("", w.c_str());
        dlg->LoadSkin_CIO(kSkinA, w.c_str(), bits);
        EXPECT_TRUE(dlg->IsSkinLoaded());
        EXPECT_EQ(dlg->GetWindowMode(), bits);
        EXPECT_STREQ(dlg->Folder(), folder.c_str());
        EXPECT_EQ(dlg->GetLocalSkinPath(), nullptr);
        EXPECT_FALSE(Exists(folder + "skin.tqf"));
        EXPECT_EQ(Recorded(w.c_str()), "(none)");
        EXPECT_TRUE(Logged("Loading skin file provided by world."));
        // An existing edited copy is not used either.
        ASSERT_TRUE(CreatePathTo((folder + "skin.tqf").c_str()));
        WriteAll(folder + "skin.tqf", kEdited);
        dlg->LoadSkin_CIO(kSkinA, w.c_str(), bits);
        EXPECT_FALSE(LoadedWindow("edited"));
        EXPECT_EQ(ReadAll(folder + "skin.tqf"), kEdited);
        // The default skin under these bits: read, not copied.
        std::string before = Recorded("ORVANE");
        dlg->LoadSkin_CIO("", nullptr, bits);
        EXPECT_TRUE(Logged("Loading default skin file."));
        EXPECT_TRUE(dlg->FolderDefault());
        EXPECT_TRUE(LoadedWindow("main"));
        EXPECT_EQ(Recorded("ORVANE"), before);
    }
    std::string w = World("three");
    dlg->LoadSkin_CIO(kSkinA, w.c_str(), 3);
    EXPECT_TRUE(Exists(SkinFile("skin.tqf", w.c_str())));
    EXPECT_EQ(Recorded(w.c_str()), Hex(StoredChecksum(kSkinA)));
}

// A local copy that does not read cleanly is skipped with a status line: the
// received skin is used, and the player's file is left as it is.
TEST_F(SkinLoadTest, BrokenLocalCopyIsSkipped)
{
    const char* broken[] = {"\x01\x02 not a skin {{{",
                            "window \"main\"\n    elem \"main\"\n        type = \"", ""};
    int n = 0;
    for (const char* text : broken) {
        SCOPED_TRACE(n);
        std::string w = World(std::to_string(n++).c_str());
        std::string folder = SkinFile("", w.c_str());
        dlg->LoadSkin_CIO(kSkinA, w.c_str(), 0);
        WriteAll(folder + "skin.tqf", text);
        dlg->LoadSkin_CIO(kSkinB, w.c_str(), 0);
        Pump();
        EXPECT_EQ(g_asked, 0);
        EXPECT_TRUE(dlg->IsSkinLoaded());
        IFace sent;
        sent.Read(kSkinB);
        EXPECT_TRUE(dlg->GetSkinModel()->Equals(sent));
        EXPECT_NE(dlg->GetMainWindow("extra"), nullptr);
        EXPECT_TRUE(Logged("could not be read; using the skin provided by the world"));
        EXPECT_EQ(ReadAll(folder + "skin.tqf"), text);
        EXPECT_EQ(Recorded(w.c_str()), Hex(StoredChecksum(kSkinA)));
    }
}

// No skin from the world: the platform's default skin, its own folder and
// the key "ORVANE".
TEST_F(SkinLoadTest, DefaultSkin)
{
    std::string folder = SkinFile("", nullptr);
    remove((folder + "skin.tqf").c_str());
    dlg->LoadSkin_CIO(nullptr, nullptr, 0);
    EXPECT_TRUE(dlg->IsSkinLoaded());
    EXPECT_STREQ(dlg->Folder(), folder.c_str());
    EXPECT_TRUE(dlg->FolderDefault());
    EXPECT_TRUE(Logged("Saving local copy of default skin."));
    IFace system;
    ASSERT_TRUE(system.Read(ReadAll(std::string(GetSystemConfigFile("orvane.tqf"))).c_str()));
    EXPECT_TRUE(dlg->GetSkinModel()->Equals(system));
    EXPECT_EQ(ReadAll(folder + "skin.tqe").find("// TQ environment file for ORVANE: skin.tqe"), 0u);
    EXPECT_EQ(Recorded("ORVANE"), Hex(dlg->GetSkinModel()->checksum));
    ASSERT_NE(dlg->GetMainWindow(nullptr), nullptr);

    dlg->LoadSkin_CIO("", "", 0);   // an empty world name counts as none
    EXPECT_TRUE(Logged("Loading local copy of default skin."));
    EXPECT_TRUE(dlg->FolderDefault());
}

// A world name is one folder under the skins folder, whatever it holds.
TEST_F(SkinLoadTest, HostileWorldNameStaysInsideSkinsFolder)
{
    std::string skins = SkinFile("", nullptr);
    skins = skins.substr(0, skins.size() - strlen("~default\\"));
    for (const char* name : {"..\\..\\escape", "../up", "C:\\abs", "CON", "a:b*c?"}) {
        SCOPED_TRACE(name);
        dlg->LoadSkin_CIO(kSkinA, name, 0);
        std::string folder = dlg->Folder();
        EXPECT_EQ(folder.compare(0, skins.size(), skins), 0) << folder;
        EXPECT_EQ(folder.find('\\', skins.size()), folder.size() - 1) << folder;
        EXPECT_TRUE(Exists(folder + "skin.tqf"));
    }
    EXPECT_FALSE(Exists(std::string(GetUserPath()) + "\\escape"));
}

// Worlds' skin folders are kept within a count and a size: the least
// recently used go first, the current world's and the default skin's stay.
TEST_F(SkinLoadTest, SkinFoldersStayWithinTheirLimits)
{
    dlg->LoadSkin_CIO(nullptr, nullptr, 0);
    std::string defaultFolder = SkinFile("", nullptr);
    // Start from an empty skins folder but for the default skin's.
    std::string skins = defaultFolder.substr(0, defaultFolder.size() - strlen("~default\\"));
    CStringArray names;
    FileList(skins.c_str(), names);
    for (int i = 0; i < names.GetSize(); ++i)
        if (names[i] != "~default")
            removeFile((skins + (const char*)names[i]).c_str());
    CWclientDlg::SetSkinCopyLimits(3, 1ull << 30);
    auto load = [&](const char* tag) {
        dlg->LoadSkin_CIO(kSkinA, World(tag).c_str(), 0);
        Sleep(20);   // folder times apart
    };
    auto kept = [&](const char* tag) { return Exists(SkinFile("skin.tqf", World(tag).c_str())); };
    // A world folder with more than the skin files in it (an installed game,
    // the player's pictures) is never counted or removed.
    load("Game");
    WriteAll(SkinFile("art.png", World("Game").c_str()), "picture");
    for (const char* t : {"A", "B", "C"})
        load(t);
    EXPECT_TRUE(kept("A") && kept("B") && kept("C"));
    load("D");
    EXPECT_FALSE(kept("A"));
    EXPECT_TRUE(kept("B") && kept("C") && kept("D"));
    load("B");   // used again: C is now the oldest
    load("E");
    EXPECT_FALSE(kept("C"));
    EXPECT_TRUE(kept("B") && kept("D") && kept("E"));
    // Over the byte limit everything but the current world goes.
    CWclientDlg::SetSkinCopyLimits(3, 1);
    load("F");
    EXPECT_TRUE(kept("F"));
    EXPECT_FALSE(kept("B") || kept("D") || kept("E"));
    EXPECT_TRUE(Exists(defaultFolder + "skin.tqf"));
    EXPECT_TRUE(kept("Game") && Exists(SkinFile("art.png", World("Game").c_str())));
    // A world visited again gets its copy back.
    CWclientDlg::SetSkinCopyLimits(32, 32ull << 20);
    load("B");
    EXPECT_TRUE(kept("B"));
}

// The saved window parameters are applied once per load, also on the reload
// of an unchanged skin, and the reload keeps the windows it built.
TEST_F(SkinLoadTest, ReloadAppliesSavedParametersOnce)
{
    std::string w = World("");
    dlg->LoadSkin_CIO(kSkinA, w.c_str(), 0);
    CIWindowCtrl* main = dlg->GetMainWindow(nullptr);
    ASSERT_NE(main, nullptr);
    std::string folder = SkinFile("", w.c_str());
    WriteAll(folder + "saved.txt", "main.size = 320x240\n");
    int before = dlg->GetParamsLoadCount();
    dlg->LoadSkin_CIO(kSkinA, w.c_str(), 0);   // unchanged: saves, then loads once
    EXPECT_EQ(dlg->GetParamsLoadCount(), before + 1);
    EXPECT_EQ(dlg->GetMainWindow(nullptr), main);   // not torn down
    std::string saved = ReadAll(folder + "saved.txt");
    EXPECT_NE(saved.find("main.size = "), std::string::npos) << saved;

    before = dlg->GetParamsLoadCount();
    dlg->LoadSkin_CIO(kSkinB, w.c_str(), 0);   // changed: torn down and rebuilt
    EXPECT_EQ(dlg->GetParamsLoadCount(), before);   // a new copy deletes saved.txt
    EXPECT_FALSE(Exists(folder + "saved.txt"));
    EXPECT_NE(dlg->GetMainWindow("extra"), nullptr);
}

// What the world sent before its skin arrived reaches the skin's windows on
// the first load: the text for an output control, the style sheet and the
// world's title, which the main window keeps taking afterwards.
TEST_F(SkinLoadTest, FirstLoadDeliversEarlyOutputAndTheWorldsTitle)
{
    const char skin[] = R"(
window "main"
    elem "main"
        type = main
        title = "Skin Title"
        is-default = true
        size = 400x300
    elem "output"
        type = output
        is-default = true
)";
    dlg->SetTitle_CIO("The World's Title", 3);
    dlg->PutsControl_CIO("said before the skin\n", "output");
    dlg->SetStyleSheet_CIO("<style>.early { color: #123456 }</style>");
    dlg->LoadSkin_CIO(skin, World("").c_str(), 0);
    CIWindowCtrl* main = dlg->GetMainWindow(nullptr);
    ASSERT_NE(main, nullptr);
    ElemEntry* output = dlg->FindElement("main.output", CTRL_TYPE_OUTPUT);
    ASSERT_NE(output, nullptr);
    CString text, caption;
    output->control->GetWnd()->GetWindowText(text);
    EXPECT_NE(text.Find("said before the skin"), -1) << (const char*)text;
    CString style;
    ASSERT_NE(dynamic_cast<CIOutputCtrl*>(output->control), nullptr);
    dynamic_cast<CIOutputCtrl*>(output->control)->GetStyle(style);
    EXPECT_NE(style.Find(".early { color: #123456 }"), -1) << (const char*)style;
    EXPECT_FALSE(dlg->HasPendingOutput());
    main->GetWnd()->GetWindowText(caption);
    EXPECT_STREQ(caption, "The World's Title");

    dlg->SetTitle_CIO("Renamed", 3);
    main->GetWnd()->GetWindowText(caption);
    EXPECT_STREQ(caption, "Renamed");
}

// Saved texts are written in the core's parameter format and read back as
// they were: blanks, separators, quotes, line breaks and back-slashes.
TEST_F(SkinLoadTest, SavedParametersReadBackAsWritten)
{
    const char skin[] = R"(
window "main"
    elem "main"
        type = main
        is-default = true
        saved-params = "on-size;size"
)";
    std::string w = World("");
    dlg->LoadSkin_CIO(skin, w.c_str(), 0);
    std::string folder = SkinFile("", w.c_str());
    const char* values[] = {"Hello big; world = x", "say \"hi\"\nnext line", "a\\b\tc",
                            "why?", "", "x=1:y", "plain"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        CIWindowCtrl* main = dlg->GetMainWindow(nullptr);
        ASSERT_NE(main, nullptr);
        IParam set[] = {IParam("on-size", v), IParam("size", "321x234")};
        main->SetParams(set, 2);
        dlg->LoadSkin_CIO(skin, w.c_str(), 0);   // unchanged: saves, then loads
        main = dlg->GetMainWindow(nullptr);
        ASSERT_NE(main, nullptr);
        IParam got[] = {IParam("on-size", ""), IParam("size", "")};
        main->GetParams(got, 2);
        EXPECT_STREQ(got[0].value.Get(), v) << ReadAll(folder + "saved.txt");
        EXPECT_STREQ(got[1].value.Get(), "321x234");
        // One record a line, none of them stray.
        IParam* read = nullptr;
        int n = IFace::StringToParams(ReadAll(folder + "saved.txt").c_str(), &read);
        EXPECT_EQ(n, 2) << ReadAll(folder + "saved.txt");
        delete[] read;
    }
}

// After a session: menu items keep "is-checked" only when checkable; windows
// and panes made at run time that the skin does not define are pruned and
// not written; the file goes when nothing is left to write; a save that
// could not write the file is tried again.
TEST_F(SkinLoadTest, SavedFileAfterASession)
{
    InstallSkinClasses(dlg.get());
    const char skin[] = R"(
menu "menu"
    elem "opts"
        name = "&Options"
    elem "sound"
        name = "&Sound"
        category = "&Options"
        can-check = true
    elem "plain"
        name = "&Plain"
        category = "&Options"
window "main"
    elem "main"
        type = main
        is-default = true
        size = 400x300
        menu = "menu"
)";
    std::string w = World("");
    dlg->LoadSkin_CIO(skin, w.c_str(), 0);
    ASSERT_NE(dlg->GetMainWindow("main"), nullptr);
    std::string folder = SkinFile("", w.c_str());
    CIMenuCtrl* sound = dlg->FindMenuItem("sound");
    CIMenuCtrl* plain = dlg->FindMenuItem("plain");
    ASSERT_TRUE(sound && plain);
    IParam on("is-checked", "true");
    sound->SetParams(&on, 1);
    dlg->Winclone_CIO("window", "stray");
    dlg->Winclone_CIO("pane", "loose");
    ASSERT_NE(dlg->GetMainWindow("stray"), nullptr);

    // A folder in the file's place: nothing can be written, and the next
    // save tries again.
    CreateDirectoryA((folder + "saved.txt").c_str(), nullptr);
    dlg->SaveWindowParams();
    RemoveDirectoryA((folder + "saved.txt").c_str());
    dlg->SaveWindowParams();
    std::string saved = ReadAll(folder + "saved.txt");
    EXPECT_NE(saved.find("sound.is-checked = "), std::string::npos) << saved;
    EXPECT_EQ(saved.find("plain.is-checked"), std::string::npos) << saved;
    EXPECT_NE(saved.find("main.size = "), std::string::npos) << saved;
    EXPECT_EQ(saved.find("stray"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("loose"), std::string::npos) << saved;
    EXPECT_EQ(dlg->GetMainWindow("stray"), nullptr);
    EXPECT_EQ(dlg->FindElement("loose", CTRL_TYPE_MAIN), nullptr);
    // Saved once between two loads.
    remove((folder + "saved.txt").c_str());
    dlg->SaveWindowParams();
    EXPECT_FALSE(Exists(folder + "saved.txt"));

    // Read back on the next load of the same skin.
    IParam off("is-checked", "false");
    sound->SetParams(&off, 1);
    WriteAll(folder + "saved.txt", saved);
    dlg->LoadSkin_CIO(skin, w.c_str(), 0);
    sound = dlg->FindMenuItem("sound");
    ASSERT_NE(sound, nullptr);
    IParam got("is-checked", "");
    sound->GetParams(&got, 1);
    EXPECT_STREQ(got.value.Get(), "true") << ReadAll(folder + "saved.txt");
}

// Without "orvane.tqf" the load reports it, builds nothing and the quit
// request reaches the message loop. Run in a copy of this program in a
// folder without "cfg".
TEST(SkinLoadNoSystemSkin, ReportsAndQuits)
{
    if (getenv("CORV_SKIN_NO_CFG")) {
        LoadDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_WCLIENT_DIALOG, nullptr));
        dlg.LoadSkin_CIO("", "NoCfg", 0);
        EXPECT_FALSE(dlg.IsSkinLoaded());
        EXPECT_TRUE(dlg.IsQuitting());
        EXPECT_NE(std::string(dlg.GetOptionsDlg()->GetMessageLog()).find(
                      "The orvane.tqf skin file was not found. Please check your installation. "
                      "This file should appear in your orvane/cfg directory."),
                  std::string::npos);
        EXPECT_FALSE(Exists(SkinFile("skin.tqf", "NoCfg")));
        MSG msg;
        int quit = 0;
        DWORD start = GetTickCount();
        while (!quit && GetTickCount() - start < 5000) {
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT)
                    quit = 1;
                else
                    DispatchMessageA(&msg);
            } else {
                Sleep(10);
            }
        }
        EXPECT_TRUE(quit);
        return;
    }
    std::string dir = testsupport::TempDir("corvelle_skin_nocfg");
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string copy = dir + "skin_load_copy.exe";
    ASSERT_TRUE(CopyFileA(self, copy.c_str(), FALSE));
    std::string path = testsupport::BinDir() + ";" + (getenv("PATH") ? getenv("PATH") : "");
    SetEnvironmentVariableA("PATH", path.c_str());
    SetEnvironmentVariableA("CORV_SKIN_NO_CFG", "1");
    testsupport::ProcessResult r = testsupport::RunProcess(
        "\"" + copy + "\" --gtest_filter=SkinLoadNoSystemSkin.*", 60000);
    SetEnvironmentVariableA("CORV_SKIN_NO_CFG", nullptr);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0u);
}

// The client with its core against two servers of one world whose skins
// differ: the question logs the client out, and the answer reconnects to the
// world, which brings the skin again and finds the copy.
class WorldDlg : public CWclientDlg {
public:
    explicit WorldDlg(const std::string& address) : m_address(address) {}
    BOOL OnInitDialog() override
    {
        std::string program = "corvelle.exe";
        char* words[] = {&program[0], &m_address[0], nullptr};
        BOOL ok = InitClientDialog(2, words);
        m_debugOption = 1;
        return ok;
    }
    void SetAddress(const std::string& address) { m_worldAddress = address.c_str(); }

private:
    std::string m_address;
};

std::string WorldFile(const std::string& dir, const char* leaf, const char* skin)
{
    std::string path = dir + leaf;
    std::string text = std::string("world \"Question World\"\ntext skin\n") + skin +
                       "end\non connect\n  skin @skin\nend\n";
    WriteAll(path, text);
    return path;
}

TEST(SkinQuestionWithWorld, LogsOutAsksAndReconnects)
{
    using namespace testsupport;
    g_asked = 0;
    g_answer = "No";
    CWclientDlg::SetSkinQuestionHook(Answer);
    std::string dir = TempDir("corvelle_skin_question");
    HostrelServer a, b;
    ASSERT_TRUE(a.Start("corvelle_skin_question_a", "", WorldFile(dir, "a.world", kSkinA)));
    ASSERT_TRUE(b.Start("corvelle_skin_question_b", "", WorldFile(dir, "b.world", kSkinB)));
    SetUserConfig("guest-login", nullptr, 1);
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    CWclientDlg::ResetConnectOrLaunchFlags();
    auto pumpUntil = [](const std::function<bool()>& done) {
        DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < 20000) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(10);
        }
        return done();
    };
    {
        WorldDlg dlg(a.Address());
        ASSERT_TRUE(dlg.Create(IDD_WCLIENT_DIALOG, nullptr));
        ASSERT_TRUE(pumpUntil([&] { return dlg.IsSkinLoaded() != 0; }));
        std::string folder = SkinFile("", "Question World");
        ASSERT_TRUE(Exists(folder + "skin.tqf"));
        WriteAll(folder + "skin.tqf", kEdited);

        // The world's skin changes (the other server of the world).
        dlg.SetAddress(b.Address());
        EXPECT_EQ(dlg.ParseCommand(".logout", 0, 0), 1);
        EXPECT_EQ(dlg.ParseCommand((".url " + b.Address()).c_str(), 0, 0), 1);
        ASSERT_TRUE(pumpUntil([&] { return g_asked == 1; })) << ReadFileText(b.log);
        EXPECT_TRUE(WaitForText(b.log, "#1 recv BYE", 5000)) << ReadFileText(b.log);
        // The answer reconnected: the world sends its skin again, the copy is used.
        ASSERT_TRUE(pumpUntil([&] {
            return ReadFileText(b.log).find("#2 logged in") != std::string::npos && dlg.IsSkinLoaded() &&
                   dlg.GetSkinModel()->FindSkinWindow("edited") != nullptr;
        })) << ReadFileText(b.log);
        EXPECT_EQ(g_asked, 1);
        EXPECT_EQ(Recorded("Question World"), Hex(StoredChecksum(kSkinB)));
        EXPECT_EQ(ReadFileText(b.log).find("text=\".logout\""), std::string::npos);
        dlg.DestroyWindow();
    }
    CWclientDlg::SetSkinQuestionHook(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // A fresh user folder: no copies or checksums of an earlier run.
    std::string user = testsupport::FreshDir(getenv("CORV_SKIN_NO_CFG") ? "corvelle_skin_load_child"
                                                                       : "corvelle_skin_load_test");
    user.pop_back();
    // The core reads it through the C run-time's environment.
    SetEnvironmentVariableA("MIRELITH_USER_DIR", user.c_str());
    _putenv_s("MIRELITH_USER_DIR", user.c_str());
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOW);
    AfxInitRichEdit2();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
