/*
 * Implements a static control that paints itself: colours, font, alignment, background picture,
 * turned text, flashing, highlighting, links and a tip. Setters store a value and invalidate the
 * window, and OnPaint builds the whole picture from the stored fields in a buffer. The text exists
 * twice: m_labelText is what the caller set, m_windowText is what is shown, which can be spread
 * vertically or blanked by flashing. Plain single lines go through DrawAlignedText, other text
 * through CLabelTextRenderer. With m_noOwnerDraw set, the standard control paints instead and
 * takes its colours from CtlColor.
 */
#include "controls/label/NewLabel.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "controls/base/IWindowCtrl.h"
#include "controls/label/LabelTextRenderer.h"
#include "views/link/Link.h"
#include "views/picture/BufferDC.h"

namespace {

// Timer ids count per window, so the tip's timer 1, set on the tip's own window, does not clash
// with these.
const UINT_PTR kTextFlashTimer = 1;
const UINT_PTR kBackFlashTimer = 2;

// The nearest window up the parent chain that is not a child window.
HWND ParentOwner(HWND h)
{
    HWND p = h;
    // A top-level window is returned as it is. Null comes back when the chain ends, and OnPaint
    // then copies nothing.
    while (p && (::GetWindowLongA(p, GWL_STYLE) & WS_CHILD))
        p = ::GetParent(p);
    return p;
}

} // namespace

namespace labelgeo {

// Compares the two shapes by cross-multiplying in 64 bits, which avoids fractions and overflow. A
// 200 x 100 picture in 100 x 100 is limited by the width: its height is (100 * 100 + 100) / 200 =
// 50, placed from 25 to 75. Adding half the divisor rounds to the nearest pixel. A picture without
// size gets the full area, which also avoids a division by zero.
RECT FitKeepingAspect(int pw, int ph, int cw, int ch)
{
    RECT r = {0, 0, cw, ch};
    if (pw <= 0 || ph <= 0)
        return r;
    if ((long long)ph * cw > (long long)pw * ch) {
        int w = (int)(((long long)pw * ch + ph / 2) / ph);
        r.left = (cw - w) / 2;
        r.right = r.left + w;
    } else {
        int h = (int)(((long long)ph * cw + pw / 2) / pw);
        r.top = (ch - h) / 2;
        r.bottom = r.top + h;
    }
    return r;
}

// A picture larger than the area is cut evenly on both sides. 300 wide in 100 gives dx -100, which
// becomes source offset 100, target 0 and width 100. A picture 40 high in 100 is placed at 30 and
// copied whole.
CentredCopy CentrePicture(int pw, int ph, int cw, int ch)
{
    CentredCopy c = {0, 0, (cw - pw) / 2, (ch - ph) / 2, pw, ph};
    if (c.dx < 0) {
        c.sx = -c.dx;
        c.dx = 0;
    }
    if (c.dy < 0) {
        c.sy = -c.dy;
        c.dy = 0;
    }
    c.w = std::min(pw, cw);
    c.h = std::min(ph, ch);
    return c;
}

// "abc" becomes "a\nb\nc", one byte to a line. The line breaks make OnPaint use the renderer,
// which stacks the lines.
std::string VerticalText(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (!out.empty())
            out += '\n';
        out += *p;
    }
    return out;
}

} // namespace labelgeo

BEGIN_MESSAGE_MAP(CNewLabel, CStatic)
    ON_WM_ENABLE()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CNewLabel::CNewLabel()
    : m_bkColour(::GetSysColor(COLOR_BTNFACE)), m_textBackColour(::GetSysColor(COLOR_BTNFACE)),
      m_textColour(::GetSysColor(COLOR_WINDOWTEXT)), m_highlightColour(::GetSysColor(COLOR_HIGHLIGHT)),
      m_savedTextColour(::GetSysColor(COLOR_WINDOWTEXT))
{
    RebuildBrush();
    // The stock font's description is copied into a font of the label's own, since the label
    // deletes m_font when it is rebuilt and at the end.
    std::memset(&m_logfont, 0, sizeof m_logfont);
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof m_logfont, &m_logfont);
    m_font = ::CreateFontIndirectA(&m_logfont);
}

// The label owns the picture, the font and the brush. The tip is closed here because its timer
// works through a pointer to this label.
CNewLabel::~CNewLabel()
{
    if (m_backImage)
        ::DeleteObject(m_backImage);
    if (m_font)
        ::DeleteObject(m_font);
    if (m_brush)
        ::DeleteObject(m_brush);
    m_tip.Destroy();
}

void CNewLabel::RebuildBrush()
{
    if (m_brush)
        ::DeleteObject(m_brush);
    // CtlColor hands this brush out, so it has to be rebuilt whenever m_bkColour changes.
    m_brush = ::CreateSolidBrush(m_bkColour);
}

void CNewLabel::Repaint()
{
    // Does nothing without a window, so the setters can be used before the label is created.
    if (GetSafeHwnd())
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

// ---- colours ----

CNewLabel& CNewLabel::SetBkColor(COLORREF colour)
{
    m_bkColour = colour;
    m_defaultBk = 0;
    RebuildBrush();
    Repaint();
    return *this;
}

// While the default flag is set, OnPaint asks for the system colour at each paint instead of using
// the stored one, so a changed colour scheme is followed. Setting a colour clears the flag.
CNewLabel& CNewLabel::SetDefaultBkColor()
{
    m_defaultBk = 1;
    m_bkColour = ::GetSysColor(COLOR_BTNFACE);
    RebuildBrush();
    Repaint();
    return *this;
}

// Used by the renderer as the colour it leaves out and as the base of the disabled shades. Plain
// single lines are drawn without it.
CNewLabel& CNewLabel::SetTextBackColor(COLORREF colour)
{
    m_textBackColour = colour;
    m_defaultTextBack = 0;
    Repaint();
    return *this;
}

CNewLabel& CNewLabel::SetDefaultTextBackColor()
{
    m_defaultTextBack = 1;
    m_textBackColour = ::GetSysColor(COLOR_BTNFACE);
    Repaint();
    return *this;
}

CNewLabel& CNewLabel::SetTextColor(COLORREF colour)
{
    m_textColour = colour;
    m_defaultText = 0;
    Repaint();
    return *this;
}

CNewLabel& CNewLabel::SetDefaultTextColor()
{
    m_defaultText = 1;
    m_textColour = ::GetSysColor(COLOR_WINDOWTEXT);
    Repaint();
    return *this;
}

CNewLabel& CNewLabel::SetHighLightColor(COLORREF colour)
{
    m_highlightColour = colour;
    Repaint();
    return *this;
}

// ---- font ----

void CNewLabel::ReconstructFont()
{
    if (m_font)
        ::DeleteObject(m_font);
    // The font setters change one field of m_logfont and rebuild from the whole, so settings made
    // earlier survive.
    m_font = ::CreateFontIndirectA(&m_logfont);
    Repaint();
}

CNewLabel& CNewLabel::SetFontBold(int on)
{
    m_logfont.lfWeight = on ? FW_BOLD : FW_NORMAL;
    ReconstructFont();
    return *this;
}

CNewLabel& CNewLabel::SetFontItalic(int on)
{
    m_logfont.lfItalic = on ? 1 : 0;
    ReconstructFont();
    return *this;
}

CNewLabel& CNewLabel::SetFontUnderline(int on)
{
    m_logfont.lfUnderline = on ? 1 : 0;
    ReconstructFont();
    return *this;
}

CNewLabel& CNewLabel::SetFontStrike(int on)
{
    m_logfont.lfStrikeOut = on ? 1 : 0;
    ReconstructFont();
    return *this;
}

CNewLabel& CNewLabel::SetFontName(const char* name)
{
    // The face field holds LF_FACESIZE - 1 characters and a terminator.
    std::memset(m_logfont.lfFaceName, 0, sizeof m_logfont.lfFaceName);
    // strncpy writes no terminator when the name fills the count; the zeroed last byte supplies
    // it. A null name leaves the face empty, and the system then picks a font by the other fields.
    if (name)
        std::strncpy(m_logfont.lfFaceName, name, LF_FACESIZE - 1);
    ReconstructFont();
    return *this;
}

CNewLabel& CNewLabel::SetFontSize(int points)
{
    HWND h = GetSafeHwnd();
    HDC dc = ::GetDC(h);
    // A point is 1/72 inch, so 9 points at 96 dots per inch give 12 pixels. The negative sign asks
    // for character height rather than cell height. Without a window GetDC(nullptr) returns the
    // screen's context, so this works before creation too.
    m_logfont.lfHeight = -::MulDiv(points, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    ::ReleaseDC(h, dc);
    ReconstructFont();
    return *this;
}

// ---- alignment and look ----

CNewLabel& CNewLabel::SetAlignment(unsigned bits)
{
    HWND h = GetSafeHwnd();
    const unsigned horizontal = LABEL_LEFT | LABEL_CENTER | LABEL_RIGHT;
    unsigned chosen = 0;
    DWORD add = 0, remove = 0;
    // The later tests overrule the earlier ones, so left wins over centre and centre over right.
    // The static style is changed to match; SS_LEFT is zero, so left only removes bits. Without a
    // horizontal bit the former choice stays.
    if (bits & LABEL_RIGHT)
        chosen = LABEL_RIGHT, add = SS_RIGHT, remove = SS_CENTER;
    if (bits & LABEL_CENTER)
        chosen = LABEL_CENTER, add = SS_CENTER, remove = SS_RIGHT;
    if (bits & LABEL_LEFT)
        chosen = LABEL_LEFT, add = 0, remove = SS_CENTER | SS_RIGHT;
    if (chosen) {
        m_alignment = (m_alignment & ~horizontal) | chosen;
        if (h)
            ModifyStyle(remove, add);
    }
    if (bits & LABEL_BOTTOM)
        m_alignment |= LABEL_BOTTOM;
    else if (bits & LABEL_VCENTER)
        m_alignment |= LABEL_VCENTER;
    else if (bits & LABEL_TOP)
        m_alignment |= LABEL_TOP;
    Repaint();
    return *this;
}

unsigned CNewLabel::GetHorzAlignment() const
{
    return m_alignment & LABEL_LEFT ? LABEL_LEFT : m_alignment & LABEL_CENTER ? LABEL_CENTER
                                                : m_alignment & LABEL_RIGHT   ? LABEL_RIGHT : 0;
}

unsigned CNewLabel::GetVertAlignment() const
{
    return m_alignment & LABEL_TOP ? LABEL_TOP : m_alignment & LABEL_VCENTER ? LABEL_VCENTER
                                              : m_alignment & LABEL_BOTTOM   ? LABEL_BOTTOM : 0;
}

// The same numbering as labelgeo::Place takes: 0 left or none, 1 centre, 2 right.
int CNewLabel::GetHorzAlignmentIndex() const
{
    switch (GetHorzAlignment()) {
    case LABEL_CENTER: return 1;
    case LABEL_RIGHT: return 2;
    default: return 0;
    }
}

int CNewLabel::GetVertAlignmentIndex() const
{
    switch (GetVertAlignment()) {
    case LABEL_VCENTER: return 1;
    case LABEL_BOTTOM: return 2;
    default: return 0;
    }
}

// Kept as given. Any angle but 0 sends even a single line through the renderer, which turns the
// text at 90, 180 and 270 degrees.
CNewLabel& CNewLabel::SetAngle(unsigned degrees)
{
    m_angle = degrees;
    Repaint();
    return *this;
}

CNewLabel& CNewLabel::SetWrap(int on)
{
    m_wrap = on;
    Repaint();
    return *this;
}

CNewLabel& CNewLabel::UseBevelLine(int on)
{
    // The renderer draws these lines, so they appear beside turned text or text of several lines.
    m_bevel = on;
    Repaint();
    return *this;
}

CNewLabel& CNewLabel::SetVerticalText(int on)
{
    m_vertical = on;
    // Set again from m_labelText, because m_windowText may hold the spread form. Switching off
    // thus brings the original text back.
    SetText(m_labelText.c_str());
    return *this;
}

// Lower and upper case exclude each other. OnPaint converts a copy, so the stored text keeps its
// letters.
CNewLabel& CNewLabel::SetLowerCase(int on)
{
    m_lower = on;
    if (on)
        m_upper = 0;
    Repaint();
    return *this;
}

CNewLabel& CNewLabel::SetUpperCase(int on)
{
    m_upper = on;
    if (on)
        m_lower = 0;
    Repaint();
    return *this;
}

CNewLabel& CNewLabel::SetTransparent(int on)
{
    m_transparent = on;
    // The extended style makes the system paint siblings below the label first, so that their
    // pixels are there when OnPaint copies the background.
    if (GetSafeHwnd())
        ModifyStyleEx(on ? 0 : WS_EX_TRANSPARENT, on ? WS_EX_TRANSPARENT : 0);
    Repaint();
    return *this;
}

CNewLabel& CNewLabel::SetBorder(int on)
{
    // The window style is the only store, so without a window the call has no lasting effect.
    // SWP_FRAMECHANGED is needed because the system keeps the old frame until told to work it out
    // again.
    if (GetSafeHwnd())
        ModifyStyle(on ? 0 : WS_BORDER, on ? WS_BORDER : 0, SWP_FRAMECHANGED);
    Repaint();
    return *this;
}

int CNewLabel::GetBorder() const { return GetSafeHwnd() && (GetStyle() & WS_BORDER) ? 1 : 0; }

CNewLabel& CNewLabel::SetSunken(int on)
{
    if (GetSafeHwnd())
        ModifyStyleEx(on ? 0 : WS_EX_STATICEDGE, on ? WS_EX_STATICEDGE : 0, SWP_FRAMECHANGED);
    Repaint();
    return *this;
}

int CNewLabel::GetSunken() const { return GetSafeHwnd() && (GetExStyle() & WS_EX_STATICEDGE) ? 1 : 0; }

CNewLabel& CNewLabel::SetDisabled(int on)
{
    // Changes the style bit directly, which sends no WM_ENABLE; OnPaint reads the same bit to
    // choose the disabled look.
    if (GetSafeHwnd())
        ModifyStyle(on ? 0 : WS_DISABLED, on ? WS_DISABLED : 0);
    Repaint();
    return *this;
}

int CNewLabel::IsDisabled() const { return GetSafeHwnd() && (GetStyle() & WS_DISABLED) ? 1 : 0; }

CNewLabel& CNewLabel::ForceNoOwnerDraw(int on)
{
    m_noOwnerDraw = on;
    if (HWND h = GetSafeHwnd()) {
        // SetWindowTextA sends WM_SETTEXT back to this window. The flag keeps WindowProc from
        // taking it as new label text; otherwise the "" would wipe m_windowText.
        m_internalChange = 1;
        ::SetWindowTextA(h, on ? m_windowText.c_str() : "");
        m_internalChange = 0;
    }
    Repaint();
    return *this;
}

// ---- background picture ----

CNewLabel& CNewLabel::SetBackImage(HBITMAP bitmap)
{
    // The label owns the bitmap it is given, so the caller must not delete it. Setting the same
    // handle again must not delete it either, hence the comparison. Null removes the picture.
    if (m_backImage && m_backImage != bitmap)
        ::DeleteObject(m_backImage);
    m_backImage = bitmap;
    if (GetSafeHwnd())
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    return *this;
}

CNewLabel& CNewLabel::SetBackImage(unsigned id)
{
    HBITMAP b = nullptr;
    // The id ~0u stands for no picture. A resource that fails to load gives null as well and so
    // clears the former one.
    if (id != ~0u)
        b = (HBITMAP)::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0);
    return SetBackImage(b);
}

CNewLabel& CNewLabel::StretchBitmap(int on)
{
    // Switching stretching on switches tiling off, and the other way round in TileBitmap. With
    // neither, OnPaint centres the picture.
    m_stretch = on;
    if (on)
        m_tile = 0;
    if (m_backImage)
        Repaint();
    return *this;
}

CNewLabel& CNewLabel::TileBitmap(int on)
{
    m_tile = on;
    if (on)
        m_stretch = 0;
    if (m_backImage)
        Repaint();
    return *this;
}

CNewLabel& CNewLabel::KeepAspect(int on)
{
    m_keepAspect = on;
    // The flag has an effect on stretched pictures alone, so nothing else needs a repaint.
    if (m_backImage && m_stretch)
        Repaint();
    return *this;
}

// ---- text ----

void CNewLabel::ShowText(const std::string& text)
{
    // Changes what is shown and leaves m_labelText alone, so flashing and vertical text can get
    // back to the original. The window's own text is needed just when the standard control paints.
    m_internalChange = 1;
    m_windowText = text;
    if (m_noOwnerDraw && GetSafeHwnd())
        ::SetWindowTextA(GetSafeHwnd(), text.c_str());
    m_internalChange = 0;
}

CNewLabel& CNewLabel::SetText(const char* text)
{
    m_labelText = text ? text : "";
    ShowText(m_vertical ? labelgeo::VerticalText(m_labelText.c_str()) : m_labelText);
    Repaint();
    return *this;
}

// Takes a text from outside, also through WM_SETTEXT, as both the caller's and the shown text.
// Unlike SetText it does not spread it vertically.
void CNewLabel::SetWindowText(const char* text)
{
    m_internalChange = 1;
    if (m_noOwnerDraw && GetSafeHwnd())
        ::SetWindowTextA(GetSafeHwnd(), text ? text : "");
    m_windowText = text ? text : "";
    m_labelText = m_windowText;
    if (GetSafeHwnd())
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    m_internalChange = 0;
}

// The result counts the terminator and is capped at the buffer size. "abc" into 10 bytes returns
// 4; into 3 bytes it stores "ab" and returns 3. 0 means there was no usable buffer.
int CNewLabel::GetWindowText(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    size_t n = std::min(m_windowText.size(), (size_t)size - 1);
    std::memcpy(buffer, m_windowText.data(), n);
    buffer[n] = 0;
    return (int)std::min(m_windowText.size() + 1, (size_t)size);
}

int CNewLabel::IsMultiLineString(const char* text) { return text && std::strchr(text, '\n') ? 1 : 0; }

CString CNewLabel::MakeVerticalText(const char* text) { return CString(labelgeo::VerticalText(text).c_str()); }

// ---- behaviour ----

CNewLabel& CNewLabel::SetLink(int on)
{
    m_link = on;
    return *this;
}

CNewLabel& CNewLabel::SetLinkCursor(HCURSOR cursor)
{
    // The destructor does not destroy the cursor, so a handle passed in stays the caller's. With
    // null, OnSetCursor falls back to the standard handling.
    m_cursor = cursor;
    return *this;
}

CNewLabel& CNewLabel::SetLinkCursor(unsigned id)
{
    m_cursor = ::LoadCursorA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
    return *this;
}

CNewLabel& CNewLabel::UseHighLighting(int on)
{
    m_highlighting = on;
    // The label may be highlighted at this moment, so the colour saved by the hover message is put
    // back.
    if (!on)
        SetTextColor(m_savedTextColour);
    return *this;
}

CNewLabel& CNewLabel::UseHighLightingOnlyWithToolTip(int on)
{
    m_highlightOnlyWithTip = on;
    return *this;
}

CNewLabel& CNewLabel::FlashText(int on, unsigned ms)
{
    // A running flash may be in its blank phase, so the text is restored before the timer is
    // stopped or started with a new period.
    if (m_flashText) {
        m_textFlashState = 0;
        ShowText(m_vertical ? labelgeo::VerticalText(m_labelText.c_str()) : m_labelText);
        if (GetSafeHwnd())
            KillTimer(kTextFlashTimer);
    }
    if (GetSafeHwnd()) {
        if (on)
            SetTimer(kTextFlashTimer, ms);
        else
            ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    }
    m_flashText = on;
    return *this;
}

CNewLabel& CNewLabel::FlashBackground(int on, unsigned ms)
{
    if (m_flashBack && GetSafeHwnd())
        KillTimer(kBackFlashTimer);
    // Otherwise the label could stay in the dark phase after flashing ends.
    if (!on)
        m_backFlashState = 0;
    if (GetSafeHwnd()) {
        if (on)
            SetTimer(kBackFlashTimer, ms);
        else
            ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    }
    m_flashBack = on;
    return *this;
}

CNewLabel& CNewLabel::UseToolTip(int on)
{
    // Destroy closes the tip window but keeps its text, so switching the tip on again shows the
    // same text.
    m_tipUsed = on;
    if (on)
        m_tip.Create(this);
    else
        m_tip.Destroy();
    return *this;
}

CNewLabel& CNewLabel::SetToolTipText(const char* text)
{
    m_tip.SetText(text);
    return *this;
}

CNewLabel& CNewLabel::SetToolTipPosition(int mode)
{
    m_tip.SetPosition(mode);
    return *this;
}

CNewLabel& CNewLabel::ShowToolTipOnlyOnMouseClick(int on)
{
    m_tip.SetClickMode(on);
    return *this;
}

CNewLabel& CNewLabel::UseLeftMouseButtonForToolTip(int on)
{
    m_tip.SetLeftButton(on);
    return *this;
}

void CNewLabel::TrackMouse(int hover, int leave)
{
    TRACKMOUSEEVENT t = {};
    t.cbSize = sizeof t;
    // A request is used up once the hover or leave message has come, so OnMouseMove has to ask
    // again for the next visit.
    t.dwFlags = (hover ? TME_HOVER : 0) | (leave ? TME_LEAVE : 0);
    t.hwndTrack = GetSafeHwnd();
    t.dwHoverTime = 50;
    ::TrackMouseEvent(&t);
}

// ---- messages ----

void CNewLabel::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    // Without SS_NOTIFY a static control lets mouse messages pass to the window behind it, and
    // links, hovering and the cursor would not work.
    ModifyStyle(0, SS_NOTIFY);
    const DWORD style = GetStyle();
    const unsigned vertical = m_alignment & (LABEL_TOP | LABEL_VCENTER | LABEL_BOTTOM);
    const DWORD type = style & SS_TYPEMASK;
    // A label placed in a dialog brings its alignment as static styles. They are turned into label
    // bits, each replacing one direction and keeping the other.
    if (type == SS_CENTER)
        m_alignment = vertical | LABEL_CENTER;
    else if (type == SS_RIGHT)
        m_alignment = vertical | LABEL_RIGHT;
    if (style & SS_CENTERIMAGE)
        m_alignment = (m_alignment & (LABEL_LEFT | LABEL_CENTER | LABEL_RIGHT)) | LABEL_VCENTER;
    m_labelText = m_windowText;
}

LRESULT CNewLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        // Text set by other code arrives here. SetWindowText may itself send WM_SETTEXT again; the
        // flag sends that one straight to the base class and so ends the recursion.
        if (!m_internalChange) {
            const char* text = reinterpret_cast<const char*>(lParam);
            SetWindowText(text);
        }
        break;
    case WM_GETTEXT:
        if (GetWindowText(reinterpret_cast<char*>(lParam), (int)wParam) <= 0)
            return 0;
        // WM_GETTEXT reports the length without the terminator, while GetWindowText counts it.
        return (LRESULT)std::strlen(reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
        return (LRESULT)m_windowText.size();
    case WM_MOUSEHOVER:
        if (m_highlighting) {
            // Saved even if highlighting is then held back for want of a tip text, because the
            // leave message puts this colour back either way. Hovering is reported once for each
            // request, so the highlight colour is not saved over the normal one.
            m_savedTextColour = m_textColour;
            const bool tipless = !m_tipUsed || m_tip.GetText().empty();
            if (!(m_highlightOnlyWithTip && tipless))
                SetTextColor(m_highlightColour);
        }
        break;
    case WM_MOUSELEAVE:
        // Lets the next mouse move ask for tracking again.
        m_tracking = 0;
        if (m_highlighting)
            SetTextColor(m_savedTextColour);
        break;
    default:
        break;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

// Reports the background as erased: OnPaint fills the whole client area through its buffer, and a
// separate erase would flicker.
BOOL CNewLabel::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CNewLabel::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_cursor) {
        ::SetCursor(m_cursor);
        return TRUE;
    }
    return (BOOL)Default();
}

// Uses m_labelText, so a vertical label, or one in the blank phase of a flash, still opens the
// full text.
void CNewLabel::OnLButtonDown(UINT, CPoint)
{
    // Only a web address is opened, through the link opener's rules.
    if (m_link)
        CLink().BrowseLink(m_labelText.c_str());
    Default();
}

void CNewLabel::OnMouseMove(UINT, CPoint)
{
    // One request for each visit; asking at every move would restart the hover time again and
    // again.
    if (!m_tracking) {
        m_tracking = 1;
        TrackMouse(1, 1);
    }
    Default();
}

void CNewLabel::OnTimer(UINT_PTR id)
{
    if (id == kTextFlashTimer) {
        // Ticks alternate between blank and shown. Only m_windowText changes, and the shown form
        // is made anew from m_labelText, so a text set while flashing appears at a following tick.
        m_textFlashState = !m_textFlashState;
        const std::string shown = m_vertical ? labelgeo::VerticalText(m_labelText.c_str()) : m_labelText;
        ShowText(m_textFlashState ? std::string() : shown);
        ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    } else if (id == kBackFlashTimer) {
        m_backFlashState = !m_backFlashState;
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
    }
    Default();
}

void CNewLabel::OnSize(UINT type, int, int)
{
    // A transparent label needs the window below redrawn before itself, which CILabelCtrl::SetPos
    // sees to.
    if (type != SIZE_MINIMIZED && !m_transparent)
        Repaint();
    Default();
}

void CNewLabel::OnEnable(BOOL)
{
    // A hidden label switches no redrawing: switched on, it would show.
    const int held = CIWindowCtrl::HoldRedraw(this);
    Default();
    CIWindowCtrl::ReleaseRedraw(this, held);
    Repaint();
}

HBRUSH CNewLabel::CtlColor(CDC* dc, UINT ctlColor)
{
    // Null leaves the colours to the parent's normal handling, as the label paints itself in this
    // case. Otherwise the brush returned stays the label's own.
    if (!m_noOwnerDraw)
        return nullptr;
    if (ctlColor == CTLCOLOR_STATIC && dc) {
        ::SelectObject(dc->GetSafeHdc(), m_font);
        ::SetTextColor(dc->GetSafeHdc(), m_defaultText ? ::GetSysColor(COLOR_WINDOWTEXT) : m_textColour);
        ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    }
    return m_brush;
}

void CNewLabel::DrawAlignedText(CDC* dc, const char* text, RECT r, unsigned)
{
    HDC h = dc->GetSafeHdc();
    const unsigned horizontal = GetHorzAlignment();
    UINT format = horizontal == LABEL_CENTER ? DT_CENTER : horizontal == LABEL_RIGHT ? DT_RIGHT : DT_LEFT;
    format |= m_wrap ? DT_WORDBREAK : (DT_SINGLELINE | DT_END_ELLIPSIS);
    RECT measured = r;
    ::DrawTextA(h, text, -1, &measured, format | DT_CALCRECT);
    // DT_CALCRECT shrinks the rectangle to the text, so the full width is restored; centred and
    // right-aligned text would otherwise be placed within its own width.
    measured.left = r.left;
    measured.right = r.right;
    // With a box 100 high and text 26 high the text moves down 74 for bottom and 37 for centre.
    const int textH = measured.bottom - measured.top, boxH = r.bottom - r.top;
    // Painting tests bottom before centre, so a label aligned 25 centres.
    if (m_alignment & LABEL_BOTTOM)
        ::OffsetRect(&measured, 0, boxH - textH);
    else if (m_alignment & LABEL_VCENTER)
        ::OffsetRect(&measured, 0, (boxH - textH) / 2);
    ::DrawTextA(h, text, -1, &measured, format);
}

void CNewLabel::OnPaint()
{
    if (m_noOwnerDraw) {
        Default();
        return;
    }
    HWND hwnd = GetSafeHwnd();
    RECT client;
    ::GetClientRect(hwnd, &client);
    PAINTSTRUCT ps;
    HDC paintDC = ::BeginPaint(hwnd, &ps);
    {
        // The inner block makes sure the buffer object is destroyed before EndPaint releases the
        // context it was made from.
        CDC* paint = CDC::FromHandle(paintDC);
        CBufferDC buffer(paint);
        HDC dc = buffer.GetSafeHdc();
        HBRUSH fill = ::CreateSolidBrush(::GetBkColor(paintDC));
        ::FillRect(dc, &client, fill);
        ::DeleteObject(fill);

        std::string text = m_windowText;
        // The functions of <cctype> need a value in the range of unsigned char; a negative char
        // would be undefined, hence the parameter type.
        if (m_lower)
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char)std::tolower(c); });
        else if (m_upper)
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char)std::toupper(c); });

        // Selected before the renderer is used, because Build measures and draws with the font of
        // this context.
        HGDIOBJ oldFont = ::SelectObject(dc, m_font);
        int oldMode = ::SetBkMode(dc, TRANSPARENT);
        const int hIndex = m_alignment & LABEL_RIGHT ? 2 : m_alignment & LABEL_CENTER ? 1 : 0;
        const int vIndex = m_alignment & LABEL_BOTTOM ? 2 : m_alignment & LABEL_VCENTER ? 1 : 0;

        CLabelTextRenderer renderer(dc, text.c_str(), hIndex, vIndex);
        const COLORREF textColour = m_defaultText ? ::GetSysColor(COLOR_WINDOWTEXT) : m_textColour;
        renderer.m_textColour = textColour;
        renderer.m_disabled = (GetStyle() & WS_DISABLED) ? 1 : 0;
        renderer.m_bevel = m_bevel;
        renderer.m_transparent = m_transparent;
        renderer.m_wrap = m_wrap;
        // An explicit text background comes first, then the label's background, either the
        // system's or its own.
        renderer.m_background = !m_defaultTextBack ? m_textBackColour
                                : m_defaultBk      ? ::GetSysColor(COLOR_BTNFACE)
                                                   : m_bkColour;

        if (m_transparent) {
            HWND top = ParentOwner(hwnd);
            if (top) {
                // Finds the label's origin in the top window and copies the pixels that window
                // shows there. They must be up to date, which is why a transparent label has its
                // parent redrawn first.
                POINT at = {0, 0};
                ::MapWindowPoints(hwnd, top, &at, 1);
                HDC topDC = ::GetDC(top);
                ::BitBlt(dc, 0, 0, client.right, client.bottom, topDC, at.x, at.y, SRCCOPY);
                ::ReleaseDC(top, topDC);
            }
        } else {
            COLORREF back;
            // An own background colour comes before flashing, so the dark phase shows with the
            // default colour alone: 0xF0F0F0 becomes 0x787878. The renderer gets the same value,
            // so its left-out colour and disabled shades fit the background.
            if (!m_defaultBk)
                back = m_bkColour;
            else if (m_flashBack && m_backFlashState) {
                back = (COLORREF)(((unsigned long)m_bkColour) >> 1);
                renderer.m_background = back;
            } else
                back = ::GetSysColor(COLOR_BTNFACE);
            HBRUSH b = ::CreateSolidBrush(back);
            ::FillRect(dc, &client, b);
            ::DeleteObject(b);
        }

        if (m_backImage) {
            BITMAP bm = {};
            ::GetObjectA(m_backImage, sizeof bm, &bm);
            HDC mem = ::CreateCompatibleDC(dc);
            HGDIOBJ old = ::SelectObject(mem, m_backImage);
            const int cw = client.right, ch = client.bottom;
            if (m_stretch) {
                RECT to = m_keepAspect ? labelgeo::FitKeepingAspect(bm.bmWidth, bm.bmHeight, cw, ch) : client;
                // HALFTONE averages pixels when shrinking; the brush origin has to be set again
                // after choosing this mode.
                int oldStretch = ::SetStretchBltMode(dc, HALFTONE);
                ::SetBrushOrgEx(dc, 0, 0, nullptr);
                ::StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, mem, 0, 0, bm.bmWidth,
                             bm.bmHeight, SRCCOPY);
                ::SetStretchBltMode(dc, oldStretch);
            } else if (m_tile) {
                // The loops advance by the picture's size, so a size of zero would never end.
                if (bm.bmWidth > 0 && bm.bmHeight > 0)
                    for (int y = 0; y < ch; y += bm.bmHeight)
                        for (int x = 0; x < cw; x += bm.bmWidth)
                            ::BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            } else {
                labelgeo::CentredCopy c = labelgeo::CentrePicture(bm.bmWidth, bm.bmHeight, cw, ch);
                ::BitBlt(dc, c.dx, c.dy, c.w, c.h, mem, c.sx, c.sy, SRCCOPY);
            }
            ::SelectObject(mem, old);
            ::DeleteDC(mem);
        }

        if (!text.empty()) {
            // An unturned single line needs no extra bitmaps. For other text a failed Build draws
            // no text, and the background and picture remain.
            if (m_angle == 0 && !IsMultiLineString(text.c_str())) {
                ::SetTextColor(dc, textColour);
                DrawAlignedText(&buffer, text.c_str(), client, 0);
            } else if (renderer.Build(m_angle, &client)) {
                renderer.Draw(client);
            }
        }
        ::SelectObject(dc, oldFont);
        ::SetBkMode(dc, oldMode);
    }
    ::EndPaint(hwnd, &ps);
}
