/*
 * Path strings are cut at separators and matched label by label from the root. Insertion and
 * removal share WalkPath, which stops one label short, so that the caller decides what happens to
 * the last one. GetItemPath goes the other way, from an item up through its parents. The pre-order
 * walk keeps no state: each step follows from the current item alone.
 */
#include "widgets/lists/VTreeCtrl.h"

#include <string.h>

CVTreeCtrl::CVTreeCtrl() {}
CVTreeCtrl::~CVTreeCtrl() {}

HTREEITEM CVTreeCtrl::FindChild(HTREEITEM parent, const CString& label)
{
    for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child))
        if (GetItemText(child) == label)
            return child;
    return nullptr;
}

bool CVTreeCtrl::WalkPath(const char* path, int slash, HTREEITEM& parent, CString& last)
{
    const char sep = slash ? '/' : '\\';
    parent = TVI_ROOT;
    if (!path)
        path = "";
    const char* label = path;
    // A leading separator is part of the first label.
    const char* from = *path == sep ? path + 1 : path;
    // With slash set, "/a/b/c" gives the labels "/a" and "b" here and leaves "c" as the last one.
    // A doubled separator gives an empty label, which is looked up like any other.
    for (const char* cut = strchr(from, sep); cut; cut = strchr(from, sep)) {
        HTREEITEM item = FindChild(parent, CString(label, (int)(cut - label)));
        if (!item)
            return false;
        parent = item;
        label = from = cut + 1;
    }
    last = label;
    return true;
}

HTREEITEM CVTreeCtrl::InsertItemPath(const char* path, int slash, int expand, int image, DWORD_PTR data)
{
    HTREEITEM parent;
    CString last;
    if (!m_hWnd || !WalkPath(path, slash, parent, last))
        return nullptr;
    HTREEITEM item = FindChild(parent, last);
    if (item) {
        SetItemImage(item, image, image);
        SetItemData(item, data);
    } else {
        item = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, last, image, image, 0, 0,
                          (LPARAM)data, parent, TVI_SORT);
        if (!item)
            return nullptr;
    }
    if (expand)
        Expand(item, TVE_EXPAND);
    return item;
}

void CVTreeCtrl::RemoveItemPath(const char* path, int slash)
{
    HTREEITEM parent;
    CString last;
    if (!m_hWnd || !WalkPath(path, slash, parent, last))
        return;
    if (HTREEITEM item = FindChild(parent, last))
        DeleteItem(item);
}

const char* CVTreeCtrl::GetItemPath(HTREEITEM item, int slash)
{
    static CString path;
    path.Empty();
    const char* sep = slash ? "/" : "\\";
    // Each parent goes in front of the text so far: "c", then "b\c", then "a\b\c".
    for (bool first = true; item && m_hWnd; item = GetParentItem(item), first = false)
        path = first ? GetItemText(item) : GetItemText(item) + sep + path;
    return path;
}

HTREEITEM CVTreeCtrl::GetNextItem(HTREEITEM item)
{
    if (!m_hWnd)
        return nullptr;
    if (!item)
        return GetRootItem();
    // An item flagged as having children that holds none (children filled
    // in later) goes on with its siblings, so the walk still reaches every item.
    if (ItemHasChildren(item))
        if (HTREEITEM child = GetChildItem(item))
            return child;
    // With no child to enter, climb until the item or an ancestor has a next sibling; running out
    // of parents ends the walk.
    for (; item; item = GetParentItem(item))
        if (HTREEITEM next = GetNextSiblingItem(item))
            return next;
    return nullptr;
}

DWORD_PTR CVTreeCtrl::GetNextItemData(HTREEITEM item)
{
    // The step comes before the test, so the given item's own data is never returned.
    while ((item = GetNextItem(item)) != nullptr)
        if (DWORD_PTR data = GetItemData(item))
            return data;
    return 0;
}

void CVTreeCtrl::ExpandParents(HTREEITEM item)
{
    if (!m_hWnd || !item)
        return;
    for (HTREEITEM parent = GetParentItem(item); parent; parent = GetParentItem(parent))
        Expand(parent, TVE_EXPAND);
    SelectItem(item);
}
