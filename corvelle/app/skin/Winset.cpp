// winset, winget and winclone: parameters applied to elements and read back
// by id (also for several elements and with wildcards), the pseudo parameters
// of the whole skin, clones of skin windows, panes, menus and macro sets, and
// the elements the world adds and removes at run time.
#include "app/WclientDlg.h"

#include "app/skin/ControlFactory.h"
#include "controls/macro/IMacroCtrl.h"
#include "controls/macro/IMacroInfo.h"
#include "controls/mainwin/IMainCtrl.h"
#include "controls/menu/MenuCtrl.h"
#include "mirelith/skin.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Unused or null arguments go in as empty strings, so a "%s" in the format never receives a null
// pointer. Callers match the number of "%s" to what they pass, at most three.
void Report(CWclientDlg* dlg, const char* format, const char* a, const char* b = nullptr,
            const char* c = nullptr)
{
    CString line;
    line.Format(format, a ? a : "", b ? b : "", c ? c : "");
    dlg->PutsStatus_CIO(line);
}

// Null counts as an empty string here, so two nulls compare equal and a null name matches "".
bool NoCase(const char* a, const char* b) { return _stricmp(a ? a : "", b ? b : "") == 0; }

CString IdOf(CICtrl* ctrl)
{
    CString id;
    if (ctrl)
        ctrl->GetID(id);
    return id;
}

// Removes every record of that name (without case) from the list; the last
// one's value, and whether there was one.
bool TakeOut(IParam* params, int& count, const char* name, CString& value)
{
    bool found = false;
    // The index moves on only when a record is kept. After a removal the next record has slid into
    // place i and must be tested too, so two matches side by side are both taken out.
    for (int i = 0; i < count;) {
        if (NoCase(params[i].name.Get(), name)) {
            found = true;
            value = params[i].value.Get();
            for (int j = i; j + 1 < count; ++j)
                params[j] = params[j + 1];
            // The count belongs to the caller and shrinks with each removal. The array keeps its
            // size, so slots from the new count on hold leftovers and must not be read.
            --count;
        } else {
            ++i;
        }
    }
    return found;
}

// Depth first, with the item ahead of its children, so a submenu's entries directly follow the
// submenu itself. The item must not be null.
void Append(std::vector<CICtrl*>& out, CIMenuCtrl* item)
{
    out.push_back(item);
    for (int i = 0; i < item->GetChildCount(); ++i)
        Append(out, item->GetChild(i));
}

} // namespace

// Teardown counts as guarded too. DeleteElement raises that flag while it destroys a control, so
// winset, winget and winclone calls that come in meanwhile return at once.
int CWclientDlg::WinsetGuarded() const { return m_quitting || m_skinTeardown || !m_skin; }

// The order decides which element wins when kinds share an id: main window or pane first, then
// other controls, then menu items, then macros. The result is null when none of them knows the id.
CICtrl* CWclientDlg::ResolveElement(const char* id)
{
    if (ElemEntry* e = m_registry.FindElement(id, CTRL_TYPE_MAIN))
        if (e->control)
            return e->control;
    if (ElemEntry* e = m_registry.FindElement(id, -1))
        if (e->control)
            return e->control;
    if (CIMenuCtrl* item = m_registry.FindMenuItem(id))
        return item;
    return m_registry.FindMacro(id);
}

// With an id, the records apply to that one element, which may be deleted or created on the way.
// Without one, each record carries its element in its name and is sent back through this method
// alone. The caller reads from the taken marks which records were used.
void CWclientDlg::Winset_CIO(const char* id, IParam* params, int count)
{
    if (WinsetGuarded() || count < 0 || (count > 0 && !params))
        return;
    if (id && *id) {
        // 1.1
        CString parent;
        // Taken out before the lookup, so "parent" reaches neither SetParams nor InsertElement as
        // an ordinary parameter. hasParent keeps apart an empty parent, which asks for deletion,
        // and no parent at all.
        const bool hasParent = TakeOut(params, count, "parent", parent);
        if (parent.CompareNoCase("none") == 0 || parent.CompareNoCase("null") == 0)
            parent.Empty();
        // 1.2
        CICtrl* ctrl = ResolveElement(id);
        // An existing element with an empty parent is to be deleted, and the other records of the
        // call are dropped. With a non-empty parent an existing element stays where it is and only
        // takes the remaining parameters.
        if (ctrl && hasParent && parent.IsEmpty()) {
            // 1.3
            if (!DeleteElement(id))
                Report(this, "%s: Element %s cannot be deleted.\n", "winset", id);
            return;
        }
        if (ctrl) {
            ctrl->SetParams(params, count);
        } else if (!hasParent || parent.IsEmpty()) {
            Report(this, "%s: Element %s not found.\n", "winset", id);
            return;
        } else if (!InsertElement(id, parent, params, count)) {
            // InsertElement has reported its own reason where it has one, so nothing is added
            // here. On success it may have lowered count by taking out "type", which is why the
            // check below does not complain about that record.
            return;
        }
        // 1.7
        for (int i = 0; i < count; ++i)
            if (!params[i].taken)
                Report(this, "%s: Parameter %s.%s not found.\n", "winset", id, params[i].name.Get());
        return;
    }
    // 2. One record at a time; what each took goes back to the caller.
    for (int i = 0; i < count; ++i) {
        const char* name = params[i].name.Get();
        // The last dot splits the name, since element ids may contain dots themselves:
        // "main.map.size" becomes element "main.map" and parameter "size". What follows the last
        // dot has no dot left, so the nested call cannot recurse further.
        const char* dot = std::strrchr(name, '.');
        if (dot) {
            CString elem(name, static_cast<int>(dot - name));
            IParam one(dot + 1, params[i].value.Get());
            one.negated = params[i].negated;
            one.separator = params[i].separator;
            // The nested call sees a single record. That is enough to set a value or to delete
            // with an empty "parent", but a new control needs "type" and "parent" together and so
            // has to be created by a call with an id.
            Winset_CIO(elem, &one, 1);
            params[i].taken = one.taken;
        } else if (std::strcmp(name, "command") == 0) {
            // Only the exact lower-case name "command" is acted on here. Another name without a
            // dot is passed over and its mark stays as it was.
            params[i].taken = 1;
            RunCommand(params[i].value.Get(), SourceSkin, 0, 0, nullptr, 0, 0);
        }
    }
}

// Adds to the list without clearing it and returns how many were added. The first kind that
// matches is used alone: a window with its controls, else a menu item with everything below it,
// else the macros of one set.
int CWclientDlg::CollectElements(const char* prefix, std::vector<CICtrl*>& out)
{
    if (m_registry.IsGuarded())
        return 0;
    const size_t before = out.size();
    if (ElemEntry* main = m_registry.FindElement(prefix, CTRL_TYPE_MAIN)) {
        out.push_back(main->control);
        // The dot belongs to the prefix, so "main" takes "main.map" but not "main2.map". The
        // window's own id lacks the dot, so the window is not added a second time. This comparison
        // respects case.
        const CString start = CString(prefix) + ".";
        for (int i = 0; i < m_registry.GetCount(); ++i) {
            ElemEntry* e = m_registry.GetAt(i);
            if (std::strncmp(e->id, start, start.GetLength()) == 0 && ElemRegistry::IsAlive(e->control))
                out.push_back(e->control);
        }
    } else if (CIMenuCtrl* item = m_registry.FindMenuItem(prefix)) {
        Append(out, item);
    } else {
        for (int i = 0; i < m_registry.GetMacroSetCount(); ++i) {
            const MacroSetEntry& s = m_registry.GetMacroSetAt(i);
            if (!NoCase(s.id, prefix) || !s.set)
                continue;
            for (int k = 0; k < s.set->GetCount(); ++k) {
                IMacroEntry* m = s.set->GetEntry(k);
                // Macros without an id are left out, because the results are named after the ids.
                if (m && m->ctrl && !IdOf(m->ctrl).IsEmpty())
                    out.push_back(m->ctrl);
            }
            break;
        }
    }
    return static_cast<int>(out.size() - before);
}

// Three forms: no id asks about the whole skin, a plain id fills the caller's records in place,
// and a list or wildcard replaces the array. In the last form *params and *count change, so the
// caller must not keep using its old pointer.
void CWclientDlg::Winget_CIO(const char* ids, IParam** params, int* count)
{
    if (WinsetGuarded() || !params || !count || *count < 0 || (*count > 0 && !*params))
        return;
    IParam* records = *params;
    const int n = *count;
    // 1. The pseudo parameters of the whole skin.
    if (!ids || !*ids) {
        for (int i = 0; i < n; ++i) {
            const char* name = records[i].name.Get();
            CString value;
            if (std::strcmp(name, "focus") == 0) {
                // The focus often sits in a child window that is not itself an element, such as an
                // edit box within a control. Walking up the parents finds the nearest window that
                // the registry knows. Without one the value stays empty.
                for (HWND h = ::GetFocus(); h; h = ::GetParent(h))
                    if (ElemEntry* e = m_registry.FindElementByWnd(CWnd::FromHandle(h), -1)) {
                        value = e->id;
                        break;
                    }
            } else if (std::strcmp(name, "window") == 0 || std::strcmp(name, "windows") == 0) {
                // The separator goes in front of each id but the first, so windows a, b and c give
                // "a;b;c" and an empty list gives "".
                for (int k = 0; k < m_registry.GetMainWindowCount(); ++k)
                    value += (k ? ";" : "") + m_registry.GetMainWindowAt(k).id;
            } else if (std::strcmp(name, "menu") == 0 || std::strcmp(name, "menus") == 0) {
                for (int k = 0; k < m_registry.GetMenuCount(); ++k)
                    value += (k ? ";" : "") + m_registry.GetMenuAt(k).id;
            } else if (std::strcmp(name, "macro") == 0 || std::strcmp(name, "macros") == 0) {
                for (int k = 0; k < m_registry.GetMacroSetCount(); ++k)
                    value += (k ? ";" : "") + m_registry.GetMacroSetAt(k).id;
            }
            // Written for unknown names too, which therefore come back with an empty value instead
            // of whatever the caller had put there.
            records[i].value = static_cast<const char*>(value);
        }
        return;
    }
    const size_t len = std::strlen(ids);
    // At least one character must stand before ".*", so "main.*" is a wildcard while ".*" alone is
    // looked up as a plain id.
    const bool wildcard = len > 2 && std::strcmp(ids + len - 2, ".*") == 0;
    // 2. One element.
    if (!std::strchr(ids, ';') && !std::strchr(ids, '&') && !wildcard) {
        CICtrl* ctrl = ResolveElement(ids);
        if (!ctrl) {
            Report(this, "%s: Element %s not found.\n", "winget", ids);
            return;
        }
        // The answers land in the caller's own records, and the names stay without an element
        // prefix, unlike the results for several elements.
        ctrl->GetParams(records, n);
        for (int i = 0; i < n; ++i)
            if (!records[i].taken)
                Report(this, "%s: Parameter %s.%s not found.\n", "winget", ids, records[i].name.Get());
        return;
    }
    // 3.1 The parts between runs of ";" and "&".
    std::vector<std::string> parts;
    {
        std::string text = ids, part;
        size_t i = 0;
        // Separators at the start produce one empty part, while runs further on and separators at
        // the end produce none: ";a;;b&c" gives "", "a", "b" and "c", and "a;" gives just "a".
        if (i < text.size() && (text[i] == ';' || text[i] == '&')) {
            parts.push_back(std::string());
            while (i < text.size() && (text[i] == ';' || text[i] == '&'))
                ++i;
        }
        while (i < text.size()) {
            size_t end = text.find_first_of(";&", i);
            if (end == std::string::npos)
                end = text.size();
            parts.push_back(text.substr(i, end - i));
            i = end;
            while (i < text.size() && (text[i] == ';' || text[i] == '&'))
                ++i;
        }
    }
    std::vector<CICtrl*> ctrls;
    std::vector<CString> names;
    for (const std::string& part : parts) {
        if (part.size() > 2 && part.compare(part.size() - 2, 2, ".*") == 0) {
            // 3.2
            const std::string prefix = part.substr(0, part.size() - 2);
            std::vector<CICtrl*> found;
            CollectElements(prefix.c_str(), found);
            for (CICtrl* c : found) {
                CString own = IdOf(c);
                if (own.IsEmpty())
                    continue;
                ctrls.push_back(c);
                // Results are named by prefix and own id: for "main.*" a control whose own id is
                // "map" becomes "main.map", while the window "main" keeps its plain name.
                names.push_back(own.CompareNoCase(prefix.c_str()) != 0 ? CString(prefix.c_str()) + "." + own : own);
            }
            if (ctrls.empty())
                Report(this, "%s: Element %s not found.\n", "winget", prefix.c_str());
        } else if (CICtrl* c = ResolveElement(part.c_str())) {
            // 3.3
            ctrls.push_back(c);
            names.push_back(CString(part.c_str()));
        } else {
            Report(this, "%s: Element %s not found.\n", "winget", part.c_str());
        }
    }
    // 3.4
    if (ctrls.empty())
        return;
    // 3.5 Each control answers only for the parameters it has.
    std::vector<IParam> results;
    // Marks by record index whether at least one control answered. Only parameters that no control
    // had are reported at the end.
    std::vector<int> found(static_cast<size_t>(n), 0);
    std::vector<uint8_t> taken(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        taken[static_cast<size_t>(i)] = records[i].taken;
    for (size_t c = 0; c < ctrls.size(); ++c) {
        for (int i = 0; i < n; ++i) {
            // Value and mark are cleared before each control is asked, or the previous control's
            // answer would be taken for this one's.
            records[i].value = "";
            records[i].taken = 0;
        }
        ctrls[c]->GetParams(records, n);
        for (int i = 0; i < n; ++i) {
            if (!records[i].taken)
                continue;
            // Results are grouped by control, in the order of the ids: "a;b" asked for size and
            // pos gives a.size, a.pos, b.size, b.pos. A control that lacks a parameter adds no
            // record for it.
            IParam r((names[c] + "." + records[i].name.Get()).GetString(), records[i].value.Get());
            r.taken = records[i].taken;
            r.negated = records[i].negated;
            r.separator = records[i].separator;
            results.push_back(r);
            found[static_cast<size_t>(i)] = 1;
        }
    }
    for (int i = 0; i < n; ++i)
        records[i].taken = found[static_cast<size_t>(i)] ? 1 : taken[static_cast<size_t>(i)];
    // 3.6 The results and one empty record after them.
    IParam* out = new IParam[results.size() + 1];
    // The empty record is part of the count handed back, so four results give *count 5. A caller
    // that walks the array has to expect that last record.
    for (size_t i = 0; i < results.size(); ++i)
        out[i] = results[i];
    // The names are copied now because the records they come from are freed before the report is
    // written.
    std::vector<CString> missing;
    for (int i = 0; i < n; ++i)
        if (!found[static_cast<size_t>(i)])
            missing.push_back(CString(records[i].name.Get()));
    // The caller's array is freed here, so it must have been allocated with new[]. The new array
    // passes to the caller, who has to free it in the same way.
    delete[] records;
    *params = out;
    *count = static_cast<int>(results.size()) + 1;
    // 3.7
    for (const CString& name : missing)
        Report(this, "%s: Parameter %s.%s not found.\n", "winget", ids, name);
}

// Null means guarded, an empty id or an unknown one. Controls are tried before menu items and
// macros, and whole menus and macro sets come last, sharing the words "MENU" and "MACRO" with
// their items.
const char* CWclientDlg::GetElementType_CIO(const char* id)
{
    if (WinsetGuarded() || !id || !*id)
        return nullptr;
    if (ElemEntry* e = m_registry.FindElement(id, -1)) {
        int type = 0;
        e->control->GetType(type);
        return IWindowElem::type2string(type);
    }
    if (m_registry.FindMenuItem(id))
        return "MENU";
    if (m_registry.FindMacro(id))
        return "MACRO";
    if (m_registry.FindMenuEntry(id))
        return "MENU";
    if (m_registry.FindMacroSetEntry(id))
        return "MACRO";
    return nullptr;
}

// Reaches registered windows, panes and controls. The id of a menu item or macro is not looked up,
// and an unknown id is ignored without a message.
void CWclientDlg::ShowElement_CIO(const char* id, unsigned char flag)
{
    if (ElemEntry* e = m_registry.FindElement(id, -1))
        e->control->SetVisibleFlag(flag);
}

// Answers from the loaded skin, not from what has been built: 1 for a window or pane, 2 for a
// menu, 3 for a macro set, 0 for none. The first list of that name settles it; if elemId is not in
// that list the answer is 0 and later kinds are not tried.
int CWclientDlg::GetSkinKind(const char* name, const char* elemId)
{
    if (!m_skin || !name)
        return 0;
    // Without an elemId the list's name is enough; otherwise one of its elements must have that
    // id, without regard to case.
    auto holds = [&](ISkinList* list) {
        if (!elemId || !*elemId)
            return true;
        for (int i = 0; i < list->GetCount(); ++i)
            if (IElem* e = list->GetElem(i))
                if (NoCase(e->id.Get(), elemId))
                    return true;
        return false;
    };
    for (int i = 0; i < m_skin->GetWindowCount(); ++i)
        if (NoCase(m_skin->GetWindow(i)->name.Get(), name))
            return holds(m_skin->GetWindow(i)) ? 1 : 0;
    for (int i = 0; i < m_skin->GetMenuCount(); ++i)
        if (NoCase(m_skin->GetMenu(i)->name.Get(), name))
            return holds(m_skin->GetMenu(i)) ? 2 : 0;
    for (int i = 0; i < m_skin->GetMacroCount(); ++i)
        if (NoCase(m_skin->GetMacro(i)->name.Get(), name))
            return holds(m_skin->GetMacro(i)) ? 3 : 0;
    return 0;
}

void CWclientDlg::Winclone_CIO(const char* source, const char* newId)
{
    if (WinsetGuarded() || !source || !newId || !*newId)
        return;
    // 1. A taken id: nothing, silently.
    if (GetSkinKind(newId, nullptr) || m_registry.GetMainWindow(newId) || m_registry.FindMenu(newId) ||
        m_registry.FindMacroSet(newId))
        return;
    // Names from the skin come before the generic words, so a skin window called "menu" is cloned
    // as a window rather than producing an empty menu.
    switch (GetSkinKind(source, nullptr)) {
    case 1: {
        // Remembered before building, since creating the clone can move the keyboard focus.
        HWND focus = ::GetFocus();
        IWindow* window = m_skin->FindSkinWindow(source);
        // GetSkinKind ignores case but the clone needs the exact spelling: a skin window "Main"
        // asked for as "main" gets this far and is then reported as not found. Menus and macro
        // sets below follow the same rule.
        if (!window || std::strcmp(window->name.Get(), source) != 0) {
            Report(this, "%s: Window/pane %s not found.\n", "winclone", source);
            return;
        }
        IMainElem* own = window->GetMainElem();
        if (!own)
            return;
        CIWindowCtrl* clone = own->isPane ? BuildPane(nullptr, newId, source) : BuildWindows(newId, source);
        if (!clone)
            return;
        clone->SetRuntimeFlag(1);
        int visible = 0;
        clone->GetVisibleFlag(visible);
        CWnd* w = clone->GetWnd();
        // The focus goes back only if the clone is not showing, the focus really moved and the old
        // window still exists. A clone that is visible may keep it.
        if (focus && (!visible || !w || !w->IsWindowVisible()) && ::GetFocus() != focus && ::IsWindow(focus))
            ::SetFocus(focus);
        return;
    }
    case 2: {
        IMenu* menu = m_skin->FindMenu(source);
        if (!menu || std::strcmp(menu->name.Get(), source) != 0) {
            Report(this, "%s: Menu %s not found.\n", "winclone", source);
            return;
        }
        BuildMenu(source, newId);
        if (MenuEntry* m = m_registry.FindMenuEntry(newId))
            if (m->top)
                m->top->SetRuntimeFlag(1);
        return;
    }
    case 3: {
        IMacro* macro = m_skin->FindMacro(source);
        if (!macro || std::strcmp(macro->name.Get(), source) != 0) {
            Report(this, "%s: Macro %s not found.\n", "winclone", source);
            return;
        }
        BuildMacroSet(source, newId);
        // DeleteElement removes a whole macro set only if this mark is set; sets from the skin
        // itself stay.
        if (MacroSetEntry* m = m_registry.FindMacroSetEntry(newId))
            m->runtime = 1;
        return;
    }
    default:
        break;
    }
    // 6. The generic kinds.
    if (NoCase(source, "window") || NoCase(source, "windows")) {
        if (!m_windowKind)
            return;
        IMainElem elem;
        elem.id = newId;
        // Created hidden, so that it can be moved to the middle of the screen before anyone sees
        // it.
        elem.isVisible = 0;
        elem.isPane = 0;
        // The main window found for a null id becomes the owner; if there is none yet, this dialog
        // takes its place.
        CIWindowCtrl* owner = m_registry.GetMainWindow(nullptr);
        CIWindowCtrl* main = m_windowKind->MakeMainWindow(owner ? owner->GetWnd() : this, &elem);
        if (!main)
            return;
        if (CWnd* w = main->GetWnd()) {
            RECT r;
            ::GetWindowRect(w->GetSafeHwnd(), &r);
            // Half of the space left over: a window 640 wide on an area 1920 wide starts at x =
            // 640. One wider than the area gets a negative x and overhangs equally on both sides.
            int x = (::GetSystemMetrics(SM_CXFULLSCREEN) - (r.right - r.left)) / 2;
            int y = (::GetSystemMetrics(SM_CYFULLSCREEN) - (r.bottom - r.top)) / 2;
            ::SetWindowPos(w->GetSafeHwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        m_windowKind->SetMessage(main, kSkinCommandMessage, this);
        main->SetClientEventHandler(this);
        main->SetRuntimeFlag(1);
        // Entered twice on purpose of lookup: as an element, so that ids resolve to it, and as a
        // main window, so that it appears in the window list winget gives.
        m_registry.Add(main, newId, CTRL_TYPE_MAIN, -1);
        m_registry.AddMainWindow(main, newId);
    } else if (NoCase(source, "pane") || NoCase(source, "panes")) {
        if (!m_windowKind)
            return;
        IMainElem elem;
        elem.id = newId;
        elem.isVisible = 1;
        elem.isPane = 1;
        // Parked under the main dialog until a container takes it.
        CIWindowCtrl* pane = m_windowKind->MakePane(this, &elem);
        if (!pane)
            return;
        m_windowKind->SetKeeper(pane, nullptr);
        pane->SetClientEventHandler(this);
        pane->SetRuntimeFlag(1);
        // The element is described as visible, but its window stays hidden for as long as no
        // container shows it.
        if (pane->GetWnd() && pane->GetWnd()->GetSafeHwnd())
            pane->GetWnd()->ShowWindow(SW_HIDE);
        // The registry entry has to exist first, because the list of abandoned panes is given that
        // entry and not the pane.
        ElemEntry* entry = m_registry.Add(pane, newId, CTRL_TYPE_MAIN, -1);
        m_registry.AddAbandonedPane(*entry);
    } else if (NoCase(source, "menu") || NoCase(source, "menus")) {
        IMenuElem elem;
        elem.id = newId;
        // No parent makes this a top-level menu. It is handed to the registry below once its event
        // handler, command codes and run-time flag are in place.
        CIMenuCtrl* top = new CIMenuCtrl(nullptr, -1, &elem);
        top->SetClientEventHandler(this);
        top->SetFirstCode(kFirstMenuCode);
        top->SetRuntimeFlag(1);
        m_registry.AddMenu(top->GetMenu(), newId, top);
    } else if (NoCase(source, "macro") || NoCase(source, "macros")) {
        // A set of the world's and the user's local macros only.
        IMacroInfo* set = new IMacroInfo;
        m_registry.AddMacroSet(set, newId, 1);
        // Has to follow AddMacroSet, since the new set can only receive the local macros once it
        // is registered.
        ApplyLocalMacros();
    } else {
        Report(this, "%s: Element %s not found.\n", "winclone", source);
    }
}

// ---- run-time elements ----

CICtrl* CWclientDlg::InsertElement(const char* id, const char* parentId, IParam* params, int& count)
{
    // 1. A control in a main window or pane.
    if (ElemEntry* parent = m_registry.FindElement(parentId, CTRL_TYPE_MAIN)) {
        // "type" selects the class of element to create, so it is found and taken out before the
        // other parameters are applied. If it occurs more than once the last one counts, and an
        // unknown last value leaves 0 and ends the insertion.
        int kind = 0;
        for (int i = 0; i < count;) {
            if (NoCase(params[i].name.Get(), "type")) {
                const char* value = params[i].value.Get();
                kind = IWindowElem::string2type(value);
                if (!kind)
                    Report(this, "Unknown control type: %s\n", value);
                for (int j = i; j + 1 < count; ++j)
                    params[j] = params[j + 1];
                --count;
            } else {
                ++i;
            }
        }
        if (!kind) {
            Report(this, "Cannot insert new element %s: no control type.\n", id);
            return nullptr;
        }
        IWindowElem* elem = IWindowElem::type2elem(kind, id);
        if (!elem)
            return nullptr;
        elem->SetParams(params, count);
        CWnd* container = parent->control->GetWnd();
        HWND h = container ? container->GetSafeHwnd() : nullptr;
        // Drawing is switched off only for a visible container. Switching it on again with
        // WM_SETREDRAW would make a hidden window count as visible, so hidden ones are left alone.
        const bool visible = h && ::IsWindowVisible(h);
        if (visible)
            ::SendMessageA(h, WM_SETREDRAW, FALSE, 0);
        ElemEntry* made = CreateControl(elem, parentId, container);
        // The element only describes the control and is owned here. It is freed whether or not the
        // control was made.
        delete elem;
        if (m_windowKind && container)
            m_windowKind->ResetLayout(container);
        // Comes before the check of the result, so the container draws again even if no control
        // could be created.
        if (visible) {
            ::SendMessageA(h, WM_SETREDRAW, TRUE, 0);
            ::InvalidateRect(h, nullptr, TRUE);
        }
        if (!made)
            return nullptr;
        // DeleteElement goes by this flag: what was inserted at run time can be removed, what the
        // skin brought stays.
        made->control->SetRuntimeFlag(1);
        return made->control;
    }
    // 2. A menu item.
    if (CIMenuCtrl* parent = m_registry.FindMenuItem(parentId)) {
        IMenuElem elem;
        elem.id = id;
        elem.SetParams(params, count);
        // The new item joins the menu through its parent and needs no registry call of its own.
        // The description is a local that ends with this block.
        CIMenuCtrl* item = new CIMenuCtrl(parent, -1, &elem);
        item->SetClientEventHandler(this);
        item->SetRuntimeFlag(1);
        return item;
    }
    // 3. A macro.
    for (int s = 0; s < m_registry.GetMacroSetCount(); ++s) {
        const MacroSetEntry& entry = m_registry.GetMacroSetAt(s);
        if (!NoCase(entry.id, parentId) || !entry.set)
            continue;
        // A macro needs a "name" parameter. Without one nothing is inserted, and the caller gets
        // null with no message.
        bool named = false;
        for (int i = 0; i < count; ++i)
            named = named || NoCase(params[i].name.Get(), "name");
        if (!named)
            return nullptr;
        IMacroElem elem(id);
        elem.SetParams(params, count);
        int index = entry.set->Insert(&elem, 0);
        IMacroEntry* m = index >= 0 ? entry.set->GetEntry(index) : nullptr;
        if (!m || !m->ctrl)
            return nullptr;
        m->ctrl->SetRuntimeFlag(1);
        // The set has changed, so the local macros are applied anew, as is done after a macro is
        // removed.
        ApplyLocalMacros();
        return m->ctrl;
    }
    // 4.
    Report(this, "Cannot insert new element %s: parent element %s was not found.\n", id, parentId);
    return nullptr;
}

// 0 means the id is a window or pane, or is unknown, and winset then reports it. 1 means the
// request was dealt with, which includes elements of the skin that are quietly left in place.
int CWclientDlg::DeleteElement(const char* id)
{
    // 1.
    if (m_registry.FindElement(id, CTRL_TYPE_MAIN))
        return 0;
    // 2.
    ElemEntry* control = m_registry.FindElement(id, -1);
    // Each lookup runs only if the one before found nothing, so at most one of control, item and
    // macro is set and the branches below cannot overlap.
    CIMenuCtrl* item = control ? nullptr : m_registry.FindMenuItem(id);
    MacroSetEntry* macroSet = nullptr;
    CICtrl* macro = (control || item) ? nullptr : m_registry.FindMacro(id, &macroSet);
    if (!control && !item && !macro) {
        MacroSetEntry* set = m_registry.FindMacroSetEntry(id);
        if (!set)
            return 0;
        if (!set->runtime)
            return 1;
        m_registry.RemoveMacroSet(set->set);
        return 1;
    }
    // 3.
    CICtrl* ctrl = control ? static_cast<CICtrl*>(control->control) : item ? static_cast<CICtrl*>(item) : macro;
    int runtime = 0;
    ctrl->GetRuntimeFlag(runtime);
    if (!runtime)
        return 1;
    if (control) {
        // The old value is kept and put back rather than cleared, so a deletion within a larger
        // teardown does not end the guard too early.
        const int was = m_skinTeardown;
        m_skinTeardown = 1;
        m_registry.DestroyElement(control->control->GetWnd());
        m_skinTeardown = was;
    } else if (item) {
        DeleteMenuItem(item);
    } else if (macroSet && macroSet->set) {
        RemoveMacro(macroSet->set, macro);
        ApplyLocalMacros();
    }
    return 1;
}

void CWclientDlg::DeleteMenuItem(CIMenuCtrl* item)
{
    if (!item)
        return;
    // An item without a top is taken to be the top-level menu itself.
    CIMenuCtrl* top = item->GetTop() ? item->GetTop() : item;
    CMenu* menu = top->GetMenu();
    for (int i = 0; i < m_registry.GetMainWindowCount(); ++i) {
        CIWindowCtrl* main = m_registry.GetMainWindowAt(i).window;
        if (!ElemRegistry::IsAlive(main) || !menu)
            continue;
        // Only windows that currently show this menu are touched. Dead windows were skipped above,
        // since their handle could not be asked.
        if (::GetMenu(main->GetWnd()->GetSafeHwnd()) != menu->GetSafeHmenu())
            continue;
        if (ElemEntry* e = m_registry.FindElementByWnd(main->GetWnd(), CTRL_TYPE_MAIN)) {
            // Setting "menu" to an empty value makes the window let go of the menu through its
            // normal parameter path. That must happen before the item is deleted, while the menu
            // it shows is still whole.
            IParam none("menu", "");
            e->control->SetParams(&none, 1);
        }
    }
    delete item;
}

void CWclientDlg::RemoveMacro(IMacroInfo* set, CICtrl* macro)
{
    if (!set)
        return;
    // Runs from the last entry to the first: three entries are visited as 2, 1, 0, and an empty
    // set not at all. The match is on the control itself and not on its name, so another macro of
    // the same name stays.
    for (int i = set->GetCount(); i-- > 0;) {
        IMacroEntry* e = set->GetEntry(i);
        if (e && e->ctrl == macro) {
            set->Remove(i);
            return;
        }
    }
}
