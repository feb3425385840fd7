/*
 * Keeps an editable copy of a menu as a list of categories, each holding its items by value, and
 * converts it from and to the flat element list of an IMenu. The list owns its category objects:
 * inserting allocates them, and removing, clearing or destroying deletes them. Edits touch only
 * this copy until ToIMenu writes it out. An index out of range appends when an entry is inserted
 * or replaced and does nothing when one is removed.
 */
#include "controls/menu/MenuInfo.h"

#include <vector>

#include "mirelith/skin.h"

void IMenuEntryItem::CopyFields(const IMenuEntryItem& o)
{
    if (this == &o)
        return;
    name = o.name;
    command = o.command;
    id = o.id;
    group = o.group;
    checked = o.checked;
    canCheck = o.canCheck;
    disabled = o.disabled;
}

IMenuEntry::IMenuEntry(const IMenuEntry& other) : IMenuEntryItem() { *this = other; }

IMenuEntry& IMenuEntry::operator=(const IMenuEntry& other)
{
    if (this != &other) {
        CopyFields(other);
        // A CArray cannot be assigned, so Copy replaces the items held here with copies of the
        // other's.
        items.Copy(other.items);
    }
    return *this;
}

IMenuEntry& IMenuEntry::operator=(const IMenuEntryItem& fields)
{
    CopyFields(fields);
    return *this;
}

IMenuInfo::~IMenuInfo() { Clear(); }

void IMenuInfo::Clear()
{
    // RemoveAll drops only the pointers, so the entries must be deleted first.
    for (int i = 0; i < GetSize(); ++i)
        delete GetAt(i);
    RemoveAll();
}

IMenuEntry* IMenuInfo::GetEntry(int index) const { return FindCategory(index) ? GetAt(index) : nullptr; }

// A range test that answers 1 or 0, not a position.
int IMenuInfo::FindCategory(int index) const { return index >= 0 && index < GetSize() ? 1 : 0; }

int IMenuInfo::InsertCategory(int index, IMenuEntryItem& fields)
{
    if (fields.name.IsEmpty())
        return -1;
    IMenuEntry* e = new IMenuEntry;
    *e = fields;
    // With three categories, index 1 inserts before the second, while -1 or 3 appends and gives 3.
    if (FindCategory(index)) {
        InsertAt(index, e);
        return index;
    }
    return (int)Add(e);
}

int IMenuInfo::ReplaceCategory(int index, IMenuEntryItem& fields)
{
    if (fields.name.IsEmpty()) {
        RemoveCategory(index);
        return -1;
    }
    if (FindCategory(index)) {
        *GetAt(index) = fields;
        return index;
    }
    IMenuEntry* e = new IMenuEntry;
    *e = fields;
    return (int)Add(e);
}

void IMenuInfo::RemoveCategory(int index)
{
    if (!FindCategory(index))
        return;
    delete GetAt(index);
    RemoveAt(index);
}

int IMenuInfo::Find(int category, int index) const
{
    IMenuEntry* e = GetEntry(category);
    return e && index >= 0 && index < e->items.GetSize() ? 1 : 0;
}

int IMenuInfo::Insert(int category, int index, IMenuEntryItem& item)
{
    IMenuEntry* e = GetEntry(category);
    if (!e)
        return -1;
    // The local copy keeps the fields valid even when item is itself an element of this list,
    // whose storage may move as it grows.
    IMenuEntryItem copy;
    copy.CopyFields(item);
    if (index >= 0 && index < e->items.GetSize()) {
        e->items.InsertAt(index, copy);
        return index;
    }
    return (int)e->items.Add(copy);
}

int IMenuInfo::Replace(int category, int index, IMenuEntryItem& item)
{
    IMenuEntry* e = GetEntry(category);
    if (!e)
        return -1;
    // With two items, index 5 appends a blank item and becomes 2; the fields are then filled in
    // there.
    if (index < 0 || index >= e->items.GetSize())
        index = (int)e->items.Add(IMenuEntryItem());
    e->items[index].CopyFields(item);
    return index;
}

void IMenuInfo::Remove(int category, int index)
{
    if (Find(category, index))
        GetAt(category)->items.RemoveAt(index);
}

int IMenuInfo::operator=(const IMenuInfo& other)
{
    // Without this test Clear would delete the very entries about to be copied.
    if (this == &other)
        return (int)GetSize();
    Clear();
    for (int i = 0; i < other.GetSize(); ++i)
        Add(new IMenuEntry(*other.GetAt(i)));
    return (int)GetSize();
}

int IMenuInfo::FindByName(const char* name) const
{
    // The comparison is exact, case included, and the first match wins.
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i)->name == name)
            return i;
    return -1;
}

void IMenuInfo::FromIMenu(IMenu* menu)
{
    Clear();
    if (!menu)
        return;
    for (int i = 0; i < menu->GetCount(); ++i) {
        IMenuElem* m = menu->GetMenuElem(i);
        if (!m)
            continue;
        // An element without a category is a category itself and goes by its own name.
        const char* category = m->category.IsEmpty() ? m->name.Get() : m->category.Get();
        int c = FindByName(category);
        // If an item of "File" comes before the "File" element, the category is made here with its
        // name only; the later element finds it and adds id and disabled state.
        if (c < 0) {
            IMenuEntry* e = new IMenuEntry;
            e->name = category;
            c = (int)Add(e);
        }
        IMenuEntry* e = GetAt(c);
        if (m->category.IsEmpty()) {
            e->name = m->name.Get();
            e->id = m->id.Get();
            e->disabled = m->isDisabled;
        } else {
            IMenuEntryItem item;
            item.name = m->name.Get();
            item.command = m->command.Get();
            item.id = m->id.Get();
            item.group = m->group.Get();
            item.checked = m->isChecked;
            item.canCheck = m->canCheck;
            item.disabled = m->isDisabled;
            e->items.Add(item);
        }
    }
}

void IMenuInfo::ToIMenu(IMenu* menu)
{
    if (!menu)
        return;
    // The new elements pass to the menu, which deletes what it held before.
    std::vector<IMenuElem*> elems;
    for (int c = 0; c < GetSize(); ++c) {
        IMenuEntry* e = GetAt(c);
        IMenuElem* top = new IMenuElem(e->id);
        top->name = (const char*)e->name;
        top->isDisabled = (uint8_t)(e->disabled ? 1 : 0);
        elems.push_back(top);
        for (int i = 0; i < e->items.GetSize(); ++i) {
            const IMenuEntryItem& it = e->items[i];
            IMenuElem* m = new IMenuElem(it.id);
            m->name = (const char*)it.name;
            m->command = (const char*)it.command;
            m->group = (const char*)it.group;
            // Any non-zero value becomes 1; a bare cast to eight bits would turn 256 into 0.
            m->isChecked = (uint8_t)(it.checked ? 1 : 0);
            m->canCheck = (uint8_t)(it.canCheck ? 1 : 0);
            m->isDisabled = (uint8_t)(it.disabled ? 1 : 0);
            // The category's name is the only link between an item and its category in the flat
            // list, and FromIMenu groups by it.
            m->category = (const char*)e->name;
            elems.push_back(m);
        }
    }
    menu->ToIMenu(elems.data(), (int)elems.size());
}
