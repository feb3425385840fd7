/*
 * Keeps a tree of menu items in step with a Windows menu: child i of a node is the entry at
 * position i of that node's m_menu, so each insertion, removal or move must change both. A top
 * item has a menu bar, an item with children a pop-up, and a leaf has no menu but a command code
 * that is unique in its tree. SetParent is the way to move an item, as it leaves the old parent,
 * enters the new one and renews the codes. Changes to the visible menu end in MenuUpdated, which
 * tells the handler at the top.
 */
#include "controls/menu/MenuCtrl.h"

#include <algorithm>
#include <cstring>

#include "controls/base/ClientEvents.h"

namespace {

bool SameNoCase(const char* a, const char* b) { return CString(a).CompareNoCase(b) == 0; }

} // namespace

CIMenuCtrl::CIMenuCtrl(CIMenuCtrl* parent, int position, IMenuElem* elem)
    : m_menu(nullptr), m_parent(nullptr), m_top(this), m_firstCode(0), m_code(0), m_handler(nullptr)
{
    // The node's own element starts with just the id; the forced Update below copies the rest.
    // That runs after SetParent because the setters write to the entry in the parent's menu.
    SetElem(new IMenuElem(elem ? elem->id.Get() : nullptr));
    if (parent) {
        m_handler = parent->m_handler;
        // An item with a category goes under the item of that name, not under the given parent.
        // The handler was read first, while parent still meant the caller's.
        if (elem && !elem->category.IsEmpty())
            if (CIMenuCtrl* category = parent->BuildCategory(elem->category.Get()))
                parent = category;
    } else {
        m_menu = new CMenu;
        m_menu->CreateMenu();
    }
    SetParent(parent, position);
    if (elem)
        Update(elem, 1);
}

CIMenuCtrl::~CIMenuCtrl()
{
    // Leaving the parent may turn it back into a leaf. A tree deleted from its
    // top detaches each child first, so no notice runs then.
    if (m_parent)
        m_parent->DeleteItem(this);
    // A node owns its children. Each is cut loose before its delete, so its destructor sees no
    // parent and does not call DeleteItem on this half-destroyed node. RemoveMenu leaves the
    // child's pop-up handle intact for the child to destroy itself.
    for (int i = GetChildCount(); i-- > 0;) {
        CIMenuCtrl* child = GetChild(i);
        m_children.RemoveAt(i);
        if (m_menu)
            m_menu->RemoveMenu(static_cast<UINT>(i), MF_BYPOSITION);
        child->m_parent = nullptr;
        child->SetTop(child);
        delete child;
    }
    if (m_menu) {
        m_menu->DestroyMenu();
        delete m_menu;
        m_menu = nullptr;
    }
}

void CIMenuCtrl::SetTop(CIMenuCtrl* top)
{
    m_top = top;
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->SetTop(top);
}

void CIMenuCtrl::SetParent(CIMenuCtrl* parent, int position)
{
    // DeleteItem clears m_parent and calls back here with null, so the recursion ends after one
    // level.
    if (m_parent)
        m_parent->DeleteItem(this);
    m_parent = parent;
    SetTop(parent ? parent->m_top : this);
    if (parent) {
        parent->InsertItem(this, position);
        SetClientEventHandler(parent->m_handler);
    }
    // Needs the new m_top, since codes must be unique in the tree just entered.
    ResetCodes();
}

int CIMenuCtrl::GetItemPos(CIMenuCtrl* item) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (GetChild(i) == item)
            return i;
    return -1;
}

CIMenuCtrl* CIMenuCtrl::NextItem(CIMenuCtrl* item) const
{
    // Null starts the walk at the first child; the last child, or an item that is not a child,
    // ends it.
    if (!item)
        return GetChildCount() ? GetChild(0) : nullptr;
    int i = GetItemPos(item);
    return i >= 0 && i + 1 < GetChildCount() ? GetChild(i + 1) : nullptr;
}

unsigned int CIMenuCtrl::MenuFlags() const
{
    IMenuElem* e = GetMenuElem();
    // An empty name makes a separator, whatever the children, check or disabled state.
    if (e->name.IsEmpty())
        return MF_SEPARATOR;
    unsigned int flags = GetChildCount() ? MF_POPUP : MF_STRING;
    if (e->isChecked)
        flags |= MF_CHECKED;
    if (e->isDisabled)
        flags |= MF_GRAYED;
    return flags;
}

// Entries are written with menu-item records: unlike ModifyMenu they never
// destroy the pop-up they replace.
void CIMenuCtrl::WriteEntry(CMenu* menu, UINT position, BOOL insert)
{
    MENUITEMINFOA info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    unsigned int flags = MenuFlags();
    info.fType = (flags & MF_SEPARATOR) ? MFT_SEPARATOR : MFT_STRING;
    // Both states are written each time, so a flag cleared in the element is cleared in the entry
    // too.
    info.fState = ((flags & MF_CHECKED) ? MFS_CHECKED : 0) | ((flags & MF_GRAYED) ? MFS_GRAYED : 0);
    info.wID = m_code;
    info.hSubMenu = m_menu ? m_menu->GetSafeHmenu() : nullptr;
    CString name = GetMenuElem()->name.Get();
    info.dwTypeData = name.GetBuffer(0);
    if (insert)
        menu->InsertMenuItem(position, &info, TRUE);
    else
        menu->SetMenuItemInfo(position, &info, TRUE);
    name.ReleaseBuffer();
}

void CIMenuCtrl::RefreshMenu()
{
    if (!m_parent)
        return;
    int i = m_parent->GetItemPos(this);
    if (i >= 0)
        WriteEntry(m_parent->m_menu, static_cast<UINT>(i), FALSE);
}

// Expects an item that has no parent: it neither leaves an old one nor assigns codes, which
// SetParent does around this call. A negative or too large position appends.
void CIMenuCtrl::InsertItem(CIMenuCtrl* item, int position)
{
    if (!item || item == this)
        return;
    if (position < 0 || position >= GetChildCount())
        position = GetChildCount();
    if (!m_menu) {
        // A leaf with its first child becomes a pop-up; a detached leaf, a top
        // item again, a menu bar.
        m_menu = new CMenu;
        if (m_parent)
            m_menu->CreatePopupMenu();
        else
            m_menu->CreateMenu();
        // A pop-up gives up its command code, which becomes free for other items.
        m_code = 0;
    }
    item->m_parent = this;
    item->SetTop(m_top);
    m_children.InsertAt(position, item);
    // The first child has just created m_menu, so this node's entry in its parent must be
    // rewritten to carry it as submenu.
    if (GetChildCount() == 1)
        RefreshMenu();
    item->WriteEntry(m_menu, static_cast<UINT>(position), TRUE);
    UpdateIndexes();
    MenuUpdated();
}

// Takes the item out without freeing it. It becomes the top of its own tree, with its children,
// and belongs to the caller from then on.
void CIMenuCtrl::DeleteItem(CIMenuCtrl* item)
{
    int i = GetItemPos(item);
    if (i < 0)
        return;
    m_children.RemoveAt(i);
    m_menu->RemoveMenu(static_cast<UINT>(i), MF_BYPOSITION);
    // Cleared first, or SetParent would call DeleteItem again.
    item->m_parent = nullptr;
    item->SetParent(nullptr, 0);
    if (GetChildCount()) {
        UpdateIndexes();
    } else if (m_parent) {
        // The last child gone: back to a text entry with a fresh code.
        CMenu* popup = m_menu;
        // Set to null before RefreshMenu so that the entry is written without a submenu. The
        // pop-up is destroyed only after that, when no entry refers to it any more.
        m_menu = nullptr;
        m_code = m_top->GetUnusedCode(m_top->m_firstCode, nullptr);
        RefreshMenu();
        popup->DestroyMenu();
        delete popup;
    }
    MenuUpdated();
}

// Returns where the item stands afterwards: the old place if the move is refused, -1 if it is not
// a child. The position is the final one: moving A to 2 in A, B, C first leaves B, C and then
// gives B, C, A.
int CIMenuCtrl::SetItemPos(CIMenuCtrl* item, int position)
{
    int cur = GetItemPos(item);
    if (position >= GetChildCount())
        position = GetChildCount() - 1;
    if (cur < 0 || position < 0 || position == cur)
        return cur;
    m_children.RemoveAt(cur);
    m_menu->RemoveMenu(static_cast<UINT>(cur), MF_BYPOSITION);
    m_children.InsertAt(position, item);
    item->WriteEntry(m_menu, static_cast<UINT>(position), TRUE);
    UpdateIndexes();
    MenuUpdated();
    return position;
}

void CIMenuCtrl::UpdateIndexes()
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CIMenuCtrl* child = GetChild(i);
        // Indexes count from 1. One stored as a float is rewritten as an integer even if its value
        // is right.
        if (child->GetMenuElem()->index.ToInt() != i + 1 || child->GetMenuElem()->index.isFloat)
            child->GetMenuElem()->index = IValue(i + 1);
    }
}

void CIMenuCtrl::SetFirstCode(unsigned int code) { m_top->m_firstCode = code; }

// Works in two ways. With a list it adds the codes of the leaves below this node and returns 0;
// without one it collects the whole tree's codes from the top and returns the lowest free code
// from first upwards.
unsigned int CIMenuCtrl::GetUnusedCode(unsigned int first, CArray<unsigned int, unsigned int>* list)
{
    if (list) {
        for (int i = 0; i < GetChildCount(); ++i) {
            CIMenuCtrl* child = GetChild(i);
            // Pop-ups hold no code to reserve, and a leaf with code 0 has not been given one yet.
            if (child->GetChildCount() || !child->m_code)
                child->GetUnusedCode(first, list);
            else
                list->Add(child->m_code);
        }
        return 0;
    }
    CArray<unsigned int, unsigned int> codes;
    m_top->GetUnusedCode(first, &codes);
    std::sort(codes.GetData(), codes.GetData() + codes.GetSize());
    // Walks the sorted codes until a gap appears: with first 100 and codes 100, 101, 103 it
    // returns 102. Codes below the candidate are skipped, which also takes care of duplicates.
    unsigned int code = first;
    for (int i = 0; i < codes.GetSize(); ++i) {
        if (codes[i] < code)
            continue;
        if (codes[i] > code)
            break;
        ++code;
    }
    return code;
}

void CIMenuCtrl::ResetCodes()
{
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->ResetCodes();
    if (GetChildCount() || !m_parent)
        return;
    // The leaf's present code still counts as taken during the search, so a non-zero code is
    // replaced by a different one. Codes must not be kept across a change of parent.
    m_code = m_top->GetUnusedCode(m_top->m_firstCode, nullptr);
    RefreshMenu();
}

// Counts matches at all depths below this node, also inside an item that matched. The result in
// found is the last match, so it is useful only when the count is 1.
int CIMenuCtrl::CountIds(const char* id, CIMenuCtrl*& found)
{
    int count = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        CIMenuCtrl* child = GetChild(i);
        CString cid;
        child->GetID(cid);
        if (!cid.IsEmpty() && cid.CompareNoCase(id) == 0) {
            found = child;
            ++count;
        }
        count += child->CountIds(id, found);
    }
    return count;
}

CIMenuCtrl* CIMenuCtrl::GetItemByID(const char* id, int childrenOnly)
{
    if (!id || !*id)
        return nullptr;
    // A dotted id is a path: for "file.open", "file" is looked up from here, this node included,
    // and "open" then inside that item, with the item itself left out.
    if (const char* dot = std::strchr(id, '.')) {
        CString head(id, static_cast<int>(dot - id));
        CIMenuCtrl* item = GetItemByID(head, 0);
        return item ? item->GetItemByID(dot + 1, 1) : nullptr;
    }
    CString own;
    GetID(own);
    if (!childrenOnly && !own.IsEmpty() && own.CompareNoCase(id) == 0)
        return this;
    CIMenuCtrl* direct = nullptr;
    int matches = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        CString cid;
        GetChild(i)->GetID(cid);
        if (!cid.IsEmpty() && cid.CompareNoCase(id) == 0) {
            direct = GetChild(i);
            ++matches;
        }
    }
    // Direct children win over deeper items, but two with the same id give null instead of a
    // guess. The deeper search likewise accepts only a single match.
    if (matches)
        return matches == 1 ? direct : nullptr;
    CIMenuCtrl* found = nullptr;
    return CountIds(id, found) == 1 ? found : nullptr;
}

CIMenuCtrl* CIMenuCtrl::GetItemByCode(unsigned int code)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CIMenuCtrl* child = GetChild(i);
        // Only childless items can match, as the others have given up their codes.
        if (!child->GetChildCount() && child->m_code == code)
            return child;
        if (CIMenuCtrl* inner = child->GetItemByCode(code))
            return inner;
    }
    return nullptr;
}

CIMenuCtrl* CIMenuCtrl::FindCategory(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // All direct children are tried before any deeper level, so the nearer of two equal names
    // wins.
    for (int i = 0; i < GetChildCount(); ++i)
        if (SameNoCase(GetChild(i)->GetMenuElem()->name.Get(), name))
            return GetChild(i);
    for (int i = 0; i < GetChildCount(); ++i)
        if (CIMenuCtrl* inner = GetChild(i)->FindCategory(name))
            return inner;
    return nullptr;
}

// Searches from this node down, but puts a new category at the end of the top menu. The element
// can be a local because the constructor keeps no pointer to it.
CIMenuCtrl* CIMenuCtrl::BuildCategory(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (CIMenuCtrl* found = FindCategory(name))
        return found;
    IMenuElem elem;
    elem.name = name;
    return new CIMenuCtrl(m_top, -1, &elem);
}

void CIMenuCtrl::GetFullID(CString& out)
{
    GetID(out);
    if (out.IsEmpty())
        return;
    // Ancestors without an id are skipped, so "open" in an unnamed group under "file" gives
    // "file.open". An item with no id of its own gets an empty result, not its ancestors' path.
    for (CIMenuCtrl* p = m_parent; p; p = p->m_parent) {
        CString id;
        p->GetID(id);
        if (!id.IsEmpty())
            out = id + "." + out;
    }
}

void CIMenuCtrl::EnumItems(CIMenuCtrlArray& out)
{
    out.Add(this);
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->EnumItems(out);
}

void CIMenuCtrl::EnumItems(int (*fn)(CWnd*, void*))
{
    if (!fn)
        return;
    // The items are gathered before the first call, so the callback may move them about, but it
    // must not delete one that is still to come. Its return value is ignored.
    CIMenuCtrlArray all;
    EnumItems(all);
    for (int i = 0; i < all.GetSize(); ++i)
        fn(nullptr, all[i]);
}

void CIMenuCtrl::DetachIDedMenus(CIMenuCtrlArray& out)
{
    // Runs backwards because DeleteItem shortens the list, so siblings arrive in out last first. A
    // detached item keeps its subtree, and ids inside it are not listed separately. The caller
    // must put the items back or delete them.
    for (int i = GetChildCount(); i-- > 0;) {
        CIMenuCtrl* child = GetChild(i);
        CString id;
        child->GetID(id);
        if (!id.IsEmpty()) {
            out.Add(child);
            DeleteItem(child);
        } else {
            child->DetachIDedMenus(out);
        }
    }
}

void CIMenuCtrl::CheckAction()
{
    IMenuElem* e = GetMenuElem();
    if (!e->canCheck)
        return;
    // Without a group the item toggles. With one it acts as a radio button: it is checked even if
    // it already was, and siblings of the same group, compared without case, are unchecked.
    if (e->group.IsEmpty() || !m_parent) {
        SetCheck(!e->isChecked);
        return;
    }
    SetCheck(1);
    for (int i = 0; i < m_parent->GetChildCount(); ++i) {
        CIMenuCtrl* sibling = m_parent->GetChild(i);
        if (sibling != this && SameNoCase(sibling->GetMenuElem()->group.Get(), e->group.Get()))
            sibling->SetCheck(0);
    }
}

void CIMenuCtrl::MenuUpdated()
{
    // Only the top's handler is told, with the top's menu, whichever node changed.
    CIMenuCtrl* top = this;
    while (top->m_parent)
        top = top->m_parent;
    if (top->m_handler)
        top->m_handler->MenuUpdated(top->m_menu);
}

void CIMenuCtrl::Update(IElem* elem, int force)
{
    IMenuElem* e = dynamic_cast<IMenuElem*>(elem);
    if (!e)
        return;
    IMenuElem* own = GetMenuElem();
    // With force even equal values go through the setters, which is how the constructor fills a
    // new node. The id is not among the fields copied.
    if (force || !(e->name == own->name))
        SetName(e->name.Get());
    if (force || !(e->command == own->command))
        SetCommand(e->command.Get());
    if (force || !(e->category == own->category))
        SetCategory(e->category.Get());
    if (force || e->index.Differs(own->index))
        SetIndex(e->index.ToInt());
    if (force || (e->isChecked != 0) != (own->isChecked != 0))
        SetCheck(e->isChecked);
    if (force || e->canCheck != own->canCheck)
        SetCheckable(e->canCheck);
    if (force || std::strcmp(e->group.Get(), own->group.Get()) != 0)
        SetGroup(e->group.Get());
    if (force || e->isDisabled != own->isDisabled)
        SetDisabled(e->isDisabled);
    if (force || std::strcmp(e->savedParams.Get(), own->savedParams.Get()) != 0)
        SetSavedParams(e->savedParams.Get());
}

void CIMenuCtrl::GetName(CString& out) { out = GetMenuElem()->name.Get(); }
void CIMenuCtrl::SetName(CString name)
{
    // Children that name this item as their category follow the rename, so the old name is kept
    // until they are compared. An empty old name matches none, or children without a category
    // would be given one.
    CString old = GetMenuElem()->name.Get();
    GetMenuElem()->name = (const char*)name;
    RefreshMenu();
    for (int i = 0; i < GetChildCount(); ++i) {
        IMenuElem* c = GetChild(i)->GetMenuElem();
        if (!old.IsEmpty() && old.CompareNoCase(c->category.Get()) == 0)
            c->category = (const char*)name;
    }
    MenuUpdated();
}
void CIMenuCtrl::GetCommand(CString& out) { out = GetMenuElem()->command.Get(); }
void CIMenuCtrl::SetCommand(CString command) { GetMenuElem()->command = (const char*)command; }
void CIMenuCtrl::GetCategory(CString& out) { out = GetMenuElem()->category.Get(); }
// Only records the name; the item stays under its present parent.
void CIMenuCtrl::SetCategory(CString category) { GetMenuElem()->category = (const char*)category; }
void CIMenuCtrl::GetIndex(int& out) { out = GetMenuElem()->index.ToInt(); }
void CIMenuCtrl::SetIndex(int index)
{
    if (m_parent) {
        // Index 3 asks for position 2. Index 0 asks for -1, which SetItemPos refuses, and one past
        // the end is cut to the last place. The element then stores the place actually held, not
        // the one requested.
        int pos = m_parent->SetItemPos(this, index - 1);
        MenuUpdated();
        index = pos + 1;
    }
    GetMenuElem()->index = IValue(index);
}
void CIMenuCtrl::GetCheck(int& out) { out = GetMenuElem()->isChecked ? 1 : 0; }
void CIMenuCtrl::SetCheck(int checked)
{
    // The element is set even without a parent; WriteEntry carries the state over when the item is
    // inserted later.
    GetMenuElem()->isChecked = checked ? 1 : 0;
    if (m_parent) {
        int i = m_parent->GetItemPos(this);
        if (i >= 0)
            m_parent->m_menu->CheckMenuItem(static_cast<UINT>(i),
                                            MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
        MenuUpdated();
    }
}
void CIMenuCtrl::GetCheckable(int& out) { out = GetMenuElem()->canCheck ? 1 : 0; }
void CIMenuCtrl::SetCheckable(int checkable) { GetMenuElem()->canCheck = checkable ? 1 : 0; }
void CIMenuCtrl::GetGroup(CString& out) { out = GetMenuElem()->group.Get(); }
void CIMenuCtrl::SetGroup(CString group) { GetMenuElem()->group = (const char*)group; }
void CIMenuCtrl::GetDisabled(int& out) { out = GetMenuElem()->isDisabled; }
void CIMenuCtrl::SetDisabled(int disabled)
{
    GetMenuElem()->isDisabled = disabled ? 1 : 0;
    if (m_parent) {
        // The entry is addressed by position because a pop-up has no code to find it by.
        int i = m_parent->GetItemPos(this);
        if (i >= 0)
            m_parent->m_menu->EnableMenuItem(static_cast<UINT>(i),
                                             MF_BYPOSITION | (disabled ? MF_GRAYED : MF_ENABLED));
        MenuUpdated();
    }
}
void CIMenuCtrl::GetSavedParams(CString& out) { out = GetMenuElem()->savedParams.Get(); }
void CIMenuCtrl::SetSavedParams(CString params) { GetMenuElem()->savedParams = (const char*)params; }
