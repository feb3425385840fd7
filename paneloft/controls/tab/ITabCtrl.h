#pragma once
// The tab control (element type 10): one tab per named pane. The tabs value
// is a comma-separated list of pane names that can be replaced, added to
// ("+names") or taken from ("-names"); the current tab names the selected
// pane; the on-tab command runs when the current tab changes. Each tab shows
// its pane's title and, when the pane has an icon, a 16 x 16 copy of it.
//
// Panes come from the keeper's own names or from the program (FindPane).
// The control paints itself (drawing mode 2) in the skin's colours.
// Commands of code 0 go to the message target as (message, id, this
// window), except id 0, which means "close" to the program.
#include "classlib.h"
#include "controls/pane/IPaneCtrl.h"
#include "controls/pane/IPaneKeeper.h"
#include "controls/tab/BaseTabCtrl.h"
#include "paneloft/api.h"

class PANELOFT_API CITabCtrl : public CEnTabCtrl, public CIPaneKeeper {
public:
    enum { TITLE_MESSAGE = 2024 };

    // id is the window id: the skin build gives each control its own command
    // id (1000 and up); below 1000 (0) the control picks one (PickWindowId).
    CITabCtrl(int id, CWnd* parent, ITabElem* elem);
    ~CITabCtrl() override;

    void Update(IElem* elem, int force) override;
    void SetFont(CString family, int size, CString style) override;
    void SetFgCol(unsigned long colour, int isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void SetClientEventHandler(ClientEvents* handler) override;
    void InvalidateAll() override;
    void ChildIconChanged(CIWindowCtrl* pane) override;
    void SizeChanged() override;
    void ChildAdopted(const char* name) override;
    int ChildIsVisible(const char* name) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void GetTabs(CString& out);
    void SetTabs(CString tabs, const char* keep);
    void GetCurrentTab(CString& out);
    void SetCurrentTab(CString name);
    void GetMultiLine(int& out);
    void SetMultiLine(int multiLine);
    void GetOnTab(CString& out);
    void SetOnTab(CString command);
    void SetMessage(int message, CWnd* target);

    void AddPage(const char* name, CIPaneCtrl* pane) { InsertPage(-1, name, pane); }
    void InsertPage(int position, const char* name, CIPaneCtrl* pane);
    void RemovePage(int index);
    void RemovePage(CIPaneCtrl* pane);
    CIPaneCtrl* GetActivePage();
    void SetActivePage(int index);
    void SetActivePage(CIPaneCtrl* pane);
    int FindPageIndex(const char* name);
    CIPaneCtrl* FindPage(const char* name);
    int GetPageCount() const { return static_cast<int>(m_pages.GetSize()); }
    CString GetPageName(int index) const;
    ITabElem* GetTabElem() { return m_elem; }

    // The window id a new tab control takes among the parent's children:
    // one more than the largest id from 1000 (ids of -1 do not count).
    static int PickWindowId(CWnd* parent);

protected:
    struct Page {
        CString name;
        CString title;
        CIPaneCtrl* pane;
    };

    ITabElem* m_elem;
    int m_message;
    CWnd* m_target;
    CFont m_tabFont;
    CArray<Page, const Page&> m_pages;
    CImageList m_images;
    int m_imagesMade;
    CMapPtrToPtr m_paneImages;
    CMapStringToPtr m_iconImages;
    int m_making = 0;  // the window is being made

    int PageOf(CIPaneCtrl* pane) const;
    CRect DisplayArea();
    // Moves the pane over the display area; SizeChanged when its size changed.
    void FitPage(CIPaneCtrl* pane);
    CIPaneCtrl* FetchPane(const CString& name);
    void TakePane(const CString& name, CIPaneCtrl* pane);
    void RunOnTab(const CString& before);
    void ClearImages();

    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSelChange(NMHDR* nm, LRESULT* result);
    LRESULT OnTitleNotice(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The list without the name (exact boundaries at the start, a comma or the
// end; compared without case, as pages are matched), together with the comma
// after it, or for the last name the comma before it. The list unchanged
// when the name is not in it.
PANELOFT_API CString RemoveTabName(const char* list, const char* name);
