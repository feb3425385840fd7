#pragma once
// The element registry of the skin runtime: every main window, pane, browser
// pop-up and control the client built, with the side lists of main windows,
// abandoned panes, menus, macro sets, control commands and windows to show.
//
// Look-ups never create anything. Ids compare without case, and a registered
// id that ends in "." and the wanted id matches it (main.output answers to
// output); the lists of main windows, menus and macro sets compare exactly.
// While the quitting or the skin-teardown flag is up, the guarded look-ups
// find nothing. No look-up ever hands out a control whose window is gone
// (a pane's window dies with the window that showed it).
//
// GUI thread only.
#include "app/skin/ElemIds.h"
#include "classlib.h"

#include "controls/base/IWindowCtrl.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CMenu;
class IMacroInfo;
class CIMenuCtrl;
class SkinWindowKind;

// One record of the registry and of the abandoned-pane list.
struct ElemEntry {
    CIWindowCtrl* control = nullptr;
    CString id;          // window id "." element id for controls; plain for windows and panes
    int type = 0;        // element kind 1-12
    int commandId = -1;  // 1000 + n for controls; -1 for main windows, panes, pop-ups
};

struct MainWindowEntry {
    CIWindowCtrl* window = nullptr;   // the main window (its CIMainCtrl part)
    CString id;
};

struct MenuEntry {
    CMenu* menu = nullptr;   // the top item's menu
    CString id;
    CICtrl* top = nullptr;   // the top item; owns its items
};

struct MacroSetEntry {
    IMacroInfo* set = nullptr;
    CString id;
    int runtime = 0;   // 1 for sets made by winclone
};

// MatchElementId: app/skin/ElemIds.h.

class ElemRegistry {
public:
    ElemRegistry();
    ~ElemRegistry();
    ElemRegistry(const ElemRegistry&) = delete;
    ElemRegistry& operator=(const ElemRegistry&) = delete;

    // The flags that switch the guarded look-ups off, and the main dialog (the
    // climb of FindOwningElement stops there). Pointers stay the caller's.
    void SetGuards(const int* quitting, const int* teardown);
    void SetHost(CWnd* host) { m_host = host; }
    // The main window and pane operations; null until that class exists.
    void SetWindowKind(SkinWindowKind* kind) { m_windowKind = kind; }
    int IsGuarded() const;

    // ---- changes (the builders' side) ----
    // Takes the control over. Returns the new record.
    ElemEntry* Add(CIWindowCtrl* control, const char* id, int type, int commandId);
    void AddMainWindow(CIWindowCtrl* window, const char* id);
    void AddAbandonedPane(const ElemEntry& entry);
    void RemoveAbandonedPane(CWnd* wnd);
    // Panes whose window died with a parent leave the registry (and the
    // abandoned list) and are deleted. The number removed.
    int DropDeadPanes();
    // The control command list: appends, returns the command id 1000 + n.
    int AddCtrlCommand(const char* command);
    int NextCommandId() const { return 1000 + static_cast<int>(m_ctrlCommands.size()); }
    void AddMenu(CMenu* menu, const char* id, CICtrl* top);
    void AddMacroSet(IMacroInfo* set, const char* id, int runtime);
    void QueueVisibleWindow(const char* id) { m_visibleWindows.Add(id); }
    CStringArray& VisibleWindows() { return m_visibleWindows; }

    // ---- look-ups ----
    ElemEntry* FindElement(const char* id, int kind);
    ElemEntry* GetDefaultElement(int kind);
    ElemEntry* FindElementByWnd(CWnd* wnd, int kind);
    ElemEntry* FindOwningElement(CWnd* wnd);
    ElemEntry* FindElementByIndex(int n);
    CIWindowCtrl* FindTopWindow(CWnd* wnd);
    CIWindowCtrl* FindPaneKeeper(const char* name);
    CWnd* GetInputWindow();
    CIWindowCtrl* GetMainWindow(const char* id);
    CMenu* FindMenu(const char* id);
    MenuEntry* FindMenuEntry(const char* id);
    IMacroInfo* FindMacroSet(const char* id);
    MacroSetEntry* FindMacroSetEntry(const char* id);
    // "set.macro" asks the sets of that id (without case), a plain id every
    // set; a macro two sets answer to is ambiguous (none). Guarded.
    CICtrl* FindMacro(const char* id, MacroSetEntry** entry = nullptr);
    // The item of that id in the menus (CIMenuCtrl); two menus answering is
    // ambiguous (none). Guarded. By command code: the item of the first menu
    // that has it (unguarded: the menu commands of message 2027).
    CIMenuCtrl* FindMenuItem(const char* id);
    CIMenuCtrl* FindMenuItemByCode(unsigned int code);
    CIWindowCtrl* LookupCtrl(CWnd* wnd);
    void EnumCtrls(CWnd* wnd, CIWindowCtrlArray& ctrls);
    // The command recorded for command id 1000 + n; null outside the list.
    const char* GetCtrlCommand(int n) const;

    // ---- destruction ----
    // Removes the window and everything built into it; the number of registry
    // entries removed (0 for a window that is not registered).
    int DestroyElement(CWnd* wnd);
    // The skin reset: with the teardown flag up, deletes every macro set (through
    // deleteSet, else its own destructor) and menu top item and destroys every element. The control
    // commands and the windows to show stay.
    void Reset(void (*deleteSet)(IMacroInfo*));

    // Read access for the parts that walk the lists.
    int GetCount() const { return static_cast<int>(m_elements.size()); }
    ElemEntry* GetAt(int i) { return m_elements[i].get(); }
    int GetMainWindowCount() const { return static_cast<int>(m_mainWindows.size()); }
    const MainWindowEntry& GetMainWindowAt(int i) const { return m_mainWindows[i]; }
    int GetAbandonedCount() const { return static_cast<int>(m_abandonedPanes.size()); }
    const ElemEntry& GetAbandonedAt(int i) const { return m_abandonedPanes[i]; }
    int GetMenuCount() const { return static_cast<int>(m_menus.size()); }
    const MenuEntry& GetMenuAt(int i) const { return m_menus[i]; }
    int GetMacroSetCount() const { return static_cast<int>(m_macroSets.size()); }
    const MacroSetEntry& GetMacroSetAt(int i) const { return m_macroSets[i]; }
    // Deletes the set and takes it off the list.
    void RemoveMacroSet(IMacroInfo* set);
    int GetCtrlCommandCount() const { return static_cast<int>(m_ctrlCommands.size()); }

    // A control whose window still exists (and is still that control's).
    static bool IsAlive(CIWindowCtrl* control);

private:
    int FindIndexByWnd(CWnd* wnd, int fromEnd) const;
    // Panes held inside wnd but registered under their own ids are taken out of
    // it before it goes, so their windows outlive it.
    void RescuePanesInside(CWnd* wnd, const CString& prefix);

    std::vector<std::unique_ptr<ElemEntry>> m_elements;
    // The elements under their windows' handles, in registry order: built
    // when first asked after a removal, kept up by Add.
    std::unordered_map<HWND, std::vector<ElemEntry*>> m_byHwnd;
    bool m_byHwndValid = false;
    void IndexByHwnd(ElemEntry* e);
    std::vector<MainWindowEntry> m_mainWindows;
    std::vector<ElemEntry> m_abandonedPanes;
    std::vector<MenuEntry> m_menus;
    std::vector<MacroSetEntry> m_macroSets;
    std::vector<CString> m_ctrlCommands;
    CStringArray m_visibleWindows;
    const int* m_quitting;
    const int* m_teardown;
    CWnd* m_host;
    SkinWindowKind* m_windowKind;
};
