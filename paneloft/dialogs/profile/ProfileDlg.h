#pragma once
// "Profile": the modeless profiler window of a world that runs here. A
// resizable sheet with the "Profile Code" page (a world in debug mode) in
// front of the "Profile Network" page (a world hosted here). Closing the
// window hides it; its owner deletes it.
#include "classlib.h"
#include "paneloft/api.h"

#include "dialogs/profile/ProfilePages.h"
#include "resizable/ResizableDialog.h"
#include "resizable/ResizableSheet.h"

class PANELOFT_API CVProfileDlg : public CResizableDialog {
    CResizableSheet m_sheet;   // made first, destroyed last

public:
    // Makes the window, hidden, owned by parent.
    explicit CVProfileDlg(CWnd* parent);
    ~CVProfileDlg() override;

    CVProfilePage m_profilePage;
    CVNetworkProfilePage m_networkPage;

    void EnableProfile(int enable);
    void EnableNetwork(int enable);
    int ProfileEnabled() const { return m_profileEnabled; }
    int NetworkEnabled() const { return m_networkEnabled; }
    CResizableSheet& GetSheet() { return m_sheet; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    int m_profileEnabled;
    int m_networkEnabled;
    HACCEL m_accel;
};
