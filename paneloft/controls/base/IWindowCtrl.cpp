/*
 * Keeps a window element and a live window in step, with an optional container window around the
 * live one. Update compares a new element with the held one and runs the setters for what differs;
 * Sync reads focus and place back. With a design rectangle set, SetPos moves the edges by the
 * anchors and GetPos undoes that. Some setters, such as those for font and colours, only record
 * their value in the element. During a build, showing and redrawing are put off until EndBuild, or
 * until FinishBuild for a control that PrepareNextBuild set up.
 */
#include "controls/base/IWindowCtrl.h"

#include <cstring>

#include "views/text/ElemFont.h"

namespace {

HWND Hwnd(CWnd* wnd) { return wnd ? wnd->GetSafeHwnd() : nullptr; }

bool IsChild(HWND hwnd) { return (::GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) != 0; }

CRect ClientRectOf(HWND hwnd)
{
    CRect r(0, 0, 0, 0);
    if (hwnd) ::GetClientRect(hwnd, &r);
    return r;
}

// Anchor and the edge it moves: each product divided by 100 on its own,
// truncating toward zero, before the difference is taken.
int Shift(int percent, int to, int from) { return percent * to / 100 - percent * from / 100; }

uint8_t Flag(int v) { return v ? 1 : 0; }

// What the skin build hands the next control made (GUI thread only).
CRect* s_nextFakeRect = nullptr;
// Set together with s_nextFakeRect by PrepareNextBuild and used up by the next constructor.
ClientEvents* s_nextHandler = nullptr;

}  // namespace

CIWindowCtrl::CIWindowCtrl()
    : m_windowElem(nullptr), m_wnd(nullptr), m_container(nullptr), m_handler(nullptr), m_fakeRect(nullptr)
{
    // One non-null value is enough to hold the build, which leaves its end to FinishBuild instead
    // of EndBuild. Both statics are cleared at once, or the next control made would pick up the
    // same rectangle and handler.
    if (s_nextFakeRect || s_nextHandler) {
        m_fakeRect = s_nextFakeRect;
        m_handler = s_nextHandler;
        m_buildHeld = 1;
        s_nextFakeRect = nullptr;
        s_nextHandler = nullptr;
    }
}

// Call this right before the control is constructed. Only the pointers are kept, so the rectangle
// must outlive the control's use of it. Two nulls cancel a preparation that has not been used yet.
void CIWindowCtrl::PrepareNextBuild(CRect* fakeRect, ClientEvents* handler)
{
    s_nextFakeRect = fakeRect;
    s_nextHandler = handler;
}

CIWindowCtrl::~CIWindowCtrl() {}

// ---------------------------------------------------------------------------
// Window, element, container

void CIWindowCtrl::SetWnd(CWnd* wnd) { m_wnd = wnd; }
CWnd* CIWindowCtrl::GetWnd() { return m_wnd; }

// m_windowElem and the base's m_elem must point to the same object: Update compares against the
// first, while the base clones, syncs and deletes through the second. Replace the element here and
// not with SetElem alone.
void CIWindowCtrl::SetWindowElem(IWindowElem* elem)
{
    m_windowElem = elem;
    SetElem(elem);
}

IWindowElem* CIWindowCtrl::GetWindowElem()
{
    // Called for its sync; the typed pointer is returned because GetElem gives only the base type.
    GetElem();
    return m_windowElem;
}

IWindowElem* CIWindowCtrl::DetachWindowElem()
{
    // Marks the element as the caller's and syncs it; m_windowElem stays set, so the setters still
    // write to it.
    DetachElem();
    return m_windowElem;
}

void CIWindowCtrl::SetContainer(CWnd* container) { m_container = container; }
CWnd* CIWindowCtrl::GetContainer() { return m_container; }

CWnd* CIWindowCtrl::GetContainerOrParent()
{
    // With a container, the window's direct parent is the container itself, so the search starts
    // one level further out.
    HWND frame = Hwnd(m_container ? m_container : m_wnd);
    if (!frame) return nullptr;
    HWND parent = ::GetParent(frame);
    return parent ? CWnd::FromHandle(parent) : nullptr;
}

void CIWindowCtrl::SetFakeRect(CRect* rect) { m_fakeRect = rect; }
CRect* CIWindowCtrl::GetFakeRect() { return m_fakeRect; }

ClientEvents* CIWindowCtrl::GetClientEventHandler() { return m_handler; }
void CIWindowCtrl::SetClientEventHandler(ClientEvents* handler) { m_handler = handler; }

// ---------------------------------------------------------------------------
// Update and Sync

void CIWindowCtrl::Update(IElem* elem, int force)
{
    if (!elem) return;
    // An element of another kind is refused before the base part runs, so not even its id is
    // copied.
    IWindowElem* n = dynamic_cast<IWindowElem*>(elem);
    if (!n) return;
    CICtrl::Update(elem, force);
    IWindowElem* o = m_windowElem;
    if (!o) return;

    // A window that is to be hidden never shows at its new place.
    if (!n->isVisible && (force || o->isVisible)) SetVisibleFlag(0);

    // SetPos works with the anchors the element holds at this moment. New anchors are stored
    // further down and count from the next placement on.
    if (force || n->pos != o->pos || n->size != o->size)
        SetPos(CRect(n->pos.x, n->pos.y, n->pos.x + n->size.cx, n->pos.y + n->size.cy));

    // After the early hide the two flags already agree, so this runs a second time only when
    // forced.
    if (force || n->isVisible != o->isVisible) SetVisibleFlag(n->isVisible);
    if (force || n->isDisabled != o->isDisabled) SetDisabledFlag(n->isDisabled);
    if (force || n->isDefault != o->isDefault) SetDefaultFlag(n->isDefault);
    if (force || n->focus != o->focus) SetFocusFlag(n->focus);
    if (force || n->isTransparent != o->isTransparent) SetTransparentFlag(n->isTransparent);
    if (force || n->border != o->border) SetBorder(n->border.value);
    if (force || n->anchor1 != o->anchor1 || n->anchor2 != o->anchor2)
        SetAnchors(CSize(n->anchor1.x, n->anchor1.y), CSize(n->anchor2.x, n->anchor2.y));
    // The font is set as a whole: a change in family, style or size passes all three.
    if (force || n->fontFamily != o->fontFamily || n->fontStyle != o->fontStyle ||
        n->fontSize.Differs(o->fontSize))
        SetFont(CString(n->fontFamily.Get()), n->fontSize.ToInt(), CString(n->fontStyle.Get()));
    if (force || n->textColor != o->textColor)
        SetFgCol(n->textColor.ToColorRef(), n->textColor.isDefault);
    if (force || n->backColor != o->backColor) SetBgCol(n->backColor.ToColorRef(), n->backColor.isDefault);
    if (force || n->dropZone != o->dropZone) SetDropZone(n->dropZone);
    if (force || n->contextMenu != o->contextMenu) SetContextMenu(CString(n->contextMenu.Get()));
    if (force || n->rightClick != o->rightClick) SetRightClick(n->rightClick);
    if (force || n->savedParams != o->savedParams) SetSavedParams(CString(n->savedParams.Get()));
    if (force || n->onSize != o->onSize) SetOnSize(CString(n->onSize.Get()));
    if (force || n->flash.Differs(o->flash)) SetFlash(n->flash.ToInt());
}

void CIWindowCtrl::Sync()
{
    if (!m_wnd || !m_windowElem) return;
    int focus = 0;
    GetFocusFlag(focus);
    m_windowElem->focus = Flag(focus);
    // GetPos leaves the rectangle alone when there is no window handle, so it starts out as the
    // element's own place and the write-back below then changes nothing.
    CRect r(m_windowElem->pos.x, m_windowElem->pos.y, m_windowElem->pos.x + m_windowElem->size.cx,
            m_windowElem->pos.y + m_windowElem->size.cy);
    GetPos(r);
    m_windowElem->pos = IPosition(r.left, r.top);
    m_windowElem->size = ISize(r.Width(), r.Height());
}

// ---------------------------------------------------------------------------
// Place, size and anchors

void CIWindowCtrl::Reproject(CRect& r, const CRect& a, const CRect& b)
{
    if (m_windowElem) ReprojectBy(r, a, b, m_windowElem);
}

// Moves each edge by its anchor's percentage of the parent's growth from a to b. With widths 200
// and 400, anchors of 0 and 100 turn a span of 10 to 190 into 10 to 390: the left edge moves 0,
// the right edge 400 - 200 = 200. With 50 for both, each edge moves 200 - 100 = 100 and the width
// stays.
void CIWindowCtrl::ReprojectBy(CRect& r, const CRect& a, const CRect& b, const IWindowElem* anchors)
{
    IPosition a1 = anchors->anchor1, a2 = anchors->anchor2;
    if (a1.x < 0) a1 = a2;  // one anchor serves both edges
    if (a2.x < 0) a2 = a1;
    // Only x tells whether an anchor is set; y is used along with it. With neither anchor set,
    // both tests fail and the rectangle stays as it is.
    if (a1.x >= 0) {
        r.left += Shift(a1.x, b.Width(), a.Width());
        r.top += Shift(a1.y, b.Height(), a.Height());
    }
    if (a2.x >= 0) {
        r.right += Shift(a2.x, b.Width(), a.Width());
        r.bottom += Shift(a2.y, b.Height(), a.Height());
    }
}

// When the handler knows the parent as a control, that control reports its own client area, which
// is its container's if it has one. Otherwise the parent window is measured directly.
CRect CIWindowCtrl::RealParentRect(HWND parent)
{
    if (m_handler) {
        if (CIWindowCtrl* owner = m_handler->LookupCtrl(CWnd::FromHandle(parent))) {
            CRect r(0, 0, 0, 0);
            owner->GetTrueClientRect(r);
            return r;
        }
    }
    return ClientRectOf(parent);
}

// A rectangle of the element's coordinates as the parent's: a zero width or
// height fills the parent, the parent's scrolling shifts it. Laid out against
// a design rectangle, it is reprojected by the anchors.
void CIWindowCtrl::PlaceInParent(CRect& r, CRect& elemRect, HWND parent, const IWindowElem* anchors)
{
    // Filling is measured against the design rectangle when there is one, so that the anchors can
    // then carry the result over to the real parent.
    CRect ref = m_fakeRect ? *m_fakeRect : ClientRectOf(parent);
    // The right edge is set, not the width: a control at x 10 with width 0 in a reference 300 wide
    // ends at 300 and is 290 wide.
    if (r.Width() < 1) r.right = ref.right;
    if (r.Height() < 1) r.bottom = ref.bottom;
    // A parent scrolled down by 40 puts a control with top 100 at 60. GetPos adds the same offsets
    // back.
    r.OffsetRect(-::GetScrollPos(parent, SB_HORZ), -::GetScrollPos(parent, SB_VERT));
    // Taken before the anchors act: SetPos stores this rectangle in the element, while the window
    // itself gets the reprojected one.
    elemRect = r;
    if (m_fakeRect && anchors) ReprojectBy(r, *m_fakeRect, RealParentRect(parent), anchors);
}

CRect CIWindowCtrl::CreationRect(CWnd* parent, const IWindowElem* elem)
{
    HWND p = Hwnd(parent);
    if (!p || !elem) return CRect(0, 0, 0, 0);
    CRect r(elem->pos.x, elem->pos.y, elem->pos.x + elem->size.cx, elem->pos.y + elem->size.cy);
    // The first update places the control before it takes the element's
    // anchors: a fresh element's anchors (none) reproject nothing.
    CRect elemRect;
    PlaceInParent(r, elemRect, p, nullptr);
    return r;
}

namespace {

// Moves a child window unless it is there already (a control made at its
// place is not moved again).
void MoveChild(HWND wnd, HWND parent, const CRect& r)
{
    CRect now;
    ::GetWindowRect(wnd, &now);
    // GetWindowRect answers in screen coordinates, but a child is moved in its parent's. Both
    // corners are mapped, or the comparison with r would fail for a window already in place.
    if (parent) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
    if (now == r) return;
    ::MoveWindow(wnd, r.left, r.top, r.Width(), r.Height(), TRUE);
}

}  // namespace

void CIWindowCtrl::SetPos(CRect r)
{
    HWND wnd = Hwnd(m_wnd);
    if (!wnd) return;
    // With a container, the container is placed in the parent and the window fills its client
    // area.
    HWND frame = m_container ? Hwnd(m_container) : wnd;
    HWND parent = frame ? ::GetParent(frame) : nullptr;
    // The style has to decide, because GetParent returns the owner for an owned popup, and its
    // client area is no frame for a top-level window.
    if (!IsChild(wnd)) parent = nullptr;  // top-level windows are placed on the screen

    CRect elemRect = r;
    if (parent) PlaceInParent(r, elemRect, parent, m_windowElem);
    // The element is updated whether or not MoveChild finds anything to move.
    if (m_windowElem) {
        m_windowElem->pos = IPosition(elemRect.left, elemRect.top);
        m_windowElem->size = ISize(elemRect.Width(), elemRect.Height());
    }

    if (m_container && frame) {
        MoveChild(frame, parent, r);
        // Read after the container has moved, since its new client area gives the window its size.
        CRect inner = ClientRectOf(frame);
        MoveChild(wnd, frame, inner);
    } else if (parent) {
        MoveChild(wnd, parent, r);
    } else {
        ::MoveWindow(wnd, r.left, r.top, r.Width(), r.Height(), TRUE);
    }
    if (m_handler) m_handler->PosChanged(m_wnd);
}

void CIWindowCtrl::GetPos(CRect& r)
{
    HWND frame = Hwnd(m_container ? m_container : m_wnd);
    if (!frame) return;
    ::GetWindowRect(frame, &r);
    HWND parent = ::GetParent(frame);
    // A top-level window stops here with screen coordinates, matching how SetPos places it.
    if (!parent || !IsChild(frame)) return;
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    // Undoes PlaceInParent in reverse order: first the anchors, then the scrolling. Shift
    // truncates each product on its own, so swapping the two rectangles negates every shift
    // exactly. While anchors and parent size stay the same, placing and reading back cause no
    // drift.
    if (m_fakeRect) Reproject(r, RealParentRect(parent), *m_fakeRect);
    r.OffsetRect(::GetScrollPos(parent, SB_HORZ), ::GetScrollPos(parent, SB_VERT));
}

void CIWindowCtrl::GetTrueClientRect(CRect& r)
{
    r = ClientRectOf(Hwnd(m_container ? m_container : m_wnd));
}

void CIWindowCtrl::GetAnchors(CSize& a1, CSize& a2)
{
    if (!m_windowElem) return;
    a1 = CSize(m_windowElem->anchor1.x, m_windowElem->anchor1.y);
    a2 = CSize(m_windowElem->anchor2.x, m_windowElem->anchor2.y);
}

// Stores the anchors in the order ReprojectBy relies on, the first for the left and top edges, the
// second for the right and bottom. Nothing is moved here.
void CIWindowCtrl::SetAnchors(CSize a1, CSize a2)
{
    if (!m_windowElem) return;
    // A lone second anchor becomes the first, and the second is marked as not set.
    if (a1.cx < 0) {
        a1 = a2;
        a2 = CSize(-1, -1);
    } else if (a2.cx >= 0 && a1.cx > a2.cx) {
        LONG t = a1.cx;
        a1.cx = a2.cx;
        a2.cx = t;
    }
    // The axes are ordered separately: (100, 0) and (0, 100) become (0, 0) and (100, 100). A
    // second anchor just reset to -1 fails the test, so its y is not swapped in.
    if (a1.cy >= 0 && a2.cy >= 0 && a1.cy > a2.cy) {
        LONG t = a1.cy;
        a1.cy = a2.cy;
        a2.cy = t;
    }
    m_windowElem->anchor1 = IPosition(a1.cx, a1.cy);
    m_windowElem->anchor2 = IPosition(a2.cx, a2.cy);
}

// ---------------------------------------------------------------------------
// Type

void CIWindowCtrl::GetType(int& out) { out = m_windowElem ? m_windowElem->type : 0; }

void CIWindowCtrl::GetType(CString& out)
{
    int type = 0;
    GetType(type);
    // The main window gets a fixed name; other types take theirs from type2string, lowered and
    // then given a capital, so INPUT would read Input. An unknown type with a null name gives
    // empty text.
    if (type == CTRL_TYPE_MAIN) {
        out = "Window";
        return;
    }
    const char* name = IWindowElem::type2string(type);
    out = name ? name : "";
    out.MakeLower();
    if (!out.IsEmpty()) {
        char first = out[0];
        if (first >= 'a' && first <= 'z') out.SetAt(0, static_cast<char>(first - 'a' + 'A'));
    }
}

// ---------------------------------------------------------------------------
// Font and colours

void CIWindowCtrl::GetFont(CString& family, int& size, CString& style)
{
    if (!m_windowElem) return;
    family = m_windowElem->fontFamily.Get();
    size = m_windowElem->fontSize.ToInt();
    style = m_windowElem->fontStyle.Get();
}

void CIWindowCtrl::SetFont(CString family, int size, CString style)
{
    if (!m_windowElem) return;
    m_windowElem->fontFamily = static_cast<const char*>(family);
    m_windowElem->fontSize = IValue(size);
    int bits = 0;
    // The style goes through its bits and back to words, so spellings that parse to the same bits
    // are stored as the same lower-case text.
    ParseElemFontStyle(style, bits);
    CString words;
    ElemFontStyleToString(words, bits);
    words.MakeLower();
    m_windowElem->fontStyle = static_cast<const char*>(words);
}

void CIWindowCtrl::GetFgCol(unsigned long& colour, int& isDefault)
{
    if (!m_windowElem) return;
    colour = m_windowElem->textColor.ToColorRef();
    isDefault = m_windowElem->textColor.isDefault ? 1 : 0;
}

void CIWindowCtrl::SetFgCol(unsigned long colour, int isDefault)
{
    if (!m_windowElem) return;
    IColor c = IColor::FromColorRef(static_cast<uint32_t>(colour));
    // The default mark is kept, so a text colour asked for as the default
    // reads back (and is saved) as the default.
    c.isDefault = Flag(isDefault);
    m_windowElem->textColor = c;
}

void CIWindowCtrl::GetBgCol(unsigned long& colour, int& isDefault)
{
    if (!m_windowElem) return;
    isDefault = m_windowElem->backColor.isDefault ? 1 : 0;
    // A default background is looked up on each read, so it follows a change of the system colour.
    colour = isDefault ? ::GetSysColor(COLOR_BTNFACE) : m_windowElem->backColor.ToColorRef();
}

void CIWindowCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    if (!m_windowElem) return;
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // The argument only picks the colour. The stored mark is worked out from the colour below, so
    // passing the button-face colour with isDefault 0 still marks it as the default.
    if (isDefault) colour = face;
    IColor c = IColor::FromColorRef(static_cast<uint32_t>(colour));
    // A background of exactly the button-face colour counts as the default.
    c.isDefault = Flag((c.ToColorRef() == (face & 0xFFFFFF)));
    m_windowElem->backColor = c;
}

// ---------------------------------------------------------------------------
// Flags

void CIWindowCtrl::GetFocusFlag(int& out)
{
    out = 0;
    HWND wnd = Hwnd(m_wnd);
    if (!wnd) return;
    // Walks up from the focused window, so focus on an inner window, such as an edit field inside
    // a pane, counts as this control's. GetFocus sees only the calling thread's windows.
    for (HWND h = ::GetFocus(); h; h = ::GetParent(h))
        if (h == wnd) {
            out = 1;
            return;
        }
}

void CIWindowCtrl::SetFocusFlag(int focus)
{
    if (!m_windowElem) return;
    m_windowElem->focus = 0;
    HWND wnd = Hwnd(m_wnd);
    if (!wnd) return;
    // A window made hidden has no focus until it is given it.
    if (!focus && m_building) return;
    if (focus) ::SetFocus(wnd);
    // The element records what the window really has, not what was asked for. A request for 0
    // takes the focus from nobody, so the flag comes back as 1 if the window still holds it.
    int now = 0;
    GetFocusFlag(now);
    m_windowElem->focus = Flag(now);
}

void CIWindowCtrl::GetVisibleFlag(int& out) { out = m_windowElem ? m_windowElem->isVisible : 0; }

// A non-zero value is passed to ShowWindow as the command itself, so 1 acts as SW_SHOWNORMAL and 3
// as SW_MAXIMIZE; the element keeps only 0 or 1.
void CIWindowCtrl::SetVisibleFlag(int visible)
{
    HWND wnd = Hwnd(m_wnd);
    if (!wnd || !m_windowElem) return;
    // During a build the command is only remembered. The last one given wins, and EndBuild or
    // FinishBuild carries it out.
    if (m_building) {
        m_buildShow = visible;
        m_windowElem->isVisible = Flag(visible);
        return;
    }
    ::ShowWindow(wnd, visible ? visible : SW_HIDE);
    m_windowElem->isVisible = Flag(visible);
    ForceRedraw();
}

void CIWindowCtrl::GetDisabledFlag(int& out) { out = m_windowElem ? m_windowElem->isDisabled : 0; }

void CIWindowCtrl::SetDisabledFlag(int disabled)
{
    HWND wnd = Hwnd(m_wnd);
    if (!wnd || !m_windowElem) return;
    ::EnableWindow(wnd, disabled ? FALSE : TRUE);
    m_windowElem->isDisabled = Flag(disabled);
}

void CIWindowCtrl::GetDefaultFlag(int& out) { out = m_windowElem ? m_windowElem->isDefault : 0; }
void CIWindowCtrl::SetDefaultFlag(int isDefault)
{
    if (m_windowElem) m_windowElem->isDefault = Flag(isDefault);
}

void CIWindowCtrl::GetTransparentFlag(int& out) { out = m_windowElem ? m_windowElem->isTransparent : 0; }
void CIWindowCtrl::SetTransparentFlag(int transparent)
{
    if (m_windowElem) m_windowElem->isTransparent = Flag(transparent);
}

void CIWindowCtrl::GetBorder(int& out) { out = m_windowElem ? m_windowElem->border.value : 0; }

void CIWindowCtrl::SetBorder(int border)
{
    if (!m_windowElem) return;
    m_windowElem->border.value = border;
    HWND wnd = Hwnd(m_wnd);
    if (!wnd) return;
    LONG_PTR style = ::GetWindowLongPtrA(wnd, GWL_STYLE);
    LONG_PTR ex = ::GetWindowLongPtrA(wnd, GWL_EXSTYLE);
    LONG_PTR newStyle = style, newEx = ex;
    // The two border styles exclude each other: 0 clears both, 1 sets the thin line, 2 the sunken
    // edge. Any other value stays in the element but leaves the window's styles alone.
    switch (border) {
    case 0:
        newStyle &= ~static_cast<LONG_PTR>(WS_BORDER);
        newEx &= ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE);
        break;
    case 1:
        newStyle |= WS_BORDER;
        newEx &= ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE);
        break;
    case 2:
        newStyle &= ~static_cast<LONG_PTR>(WS_BORDER);
        newEx |= WS_EX_CLIENTEDGE;
        break;
    default:
        return;
    }
    if (newStyle != style) ::SetWindowLongPtrA(wnd, GWL_STYLE, newStyle);
    if (newEx != ex) ::SetWindowLongPtrA(wnd, GWL_EXSTYLE, newEx);
    // Windows does not redraw a frame on a style change alone; ForceRedraw resizes the window,
    // which makes it recompute the frame. In a build that is left to SWP_FRAMECHANGED at the end.
    if (newStyle != style || newEx != ex) ForceRedraw();
}

void CIWindowCtrl::GetDropZone(int& out) { out = m_windowElem ? m_windowElem->dropZone : 0; }
void CIWindowCtrl::SetDropZone(int dropZone)
{
    if (m_windowElem) m_windowElem->dropZone = Flag(dropZone);
}

void CIWindowCtrl::GetRightClick(int& out) { out = m_windowElem ? m_windowElem->rightClick : 0; }
void CIWindowCtrl::SetRightClick(int rightClick)
{
    if (m_windowElem) m_windowElem->rightClick = Flag(rightClick);
}

// ---------------------------------------------------------------------------
// Texts and flash

void CIWindowCtrl::GetContextMenu(CString& out) { out = m_windowElem ? m_windowElem->contextMenu.Get() : ""; }

void CIWindowCtrl::SetContextMenu(CString name)
{
    if (!m_windowElem) return;
    m_windowElem->contextMenu = static_cast<const char*>(name);
    // The handler is told on every call, also when the name is the same as before.
    if (m_handler) m_handler->MenuChanged(m_wnd, 1);
}

void CIWindowCtrl::GetSavedParams(CString& out) { out = m_windowElem ? m_windowElem->savedParams.Get() : ""; }
void CIWindowCtrl::SetSavedParams(CString names)
{
    if (m_windowElem) m_windowElem->savedParams = static_cast<const char*>(names);
}

void CIWindowCtrl::GetOnSize(CString& out) { out = m_windowElem ? m_windowElem->onSize.Get() : ""; }
void CIWindowCtrl::SetOnSize(CString command)
{
    if (m_windowElem) m_windowElem->onSize = static_cast<const char*>(command);
}

void CIWindowCtrl::GetFlash(int& out) { out = m_windowElem ? m_windowElem->flash.ToInt() : 0; }
void CIWindowCtrl::SetFlash(int count)
{
    if (m_windowElem) m_windowElem->flash = IValue(count);
}

// ---------------------------------------------------------------------------
// Hooks

void CIWindowCtrl::CidsInUse(void (*)(Cid)) {}
void CIWindowCtrl::ReleaseImageList(HIMAGELIST) {}

void CIWindowCtrl::InvalidateAll()
{
    HWND wnd = Hwnd(m_wnd);
    if (wnd && (::GetWindowLongPtrA(wnd, GWL_STYLE) & WS_VISIBLE)) ::InvalidateRect(wnd, nullptr, TRUE);
}

CWnd* CIWindowCtrl::GetDropWindow() { return m_wnd; }

int CIWindowCtrl::GetDragDropName(CPoint, CString& name)
{
    name.Empty();
    return 1;
}

int CIWindowCtrl::HitCid(CPoint, Cid& cid, int&, int&, int&, int&)
{
    cid.Clear();
    return 0;
}

void CIWindowCtrl::MouseSrcParams(CPoint, CString&) {}
void CIWindowCtrl::MouseTrgParams(CPoint, CString&) {}

int CIWindowCtrl::PutClear(const char*) { return 0; }
int CIWindowCtrl::PutText(CString, const char*) { return 0; }
int CIWindowCtrl::PutFile(CString, const char*) { return 0; }
int CIWindowCtrl::PutObject(Cid, const char*) { return 0; }

void CIWindowCtrl::UpdateCids() {}
void CIWindowCtrl::ChildIconChanged(CIWindowCtrl*) {}

void CIWindowCtrl::SizeChanged()
{
    // The handler is called only when the element has a command to run and the window exists.
    if (m_handler && Hwnd(m_wnd) && m_windowElem && !m_windowElem->onSize.IsEmpty()) m_handler->RunOnSize(m_wnd);
}

// ---------------------------------------------------------------------------
// Drawing helpers

void CIWindowCtrl::BeginBuild()
{
    HWND wnd = Hwnd(m_wnd);
    // Only a window made hidden: one already shown is updated as usual.
    m_building = wnd && !(::GetWindowLongPtrA(wnd, GWL_STYLE) & WS_VISIBLE);
    // Stays 0 unless SetVisibleFlag asks for a showing, so a build that never does so ends hidden.
    m_buildShow = 0;
}

void CIWindowCtrl::EndBuild()
{
    // m_building stays set here, so setters called before FinishBuild are still put off.
    if (m_buildHeld) return;  // the builder finishes it
    if (!m_building) return;
    // Must be cleared before the ForceRedraw below, which does nothing while a build is on.
    m_building = 0;
    HWND wnd = Hwnd(m_wnd);
    if (!wnd) return;
    const UINT flags = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    // These plain show commands are done by SetWindowPos together with the frame change, in a
    // single step. Other commands, such as maximising, need ShowWindow and then a forced redraw.
    if (m_buildShow == 1 || m_buildShow == SW_SHOW || m_buildShow == SW_SHOWNA) {
        ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
    } else if (m_buildShow) {
        ::ShowWindow(wnd, m_buildShow);
        ForceRedraw();
    } else {
        // A hidden element's window that something showed meanwhile (a
        // redraw switched on) is hidden again.
        if (!(m_windowElem && m_windowElem->isVisible) && (::GetWindowLongPtrA(wnd, GWL_STYLE) & WS_VISIBLE))
            ::ShowWindow(wnd, SW_HIDE);
        ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, flags);
    }
}

void CIWindowCtrl::FinishBuild()
{
    // Cleared on every path, so a later BeginBuild on this control is ended by EndBuild as usual.
    m_buildHeld = 0;
    HWND wnd = Hwnd(m_wnd);
    if (!wnd) return;
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    // No build is pending, so only the stacking is left to do. Each path here raises the window
    // above its siblings, so controls finished one after another are stacked in that order, the
    // last on top.
    if (!m_building) {
        ::SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, flags);
        return;
    }
    m_building = 0;
    if (m_buildShow == 1 || m_buildShow == SW_SHOW || m_buildShow == SW_SHOWNA) {
        ::SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, flags | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        // Shown inside a hidden window, it was not drawn: what it holds (its
        // panes, pages) is to be drawn when the window shows. Text, bars,
        // labels and buttons hold no windows; a parent still hidden draws
        // everything when it shows.
        const int kind = m_windowElem ? m_windowElem->type : 0;
        const bool holdsNone = kind == CTRL_TYPE_INPUT || kind == CTRL_TYPE_OUTPUT || kind == CTRL_TYPE_BAR ||
                               kind == CTRL_TYPE_LABEL || kind == CTRL_TYPE_BUTTON;
        HWND parent = ::GetParent(wnd);
        if (!holdsNone && (!parent || ::IsWindowVisible(parent)) && ::GetWindow(wnd, GW_CHILD))
            ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else if (m_buildShow) {
        ::SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, flags);
        ::ShowWindow(wnd, m_buildShow);
        ForceRedraw();
    } else {
        // Something may have shown the window although its element is hidden, for instance by
        // switching redraw on, so it is hidden again.
        if (!(m_windowElem && m_windowElem->isVisible) && (::GetWindowLongPtrA(wnd, GWL_STYLE) & WS_VISIBLE))
            ::ShowWindow(wnd, SW_HIDE);
        ::SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, flags | SWP_FRAMECHANGED);
    }
}

// Returns 1 only when it switched drawing off, and that value must go to ReleaseRedraw. By default
// WM_SETREDRAW clears the visible style on FALSE and sets it on TRUE, so releasing a hidden window
// would show it. A nested hold finds the style cleared, returns 0 and leaves the release to the
// outer one.
int CIWindowCtrl::HoldRedraw(CWnd* wnd)
{
    HWND h = Hwnd(wnd);
    if (!h || !(::GetWindowLongPtrA(h, GWL_STYLE) & WS_VISIBLE)) return 0;
    ::SendMessageA(h, WM_SETREDRAW, FALSE, 0);
    return 1;
}

void CIWindowCtrl::ReleaseRedraw(CWnd* wnd, int held)
{
    HWND h = Hwnd(wnd);
    if (h && held) ::SendMessageA(h, WM_SETREDRAW, TRUE, 0);
}

void CIWindowCtrl::ForceRedraw()
{
    HWND wnd = Hwnd(m_wnd);
    if (!wnd) return;
    if (m_building) return;  // the end of the build shows the window, frame and all
    bool shown = (::GetWindowLongPtrA(wnd, GWL_STYLE) & WS_VISIBLE) != 0;
    // Either sign is enough to go on: a window with redraw switched off can lack the visible style
    // while its element is still visible.
    if (!(m_windowElem && m_windowElem->isVisible) && !shown) return;
    // A hidden window is only resized: it has nothing to repaint.
    const int held = HoldRedraw(m_wnd);
    CRect r;
    ::GetWindowRect(wnd, &r);
    // The window grows by 100 each way and shrinks back, because setting an unchanged size would
    // not make it lay itself out again. The hold keeps the larger size from being drawn.
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(wnd, nullptr, 0, 0, r.Width() + 100, r.Height() + 100, flags);
    ::SetWindowPos(wnd, nullptr, 0, 0, r.Width(), r.Height(), flags);
    // Drawing has to be on again before the invalidation that follows, as switching it on does not
    // repaint by itself.
    ReleaseRedraw(m_wnd, held);
    ::InvalidateRect(wnd, nullptr, TRUE);
}

void CIWindowCtrl::CreateLogfont(LOGFONT* lf, int height, const char* face, const char* style)
{
    if (!lf) return;
    // Fields not set below, such as the width and the angles, stay 0.
    std::memset(lf, 0, sizeof *lf);
    int bits = 0;
    ParseElemFontStyle(style, bits);
    StyleToLogfont(*lf, bits);
    // Passed on with its sign: for Windows a negative height means the character height, a
    // positive one the cell height.
    lf->lfHeight = height;
    if (face) {
        // The face name field holds 32 characters. A longer name is cut to 31, and strncpy then
        // writes no terminator, so the next line does.
        std::strncpy(lf->lfFaceName, face, 31);
        lf->lfFaceName[31] = 0;
    }
}
