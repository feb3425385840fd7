// The element registry: look-ups by id, kind, window and command id, and the
// destruction of a window with everything built into it.
#include "app/skin/ElemRegistry.h"

#include "app/skin/ControlFactory.h"
#include "app/WclientDlg.h"

#include "controls/macro/IMacroInfo.h"
#include "controls/menu/MenuCtrl.h"

#include <cstring>

namespace {

// Null when there is no control, no window object or no created window. It does not tell whether
// the window still lives, so callers pair it with IsAlive.
HWND HwndOf(CIWindowCtrl* control)
{
    CWnd* wnd = control ? control->GetWnd() : nullptr;
    return wnd ? wnd->GetSafeHwnd() : nullptr;
}

// The control's window is wnd: the same object, or the same live window.
bool IsWindowOf(CIWindowCtrl* control, CWnd* wnd)
{
    if (!control || !wnd)
        return false;
    CWnd* own = control->GetWnd();
    if (own == wnd)
        return true;
    // The framework may wrap one window in a temporary CWnd, so two different objects can stand
    // for the same window. Equal handles settle it; a null handle never matches.
    HWND h = wnd->GetSafeHwnd();
    return h && own && own->GetSafeHwnd() == h;
}

// Null counts as empty. Unlike MatchElementId, case matters and a tail after a dot does not match.
bool EqualExact(const char* a, const char* b)
{
    return strcmp(a ? a : "", b ? b : "") == 0;
}

// The flag starts at 0, so a control that leaves it unwritten counts as not default.
int DefaultFlagOf(CIWindowCtrl* control)
{
    int flag = 0;
    control->GetDefaultFlag(flag);
    return flag;
}

// IsWindowVisible also needs every parent to be visible, so an input in a hidden pane does not
// pass even if it was never hidden itself.
bool UsableWindow(CIWindowCtrl* control)
{
    HWND h = HwndOf(control);
    return h && ::IsWindowVisible(h) && ::IsWindowEnabled(h);
}

} // namespace

ElemRegistry::ElemRegistry()
    : m_quitting(nullptr), m_teardown(nullptr), m_host(nullptr), m_windowKind(nullptr)
{
}

ElemRegistry::~ElemRegistry()
{
    // The dialog resets the skin before it goes; whatever is left is deleted.
    for (auto& e : m_elements) {
        // Destroying a window takes its child windows along. Entries whose window went that way
        // fail IsAlive when their turn comes and only have their control deleted.
        if (IsAlive(e->control))
            e->control->GetWnd()->DestroyWindow();
        delete e->control;
    }
    for (auto& m : m_menus)
        delete m.top;
}

// Keeps the addresses, not the values, so a later change of a flag takes effect at once. Both
// variables must live as long as the registry uses them; a null address counts as a flag that is
// not set.
void ElemRegistry::SetGuards(const int* quitting, const int* teardown)
{
    m_quitting = quitting;
    m_teardown = teardown;
}

// While either flag is non-zero, the look-ups that ask this answer null, as if nothing were
// registered.
int ElemRegistry::IsGuarded() const
{
    return (m_quitting && *m_quitting) || (m_teardown && *m_teardown);
}

bool ElemRegistry::IsAlive(CIWindowCtrl* control)
{
    CWnd* wnd = control ? control->GetWnd() : nullptr;
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    // A destroyed window's handle may be handed to a new window: it must
    // still be this control's.
    return h && ::IsWindow(h) && CWnd::FromHandlePermanent(h) == wnd;
}

// ---- changes ----

ElemEntry* ElemRegistry::Add(CIWindowCtrl* control, const char* id, int type, int commandId)
{
    std::unique_ptr<ElemEntry> e(new ElemEntry);
    e->control = control;
    e->id = id ? id : "";
    e->type = type;
    e->commandId = commandId;
    m_elements.push_back(std::move(e));
    // A valid index is extended in place. An invalid one is left alone, since the next
    // FindElementByWnd rebuilds it from the whole list, this entry included.
    if (m_byHwndValid)
        IndexByHwnd(m_elements.back().get());
    return m_elements.back().get();
}

// A handle keeps a list of entries, in the order they were indexed. A control without a created
// window gets no place in the index.
void ElemRegistry::IndexByHwnd(ElemEntry* e)
{
    if (HWND h = HwndOf(e->control))
        m_byHwnd[h].push_back(e);
}

void ElemRegistry::AddMainWindow(CIWindowCtrl* window, const char* id)
{
    MainWindowEntry m;
    m.window = window;
    m.id = id ? id : "";
    m_mainWindows.push_back(m);
}

// Stores a copy of the entry. The control is shared with the element list, so the copy must be
// taken out before that control is deleted.
void ElemRegistry::AddAbandonedPane(const ElemEntry& entry)
{
    m_abandonedPanes.push_back(entry);
}

// Only takes the pane off this list, the latest match first; its window, control and element entry
// are untouched.
void ElemRegistry::RemoveAbandonedPane(CWnd* wnd)
{
    for (size_t i = m_abandonedPanes.size(); i-- > 0;)
        if (IsWindowOf(m_abandonedPanes[i].control, wnd)) {
            m_abandonedPanes.erase(m_abandonedPanes.begin() + i);
            return;
        }
}

// Frees the set only when it is registered here; an unknown pointer is left alone. An entry got
// earlier from FindMacroSetEntry must not be used after this.
void ElemRegistry::RemoveMacroSet(IMacroInfo* set)
{
    for (size_t i = 0; i < m_macroSets.size(); ++i)
        if (m_macroSets[i].set == set) {
            m_macroSets.erase(m_macroSets.begin() + i);
            delete set;
            return;
        }
}

// The abandoned list is cleared of dead panes first, because IsAlive reads the control and the
// second loop deletes controls. Going from the back keeps the indexes still to be visited
// unchanged by an erase.
int ElemRegistry::DropDeadPanes()
{
    for (size_t i = m_abandonedPanes.size(); i-- > 0;)
        if (!IsAlive(m_abandonedPanes[i].control))
            m_abandonedPanes.erase(m_abandonedPanes.begin() + i);
    int removed = 0;
    for (size_t i = m_elements.size(); i-- > 0;) {
        ElemEntry& e = *m_elements[i];
        // Only panes are dropped here. A dead main window that is not a pane stays registered, and
        // without a window kind nothing can be told to be a pane, so no element is removed.
        if (e.type != CTRL_TYPE_MAIN || IsAlive(e.control) || !m_windowKind ||
            !m_windowKind->IsPane(e.control))
            continue;
        CIWindowCtrl* dead = e.control;
        m_elements.erase(m_elements.begin() + i);
        // The index holds plain pointers to entries, so it is out of date as soon as one is
        // erased.
        m_byHwndValid = false;
        delete dead;
        ++removed;
    }
    return removed;
}

int ElemRegistry::AddCtrlCommand(const char* command)
{
    int id = NextCommandId();
    m_ctrlCommands.push_back(CString(command ? command : ""));
    return id;
}

void ElemRegistry::AddMenu(CMenu* menu, const char* id, CICtrl* top)
{
    MenuEntry m;
    m.menu = menu;
    m.id = id ? id : "";
    m.top = top;
    m_menus.push_back(m);
}

void ElemRegistry::AddMacroSet(IMacroInfo* set, const char* id, int runtime)
{
    MacroSetEntry m;
    m.set = set;
    m.id = id ? id : "";
    m.runtime = runtime;
    m_macroSets.push_back(m);
}

// ---- look-ups ----

ElemEntry* ElemRegistry::FindElement(const char* id, int kind)
{
    if (IsGuarded())
        return nullptr;
    // A tail match is only remembered, since a later exact one beats it. With "main.chat"
    // registered before "chat", asking for "chat" grades them 1 and 2, and the second is returned.
    // Among several tail matches the first live one wins.
    ElemEntry* qualified = nullptr;
    for (auto& e : m_elements) {
        if (kind != -1 && e->type != kind)
            continue;
        // An empty id asks for the first live element that carries the default flag. Without one
        // the answer is null; GetDefaultElement is the call that falls back to an unflagged
        // element.
        if (!id || !*id) {
            if (IsAlive(e->control) && DefaultFlagOf(e->control))
                return e.get();
            continue;
        }
        // The id first: asking the window system whether a window lives
        // costs far more than comparing a name.
        int m = MatchElementId(e->id, id);
        // A dead element is passed over even when its id fits exactly, so a live one of the same
        // id further on can still be found.
        if (m == 0 || (m == 1 && qualified) || !IsAlive(e->control))
            continue;
        if (m == 2)
            return e.get();
        qualified = e.get();
    }
    return (id && *id) ? qualified : nullptr;
}

// A flagged element wins wherever it stands in the list; the first live one of the kind is used
// only when the whole list has no flag. Kind -1 takes any kind.
ElemEntry* ElemRegistry::GetDefaultElement(int kind)
{
    if (IsGuarded())
        return nullptr;
    ElemEntry* first = nullptr;
    for (auto& e : m_elements) {
        if ((kind != -1 && e->type != kind) || !IsAlive(e->control))
            continue;
        if (DefaultFlagOf(e->control))
            return e.get();
        if (!first)
            first = e.get();
    }
    return first;
}

ElemEntry* ElemRegistry::FindElementByWnd(CWnd* wnd, int kind)
{
    if (IsGuarded() || !wnd)
        return nullptr;
    // Indexed entries go through this test too: being listed under a handle does not prove that
    // the control still has that window.
    auto matches = [&](ElemEntry* e) {
        return (kind == -1 || e->type == kind) && IsWindowOf(e->control, wnd) && IsAlive(e->control);
    };
    // The elements indexed under the window; a window none was indexed under
    // (one made again for its control since) is looked for in the whole list.
    if (HWND h = wnd->GetSafeHwnd()) {
        // Erasing only marks the index invalid, so destroying many elements in a row costs one
        // rebuild at the next look-up instead of one for each.
        if (!m_byHwndValid) {
            m_byHwnd.clear();
            for (auto& e : m_elements)
                IndexByHwnd(e.get());
            m_byHwndValid = true;
        }
        auto found = m_byHwnd.find(h);
        if (found != m_byHwnd.end()) {
            for (ElemEntry* e : found->second)
                if (matches(e))
                    return e;
            return nullptr;
        }
    }
    for (auto& e : m_elements)
        if (matches(e.get()))
            return e.get();
    return nullptr;
}

// Finds the element a nested window belongs to, such as a pane for an edit field inside it: the
// window itself is tried first, then its parents, nearest first.
ElemEntry* ElemRegistry::FindOwningElement(CWnd* wnd)
{
    if (IsGuarded() || !wnd)
        return nullptr;
    HWND h = wnd->GetSafeHwnd();
    if (ElemEntry* e = FindElementByWnd(wnd, -1))
        return e;
    HWND host = m_host ? m_host->GetSafeHwnd() : nullptr;
    // The climb ends without a result at the host window or when no parent is left. GetParent
    // gives the owner of a popup window, so the climb can also go from a popup to the window that
    // owns it.
    while (h) {
        h = ::GetParent(h);
        if (!h || h == host)
            return nullptr;
        for (auto& e : m_elements)
            if (HwndOf(e->control) == h && IsAlive(e->control))
                return e.get();
    }
    return nullptr;
}

// n counts from 0 and the command id is n + 1000, so n = 3 looks for 1003. An n outside the stored
// commands gives null, and so does an element whose window is dead.
ElemEntry* ElemRegistry::FindElementByIndex(int n)
{
    if (n < 0 || n >= static_cast<int>(m_ctrlCommands.size()))
        return nullptr;
    for (auto& e : m_elements)
        if (e->commandId == n + 1000)
            return IsAlive(e->control) ? e.get() : nullptr;
    return nullptr;
}

// The text belongs to the registry; the caller must not free it.
const char* ElemRegistry::GetCtrlCommand(int n) const
{
    if (n < 0 || n >= static_cast<int>(m_ctrlCommands.size()))
        return nullptr;
    return m_ctrlCommands[n];
}

CIWindowCtrl* ElemRegistry::FindTopWindow(CWnd* wnd)
{
    if (IsGuarded() || !wnd)
        return nullptr;
    for (size_t i = m_mainWindows.size(); i-- > 0;)
        if (IsWindowOf(m_mainWindows[i].window, wnd) && IsAlive(m_mainWindows[i].window))
            return m_mainWindows[i].window;
    // GetParentOwner climbs from a child window to the nearest one that is not a child. The loop
    // before it is needed for a listed window that is itself a child, which this climb would pass
    // over.
    CWnd* top = wnd->GetSafeHwnd() ? wnd->GetParentOwner() : nullptr;
    if (!top)
        return nullptr;
    for (size_t i = m_mainWindows.size(); i-- > 0;)
        if (IsWindowOf(m_mainWindows[i].window, top) && IsAlive(m_mainWindows[i].window))
            return m_mainWindows[i].window;
    return nullptr;
}

// Only child and tab controls are asked, in the order they were registered, and the first live one
// that holds the name is the answer.
CIWindowCtrl* ElemRegistry::FindPaneKeeper(const char* name)
{
    if (IsGuarded() || !m_windowKind)
        return nullptr;
    for (auto& e : m_elements)
        if ((e->type == CTRL_TYPE_CHILD || e->type == CTRL_TYPE_TAB) && IsAlive(e->control) &&
            m_windowKind->KeeperHolds(e->control, name))
            return e->control;
    return nullptr;
}

// The focused input comes first, then the default one. Either must be visible and enabled; when
// the default input is not, the result is null and no other input is tried.
CWnd* ElemRegistry::GetInputWindow()
{
    if (IsGuarded())
        return nullptr;
    // GetFocus gives null when the focus is in another thread's window, for example while the user
    // works in another program; the default input then answers.
    HWND focus = ::GetFocus();
    if (focus)
        for (auto& e : m_elements)
            if (e->type == CTRL_TYPE_INPUT && HwndOf(e->control) == focus &&
                IsAlive(e->control) && UsableWindow(e->control))
                return e->control->GetWnd();
    ElemEntry* d = GetDefaultElement(CTRL_TYPE_INPUT);
    if (d && UsableWindow(d->control))
        return d->control->GetWnd();
    return nullptr;
}

// Null and "" differ here. Null asks for the flagged main window or else the first live one, while
// "" is compared like any other id. Ids must be equal in full and in case, and a match whose
// window is dead ends the search with null.
CIWindowCtrl* ElemRegistry::GetMainWindow(const char* id)
{
    if (!id) {
        // FindElement is guarded; the fallback to the first main window is not.
        if (ElemEntry* e = FindElement("", CTRL_TYPE_MAIN))
            return e->control;
        for (auto& m : m_mainWindows)
            if (IsAlive(m.window))
                return m.window;
        return nullptr;
    }
    for (auto& m : m_mainWindows)
        if (EqualExact(m.id, id))
            return IsAlive(m.window) ? m.window : nullptr;
    return nullptr;
}

// The result points into the menu list, so it must not be kept across a Reset.
MenuEntry* ElemRegistry::FindMenuEntry(const char* id)
{
    for (auto& m : m_menus)
        if (EqualExact(m.id, id))
            return &m;
    return nullptr;
}

CMenu* ElemRegistry::FindMenu(const char* id)
{
    MenuEntry* m = FindMenuEntry(id);
    return m ? m->menu : nullptr;
}

MacroSetEntry* ElemRegistry::FindMacroSetEntry(const char* id)
{
    for (auto& m : m_macroSets)
        if (EqualExact(m.id, id))
            return &m;
    return nullptr;
}

IMacroInfo* ElemRegistry::FindMacroSet(const char* id)
{
    MacroSetEntry* m = FindMacroSetEntry(id);
    return m ? m->set : nullptr;
}

// Every menu is asked before an answer is given, so that a second, different item can be noticed.
// The same item reached through two menus is no conflict.
CIMenuCtrl* ElemRegistry::FindMenuItem(const char* id)
{
    if (IsGuarded() || !id || !*id)
        return nullptr;
    CIMenuCtrl* found = nullptr;
    for (auto& m : m_menus) {
        CIMenuCtrl* top = dynamic_cast<CIMenuCtrl*>(m.top);
        CIMenuCtrl* item = top ? top->GetItemByID(id, 0) : nullptr;
        if (!item)
            continue;
        if (found && found != item)
            return nullptr;   // two menus answer: ambiguous
        found = item;
    }
    return found;
}

// Here the first menu that knows the code answers and the rest are not asked.
CIMenuCtrl* ElemRegistry::FindMenuItemByCode(unsigned int code)
{
    for (auto& m : m_menus)
        if (CIMenuCtrl* top = dynamic_cast<CIMenuCtrl*>(m.top))
            if (CIMenuCtrl* item = top->GetItemByCode(code))
                return item;
    return nullptr;
}

CICtrl* ElemRegistry::FindMacro(const char* id, MacroSetEntry** entry)
{
    if (entry)
        *entry = nullptr;
    if (IsGuarded() || !id || !*id)
        return nullptr;
    // The id splits at its first dot: "combat.heal.self" looks for "heal.self" in the set
    // "combat". Without a dot every set is searched.
    CString setName, macro = id;
    int dot = macro.Find('.');
    if (dot >= 0) {
        setName = macro.Left(dot);
        macro = macro.Mid(dot + 1);
    }
    CICtrl* found = nullptr;
    MacroSetEntry* foundSet = nullptr;
    for (auto& m : m_macroSets) {
        // Set names are compared without case. An id that starts with a dot, such as ".heal", has
        // an empty set name and so reaches only sets registered with an empty id.
        if (!m.set || (dot >= 0 && m.id.CompareNoCase(setName) != 0))
            continue;
        int index = -1;
        if (!m.set->FindID(macro, index))
            continue;
        if (foundSet)
            return nullptr;   // two sets answer: ambiguous
        IMacroEntry* e = m.set->GetEntry(index);
        found = e ? e->ctrl : nullptr;
        foundSet = &m;
    }
    // The entry is filled in only together with a control, so a caller that gets null back also
    // has a null entry.
    if (entry && found)
        *entry = foundSet;
    return found;
}

CIWindowCtrl* ElemRegistry::LookupCtrl(CWnd* wnd)
{
    ElemEntry* e = FindElementByWnd(wnd, -1);
    return e ? e->control : nullptr;
}

// Collects the outermost registered controls under a window. A registered child is added and not
// entered; an unregistered one is searched in turn, so two inputs inside a plain frame window are
// both found.
void ElemRegistry::EnumCtrls(CWnd* wnd, CIWindowCtrlArray& ctrls)
{
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (!h)
        return;
    for (HWND child = ::GetWindow(h, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CIWindowCtrl* found = nullptr;
        for (auto& e : m_elements)
            if (HwndOf(e->control) == child && IsAlive(e->control)) {
                found = e->control;
                break;
            }
        if (found)
            ctrls.Add(found);
        else
            EnumCtrls(CWnd::FromHandle(child), ctrls);
    }
}

// ---- destruction ----

int ElemRegistry::FindIndexByWnd(CWnd* wnd, int) const
{
    // Comparing window objects first also finds an element whose window is already gone and has no
    // handle left, so that DestroyElement can still remove its entry and delete its control.
    for (size_t i = m_elements.size(); i-- > 0;)
        if (m_elements[i]->control && m_elements[i]->control->GetWnd() == wnd)
            return static_cast<int>(i);
    // A temporary window object of the same live window.
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (h)
        for (size_t i = m_elements.size(); i-- > 0;)
            if (HwndOf(m_elements[i]->control) == h)
                return static_cast<int>(i);
    return -1;
}

// Windows destroys all child windows with their parent, whoever registered them. This moves
// foreign main-type elements out to the host beforehand: when "main" goes, a pane "map" shown
// inside it is saved, while "main.map" is not.
void ElemRegistry::RescuePanesInside(CWnd* wnd, const CString& prefix)
{
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    if (!h || !::IsWindow(h))
        return;
    HWND host = m_host ? m_host->GetSafeHwnd() : nullptr;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        ElemEntry& e = *m_elements[i];
        HWND ph = HwndOf(e.control);
        if (e.type != CTRL_TYPE_MAIN || !ph || ph == h || !::IsChild(h, ph) ||
            !IsAlive(e.control) || strncmp(e.id, prefix, prefix.GetLength()) == 0)
            continue;
        // A pane shown inside this window but registered under its own id:
        // it stays registered, so its window must outlive this one.
        ::ShowWindow(ph, SW_HIDE);
        ::SetParent(ph, host);
        // A keeper that is this window or lies inside it is about to go. It is told that the pane
        // has left, and the pane drops its link so that it does not point at a deleted control. A
        // keeper elsewhere stays linked.
        if (m_windowKind) {
            CIWindowCtrl* keeper = m_windowKind->GetKeeper(e.control);
            HWND kh = HwndOf(keeper);
            if (keeper && (kh == h || (kh && ::IsChild(h, kh)))) {
                m_windowKind->ChildAdopted(keeper, e.id);
                m_windowKind->SetKeeper(e.control, nullptr);
            }
        }
        // Each pane may be listed only once, because RemoveAbandonedPane and DestroyElement both
        // stop after taking out one entry.
        bool listed = false;
        for (auto& a : m_abandonedPanes)
            if (a.control == e.control)
                listed = true;
        if (!listed)
            m_abandonedPanes.push_back(e);
    }
}

// Destroys an element with everything whose id lies under its own, and returns how many entries
// went, itself included: a window with two controls built in gives 3. A window that is not
// registered gives 0 and is left alone. A registered element whose window is already dead still
// loses its entry and its control.
int ElemRegistry::DestroyElement(CWnd* wnd)
{
    // 1.
    int index = FindIndexByWnd(wnd, 1);
    if (index < 0)
        return 0;
    CIWindowCtrl* control = m_elements[index]->control;
    // Id and type are copied because the entry is erased before the end. The index is not used
    // beyond this point either, as the nested calls below shift the list.
    const CString id = m_elements[index]->id;
    const int type = m_elements[index]->type;
    // The dot keeps similar names apart: destroying "main" takes "main.chat" but not "mainbar".
    const CString prefix = id + ".";
    CWnd* own = control->GetWnd();
    HWND h = IsAlive(control) ? own->GetSafeHwnd() : nullptr;

    // 2.
    HWND parent = h ? ::GetParent(h) : nullptr;
    if (h && parent) {
        if (type == CTRL_TYPE_MAIN) {
            if (m_windowKind && m_windowKind->IsPane(control)) {
                CIWindowCtrl* keeper = m_windowKind->GetKeeper(control);
                // Only a pane that really sits in its keeper's window is detached; the keeper is
                // told while both controls still exist.
                if (keeper && HwndOf(keeper) == parent) {
                    m_windowKind->ChildAdopted(keeper, id);
                    ::SetParent(h, nullptr);
                    m_windowKind->SetKeeper(control, nullptr);
                }
            }
        } else if (m_windowKind) {
            // The container's layout has to forget the window before it is destroyed, or it would
            // go on holding a window that no longer exists.
            for (size_t i = m_elements.size(); i-- > 0;)
                if (HwndOf(m_elements[i]->control) == parent) {
                    m_windowKind->RemoveAnchor(m_elements[i]->control->GetWnd(), own);
                    break;
                }
        }
    }

    // 3. Everything built into the window.
    int removed = 0;
    for (int i = static_cast<int>(m_elements.size()) - 1; i >= 0; --i) {
        // A nested call can remove several entries at once. If i = 5 removes four of six, two are
        // left, and the 4 that comes next is pulled back to 1.
        if (i >= static_cast<int>(m_elements.size()))
            i = static_cast<int>(m_elements.size()) - 1;
        if (i < 0)
            break;
        ElemEntry& e = *m_elements[i];
        if (strncmp(e.id, prefix, prefix.GetLength()) == 0)
            removed += DestroyElement(e.control->GetWnd());
    }
    // This must come before the window is destroyed below, which would take the panes still inside
    // it down too.
    RescuePanesInside(own, prefix);

    // 4.
    for (size_t i = m_abandonedPanes.size(); i-- > 0;)
        if (m_abandonedPanes[i].control == control) {
            m_abandonedPanes.erase(m_abandonedPanes.begin() + i);
            break;
        }

    // 6 (before the delete, which ends the window object).
    for (size_t i = 0; i < m_mainWindows.size(); ++i)
        if (m_mainWindows[i].window == control) {
            // The main-window look-ups call IsAlive on listed controls, so none may stay listed
            // once it is deleted.
            m_mainWindows.erase(m_mainWindows.begin() + i);
            break;
        }

    // 5.
    for (size_t i = m_elements.size(); i-- > 0;)
        if (m_elements[i]->control == control) {
            m_elements.erase(m_elements.begin() + i);
            m_byHwndValid = false;
            break;
        }
    // The entry is already off the list, so messages sent while the window is being destroyed no
    // longer find this element. Life is checked afresh because the steps above may have ended the
    // window.
    if (IsAlive(control)) {
        // A window destroys the menu bar it shows: a built menu is taken off
        // first, so it stays whole for the other windows that show it.
        HWND h = own->GetSafeHwnd();
        HMENU bar = ::GetMenu(h);
        for (auto& m : m_menus)
            if (bar && m.menu && m.menu->GetSafeHmenu() == bar)
                ::SetMenu(h, nullptr);
        own->DestroyWindow();
    }
    // The control goes last, since own is reached through it and is used up to this point.
    delete control;
    return removed + 1;
}

// Empties the registry in a fixed order: macro sets, menus, then windows. When deleteSet is given,
// freeing each set is its job; otherwise the sets are deleted here.
void ElemRegistry::Reset(void (*deleteSet)(IMacroInfo*))
{
    for (auto& m : m_macroSets) {
        if (deleteSet)
            deleteSet(m.set);
        else
            delete m.set;
    }
    // A window showing a menu as its bar gives it up before the menu goes, and
    // the entries forget the freed menus, so the windows' teardown reads none.
    for (auto& m : m_menus) {
        HMENU handle = m.menu ? m.menu->GetSafeHmenu() : nullptr;
        for (auto& e : m_elements) {
            HWND h = IsAlive(e->control) ? e->control->GetWnd()->GetSafeHwnd() : nullptr;
            // Child windows are skipped because GetMenu has no defined result for them.
            if (handle && h && !(::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) &&
                ::GetMenu(h) == handle)
                ::SetMenu(h, nullptr);
        }
        delete m.top;
        m.top = nullptr;
        m.menu = nullptr;
    }
    // One call can remove many entries, so the front is read anew each time. Its own window
    // matches at least one entry, so each round shortens the list and the loop ends.
    while (!m_elements.empty())
        DestroyElement(m_elements.front()->control->GetWnd());
    m_macroSets.clear();
    m_menus.clear();
    m_mainWindows.clear();
    m_abandonedPanes.clear();
    m_elements.clear();
    m_byHwndValid = false;
}

// ---- the ClientEvents operations of the registry ----

CIWindowCtrl* CWclientDlg::LookupCtrl(CWnd* wnd) { return m_registry.LookupCtrl(wnd); }
void CWclientDlg::EnumCtrls(CWnd* wnd, CIWindowCtrlArray& ctrls) { m_registry.EnumCtrls(wnd, ctrls); }
