/*
 * Steers a wizard past its disabled pages. Next and Back both ask GetNextPage, which walks the
 * sheet's pages from the active one and answers with a template id, the form in which a property
 * sheet accepts a jump to a given page. The walk needs the link to the sheet that AddPage sets.
 */
#include "widgets/wizard/WizPropertySheet.h"

CWizPropertyPage::CWizPropertyPage() : m_enabled(1), m_sheet(nullptr) {}
CWizPropertyPage::CWizPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CPropertyPage(nIDTemplate, nIDCaption), m_enabled(1), m_sheet(nullptr)
{
}
CWizPropertyPage::CWizPropertyPage(const char* lpszTemplateName, UINT nIDCaption)
    : CPropertyPage(lpszTemplateName, nIDCaption), m_enabled(1), m_sheet(nullptr)
{
}
CWizPropertyPage::~CWizPropertyPage() {}

int CWizPropertyPage::Enable(int enable)
{
    int previous = m_enabled;
    // Changes only what GetNextPage skips; a page already showing stays.
    m_enabled = enable;
    return previous;
}

long CWizPropertyPage::GetNextPage(int forward)
{
    if (!m_sheet)
        return -1;
    const int step = forward ? 1 : -1;
    // With page 1 of 0 to 2 disabled, Next on page 0 passes over 1 and answers with the id of page
    // 2.
    for (int i = m_sheet->GetActiveIndex() + step; i >= 0 && i < m_sheet->GetPageCount(); i += step) {
        // The unchecked cast requires every page of the sheet to be a CWizPropertyPage.
        auto* page = static_cast<CWizPropertyPage*>(m_sheet->GetPage(i));
        // A page created from a template name has no numeric id to give, so the answer is -1.
        if (page->IsEnabled())
            return IS_INTRESOURCE(page->m_psp.pszTemplate) ? (long)(ULONG_PTR)page->m_psp.pszTemplate : -1;
    }
    return -1;
}

LRESULT CWizPropertyPage::OnWizardNext() { return GetNextPage(1); }
LRESULT CWizPropertyPage::OnWizardBack() { return GetNextPage(0); }
BOOL CWizPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}
BOOL CWizPropertyPage::OnSetActive() { return CPropertyPage::OnSetActive(); }

// ---------------------------------------------------------------------------

CWizPropertySheet::CWizPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage), m_finished(0)
{
    m_psh.dwFlags |= PSH_WIZARD;
}

CWizPropertySheet::CWizPropertySheet(const char* pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage), m_finished(0)
{
    m_psh.dwFlags |= PSH_WIZARD;
}

CWizPropertySheet::~CWizPropertySheet() {}

void CWizPropertySheet::AddPage(CWizPropertyPage* page)
{
    CPropertySheet::AddPage(page);
    if (page)
        page->m_sheet = this;
}

void CWizPropertySheet::EnablePages(int enable, int from, int to)
{
    int last = GetPageCount() - 1;
    int lo = from, hi = from;
    if (to != -1) {
        lo = from < to ? from : to;
        hi = from < to ? to : from;
    }
    // With four pages, a call with from 5 and to 2 covers pages 2 and 3. An empty sheet makes hi
    // -1, and the loop does not run.
    if (hi > last)
        hi = last;
    for (int i = lo < 0 ? 0 : lo; i <= hi; ++i)
        static_cast<CWizPropertyPage*>(GetPage(i))->Enable(enable);
}

void CWizPropertySheet::EndDialog(int nEndID)
{
    // Set whatever nEndID is, and nothing here clears it again.
    m_finished = 1;
    CPropertySheet::EndDialog(nEndID);
}
