#pragma once
// Pumping this thread's messages for tests that run the main dialog in the
// test process.
#include <windows.h>

#include <functional>

namespace apptest {

// Removes the quit messages posted to this thread; their count.
int DrainQuit();

// Dispatches every waiting message but the quit messages.
void Pump();

// Pumps this thread's messages until done() holds or timeoutMs is up, waiting
// at most waitMs for messages between checks.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD waitMs = 50);

} // namespace apptest
