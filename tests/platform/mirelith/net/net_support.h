#pragma once
// What the core's network tests share: running this thread's messages until
// a condition holds, and a log of the call-backs a test client receives.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace nettest {

// Runs the message loop until done() or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, unsigned ms = 10000)
{
    DWORD until = GetTickCount() + ms;
    while (!done()) {
        if (long(until - GetTickCount()) <= 0)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    return true;
}

// The call-backs received, one text each ("PutsControl main.out | ...").
struct CallLog {
    std::vector<std::string> calls;

    bool Has(const std::string& prefix) const { return Count(prefix) > 0; }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // Every call, a line each.
    std::string All() const
    {
        std::string s;
        for (const std::string& c : calls)
            s += c + "\n";
        return s;
    }
};

} // namespace nettest
