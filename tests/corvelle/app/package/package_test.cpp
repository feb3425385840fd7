// Packaged games: copies of real programs given "GAMEID" and "GAMEDATA"
// resources (by packgame, or here for the broken cases), read back in this
// process, and the packaged demo game run against the demo world.
#include <gtest/gtest.h>

#include <windows.h>

#include "app/PackagedGame.h"
#include "app/package/PackedId.h"
#include "mirelith/pixels.h"
#include "background.h"
#include "demo_play.h"
#include "hostrel_server.h"
#include "process.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

const unsigned long kWaitMs = 30000;

std::string Archives()
{
    const char* b = std::getenv("CORV_BINARY_DIR");
    return std::string(b ? b : ".") + "\\zip-archives\\";
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Copies of programs live beside the originals, where their DLLs are.
std::string Scratch(const std::string& name)
{
    return BinDir() + "pkgtest-" + std::to_string(GetCurrentProcessId()) + "-" + name + ".exe";
}

struct Resource {
    const char* name;
    std::string bytes;
};

// A copy of packgame.exe with exactly these RT_RCDATA resources.
std::string ModuleWith(const std::string& name, std::initializer_list<Resource> resources)
{
    std::string path = Scratch(name);
    EXPECT_TRUE(CopyFileA((BinDir() + "packgame.exe").c_str(), path.c_str(), FALSE));
    HANDLE h = BeginUpdateResourceA(path.c_str(), FALSE);
    EXPECT_NE(h, nullptr);
    for (const Resource& r : resources)
        EXPECT_TRUE(UpdateResourceA(h, RT_RCDATA, r.name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                    const_cast<char*>(r.bytes.data()), DWORD(r.bytes.size())));
    EXPECT_TRUE(EndUpdateResourceA(h, FALSE));
    return path;
}

std::string StoredId(const std::string& hub, size_t archiveSize)
{
    std::string id;
    EXPECT_TRUE(EncodePackedGameId(hub, uint32_t(archiveSize), &id));
    return id;
}

std::string CurrentDir()
{
    char buf[MAX_PATH];
    GetCurrentDirectoryA(sizeof buf, buf);
    return buf;
}

// packgame makes a packaged copy of the client.
std::string PackDemo(const std::string& name)
{
    std::string out = Scratch(name);
    ProcessResult r = RunProcess(Quote(BinDir() + "packgame.exe") + " " + Quote(BinDir() + "corvelle.exe") +
                                     " Demo.World " + Quote(Archives() + "demo-game.zip") + " " + Quote(out),
                                 60000);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0u);
    return out;
}

// The window of the process with the title (a shown one when visible), up to 30 s.
HWND WaitForWindow(DWORD pid, const char* title, bool visible)
{
    HWND found = nullptr;
    demoplay::WaitFor([&] {
        found = visible ? demoplay::ShownTitled(pid, title) : demoplay::Titled(pid, title);
        return found != nullptr;
    }, 30000);
    return found;
}

// The options window once the skin's main window shows: it is made again
// then, owned by that window, so one found earlier may be gone.
HWND WaitForOptionsOf(DWORD pid, HWND main)
{
    HWND found = nullptr;
    demoplay::WaitFor([&] {
        found = demoplay::TopWindow(pid, [&](HWND h) {
            return GetWindow(h, GW_OWNER) == main && demoplay::WindowText(h) == "Options and Messages";
        });
        return found != nullptr;
    }, 30000);
    return found;
}

// The packaged demo game's hub splash (its caption is the hub page's title).
const char kSplashTitle[] = "Demo World: log in";

struct FindChild {
    const char* cls;
    const char* text;   // null: any
    std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lp)
{
    FindChild* f = reinterpret_cast<FindChild*>(lp);
    char cls[64] = "", text[128] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    GetWindowTextA(hwnd, text, sizeof text);
    if (_stricmp(cls, f->cls) == 0 && IsWindowVisible(hwnd) && (!f->text || strcmp(text, f->text) == 0))
        f->found.push_back(hwnd);
    return TRUE;
}

// The visible controls of a class (and caption) on the page the splash shows, in
// the page's order; waits for them to be there.
std::vector<HWND> PageControls(HWND splash, const char* cls, const char* text)
{
    FindChild f = {cls, text, {}};
    for (int i = 0; i < 100 && f.found.empty(); ++i) {
        EnumChildWindows(splash, CollectChild, reinterpret_cast<LPARAM>(&f));
        if (f.found.empty())
            Sleep(100);
    }
    return f.found;
}

// Presses a submit button of the page the splash shows.
bool PressPageButton(HWND splash, const char* caption)
{
    std::vector<HWND> b = PageControls(splash, "Button", caption);
    if (b.empty())
        return false;
    SendMessageA(b[0], BM_CLICK, 0, 0);
    return true;
}

// The one folder below the scratch user's skins folder that holds the hub page.
std::string SkinFolder(const std::string& user)
{
    std::string found;
    for (const std::string& n : NamesIn(user + "skins\\")) {
        std::string dir = user + "skins\\" + n + "\\";
        if (GetFileAttributesA((dir + "hub.html").c_str()) != INVALID_FILE_ATTRIBUTES) {
            EXPECT_TRUE(found.empty()) << n;
            found = dir;
        }
    }
    return found;
}

void SetWriteTime(const std::string& path, const FILETIME& t)
{
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &t));
    CloseHandle(h);
}

FILETIME WriteTime(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA fa = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &fa);
    return fa.ftLastWriteTime;
}

FILETIME Shifted(FILETIME t, long long seconds)
{
    ULARGE_INTEGER u;
    u.LowPart = t.dwLowDateTime;
    u.HighPart = t.dwHighDateTime;
    u.QuadPart += seconds * 10000000LL;
    t.dwLowDateTime = u.LowPart;
    t.dwHighDateTime = u.HighPart;
    return t;
}

} // namespace

// ---- reading the resources ----

TEST(PackagedModule, IdCountsOnlyWithAnArchive)
{
    const std::string zip = ReadFileText(Archives() + "basic.zip");
    ASSERT_FALSE(zip.empty());
    const std::string id = StoredId("Maker.Game", zip.size());
    struct Case {
        const char* label;
        std::string module;
        const char* hub;   // null: not a packaged game
    } cases[] = {
        {"both", ModuleWith("both", {{"GAMEID", id}, {"GAMEDATA", zip}}), "Maker.Game"},
        {"no archive", ModuleWith("noarchive", {{"GAMEID", id}}), nullptr},
        {"no id", ModuleWith("noid", {{"GAMEDATA", zip}}), nullptr},
        {"168 characters", ModuleWith("long", {{"GAMEID", std::string(168, 'Q')}, {"GAMEDATA", zip}}), nullptr},
        {"12 characters", ModuleWith("odd", {{"GAMEID", id.substr(0, 8) + "QQQQ"}, {"GAMEDATA", zip}}), nullptr},
        // The first pass is seeded with the archive's size: another archive
        // does not read as this game.
        {"other archive", ModuleWith("other", {{"GAMEID", id}, {"GAMEDATA", zip + "x"}}), "?"},
        {"plain program", BinDir() + "packgame.exe", nullptr},
        {"missing module", BinDir() + "no-such-module.exe", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const char* got = ReadPackedGameId(c.module.c_str());
        if (!c.hub)
            EXPECT_EQ(got, nullptr);
        else if (std::string(c.hub) == "?")
            EXPECT_TRUE(!got || std::string(got) != "Maker.Game");
        else
            EXPECT_STREQ(got, c.hub);
    }
    EXPECT_EQ(ReadPackedGameId(nullptr), nullptr);   // this test program
    for (const Case& c : cases)
        if (c.module.find("pkgtest-") != std::string::npos)
            DeleteFileA(c.module.c_str());
}

// Extraction into a folder made for it; the current directory stays. A
// corrupt entry or a refused name makes the result 0, the rest still lands.
TEST(PackagedModule, ExtractsIntoTheFolderAndReportsFailedEntries)
{
    struct Case {
        const char* archive;
        int result;
        std::set<std::string> names;
    } cases[] = {
        {"tree.zip", 1, {"outer", "hello.txt"}},
        {"corrupt.zip", 0, {"stored.txt", "hello.txt"}},
        {"hostile.zip", 0, {"good.txt"}},
    };
    std::string parent = TempDir("pkg-extract");
    std::set<std::string> folders = NamesIn(parent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        std::string zip = ReadFileText(Archives() + c.archive);
        std::string module = ModuleWith("extract", {{"GAMEID", StoredId("Maker.Game", zip.size())}, {"GAMEDATA", zip}});
        std::string folder = parent + c.archive + "-" + std::to_string(GetTickCount());
        std::string before = CurrentDir();
        EXPECT_EQ(ExtractPackedGameData(module.c_str(), folder.c_str()), c.result);
        EXPECT_EQ(CurrentDir(), before);
        EXPECT_EQ(NamesIn(folder + "\\"), c.names);
        folders.insert(folder.substr(parent.size()));
        EXPECT_EQ(NamesIn(parent), folders);   // nothing beside the folder
        DeleteFileA(module.c_str());
    }
    // No archive: nothing to extract.
    EXPECT_EQ(ExtractPackedGameData((BinDir() + "packgame.exe").c_str(), (parent + "none").c_str()), 0);
    EXPECT_EQ(ExtractPackedGameData(nullptr, nullptr), 0);
}

// ---- the packaged demo game ----

TEST(PackagedDemo, PackerOutputReadsBack)
{
    std::string exe = PackDemo("read");
    EXPECT_STREQ(ReadPackedGameId(exe.c_str()), "Demo.World");
    std::string dir = TempDir("pkg-demo-read");
    std::string folder = dir + "game";
    std::string before = CurrentDir();
    EXPECT_EQ(ExtractPackedGameData(exe.c_str(), folder.c_str()), 1);
    EXPECT_EQ(CurrentDir(), before);
    EXPECT_EQ(ReadFileText(folder + "\\hub.html"), ReadFileText(SourceDir() + "demo\\package\\hub.html"));
    EXPECT_EQ(ReadFileText(folder + "\\notes\\commands.txt"),
              ReadFileText(SourceDir() + "demo\\package\\notes\\commands.txt"));
    DeleteFileA(exe.c_str());

    // A hostile archive or a bad hub path is not packed.
    std::string bad = Scratch("bad");
    for (const std::string& args : {std::string(" Demo.World ") + Quote(Archives() + "hostile.zip"),
                                    std::string(" \"Demo World\" ") + Quote(Archives() + "basic.zip"),
                                    std::string(" Demo.World ") + Quote(Archives() + "truncated.zip")}) {
        ProcessResult r = RunProcess(Quote(BinDir() + "packgame.exe") + " " + Quote(BinDir() + "corvelle.exe") +
                                         args + " " + Quote(bad),
                                     60000);
        EXPECT_EQ(r.exitCode, 1u) << args;
        EXPECT_EQ(GetFileAttributesA(bad.c_str()), INVALID_FILE_ATTRIBUTES) << args;
    }
}

// The packaged demo game unpacks into its skin folder, never contacts the
// pager, shows its hub page in the splash, joins the world it is given once
// the player plays as a guest there, and shows the world's skin.
TEST(PackagedDemo, RunsAgainstTheDemoWorld)
{
    std::string exe = PackDemo("run");
    std::string user = TempDir(std::string("pkg-demo-user-") + std::to_string(GetTickCount64()));
    SetEnvironmentVariableA("MIRELITH_USER_DIR", user.c_str());
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    HostrelServer world;
    ASSERT_TRUE(world.Start("pkg-demo-world", std::string(), DemoWorld()));

    BackgroundProcess client;
    ASSERT_TRUE(client.Start(Quote(exe) + " " + world.Address()));
    HWND splash = WaitForWindow(DWORD(client.Pid()), kSplashTitle, true);
    ASSERT_NE(splash, nullptr);
    Sleep(500);
    EXPECT_EQ(ReadFileText(world.log).find("connected from"), std::string::npos) << ReadFileText(world.log);
    ASSERT_TRUE(PressPageButton(splash, "Play as a guest"));
    ASSERT_TRUE(WaitForText(world.log, "logged in as", kWaitMs)) << ReadFileText(world.log);
    HWND main = WaitForWindow(DWORD(client.Pid()), "Demo World", true);
    EXPECT_NE(main, nullptr);
    // The skin's main window shown: the splash goes.
    for (DWORD until = GetTickCount() + kWaitMs; IsWindowVisible(splash) && GetTickCount() < until;)
        Sleep(50);
    EXPECT_FALSE(IsWindowVisible(splash));

    std::string skin = SkinFolder(user);
    ASSERT_FALSE(skin.empty());
    EXPECT_EQ(NamesIn(skin), (std::set<std::string>{"hub.html", "hub.css", "hubstub.html", "hubstub-out.html", "notes"}));
    EXPECT_EQ(ReadFileText(skin + "hub.css"), ReadFileText(SourceDir() + "demo\\package\\hub.css"));

    HWND options = WaitForOptionsOf(DWORD(client.Pid()), main);
    ASSERT_NE(options, nullptr);
    PostMessageA(options, WM_COMMAND, 32774, 0);   // "&Quit"
    unsigned long code = 1;
    ASSERT_TRUE(client.Wait(kWaitMs, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_NE(ReadFileText(world.log).find("recv BYE"), std::string::npos) << ReadFileText(world.log);
    DeleteFileA(exe.c_str());
}

std::string Crypt(const char* password, int level)
{
    char* c = PwordCrypt(password, 0, level);
    std::string s = c ? c : "";
    std::free(c);
    return s;
}

// The demo world's account from the packaged game's splash, as a player
// types it: a wrong password is refused, the right one joins and is saved,
// with no password or crypt in the clear; the next start logs in with it.
TEST(PackagedDemo, LogsInWithTheDemoAccount)
{
    std::string exe = PackDemo("account");
    std::string user = TempDir(std::string("pkg-account-user-") + std::to_string(GetTickCount64()));
    SetEnvironmentVariableA("MIRELITH_USER_DIR", user.c_str());
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    HostrelServer world;
    ASSERT_TRUE(world.Start("pkg-account-world", std::string(), DemoWorld()));
    const std::string joined = "logged in as explorer", refused = "gave a wrong password for explorer";
    auto quit = [&](BackgroundProcess& client) {
        HWND main = WaitForWindow(DWORD(client.Pid()), "Demo World", true);
        ASSERT_NE(main, nullptr);
        HWND options = WaitForOptionsOf(DWORD(client.Pid()), main);
        ASSERT_NE(options, nullptr);
        PostMessageA(options, WM_COMMAND, 32774, 0);   // "&Quit"
        unsigned long code = 1;
        ASSERT_TRUE(client.Wait(kWaitMs, &code));
        EXPECT_EQ(code, 0u);
    };
    {
        BackgroundProcess client;
        ASSERT_TRUE(client.Start(Quote(exe) + " " + world.Address()));
        HWND splash = WaitForWindow(DWORD(client.Pid()), kSplashTitle, true);
        ASSERT_NE(splash, nullptr);
        std::vector<HWND> fields = PageControls(splash, "Edit", nullptr);
        ASSERT_EQ(fields.size(), 2u);
        SendMessageA(fields[0], WM_SETTEXT, 0, (LPARAM) "explorer");
        SendMessageA(fields[1], WM_SETTEXT, 0, (LPARAM) "wrong");
        ASSERT_TRUE(PressPageButton(splash, "Log in"));
        ASSERT_TRUE(WaitForText(world.log, refused, kWaitMs)) << ReadFileText(world.log);
        Sleep(1000);
        EXPECT_EQ(CountOf(ReadFileText(world.log), refused), 1u);   // a new key: no retry
        EXPECT_TRUE(IsWindowVisible(splash));
        EXPECT_TRUE(client.Running());

        fields = PageControls(splash, "Edit", nullptr);
        ASSERT_EQ(fields.size(), 2u);
        SendMessageA(fields[0], WM_SETTEXT, 0, (LPARAM) "explorer");
        SendMessageA(fields[1], WM_SETTEXT, 0, (LPARAM) "lantern");
        ASSERT_TRUE(PressPageButton(splash, "Log in"));
        ASSERT_TRUE(WaitForText(world.log, joined, kWaitMs)) << ReadFileText(world.log);
        EXPECT_NE(WaitForWindow(DWORD(client.Pid()), "Demo World", true), nullptr);
        quit(client);
    }
    std::string config = ReadFileText(user + "cfg\\config.txt");
    EXPECT_NE(config.find("key-info"), std::string::npos) << config;
    EXPECT_NE(config.find("explorer"), std::string::npos) << config;
    for (const std::string& secret : {std::string("lantern"), Crypt("lantern", 2), Crypt("lantern", 1)}) {
        EXPECT_EQ(config.find(secret), std::string::npos) << config;
        EXPECT_EQ(ReadFileText(user + "cfg\\key.txt").find(secret), std::string::npos);
        EXPECT_EQ(ReadFileText(user + "cfg\\keys\\explorer.key").find(secret), std::string::npos);
    }
    // The next start logs in with the saved password by itself.
    {
        BackgroundProcess client;
        ASSERT_TRUE(client.Start(Quote(exe) + " " + world.Address()));
        ASSERT_TRUE(WaitForText(world.log, "#3 logged in as explorer", kWaitMs)) << ReadFileText(world.log);
        EXPECT_NE(WaitForWindow(DWORD(client.Pid()), "Demo World", true), nullptr);
        quit(client);
    }
    DeleteFileA(exe.c_str());
}

// Without an address the splash shows and the game waits for the player;
// the pager is never started. Closing the splash ends the game.
TEST(PackagedDemo, WithoutAnAddressWaitsOnTheSplash)
{
    std::string exe = PackDemo("alone");
    std::string user = TempDir(std::string("pkg-alone-user-") + std::to_string(GetTickCount64()));
    SetEnvironmentVariableA("MIRELITH_USER_DIR", user.c_str());
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    BackgroundProcess client;
    ASSERT_TRUE(client.Start(Quote(exe)));
    HWND splash = WaitForWindow(DWORD(client.Pid()), kSplashTitle, true);
    ASSERT_NE(splash, nullptr);
    HWND options = WaitForWindow(DWORD(client.Pid()), "Options and Messages", false);
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(IsWindowVisible(options));
    // The page's forms are there.
    EXPECT_EQ(PageControls(splash, "Edit", nullptr).size(), 2u);
    EXPECT_EQ(PageControls(splash, "Button", "Log in").size(), 1u);
    EXPECT_TRUE(client.Running());
    EXPECT_FALSE(SkinFolder(user).empty());
    PostMessageA(splash, WM_CLOSE, 0, 0);
    unsigned long code = 1;
    ASSERT_TRUE(client.Wait(kWaitMs, &code));
    EXPECT_EQ(code, 0u);
    DeleteFileA(exe.c_str());
}

// The archive is unpacked again only when the program is newer than the
// hub stub page "hubstub-out.html", which then goes.
TEST(PackagedDemo, UnpacksAgainOnlyForANewerProgram)
{
    std::string exe = PackDemo("stub");
    std::string user = TempDir(std::string("pkg-stub-user-") + std::to_string(GetTickCount64()));
    SetEnvironmentVariableA("MIRELITH_USER_DIR", user.c_str());
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    std::string worldFile = TempDir("pkg-stub-world") + "quit.world";
    ASSERT_TRUE(WriteFileText(worldFile, "world \"Quit World\"\non connect\n  quit\nend\n"));
    HostrelServer world;
    ASSERT_TRUE(world.Start("pkg-stub-host", std::string(), worldFile));
    // Each run plays as a guest from the splash; the world ends it.
    auto run = [&] {
        BackgroundProcess client;
        ASSERT_TRUE(client.Start(Quote(exe) + " " + world.Address()));
        HWND splash = WaitForWindow(DWORD(client.Pid()), kSplashTitle, true);
        ASSERT_NE(splash, nullptr);
        ASSERT_TRUE(PressPageButton(splash, "Play as a guest"));
        unsigned long code = 1;
        EXPECT_TRUE(client.Wait(kWaitMs, &code));
        EXPECT_EQ(code, 0u);
    };
    run();
    std::string skin = SkinFolder(user);
    ASSERT_FALSE(skin.empty());
    const std::string hub = ReadFileText(skin + "hub.html");
    ASSERT_FALSE(hub.empty());
    FILETIME program = WriteTime(exe);

    // A stub page newer than the program: nothing is unpacked (the splash
    // makes the page again from the changed content, which is newer).
    const std::string changed = "<title>Demo World: log in</title>changed";
    ASSERT_TRUE(WriteFileText(skin + "hub.html", changed));
    SetWriteTime(skin + "hub.html", Shifted(program, 5));
    ASSERT_TRUE(WriteFileText(skin + "hubstub-out.html", "stub"));
    SetWriteTime(skin + "hubstub-out.html", Shifted(program, 1));
    run();
    EXPECT_EQ(ReadFileText(skin + "hub.html"), changed);
    EXPECT_NE(ReadFileText(skin + "hubstub-out.html").find("changed"), std::string::npos);

    // Equal times: still nothing.
    SetWriteTime(skin + "hubstub-out.html", program);
    run();
    EXPECT_EQ(ReadFileText(skin + "hub.html"), changed);

    // The program newer by one second: the stub goes, everything is unpacked,
    // and the page is made from the game's own files.
    SetWriteTime(skin + "hubstub-out.html", Shifted(program, -1));
    run();
    EXPECT_EQ(ReadFileText(skin + "hub.html"), hub);
    std::string page = ReadFileText(skin + "hubstub-out.html");
    EXPECT_EQ(page.find("changed"), std::string::npos);
    EXPECT_NE(page.find("explorer"), std::string::npos);
    DeleteFileA(exe.c_str());
}
