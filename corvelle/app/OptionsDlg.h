#pragma once
// "Options and Messages": the client's own window for system messages, the
// hosting status line, the transfer progress and the client menu. The main
// dialog creates it modeless at start-up and rebuilds it under another owner
// when the skin's default main window changes.
#include "classlib.h"
#include "controls/button/ImageButton.h"
#include "controls/mainwin/VStatusBar.h"
#include "resizable/ResizableDialog.h"
#include "views/text/VTQTCtrl.h"

class COptionsDlg : public CResizableDialog {
public:
    explicit COptionsDlg(CWnd* parent = nullptr);
    ~COptionsDlg() override;

    BOOL Create(CWnd* parent);   // modeless, from template 133

    // Printed text of the window: a message (markup) added to the log and the
    // view; it may pop the window up (see AddMessage in the source).
    void AddMessage(const char* text, int quiet, int special);
    void ClearMessages();
    void ShowPopup();
    void StartPopupTimer();
    void SetPopupState(int allowed);
    void SetStatus(const char* text, const char* hostCaption);
    void SetSuppressPopup(int flag) { m_suppressPopup = flag; }
    // Transfer progress (ids 2 upload, 3 download) on the status bar.
    void ShowProgress(const char* text, unsigned int transferId, int percent);
    void HideProgress(unsigned int transferId);

    // Set by the main dialog before the window is created.
    void SetStartupPopup(int on) { m_startupPopup = on ? 1 : 0; }
    int GetStartupPopup() const { return m_startupPopup; }
    void SetWindowMode(unsigned short bits) { m_windowMode = bits; }
    unsigned short GetWindowMode() const { return m_windowMode; }

    const CString& GetStatusText() const { return m_statusText; }
    const CString& GetMessageLog() const { return m_messageLog; }
    int HasMessages() const { return m_hasMessages; }
    int PopupsAllowed() const { return m_popupsAllowed; }
    int PopupTimerRunning() const { return m_popupTimer; }
    CVTQTCtrl& GetMessageView() { return m_view; }
    CVStatusBar& GetStatusBar() { return m_statusBar; }
    CProgressCtrl& GetProgressBar() { return m_progress; }
    CImageButton& GetCancelButton() { return m_cancel; }

    // The menu update: every item of a pop-up of the window's menu gets its
    // enabled state (and captions) from the rules of its command.
    void UpdateMenu(HMENU popup);

    BOOL PreTranslateMessage(MSG* msg) override;

    // The window's style sheet, set whenever the view is cleared.
    static const char* MessageStyleSheet();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnPopupCheck();
    void OnCancelTransfer();
    void OnQuit();
    void OnScreenshot();
    void OnReconnect();
    void OnCommandDialog();
    void OnMacros();
    void OnEditSkin();
    void OnPreferences();
    void OnHost();
    void OnProfile();
    void OnReboot();
    void OnAbout();
    void OnGeneralHelp();
    void OnCopy();
    void OnUpdateScreenshot(CCmdUI* ui);
    void OnUpdateFeature(CCmdUI* ui);   // bit 0 clear
    void OnUpdateMacros(CCmdUI* ui);
    void OnUpdateEditSkin(CCmdUI* ui);
    void OnUpdateAlways(CCmdUI* ui);
    void OnUpdateHost(CCmdUI* ui);
    void OnUpdateProfile(CCmdUI* ui);
    void OnUpdateReboot(CCmdUI* ui);
    // The transfer panes' children follow their panes.
    void PlaceStatusChildren();
    // A question of the cancel button; tests answer it.
    virtual int AskYesNo(const char* text, const char* title);

    DECLARE_MESSAGE_MAP()

private:
    CVTQTCtrl m_view;
    CString m_statusText;
    int m_popupCheck;
    CVStatusBar m_statusBar;
    CProgressCtrl m_progress;
    CImageButton m_cancel;
    CString m_messageLog;
    int m_hasMessages;
    int m_popupsAllowed;
    int m_popupTimer;
    int m_startupPopup;
    unsigned short m_windowMode;
    int m_suppressPopup;
    HACCEL m_accel;
    CString m_hostCaption;
};
