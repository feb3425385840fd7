/*
 * Shows the About box and, from its button, the credits box as a second modal dialog. The About
 * box fits its window to the picture in its template, moves the buttons below it and paints the
 * product text itself on a white ground. The credits box ties each link control to a member and
 * gives it an address. Both hold a PaneloftResources object while their template is loaded, then
 * point resource lookups back at the program once the controls exist.
 */
#include "dialogs/AboutDlg.h"

#include "controls/base/ModuleRes.h"

namespace {
const UINT kPicture = 1040, kCredits = 1017;
const COLORREF kTextColour = RGB(49, 57, 102);

// Entry i here, entry i of kLinkUrls and m_links[i] belong together, so a change of order or
// length must be made in both tables and in LinkCount.
const int kLinkIds[CCreditsBox::LinkCount] = {1033, 1036, 1032, 1031, 1029, 1035, 1034};
const char* const kLinkUrls[CCreditsBox::LinkCount] = {
    "https://zlib.net/",
    "https://giflib.sourceforge.net/",
    "http://www.libpng.org/pub/png/libpng.html",
    "https://ijg.org/",
    "https://www.fmod.com/",
    "https://kits.example/",
    "https://www.orvane.example/",
};
}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_BN_CLICKED(1017, OnCredits)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(const char* label, int version, int build, CWnd* parent)
    : CDialog(143, parent), m_brush(nullptr)
{
    // A null label leaves the first line empty. Version 7 and build 120 give "Version 7.120" on
    // the second line.
    m_text.Format("%s\nVersion %lu.%lu", label ? label : "", (unsigned long)version,
                  (unsigned long)build);
}

CAboutDlg::~CAboutDlg()
{
    // The window goes first, since its painting handlers still use the brush deleted below.
    if (m_hWnd)
        DestroyWindow();
    if (m_brush)
        ::DeleteObject(m_brush);
}

int CAboutDlg::DoModal()
{
    PaneloftResources resources;
    return CDialog::DoModal();
}

BOOL CAboutDlg::OnInitDialog()
{
    {
        PaneloftResources resources;
        CDialog::OnInitDialog();
    }
    if (!m_brush)
        m_brush = ::CreateSolidBrush(RGB(255, 255, 255));
    CWnd* picture = GetDlgItem(kPicture);
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* credits = GetDlgItem(kCredits);
    // Both stay 0 if the control, its bitmap or the bitmap's data is missing, and the template's
    // own layout is then kept.
    int w = 0, h = 0;
    if (picture) {
        HBITMAP bmp = (HBITMAP)picture->SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0);
        BITMAP info = {};
        if (bmp && ::GetObjectA(bmp, sizeof info, &info)) {
            w = info.bmWidth;
            h = info.bmHeight;
        }
    }
    if (w > 0 && h > 0) {
        CRect outer;
        GetWindowRect(&outer);
        // A picture of 400 by 300 makes a window of 406 by 365, frame and caption included. The
        // extra height holds the row of buttons and the text.
        SetWindowPos(nullptr, 0, 0, w + 6, h + 65, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The picture goes to the bottom of the z-order so that it does not cover the buttons.
        picture->SetWindowPos(&CWnd::wndBottom, 0, 0, w, h, SWP_NOACTIVATE);
        if (ok) {
            CRect r;
            ok->GetWindowRect(&r);
            ok->SetWindowPos(&CWnd::wndTop, (w + 6 - r.Width()) / 2, h, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        }
        if (credits) {
            CRect r;
            credits->GetWindowRect(&r);
            // A child is placed in client coordinates, so the screen rectangle is converted to
            // keep the button's horizontal position.
            ScreenToClient(&r);
            credits->SetWindowPos(&CWnd::wndTop, r.left, h, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    AfxSetResourceHandle(AfxGetInstanceHandle());
    if (ok)
        ok->SetFocus();
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it choose
    // the control.
    return FALSE;
}

HBRUSH CAboutDlg::OnCtlColor(CDC* dc, CWnd*, UINT)
{
    if (dc)
        dc->SetBkColor(RGB(255, 255, 255));
    // The system does not free this brush. It stays in m_brush until the destructor, so it
    // outlives the window.
    return m_brush;
}

BOOL CAboutDlg::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    ::FillRect(dc->GetSafeHdc(), &r, m_brush ? m_brush : (HBRUSH)::GetStockObject(WHITE_BRUSH));
    return TRUE;
}

// The text sits in the bottom-left corner: measured without wrapping, its
// last line on the client's bottom edge, 5 pixels from the left.
void CAboutDlg::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    HGDIOBJ old = ::SelectObject(dc, (HFONT)SendMessage(WM_GETFONT));
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::SetTextColor(dc, kTextColour);
    // The measuring call changes its rectangle and draws nothing, so it works on a copy. In a
    // client area 330 high, text 26 high gets its top at 304. DT_NOPREFIX shows an "&" in the
    // label as it is.
    RECT measure = client;
    ::DrawTextA(dc, m_text, -1, &measure, DT_CALCRECT | DT_NOPREFIX);
    const int height = measure.bottom - measure.top;
    m_textRect = CRect(client.left + 5, client.bottom - height,
                       client.left + 5 + (measure.right - measure.left), client.bottom);
    RECT r = m_textRect;
    ::DrawTextA(dc, m_text, -1, &r, DT_NOPREFIX | DT_NOCLIP);
    ::SelectObject(dc, old);
    ::EndPaint(m_hWnd, &ps);
}

void CAboutDlg::OnCredits()
{
    CCreditsBox credits(nullptr);
    credits.DoModal();
}

// ---- credits ----

CCreditsBox::CCreditsBox(CWnd* parent) : CDialog(17005, parent) {}

CCreditsBox::~CCreditsBox()
{
    if (m_hWnd)
        DestroyWindow();
}

int CCreditsBox::LinkControlId(int index)
{
    // Index 0 gives 1033; an index below 0 or from 7 up gives 0.
    return index >= 0 && index < LinkCount ? kLinkIds[index] : 0;
}

int CCreditsBox::DoModal()
{
    PaneloftResources resources;
    return CDialog::DoModal();
}

void CCreditsBox::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int i = 0; i < LinkCount; ++i)
        DDX_Control(dx, kLinkIds[i], m_links[i]);
}

BOOL CCreditsBox::OnInitDialog()
{
    {
        PaneloftResources resources;
        // The base call runs DoDataExchange, which attaches the link members to their controls.
        // The loop below relies on that.
        CDialog::OnInitDialog();
    }
    for (int i = 0; i < LinkCount; ++i) {
        m_links[i].SetColours(RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 0, 0));
        m_links[i].SetURL(kLinkUrls[i]);
    }
    AfxSetResourceHandle(AfxGetInstanceHandle());
    return TRUE;
}
