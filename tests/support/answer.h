#pragma once
// Answering a window a test's own thread is blocked on (a modal dialog, a
// message box): a helper thread waits for a visible top-level window of this
// process with the title and acts on it there, while the test thread runs the
// dialog's loop.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

class Answer {
public:
    // Looks for the window every 50 ms for up to timeoutMs; once it shows,
    // waits 100 ms for it to settle and runs act on it.
    Answer(const char* title, std::function<void(HWND)> act, unsigned long timeoutMs = 10000);
    ~Answer();
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

    // Waits until the window was answered or the search gave up; whether it
    // was answered.
    bool Found();

private:
    std::string m_title;
    std::function<void(HWND)> m_act;
    std::atomic<bool> m_found{false};
    std::thread m_thread;
};

// Posts a button's click notification to its dialog (the way a click on it
// reaches the dialog, without the mouse).
void PostButtonClick(HWND dialog, int id);

} // namespace testsupport
