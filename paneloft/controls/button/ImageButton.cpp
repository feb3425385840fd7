/*
 * Keeps the images, look, click action and tooltip of an owner-drawn button and turns its window
 * messages into state. The setters store a value and, when asked, invalidate the window so that
 * the next paint picks it up. PreSubclassWindow makes the control owner-drawn, after which the
 * check, default and hover states live in members that WindowProc updates and reports. A click
 * comes back from the parent as a reflected BN_CLICKED and ends in OnClicked, which picks one
 * action: toggle the check, show the menu or open the link. Images that a setter accepts belong to
 * the button until FreeResources destroys them or TakeActiveBitmap hands one out.
 */
#include "controls/button/ImageButton.h"

#include <cstring>
#include <mmsystem.h>

#include "views/link/Link.h"

namespace {

const UINT_PTR kToolId = 1;

} // namespace

// BN_CLICKED is sent to the parent, and MFC reflects it back to the button. The EX form of the
// macro lets the handler's return value decide whether the parent still gets the notice.
BEGIN_MESSAGE_MAP(CImageButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClickedReflect)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CImageButton::CImageButton()
{
    // The colour array has no initializer, so it must be filled here. There is no window yet,
    // hence no repaint.
    SetDefaultColors(0);
}

CImageButton::~CImageButton()
{
    DiscardBackground();
    FreeResources(1);
    if (m_cursor)
        ::DestroyCursor(m_cursor);
    m_menu.DestroyMenu();
}

// Without a window this does nothing, so the setters can be called before the control is created.
void CImageButton::Repaint()
{
    if (GetSafeHwnd())
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

// Drops the saved picture of the parent's background. The order matters: GDI does not delete a
// bitmap that is still selected into a DC, so the old object goes back first, then the DC is
// deleted, then the bitmap.
void CImageButton::DiscardBackground()
{
    if (m_bkDC) {
        if (m_bkOld)
            ::SelectObject(m_bkDC, m_bkOld);
        ::DeleteDC(m_bkDC);
    }
    if (m_bkBitmap)
        ::DeleteObject(m_bkBitmap);
    m_bkDC = nullptr;
    m_bkBitmap = nullptr;
    m_bkOld = nullptr;
}

// Destroys both icons, both bitmaps with their masks, and the untouched copies. Each record is
// reset after its handles are destroyed, so a second call finds nulls and cannot free a handle
// twice.
void CImageButton::FreeResources(int)
{
    for (IconRecord& r : m_icons) {
        if (r.icon)
            ::DestroyIcon(r.icon);
        r = IconRecord();
    }
    for (BitmapRecord& r : m_bitmaps) {
        if (r.bitmap)
            ::DeleteObject(r.bitmap);
        if (r.mask)
            ::DeleteObject(r.mask);
        r = BitmapRecord();
    }
    for (HBITMAP& b : m_pristine) {
        if (b)
            ::DeleteObject(b);
        b = nullptr;
    }
}

// Moves the active bitmap out to the caller, who must delete it. The size and transparent colour
// go with it, but the mask is destroyed and returned as null. The rest image stays in the button,
// and with no active bitmap the returned record holds a null bitmap.
CImageButton::BitmapRecord CImageButton::TakeActiveBitmap()
{
    // The drawn bitmap has its transparent pixels blackened for the mask; the
    // one handed out is the untouched copy, so a mask made from it again still
    // finds the transparent colour.
    BitmapRecord out = m_bitmaps[0];
    if (m_pristine[0]) {
        if (out.bitmap)
            ::DeleteObject(out.bitmap);
        out.bitmap = m_pristine[0];
        m_pristine[0] = nullptr;
    }
    if (out.mask)
        ::DeleteObject(out.mask);
    out.mask = nullptr;
    // Clearing the slot is what ends the button's ownership. Otherwise the next FreeResources
    // would delete the bitmap under its new owner.
    m_bitmaps[0] = BitmapRecord();
    return out;
}

// ---- images ----

unsigned long CImageButton::SetIcon(HICON active, HICON rest)
{
    FreeResources();
    if (!active) {
        Repaint();
        return IMGBTN_OK;
    }
    ICONINFO ii = {};
    if (!::GetIconInfo(active, &ii)) {
        FreeResources();
        return IMGBTN_INVALIDRESOURCE;
    }
    // From here the button owns the active icon, and a failure with the rest icon further down
    // destroys it too. For an icon, GetIconInfo reports the centre as the hotspot, so doubling
    // gives the size: a hotspot of 16 means 32 pixels.
    m_icons[0].icon = active;
    m_icons[0].width = ii.xHotspot * 2;
    m_icons[0].height = ii.yHotspot * 2;
    // GetIconInfo creates new colour and mask bitmaps on each call, and the caller has to delete
    // them or they leak.
    if (ii.hbmColor)
        ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        ::DeleteObject(ii.hbmMask);
    if (rest) {
        HICON r = rest;
        // The two AUTO values are small negative numbers passed in place of a handle, so they must
        // be replaced by a real icon before GetIconInfo sees them.
        if ((INT_PTR)rest == IMGBTN_AUTO_GRAY)
            r = btnimg::CreateGrayscaleIcon(active);
        else if ((INT_PTR)rest == IMGBTN_AUTO_DARKER)
            r = btnimg::CreateDarkerIcon(active);
        ICONINFO ri = {};
        if (!r || !::GetIconInfo(r, &ri)) {
            FreeResources();
            return IMGBTN_INVALIDRESOURCE;
        }
        m_icons[1].icon = r;
        m_icons[1].width = ri.xHotspot * 2;
        m_icons[1].height = ri.yHotspot * 2;
        if (ri.hbmColor)
            ::DeleteObject(ri.hbmColor);
        if (ri.hbmMask)
            ::DeleteObject(ri.hbmMask);
    }
    Repaint();
    return IMGBTN_OK;
}

unsigned long CImageButton::SetIcon(int activeId, int cxActive, int cyActive, int restId, int cxRest, int cyRest)
{
    HINSTANCE instance = AfxFindResourceHandle(MAKEINTRESOURCEA(activeId), RT_GROUP_ICON);
    HICON active = (HICON)::LoadImageA(instance, MAKEINTRESOURCEA(activeId), IMAGE_ICON, cxActive, cyActive, 0);
    HICON rest = nullptr;
    // An AUTO id is not a resource. It is passed on as a fake handle, which the handle overload
    // recognises and replaces with an icon derived from the active one.
    if (restId == IMGBTN_AUTO_GRAY || restId == IMGBTN_AUTO_DARKER)
        rest = (HICON)(INT_PTR)restId;
    else if (restId != 0) {
        HINSTANCE ri = AfxFindResourceHandle(MAKEINTRESOURCEA(restId), RT_GROUP_ICON);
        rest = (HICON)::LoadImageA(ri, MAKEINTRESOURCEA(restId), IMAGE_ICON, cxRest, cyRest, 0);
    }
    return SetIcon(active, rest);
}

// Works like SetIcon for bitmaps, with a transparent colour for each image. On success the button
// owns the handles. The old images are destroyed first, so a bitmap it already holds must not be
// passed in.
unsigned long CImageButton::SetBitmaps(HBITMAP active, COLORREF activeTransparent, HBITMAP rest,
                                       COLORREF restTransparent)
{
    FreeResources();
    if (!active) {
        Repaint();
        return IMGBTN_OK;
    }
    BITMAP bm = {};
    if (!::GetObjectA(active, sizeof bm, &bm)) {
        FreeResources();
        return IMGBTN_INVALIDRESOURCE;
    }
    m_bitmaps[0].bitmap = active;
    m_bitmaps[0].transparent = activeTransparent;
    m_bitmaps[0].width = bm.bmWidth;
    m_bitmaps[0].height = bm.bmHeight;
    if (rest) {
        HBITMAP r = rest;
        COLORREF key = restTransparent;
        if ((INT_PTR)rest == IMGBTN_AUTO_GRAY || (INT_PTR)rest == IMGBTN_AUTO_DARKER) {
            // A derived rest image is keyed by the active image's transparent colour, and
            // restTransparent is ignored. It has to be made before the mask loop below, which
            // blackens the key pixels of the active bitmap.
            key = activeTransparent;
            r = (INT_PTR)rest == IMGBTN_AUTO_GRAY
                    ? btnimg::CreateGrayscaleBitmap(active, bm.bmWidth, bm.bmHeight, activeTransparent)
                    : btnimg::CreateDarkerBitmap(active, bm.bmWidth, bm.bmHeight, activeTransparent);
        }
        BITMAP rb = {};
        if (!r || !::GetObjectA(r, sizeof rb, &rb)) {
            FreeResources();
            return IMGBTN_INVALIDRESOURCE;
        }
        m_bitmaps[1].bitmap = r;
        m_bitmaps[1].transparent = key;
        m_bitmaps[1].width = rb.bmWidth;
        m_bitmaps[1].height = rb.bmHeight;
    }
    for (int i = 0; i < 2; ++i) {
        BitmapRecord& rec = m_bitmaps[i];
        if (!rec.bitmap)
            continue;
        // The copy must come before the mask, because making the mask turns the transparent pixels
        // of the source black. TakeActiveBitmap later hands out this copy.
        m_pristine[i] = btnimg::CopyBitmap(rec.bitmap);
        rec.mask = btnimg::CreateBitmapMask(rec.bitmap, rec.width, rec.height, rec.transparent);
        // Failure on either image drops both, so the button is left with no picture instead of one
        // that lacks its mask.
        if (!rec.mask) {
            FreeResources();
            return IMGBTN_FAILEDMASK;
        }
    }
    Repaint();
    return IMGBTN_OK;
}

unsigned long CImageButton::SetBitmaps(int activeId, COLORREF activeTransparent, int restId,
                                       COLORREF restTransparent)
{
    HINSTANCE instance = AfxFindResourceHandle(MAKEINTRESOURCEA(activeId), RT_BITMAP);
    HBITMAP active = (HBITMAP)::LoadImageA(instance, MAKEINTRESOURCEA(activeId), IMAGE_BITMAP, 0, 0, 0);
    HBITMAP rest = nullptr;
    if (restId == IMGBTN_AUTO_GRAY || restId == IMGBTN_AUTO_DARKER)
        rest = (HBITMAP)(INT_PTR)restId;
    else if (restId != 0) {
        HINSTANCE ri = AfxFindResourceHandle(MAKEINTRESOURCEA(restId), RT_BITMAP);
        rest = (HBITMAP)::LoadImageA(ri, MAKEINTRESOURCEA(restId), IMAGE_BITMAP, 0, 0, 0);
    }
    return SetBitmaps(active, activeTransparent, rest, restTransparent);
}

// Resizes the window to the active image, an icon taking precedence over a bitmap; with neither,
// nothing changes. The margins go to zero so that a 32 x 32 icon gets a window of exactly 32 x 32.
void CImageButton::SizeToContent()
{
    DWORD w = 0, h = 0;
    if (m_icons[0].icon)
        w = m_icons[0].width, h = m_icons[0].height;
    else if (m_bitmaps[0].bitmap)
        w = m_bitmaps[0].width, h = m_bitmaps[0].height;
    else
        return;
    m_marginX = m_marginY = 0;
    if (GetSafeHwnd())
        ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, (int)w, (int)h,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

// ---- look ----

unsigned long CImageButton::SetFlat(int on, int repaint)
{
    m_flat = on;
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

unsigned long CImageButton::DrawBorder(int on, int repaint)
{
    m_drawBorder = on;
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

unsigned long CImageButton::DrawFlatFocus(int on, int repaint)
{
    m_drawFlatFocus = on;
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

// Must be called before SetBk, which refuses while the transparent look is off. Any earlier
// background is dropped because it may no longer match the parent.
unsigned long CImageButton::DrawTransparent(int repaint)
{
    m_transparent = 1;
    DiscardBackground();
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

// Saves what the parent has drawn behind the button. The DC must use the parent's client
// coordinates: for an 80 x 24 button at (40, 10), the 80 x 24 pixels from (40, 10) are copied to
// the origin of a memory DC. That DC and its bitmap are kept until DiscardBackground.
unsigned long CImageButton::SetBk(CDC* dc)
{
    if (!m_transparent || !dc || !GetSafeHwnd())
        return IMGBTN_BADPARAM;
    DiscardBackground();
    RECT client, window;
    ::GetClientRect(GetSafeHwnd(), &client);
    ::GetWindowRect(GetSafeHwnd(), &window);
    // GetWindowRect gives screen coordinates, while the source DC counts from the parent's client
    // corner. The rectangle is mapped as two points.
    HWND parent = ::GetParent(GetSafeHwnd());
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&window), 2);
    m_bkDC = ::CreateCompatibleDC(dc->GetSafeHdc());
    m_bkBitmap = ::CreateCompatibleBitmap(dc->GetSafeHdc(), client.right, client.bottom);
    m_bkOld = ::SelectObject(m_bkDC, m_bkBitmap);
    ::BitBlt(m_bkDC, 0, 0, client.right, client.bottom, dc->GetSafeHdc(), window.left, window.top, SRCCOPY);
    return IMGBTN_OK;
}

unsigned long CImageButton::SetAlign(unsigned char align, int repaint)
{
    // The type is unsigned, so a caller's -1 arrives as 255 and is refused as well.
    if (align > IMGBTN_ALIGN_CENTER)
        return IMGBTN_INVALIDALIGN;
    m_align = align;
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

// Chooses how far the content shifts while pressed: style 0 is one pixel right and one down, style
// 1 is two pixels straight down. Another value leaves the current offset alone.
unsigned long CImageButton::SetPressedStyle(unsigned char style, int repaint)
{
    if (style == 0)
        m_pressedOffset = POINT{1, 1};
    else if (style == 1)
        m_pressedOffset = POINT{0, 2};
    else
        return IMGBTN_INVALIDPRESSEDSTYLE;
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

// Sets all three backgrounds to the system button face and all three text colours to the system
// button text, replacing colours set through SetColor.
unsigned long CImageButton::SetDefaultColors(int repaint)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), text = ::GetSysColor(COLOR_BTNTEXT);
    m_colours[IMGBTN_COLOR_BK_IN] = m_colours[IMGBTN_COLOR_BK_OUT] = m_colours[IMGBTN_COLOR_BK_FOCUS] = face;
    m_colours[IMGBTN_COLOR_FG_IN] = m_colours[IMGBTN_COLOR_FG_OUT] = m_colours[IMGBTN_COLOR_FG_FOCUS] = text;
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

unsigned long CImageButton::SetColor(unsigned char index, COLORREF colour, int repaint)
{
    if (index >= IMGBTN_MAX_COLORS)
        return IMGBTN_INVALIDINDEX;
    m_colours[index] = colour;
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

// The pointer may be null, in which case the call just checks the index.
unsigned long CImageButton::GetColor(unsigned char index, COLORREF* colour)
{
    if (index >= IMGBTN_MAX_COLORS)
        return IMGBTN_INVALIDINDEX;
    if (colour)
        *colour = m_colours[index];
    return IMGBTN_OK;
}

unsigned long CImageButton::OffsetColor(unsigned char index, short offset, int repaint)
{
    if (index >= IMGBTN_MAX_COLORS)
        return IMGBTN_INVALIDINDEX;
    // An offset beyond a full channel range is refused outright, not clamped, and the colour stays
    // as it was.
    if (offset < -255 || offset > 255)
        return IMGBTN_BADPARAM;
    m_colours[index] = btnimg::OffsetColour(m_colours[index], offset);
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

// Stretching and tiling exclude each other, so turning one on turns the other off. Turning one off
// does not bring the other back.
unsigned long CImageButton::StretchBitmap(int on, int repaint)
{
    m_stretch = on;
    if (on)
        m_tile = 0;
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

unsigned long CImageButton::TileBitmap(int on, int repaint)
{
    m_tile = on;
    if (on)
        m_stretch = 0;
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

// Mode 0 is a plain button, any other value turns the check mode on, and 2 also drops the border
// of the check look.
unsigned long CImageButton::SetCheckMode(int mode, int repaint)
{
    m_checkMode = mode != 0;
    m_borderlessCheck = mode == 2;
    // The style sent is the owner-drawn type already in place, so WindowProc leaves the default
    // state alone. The repaint flag travels as the redraw argument of the message.
    if (GetSafeHwnd())
        ::SendMessageA(GetSafeHwnd(), BM_SETSTYLE, (WPARAM)(GetStyle() & BS_TYPEMASK), repaint);
    return IMGBTN_OK;
}

// Outside the check mode the value is ignored, yet the result is still IMGBTN_OK.
unsigned long CImageButton::SetCheck(int on, int repaint)
{
    if (m_checkMode) {
        m_checked = on != 0;
        if (repaint)
            Repaint();
    }
    return IMGBTN_OK;
}

unsigned long CImageButton::SetBtnCursor(int id, int repaint)
{
    if (m_cursor)
        ::DestroyCursor(m_cursor);
    // Cleared before loading, so that after a failed load or an id of 0 the button falls back to
    // the ordinary cursor instead of using a destroyed one.
    m_cursor = nullptr;
    if (id != 0) {
        HINSTANCE instance = AfxFindResourceHandle(MAKEINTRESOURCEA(id), RT_GROUP_CURSOR);
        m_cursor = (HCURSOR)::LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_CURSOR, 0, 0, 0);
        if (!m_cursor)
            return IMGBTN_INVALIDRESOURCE;
    }
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

// ---- click actions ----

unsigned long CImageButton::SetURL(const char* url)
{
    std::memset(m_url, 0, sizeof m_url);
    if (url)
        std::strncpy(m_url, url, sizeof m_url - 1);
    return IMGBTN_OK;
}

// Replaces the pop-up menu; id 0 just removes it. The command window is stored once everything has
// loaded, so a failed call leaves no target for commands. The draw mode, icon size and bitmap
// background go through static functions of COwnerMenu and are set before the load they apply to.
unsigned long CImageButton::SetMenu(unsigned menuId, HWND commandWindow, int drawMode, unsigned toolbarId,
                                    CSize iconSize, COLORREF toolbarBackground, int repaint)
{
    m_menu.DestroyMenu();
    m_menuWindow = nullptr;
    m_menuShown = 0;
    if (menuId == 0) {
        if (repaint)
            Repaint();
        return IMGBTN_OK;
    }
    COwnerMenu::SetMenuDrawMode(drawMode);
    if (!m_menu.LoadMenu(menuId))
        return IMGBTN_INVALIDRESOURCE;
    if (toolbarId != 0) {
        COwnerMenu::SetBitmapBackground(toolbarBackground);
        COwnerMenu::SetIconSize(iconSize.cx, iconSize.cy);
        if (!m_menu.LoadToolbar(toolbarId)) {
            m_menu.DestroyMenu();
            return IMGBTN_INVALIDRESOURCE;
        }
    }
    m_menuWindow = commandWindow;
    if (repaint)
        Repaint();
    return IMGBTN_OK;
}

// The window receives the message from OnClicked just before the menu opens, with the submenu
// handle in wParam. It is sent, not posted, so the receiver can still change the items.
unsigned long CImageButton::SetMenuCallback(HWND window, unsigned message, LPARAM lParam)
{
    m_menuCallback.window = window;
    m_menuCallback.message = message;
    m_menuCallback.lParam = lParam;
    return IMGBTN_OK;
}

// Null sound switches that sound off. With a module, the pointer is kept as given, so it must be a
// resource id or a string that outlives the button. Without one it is a file name, copied into the
// record and cut at 259 characters; the record then points into itself and must not be copied
// elsewhere.
unsigned long CImageButton::SetSound(const char* sound, HINSTANCE module, int onClick, int async)
{
    Sound& s = onClick ? m_clickSound : m_hoverSound;
    s = Sound();
    if (!sound)
        return IMGBTN_OK;
    if (module) {
        s.sound = sound;
        s.module = module;
    } else {
        std::strncpy(s.name, sound, sizeof s.name - 1);
        s.sound = s.name;
    }
    s.flags = SND_NODEFAULT | SND_NOWAIT | (async ? SND_ASYNC : 0) | (module ? SND_RESOURCE : SND_FILENAME);
    return IMGBTN_OK;
}

// ---- tooltip ----

void CImageButton::InitToolTip()
{
    if (m_tooltip.GetSafeHwnd() || !GetSafeHwnd())
        return;
    m_tooltip.Create(this, m_tooltipStyle);
    m_tooltip.Activate(FALSE);
    m_tooltip.SetMaxTipWidth(400);
}

void CImageButton::SetTooltipText(const char* text, int activate)
{
    if (!text)
        return;
    InitToolTip();
    if (!m_tooltip.GetSafeHwnd())
        return;
    // There is a single tool covering the client area. It is added for the first text, and later
    // calls just replace its text.
    if (m_tooltip.GetToolCount() == 0) {
        RECT r;
        ::GetClientRect(GetSafeHwnd(), &r);
        m_tooltip.AddTool(this, text, &r, kToolId);
    }
    m_tooltip.UpdateTipText(text, this, kToolId);
    m_tooltip.Activate(activate);
}

void CImageButton::SetTooltipText(int stringId, int activate)
{
    CString text;
    text.LoadString((UINT)stringId);
    // A missing or empty string resource leaves the current tip unchanged.
    if (!text.IsEmpty())
        SetTooltipText(static_cast<const char*>(text), activate);
}

void CImageButton::ActivateTooltip(int on)
{
    if (m_tooltip.GetSafeHwnd() && m_tooltip.GetToolCount() > 0)
        m_tooltip.Activate(on);
}

// The style is read when the tooltip is created, so this has to be called before the first tip
// text or the first message through PreTranslateMessage.
unsigned long CImageButton::EnableBalloonTooltip()
{
    m_tooltipStyle |= TTS_BALLOON;
    return IMGBTN_OK;
}

// ---- messages ----

void CImageButton::PreSubclassWindow()
{
    // The original type must be read before ModifyStyle below overwrites it with BS_OWNERDRAW,
    // which shares the same style bits. A default push button is therefore remembered in
    // m_isDefault.
    const DWORD style = GetStyle();
    m_buttonType = (int)(style & 0x1F);
    if (m_buttonType & BS_CHECKBOX)   // the bit of value 2: check boxes and radio buttons
        m_checkMode = 1;
    if (m_buttonType == BS_DEFPUSHBUTTON) {
        m_isDefault = 1;
        m_buttonType = BS_PUSHBUTTON;
    }
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

BOOL CImageButton::PreTranslateMessage(MSG* msg)
{
    InitToolTip();
    if (m_tooltip.GetSafeHwnd())
        m_tooltip.RelayEvent(msg);
    // The second click of a fast pair is turned into a normal press, so quick clicking triggers
    // the button each time.
    if (msg->message == WM_LBUTTONDBLCLK)
        msg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(msg);
}

void CImageButton::CancelHover()
{
    if (m_flat && m_hover) {
        m_hover = 0;
        Repaint();
    }
}

// Runs one action per click. The check mode wins over a menu, and a menu wins over an address.
void CImageButton::OnClicked()
{
    HWND h = GetSafeHwnd();
    ::SetFocus(h);
    if (m_clickSound.sound)
        ::PlaySoundA(m_clickSound.sound, m_clickSound.module, m_clickSound.flags);
    if (m_checkMode) {
        m_checked = !m_checked;
        Repaint();
    } else if (m_menu.GetSafeHmenu()) {
        // The menu runs its own loop until it closes, so the menu-open look has to be painted at
        // once with UpdateWindow before it starts.
        m_menuShown = 1;
        Repaint();
        ::UpdateWindow(h);
        HMENU sub = ::GetSubMenu(m_menu.GetSafeHmenu(), 0);
        if (m_menuCallback.window)
            ::SendMessageA(m_menuCallback.window, m_menuCallback.message, (WPARAM)sub, m_menuCallback.lParam);
        RECT r;
        ::GetWindowRect(h, &r);
        // With TPM_RETURNCMD the chosen id comes back as the result, 0 meaning cancelled. The
        // button is the menu's owner, which is why WindowProc receives its measure, draw and
        // shortcut messages.
        UINT command = sub ? (UINT)::TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_NONOTIFY |
                                                             TPM_RETURNCMD,
                                                    r.left, r.bottom, 0, h, nullptr)
                           : 0;
        m_menuShown = 0;
        Repaint();
        // Posted, so the command runs after this click has been dealt with.
        if (command && m_menuWindow)
            ::PostMessageA(m_menuWindow, WM_COMMAND, command, 0);
    } else if (m_url[0]) {
        // Only a web address, through the link opener: world text never
        // becomes a program or a command line.
        CLink().BrowseLink(m_url);
    }
}

BOOL CImageButton::OnClickedReflect()
{
    OnClicked();
    return FALSE;   // not handled: the parent also gets the click
}

HBRUSH CImageButton::CtlColor(CDC*, UINT) { return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)); }

LRESULT CImageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND h = GetSafeHwnd();
    switch (message) {
    case WM_ERASEBKGND:
        // Reports the background as erased so that Windows does not fill it before the button
        // draws, which would flicker.
        return TRUE;
    case WM_SETCURSOR:
        if (m_cursor) {
            ::SetCursor(m_cursor);
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE: {
        LRESULT r = CButton::WindowProc(message, wParam, lParam);
        if (!m_flat)
            return r;
        // While pressed, a button captures the mouse and gets moves from outside its area, so the
        // real window under the cursor is looked up.
        POINT pt;
        ::GetCursorPos(&pt);
        HWND under = ::WindowFromPoint(pt);
        // A drag that began elsewhere with the left button down does not light the button up.
        if ((wParam & MK_LBUTTON) && !m_hover)
            return r;
        const bool track = m_alwaysTrack || ::GetActiveWindow() != nullptr;
        if (under == h && track) {
            if (!m_hover) {
                m_hover = 1;
                Repaint();
                if (m_hoverSound.sound)
                    ::PlaySoundA(m_hoverSound.sound, m_hoverSound.module, m_hoverSound.flags);
                // A leave request is used up once WM_MOUSELEAVE arrives, so it is made anew each
                // time hovering starts.
                TRACKMOUSEEVENT t = {};
                t.cbSize = sizeof t;
                t.dwFlags = TME_LEAVE;
                t.hwndTrack = h;
                ::TrackMouseEvent(&t);
            }
        } else {
            CancelHover();
        }
        return r;
    }
    case WM_MOUSELEAVE:
        CButton::WindowProc(message, wParam, lParam);
        CancelHover();
        return 0;
    case WM_KILLFOCUS:
    case WM_CANCELMODE: {
        LRESULT r = CButton::WindowProc(message, wParam, lParam);
        CancelHover();
        return r;
    }
    case WM_ACTIVATE: {
        LRESULT r = CButton::WindowProc(message, wParam, lParam);
        if (LOWORD(wParam) == WA_INACTIVE)
            CancelHover();
        return r;
    }
    case WM_ENABLE: {
        LRESULT r = CButton::WindowProc(message, wParam, lParam);
        if (!wParam) {
            HWND parent = ::GetParent(h);
            // A disabled window cannot handle the keyboard, so the focus moves to the next tab
            // stop, or to the parent when there is no other.
            if (parent && ::GetFocus() == h) {
                HWND next = ::GetNextDlgTabItem(parent, h, FALSE);
                ::SetFocus(next && next != h ? next : parent);
            }
            CancelHover();
        }
        return r;
    }
    case WM_SYSCOLORCHANGE: {
        LRESULT r = CButton::WindowProc(message, wParam, lParam);
        // The saved background shows the old system colours and has to go before the new defaults
        // are painted.
        DiscardBackground();
        SetDefaultColors(1);
        return r;
    }
    case WM_GETDLGCODE: {
        LRESULT r = CButton::WindowProc(message, wParam, lParam);
        // Being owner-drawn hides the push button type from the dialog manager, so the default
        // state is reported from m_isDefault.
        return r | (m_isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    case BM_SETSTYLE:
        // The dialog manager moves the default state with this message. BS_PUSHBUTTON is 0 and
        // BS_DEFPUSHBUTTON is 1, so the value itself serves as the flag. The type bits are then
        // replaced by BS_OWNERDRAW; passing them on as they are would end the owner drawing.
        if (wParam == BS_PUSHBUTTON || wParam == BS_DEFPUSHBUTTON)
            m_isDefault = (int)wParam;
        return CButton::WindowProc(message, (wParam & ~(WPARAM)0x1F) | BS_OWNERDRAW, lParam);
    case BM_SETCHECK:
        // There is no third state: BST_INDETERMINATE is stored as checked.
        SetCheck(wParam == BST_CHECKED || wParam == BST_INDETERMINATE ? 1 : 0, 1);
        return 0;
    case BM_GETCHECK:
        return GetCheck();
    case WM_MENUCHAR:
        // Menus that do not belong to the menu kit fall through to the default handling, as do
        // foreign items in the two cases below.
        if (COwnerMenu::FindKitMenu(reinterpret_cast<HMENU>(lParam)))
            return COwnerMenu::FindShortcut(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        break;
    case WM_MEASUREITEM:
        if (COwnerMenu::MeasureKitItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)))
            return TRUE;
        break;
    case WM_DRAWITEM:
        if (COwnerMenu::DrawKitItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)))
            return TRUE;
        break;
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}
