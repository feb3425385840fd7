#pragma once
// What the hosting tests share: the main dialog with its hosting state open
// to the test, and a helper thread that answers a real window by its title.
#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/hosting/HostWorldDlg.h"
#include "command_line_dlg.h"

namespace hosttest {

class HostDlg : public apptest::CommandLineDlg {
public:
    using CommandLineDlg::CommandLineDlg;

    // Message boxes answer boxAnswer unless real ones are asked for.
    int ShowMessageBox(const char* text, const char* title, UINT type) override
    {
        boxes.push_back(std::string(title) + ": " + text);
        return realBoxes ? CWclientDlg::ShowMessageBox(text, title, type) : boxAnswer;
    }
    // Alerts are real unless an answer is given.
    CString RunAlert(CWnd* parent, const char* title, const char* text, const char* const* labels,
                     int count) override
    {
        alerts.push_back(std::string(title) + ": " + text);
        if (alertAnswers.empty())
            return CWclientDlg::RunAlert(parent, title, text, labels, count);
        std::string a = alertAnswers.front();
        alertAnswers.erase(alertAnswers.begin());
        return a.c_str();
    }
    int RunHostDialog(CHostWorldDlg& dlg) override
    {
        shownPort = dlg.m_port;
        shownNoPort = dlg.m_noPort;
        shownDisallow = dlg.m_disallow;
        if (!hostChoice)
            return IDCANCEL;
        hostChoice(dlg);
        return IDOK;
    }

    std::map<DWORD, HANDLE>& Processes() { return m_processes; }
    void SetPendingSafety(int level) { m_pendingSafety = level; }

    std::vector<std::string> boxes, alerts, alertAnswers;
    int boxAnswer = IDOK;
    int realBoxes = 0;
    std::function<void(CHostWorldDlg&)> hostChoice;
    int shownPort = -1, shownNoPort = -1, shownDisallow = -1;
};

// Waits in a helper thread for a visible top-level window of this process
// with the title, then runs the action on it there.
class Answer {
public:
    Answer(const char* title, std::function<void(HWND)> act) : m_title(title), m_act(std::move(act))
    {
        m_thread = std::thread([this] {
            for (int i = 0; i < 300; ++i) {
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
    ~Answer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Found()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_found;
    }

private:
    std::string m_title;
    std::function<void(HWND)> m_act;
    std::thread m_thread;
    std::atomic<bool> m_found{false};
};

} // namespace hosttest
