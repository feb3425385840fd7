#pragma once
// The info control (element type 8): a tab control whose tabs are pages, the
// world's stat and verb panels. CIInfoGrid is one page, a grid view with a
// name (its tab title) and a type chosen by its creator; CIInfoCtrl keeps the
// pages in tab order, hands every page the control's fonts and colours, and
// runs the on-tab command when the shown page changes.
//
// The control does not own its pages: the program creates and deletes them.
// While it has none, a page of its own (type 0) shows under the tab "Stats".
#include "classlib.h"
#include "controls/base/IWindowCtrl.h"
#include "controls/tab/BaseTabCtrl.h"
#include "paneloft/api.h"
#include "views/grid/VTQGridCtrl.h"

class CIInfoGrid;
typedef CArray<CIInfoGrid*, CIInfoGrid*> CIInfoGridArray;

class PANELOFT_API CIInfoGrid : public CVTQGridCtrl {
public:
    // Made inside the tab control's display area, hidden, with that id.
    CIInfoGrid(CWnd* tabCtrl, int id, int type);
    ~CIInfoGrid() override;

    using CVTQGridCtrl::SetFont;

    void SetName(const char* name) { m_name = name ? name : ""; }
    const CString& GetName() const { return m_name; }
    int GetType() const { return m_type; }
    int GetPageId() const { return m_id; }
    int GetStyleBits() const { return m_styleBits; }
    COLORREF GetFgCol() const { return m_fgCol; }
    COLORREF GetBgCol() const { return m_bgCol; }
    COLORREF GetHighlightCol() const { return m_highlightCol; }

    void PutDefault() override;

    // Virtual operations continuing CVTQGridCtrl's, in slot order.
    virtual void SetFont(const char* face, int size, int styleBits, CFont* font);
    virtual void SetFgCol(COLORREF colour);
    virtual void SetBgCol(COLORREF colour);
    virtual void SetHighlightCol(COLORREF colour);
    virtual void SetText(const char* text);
    // The user chose this page's tab; pages is the control's page array.
    virtual void SetPanel(CIInfoGridArray* pages);
    virtual void Refresh();
    // The page was moved into the tab area: fit rows and columns.
    virtual void Redraw();

protected:
    void ApplyStyleBits();

    int m_id;
    int m_type;
    CString m_name;
    int m_styleBits;
    COLORREF m_fgCol;
    COLORREF m_bgCol;
    COLORREF m_highlightCol;
};

class PANELOFT_API CIInfoCtrl : public CEnTabCtrl, public CIWindowCtrl {
public:
    // The id argument is not used: the window takes the parent's largest
    // child id from 1000 + 1.
    CIInfoCtrl(int id, CWnd* parent, IInfoElem* elem);
    ~CIInfoCtrl() override;

    using CIWindowCtrl::PutText;

    // Window-control side.
    int PutText(CString text, const char* where) override;
    void Update(IElem* elem, int force) override;
    void SetFont(CString family, int size, CString style) override;
    void SetFgCol(unsigned long colour, int isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void ReleaseImageList(HIMAGELIST list) override;

    BOOL PreTranslateMessage(MSG* msg) override;
    // Continues the tab bases' virtual operations: the program re-reads its
    // panels here whenever fonts, colours or the HTML rule change.
    virtual void RefreshInfo();

    // Pages.
    void AddPage(CIInfoGrid* page) { InsertPage(-1, page); }
    void InsertPage(int index, CIInfoGrid* page);
    void RemovePage(int index);
    void RemovePage(CIInfoGrid* page);
    CIInfoGrid* GetActivePage();
    void ActivatePage(int index);
    void ActivatePage(CIInfoGrid* page);
    void ActivatePage(const char* name, int type);
    void RefreshTabs();
    void Redraw();
    void Refresh();
    int GetPageCount() const { return static_cast<int>(m_pages.GetSize()); }
    CIInfoGrid* GetPage(int index) const { return index >= 0 && index < GetPageCount() ? m_pages[index] : nullptr; }
    int FindPage(CIInfoGrid* page) const;
    CIInfoGridArray& GetPages() { return m_pages; }
    CIInfoGrid* GetDefaultPage() { return m_defaultPage; }
    int GetActiveIndex() const { return m_activeIndex; }

    // Parameters.
    void GetHighlightCol(unsigned long& colour, int& isDefault);
    void SetHighlightCol(unsigned long colour, int isDefault);
    void GetTabFgCol(unsigned long& colour, int& isDefault);
    void SetTabFgCol(unsigned long colour, int isDefault);
    void GetTabBgCol(unsigned long& colour, int& isDefault);
    void SetTabBgCol(unsigned long colour, int isDefault);
    void GetTabFont(CString& family, int& size, CString& style);
    void SetTabFont(CString family, int size, CString style);
    void GetAllowHTML(int& on);
    void SetAllowHTML(int on);
    void GetMultiLine(int& on);
    void SetMultiLine(int on);
    void GetOnShow(CString& out);
    void SetOnShow(CString command);
    void GetOnHide(CString& out);
    void SetOnHide(CString command);
    void GetOnTab(CString& out);
    void SetOnTab(CString command);

    IInfoElem* GetInfoElem() { return static_cast<IInfoElem*>(m_windowElem); }
    // The display area: the client rectangle less the tabs.
    CRect DisplayArea();

protected:
    // Builds a point font of the family, size (0: the default size) and
    // style into font; the fallback font when it cannot be made.
    HFONT MakeFont(CFont& font, const char* family, int size, const char* style, CString& face);
    void ShowPage(CIInfoGrid* page);
    void FitPage(CIInfoGrid* page);
    void RunOnTab();

    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSelChange(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    CFont m_pageFont;
    CFont m_tabFont;
    int m_created;
    CIInfoGrid* m_defaultPage;
    int m_activeIndex;
    CIInfoGridArray m_pages;
};
