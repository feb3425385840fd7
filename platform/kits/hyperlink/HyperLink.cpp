/*
 * Draws a static control as an underlined link and opens its address on a click. OnPaint fills the
 * background, builds the font on its first run and takes its colour from CurrentColour, which
 * ranks hover over visited over plain link. The mouse handlers only flip the hover flag and
 * repaint. A click runs GoToURL, which checks the address with IsOpenableURL, hands it to the
 * opener shared by all links, and marks the link visited on success.
 */
#include "hyperlink/HyperLink.h"

#include <shellapi.h>

#include <cstring>

namespace {
int ShellOpen(const char* url)
{
    // ShellExecute reports success as a value above 32; 32 and below are error codes.
    return (INT_PTR)::ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL) > 32;
}
CHyperLink::Opener g_opener = ShellOpen;
}

BEGIN_MESSAGE_MAP(CHyperLink, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONUP()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CHyperLink::CHyperLink()
    : m_link(RGB(0, 0, 238)), m_visitedColour(RGB(85, 26, 139)), m_hoverColour(RGB(255, 0, 0)),
      m_visited(0), m_hover(0), m_font(nullptr)
{
}

CHyperLink::~CHyperLink()
{
    if (m_font)
        ::DeleteObject(m_font);
}

void CHyperLink::SetOpener(Opener opener) { g_opener = opener ? opener : ShellOpen; }

void CHyperLink::SetURL(const char* url) { m_url = url ? url : ""; }

void CHyperLink::SetColours(COLORREF link, COLORREF visited, COLORREF hover)
{
    m_link = link;
    m_visitedColour = visited;
    m_hoverColour = hover;
    if (m_hWnd)
        Invalidate();
}

void CHyperLink::SetVisited(int visited)
{
    m_visited = visited != 0;
    if (m_hWnd)
        Invalidate();
}

COLORREF CHyperLink::CurrentColour() const
{
    return m_hover ? m_hoverColour : m_visited ? m_visitedColour : m_link;
}

int CHyperLink::IsOpenableURL(const char* url)
{
    if (!url)
        return 0;
    if (_strnicmp(url, "http://", 7) != 0 && _strnicmp(url, "https://", 8) != 0)
        return 0;
    const size_t start = url[4] == ':' ? 7 : 8;
    if (!url[start])
        return 0;
    // Read as unsigned, so bytes from 128 up do not turn negative and fail the blank test.
    for (const unsigned char* p = (const unsigned char*)url; *p; ++p)
        if (*p <= ' ' || *p == '"' || *p == 127)
            return 0;
    return 1;
}

int CHyperLink::GoToURL()
{
    if (!IsOpenableURL(m_url))
        return 0;
    // A failed start leaves the link in its unvisited colour.
    const int ok = g_opener(m_url) != 0;
    if (ok)
        SetVisited(1);
    return ok;
}

void CHyperLink::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    // Clicks reach the control only with SS_NOTIFY.
    ModifyStyle(0, SS_NOTIFY);
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CHyperLink::OnEraseBkgnd(CDC*) { return TRUE; }

void CHyperLink::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    // The background the parent gives static controls.
    HWND parent = ::GetParent(m_hWnd);
    HBRUSH brush = parent ? (HBRUSH)::SendMessageA(parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)m_hWnd)
                          : nullptr;
    ::FillRect(dc, &r, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
    // Made once and kept until the window goes; a control without a font of its own falls back to
    // the default GUI font.
    if (!m_font) {
        HFONT base = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
        LOGFONTA lf = {};
        if (!base || !::GetObjectA(base, sizeof lf, &lf))
            ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfUnderline = TRUE;
        m_font = ::CreateFontIndirectA(&lf);
    }
    HGDIOBJ old = ::SelectObject(dc, m_font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, CurrentColour());
    char text[512] = {};
    ::GetWindowTextA(m_hWnd, text, sizeof text);
    const LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
    UINT align = (style & SS_TYPEMASK) == SS_CENTER ? DT_CENTER
                 : (style & SS_TYPEMASK) == SS_RIGHT ? DT_RIGHT
                                                     : DT_LEFT;
    ::DrawTextA(dc, text, -1, &r, align | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::EndPaint(m_hWnd, &ps);
}

BOOL CHyperLink::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    // TRUE ends the handling, so the default does not put the class cursor back.
    return TRUE;
}

void CHyperLink::OnMouseMove(UINT, CPoint)
{
    if (m_hover)
        return;
    m_hover = 1;
    // Leave tracking fires once and then lapses, so each entry has to ask again; the hover flag
    // keeps further moves from asking.
    TRACKMOUSEEVENT t = {sizeof t, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&t);
    Invalidate();
}

void CHyperLink::OnMouseLeave()
{
    m_hover = 0;
    Invalidate();
}

void CHyperLink::OnLButtonUp(UINT, CPoint) { GoToURL(); }

void CHyperLink::OnDestroy()
{
    if (m_font) {
        ::DeleteObject(m_font);
        // Cleared so that the destructor does not delete the font again.
        m_font = nullptr;
    }
    CStatic::OnDestroy();
}
