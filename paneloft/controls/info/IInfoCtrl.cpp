/*
 * Shows one grid page at a time inside a tab window, and keeps tab i and m_pages[i] describing the
 * same page whenever pages come and go. Parameter values live in the control's own element: a
 * setter stores the value there and, where it concerns the look, passes it on to the tab window or
 * to the pages and the default page. Update compares an incoming element with that stored one and
 * calls the setters for what differs. Page changes go through ShowPage, which hides the others and
 * fits the chosen one to the area the tabs leave free. m_activeIndex remembers the page last
 * reported, so that the on-tab command runs when the selection has really moved.
 */
#include "controls/info/IInfoCtrl.h"

#include <cmath>

#include "controls/base/ModuleRes.h"
#include "views/text/ElemFont.h"

namespace {

// Child and tab stop, not visible: a page shows when its tab is chosen.
const DWORD kPageStyle = 0x40010000;
// Child, clip siblings.
const DWORD kInfoStyle = 0x44000000;
const unsigned long kInfoLook = TABLOOK_COLOR | TABLOOK_TABCOLOR | TABLOOK_TEXTCOLOR | TABLOOK_BACKTABS;  // 0x4E

// TCM_ADJUSTRECT with FALSE turns the client rectangle into the area left for a page. Without a
// window the result is an empty rectangle, so a caller needs no check of its own.
CRect TabDisplayArea(CWnd* tab)
{
    CRect r(0, 0, 0, 0);
    if (!tab || !tab->GetSafeHwnd()) return r;
    tab->GetClientRect(&r);
    tab->SendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

// One more than the largest child id of 1000 or above (ids of -1 skipped).
UINT PickInfoId(CWnd* parent)
{
    int candidate = 1000;
    HWND h = parent ? parent->GetSafeHwnd() : nullptr;
    if (!h) return static_cast<UINT>(candidate);
    for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(c);
        // The candidate moves past each id that reaches it. Children 1000, 7 and 1004 give 1001,
        // 1001 and then 1005; with no child at 1000 or above the result is 1000 itself.
        if (id != -1 && id >= candidate) candidate = id + 1;
    }
    return static_cast<UINT>(candidate);
}

}  // namespace

// ---------------------------------------------------------------------------
// CIInfoGrid

CIInfoGrid::CIInfoGrid(CWnd* tabCtrl, int id, int type)
    : m_id(id), m_type(type), m_styleBits(0), m_fgCol(0), m_bgCol(0xFFFFFF), m_highlightCol(0x00FF00)
{
    // The style has no visible bit, so the page stays hidden until ShowPage shows it. The
    // rectangle is only the area at this moment; FitPage sets it again later.
    CVTQGridCtrl::Create(TabDisplayArea(tabCtrl), tabCtrl, static_cast<UINT>(id), kPageStyle);
    SetGridLines(GVL_NONE);
    SetEditable(FALSE);
    SetRowCount(1);
    SetColumnCount(1);
}

CIInfoGrid::~CIInfoGrid()
{
    if (GetSafeHwnd()) DestroyWindow();
}

// The four styles go to the current print cell, one bit each: 1 bold, 2 italic, 4 underline, 8
// strike. Bits of 5 give bold and underline and switch the other two off. With no valid print cell
// nothing is applied; m_styleBits keeps the value for the next call.
void CIInfoGrid::ApplyStyleBits()
{
    if (!IsValid(GetPrintCell())) return;
    SetBold(m_styleBits & 1 ? 1 : 0);
    SetItalic(m_styleBits & 2 ? 1 : 0);
    SetUnderline(m_styleBits & 4 ? 1 : 0);
    SetStrike(m_styleBits & 8 ? 1 : 0);
}

// The page's style bits are applied after the base has put its defaults, so they have the last
// word.
void CIInfoGrid::PutDefault()
{
    CVTQGridCtrl::PutDefault();
    ApplyStyleBits();
}

void CIInfoGrid::SetFont(const char* face, int size, int styleBits, CFont* font)
{
    if (GetSafeHwnd()) CWnd::SetFont(font, FALSE);
    // The bits are stored first because ApplyStyleBits, both here and in PutDefault, reads them
    // from the member. The default font is put before the styles so that they are laid over it.
    m_styleBits = styleBits;
    PutDefaultFont(face ? face : "", size);
    ApplyStyleBits();
    if (GetSafeHwnd()) Invalidate(TRUE);
}

void CIInfoGrid::SetFgCol(COLORREF colour)
{
    m_fgCol = colour;
    GetDefaultCell(FALSE, FALSE)->SetTextClr(colour);
    if (GetSafeHwnd()) Invalidate(TRUE);
}

// The colour is needed in three places: the default cell, the grid's own background, and the
// default that printing uses. Changing only one would leave areas of the page in different
// colours.
void CIInfoGrid::SetBgCol(COLORREF colour)
{
    m_bgCol = colour;
    GetDefaultCell(FALSE, FALSE)->SetBackClr(colour);
    SetGridBkColor(colour);
    PutDefaultBgColor(colour);
    if (GetSafeHwnd()) Invalidate(TRUE);
}

void CIInfoGrid::SetHighlightCol(COLORREF colour) { m_highlightCol = colour; }

void CIInfoGrid::SetText(const char* text)
{
    // An emptied grid has no cell 0,0, so the page is brought back to at least one row and one
    // column before the text is written.
    if (GetRowCount() < 1) SetRowCount(1);
    if (GetColumnCount() < 1) SetColumnCount(1);
    SetItemText(0, 0, text ? text : "");
}

void CIInfoGrid::SetPanel(CIInfoGridArray*) {}
void CIInfoGrid::Refresh() {}

void CIInfoGrid::Redraw()
{
    if (GetSafeHwnd()) AutoSizeToFit(nullptr, 1);
}

// ---------------------------------------------------------------------------
// CIInfoCtrl

BEGIN_MESSAGE_MAP(CIInfoCtrl, CEnTabCtrl)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

CIInfoCtrl::CIInfoCtrl(int, CWnd* parent, IInfoElem* elem) : m_created(0), m_defaultPage(nullptr), m_activeIndex(-1)
{
    // 1. The tab window.
    {
        // The block ends the life of this object as soon as the tab window is made and has its
        // font.
        PaneloftResources resources;
        CRect r(0, 0, 0, 0);
        if (parent && parent->GetSafeHwnd()) parent->GetClientRect(&r);
        Create(kInfoStyle, r, parent, PickInfoId(parent));
        if (m_hWnd && parent && parent->GetSafeHwnd())
            SendMessage(WM_SETFONT, parent->SendMessage(WM_GETFONT, 0, 0), TRUE);
    }
    if (m_hWnd) {
        m_created = 1;
        ModifyStyleEx(WS_EX_CONTROLPARENT, 0);
    }
    // 2. The default page under "Stats".
    if (m_hWnd) {
        m_defaultPage = new CIInfoGrid(this, 0, 0);
        InsertItem(0, "Stats");
        ShowPage(m_defaultPage);
    }
    // -1 matches no tab, so the first page inserted counts as a change and runs the on-tab
    // command.
    m_activeIndex = -1;
    // 3. The control's own element, a copy of the caller's when given.
    IInfoElem* own = new IInfoElem();
    // The control works on its own copy, so later setters do not write into the caller's element.
    // It is attached before Update, which needs it to compare with and to store into.
    if (elem) *own = *elem;
    SetWnd(this);
    SetWindowElem(own);
    // 4.
    IInfoElem defaults;
    BeginBuild();
    // Forced, because the control's element already equals the caller's: a plain update would find
    // no difference and would leave the window and the default page without their fonts and
    // colours.
    Update(elem ? elem : &defaults, 1);
    EndBuild();
    CBaseTabCtrl::EnableDraw(2);
    CEnTabCtrl::EnableCustomLook(1, kInfoLook);
}

CIInfoCtrl::~CIInfoCtrl()
{
    // The pages are the program's; they are only let go of here.
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[i] && m_pages[i]->GetSafeHwnd()) m_pages[i]->ShowWindow(SW_HIDE);
    m_pages.RemoveAll();
    // The default page is the one page the control made, so it is deleted here, while the tab
    // window still exists; its destructor then destroys its own window.
    delete m_defaultPage;
    m_defaultPage = nullptr;
    if (m_pageFont.GetSafeHandle()) m_pageFont.DeleteObject();
    if (m_tabFont.GetSafeHandle()) m_tabFont.DeleteObject();
    if (m_hWnd) DestroyWindow();
}

// No message is claimed and the base classes are not asked, so each message goes on to normal
// dispatch.
BOOL CIInfoCtrl::PreTranslateMessage(MSG*) { return FALSE; }
void CIInfoCtrl::RefreshInfo() {}

// The text replaces cell 0,0 of the selected page, or of the default page while there are no
// pages. The place argument is ignored and the result is 1 in either case.
int CIInfoCtrl::PutText(CString text, const char*)
{
    if (CIInfoGrid* page = GetActivePage())
        page->SetText(text);
    else if (m_defaultPage)
        m_defaultPage->SetText(text);
    return 1;
}

void CIInfoCtrl::ReleaseImageList(HIMAGELIST list)
{
    auto let = [list](CIInfoGrid* page) {
        // Only a page using exactly this list lets go of it; pages with another list or none are
        // left alone.
        if (page && page->GetImageList() && page->GetImageList()->GetSafeHandle() == list) page->SetImageList(nullptr);
    };
    for (int i = 0; i < GetPageCount(); ++i) let(m_pages[i]);
    let(m_defaultPage);
}

// ---------------------------------------------------------------------------
// Update

void CIInfoCtrl::Update(IElem* elem, int force)
{
    if (!elem) return;
    CIWindowCtrl::Update(elem, force);
    IInfoElem* n = dynamic_cast<IInfoElem*>(elem);
    IInfoElem* o = GetInfoElem();
    // An element of another type gets only the common window values above; the info values need
    // both an info element and the control's own.
    if (!n || !o) return;
    // Every value is copied before its setter stores it, so an update from the
    // control's own element changes nothing.
    if (force || n->highlightColor != o->highlightColor)
        SetHighlightCol(n->highlightColor.ToColorRef(), n->highlightColor.isDefault);
    // Family, size and style make one font, so a change in any of them sets all three. Sizes are
    // compared with a tolerance, so a rounding difference below 0.000001 does not rebuild the
    // font.
    if (force || n->tabFontFamily != o->tabFontFamily || n->tabFontStyle != o->tabFontStyle ||
        std::fabs(n->tabFontSize.ToDouble() - o->tabFontSize.ToDouble()) >= 1e-6)
        SetTabFont(CString(n->tabFontFamily.Get()), n->tabFontSize.ToInt(), CString(n->tabFontStyle.Get()));
    if (force || n->tabTextColor != o->tabTextColor)
        SetTabFgCol(n->tabTextColor.ToColorRef(), n->tabTextColor.isDefault);
    if (force || n->tabBackColor != o->tabBackColor)
        SetTabBgCol(n->tabBackColor.ToColorRef(), n->tabBackColor.isDefault);
    if (force || n->multiLine != o->multiLine) SetMultiLine(n->multiLine);
    if (force || n->onShow != o->onShow) SetOnShow(CString(n->onShow.Get()));
    if (force || n->onHide != o->onHide) SetOnHide(CString(n->onHide.Get()));
    if (force || n->onTab != o->onTab) SetOnTab(CString(n->onTab.Get()));
}

// ---------------------------------------------------------------------------
// Fonts and colours

HFONT CIInfoCtrl::MakeFont(CFont& font, const char* family, int size, const char* style, CString& face)
{
    // The CFont must be empty before a new font can be created in it. From here until that
    // succeeds, the result is the owner window's font, or null without an owner.
    if (font.GetSafeHandle()) font.DeleteObject();
    CWnd* top = m_hWnd ? GetParentOwner() : nullptr;
    HFONT chosen = top ? reinterpret_cast<HFONT>(top->SendMessage(WM_GETFONT, 0, 0)) : nullptr;
    if (size == 0) GetDefaultElemFontSize(this, size, 0);
    FindElemFont(this, family, face);
    LOGFONTA lf;
    // The point font call counts in tenths of a point, so size 9 is passed as 90.
    CreateLogfont(&lf, size * 10, face, style ? style : "");
    if (font.CreatePointFontIndirect(&lf)) chosen = static_cast<HFONT>(font.GetSafeHandle());
    return chosen;
}

void CIInfoCtrl::SetFont(CString family, int size, CString style)
{
    CIWindowCtrl::SetFont(family, size, style);
    if (!m_hWnd) return;
    // MakeFont replaces a size of 0 only in its own copy. The pages are given the number as well
    // as the font, so it has to be settled here too.
    if (size == 0) GetDefaultElemFontSize(this, size, 0);
    CString face;
    IWindowElem* e = m_windowElem;
    // The style is read from the element after the base call, not from the argument, so the font
    // and the page bits come from what was stored.
    const CString fontStyle = e ? e->fontStyle.Get() : "";
    HFONT chosen = MakeFont(m_pageFont, family, size, fontStyle, face);
    int bits = 0;
    ParseElemFontStyle(fontStyle, bits);
    CFont* font = chosen ? CFont::FromHandle(chosen) : nullptr;
    for (int i = 0; i < GetPageCount(); ++i) m_pages[i]->SetFont(face, size, bits, font);
    if (m_defaultPage) m_defaultPage->SetFont(face, size, bits, font);
    RefreshInfo();
}

void CIInfoCtrl::SetFgCol(unsigned long colour, int)
{
    IWindowElem* e = m_windowElem;
    if (!e) return;
    // Only the low 24 bits are a colour: 0x12345678 is stored as 0x345678. The pages get the value
    // read back from the element, so both agree.
    e->textColor = IColor::FromColorRef(static_cast<uint32_t>(colour & 0xFFFFFF));
    const COLORREF c = e->textColor.ToColorRef();
    for (int i = 0; i < GetPageCount(); ++i) m_pages[i]->SetFgCol(c);
    if (m_defaultPage) m_defaultPage->SetFgCol(c);
    RefreshInfo();
}

void CIInfoCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    // The colour is read back after the base has stored it. A default background becomes the
    // system window colour here, since the pages take a plain colour and know no default flag.
    unsigned long c = 0;
    int def = 0;
    GetBgCol(c, def);
    const COLORREF back = def ? ::GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(c & 0xFFFFFF);
    for (int i = 0; i < GetPageCount(); ++i) m_pages[i]->SetBgCol(back);
    if (m_defaultPage) m_defaultPage->SetBgCol(back);
    RefreshInfo();
}

void CIInfoCtrl::GetHighlightCol(unsigned long& colour, int& isDefault)
{
    colour = GetInfoElem() ? GetInfoElem()->highlightColor.ToColorRef() : 0;
    isDefault = 0;
}

void CIInfoCtrl::SetHighlightCol(unsigned long colour, int)
{
    const COLORREF c = static_cast<COLORREF>(colour & 0xFFFFFF);
    for (int i = 0; i < GetPageCount(); ++i) m_pages[i]->SetHighlightCol(c);
    if (m_defaultPage) m_defaultPage->SetHighlightCol(c);
    if (IInfoElem* e = GetInfoElem()) e->highlightColor = IColor::FromColorRef(c);
    RefreshInfo();
}

void CIInfoCtrl::GetTabFgCol(unsigned long& colour, int& isDefault)
{
    colour = GetInfoElem() ? GetInfoElem()->tabTextColor.ToColorRef() : 0;
    isDefault = 0;
}

void CIInfoCtrl::SetTabFgCol(unsigned long colour, int)
{
    const COLORREF c = static_cast<COLORREF>(colour & 0xFFFFFF);
    if (IInfoElem* e = GetInfoElem()) e->tabTextColor = IColor::FromColorRef(c);
    SetTextColor(c);
}

// Without an element, or with the default flag set, the answer is the present system button
// colour, so it follows a change of system colours.
void CIInfoCtrl::GetTabBgCol(unsigned long& colour, int& isDefault)
{
    IInfoElem* e = GetInfoElem();
    if (!e || e->tabBackColor.isDefault) {
        colour = ::GetSysColor(COLOR_BTNFACE);
        isDefault = 1;
        return;
    }
    colour = e->tabBackColor.ToColorRef();
    isDefault = 0;
}

void CIInfoCtrl::SetTabBgCol(unsigned long colour, int isDefault)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // Always a real colour: the tab kit's "none" is never handed on.
    const COLORREF c = isDefault ? face : static_cast<COLORREF>(colour & 0xFFFFFF);
    if (IInfoElem* e = GetInfoElem()) {
        e->tabBackColor = IColor::FromColorRef(c);
        // A colour equal to the button face is marked as default even when it was given
        // explicitly, and GetTabBgCol then reports it as such.
        if (c == face) e->tabBackColor.isDefault = 1;
    }
    SetTabColor(c);
    SetBkgndColor(c);
}

void CIInfoCtrl::GetTabFont(CString& family, int& size, CString& style)
{
    IInfoElem* e = GetInfoElem();
    family = e ? e->tabFontFamily.Get() : "";
    size = e ? e->tabFontSize.ToInt() : 0;
    style = e ? e->tabFontStyle.Get() : "";
}

void CIInfoCtrl::SetTabFont(CString family, int size, CString style)
{
    IInfoElem* e = GetInfoElem();
    if (!e) return;
    e->tabFontFamily = static_cast<const char*>(family);
    e->tabFontSize = IValue(size);
    // The style words are parsed to bits and written out again in lower case, so the element holds
    // one uniform spelling. The element is updated even without a window; only the font itself
    // needs one.
    int bits = 0;
    ParseElemFontStyle(style, bits);
    CString words;
    ElemFontStyleToString(words, bits);
    words.MakeLower();
    e->tabFontStyle = static_cast<const char*>(words);
    if (!m_hWnd) return;
    CString face;
    HFONT chosen = MakeFont(m_tabFont, family, size, words, face);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
    // A new font can change the height of the tabs and so the display area; Redraw fits the pages
    // to it.
    Redraw();
}

void CIInfoCtrl::GetAllowHTML(int& on) { on = GetInfoElem() ? GetInfoElem()->allowHtml : 0; }

void CIInfoCtrl::SetAllowHTML(int on)
{
    if (IInfoElem* e = GetInfoElem()) e->allowHtml = on ? 1 : 0;
    RefreshInfo();
}

void CIInfoCtrl::GetMultiLine(int& on) { on = GetInfoElem() ? GetInfoElem()->multiLine : 0; }

void CIInfoCtrl::SetMultiLine(int on)
{
    if (IInfoElem* e = GetInfoElem()) e->multiLine = on ? 1 : 0;
    if (m_hWnd) {
        if (on)
            ModifyStyle(0, TCS_MULTILINE);
        else
            ModifyStyle(TCS_MULTILINE, 0);
    }
    // Switching between one and several rows of tabs changes the space left for the pages, so they
    // are fitted again.
    Redraw();
}

void CIInfoCtrl::GetOnShow(CString& out) { out = GetInfoElem() ? GetInfoElem()->onShow.Get() : ""; }
void CIInfoCtrl::SetOnShow(CString command)
{
    if (IInfoElem* e = GetInfoElem()) e->onShow = static_cast<const char*>(command);
}
void CIInfoCtrl::GetOnHide(CString& out) { out = GetInfoElem() ? GetInfoElem()->onHide.Get() : ""; }
void CIInfoCtrl::SetOnHide(CString command)
{
    if (IInfoElem* e = GetInfoElem()) e->onHide = static_cast<const char*>(command);
}
void CIInfoCtrl::GetOnTab(CString& out) { out = GetInfoElem() ? GetInfoElem()->onTab.Get() : ""; }
void CIInfoCtrl::SetOnTab(CString command)
{
    if (IInfoElem* e = GetInfoElem()) e->onTab = static_cast<const char*>(command);
}

// ---------------------------------------------------------------------------
// Pages

CRect CIInfoCtrl::DisplayArea() { return TabDisplayArea(this); }

// Compares pointers, not names, and gives -1 for a null or unknown page; the overloads taking a
// page then do nothing.
int CIInfoCtrl::FindPage(CIInfoGrid* page) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[i] == page) return i;
    return -1;
}

void CIInfoCtrl::FitPage(CIInfoGrid* page)
{
    if (!page || !page->GetSafeHwnd() || !m_hWnd) return;
    const CRect r = DisplayArea();
    page->MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
}

// A null page hides them all. The page is fitted before it is shown, so it does not appear at an
// old size. Neither the tab selection nor m_activeIndex is touched here; callers keep those in
// step.
void CIInfoCtrl::ShowPage(CIInfoGrid* page)
{
    if (!m_hWnd) return;
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[i] != page && m_pages[i]->GetSafeHwnd()) m_pages[i]->ShowWindow(SW_HIDE);
    if (m_defaultPage && m_defaultPage != page && m_defaultPage->GetSafeHwnd()) m_defaultPage->ShowWindow(SW_HIDE);
    if (!page || !page->GetSafeHwnd()) return;
    FitPage(page);
    page->ShowWindow(SW_SHOW);
}

// Needs a handler, an element and a command that is not empty; otherwise the change passes
// silently. Callers set m_activeIndex first, so a command that asks for the active index gets the
// new one.
void CIInfoCtrl::RunOnTab()
{
    IInfoElem* e = GetInfoElem();
    if (m_handler && e && !e->onTab.IsEmpty()) m_handler->RunCtrlCommand(this, e->onTab.Get());
}

void CIInfoCtrl::InsertPage(int index, CIInfoGrid* page)
{
    if (!page || !m_hWnd) return;
    // An index out of range means append; AddPage relies on this by passing -1. An index equal to
    // the count also appends.
    if (index < 0 || index > GetPageCount()) index = GetPageCount();
    if (m_defaultPage) {
        // The "Stats" tab has no entry in m_pages. It must go before the first real page arrives,
        // or each tab would stand one place away from its page.
        if (GetPageCount() == 0) DeleteItem(0);
        if (m_defaultPage->GetSafeHwnd()) m_defaultPage->ShowWindow(SW_HIDE);
    }
    InsertItem(index, page->GetName());
    m_pages.InsertAt(index, page);
    // The page may have been created under another window; its position is relative to its parent,
    // so it is moved here before it is fitted.
    if (page->GetSafeHwnd()) page->SetParent(this);
    FitPage(page);
    Sync();
    // A forced update from the control's own element is how the new page receives the fonts and
    // colours already in use. It must follow the array insertion, because the setters walk
    // m_pages.
    Update(m_windowElem, 1);
    // Pages at or after the insertion point move up by one. With page 1 active, inserting at 0
    // makes it 2: the same page, so no command is due if the tab selection has moved with it.
    if (index <= m_activeIndex) ++m_activeIndex;
    int current = GetCurSel();
    if (current < 0) {
        SetCurSel(0);
        current = 0;
    }
    if (current >= GetPageCount()) current = GetPageCount() - 1;
    ShowPage(m_pages[current]);
    // SetCurSel sends no TCN_SELCHANGE, so OnSelChange does not see a selection made by code; the
    // comparison here catches it.
    if (m_activeIndex != current) {
        m_activeIndex = current;
        RunOnTab();
    }
    Redraw();
}

void CIInfoCtrl::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount() || !m_hWnd) return;
    CIInfoGrid* page = m_pages[index];
    // The page is hidden and dropped from the array but not deleted; its creator still has it.
    if (page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
    m_pages.RemoveAt(index);
    DeleteItem(index);
    // With page 2 active, removing 0 makes it 1. Removing the active page itself sets -2, which
    // equals no selection, so whichever page follows runs the on-tab command, even if it takes the
    // same index.
    if (index < m_activeIndex)
        --m_activeIndex;
    else if (index == m_activeIndex)
        m_activeIndex = -2;

    if (GetPageCount() > 0) {
        int current = GetCurSel();
        if (current >= 0 && current < GetPageCount()) {
            ShowPage(m_pages[current]);
        } else {
            // When the tab control is left without a selection, the left neighbour is chosen:
            // after removing 2 it is 1, after removing 0 the new page 0.
            current = index > 0 ? index - 1 : 0;
            if (current >= GetPageCount()) current = 0;
            SetCurSel(current);
            m_pages[current]->SetPanel(&m_pages);
            ShowPage(m_pages[current]);
        }
        if (m_activeIndex != current) {
            m_activeIndex = current;
            RunOnTab();
        }
    } else if (m_defaultPage) {
        // With the last page gone the "Stats" tab returns, undoing what InsertPage did for the
        // first one. No on-tab command runs for it.
        InsertItem(0, "Stats");
        if (m_defaultPage->GetSafeHwnd()) m_defaultPage->SetParent(this);
        ShowPage(m_defaultPage);
    }
}

void CIInfoCtrl::RemovePage(CIInfoGrid* page)
{
    const int i = FindPage(page);
    if (i >= 0) RemovePage(i);
}

// Null while only the default page shows, although a tab may be selected then, because that page
// is not in m_pages. PutText uses this to fall back on it.
CIInfoGrid* CIInfoCtrl::GetActivePage()
{
    if (!m_hWnd) return nullptr;
    const int current = GetCurSel();
    return current >= 0 && current < GetPageCount() ? m_pages[current] : nullptr;
}

void CIInfoCtrl::ActivatePage(int index)
{
    if (!m_hWnd || GetPageCount() == 0) return;
    SetCurSel(index);
    // The selection is read back instead of using the index, so the page shown follows what the
    // tab control accepted. With no selection the shown page stays as it is.
    int current = GetCurSel();
    if (current >= GetPageCount()) current = GetPageCount() - 1;
    if (current >= 0) ShowPage(m_pages[current]);
}

void CIInfoCtrl::ActivatePage(CIInfoGrid* page)
{
    const int i = FindPage(page);
    if (i >= 0) ActivatePage(i);
}

// Both type and name must match, and the name exactly, case included. The first match in tab order
// wins, a null name counts as empty, and without a match nothing changes.
void CIInfoCtrl::ActivatePage(const char* name, int type)
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[i]->GetType() == type && m_pages[i]->GetName() == (name ? name : "")) {
            ActivatePage(i);
            return;
        }
}

// The tab control keeps its own copy of each title from the time of insertion, so renaming a page
// shows on its tab only after this call.
void CIInfoCtrl::RefreshTabs()
{
    if (!m_hWnd) return;
    for (int i = 0; i < GetPageCount(); ++i) {
        CString name = m_pages[i]->GetName();
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        // The item structure wants a writable buffer, so a local copy of the name is lent out and
        // released again; the page's own name is not touched.
        item.pszText = name.GetBuffer(name.GetLength() + 1);
        SetItem(i, &item);
        name.ReleaseBuffer();
    }
}

void CIInfoCtrl::Redraw()
{
    if (!m_hWnd) return;
    if (GetPageCount() == 0) {
        if (m_defaultPage) {
            FitPage(m_defaultPage);
            m_defaultPage->Redraw();
        }
        return;
    }
    // Hidden pages are fitted as well, so rows and columns already suit the area when a page's
    // turn comes.
    for (int i = 0; i < GetPageCount(); ++i) {
        FitPage(m_pages[i]);
        m_pages[i]->Redraw();
    }
}

void CIInfoCtrl::Refresh()
{
    if (CIInfoGrid* page = GetActivePage()) page->Refresh();
}

// ---------------------------------------------------------------------------
// Messages

void CIInfoCtrl::OnSize(UINT type, int cx, int cy)
{
    // The base handles the new size first, since the pages are fitted to the display area that
    // results from it.
    CEnTabCtrl::OnSize(type, cx, cy);
    Redraw();
}

// Painting and erasing go straight to CBaseTabCtrl, passing over CEnTabCtrl.
void CIInfoCtrl::OnPaint() { CBaseTabCtrl::OnPaint(); }
BOOL CIInfoCtrl::OnEraseBkgnd(CDC* dc) { return CBaseTabCtrl::OnEraseBkgnd(dc); }

void CIInfoCtrl::OnSelChange(NMHDR*, LRESULT* result)
{
    if (result) *result = 0;
    // With no pages the selected tab is "Stats", which has no entry in m_pages to show or report.
    if (GetPageCount() == 0) return;
    int current = GetCurSel();
    if (current < 0 || current >= GetPageCount()) return;
    ShowPage(m_pages[current]);
    m_pages[current]->SetPanel(&m_pages);
    // Choosing the tab that is already active still shows the page and calls SetPanel, but does
    // not run the command again.
    if (m_activeIndex != current) {
        m_activeIndex = current;
        RunOnTab();
    }
}
