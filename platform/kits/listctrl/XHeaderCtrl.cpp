/*
 * Shows the sort order in a header by rewriting its items' format flags.
 */
#include "classlib.h"

#include "listctrl/XHeaderCtrl.h"

#include <commctrl.h>

CXHeaderCtrl::CXHeaderCtrl() : m_sortColumn(-1), m_ascending(TRUE) {}

CXHeaderCtrl::~CXHeaderCtrl()
{
    if (m_hWnd)
        UnsubclassWindow();
}

int CXHeaderCtrl::GetItemCount() const
{
    return m_hWnd ? (int)::SendMessageA(m_hWnd, HDM_GETITEMCOUNT, 0, 0) : 0;
}

void CXHeaderCtrl::SetSort(int column, BOOL ascending)
{
    m_sortColumn = column;
    m_ascending = ascending ? TRUE : FALSE;
    const int n = GetItemCount();
    for (int i = 0; i < n; ++i) {
        HDITEMA item = {};
        item.mask = HDI_FORMAT;
        ::SendMessageA(m_hWnd, HDM_GETITEMA, (WPARAM)i, (LPARAM)&item);
        // The format is read first so that alignment and other flags survive; column -1 matches no
        // item, so every arrow goes.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column)
            item.fmt |= m_ascending ? HDF_SORTUP : HDF_SORTDOWN;
        ::SendMessageA(m_hWnd, HDM_SETITEMA, (WPARAM)i, (LPARAM)&item);
    }
}
