#pragma once
// A tree control whose items are addressed by paths of their labels, like
// files in folders ("a/b/c" with the slash flag, "a\b\c" without), with a
// pre-order walk over all items. Labels compare exactly; a separator at the
// very start of a path belongs to the first label.
#include "classlib.h"
#include "paneloft/api.h"

class PANELOFT_API CVTreeCtrl : public CTreeCtrl {
public:
    CVTreeCtrl();
    ~CVTreeCtrl() override;

    // The item of the path's last label under the items of the labels before
    // it: an existing item gets the image (also as selected image) and the
    // data; a new one is inserted in sorted order among its siblings. With
    // expand the item is expanded. Null (nothing inserted) when a label
    // before the last names no item.
    HTREEITEM InsertItemPath(const char* path, int slash, int expand, int image, DWORD_PTR data);
    // Deletes the path's item with its children; nothing when a label names no item.
    void RemoveItemPath(const char* path, int slash);
    // The labels from the top down to the item, joined by the separator. One
    // static text of the library, valid until the next call.
    const char* GetItemPath(HTREEITEM item, int slash);

    using CTreeCtrl::GetNextItem;
    // The item after this one in pre-order (a null item gives the first
    // top-level item); null at the end or without a window.
    HTREEITEM GetNextItem(HTREEITEM item);
    // The first non-zero item data after the item in pre-order; 0 at the end.
    DWORD_PTR GetNextItemData(HTREEITEM item);
    // Expands every ancestor, then selects the item.
    void ExpandParents(HTREEITEM item);

protected:
    // The parent item of the path's last label (TVI_ROOT for the top), and
    // the last label; false when a label before the last names no item.
    bool WalkPath(const char* path, int slash, HTREEITEM& parent, CString& last);
    HTREEITEM FindChild(HTREEITEM parent, const CString& label);
};
