#pragma once
// A tabbed sheet of resizable pages, made as a child window of its owner
// (modeless, embedded): a tab control with the active page's window over
// its display area. The pages' windows are made when they are first shown
// and destroyed when they are removed; pages are shown in the order they
// were added. The sheet and its pages follow the sheet's size.
#include "classlib.h"
#include "kits_api.h"
#include "resizable/ResizablePage.h"

class KITS_API CResizableSheet : public CWnd {
public:
    CResizableSheet();
    ~CResizableSheet() override;

    // Makes the sheet's window (WS_CHILD is added to the style) and shows the
    // first page; pages may be added before and after.
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                DWORD exStyle = WS_EX_CONTROLPARENT, UINT id = 0);

    void AddPage(CResizablePage* page);
    // Takes the page off (deactivating and destroying its window); the page
    // object stays the caller's.
    void RemovePage(CResizablePage* page);
    void RemovePage(int index);
    int GetPageCount() const { return (int)m_pages.GetSize(); }
    CResizablePage* GetPage(int index) const;
    int GetPageIndex(CResizablePage* page) const;
    CResizablePage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    // Shows the page at index (the old one is asked with OnKillActive first).
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CResizablePage* page) { return SetActivePage(GetPageIndex(page)); }
    HWND GetTabControl() const { return m_tab; }

    // The sheet has no size grip of its own; the flag is kept for callers.
    void ShowSizeGrip(BOOL show) { m_showGrip = show; }
    BOOL IsSizeGripVisible() const { return FALSE; }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CPtrArray m_pages;
    HWND m_tab;
    int m_active;
    BOOL m_showGrip;
    void RebuildTabs();
    void PlaceActive();
    void Activate(int index);
};
