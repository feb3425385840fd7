/*
 * Gives the standard Windows controls typed methods that pack their arguments into the message or
 * structure each control expects. Create methods register the common control class where one is
 * needed and pass on to CWnd. Owner-draw messages that the parent reflects back arrive in
 * OnChildNotify, which turns them into calls such as DrawItem. The text readers size or grow a
 * buffer to get whole strings, and the many overloads for items funnel into one call that takes a
 * filled structure, whose mask says which fields count.
 */
#include "cl_ctrl.h"

#include <vector>

#include "cl_gdi.h"
#include "cl_imagelist.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

// Registers the window classes of a group of common controls. It has to come before CWnd::Create,
// which fails for an unregistered class; repeated calls do no harm.
void InitCommon(DWORD classes)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, classes};
    ::InitCommonControlsEx(&icc);
}

// A null list becomes a null handle, which tells a control to drop its image list.
HIMAGELIST ListHandle(CImageList* list)
{
    return list ? list->m_hImageList : nullptr;
}

// Reads a text of unknown length through fill(buffer, size) -> characters
// written, growing the buffer until the text fits.
template <class Fill>
CString ReadGrowing(Fill fill)
{
    // Sizes go 256, 1024, 4096 and so on up to 16777216, where reading stops and the text may be
    // cut.
    for (int size = 256;; size *= 4) {
        std::vector<char> buf(static_cast<size_t>(size));
        int n = fill(buf.data(), size);
        // A count of size - 1 may mean the text was cut, so it is read again. A text of 300
        // characters returns 255 at size 256 and is retried; at 1024 it returns 300 and is
        // accepted.
        if (n < size - 1 || size >= (1 << 24)) {
            buf[static_cast<size_t>(size) - 1] = '\0';
            return CString(buf.data());
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Simple creation

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("SCROLLBAR", nullptr, style, rect, parent, id);
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    InitCommon(ICC_PROGRESS_CLASS);
    return CWnd::Create(PROGRESS_CLASSA, nullptr, style, rect, parent, id);
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    InitCommon(ICC_BAR_CLASSES);
    return CWnd::Create(TRACKBAR_CLASSA, nullptr, style, rect, parent, id);
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    InitCommon(ICC_LISTVIEW_CLASSES);
    return CWnd::Create(WC_LISTVIEWA, nullptr, style, rect, parent, id);
}

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    InitCommon(ICC_TREEVIEW_CLASSES);
    return CWnd::Create(WC_TREEVIEWA, nullptr, style, rect, parent, id);
}

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    InitCommon(ICC_TAB_CLASSES);
    return CWnd::Create(WC_TABCONTROLA, nullptr, style, rect, parent, id);
}

// ---------------------------------------------------------------------------
// Owner draw through reflection

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // WM_DRAWITEM is answered here with TRUE as the result, so the parent does not process it
    // again; other messages go on to the base class.
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

// Draws nothing, so an owner-draw button shows no content unless a derived class draws it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

namespace {

// The four owner-draw notifications of list and combo boxes.
template <class T>
BOOL OwnerDrawNotify(T* self, UINT message, LPARAM lParam, LRESULT* pResult, bool& handled)
{
    // Tells the caller whether the message was one of the four, because the return value alone
    // would not separate "not mine" from an answer.
    handled = true;
    LRESULT result = TRUE;
    switch (message) {
    case WM_DRAWITEM:
        self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM:
        // The one case where the result carries data: the sign of CompareItem's value gives the
        // sort order, so it replaces the fixed TRUE.
        result = self->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case WM_DELETEITEM:
        self->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        // pResult is left alone here, so that the base class can fill it.
        handled = false;
        return FALSE;
    }
    if (pResult)
        *pResult = result;
    return TRUE;
}

} // namespace

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Needs no starting value, as OwnerDrawNotify sets it on every path.
    bool handled;
    BOOL r = OwnerDrawNotify(this, message, lParam, pResult, handled);
    return handled ? r : CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Zero means equal, so a sorted owner-draw list has no order of its own until this is replaced.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    bool handled;
    BOOL r = OwnerDrawNotify(this, message, lParam, pResult, handled);
    return handled ? r : CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The list view uses only the drawing message here; measuring, comparing and deleting go to
    // the base class.
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// ---------------------------------------------------------------------------
// CEdit

int CEdit::GetLine(int index, LPSTR buffer, int maxLength) const
{
    // Two bytes is the least that can hold the size word EM_GETLINE expects at the start of the
    // buffer.
    if (!buffer || maxLength < 2)
        return 0;
    *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(maxLength > 0xFFFF ? 0xFFFF : maxLength);
    // Returns the number of characters copied. The control adds no terminator, so callers must go
    // by this count.
    return (int)Send(EM_GETLINE, (WPARAM)index, (LPARAM)buffer);
}

int CEdit::GetLine(int index, CString& text) const
{
    // LineLength takes a character position, not a line number, so the line's first character is
    // looked up. A line that does not exist gives a negative start and ends as empty text.
    int start = LineIndex(index);
    int len = start < 0 ? 0 : LineLength(start);
    // For a line of 1 character the buffer has 3 bytes and 2 are offered, just enough for the size
    // word.
    std::vector<char> buf(static_cast<size_t>(len) + 2);
    int n = len ? GetLine(index, buf.data(), len + 1) : 0;
    // Built from the count, since the buffer's end is not marked by the control.
    text = CString(buf.data(), n);
    return n;
}

// ---------------------------------------------------------------------------
// CRichEditCtrl

BOOL CRichEditCtrl::InitLibrary()
{
    // Loading the library registers the rich edit window class. The static keeps it loaded for the
    // life of the process and makes further calls cheap.
    static HMODULE lib = ::LoadLibraryA("riched20.dll");
    WNDCLASSA wc;
    // A loaded library is not enough; the class itself must be found, or creating the control
    // would fail.
    return lib && ::GetClassInfoA(nullptr, RICHEDIT_CLASSA, &wc);
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, style, rect, parent, id);
}

BOOL CRichEditCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Both creation paths pass here, so the window class exists before CWnd::CreateEx asks for it.
    if (!InitLibrary())
        return FALSE;
    return CWnd::CreateEx(exStyle, RICHEDIT_CLASSA, nullptr, style, rect, parent, id);
}

long CRichEditCtrl::GetTextLengthEx(DWORD flags, UINT codePage) const
{
    GETTEXTLENGTHEX g = {flags, codePage};
    return (long)Send(EM_GETTEXTLENGTHEX, (WPARAM)&g);
}

CString CRichEditCtrl::GetSelText() const
{
    CHARRANGE cr = {0, 0};
    GetSel(cr);
    long count = cr.cpMax - cr.cpMin;
    // An empty selection has equal ends, so no message is sent.
    if (count <= 0)
        return CString();
    // Positions count characters, and one may take two bytes in a double-byte code page: 10
    // characters get 10 * 2 + 1 = 21 bytes, the last for the terminator.
    std::vector<char> buf(static_cast<size_t>(count) * 2 + 1);
    long n = (long)Send(EM_GETSELTEXT, 0, (LPARAM)buf.data());
    return CString(buf.data(), (int)n);
}

int CRichEditCtrl::GetTextRange(int first, int last, CString& text) const
{
    text.Empty();
    // A negative end means up to the end of the text, as in the control's own ranges.
    if (last < 0)
        last = GetTextLength();
    // Covers an empty document and reversed limits; text has already been emptied.
    if (last <= first)
        return 0;
    // Two bytes for each character and one for the terminator, because the control writes without
    // knowing the buffer's size.
    std::vector<char> buf(static_cast<size_t>(last - first) * 2 + 1);
    TEXTRANGEA tr;
    tr.chrg.cpMin = first;
    tr.chrg.cpMax = last;
    tr.lpstrText = buf.data();
    int n = (int)Send(EM_GETTEXTRANGE, 0, (LPARAM)&tr);
    text = CString(buf.data(), n);
    return n;
}

int CRichEditCtrl::GetLine(int index, LPSTR buffer, int maxLength) const
{
    // Same rule as for the plain edit control: the first word of the buffer tells the control its
    // size, so fewer than two bytes cannot work.
    if (!buffer || maxLength < 2)
        return 0;
    *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(maxLength > 0xFFFF ? 0xFFFF : maxLength);
    return (int)Send(EM_GETLINE, (WPARAM)index, (LPARAM)buffer);
}

CPoint CRichEditCtrl::GetCharPos(long ch) const
{
    POINTL p = {0, 0};
    // The control writes the point through wParam, and the character's position goes in lParam.
    Send(EM_POSFROMCHAR, (WPARAM)&p, ch);
    return CPoint((int)p.x, (int)p.y);
}

namespace {

template <class CF>
DWORD GetCharFormat(HWND wnd, CF& cf, WPARAM which)
{
    // The size tells the control which version of the structure it was given. Taking it from the
    // template type keeps CHARFORMATA and CHARFORMAT2A from being confused, and callers need not
    // set it.
    cf.cbSize = sizeof(CF);
    return (DWORD)::SendMessageA(wnd, EM_GETCHARFORMAT, which, (LPARAM)&cf);
}

template <class CF>
BOOL SetCharFormat(HWND wnd, CF& cf, WPARAM which)
{
    // Sets the size only; the caller's dwMask decides which attributes are changed.
    cf.cbSize = sizeof(CF);
    return (BOOL)::SendMessageA(wnd, EM_SETCHARFORMAT, which, (LPARAM)&cf);
}

template <class PF>
DWORD GetParaFormatT(HWND wnd, PF& pf)
{
    // Works as for character formats: the size separates PARAFORMAT from the longer PARAFORMAT2.
    pf.cbSize = sizeof(PF);
    return (DWORD)::SendMessageA(wnd, EM_GETPARAFORMAT, 0, (LPARAM)&pf);
}

template <class PF>
BOOL SetParaFormatT(HWND wnd, PF& pf)
{
    pf.cbSize = sizeof(PF);
    return (BOOL)::SendMessageA(wnd, EM_SETPARAFORMAT, 0, (LPARAM)&pf);
}

} // namespace

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMATA& cf) const { return GetCharFormat(m_hWnd, cf, SCF_SELECTION); }
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2A& cf) const { return GetCharFormat(m_hWnd, cf, SCF_SELECTION); }
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMATA& cf) { return SetCharFormat(m_hWnd, cf, SCF_SELECTION); }
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2A& cf) { return SetCharFormat(m_hWnd, cf, SCF_SELECTION); }
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMATA& cf) const { return GetCharFormat(m_hWnd, cf, SCF_DEFAULT); }
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2A& cf) const { return GetCharFormat(m_hWnd, cf, SCF_DEFAULT); }
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMATA& cf) { return SetCharFormat(m_hWnd, cf, SCF_DEFAULT); }
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2A& cf) { return SetCharFormat(m_hWnd, cf, SCF_DEFAULT); }
// SCF_WORD is valid only together with SCF_SELECTION and applies the format to the selected word
// or words.
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMATA& cf) { return SetCharFormat(m_hWnd, cf, SCF_SELECTION | SCF_WORD); }
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& pf) const { return GetParaFormatT(m_hWnd, pf); }
DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT2& pf) const { return GetParaFormatT(m_hWnd, pf); }
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& pf) { return SetParaFormatT(m_hWnd, pf); }
BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT2& pf) { return SetParaFormatT(m_hWnd, pf); }

BOOL CRichEditCtrl::SetTargetDevice(CDC& dc, long lineWidth)
{
    return SetTargetDevice(dc.m_hDC, lineWidth);
}

IRichEditOle* CRichEditCtrl::GetIRichEditOle() const
{
    IRichEditOle* ole = nullptr;
    // The control adds a reference before handing the interface out, so the caller must release
    // it. The result stays null if the control gives none.
    Send(EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
    return ole;
}

// ---------------------------------------------------------------------------
// CListBox, CComboBox

void CListBox::GetText(int index, CString& text) const
{
    // A bad index gives a negative length and is treated like an empty item, so text never keeps
    // an old value.
    int len = GetTextLen(index);
    if (len <= 0) {
        text.Empty();
        return;
    }
    std::vector<char> buf(static_cast<size_t>(len) + 1);
    int n = GetText(index, buf.data());
    // The second message can fail as well, and a negative count must not reach the string as a
    // length.
    text = CString(buf.data(), n < 0 ? 0 : n);
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& outside) const
{
    DWORD r = (DWORD)Send(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    // The answer packs two values: the high word is nonzero when the point lies outside the client
    // area, and the low word is the index of the nearest item.
    outside = HIWORD(r) != 0;
    return LOWORD(r);
}

void CComboBox::GetLBText(int index, CString& text) const
{
    // Same steps as CListBox::GetText: length first, then a buffer with room for the terminator,
    // and empty text on error.
    int len = GetLBTextLen(index);
    if (len <= 0) {
        text.Empty();
        return;
    }
    std::vector<char> buf(static_cast<size_t>(len) + 1);
    int n = GetLBText(index, buf.data());
    text = CString(buf.data(), n < 0 ? 0 : n);
}

// ---------------------------------------------------------------------------
// CScrollBar, CProgressCtrl

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw)
{
    if (!info)
        return FALSE;
    // The structure's size is filled in for the caller, who still has to set fMask and the
    // matching fields.
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    // The system call returns the scroll position, where 0 is a normal value, so it cannot serve
    // as a success flag.
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask)
{
    if (!info)
        return FALSE;
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}

int CScrollBar::GetScrollLimit()
{
    SCROLLINFO si = {};
    if (!GetScrollInfo(&si, SIF_RANGE | SIF_PAGE))
        return 0;
    // The last reachable position leaves a full page in view: with nMax 100 and a page of 10 the
    // limit is 100 - 9 = 91. Without a page it is nMax itself.
    int page = si.nPage > 0 ? static_cast<int>(si.nPage) - 1 : 0;
    return si.nMax - page;
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    PBRANGE r = {0, 0};
    // The structure receives both full 32-bit limits, while the message's return value carries
    // just one of them.
    Send(PBM_GETRANGE, TRUE, (LPARAM)&r);
    lower = r.iLow;
    upper = r.iHigh;
}

// ---------------------------------------------------------------------------
// CListCtrl

CImageList* CListCtrl::GetImageList(int imageList) const
{
    return CImageList::FromHandle((HIMAGELIST)Send(LVM_GETIMAGELIST, (WPARAM)imageList));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int imageList)
{
    // The control hands back the list it used before, wrapped as an object; passing null for list
    // takes the present one away.
    return CImageList::FromHandle((HIMAGELIST)Send(LVM_SETIMAGELIST, (WPARAM)imageList, (LPARAM)ListHandle(list)));
}

BOOL CListCtrl::SetItem(int item, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask,
                        LPARAM param)
{
    LVITEMA lv = {};
    // Selects which of the fields below the control reads, so callers can pass zeros for the rest.
    lv.mask = mask;
    lv.iItem = item;
    lv.iSubItem = subItem;
    // The cast only satisfies the structure's type; the control reads the text when setting an
    // item.
    lv.pszText = const_cast<LPSTR>(text);
    lv.iImage = image;
    lv.state = state;
    lv.stateMask = stateMask;
    lv.lParam = param;
    return SetItem(&lv);
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    // No mask field is needed, as LVM_SETITEMSTATE looks only at state and stateMask. An item of
    // -1 applies the change to all items.
    LVITEMA lv = {};
    lv.state = state;
    lv.stateMask = mask;
    return (BOOL)Send(LVM_SETITEMSTATE, (WPARAM)item, (LPARAM)&lv);
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    return ReadGrowing([&](char* buf, int size) {
        LVITEMA lv = {};
        // The row goes in wParam, so the structure carries just the column and the buffer.
        lv.iSubItem = subItem;
        lv.pszText = buf;
        lv.cchTextMax = size;
        buf[0] = '\0';
        // Returns the number of characters copied, which ReadGrowing compares with the size to see
        // whether the text was cut.
        return (int)Send(LVM_GETITEMTEXTA, (WPARAM)item, (LPARAM)&lv);
    });
}

int CListCtrl::GetItemText(int item, int subItem, LPSTR text, int len) const
{
    // Unlike the CString version this one does not grow: a longer text is cut to len - 1
    // characters and a terminator.
    if (!text || len <= 0)
        return 0;
    LVITEMA lv = {};
    lv.iSubItem = subItem;
    lv.pszText = text;
    lv.cchTextMax = len;
    text[0] = '\0';
    return (int)Send(LVM_GETITEMTEXTA, (WPARAM)item, (LPARAM)&lv);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text)
{
    LVITEMA lv = {};
    lv.iSubItem = subItem;
    lv.pszText = const_cast<LPSTR>(text);
    return (BOOL)Send(LVM_SETITEMTEXTA, (WPARAM)item, (LPARAM)&lv);
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEMA lv = {};
    lv.mask = LVIF_PARAM;
    lv.iItem = item;
    // A stored value of 0 and a failed lookup look the same to the caller.
    return GetItem(&lv) ? (DWORD_PTR)lv.lParam : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    // With LVIF_PARAM as the only mask bit, the zeros passed for text, image and state change
    // nothing.
    return SetItem(item, 0, LVIF_PARAM, nullptr, 0, 0, 0, (LPARAM)data);
}

int CListCtrl::InsertItem(UINT mask, int item, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM param)
{
    LVITEMA lv = {};
    lv.mask = mask;
    lv.iItem = item;
    lv.pszText = const_cast<LPSTR>(text);
    lv.state = state;
    lv.stateMask = stateMask;
    lv.iImage = image;
    lv.lParam = param;
    // Returns the index the item really got, which in a sorted list can differ from the one asked
    // for.
    return InsertItem(&lv);
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    // A position is the index plus one, so that item 0 differs from null. Item 0 becomes 1, and
    // the -1 for "nothing selected" becomes 0, the null position.
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(1 + GetNextItem(-1, LVNI_SELECTED)));
}

// Needs a non-null position. With items 0 and 3 selected, position 1 returns 0 and moves on to 4;
// position 4 returns 3 and moves on to null, which ends the loop.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int index = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
    pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(1 + GetNextItem(index, LVNI_SELECTED)));
    return index;
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const
{
    if (!rect)
        return FALSE;
    // The structure works both ways: left carries in which part of the item is wanted, then the
    // control overwrites it with the rectangle.
    rect->left = (LONG)code;
    return (BOOL)Send(LVM_GETITEMRECT, (WPARAM)item, (LPARAM)rect);
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect& rect) const
{
    // As with GetItemRect, the rectangle carries the question in: top holds the column and left
    // the part wanted.
    rect.top = subItem;
    rect.left = area;
    return (BOOL)Send(LVM_GETSUBITEMRECT, (WPARAM)item, (LPARAM)static_cast<RECT*>(&rect));
}

int CListCtrl::HitTest(CPoint pt, UINT* flags) const
{
    LVHITTESTINFO hti = {};
    hti.pt = pt;
    int r = HitTest(&hti);
    // Filled in on a miss as well, where the flags tell on which side the point lies.
    if (flags)
        *flags = hti.flags;
    return r;
}

CEdit* CListCtrl::EditLabel(int item)
{
    // The list view must have the focus before it will start editing a label.
    return static_cast<CEdit*>(CWnd::FromHandle((HWND)Send(LVM_EDITLABELA, (WPARAM)item)));
}

CEdit* CListCtrl::GetEditControl() const
{
    return static_cast<CEdit*>(CWnd::FromHandle((HWND)Send(LVM_GETEDITCONTROL)));
}

CImageList* CListCtrl::CreateDragImage(int item, LPPOINT upLeft)
{
    POINT dummy = {0, 0};
    // The control needs somewhere to write the image's corner, so a local point stands in when the
    // caller does not want it.
    HIMAGELIST h = (HIMAGELIST)Send(LVM_CREATEDRAGIMAGE, (WPARAM)item, (LPARAM)(upLeft ? upLeft : &dummy));
    if (!h)
        return nullptr;
    // The control made a new image list for this call, and the object takes over its handle. The
    // caller owns the object and has to delete it.
    CImageList* list = new CImageList;
    list->Attach(h);
    return list;
}

int CListCtrl::InsertColumn(int col, LPCSTR heading, int format, int width, int subItem)
{
    LVCOLUMNA c = {};
    c.mask = LVCF_FMT | LVCF_TEXT;
    c.fmt = format;
    c.pszText = const_cast<LPSTR>(heading);
    // Zero is a real width, so a negative value means "not given" and leaves the choice to the
    // control.
    if (width >= 0) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    // Column 0 is a valid link too, so here again only a negative value leaves the field out.
    if (subItem >= 0) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(col, &c);
}

// ---------------------------------------------------------------------------
// CTreeCtrl

CImageList* CTreeCtrl::GetImageList(UINT imageList) const
{
    return CImageList::FromHandle((HIMAGELIST)Send(TVM_GETIMAGELIST, imageList));
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int imageList)
{
    // Returns the list used before, as CListCtrl::SetImageList does.
    return CImageList::FromHandle((HIMAGELIST)Send(TVM_SETIMAGELIST, (WPARAM)imageList, (LPARAM)ListHandle(list)));
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    TVITEMA tv = {};
    tv.hItem = item;
    tv.mask = TVIF_CHILDREN;
    // Reads the item's child flag, which the program may have set itself, rather than counting the
    // children.
    return GetItem(&tv) && tv.cChildren != 0;
}

BOOL CTreeCtrl::SetItem(HTREEITEM item, UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
                        UINT stateMask, LPARAM param)
{
    TVITEMA tv = {};
    tv.hItem = item;
    // As in the list view, fields without their mask bit are ignored, so the short setters below
    // pass zeros for them.
    tv.mask = mask;
    tv.pszText = const_cast<LPSTR>(text);
    tv.iImage = image;
    tv.iSelectedImage = selectedImage;
    tv.state = state;
    tv.stateMask = stateMask;
    tv.lParam = param;
    return SetItem(&tv);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT stateMask)
{
    // stateMask limits the change to its own bits; the item's other states stay as they are.
    return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, stateMask, 0);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEMA tv = {};
    tv.hItem = item;
    // The control fills in just the fields asked for here, and both image numbers are wanted.
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    BOOL ok = GetItem(&tv);
    image = tv.iImage;
    selectedImage = tv.iSelectedImage;
    return ok;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    return ReadGrowing([&](char* buf, int size) {
        TVITEMA tv = {};
        tv.hItem = item;
        tv.mask = TVIF_TEXT;
        tv.pszText = buf;
        tv.cchTextMax = size;
        buf[0] = '\0';
        if (!GetItem(&tv))
            buf[0] = '\0';
        // TVM_GETITEM reports success, not a length, so the length ReadGrowing needs is measured
        // from the buffer. A failed read was emptied above and therefore ends the loop at once.
        return (int)lstrlenA(buf);
    });
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text)
{
    return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEMA tv = {};
    tv.hItem = item;
    tv.mask = TVIF_PARAM;
    // As in the list view, 0 is also the answer when the item cannot be read.
    return GetItem(&tv) ? (DWORD_PTR)tv.lParam : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, (LPARAM)data);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    if (!rect)
        return FALSE;
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    // The item's handle was written over the start of the rectangle, where the control looks for
    // it; the answer then replaces it. In a 64-bit build it covers left and top.
    return (BOOL)Send(TVM_GETITEMRECT, textOnly, (LPARAM)rect);
}

CEdit* CTreeCtrl::GetEditControl() const
{
    return static_cast<CEdit*>(CWnd::FromHandle((HWND)Send(TVM_GETEDITCONTROL)));
}

BOOL CTreeCtrl::GetCheck(HTREEITEM item) const
{
    // The check box is the state image, whose index sits in bits 12 to 15: a state of 0x2000
    // shifts down to 2, checked. Index 1 is unchecked and 0 means no box.
    return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check)
{
    // The reverse of GetCheck: index 2 becomes 0x2000 and index 1 becomes 0x1000. The mask clears
    // the old index along with setting the new one.
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM param, HTREEITEM parent, HTREEITEM insertAfter)
{
    TVINSERTSTRUCTA tvis = {};
    tvis.hParent = parent;
    tvis.hInsertAfter = insertAfter;
    // Decides which of the values below are used, so the shorter overloads can pass zeros.
    tvis.item.mask = mask;
    tvis.item.pszText = const_cast<LPSTR>(text);
    tvis.item.iImage = image;
    tvis.item.iSelectedImage = selectedImage;
    tvis.item.state = state;
    tvis.item.stateMask = stateMask;
    tvis.item.lParam = param;
    return InsertItem(&tvis);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM insertAfter)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, insertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM insertAfter)
{
    // Both images are named in the mask; with the text bit alone the two numbers would be ignored.
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent,
                      insertAfter);
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item)
{
    return static_cast<CEdit*>(CWnd::FromHandle((HWND)Send(TVM_EDITLABELA, 0, (LPARAM)item)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const
{
    TVHITTESTINFO hti = {};
    hti.pt = pt;
    HTREEITEM r = HitTest(&hti);
    // Filled in also when no item was hit, to show where the point fell.
    if (flags)
        *flags = hti.flags;
    return r;
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item)
{
    HIMAGELIST h = (HIMAGELIST)Send(TVM_CREATEDRAGIMAGE, 0, (LPARAM)item);
    if (!h)
        return nullptr;
    // As for the list view, the handle is new and the caller must delete the returned object.
    CImageList* list = new CImageList;
    list->Attach(h);
    return list;
}

// ---------------------------------------------------------------------------
// CTabCtrl

CImageList* CTabCtrl::GetImageList() const
{
    return CImageList::FromHandle((HIMAGELIST)Send(TCM_GETIMAGELIST));
}

CImageList* CTabCtrl::SetImageList(CImageList* list)
{
    // A null list removes the images; the return value wraps the list that was set before.
    return CImageList::FromHandle((HIMAGELIST)Send(TCM_SETIMAGELIST, 0, (LPARAM)ListHandle(list)));
}

LONG CTabCtrl::InsertItem(int item, LPCSTR text)
{
    return InsertItem(TCIF_TEXT, item, text, 0, 0);
}

LONG CTabCtrl::InsertItem(int item, LPCSTR text, int image)
{
    // The image number counts only because TCIF_IMAGE is in the mask; the text-only overload
    // leaves it out.
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, item, text, image, 0);
}

LONG CTabCtrl::InsertItem(UINT mask, int item, LPCSTR text, int image, LPARAM param)
{
    TCITEMA tc = {};
    tc.mask = mask;
    tc.pszText = const_cast<LPSTR>(text);
    tc.iImage = image;
    tc.lParam = param;
    // The position is a message argument rather than a field of the structure, so it is passed on
    // separately.
    return InsertItem(item, &tc);
}

// ---------------------------------------------------------------------------
// CToolTipCtrl

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // Tooltips belong to this general group of common control classes.
    InitCommon(ICC_WIN95_CLASSES);
    BOOL ok = CWnd::CreateEx(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->GetSafeHwnd() : nullptr, nullptr);
    // Keeps tips above other windows without moving, resizing or activating the tip window.
    if (ok)
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return ok;
}

// Builds the key by which the control knows a tool: the pair hwnd and uId. Each method that names
// a tool goes through here, so the same wnd and idTool given to AddTool find the tool again later.
void CToolTipCtrl::FillInToolInfo(TOOLINFOA& info, CWnd* wnd, UINT_PTR idTool) const
{
    ZeroMemory(&info, sizeof info);
    // The size of the structure without its last field, which older versions of the common
    // controls also accept; they reject the full size.
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    HWND h = wnd ? wnd->GetSafeHwnd() : nullptr;
    // An id of 0 makes the whole window the tool: its handle is the id and its parent gets the
    // notifications. Any other id names an area inside wnd, so wnd itself is the owner.
    if (idTool == 0) {
        info.hwnd = ::GetParent(h);
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(h);
    } else {
        info.hwnd = h;
        info.uId = idTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR idTool)
{
    if (!wnd)
        return FALSE;
    TOOLINFOA ti;
    FillInToolInfo(ti, wnd, idTool);
    // Lets the tooltip watch the window's mouse messages itself; otherwise the program would have
    // to relay them.
    ti.uFlags |= TTF_SUBCLASS;
    // A tool inside a window needs an area, and without one it gets the whole client area. For a
    // whole-window tool the control ignores the rectangle.
    if (rect)
        ti.rect = *rect;
    else if (idTool != 0)
        ::GetClientRect(wnd->GetSafeHwnd(), &ti.rect);
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = const_cast<LPSTR>(text);
    return (BOOL)Send(TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT idText, LPCRECT rect, UINT_PTR idTool)
{
    if (!wnd)
        return FALSE;
    TOOLINFOA ti;
    FillInToolInfo(ti, wnd, idTool);
    ti.uFlags |= TTF_SUBCLASS;
    if (rect)
        ti.rect = *rect;
    else if (idTool != 0)
        ::GetClientRect(wnd->GetSafeHwnd(), &ti.rect);
    // The control loads the string itself, so it needs the module that really has it. Strings lie
    // in blocks of 16: text 100 is in block (100 >> 4) + 1 = 7.
    ti.hinst = AfxFindResourceHandle(MAKEINTRESOURCEA((idText >> 4) + 1), MAKEINTRESOURCEA(6) /* RT_STRING */);
    // A value that fits in 16 bits is read as a string number in hinst, not as a pointer.
    ti.lpszText = MAKEINTRESOURCEA(idText);
    return (BOOL)Send(TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR idTool)
{
    TOOLINFOA ti;
    // Deletes by key, so idTool must be the one used when the tool was added.
    FillInToolInfo(ti, wnd, idTool);
    Send(TTM_DELTOOLA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR idTool) const
{
    char buf[INFOTIPSIZE + 1] = {};
    TOOLINFOA ti;
    FillInToolInfo(ti, wnd, idTool);
    ti.lpszText = buf;
    // wParam limits how many characters the control may write; the extra byte in the buffer stays
    // free for the terminator.
    Send(TTM_GETTEXTA, INFOTIPSIZE, (LPARAM)&ti);
    buf[INFOTIPSIZE] = '\0';
    text = CString(buf);
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFOA& info, CWnd* wnd, UINT_PTR idTool) const
{
    // Clears info and sets the key first, since the control needs both to find the tool and fill
    // in the rest.
    FillInToolInfo(info, wnd, idTool);
    return (BOOL)Send(TTM_GETTOOLINFOA, 0, (LPARAM)&info);
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR idTool, LPCRECT rect)
{
    if (!rect)
        return;
    TOOLINFOA ti;
    FillInToolInfo(ti, wnd, idTool);
    // Just the key and the rectangle matter to this message; the tool's text stays as it was.
    ti.rect = *rect;
    Send(TTM_NEWTOOLRECTA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR idTool)
{
    TOOLINFOA ti;
    FillInToolInfo(ti, wnd, idTool);
    // Replaces the text alone, leaving the tool's area and flags unchanged.
    ti.lpszText = const_cast<LPSTR>(text);
    Send(TTM_UPDATETIPTEXTA, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::HitTest(CWnd* wnd, CPoint pt, LPTOOLINFOA info) const
{
    TTHITTESTINFOA hti = {};
    hti.hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
    hti.pt = pt;
    // The inner structure needs its size as well, or the control will not fill it.
    hti.ti.cbSize = TTTOOLINFOA_V2_SIZE;
    BOOL r = (BOOL)Send(TTM_HITTESTA, 0, (LPARAM)&hti);
    // On a miss the caller's structure is left as it was.
    if (r && info)
        *info = hti.ti;
    return r;
}
