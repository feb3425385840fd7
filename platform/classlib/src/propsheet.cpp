// Property sheets and pages over the common controls' property sheet.
#include "cl_propsheet.h"
#include "cl_app.h"
#include "cl_helpers.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() { CommonConstruct(nullptr, 0); }
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) { CommonConstruct(MAKEINTRESOURCEA(nIDTemplate), nIDCaption); }
CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) { CommonConstruct(lpszTemplateName, nIDCaption); }

void CPropertyPage::CommonConstruct(LPCSTR lpszTemplateName, UINT nIDCaption)
{
    m_pSheet = nullptr;
    m_lpszTemplateName = lpszTemplateName;
    // A template given by number is packed into the pointer, so MAKEINTRESOURCEA(120) yields help
    // ID 120. A real string name has no such number, and m_nIDHelp is not set here.
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    ZeroMemory(&m_psp, sizeof m_psp);
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = lpszTemplateName;
    // Caption ID 0 means no caption of its own: without PSP_USETITLE the sheet shows the title
    // from the dialog template.
    if (nIDCaption) {
        m_strCaption.LoadString(nIDCaption);
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

CPropertyPage::~CPropertyPage() {}

// The system makes the page's window; at its first message the page object
// takes it over, so every later message runs through the message map.
INT_PTR CALLBACK CPropertyPage::PageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    // For a page, the lParam of WM_INITDIALOG is its PROPSHEETPAGEA, in whose own lParam BuildPage
    // stored the page object.
    auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
    auto* page = psp ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
    if (!page || page->m_hWnd)
        return TRUE;
    page->SubclassWindow(hWnd);
    // Called directly, because this message had already been delivered when the window was
    // subclassed and will not come through the message map.
    return page->OnInitDialog();
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    // The sheet identifies the page by its window, so nothing is sent until both windows exist.
    if (m_pSheet && m_pSheet->m_hWnd && m_hWnd)
        ::SendMessageA(m_pSheet->m_hWnd, bChanged ? PSM_CHANGED : PSM_UNCHANGED, (WPARAM)m_hWnd, 0);
}

void CPropertyPage::CancelToClose()
{
    if (m_pSheet && m_pSheet->m_hWnd)
        ::SendMessageA(m_pSheet->m_hWnd, PSM_CANCELTOCLOSE, 0, 0);
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
// Moves the control contents into the members. If that fails, OnNotify answers TRUE and the sheet
// stays on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
// A page never ends a dialog itself: the sheet does.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
// For Back and Next, 0 lets the wizard move on, -1 keeps it on the page, and a page's resource ID
// jumps there.
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// Turns the sheet's notifications into the overridable methods. Notifications from other windows,
// and codes not listed here, go to CDialog.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || !m_pSheet || hdr->hwndFrom != m_pSheet->m_hWnd)
        return CDialog::OnNotify(wParam, lParam, pResult);
    LRESULT r = 0;
    switch (hdr->code) {
    case PSN_SETACTIVE:
        r = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        // The sense is reversed: the sheet reads TRUE as a refusal to leave the page, while the
        // method returns TRUE to agree. PSN_QUERYCANCEL and PSN_WIZFINISH are turned round in the
        // same way.
        r = OnKillActive() ? FALSE : TRUE;
        break;
    case PSN_APPLY:
        r = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        // ContinueModal later ends the loop with m_nResult. Apply records IDOK as well, but if the
        // user then cancels, PSN_RESET puts IDCANCEL in its place.
        if (r == PSNRET_NOERROR)
            m_pSheet->m_nResult = IDOK;
        break;
    case PSN_RESET:
        OnReset();
        m_pSheet->m_nResult = IDCANCEL;
        break;
    case PSN_QUERYCANCEL:
        r = OnQueryCancel() ? FALSE : TRUE;
        break;
    case PSN_WIZBACK:
        r = OnWizardBack();
        break;
    case PSN_WIZNEXT:
        r = OnWizardNext();
        break;
    case PSN_WIZFINISH:
        r = OnWizardFinish() ? FALSE : TRUE;
        if (!r)
            m_pSheet->m_nResult = ID_WIZFINISH;
        break;
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // The sheet reads the answer as the message's result.
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, r);
    if (pResult)
        *pResult = r;
    return TRUE;
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertySheet::CPropertySheet() { CommonConstruct(nullptr, 0); }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_strCaption = pszCaption;
}

void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage)
{
    ZeroMemory(&m_psh, sizeof m_psh);
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_DEFAULT;
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
    m_nResult = IDCANCEL;
}

CPropertySheet::~CPropertySheet()
{
    // Destroys the window only if this object is its permanent wrapper.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

// The sheet keeps just the pointer and nothing here deletes the page, so it must outlive the
// sheet's use of it. Before the window exists the page is only listed, and DoModal builds it.
void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    m_pages.Add(pPage);
    pPage->m_pSheet = this;
    if (m_hWnd) {
        BuildPage(pPage);
        if (HPROPSHEETPAGE h = ::CreatePropertySheetPageA(&pPage->m_psp))
            ::SendMessageA(m_hWnd, PSM_ADDPAGE, 0, (LPARAM)h);
    }
}

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    // The system's sheet drops the page first, while nPage still means the same page in both
    // lists.
    if (m_hWnd)
        ::SendMessageA(m_hWnd, PSM_REMOVEPAGE, (WPARAM)nPage, 0);
    GetPage(nPage)->m_pSheet = nullptr;
    m_pages.RemoveAt(nPage);
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    if (nPage < 0 || nPage >= GetPageCount())
        return nullptr;
    return static_cast<CPropertyPage*>(m_pages.GetAt(nPage));
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i) == pPage)
            return i;
    return -1;
}

// Before the window exists this is the chosen start page. Afterwards pages are matched by window
// handle, and -1 means that none matches; GetPage turns that into null for GetActivePage.
int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd)
        return (int)m_psh.nStartPage;
    HWND page = (HWND)::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
    for (int i = 0; i < GetPageCount(); ++i)
        if (page && GetPage(i)->m_hWnd == page)
            return i;
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (!m_hWnd) {
        // Not checked here: DoModal falls back to the first page if the index is out of range.
        m_psh.nStartPage = nPage;
        return TRUE;
    }
    return (BOOL)::SendMessageA(m_hWnd, PSM_SETCURSEL, (WPARAM)nPage, 0);
}

void CPropertySheet::SetTitle(LPCSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText;
    // Only the PSH_PROPTITLE bit is taken from nStyle; the other header flags stay as they are.
    m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (nStyle & PSH_PROPTITLE);
    if (m_hWnd)
        ::SendMessageA(m_hWnd, PSM_SETTITLEA, nStyle, (LPARAM)lpszText);
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    // Posted rather than sent, so a call made from OnSetActive takes effect after the sheet has
    // finished with that notification.
    if (m_hWnd)
        ::PostMessageA(m_hWnd, PSM_SETWIZBUTTONS, 0, dwFlags);
}

void CPropertySheet::SetFinishText(LPCSTR lpszText)
{
    if (m_hWnd)
        ::SendMessageA(m_hWnd, PSM_SETFINISHTEXTA, 0, (LPARAM)lpszText);
}

BOOL CPropertySheet::PressButton(int nButton)
{
    if (!m_hWnd)
        return FALSE;
    ::SendMessageA(m_hWnd, PSM_PRESSBUTTON, (WPARAM)nButton, 0);
    return TRUE;
}

// Must run before CreatePropertySheetPageA, as it fills in the dialog procedure, the resource
// module and the page pointer that PageDlgProc needs.
void CPropertySheet::BuildPage(CPropertyPage* pPage)
{
    PROPSHEETPAGEA& psp = pPage->m_psp;
    psp.dwSize = sizeof psp;
    psp.pszTemplate = pPage->m_lpszTemplateName;
    psp.hInstance = AfxFindResourceHandle(pPage->m_lpszTemplateName, RT_DIALOG);
    psp.pfnDlgProc = &CPropertyPage::PageDlgProc;
    psp.lParam = reinterpret_cast<LPARAM>(pPage);
    if (!pPage->m_strCaption.IsEmpty()) {
        psp.dwFlags |= PSP_USETITLE;
        psp.pszTitle = pPage->m_strCaption;
    }
}

// Runs a modeless system sheet under this class's own modal loop, so that PreTranslateMessage and
// ContinueModal take part. Returns -1 if a window already exists, there are no pages or creation
// fails; otherwise it returns the value given to EndModalLoop.
int CPropertySheet::DoModal()
{
    if (m_hWnd || GetPageCount() == 0)
        return -1;
    CArray<HPROPSHEETPAGE, HPROPSHEETPAGE> handles;
    for (int i = 0; i < GetPageCount(); ++i) {
        BuildPage(GetPage(i));
        HPROPSHEETPAGE h = ::CreatePropertySheetPageA(&GetPage(i)->m_psp);
        if (!h) {
            // Until PropertySheetA takes the page handles over they belong to this method, so
            // those already made are destroyed.
            for (int j = 0; j < handles.GetSize(); ++j)
                ::DestroyPropertySheetPage(handles[j]);
            return -1;
        }
        handles.Add(h);
    }

    HWND hOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : AfxGetMainWndHandle();
    // Climbs from a child window to its top-level window, since that is the one to be disabled
    // while the sheet is up.
    while (hOwner && (::GetWindowLongA(hOwner, GWL_STYLE) & WS_CHILD))
        hOwner = ::GetParent(hOwner);
    // Set only if this call disables the owner, so an owner that an outer modal window had already
    // disabled stays disabled.
    bool reenable = false;
    if (hOwner && ::IsWindowEnabled(hOwner)) {
        ::EnableWindow(hOwner, FALSE);
        reenable = true;
    }

    // A local copy, so the handles and the adjusted flags do not stay behind in m_psh for a later
    // run.
    PROPSHEETHEADERA psh = m_psh;
    // PSH_PROPSHEETPAGE must be off because phpage holds handles, not page structures.
    // PSH_MODELESS makes PropertySheetA return the window at once instead of running its own loop.
    psh.dwFlags = (psh.dwFlags & ~(PSH_PROPSHEETPAGE | PSH_USEHICON)) | PSH_MODELESS;
    psh.hwndParent = hOwner;
    psh.hInstance = AfxGetResourceHandle();
    psh.pszCaption = m_strCaption;
    psh.nPages = (UINT)handles.GetSize();
    psh.phpage = handles.GetData();
    if (psh.nStartPage >= psh.nPages)
        psh.nStartPage = 0;
    m_nResult = IDCANCEL;
    m_nModalResult = -1;

    // The sheet's own window is the first made on this thread: it is
    // attached to this object before its first message.
    PrepareCreate();
    HWND hWnd = (HWND)::PropertySheetA(&psh);
    ClEndCreate();
    int result = -1;
    if (hWnd && hWnd != (HWND)-1) {
        if (!m_hWnd)
            SubclassWindow(hWnd);
        m_nFlags |= WF_CONTINUEMODAL;
        RunModalLoop(0);
        result = m_nModalResult;
        m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    } else if (m_hWnd) {
        // The object was attached during a creation that then failed, so it lets go of the handle.
        Detach();
    }
    // The owner is enabled before the sheet is destroyed; otherwise Windows could not activate it
    // and might bring another program's window forward.
    if (reenable)
        ::EnableWindow(hOwner, TRUE);
    if (hOwner && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hOwner);
    if (m_hWnd)
        DestroyWindow();
    // Pages whose windows are gone are detached so they can be shown again: PageDlgProc does not
    // take over a window for a page that still has a handle.
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->m_hWnd && !::IsWindow(GetPage(i)->m_hWnd))
            GetPage(i)->Detach();
    return result;
}

// A modeless system sheet ends by dropping its current page (OK, Cancel,
// Finish or the close box); the loop then ends with the pages' decision.
BOOL CPropertySheet::ContinueModal()
{
    if (!CWnd::ContinueModal())
        return FALSE;
    if (m_hWnd && !::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0)) {
        EndModalLoop(m_nResult);
        return FALSE;
    }
    return TRUE;
}

// In the modal case only the loop is ended and DoModal destroys the window afterwards; without a
// loop the window is destroyed here.
void CPropertySheet::EndDialog(int nEndID)
{
    if (m_nFlags & WF_CONTINUEMODAL)
        EndModalLoop(nEndID);
    else if (m_hWnd)
        DestroyWindow();
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    // Gives the sheet its keyboard handling, such as Tab, Enter and Esc. A nonzero answer means
    // the message was already processed and must not be dispatched again.
    if (m_hWnd && ::SendMessageA(m_hWnd, PSM_ISDIALOGMESSAGE, 0, (LPARAM)pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}
