/*
 * Runs a skin's main window as a dialog whose settings are mirrored in an IMainElem, with setters
 * that keep element and window in step. Update compares a new element with the held one and calls
 * the setter for each difference, or for every parameter when forced. The constructor makes the
 * window and then forces such an update; for a window that starts hidden and in its normal state
 * the setters mostly record, and FinishRecording frames and places it once. The element's size is
 * the client area without the status bar, while its position is the outer corner. Icon and
 * background picture may arrive later, through look-up callbacks.
 */
#include "controls/mainwin/IMainCtrl.h"
#include "controls/mainwin/MainLook.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "controls/bar/IBarCtrl.h"
#include "controls/macro/IMacroInfo.h"
#include "controls/mainwin/MainWindowsRes.h"
#include "controls/base/ModuleRes.h"
#include "mirelith/paths.h"
#include "mirelith/orvanelib.h"
#include "mirelith/pixels.h"
#include "views/picture/Pixels.h"

// ---------------------------------------------------------------------------
// Free helpers

void GlobalTimerMemberCallback(void* data)
{
    // The timer passes back the address it was started with, here m_flashCall, and the stored
    // function and object turn the plain callback into a member call. The record must therefore
    // outlive the running timer.
    GlobalTimerCall* call = static_cast<GlobalTimerCall*>(data);
    if (call && call->call) call->call(call->object);
}

timeval FlashInterval(unsigned int blinkMs)
{
    // INFINITE means the caret does not blink; 0 is no rate either.
    if (blinkMs == INFINITE || blinkMs == 0) blinkMs = 500;
    // 530 ms becomes 0 s and 530000 microseconds; 1500 ms becomes 1 s and 500000.
    timeval t;
    t.tv_sec = static_cast<long>(blinkMs / 1000);
    t.tv_usec = static_cast<long>((blinkMs % 1000) * 1000);
    return t;
}

bool FitRectToWorkArea(CRect& r, const CRect& work)
{
    // The size is cut to the work area first; the place is then shifted only as far as needed to
    // keep one pixel inside. With a work area from 0 to 1920, a window at left 2000 moves by 1919
    // - 2000 = -81 and shows a single column, and one whose right edge is at -50 moves by 51 to
    // end at 1.
    CRect before = r;
    if (r.Width() >= work.Width()) r.right = r.left + work.Width();
    if (r.Height() >= work.Height()) r.bottom = r.top + work.Height();
    if (r.left >= work.right) r.OffsetRect(work.right - 1 - r.left, 0);
    if (r.right <= work.left) r.OffsetRect(work.left + 1 - r.right, 0);
    if (r.top >= work.bottom) r.OffsetRect(0, work.bottom - 1 - r.top);
    if (r.bottom <= work.top) r.OffsetRect(0, work.top + 1 - r.bottom);
    return r != before;
}

namespace {


// A resource look-up that owns the name it was started with.
class NamedLookup : public ClassyCallback {
public:
    NamedLookup(Function fn, void* owner, const CString& n) : ClassyCallback(fn, owner, nullptr), name(n) {}
    // PutIconCallback and PutFileCallback cast their argument to this type to reach the name, so
    // they must only be started with a NamedLookup.
    CString name;
};

// The big icon of the program's main window.
HICON MainWndBigIcon()
{
    HWND main = AfxGetMainWndHandle();
    if (!main) return nullptr;
    // A window that relies on its class icon answers this message with null, so the class is asked
    // next. The handle stays the main window's property, and this control does not destroy it.
    HICON icon = reinterpret_cast<HICON>(::SendMessageA(main, WM_GETICON, ICON_BIG, 0));
    if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtrA(main, GCLP_HICON));
    return icon;
}

// Placement coordinates of top-level windows are workspace coordinates: screen
// coordinates less the offset of the primary monitor's work area.
CPoint WorkspaceOffset(HWND wnd, HMONITOR* primaryOut = nullptr, MONITORINFO* primaryInfo = nullptr)
{
    // Tool windows are placed in screen coordinates, so their offset is zero. The two outputs stay
    // untouched here, and WorkAreaFor then asks for the monitor itself.
    if (::GetWindowLongPtrA(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return CPoint(0, 0);
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!primary || !::GetMonitorInfoA(primary, &mi)) return CPoint(0, 0);
    if (primaryOut) *primaryOut = primary;
    if (primaryInfo) *primaryInfo = mi;
    // With a task bar 40 pixels high at the top of the primary monitor the offset is (0, 40); with
    // one at the bottom it is (0, 0).
    return CPoint(mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top);
}

// The work area, in placement coordinates, of the monitor a placement
// rectangle lies on (the nearest one when it lies on none); offOut gets the
// workspace offset.
CRect WorkAreaFor(HWND wnd, const CRect& placed, CPoint* offOut = nullptr)
{
    HMONITOR primary = nullptr;
    MONITORINFO pmi = {};
    CPoint off = WorkspaceOffset(wnd, &primary, &pmi);
    if (offOut) *offOut = off;
    CRect screen = placed;
    // The monitor query needs screen coordinates, so the rectangle is shifted there, and the work
    // area found is shifted back before it is returned.
    screen.OffsetRect(off.x, off.y);
    MONITORINFO mi = {};
    mi.cbSize = sizeof mi;
    HMONITOR m = ::MonitorFromRect(&screen, MONITOR_DEFAULTTONEAREST);
    CRect work;
    if (m && m == primary)
        work = pmi.rcWork;  // already asked
    else if (m && ::GetMonitorInfoA(m, &mi))
        work = mi.rcWork;
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    work.OffsetRect(-off.x, -off.y);
    return work;
}

WINDOWPLACEMENT Placement(HWND wnd)
{
    WINDOWPLACEMENT wp = {};
    // GetWindowPlacement fails unless the length is filled in beforehand.
    wp.length = sizeof wp;
    ::GetWindowPlacement(wnd, &wp);
    return wp;
}

bool IsMinimisedShow(UINT show) { return show == SW_SHOWMINIMIZED || show == SW_MINIMIZE || show == SW_SHOWMINNOACTIVE; }

}  // namespace

HICON PixelsToIcon(const ColRGBA* px)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 32;
    // A negative height orders the rows from the top down, so the loop below can copy px straight
    // through.
    bi.bmiHeader.biHeight = -32;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP colour = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!colour || !bits) {
        if (colour) ::DeleteObject(colour);
        return nullptr;
    }
    DWORD* argb = static_cast<DWORD*>(bits);
    // Alpha goes into the highest byte: a = 255, r = 16, g = 32, b = 48 gives 0xFF102030. px must
    // hold all 1024 pixels.
    for (int i = 0; i < 32 * 32; ++i)
        argb[i] = (static_cast<DWORD>(px[i].a) << 24) | (static_cast<DWORD>(px[i].r) << 16) |
                  (static_cast<DWORD>(px[i].g) << 8) | px[i].b;
    // One bit per pixel makes 4 bytes a row and 128 bytes for 32 rows. An all-zero mask masks
    // nothing out, which leaves the shape to the alpha channel.
    BYTE zeros[32 * 4] = {};
    HBITMAP mask = ::CreateBitmap(32, 32, 1, 1, zeros);
    ICONINFO ii = {};
    ii.fIcon = TRUE;
    ii.hbmColor = colour;
    ii.hbmMask = mask;
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it succeeds.
    // The caller owns the icon.
    HICON icon = mask ? ::CreateIconIndirect(&ii) : nullptr;
    ::DeleteObject(colour);
    if (mask) ::DeleteObject(mask);
    return icon;
}

// ---------------------------------------------------------------------------
// CIMainCommonCtrl

CIMainCommonCtrl::CIMainCommonCtrl() {}
CIMainCommonCtrl::~CIMainCommonCtrl() {}

void CIMainCommonCtrl::InvalidateAll()
{
    CWnd* wnd = GetWnd();
    if (!wnd || !wnd->m_hWnd || !wnd->IsWindowVisible()) return;
    wnd->Invalidate(TRUE);
    if (!m_handler) return;
    CIWindowCtrlArray ctrls;
    m_handler->EnumCtrls(wnd, ctrls);
    // The list may hold this control itself; without the comparison with this the call would
    // recurse without end.
    for (INT_PTR i = 0; i < ctrls.GetSize(); ++i)
        if (ctrls[i] && ctrls[i] != this) ctrls[i]->InvalidateAll();
}

void CIMainCommonCtrl::SizeChanged()
{
    CIWindowCtrl::SizeChanged();
    CWnd* wnd = GetWnd();
    if (!m_handler || !wnd || !wnd->m_hWnd) return;
    // The base class deals with this control first, then the others are told. Unlike
    // InvalidateAll, this also goes through while the window is hidden.
    CIWindowCtrlArray ctrls;
    m_handler->EnumCtrls(wnd, ctrls);
    for (INT_PTR i = 0; i < ctrls.GetSize(); ++i)
        if (ctrls[i] && ctrls[i] != this) ctrls[i]->SizeChanged();
}

// ---------------------------------------------------------------------------
// Construction

BEGIN_MESSAGE_MAP(CIMainCtrl, CDialogSK)
ON_WM_CLOSE()
ON_WM_WINDOWPOSCHANGING()
ON_WM_ACTIVATE()
ON_WM_SETFOCUS()
ON_WM_SIZE()
ON_WM_CTLCOLOR()
ON_WM_SYSCOMMAND()
ON_WM_ENTERSIZEMOVE()
ON_WM_EXITSIZEMOVE()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CIMainCtrl::CIMainCtrl(int, CWnd* parent, IMainElem* elem)
    : CDialogSK(static_cast<UINT>(IDD_SKIN_MAIN), parent ? parent : CWnd::GetDesktopWindow()),
      m_mainElem(nullptr),
      m_message(0),
      m_messageWnd(nullptr),
      m_macroTable(nullptr),
      m_ownIcon(nullptr),
      m_masterIcon(MainWndBigIcon()),
      m_backBrush(nullptr),
      m_sizeLoopRect(0, 0, 0, 0)
{
    // Filled before the forced update, because SetFlash hands the address of this record to the
    // timer.
    m_flashCall.call = &GlobalTimerThunk<CIMainCtrl, &CIMainCtrl::FlashStep>;
    m_flashCall.object = this;
    m_mainElem = new IMainElem();
    CWnd* owner = parent ? parent : CWnd::GetDesktopWindow();
    IMainElem defaults;
    IMainElem* first = elem ? elem : &defaults;
    // A hidden window in its normal state is made in one go: the forced
    // update only records, and the window is framed and placed once at the
    // end (see FinishRecording).
    const int record = !first->isVisible && !first->isMinimized && !first->isMaximized;
    if (record) DeferSizeGrip(TRUE);
    {
        PaneloftResources resources;
        Create(static_cast<UINT>(IDD_SKIN_MAIN), owner);
    }
    ShowSizeGrip(FALSE);
    // A top-level window gets a task-bar button of its own, before it shows.
    if (m_hWnd && owner && owner->GetSafeHwnd() == ::GetDesktopWindow()) ModifyStyleEx(0, WS_EX_APPWINDOW);
    SetWnd(this);
    SetWindowElem(m_mainElem);
    // The window is not shown yet: it shows once, at its place and in its
    // state, when the forced update reaches the visible flag.
    m_mainElem->isVisible = 0;
    // While this is set, SetStatusbar only notes the flag. The bar is made after the update, in
    // FinishRecording or by the SetStatusbar(1) below, when frame and size are settled.
    m_firstUpdate = 1;
    m_recording = record && m_hWnd;
    Update(first, 1);
    m_firstUpdate = 0;
    if (m_recording) {
        FinishRecording();
        DeferSizeGrip(FALSE);  // the grip in front of the bar, in its corner
    } else if (m_mainElem->statusBar) {
        SetStatusbar(1);
    }
    // The icon the update gave is not given again.
    if (m_hWnd && CWnd::GetIcon(TRUE) != (m_ownIcon ? m_ownIcon : m_masterIcon)) ShowBigIcon();
}

// The status bar of one stretching pane; without can-resize it gets no size
// grip.
void CIMainCtrl::MakeStatusBar()
{
    // The bar takes its grip from the parent's frame style at the moment it is created, so the
    // sizing frame is removed just for that call and put back afterwards.
    const bool dropFrame = !m_mainElem->canResize && (GetStyle() & WS_THICKFRAME);
    if (dropFrame) ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, GetStyle() & ~static_cast<DWORD>(WS_THICKFRAME));
    m_statusBar.Create(this, WS_CHILD | WS_VISIBLE, AFX_IDW_STATUS_BAR);
    if (dropFrame) ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, GetStyle() | WS_THICKFRAME);
    UINT indicator = 0;
    m_statusBar.SetIndicators(&indicator, 1);
    m_statusBar.SetPaneInfo(0, 0, KIT_PANE_STRETCH, 200);
}

void CIMainCtrl::FinishRecording()
{
    // Cleared before the window is touched, so that a setter called from here on acts on the
    // window again instead of only recording.
    m_recording = 0;
    // The status bar first: its height is part of the outer window.
    if (m_mainElem->statusBar) MakeStatusBar();
    // One move, size and frame change, at the place SetPos recorded.
    const CRect r(m_mainElem->pos.x, m_mainElem->pos.y, m_mainElem->pos.x + m_mainElem->size.cx,
                  m_mainElem->pos.y + m_mainElem->size.cy);
    CRect f = FrameInsets();
    // The element's client size grows by the frame and the bar: 640 x 480 with insets 8, 31, 8, 8
    // and a bar of 22 gives 656 x 541. SetPos does the same sum and GetPos undoes it.
    CRect outer(r.left, r.top, r.left + r.Width() + f.left + f.right,
                r.top + r.Height() + f.top + f.bottom + StatusBarHeight());
    CPoint off;
    FitRectToWorkArea(outer, WorkAreaFor(m_hWnd, outer, &off));
    CRect screen = outer;
    // The recorded place is in placement coordinates, but SetWindowPos wants screen coordinates,
    // hence the shift by the workspace offset.
    screen.OffsetRect(off.x, off.y);
    SetWindowPos(nullptr, screen.left, screen.top, screen.Width(), screen.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The element takes the place the window got (fitted to the work area,
    // no smaller than the frame allows), as the setters' read-backs gave it.
    CRect back;
    GetPos(back);
    m_mainElem->pos = IPosition(back.left, back.top);
    m_mainElem->size = ISize(back.Width(), back.Height());
    if (m_handler) m_handler->PosChanged(this);
    if (m_statusBar.GetSafeHwnd()) {
        // The bar is docked at the bottom before it is anchored, so that the anchor ties it to the
        // place where it belongs.
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
        AddAnchor(m_statusBar.GetSafeHwnd(), ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
        if (::GetActiveWindow() == m_hWnd) m_statusBar.SetFocus();
        if (m_messageWnd) m_statusBar.SetMessageWnd(m_messageWnd);
        m_statusBar.SetText(nullptr);
    }
}

CIMainCtrl::~CIMainCtrl()
{
    // Look-ups still waiting name this object as their owner, so they are told first that it is
    // going away. The timer follows, because it holds the address of a member.
    ClassyCallback::DeletingObject(this);
    m_flashTimer.Abort();
    delete m_backBrush;
    m_backBrush = nullptr;
    // The window is destroyed while this class's members still exist, since its last messages
    // arrive at the handlers below. The icon goes after the window that shows it.
    if (m_hWnd) DestroyWindow();
    if (m_ownIcon) ::DestroyIcon(m_ownIcon);
    m_ownIcon = nullptr;
}

void CIMainCtrl::SetMessage(int message, CWnd* wnd)
{
    // A message number of 0 or a null window turns off the posts from OnCommand and OnClose. The
    // window is kept as a bare pointer, so the caller must replace it before that object is
    // deleted.
    m_message = message;
    m_messageWnd = wnd;
    if (m_statusBar.GetSafeHwnd()) m_statusBar.SetMessageWnd(wnd);
}

// The element's flag decides, not the bar's window: during the constructor's update the pointer
// can name a bar that has no window yet.
CVStatusBar* CIMainCtrl::GetStatusCtrl() { return m_mainElem && m_mainElem->statusBar ? &m_statusBar : nullptr; }

void CIMainCtrl::UpdateMasterIcon(HICON icon)
{
    // A null icon means asking the main window again. The result is kept even while an own icon is
    // shown, because PutIcon falls back to it when that icon is removed.
    m_masterIcon = icon ? icon : MainWndBigIcon();
    if (!m_ownIcon) ShowBigIcon();
}

void CIMainCtrl::ShowBigIcon()
{
    if (m_hWnd) CWnd::SetIcon(m_ownIcon ? m_ownIcon : m_masterIcon, TRUE);
}

// ---------------------------------------------------------------------------
// Update

void CIMainCtrl::Update(IElem* elem, int force)
{
    IMainElem* n = dynamic_cast<IMainElem*>(elem);
    if (!n || !m_mainElem) return;
    // This is the live element, not a copy: each setter changes it, so later comparisons already
    // see what earlier setters did.
    IMainElem* o = m_mainElem;

    // Minimised and maximised are settled before the base class's update, since SetPos and
    // SetVisibleFlag choose their show command from these flags.
    if (force || n->isMinimized != o->isMinimized) SetMinimized(n->isMinimized);

    int current = o->isMaximized;
    // SetMinimized(1) sets the element's maximised flag to 0, yet the window may still be due to
    // come back maximised. Counting that as 1 makes a new element with isMaximized 0 differ, so
    // that SetMaximized(0) runs and clears the pending state.
    if (m_hWnd && (Placement(m_hWnd).flags & WPF_RESTORETOMAXIMIZED)) current = 1;
    if (force || n->isMaximized != o->isMaximized || (n->isMaximized ? 1 : 0) != current) {
        // A window the new element hides is hidden before its state changes, so SetPlacement takes
        // its path for hidden windows and the change is not seen on screen.
        if (!n->isVisible && m_hWnd && IsWindowVisible()) SetVisibleFlag(0);
        SetMaximized(n->isMaximized);
        // A maximised window is not minimised: the control's own element
        // says so. The caller's element stays as the caller left it.
        if (n->isMaximized) o->isMinimized = 0;
    }

    CIWindowCtrl::Update(elem, force);

    if (force || n->macro != o->macro) SetMacro(CString(n->macro.Get()));
    if (force || n->menu != o->menu) SetMenu(CString(n->menu.Get()));
    if (force || n->onClose != o->onClose) SetOnClose(CString(n->onClose.Get()));
    if (force || n->title != o->title) SetTitle(CString(n->title.Get()));
    if (force || n->titleBar != o->titleBar) SetTitlebar(n->titleBar);
    if (force || n->statusBar != o->statusBar) SetStatusbar(n->statusBar);
    if (force || n->canResize != o->canResize) SetResize(n->canResize);
    if (force || n->canClose != o->canClose) SetClose(n->canClose);
    if (force || n->canMinimize != o->canMinimize) SetMinimize(n->canMinimize);
    if (force || n->icon != o->icon) SetIcon(CString(n->icon.Get()));
    if (force || n->image != o->image) SetFile(CString(n->image.Get()));
    if (force || n->imageMode != o->imageMode) SetImageMode(n->imageMode.value);
    if (force || n->keepAspect != o->keepAspect) SetAspectFlag(n->keepAspect);
    if (force || n->transparentColor != o->transparentColor)
        SetTransparentCol(n->transparentColor.ToColorRef(), n->transparentColor.isDefault);
    if (force || n->alpha.Differs(o->alpha)) SetAlpha(n->alpha.ToInt());
    if (force || n->isPane != o->isPane) SetPane(0);  // a main window is never a pane
    if (force || n->scroll != o->scroll) SetScrollFlag(n->scroll.value);
}

// ---------------------------------------------------------------------------
// Place and size

CRect CIMainCtrl::FrameInsets()
{
    CRect insets(0, 0, 0, 0);
    if (!m_hWnd) return insets;
    // The state bits are masked out because the insets are used with the normal rectangle, also
    // while the window is minimised or maximised.
    DWORD style = GetStyle() & ~static_cast<DWORD>(WS_MAXIMIZE | WS_MINIMIZE);
    HMENU menu = ::GetMenu(m_hWnd);
    // A menu without items takes no room in the frame, so it does not count as a menu bar.
    BOOL hasMenu = menu && ::GetMenuItemCount(menu) > 0;
    CRect r(0, 0, 0, 0);
    ::AdjustWindowRectEx(&r, style, hasMenu, GetExStyle());
    // Adjusting an empty rectangle yields the frame alone: (-8, -31, 8, 8) becomes insets of 8,
    // 31, 8 and 8, all counted as positive widths.
    return CRect(-r.left, -r.top, r.right, r.bottom);
}

int CIMainCtrl::StatusBarHeight()
{
    if (!m_statusBar.GetSafeHwnd()) return 0;
    CRect r;
    m_statusBar.GetWindowRect(&r);
    return r.Height();
}

void CIMainCtrl::GetPos(CRect& r)
{
    if (!m_hWnd || !m_mainElem) return;
    WINDOWPLACEMENT wp = Placement(m_hWnd);
    // This is the normal rectangle, so a minimised or maximised window still reports the place it
    // will return to. Without a window r is left as the caller set it.
    CRect outer(wp.rcNormalPosition);
    CRect f = FrameInsets();
    int w = outer.Width() - f.left - f.right;
    int h = outer.Height() - f.top - f.bottom - StatusBarHeight();
    r = CRect(outer.left, outer.top, outer.left + (w > 0 ? w : 0), outer.top + (h > 0 ? h : 0));
    // Reading the place also refreshes the element's two state flags from the window, so a call to
    // GetPos is not free of side effects.
    m_mainElem->isMaximized = wp.showCmd == SW_SHOWMAXIMIZED ? 1 : 0;
    m_mainElem->isMinimized = (wp.showCmd == SW_SHOWMINIMIZED || wp.showCmd == SW_SHOWMINNOACTIVE) ? 1 : 0;
}

void CIMainCtrl::SetPos(CRect r)
{
    if (!m_mainElem) return;
    // The element is written before the early return; while recording, this is all that happens,
    // and FinishRecording reads the values from here.
    m_mainElem->pos = IPosition(r.left, r.top);
    m_mainElem->size = ISize(r.Width(), r.Height());
    if (!m_hWnd || m_recording) return;
    CRect f = FrameInsets();
    CRect outer(r.left, r.top, r.left + r.Width() + f.left + f.right,
                r.top + r.Height() + f.top + f.bottom + StatusBarHeight());
    bool changed = FitRectToWorkArea(outer, WorkAreaFor(m_hWnd, outer));
    // Starting from the current placement keeps its other fields. The show command must repeat the
    // present state, or setting the rectangle would restore a minimised or maximised window.
    WINDOWPLACEMENT wp = Placement(m_hWnd);
    wp.rcNormalPosition = outer;
    wp.showCmd = m_mainElem->isMaximized ? SW_SHOWMAXIMIZED
                                         : (m_mainElem->isMinimized ? SW_SHOWMINNOACTIVE : SW_SHOW);
    SetPlacement(wp);
    if (changed) {
        // Fitting moved or cut the rectangle, so the element takes over the real place; otherwise
        // it keeps what the caller asked for.
        CRect back;
        GetPos(back);
        m_mainElem->pos = IPosition(back.left, back.top);
        m_mainElem->size = ISize(back.Width(), back.Height());
    }
    if (m_handler) m_handler->PosChanged(this);
}

void CIMainCtrl::GetTrueClientRect(CRect& r)
{
    r.SetRectEmpty();
    if (!m_hWnd) return;
    WINDOWPLACEMENT wp = Placement(m_hWnd);
    if (IsMinimisedShow(wp.showCmd) || wp.showCmd == SW_SHOWMINNOACTIVE) {
        // A minimised window has no usable client area, so the one it will have is worked out from
        // the normal rectangle: 656 x 541 less the insets 8, 31, 8, 8 gives 640 x 502, and a bar
        // of 22 taken off below leaves 480.
        CRect outer(wp.rcNormalPosition);
        CRect f = FrameInsets();
        r = CRect(0, 0, outer.Width() - f.left - f.right, outer.Height() - f.top - f.bottom);
    } else {
        GetClientRect(&r);
    }
    if (m_mainElem && m_mainElem->statusBar) r.bottom -= StatusBarHeight();
    if (r.bottom < r.top) r.bottom = r.top;
}

// ---------------------------------------------------------------------------
// Window-control setters

void CIMainCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    delete m_backBrush;
    m_backBrush = nullptr;
    COLORREF c = isDefault ? ::GetSysColor(COLOR_BTNFACE) : static_cast<COLORREF>(colour & 0xFFFFFF);
    // Without a brush OnCtlColor leaves the painting to the base class, which covers both the
    // default colour and a brush that could not be made.
    if (!isDefault) {
        m_backBrush = new CBrush();
        if (!m_backBrush->CreateSolidBrush(c)) {
            delete m_backBrush;
            m_backBrush = nullptr;
        }
    }
    SetBackgroundColor(c);
}

void CIMainCtrl::SetVisibleFlag(int visible)
{
    if (!m_mainElem) return;
    // The flag must be set before the window is shown, because OnWindowPosChanging strips the show
    // request as long as the element says hidden.
    m_mainElem->isVisible = visible ? 1 : 0;
    if (!m_hWnd) return;
    // The show command carries the recorded state, so a window that took only the maximised style
    // while hidden is really maximised here.
    if (visible)
        ShowWindow(m_mainElem->isMaximized ? SW_SHOWMAXIMIZED
                                           : (m_mainElem->isMinimized ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL));
    else
        CIWindowCtrl::SetVisibleFlag(0);
    if (m_handler) m_handler->VisibilityChanged(this);
}

void CIMainCtrl::SetDisabledFlag(int disabled) { CIWindowCtrl::SetDisabledFlag(disabled); }

void CIMainCtrl::SetDefaultFlag(int isDefault)
{
    CIWindowCtrl::SetDefaultFlag(isDefault);
    if (m_handler) m_handler->DefaultChanged(this);
}

void CIMainCtrl::SetBorder(int border)
{
    // A main window's frame does not follow the border parameter.
    if (m_windowElem) m_windowElem->border.value = border;
}

void CIMainCtrl::GetPane(int& out) { out = m_mainElem ? m_mainElem->isPane : 0; }
void CIMainCtrl::GetScrollFlag(int& out) { out = m_mainElem ? m_mainElem->scroll.value : 0; }
void CIMainCtrl::GetIcon(CString& out) { out = m_mainElem ? m_mainElem->icon.Get() : ""; }

void CIMainCtrl::SetPane(int pane)
{
    if (m_mainElem) m_mainElem->isPane = pane ? 1 : 0;
}

void CIMainCtrl::SetScrollFlag(int scroll)
{
    if (m_mainElem) m_mainElem->scroll.value = scroll;
}

void CIMainCtrl::SetIcon(CString name) { PutIcon(name); }

// ---------------------------------------------------------------------------
// Main parameters

void CIMainCtrl::GetTitle(CString& out) { out = m_mainElem ? m_mainElem->title.Get() : ""; }
void CIMainCtrl::GetTitlebar(int& out) { out = m_mainElem ? m_mainElem->titleBar : 0; }
void CIMainCtrl::GetStatusbar(int& out) { out = m_mainElem ? m_mainElem->statusBar : 0; }
void CIMainCtrl::GetResize(int& out) { out = m_mainElem ? m_mainElem->canResize : 0; }
void CIMainCtrl::GetClose(int& out) { out = m_mainElem ? m_mainElem->canClose : 0; }
void CIMainCtrl::GetMinimize(int& out) { out = m_mainElem ? m_mainElem->canMinimize : 0; }
void CIMainCtrl::GetFile(CString& out) { out = m_mainElem ? m_mainElem->image.Get() : ""; }
void CIMainCtrl::GetImageMode(int& out) { out = m_mainElem ? m_mainElem->imageMode.value : 0; }
void CIMainCtrl::GetAspectFlag(int& out) { out = m_mainElem ? m_mainElem->keepAspect : 0; }
void CIMainCtrl::GetMinimized(int& out) { out = m_mainElem ? m_mainElem->isMinimized : 0; }
void CIMainCtrl::GetMaximized(int& out) { out = m_mainElem ? m_mainElem->isMaximized : 0; }
void CIMainCtrl::GetMacro(CString& out) { out = m_mainElem ? m_mainElem->macro.Get() : ""; }
void CIMainCtrl::GetMenu(CString& out) { out = m_mainElem ? m_mainElem->menu.Get() : ""; }
void CIMainCtrl::GetOnClose(CString& out) { out = m_mainElem ? m_mainElem->onClose.Get() : ""; }

void CIMainCtrl::GetTransparentCol(unsigned long& colour, int& isNone)
{
    if (!m_mainElem || m_mainElem->transparentColor.isDefault) {
        colour = 0;
        isNone = 1;
        return;
    }
    colour = m_mainElem->transparentColor.ToColorRef();
    isNone = 0;
}

void CIMainCtrl::GetAlpha(int& out)
{
    int a = m_mainElem ? m_mainElem->alpha.ToInt() : 255;
    // The element may hold a value out of range; callers get -5 as 0 and 300 as 255.
    out = a < 0 ? 0 : (a > 255 ? 255 : a);
}

bool CIMainCtrl::ChangeStyle(DWORD bits, int on)
{
    if (!m_hWnd) return false;
    DWORD style = GetStyle();
    DWORD want = on ? (style | bits) : (style & ~bits);
    // False means that the window already had the style, or that there is no window. Callers use
    // the answer to skip the frame change or redraw, which a new style needs before it shows.
    if (want == style) return false;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(want));
    return true;
}

void CIMainCtrl::SetMacro(CString name)
{
    if (!m_mainElem) return;
    m_mainElem->macro = static_cast<const char*>(name);
    if (m_handler) m_handler->MacroSetChanged(this);
}

void CIMainCtrl::SetMenu(CString name)
{
    if (!m_mainElem) return;
    m_mainElem->menu = static_cast<const char*>(name);
    if (!m_handler) return;
    if (m_recording) {
        m_handler->MenuChanged(this, 0);  // the frame is made at the end
        return;
    }
    // Place and top inset are taken while the old menu is still there. If a bar of 20 raised the
    // top inset from 31 to 51, reading an outer height of 541 afterwards would give a client
    // height of 460 instead of 480.
    CRect place;
    GetPos(place);
    const LONG frameTop = FrameInsets().top;
    m_handler->MenuChanged(this, 0);
    // A menu bar that came or went changes the frame: the client area keeps
    // the element's size.
    if (m_hWnd && FrameInsets().top != frameTop) SetPos(place);
}

void CIMainCtrl::SetOnClose(CString command)
{
    if (m_mainElem) m_mainElem->onClose = static_cast<const char*>(command);
}

void CIMainCtrl::SetTitle(CString title)
{
    if (!m_mainElem) return;
    title.Trim(" \t");
    m_mainElem->title = static_cast<const char*>(title);
    if (m_hWnd) SetWindowText(title);
}

void CIMainCtrl::SetTitlebar(int on)
{
    if (!m_mainElem) return;
    m_mainElem->titleBar = on ? 1 : 0;
    if (!m_hWnd) return;
    if (m_recording) {
        ChangeStyle(WS_CAPTION, on);
        return;
    }
    CRect place;
    // Read before the style changes, because GetPos subtracts the current frame; the SetPos below
    // then fits the outer window to the new one.
    GetPos(place);
    if (!ChangeStyle(WS_CAPTION, on)) return;
    // Turning redraw back on makes a hidden window visible, so redraw is switched only for a
    // window that is shown. While it is off, growing by a pixel and shrinking back is not painted.
    const bool shown = IsWindowVisible() != FALSE;
    if (shown) SetRedraw(FALSE);
    CRect r;
    GetWindowRect(&r);
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
    SetWindowPos(nullptr, 0, 0, r.Width() + 1, r.Height() + 1, flags);
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), flags);
    if (shown) SetRedraw(TRUE);
    SetPos(place);
    ForceRedraw();
}

void CIMainCtrl::SetResize(int on)
{
    if (!m_mainElem) return;
    m_mainElem->canResize = on ? 1 : 0;
    if (!m_hWnd) return;
    if (m_recording) {
        ChangeStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, on);
        ShowSizeGrip(on ? TRUE : FALSE);
        return;
    }
    CRect place;
    GetPos(place);
    bool changed = ChangeStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, on);
    // Nothing moves or changes size here; the call only makes the system work out the frame again
    // for the new style.
    if (changed) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SetPos(place);
    ShowSizeGrip(on ? TRUE : FALSE);
    if (changed) {
        // The bar's grip follows the frame: make the bar again.
        if (m_statusBar.GetSafeHwnd()) SetStatusbar(m_mainElem->statusBar);
        ForceRedraw();
    }
}

void CIMainCtrl::SetClose(int on)
{
    if (!m_mainElem) return;
    m_mainElem->canClose = on ? 1 : 0;
    // canClose has two uses: here it gives or takes the system menu with the close button, and
    // OnClose checks it before it posts anything.
    if (ChangeStyle(WS_SYSMENU, on)) ForceRedraw();
}

void CIMainCtrl::SetMinimize(int on)
{
    if (!m_mainElem) return;
    m_mainElem->canMinimize = on ? 1 : 0;
    if (ChangeStyle(WS_MINIMIZEBOX, on)) ForceRedraw();
}

void CIMainCtrl::SetStatusbar(int on)
{
    if (!m_mainElem) return;
    const int was = m_mainElem->statusBar;
    m_mainElem->statusBar = on ? 1 : 0;
    bool exists = m_statusBar.GetSafeHwnd() != nullptr;
    if (m_firstUpdate && !exists) return;  // made at the end of the constructor
    // Off before, off now and no bar: there is nothing to take away.
    if ((was ? 1 : 0) == (on ? 1 : 0) && !on && !exists) return;
    if (!m_hWnd) return;

    // An existing bar is removed even when the flag stays the same. SetResize relies on this: it
    // passes the present value to get a new bar whose grip suits the new frame.
    if (exists) {
        SuppressLayout(1);
        CRect place;
        // GetPos takes the bar's height off the outer height, so it has to run while the bar still
        // exists; the anchor too is removed while the handle is valid.
        GetPos(place);
        ShowSizeGrip(FALSE);
        RemoveAnchor(m_statusBar.GetSafeHwnd());
        m_statusBar.DestroyWindow();
        SetPos(place);  // the outer window shrinks by the bar
        SuppressLayout(0);
        exists = false;
    }
    if (on && !exists) {
        SuppressLayout(1);
        CRect place;
        // Read before the new bar has a height, so that SetPos can add that height to the outer
        // window and leave the client area as it was.
        GetPos(place);
        MakeStatusBar();
        ShowSizeGrip(m_mainElem->canResize ? TRUE : FALSE);
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
        AddAnchor(m_statusBar.GetSafeHwnd(), ANCHOR_BOTTOM_LEFT, ANCHOR_BOTTOM_RIGHT);
        SetPos(place);  // the outer window grows by the bar
        // The first call docks the bar in the old window for the anchor; this one puts it at the
        // bottom of the window that SetPos has just enlarged.
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
        SuppressLayout(0);
        // The bar takes the focus only inside the active window: making the
        // bar must not activate a window.
        if (::GetActiveWindow() == m_hWnd) m_statusBar.SetFocus();
        if (m_messageWnd) m_statusBar.SetMessageWnd(m_messageWnd);
        m_statusBar.SetText(nullptr);
    }
}

void CIMainCtrl::SetFile(CString name) { PutFile(name); }

void CIMainCtrl::SetImageMode(int mode) { MainLookSetImageMode(*this, m_mainElem, mode); }

void CIMainCtrl::SetAspectFlag(int keep) { MainLookSetAspectFlag(*this, m_mainElem, keep); }

void CIMainCtrl::SetTransparentCol(unsigned long colour, int isNone)
{
    int alpha = 255;
    GetAlpha(alpha);
    // A window with no key colour, full alpha and no layered style already looks as asked, so
    // while recording only the element changes. In other cases the key colour goes along with the
    // current alpha.
    if (m_recording && isNone && alpha == 255 && !(GetExStyle() & WS_EX_LAYERED)) {
        m_mainElem->transparentColor = IColor();
        return;
    }
    MainLookSetTransparentCol(*this, m_mainElem, colour, isNone, alpha);
}

void CIMainCtrl::SetAlpha(int alpha)
{
    unsigned long key = 0;
    int none = 1;
    GetTransparentCol(key, none);
    // The same shortcut as in SetTransparentCol, seen from the alpha side; values above 255 are
    // stored as 255.
    if (m_recording && none && alpha >= 255 && !(GetExStyle() & WS_EX_LAYERED)) {
        m_mainElem->alpha = IValue(255);
        return;
    }
    MainLookSetAlpha(*this, m_mainElem, alpha, key, none);
}

void CIMainCtrl::SetPlacement(WINDOWPLACEMENT& wp)
{
    // A window the skin hides takes its place and state without being
    // activated; the show itself is refused in WM_WINDOWPOSCHANGING.
    if (!m_mainElem->isVisible) {
        // The showing commands are swapped for their forms that do not activate. wp is the
        // caller's structure and stays changed.
        if (wp.showCmd == SW_SHOWNORMAL) wp.showCmd = SW_SHOWNOACTIVATE;
        if (wp.showCmd == SW_SHOW) wp.showCmd = SW_SHOWNA;
        // Maximising always activates: a hidden window only takes the
        // maximised style, and maximises when it is shown.
        // (A minimised window is restored by its placement, which the
        // system only does showing it.)
        if (wp.showCmd == SW_SHOWMAXIMIZED && !IsIconic()) {
            // The hiding placement still stores the normal rectangle. The style bit set after it
            // marks the window as maximised until SetVisibleFlag shows it.
            wp.showCmd = SW_HIDE;
            SetWindowPlacement(&wp);
            ChangeStyle(WS_MAXIMIZE, 1);
            return;
        }
    }
    SetWindowPlacement(&wp);
}

void CIMainCtrl::SetMinimized(int minimized)
{
    if (!m_mainElem) return;
    m_mainElem->isMinimized = minimized ? 1 : 0;
    // Asking for the minimised state gives up the maximised one, so a later restore leads to the
    // normal size unless SetMaximized is called in between.
    if (minimized) m_mainElem->isMaximized = 0;
    if (!m_hWnd || m_recording) return;
    WINDOWPLACEMENT wp = Placement(m_hWnd);
    wp.showCmd = minimized ? SW_SHOWMINNOACTIVE : (m_mainElem->isMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    SetPlacement(wp);
    // Read after the placement, which may have changed the bits itself. They are then forced to
    // match the element, with at most one of the two states set.
    DWORD style = GetStyle();
    if (minimized)
        style = (style | WS_MINIMIZE) & ~static_cast<DWORD>(WS_MAXIMIZE);
    else
        style = m_mainElem->isMaximized ? ((style & ~static_cast<DWORD>(WS_MINIMIZE)) | WS_MAXIMIZE)
                                        : (style & ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE));
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(style));
}

void CIMainCtrl::SetMaximized(int maximized)
{
    if (!m_mainElem) return;
    if (m_hWnd && !m_recording) {
        WINDOWPLACEMENT wp = Placement(m_hWnd);
        wp.showCmd = maximized ? SW_SHOWMAXIMIZED : (m_mainElem->isMinimized ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
        // A minimised window keeps its later state in this flag, so it is set or cleared to match
        // what the window should return to.
        if (m_mainElem->isMinimized) {
            if (maximized)
                wp.flags |= WPF_RESTORETOMAXIMIZED;
            else
                wp.flags &= ~static_cast<UINT>(WPF_RESTORETOMAXIMIZED);
        }
        SetPlacement(wp);
        ChangeStyle(WS_MAXIMIZE, maximized);
    }
    // Written after the placement, because OnSize can run during that call and writes the same
    // flag. While recording, this is the only effect.
    m_mainElem->isMaximized = maximized ? 1 : 0;
}

void CIMainCtrl::MakeMainWindow()
{
    // FALSE asks for the window's own copy of the system menu, which the handler may change. Items
    // it adds with ids below 0xF000 come back through OnSysCommand.
    if (m_handler && m_hWnd) m_handler->SystemMenu(GetSystemMenu(FALSE));
}

// ---------------------------------------------------------------------------
// Flashing

void CIMainCtrl::StopFlash()
{
    m_flashTimer.Abort();
    if (m_hWnd) FlashWindow(FALSE);
}

void CIMainCtrl::SetFlash(int count)
{
    if (!m_mainElem) return;
    if (m_recording && !count && !m_flashTimer.IsRunning()) {
        m_mainElem->flash = IValue(0);
        return;
    }
    // The active window does not flash, so any request turns into a stop.
    if (m_hWnd && ::GetActiveWindow() == m_hWnd) count = 0;
    StopFlash();
    m_mainElem->flash = IValue(count);
    // A negative count passes this test, and FlashStep does not lower it, so the caption flashes
    // until the window is activated or the flashing is stopped.
    if (!count || !m_hWnd) return;
    // The first toggle happens at once; the timer supplies the others.
    FlashWindow(TRUE);
    m_flashTimer.Start(FlashInterval(::GetCaretBlinkTime()), 0, GlobalTimerMemberCallback, &m_flashCall);
}

void CIMainCtrl::FlashStep()
{
    if (!m_mainElem) return;
    IValue& v = m_mainElem->flash;
    double value = v.isFloat ? static_cast<double>(v.f) : static_cast<double>(v.i);
    if (value > 1e-6) {
        // Each tick is half a flash. A count of 2 runs through 1.5, 1, 0.5 and 0: the toggle in
        // SetFlash and three here make four, two full flashes, and the fourth tick only stops the
        // timer. Whole values are stored as integers, halves as floats.
        value -= 0.5;
        if (value <= 0)
            v = IValue(0);
        else if (value == std::floor(value))
            v = IValue(static_cast<int>(value));
        else
            v = IValue(static_cast<float>(value));
    }
    if (m_hWnd && ::GetActiveWindow() == m_hWnd) v = IValue(0);
    double now = v.isFloat ? static_cast<double>(v.f) : static_cast<double>(v.i);
    // The tolerance treats a float that has come down almost to zero as finished.
    if (now > -1e-6 && now < 1e-6) {
        m_flashTimer.Abort();  // the caption stays as the last toggle left it
        return;
    }
    if (m_hWnd) FlashWindow(TRUE);
}

// ---------------------------------------------------------------------------
// Icon and background picture

int CIMainCtrl::PutIcon(FILE* file, CString name)
{
    if (!m_mainElem) return 0;
    ColRGBA* px = nullptr;
    int w = 0, h = 0;
    HICON icon = nullptr;
    // A picture counts as read only with pixels and a positive size. px is freed below in either
    // case, as a failed read may still have set it.
    bool read = file && readPixels(file, nullptr, &px, &w, &h, name, 32, 32) && px && w > 0 && h > 0;
    if (read) {
        ColRGBA* scaled = scalePixels(px, w, h, 32, 32, nullptr);
        if (scaled) {
            icon = PixelsToIcon(scaled);
            std::free(scaled);
        }
    }
    if (px) std::free(px);
    if (!icon) {
        // The window is given the master icon before the old one is destroyed, so it does not hold
        // a dead handle. The success path below keeps the same order.
        HICON old = m_ownIcon;
        m_ownIcon = nullptr;
        ShowBigIcon();
        if (old) ::DestroyIcon(old);
        m_mainElem->icon = "";
        m_mainElem->icon.kind = 1;
        if (m_handler) m_handler->IconChanged(this, nullptr);
        // No file means the icon was cleared on purpose, which is a success; a file that gave no
        // icon is a failure.
        return file ? 0 : 1;
    }
    HICON old = m_ownIcon;
    m_ownIcon = icon;
    ShowBigIcon();
    if (old) ::DestroyIcon(old);
    m_mainElem->icon = static_cast<const char*>(name);
    m_mainElem->icon.kind = 2;
    if (m_handler) m_handler->IconChanged(this, icon);
    return 1;
}

void CIMainCtrl::PutIconCallback(ClassyCallback* callback)
{
    CIMainCtrl* self = static_cast<CIMainCtrl*>(callback->owner);
    NamedLookup* lookup = static_cast<NamedLookup*>(callback);
    RscResult* r = callback->result;
    // The result is taken over from the callback object: its name and the structure are released
    // below, and the cleared pointer keeps the callback from referring to them.
    callback->result = nullptr;
    // The name the resource reports goes before the one asked for, which is used when the resource
    // has none.
    CString name = (r && r->name && *r->name) ? CString(r->name) : lookup->name;
    if (self) self->PutIcon(r ? r->file : nullptr, name);
    if (r) {
        std::free(r->name);
        delete r;
    }
}

int CIMainCtrl::PutIcon(CString name)
{
    // A newer picture replaces one still waiting for its resource.
    ClassyCallback::Withdraw(this, &CIMainCtrl::PutIconCallback);
    if (name.IsEmpty()) return PutIcon(nullptr, CString());
    NamedLookup* lookup = new NamedLookup(&CIMainCtrl::PutIconCallback, this, name);
    // If the look-up declines, its object still belongs to this method and is deleted, and the
    // name is tried as a picture file. Otherwise PutIconCallback brings the picture.
    if (!orvanelib.LookupUrlResource(name, lookup)) {
        delete lookup;
        if (FILE* f = OpenPictureFile(name)) {
            PutIcon(f, name);
            // The overload taking a file leaves it open, so it is closed here.
            std::fclose(f);
        }
    }
    return 1;
}

int CIMainCtrl::PutFile(FILE* file, CString name)
{
    if (!m_mainElem) return 0;
    HBITMAP bmp = nullptr;
    if (file && m_hWnd) {
        // The conversion is given the window's device context and background colour, so without a
        // window no bitmap is made even if there is a file.
        unsigned long bg = 0;
        int def = 0;
        GetBgCol(bg, def);
        HDC dc = ::GetDC(m_hWnd);
        bmp = fileToBitmap(file, dc, static_cast<COLORREF>(bg & 0xFFFFFF));
        ::ReleaseDC(m_hWnd, dc);
    }
    // No picture (no file, or one that cannot be read) leaves no background:
    // the window shows what its element says.
    if (bmp && SetBitmap(bmp)) {
        m_mainElem->image = static_cast<const char*>(name);
        m_mainElem->image.kind = 2;
        return 1;
    }
    SetBitmap(static_cast<HBITMAP>(nullptr));
    m_mainElem->image = "";
    m_mainElem->image.kind = 1;
    return 1;
}

void CIMainCtrl::PutFileCallback(ClassyCallback* callback)
{
    CIMainCtrl* self = static_cast<CIMainCtrl*>(callback->owner);
    NamedLookup* lookup = static_cast<NamedLookup*>(callback);
    RscResult* r = callback->result;
    // The hand-over is the same as in PutIconCallback: the result is detached first and released
    // at the end, even when the owner is gone.
    callback->result = nullptr;
    CString name = (r && r->name && *r->name) ? CString(r->name) : lookup->name;
    if (self) self->PutFile(r ? r->file : nullptr, name);
    if (r) {
        std::free(r->name);
        delete r;
    }
}

int CIMainCtrl::PutFile(CString name)
{
    // A newer picture replaces one still waiting for its resource.
    ClassyCallback::Withdraw(this, &CIMainCtrl::PutFileCallback);
    if (name.IsEmpty()) return PutFile(nullptr, CString());
    NamedLookup* lookup = new NamedLookup(&CIMainCtrl::PutFileCallback, this, name);
    // Works as in PutIcon: a declined look-up is deleted here and the name is tried as a file.
    if (!orvanelib.LookupUrlResource(name, lookup)) {
        delete lookup;
        if (FILE* f = OpenPictureFile(name)) {
            PutFile(f, name);
            std::fclose(f);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Commands and keys

BOOL CIMainCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    // Codes 0 and 1 are menu items or button clicks and accelerators; other control notifications
    // go to the base class alone. The post carries the command id and this window as a CWnd
    // pointer, converted before the cast because the receiver can only treat it as one.
    if ((code == 0 || code == 1) && m_message && m_messageWnd && m_messageWnd->GetSafeHwnd())
        m_messageWnd->PostMessage(static_cast<UINT>(m_message), LOWORD(wParam),
                                  reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
    return CDialogSK::OnCommand(wParam, lParam);
}

BOOL CIMainCtrl::MayHaveWindowRgn(HWND child) const
{
    CIWindowCtrl* ctrl = dynamic_cast<CIWindowCtrl*>(CWnd::FromHandlePermanent(child));
    // TRUE is the careful answer for a child that is not the window of one of the skin's controls,
    // since nothing is known about its shape. Among those controls only bars count as possibly
    // having a region.
    if (!ctrl || ctrl->GetWnd() != CWnd::FromHandlePermanent(child)) return TRUE;
    return dynamic_cast<CIBarCtrl*>(ctrl) != nullptr;
}

BOOL CIMainCtrl::PreTranslateMessage(MSG* msg)
{
    if (m_handler) {
        // The range starts at WM_KEYDOWN (0x100) and covers the keyboard messages. The handler's
        // macros come first, then the main window's translation; the dialog's own is reached only
        // without a handler or main window.
        if (msg->message >= 0x100 && msg->message <= 0x108 && m_handler->TranslateKey(msg, 0)) return TRUE;
        if (CWnd* main = m_handler->GetMainWnd()) return main->PreTranslateMessage(msg);
    }
    return CDialogSK::PreTranslateMessage(msg);
}

BOOL CIMainCtrl::OnInitDialog()
{
    CDialogSK::OnInitDialog();
    // FALSE tells the dialog manager not to set the focus itself.
    return FALSE;
}

// Both are empty because a dialog turns Enter and Escape into OK and Cancel, and the inherited
// versions would end the dialog.
void CIMainCtrl::OnOK() {}
void CIMainCtrl::OnCancel() {}

void CIMainCtrl::OnClose()
{
    // The window never closes itself: the program decides.
    if (m_mainElem && m_mainElem->canClose && m_message && m_messageWnd && m_messageWnd->GetSafeHwnd())
        m_messageWnd->PostMessage(static_cast<UINT>(m_message), 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
}

// ---------------------------------------------------------------------------
// Window messages

void CIMainCtrl::OnWindowPosChanging(WINDOWPOS* pos)
{
    CWnd::OnWindowPosChanging(pos);
    // Nothing shows a window that the skin hides.
    if (m_mainElem && !m_mainElem->isVisible && pos) pos->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
}

void CIMainCtrl::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    if (state != WA_INACTIVE) {
        // The count is tested as well as the timer, since the element can hold a flash value while
        // no timer runs. Switching off the flash also brings the caption back to normal.
        if (m_flashTimer.IsRunning() || (m_mainElem && m_mainElem->flash.ToInt() != 0)) {
            m_flashTimer.Abort();
            if (m_mainElem) m_mainElem->flash = IValue(0);
            FlashWindow(FALSE);
        }
    } else if (m_handler) {
        m_handler->FocusChanged(this, other);
    }
    CWnd::OnActivate(state, other, minimized);
}

void CIMainCtrl::OnSetFocus(CWnd* old)
{
    // With a status bar the focus does not stay on the dialog but moves on to the bar.
    if (m_statusBar.GetSafeHwnd()) {
        m_statusBar.SetFocus();
        return;
    }
    CWnd::OnSetFocus(old);
}

void CIMainCtrl::OnSize(UINT type, int cx, int cy)
{
    if (!m_mainElem) return;
    if (type == SIZE_MINIMIZED) {
        // The maximised flag is left alone, so both flags at 1 remember a window that was
        // minimised while maximised. The base class is not called, which spares the controls a
        // layout for a minimised window.
        m_mainElem->isMinimized = 1;
        return;
    }
    if (type == SIZE_RESTORED) {
        // With both flags at 1 a restore leads back to maximised: the type is changed, and the
        // test below sets maximised to 1 and minimised to 0. With any other combination both are
        // cleared.
        if (!(m_mainElem->isMinimized && m_mainElem->isMaximized)) {
            m_mainElem->isMinimized = 0;
            m_mainElem->isMaximized = 0;
        } else {
            type = SIZE_MAXIMIZED;  // restored from a minimised maximised window
        }
    }
    if (type == SIZE_MAXIMIZED && m_hWnd && !(m_mainElem->isMaximized && !m_mainElem->isMinimized)) {
        m_mainElem->isMaximized = 1;
        m_mainElem->isMinimized = 0;
    }
    CDialogSK::OnSize(type, cx, cy);
}

HBRUSH CIMainCtrl::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // The brush stays the property of this control, which replaces it in SetBgCol and deletes it
    // in its destructor.
    if (ctlColor == CTLCOLOR_DLG && m_backBrush && m_backBrush->GetSafeHandle())
        return static_cast<HBRUSH>(m_backBrush->GetSafeHandle());
    return CWnd::OnCtlColor(dc, wnd, ctlColor);
}

void CIMainCtrl::OnSysCommand(UINT id, LPARAM lParam)
{
    // The system uses the low four bits of the id for itself, so they are masked off before
    // comparing.
    const UINT cmd = id & 0xFFF0;
    // A window that may not be resized refuses to maximise, for instance on a double click on its
    // caption. Restore is let through only for a minimised window, which could not come back
    // otherwise.
    if (m_mainElem && !m_mainElem->canResize && (cmd == SC_MAXIMIZE || (cmd == SC_RESTORE && !IsIconic()))) return;
    // System commands start at 0xF000; lower ids are items added to the menu, and they go to the
    // handler.
    if (id < 0xF000) {
        if (m_handler) m_handler->SysCommand(id, lParam);
        return;
    }
    CWnd::OnSysCommand(id, lParam);
    // The controls are told after the base class has carried out the command, so they find the new
    // size.
    if (cmd == SC_MINIMIZE || cmd == SC_MAXIMIZE || cmd == SC_RESTORE) SizeChanged();
}

void CIMainCtrl::OnEnterSizeMove()
{
    // Remembers the place at the start of a drag for the comparison in OnExitSizeMove.
    GetPos(m_sizeLoopRect);
    CWnd::OnEnterSizeMove();
}

void CIMainCtrl::OnExitSizeMove()
{
    CWnd::OnExitSizeMove();
    // Starts as a copy because GetPos leaves its argument alone when there is no window; the sizes
    // then match and nothing is reported. A drag that only moves the window does not count as a
    // size change either.
    CRect now = m_sizeLoopRect;
    GetPos(now);
    if (now.Width() != m_sizeLoopRect.Width() || now.Height() != m_sizeLoopRect.Height()) SizeChanged();
}

UINT CIMainCtrl::OnGetDlgCode() { return 0; }
