/*
 * Shows one of several pages inside a tab control that fills the sheet. A page's window is made at
 * its first activation and afterwards hidden or shown. Activate does the switching while the sheet
 * has a window; where the old page may refuse, the caller asks it through OnKillActive first. Tab
 * numbers equal page indexes and m_active is the index of the current page, so a change to the
 * list rebuilds the tabs and then restores the selection.
 */
#include "classlib.h"

#include "resizable/ResizableSheet.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(CResizableSheet, CWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CResizableSheet::CResizableSheet() : m_tab(nullptr), m_active(-1), m_showGrip(FALSE) {}

CResizableSheet::~CResizableSheet()
{
    // Destroying the window runs OnDestroy, which reaches into the pages, so they must still exist
    // here.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CResizableSheet::Create(CWnd* parent, DWORD style, DWORD exStyle, UINT id)
{
    if (m_hWnd || !parent)
        return FALSE;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&icc);
    CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    if (!CreateEx(exStyle, cls, "", style | WS_CHILD | WS_CLIPCHILDREN, 0, 0, 100, 100, parent->m_hWnd,
                  (HMENU)(UINT_PTR)id))
        return FALSE;
    CRect r;
    GetClientRect(&r);
    m_tab = ::CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0,
                              r.Width(), r.Height(), m_hWnd, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (HFONT font = (HFONT)parent->SendMessage(WM_GETFONT))
        ::SendMessageA(m_tab, WM_SETFONT, (WPARAM)font, 0);
    // The tabs come first: selecting one needs it to exist, and the tab row decides where the page
    // goes.
    RebuildTabs();
    if (GetPageCount() > 0)
        Activate(0);
    return TRUE;
}

CResizablePage* CResizableSheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? static_cast<CResizablePage*>(m_pages.GetAt(index)) : nullptr;
}

int CResizableSheet::GetPageIndex(CResizablePage* page) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages.GetAt(i) == page)
            return i;
    return -1;
}

CResizablePage* CResizableSheet::GetActivePage() const { return GetPage(m_active); }

void CResizableSheet::AddPage(CResizablePage* page)
{
    if (!page || GetPageIndex(page) >= 0)
        return;
    m_pages.Add(page);
    page->m_resizableSheet = this;
    if (!m_hWnd)
        return;
    RebuildTabs();
    // Rebuilding the tabs loses the selection, so it is set again, or the new page is activated
    // when none was active.
    if (m_active < 0)
        Activate(GetPageCount() - 1);
    else
        ::SendMessageA(m_tab, TCM_SETCURSEL, (WPARAM)m_active, 0);
}

void CResizableSheet::RemovePage(CResizablePage* page) { RemovePage(GetPageIndex(page)); }

void CResizableSheet::RemovePage(int index)
{
    CResizablePage* page = GetPage(index);
    if (!page)
        return;
    const bool wasActive = index == m_active;
    // The answer is ignored: a removal cannot be refused.
    if (wasActive && page->m_hWnd)
        page->OnKillActive();
    if (page->m_hWnd)
        page->DestroyWindow();
    m_pages.RemoveAt(index);
    page->m_resizableSheet = nullptr;
    // Removing page 0 while page 2 is active leaves the same page active as number 1.
    if (index < m_active)
        --m_active;
    else if (wasActive)
        m_active = -1;
    if (!m_hWnd)
        return;
    RebuildTabs();
    // The page that moved into the gap takes over, or else the new last one. Of three pages,
    // removing active page 1 activates the former page 2, and removing active page 2 activates
    // page 1.
    if (m_active < 0 && GetPageCount() > 0)
        Activate(index < GetPageCount() ? index : GetPageCount() - 1);
    else if (m_active >= 0)
        ::SendMessageA(m_tab, TCM_SETCURSEL, (WPARAM)m_active, 0);
}

BOOL CResizableSheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return FALSE;
    if (index == m_active)
        return TRUE;
    if (!m_hWnd) {
        m_active = index;
        return TRUE;
    }
    CResizablePage* old = GetActivePage();
    // A refusal leaves both the page and the selected tab as they were.
    if (old && old->m_hWnd && !old->OnKillActive())
        return FALSE;
    Activate(index);
    return TRUE;
}

void CResizableSheet::RebuildTabs()
{
    if (!m_tab)
        return;
    ::SendMessageA(m_tab, TCM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < GetPageCount(); ++i) {
        // The label must live until the insertion message returns; the tab control keeps its own
        // copy of the text.
        CString label = GetPage(i)->GetTabLabel();
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>((const char*)label);
        ::SendMessageA(m_tab, TCM_INSERTITEMA, (WPARAM)i, (LPARAM)&item);
    }
}

// Shows the page at index without asking the old one (callers did).
void CResizableSheet::Activate(int index)
{
    CResizablePage* old = GetActivePage();
    CResizablePage* page = GetPage(index);
    if (!page)
        return;
    if (old && old != page && old->m_hWnd)
        old->ShowWindow(SW_HIDE);
    // Set before PlaceActive, which works on m_active. TCM_SETCURSEL sends no selection
    // notifications, so this does not come back through OnNotify.
    m_active = index;
    ::SendMessageA(m_tab, TCM_SETCURSEL, (WPARAM)index, 0);
    if (!page->m_hWnd && !page->CreatePage(this))
        return;
    // The page gets its place and OnSetActive before it is shown, so it does not appear first at
    // its template size.
    PlaceActive();
    page->OnSetActive();
    page->ShowWindow(SW_SHOW);
}

void CResizableSheet::PlaceActive()
{
    CResizablePage* page = GetActivePage();
    if (!m_tab || !page || !page->m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    ::MoveWindow(m_tab, 0, 0, r.Width(), r.Height(), TRUE);
    // With FALSE, TCM_ADJUSTRECT turns the control's rectangle into the display area left beside
    // the tabs.
    RECT area = {0, 0, r.Width(), r.Height()};
    ::SendMessageA(m_tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&area);
    ::SetWindowPos(page->m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOACTIVATE);
}

BOOL CResizableSheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->hwndFrom == m_tab) {
        if (hdr->code == TCN_SELCHANGING) {
            CResizablePage* old = GetActivePage();
            // A result of TRUE keeps the tab control on the old tab. m_active still means the old
            // page until TCN_SELCHANGE, where Activate hides it without asking again.
            const BOOL stay = old && old->m_hWnd && !old->OnKillActive();
            if (pResult)
                *pResult = stay;
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGE) {
            Activate((int)::SendMessageA(m_tab, TCM_GETCURSEL, 0, 0));
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void CResizableSheet::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED)
        return;
    // WM_SIZE can arrive while Create is still making the sheet's window, before there is a tab
    // control.
    if (m_tab)
        ::MoveWindow(m_tab, 0, 0, cx, cy, TRUE);
    PlaceActive();
}

void CResizableSheet::OnDestroy()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CResizablePage* page = GetPage(i);
        if (page->m_hWnd) {
            if (i == m_active)
                page->OnKillActive();
            page->DestroyWindow();
        }
    }
    // The pages stay in the list without windows, so the sheet can be created again and starts
    // with the first page.
    m_active = GetPageCount() > 0 ? 0 : -1;
    m_tab = nullptr;
    CWnd::OnDestroy();
}
