#pragma once
// The skin's input line (element type 9): an edit box in the colour kit and a
// window control. It keeps the command prefix of its element (a prefix that
// begins with "!" is shown pre-filled in the line), a history of submitted
// lines with prefix-aware browsing, and password and multi-line modes. The
// program's key handling reads the keys typed into it and calls ResetCommand,
// AddToHistory, GetHistory, HistoryBack and HistoryFwd.
//
// In password mode the text is never among the parameters saved for the
// control ("text" is dropped from its saved-params list), and the control
// writes it nowhere; GetParams (winget) still answers with it.
#include "classlib.h"
#include "colorctrl/ColorCtrl.h"
#include "controls/base/IWindowCtrl.h"
#include "paneloft/api.h"

class PANELOFT_API CIInputCtrl : public CColorCtrl<CEdit>, public CIWindowCtrl {
public:
    enum { HISTORY_MAX = 100 };

    CIInputCtrl(int id, CWnd* parent, IInputElem* elem);
    ~CIInputCtrl() override;

    void Update(IElem* elem, int force) override;
    void Sync() override;
    void SetFont(CString family, int size, CString style) override;
    void SetFgCol(unsigned long colour, int isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    using CIWindowCtrl::PutText;
    int PutText(CString text, const char* where) override;
    void SetSavedParams(CString names) override;

    void GetCommand(CString& out);
    void GetText(CString& out);
    void GetMultiLine(int& out);
    void GetPassword(int& out);
    void GetNonCommand(int& out);
    void SetCommand(CString command);
    void SetText(CString text);
    void SetMultiLine(int multiLine);
    void SetPassword(int password);
    void SetNonCommand(int nonCommand);
    void SetSync(int sync);

    // Back to the idle line after a submitted line: the prompt for the default
    // input without a command, the rest of a "!" command, else empty.
    void ResetCommand(const char* prompt);
    void AddToHistory(const char* text);
    // The n-th newest entry (1 = newest): 1, else 0 and out untouched.
    int GetHistory(int n, CString& out);
    void HistoryBack();
    void HistoryFwd();
    int GetHistoryCount() const { return static_cast<int>(m_history.GetSize()); }
    int GetHistoryPos() const { return m_historyPos; }

protected:
    CFont m_font;
    int m_sync;
    CStringArray m_history;
    CString m_pending;
    int m_historyPos;
    IInputElem* m_inputElem;
    CString m_savedAsked;  // the saved-params list as the skin gave it

    void OnSetFocus(CWnd* old);
    DECLARE_MESSAGE_MAP()

private:
    CString LineText();
    // The line shows text with the caret at its end, scrolled into view.
    void ShowLine(const CString& text);
    bool HasPrefix();
    bool Matches(const CString& entry);
    CString Shown(const CString& entry);
    void ApplySavedParams();
};

// The saved-params list without the parameter "text" (no case), for a field
// whose text must not be saved.
PANELOFT_API CString SavedParamsWithoutText(const char* names);
