#pragma once
// A report list whose cells each have their own text and background colour,
// with a header that shows the sort column (CXHeaderCtrl). The colours are
// kept per row and column and drawn through the list's custom drawing.
#include "classlib.h"
#include "kits_api.h"
#include "listctrl/XHeaderCtrl.h"

#include <map>
#include <utility>

class KITS_API CXListCtrl : public CListCtrl {
public:
    CXListCtrl();
    ~CXListCtrl() override;

    // Attaches the header after the list's window is attached (data
    // exchange calls it through PreSubclassWindow's place: call it once).
    void AttachHeader();
    CXHeaderCtrl m_HeaderCtrl;

    // Text and colours of one cell; a row is inserted with InsertItem first.
    BOOL SetItemText(int item, int subItem, LPCSTR text, COLORREF textColor, COLORREF backColor);
    using CListCtrl::SetItemText;
    BOOL GetItemColors(int item, int subItem, COLORREF* text, COLORREF* back) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetColumns() const;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    std::map<std::pair<int, int>, std::pair<COLORREF, COLORREF>> m_colors;
};
