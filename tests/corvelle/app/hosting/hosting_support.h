#pragma once
// What the hosting tests share: the main dialog with its hosting state open
// to the test.
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "answer.h"
#include "app/hosting/HostWorldDlg.h"
#include "command_line_dlg.h"

namespace hosttest {

// How long an answering thread looks for its window: the hosted world starts
// a server of its own first.
const unsigned long kAnswerMs = 15000;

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

} // namespace hosttest
