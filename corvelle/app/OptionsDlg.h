#pragma once
// "Options and Messages": the client's own window for system messages, the
// hosting status line and the client menu. The main dialog creates it
// modeless at start-up and rebuilds it under another owner when the skin's
// default main window changes.
//
// Built so far: creation from template 133, the start-up pop-up switch and the
// pop-up rules, the window-mode bits, the status text, the message log and
// the styled message view that prints it, the pop-up check box, closing and
// key handling. The status bar with its progress bar and the menu come with
// the rest of the window.
#include "classlib.h"

#include "views/text/VTQTCtrl.h"

class COptionsDlg : public CDialog {
public:
    explicit COptionsDlg(CWnd* parent = nullptr);
    ~COptionsDlg() override;

    BOOL Create(CWnd* parent);   // modeless, from template 133

    // Printed text of the window: a message (markup) added to the log; it may
    // pop the window up (see AddMessage in the source).
    void AddMessage(const char* text, int quiet, int special);
    void ClearMessages();
    void ShowPopup();
    void StartPopupTimer();
    void SetPopupState(int allowed);
    void SetStatus(const char* text, const char* hostCaption);
    void SetSuppressPopup(int flag) { m_suppressPopup = flag; }

    // Set by the main dialog before the window is created.
    void SetStartupPopup(int on) { m_startupPopup = on ? 1 : 0; }
    int GetStartupPopup() const { return m_startupPopup; }
    void SetWindowMode(unsigned short bits) { m_windowMode = bits; }
    unsigned short GetWindowMode() const { return m_windowMode; }

    const CString& GetStatusText() const { return m_statusText; }
    const CString& GetMessageLog() const { return m_messageLog; }
    // The styled view the messages are printed in (control 1006).
    CVTQTCtrl& GetMessageView() { return m_view; }
    int HasMessages() const { return m_hasMessages; }
    int PopupsAllowed() const { return m_popupsAllowed; }
    int PopupTimerRunning() const { return m_popupTimer; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnPopupCheck();
    void OnQuit();

    DECLARE_MESSAGE_MAP()

private:
    CVTQTCtrl m_view;
    CString m_statusText;
    int m_popupCheck;
    CString m_messageLog;
    int m_hasMessages;
    int m_popupsAllowed;
    int m_popupTimer;
    int m_startupPopup;
    unsigned short m_windowMode;
    int m_suppressPopup;
};
