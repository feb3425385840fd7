#pragma once
// Wizards whose pages can be switched off: Next and Back skip the disabled
// pages, and stay on the page when no enabled page lies that way.
#include "classlib.h"
#include "paneloft/api.h"

class CWizPropertySheet;

class PANELOFT_API CWizPropertyPage : public CPropertyPage {
public:
    CWizPropertyPage();
    CWizPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    CWizPropertyPage(const char* lpszTemplateName, UINT nIDCaption = 0);
    ~CWizPropertyPage() override;

    // Stores the flag and answers the previous one.
    int Enable(int enable);
    int IsEnabled() const { return m_enabled; }

    // From the sheet's active page one step forward (or back) at a time: the
    // template id of the first enabled page; -1 (stay) past either end.
    virtual long GetNextPage(int forward);

    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnSetActive() override;

protected:
    friend class CWizPropertySheet;
    int m_enabled;
    CWizPropertySheet* m_sheet;
};

class PANELOFT_API CWizPropertySheet : public CPropertySheet {
public:
    CWizPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    CWizPropertySheet(const char* pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CWizPropertySheet() override;

    void AddPage(CWizPropertyPage* page);
    // Enables or disables page from alone (to = -1), or every page between
    // from and to (in either order), the upper end cut to the last page.
    void EnablePages(int enable, int from, int to = -1);
    void EndDialog(int nEndID) override;
    int IsFinished() const { return m_finished; }

protected:
    int m_finished;
};
