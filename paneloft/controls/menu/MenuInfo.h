#pragma once
// An editable two-level model of a skin menu: categories (the top-level
// menus), each with its items, converted to and from the core's menu record.
#include "classlib.h"
#include "paneloft/api.h"

class IMenu;

// The editable fields of one category or item. A category uses name, id and
// disabled; an item all seven.
class PANELOFT_API IMenuEntryItem {
public:
    CString name;      // an item with an empty name is a separator
    CString command;
    CString id;
    CString group;     // radio group
    int checked = 0;
    int canCheck = 0;
    int disabled = 0;

    void CopyFields(const IMenuEntryItem& other);
};

// A category and its items.
class PANELOFT_API IMenuEntry : public IMenuEntryItem {
public:
    CArray<IMenuEntryItem, const IMenuEntryItem&> items;

    IMenuEntry() {}
    IMenuEntry(const IMenuEntry& other);
    IMenuEntry& operator=(const IMenuEntry& other);
    // The seven fields only; the items stay.
    IMenuEntry& operator=(const IMenuEntryItem& fields);
};

// The categories in menu order; owns them.
class PANELOFT_API IMenuInfo : public CArray<IMenuEntry*, IMenuEntry*> {
public:
    IMenuInfo() {}
    IMenuInfo(const IMenuInfo& other) : CArray<IMenuEntry*, IMenuEntry*>() { *this = other; }
    virtual ~IMenuInfo();

    IMenuEntry* GetEntry(int index) const;
    int FindCategory(int index) const;
    // -1 for an empty name; else the new category's index (at index when in
    // range, else appended).
    int InsertCategory(int index, IMenuEntryItem& fields);
    // An empty name removes the category (-1); else the category at index
    // takes the fields and keeps its items, or a new one is appended.
    int ReplaceCategory(int index, IMenuEntryItem& fields);
    void RemoveCategory(int index);
    int Find(int category, int index) const;
    int Insert(int category, int index, IMenuEntryItem& item);
    int Replace(int category, int index, IMenuEntryItem& item);
    void Remove(int category, int index);
    // A deep copy; returns the category count.
    int operator=(const IMenuInfo& other);

    // Categories from the menu's flat element list: items may come before
    // their category's own element (the category is made by name first).
    void FromIMenu(IMenu* menu);
    // The menu's element list replaced by one element per category followed
    // by its items. The menu owns the new elements and deletes the ones it
    // held (IMenu::ToIMenu).
    void ToIMenu(IMenu* menu);

private:
    void Clear();
    int FindByName(const char* name) const;
};
