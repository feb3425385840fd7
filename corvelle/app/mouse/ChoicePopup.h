#pragma once
// The completion list: a small pop-up just above the input line that lists the
// verbs or arguments the core found. A pick, a cancel, a typed character or
// the loss of activation goes to its choice call-back.
#include "classlib.h"
#include "colorctrl/ColorCtrl.h"

class CChoicePopupDlg : public CDialog {
public:
    explicit CChoicePopupDlg(CWnd* owner);

    // (owner window, selected text).
    void SetSelChangeCallback(int (*fn)(CWnd*, const char*)) { m_selChange = fn; }
    // (pop-up, chosen text or null for a cancel).
    void SetChoiceCallback(int (*fn)(CChoicePopupDlg*, const char*)) { m_choice = fn; }
    void SetText(const char* text, int tag)
    {
        m_text = text ? text : "";
        m_tag = tag;
    }
    const CString& GetText() const { return m_text; }
    int GetTag() const { return m_tag; }
    CWnd* GetOwner() const { return m_owner; }
    void SetChoices(const char** choices, int count);
    int GetChoiceCount() const { return static_cast<int>(m_choices.GetSize()); }
    // Creates the window from its template under the owner.
    BOOL CreatePopup();
    CListBox& GetList() { return m_list; }

    virtual void OnActivateChange(UINT state, CWnd* other, BOOL minimised);
    // Backspace cancels, Space is eaten, Enter picks; a typed character goes
    // on to the input line and closes the list.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnSelChange();
    void OnDblClk();
    void OnActivate(UINT state, CWnd* other, BOOL minimised) { OnActivateChange(state, other, minimised); }
    // The selected text; empty for none.
    CString Selected();
    void Choose(const char* text);
    DECLARE_MESSAGE_MAP()

    CWnd* m_owner;
    int (*m_selChange)(CWnd*, const char*) = nullptr;
    int (*m_choice)(CChoicePopupDlg*, const char*) = nullptr;
    CStringArray m_choices;
    CString m_text;
    int m_tag = 0;
    CColorCtrl<CListBox> m_list;
};

// The choice call-back of the main dialog's completion: the pick goes into the
// input line; every call posts 2033 to close the pop-up.
int ChoiceCallback(CChoicePopupDlg* popup, const char* text);
