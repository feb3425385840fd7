#pragma once
// The skin control of a menu element: one object per menu item, linked into a
// tree that mirrors a Windows menu. The top item owns a menu bar, an item with
// children a pop-up menu; a leaf is an entry of its parent's menu with a
// command code, counted up from the top item's first code. Items with a
// category are filed under the top-level item of that name, made on demand.
// The control has no window; a window that shows the menu bar posts a
// chosen leaf's code in its command message.
#include "classlib.h"
#include "controls/base/ICtrl.h"
#include "paneloft/api.h"

class ClientEvents;
class CIMenuCtrl;
typedef CArray<CIMenuCtrl*, CIMenuCtrl*> CIMenuCtrlArray;

class PANELOFT_API CIMenuCtrl : public CICtrl {
public:
    // Without a parent: a top item with an empty menu bar. With one: appended
    // to it (position < 0) or inserted at position, under its category when
    // the element names one. elem must not be null.
    CIMenuCtrl(CIMenuCtrl* parent, int position, IMenuElem* elem);
    // Leaves the parent; deletes the children, last first, and the menu.
    ~CIMenuCtrl() override;

    void Update(IElem* elem, int force) override;
    virtual void SetClientEventHandler(ClientEvents* handler) { m_handler = handler; }
    ClientEvents* GetClientEventHandler() const { return m_handler; }

    // The tree. SetParent(null, 0) detaches the item (a top item of its own).
    void SetParent(CIMenuCtrl* parent, int position);
    CIMenuCtrl* GetParent() const { return m_parent; }
    CIMenuCtrl* GetTop() const { return m_top; }
    // The menu bar of a top item, the pop-up of an item with children, else null.
    CMenu* GetMenu() const { return m_menu; }
    int GetChildCount() const { return static_cast<int>(m_children.GetSize()); }
    CIMenuCtrl* GetChild(int i) const { return static_cast<CIMenuCtrl*>(m_children[i]); }
    void InsertItem(CIMenuCtrl* item, int position);
    void DeleteItem(CIMenuCtrl* item);
    int GetItemPos(CIMenuCtrl* item) const;
    // Moves a child; returns its position afterwards.
    int SetItemPos(CIMenuCtrl* item, int position);
    // The child after item (the first for null); null after the last.
    CIMenuCtrl* NextItem(CIMenuCtrl* item) const;
    void UpdateIndexes();
    // Rewrites this item's entry in its parent's menu.
    void RefreshMenu();
    unsigned int MenuFlags() const;

    // Codes: stored on the top item; leaves take codes from it on.
    void SetFirstCode(unsigned int code);
    // On the top item with no list: the lowest code at or above first that no
    // entry of the tree uses. With a list, the codes below this item are added
    // to it.
    unsigned int GetUnusedCode(unsigned int first, CArray<unsigned int, unsigned int>* list);
    // Every leaf below takes a new code.
    void ResetCodes();
    // The command code of a leaf with a parent, else 0.
    unsigned int GetCode() const { return m_code; }

    // Without case. "a.b" names b below a; a plain id may be this item's own
    // (unless childrenOnly), else the one child or, below, the one item of
    // that id: two answers give null.
    CIMenuCtrl* GetItemByID(const char* id, int childrenOnly);
    CIMenuCtrl* GetItemByCode(unsigned int code);
    // The first item below this one of that name (without case), and the
    // top-level one made on demand.
    CIMenuCtrl* FindCategory(const char* name);
    CIMenuCtrl* BuildCategory(const char* name);
    // The ids from the outermost ancestor with an id down to this item, joined
    // by "."; empty when the item has no id.
    void GetFullID(CString& out);
    // This item and every item below, depth first in menu order.
    void EnumItems(CIMenuCtrlArray& out);
    void EnumItems(int (*fn)(CWnd*, void*));
    // Detaches every item below that has an id (the first found on each path),
    // last first, into out.
    void DetachIDedMenus(CIMenuCtrlArray& out);

    // Run before the item's command: a checkable item toggles, or in a group
    // becomes the one checked of its siblings.
    void CheckAction();
    // Tells the top item's handler that the tree's menu changed.
    void MenuUpdated();

    void GetName(CString& out);
    void SetName(CString name);
    void GetCommand(CString& out);
    void SetCommand(CString command);
    void GetCategory(CString& out);
    void SetCategory(CString category);
    void GetIndex(int& out);
    void SetIndex(int index);
    void GetCheck(int& out);
    void SetCheck(int checked);
    void GetCheckable(int& out);
    void SetCheckable(int checkable);
    void GetGroup(CString& out);
    void SetGroup(CString group);
    void GetDisabled(int& out);
    void SetDisabled(int disabled);
    void GetSavedParams(CString& out);
    void SetSavedParams(CString params);
    IMenuElem* GetMenuElem() const { return static_cast<IMenuElem*>(m_elem); }

protected:
    CMenu* m_menu;
    CIMenuCtrl* m_parent;
    CIMenuCtrl* m_top;
    CPtrArray m_children;
    unsigned int m_firstCode;
    unsigned int m_code;
    ClientEvents* m_handler;

    int ChildIndex(const CIMenuCtrl* item) const { return GetItemPos(const_cast<CIMenuCtrl*>(item)); }
    void WriteEntry(CMenu* menu, UINT position, BOOL insert);
    void SetTop(CIMenuCtrl* top);
    int CountIds(const char* id, CIMenuCtrl*& found);
};
