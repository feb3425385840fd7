/*
 * Implements a skin pane as a modeless child dialog whose settings live in its own main element.
 * Update compares a new element with the stored one and calls the setters for what differs; these
 * write the element and bring the window into line. Pictures are looked up by name, and the answer
 * may come through a callback that ends in the same FILE* overload as a directly opened file. For
 * scrolling, the pane keeps a design size per direction: ResetScrollbars weighs it against the
 * window, and scroll messages move the children by the change in bar position.
 */
#include "controls/pane/IPaneCtrl.h"
#include "controls/mainwin/MainLook.h"

#include <cstdio>
#include <cstdlib>

#include "controls/base/ModuleRes.h"
#include "controls/pane/PaneRes.h"
#include "mirelith/orvanelib.h"
#include "mirelith/paths.h"
#include "mirelith/pixels.h"
#include "views/util/Pixels.h"

namespace {

// A resource look-up that owns the name it was started with.
class PaneLookup : public ClassyCallback {
public:
    // The name is copied because the callback needs it after the call that started the look-up has
    // returned.
    PaneLookup(Function fn, void* owner, const CString& n) : ClassyCallback(fn, owner, nullptr), name(n) {}
    CString name;
};

// Asks the window for its icon first and falls back to its class icon. The handle still belongs to
// the main window or its class, so the pane must not destroy it.
HICON MainWndBigIcon()
{
    HWND main = AfxGetMainWndHandle();
    if (!main) return nullptr;
    HICON icon = reinterpret_cast<HICON>(::SendMessageA(main, WM_GETICON, ICON_BIG, 0));
    if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtrA(main, GCLP_HICON));
    return icon;
}

// The dialog needs a parent with a real window handle: the given one, else the main window, else
// the desktop. ForwardTarget leaves the desktop out again when it passes messages on.
CWnd* ParkingParent(CWnd* parent)
{
    if (parent && parent->GetSafeHwnd()) return parent;
    if (CWnd* main = AfxGetMainWnd())
        if (main->GetSafeHwnd()) return main;
    return CWnd::GetDesktopWindow();
}

}  // namespace

BEGIN_MESSAGE_MAP(CIPaneCtrl, CDialogSK)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
ON_WM_GETDLGCODE()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CIPaneCtrl::CIPaneCtrl(int, CWnd* parent, IMainElem* elem)
    : CDialogSK(static_cast<UINT>(IDD_SKIN_PANE), ParkingParent(parent)),
      m_keeper(nullptr),
      m_mainElem(nullptr),
      m_message(0),
      m_messageWnd(nullptr),
      m_ownIcon(nullptr),
      m_masterIcon(MainWndBigIcon()),
      m_backBrush(nullptr),
      m_barState(0),
      m_designWidth(0),
      m_designHeight(0),
      m_hMax(0),
      m_vMax(0),
      m_resetDepth(0)
{
    // The element is made before the window and starts hidden, so it is there for messages that
    // arrive during Create and for the setters run by Update.
    m_mainElem = new IMainElem();
    m_mainElem->isVisible = 0;
    m_mainElem->isPane = 1;
    {
        // The template is the library's own: it is found only while the
        // resources are switched to the library.
        PaneloftResources resources;
        Create(static_cast<UINT>(IDD_SKIN_PANE), ParkingParent(parent));
    }
    if (m_hWnd) {
        EnableWindow(TRUE);
        ShowSizeGrip(FALSE);
        // The template has both bars so that the style allows them; they
        // show only when scrolling needs them.
        ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    }
    SetWnd(this);
    SetWindowElem(m_mainElem);
    // Without an element the pane takes default settings and stays hidden. The update is forced so
    // that the setters run even where the new values equal those already stored.
    IMainElem defaults;
    defaults.isVisible = 0;
    Update(elem ? elem : &defaults, 1);
}

CIPaneCtrl::~CIPaneCtrl()
{
    // Comes first, while the object is still whole: pending look-ups hold this pane as their
    // owner, and their callbacks test that pointer for null.
    ClassyCallback::DeletingObject(this);
    if (m_keeper) {
        // The member is cleared before the call, so the OnDestroy that DestroyWindow triggers
        // below finds no keeper and does not report a second time.
        CIPaneKeeper* keeper = m_keeper;
        m_keeper = nullptr;
        keeper->ChildAdopted(m_mainElem ? m_mainElem->id.Get() : "");
    }
    delete m_backBrush;
    // The window still exists here; with the pointer null, OnCtlColor falls back to the base class
    // instead of using a deleted brush.
    m_backBrush = nullptr;
    // Done here rather than left to a base destructor, where the message map would no longer reach
    // this class's OnDestroy.
    if (m_hWnd) DestroyWindow();
    // Destroyed after the window that shows it. The master icon is borrowed and stays alone.
    if (m_ownIcon) ::DestroyIcon(m_ownIcon);
    m_ownIcon = nullptr;
}

void CIPaneCtrl::OnDestroy()
{
    // Covers a window that is destroyed while the object lives on, for example along with its
    // parent; the keeper hears of it here and not again from the destructor.
    if (m_keeper) {
        CIPaneKeeper* keeper = m_keeper;
        m_keeper = nullptr;
        keeper->ChildAdopted(m_mainElem ? m_mainElem->id.Get() : "");
    }
    CDialogSK::OnDestroy();
}

BOOL CIPaneCtrl::OnInitDialog()
{
    CDialogSK::OnInitDialog();
    // FALSE tells the dialog manager not to move the focus to the pane's first control when it is
    // created.
    return FALSE;
}

// Empty so that Enter and Esc cannot close the pane: the stock MFC handlers call EndDialog, which
// only hides a modeless dialog and leaves it alive.
void CIPaneCtrl::OnOK() {}
void CIPaneCtrl::OnCancel() {}

void CIPaneCtrl::Abandoned()
{
    if (m_handler) m_handler->PaneAbandoned(this);
}

// SetTitle sends this message with the pane as LPARAM. Zero or a null window turns it off. The
// pointer is kept and used at each title change, so it must be replaced before that window object
// is deleted.
void CIPaneCtrl::SetMessage(int message, CWnd* wnd)
{
    m_message = message;
    m_messageWnd = wnd;
}

// ---------------------------------------------------------------------------
// Update

void CIPaneCtrl::Update(IElem* elem, int force)
{
    // An element of another type is ignored.
    IMainElem* n = dynamic_cast<IMainElem*>(elem);
    if (!n || !m_mainElem) return;
    IMainElem* o = m_mainElem;
    CIWindowCtrl::Update(elem, force);
    // Each test reads the stored element before its setter overwrites it, so only real changes
    // reach the window unless force is set.
    if (force || n->title != o->title) SetTitle(CString(n->title.Get()));
    if (force || n->image != o->image) SetFile(CString(n->image.Get()));
    if (force || n->icon != o->icon) SetIcon(CString(n->icon.Get()));
    if (force || n->imageMode != o->imageMode) SetImageMode(n->imageMode.value);
    if (force || n->keepAspect != o->keepAspect) SetAspectFlag(n->keepAspect);
    if (force || n->transparentColor != o->transparentColor)
        SetTransparentCol(n->transparentColor.ToColorRef(), n->transparentColor.isDefault);
    if (force || n->alpha.Differs(o->alpha)) SetAlpha(n->alpha.ToInt());
    if (force || n->scroll != o->scroll) SetScrollFlag(n->scroll.value);
    // Set after every update, so the pane stays a pane whatever the new element carries.
    o->isPane = 1;
}

// ---------------------------------------------------------------------------
// Parameters

void CIPaneCtrl::GetPane(int& out) { out = m_mainElem ? m_mainElem->isPane : 0; }
// The argument is ignored, as a pane cannot be turned into another kind of window.
void CIPaneCtrl::SetPane(int) {}
void CIPaneCtrl::GetScrollFlag(int& out) { out = m_mainElem ? m_mainElem->scroll.value : 0; }
void CIPaneCtrl::GetIcon(CString& out) { out = m_mainElem ? m_mainElem->icon.Get() : ""; }
void CIPaneCtrl::SetIcon(CString name) { PutIcon(name); }
void CIPaneCtrl::GetTitle(CString& out) { out = m_mainElem ? m_mainElem->title.Get() : ""; }
void CIPaneCtrl::GetFile(CString& out) { out = m_mainElem ? m_mainElem->image.Get() : ""; }
void CIPaneCtrl::GetImageMode(int& out) { out = m_mainElem ? m_mainElem->imageMode.value : 0; }
void CIPaneCtrl::GetAspectFlag(int& out) { out = m_mainElem ? m_mainElem->keepAspect : 0; }

void CIPaneCtrl::GetTransparentCol(unsigned long& colour, int& isNone)
{
    colour = m_mainElem ? m_mainElem->transparentColor.ToColorRef() : 0;
    isNone = m_mainElem ? m_mainElem->transparentColor.isDefault : 1;
}

// Without an element the pane counts as fully opaque.
void CIPaneCtrl::GetAlpha(int& out) { out = m_mainElem ? m_mainElem->alpha.ToInt() : 255; }

void CIPaneCtrl::SetTitle(CString title)
{
    if (!m_mainElem) return;
    // The trimmed text is what gets stored and shown, so " Map " becomes "Map". The message below
    // goes out on every call, even when the text is the same.
    title.Trim();
    m_mainElem->title = static_cast<const char*>(title);
    if (m_hWnd) SetWindowText(title);
    if (m_message && m_messageWnd && m_messageWnd->GetSafeHwnd())
        m_messageWnd->SendMessage(static_cast<UINT>(m_message), 0, reinterpret_cast<LPARAM>(this));
}

void CIPaneCtrl::SetFile(CString name) { PutFile(name); }

void CIPaneCtrl::SetImageMode(int mode) { MainLookSetImageMode(*this, m_mainElem, mode); }

void CIPaneCtrl::SetAspectFlag(int keep) { MainLookSetAspectFlag(*this, m_mainElem, keep); }

void CIPaneCtrl::SetTransparentCol(unsigned long colour, int isNone)
{
    // Colour key and alpha are handed on together, so the one that is not changing is read back
    // from the element; SetAlpha does the same the other way round.
    int alpha = 255;
    GetAlpha(alpha);
    MainLookSetTransparentCol(*this, m_mainElem, colour, isNone, alpha);
}

void CIPaneCtrl::SetAlpha(int alpha)
{
    unsigned long key = 0;
    int none = 1;
    GetTransparentCol(key, none);
    MainLookSetAlpha(*this, m_mainElem, alpha, key, none);
}

void CIPaneCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    // The brush follows the colour the base class has stored, not the arguments. A default colour
    // becomes the system's button face, and the mask clears the top byte, which a COLORREF does
    // not use for colour.
    unsigned long stored = 0;
    int def = 0;
    CIWindowCtrl::GetBgCol(stored, def);
    COLORREF c = def ? ::GetSysColor(COLOR_BTNFACE) : static_cast<COLORREF>(stored & 0xFFFFFF);
    delete m_backBrush;
    m_backBrush = new CBrush();
    // If no brush can be made, the pointer goes back to null and OnCtlColor leaves the painting
    // colour to the base class.
    if (!m_backBrush->CreateSolidBrush(c)) {
        delete m_backBrush;
        m_backBrush = nullptr;
    }
    SetBackgroundColor(c);
    if (m_hWnd) Invalidate(TRUE);
}

void CIPaneCtrl::SetBorder(int border)
{
    // Only the element records the border; this method does not touch the window.
    if (m_windowElem) m_windowElem->border.value = border;
}

// ---------------------------------------------------------------------------
// Icon and background picture

void CIPaneCtrl::UpdateIconInParent()
{
    if (!m_handler || !m_hWnd) return;
    // Climbs the chain of parents, since windows unknown to the handler may lie between. The
    // nearest one with a control is told, and the climb stops there.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        if (CIWindowCtrl* ctrl = m_handler->LookupCtrl(CWnd::FromHandle(h))) {
            ctrl->ChildIconChanged(this);
            return;
        }
    }
}

// Makes a 32 by 32 icon of the picture in file, or goes back to the main window's icon when file
// is null or cannot be read. The caller keeps the file. Gives 0 only for an unreadable file or a
// pane without an element, so a plain reset counts as success.
int CIPaneCtrl::PutIcon(FILE* file, CString name)
{
    if (!m_mainElem) return 0;
    ColRGBA* px = nullptr;
    int w = 0, h = 0;
    HICON icon = nullptr;
    if (file && readPixels(file, nullptr, &px, &w, &h, name, 32, 32) && px && w > 0 && h > 0) {
        if (ColRGBA* scaled = scalePixels(px, w, h, 32, 32, nullptr)) {
            icon = PixelsToIcon(scaled);
            std::free(scaled);
        }
    }
    if (px) std::free(px);
    HICON old = m_ownIcon;
    m_ownIcon = icon;
    if (m_hWnd) {
        HICON shown = icon ? icon : m_masterIcon;
        // Qualified because this class's own SetIcon takes a name and hides the one that takes a
        // handle.
        if (shown) CWnd::SetIcon(shown, TRUE);
    }
    // Comes after the SetIcon call, because until then the window still refers to the old handle
    // and not to a copy.
    if (old) ::DestroyIcon(old);
    if (icon) {
        m_mainElem->icon = static_cast<const char*>(name);
        m_mainElem->icon.kind = 2;
    } else {
        m_mainElem->icon = "";
        m_mainElem->icon.kind = 1;
    }
    // Told after the element is updated, so a parent that reads the icon name back gets the new
    // one.
    UpdateIconInParent();
    return icon || !file ? 1 : 0;
}

void CIPaneCtrl::PutIconCallback(ClassyCallback* callback)
{
    CIPaneCtrl* self = static_cast<CIPaneCtrl*>(callback->owner);
    PaneLookup* lookup = static_cast<PaneLookup*>(callback);
    RscResult* r = callback->result;
    // The result is taken off the callback, and its name and record are freed below with the calls
    // that match them.
    callback->result = nullptr;
    // A name reported by the look-up wins over the requested one, so the element stores what was
    // actually found.
    CString name = (r && r->name && *r->name) ? CString(r->name) : lookup->name;
    if (self) self->PutIcon(r ? r->file : nullptr, name);
    if (r) {
        std::free(r->name);
        delete r;
    }
}

int CIPaneCtrl::PutIcon(CString name)
{
    // A newer picture replaces one still waiting for its resource.
    ClassyCallback::Withdraw(this, &CIPaneCtrl::PutIconCallback);
    if (name.IsEmpty()) return PutIcon(nullptr, CString());
    PaneLookup* lookup = new PaneLookup(&CIPaneCtrl::PutIconCallback, this, name);
    // Zero means the look-up was not started and no callback will come, so the request object is
    // deleted here and the name is tried as a file.
    if (!orvanelib.LookupUrlResource(name, lookup)) {
        delete lookup;
        if (FILE* f = OpenPictureFile(name)) {
            PutIcon(f, name);
            std::fclose(f);
        } else {
            PutIcon(nullptr, CString());
        }
    }
    // Tells only that the request was dealt with, since the picture may arrive later or fail to
    // load.
    return 1;
}

int CIPaneCtrl::PutFile(FILE* file, CString name)
{
    if (!m_mainElem) return 0;
    HBITMAP bmp = nullptr;
    // The bitmap is built for the window's device context, so without a window no picture can be
    // set.
    if (file && m_hWnd) {
        unsigned long bg = 0;
        int def = 0;
        // The background colour goes into the conversion, so the bitmap is made for the colour the
        // pane has at this moment.
        GetBgCol(bg, def);
        HDC dc = ::GetDC(m_hWnd);
        bmp = fileToBitmap(file, dc, static_cast<COLORREF>(bg & 0xFFFFFF));
        ::ReleaseDC(m_hWnd, dc);
    }
    // The element names a picture only when the window has accepted its bitmap. Otherwise any
    // earlier picture is taken away and the name emptied.
    if (bmp && SetBitmap(bmp)) {
        m_mainElem->image = static_cast<const char*>(name);
        m_mainElem->image.kind = 2;
    } else {
        SetBitmap(static_cast<HBITMAP>(nullptr));
        m_mainElem->image = "";
        m_mainElem->image.kind = 1;
    }
    if (m_hWnd) Invalidate(TRUE);
    return 1;
}

void CIPaneCtrl::PutFileCallback(ClassyCallback* callback)
{
    CIPaneCtrl* self = static_cast<CIPaneCtrl*>(callback->owner);
    PaneLookup* lookup = static_cast<PaneLookup*>(callback);
    RscResult* r = callback->result;
    callback->result = nullptr;
    CString name = (r && r->name && *r->name) ? CString(r->name) : lookup->name;
    if (self) self->PutFile(r ? r->file : nullptr, name);
    if (r) {
        std::free(r->name);
        delete r;
    }
}

int CIPaneCtrl::PutFile(CString name)
{
    // A newer picture replaces one still waiting for its resource.
    ClassyCallback::Withdraw(this, &CIPaneCtrl::PutFileCallback);
    if (name.IsEmpty()) return PutFile(nullptr, CString());
    PaneLookup* lookup = new PaneLookup(&CIPaneCtrl::PutFileCallback, this, name);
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
// Place and scrolling

void CIPaneCtrl::GetPos(CRect& r)
{
    CIWindowCtrl::GetPos(r);
    // A pane reports its place from (0, 0), so only its size counts. A scrolled direction gives at
    // least the design size: a window 300 wide with a design width of 500 gives 500.
    r.OffsetRect(-r.left, -r.top);
    int scroll = 0;
    GetScrollFlag(scroll);
    if ((scroll & PANE_SCROLL_HORZ) && r.Width() < m_designWidth) r.right = r.left + m_designWidth;
    if ((scroll & PANE_SCROLL_VERT) && r.Height() < m_designHeight) r.bottom = r.top + m_designHeight;
}

void CIPaneCtrl::SetPos(CRect r)
{
    r.OffsetRect(-r.left, -r.top);
    int scroll = 0;
    GetScrollFlag(scroll);
    // For a scrolling pane the rectangle is the size of the content, not of the window. The window
    // keeps its size, the children are laid out again and the bars follow.
    if (scroll) {
        if (scroll & PANE_SCROLL_HORZ) m_designWidth = r.Width();
        if (scroll & PANE_SCROLL_VERT) m_designHeight = r.Height();
        if (m_windowElem) m_windowElem->size = ISize(r.Width(), r.Height());
        if (m_hWnd) ArrangeLayout();
        ResetScrollbars();
        return;
    }
    if (!m_keeper) {
        CIWindowCtrl::SetPos(r);
        return;
    }
    // A keeper sizes its panes; only the element learns the size.
    if (m_windowElem) m_windowElem->size = ISize(r.Width(), r.Height());
}

// The area the children may use: the client area, stretched to the design size in each scrolled
// direction where that is larger. With a 300 by 200 client area, a design of 500 by 150 and both
// directions scrolled, it is 500 by 200.
void CIPaneCtrl::GetTotalClientRect(LPRECT rect) const
{
    CRect r(0, 0, 0, 0);
    if (m_hWnd) ::GetClientRect(m_hWnd, &r);
    const int scroll = m_mainElem ? m_mainElem->scroll.value : 0;
    if ((scroll & PANE_SCROLL_HORZ) && m_designWidth > r.Width()) r.right = r.left + m_designWidth;
    if ((scroll & PANE_SCROLL_VERT) && m_designHeight > r.Height()) r.bottom = r.top + m_designHeight;
    *rect = r;
}

void CIPaneCtrl::GetScrollPosition(CPoint& pt)
{
    int scroll = 0;
    GetScrollFlag(scroll);
    pt.x = (scroll & PANE_SCROLL_HORZ) ? GetScrollPos32(SB_HORZ) : 0;
    pt.y = (scroll & PANE_SCROLL_VERT) ? GetScrollPos32(SB_VERT) : 0;
}

// Reads the full 32-bit position. The tracking position has a meaning only while the user drags
// the thumb.
int CIPaneCtrl::GetScrollPos32(int bar, BOOL tracking)
{
    if (!m_hWnd) return 0;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = tracking ? SIF_TRACKPOS : SIF_POS;
    if (!::GetScrollInfo(m_hWnd, bar, &si)) return 0;
    return tracking ? si.nTrackPos : si.nPos;
}

// TRUE says only that there is a window. Windows may limit the position, so callers that need the
// real one read it back.
BOOL CIPaneCtrl::SetScrollPos32(int bar, int pos, BOOL redraw)
{
    if (!m_hWnd) return FALSE;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    ::SetScrollInfo(m_hWnd, bar, &si, redraw);
    return TRUE;
}

void CIPaneCtrl::EnableScrollBars(int which, BOOL on)
{
    if (!m_hWnd) return;
    // Bit 2 stands for the horizontal bar and bit 1 for the vertical, while which is 0 for
    // horizontal, 1 for vertical and anything else for both. Turning on the horizontal bar from
    // state 1 gives 3, and only bit 2 has changed.
    const int want = which == 0 ? 2 : (which == 1 ? 1 : 3);
    int now = m_barState;
    if (on)
        now |= want;
    else
        now &= ~want;
    if (now == m_barState) return;
    const int changed = now ^ m_barState;
    // Stored before the bars are switched: ShowScrollBar resizes the client area, and the
    // resulting WM_SIZE can come back here, where it must find the new state.
    m_barState = now;
    if ((changed & 3) == 3 && ((now & 3) == 3 || (now & 3) == 0))
        ::ShowScrollBar(m_hWnd, SB_BOTH, on);
    else if (changed & 2)
        ::ShowScrollBar(m_hWnd, SB_HORZ, (now & 2) != 0);
    else if (changed & 1)
        ::ShowScrollBar(m_hWnd, SB_VERT, (now & 1) != 0);
    if ((changed & 3) == 3 && (now & 3) != 3 && (now & 3) != 0) {
        ::ShowScrollBar(m_hWnd, SB_HORZ, (now & 2) != 0);
        ::ShowScrollBar(m_hWnd, SB_VERT, (now & 1) != 0);
    }
}

void CIPaneCtrl::ScrollContent(int dx, int dy)
{
    // Positive values move the picture and the child windows right and down, so scrolling forward
    // passes negative ones.
    if (m_hWnd && (dx || dy)) ScrollWindow(dx, dy);
}

void CIPaneCtrl::SetScrollFlag(int scroll)
{
    if (!m_mainElem) return;
    CRect r(0, 0, 0, 0);
    // Read while the old flags still hold, so a direction being switched on takes the present
    // window size as its design size.
    GetPos(r);
    const int old = m_mainElem->scroll.value;
    int backX = 0, backY = 0;
    const int changed = (old ^ scroll) & (PANE_SCROLL_HORZ | PANE_SCROLL_VERT);
    if (changed & PANE_SCROLL_HORZ) {
        if (scroll & PANE_SCROLL_HORZ) {
            m_designWidth = r.Width();
        } else {
            // The position is read before it is zeroed: it is the distance the children must move
            // back once this direction no longer scrolls.
            backX = GetScrollPos32(SB_HORZ);
            SetScrollPos32(SB_HORZ, 0);
        }
    }
    if (changed & PANE_SCROLL_VERT) {
        if (scroll & PANE_SCROLL_VERT) {
            m_designHeight = r.Height();
        } else {
            backY = GetScrollPos32(SB_VERT);
            SetScrollPos32(SB_VERT, 0);
        }
    }
    m_mainElem->scroll.value = scroll;
    if (!changed) return;
    ScrollContent(backX, backY);
    if (m_hWnd) {
        // The layout runs after the new flags are stored, because the area it may use depends on
        // them.
        ArrangeLayout();
        Invalidate(TRUE);
    }
    ResetScrollbars();
}

void CIPaneCtrl::ResetScrollbars()
{
    if (!m_hWnd) return;
    int scroll = 0;
    GetScrollFlag(scroll);
    if (!(scroll & (PANE_SCROLL_HORZ | PANE_SCROLL_VERT))) {
        // With no direction scrolled, both bars are hidden and the zeroed range, page and position
        // leave nothing from the earlier scrolling.
        EnableScrollBars(3, FALSE);
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
        ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
        m_hMax = m_vMax = 0;
        return;
    }
    // The outer window size is used because, unlike the client area, it does not change when a bar
    // appears or goes.
    CRect wr;
    GetWindowRect(&wr);
    // An empty window gives nothing to work from; OnSize calls again when it gets a size.
    if (wr.Width() == 0 || wr.Height() == 0) return;
    // Showing or hiding a bar sends WM_SIZE, and OnSize calls this method again inside the first
    // call. The counter tells the outermost call from the nested ones.
    ++m_resetDepth;
    const int vbar = ::GetSystemMetrics(SM_CXVSCROLL), hbar = ::GetSystemMetrics(SM_CYHSCROLL);
    PaneBars b = PaneBarsFor(scroll, wr.Width(), wr.Height(), m_designWidth, m_designHeight, vbar, hbar);
    if (b.vertOn) {
        EnableScrollBars(1, TRUE);
        m_vMax = b.vertMax;
    } else {
        // A bar that goes away while scrolled to 40 leaves the children 40 too high, so they are
        // moved down by 40 before the position is zeroed and the bar hidden.
        if (IsVisibleVScroll()) {
            ScrollContent(0, GetScrollPos32(SB_VERT));
            SetScrollPos32(SB_VERT, 0);
            EnableScrollBars(1, FALSE);
        }
        m_vMax = 0;
    }
    if (b.horzOn) {
        EnableScrollBars(0, TRUE);
        m_hMax = b.horzMax;
    } else {
        if (IsVisibleHScroll()) {
            ScrollContent(GetScrollPos32(SB_HORZ), 0);
            SetScrollPos32(SB_HORZ, 0);
            EnableScrollBars(0, FALSE);
        }
        m_hMax = 0;
    }
    // Only the outermost call writes the ranges and moves the children. Nested calls would
    // otherwise shift them once more each. The size is read again, as the bars may have changed in
    // between.
    if (m_resetDepth == 1) {
        GetWindowRect(&wr);
        b = PaneBarsFor(scroll, wr.Width(), wr.Height(), m_designWidth, m_designHeight, vbar, hbar);
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        // The position is left out, so Windows keeps it and pulls it back only when it lies beyond
        // the new range.
        si.fMask = SIF_RANGE | SIF_PAGE;
        si.nMin = 0;
        si.nMax = m_hMax;
        si.nPage = static_cast<UINT>(PaneBarPage(m_hMax, b.width));
        ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
        si.nMax = m_vMax;
        si.nPage = static_cast<UINT>(PaneBarPage(m_vMax, b.height));
        ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
        // The layout placed the children unscrolled.
        ScrollContent(-GetScrollPos32(SB_HORZ), -GetScrollPos32(SB_VERT));
    }
    --m_resetDepth;
}

void CIPaneCtrl::OnSize(UINT type, int cx, int cy)
{
    // A minimized window has no useful size, so bars and positions stay as they were until it is
    // restored.
    if (type == SIZE_MINIMIZED) return;
    // The base class handles the size first, because ResetScrollbars counts on children that are
    // laid out unscrolled.
    CDialogSK::OnSize(type, cx, cy);
    ResetScrollbars();
}

void CIPaneCtrl::Scroll(int bar, UINT code, UINT thumb)
{
    int scroll = 0;
    GetScrollFlag(scroll);
    const int bit = bar == SB_HORZ ? PANE_SCROLL_HORZ : PANE_SCROLL_VERT;
    if (!(scroll & bit)) return;
    CRect client;
    GetClientRect(&client);
    const int max = bar == SB_HORZ ? m_hMax : m_vMax;
    const int page = bar == SB_HORZ ? client.Width() : client.Height();
    const int pos = GetScrollPos32(bar);
    // The 32-bit tracking position while the thumb is dragged; the
    // message's own position otherwise.
    int track = static_cast<int>(thumb);
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
        // The message holds only 16 bits, so a thumb at 70000 would arrive as 4464.
        const int tracking = GetScrollPos32(bar, TRUE);
        if (tracking != pos) track = tracking;
    }
    int now = PaneScrollRequest(static_cast<int>(code), pos, max, page, track);
    if (now == pos) return;
    // With a maximum of 500 and a page of 200, a request for 400 ends at 301. The children must
    // move by the position really reached, or they would drift away from the bar.
    SetScrollPos32(bar, now);
    // The system keeps the position within maximum - page + 1.
    now = GetScrollPos32(bar);
    // Going from 0 to 40 gives -40, which moves the content up or left.
    if (bar == SB_HORZ)
        ScrollContent(pos - now, 0);
    else
        ScrollContent(0, pos - now);
}

void CIPaneCtrl::OnHScroll(UINT code, UINT pos, CScrollBar*) { Scroll(SB_HORZ, code, pos); }
void CIPaneCtrl::OnVScroll(UINT code, UINT pos, CScrollBar*) { Scroll(SB_VERT, code, pos); }

BOOL CIPaneCtrl::OnMouseWheel(UINT flags, short delta, CPoint)
{
    int scroll = 0;
    GetScrollFlag(scroll);
    // Shift turns the wheel to the horizontal bar. A direction that does not scroll ignores the
    // turn but still reports it as handled.
    const int bar = (flags & MK_SHIFT) ? SB_HORZ : SB_VERT;
    const int bit = bar == SB_HORZ ? PANE_SCROLL_HORZ : PANE_SCROLL_VERT;
    if (!(scroll & bit)) return TRUE;
    const int max = bar == SB_HORZ ? m_hMax : m_vMax;
    const int pos = GetScrollPos32(bar);
    int now = PaneWheelPosition(delta, pos, max);
    if (now != pos) {
        SetScrollPos32(bar, now);
        now = GetScrollPos32(bar);
        if (bar == SB_HORZ)
            ScrollContent(pos - now, 0);
        else
            ScrollContent(0, pos - now);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Messages, commands, keys

CWnd* CIPaneCtrl::ForwardTarget() const
{
    if (!m_hWnd) return nullptr;
    CWnd* owner = GetParentOwner();
    HWND h = owner ? owner->GetSafeHwnd() : nullptr;
    if (!h || h == m_hWnd || h == ::GetDesktopWindow()) return nullptr;
    return owner;
}

BOOL CIPaneCtrl::PreTranslateMessage(MSG* msg)
{
    // The owner sees keys and other input first, and its answer is final; the pane's own handling
    // runs only when there is no owner.
    if (CWnd* owner = ForwardTarget()) return owner->PreTranslateMessage(msg);
    return CDialogSK::PreTranslateMessage(msg);
}

BOOL CIPaneCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CWnd* owner = ForwardTarget();
    if (!owner) return FALSE;
    // Commands of child controls go to the owner, whose result says whether they were handled.
    // Without an owner they count as unhandled.
    return static_cast<BOOL>(owner->SendMessage(WM_COMMAND, wParam, lParam));
}

// Swallowed, so the base class does not act on a click in the pane.
void CIPaneCtrl::OnLButtonDown(UINT, CPoint) {}

// Asks the dialog manager to pass every key, including Tab, the arrows, Enter and Esc, to the pane
// while it has the focus.
UINT CIPaneCtrl::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

HBRUSH CIPaneCtrl::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // Only the pane's own background takes this brush; child controls get theirs from the base
    // class. The brush stays the pane's property and is deleted by SetBgCol or the destructor.
    if (ctlColor == CTLCOLOR_DLG && m_backBrush && m_backBrush->GetSafeHandle())
        return static_cast<HBRUSH>(m_backBrush->GetSafeHandle());
    return CDialogSK::OnCtlColor(dc, wnd, ctlColor);
}
