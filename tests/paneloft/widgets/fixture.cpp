/*
 * Lets a test work a modal dialog from the thread that is blocked in it. DriveDialog stores its
 * request in g_drive and starts a thread timer, then runs the caller's function; the dialog's own
 * message loop fires DriveTimer, which finds the window by title, lets the test act on it and
 * posts the closing command. There is one g_drive, so calls must not be nested. The shared host
 * window counts the clicks that the tested controls let through to their parent.
 */
#include "fixture.h"

#include <cstdio>
#include <cstdlib>

namespace widgettest {

void Pump(int ms)
{
    // Comparing the signed difference below stays right when the tick counter wraps round. The
    // loop body runs at least once, even for 0 ms.
    DWORD end = ::GetTickCount() + (DWORD)ms;
    do {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (AfxPreTranslateMessage(&msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(5);
    } while ((int)(end - ::GetTickCount()) > 0);
}

HostWindow::HostWindow(const char* title, int width, int height)
{
    // Shown without activation: this Wine takes seconds to close an activated window.
    CreateEx(0, nullptr, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 60, 60, width, height, nullptr, nullptr);
    ShowWindow(SW_SHOWNOACTIVATE);
}

HostWindow::~HostWindow()
{
    if (m_hWnd)
        DestroyWindow();
}

BEGIN_MESSAGE_MAP(HostWindow, CWnd)
    ON_CONTROL_RANGE(BN_CLICKED, 1, 0xFFFF, OnClicked)
END_MESSAGE_MAP()

BOOL HostWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    lastCommand = LOWORD(wParam);
    return CWnd::OnCommand(wParam, lParam);
}

void HostWindow::OnClicked(UINT) { ++clicks; }

HostWindow& SharedHost()
{
    // Made at the first call and never deleted, so references to it stay good until the program
    // ends.
    static HostWindow* host = new HostWindow("widget host");
    host->clicks = 0;
    host->lastCommand = 0;
    return *host;
}

std::string WindowText(HWND h)
{
    char buf[512] = {};
    ::GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

namespace {

struct Drive {
    std::string title;
    std::function<void(HWND)> act;
    int endCommand = IDOK;
    bool seen = false;
    int ticks = 0;
};
Drive* g_drive = nullptr;

BOOL CALLBACK FindDialog(HWND h, LPARAM data)
{
    auto* found = reinterpret_cast<HWND*>(data);
    if (::IsWindowVisible(h) && WindowText(h) == g_drive->title) {
        *found = h;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK PrintWindow(HWND h, LPARAM)
{
    std::fprintf(stderr, "window %p visible %d title '%s'\n", (void*)h, ::IsWindowVisible(h), WindowText(h).c_str());
    return TRUE;
}

void CALLBACK DriveTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    // A timer message already queued can still arrive after KillTimer, when the request is done or
    // gone.
    if (!g_drive || g_drive->seen) {
        ::KillTimer(nullptr, id);
        return;
    }
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) {
        // After about ten seconds give up, and end the modal loop that is waiting.
        if (++g_drive->ticks > 200) {
            ::KillTimer(nullptr, id);
            ::PostQuitMessage(0);
        }
        if (g_drive->ticks == 20 && std::getenv("CORV_DEBUG_DRIVE"))
            ::EnumThreadWindows(::GetCurrentThreadId(), PrintWindow, 0);
        return;
    }
    // Set before act runs, because act may pump messages itself and a further tick must not enter
    // it again.
    g_drive->seen = true;
    ::KillTimer(nullptr, id);
    if (g_drive->act)
        g_drive->act(dialog);
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(g_drive->endCommand, BN_CLICKED),
                   (LPARAM)::GetDlgItem(dialog, g_drive->endCommand));
}

} // namespace

bool DriveDialog(const char* title, const std::function<void(HWND)>& act, int endCommand,
                 const std::function<void()>& fn)
{
    Drive drive;
    drive.title = title;
    drive.act = act;
    drive.endCommand = endCommand;
    // Points at a local variable, so it has to be cleared before this function returns.
    g_drive = &drive;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, DriveTimer);
    fn();
    ::KillTimer(nullptr, timer);
    g_drive = nullptr;
    return drive.seen;
}

} // namespace widgettest
