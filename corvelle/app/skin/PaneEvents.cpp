// The layout and window-state events of skin controls: panes asked for and
// given up by child and tab controls, titles, moves, the default window's
// visibility and icon, menu redraws and control commands.
#include "app/WclientDlg.h"

#include "app/OptionsDlg.h"
#include "app/skin/ControlFactory.h"
#include "controls/mainwin/IMainCtrl.h"
#include "controls/pane/IPaneCtrl.h"
#include "controls/pane/IPaneKeeper.h"

#include <set>

namespace {

CString IdOf(CICtrl* ctrl)
{
    CString id;
    if (ctrl)
        ctrl->GetID(id);
    return id;
}

CIPaneKeeper* AsKeeper(CIWindowCtrl* ctrl) { return dynamic_cast<CIPaneKeeper*>(ctrl); }

// Hidden and put into the asking keeper's window, which now keeps it.
void HandOver(CIPaneCtrl* pane, CIPaneKeeper* keeper)
{
    // The window moves only when the keeper has a live window of its own; otherwise it stays
    // hidden under its present parent. The keeper is recorded in either case, even for a pane
    // without a window.
    if (pane->GetSafeHwnd()) {
        pane->ShowWindow(SW_HIDE);
        CWnd* into = keeper ? keeper->GetWnd() : nullptr;
        if (into && into->GetSafeHwnd())
            pane->SetParent(into);
    }
    pane->SetKeeper(keeper);
}

} // namespace

// Climbs from keeperId through the keepers that hold each other, and returns 1 when one of them is
// named paneName, compared without case. FindPane uses it to refuse a pane that would end up
// inside itself. If "a" is held by "b", asking from "a" for "b" gives 1.
int CWclientDlg::KeeperChainHas(const char* keeperId, const char* paneName)
{
    CString x = keeperId ? keeperId : "";
    std::set<CIWindowCtrl*> seen;
    for (;;) {
        CIWindowCtrl* k = m_registry.FindPaneKeeper(x);
        if (!k)
            return 0;
        CString id = IdOf(k);
        // The test comes before the circle check, so the starting keeper's own name counts too: a
        // keeper cannot ask for itself.
        if (id.CompareNoCase(paneName ? paneName : "") == 0)
            return 1;
        // Keeper ids and pane names that lead round in a circle: refused.
        if (!seen.insert(k).second)
            return 1;
        x = id;
    }
}

// Tries the sources in a fixed order: the keeper's own children, another keeper, the abandoned
// list, and last a newly built pane. The first hit wins, so an existing pane is moved rather than
// built twice. On a 0 return request->pane is null.
int CWclientDlg::FindPane(PaneRequest* request)
{
    if (!request)
        return 0;
    request->pane = nullptr;
    CIPaneKeeper* keeper = request->keeper;
    const CString name = request->name;
    // Dead entries go first, so the search of the abandoned list below does not meet panes whose
    // windows are gone.
    m_registry.DropDeadPanes();
    CIPaneCtrl* answer = nullptr;
    // 1.
    if (keeper)
        answer = keeper->GetChild(name);
    if (!answer) {
        // 2.
        if (KeeperChainHas(IdOf(keeper), name))
            return 0;
        // 3.
        CIPaneKeeper* other = AsKeeper(m_registry.FindPaneKeeper(name));
        if (other && other != keeper) {
            // The pane is fetched before the old keeper hears that it was adopted, because the
            // pointer is still needed for the hand-over and that keeper may no longer answer for
            // the name afterwards.
            CIPaneCtrl* held = other->GetChild(name);
            other->ChildAdopted(name);
            if (held && ElemRegistry::IsAlive(held)) {
                HandOver(held, keeper);
                answer = held;
            }
        }
    }
    if (!answer) {
        // 4.
        for (int i = 0; i < m_registry.GetAbandonedCount(); ++i) {
            const ElemEntry& e = m_registry.GetAbandonedAt(i);
            if (strcmp(e.id, name) != 0)
                continue;
            CIPaneCtrl* pane = dynamic_cast<CIPaneCtrl*>(e.control);
            if (!pane || !ElemRegistry::IsAlive(pane))
                continue;
            // e refers to an entry of the list that RemoveAbandonedPane changes, so the pane
            // pointer is taken out beforehand and the loop ends right after the removal.
            HandOver(pane, keeper);
            m_registry.RemoveAbandonedPane(pane);
            answer = pane;
            break;
        }
    }
    if (!answer) {
        // 5. A main window never becomes a pane.
        if (m_registry.GetMainWindow(name))
            return 0;
        // 6.
        answer = dynamic_cast<CIPaneCtrl*>(BuildPane(keeper, name, nullptr));
    }
    // 7.
    request->pane = answer;
    if (!answer)
        return 0;
    if (m_paneLayout)
        LayoutPane(answer, nullptr);
    return 1;
}

void CWclientDlg::LayoutPane(CIWindowCtrl* pane, const char*)
{
    CIPaneCtrl* p = dynamic_cast<CIPaneCtrl*>(pane);
    if (p && p->GetSafeHwnd())
        p->ArrangeLayout();
}

void CWclientDlg::PaneAbandoned(CIPaneCtrl* pane)
{
    if (!pane)
        return;
    // 1. A pane without a keeper waits hidden under the main dialog: a child
    // window needs a parent, and the dialog outlives every skin window.
    const CString id = IdOf(pane);
    // Taken once, before the keeper is cleared, and used again at the end: a dead pane still loses
    // its keeper but is not put on the abandoned list.
    const bool alive = ElemRegistry::IsAlive(pane);
    if (alive) {
        pane->ShowWindow(SW_HIDE);
        pane->SetParent(this);
    }
    // 2.
    pane->SetKeeper(nullptr);
    // 3.
    for (int i = 0; i < m_registry.GetAbandonedCount(); ++i)
        if (strcmp(m_registry.GetAbandonedAt(i).id, id) == 0)
            return;
    // 4.
    if (alive) {
        // The list holds one entry for an id, as the loop above returns on a match. FindPane later
        // finds the pane here by the same id and takes it out again.
        ElemEntry e;
        e.control = pane;
        e.id = id;
        e.type = CTRL_TYPE_MAIN;
        e.commandId = -1;
        m_registry.AddAbandonedPane(e);
    }
}

void CWclientDlg::TitleChanged(CWnd* wnd, const char* title)
{
    if (!wnd || !wnd->GetSafeHwnd())
        return;
    CString text = title ? title : "";
    // Climbs from the window itself to the nearest registered window. A main window and a pane
    // share CTRL_TYPE_MAIN, so the list of main windows decides which of the two gets the title.
    for (HWND h = wnd->GetSafeHwnd(); h; h = ::GetParent(h)) {
        ElemEntry* e = m_registry.FindElementByWnd(CWnd::FromHandle(h), CTRL_TYPE_MAIN);
        if (!e)
            continue;
        for (int i = 0; i < m_registry.GetMainWindowCount(); ++i)
            if (m_registry.GetMainWindowAt(i).window == e->control) {
                if (CIMainCtrl* main = dynamic_cast<CIMainCtrl*>(e->control))
                    main->SetTitle(text);
                return;
            }
        if (CIPaneCtrl* pane = dynamic_cast<CIPaneCtrl*>(e->control))
            pane->SetTitle(text);
        return;
    }
}

int CWclientDlg::PosChanged(CWnd* wnd)
{
    if (m_skinBuilding || !wnd || !wnd->GetSafeHwnd())
        return 0;
    // Starts at the parent, unlike TitleChanged, since it is the container's layout that must take
    // in the child's new place. The climb ends at the first registered container, whether or not
    // it has a resizable layout.
    for (HWND h = ::GetParent(wnd->GetSafeHwnd()); h; h = ::GetParent(h)) {
        ElemEntry* e = m_registry.FindElementByWnd(CWnd::FromHandle(h), CTRL_TYPE_MAIN);
        if (!e)
            continue;
        if (CResizableLayout* layout = dynamic_cast<CResizableLayout*>(e->control->GetWnd()))
            layout->ResetLayout();
        return 0;
    }
    return 0;
}

void CWclientDlg::DefaultChanged(CWnd*)
{
    // Passes the default window's own handle on, so the comparison in VisibilityChanged succeeds
    // and the new default is judged at once. Without a default window null goes in, which leads to
    // the options window being shown.
    CIWindowCtrl* main = m_registry.GetMainWindow(nullptr);
    VisibilityChanged(main ? main->GetWnd() : nullptr);
}

void CWclientDlg::VisibilityChanged(CWnd* wnd)
{
    // 1.
    if (m_quitting || m_skinBuilding || !m_options)
        return;
    // 2.
    CIWindowCtrl* main = m_registry.GetMainWindow(nullptr);
    CWnd* mainWnd = main ? main->GetWnd() : nullptr;
    if (main) {
        if (!wnd || !mainWnd || wnd->GetSafeHwnd() != mainWnd->GetSafeHwnd())
            return;
        // The style bit tells whether this window itself is set visible; IsWindowVisible would
        // also depend on its parents. While the default window shows, the options window is hidden
        // and loses its taskbar button.
        if (mainWnd->GetSafeHwnd() && (mainWnd->GetStyle() & WS_VISIBLE)) {
            if (m_options->GetSafeHwnd()) {
                m_options->ModifyStyleEx(WS_EX_APPWINDOW, 0);
                m_options->ShowWindow(SW_HIDE);
            }
            return;
        }
    }
    // 3. ShowOptions_CIO may rebuild the options window and report back
    // here: once is enough.
    if (m_inVisibilityChanged)
        return;
    m_inVisibilityChanged = 1;
    ShowOptions_CIO(1);
    m_inVisibilityChanged = 0;
    // m_options is read again because ShowOptions_CIO may have put another window in its place.
    if (m_options && m_options->GetSafeHwnd())
        m_options->ModifyStyleEx(0, WS_EX_APPWINDOW);
}

void CWclientDlg::MenuUpdated(CMenu* menu)
{
    if (m_skinBuilding || !menu)
        return;
    for (int i = 0; i < m_registry.GetMainWindowCount(); ++i) {
        CIWindowCtrl* main = m_registry.GetMainWindowAt(i).window;
        CWnd* w = ElemRegistry::IsAlive(main) ? main->GetWnd() : nullptr;
        // Menu handles are compared, not CMenu pointers, since different CMenu objects can stand
        // for the same menu. Windows does not repaint a changed menu bar by itself, hence
        // DrawMenuBar.
        if (w && ::GetMenu(w->GetSafeHwnd()) == menu->GetSafeHmenu()) {
            ::DrawMenuBar(w->GetSafeHwnd());
            return;
        }
    }
}

void CWclientDlg::IconChanged(CWnd* wnd, HICON icon)
{
    CIWindowCtrl* main = m_registry.GetMainWindow(nullptr);
    CWnd* mainWnd = main ? main->GetWnd() : nullptr;
    if (!wnd || !mainWnd || wnd->GetSafeHwnd() != mainWnd->GetSafeHwnd())
        return;
    // A null icon gives the dialog its own m_appIcon back, while the main windows below receive
    // the null as it is.
    if (m_hWnd)
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon ? icon : m_appIcon));
    for (int i = 0; i < m_registry.GetMainWindowCount(); ++i)
        if (CIMainCtrl* m = dynamic_cast<CIMainCtrl*>(m_registry.GetMainWindowAt(i).window))
            if (ElemRegistry::IsAlive(m))
                m->UpdateMasterIcon(icon);
}

void CWclientDlg::RunCtrlCommand(CWnd*, const char* text)
{
    // Commands are dropped until BuildSkin has set m_skinLoaded, and again after ResetSkin clears
    // it.
    if (m_skinLoaded && text && *text)
        RunCommand(text, SourceSkin, 0, 0, nullptr, 0, 0);
}
