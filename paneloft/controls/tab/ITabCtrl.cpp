/*
 * Runs a tab strip whose pages are panes supplied by the program. SetTabs and SetCurrentTab turn
 * names into panes through FetchPane, record them in the keeper's map and leave the window work to
 * InsertPage, RemovePage and SetActivePage. m_pages and the control's items must stay in the same
 * order, index for index, so both are changed together. The element's tabs and currentTab follow
 * what was really shown, and RunOnTab compares the current tab with a copy saved before the
 * change. Without a handler names are only stored, and SetClientEventHandler plays them back
 * later.
 */
#include "controls/tab/ITabCtrl.h"

#include <cstdlib>
#include <cstring>

#include "controls/base/ModuleRes.h"
#include "controls/tab/TabNames.h"
#include "mirelith/pixels.h"
#include "views/text/ElemFont.h"
#include "views/util/Pixels.h"
#include "views/util/Shade.h"

BEGIN_MESSAGE_MAP(CITabCtrl, CEnTabCtrl)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
ON_MESSAGE(CITabCtrl::TITLE_MESSAGE, OnTitleNotice)
END_MESSAGE_MAP()

CString RemoveTabName(const char* list, const char* name)
{
    return CString(tabnames::RemoveName(list, name).c_str());
}

int CITabCtrl::PickWindowId(CWnd* parent)
{
    // One pass is enough because the candidate only rises: children with ids 1000, 1007 and -1
    // give 1008.
    int candidate = 1000;
    HWND h = parent ? parent->GetSafeHwnd() : nullptr;
    if (!h) return candidate;
    for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(c);
        if (id != -1 && id >= candidate) candidate = id + 1;
    }
    return candidate;
}

CITabCtrl::CITabCtrl(int id, CWnd* parent, ITabElem* elem)
    : m_elem(nullptr), m_message(0), m_target(nullptr), m_imagesMade(0)
{
    // The control keeps its state in an element of its own and gives the base class the same one.
    // Both must be in place before PlaceInParent and Update use them.
    m_elem = new ITabElem();
    SetWnd(this);
    SetWindowElem(m_elem);
    ITabElem defaults;
    ITabElem* first = elem ? elem : &defaults;
    {
        // Made with its final styles where the first Update's SetPos puts it
        // (by this control's element's anchors: the caller's come later), as
        // each later style change, move or resize lays the tabs out again.
        PaneloftResources resources;
        HWND p = parent ? parent->GetSafeHwnd() : nullptr;
        CRect r(first->pos.x, first->pos.y, first->pos.x + first->size.cx, first->pos.y + first->size.cy);
        CRect elemRect;
        if (p)
            PlaceInParent(r, elemRect, p, m_windowElem);
        else
            r.SetRect(0, 0, 0, 0);
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TCS_OWNERDRAWFIXED;
        // Pages the first Update adds are laid out on one line until it sets
        // the multi-line style last; with none to add, the style is set now.
        CString current = first->currentTab.Get();
        current.Trim();
        const bool pages = m_handler && (!first->tabs.IsEmpty() || !current.IsEmpty());
        if (first->multiLine && !pages) style |= TCS_MULTILINE;
        // Create sends WM_SIZE before it returns; the flag makes OnSize ignore it.
        m_making = 1;
        Create(style, r, parent, static_cast<UINT>(id >= 1000 ? id : PickWindowId(parent)));
        m_making = 0;
    }
    // The first argument is the style taken away: without it a dialog's tab-key navigation does
    // not descend into the strip's children.
    if (m_hWnd) ModifyStyleEx(WS_EX_CONTROLPARENT, 0);
    BeginBuild();
    // Forced, so that values equal to the new element's defaults are applied to the window as
    // well.
    Update(first, 1);
    EndBuild();
    EnableDraw(2);
    EnableCustomLook(1, TABLOOK_COLOR | TABLOOK_TABCOLOR | TABLOOK_TEXTCOLOR | TABLOOK_BACKTABS);
}

CITabCtrl::~CITabCtrl()
{
    // RemovePage does nothing without a window, so the loop would not end if pages were left and
    // this test were missing. The panes are given up while the strip's window still exists:
    // destroying it first would destroy the pane windows that are its children.
    if (m_hWnd) {
        while (GetPageCount() > 0) RemovePage(0);
        DeleteAllItems();
        AbandonChildren();
    }
    m_paneImages.RemoveAll();
    m_iconImages.RemoveAll();
    if (m_images.GetSafeHandle()) m_images.DeleteImageList();
    if (m_tabFont.GetSafeHandle()) m_tabFont.DeleteObject();
    if (m_hWnd) DestroyWindow();
}

void CITabCtrl::SetMessage(int message, CWnd* target)
{
    m_message = message;
    m_target = target;
}

CString CITabCtrl::GetPageName(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[index].name : CString();
}

// ---------------------------------------------------------------------------
// Parameters

void CITabCtrl::GetTabs(CString& out) { out = m_elem ? m_elem->tabs.Get() : ""; }
void CITabCtrl::GetCurrentTab(CString& out) { out = m_elem ? m_elem->currentTab.Get() : ""; }
void CITabCtrl::GetMultiLine(int& out) { out = m_elem ? m_elem->multiLine : 0; }
void CITabCtrl::GetOnTab(CString& out) { out = m_elem ? m_elem->onTab.Get() : ""; }
void CITabCtrl::SetOnTab(CString command)
{
    if (m_elem) m_elem->onTab = static_cast<const char*>(command);
}

void CITabCtrl::Update(IElem* elem, int force)
{
    ITabElem* n = dynamic_cast<ITabElem*>(elem);
    if (!n || !m_elem) return;
    CIWindowCtrl::Update(elem, force);
    ITabElem* o = m_elem;
    CString keep;
    bool haveKeep = false;
    // The current tab goes first, as it may add a page the new list lacks. With pages a,b and an
    // update to tabs "a,b" and current tab "c", SetCurrentTab makes the stored list "a,b,c"; that
    // differs from the new one, so SetTabs runs and would drop c again if it were not passed as
    // the page to keep.
    if (force || n->currentTab != o->currentTab) {
        CString tabsBefore = o->tabs.Get();
        SetCurrentTab(CString(n->currentTab.Get()));
        if (tabsBefore != o->tabs.Get()) {
            keep = n->currentTab.Get();
            haveKeep = true;
        }
    }
    if (force || n->tabs != o->tabs) SetTabs(CString(n->tabs.Get()), haveKeep ? static_cast<const char*>(keep) : nullptr);
    if (force || n->multiLine != o->multiLine) SetMultiLine(n->multiLine);
    // Set last, so tab changes made by this update still run the command that was stored before
    // it.
    if (force || n->onTab != o->onTab) SetOnTab(CString(n->onTab.Get()));
}

void CITabCtrl::SetClientEventHandler(ClientEvents* handler)
{
    CIWindowCtrl::SetClientEventHandler(handler);
    if (!handler || !m_elem) return;
    // Saved first, because SetTabs activates the first page it inserts and so overwrites the
    // stored current tab. For a null handler the pages stay as they are.
    CString current = m_elem->currentTab.Get();
    SetTabs(CString(m_elem->tabs.Get()), nullptr);
    SetCurrentTab(current);
}

void CITabCtrl::SetMultiLine(int multiLine)
{
    if (!m_elem) return;
    m_elem->multiLine = multiLine ? 1 : 0;
    if (!m_hWnd) return;
    if (multiLine)
        ModifyStyle(0, TCS_MULTILINE);
    else
        ModifyStyle(TCS_MULTILINE, 0);
    // Changing the number of tab rows moves the page area, so the active page is fitted again. A
    // selection of -1 is ignored there.
    SetActivePage(GetCurSel());
}

// ---------------------------------------------------------------------------
// Panes and pages

CIPaneCtrl* CITabCtrl::FetchPane(const CString& name)
{
    CIPaneCtrl* pane = nullptr;
    // A pane already recorded is used again without asking the program, even if its page has been
    // removed. Callers must expect null when there is no handler or no pane came back.
    if (LookupChild(name, pane)) return pane;
    if (!m_handler) return nullptr;
    PaneRequest request;
    request.keeper = this;
    request.name = name;
    m_handler->FindPane(&request);
    return request.pane;
}

void CITabCtrl::TakePane(const CString& name, CIPaneCtrl* pane)
{
    SetChild(name, pane);
    // From now on a title change of the pane arrives at OnTitleNotice; ChildAdopted ends this.
    pane->SetMessage(TITLE_MESSAGE, this);
}

void CITabCtrl::RunOnTab(const CString& before)
{
    if (!m_elem || !m_handler) return;
    // Callers save the current tab before they change anything and call this after the element is
    // up to date. Names differing only in case count as the same tab, so going from "a" to "A"
    // runs nothing.
    if (before.CompareNoCase(m_elem->currentTab.Get()) == 0) return;
    if (m_elem->onTab.IsEmpty()) return;
    m_handler->RunCtrlCommand(this, m_elem->onTab.Get());
}

void CITabCtrl::SetTabs(CString tabs, const char* keep)
{
    if (!m_elem) return;
    if (!m_handler) {
        // Nobody can supply panes yet, so the text is kept as given for SetClientEventHandler.
        m_elem->tabs = static_cast<const char*>(tabs);
        return;
    }
    const tabnames::TabList list = tabnames::ParseTabs(tabs);
    const tabnames::Mode mode = list.mode;
    const CString before = m_elem->currentTab.Get();
    const CString oldTabs = m_elem->tabs.Get();
    // Redrawing switched on would show a hidden tab control.
    const int held = HoldRedraw(this);

    // q is where the next page goes, and when replacing, pages before it are finished. With pages
    // a,b,c and the list c,a: c moves to 0, a is already at 1, q ends at 2 and b is cut off below.
    int q = mode == tabnames::Replace ? 0 : GetPageCount();
    CString built;
    auto append = [&](const CString& name) {
        // When adding to a strip that has pages, the text starts with a comma, so it can be joined
        // to the old list: "a,b" and ",c".
        if (q != 0) built += ",";
        built += name;
    };
    for (const std::string& name : list.names) {
        const CString piece(name.c_str());
        const int index = FindPageIndex(piece);
        if (index >= 0) {
            if (mode == tabnames::Remove) {
                RemovePage(index);
                --q;
            } else if (index >= q) {
                // Reached only for a page not placed yet. When replacing, a name listed twice is
                // skipped the second time; when adding, q is the page count, so a page already
                // there stays where it is.
                InsertPage(q, m_pages[index].name, m_pages[index].pane);
                append(piece);
                ++q;
            }
        } else if (mode != tabnames::Remove) {
            // A name for which no pane is found is left out of the stored list too. append must
            // run before q is raised, as it uses q to decide on the comma.
            if (CIPaneCtrl* pane = FetchPane(piece)) {
                TakePane(piece, pane);
                append(piece);
                InsertPage(q, piece, pane);
                ++q;
            }
        }
    }

    if (mode == tabnames::Replace) {
        if (keep) {
            // The page to keep is moved behind the listed ones and activated before the rest is
            // cut off, which saves it from the removal.
            for (int i = q; i < GetPageCount(); ++i)
                if (m_pages[i].name == keep) {
                    InsertPage(q, m_pages[i].name, m_pages[i].pane);
                    SetActivePage(q);
                    append(m_pages[q].name);
                    ++q;
                    break;
                }
        }
        while (GetPageCount() > q) RemovePage(GetPageCount() - 1);
        m_elem->tabs = static_cast<const char*>(built);
    } else if (mode == tabnames::Add) {
        m_elem->tabs = static_cast<const char*>(oldTabs + built);
    } else {
        // After a removal the list is rebuilt from the pages that are left, not by editing the old
        // text.
        CString rest;
        for (int i = 0; i < GetPageCount(); ++i) {
            if (i) rest += ",";
            rest += m_pages[i].name;
        }
        m_elem->tabs = static_cast<const char*>(rest);
    }
    const int sel = m_hWnd ? GetCurSel() : -1;
    // Insertions and removals may have moved the selection, so the name is read back from it. The
    // command runs only after both strings are final.
    if (GetPageCount() > 0 && sel >= 0 && sel < GetPageCount())
        m_elem->currentTab = static_cast<const char*>(m_pages[sel].name);
    RunOnTab(before);
    if (m_hWnd) {
        ReleaseRedraw(this, held);
        if (IsWindowVisible()) Invalidate(TRUE);
    }
}

void CITabCtrl::SetCurrentTab(CString name)
{
    if (!m_elem) return;
    name.Trim();
    // An empty name is ignored, so this cannot clear the current tab; RemovePage does that when
    // the last page goes.
    if (name.IsEmpty()) return;
    const CString before = m_elem->currentTab.Get();
    if (m_handler) {
        const int index = FindPageIndex(name);
        if (index >= 0) {
            SetActivePage(index);
        } else {
            CIPaneCtrl* pane = FetchPane(name);
            // When no pane is found the old tab stays current, in the window and in the element.
            if (!pane) return;
            TakePane(name, pane);
            AddPage(name, pane);
            SetActivePage(GetPageCount() - 1);
            CString tabs = m_elem->tabs.Get();
            if (!tabs.IsEmpty()) tabs += ",";
            tabs += name;
            m_elem->tabs = static_cast<const char*>(tabs);
        }
    }
    // SetActivePage stored the page's own name; this replaces it by the name as the caller wrote
    // it, and is the only store when there is no handler.
    m_elem->currentTab = static_cast<const char*>(name);
    RunOnTab(before);
}

int CITabCtrl::PageOf(CIPaneCtrl* pane) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[i].pane == pane) return i;
    return -1;
}

int CITabCtrl::FindPageIndex(const char* name)
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[i].name.CompareNoCase(name ? name : "") == 0) return i;
    return -1;
}

CIPaneCtrl* CITabCtrl::FindPage(const char* name)
{
    const int i = FindPageIndex(name);
    return i >= 0 ? m_pages[i].pane : nullptr;
}

CIPaneCtrl* CITabCtrl::GetActivePage()
{
    const int sel = m_hWnd ? GetCurSel() : -1;
    // The selection can be -1, so it is checked before it is used as an index.
    return sel >= 0 && sel < GetPageCount() ? m_pages[sel].pane : nullptr;
}

CRect CITabCtrl::DisplayArea()
{
    CRect r(0, 0, 0, 0);
    if (!m_hWnd) return r;
    GetClientRect(&r);
    // The result is in the strip's client coordinates, the ones MoveWindow needs for a child.
    AdjustRect(FALSE, &r);
    return r;
}

void CITabCtrl::FitPage(CIPaneCtrl* pane)
{
    if (!pane || !pane->GetSafeHwnd() || !m_hWnd) return;
    CRect before;
    pane->GetWindowRect(&before);
    CRect area = DisplayArea();
    // A page already there is not moved again (the move would change nothing).
    CRect now = before;
    ::MapWindowPoints(nullptr, ::GetAncestor(pane->GetSafeHwnd(), GA_PARENT), reinterpret_cast<POINT*>(&now), 2);
    if (now != area) pane->MoveWindow(&area, TRUE);
    // A pane that was only moved is not told of a size change.
    if (before.Width() != area.Width() || before.Height() != area.Height()) pane->SizeChanged();
}

void CITabCtrl::InsertPage(int position, const char* name, CIPaneCtrl* pane)
{
    if (!pane || !m_hWnd) return;
    const int count = GetPageCount();
    // Any position out of range means the end.
    if (position < 0 || position > count) position = count;
    const int w = PageOf(pane);
    // A pane already in the strip is moved, not entered twice. Its window, stored name and title
    // stay as they are, and the name passed in is not used.
    if (w >= 0) {
        if (w == position) return;
        const int sel = GetCurSel();
        Page page = m_pages[w];
        m_pages.RemoveAt(w);
        char text[260] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = text;
        item.cchTextMax = sizeof text - 1;
        // The text and image are read before the item is deleted, since the new item is made from
        // them.
        GetItem(w, &item);
        DeleteItem(w);
        int target = position;
        // The list is one shorter after the removal, so a move to the old end has to be limited
        // again.
        if (target >= GetPageCount()) target = GetPageCount();
        m_pages.InsertAt(target, page);
        InsertItem(TCIF_TEXT | TCIF_IMAGE, target, text, item.iImage, 0);
        // Follows the selected page to its new index. With a,b,c,d and b selected at 1, moving d
        // to 0 gives 2; moving a to 2 instead gives 0.
        int now = sel;
        if (w == sel) {
            now = target;
        } else if (sel >= 0) {
            if (w < sel) --now;
            if (now >= target) ++now;
        }
        SetCurSel(now);
        return;
    }
    Page page;
    page.name = name ? name : "";
    pane->GetTitle(page.title);
    page.pane = pane;
    const int sel = GetCurSel();
    m_pages.InsertAt(position, page);
    InsertItem(position, page.title);
    // Hidden before it becomes a child of the strip, so it does not flash over the active page.
    if (count > 0 && position != sel && pane->GetSafeHwnd()) pane->ShowWindow(SW_HIDE);
    if (pane->GetSafeHwnd() && pane->GetParent() != this) pane->SetParent(this);
    // Needs the new parent, as FitPage compares the pane's place in its parent's coordinates. The
    // icon comes after InsertItem because it is set on the tab item.
    FitPage(pane);
    ChildIconChanged(pane);
    if (count == 0)
        SetActivePage(0);
    else
        SetActivePage(GetCurSel());
}

void CITabCtrl::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount() || !m_hWnd) return;
    const int sel = GetCurSel();
    CIPaneCtrl* pane = m_pages[index].pane;
    // The pane is only hidden and taken off the strip: its window and its entry in the keeper's
    // map remain.
    if (pane && pane->GetSafeHwnd()) pane->ShowWindow(SW_HIDE);
    DeleteItem(index);
    m_pages.RemoveAt(index);
    // Called after the page has gone, so PageOf finds nothing and the pane's image entry is
    // dropped.
    if (pane) ChildIconChanged(pane);
    if (index == sel) {
        // The page before takes over, or the new first page if the first was removed: with a,b,c
        // and c active, removing c activates b.
        if (index > 0)
            SetActivePage(index - 1);
        else if (GetPageCount() > 0)
            SetActivePage(0);
        if (GetPageCount() == 0 && m_elem) m_elem->currentTab = "";
    } else {
        // Removing a page in front of the selection shifts it down by one; with page 2 selected,
        // removing page 0 leaves 1.
        const int now = index < sel ? sel - 1 : sel;
        SetCurSel(now);
        SetActivePage(now);
    }
}

// A pane that is not a page gives -1, which the index version ignores.
void CITabCtrl::RemovePage(CIPaneCtrl* pane) { RemovePage(PageOf(pane)); }

void CITabCtrl::SetActivePage(int index)
{
    // Does not run the tab command; callers that need it use RunOnTab afterwards.
    if (index < 0 || index >= GetPageCount() || !m_hWnd) return;
    CIPaneCtrl* pane = m_pages[index].pane;
    // Only the active page shows (its own flag: in a hidden window no page
    // is visible, yet each shown one would appear with the window).
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[i].pane != pane && m_pages[i].pane && m_pages[i].pane->GetSafeHwnd() &&
            (m_pages[i].pane->GetStyle() & WS_VISIBLE))
            m_pages[i].pane->ShowWindow(SW_HIDE);
    // Sends no TCN_SELCHANGE, so OnSelChange is not entered from here.
    SetCurSel(index);
    if (m_elem) m_elem->currentTab = static_cast<const char*>(m_pages[index].name);
    if (!pane || !pane->GetSafeHwnd()) return;
    // Placed before it is shown, so it never appears at its old place. SW_SHOWNA shows it without
    // activating it.
    FitPage(pane);
    InvalidateShown(pane);
    pane->ShowWindow(SW_SHOWNA);
}

void CITabCtrl::SetActivePage(CIPaneCtrl* pane)
{
    const int i = PageOf(pane);
    if (i >= 0) SetActivePage(i);
}

void CITabCtrl::OnSelChange(NMHDR*, LRESULT* result)
{
    if (result) *result = 0;
    // The control has already switched its selection, but the element still holds the old name,
    // which RunOnTab needs for its comparison.
    const CString before = m_elem ? m_elem->currentTab.Get() : "";
    const int sel = GetCurSel();
    if (sel < 0 || sel >= GetPageCount()) return;
    SetActivePage(sel);
    RunOnTab(before);
}

LRESULT CITabCtrl::OnTitleNotice(WPARAM, LPARAM lParam)
{
    CIPaneCtrl* pane = reinterpret_cast<CIPaneCtrl*>(lParam);
    // The pointer is only compared here, and it is used only once it is known to be a page, so a
    // notice from a pane no longer in the strip is ignored.
    const int i = PageOf(pane);
    if (i < 0) return 0;
    pane->GetTitle(m_pages[i].title);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    CString title = m_pages[i].title;
    item.pszText = title.GetBuffer(title.GetLength() + 1);
    SetItem(i, &item);
    title.ReleaseBuffer();
    InvalidateShown(this);
    return 0;
}

// ---------------------------------------------------------------------------
// Keeper hooks

void CITabCtrl::ChildAdopted(const char* name)
{
    CIPaneCtrl* pane = nullptr;
    if (!LookupChild(name, pane)) return;
    if (pane) {
        pane->SetMessage(0, nullptr);
        const int i = PageOf(pane);
        if (i >= 0 && m_elem) {
            const CString before = m_elem->currentTab.Get();
            RemovePage(i);
            // The name leaves the stored list before the command runs, so the program sees a list
            // that matches the pages.
            m_elem->tabs = static_cast<const char*>(RemoveTabName(m_elem->tabs.Get(), name));
            RunOnTab(before);
        }
    }
    // With the entry gone, a later request for this name goes to the program again.
    SetChild(name, nullptr);
}

int CITabCtrl::ChildIsVisible(const char* name)
{
    if (GetPageCount() == 0) return 0;
    CIPaneCtrl* pane = nullptr;
    // Visible means being the active page; whether the strip itself is shown does not matter.
    return LookupChild(name, pane) && pane && pane == GetActivePage();
}

// ---------------------------------------------------------------------------
// Colours, font, icons

void CITabCtrl::SetFgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetFgCol(colour, isDefault);
    // Read back through the getter, so the drawing colour comes from what the base class stored.
    // The mask clears the top byte, as a value with bits there would count as no colour.
    unsigned long c = 0;
    int def = 0;
    GetFgCol(c, def);
    SetTextColor(def ? ::GetSysColor(COLOR_WINDOWTEXT) : static_cast<COLORREF>(c & 0xFFFFFF));
}

void CITabCtrl::ClearImages()
{
    m_paneImages.RemoveAll();
    m_iconImages.RemoveAll();
    // Removing -1 empties the image list, so indexes start at 0 again; both maps must be emptied
    // with it or they would point at wrong images.
    if (m_images.GetSafeHandle()) m_images.Remove(-1);
}

void CITabCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    unsigned long c = 0;
    int def = 0;
    GetBgCol(c, def);
    const COLORREF col = static_cast<COLORREF>(c & 0xFFFFFF);
    SetTabColor(col);
    SetBkgndColor(col);
    // The icon images were drawn on the old tab colour, so they are thrown away and made again for
    // each page.
    if (m_images.GetSafeHandle()) {
        ClearImages();
        for (int i = 0; i < GetPageCount(); ++i) ChildIconChanged(m_pages[i].pane);
    }
}

void CITabCtrl::SetFont(CString family, int size, CString style)
{
    CIWindowCtrl::SetFont(family, size, style);
    if (m_tabFont.GetSafeHandle()) m_tabFont.DeleteObject();
    if (!m_hWnd) return;
    CWnd* top = GetParentOwner();
    // The parent's font is the fallback when the new one cannot be made.
    HFONT chosen = top ? reinterpret_cast<HFONT>(top->SendMessage(WM_GETFONT, 0, 0)) : nullptr;
    if (size == 0) GetDefaultElemFontSize(this, size, 0);
    CString face;
    FindElemFont(this, family, face);
    LOGFONTA lf;
    // CreatePointFontIndirect expects tenths of a point, so size 9 is passed as 90.
    CreateLogfont(&lf, size * 10, face, m_windowElem ? m_windowElem->fontStyle.Get() : "");
    if (m_tabFont.CreatePointFontIndirect(&lf)) chosen = static_cast<HFONT>(m_tabFont.GetSafeHandle());
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
    const int held = HoldRedraw(this);
    // Another font changes the tab height and with it the page area.
    FitPage(GetActivePage());
    ReleaseRedraw(this, held);
    InvalidateShown(GetActivePage());
    InvalidateShown(this);
}

void CITabCtrl::ChildIconChanged(CIWindowCtrl* child)
{
    CIPaneCtrl* pane = dynamic_cast<CIPaneCtrl*>(child);
    if (!pane || !m_hWnd) return;
    const int index = PageOf(pane);
    // A pane that is not a page is treated like one without an icon.
    HICON icon = index >= 0 ? pane->GetIconHandle() : nullptr;
    if (icon) {
        if (!m_images.GetSafeHandle()) m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
        m_imagesMade = 1;
        CString name;
        pane->GetIcon(name);
        void* found = nullptr;
        INT_PTR image = -1;
        // Panes with the same icon name share one image. The index is stored as a pointer and 0 is
        // a valid one, so the result of Lookup decides, not the value found.
        if (m_iconImages.Lookup(name, found)) {
            image = reinterpret_cast<INT_PTR>(found);
        } else {
            // The icon is drawn at 32 x 32 on the tab colour and then reduced to 16 x 16, so its
            // edges blend into the tab.
            const COLORREF tab = GetTabColor(0);
            HDC screen = ::GetDC(m_hWnd);
            HDC mem = ::CreateCompatibleDC(screen);
            HBITMAP big = ::CreateCompatibleBitmap(screen, 32, 32);
            HGDIOBJ old = ::SelectObject(mem, big);
            RECT all = {0, 0, 32, 32};
            HBRUSH brush = ::CreateSolidBrush(tab);
            ::FillRect(mem, &all, brush);
            ::DeleteObject(brush);
            ::DrawIconEx(mem, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
            ::SelectObject(mem, old);
            // The bitmap was taken out of the DC above, as it must not be deleted while selected
            // there.
            ColRGBA* px = bitmapToPixels(mem, big, 32, 32);
            ::DeleteObject(big);
            ColRGBA* small = px ? scalePixels(px, 32, 32, 16, 16, nullptr) : nullptr;
            HBITMAP bmp = small ? pixelsToBitmap(screen, small, 16, 16, tab) : nullptr;
            if (px) std::free(px);
            if (small) std::free(small);
            ::DeleteDC(mem);
            ::ReleaseDC(m_hWnd, screen);
            if (bmp) {
                CBitmap* b = CBitmap::FromHandle(bmp);
                // Pixels of exactly the tab colour become transparent. The list takes a copy, so
                // the bitmap can be deleted.
                image = m_images.Add(b, tab);
                ::DeleteObject(bmp);
            }
            if (image >= 0) m_iconImages.SetAt(name, reinterpret_cast<void*>(image));
        }
        if (image < 0) return;
        // This map counts the panes that have an image; when it runs empty the list is taken off
        // the control.
        m_paneImages.SetAt(pane, reinterpret_cast<void*>(image));
        TCITEMA item = {};
        item.mask = TCIF_IMAGE;
        item.iImage = static_cast<int>(image);
        SetItem(index, &item);
        if (!GetImageList()) SetImageList(&m_images);
        InvalidateShown(this);
        return;
    }
    if (!m_images.GetSafeHandle()) return;
    if (index >= 0) {
        TCITEMA item = {};
        item.mask = TCIF_IMAGE;
        item.iImage = -1;
        SetItem(index, &item);
    }
    m_paneImages.RemoveKey(pane);
    // With the last icon gone the tabs get no image list, while the emptied list itself is kept
    // for the next icon.
    if (m_paneImages.GetCount() == 0) {
        ClearImages();
        SetImageList(nullptr);
    }
}

// ---------------------------------------------------------------------------
// Commands, sizing, drawing

BOOL CITabCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Id 0 means "close" to the program: a control's command never posts it.
    if (m_message && m_target && m_target->GetSafeHwnd() && HIWORD(wParam) == 0 && LOWORD(wParam) != 0)
        m_target->PostMessage(static_cast<UINT>(m_message), LOWORD(wParam),
                              reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
    // The posted pointer was converted to CWnd* because this class has several bases, so the
    // receiver must cast it back from that type. Posted or not, the command also goes on to the
    // base class.
    return CEnTabCtrl::OnCommand(wParam, lParam);
}

void CITabCtrl::InvalidateAll()
{
    if (!m_hWnd) return;
    Invalidate(TRUE);
    if (CIPaneCtrl* active = GetActivePage()) active->InvalidateAll();
}

void CITabCtrl::SizeChanged()
{
    CIWindowCtrl::SizeChanged();
    // Only the active page is told; the others are fitted when they are activated.
    if (CIPaneCtrl* active = GetActivePage()) active->SizeChanged();
}

void CITabCtrl::OnSize(UINT type, int, int)
{
    if (type == SIZE_MINIMIZED) return;
    // Made empty and hidden, the window is laid out by the font the first
    // Update sets, at the size it was made at.
    if (m_making) return;
    const int held = HoldRedraw(this);
    // The control must lay out its tabs for the new size first, as FitPage asks it for the page
    // area.
    Default();
    FitPage(GetActivePage());
    ReleaseRedraw(this, held);
    InvalidateShown(GetActivePage());
    InvalidateShown(this);
}

BOOL CITabCtrl::OnEraseBkgnd(CDC* dc)
{
    if (GetItemCount() > 0 && ::GetWindow(m_hWnd, GW_CHILD)) {
        CRect area = DisplayArea();
        // The page covers this area, so leaving it out of the erasing avoids flicker. Without tabs
        // or child windows everything is filled.
        dc->ExcludeClipRect(&area);
    }
    return CBaseTabCtrl::OnEraseBkgnd(dc);
}
