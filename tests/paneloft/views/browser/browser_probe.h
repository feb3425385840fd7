#pragma once
// What the browser control stand-in shows, read through its exported
// probes, and page files written for a test.
#include <windows.h>

#include <functional>
#include <string>

namespace probe {

std::string PageText(HWND control);
std::string PageUrl(HWND control);
int ScriptCallCount(HWND control);
std::string ScriptCall(HWND control, int index);
// The link's rectangle on the screen; false when the page has none.
bool LinkRect(HWND control, const char* href, RECT* out);
HWND FieldWindow(HWND control, int field);

// Runs this thread's messages until done() or the time is up.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
void Pump(int ms);

// A page file in a fresh temporary folder; its path.
std::string WritePage(const std::string& name, const std::string& html);

// A real left click at a screen point (mouse input through the system).
void ClickAt(POINT screen);

} // namespace probe
