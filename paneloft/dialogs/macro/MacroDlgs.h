#pragma once
// The dialogs that edit one macro: CNewMacroDlg (template 196) edits a macro
// element's key, modifier keys, release and repeat, command and id;
// CFindKeyDlg (template 151), opened from it, captures one key press with the
// modifier keys held. Both run from the library's own resources.
#include "classlib.h"
#include "mirelith/skin_elem.h"
#include "paneloft/api.h"

class PANELOFT_API CFindKeyDlg : public CDialog {
public:
    explicit CFindKeyDlg(CWnd* parent = nullptr);
    ~CFindKeyDlg() override;

    // Ends only with a captured key: 1.
    int DoModal() override;
    // The captured key's name and its modifier flags (ALT 1, CTRL 2, SHIFT 4).
    void GetKey(CString& name, int& flags);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    // Every key-down is the dialog's: Return and Escape do not end it.
    void OnOK() override {}
    void OnCancel() override {}

    CString m_key;
    int m_flags;
};

class PANELOFT_API CNewMacroDlg : public CDialog {
public:
    // elem: the macro to edit, or null for a new one.
    CNewMacroDlg(IMacroElem* elem, CWnd* parent = nullptr);
    ~CNewMacroDlg() override;

    // IDOK or IDCANCEL.
    int DoModal() override;

    // A command shown on one line and read back (line feeds, tabs and
    // backslashes escaped; the continuation tag "\..." kept).
    static CString EscapeCommand(CString command);
    static CString UnescapeCommand(CString text);

    CString m_command;   // escaped, edit 1123
    CString m_spare;
    CString m_key;       // edit 1009
    int m_shift;         // 1005
    int m_ctrl;          // 1006
    int m_alt;           // 1004
    int m_up;            // 1068 "When key is released"
    int m_repeat;        // 1150 "Repeat"
    CString m_id;        // edit 1010
    // The result, read by the caller after OK.
    IMacroElem m_macroElem;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnFindKey();
    void OnUp();
    void OnRepeat();
    // The key dialog's run, a seam for callers that capture keys otherwise.
    virtual int RunFindKey(CString& name, int& flags);
    DECLARE_MESSAGE_MAP()
};
