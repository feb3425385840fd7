#pragma once
// Dialogs from dialog templates, modal (DoModal, with the library's own modal
// loop) or modeless (Create), and the data exchange between a dialog's
// members and its controls.
//
// Templates are looked up through the resource chain (AfxFindResourceHandle),
// starting at the current resource handle: a library that selects its own
// module with AfxSetResourceHandle before Create or DoModal gets its own
// templates, and their controls are created with that module's instance.
#include <windows.h>
#include "cl_wnd.h"

class CLASSLIB_API CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException() = default;
};
[[noreturn]] CLASSLIB_API void AfxThrowUserException();

class CLASSLIB_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate; // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl;
    BOOL m_bEditLastControl;

    HWND PrepareCtrl(int nIDC);     // the control; a missing one fails the exchange
    HWND PrepareEditCtrl(int nIDC);
    // Ends a failed validation: the focus goes to the last control and a
    // CUserException ends the exchange (UpdateData returns FALSE).
    [[noreturn]] void Fail();
};

CLASSLIB_API void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
CLASSLIB_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
CLASSLIB_API void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
CLASSLIB_API void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
CLASSLIB_API void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
CLASSLIB_API void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
CLASSLIB_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
CLASSLIB_API void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
CLASSLIB_API void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
CLASSLIB_API void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
CLASSLIB_API void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// Attaches (subclasses) the control to rControl the first time.
CLASSLIB_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
CLASSLIB_API void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
CLASSLIB_API void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

class CLASSLIB_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless.
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);

    // Modal: the owner is disabled while the dialog runs. The result is the
    // value given to EndDialog (IDOK, IDCANCEL, ...), or -1 when the dialog
    // could not be created.
    virtual int DoModal();
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog(); // fills the controls (UpdateData(FALSE)); TRUE: default focus
    virtual void OnOK();         // Enter or the OK button: UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();     // Escape or the Cancel button: EndDialog(IDCANCEL)

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;
    void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    LPCSTR m_lpszTemplateName;
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;
    LPCDLGTEMPLATE m_lpDialogTemplate;

protected:
    struct AFX_OCC_DIALOG_INFO* m_pOccDialogInfo = nullptr; // OLE controls still to make
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, HWND hWndParent, HINSTANCE hInst);
    LPCDLGTEMPLATE LoadTemplate(HINSTANCE* phInst) const;
    HWND PreModalOwner() const;

    DECLARE_MESSAGE_MAP()
};
