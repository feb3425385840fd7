/*
 * Serves the calling thread's message queue while dialogs run inside a test, and keeps a posted
 * quit message from ending the loop; PumpUntil tests its condition before each wait.
 */
#include "dialog_pump.h"

namespace apptest {

int DrainQuit()
{
    int n = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        ++n;
    return n;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD waitMs)
{
    DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned subtraction stays right when the tick count wraps to zero.
        if (GetTickCount() - start > timeoutMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
        Pump();
    }
    return true;
}

} // namespace apptest
