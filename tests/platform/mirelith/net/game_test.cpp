// The core's world model for real: a client object plays the test game on
// hostrel over loopback. Icons are loaded, prepared and freed through the
// client's call-backs, the map view's records come in drawing order, stats and
// verbs read as RVStat, completion answers from the world's verbs and objects,
// and clicks and drops reach the world as its verbs.
#include <gtest/gtest.h>

#include "mirelith/config.h"

#include "background.h"
#include "hostrel_server.h"
#include "net_support.h"
#include "process.h"

#include "peer.h"

#include "mirelith/client.h"
#include "mirelith/events.h"
#include "mirelith/icons.h"
#include "mirelith/orvanelib.h"
#include "mirelith/pixels.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace testsupport;
using nettest::PumpUntil;

namespace {

constexpr UINT kSocketMsg = 2024, kLookupMsg = 2025, kTimeMsg = 2026;

// Runs on the thread that created the window, which is also the one the tests pump on. The
// call-backs a Player gets from here therefore share the test's thread, and its members need no
// lock.
LRESULT CALLBACK EventWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kSocketMsg: SocketLib::Event_io(wp, lp); return 0;
    case kLookupMsg: SocketLib::Event_nslookup(wp, lp); return 0;
    case kTimeMsg: TimeLib::Event_io(wp); return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

// The class name differs from the one in client_test.cpp, since a name can be registered only once
// if both are linked into one program. The window is made on first use and shared by the tests
// that follow.
HWND EventWindow()
{
    static HWND wnd = nullptr;
    if (!wnd) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = EventWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "CoreGameTestEvents";
        RegisterClassA(&wc);
        wnd = CreateWindowA("CoreGameTestEvents", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                            nullptr);
    }
    return wnd;
}

// Joins with a bar between the texts: get and gaze become "get|gaze". A null entry is shown as
// "(null)", because building a std::string from a null pointer is undefined.
std::string Join(const char** texts, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += (i ? "|" : "") + std::string(texts[i] ? texts[i] : "(null)");
    return s;
}

// Keeps icons as the client does: a table by id, each frame given a registry
// slot when prepared (the slot freed last is reused first).
class Player : public VulkClientServer, public nettest::CallLog {
public:
    // Owns the icons. LoadIcon_CIO makes one, FreeIcon_CIO deletes it, and the destructor deletes
    // those still left; the pointers handed to the core are only lent.
    std::map<uint32_t, TQIcon*> icons;
    // Used as a stack: FreeIcon_CIO pushes the slots of an icon's frames and PrepareIcon_CIO takes
    // from the back before it opens new ones.
    std::vector<unsigned> freeSlots;
    unsigned nextSlot = 0;
    int mapRefreshes = 0, statRefreshes = 0;

    ~Player() override
    {
        for (auto& e : icons)
            delete e.second;
    }

    // Returns an empty icon for the core to fill; PrepareIcon_CIO comes once its frames are there.
    // An id that is still loaded leaves "Duplicate icon" in the log, which a test checks for.
    TQIcon* LoadIcon_CIO(uint32_t id) override
    {
        calls.push_back("LoadIcon " + std::to_string(id));
        if (icons.count(id))
            calls.push_back("Duplicate icon");
        return icons[id] = new TQIcon;
    }
    // The call is recorded even for an unknown id, which then changes nothing. The slots live in
    // the frames, so they are collected before the icon is deleted.
    void FreeIcon_CIO(uint32_t id) override
    {
        calls.push_back("FreeIcon " + std::to_string(id));
        auto it = icons.find(id);
        if (it == icons.end())
            return;
        for (int g = 0; g < it->second->GetGraphicCount(); ++g)
            for (int f = 0; f < it->second->GetGraphic(g)->GetFrameCount(); ++f)
                freeSlots.push_back(it->second->GetGraphic(g)->GetFrame(f)->slot);
        delete it->second;
        icons.erase(it);
    }
    // The icon must have been loaded, as at() throws for an unknown id. Each graphic is sorted
    // before its frames are walked, so the slots follow the order that sort() leaves.
    void PrepareIcon_CIO(uint32_t id) override
    {
        calls.push_back("PrepareIcon " + std::to_string(id));
        TQIcon* icon = icons.at(id);
        for (int g = 0; g < icon->GetGraphicCount(); ++g) {
            TQGraphic* gr = icon->GetGraphic(g);
            gr->sort();
            for (int f = 0; f < gr->GetFrameCount(); ++f) {
                // Takes a new number first and gives it back if a freed slot is waiting. With
                // nextSlot at 9 and slots 4 and 7 free, the frame gets 7 and nextSlot is 9 again.
                unsigned slot = nextSlot++;
                if (!freeSlots.empty()) {
                    slot = freeSlots.back();
                    freeSlots.pop_back();
                    --nextSlot;
                }
                gr->GetFrame(f)->slot = slot;
            }
        }
    }
    // An id without an icon is a normal answer here, so this returns null, unlike the at() used
    // when preparing.
    TQIcon* FindIcon_CIO(uint32_t id) override
    {
        auto it = icons.find(id);
        return it == icons.end() ? nullptr : it->second;
    }
    void PutsDebug_CIO(const char* text) override { calls.push_back(std::string("Debug ") + text); }
    void PutsControl_CIO(const char* text, const char*) override
    {
        calls.push_back(std::string("Output ") + text);
        if (onOutput)
            onOutput();
    }
    // Runs inside PutsControl_CIO, right after the text is recorded. A test can thereby act at the
    // exact point in the world's message stream where an output is handled; unset, it does
    // nothing.
    std::function<void()> onOutput;
    void PutsControlObject_CIO(Cid object, const char* target) override
    {
        calls.push_back("ControlObject " + std::to_string(object.id) + ":" + std::to_string(object.type) + " " +
                        (target ? target : "(null)"));
    }
    void PutsSystem_CIO(const char* text, int) override { calls.push_back(std::string("System ") + text); }
    // The fields in order are the map's id, shown, the view's size, x and y, w and h, then a and
    // b. The game's first view reads "MapView (default) 1 4x3 0,0 4x3 0,0", where a null id is
    // written as "(default)".
    void SetMapView_CIO(const char* id, signed char shown, short vw, short vh, int x, int y, int w, int h,
                        int a, int b) override
    {
        char buf[160];
        std::snprintf(buf, sizeof buf, "MapView %s %d %dx%d %d,%d %dx%d %d,%d", id ? id : "(default)", shown, vw, vh,
                      x, y, w, h, a, b);
        calls.push_back(buf);
    }
    void SetIconSize_CIO(unsigned short w, unsigned short h, unsigned short f) override
    {
        calls.push_back("IconSize " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(f));
    }
    void SetMouseMode_CIO(signed char mode) override { calls.push_back("MouseMode " + std::to_string(mode)); }
    void RefreshMaps_CIO() override { ++mapRefreshes; }
    void RefreshStats_CIO() override { ++statRefreshes; }
    void ShowChoices_CIO(const char** choices, int count) override
    {
        calls.push_back("Choices " + Join(choices, count));
    }
    void SetInputText_CIO(const char* text) override { calls.push_back(std::string("SetInput [") + text + "]"); }
    void ReplaceInputText_CIO(const char* o, const char* n) override
    {
        calls.push_back(std::string("Replace [") + o + "] [" + n + "]");
    }
    bool PromptListReady_CIO(const char** values, int count) override
    {
        calls.push_back("ArgValues " + Join(values, count));
        return true;
    }
    void Quit_CIO() override { calls.push_back("Quit"); }

    // Reads from the file's current position and does not close it. A size of zero or less gives
    // an empty string, and a short file gives just the bytes that were there.
    static std::string Read(FILE* f, long size)
    {
        std::string s(size_t(size > 0 ? size : 0), '\0');
        s.resize(std::fread(&s[0], 1, s.size(), f));
        return s;
    }
    void PutsControlFile_CIO(FILE* f, long size, uint32_t crc, unsigned char kind, const char* name,
                             const char* target) override
    {
        calls.push_back(std::string("File ") + target + " " + name + " kind=" + std::to_string(kind) +
                        " crc=" + std::to_string(crc) + " | " + Read(f, size));
    }
    void BrowseResource_CIO(FILE* f, long size, uint32_t, unsigned char kind, const char* name,
                            const char* options) override
    {
        calls.push_back(std::string("BrowseFile ") + name + " " + options + " kind=" + std::to_string(kind) +
                        " | " + Read(f, size));
    }
    void ExtractResource_CIO(FILE* f, long size, uint32_t, unsigned char, const char* name) override
    {
        calls.push_back(std::string("Extract ") + name + " | " + Read(f, size));
    }
    // Writes a prompt as one line: "Prompt text [.prompt ] Your name|Guest|What shall we call
    // you?|-". The last field is "none" when no answer is allowed, and more is whatever a kind
    // adds after it.
    bool Prompted(const char* kind, const char* cmd, const char* label, const char* def, const char* help,
                  bool none, const std::string& more = std::string())
    {
        calls.push_back(std::string("Prompt ") + kind + " [" + cmd + "] " + label + "|" + def + "|" + help + "|" +
                        (none ? "none" : "-") + more);
        return true;
    }
    bool PromptText_CIO(const char* c, const char* l, const char* d, const char* h, bool n) override
    {
        return Prompted("text", c, l, d, h, n);
    }
    bool PromptCommandText_CIO(const char* c, const char* l, const char* d, const char* h, bool n) override
    {
        return Prompted("password", c, l, d, h, n);
    }
    bool PromptMessage_CIO(const char* c, const char* l, const char* d, const char* h, bool n) override
    {
        return Prompted("message", c, l, d, h, n);
    }
    bool PromptColor_CIO(const char* c, const char* l, const char* d, const char* h, bool n) override
    {
        return Prompted("color", c, l, d, h, n);
    }
    // The bounds are cut to whole numbers, so 1 and 120 add "|1-120" to the line.
    bool PromptNum_CIO(const char* c, const char* l, const char* d, const char* h, bool n, float lo,
                       float hi) override
    {
        return Prompted("number", c, l, d, h, n, "|" + std::to_string(int(lo)) + "-" + std::to_string(int(hi)));
    }
    // The prompt itself carries no values. They are asked for here with the prompt's own command
    // text and arrive later through PromptListReady_CIO as an "ArgValues" line.
    bool PromptList_CIO(const char* c, const char* l, const char* d, const char* h, bool n) override
    {
        Prompted("list", c, l, d, h, n);
        return GetCommandArgValuesList(c);
    }
    bool PromptAlert_CIO(const char* c, const char* l, const char* d, const char* h, bool n) override
    {
        Prompted("alert", c, l, d, h, n);
        return GetCommandArgValuesList(c);
    }
    // Adds which files are wanted, "images", "sounds" or both. With neither there is still a bar
    // at the end of the line.
    bool PromptFile_CIO(const char* c, const char* l, const char* d, const char* h, bool n, bool images,
                        bool sounds, int) override
    {
        return Prompted("file", c, l, d, h, n, std::string("|") + (images ? "images" : "") + (sounds ? "sounds" : ""));
    }
    void DestroyPopups_CIO() override { calls.push_back("DestroyPopups"); }
    // Logs the size it was told and the first four bytes it read, enough to see that the file
    // starts as it should without writing sound data into the log.
    void StoreSound_CIO(uint32_t id, int kind, FILE* f, long size) override
    {
        std::string bytes = Read(f, size);
        calls.push_back("StoreSound " + std::to_string(id) + " kind=" + std::to_string(kind) + " " +
                        std::to_string(size) + " " + bytes.substr(0, 4));
    }
    int SoundCommand_CIO(Sound* s) override
    {
        char buf[160];
        std::snprintf(buf, sizeof buf, "Sound %u repeat=%u channel=%d volume=%u pan=%d env=%d falloff=%g",
                      unsigned(s->id), unsigned(s->repeat), s->channel, unsigned(s->volume), s->pan,
                      s->environment, double(s->falloff));
        calls.push_back(buf);
        return 1;
    }
    void StopSounds_CIO() override { calls.push_back("StopSounds"); }
    // Identifies the question asked last, and has to be given back to ContinueWithDownload or
    // ContinueWithRun. A new question replaces it, so a test answers one before it causes the
    // next.
    INT_PTR lastOpaque = 0;
    bool ConfirmDownload_CIO(const char* file, INT_PTR, INT_PTR opaque) override
    {
        calls.push_back(std::string("ConfirmDownload ") + file);
        lastOpaque = opaque;
        return true;
    }
    bool ConfirmRun_CIO(const char* path, INT_PTR, INT_PTR opaque) override
    {
        calls.push_back(std::string("ConfirmRun ") + path);
        lastOpaque = opaque;
        return true;
    }
    void DownloadProgress_CIO(const char* name, long total, long done) override
    {
        calls.push_back(std::string("Progress ") + name + " " + std::to_string(done) + "/" + std::to_string(total));
    }
    void DownloadDone_CIO() override { calls.push_back("DownloadDone"); }
    // Set by a test to have CancelUpload called from inside the progress call-back that reports 0
    // bytes done, before a piece is reported as sent.
    int cancelUploadAtStart = 0;
    void UploadProgress_CIO(const char* name, long total, long done) override
    {
        calls.push_back(std::string("Upload ") + name + " " + std::to_string(done) + "/" + std::to_string(total));
        if (done == 0 && cancelUploadAtStart)
            CancelUpload();
    }
    void UploadDone_CIO() override { calls.push_back("UploadDone"); }
    void RunLink_CIO(FILE* f, long size, uint32_t, unsigned char, const char* name) override
    {
        calls.push_back(std::string("RunLink ") + name + " | " + Read(f, size));
    }
    // Process handles by id, kept open after the start so that the exit code can still be read
    // when the process has ended.
    std::map<DWORD, HANDLE> processes;
    // Puts every argument in quotes, since paths may hold blanks. The child gets a copy of this
    // process's environment, so a token meant for it has to be set by the time this call-back
    // runs.
    bool StartServerProcess_SIO(const char* t1, const char* t2, const char** args, int count, DWORD* pid) override
    {
        std::string cmd = "\"" + BinDir() + "hostrel.exe\" \"" + t1 + "\" \"" + t2 + "\"";
        for (int i = 0; i < count; ++i)
            cmd += std::string(" \"") + args[i] + "\"";
        // With no buffer the function returns the size needed, the ending zero included, or 0 for
        // a variable that is not set. More than 16 thus means a token of at least 16 characters;
        // the log says that it exists but not what it is.
        calls.push_back("StartServer " + std::string(t1) + " " + t2 + " token=" +
                        (GetEnvironmentVariableA("HOSTREL_HOST_TOKEN", nullptr, 0) > 16 ? "set" : "none"));
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        // CreateProcessA takes the command line through a non-const pointer, so it gets a copy of
        // its own with the ending zero added.
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back('\0');
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
            return false;
        // The thread handle is of no further use. The process handle is kept for the two methods
        // below.
        CloseHandle(pi.hThread);
        processes[pi.dwProcessId] = pi.hProcess;
        *pid = pi.dwProcessId;
        return true;
    }
    // False means that there is no code to report: the process is unknown, cannot be asked, or is
    // still running. The code is written only when the result is true.
    bool GetProcessExitCode_SIO(DWORD pid, int* code) override
    {
        auto it = processes.find(pid);
        DWORD c = 0;
        if (it == processes.end() || !GetExitCodeProcess(it->second, &c) || c == STILL_ACTIVE)
            return false;
        *code = int(c);
        return true;
    }
    // TerminateProcess returns before the process is gone, so this waits up to five seconds for
    // the end. The handle is closed and forgotten afterwards, and a second call for the same id
    // returns false.
    bool KillProcess_SIO(DWORD pid) override
    {
        auto it = processes.find(pid);
        if (it == processes.end())
            return false;
        calls.push_back("KillProcess");
        bool ok = TerminateProcess(it->second, 0) != 0;
        WaitForSingleObject(it->second, 5000);
        CloseHandle(it->second);
        processes.erase(it);
        return ok;
    }
    // Run counts can be foretold but times cannot, so times are checked and not printed. "(bad
    // times)" follows an entry whose real time is negative or whose own CPU time exceeds its total
    // by more than a rounding error.
    void ShowProfile_CIO(unsigned char mode, ProfileInfo* r, int count) override
    {
        std::string t = "Profile " + std::to_string(mode);
        for (int i = 0; i < count; ++i)
            t += std::string(" ") + r[i].name + "=" + std::to_string(r[i].calls) +
                 (r[i].realTime >= 0 && r[i].selfCpu <= r[i].totalCpu + 1e-6 ? "" : "(bad times)");
        calls.push_back(t);
    }
    // Reduces traffic figures, which differ from run to run, to words a test can compare: "some"
    // needs both incoming figures above zero, and "more" needs the first outgoing figure to exceed
    // the first incoming one.
    void NetworkProfileResult_SIO(NetworkProfileInfo* r, int count) override
    {
        std::string t = "NetProfile";
        for (int i = 0; i < count; ++i)
            t += std::string(" ") + (r[i].type ? r[i].type : "-") + ":" + r[i].name + " in=" +
                 (r[i].in[0] > 0 && r[i].in[1] > 0 ? "some" : "none") + " out=" +
                 (r[i].out[0] > r[i].in[0] && r[i].out[1] > 0 ? "more" : "less");
        calls.push_back(t);
    }
    // The answer to a world that asks for external libraries. The hosting test shows that -1 turns
    // the world down and 1 lets it start.
    int allowLibraries = -1;
    int AllowExternalLibraries_SIO() override
    {
        calls.push_back("AllowLibraries");
        return allowLibraries;
    }
    void ServerPortChanged_SIO(int port, int) override { calls.push_back("PortChanged " + std::to_string(port)); }
    void SetServerMode_SIO(int mode) override { calls.push_back("ServerMode " + std::to_string(mode)); }
    void ServerShutdown_SIO() override { calls.push_back("ServerShutdown"); }
    bool LoginResult_CIO(int result, const char* text) override
    {
        calls.push_back("LoginResult " + std::to_string(result) + " " + text);
        return true;
    }
    bool LoginFailed_CIO() override
    {
        calls.push_back("LoginFailed");
        return false;
    }
    void PutsStatus_CIO(const char* text) override { calls.push_back(std::string("Status ") + text); }
    // Records the link and passes it on to the core, which turns one like "?count" into a command
    // for the world.
    bool HandleLink_CIO(const char* link) override
    {
        calls.push_back(std::string("HandleLink ") + link);
        return HandleLink(link);
    }
    void InstallFont_CIO(FILE*, long, uint32_t, unsigned char, const char* name) override
    {
        calls.push_back(std::string("Font ") + name);
    }
};

class CoreGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh user folder: the resource cache starts empty.
        user = TempDir(std::string("core-game-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        _putenv_s("MIRELITH_USER_DIR", user.c_str());
        // A cached copy left by an earlier run would keep the client from asking for the file, and
        // the tests that watch for that request would fail.
        for (const char* f : {"notes.txt", "page.html", "beep.wav", "big.bin"}) // TempDir keeps sub-folders
            DeleteFileA((user + "cache\\" + f).c_str());
        ASSERT_TRUE(SocketLib::Init(nullptr, EventWindow(), kSocketMsg, kLookupMsg));
        ASSERT_TRUE(TimeLib::Init(EventWindow(), kTimeMsg));
        c = new Player;
        ASSERT_TRUE(c->InitClient());
        ASSERT_TRUE(w.Start("core-game", std::string(), SourceDir() + "tests\\platform\\hostrel\\game.world"));
        ASSERT_TRUE(c->GenConnectToServerCommand(w.Address().c_str()));
        // The world's picture is complete once the stat lines are in.
        ASSERT_TRUE(PumpUntil([&] {
            RVStat* s = c->GetStats();
            return s && s->lineCount == 2 && c->Has("MapView");
        })) << c->All();
    }
    void TearDown() override
    {
        c->CloseClient();
        delete c;
        TimeLib::Free();
        SocketLib::Free();
    }
    // A failed ASSERT in a helper leaves the helper only; the test that called it goes on and
    // usually fails at its next wait.
    void Command(const std::string& text)
    {
        c->CommandEvent(0, 0, 1);
        ASSERT_TRUE(c->ParseCommand(text.c_str(), 0, 1));
    }
    // Looks at everything recorded since the log was last cleared, so an old entry ends the wait
    // at once. Tests that repeat a command clear the log or count the entries instead.
    bool WaitFor(const std::string& prefix)
    {
        return PumpUntil([&] { return c->Has(prefix); });
    }

    // A member and not a local of the test: the fixture is destroyed after TearDown, so the world
    // is still running while the client closes.
    HostrelServer w;
    Player* c = nullptr;
    std::string user;
};

// The first number is the id and the second the type: 1 for a tile, 2 for a thing, 3 for the
// player.
const Cid kKey(1, 2), kCoin(2, 2), kBox(3, 2), kMe(1, 3);
// Tiles are numbered row by row from 1 on a map six tiles wide, so Turf(3, 2) is 1 * 6 + 3 = 9 and
// Turf(3, 3) is 15, the "15:1" seen in the world's log.
Cid Turf(int x, int y) { return Cid(uint32_t((y - 1) * 6 + x), 1); }

} // namespace

TEST_F(CoreGame, IconsAreLoadedPreparedAndAPictureThatDoesNotDecodeIsSkipped)
{
    EXPECT_TRUE(c->Has("IconSize 16x16 0"));
    unsigned short iw = 0, ih = 0;
    getIconSize(&iw, &ih);
    EXPECT_EQ(iw, 16);
    EXPECT_EQ(ih, 16);
    for (int id : {1, 2, 3}) {
        EXPECT_EQ(c->Count("LoadIcon " + std::to_string(id)), 1) << id;
        EXPECT_EQ(c->Count("PrepareIcon " + std::to_string(id)), 1) << id;
    }
    // No icon object is even asked for when the picture cannot be decoded, so the client has
    // nothing to free for it later.
    EXPECT_FALSE(c->Has("LoadIcon 4")) << c->All();
    EXPECT_TRUE(c->Has("Debug Icon 4: the picture does not decode.")) << c->All();

    // The strip: two graphics (rows) of two 8 x 8 frames (columns), in order.
    TQIcon* strip = c->icons.at(3);
    ASSERT_EQ(strip->GetGraphicCount(), 2);
    EXPECT_EQ(strip->fullWidth(), 8);
    EXPECT_EQ(strip->fullHeight(), 8);
    for (int g = 0; g < 2; ++g) {
        ASSERT_EQ(strip->GetGraphic(g)->GetFrameCount(), 2);
        for (int f = 0; f < 2; ++f) {
            TQFrame* fr = strip->GetGraphic(g)->GetFrame(f);
            // The pixels are held one by one for each frame, 64 for a frame of 8 x 8, and not
            // shared as one strip.
            EXPECT_EQ(fr->width * fr->height, fr->pixelCount);
            EXPECT_EQ(fr->delay, 2);
            EXPECT_EQ(fr->hotSpot, -1);
        }
    }
    ColRGBA first = strip->GetGraphic(0)->GetFrame(0)->pixels[0];
    ColRGBA second = strip->GetGraphic(0)->GetFrame(1)->pixels[0];
    ColRGBA over = strip->GetGraphic(1)->GetFrame(0)->pixels[0];
    EXPECT_EQ(first.g, 200);
    EXPECT_EQ(second.g, 100);
    EXPECT_EQ(over.r, 255);
    EXPECT_EQ(c->icons.at(2)->GetGraphic(0)->GetFrame(0)->pixels[7].a, 0) << "alpha survives";

    // The key's icon list: the slots of both graphics' current frames.
    unsigned short slots[50];
    ASSERT_EQ(c->GetCidIconList(kKey, slots, 50), 2);
    EXPECT_EQ(c->GetCidIconList(kBox, slots, 50), 0) << "its icon never loaded";
    // An object the world never described gives an empty list as well, not an error.
    EXPECT_EQ(c->GetCidIconList(Cid(77, 2), slots, 50), 0);

    // Leaving the world frees each icon once.
    Command(".quit");
    // Waits on the table and not on the log, because an icon leaves the table only once
    // FreeIcon_CIO has run to its end.
    ASSERT_TRUE(PumpUntil([&] { return c->icons.empty(); })) << c->All();
    for (int id : {1, 2, 3})
        EXPECT_EQ(c->Count("FreeIcon " + std::to_string(id)), 1) << id;
    EXPECT_FALSE(c->Has("Duplicate icon"));
}

TEST_F(CoreGame, TheMapViewGivesItsRecordsInDrawingOrder)
{
    EXPECT_TRUE(c->Has("MapView (default) 1 4x3 0,0 4x3 0,0")) << c->All();
    EXPECT_GT(c->mapRefreshes, 0);
    MapIcon* r = nullptr;
    int n = 0;
    // A null name means the default view, and the last argument forces records even when nothing
    // changed. The array belongs to the core; the test reads it and frees nothing.
    c->GetMapIcons(nullptr, &r, &n, 0, 1);
    ASSERT_NE(r, nullptr);
    // Cells row by row from the view's top-left tile (1,1); on each cell the
    // turf, then objects by layer; the key's second graphic is an extra record.
    struct Want {
        int cx, cy;
        Cid obj;
        int flags;
    };
    // The three rows give 4, 8 and 5 records, 17 in all. The middle row is the long one: the
    // player stands on one tile, and the next one holds the coin and the key, which counts twice.
    const Want want[] = {
        {0, 0, Turf(1, 1), 0}, {1, 0, Turf(2, 1), 0}, {2, 0, Turf(3, 1), 0}, {3, 0, Turf(4, 1), 0},
        {0, 1, Turf(1, 2), 0}, {1, 1, Turf(2, 2), 0}, {1, 1, kMe, 0},
        {2, 1, Turf(3, 2), 0}, {2, 1, kCoin, 0},      {2, 1, kKey, 0}, {2, 1, kKey, MAPICON_EXTRA},
        {3, 1, Turf(4, 2), 0}, {0, 2, Turf(1, 3), 0}, {1, 2, Turf(2, 3), 0}, {2, 2, Turf(3, 3), 0},
        {3, 2, Turf(4, 3), 0}, {3, 2, kBox, 0},
    };
    ASSERT_EQ(n, int(sizeof want / sizeof want[0]));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].cellX, want[i].cx);
        EXPECT_EQ(r[i].cellY, want[i].cy);
        // Cells count from 0, tiles from 1, and a cell is 16 pixels wide. The key in cell 2,1 is
        // thus drawn at pixel 32,16 and stands on tile 3,2.
        EXPECT_EQ(r[i].pixelX, want[i].cx * 16);
        EXPECT_EQ(r[i].pixelY, want[i].cy * 16);
        EXPECT_EQ(r[i].tileX, want[i].cx + 1);
        EXPECT_EQ(r[i].tileY, want[i].cy + 1);
        EXPECT_TRUE(r[i].object == want[i].obj) << r[i].object.id << ":" << r[i].object.type;
        EXPECT_EQ(r[i].flags, want[i].flags);
    }
    // Positions in the list above: 16 is the box, 9 and 10 are the key's two graphics, and 8 is
    // the coin. A record without a usable icon stays in the list and carries 0xffff as its slot.
    EXPECT_EQ(r[16].slot, 0xffffu) << "the box's icon never decoded";
    EXPECT_NE(r[9].slot, r[10].slot);
    EXPECT_EQ(r[8].boxWidth, 16);

    // Nothing changed since: no new records unless forced.
    EXPECT_EQ(c->GetMapIcons(nullptr, &r, &n, 0, 0), 0);
    EXPECT_EQ(c->GetMapIcons(nullptr, &r, &n, 0, 1), 1);
    EXPECT_EQ(c->GetMapIcons("elsewhere", &r, &n, 0, 1), 0);
    EXPECT_EQ(n, 0);

    // Objects answer for themselves.
    EXPECT_STREQ(c->GetCidName(kKey), "brass key");
    EXPECT_TRUE(c->GetCidLoc(kKey) == Turf(3, 2));
    // A tile lies in nothing else, so its location is the null object, while a thing's location is
    // the tile or the player that holds it.
    EXPECT_TRUE(c->GetCidLoc(Turf(3, 2)).IsNull());
    EXPECT_EQ(c->GetCidMouseOpacity(kKey), 1);
    EXPECT_TRUE(c->CidIsDropZone(kBox));
    EXPECT_FALSE(c->CidIsDropZone(kKey));
    PointerEnum kind = POINTER_DEFAULT;
    unsigned short slot = 0;
    // Asks for the pointer shown while the mouse is over the key. The answer comes back through
    // kind, which was set to another value before.
    EXPECT_TRUE(c->GetCidPointer(kKey, POINTER_MODE_OVER, &kind, &slot));
    EXPECT_EQ(kind, POINTER_HAND);
    const char* verbs[8];
    ASSERT_EQ(c->GetVerbList(kKey, verbs, nullptr, 8), 2);
    EXPECT_STREQ(verbs[0], "get");
    EXPECT_STREQ(verbs[1], "look");
    EXPECT_EQ(c->GetVerbList(kKey, verbs, nullptr, 1), 1) << "at most max";

    // Walking east moves the player's record to the key's cell.
    int before = c->mapRefreshes;
    Command("east");
    // The new position and the refresh are both waited for, as a changed position alone would not
    // show that the map was told to redraw.
    ASSERT_TRUE(PumpUntil([&] { return c->mapRefreshes > before && c->GetCidLoc(kMe) == Turf(3, 2); }))
        << c->All();
}

TEST_F(CoreGame, StatsAndVerbsReadAsRVStatAndChangesArriveAsDeltas)
{
    RVStat* s = c->GetStats();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->panelCount, 2);
    EXPECT_STREQ(s->panels[0], "Stats");
    EXPECT_STREQ(s->panels[1], "Bag");
    EXPECT_EQ(s->curPanel, 0);
    ASSERT_EQ(s->lineCount, 2);
    EXPECT_STREQ(s->lines[0].left, "Moves");
    EXPECT_STREQ(s->lines[0].right, "0");
    EXPECT_STREQ(s->lines[1].right, "2,2");
    ASSERT_EQ(s->verbCount, 3);
    EXPECT_STREQ(s->verbs[2], "gaze");
    EXPECT_STREQ(s->verbPanels[2], "Commands");
    const char* verbs[4];
    const char* panels[4];
    EXPECT_EQ(c->GetPlayerVerbList(verbs, panels, 4), 3);
    // The verb is picked out of a whole command line, so the words after "get" do not matter. An
    // unknown verb gives null and not an empty text.
    EXPECT_STREQ(c->GetHelpStr("get key"), "Pick a thing up");
    EXPECT_EQ(c->GetHelpStr("dance"), nullptr);
    // Blanks separate the words of a command, so a verb with a blank in its name is written with a
    // hyphen.
    EXPECT_STREQ(c->GenVerbText("look at"), "look-at");

    // A counter changes: the line arrives, the flag is set, the panel is told.
    s->linesChanged = s->panelsChanged = s->verbsChanged = 0;
    int before = c->statRefreshes;
    Command("count");
    // The record may be read between two messages, so the number of lines is checked before the
    // first one is looked at.
    ASSERT_TRUE(PumpUntil([&] {
        RVStat* t = c->GetStats();
        return t->lineCount == 2 && std::string(t->lines[0].right) == "1";
    })) << c->All();
    EXPECT_GT(c->statRefreshes, before);
    // Read through the pointer fetched at the start: GetStats hands out the same record each time
    // and the core updates it in place. It sets the flags, and whoever reads them clears them, as
    // done before the command.
    EXPECT_EQ(s->linesChanged, 1);
    EXPECT_EQ(s->panelsChanged, 0) << "the panels did not change";
    EXPECT_EQ(s->verbsChanged, 0);
    EXPECT_STREQ(s->lines[1].right, "2,2");

    // The client moves to the second panel: its lines come with the next read.
    s->SetCurStatPanel(1);
    s = c->GetStats();
    // The bag is still empty, so the panel has no lines until the key is picked up.
    EXPECT_EQ(s->lineCount, 0);
    Command("get key");
    ASSERT_TRUE(PumpUntil([&] {
        RVStat* t = c->GetStats();
        return t->lineCount == 1;
    })) << c->All();
    EXPECT_STREQ(s->lines[0].middle, "brass key");
    EXPECT_TRUE(s->lines[0].object == kKey);
    // The key's location is now the player and no longer a tile.
    EXPECT_TRUE(c->GetCidLoc(kKey) == kMe) << "carried by the player";
}

TEST_F(CoreGame, CompletionFromVerbsAndNearbyObjects)
{
    // The flag chooses between the full and the plain expansion. "lo" fits one verb and is
    // completed with a blank after it, while "g" fits get and gaze, which the full form lists. A
    // name with a blank is put in quotes, and a quote already typed is part of the text replaced.
    // A null answer means that nothing may arrive.
    struct Case {
        bool full;
        const char* line;
        const char* answer;
    } cases[] = {
        {false, "lo", "Replace [lo] [look ]"},
        {true, "g", "Choices get|gaze"},
        {false, "g", "Replace [] [ ]"},
        {true, "get ", "Choices brass key|gold coin"},
        {true, "get b", "Replace [b] [\"brass key\" ]"},
        {false, "get \"go", "Replace [\"go] [\"gold coin\" ]"},
        {true, "xyz", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        c->calls.clear();
        EXPECT_TRUE(k.full ? c->FullExpandCommand(k.line, 1) : c->ExpandCommand(k.line, 1));
        // A replacement is made inside the call itself, so it is checked without pumping. A list
        // of choices comes through a later event and has to be waited for.
        if (k.answer && std::string(k.answer).compare(0, 8, "Replace ") == 0) {
            // The line changes at once, before the player's next key.
            EXPECT_TRUE(c->Has(k.answer)) << c->All();
            EXPECT_EQ(c->calls.size(), 1u) << c->All();
            continue;
        }
        EXPECT_TRUE(c->calls.empty()) << "the choices come later";
        if (k.answer) {
            ASSERT_TRUE(WaitFor(k.answer)) << c->All();
            EXPECT_EQ(c->calls.size(), 1u) << c->All();
        } else {
            // Gives a wrong answer 300 milliseconds to turn up before the empty log is taken as
            // proof.
            PumpUntil([] { return false; }, 300);
            EXPECT_TRUE(c->calls.empty()) << c->All();
        }
    }
    c->calls.clear();
    // Returns as soon as the request is accepted; the values follow through PromptListReady_CIO.
    // With "get " they are the things that can be lifted, so the box is missing.
    EXPECT_TRUE(c->GetCommandArgValuesList("get "));
    ASSERT_TRUE(WaitFor("ArgValues brass key|gold coin")) << c->All();
    EXPECT_TRUE(c->GetCommandArgValuesList("look "));
    // The entry is matched from its start, so further names may follow the floor. Capitals sort
    // before small letters, which puts Guest-1 ahead of box.
    ASSERT_TRUE(WaitFor("ArgValues Guest-1|box|brass key|floor")) << c->All();
}

TEST_F(CoreGame, AClickRunsTheObjectsVerbAndADropMovesIt)
{
    EXPECT_TRUE(c->GenClickCommand(kKey, nullptr, 3, 2, 1, 1, 1, "left=1", "main.map"));
    ASSERT_TRUE(WaitFor("Output You pick up the brass key.")) << c->All();
    // The text and the changed location are separate messages from the world, so seeing the first
    // does not mean that the second has arrived.
    ASSERT_TRUE(PumpUntil([&] { return c->GetCidLoc(kKey) == kMe; })) << c->All();

    // Dropped on the floor next to the player, and on a tile out of reach.
    EXPECT_TRUE(c->GenMouseDropCommand(kKey, Turf(3, 3), nullptr, kMe, nullptr, 0, 0, 1, "", "main.map",
                                       "main.map"));
    ASSERT_TRUE(WaitFor("Output You put the brass key down.")) << c->All();
    ASSERT_TRUE(PumpUntil([&] { return c->GetCidLoc(kKey) == Turf(3, 3); })) << c->All();
    // The coin is still on tile 3,2, and tile 5,3 is three columns away from the player. The world
    // refuses the move; the client sends the drop without judging the distance itself.
    EXPECT_TRUE(c->GenMouseDropCommand(kCoin, Turf(5, 3), nullptr, Turf(3, 2), nullptr, 0, 0, 1, "", "main.map",
                                       "main.map"));
    ASSERT_TRUE(WaitFor("Output You cannot reach that far.")) << c->All();
    // This is the first drop, the one of the key: object 1:2 onto tile 3,3, which has the number
    // 15.
    ASSERT_TRUE(WaitForText(w.log, "recv DRAG kind=6 source=\"1:2\" target=\"15:1\"", 5000)) << ReadFileText(w.log);

    // A click on a thing that cannot be lifted runs its verb too.
    EXPECT_TRUE(c->GenClickCommand(kBox, nullptr, 4, 3, 1, 1, 1, "left=1", "main.map"));
    ASSERT_TRUE(WaitFor("Output A box that cannot be lifted.")) << c->All();
}

TEST_F(CoreGame, AWorldPutsAThingIntoAControl)
{
    Command("stash key");
    ASSERT_TRUE(WaitFor("ControlObject 1:2 bag:1,2")) << c->All();
    // The same command takes a name or "#id:type", so a thing can be named exactly; #3:2 is the
    // box.
    Command("stash #3:2");
    ASSERT_TRUE(WaitFor("ControlObject 3:2 bag:1,2")) << c->All();
}

TEST_F(CoreGame, ResourcesAreFetchedIntoTheCacheByChecksumAndUsedByName)
{
    // The client asks for files as soon as it is in the world and its cache lacks them, without a
    // command from the player.
    ASSERT_TRUE(WaitForText(w.log, "recv RESOURCE_WANT name=\"notes.txt\"", 5000)) << ReadFileText(w.log);
    ASSERT_TRUE(WaitForText(w.log, "recv RESOURCE_WANT name=\"page.html\"", 5000));
    Command("notes");
    ASSERT_TRUE(WaitFor("File main.out notes.txt kind=0")) << c->All();
    EXPECT_TRUE(c->Has("File main.out notes.txt kind=0 crc=")) << c->All();
    EXPECT_NE(c->All().find(" | Notes of the game world.\n"), std::string::npos) << c->All();
    // Outputs that use a file come after it has been stored, so the copy on disk can be compared
    // right away.
    EXPECT_EQ(ReadFileText(user + "cache\\notes.txt"), "Notes of the game world.\n");
    Command("page");
    ASSERT_TRUE(WaitFor("BrowseFile page.html window=pop kind=1 | <p>A page")) << c->All();
    Command("keep");
    // "keep" makes the world send a file as a font and another to be extracted. The check below
    // does not pump, so the extraction must have been handled by then.
    ASSERT_TRUE(WaitFor("Font page.html")) << c->All();
    EXPECT_TRUE(c->Has("Extract notes.txt | Notes")) << c->All();

    // Back again: the cache has both with the world's checksums, nothing is
    // asked for; a damaged copy is asked for again and mended.
    {
        // Opening with "wb" empties the file first, so the name stays in the cache while length
        // and checksum no longer fit the world's.
        FILE* f = std::fopen((user + "cache\\page.html").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("tampered", f);
        std::fclose(f);
    }
    // The cache is compared with the world's list when the client joins, so it has to leave and
    // come back for the damage to be found.
    Command(".logout");
    c->calls.clear();
    // A picture named while the damaged file is asked for again waits for
    // the mended one (the world's output comes before the file it sends).
    struct Wait {
        // Steps of the look-up made from the hook: asked keeps it from running twice, expected and
        // taken hold what the two calls returned, and ran tells that the answer came, whatever its
        // text.
        bool asked = false, expected = false, taken = false, ran = false;
        std::string text;
    } wait;
    // The first output of the new session comes before the file the world sends again, so at this
    // point page.html is announced but not yet whole in the cache.
    c->onOutput = [&] {
        if (wait.asked)
            return;
        wait.asked = true;
        wait.expected = orvanelib.IsResourceExpected("page.html");
        // The lambda captures nothing so that it can serve as a plain function pointer; it finds
        // its state through the callback's data.
        auto answer = [](ClassyCallback* cb) {
            Wait* w = static_cast<Wait*>(cb->data);
            w->ran = true;
            // A null result means that no file was found. Otherwise the answer belongs to this
            // function: the name is freed with free, the record with delete, and the pointer is
            // cleared so that nobody releases it again.
            if (cb->result) {
                char buf[256] = {};
                w->text.assign(buf, std::fread(buf, 1, sizeof buf - 1, cb->result->file));
                std::free(cb->result->name);
                delete cb->result;
                cb->result = nullptr;
            }
        };
        // The look-up is accepted although the file is not there yet. The answer follows when the
        // mended copy has arrived, which the text compared further down proves.
        wait.taken = orvanelib.LookupUrlResource("page.html", new ClassyCallback(answer, &wait, &wait));
    };
    ASSERT_TRUE(c->GenConnectToServerCommand(w.Address().c_str()));
    ASSERT_TRUE(PumpUntil([&] { return c->Has("Output Welcome"); })) << c->All();
    ASSERT_TRUE(PumpUntil([&] { return wait.ran; })) << c->All();
    // The hook refers to the local wait, so it is removed before the test ends; an output during
    // TearDown would otherwise reach an object that is gone.
    c->onOutput = nullptr;
    EXPECT_TRUE(wait.expected);
    EXPECT_TRUE(wait.taken);
    EXPECT_EQ(wait.text, "<p>A page of the <b>Game World</b>.</p>\n");
    Command("notes");
    Command("page");
    ASSERT_TRUE(WaitFor("BrowseFile page.html")) << c->All();
    ASSERT_TRUE(WaitFor("File main.out notes.txt")) << c->All();
    std::string log = ReadFileText(w.log);
    // The log holds both sessions. Searching from the second login on leaves out the requests the
    // first one made for the same files.
    size_t second = log.find("#2 recv LOGIN");
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(log.find("#2 recv RESOURCE_WANT name=\"notes.txt\"", second), std::string::npos) << log;
    EXPECT_NE(log.find("#2 recv RESOURCE_WANT name=\"page.html\"", second), std::string::npos) << log;
    EXPECT_EQ(ReadFileText(user + "cache\\page.html"), "<p>A page of the <b>Game World</b>.</p>\n");
    EXPECT_FALSE(c->Has("Debug Resource")) << c->All();
}

TEST_F(CoreGame, EachPromptKindReachesItsCallBackAndTheAnswerTheWorld)
{
    // The client completes ".prompt " with the answer in each kind's form
    // (quoted and escaped text, a number or label as it is) and parses it.
    struct Case {
        // Here command makes the world ask, and prompt is the whole line that Prompted is expected
        // to write, with the command text in brackets.
        const char* command;
        const char* prompt;
        const char* answer;   // what the client parses
        const char* world;    // what the world makes of it
    } cases[] = {
        {"ask-name", "Prompt text [.prompt ] Your name|Guest|What shall we call you?|-", ".prompt \"Bob\"",
         "name: Bob"},
        {"ask-secret", "Prompt password [.prompt ] A password|||-", ".prompt hunter2", "secret: hunter2"},
        {"ask-note", "Prompt message [.prompt ] A note|Dear \\\"world\\\"|Write a few lines|none",
         ".prompt \"\\\"Hi\\\"\\nthere\"", "note: &quot;Hi&quot;\nthere"},
        {"ask-colour", "Prompt color [.prompt ] A colour|#ff0000||-", ".prompt \"#00ff00\"", "colour: #00ff00"},
        {"ask-age", "Prompt number [.prompt ] Your age|20|How old are you?|-|1-120", ".prompt 42", "age: 42"},
        {"ask-fruit", "Prompt list [.prompt ] A fruit||Pick one|-", ".prompt green-pear", "fruit: green-pear"},
        {"ask-sure", "Prompt alert [.prompt ] Are you sure?||Really?|-", ".prompt Yes", "sure: Yes"},
        {"ask-picture", "Prompt file [.prompt ] A picture|||none|images", ".prompt", "picture: "},
    };
    // For ask-note the client parses a quoted text with escapes: \" stands for a quote and \n for
    // a line break. The world gets the plain text and shows its quotes as &quot;. A label is
    // answered with a hyphen for the blank, green-pear for "green pear".
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        c->calls.clear();
        Command(k.command);
        ASSERT_TRUE(WaitFor("Prompt ")) << c->All();
        // The log was just cleared, so the prompt must be the very first call-back, and it is
        // compared whole and not by its start.
        EXPECT_EQ(c->calls[0], k.prompt);
        ASSERT_TRUE(c->ParseCommand(k.answer, 1, 0));
        ASSERT_TRUE(WaitFor(std::string("Output ") + k.world)) << c->All();
        // Only the list and the alert fetch values from the world, because their call-backs ask
        // for them.
        if (std::string(k.command) == "ask-fruit")
            EXPECT_TRUE(WaitFor("ArgValues apple|green pear")) << "the world's values: " << c->All();
        if (std::string(k.command) == "ask-sure")
            EXPECT_TRUE(WaitFor("ArgValues Yes|No")) << c->All();
    }
    std::string log = ReadFileText(w.log);
    EXPECT_NE(log.find("recv PROMPT_ANSWER answer=\"42\""), std::string::npos) << log;
    EXPECT_NE(log.find("answered age"), std::string::npos) << log;
    // An answer to no prompt changes nothing.
    c->calls.clear();
    // The client takes the answer and sends it on even though no prompt is open; it is the world
    // that finds nothing to match it with.
    ASSERT_TRUE(c->ParseCommand(".prompt stray", 1, 0));
    ASSERT_TRUE(WaitForText(w.log, "answered no prompt", 5000)) << ReadFileText(w.log);
}

TEST_F(CoreGame, SoundFilesAreStoredAndSoundCommandsArriveAsRecords)
{
    ASSERT_TRUE(WaitFor("StoreSound 1 kind=2 844 RIFF")) << "the file once it is in the cache: " << c->All();
    EXPECT_EQ(c->Count("StoreSound"), 1);
    Command("beep");
    // The numbers are the world's settings for this sound. A pan or environment of -1 and a
    // falloff of 1 must come through as they are.
    ASSERT_TRUE(WaitFor("Sound 1 repeat=0 channel=2 volume=200 pan=-1 env=-1 falloff=1")) << c->All();
    Command("hush");
    ASSERT_TRUE(WaitFor("StopSounds")) << c->All();
    // The sound manager asks again for a sound it lost: the file comes at once.
    c->calls.clear();
    // The file is handed over inside this call, so the check below needs no pumping. An id the
    // world never named gives false.
    EXPECT_TRUE(c->LookupSound(1));
    EXPECT_TRUE(c->Has("StoreSound 1 kind=2 844 RIFF")) << c->All();
    EXPECT_FALSE(c->LookupSound(9));
    // With the player's "sound" option off the world's sounds are dropped.
    ASSERT_TRUE(SetUserConfig("sound", "off", 1));
    c->calls.clear();
    Command("beep");
    Command("hush");
    // "hush" was sent after "beep" on the same connection. When its call-back is here, the sound
    // would have come before it, so its absence is proven without a timed wait.
    ASSERT_TRUE(WaitFor("StopSounds")) << c->All();
    EXPECT_EQ(c->Count("Sound 1"), 0) << c->All();
    // Switched on again so that the setting does not outlast this test.
    ASSERT_TRUE(SetUserConfig("sound", "on", 1));
}

TEST_F(CoreGame, DownloadsAskFirstReportProgressAndRunsNeedTheAnswer)
{
    const std::string want = ReadFileText(SourceDir() + "tests\\platform\\hostrel\\files\\big.bin");
    ASSERT_EQ(want.size(), 40000u);
    const std::string path = user + "saved.bin";

    // Refused: the world is told and sends nothing.
    Command("fetch");
    ASSERT_TRUE(WaitFor("ConfirmDownload big.bin")) << c->All();
    // A zero answer refuses the download, so no path is needed, but the question still has to be
    // named by its opaque value.
    c->ContinueWithDownload(nullptr, 0, c->lastOpaque);
    ASSERT_TRUE(WaitForText(w.log, "download 1 refused", 5000)) << ReadFileText(w.log);

    // Confirmed: the file comes in pieces, each reported, and is kept whole.
    c->calls.clear();
    Command("fetch");
    ASSERT_TRUE(WaitFor("ConfirmDownload big.bin")) << c->All();
    c->ContinueWithDownload(path.c_str(), 1, c->lastOpaque);
    ASSERT_TRUE(WaitFor("DownloadDone")) << c->All();
    // The 40000 bytes come as two pieces of 16384 and a last one of 7232, and each report gives
    // the sum so far.
    EXPECT_TRUE(c->Has("Progress big.bin 16384/40000"));
    EXPECT_TRUE(c->Has("Progress big.bin 32768/40000"));
    EXPECT_TRUE(c->Has("Progress big.bin 40000/40000"));
    // Compared inside EXPECT_TRUE so that a difference does not print two texts of 40000 bytes.
    EXPECT_TRUE(ReadFileText(path) == want) << "the saved file is the world's";
    // Data is gathered under the name with ".part" added; nothing by that name may be left once
    // the download is done.
    EXPECT_EQ(GetFileAttributesA((path + ".part").c_str()), INVALID_FILE_ATTRIBUTES);
    c->ContinueWithDownload(path.c_str(), 1, c->lastOpaque); // a stale answer does nothing

    // A file to open: handed over only after the player agreed.
    c->calls.clear();
    Command("openit");
    ASSERT_TRUE(WaitFor("ConfirmRun ")) << c->All();
    EXPECT_NE(c->calls[0].find("notes.txt"), std::string::npos) << c->All();
    c->ContinueWithRun(0, c->lastOpaque);
    EXPECT_FALSE(c->Has("RunLink"));
    Command("openit");
    // The first question is still in the log, so two are counted. Answering too early would give
    // back the opaque value of the question already settled.
    ASSERT_TRUE(PumpUntil([&] { return c->Count("ConfirmRun ") == 2; })) << c->All();
    c->ContinueWithRun(1, c->lastOpaque);
    EXPECT_TRUE(c->Has("RunLink ")) << c->All();
    EXPECT_NE(c->All().find("| Notes of the game world."), std::string::npos) << c->All();

    // A link from the world: one into the world runs as its command.
    Command("go");
    ASSERT_TRUE(WaitFor("HandleLink ?count")) << c->All();
    ASSERT_TRUE(WaitForText(w.log, "recv COMMAND text=\"?count\"", 5000)) << ReadFileText(w.log);

    // A guest is no host: no network profile.
    EXPECT_FALSE(c->RequestNetworkProfile());
}

TEST_F(CoreGame, UploadsBringOnlyAFileThePlayerChoseAndACancelEndsThem)
{
    const std::string file = SourceDir() + "tests\\platform\\hostrel\\files\\big.bin";
    // The player chose the file in the world's file prompt: it goes in pieces.
    Command("ask-picture");
    ASSERT_TRUE(WaitFor("Prompt file")) << c->All();
    // Giving the path as the answer to the world's file prompt is what allows this file to be
    // uploaded. The quotes keep a path with blanks in one piece.
    ASSERT_TRUE(c->ParseCommand((".prompt '" + file + "'").c_str(), 1, 0));
    ASSERT_TRUE(WaitFor("UploadDone")) << c->All();
    EXPECT_TRUE(c->Has("Upload big.bin 0/40000")) << c->All();
    EXPECT_TRUE(c->Has("Upload big.bin 40000/40000")) << c->All();
    // The world numbers its upload requests through the whole test: this is 1, the refused file
    // below is 2, and the cancelled one is 3.
    ASSERT_TRUE(WaitForText(w.log, "upload 1 received (40000 bytes)", 5000)) << ReadFileText(w.log);

    // A file the player never chose stays on the machine.
    c->calls.clear();
    Command("steal");
    ASSERT_TRUE(WaitFor("Debug Upload 2 refused: the player did not choose that file.")) << c->All();
    // The world is told that the upload is over, so it does not go on waiting for a file that will
    // not come.
    ASSERT_TRUE(WaitForText(w.log, "upload 2 ended by the client", 5000)) << ReadFileText(w.log);
    EXPECT_FALSE(c->Has("Upload win.ini"));

    // Cancelled as it starts: the world hears the end, nothing more is sent.
    c->calls.clear();
    c->cancelUploadAtStart = 1;
    Command("ask-picture");
    ASSERT_TRUE(WaitFor("Prompt file")) << c->All();
    ASSERT_TRUE(c->ParseCommand((".prompt '" + file + "'").c_str(), 1, 0));
    // The end is reported for a cancelled upload as well, so UploadDone alone does not mean that
    // the file arrived.
    ASSERT_TRUE(WaitFor("UploadDone")) << c->All();
    ASSERT_TRUE(WaitForText(w.log, "upload 3 ended by the client", 5000)) << ReadFileText(w.log);
    EXPECT_FALSE(c->Has("Upload big.bin 16384/40000")) << c->All();
    c->cancelUploadAtStart = 0;
}

TEST(CoreKeys, AKeyLogsInWithItsPasswordAndAWrongOneFails)
{
    std::string user = TempDir("core-keys");
    _putenv_s("MIRELITH_USER_DIR", user.c_str());
    ASSERT_TRUE(SocketLib::Init(nullptr, EventWindow(), kSocketMsg, kLookupMsg));
    ASSERT_TRUE(TimeLib::Init(EventWindow(), kTimeMsg));
    {
        // The inner block ends the world's and the client's lifetimes before the two libraries are
        // freed at the end of the test.
        HostrelServer w;
        ASSERT_TRUE(w.Start("core-keys", std::string(), SourceDir() + "tests\\platform\\hostrel\\game.world"));
        // Both texts come from malloc and are released with free at the end of the block, after
        // the search through the log has used them.
        char* right = PwordCrypt("sesame", 0, 2);
        char* wrong = PwordCrypt("open sesame", 0, 2);
        ASSERT_TRUE(right && wrong);
        {
            Player c;
            ASSERT_TRUE(c.InitClient());
            // Both calls return false, as there is no connection. The difference shows later:
            // level 3 is turned down, while the level 2 login is kept and used when the client
            // connects.
            EXPECT_FALSE(c.Login("tester", right, 3)) << "no such crypt level";
            EXPECT_FALSE(c.Login("tester", right, 2)) << "kept for the next connection";
            ASSERT_TRUE(c.GenConnectToServerCommand(w.Address().c_str()));
            ASSERT_TRUE(PumpUntil([&] { return c.Has("LoginResult"); })) << c.All();
            EXPECT_TRUE(c.Has("LoginResult 1 tester")) << c.All();
            EXPECT_STREQ(c.GetCurrentLoginKey(), "tester");
            ASSERT_TRUE(PumpUntil([&] { return c.Has("Output Welcome"); })) << c.All();
            c.Logout(0);
            // Logging out clears the key, so a null here means that nobody is logged in and not
            // that the key is empty.
            EXPECT_EQ(c.GetCurrentLoginKey(), nullptr);

            // The wrong password: refused, and the client is told.
            c.calls.clear();
            EXPECT_FALSE(c.Login("tester", wrong, 2));
            ASSERT_TRUE(c.GenConnectToServerCommand(w.Address().c_str()));
            // LoginFailed follows the result with its reason, so the result line is already
            // recorded when this wait ends.
            ASSERT_TRUE(PumpUntil([&] { return c.Has("LoginFailed"); })) << c.All();
            EXPECT_TRUE(c.Has("LoginResult 0 Wrong password.")) << c.All();
            EXPECT_TRUE(c.Has("Status The world connection was closed: Wrong password.")) << c.All();
            EXPECT_FALSE(c.Has("Output Welcome"));
            EXPECT_EQ(c.GetCurrentLoginKey(), nullptr);

            // Saved keys: listed by name with their level, removed with their file.
            EXPECT_FALSE(c.RovingLogin("Tester Two", "", right, 2, true));
            // Saved without a connection, so it returns false like a login that has to wait, yet
            // the key appears in the list below with its level.
            EXPECT_FALSE(c.RovingLogin("tester", "", right, 1, true));
            const char* names[8];
            ASSERT_EQ(c.GetKeyList(names, 8), 2);
            std::string both = std::string(names[0]) + "|" + names[1];
            // The order of the saved keys is not promised, so either one is accepted.
            EXPECT_TRUE(both == "Tester Two|tester" || both == "tester|Tester Two") << both;
            EXPECT_EQ(c.KeyPasswordEncryptionLevel("Tester Two"), 2);
            // An unknown key has level 0, which sets it apart from the saved ones.
            EXPECT_EQ(c.KeyPasswordEncryptionLevel("nobody"), 0);
            EXPECT_TRUE(c.DeleteKey("Tester Two", true));
            ASSERT_EQ(c.GetKeyList(names, 8), 1);
            EXPECT_STREQ(names[0], "tester");
            EXPECT_TRUE(c.DeleteKey("tester", true));
            c.CloseClient();
        }
        // Neither the password nor its crypt, nor the answer to the challenge, is logged.
        std::string log = ReadFileText(w.log);
        EXPECT_NE(log.find("logged in as tester"), std::string::npos) << log;
        EXPECT_NE(log.find("gave a wrong password for tester"), std::string::npos) << log;
        EXPECT_NE(log.find("recv AUTH response=given"), std::string::npos) << log;
        // The casts give the list a single element type, const char*, as a braced range needs. The
        // search covers the passwords' stored forms as well as the plain text.
        for (const char* secret : {(const char*)"sesame", (const char*)right, (const char*)wrong, (const char*)"089c40e8b7da4c002b92dd0d2570f485"})
            EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        std::free(right);
        std::free(wrong);
    }
    TimeLib::Free();
    SocketLib::Free();
}

TEST(CoreHosting, AWorldFileIsHostedWithAFreshTokenAndTheClientIsItsHost)
{
    std::string user = TempDir("core-host");
    _putenv_s("MIRELITH_USER_DIR", user.c_str());
    ASSERT_TRUE(SocketLib::Init(nullptr, EventWindow(), kSocketMsg, kLookupMsg));
    ASSERT_TRUE(TimeLib::Init(EventWindow(), kTimeMsg));
    {
        Player c;
        ASSERT_TRUE(c.InitClient());
        const std::string world = SourceDir() + "tests\\platform\\hostrel\\game.world";
        EXPECT_EQ(c.GetServerPort(), 0);
        // A path to a world file is hosted instead of dialled: the core has StartServerProcess_SIO
        // start it and then connects as its host. True means that the start was made, and the rest
        // follows through events.
        ASSERT_TRUE(c.GenConnectToServerCommand(world.c_str()));
        ASSERT_TRUE(PumpUntil([&] { return c.Has("Output Welcome"); }, 30000)) << c.All();
        // The second argument is port 0, which lets the world take any free port. The real number
        // comes back later through ServerPortChanged_SIO.
        EXPECT_TRUE(c.Has("StartServer " + world + " 0 token=set")) << c.All();
        // The child got its copy of the environment when it was created, so the token can be
        // removed here at once, and processes started later do not inherit it.
        EXPECT_EQ(GetEnvironmentVariableA("HOSTREL_HOST_TOKEN", nullptr, 0), 0u) << "not left for others";
        EXPECT_TRUE(c.Has("ServerMode 2"));
        int port = c.GetServerPort();
        EXPECT_GT(port, 0);
        EXPECT_TRUE(c.Has("PortChanged " + std::to_string(port))) << c.All();
        EXPECT_STREQ(c.GetWorldPath(), world.c_str());
        EXPECT_TRUE(c.OpenServerPort("0", WORLD_PRIVATE, "games"));
        EXPECT_STREQ(c.GetWorldChannel(), "games");

        // Profiles with the world's own figures: command runs, and (for the
        // host) the connections' traffic.
        ASSERT_TRUE(c.RequestProfile("on", true));
        ASSERT_TRUE(PumpUntil([&] { return c.Has("Profile 1"); })) << c.All();
        for (const char* cmd : {"count", "count", "look"}) {
            c.CommandEvent(0, 0, 1);
            ASSERT_TRUE(c.ParseCommand(cmd, 0, 1));
        }
        // A null action asks for the figures and leaves the profile running. It travels behind the
        // three commands on the same connection, so it finds them counted: count twice and look
        // once.
        ASSERT_TRUE(c.RequestProfile(nullptr, false));
        ASSERT_TRUE(PumpUntil([&] { return c.Has("Profile 1 count=2 look=1"); })) << c.All();
        ASSERT_TRUE(c.RequestNetworkProfile());
        // The client gets the map, icons and files but sends just short commands, so the traffic
        // towards it is the larger.
        ASSERT_TRUE(PumpUntil([&] { return c.Has("NetProfile client:Guest-1 in=some out=more"); })) << c.All();
        ASSERT_TRUE(c.RequestProfile("off", true));
        ASSERT_TRUE(PumpUntil([&] { return c.Has("Profile 0"); })) << c.All();

        // The token made this client the host: it may shut the world down.
        std::string log = ReadFileText(user + "host\\hostrel.log");
        EXPECT_NE(log.find("logged in as Guest-1 (host)"), std::string::npos) << log;
        // The same command from an ordinary guest would not have this right; the "(host)" in the
        // log above is what grants it.
        c.CommandEvent(0, 0, 1);
        ASSERT_TRUE(c.ParseCommand(".shutdown", 0, 1));
        ASSERT_TRUE(PumpUntil([&] { return c.Has("ServerShutdown"); })) << c.All();
        c.CloseClient();
    }
    TimeLib::Free();
    SocketLib::Free();
}

TEST(CoreHosting, AWorldFileThatIsRefusedSaysWhy)
{
    std::string user = TempDir("core-host-bad");
    _putenv_s("MIRELITH_USER_DIR", user.c_str());
    ASSERT_TRUE(WriteFileText(user + "bad.world", "world W\nbogus 1\n"));
    ASSERT_TRUE(SocketLib::Init(nullptr, EventWindow(), kSocketMsg, kLookupMsg));
    ASSERT_TRUE(TimeLib::Init(EventWindow(), kTimeMsg));
    {
        Player c;
        ASSERT_TRUE(c.InitClient());
        // Starting the process works, so the call returns true. That the world file is bad comes
        // out when the process reads it, and it is reported as port -1.
        ASSERT_TRUE(c.GenConnectToServerCommand((user + "bad.world").c_str()));
        ASSERT_TRUE(PumpUntil([&] { return c.Has("PortChanged -1"); }, 30000)) << c.All();
        EXPECT_NE(c.All().find("The world could not be hosted: world file"), std::string::npos) << c.All();
        // The 2 is the line of the file with the fault: "bogus 1" comes after "world W".
        EXPECT_NE(c.All().find("2: unknown directive bogus"), std::string::npos) << c.All();
        EXPECT_EQ(c.GetServerPort(), 0);
        EXPECT_FALSE(c.Has("AllowLibraries")) << "the world did not ask";

        // A world that asks for external libraries: hosted only when allowed.
        ASSERT_TRUE(WriteFileText(user + "libs.world", "world L\nexternal-libraries\n"));
        c.calls.clear();
        // The file is looked at before a process is started. The client's -1 ends the attempt
        // inside this call, so the checks below need no pumping.
        EXPECT_FALSE(c.GenConnectToServerCommand((user + "libs.world").c_str()));
        EXPECT_TRUE(c.Has("AllowLibraries"));
        EXPECT_FALSE(c.Has("StartServer")) << c.All();
        c.allowLibraries = 1;
        c.calls.clear();
        ASSERT_TRUE(c.GenConnectToServerCommand((user + "libs.world").c_str()));
        EXPECT_TRUE(c.Has("StartServer"));
        ASSERT_TRUE(PumpUntil([&] { return c.GetServerPort() != 0; }, 30000)) << c.All();
        c.CloseClient();
        // The world runs as a child of this client, so closing the client stops it too. The port
        // was known by then, so there was a running process to end.
        EXPECT_TRUE(c.Has("KillProcess")) << "closing stops the hosted world";
    }
    TimeLib::Free();
    SocketLib::Free();
}

// A pack as the format gives it: "ORVP", version 1, the count, then entries.
std::string Pack(const std::vector<std::pair<std::string, std::string>>& files, int version = 1)
{
    // Writes a number as four bytes, the highest first: 844 is 0x34c and becomes 00 00 03 4c.
    auto u32 = [](uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 255), char((v >> 8) & 255), char(v & 255)};
    };
    std::string o = "ORVP" + u32(uint32_t(version)) + u32(uint32_t(files.size()));
    // An entry is the name's length in two bytes, the name, a byte of 3, the content's length in
    // four bytes, and the content. With the 12 bytes before it, a pack holding a.txt with "x" is
    // 12 + 2 + 5 + 1 + 4 + 1 = 25 bytes long.
    for (const auto& f : files)
        o += std::string{char(f.first.size() >> 8), char(f.first.size() & 255)} + f.first + char(3) +
             u32(uint32_t(f.second.size())) + f.second;
    return o;
}

// Where OnLooked leaves its answer. The flag is needed beside the text because an answer without a
// file leaves the text empty too.
struct Looked {
    std::string text;
    bool ran = false;
};

// Called with the answer to a look-up, which this function has to release: the name with free, the
// record with delete. Clearing the pointer afterwards keeps it from being released a second time.
void OnLooked(ClassyCallback* cb)
{
    Looked* l = static_cast<Looked*>(cb->data);
    l->ran = true;
    if (cb->result && cb->result->file) {
        l->text.resize(size_t(cb->result->size));
        l->text.resize(std::fread(&l->text[0], 1, l->text.size(), cb->result->file));
    }
    if (cb->result) {
        std::free(cb->result->name);
        delete cb->result;
        cb->result = nullptr;
    }
}

TEST(CoreResources, APackIsImportedIntoTheCacheAndBrokenOnesAreRefused)
{
    std::string user = TempDir("core-pack");
    _putenv_s("MIRELITH_USER_DIR", user.c_str());
    ASSERT_TRUE(SocketLib::Init(nullptr, EventWindow(), kSocketMsg, kLookupMsg));
    ASSERT_TRUE(TimeLib::Init(EventWindow(), kTimeMsg));
    {
        Player c;
        ASSERT_TRUE(c.InitClient());
        ASSERT_TRUE(WriteFileText(user + "game.rsc", Pack({{"intro.txt", "Once upon a time."},
                                                            {"../evil.txt", "no"},
                                                            {"logo.png", std::string("\x89PNG\0\1", 6)}})));
        // One entry with a path in its name does not spoil the pack: it is skipped with a debug
        // line, the other two are stored, and the import still counts as a success.
        EXPECT_TRUE(c.ImportResources((user + "game.rsc").c_str()));
        EXPECT_TRUE(c.Has("Debug Resource pack " + user + "game.rsc: 1 entries without a plain file name were skipped."))
            << c.All();
        EXPECT_EQ(ReadFileText(user + "cache\\intro.txt"), "Once upon a time.");
        // The picture holds a zero byte, so its length shows that contents are copied by size and
        // not as text.
        EXPECT_EQ(ReadFileText(user + "cache\\logo.png").size(), 6u);
        // Taken from the cache folder, "../evil.txt" would land in the user folder, which is where
        // this looks.
        EXPECT_EQ(GetFileAttributesA((user + "evil.txt").c_str()), INVALID_FILE_ATTRIBUTES);
        // Known by name to the resource look-up.
        Looked looked;
        ClassyCallback* cb = new ClassyCallback(&OnLooked, &looked, &looked);
        ASSERT_TRUE(orvanelib.LookupUrlResource("intro.txt", cb));
        // The answer does not have to come during the call, so the flag is pumped for. The look-up
        // goes by the plain name alone, without any world connected.
        ASSERT_TRUE(PumpUntil([&] { return looked.ran; }));
        EXPECT_EQ(looked.text, "Once upon a time.");

        // The third pack is 12 + 2 + 5 + 1 + 4 + 3 = 27 bytes long; cut to 20, it ends right
        // before the content's length. The last one is whole but has a byte too many, which is
        // refused as well.
        struct Bad {
            std::string bytes;
            const char* why;
        } bad[] = {
            {"not a pack", "not a resource pack"},
            {Pack({{"a.txt", "x"}}, 2), "unknown pack version 2"},
            {Pack({{"a.txt", "xyz"}}).substr(0, 20), "entry 1 is cut off"},
            {Pack({{"a.txt", "x"}}) + "!", "bytes after the last entry"},
        };
        for (const Bad& b : bad) {
            SCOPED_TRACE(b.why);
            ASSERT_TRUE(WriteFileText(user + "bad.rsc", b.bytes));
            c.calls.clear();
            EXPECT_FALSE(c.ImportResources((user + "bad.rsc").c_str()));
            EXPECT_NE(c.All().find(b.why), std::string::npos) << c.All();
        }
        EXPECT_FALSE(c.ImportResources((user + "missing.rsc").c_str()));
        c.CloseClient();
    }
    TimeLib::Free();
    SocketLib::Free();
}

TEST(CoreDemo, TheDemoWorldIsAMeadowToWalk)
{
    ASSERT_TRUE(SocketLib::Init(nullptr, EventWindow(), kSocketMsg, kLookupMsg));
    ASSERT_TRUE(TimeLib::Init(EventWindow(), kTimeMsg));
    {
        Player c;
        ASSERT_TRUE(c.InitClient());
        HostrelServer w;
        ASSERT_TRUE(w.Start("core-demo-game", std::string(), SourceDir() + "demo\\demo.world"));
        ASSERT_TRUE(c.GenConnectToServerCommand(w.Address().c_str()));
        // Gives an empty text while the stats or the line are not there yet, so a wait can compare
        // with it from the start.
        auto line = [&](int i) {
            RVStat* s = c.GetStats();
            return s && s->lineCount > i ? std::string(s->lines[i].right) : std::string();
        };
        ASSERT_TRUE(PumpUntil([&] { return line(2) == "7,5"; })) << c.All();
        EXPECT_EQ(line(0), "10/10");
        EXPECT_FALSE(c.Has("Debug")) << "every icon decodes: " << c.All();
        EXPECT_EQ(c.icons.size(), 12u);
        // Out through the doorway: four steps south.
        for (int i = 0; i < 4; ++i) {
            // 0x28 is the virtual key code of the down arrow: the steps are announced as key
            // presses, the typed commands below are not.
            c.CommandEvent(1, 0x28, 1);
            ASSERT_TRUE(c.ParseCommand("south", 0, 1));
        }
        // Four steps south take the player from 7,5 to 7,9, as y grows downwards. The second line
        // counts the moves.
        ASSERT_TRUE(PumpUntil([&] { return line(2) == "7,9"; })) << c.All();
        EXPECT_EQ(line(1), "4");
        c.CommandEvent(0, 0, 1);
        ASSERT_TRUE(c.ParseCommand("look", 0, 1));
        ASSERT_TRUE(PumpUntil([&] { return c.Has("Output The house's open doorway."); })) << c.All();
        c.CommandEvent(0, 0, 1);
        ASSERT_TRUE(c.ParseCommand("get key", 0, 1));
        ASSERT_TRUE(PumpUntil([&] { return c.Has("Output There is no key within reach."); })) << c.All();
        c.CloseClient();
    }
    TimeLib::Free();
    SocketLib::Free();
}

TEST(CoreHostileWorld, AbsurdIconsViewsCrowdsAndStatsGetDebugLinesAndBoundedResults)
{
    namespace proto = mirelith::proto;
    using proto::Message;
    ASSERT_TRUE(SocketLib::Init(nullptr, EventWindow(), kSocketMsg, kLookupMsg));
    ASSERT_TRUE(TimeLib::Init(EventWindow(), kTimeMsg));
    testpeer::InitSockets();
    SOCKET ls = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7f000001);
    ASSERT_EQ(bind(ls, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(listen(ls, 1), 0);
    int len = sizeof sa;
    getsockname(ls, reinterpret_cast<sockaddr*>(&sa), &len);
    {
        Player c;
        ASSERT_TRUE(c.InitClient());
        ASSERT_TRUE(c.GenConnectToServerCommand(("127.0.0.1:" + std::to_string(ntohs(sa.sin_port))).c_str()));
        SOCKET s = INVALID_SOCKET;
        ASSERT_TRUE(PumpUntil([&] {
            fd_set rd;
            FD_ZERO(&rd);
            FD_SET(ls, &rd);
            timeval tv = {0, 0};
            if (select(0, &rd, nullptr, nullptr, &tv) > 0)
                s = accept(ls, nullptr, nullptr);
            return s != INVALID_SOCKET;
        }));
        // Collects the whole stream before anything is sent; Encode appends one message after the
        // other.
        std::string out;
        // The assert ends just the lambda, and a message that cannot be encoded is named in the
        // failure.
        auto put = [&](const Message& m) { ASSERT_TRUE(proto::Encode(m, out)) << proto::Describe(m); };
        put(Message(proto::MSG_HELLO).U(proto::kMagic).U(proto::kVersion).S("hostile"));
        put(Message(proto::MSG_WELCOME).S("G").U(100).S("W"));
        put(Message(proto::MSG_ICONSIZE).U(100000).U(0).U(0).U(0));
        put(Message(proto::MSG_ICON).U(1).U(0).U(0).U(0).U(1).S(std::string("\x89PNG\r\n\x1a\n\0\0garbage", 18)));
        // A picture in plain form: "ORVF", width 4 and height 2 as four bytes each, then 4 * 2 * 4
        // = 32 bytes of pixels. The icons below differ in the frame size they claim for it.
        std::string own = "ORVF" + std::string("\0\0\0\4\0\0\0\2", 8) + std::string(32, '\x7f');
        put(Message(proto::MSG_ICON).U(2).U(3).U(3).U(0).U(1).S(own));          // frames larger than the picture
        put(Message(proto::MSG_ICON).U(3).U(2).U(2).U(5).U(1).S(own));          // two frames of 2 x 2
        // Claims the largest width and height four bytes can hold and brings no pixels at all.
        put(Message(proto::MSG_ICON).U(4).U(0).U(0).U(0).U(1).S("ORVF" + std::string(8, '\xff')));
        put(Message(proto::MSG_MAPVIEW).S("").U(1).U(5000).U(0).U(0).U(0).U(5000).U(5000).U(0).U(0).U(1).U(1));
        // Ten thousand things on one and the same tile, far more than a cell's list will take.
        for (uint32_t i = 1; i <= 10000; ++i)
            put(Message(proto::MSG_OBJECT).U(i).U(2).S("ant").S("").U(3).U(0).U(0xffff).U(1).U(1).U(0).U(0).U(0));
        put(Message(proto::MSG_STATPANELS).U(0).L("Stats"));
        put(Message(proto::MSG_STAT).S("Nowhere").U(0).U(1).S("a").S("b").S("c").U(0).U(0xffff));
        put(Message(proto::MSG_STAT).S("Stats").U(5000).U(100000).S("a").S("b").S("c").U(0).U(0xffff));
        put(Message(proto::MSG_ICON_FREE).U(42));
        // The last message in the stream. When its text is shown, everything before it has been
        // handled and the debug lines can be checked.
        put(Message(proto::MSG_OUTPUT).S("").S("done"));
        ASSERT_EQ(send(s, out.data(), int(out.size()), 0), int(out.size()));
        ASSERT_TRUE(PumpUntil([&] { return c.Has("Output done"); }, 20000)) << c.All();

        for (const char* line : {
                 "Debug Icon size 100000x0 out of range; kept within 1-256.",
                 "Debug Icon 1: the picture does not decode.",
                 "Debug Icon 2: frames of 3x3 do not fit a picture of 4x2",
                 "Debug Icon 4: the picture does not decode.",
                 "Debug Map view \"\": view width 5000 kept within 1-100.",
                 "Debug A stat line for the missing panel \"Nowhere\" was dropped.",
                 "Debug Stat panel \"Stats\": only 1024 lines are kept.",
                 "Debug Icon 42 freed but never loaded.",
             })
            EXPECT_TRUE(c.Has(line)) << line << "\n" << c.All();
        EXPECT_TRUE(c.Has("MapView (default) 1 100x1 0,0 100x100 0,0")) << c.All();
        EXPECT_EQ(c.icons.size(), 1u) << "only the icon that decodes and fits";
        ASSERT_EQ(c.icons.at(3)->GetGraphic(0)->GetFrameCount(), 2);
        // A frame of 2 x 2 has four pixels, so a hot spot of 5 does not exist and is kept as -1,
        // the value for none.
        EXPECT_EQ(c.icons.at(3)->GetGraphic(0)->GetFrame(0)->hotSpot, -1) << "5 is outside a 2 x 2 frame";

        MapIcon* r = nullptr;
        int n = 0;
        // Cleared so that the debug line about the crowd is known to come from the call below,
        // which builds the records.
        c.calls.clear();
        c.GetMapIcons(nullptr, &r, &n, 0, 1);
        EXPECT_EQ(n, 64) << "one cell's crowd is cut";
        EXPECT_TRUE(c.Has("Debug Map view \"\": more than 64 objects in one cell")) << c.All();
        RVStat* st = c.GetStats();
        ASSERT_NE(st, nullptr);
        // The wanted number of lines is cut at 1024, and a line that got no text reads as empty
        // and not as null.
        EXPECT_EQ(st->lineCount, 1024);
        EXPECT_STREQ(st->lines[0].left, "");
        // The cut applies to the view alone: the last of the ten thousand objects is still known
        // by name.
        EXPECT_TRUE(c.GetCidName(Cid(10000, 2)) != nullptr);
        c.CloseClient();
        // Checked before the Player is destroyed, as its destructor would delete leftover icons
        // and hide that the core had not freed them.
        EXPECT_TRUE(c.icons.empty()) << "closing frees the world's icons";
        closesocket(s);
    }
    closesocket(ls);
    TimeLib::Free();
    SocketLib::Free();
}
