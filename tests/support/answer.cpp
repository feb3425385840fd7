/*
 * Polls for a window of this process from a helper thread and runs a callback on it there; Found
 * joins that thread before reading the result, and the destructor goes through Found.
 */
#include "answer.h"

namespace testsupport {

Answer::Answer(const char* title, std::function<void(HWND)> act, unsigned long timeoutMs)
    : m_title(title), m_act(std::move(act))
{
    // Whole steps only: 10000 ms gives 200 tries, less than 50 gives none.
    const unsigned long tries = timeoutMs / 50;
    m_thread = std::thread([this, tries] {
        for (unsigned long i = 0; i < tries; ++i) {
            HWND h = FindWindowA(nullptr, m_title.c_str());
            DWORD pid = 0;
            if (h)
                GetWindowThreadProcessId(h, &pid);
            if (h && pid == GetCurrentProcessId() && IsWindowVisible(h)) {
                Sleep(100);
                m_act(h);
                m_found = true;
                return;
            }
            Sleep(50);
        }
    });
}

Answer::~Answer() { Found(); }

bool Answer::Found()
{
    // Lets the destructor follow an earlier Found call.
    if (m_thread.joinable())
        m_thread.join();
    return m_found;
}

void PostButtonClick(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

} // namespace testsupport
