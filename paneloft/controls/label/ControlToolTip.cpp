/*
 * Runs the pop-up window that shows a label's tip text. Create makes the window hidden, measures
 * the text already stored and starts a timer. OnTimer then polls the cursor, the mouse button and
 * the focus, and either calls Reposition, which places and shows the window, or hides it. SetText
 * keeps the window size in m_rect, which Reposition and OnPaint both use. Destroy stops the timer
 * and drops the owner pointer, so it has to run before the owning label is gone.
 */
#include "controls/label/ControlToolTip.h"

#include "controls/label/NewLabel.h"

namespace {

const char kClassName[] = "ControlToolTip";
const UINT_PTR kTimer = 1;

// The class is registered once per module instance; a later tip finds it and returns.
// DefWindowProcA is enough as class procedure because CWnd hooks its own message handling in when
// the window is created.
void RegisterTipClass()
{
    HINSTANCE instance = AfxGetInstanceHandle();
    WNDCLASSA wc = {};
    if (::GetClassInfoA(instance, kClassName, &wc))
        return;
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
    wc.lpszClassName = kClassName;
    if (!::RegisterClassA(&wc))
        AfxThrowResourceException();
}

} // namespace

BEGIN_MESSAGE_MAP(CControlToolTip, CWnd)
    ON_WM_TIMER()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CControlToolTip::CControlToolTip()
    : m_textColour(::GetSysColor(COLOR_INFOTEXT)), m_backColour(::GetSysColor(COLOR_INFOBK))
{
    RegisterTipClass();
}

CControlToolTip::~CControlToolTip() { Destroy(); }

int CControlToolTip::Create(CNewLabel* owner)
{
    if (GetSafeHwnd() && !Destroy())
        return 0;
    // Set after the Destroy above, which clears m_owner.
    m_owner = owner;
    if (!CWnd::CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, nullptr, WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                        nullptr, nullptr))
        return 0;
    // Text given before the window existed was stored but not measured, so it is measured now.
    SetText(m_text.c_str());
    SetTimer(kTimer, 100);
    return 1;
}

int CControlToolTip::Destroy()
{
    if (!GetSafeHwnd())
        return 1;
    ::ShowWindow(GetSafeHwnd(), SW_HIDE);
    KillTimer(kTimer);
    m_owner = nullptr;
    return DestroyWindow();
}

// GetTextExtentPoint32 takes the text as one line, so whole.cy is the height of a single line.
// "ab\n\nabcd" has 3 lines: the result is three times that height and the width of "abcd".
SIZE CControlToolTip::MeasureText(HDC dc, const char* text)
{
    std::string all = text ? text : "";
    SIZE whole = {0, 0};
    ::GetTextExtentPoint32A(dc, all.c_str(), (int)all.size(), &whole);
    int lines = 1;
    for (char c : all)
        lines += c == '\n';
    if (lines == 1)
        return whole;
    // Each non-empty piece measured on its own; empty lines still count.
    SIZE result = {0, whole.cy * lines};
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        if (end > start) {
            SIZE piece = {0, 0};
            ::GetTextExtentPoint32A(dc, all.c_str() + start, (int)(end - start), &piece);
            if (piece.cx > result.cx)
                result.cx = piece.cx;
        }
        start = end + 1;
    }
    return result;
}

void CControlToolTip::SetText(const char* text)
{
    m_text = text ? text : "";
    HWND h = GetSafeHwnd();
    if (!h)
        return;
    HDC dc = ::GetDC(h);
    int saved = ::SaveDC(dc);
    ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = MeasureText(dc, m_text.c_str());
    ::RestoreDC(dc, saved);
    ::ReleaseDC(h, dc);
    // A text of 60 x 13 gives a window of 64 x 17, border included.
    m_rect = RECT{0, 0, size.cx + 4, size.cy + 4};
    if (::IsWindowVisible(h))
        Reposition();
}

void CControlToolTip::SetPosition(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    m_position = mode;
    if (GetSafeHwnd() && ::IsWindowVisible(GetSafeHwnd()))
        Reposition();
}

void CControlToolTip::Reposition()
{
    HWND h = GetSafeHwnd();
    if (!h)
        return;
    if (m_text.empty()) {
        ::ShowWindow(h, SW_HIDE);
        return;
    }
    POINT at = {0, 0};
    HWND owner = m_owner ? m_owner->GetSafeHwnd() : nullptr;
    if (owner) {
        RECT client;
        ::GetClientRect(owner, &client);
        // The point is still in the label's client coordinates: y 0 covers the label,
        // client.bottom starts below it, and minus the tip's height ends at its top edge.
        if (m_position == 1)
            at.y += client.bottom;
        else if (m_position == 2)
            at.y -= m_rect.bottom;
        ::ClientToScreen(owner, &at);
    }
    ::SetWindowPos(h, HWND_TOP, at.x, at.y, m_rect.right, m_rect.bottom, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The focus test passes when the focused window and the label have the same parent. Reposition
// shows the tip without activating it, so showing it does not upset this test. A visible tip that
// still qualifies is left alone and not redrawn at each tick.
void CControlToolTip::OnTimer(UINT_PTR id)
{
    HWND owner = m_owner ? m_owner->GetSafeHwnd() : nullptr;
    if (id == kTimer && owner) {
        HWND focus = ::GetFocus();
        HWND focusParent = focus ? ::GetParent(focus) : nullptr;
        bool allowed = true;
        if (m_clickMode)
            allowed = (::GetKeyState(m_leftButton ? VK_LBUTTON : VK_RBUTTON) & 0x8000) != 0;
        POINT cursor;
        ::GetCursorPos(&cursor);
        RECT r;
        ::GetWindowRect(owner, &r);
        const bool over = cursor.x >= r.left && cursor.x <= r.right && cursor.y >= r.top && cursor.y <= r.bottom;
        const bool visible = ::IsWindowVisible(GetSafeHwnd()) != 0;
        const HWND ownerParent = ::GetParent(owner);
        if (over && allowed) {
            if (!visible && focusParent == ownerParent)
                Reposition();
            else if (visible && focusParent != ownerParent)
                ::ShowWindow(GetSafeHwnd(), SW_HIDE);
        } else if (visible) {
            ::ShowWindow(GetSafeHwnd(), SW_HIDE);
        }
    }
    Default();
}

void CControlToolTip::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
    // The font must be the one SetText measured with. DrawText with format 0 breaks lines at "\n",
    // as MeasureText counts them.
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    RECT r = m_rect;
    ::DrawTextA(dc, m_text.c_str(), (int)m_text.size(), &r, 0);
    ::SelectObject(dc, old);
    ::EndPaint(GetSafeHwnd(), &ps);
}
