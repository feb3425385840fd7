#pragma once
// The header of a report list that shows which column sorts the list and
// in which direction (an arrow in that column's heading).
#include "classlib.h"
#include "kits_api.h"

class KITS_API CXHeaderCtrl : public CWnd {
public:
    CXHeaderCtrl();
    ~CXHeaderCtrl() override;

    // Puts the arrow on column (up for ascending), clearing it elsewhere; -1
    // clears every arrow.
    void SetSort(int column, BOOL ascending);
    int GetSortColumn() const { return m_sortColumn; }
    BOOL IsSortAscending() const { return m_ascending; }
    int GetItemCount() const;

private:
    int m_sortColumn;
    BOOL m_ascending;
};
