/*
 * Keeps a pair of colours per cell beside the list's own text and supplies them while the list
 * draws. SetItemText fills the map, DeleteItem and DeleteAllItems keep it in step with the rows,
 * and OnChildNotify looks each cell up during custom drawing.
 */
#include "classlib.h"

#include "listctrl/XListCtrl.h"

#include <commctrl.h>

#include <vector>

CXListCtrl::CXListCtrl() {}

CXListCtrl::~CXListCtrl() {}

void CXListCtrl::AttachHeader()
{
    HWND header = m_hWnd ? GetHeaderCtrl() : nullptr;
    // A header that is already attached is left alone, so a repeated call does nothing.
    if (header && !m_HeaderCtrl.m_hWnd)
        m_HeaderCtrl.SubclassWindow(header);
}

int CXListCtrl::GetColumns() const { return m_HeaderCtrl.m_hWnd ? m_HeaderCtrl.GetItemCount() : 0; }

BOOL CXListCtrl::SetItemText(int item, int subItem, LPCSTR text, COLORREF textColor, COLORREF backColor)
{
    if (!CListCtrl::SetItemText(item, subItem, text))
        return FALSE;
    // Stored only once the list has taken the text, so a refused cell leaves no colours behind.
    m_colors[{item, subItem}] = {textColor, backColor};
    return TRUE;
}

BOOL CXListCtrl::GetItemColors(int item, int subItem, COLORREF* text, COLORREF* back) const
{
    auto it = m_colors.find({item, subItem});
    if (it == m_colors.end())
        return FALSE;
    if (text)
        *text = it->second.first;
    if (back)
        *back = it->second.second;
    return TRUE;
}

BOOL CXListCtrl::DeleteItem(int item)
{
    if (!CListCtrl::DeleteItem(item))
        return FALSE;
    // The rows below move up one.
    std::map<std::pair<int, int>, std::pair<COLORREF, COLORREF>> moved;
    // Deleting row 2 drops its colours, keeps rows 0 and 1, and files those of row 3 under row 2.
    for (const auto& c : m_colors) {
        if (c.first.first < item)
            moved[c.first] = c.second;
        else if (c.first.first > item)
            moved[{c.first.first - 1, c.first.second}] = c.second;
    }
    m_colors.swap(moved);
    return TRUE;
}

BOOL CXListCtrl::DeleteAllItems()
{
    m_colors.clear();
    return CListCtrl::DeleteAllItems();
}

BOOL CXListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (message == WM_NOTIFY && hdr && hdr->hwndFrom == m_hWnd && hdr->code == NM_CUSTOMDRAW) {
        NMLVCUSTOMDRAW* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        LRESULT r = CDRF_DODEFAULT;
        switch (cd->nmcd.dwDrawStage) {
        // Each stage has to ask for the next: without this answer no item stage comes, and without
        // the one below no cell stage. Cells with no stored colours keep the list's defaults.
        case CDDS_PREPAINT: r = CDRF_NOTIFYITEMDRAW; break;
        case CDDS_ITEMPREPAINT: r = CDRF_NOTIFYSUBITEMDRAW; break;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            COLORREF text, back;
            if (GetItemColors((int)cd->nmcd.dwItemSpec, cd->iSubItem, &text, &back)) {
                cd->clrText = text;
                cd->clrTextBk = back;
            }
            r = CDRF_DODEFAULT;
            break;
        }
        default: break;
        }
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
