#pragma once
// Shared helpers of the core runtime tests: a scratch user folder and a real
// window that receives the core's event messages. Whole-file reads and writes
// come from the test support (ReadFileText, WriteFileText).
#include "background.h"
#include "mirelith/winsys.h"

#include <functional>
#include <string>

namespace rt {

// The scratch user folder (MIRELITH_USER_DIR), made fresh for the test program.
const std::string& UserDir();

enum { kSocketMsg = 2024, kLookupMsg = 2025, kTimeMsg = 2026 };

// A hidden top-level window that hands 2024-2026 to the core and counts them.
class EventWindow {
public:
    EventWindow();
    ~EventWindow();
    HWND hwnd() const { return hwnd_; }
    int socketMessages = 0, lookupMessages = 0, timeMessages = 0;
    // Runs the message loop until done() is true or timeoutMs passes; returns done().
    bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs);

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_;
};

} // namespace rt
