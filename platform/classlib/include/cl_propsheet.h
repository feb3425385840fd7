#pragma once
#ifndef RC_INVOKED
// Property sheets and their pages over the common controls' property sheet,
// with the wizard mode (PSH_WIZARD: Back, Next and Finish instead of tabs).
//
// A page is a dialog from a template; its window is made by the sheet when
// the page is first shown and is attached to the page object then, so its
// messages run through the page's message map. The sheet's notices reach the
// page's virtuals (OnSetActive, OnKillActive, OnWizardNext, ...).
//
// DoModal runs the sheet with the library's modal loop (the sheet is created
// modeless, so every message passes the pre-translate chain) and returns
// IDOK, IDCANCEL or ID_WIZFINISH.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include "cl_coll.h"
#include "cl_dialog.h"
#include "cl_resource.h"

class CPropertySheet;

class CLASSLIB_API CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);
    ~CPropertyPage() override;

    // The page's description for the system sheet; the template, the caption
    // and the dialog procedure are filled in when the sheet is made.
    PROPSHEETPAGEA m_psp;

    // The sheet that shows the page (null until the page is added).
    CPropertySheet* GetSheet() const { return m_pSheet; }
    void SetModified(BOOL bChanged = TRUE);
    void CancelToClose();

    // The notices of the sheet. OnSetActive and OnKillActive answer TRUE to
    // let the page be shown or left. OnWizardNext and OnWizardBack answer 0
    // for the neighbouring page, -1 to stay, or the template id of the page
    // to go to. OnWizardFinish answers TRUE to let the sheet end.
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    void OnOK() override;
    void OnCancel() override;
    virtual BOOL OnQueryCancel();
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    friend class CPropertySheet;
    CString m_strCaption;
    CPropertySheet* m_pSheet;
    static INT_PTR CALLBACK PageDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CommonConstruct(LPCSTR lpszTemplateName, UINT nIDCaption);
};

class CLASSLIB_API CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    // The header for the system sheet; PSH_WIZARD in dwFlags makes a wizard.
    PROPSHEETHEADERA m_psh;

    void AddPage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return (int)m_pages.GetSize(); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    // The page shown (the start page before the sheet is made).
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    void SetTitle(LPCSTR lpszText, UINT nStyle = 0);
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    void SetWizardButtons(DWORD dwFlags);
    void SetFinishText(LPCSTR lpszText);
    BOOL PressButton(int nButton);
    BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }

    virtual int DoModal();
    // Ends the modal run with the result and closes the sheet.
    virtual void EndDialog(int nEndID);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL ContinueModal() override;

protected:
    friend class CPropertyPage;
    CPtrArray m_pages;
    CString m_strCaption;
    CWnd* m_pParentWnd;
    int m_nResult;     // what the last notice of the pages decided
    void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
    void BuildPage(CPropertyPage* pPage);
};

#endif
