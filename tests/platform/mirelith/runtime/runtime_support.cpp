/*
 * Creates the scratch folder during static initialisation, publishes it through an environment
 * variable, and passes window messages on to the socket and time libraries. EventWindow keeps its
 * own pointer in the window so that the static Proc can find the counters, and PumpUntil
 * dispatches the messages on the calling thread.
 */
#include "runtime_support.h"

#include "mirelith/events.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {
std::string MakeUserDir()
{
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    char dir[MAX_PATH * 2];
    // GetTempPathA ends its result with a backslash, so the format adds none.
    std::snprintf(dir, sizeof dir, "%smirelith-rt-%lu-%lu", tmp, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryA(dir, nullptr);
    _putenv_s("MIRELITH_USER_DIR", dir);
    return dir;
}

// Set before any test (and before the core reads its configuration).
const std::string g_userDir = MakeUserDir();
} // namespace

const std::string& UserDir()
{
    return g_userDir;
}

EventWindow::EventWindow()
{
    static const char kClass[] = "RuntimeTestEvents";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    // For a second EventWindow this call fails, and the class registered earlier is used.
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, kClass, "events", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                            wc.hInstance, nullptr);
    // Messages sent during creation arrive before this is set; Proc then finds null and leaves
    // them to DefWindowProcA.
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

EventWindow::~EventWindow()
{
    DestroyWindow(hwnd_);
}

LRESULT CALLBACK EventWindow::Proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    EventWindow* self = reinterpret_cast<EventWindow*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (self) {
        switch (m) {
        case kSocketMsg:
            ++self->socketMessages;
            SocketLib::Event_io(wp, lp);
            return 0;
        case kLookupMsg:
            ++self->lookupMessages;
            SocketLib::Event_nslookup(wp, lp);
            return 0;
        case kTimeMsg:
            ++self->timeMessages;
            TimeLib::Event_io(wp);
            return 0;
        }
    }
    return DefWindowProcA(h, m, wp, lp);
}

bool EventWindow::PumpUntil(const std::function<bool()>& done, unsigned timeoutMs)
{
    DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction stays right when the tick count wraps round to zero.
        if (GetTickCount() - start > timeoutMs)
            return done();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (done())
                return true;
        }
        // Waits at most 10 ms, so a condition that changes without a message is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

} // namespace rt
