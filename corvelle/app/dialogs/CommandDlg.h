#pragma once
// The command dialog of ".command" (template 148, "Enter Command"): a help
// line, one text entry, OK and Cancel.
#include "classlib.h"

class CCommandDlg : public CDialog {
public:
    explicit CCommandDlg(CWnd* parent = nullptr);
    void SetTitle(const char* title) { m_title = title; }
    void SetHelp(const char* help) { m_help = help; }
    // Runs modally: 1 on OK, 0 otherwise.
    int Run();
    const CString& GetText() const { return m_text; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_title;
    CString m_help;
    CString m_text;
};
