#include "controls/menu/MenuCtrl.h"

#include <cstring>

CIMenuCtrl::CIMenuCtrl(CIMenuCtrl* parent, int position, IMenuElem* elem)
    : m_menu(nullptr), m_parent(nullptr), m_top(this), m_firstCode(0), m_code(0), m_handler(nullptr)
{
    IMenuElem* copy = new IMenuElem(elem ? elem->id.Get() : nullptr);
    SetElem(copy);
    if (elem) {
        copy->name = elem->name;
        copy->command = elem->command;
        copy->category = elem->category;
        copy->isChecked = elem->isChecked ? 1 : 0;
        copy->canCheck = elem->canCheck;
        copy->group = elem->group;
        copy->isDisabled = elem->isDisabled;
        copy->savedParams = elem->savedParams;
    }
    if (parent) {
        m_handler = parent->m_handler;
        if (*copy->category.Get())
            if (CIMenuCtrl* category = parent->BuildCategory(copy->category.Get()))
                parent = category;
        parent->Append(this, position);
    } else {
        m_menu = new CMenu;
        m_menu->CreateMenu();
    }
}

CIMenuCtrl::~CIMenuCtrl()
{
    if (m_parent) {
        int i = m_parent->ChildIndex(this);
        if (i >= 0) {
            m_parent->m_children.RemoveAt(i);
            m_parent->m_menu->RemoveMenu(static_cast<UINT>(i), MF_BYPOSITION);
        }
        m_parent = nullptr;
    }
    for (int i = GetChildCount(); i-- > 0;) {
        CIMenuCtrl* child = GetChild(i);
        m_children.RemoveAt(i);
        if (m_menu)
            m_menu->RemoveMenu(static_cast<UINT>(i), MF_BYPOSITION);
        child->m_parent = nullptr;
        delete child;
    }
    if (m_menu) {
        m_menu->DestroyMenu();
        delete m_menu;
        m_menu = nullptr;
    }
}

int CIMenuCtrl::ChildIndex(const CIMenuCtrl* item) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (GetChild(i) == item)
            return i;
    return -1;
}

unsigned int CIMenuCtrl::MenuFlags() const
{
    IMenuElem* e = GetMenuElem();
    if (!*e->name.Get())
        return MF_SEPARATOR;
    unsigned int flags = m_menu ? MF_POPUP : MF_STRING;
    if (e->isChecked)
        flags |= MF_CHECKED;
    if (e->isDisabled)
        flags |= MF_GRAYED;
    return flags;
}

void CIMenuCtrl::Append(CIMenuCtrl* item, int position)
{
    if (!m_menu) {
        // A leaf with its first child becomes a pop-up; its code is freed.
        m_menu = new CMenu;
        m_menu->CreatePopupMenu();
        m_code = 0;
        RefreshEntry();
    }
    if (position < 0 || position > GetChildCount())
        position = GetChildCount();
    item->m_parent = this;
    item->m_top = m_top;
    item->m_handler = m_handler;
    item->m_code = item->m_menu ? 0 : m_top->UnusedCode();
    m_children.InsertAt(position, item);
    UINT_PTR idItem = item->m_menu ? reinterpret_cast<UINT_PTR>(item->m_menu->GetSafeHmenu()) : item->m_code;
    m_menu->InsertMenu(static_cast<UINT>(position), MF_BYPOSITION | item->MenuFlags(), idItem,
                       item->GetMenuElem()->name.Get());
}

void CIMenuCtrl::RefreshEntry()
{
    if (!m_parent)
        return;
    int i = m_parent->ChildIndex(this);
    if (i < 0)
        return;
    // SetMenuItemInfo, unlike ModifyMenu, never destroys the pop-up it replaces.
    MENUITEMINFOA info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    unsigned int flags = MenuFlags();
    info.fType = (flags & MF_SEPARATOR) ? MFT_SEPARATOR : MFT_STRING;
    info.fState = ((flags & MF_CHECKED) ? MFS_CHECKED : 0) | ((flags & MF_GRAYED) ? MFS_GRAYED : 0);
    info.wID = m_code;
    info.hSubMenu = m_menu ? m_menu->GetSafeHmenu() : nullptr;
    CString name = GetMenuElem()->name.Get();
    info.dwTypeData = name.GetBuffer(0);
    m_parent->m_menu->SetMenuItemInfo(static_cast<UINT>(i), &info, TRUE);
    name.ReleaseBuffer();
}

void CIMenuCtrl::CollectCodes(CDWordArray& codes) const
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CIMenuCtrl* child = GetChild(i);
        if (child->m_menu)
            child->CollectCodes(codes);
        else if (child->m_code)
            codes.Add(child->m_code);
    }
}

unsigned int CIMenuCtrl::UnusedCode()
{
    CDWordArray codes;
    m_top->CollectCodes(codes);
    unsigned int code = m_top->m_firstCode;
    for (bool used = true; used; ++code) {
        used = false;
        for (int i = 0; i < codes.GetSize() && !used; ++i)
            used = codes[i] == code;
        if (!used)
            return code;
    }
    return code;
}

void CIMenuCtrl::SetFirstCode(unsigned int code) { m_top->m_firstCode = code; }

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
    if (matches)
        return matches == 1 ? direct : nullptr;
    CIMenuCtrl* found = nullptr;
    return CountIds(id, found) == 1 ? found : nullptr;
}

CIMenuCtrl* CIMenuCtrl::GetItemByCode(unsigned int code)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CIMenuCtrl* child = GetChild(i);
        if (!child->m_menu && child->m_code == code)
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
    for (int i = 0; i < GetChildCount(); ++i)
        if (CString(GetChild(i)->GetMenuElem()->name.Get()).CompareNoCase(name) == 0)
            return GetChild(i);
    for (int i = 0; i < GetChildCount(); ++i)
        if (CIMenuCtrl* inner = GetChild(i)->FindCategory(name))
            return inner;
    return nullptr;
}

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

void CIMenuCtrl::CheckAction()
{
    IMenuElem* e = GetMenuElem();
    if (!e->canCheck)
        return;
    if (!*e->group.Get() || !m_parent) {
        SetCheck(!e->isChecked);
        return;
    }
    SetCheck(1);
    for (int i = 0; i < m_parent->GetChildCount(); ++i) {
        CIMenuCtrl* sibling = m_parent->GetChild(i);
        if (sibling != this &&
            CString(sibling->GetMenuElem()->group.Get()).CompareNoCase(e->group.Get()) == 0)
            sibling->SetCheck(0);
    }
}

void CIMenuCtrl::Update(IElem* elem, int force)
{
    IMenuElem* e = dynamic_cast<IMenuElem*>(elem);
    if (!e)
        return;
    IMenuElem* own = GetMenuElem();
    if (force || std::strcmp(e->name.Get(), own->name.Get()) != 0)
        SetName(e->name.Get());
    if (force || std::strcmp(e->command.Get(), own->command.Get()) != 0)
        SetCommand(e->command.Get());
    if (force || std::strcmp(e->category.Get(), own->category.Get()) != 0)
        own->category = e->category;   // an item already placed stays where it is
    if (force || (e->isChecked != 0) != (own->isChecked != 0))
        SetCheck(e->isChecked);
    if (force || e->canCheck != own->canCheck)
        own->canCheck = e->canCheck;
    if (force || std::strcmp(e->group.Get(), own->group.Get()) != 0)
        own->group = e->group;
    if (force || e->isDisabled != own->isDisabled)
        SetDisabled(e->isDisabled);
    if (force || std::strcmp(e->savedParams.Get(), own->savedParams.Get()) != 0)
        own->savedParams = e->savedParams;
}

void CIMenuCtrl::GetName(CString& out) { out = GetMenuElem()->name.Get(); }
void CIMenuCtrl::SetName(CString name)
{
    GetMenuElem()->name = (const char*)name;
    RefreshEntry();
}
void CIMenuCtrl::GetCommand(CString& out) { out = GetMenuElem()->command.Get(); }
void CIMenuCtrl::SetCommand(CString command) { GetMenuElem()->command = (const char*)command; }
void CIMenuCtrl::GetCheck(int& out) { out = GetMenuElem()->isChecked ? 1 : 0; }
void CIMenuCtrl::SetCheck(int checked)
{
    GetMenuElem()->isChecked = checked ? 1 : 0;
    if (m_parent) {
        int i = m_parent->ChildIndex(this);
        if (i >= 0)
            m_parent->m_menu->CheckMenuItem(static_cast<UINT>(i),
                                            MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
}
void CIMenuCtrl::GetDisabled(int& out) { out = GetMenuElem()->isDisabled; }
void CIMenuCtrl::SetDisabled(int disabled)
{
    GetMenuElem()->isDisabled = disabled ? 1 : 0;
    if (m_parent) {
        int i = m_parent->ChildIndex(this);
        if (i >= 0)
            m_parent->m_menu->EnableMenuItem(static_cast<UINT>(i),
                                             MF_BYPOSITION | (disabled ? MF_GRAYED : MF_ENABLED));
    }
}
