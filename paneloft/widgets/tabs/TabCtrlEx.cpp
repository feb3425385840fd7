/*
 * Paints each tab's label in that tab's own colour and fills the control's background with one
 * solid colour. SetItemColor stores the colour in the tab item, and DrawItem reads it back
 * together with the text. The owner-draw style that leads to DrawItem is set both on subclassing
 * and on creation.
 */
#include "widgets/tabs/TabCtrlEx.h"

namespace {

// One brush for every control of the process, remade with the colour of
// each erase.
HBRUSH g_backBrush = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CTabCtrlEx, CTabCtrl)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTabCtrlEx::CTabCtrlEx() : m_backColour(kNoColour) {}
CTabCtrlEx::~CTabCtrlEx() {}

void CTabCtrlEx::SetItemColor(int index, unsigned long colour)
{
    TCITEMA item = {};
    item.mask = TCIF_IMAGE;
    item.iImage = static_cast<int>(colour);
    SetItem(index, &item);
}

void CTabCtrlEx::PreSubclassWindow()
{
    CTabCtrl::PreSubclassWindow();
    ModifyStyle(0, TCS_OWNERDRAWFIXED);
}

int CTabCtrlEx::OnCreate(LPCREATESTRUCT cs)
{
    // The control's own creation runs first, and its failure is passed on before the style is
    // touched.
    const int result = static_cast<int>(Default());
    if (result == -1) return -1;
    (void)cs;
    ModifyStyle(0, TCS_OWNERDRAWFIXED);
    return result;
}

void CTabCtrlEx::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || static_cast<int>(dis->itemID) < 0) return;
    char text[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    // One less than the buffer, so the last byte stays zero and a longer label is cut.
    item.cchTextMax = 63;
    if (!GetItem(static_cast<int>(dis->itemID), &item)) return;
    HDC dc = dis->hDC;
    if (!dc) return;
    const int saved = ::SaveDC(dc);
    RECT r = dis->rcItem;
    const int edge = ::GetSystemMetrics(SM_CYEDGE);
    r.top += edge;
    ::SetBkMode(dc, TRANSPARENT);
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SetTextColor(dc, static_cast<COLORREF>(item.iImage));
    if (dis->itemState & ODS_SELECTED) {
        // The fill leaves the top edge free; the selected tab's label is then centred over the
        // full height, while the others sit at the bottom.
        r.top -= edge;
        ::DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    } else {
        ::DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
    }
    ::RestoreDC(dc, saved);
}

BOOL CTabCtrlEx::OnEraseBkgnd(CDC* dc)
{
    if (m_backColour >> 24) return static_cast<BOOL>(Default());
    // The previous brush can be deleted because RestoreDC took it out of its device context at the
    // end of that erase.
    if (g_backBrush) ::DeleteObject(g_backBrush);
    g_backBrush = ::CreateSolidBrush(static_cast<COLORREF>(m_backColour));
    HDC h = dc->GetSafeHdc();
    const int saved = ::SaveDC(h);
    ::SelectObject(h, g_backBrush);
    RECT clip;
    ::GetClipBox(h, &clip);
    ::PatBlt(h, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, PATCOPY);
    ::RestoreDC(h, saved);
    return TRUE;
}
