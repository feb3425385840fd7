/*
 * Keeps the tabs of the info control in step with the core's stat record, stat pages first and
 * verb pages behind them. RefreshInfo reads the record and passes names to SyncPages, which adds,
 * removes, renames and selects pages, then passes the contents on to whichever page is active. The
 * control owns its pages through the two vectors, while the base control's tab list holds the same
 * pointers.
 */
#include "app/panels/ClientInfoCtrl.h"

#include "app/panels/PanelCore.h"
#include "app/panels/StatPanelGrid.h"
#include "app/panels/VerbPanelGrid.h"

namespace {

// One synchronisation at a time across every info control.
int g_syncing = 0;
// Page window ids, unique within the process.
int g_nextPageId = 0x7000;

}  // namespace

// The manager and the callbacks are handed to a page only when SyncPages creates it, so they must
// be set before the first panels arrive; later changes don't reach existing pages.
CClientInfoCtrl::CClientInfoCtrl(int id, CWnd* parent, IInfoElem* elem)
    : CIInfoCtrl(id, parent, elem),
      m_core(nullptr),
      m_manager(nullptr),
      m_statHover(nullptr),
      m_verbHover(nullptr),
      m_verbClick(nullptr)
{
}

CClientInfoCtrl::~CClientInfoCtrl()
{
    // The tab list is emptied before the pages are deleted, so it never holds a pointer to a
    // deleted page.
    m_pages.RemoveAll();
    for (CStatPanelGrid* page : m_statPages) delete page;
    for (CVerbPanelGrid* page : m_verbPages) delete page;
    m_statPages.clear();
    m_verbPages.clear();
}

// With 3 panels, index 2 gives 2 and index 3 gives -1. With no panels, index 0 still gives 0.
int CClientInfoCtrl::PanelIndexOf(const RVStat* stat)
{
    if (!stat) return -1;
    const int index = stat->curPanel;
    return (index != 0 && index == stat->panelCount) ? -1 : index;
}

CStatPanelGrid* CClientInfoCtrl::ActiveStatPage()
{
    CIInfoGrid* active = GetActivePage();
    for (CStatPanelGrid* page : m_statPages)
        if (page == active) return page;
    return nullptr;
}

CVerbPanelGrid* CClientInfoCtrl::ActiveVerbPage()
{
    CIInfoGrid* active = GetActivePage();
    for (CVerbPanelGrid* page : m_verbPages)
        if (page == active) return page;
    return nullptr;
}

// Brings one kind of page in line with names, leaving the other kind alone. A call made during
// another synchronisation, or before the window exists, is dropped and not queued.
void CClientInfoCtrl::SyncPages(int type, const std::vector<CString>& names, int index)
{
    if (g_syncing || !GetSafeHwnd()) return;
    g_syncing = 1;
    const bool stats = type == CStatPanelGrid::kType;
    HWND focus = ::GetFocus();
    CIInfoGrid* active = GetActivePage();
    // Verb tabs start behind the stat tabs: with 2 stat pages, growing from 1 verb page to 3
    // inserts at places 3 and 4.
    const int start = stats ? 0 : static_cast<int>(m_statPages.size());
    const int had = stats ? static_cast<int>(m_statPages.size()) : static_cast<int>(m_verbPages.size());
    const int count = static_cast<int>(names.size());
    const int pagesBefore = GetPageCount();

    // Too few: new pages at the next tab places.
    for (int i = had; i < count; ++i) {
        CIInfoGrid* page;
        if (stats) {
            CStatPanelGrid* s = new CStatPanelGrid(this, g_nextPageId++);
            s->SetRenderManager(m_manager);
            s->SetStatusCallback(m_statHover);
            m_statPages.push_back(s);
            page = s;
        } else {
            CVerbPanelGrid* v = new CVerbPanelGrid(this, g_nextPageId++);
            v->SetHoverCallback(m_verbHover);
            v->SetClickCallback(m_verbClick);
            m_verbPages.push_back(v);
            page = v;
        }
        page->SetName(names[i]);
        InsertPage(start + i, page);
    }
    // Too many: off the tabs, last first; deleted at the end.
    std::vector<CIInfoGrid*> surplus;
    for (int i = had - 1; i >= count; --i) {
        CIInfoGrid* page;
        if (stats) {
            page = m_statPages[i];
            m_statPages.pop_back();
        } else {
            page = m_verbPages[i];
            m_verbPages.pop_back();
        }
        RemovePage(page);
        // A removed page must not be activated again below.
        if (page == active) active = nullptr;
        surplus.push_back(page);
    }
    // Names; an empty one is the kind's own.
    for (int i = 0; i < count; ++i) {
        CIInfoGrid* page = stats ? static_cast<CIInfoGrid*>(m_statPages[i]) : m_verbPages[i];
        page->SetName(names[i].IsEmpty() ? (stats ? "Stats" : "Commands") : static_cast<const char*>(names[i]));
    }

    // The first panels to appear select the first tab, whatever later index the record gives; -1
    // stays as it is.
    if (had == 0 && index > 0) index = 0;
    const int selectedBefore = GetCurSel();
    // An index outside the list keeps the former page in front, provided it is still among the
    // tabs.
    if (index >= 0 && index < count)
        ActivatePage(stats ? static_cast<CIInfoGrid*>(m_statPages[index]) : m_verbPages[index]);
    else if (active && FindPage(active) >= 0)
        ActivatePage(active);
    const int selected = GetCurSel();
    // The earlier selection was read after the inserts and removals, so only a change made by the
    // activation above runs the on-tab command.
    if (selected != selectedBefore) {
        CString onTab;
        GetOnTab(onTab);
        if (m_handler && !onTab.IsEmpty()) m_handler->RunCtrlCommand(this, onTab);
    }

    // Activation and the command may have moved the focus or destroyed its window, hence the
    // check.
    if (focus && ::IsWindow(focus)) ::SetFocus(focus);
    for (CIInfoGrid* page : surplus) delete page;
    RefreshTabs();
    if (GetPageCount() != pagesBefore) {
        Redraw();
    } else if (CIInfoGrid* now = GetActivePage()) {
        now->Invalidate(TRUE);
        now->UpdateWindow();
    }
    g_syncing = 0;
}

void CClientInfoCtrl::SetStatPanels(const char** names, int count, int index)
{
    std::vector<CString> list;
    for (int i = 0; i < count; ++i) list.push_back(CString(names && names[i] ? names[i] : ""));
    SyncPages(CStatPanelGrid::kType, list, index);
}

// Only neighbouring repeats are merged, so verbs of one panel must be adjacent: A, A, B, A gives
// the tabs A, B, A. Index -1 leaves the selection alone.
void CClientInfoCtrl::SetVerbPanels(const char**, const char** panels, int count)
{
    std::vector<CString> list;
    for (int i = 0; i < count; ++i) {
        CString name = panels && panels[i] ? panels[i] : "";
        if (!list.empty() && list.back() == name) continue;
        list.push_back(name);
    }
    SyncPages(CVerbPanelGrid::kType, list, -1);
}

// Lines go to the active stat page alone and are dropped while a verb tab shows.
void CClientInfoCtrl::SetStatLines(const RVStatLine* lines, int count)
{
    CStatPanelGrid* page = ActiveStatPage();
    if (!page) return;
    HWND focus = ::GetFocus();
    page->SetLines(lines, count);
    if (focus && focus != ::GetFocus() && ::IsWindow(focus)) ::SetFocus(focus);
}

void CClientInfoCtrl::SetVerbList(const char** verbs, const char** panels, int count)
{
    CVerbPanelGrid* page = ActiveVerbPage();
    if (!page) return;
    HWND focus = ::GetFocus();
    page->SetVerbs(verbs, panels, count);
    if (focus && focus != ::GetFocus() && ::IsWindow(focus)) ::SetFocus(focus);
}

void CClientInfoCtrl::RefreshActivePage() { Refresh(); }

// Tabs are synchronised before their contents, because both fillers write to the page that is
// active at that moment.
void CClientInfoCtrl::RefreshInfo()
{
    RVStat* stat = m_core ? m_core->PanelStats() : nullptr;
    if (!stat) return;
    SetStatPanels(stat->panels, stat->panelCount, PanelIndexOf(stat));
    SetStatLines(stat->lines, stat->lineCount);
    SetVerbPanels(stat->verbs, stat->verbPanels, stat->verbCount);
    SetVerbList(stat->verbs, stat->verbPanels, stat->verbCount);
}

CWnd* CClientInfoCtrl::GetDropWindow() { return ActiveStatPage(); }

// Returns 1 even without an active page; name is then unchanged.
int CClientInfoCtrl::GetDragDropName(CPoint, CString& name)
{
    if (CIInfoGrid* page = GetActivePage()) name = page->GetName();
    return 1;
}

// The point arrives in this control's client coordinates and goes through screen coordinates to
// the page's own. Without a stat page x and y stay untouched; otherwise they are 0.
int CClientInfoCtrl::HitCid(CPoint pt, Cid& cid, int& x, int& y, int& iconX, int& iconY)
{
    cid.Clear();
    iconX = iconY = 0;
    CStatPanelGrid* page = ActiveStatPage();
    if (!page) return 0;
    x = 0;
    y = 0;
    CPoint local = pt;
    ClientToScreen(&local);
    page->ScreenToClient(&local);
    return page->HitCid(local, cid, iconX, iconY);
}
