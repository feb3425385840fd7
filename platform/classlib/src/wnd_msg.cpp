// Message-map search and dispatch, commands, notifications, reflection,
// command-UI updates, the pre-translate walk and the modal loop.
#include "cl_helpers.h"
#include "cl_wnd.h"

#include <windowsx.h>

// ---- CCmdTarget ----

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

// The search functions below walk from a derived class's map to its base through pfnGetBaseMap.
// This map ends that chain: its base pointer is null and its only entry is the terminator, so a
// search that gets here finds nothing and stops.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_EVENTSINKMAP* CCmdTarget::GetThisEventSinkMap()
{
    static const AFX_EVENTSINKMAP_ENTRY entries[] = {{0, 0, nullptr, 0, nullptr}};
    static const AFX_EVENTSINKMAP map = {nullptr, entries};
    return &map;
}
const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const { return GetThisEventSinkMap(); }

// Searches this class's sink map first and then each base map, so a derived entry hides a base
// entry with the same control ID and dispid. A zero nCtrlID ends a table, which means a control
// with ID 0 cannot have an entry.
const AFX_EVENTSINKMAP_ENTRY* CCmdTarget::FindEventSinkEntry(UINT nCtrlID, LONG dispid) const
{
    for (const AFX_EVENTSINKMAP* m = GetEventSinkMap(); m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr)
        for (const AFX_EVENTSINKMAP_ENTRY* e = m->lpEntries; e->nCtrlID; ++e)
            if (e->nCtrlID == nCtrlID && e->dispid == dispid)
                return e;
    return nullptr;
}

// Walks the maps from pMap towards the base and returns the first match, so a derived handler wins
// over a base one, and an earlier entry wins over a later one in the same table. Message and code
// must match exactly, while the ID only has to lie within nID..nLastID inclusive: an entry for
// 100..109 accepts 105. Plain window messages are looked up with code 0 and ID 0, so their entries
// must cover ID 0.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID)
{
    for (const AFX_MSGMAP* m = pMap; m; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = m->lpEntries; e->nSig != AfxSig_end; ++e)
            if (e->nMessage == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
    return nullptr;
}

// Turns the generic pointer stored in a map entry back into the member function type that the
// entry's nSig stands for. Nothing checks the match at run time: an entry whose nSig differs from
// its handler's real signature would be called with the wrong arguments.
template <typename PMF> static PMF As(AFX_PMSG p) { return ClPmfCast<PMF>(p); }

// Finds the entry for a command ID and code, then calls it with the arguments its signature asks
// for. TRUE means the command is finished; FALSE lets the caller go on to another target. Update
// requests take the same path, with CN_UPDATE_COMMAND_UI as the code and the CCmdUI in pExtra.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_COMMAND, (UINT)nCode, nID);
    if (!e)
        return FALSE;
    // With pHandlerInfo the call is only a question: it reports who would handle the command and
    // runs nothing. DoUpdate depends on this to test for a handler without executing the command.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
    }
    switch (e->nSig) {
    case AfxSig_vv:
        (this->*As<void (CCmdTarget::*)()>(e->pfn))();
        return TRUE;
    // The handler's own return value decides here, so a handler that returns FALSE declines the
    // command and routing continues.
    case AfxSig_bv:
        return (this->*As<BOOL (CCmdTarget::*)()>(e->pfn))();
    case AfxSig_vw:
        (this->*As<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
        return TRUE;
    case AfxSig_bw:
        return (this->*As<BOOL (CCmdTarget::*)(UINT)>(e->pfn))(nID);
    case AfxSig_cmdui: {
        CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (!pCmdUI)
            return FALSE;
        // Cleared before the call so that a value left by an earlier handler has no effect. A
        // handler that sets it to TRUE makes this function return FALSE, and the update is then
        // offered to the next target.
        pCmdUI->m_bContinueRouting = FALSE;
        (this->*As<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))(pCmdUI);
        return !pCmdUI->m_bContinueRouting;
    }
    }
    return FALSE;
}

// ---- CCmdUI ----

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr), m_hMenu(nullptr),
      m_nIndexMax(0), m_bEnableChanged(FALSE), m_bContinueRouting(FALSE)
{
}

// The menu being updated: m_pMenu when a caller set it, else m_hMenu.
static HMENU MenuOf(const CCmdUI* ui)
{
    // A wrapper without a handle falls through to m_hMenu instead of giving a null menu.
    if (ui->m_pMenu)
        if (HMENU h = ClHandleFromMenu(ui->m_pMenu))
            return h;
    return ui->m_hMenu;
}

// Applies the state to a menu item if a menu is set, otherwise to the control in m_pOther. Menu
// items are addressed by position, so m_nIndex must be the item's current position and not its
// command ID.
void CCmdUI::Enable(BOOL bOn)
{
    if (HMENU h = MenuOf(this)) {
        ::EnableMenuItem(h, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        HWND hCtl = m_pOther->m_hWnd;
        // A disabled window that keeps the focus would swallow the keyboard, so the focus moves to
        // the next control in the parent before the control is disabled.
        if (!bOn && ::GetFocus() == hCtl) {
            HWND hParent = ::GetParent(hCtl);
            if (hParent)
                ::SendMessageA(hParent, WM_NEXTDLGCTL, 0, FALSE);
        }
        ::EnableWindow(hCtl, bOn);
    }
    // Tells DoUpdate that the handler has chosen the enabled state itself. It is set for TRUE and
    // FALSE alike, so an explicit Enable(TRUE) also prevents automatic disabling.
    m_bEnableChanged = TRUE;
}

// For a menu, every nonzero value shows the same check mark. A control receives nCheck unchanged,
// so 2 can select the indeterminate state of a three-state button.
void CCmdUI::SetCheck(int nCheck)
{
    if (HMENU h = MenuOf(this)) {
        ::CheckMenuItem(h, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        // BM_SETCHECK has a meaning only for buttons, so the control is first asked whether it is
        // one. Other kinds of control are left alone.
        if (::SendMessageA(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
            ::SendMessageA(m_pOther->m_hWnd, BM_SETCHECK, (WPARAM)nCheck, 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCSTR lpszText)
{
    if (HMENU h = MenuOf(this)) {
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof mii;
        // Only the string is marked as valid, so the item's ID, state and submenu stay as they
        // were.
        mii.fMask = MIIM_STRING;
        mii.dwTypeData = const_cast<LPSTR>(lpszText ? lpszText : "");
        ::SetMenuItemInfoA(h, m_nIndex, TRUE, &mii);
    } else if (m_pOther) {
        char old[512];
        ::GetWindowTextA(m_pOther->m_hWnd, old, sizeof old);
        // Updates can run on every idle pass, so the text is set only when it differs, which
        // avoids needless repainting. The buffer holds 511 characters and a terminator; a longer
        // current text is cut, compares as different and is set again. A null lpszText counts as
        // empty text.
        if (lstrcmpA(old, lpszText ? lpszText : "") != 0)
            ::SetWindowTextA(m_pOther->m_hWnd, lpszText ? lpszText : "");
    }
}

// Sends the update request to pTarget, and the handler answers by calling Enable, SetCheck or
// SetText on this object. The result is TRUE if a handler took the request, and also when there is
// no target or the ID is 0, as there is nothing to route.
BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget || m_nID == 0)
        return TRUE;
    // The object is reused for many items, so the flag left by the previous item has to be cleared
    // before the handler runs.
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
    // If no handler called Enable, a second, query-only call asks whether anything handles the
    // command itself. The item is disabled only if nothing does. An update handler that only sets
    // a check mark therefore leaves a working command enabled.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = {};
        if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info))
            Enable(FALSE);
    }
    return bResult;
}

// Visits the items of one menu by position and updates each through a single shared CCmdUI. Pop-up
// entries are skipped and not entered, so a submenu needs its own call.
void AfxUpdateMenuCommandUI(CCmdTarget* pTarget, HMENU hMenu, BOOL bDisableIfNoHandler)
{
    if (!pTarget || !hMenu)
        return;
    CCmdUI state;
    state.m_hMenu = hMenu;
    state.m_pMenu = ClMenuFromHandle(hMenu);
    state.m_nIndexMax = (UINT)::GetMenuItemCount(hMenu);
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        UINT id = ::GetMenuItemID(hMenu, (int)state.m_nIndex);
        if (id == 0 || id == (UINT)-1)
            continue; // separator or pop-up
        state.m_nID = id;
        state.m_pSubMenu = nullptr;
        // Items with IDs from 0xF000 up are still offered to update handlers, but are not disabled
        // for lack of a command handler.
        state.DoUpdate(pTarget, bDisableIfNoHandler && id < 0xF000);
        // A handler may have removed items.
        UINT count = (UINT)::GetMenuItemCount(hMenu);
        // Steps back by the number of items removed, so that the loop's increment lands on the
        // item that moved into the gap. With 5 items, if the handler at position 2 removes its own
        // item, count is 4 and the index becomes 1; the increment then gives 2, the former item 3.
        // At position 0 the unsigned index wraps round and the increment brings it back to 0.
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= state.m_nIndexMax - count;
            // Passes over items that carry the ID just handled, so that they are not updated a
            // second time.
            while (state.m_nIndex < count && ::GetMenuItemID(hMenu, (int)state.m_nIndex) == id)
                ++state.m_nIndex;
        }
        // Also covers growth: items inserted by a handler raise the limit, and the loop still
        // reaches the end of the menu.
        state.m_nIndexMax = count;
    }
}

// Runs the same update for each direct child window. No menu is set in the shared state, so
// Enable, SetCheck and SetText act on the control in m_pOther.
void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    CCmdUI state;
    for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetNextWindow(h, GW_HWNDNEXT)) {
        state.m_nID = (UINT)::GetDlgCtrlID(h);
        state.m_pOther = FromHandle(h);
        // Default push buttons and static texts have no command state of their own.
        if (state.m_nID == 0 || state.m_nID == (UINT)-1)
            continue;
        // Only IDs from 0x8000 to 0xEFFF can be disabled automatically. A control with ID 100 and
        // no handler keeps its state, because its owner may manage it without command routing.
        state.DoUpdate(pTarget, bDisableIfNoHndler && state.m_nID >= 0x8000 && state.m_nID < 0xF000);
    }
}

// ---- window message dispatch ----

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A value left here by a failed dispatch does not matter, since DefWindowProc's result
    // replaces it.
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

// Offers a message that was sent to a parent back to the child control it concerns. Only a child
// with a permanent CWnd is asked, because only such an object can have a class with its own
// handlers. pResult may be null and is written only if the child handled the message.
static BOOL ReflectTo(HWND hChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CWnd* pChild = CWnd::FromHandlePermanent(hChild);
    if (!pChild)
        return FALSE;
    LRESULT r = 0;
    BOOL handled = pChild->OnChildNotify(message, wParam, lParam, &r);
    if (handled && pResult)
        *pResult = r;
    return handled;
}

// Routes commands and notifications to their own functions, gives the child control first refusal
// on control-related messages, and then searches this window's map. On FALSE the caller must run
// the default processing. pResult must not be null here.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    UINT mapMsg = message;
    switch (message) {
    case WM_COMMAND:
        // Commands and notifications do not reach the map search at the end of this function,
        // because their entries are matched by code and ID as well.
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    case WM_NOTIFY: {
        NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
        if (!p || !OnNotify(wParam, lParam, &lResult))
            return FALSE;
        *pResult = lResult;
        return TRUE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        if (ReflectTo(reinterpret_cast<HWND>(lParam), message, wParam, lParam, pResult))
            return TRUE;
        // The seven colour messages share one map entry. Only the search uses the substitute
        // number; DispatchEntry still gets the original message, from which it works out the
        // control type.
        mapMsg = CL_WM_CTLCOLOR;
        break;
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        // For a menu item, hwndItem holds a menu handle and not a window, so menus go straight to
        // this window's own handler.
        if (dis && dis->CtlType != ODT_MENU && ReflectTo(dis->hwndItem, message, wParam, lParam, pResult)) {
            *pResult = TRUE;
            return TRUE;
        }
        break;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        // This structure carries no window handle, so the child is found through its control ID.
        if (mis && mis->CtlType != ODT_MENU &&
            ReflectTo(::GetDlgItem(m_hWnd, (int)mis->CtlID), message, wParam, lParam, pResult)) {
            *pResult = TRUE;
            return TRUE;
        }
        break;
    }
    case WM_COMPAREITEM: {
        auto* cis = reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam);
        // Unlike the other owner-draw messages, the child's result is kept, because it is the sort
        // order of the two items.
        if (cis && ReflectTo(cis->hwndItem, message, wParam, lParam, pResult))
            return TRUE;
        break;
    }
    case WM_DELETEITEM: {
        auto* dis = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam);
        if (dis && ReflectTo(dis->hwndItem, message, wParam, lParam, pResult)) {
            *pResult = TRUE;
            return TRUE;
        }
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // lParam is null when the message comes from the window's own scroll bar, and then there
        // is no child to ask.
        if (lParam && ReflectTo(reinterpret_cast<HWND>(lParam), message, wParam, lParam, pResult))
            return TRUE;
        break;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), mapMsg, 0, 0);
    if (!e)
        return FALSE;
    return DispatchEntry(e, message, wParam, lParam, pResult);
}

// Unpacks wParam and lParam as the entry's signature demands and calls the handler. The return
// value says whether the message was handled, while the handler's own value goes to *pResult: a
// BOOL handler that returns FALSE still counts as having handled the message. *pResult is left
// untouched when this returns FALSE.
BOOL CWnd::DispatchEntry(const AFX_MSGMAP_ENTRY* e, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    AFX_PMSG pfn = e->pfn;
    // The stored pointers are cast to members of CCmdTarget, so the calls are made through a
    // pointer of that type.
    CCmdTarget* self = this;
    switch (e->nSig) {
    case AfxSig_vv:
        (self->*As<void (CCmdTarget::*)()>(pfn))();
        break;
    case AfxSig_bv:
        r = (self->*As<BOOL (CCmdTarget::*)()>(pfn))();
        break;
    case AfxSig_wv:
        r = (self->*As<UINT (CCmdTarget::*)()>(pfn))();
        break;
    case AfxSig_vw:
        (self->*As<void (CCmdTarget::*)(UINT)>(pfn))((UINT)wParam);
        break;
    case AfxSig_vb:
        (self->*As<void (CCmdTarget::*)(BOOL)>(pfn))((BOOL)wParam);
        break;
    case AfxSig_vt:
        (self->*As<void (CCmdTarget::*)(UINT_PTR)>(pfn))((UINT_PTR)wParam);
        break;
    // Coordinates are sign-extended, since they can be negative on a monitor left of or above the
    // primary one: a low word of 0xFFFF becomes -1, where LOWORD would give 65535.
    case AfxSig_vii:
        (self->*As<void (CCmdTarget::*)(int, int)>(pfn))(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    // Here the two words are taken as unsigned, so a value of 40000 stays 40000.
    case AfxSig_vwii:
        (self->*As<void (CCmdTarget::*)(UINT, int, int)>(pfn))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vwp:
        (self->*As<void (CCmdTarget::*)(UINT, CPoint)>(pfn))((UINT)wParam,
                                                             CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        break;
    case AfxSig_vwww:
        (self->*As<void (CCmdTarget::*)(UINT, UINT, UINT)>(pfn))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vwl:
        (self->*As<void (CCmdTarget::*)(UINT, LPARAM)>(pfn))((UINT)wParam, lParam);
        break;
    case AfxSig_vbw:
        (self->*As<void (CCmdTarget::*)(BOOL, UINT)>(pfn))((BOOL)wParam, (UINT)lParam);
        break;
    case AfxSig_vbh:
        (self->*As<void (CCmdTarget::*)(BOOL, DWORD)>(pfn))((BOOL)wParam, (DWORD)lParam);
        break;
    case AfxSig_lwl:
        r = (self->*As<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
        break;
    case AfxSig_lp:
        r = (self->*As<LRESULT (CCmdTarget::*)(CPoint)>(pfn))(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        break;
    // The int result is widened with its sign, so a create handler's -1 reaches the system as -1
    // and stops the creation.
    case AfxSig_is:
        r = (self->*As<int (CCmdTarget::*)(LPCREATESTRUCT)>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_bD:
        r = (self->*As<BOOL (CCmdTarget::*)(CDC*)>(pfn))(ClDCFromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case AfxSig_hDWw: {
        // The seven messages have consecutive numbers in the order of the CTLCOLOR_ constants, so
        // the subtraction gives the type: WM_CTLCOLOREDIT, 0x0133, minus 0x0132 is 1,
        // CTLCOLOR_EDIT. If the message is CL_WM_CTLCOLOR itself, the type is read from the high
        // word of lParam.
        UINT nCtlColor = message == CL_WM_CTLCOLOR ? (UINT)HIWORD(lParam) : message - WM_CTLCOLORMSGBOX;
        r = (LRESULT)(self->*As<HBRUSH (CCmdTarget::*)(CDC*, CWnd*, UINT)>(pfn))(
            ClDCFromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)), nCtlColor);
        break;
    }
    case AfxSig_hDw: {
        HBRUSH h = (self->*As<HBRUSH (CCmdTarget::*)(CDC*, UINT)>(pfn))(ClDCFromHandle(reinterpret_cast<HDC>(wParam)),
                                                                          message - WM_CTLCOLORMSGBOX);
        if (!h)
            return FALSE; // no brush: the parent decides
        r = (LRESULT)h;
        break;
    }
    case AfxSig_bWww:
        r = (self->*As<BOOL (CCmdTarget::*)(CWnd*, UINT, UINT)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                                       LOWORD(lParam), HIWORD(lParam));
        break;
    // The cast to short keeps the direction of the wheel: a high word of 0xFF88 is -120, one notch
    // towards the user.
    case AfxSig_bwsp:
        r = (self->*As<BOOL (CCmdTarget::*)(UINT, short, CPoint)>(pfn))(
            LOWORD(wParam), (short)HIWORD(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        break;
    case AfxSig_vwwS:
        (self->*As<void (CCmdTarget::*)(UINT, UINT, CScrollBar*)>(pfn))(
            LOWORD(wParam), (UINT)(short)HIWORD(wParam),
            reinterpret_cast<CScrollBar*>(lParam ? FromHandle(reinterpret_cast<HWND>(lParam)) : nullptr));
        break;
    case AfxSig_vww:
        (self->*As<void (CCmdTarget::*)(UINT, UINT)>(pfn))(LOWORD(wParam), (UINT)(short)HIWORD(wParam));
        break;
    case AfxSig_vwWb:
        (self->*As<void (CCmdTarget::*)(UINT, CWnd*, BOOL)>(pfn))(
            LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), (BOOL)HIWORD(wParam));
        break;
    case AfxSig_vW: {
        // WM_CAPTURECHANGED passes the other window in lParam, whereas the remaining messages with
        // this signature are read from wParam.
        HWND h = reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? lParam : (LPARAM)wParam);
        (self->*As<void (CCmdTarget::*)(CWnd*)>(pfn))(FromHandle(h));
        break;
    }
    case AfxSig_vWp:
        (self->*As<void (CCmdTarget::*)(CWnd*, CPoint)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)),
                                                               CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        break;
    case AfxSig_vPOS:
        (self->*As<void (CCmdTarget::*)(WINDOWPOS*)>(pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case AfxSig_vMMI:
        (self->*As<void (CCmdTarget::*)(MINMAXINFO*)>(pfn))(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case AfxSig_lwwM:
        r = (self->*As<LRESULT (CCmdTarget::*)(UINT, UINT, CMenu*)>(pfn))(
            LOWORD(wParam), HIWORD(wParam), ClMenuFromHandle(reinterpret_cast<HMENU>(lParam)));
        break;
    case AfxSig_vMwb:
        (self->*As<void (CCmdTarget::*)(CMenu*, UINT, BOOL)>(pfn))(ClMenuFromHandle(reinterpret_cast<HMENU>(wParam)),
                                                                   LOWORD(lParam), (BOOL)HIWORD(lParam));
        break;
    case AfxSig_viMIS:
        (self->*As<void (CCmdTarget::*)(int, LPMEASUREITEMSTRUCT)>(pfn))(
            (int)wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        // The handler returns nothing, so TRUE is supplied to tell the system that the message was
        // processed. The cases below that set TRUE do the same.
        r = TRUE;
        break;
    case AfxSig_viDIS:
        (self->*As<void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT)>(pfn))((int)wParam,
                                                                     reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        r = TRUE;
        break;
    case AfxSig_vMIS:
        (self->*As<void (CCmdTarget::*)(LPMEASUREITEMSTRUCT)>(pfn))(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        r = TRUE;
        break;
    case AfxSig_vDIS:
        (self->*As<void (CCmdTarget::*)(LPDRAWITEMSTRUCT)>(pfn))(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        r = TRUE;
        break;
    case AfxSig_vSIZING:
        (self->*As<void (CCmdTarget::*)(UINT, LPRECT)>(pfn))((UINT)wParam, reinterpret_cast<LPRECT>(lParam));
        r = TRUE;
        break;
    case AfxSig_vHELPINFO:
        r = (self->*As<BOOL (CCmdTarget::*)(HELPINFO*)>(pfn))(reinterpret_cast<HELPINFO*>(lParam));
        break;
    // An entry with a signature not listed here counts as unhandled, so the message goes on to the
    // default processing.
    default:
        return FALSE;
    }
    *pResult = r;
    return TRUE;
}

// Splits wParam into ID and code and routes the command through OnCmdMsg. For example, 0x00050064
// from a control is ID 100 with code 5. A null lParam marks a menu or accelerator command, and
// both codes become CN_COMMAND so that one entry serves the two.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hCtl = reinterpret_cast<HWND>(lParam);
    if (!hCtl) {
        // A menu item (code 0) or an accelerator (code 1).
        if (nCode == 0 || nCode == 1)
            nCode = CN_COMMAND;
    } else {
        // The control may handle its own notification first.
        if (ReflectTo(hCtl, WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// Offers the notification to the control that sent it, then looks it up in this window's map by
// code and control ID. The header must not be null; OnWndMsg checks that before calling.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
    if (ReflectTo(p->hwndFrom, WM_NOTIFY, p->idFrom, lParam, pResult))
        return TRUE;
    UINT nID = (UINT)p->idFrom;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_NOTIFY, (UINT)p->code, nID);
    if (!e)
        return FALSE;
    LRESULT dummy = 0;
    if (!pResult)
        pResult = &dummy;
    CCmdTarget* self = this;
    switch (e->nSig) {
    case AfxSig_vNMHDRpl:
        (self->*As<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(p, pResult);
        return TRUE;
    case AfxSig_vwNMHDRpl:
        (self->*As<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, p, pResult);
        return TRUE;
    // This form can decline: FALSE leaves the notification unhandled, while the two void forms
    // above always count as handled.
    case AfxSig_bwNMHDRpl:
        return (self->*As<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, p, pResult);
    }
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs in the child control and looks up the message in the child's own map, moved up by
// WM_REFLECT_BASE. The offset keeps a control's handler for its own notifications apart from one
// for messages its children send. The search uses ID 0, because the control does not need to know
// the ID its parent gave it.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    // OnCommand passes no result pointer, but the handlers and DispatchEntry write through it.
    if (!pResult)
        pResult = &dummy;
    CCmdTarget* self = this;
    switch (message) {
    case WM_COMMAND: {
        const AFX_MSGMAP_ENTRY* e =
            FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        if (!e)
            return FALSE;
        // Any other signature is called as a void function without arguments and counts as
        // handled, so a reflected command entry must have one of these two forms.
        if (e->nSig == AfxSig_bv)
            return (self->*As<BOOL (CCmdTarget::*)()>(e->pfn))();
        (self->*As<void (CCmdTarget::*)()>(e->pfn))();
        return TRUE;
    }
    case WM_NOTIFY: {
        NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
        const AFX_MSGMAP_ENTRY* e =
            FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_NOTIFY, (UINT)p->code, 0);
        if (!e)
            return FALSE;
        if (e->nSig == AfxSig_bNMHDRpl)
            return (self->*As<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(p, pResult);
        (self->*As<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(p, pResult);
        return TRUE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // One reflected entry covers all the colour messages, and the original message goes along
        // to give the type. A handler that returns no brush makes DispatchEntry report FALSE, and
        // OnWndMsg then searches the parent's map.
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + CL_WM_CTLCOLOR, 0, 0);
        return e ? DispatchEntry(e, message, wParam, lParam, pResult) : FALSE;
    }
    default: {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + message, 0, 0);
        return e ? DispatchEntry(e, message, wParam, lParam, pResult) : FALSE;
    }
    }
}

// Reflects the message now being processed to the given child, for a parent's handler that no
// longer has the raw parameters.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    const MSG* m = GetCurrentMessage();
    return ReflectTo(hWndChild, m->message, m->wParam, m->lParam, pResult);
}

// Hands the current message to this object's own OnChildNotify, with no lookup of a child handle.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    const MSG* m = GetCurrentMessage();
    return OnChildNotify(m->message, m->wParam, m->lParam, pResult);
}

// Tries this window's map first. A BOOL handler that declines also gets here, so the application
// can still take a command that the main window turned down. Control notification codes other than
// the two tested here are not forwarded.
BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The main window passes the commands it does not handle to the application.
    if (this == ClMainWnd() && (nCode == (int)CN_COMMAND || nCode == (int)CN_UPDATE_COMMAND_UI))
        if (CCmdTarget* pApp = ClAppTarget())
            return pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return FALSE;
}

// ---- pre-translation and the modal loop ----

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Gives each window from the message's target outwards a chance to consume the message before it
// is translated and dispatched. The test for hWndStop comes after the call, so the stop window
// takes part too. With a null hWndStop the walk runs to the outermost parent, and a message
// without a window is offered to nobody.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* pWnd = FromHandlePermanent(h);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// Stores the result and asks the loop to finish; RunModalLoop returns only after the current
// handler has come back. The result must be stored before the flag is cleared, as the loop returns
// whatever m_nModalResult holds.
void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    // The posted WM_NULL wakes a loop that is waiting in GetMessage, which otherwise would not see
    // the cleared flag until some other message arrived. A second call only replaces the result
    // and posts nothing.
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    }
}

// Decides whether a message justifies another round of idle work. A mouse move with the same type
// and position as the last one does not, nor do paint messages and the blink timer; otherwise a
// window at rest would repeat its idle work without end. The last move is remembered per thread.
static bool IsIdleMessage(const MSG& msg)
{
    static thread_local POINT lastPt = {-1, -1};
    static thread_local UINT lastMsg = 0;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        if (msg.message == lastMsg && msg.pt.x == lastPt.x && msg.pt.y == lastPt.y)
            return false;
        lastPt = msg.pt;
        lastMsg = msg.message;
        return true;
    }
    return msg.message != WM_PAINT && msg.message != 0x0118; // the caret-blink timer
}

// Pumps messages until EndModalLoop clears WF_CONTINUEMODAL or WM_QUIT arrives, and returns
// m_nModalResult. Each outer round does idle work while the queue is empty, then waits for a
// message and drains the queue.
int CWnd::RunModalLoop(DWORD dwFlags)
{
    m_nFlags |= WF_CONTINUEMODAL | WF_MODALLOOP;
    bool bIdle = true;
    LONG lIdleCount = 0;
    // Showing is delayed until the first idle moment, so that messages already queued are
    // processed before the window appears. A window that is already visible is not shown again.
    bool bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    MSG msg;
    for (;;) {
        // PM_NOREMOVE leaves the message for GetMessage below. bIdle starts as true, so idle work
        // can run before the first message.
        while (bIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (bShowIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = false;
            }
            // The parent hears of idleness once per idle period, on the pass where the count is 0.
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
                ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)m_hWnd);
            if (!(dwFlags & MLF_NOKICKIDLE))
                ::SendMessageA(m_hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount);
            // An idle period has two passes: the first sends count 0 and the second count 1, after
            // which bIdle is cleared and the loop goes on to block in GetMessage.
            if (lIdleCount++ >= 1) {
                // Temporary objects outlive a modal loop that runs inside a
                // handler; the main window's own loop is the program's pump.
                if (this == ClMainWnd())
                    AfxDeleteTempMaps();
                bIdle = false;
            }
        }
        do {
            // A handler called during the idle work may have ended the loop, so this is tested
            // before waiting for a message.
            if (!ContinueModal())
                goto ExitModal;
            BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
            if (got <= 0) {
                // WM_QUIT: end the loop and pass the request on to the outer loop.
                ::PostQuitMessage(got == 0 ? (int)msg.wParam : 0);
                // A handler that ran while GetMessage was waiting may already have called
                // EndModalLoop. Its result is then kept, and -1 is stored only if the loop was
                // still meant to continue.
                if (m_nFlags & WF_CONTINUEMODAL)
                    m_nModalResult = -1;
                goto ExitModal;
            }
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
            // Shows the window even if the queue has not yet run empty, so that a system key press
            // does not go to a dialog that cannot be seen.
            if (bShowIdle && (msg.message == 0x0118 || msg.message == WM_SYSKEYDOWN)) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = false;
            }
            // Tested again right after dispatch, so that a window whose handler has just ended the
            // loop receives no more messages or idle work from it.
            if (!ContinueModal())
                goto ExitModal;
            // Starts a new idle period from count 0, which runs once the queue is empty.
            if (IsIdleMessage(msg)) {
                bIdle = true;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
ExitModal:
    // Both flags are cleared on every way out, including WM_QUIT, where EndModalLoop may not have
    // been called.
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    return m_nModalResult;
}
