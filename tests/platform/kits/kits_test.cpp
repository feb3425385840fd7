// The kits inside paneloft: resizable dialogs, the status bar and the colour
// control, driven through real windows.
#include <gtest/gtest.h>

#include <vector>

#include "classlib.h"
#include <commctrl.h>
#include "colorctrl/ColorCtrl.h"
#include "hyperlink/HyperLink.h"
#include "resizable/ResizableDialog.h"
#include "statusbar/MultiPaneStatusBar.h"

namespace {

// Drains the thread's message queue without waiting and returns once it is empty, so that posted
// messages are handled before a test looks at the windows.
void Pump()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// An in-memory dialog template without controls.
class Template {
public:
    // 64 words are 128 bytes, room for the 18-byte DLGTEMPLATE header and the three zero words
    // after it. The control count stays zero too. A style with DS_SETFONT would need font data
    // behind the title, which is not filled in here.
    explicit Template(DWORD style) : m_words(64, 0)
    {
        DLGTEMPLATE* t = reinterpret_cast<DLGTEMPLATE*>(m_words.data());
        t->style = style;
        t->cx = 200;
        t->cy = 150;
        // Menu, class and title words follow, all zero.
    }
    // The pointer leads into m_words, so it is good only as long as this Template lives.
    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_words.data()); }

private:
    std::vector<WORD> m_words;
};

class TestDialog : public CResizableDialog {
public:
    TestDialog() {}
    // Leaves the dialog hidden, as the default style has no WS_VISIBLE; tests that need it shown
    // do so themselves. The template's size is in dialog units, which depend on the font, so a
    // successful creation is followed by a size in pixels.
    BOOL Make(DWORD style = WS_POPUP | WS_CAPTION | WS_THICKFRAME)
    {
        Template t(style);
        BOOL ok = CreateIndirect(t.Get(), CWnd::GetDesktopWindow());
        if (ok) {
            SetWindowPos(nullptr, 40, 40, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Pump();
        return ok;
    }
    // Destroys the window while the TestDialog part of the object still exists. After a failed
    // Make, m_hWnd is null and there is nothing to destroy.
    ~TestDialog() override
    {
        if (m_hWnd) DestroyWindow();
    }
    // Takes client coordinates of the dialog. The result is a bare window handle with no wrapper
    // object; the system destroys it together with the dialog.
    HWND Child(int x, int y, int w, int h)
    {
        return ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, x, y, w, h, m_hWnd, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
    }
    // Reaches an exact client size by adding the present frame to it: a window 400 wide with a
    // client area of 384 has 16 of frame, so a client width of 300 asks for 316. Expected
    // positions thus do not depend on the frame's thickness.
    void SetClientSize(int w, int h)
    {
        CRect wr, cr;
        GetWindowRect(&wr);
        GetClientRect(&cr);
        SetWindowPos(nullptr, 0, 0, wr.Width() + w - cr.Width(), wr.Height() + h - cr.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Pump();
    }
    // Gives the child's place in the dialog's client coordinates, the same that Child takes. Both
    // corners are mapped from the screen in one call.
    CRect RectOf(HWND child)
    {
        CRect r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
};

// Turns a rectangle into text so that a failed comparison prints both sets of coordinates. Four
// longs of at most 11 characters and the punctuation fit well within the 80 bytes.
std::string Str(const CRect& r)
{
    char b[80];
    snprintf(b, sizeof b, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// Resizable layout

TEST(ResizableLayout, ChildrenFollowTheirAnchors)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Make());
    // The client size has to be set before AddAnchor, since the margins are measured against the
    // size at that moment.
    dlg.SetClientSize(300, 200);
    HWND fixed = dlg.Child(10, 10, 50, 20);
    HWND corner = dlg.Child(240, 170, 50, 20);
    HWND grows = dlg.Child(10, 40, 280, 120);
    HWND half = dlg.Child(100, 10, 20, 20);
    dlg.AddAnchor(fixed, ANCHOR_TOP_LEFT);
    dlg.AddAnchor(corner, ANCHOR_BOTTOM_RIGHT);
    dlg.AddAnchor(grows, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    dlg.AddAnchor(half, ANCHOR_TOP_CENTER);
    EXPECT_EQ(4, dlg.GetAnchorCount());

    // The client area grows by 100 by 50. The corner child moves by all of it, from (240,170) to
    // (340,220); the growing one keeps its top left while its bottom right goes from (290,160) to
    // (390,210).
    dlg.SetClientSize(400, 250);
    EXPECT_EQ("(10,10)-(60,30)", Str(dlg.RectOf(fixed)));
    EXPECT_EQ("(340,220)-(390,240)", Str(dlg.RectOf(corner)));
    EXPECT_EQ("(10,40)-(390,210)", Str(dlg.RectOf(grows)));
    EXPECT_EQ("(150,10)-(170,30)", Str(dlg.RectOf(half)));  // half of the 100 extra pixels

    // A destroyed child leaves the layout at the next arrangement.
    ::DestroyWindow(half);
    // Going back to the first size runs the arrangement that drops the dead handle, and also shows
    // that the corner child returns exactly to where it began.
    dlg.SetClientSize(300, 200);
    EXPECT_EQ(3, dlg.GetAnchorCount());
    EXPECT_EQ("(240,170)-(290,190)", Str(dlg.RectOf(corner)));
}

TEST(ResizableLayout, SuppressedLayoutKeepsChildrenAndResetTakesTheirNewPlaces)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetClientSize(300, 200);
    HWND corner = dlg.Child(240, 170, 50, 20);
    dlg.AddAnchor(corner, ANCHOR_BOTTOM_RIGHT);

    dlg.SuppressLayout(1);
    dlg.SetClientSize(350, 230);
    EXPECT_EQ("(240,170)-(290,190)", Str(dlg.RectOf(corner))) << "no re-layout while suppressed";
    // The child is put somewhere else meanwhile; releasing the layout keeps it there.
    ::MoveWindow(corner, 200, 100, 50, 20, TRUE);
    // Releasing the layout measures the margins anew: at 350 by 230 the child's left top (200,100)
    // lies (-150,-130) from the bottom right corner. At 400 by 260 that gives (250,130).
    dlg.SuppressLayout(0);
    EXPECT_EQ("(200,100)-(250,120)", Str(dlg.RectOf(corner)));
    dlg.SetClientSize(400, 260);
    EXPECT_EQ("(250,130)-(300,150)", Str(dlg.RectOf(corner))) << "margins from its new place";
}

TEST(ResizableLayout, ResetWhileMinimisedUsesTheRestoredPlace)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetClientSize(300, 200);
    HWND corner = dlg.Child(240, 170, 50, 20);
    dlg.AddAnchor(corner, ANCHOR_BOTTOM_RIGHT);
    CSize tl0, br0;
    ASSERT_TRUE(dlg.GetAnchorMargins(corner, tl0, br0));
    // Margins are offsets from the anchor point: 240 - 300 = -60 across and 170 - 200 = -30 down.
    EXPECT_EQ(-60, tl0.cx);
    EXPECT_EQ(-30, tl0.cy);

    dlg.ShowWindow(SW_SHOWMINNOACTIVE);
    Pump();
    ASSERT_TRUE(dlg.IsIconic());
    // A minimised window has no useful client area to measure from. Taken against an empty one,
    // the left margin would come out as 240 instead of -60, and the child would land outside the
    // dialog after restoring.
    dlg.ResetLayout();
    CSize tl, br;
    ASSERT_TRUE(dlg.GetAnchorMargins(corner, tl, br));
    EXPECT_EQ(tl0.cx, tl.cx);
    EXPECT_EQ(tl0.cy, tl.cy);
    EXPECT_EQ(br0.cx, br.cx);
    EXPECT_EQ(br0.cy, br.cy);
    dlg.ShowWindow(SW_RESTORE);
    Pump();
    EXPECT_EQ("(240,170)-(290,190)", Str(dlg.RectOf(corner)));
}

// The grip window is made only once it is to show in a shown dialog: a
// hidden dialog, or one whose grip is hidden, has none.
TEST(ResizableDialog, SizeGripIsMadeWhenItFirstShows)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowSizeGrip(TRUE);
    dlg.SetClientSize(300, 200);
    EXPECT_EQ(dlg.GetSizeGrip(), nullptr) << "the dialog is hidden";
    // Withdrawn before the dialog is shown, so that the showing itself has no grip to make.
    dlg.ShowSizeGrip(FALSE);
    dlg.ShowWindow(SW_SHOWNOACTIVATE);
    Pump();
    EXPECT_EQ(dlg.GetSizeGrip(), nullptr) << "the grip is not to show";
    dlg.ShowSizeGrip(TRUE);
    // The dialog is already visible now, so the request makes the window within the call; no
    // message pumping is needed.
    ASSERT_NE(dlg.GetSizeGrip(), nullptr);
    EXPECT_TRUE(dlg.IsSizeGripVisible());
    // A grip of 17 by 17 pixels flush with the corner: 300 - 17 = 283 and 200 - 17 = 183.
    EXPECT_EQ("(283,183)-(300,200)", Str(dlg.RectOf(dlg.GetSizeGrip())));

    // Shown by a placing (no show message): the grip comes with it.
    TestDialog placed;
    // ShowSizeGrip is not called for this dialog, so the test also relies on the grip being wanted
    // by default.
    ASSERT_TRUE(placed.Make());
    placed.SetClientSize(300, 200);
    ::SetWindowPos(placed.GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ASSERT_NE(placed.GetSizeGrip(), nullptr);
    EXPECT_TRUE(placed.IsSizeGripVisible());
    EXPECT_EQ(placed.GetSizeGrip(), ::GetWindow(placed.GetSafeHwnd(), GW_CHILD));
    EXPECT_EQ("(283,183)-(300,200)", Str(placed.RectOf(placed.GetSizeGrip())));
}

TEST(ResizableDialog, SizeGripFollowsTheCorner)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOWNOACTIVATE);
    dlg.ShowSizeGrip(TRUE);
    dlg.SetClientSize(300, 200);
    ASSERT_TRUE(dlg.IsSizeGripVisible());
    CRect g = dlg.RectOf(dlg.GetSizeGrip());
    EXPECT_EQ(300, g.right);
    EXPECT_EQ(200, g.bottom);
    // Suppression holds back the anchored children but not the grip, which has to mark the real
    // corner at any size.
    dlg.SuppressLayout(1);
    dlg.SetClientSize(320, 210);
    g = dlg.RectOf(dlg.GetSizeGrip());
    EXPECT_EQ(320, g.right) << "the grip follows even while the layout is suppressed";
    dlg.ShowSizeGrip(FALSE);
    EXPECT_FALSE(dlg.IsSizeGripVisible());
}

// A grip that something else covered comes back in front; one already in its
// corner and in front stays as it is; a hidden one shows in its corner.
TEST(ResizableDialog, SizeGripStaysInFrontInItsCorner)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOWNOACTIVATE);
    dlg.ShowSizeGrip(TRUE);
    dlg.SetClientSize(300, 200);
    HWND grip = dlg.GetSizeGrip();
    // GW_CHILD gives the child at the top of the z-order, so equality here means that the grip
    // lies in front of its siblings.
    ASSERT_EQ(grip, ::GetWindow(dlg.GetSafeHwnd(), GW_CHILD));
    // Spans (260,160) to (300,200) and so overlaps the whole grip. Raising it with HWND_TOP sets
    // up the covered state whatever order creation gave.
    HWND cover = dlg.Child(260, 160, 40, 40);
    ::SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(cover, ::GetWindow(dlg.GetSafeHwnd(), GW_CHILD));
    dlg.UpdateSizeGrip();
    EXPECT_EQ(grip, ::GetWindow(dlg.GetSafeHwnd(), GW_CHILD)) << "a covered grip is raised";
    EXPECT_EQ("(283,183)-(300,200)", Str(dlg.RectOf(grip)));

    // Moved away behind the dialog's back: put back into the corner.
    ::SetWindowPos(grip, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dlg.UpdateSizeGrip();
    EXPECT_EQ("(283,183)-(300,200)", Str(dlg.RectOf(grip)));

    dlg.ShowSizeGrip(FALSE);
    EXPECT_FALSE(dlg.IsSizeGripVisible());
    // Resized while the grip is hidden, so showing it must work out the corner again: 320 - 17 =
    // 303 and 220 - 17 = 203. The handle from before is still used below, as hiding keeps the
    // window.
    dlg.SetClientSize(320, 220);
    dlg.ShowSizeGrip(TRUE);
    EXPECT_TRUE(dlg.IsSizeGripVisible());
    EXPECT_EQ("(303,203)-(320,220)", Str(dlg.RectOf(grip)));
    EXPECT_EQ(grip, ::GetWindow(dlg.GetSafeHwnd(), GW_CHILD));
}

namespace {
// A layout that takes one child for unshaped.
class ShapeDialog : public TestDialog {
public:
    // While this is null, each real child is reported as possibly shaped.
    HWND plainOne = nullptr;
    // Answering false makes ClipChildren cover the child's full rectangle, even if a region is set
    // on it.
    BOOL MayHaveWindowRgn(HWND child) const override { return child != plainOne; }
};
}  // namespace

// ClipChildren leaves the background around a shaped child paintable, but
// not the inside of its region or of a plain child; hidden and transparent
// children clip nothing; undoing gives back the whole area.
TEST(ResizableLayout, ClipChildrenFollowsShapes)
{
    ShapeDialog dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.SetClientSize(300, 200);
    HWND plain = dlg.Child(10, 10, 40, 40);
    // The region is in the child's own coordinates, so it covers (100,10) to (110,20) of the
    // dialog. After a successful SetWindowRgn the system owns the region, and the test must not
    // delete it.
    HWND shaped = dlg.Child(100, 10, 40, 40);
    ::SetWindowRgn(shaped, ::CreateRectRgn(0, 0, 10, 10), FALSE);
    HWND hidden = dlg.Child(10, 100, 40, 40);
    ::ShowWindow(hidden, SW_HIDE);
    HWND seeThrough = ::CreateWindowExA(WS_EX_TRANSPARENT, "STATIC", "", WS_CHILD | WS_VISIBLE, 100, 100, 40, 40,
                                        dlg.GetSafeHwnd(), nullptr, ::GetModuleHandleA(nullptr), nullptr);
    // Taken for unshaped: the whole rectangle is covered.
    HWND assumed = dlg.Child(200, 10, 40, 40);
    ::SetWindowRgn(assumed, ::CreateRectRgn(0, 0, 10, 10), FALSE);
    // Must be set before ClipChildren runs, which asks MayHaveWindowRgn about the children.
    dlg.plainOne = assumed;
    ASSERT_TRUE(seeThrough);

    CClientDC dc(&dlg);
    // Paintable: inside the context's clipping region, or no region at all.
    auto paintable = [&](int x, int y) {
        // GetClipRgn copies into a region that must already exist, hence the empty one. It returns
        // 1 only when a clipping region is set; otherwise nothing limits painting and the point
        // counts as paintable.
        HRGN clip = ::CreateRectRgn(0, 0, 0, 0);
        const int has = ::GetClipRgn(dc.GetSafeHdc(), clip);
        const bool in = has != 1 || ::PtInRegion(clip, x, y);
        ::DeleteObject(clip);
        return in;
    };
    dlg.ClipChildren(&dc, FALSE);
    // The telling pairs are (105,15) and (130,40), inside and outside the region of the shaped
    // child, and (230,40), which is outside the region of the child taken for unshaped but still
    // covered. The points at y = 110 lie in the hidden and the transparent child.
    const struct {
        int x, y;
        bool paintable;
    } rows[] = {
        {20, 20, false}, {5, 5, true},     {105, 15, false}, {130, 40, true},
        {20, 110, true}, {110, 110, true}, {205, 15, false}, {230, 40, false},
    };
    for (const auto& r : rows) EXPECT_EQ(r.paintable, paintable(r.x, r.y)) << r.x << "," << r.y;
    dlg.ClipChildren(&dc, TRUE);
    for (const auto& r : rows) EXPECT_TRUE(paintable(r.x, r.y)) << r.x << "," << r.y;
    (void)plain;
}

// ---------------------------------------------------------------------------
// Status bar

TEST(MultiPaneStatusBar, PanesTextsAndGrip)
{
    TestDialog framed, fixed;
    ASSERT_TRUE(framed.Make());
    ASSERT_TRUE(fixed.Make(WS_POPUP | WS_CAPTION));
    // Declared after the dialogs, so the bars are destructed first, while their parent windows
    // still exist.
    CMultiPaneStatusBar a, b;
    ASSERT_TRUE(a.Create(&framed));
    ASSERT_TRUE(b.Create(&fixed));
    EXPECT_NE(0u, a.GetStyle() & SBARS_SIZEGRIP) << "a sizing frame gives the bar a grip";
    EXPECT_EQ(0u, b.GetStyle() & SBARS_SIZEGRIP);
    EXPECT_EQ(AFX_IDW_STATUS_BAR, a.GetDlgCtrlID());

    // Docked at the bottom, the full width.
    CRect cr, br;
    framed.GetClientRect(&cr);
    br = framed.RectOf(a.GetSafeHwnd());
    EXPECT_EQ(cr.bottom, br.bottom);
    EXPECT_EQ(0, br.left);
    EXPECT_EQ(cr.right, br.right);
    EXPECT_GT(br.Height(), 10);

    // Both panes start with the id 0; SetPaneInfo then gives the second one the id 7, which
    // CommandToIndex finds at index 1.
    UINT ids[] = {0, 0};
    ASSERT_TRUE(a.SetIndicators(ids, 2));
    a.SetPaneInfo(0, 0, KIT_PANE_STRETCH, 200);
    a.SetPaneInfo(1, 7, KIT_PANE_NORMAL, 60);
    EXPECT_EQ(1, a.CommandToIndex(7));
    ASSERT_TRUE(a.SetPaneText(0, "ready"));
    ASSERT_TRUE(a.SetPaneText(1, "x"));
    EXPECT_FALSE(a.SetPaneText(2, "no such pane"));
    // Reads the text back from the native control, which shows that it got there and not just into
    // the wrapper. SB_GETTEXTA takes no buffer size, so the array has to be large enough for the
    // text.
    char text[64] = {};
    ::SendMessageA(a.GetSafeHwnd(), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ("ready", text);
    EXPECT_STREQ("x", a.GetPaneText(1));
    EXPECT_EQ(2, static_cast<int>(::SendMessageA(a.GetSafeHwnd(), SB_GETPARTS, 0, 0)));
    CRect p0, p1;
    a.GetItemRect(0, &p0);
    a.GetItemRect(1, &p1);
    // The window is 400 wide; less its frame and the 60 of the second pane, clearly more than the
    // 200 given to the first pane remains.
    EXPECT_GT(p0.Width(), 200) << "the stretching pane takes what the fixed one leaves";
    EXPECT_GE(p1.left, p0.right);
}

// ---------------------------------------------------------------------------
// Colour control

TEST(ColorCtrl, ReflectedColoursAndBlink)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 200, 100), CWnd::GetDesktopWindow(), 0));
    CColorCtrl<CEdit> edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 5));

    // A memory context is enough, as the colour message only sets text and background colours on
    // it and nothing is drawn.
    HDC dc = ::CreateCompatibleDC(nullptr);
    // No colours of its own: the parent's default answer.
    LRESULT none = parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(edit.GetSafeHwnd()));
    (void)none;

    edit.SetTextColor(RGB(200, 10, 20));
    edit.SetBkColor(RGB(1, 2, 3));
    // The message goes to the parent, as a real edit control would send it, with the edit's handle
    // in lParam. The answer carries the edit's own colours, so the parent has passed the question
    // on to the child.
    HBRUSH brush = reinterpret_cast<HBRUSH>(parent.SendMessage(
        WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.GetSafeHwnd())));
    ASSERT_NE(nullptr, brush);
    LOGBRUSH lb = {};
    ::GetObjectA(brush, sizeof lb, &lb);
    EXPECT_EQ(RGB(1, 2, 3), lb.lbColor);
    EXPECT_EQ(RGB(200, 10, 20), ::GetTextColor(dc));
    EXPECT_EQ(RGB(1, 2, 3), ::GetBkColor(dc));

    edit.SetTextBlinkColor(RGB(0, 255, 0));
    // No messages are pumped in this test, so the real 100 ms timer never delivers a tick. The
    // WM_TIMER messages sent by hand below swap the colours at known moments.
    edit.StartTextBlink(TRUE, 100);
    EXPECT_TRUE(edit.IsBlinking());
    EXPECT_EQ(RGB(200, 10, 20), edit.CurrentTextColor());
    edit.SendMessage(WM_TIMER, KIT_COLOR_BLINK_TIMER, 0);
    EXPECT_EQ(RGB(0, 255, 0), edit.CurrentTextColor());
    parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.GetSafeHwnd()));
    EXPECT_EQ(RGB(0, 255, 0), ::GetTextColor(dc));
    edit.SendMessage(WM_TIMER, KIT_COLOR_BLINK_TIMER, 0);
    EXPECT_EQ(RGB(200, 10, 20), edit.CurrentTextColor());
    // Stopped in the normal phase after two ticks; the text colour is the steady one again.
    edit.StartTextBlink(FALSE, 0);
    EXPECT_FALSE(edit.IsBlinking());
    EXPECT_EQ(RGB(200, 10, 20), edit.CurrentTextColor());
    ::DeleteDC(dc);
    edit.DestroyWindow();
    parent.DestroyWindow();
}

// ---------------------------------------------------------------------------
// Hyperlink

namespace {
// Global because the opener is a plain function pointer and can carry no state of its own.
std::vector<std::string> g_opened;
// Keeps a copy of the address. The nonzero result reports success, upon which the link counts as
// visited.
int RecordOpen(const char* url)
{
    g_opened.push_back(url);
    return 1;
}
}  // namespace

TEST(HyperLink, OnlyWebAddressesOpen)
{
    // The scheme is matched without regard to case and needs something after it. Spaces, quotes
    // and line breaks are refused even behind a good scheme.
    struct {
        const char* url;
        int ok;
    } cases[] = {
        {"https://zlib.net/", 1},
        {"HTTP://example.org/a?b=c", 1},
        {"http://", 0},
        {"file:///C:/windows/system32/calc.exe", 0},
        {"javascript:alert(1)", 0},
        {"-http://x", 0},
        {"C:\\windows\\notepad.exe", 0},
        {"http://a b", 0},
        {"http://a\"b", 0},
        {"http://a\nb", 0},
        {"", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(CHyperLink::IsOpenableURL(c.url), c.ok) << c.url;
    // Null is answered with 0 like any other address that may not open.
    EXPECT_EQ(CHyperLink::IsOpenableURL(nullptr), 0);
}

TEST(HyperLink, AClickOpensTheLinkAndMarksItVisited)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Make());
    dlg.ShowWindow(SW_SHOWNA);
    HWND child = ::CreateWindowExA(0, "STATIC", "zlib", WS_CHILD | WS_VISIBLE, 10, 10, 60, 16,
                                   dlg.m_hWnd, (HMENU)1033, ::GetModuleHandleA(nullptr), nullptr);
    CHyperLink link;
    ASSERT_TRUE(link.SubclassWindow(child));
    // The control was created without SS_NOTIFY, so subclassing has added it. A static control
    // without that style lets mouse input fall through to its parent and would get no clicks.
    EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
    // The order is normal, visited, hover, as the checks below show.
    link.SetColours(RGB(0, 0, 255), RGB(0, 0, 128), RGB(255, 0, 0));
    // The opener is shared by all links, so it is put back to null at the end, lest later tests go
    // on recording.
    CHyperLink::SetOpener(RecordOpen);
    g_opened.clear();
    // A link that may not open stays unvisited.
    link.SetURL("file:///C:/x");
    link.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(link.CurrentColour(), RGB(0, 0, 255));
    link.SetURL("https://zlib.net/");
    // Releasing the button is enough to open the link; no press needs to come first. The point
    // (5,5) lies within the 60 by 16 child.
    link.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], "https://zlib.net/");
    EXPECT_EQ(link.IsVisited(), 1);
    EXPECT_EQ(link.CurrentColour(), RGB(0, 0, 128));
    // Hover colour while the pointer is over it.
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // Hover takes precedence over visited, and leaving brings the visited colour back.
    EXPECT_EQ(link.CurrentColour(), RGB(255, 0, 0));
    link.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(link.CurrentColour(), RGB(0, 0, 128));
    CHyperLink::SetOpener(nullptr);
    // Detaches the wrapper from the child before link is destructed; the window itself goes later,
    // with the dialog.
    link.UnsubclassWindow();
}
