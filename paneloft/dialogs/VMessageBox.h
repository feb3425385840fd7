#pragma once
// The window library's alert box: a message and one push button per label;
// the answer is the label of the pressed button. Only a button ends it:
// Escape does nothing and there is no close box.
#include "classlib.h"
#include "paneloft/api.h"

// The result call-back of the prompt dialogs: the dialog that answers, the
// result (the alert box always reports 1), the answer text (borrowed from
// the dialog) and the user data. The return value is not used.
typedef int (*PromptResultCallback)(CWnd* dialog, int result, const char* text, void* data);

class PANELOFT_API CVMessageBox : public CDialog {
public:
    enum { IDD = 178 };
    // The first id of the buttons made for the labels.
    enum { FIRST_BUTTON_ID = 1117 };

    explicit CVMessageBox(CWnd* parent = nullptr);
    ~CVMessageBox() override;

    void SetTitle(const char* title);
    // The message.
    void SetHelp(const char* message);
    // The label of the button that gets the focus.
    void SetText(const char* label);
    // Copies the text and makes the user data point at the copy.
    void SetData(const char* text);
    void SetData(void* data);
    void* GetData() { return m_data; }
    // A point owned by the caller: the alert opens centred on it when both
    // coordinates are non-zero; closing writes the window's centre into it.
    void SetPos(POINT* pos) { m_pos = pos; }
    // Appends every non-empty string, in order; null does nothing.
    void SetList(CStringArray* labels);

    void DoModeless(PromptResultCallback callback);
    int DoModal(PromptResultCallback callback);
    // Ends the alert with 1 (whatever the argument) and then calls the
    // call-back with the pressed label; the call-back may delete the alert.
    void CloseDialog(int result);
    // The pressed button's label (before a press, the text of SetText).
    const char* GetText() { return m_text; }

    // The buttons made for the labels (valid while the window exists).
    int GetButtonCount() const { return (int)m_buttons.GetSize(); }
    CButton* GetButton(int index) const { return static_cast<CButton*>(m_buttons.GetAt(index)); }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCloseAlert(WPARAM, LPARAM);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CWnd* m_parent;
    CString m_text;
    CString m_dataText;
    CString m_title;
    void* m_data;
    PromptResultCallback m_callback;
    POINT* m_pos;
    CStringArray m_labels;
    CPtrArray m_buttons;
    CButton m_templateButton;
    CStatic m_messageStatic;
    CString m_message;

private:
    void DeleteButtons();
};
