#pragma once
// Message maps: static tables of (message, code, id range, signature,
// member function) that a class declares with DECLARE_MESSAGE_MAP and fills
// between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP.
//
// Each entry stores a member-function pointer converted, without changing its
// signature, to a pointer to a member of CCmdTarget, and then to the generic
// AFX_PMSG; a signature tag says which type to convert it back to before the
// call. The entry macros check the handler's type at compile time (a handler
// with the wrong parameters does not compile). A map names its base map
// through a function, so a class in one module can extend the map of a class
// exported by another; derived entries are searched first, which is how a
// derived class overrides its base's handler.
#include <windows.h>
#include <commctrl.h>
#include "cl_core.h"
#include "cl_geom.h"
#ifndef RC_INVOKED
#include <oleauto.h>
#include <tuple>
#include <type_traits>
#include <utility>
#endif

class CCmdTarget;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;
class CCmdUI;

typedef void (CCmdTarget::*AFX_PMSG)();

// Reinterprets one member-function pointer type as another of the same size
// (the signature tag of an entry says which type to convert it back to).
template <typename To, typename From> inline To ClPmfCast(From from)
{
    static_assert(sizeof(To) == sizeof(From), "member pointer sizes differ");
    To to;
    __builtin_memcpy(&to, &from, sizeof to);
    return to;
}

// Handler signatures; the names spell the return type and the parameters.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_vv,        // void ()
    AfxSig_bv,        // BOOL ()
    AfxSig_wv,        // UINT ()
    AfxSig_vw,        // void (UINT)
    AfxSig_bw,        // BOOL (UINT)
    AfxSig_vb,        // void (BOOL)
    AfxSig_vt,        // void (UINT_PTR)
    AfxSig_vii,       // void (int, int)
    AfxSig_vwii,      // void (UINT, int, int)
    AfxSig_vwp,       // void (UINT, CPoint)
    AfxSig_vwww,      // void (UINT, UINT, UINT)
    AfxSig_vwl,       // void (UINT, LPARAM)
    AfxSig_vbw,       // void (BOOL, UINT)
    AfxSig_vbh,       // void (BOOL, DWORD)
    AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)
    AfxSig_lp,        // LRESULT (CPoint)
    AfxSig_is,        // int (LPCREATESTRUCT)
    AfxSig_bD,        // BOOL (CDC*)
    AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT)
    AfxSig_hDw,       // HBRUSH (CDC*, UINT)
    AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)
    AfxSig_bwsp,      // BOOL (UINT, short, CPoint)
    AfxSig_vwwS,      // void (UINT, UINT, CScrollBar*)
    AfxSig_vww,       // void (UINT, UINT)
    AfxSig_vwWb,      // void (UINT, CWnd*, BOOL)
    AfxSig_vW,        // void (CWnd*)
    AfxSig_vWp,       // void (CWnd*, CPoint)
    AfxSig_vPOS,      // void (WINDOWPOS*)
    AfxSig_vMMI,      // void (MINMAXINFO*)
    AfxSig_lwwM,      // LRESULT (UINT, UINT, CMenu*)
    AfxSig_vMwb,      // void (CMenu*, UINT, BOOL)
    AfxSig_viMIS,     // void (int, LPMEASUREITEMSTRUCT)
    AfxSig_viDIS,     // void (int, LPDRAWITEMSTRUCT)
    AfxSig_vMIS,      // void (LPMEASUREITEMSTRUCT)
    AfxSig_vDIS,      // void (LPDRAWITEMSTRUCT)
    AfxSig_vNMHDRpl,  // void (NMHDR*, LRESULT*)
    AfxSig_bNMHDRpl,  // BOOL (NMHDR*, LRESULT*)
    AfxSig_vwNMHDRpl, // void (UINT, NMHDR*, LRESULT*)
    AfxSig_bwNMHDRpl, // BOOL (UINT, NMHDR*, LRESULT*)
    AfxSig_cmdui,     // void (CCmdUI*)
    AfxSig_cmduiw,    // void (CCmdUI*, UINT)
    AfxSig_vwcmdui = AfxSig_cmduiw,
    AfxSig_vSIZING,   // void (UINT, LPRECT)
    AfxSig_vHELPINFO, // BOOL (HELPINFO*)
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message; WM_COMMAND / WM_NOTIFY for commands and notices
    UINT nCode;    // control notification code, or 0
    UINT nID;      // first control or command id, or 0
    UINT nLastID;  // last id of a range (equal to nID otherwise)
    UINT nSig;     // AfxSig
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Command notification codes used with OnCmdMsg.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// Reflected messages: a control's parent sends WM_REFLECT_BASE + message to
// the control first; the control's entries for it use these numbers.
#define WM_REFLECT_BASE 0xBC00
// All WM_CTLCOLOR* messages meet at this one map number.
#define CL_WM_CTLCOLOR 0x0019

// Private messages of the library.
#define WM_KICKIDLE 0x036A
#define WM_COMMANDHELP 0x0365
#define WM_IDLEUPDATECMDUI 0x0363

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }              \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                                                             \
        typedef baseClass TheBaseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    {0, 0, 0, 0, AfxSig_end, nullptr}                                                              \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

// Converts &ThisClass::fn, checked against the signature R (Args), to AFX_PMSG.
#define CL_PMSG(R, Args, fn)                                                                       \
    ClPmfCast<AFX_PMSG>(static_cast<R(CCmdTarget::*) Args>(static_cast<R(ThisClass::*) Args>(&ThisClass::fn)))

#define CL_MSG_ENTRY(msg, sig, R, Args, fn) {(UINT)(msg), 0, 0, 0, sig, CL_PMSG(R, Args, fn)},

// ---- window messages ----
#define ON_WM_CREATE() CL_MSG_ENTRY(WM_CREATE, AfxSig_is, int, (LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() CL_MSG_ENTRY(WM_DESTROY, AfxSig_vv, void, (), OnDestroy)
#define ON_WM_NCDESTROY() CL_MSG_ENTRY(WM_NCDESTROY, AfxSig_vv, void, (), OnNcDestroy)
#define ON_WM_CLOSE() CL_MSG_ENTRY(WM_CLOSE, AfxSig_vv, void, (), OnClose)
#define ON_WM_SIZE() CL_MSG_ENTRY(WM_SIZE, AfxSig_vwii, void, (UINT, int, int), OnSize)
#define ON_WM_SIZING() CL_MSG_ENTRY(WM_SIZING, AfxSig_vSIZING, void, (UINT, LPRECT), OnSizing)
#define ON_WM_MOVE() CL_MSG_ENTRY(WM_MOVE, AfxSig_vii, void, (int, int), OnMove)
#define ON_WM_PAINT() CL_MSG_ENTRY(WM_PAINT, AfxSig_vv, void, (), OnPaint)
#define ON_WM_ERASEBKGND() CL_MSG_ENTRY(WM_ERASEBKGND, AfxSig_bD, BOOL, (CDC*), OnEraseBkgnd)
#define ON_WM_TIMER() CL_MSG_ENTRY(WM_TIMER, AfxSig_vt, void, (UINT_PTR), OnTimer)
#define ON_WM_SETCURSOR() CL_MSG_ENTRY(WM_SETCURSOR, AfxSig_bWww, BOOL, (CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_LBUTTONDOWN() CL_MSG_ENTRY(WM_LBUTTONDOWN, AfxSig_vwp, void, (UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() CL_MSG_ENTRY(WM_LBUTTONUP, AfxSig_vwp, void, (UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() CL_MSG_ENTRY(WM_LBUTTONDBLCLK, AfxSig_vwp, void, (UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() CL_MSG_ENTRY(WM_RBUTTONDOWN, AfxSig_vwp, void, (UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() CL_MSG_ENTRY(WM_RBUTTONUP, AfxSig_vwp, void, (UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() CL_MSG_ENTRY(WM_RBUTTONDBLCLK, AfxSig_vwp, void, (UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() CL_MSG_ENTRY(WM_MBUTTONDOWN, AfxSig_vwp, void, (UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() CL_MSG_ENTRY(WM_MBUTTONUP, AfxSig_vwp, void, (UINT, CPoint), OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() CL_MSG_ENTRY(WM_MBUTTONDBLCLK, AfxSig_vwp, void, (UINT, CPoint), OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() CL_MSG_ENTRY(WM_MOUSEMOVE, AfxSig_vwp, void, (UINT, CPoint), OnMouseMove)
#define ON_WM_MOUSEWHEEL() CL_MSG_ENTRY(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL, (UINT, short, CPoint), OnMouseWheel)
#define ON_WM_MOUSELEAVE() CL_MSG_ENTRY(WM_MOUSELEAVE, AfxSig_vv, void, (), OnMouseLeave)
#define ON_WM_HSCROLL() CL_MSG_ENTRY(WM_HSCROLL, AfxSig_vwwS, void, (UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() CL_MSG_ENTRY(WM_VSCROLL, AfxSig_vwwS, void, (UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_CTLCOLOR() CL_MSG_ENTRY(CL_WM_CTLCOLOR, AfxSig_hDWw, HBRUSH, (CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_ACTIVATE() CL_MSG_ENTRY(WM_ACTIVATE, AfxSig_vwWb, void, (UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ACTIVATEAPP() CL_MSG_ENTRY(WM_ACTIVATEAPP, AfxSig_vbh, void, (BOOL, DWORD), OnActivateApp)
#define ON_WM_SETFOCUS() CL_MSG_ENTRY(WM_SETFOCUS, AfxSig_vW, void, (CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() CL_MSG_ENTRY(WM_KILLFOCUS, AfxSig_vW, void, (CWnd*), OnKillFocus)
#define ON_WM_SYSCOMMAND() CL_MSG_ENTRY(WM_SYSCOMMAND, AfxSig_vwl, void, (UINT, LPARAM), OnSysCommand)
#define ON_WM_ENTERSIZEMOVE() CL_MSG_ENTRY(WM_ENTERSIZEMOVE, AfxSig_vv, void, (), OnEnterSizeMove)
#define ON_WM_EXITSIZEMOVE() CL_MSG_ENTRY(WM_EXITSIZEMOVE, AfxSig_vv, void, (), OnExitSizeMove)
#define ON_WM_GETDLGCODE() CL_MSG_ENTRY(WM_GETDLGCODE, AfxSig_wv, UINT, (), OnGetDlgCode)
#define ON_WM_WINDOWPOSCHANGING() CL_MSG_ENTRY(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void, (WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() CL_MSG_ENTRY(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void, (WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_ENABLE() CL_MSG_ENTRY(WM_ENABLE, AfxSig_vb, void, (BOOL), OnEnable)
#define ON_WM_CANCELMODE() CL_MSG_ENTRY(WM_CANCELMODE, AfxSig_vv, void, (), OnCancelMode)
#define ON_WM_SYSCOLORCHANGE() CL_MSG_ENTRY(WM_SYSCOLORCHANGE, AfxSig_vv, void, (), OnSysColorChange)
#define ON_WM_MENUCHAR() CL_MSG_ENTRY(WM_MENUCHAR, AfxSig_lwwM, LRESULT, (UINT, UINT, CMenu*), OnMenuChar)
#define ON_WM_MEASUREITEM() CL_MSG_ENTRY(WM_MEASUREITEM, AfxSig_viMIS, void, (int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_DRAWITEM() CL_MSG_ENTRY(WM_DRAWITEM, AfxSig_viDIS, void, (int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_NCHITTEST() CL_MSG_ENTRY(WM_NCHITTEST, AfxSig_lp, LRESULT, (CPoint), OnNcHitTest)
#define ON_WM_INITMENUPOPUP() CL_MSG_ENTRY(WM_INITMENUPOPUP, AfxSig_vMwb, void, (CMenu*, UINT, BOOL), OnInitMenuPopup)
#define ON_WM_CONTEXTMENU() CL_MSG_ENTRY(WM_CONTEXTMENU, AfxSig_vWp, void, (CWnd*, CPoint), OnContextMenu)
#define ON_WM_SHOWWINDOW() CL_MSG_ENTRY(WM_SHOWWINDOW, AfxSig_vbw, void, (BOOL, UINT), OnShowWindow)
#define ON_WM_GETMINMAXINFO() CL_MSG_ENTRY(WM_GETMINMAXINFO, AfxSig_vMMI, void, (MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_KEYDOWN() CL_MSG_ENTRY(WM_KEYDOWN, AfxSig_vwww, void, (UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() CL_MSG_ENTRY(WM_KEYUP, AfxSig_vwww, void, (UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() CL_MSG_ENTRY(WM_CHAR, AfxSig_vwww, void, (UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() CL_MSG_ENTRY(WM_SYSKEYDOWN, AfxSig_vwww, void, (UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() CL_MSG_ENTRY(WM_SYSKEYUP, AfxSig_vwww, void, (UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() CL_MSG_ENTRY(WM_SYSCHAR, AfxSig_vwww, void, (UINT, UINT, UINT), OnSysChar)
#define ON_WM_SYSDEADCHAR() CL_MSG_ENTRY(WM_SYSDEADCHAR, AfxSig_vwww, void, (UINT, UINT, UINT), OnSysDeadChar)
#define ON_WM_DEADCHAR() CL_MSG_ENTRY(WM_DEADCHAR, AfxSig_vwww, void, (UINT, UINT, UINT), OnDeadChar)
#define ON_WM_MOUSEHOVER() CL_MSG_ENTRY(WM_MOUSEHOVER, AfxSig_vwp, void, (UINT, CPoint), OnMouseHover)
#define ON_WM_QUERYENDSESSION() CL_MSG_ENTRY(WM_QUERYENDSESSION, AfxSig_bv, BOOL, (), OnQueryEndSession)
#define ON_WM_ENDSESSION() CL_MSG_ENTRY(WM_ENDSESSION, AfxSig_vb, void, (BOOL), OnEndSession)
#define ON_WM_CAPTURECHANGED() CL_MSG_ENTRY(WM_CAPTURECHANGED, AfxSig_vW, void, (CWnd*), OnCaptureChanged)
#define ON_WM_HELPINFO() CL_MSG_ENTRY(WM_HELP, AfxSig_vHELPINFO, BOOL, (HELPINFO*), OnHelpInfo)

// ---- user messages ----
#define ON_MESSAGE(message, memberFxn)                                                             \
    {(UINT)(message), 0, 0, 0, AfxSig_lwl, CL_PMSG(LRESULT, (WPARAM, LPARAM), memberFxn)},
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) ON_MESSAGE(nMessageVariable, memberFxn)

// ---- commands (menus, accelerators, controls) ----
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_vv, CL_PMSG(void, (), memberFxn)},
#define ON_COMMAND_EX(id, memberFxn)                                                               \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_bw, CL_PMSG(BOOL, (UINT), memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_vw, CL_PMSG(void, (UINT), memberFxn)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                        \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdui,                       \
     CL_PMSG(void, (CCmdUI*), memberFxn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                          \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSig_cmdui,                   \
     CL_PMSG(void, (CCmdUI*), memberFxn)},
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                     \
    {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_vv, CL_PMSG(void, (), memberFxn)},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                       \
    {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_vw,                       \
     CL_PMSG(void, (UINT), memberFxn)},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_ERRSPACE(id, memberFxn) ON_CONTROL(LBN_ERRSPACE, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(EN_ERRSPACE, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// ---- WM_NOTIFY ----
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                      \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_vNMHDRpl,                      \
     CL_PMSG(void, (NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                        \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_vwNMHDRpl,                 \
     CL_PMSG(void, (UINT, NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                   \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_bwNMHDRpl,                     \
     CL_PMSG(BOOL, (UINT, NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                     \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_bwNMHDRpl,                 \
     CL_PMSG(BOOL, (UINT, NMHDR*, LRESULT*), memberFxn)},

// ---- reflected notifications, handled by the control itself ----
// A plain reflected handler keeps the notification from the parent; an _EX
// handler returns FALSE to let the parent handle it as well.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                  \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, AfxSig_vNMHDRpl,                      \
     CL_PMSG(void, (NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                               \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(wNotifyCode), 0, 0, AfxSig_bNMHDRpl,                      \
     CL_PMSG(BOOL, (NMHDR*, LRESULT*), memberFxn)},
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                 \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, AfxSig_vv, CL_PMSG(void, (), memberFxn)},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                              \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(wNotifyCode), 0, 0, AfxSig_bv, CL_PMSG(BOOL, (), memberFxn)},
#define ON_WM_CTLCOLOR_REFLECT()                                                                   \
    CL_MSG_ENTRY(WM_REFLECT_BASE + CL_WM_CTLCOLOR, AfxSig_hDw, HBRUSH, (CDC*, UINT), CtlColor)
#define ON_WM_DRAWITEM_REFLECT()                                                                   \
    CL_MSG_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, AfxSig_vDIS, void, (LPDRAWITEMSTRUCT), DrawItem)
#define ON_WM_MEASUREITEM_REFLECT()                                                                \
    CL_MSG_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM, AfxSig_vMIS, void, (LPMEASUREITEMSTRUCT), MeasureItem)
#define ON_WM_HSCROLL_REFLECT()                                                                    \
    CL_MSG_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, AfxSig_vww, void, (UINT, UINT), HScroll)
#define ON_WM_VSCROLL_REFLECT()                                                                    \
    CL_MSG_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, AfxSig_vww, void, (UINT, UINT), VScroll)

// ---- event-sink maps (events of hosted ActiveX controls) ----
// An entry names the control id, the event's DISPID, a handler and the
// VARTYPEs of its parameters as a VTS_ string; the hosting code looks the
// entry up and calls the handler with the event's arguments.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_PI4 "\x43"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"

// ---- calling an event handler with an event's arguments ----
// One converter per handler parameter type: Load takes the event's argument
// (by value or by reference), Get gives the handler's value, Store writes an
// out-parameter back into the caller's variant.
template <typename T> struct ClEventArg;

template <> struct ClEventArg<VARIANT*> {
    VARIANT* v = nullptr;
    bool Load(VARIANTARG* a)
    {
        v = (V_VT(a) == (VT_VARIANT | VT_BYREF)) ? V_VARIANTREF(a) : a;
        return v != nullptr;
    }
    VARIANT* Get() { return v; }
    void Store() {}
};

template <> struct ClEventArg<IDispatch*> {
    IDispatch* d = nullptr;
    bool Load(VARIANTARG* a)
    {
        VARTYPE t = V_VT(a) & ~VT_BYREF;
        if (t == VT_EMPTY || t == VT_NULL) return true;
        if (t != VT_DISPATCH && t != VT_UNKNOWN) return false;
        d = (V_VT(a) & VT_BYREF) ? *V_DISPATCHREF(a) : V_DISPATCH(a);
        return true;
    }
    IDispatch* Get() { return d; }
    void Store() {}
};

template <> struct ClEventArg<IUnknown*> {
    IUnknown* u = nullptr;
    bool Load(VARIANTARG* a)
    {
        VARTYPE t = V_VT(a) & ~VT_BYREF;
        if (t == VT_EMPTY || t == VT_NULL) return true;
        if (t != VT_DISPATCH && t != VT_UNKNOWN) return false;
        u = (V_VT(a) & VT_BYREF) ? *V_UNKNOWNREF(a) : V_UNKNOWN(a);
        return true;
    }
    IUnknown* Get() { return u; }
    void Store() {}
};

template <> struct ClEventArg<BSTR> {
    BSTR b = nullptr;
    bool Load(VARIANTARG* a)
    {
        if (V_VT(a) == VT_BSTR) b = V_BSTR(a);
        else if (V_VT(a) == (VT_BSTR | VT_BYREF)) b = *V_BSTRREF(a);
        else return V_VT(a) == VT_EMPTY || V_VT(a) == VT_NULL;
        return true;
    }
    BSTR Get() { return b; }
    void Store() {}
};

// Narrow text (the ANSI code page), valid during the call.
template <> struct ClEventArg<LPCSTR> {
    char* text = nullptr;
    ~ClEventArg() { delete[] text; }
    ClEventArg() = default;
    ClEventArg(const ClEventArg&) = delete;
    ClEventArg& operator=(const ClEventArg&) = delete;
    bool Load(VARIANTARG* a)
    {
        ClEventArg<BSTR> w;
        if (!w.Load(a)) return false;
        int len = w.b ? (int)SysStringLen(w.b) : 0;
        int n = len ? WideCharToMultiByte(CP_ACP, 0, w.b, len, nullptr, 0, nullptr, nullptr) : 0;
        text = new char[n + 1];
        if (n) WideCharToMultiByte(CP_ACP, 0, w.b, len, text, n, nullptr, nullptr);
        text[n] = 0;
        return true;
    }
    LPCSTR Get() { return text; }
    void Store() {}
};

// Numbers by value: coerced from whatever the event gives.
template <typename N, VARTYPE VT> struct ClEventNumber {
    N n = 0;
    bool Load(VARIANTARG* a)
    {
        VARIANT c;
        VariantInit(&c);
        if (FAILED(VariantChangeType(&c, a, 0, VT))) return false;
        if (VT == VT_I4) n = (N)V_I4(&c);
        else if (VT == VT_I2) n = (N)V_I2(&c);
        else if (VT == VT_R8) n = (N)V_R8(&c);
        else if (VT == VT_R4) n = (N)V_R4(&c);
        VariantClear(&c);
        return true;
    }
    N Get() { return n; }
    void Store() {}
};
template <> struct ClEventArg<long> : ClEventNumber<long, VT_I4> {};
template <> struct ClEventArg<int> : ClEventNumber<int, VT_I4> {};  // also BOOL
template <> struct ClEventArg<short> : ClEventNumber<short, VT_I2> {};
template <> struct ClEventArg<double> : ClEventNumber<double, VT_R8> {};
template <> struct ClEventArg<float> : ClEventNumber<float, VT_R4> {};

// BOOL* (int*): a VARIANT_BOOL or long passed by reference, written back.
template <> struct ClEventArg<int*> {
    int value = 0;
    VARIANTARG* a = nullptr;
    bool Load(VARIANTARG* arg)
    {
        a = arg;
        if (V_VT(a) == (VT_BOOL | VT_BYREF) && V_BOOLREF(a)) value = *V_BOOLREF(a) != VARIANT_FALSE;
        else if (V_VT(a) == (VT_I4 | VT_BYREF) && V_I4REF(a)) value = (int)*V_I4REF(a);
        else return false;
        return true;
    }
    int* Get() { return &value; }
    void Store()
    {
        if (V_VT(a) == (VT_BOOL | VT_BYREF)) *V_BOOLREF(a) = value ? VARIANT_TRUE : VARIANT_FALSE;
        else *V_I4REF(a) = value;
    }
};

template <> struct ClEventArg<long*> {
    long* p = nullptr;
    bool Load(VARIANTARG* a)
    {
        if (V_VT(a) != (VT_I4 | VT_BYREF) || !V_I4REF(a)) return false;
        p = reinterpret_cast<long*>(V_I4REF(a));
        return true;
    }
    long* Get() { return p; }
    void Store() {}
};

template <typename F> struct ClEventThunk;
template <typename C, typename R, typename... A> struct ClEventThunk<R (C::*)(A...)> {
    static HRESULT Invoke(CCmdTarget* target, AFX_PMSG pfn, DISPPARAMS* params)
    {
        UINT count = params ? params->cArgs : 0;
        if (count != sizeof...(A))
            return DISP_E_BADPARAMCOUNT;
        return Call(target, pfn, params, std::index_sequence_for<A...>{});
    }

private:
    template <size_t... I>
    static HRESULT Call(CCmdTarget* target, AFX_PMSG pfn, [[maybe_unused]] DISPPARAMS* params,
                        std::index_sequence<I...>)
    {
        std::tuple<ClEventArg<std::remove_cv_t<A>>...> args;
        bool ok = true;
        ((ok = ok && std::get<I>(args).Load(&params->rgvarg[sizeof...(A) - 1 - I])), ...);
        if (!ok)
            return DISP_E_TYPEMISMATCH;
        R (C::*fn)(A...) = ClPmfCast<R (C::*)(A...)>(pfn);
        (static_cast<C*>(target)->*fn)(std::get<I>(args).Get()...);
        (std::get<I>(args).Store(), ...);
        return S_OK;
    }
};

struct AFX_EVENTSINKMAP_ENTRY {
    UINT nCtrlID;    // 0 ends the map
    LONG dispid;
    const char* pszParams; // VTS_ string
    UINT nSig;       // 0 plain handler, 1 handler returning BOOL (TRUE handled)
    AFX_PMSG pfn;    // the handler, bit for bit
    // Calls pfn with the arguments converted to the handler's own parameter
    // types (ClEventThunk below).
    HRESULT (*pfnInvoke)(CCmdTarget* target, AFX_PMSG pfn, DISPPARAMS* params);
};

struct AFX_EVENTSINKMAP {
    const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
    const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

#define DECLARE_EVENTSINK_MAP()                                                                    \
protected:                                                                                         \
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();                                          \
    const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                   \
    const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); }    \
    const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap()                                        \
    {                                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                                                             \
        typedef baseClass TheBaseClass;                                                            \
        static const AFX_EVENTSINKMAP_ENTRY _eventsinkEntries[] = {

#define END_EVENTSINK_MAP()                                                                        \
    {0, 0, nullptr, 0, nullptr, nullptr}                                                                  \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_EVENTSINKMAP eventsinkMap = {&TheBaseClass::GetThisEventSinkMap,              \
                                                  &_eventsinkEntries[0]};                          \
    return &eventsinkMap;                                                                          \
    }

// The handler's parameter types decide how each argument is converted.
#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                                      \
    {(UINT)(id), (LONG)(dispid), vtsParams, 0,                                                     \
     static_cast<AFX_PMSG>(ClPmfCast<void (theClass::*)()>(&theClass::pfnHandler)),                \
     &ClEventThunk<decltype(&theClass::pfnHandler)>::Invoke},

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// The root of every class with a message map.
class CLASSLIB_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Routes a command (nCode CN_COMMAND or a control code) or a command-UI
    // update (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI) through this object's
    // map. Returns TRUE when an entry handled it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Finds the event-sink entry for a control's event; null when none.
    const AFX_EVENTSINKMAP_ENTRY* FindEventSinkEntry(UINT nCtrlID, LONG dispid) const;

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();
    virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const;

    // Looks up the first entry, derived maps first, for the message, code and id.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID);
};

// The state of one command's user interface (a menu item or a dialog
// control) while its ON_UPDATE_COMMAND_UI handler runs.
class CLASSLIB_API CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI() = default;

    UINT m_nID;
    UINT m_nIndex;      // menu item index
    CMenu* m_pMenu;     // the menu being updated, or null
    CMenu* m_pSubMenu;  // the item's pop-up, or null
    CWnd* m_pOther;     // the control being updated, or null
    HMENU m_hMenu;      // the menu's handle (always set for a menu item)
    UINT m_nIndexMax;
    BOOL m_bEnableChanged;
    BOOL m_bContinueRouting;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1); // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Runs the handler for m_nID on pTarget; without one, disables the item
    // when bDisableIfNoHndler. Returns TRUE when a handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// The dialog form of the menu update: before a pop-up menu opens, runs every
// item's update handler on pTarget (items with no handler are left as they
// are unless bDisableIfNoHandler). Sub-menus and separators are skipped.
CLASSLIB_API void AfxUpdateMenuCommandUI(CCmdTarget* pTarget, HMENU hMenu, BOOL bDisableIfNoHandler = FALSE);
