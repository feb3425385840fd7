#pragma once
// The prompt dialogs the world's questions open: one shared shape (title,
// help, initial text, user data, None and Cancel options, a remembered
// position, the automatic layout) and its members for a line of text, a
// multi-line text, a number and a choice from a list.
//
// Use: construct with a parent, set the texts and options, then DoModeless
// (the usual case) or DoModal with a result call-back. The answer arrives
// through the call-back (result 1 for OK or None, 2 for Cancel; a null text
// for None); the owner deletes the dialog, normally inside the call-back.
#include <vector>

#include "classlib.h"
#include "dialogs/VMessageBox.h"
#include "paneloft/api.h"

class PANELOFT_API CVPromptDlg : public CDialog {
public:
    CVPromptDlg(UINT templateId, CWnd* parent);
    ~CVPromptDlg() override;

    void SetTitle(const char* title);
    // The text above the input (static 1001); an empty one collapses.
    void SetHelp(const char* help);
    virtual void SetText(const char* text);
    // Copies the text and makes the user data point at the copy.
    void SetData(const char* text);
    void SetData(void* data) { m_data = data; }
    void* GetData() { return m_data; }
    // Offer "None" (button 3): result 1 with a null text.
    void SetNull(int offer) { m_offerNone = offer; }
    // Without Cancel the Cancel button, the system menu and Escape do nothing.
    void SetCancel(int allow) { m_allowCancel = allow; }
    // A point owned by the caller: the dialog opens centred on it when both
    // coordinates are non-zero; closing writes the window's centre into it.
    void SetPos(POINT* pos) { m_pos = pos; }

    virtual void DoModeless(PromptResultCallback callback);
    virtual int DoModal(PromptResultCallback callback);
    // Ends the dialog (a modeless one is hidden) and calls the call-back
    // last of all: the call-back may delete the dialog.
    void CloseDialog(int result);
    // Null when None was chosen, else the answer.
    virtual const char* GetText();
    int IsNoneChosen() const { return m_noneChosen; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    enum { HELP_ID = 1001, INPUT_ID = 1002, NONE_ID = 3 };
    // How the dialog centres on its parent.
    enum CentreKind { CENTRE_CLIENT_SIZE, CENTRE_WINDOW_SIZE, CENTRE_WINDOW_SIZE_ALWAYS };

    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    // After the controls were read back: 1 to close with OK.
    virtual int AcceptAnswer() { return 1; }
    // The controls that move with the help's height.
    virtual void GetMovingControls(std::vector<int>& ids) const;
    virtual int GetCentreKind() const { return CENTRE_CLIENT_SIZE; }
    // Gives a new modeless window the focus.
    virtual int FocusOnModeless() const { return 1; }
    // Work between the help layout and the buttons (the colour picker).
    virtual void OnLayoutBody(int /*delta*/) {}

    // The help's new height: the static shrinks to its text or to nothing;
    // the controls below it move and the window grows by the change.
    int LayoutHelp();
    void LayoutButtons();
    void PlaceWindow();
    CString& AnswerText() { return m_text; }

    CWnd* m_parent;
    CString m_dataText;
    CString m_title;
    void* m_data;
    PromptResultCallback m_callback;
    int m_offerNone;
    int m_allowCancel;
    int m_noneChosen;
    POINT* m_pos;
    CString m_help;
    CString m_text;
    UINT m_templateId;
};

// A line of text (template 150); masked with SetPassword.
class PANELOFT_API CVTextDlg : public CVPromptDlg {
public:
    enum { IDD = 150 };
    explicit CVTextDlg(CWnd* parent = nullptr);
    // Non-zero: the edit shows "*" for every character.
    void SetPassword(int on) { m_password = on; }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    int FocusOnModeless() const override { return 0; }
    int m_password;
};

// A multi-line text (template 175): Enter starts a new line.
class PANELOFT_API CVMessageDlg : public CVPromptDlg {
public:
    enum { IDD = 175 };
    explicit CVMessageDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;

protected:
    int GetCentreKind() const override { return CENTRE_WINDOW_SIZE_ALWAYS; }
};

// The number prompt's edit: keys and pastes that would leave something other
// than a number are refused.
class PANELOFT_API CNumberEdit : public CEdit {
public:
    static int IsNumber(const char* text);

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags);
    LRESULT OnPaste(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// A number (template 173), in a range unless both bounds are 0.
class PANELOFT_API CVNumDlg : public CVPromptDlg {
public:
    enum { IDD = 173, RANGE_ID = 1005 };
    explicit CVNumDlg(CWnd* parent = nullptr);
    // Taken only when it is a number.
    void SetText(const char* text) override;
    // Ignored when both are 0; a minimum above the maximum becomes it.
    void SetRange(float minimum, float maximum);
    int HasRange() const { return m_min != 0.0f || m_max != 0.0f; }
    const CString& GetRangeLabel() const { return m_rangeLabel; }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    int AcceptAnswer() override;
    void GetMovingControls(std::vector<int>& ids) const override;
    float m_min;
    float m_max;
    CString m_rangeLabel;
    CNumberEdit m_edit;
};

// A choice from a list (template 172). Nothing to choose, or one entry
// without None, answers at once without a window. The answer has every
// space turned into "-".
class PANELOFT_API CVListDlg : public CVPromptDlg {
public:
    enum { IDD = 172, LIST_ID = 1003 };
    explicit CVListDlg(CWnd* parent = nullptr);
    // Appends the non-empty strings in order; null does nothing.
    void SetList(CStringArray* entries);
    // The default entry, preselected by abbreviation.
    void SetText(const char* text) override;
    // The answer from entry, or from the selection when entry is null;
    // 0 (answer unchanged) when null and nothing is selected.
    int VerifyText(const char* entry);
    void DoModeless(PromptResultCallback callback) override;
    int DoModal(PromptResultCallback callback) override;
    int GetEntryCount() const { return (int)m_entries.GetSize(); }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    int AcceptAnswer() override { return VerifyText(nullptr); }
    void GetMovingControls(std::vector<int>& ids) const override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // 1 with the result when the answer needs no window.
    int AnswerWithoutWindow(int& result);
    CStringArray m_entries;
    CListBox m_list;
};
