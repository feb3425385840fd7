/*
 * Hosts up to two panes in a child dialog, with a splitter bar between them only while both sides
 * are filled. Names arrive through Update or the setters, SetSide turns them into pane pointers,
 * and AdjustSplitter makes or removes the bar. ResetSplitter goes from the stored percentage to
 * window places, UpdateSplitterPos from the bar's place back to the percentage. A lock keeps one
 * pane's pixel size in m_lockedSize, which SetLock measures only when the lock changes, so code
 * that moves the split takes the lock off first and puts it back afterwards.
 */
#include "controls/child/IChildCtrl.h"

#include <cstring>

#include "controls/base/ModuleRes.h"
#include "controls/child/ChildRes.h"

// The bar is created with BAR_MESSAGE and this window as its target, so its notices arrive in
// OnBarNotify.
BEGIN_MESSAGE_MAP(CIChildCtrl, CResizableDialog)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_MESSAGE(CIChildCtrl::BAR_MESSAGE, OnBarNotify)
END_MESSAGE_MAP()

namespace {

// Null pointers and children without a window are passed over, so callers need not check which
// sides are filled.
void MoveTo(CWnd* wnd, const CRect& r)
{
    if (wnd && wnd->GetSafeHwnd()) wnd->MoveWindow(&r, TRUE);
}

CSize ClientSize(CWnd* wnd)
{
    CRect r(0, 0, 0, 0);
    if (wnd && wnd->GetSafeHwnd()) wnd->GetClientRect(&r);
    return CSize(r.Width(), r.Height());
}

}  // namespace

CIChildCtrl::CIChildCtrl(int, CWnd* parent, IChildElem* elem)
    : m_elem(nullptr),
      m_message(0),
      m_target(nullptr),
      m_lockedSize(0),
      m_left(nullptr),
      m_right(nullptr),
      m_bar(nullptr)
{
    // The control keeps an element of its own and must have it before Update runs, since Update
    // and the setters return early without one.
    m_elem = new IChildElem();
    // The (hidden) grip is made once the control has its place.
    DeferSizeGrip(TRUE);
    {
        PaneloftResources resources;
        Create(static_cast<UINT>(IDD_SKIN_CHILD), parent);
    }
    ShowSizeGrip(FALSE);
    SetWnd(this);
    SetWindowElem(m_elem);
    IChildElem defaults;
    BeginBuild();
    // Forced, so that each parameter is applied even where it equals the value a new element
    // starts with. Without an element from the caller, plain defaults are applied.
    Update(elem ? elem : &defaults, 1);
    EndBuild();
    DeferSizeGrip(FALSE);
}

// The panes are only let go of here, not deleted. The bar belongs to this class, so its window is
// destroyed and the object deleted while the parent window still exists.
CIChildCtrl::~CIChildCtrl()
{
    AbandonChildren();
    m_left = m_right = nullptr;
    if (m_bar) {
        if (m_bar->GetSafeHwnd()) m_bar->DestroyWindow();
        delete m_bar;
        m_bar = nullptr;
    }
    if (m_hWnd) DestroyWindow();
}

BOOL CIChildCtrl::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // FALSE keeps the dialog manager from moving the focus to the first control.
    return FALSE;
}

// Both are empty because the base versions would end the dialog when Enter or Esc is pressed.
void CIChildCtrl::OnOK() {}
void CIChildCtrl::OnCancel() {}

// The target is kept as a plain pointer that OnCommand uses later, so it has to outlive this
// control or be replaced by another call.
void CIChildCtrl::SetMessage(int message, CWnd* target)
{
    m_message = message;
    m_target = target;
}

// ---------------------------------------------------------------------------
// Update and parameters

void CIChildCtrl::Update(IElem* elem, int force)
{
    IChildElem* n = dynamic_cast<IChildElem*>(elem);
    if (!n || !m_elem) return;
    CIWindowCtrl::Update(elem, force);
    // Compared with the values from before this update: moving a pane to
    // the left clears the right name, which must not bring it back.
    IChildElem before = *m_elem;
    IChildElem* o = &before;
    // The order counts: the panes come first, then the direction and the split, and the lock last,
    // because SetLock measures the pane as the earlier steps have placed it.
    if (force || n->left != o->left) SetLeftWindow(CString(n->left.Get()));
    if (force || n->right != o->right) SetRightWindow(CString(n->right.Get()));
    if (force || n->vertical != o->vertical) SetVertical(n->vertical);
    if (force || n->showSplitter != o->showSplitter) SetShowSplitter(n->showSplitter);
    if (force || n->splitter.Differs(o->splitter)) SetSplitterPos(static_cast<float>(n->splitter.ToDouble()));
    if (force || n->lock != o->lock) SetLock(n->lock.value);
}

void CIChildCtrl::GetLeftWindow(CString& out) { out = m_elem ? m_elem->left.Get() : ""; }
void CIChildCtrl::GetRightWindow(CString& out) { out = m_elem ? m_elem->right.Get() : ""; }
void CIChildCtrl::GetVertical(int& out) { out = m_elem ? m_elem->vertical : 0; }
// Without an element the getters answer with fixed values: empty names, 50 percent, a shown bar
// and no lock.
void CIChildCtrl::GetSplitterPos(float& out) { out = m_elem ? static_cast<float>(m_elem->splitter.ToDouble()) : 50.0f; }
void CIChildCtrl::GetShowSplitter(int& out) { out = m_elem ? m_elem->showSplitter : 1; }
void CIChildCtrl::GetLock(int& out) { out = m_elem ? m_elem->lock.value : 0; }

void CIChildCtrl::SetLeftWindow(CString name) { SetSide(0, name); }
void CIChildCtrl::SetRightWindow(CString name) { SetSide(1, name); }

// Fills or clears one side. The name is stored even when no pane is found for it, so the getters
// still report it. The references side and other stand for the members themselves, so assigning to
// side changes m_left or m_right.
void CIChildCtrl::SetSide(int right, CString name)
{
    if (!m_elem) return;
    CIPaneCtrl*& side = right ? m_right : m_left;
    CIPaneCtrl*& other = right ? m_left : m_right;
    IString& stored = right ? m_elem->right : m_elem->left;
    if (name.IsEmpty() || name == "none") {
        stored = "";
        if (side && side->GetSafeHwnd()) side->ShowWindow(SW_HIDE);
        side = nullptr;
        AdjustSplitter();
        return;
    }
    stored = static_cast<const char*>(name);
    // Without a handler nobody can be asked for a pane, so only the name is recorded and the
    // present pane stays.
    if (!m_handler) return;
    CIPaneCtrl* pane = nullptr;
    // Panes already known under this name are used first; the handler is asked only when the
    // lookup fails.
    if (!LookupChild(name, pane)) {
        PaneRequest request;
        request.keeper = this;
        request.pane = nullptr;
        request.name = name;
        m_handler->FindPane(&request);
        pane = request.pane;
    }
    if (pane && pane == side) return;
    // A pane can stand on one side only, so the other side is emptied first. The empty name takes
    // the short branch above, so the call goes one level deep. It hides the pane, which is shown
    // again below.
    if (pane && pane == other) SetSide(right ? 0 : 1, CString());
    if (side && side->GetSafeHwnd()) side->ShowWindow(SW_HIDE);
    side = nullptr;
    if (pane) {
        SetChild(name, pane);
        side = pane;
        if (pane->GetSafeHwnd()) {
            // The parent is changed before AdjustSplitter places the pane, because MoveWindow
            // takes coordinates of the parent's client area.
            if (pane->GetParent() != this) pane->SetParent(this);
            pane->ShowSizeGrip(FALSE);
            pane->ShowWindow(m_elem->isVisible ? SW_SHOWNA : SW_HIDE);
        }
        pane->SizeChanged();
    }
    AdjustSplitter();
}

// Brings the bar in line with the sides: two panes get a bar, and a single pane loses it and fills
// the client area. Called whenever SetSide has changed a side.
void CIChildCtrl::AdjustSplitter()
{
    if (!m_hWnd) return;
    const int visible = m_elem ? m_elem->isVisible : 0;
    RemoveAllAnchors();
    // Only a shown window switches redrawing: switched on, it would show.
    const int held = HoldRedraw(this);
    if (m_left && m_right) {
        if (!m_bar) {
            m_bar = new CSplitterBar();
            m_bar->SetMargin(0);
            m_bar->SetVisible(m_elem->showSplitter);
            unsigned long colour = 0;
            int def = 0;
            GetBgCol(colour, def);
            // The size is a placeholder; ResetSplitter below gives the bar its real place.
            CRect r(0, 0, 1, 1);
            m_bar->Create(WS_CHILD | (visible ? WS_VISIBLE : 0), r, this, BAR_ID, m_elem->vertical ? 0 : 1,
                          BAR_MESSAGE, this);
            // Sets the colour just read once more, because SetBgCol passes it on to the bar only
            // now that m_bar exists.
            SetBgCol(colour, def);
        }
        m_bar->SetPanes(m_left, m_right);
        ResetSplitter();
    } else {
        if (m_bar) {
            if (m_bar->GetSafeHwnd()) m_bar->DestroyWindow();
            delete m_bar;
            m_bar = nullptr;
        }
        CRect client;
        GetClientRect(&client);
        for (CIPaneCtrl* pane : {m_left, m_right})
            if (pane && pane->GetSafeHwnd()) {
                MoveTo(pane, client);
                pane->ResetLayout();
            }
    }
    InitLayout();
    ReleaseRedraw(this, held);
    // Whatever was due for painting while redrawing was held is lost, so the bar, the panes and
    // the control are all marked again.
    if (held) {
        if (m_bar && m_bar->GetSafeHwnd()) m_bar->Invalidate(TRUE);
        if (m_left) m_left->InvalidateAll();
        if (m_right) m_right->InvalidateAll();
        Invalidate(TRUE);
    }
}

int CIChildCtrl::Extent()
{
    CSize c = ClientSize(this);
    return m_elem && m_elem->vertical ? c.cx : c.cy;
}

// Places both panes and the bar from the stored percentage; without a bar it does nothing. For a
// client 204 wide, a frame metric of 4 and lock 1 at 50 pixels, the first pane runs from 0 to 50,
// the bar to 54 and the second pane to 204.
void CIChildCtrl::ResetSplitter()
{
    if (!m_bar || !m_hWnd || !m_elem) return;
    CRect client;
    GetClientRect(&client);
    const bool vertical = m_elem->vertical != 0;
    const int m = ::GetSystemMetrics(vertical ? SM_CXFRAME : SM_CYFRAME);
    ChildSplit c = LayoutChildSplit(vertical ? client.Width() : client.Height(), m, m_elem->showSplitter,
                                    m_elem->splitter, m_elem->lock.value, m_lockedSize, m_left && m_right);
    // A locked pane keeps its pixels, so the percentage has to follow: 50 of 200 pixels is stored
    // as 25.
    if (c.rewritten) m_elem->splitter = c.value;
    CRect a, b, bar;
    if (vertical) {
        a = CRect(0, 0, c.s, client.bottom);
        b = CRect(c.s + c.t, 0, client.right, client.bottom);
        bar = CRect(c.barStart, 0, c.barEnd, client.bottom);
    } else {
        a = CRect(0, 0, client.right, c.s);
        b = CRect(0, c.s + c.t, client.right, client.bottom);
        bar = CRect(0, c.barStart, client.right, c.barEnd);
    }
    MoveTo(m_left, a);
    MoveTo(m_right, b);
    MoveTo(m_bar, bar);
    // A hidden control is drawn whole, panes and all, when it shows.
    if (!(GetStyle() & WS_VISIBLE)) return;
    if (c.t > 0 && m_bar->GetSafeHwnd()) m_bar->Invalidate(TRUE);
    if (m_left && m_left->GetSafeHwnd()) m_left->Invalidate(TRUE);
    if (m_right && m_right->GetSafeHwnd()) m_right->Invalidate(TRUE);
    Invalidate(TRUE);
}

// The reverse of ResetSplitter, reading where the bar's window really is. A bar from 50 to 54 in a
// client 204 wide has 50 pixels before and 150 after it, which gives 25.
void CIChildCtrl::UpdateSplitterPos()
{
    if (!m_bar || !m_bar->GetSafeHwnd() || !m_elem) return;
    CRect bar, client;
    m_bar->GetWindowRect(&bar);
    ScreenToClient(&bar);
    GetClientRect(&client);
    int before, after;
    if (m_elem->vertical) {
        before = bar.left - client.left;
        after = client.right - bar.right;
    } else {
        before = bar.top - client.top;
        after = client.bottom - bar.bottom;
    }
    m_elem->splitter = SplitFromBar(before, after);
}

void CIChildCtrl::SetLock(int lock)
{
    if (!m_elem) return;
    // The size is measured only when the lock changes to 1 or 2. Setting the same lock again keeps
    // the old m_lockedSize, so a caller who wants a new measure sets 0 in between.
    if ((lock == 1 || lock == 2) && lock != m_elem->lock.value) {
        const bool vertical = m_elem->vertical != 0;
        CIPaneCtrl* pane = lock == 1 ? m_left : m_right;
        if (pane && pane->GetSafeHwnd()) {
            CSize c = ClientSize(pane);
            m_lockedSize = vertical ? c.cx : c.cy;
        } else {
            // With no pane to measure, the size comes from the percentage: an extent of 300 at 25
            // percent gives 75 for lock 1 and 225 for lock 2.
            m_lockedSize = LockedSizeWithoutPane(lock, Extent(), m_elem->splitter);
        }
    }
    m_elem->lock.table = &lockTable;
    m_elem->lock.value = lock;
}

void CIChildCtrl::SetSplitterPos(float pos)
{
    if (!m_elem) return;
    m_elem->splitter = SplitterValue(static_cast<double>(pos));
    const int lock = m_elem->lock.value;
    if (lock) {
        // With the lock on, ResetSplitter would work the percentage out of m_lockedSize and
        // overwrite the new position. Putting the lock back afterwards measures the pane at its
        // new size.
        SetLock(0);
        ResetSplitter();
        SetLock(lock);
    } else {
        ResetSplitter();
    }
}

void CIChildCtrl::SetVertical(int vertical)
{
    if (!m_elem) return;
    // Both values are reduced to 0 or 1 first, so 1 and another nonzero value count as the same
    // direction.
    if ((m_elem->vertical ? 1 : 0) == (vertical ? 1 : 0)) return;
    m_elem->vertical = vertical ? 1 : 0;
    if (!m_bar) return;
    m_bar->SetHorizontal(vertical ? 0 : 1);
    ResetSplitter();
    if (m_bar->GetSafeHwnd()) m_bar->Invalidate(TRUE);
    if (m_left) m_left->InvalidateAll();
    if (m_right) m_right->InvalidateAll();
    if (m_hWnd) Invalidate(TRUE);
    SizeChanged();
}

void CIChildCtrl::SetShowSplitter(int show)
{
    if (!m_elem) return;
    m_elem->showSplitter = show ? 1 : 0;
    if (m_bar) m_bar->SetVisible(m_elem->showSplitter);
    ResetSplitter();
}

void CIChildCtrl::GetBgCol(unsigned long& colour, int& isDefault) { CIWindowCtrl::GetBgCol(colour, isDefault); }

void CIChildCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    if (m_bar) {
        unsigned long c = 0;
        int def = 0;
        // Read back instead of passing colour on, so the bar gets what the getter reports after
        // the base class has stored the setting.
        GetBgCol(c, def);
        m_bar->SetColor(c);
    }
}

void CIChildCtrl::SetVisibleFlag(int visible)
{
    if (!m_elem) return;
    if (m_building) {
        // Shown once at the end of the build; its panes show as they come.
        CIWindowCtrl::SetVisibleFlag(visible);
        return;
    }
    if (m_hWnd) ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    m_elem->isVisible = visible ? 1 : 0;
    ForceRedraw();
    // Hiding needs no more work, since child windows disappear together with their parent.
    if (!visible) return;
    if (m_bar && m_bar->GetSafeHwnd() && m_bar->IsVisible()) {
        m_bar->ShowWindow(SW_SHOWNA);
        m_bar->Invalidate(TRUE);
    }
    for (CIPaneCtrl* pane : {m_left, m_right})
        if (pane && pane->GetSafeHwnd()) {
            pane->ShowWindow(SW_SHOWNA);
            pane->InvalidateAll();
        }
}

void CIChildCtrl::InvalidateAll()
{
    if (!m_hWnd) return;
    Invalidate(TRUE);
    if (m_bar && m_bar->GetSafeHwnd()) m_bar->Invalidate(TRUE);
    if (m_left) m_left->InvalidateAll();
    if (m_right) m_right->InvalidateAll();
}

void CIChildCtrl::SizeChanged()
{
    CIWindowCtrl::SizeChanged();
    if (m_left) m_left->SizeChanged();
    if (m_right) m_right->SizeChanged();
}

// ---------------------------------------------------------------------------
// Keeper hooks

void CIChildCtrl::ChildAdopted(const char* name)
{
    CIPaneCtrl* pane = nullptr;
    if (!LookupChild(name, pane)) return;
    // The side is cleared through its setter, so the pane is hidden, the stored name emptied and
    // the bar removed. The null test matters because an empty side is null as well.
    if (pane && pane == m_left) SetLeftWindow(CString());
    if (pane && pane == m_right) SetRightWindow(CString());
    SetChild(name, nullptr);
}

int CIChildCtrl::ChildIsVisible(const char* name)
{
    CIPaneCtrl* pane = nullptr;
    // Visible here means placed on one of the two sides; whether the window itself is shown is not
    // asked.
    if (!LookupChild(name, pane) || !pane) return 0;
    return pane == m_left || pane == m_right;
}

// ---------------------------------------------------------------------------
// Messages

BOOL CIChildCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A high word of 0 is a menu choice or a button click. With a message and target set, such a
    // command stops here and travels on as a posted message, with the id and this control as its
    // parameters.
    if (m_message && m_target && HIWORD(wParam) == 0) {
        // Id 0 means "close" to the program: a control's command never posts it.
        if (LOWORD(wParam) != 0 && m_target->GetSafeHwnd())
            m_target->PostMessage(static_cast<UINT>(m_message), LOWORD(wParam),
                                  reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
        return TRUE;
    }
    return CResizableDialog::OnCommand(wParam, lParam);
}

BOOL CIChildCtrl::PreTranslateMessage(MSG* msg)
{
    // The range begins at WM_KEYDOWN, so the handler sees keys before the dialog uses them for its
    // own navigation.
    if (m_handler && msg->message >= 0x100 && msg->message <= 0x108 && m_handler->TranslateKey(msg, 0))
        return TRUE;
    return CResizableDialog::PreTranslateMessage(msg);
}

void CIChildCtrl::OnSize(UINT type, int cx, int cy)
{
    if (type == SIZE_MINIMIZED) return;
    CResizableDialog::OnSize(type, cx, cy);
    // With a lock this is where the pane keeps its size: when the client grows from 204 to 404
    // with a metric of 4, 50 locked pixels become 12.5 percent of 400 and the edge stays at 50.
    if (m_bar) {
        ResetSplitter();
    } else if (CIPaneCtrl* only = m_left ? m_left : m_right) {
        CRect client;
        GetClientRect(&client);
        MoveTo(only, client);
        only->InvalidateAll();
    }
    // A hidden window is drawn whole when it shows.
    if (::IsWindowVisible(m_hWnd)) Invalidate(TRUE);
}

BOOL CIChildCtrl::OnEraseBkgnd(CDC* dc)
{
    // The panes and the bar cover the client area, so erasing beneath them would only flicker.
    // TRUE tells Windows that the background is done.
    if (m_left || m_right) return TRUE;
    unsigned long colour = 0;
    int def = 0;
    GetBgCol(colour, def);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, def ? ::GetSysColor(COLOR_BTNFACE) : static_cast<COLORREF>(colour & 0xFFFFFF));
    return TRUE;
}

LRESULT CIChildCtrl::OnBarNotify(WPARAM, LPARAM lParam)
{
    if (!m_bar) return 0;
    if (m_bar->GetSafeHwnd()) m_bar->Invalidate(TRUE);
    if (m_left) m_left->InvalidateAll();
    if (m_right) m_right->InvalidateAll();
    Invalidate(TRUE);
    const int lock = m_elem ? m_elem->lock.value : 0;
    // The lock comes off so that setting it again measures the pane as the drag left it. Otherwise
    // m_lockedSize would keep the old size and the next ResetSplitter would undo the drag.
    if (lock) SetLock(0);
    UpdateSplitterPos();
    if (lock) SetLock(lock);
    InitLayout();
    // The panes hear of the new size once, at the end of the drag, and not with each step.
    if (lParam == CSplitterBar::DRAG_END) SizeChanged();
    return 0;
}
