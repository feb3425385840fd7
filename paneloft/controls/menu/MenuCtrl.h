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

class PANELOFT_API CIMenuCtrl : public CICtrl {
public:
    // Without a parent: a top item with an empty menu bar. With one: appended
    // to it (position < 0) or inserted at position, under its category when
    // the element names one. elem must not be null.
    CIMenuCtrl(CIMenuCtrl* parent, int position, IMenuElem* elem);
    ~CIMenuCtrl() override;

    void Update(IElem* elem, int force) override;
    virtual void SetClientEventHandler(ClientEvents* handler) { m_handler = handler; }
    ClientEvents* GetClientEventHandler() const { return m_handler; }

    CIMenuCtrl* GetParent() const { return m_parent; }
    CIMenuCtrl* GetTop() const { return m_top; }
    // The menu bar of a top item, the pop-up of an item with children, else null.
    CMenu* GetMenu() const { return m_menu; }
    int GetChildCount() const { return static_cast<int>(m_children.GetSize()); }
    CIMenuCtrl* GetChild(int i) const { return static_cast<CIMenuCtrl*>(m_children[i]); }

    // Stored on the top item; leaves take codes from it on.
    void SetFirstCode(unsigned int code);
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

    // Run before the item's command: a checkable item toggles, or in a group
    // becomes the one checked of its siblings.
    void CheckAction();

    void GetName(CString& out);
    void SetName(CString name);
    void GetCommand(CString& out);
    void SetCommand(CString command);
    void GetCheck(int& out);
    void SetCheck(int checked);
    void GetDisabled(int& out);
    void SetDisabled(int disabled);
    IMenuElem* GetMenuElem() const { return static_cast<IMenuElem*>(m_elem); }

protected:
    CMenu* m_menu;
    CIMenuCtrl* m_parent;
    CIMenuCtrl* m_top;
    CPtrArray m_children;
    unsigned int m_firstCode;
    unsigned int m_code;
    ClientEvents* m_handler;

    void Append(CIMenuCtrl* item, int position);
    int ChildIndex(const CIMenuCtrl* item) const;
    unsigned int MenuFlags() const;
    // Rewrites this item's entry in its parent's menu.
    void RefreshEntry();
    unsigned int UnusedCode();
    void CollectCodes(CDWordArray& codes) const;
    int CountIds(const char* id, CIMenuCtrl*& found);
};
