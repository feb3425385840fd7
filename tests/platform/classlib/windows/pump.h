#pragma once
// The window tests' message loop.
#include "classlib.h"

// Dispatches messages, through the pre-translate chain, until done() or the time is up.
template <class F> bool PumpUntil(F done, DWORD ms = 5000)
{
    DWORD start = GetTickCount();
    MSG m;
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxPreTranslateMessage(&m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
        if (!done())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}
