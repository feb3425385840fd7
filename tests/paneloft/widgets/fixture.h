#pragma once
// Shared helpers of the widget tests: message pumping through the class
// library's pre-translate chain, a host window, and acting inside a modal
// dialog while its own loop runs.
#include <functional>
#include <string>

#include "classlib.h"

namespace widgettest {

// Runs this thread's messages for about ms milliseconds.
void Pump(int ms = 60);

// A visible top-level window (a permanent CWnd, so control notices are reflected).
class HostWindow : public CWnd {
public:
    HostWindow(const char* title = "widget host", int width = 420, int height = 320);
    ~HostWindow() override;
    int clicks = 0;           // BN_CLICKED notices that reached the host
    int lastCommand = 0;      // the last WM_COMMAND id
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    // Reached only by the click notices the buttons let through.
    void OnClicked(UINT id);
    DECLARE_MESSAGE_MAP()
};

// One host window for the whole program, its counters cleared: closing a
// shown top-level window takes this Wine about two seconds, so tests put
// their controls on this one and destroy only the controls.
HostWindow& SharedHost();

// While fn runs a modal loop, waits for a visible dialog of this thread
// titled title, calls act with it and then ends it by posting the command
// id to it (IDOK or IDCANCEL). Returns false when no such dialog showed.
bool DriveDialog(const char* title, const std::function<void(HWND)>& act, int endCommand,
                 const std::function<void()>& fn);

std::string WindowText(HWND h);

} // namespace widgettest
