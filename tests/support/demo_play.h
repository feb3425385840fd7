#pragma once
// What the end-to-end tests of the client program share: corvelle.exe started
// on a world with a user folder of its own, its windows found by process and
// title and the skin's controls in its main window, window texts, waiting,
// keys and lines posted to a control, real input through the system's queue,
// and captures of the screen saved beside the test results.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "background.h"
#include "hostrel_server.h"

namespace demoplay {

// The title of the demo world's main window.
extern const char kMainTitle[];

// ---- windows of another process ----

// The first top-level window of the process that match accepts; null when none.
HWND TopWindow(DWORD pid, const std::function<bool(HWND)>& match);
// The first top-level window of the process with the title, shown or not.
HWND Titled(DWORD pid, const std::string& title);
// The first visible top-level window of the process with the title...
HWND ShownTitled(DWORD pid, const std::string& title);
// ...whose title starts with prefix...
HWND ShownTitledFrom(DWORD pid, const std::string& prefix);
// ...of the class, other than except.
HWND ShownOfClass(DWORD pid, const std::string& cls, HWND except = nullptr);
// ShownTitled polled every 100 ms for up to ms.
HWND WaitForTitled(DWORD pid, const std::string& title, DWORD ms);

std::string WindowText(HWND h);
std::string ClassOf(HWND h);

template <class F>
bool WaitFor(F condition, DWORD ms)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (condition())
            return true;
        Sleep(100);
    }
    return condition();
}

// The demo skin's controls in the client's main window.
struct SkinWindows {
    HWND output = nullptr;   // the largest rich edit: the side panes hold smaller ones
    HWND input = nullptr;    // the first editable edit: the command line
    HWND tabs = nullptr;     // the lowest tab control: the side pane's, below the info panel's
    HWND map = nullptr;      // the largest static of the skin's shared id (labels are statics too)
    HWND grid = nullptr;     // the lowest visible grid: the bag, below the info panel's pages

    // Looks them up afresh below main.
    void Find(HWND main);
};

// corvelle.exe on a world, killed when the object goes unless it has ended.
struct DemoClient {
    testsupport::BackgroundProcess proc;
    HWND main = nullptr;   // its visible window titled kMainTitle

    // Starts the client on the world's address with user as its user folder
    // and waits up to ms for its main window; false when it does not show.
    bool Open(const testsupport::HostrelServer& world, const std::string& user, DWORD ms = 30000);
    // Types ".quit" into the input control (when there is one) and waits up
    // to ms for the program to end; whether it did, with its exit code.
    bool Quit(HWND input, unsigned long* exitCode = nullptr, DWORD ms = 30000);
    DWORD Pid() const { return proc.Pid(); }
};

// The bundled demo world served by hostrel for one test and the client on it
// with a fresh user folder: tag names the world's temporary folder, and
// tag + "_user" the player's.
struct DemoSession {
    testsupport::HostrelServer world;
    DemoClient client;
    std::string user;

    // False when the world does not start or the client's window does not show.
    bool Open(const std::string& tag);
};

// A user folder of the test's own, without the files of an earlier run
// (no trailing '\').
std::string FreshUser(const std::string& name);

// Keeps the window above the others on the shared display, not activated.
void KeepOnTop(HWND h);

// ---- posted input (through the client's message loop) ----

// The key down and up; Enter also posts its character between them, and
// holdMs waits between down and up.
void PostKey(HWND h, UINT vk, DWORD holdMs = 0);
// Text as posted characters, 5 ms apart.
void TypeText(HWND h, const std::string& text);
// A line typed into the input control as posted characters, then Enter. A
// blank is its key, as the player presses it: the client hands the line to
// the core's expansion, which gives it back with the blank.
void TypeLine(HWND input, const std::string& line);
// A left click at a point of the window's client area: the button down and up.
void PostClick(HWND h, int x, int y);

// ---- real input (the system routes it, the capture included) ----

// The pointer to a screen point, then the mouse event flags there (none: a
// move only); 60 ms after.
void MouseAt(int x, int y, DWORD flags);
// A left click (down and up at once) at a screen point.
void ClickAt(int x, int y);

// ---- the screen ----

// A part of the screen's pixels (32-bit, top-down) and a BMP of them.
struct Capture {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<unsigned> pixels;   // 0x00RRGGBB

    // The part of the screen the window covers.
    bool Take(HWND window);
    bool Save(const std::string& path) const;
    // Saves it as NAME.bmp in the test results folder.
    bool SaveResult(const std::string& name) const;
    // The centre of the pixels inside the window's rectangle close to the
    // colour, in the window's coordinates; false when there are few.
    bool Centre(HWND h, unsigned rgb, POINT* at, int tolerance = 12) const;
    // Pixels inside the window's rectangle close to the colour.
    int Count(HWND h, unsigned rgb, int tolerance = 24) const;
};

// The test results folder (Testing in the build folder), made if missing,
// with a trailing '\'.
std::string ResultsDir();
// Keeps the window on top, lets it paint for settleMs and saves a capture of
// it as NAME.bmp in the results folder.
void SaveWindowResult(HWND h, const std::string& name, DWORD settleMs = 300);

} // namespace demoplay
