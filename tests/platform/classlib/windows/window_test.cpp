/*
 * Drives the class library with real windows and reads back what happened from logs, counters and
 * return values. Small window classes record the calls they get; the tests create them, send or
 * post messages, and compare the records with what should have run and in which order. They cover
 * message maps, handle maps, layout, notifications handed back to controls, pre-translation, menu
 * updates, command routing, event sinks and program start-up. The tests share one global
 * application object, so those that set its main window clear it again, and the one that reads its
 * counters zeroes them first.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "classlib.h"
#include "pump.h"
#include "process.h"
#include "testlib.h"

// Readable rectangles in failure messages.
std::string Str(const RECT& r)
{
    // Comparing these strings makes a failed check print both rectangles as
    // (left,top,right,bottom), for example (0,10,300,180).
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

namespace {

// The program's application object; it counts the commands routed to it.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("classlib test") {}
    // The object is global, so the counts outlive a single test; the routing test sets both to
    // zero before it sends its commands.
    int m_help = 0;
    int m_appCommand = 0;
    void OnHelpCommand() { ++m_help; }
    void OnAppCommand() { ++m_appCommand; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_HELP, OnHelpCommand)
    ON_COMMAND(0x9001, OnAppCommand)
END_MESSAGE_MAP()

CTestApp g_app;

// Derives, in the program, from the library's exported window and adds and
// replaces entries of its map.
class CDerivedWnd : public CLibWnd {
public:
    // Optional: while it is null PostNcDestroy reports nothing. The flag it points to must outlive
    // the window.
    bool* m_pDestroyed = nullptr;

    // Hides the library's handler instead of overriding it, since that one is not virtual. The
    // 2024 entry in this class's map is what makes it run, and the result 10, against the
    // library's 1, shows which handler answered.
    LRESULT OnSocketEvent(WPARAM wParam, LPARAM)
    {
        m_log.AppendFormat("derived2024(%d) ", (int)wParam);
        return 10;
    }
    LRESULT OnClientMessage(WPARAM wParam, LPARAM)
    {
        // One handler serves 2026 to 2033, and its parameters do not carry the message number, so
        // it is read from the message being handled. Message 2026 with wParam 26 logs "2026(26) ".
        m_log.AppendFormat("%u(%d) ", GetCurrentMessage()->message, (int)wParam);
        return 0;
    }
    void OnRange(UINT nID) { m_log.AppendFormat("range(%u) ", nID); }
    void OnUpdateOne(CCmdUI* pCmdUI)
    {
        // The menu test sees these two calls as MF_GRAYED and MF_CHECKED on item 5001.
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(1);
    }
    void OnUpdateTwo(CCmdUI* pCmdUI) { pCmdUI->SetText("Renamed"); }
    // The objects live on a test's stack, so this only raises the flag and must not delete the
    // object.
    void PostNcDestroy() override
    {
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }
    DECLARE_MESSAGE_MAP()
};

// Entries not repeated here, such as 2025, command 4001 and the timer, are found through CLibWnd,
// the base named in the macro, whose own map lives in the DLL.
BEGIN_MESSAGE_MAP(CDerivedWnd, CLibWnd)
    ON_MESSAGE(2024, OnSocketEvent)
    ON_MESSAGE(2026, OnClientMessage)
    ON_MESSAGE(2027, OnClientMessage)
    ON_MESSAGE(2028, OnClientMessage)
    ON_MESSAGE(2029, OnClientMessage)
    ON_MESSAGE(2030, OnClientMessage)
    ON_MESSAGE(2031, OnClientMessage)
    ON_MESSAGE(2032, OnClientMessage)
    ON_MESSAGE(2033, OnClientMessage)
    ON_COMMAND_RANGE(6000, 6002, OnRange)
    ON_UPDATE_COMMAND_UI(5001, OnUpdateOne)
    ON_UPDATE_COMMAND_UI(5002, OnUpdateTwo)
END_MESSAGE_MAP()

TEST(MessageMapTest, DerivedClassOverridesAndExtendsBaseFromAnotherModule)
{
    // Each answer names its handler: 10 comes from the derived class and 2 from the library's
    // OnLookupDone. The log then proves the order of the calls, and 6003 leaves no trace in it
    // because the range ends at 6002.
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup("derived"));
    EXPECT_EQ(wnd.m_createCount, 1); // WM_CREATE reached the library's handler

    EXPECT_EQ(wnd.SendMessage(2024, 7), 10);  // the derived entry wins
    EXPECT_EQ(wnd.SendMessage(2025, 8), 2);   // the base entry still serves
    wnd.SendMessage(WM_COMMAND, 4001);        // a base command
    wnd.SendMessage(WM_COMMAND, 6001);        // a derived command range
    wnd.SendMessage(WM_COMMAND, 6003);        // outside the range: nobody
    EXPECT_STREQ(wnd.m_log, "derived2024(7) base2025(8) libcmd range(6001) ");
    EXPECT_TRUE(CLibWnd().IsKindOf(RUNTIME_CLASS(CWnd)));
}

TEST(MessageMapTest, PostedClientMessagesReachTheirHandlers)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup("posted"));
    for (UINT msg = 2024; msg <= 2033; ++msg)
        ASSERT_TRUE(wnd.PostMessage(msg, msg - 2000));
    // Message 2024 carries 24 and goes to the derived handler, 2025 carries 25 and goes to the
    // library's, and the other eight share OnClientMessage. Comparing the whole text checks the
    // order of arrival as well.
    std::string expected = "derived2024(24) base2025(25) ";
    for (UINT msg = 2026; msg <= 2033; ++msg)
        expected += std::to_string(msg) + "(" + std::to_string(msg - 2000) + ") ";
    // Waits for the length and not for the text, so a log that is wrong but long enough still ends
    // the wait and the comparison below can show it.
    EXPECT_TRUE(PumpUntil([&] { return wnd.m_log.GetLength() >= (int)expected.size(); }));
    EXPECT_EQ(std::string(wnd.m_log), expected);
}

TEST(MessageMapTest, TimerReachesOnTimer)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup("timer"));
    // A timer that belongs to a window keeps the id it was given, hence the 7. The wait looks for
    // the entry anywhere in the log, because more than one tick may have arrived by the time it
    // checks.
    ASSERT_EQ(wnd.SetTimer(7, 20), 7u);
    EXPECT_TRUE(PumpUntil([&] { return wnd.m_log.Find("timer(7)") >= 0; }));
    EXPECT_TRUE(wnd.KillTimer(7));
}

// A class with an empty map of its own.
class CEmptyMapWnd : public CWnd {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEmptyMapWnd, CWnd)
END_MESSAGE_MAP()

TEST(HandleMapTest, PermanentAndTemporaryObjects)
{
    // Declared before the window, so it is destroyed after it and the pointer the window holds
    // stays valid to the end.
    bool destroyed = false;
    CDerivedWnd wnd;
    wnd.m_pDestroyed = &destroyed;
    ASSERT_TRUE(wnd.CreatePopup("permanent"));
    // A copy of the handle, because m_hWnd is null once the window is destroyed and the lookup at
    // the end still needs the old value.
    HWND h = wnd.m_hWnd;
    EXPECT_EQ(CWnd::FromHandle(h), &wnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &wnd);

    // A window made without the library: a temporary object, the same one
    // until the temporary objects are deleted.
    HWND raw = CreateWindowExA(0, "STATIC", "raw", WS_CHILD, 0, 0, 10, 10, h, nullptr, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    CWnd* temp = CWnd::FromHandle(raw);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, raw);
    EXPECT_EQ(CWnd::FromHandle(raw), temp);
    // The raw window was created with a null menu argument, which for a child window means control
    // id 0, and it is the only child here.
    EXPECT_EQ(wnd.GetDlgItem(0)->GetSafeHwnd(), raw);
    EXPECT_EQ(temp->GetParent(), &wnd);
    // Deleting the temporary objects does not touch the window itself: a new lookup of raw gives
    // an object for the same handle again. The pointer in temp must not be used after this call.
    AfxDeleteTempMaps();
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    EXPECT_EQ(CWnd::FromHandle(raw)->m_hWnd, raw);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    // Attaching makes it permanent; detaching hands it back.
    CEmptyMapWnd attached;
    EXPECT_TRUE(attached.Attach(raw));
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), &attached);
    EXPECT_FALSE(CWnd().Attach(raw)); // one object per window
    // Detaching breaks the link but leaves the window alive, so raw is still a child of wnd and is
    // destroyed with it further down.
    EXPECT_EQ(attached.Detach(), raw);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);

    // Destroying the window leaves the map and calls PostNcDestroy.
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_FALSE(IsWindow(raw)); // the child went with its parent
}

TEST(WindowTest, HierarchyStylesTextAndCoordinates)
{
    // top holds child, child holds grandchild, and popup is owned by top without being its child.
    // That lets the checks tell a walk along parents from a walk along owners.
    CWnd top, child, grandchild, popup;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP, 100, 100, 200, 150, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(10, 20, 110, 120), &top, 11));
    ASSERT_TRUE(grandchild.Create(nullptr, "gc", WS_VISIBLE, CRect(5, 5, 25, 25), &child, 12));
    ASSERT_TRUE(popup.CreateEx(0, nullptr, "popup", WS_POPUP, 0, 0, 50, 50, top.m_hWnd, nullptr));

    EXPECT_EQ(grandchild.GetParent(), &child);
    EXPECT_EQ(grandchild.GetTopLevelParent(), &top);
    EXPECT_EQ(grandchild.GetParentOwner(), &top);
    EXPECT_EQ(popup.GetTopLevelOwner(), &top);
    EXPECT_EQ(top.GetDlgItem(11), &child);
    EXPECT_EQ(grandchild.GetDlgCtrlID(), 12);
    EXPECT_TRUE(top.IsChild(&grandchild));
    EXPECT_EQ(grandchild.GetOwner(), &child); // no owner set: the parent
    grandchild.SetOwner(&popup);
    EXPECT_EQ(grandchild.GetOwner(), &popup);
    EXPECT_EQ(grandchild.GetParent(), &child); // the parent is unchanged

    EXPECT_TRUE(child.ModifyStyle(0, WS_BORDER));
    EXPECT_TRUE(child.GetStyle() & WS_BORDER);
    EXPECT_FALSE(child.ModifyStyle(0, WS_BORDER)); // nothing to change
    EXPECT_TRUE(child.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED));
    EXPECT_TRUE(child.GetExStyle() & WS_EX_CLIENTEDGE);

    top.SetWindowText("renamed");
    CString text;
    top.GetWindowText(text);
    EXPECT_STREQ(text, "renamed");
    EXPECT_EQ(top.GetWindowTextLength(), 7);
    // The number travels as the text "-42" of child 11. Both calls need TRUE for signed; the cast
    // only carries the bits through the unsigned parameter.
    top.SetDlgItemInt(11, (UINT)-42, TRUE);
    EXPECT_EQ((int)top.GetDlgItemInt(11, nullptr, TRUE), -42);

    // Takes one point by two routes, through the screen and directly, and expects the same answer.
    // Without borders it would be (10+5+1, 20+5+2) = (16, 27) in top, but the styles added to
    // child above can shift its client area, so no fixed numbers are used.
    CPoint pt(1, 2);
    grandchild.ClientToScreen(&pt);
    top.ScreenToClient(&pt);
    CPoint mapped(1, 2);
    grandchild.MapWindowPoints(&top, &mapped, 1);
    EXPECT_EQ(pt, mapped);
    CRect rc;
    grandchild.GetClientRect(&rc);
    // The grandchild has no border, so its client area is the whole window: 25 - 5 = 20 each way.
    EXPECT_EQ(rc.Size(), CSize(20, 20));
    // A child is moved in its parent's client coordinates but GetWindowRect answers in screen
    // coordinates, so the rectangle is converted back before it is compared.
    child.MoveWindow(0, 0, 60, 40);
    child.GetWindowRect(&rc);
    top.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 60, 40));
}

// A bar that lays itself out: it takes a strip of 10 pixels at the top.
class CTopBar : public CWnd {
public:
    // On entry the rectangle is the space still free. The bar takes the top ten pixels and hands
    // back the remainder: from (0,0,300,200) it takes (0,0,300,10) and leaves (0,10,300,200).
    LRESULT OnSizeParent(WPARAM, LPARAM lParam)
    {
        auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
        CRect r(layout->rect);
        r.bottom = r.top + 10;
        // A query supplies no deferred-position handle, so then nothing moves and only the
        // rectangle shrinks. DeferWindowPos may return a different handle from the one passed in,
        // so the result has to be stored for the next window to use.
        if (layout->hDWP)
            layout->hDWP = DeferWindowPos(layout->hDWP, m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                                          SWP_NOZORDER | SWP_NOACTIVATE);
        layout->rect.top += 10;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTopBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

TEST(WindowTest, RepositionBarsGivesTheRestToTheLeftOver)
{
    CWnd frame, pane;
    CTopBar bar;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    // A plain system control with no object of the library, so the layout has to reach it by its
    // handle. It is created with no size and picks its own height, which is why the test measures
    // the height instead of assuming one.
    HWND status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame.m_hWnd,
                                  (HMENU)(UINT_PTR)AFX_IDW_STATUS_BAR, nullptr, nullptr);
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(bar.Create(nullptr, "bar", WS_VISIBLE, CRect(0, 0, 1, 1), &frame, AFX_IDW_CONTROLBAR_FIRST + 1));
    ASSERT_TRUE(pane.Create(nullptr, "pane", WS_VISIBLE, CRect(0, 0, 1, 1), &frame, AFX_IDW_PANE_FIRST));
    CRect client, sb;
    frame.GetClientRect(&client);
    GetWindowRect(status, &sb);
    int statusHeight = sb.Height();
    ASSERT_GT(statusHeight, 0);

    CRect rest;
    frame.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, CWnd::reposQuery,
                         &rest);
    // Both bars have been taken off: ten pixels at the top for the bar, and the measured height at
    // the bottom for the status control.
    EXPECT_EQ(Str(rest), Str(CRect(0, 10, client.right, client.bottom - statusHeight)));
    CRect paneRect;
    pane.GetWindowRect(&paneRect);
    EXPECT_EQ(paneRect.Width(), 1); // a query moves nothing

    // The same request, now moving the windows. The pane with the left-over id must land on
    // exactly the rectangle the query foretold, and the bar must span the full width.
    frame.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
    pane.GetWindowRect(&paneRect);
    frame.ScreenToClient(&paneRect);
    EXPECT_EQ(Str(paneRect), Str(rest));
    bar.GetWindowRect(&paneRect);
    frame.ScreenToClient(&paneRect);
    EXPECT_EQ(Str(paneRect), Str(CRect(0, 0, client.right, 10)));
    GetWindowRect(status, &sb);
    frame.ScreenToClient(&sb);
    EXPECT_EQ(sb.bottom, client.bottom); // the status bar sits at the bottom
}

TEST(WindowTest, ClassOfTheCurrentResourceModule)
{
    ASSERT_TRUE(RegisterLocalClass());
    // The class belongs to the DLL alone, so CreateEx can find it only by looking under the
    // current resource module. The outcome is kept in a variable and the program's own handle is
    // put back before anything is checked, so later tests do not run with the DLL's handle.
    AfxSetResourceHandle(TestLibModule());
    CWnd wnd;
    BOOL created = wnd.CreateEx(0, "TestLibLocal", "local", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    AfxSetResourceHandle(GetModuleHandleA(nullptr));
    EXPECT_TRUE(created);
    // A class nobody registered fails cleanly.
    CWnd none;
    EXPECT_FALSE(none.CreateEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(none.m_hWnd, nullptr);
}

// Every window-message entry, bound to CWnd's default handlers: the map
// compiles only when each macro matches its handler's signature.
class CAllDefaultsWnd : public CWnd {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAllDefaultsWnd, CWnd)
    ON_WM_CREATE() ON_WM_DESTROY() ON_WM_NCDESTROY() ON_WM_CLOSE() ON_WM_SIZE() ON_WM_SIZING() ON_WM_MOVE()
    ON_WM_PAINT() ON_WM_ERASEBKGND() ON_WM_TIMER() ON_WM_SETCURSOR() ON_WM_LBUTTONDOWN() ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK() ON_WM_RBUTTONDOWN() ON_WM_RBUTTONUP() ON_WM_RBUTTONDBLCLK() ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP() ON_WM_MBUTTONDBLCLK() ON_WM_MOUSEMOVE() ON_WM_MOUSEWHEEL() ON_WM_MOUSELEAVE()
    ON_WM_HSCROLL() ON_WM_VSCROLL() ON_WM_CTLCOLOR() ON_WM_ACTIVATE() ON_WM_ACTIVATEAPP() ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS() ON_WM_SYSCOMMAND() ON_WM_ENTERSIZEMOVE() ON_WM_EXITSIZEMOVE() ON_WM_GETDLGCODE()
    ON_WM_WINDOWPOSCHANGING() ON_WM_WINDOWPOSCHANGED() ON_WM_ENABLE() ON_WM_CANCELMODE() ON_WM_SYSCOLORCHANGE()
    ON_WM_MENUCHAR() ON_WM_MEASUREITEM() ON_WM_DRAWITEM() ON_WM_NCHITTEST() ON_WM_INITMENUPOPUP()
    ON_WM_CONTEXTMENU() ON_WM_SHOWWINDOW() ON_WM_GETMINMAXINFO() ON_WM_KEYDOWN() ON_WM_KEYUP() ON_WM_CHAR()
    ON_WM_SYSKEYDOWN() ON_WM_SYSKEYUP() ON_WM_SYSCHAR() ON_WM_SYSDEADCHAR() ON_WM_DEADCHAR() ON_WM_MOUSEHOVER()
    ON_WM_QUERYENDSESSION() ON_WM_ENDSESSION() ON_WM_CAPTURECHANGED() ON_WM_HELPINFO()
END_MESSAGE_MAP()

// Records the arguments the map's cracking hands to a few handlers.
class CCrackWnd : public CWnd {
public:
    // Holds only the latest record, since each handler overwrites it.
    std::string m_got;
    void Got(const CString& s) { m_got = (const char*)s; }
    void OnSize(UINT nType, int cx, int cy) { Got(Fmt("size %u %d %d", nType, cx, cy)); }
    void OnMove(int x, int y) { Got(Fmt("move %d %d", x, y)); }
    void OnLButtonDown(UINT nFlags, CPoint pt) { Got(Fmt("ldown %u %ld %ld", nFlags, pt.x, pt.y)); }
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
    {
        Got(Fmt("wheel %u %d %ld %ld", nFlags, zDelta, pt.x, pt.y));
        return TRUE;
    }
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { Got(Fmt("key %u %u %u", nChar, nRepCnt, nFlags)); }
    // A pointer's value changes from run to run, so the handler records whether it is this window,
    // as 1 or 0. A null window therefore reads "cursor 0".
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
    {
        Got(Fmt("cursor %d %u %u", pWnd == this, nHitTest, message));
        return TRUE;
    }
    void OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized)
    {
        Got(Fmt("activate %u %d %d", nState, pOther == nullptr, bMinimized));
    }
    void OnContextMenu(CWnd* pWnd, CPoint pt) { Got(Fmt("context %d %ld %ld", pWnd == this, pt.x, pt.y)); }
    LRESULT OnNcHitTest(CPoint pt)
    {
        Got(Fmt("hittest %ld %ld", pt.x, pt.y));
        return HTCAPTION;
    }
    void OnShowWindow(BOOL bShow, UINT nStatus) { Got(Fmt("show %d %u", bShow, nStatus)); }
    void OnHScroll(UINT nCode, UINT nPos, CScrollBar* pBar) { Got(Fmt("hscroll %u %d %d", nCode, (int)nPos, pBar == nullptr)); }
    // Does not call the base class, so the SC_CLOSE case is only recorded and the window stays
    // open for the cases that follow it.
    void OnSysCommand(UINT nID, LPARAM lParam) { Got(Fmt("syscmd %#x %ld", nID, (long)lParam)); }
    void OnTimer(UINT_PTR nID) { Got(Fmt("timer %llu", (unsigned long long)nID)); }
    UINT OnGetDlgCode() { Got("dlgcode"); return DLGC_WANTALLKEYS; }
    // The format is parameter 1 and the values start at 2, as the macro's numbers say; a static
    // member has no hidden object parameter to shift them.
    static CString Fmt(const char* f, ...) CL_PRINTF_FMT(1, 2)
    {
        CString s;
        va_list a;
        va_start(a, f);
        s.FormatV(f, a);
        va_end(a);
        return s;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCrackWnd, CWnd)
    ON_WM_SIZE() ON_WM_MOVE() ON_WM_LBUTTONDOWN() ON_WM_MOUSEWHEEL() ON_WM_KEYDOWN() ON_WM_SETCURSOR()
    ON_WM_ACTIVATE() ON_WM_CONTEXTMENU() ON_WM_NCHITTEST() ON_WM_SHOWWINDOW() ON_WM_HSCROLL() ON_WM_SYSCOMMAND()
    ON_WM_TIMER() ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

TEST(MessageMapTest, HandlersReceiveCrackedArguments)
{
    CAllDefaultsWnd defaults;
    ASSERT_TRUE(defaults.CreateEx(0, nullptr, "defaults", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // The window covers (0,0) to (50,50) and has no frame, so the point (10, 10) lies in its
    // client area.
    EXPECT_EQ(defaults.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(10, 10)), HTCLIENT); // the defaults do the default

    CCrackWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "crack", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // Coordinates travel as 16-bit halves and must come out signed: 40000 does not fit a signed
    // half and reads back as 40000 - 65536 = -25536, while -3 stays -3. The wheel message packs
    // two values in wParam, the keys (8 for Ctrl) below and the signed turn of -120 above. For the
    // key press the low half is the repeat count, 3, and the high half the flags, 0x1E = 30.
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        const char* expected;
        // Handlers without a return value must yield 0. The others must have theirs passed on:
        // TRUE as 1, and the hit-test and dialog codes unchanged.
        LRESULT result;
    } cases[] = {
        {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), "size 2 640 480", 0},
        {WM_MOVE, 0, MAKELPARAM(-5, -7), "move -5 -7", 0},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-3, 40000), "ldown 5 -3 -25536", 0},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)-120), MAKELPARAM(100, 200), "wheel 8 -120 100 200", 1},
        {WM_KEYDOWN, 'A', MAKELPARAM(3, 0x1E), "key 65 3 30", 0},
        {WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "cursor 0 1 512", 1},
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0, "activate 2 1 1", 0},
        {WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1), "context 0 -1 -1", 0},
        {WM_NCHITTEST, 0, MAKELPARAM(-20, 30), "hittest -20 30", HTCAPTION},
        {WM_SHOWWINDOW, TRUE, SW_PARENTOPENING, "show 1 3", 0},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 77), 0, "hscroll 5 77 1", 0},
        {WM_SYSCOMMAND, SC_CLOSE, 0, "syscmd 0xf060 0", 0},
        {WM_TIMER, 42, 0, "timer 42", 0},
        {WM_GETDLGCODE, 0, 0, "dlgcode", DLGC_WANTALLKEYS},
    };
    for (const auto& c : cases) {
        // Emptied first, so a message that reaches no handler shows up as an empty record and not
        // as the one from the case before.
        wnd.m_got.clear();
        LRESULT r = wnd.SendMessage(c.msg, c.wParam, c.lParam);
        EXPECT_EQ(wnd.m_got, c.expected) << c.expected;
        EXPECT_EQ(r, c.result) << c.expected;
    }
    // The set-cursor, activate and context-menu windows come as objects.
    wnd.SendMessage(WM_SETCURSOR, (WPARAM)wnd.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(wnd.m_got, "cursor 1 1 512");
    wnd.SendMessage(WM_CONTEXTMENU, (WPARAM)wnd.m_hWnd, MAKELPARAM(5, 6));
    EXPECT_EQ(wnd.m_got, "context 1 5 6");
}

// ---- reflection ----

class CReflectButton : public CWnd {
public:
    // Chooses what OnClicked returns, and with it whether the parent's own click handler runs as
    // well.
    BOOL m_passOn = FALSE;
    int m_clicks = 0;
    int m_notices = 0;
    // Starts at a number that is none of the CTLCOLOR_ kinds, so finding CTLCOLOR_BTN here later
    // proves the handler ran.
    UINT m_ctlColor = 99;
    HBRUSH m_brush = nullptr;

    BOOL OnClicked()
    {
        ++m_clicks;
        return !m_passOn; // FALSE lets the parent see the click too
    }
    void OnNmClick(NMHDR*, LRESULT* pResult)
    {
        // The results differ on purpose: 77 means the button answered the notification and 5 means
        // the parent did.
        ++m_notices;
        *pResult = 77;
    }
    // A null brush means the button has no answer of its own, and the question goes on to the
    // parent's OnCtlColor.
    HBRUSH CtlColor(CDC*, UINT nCtlColor)
    {
        m_ctlColor = nCtlColor;
        return m_brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectButton, CWnd)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
    ON_NOTIFY_REFLECT(NM_CLICK, OnNmClick)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CReflectEdit : public CWnd {
public:
    int m_changes = 0;
    void OnChange() { ++m_changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectEdit, CWnd)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

class CParentWnd : public CWnd {
public:
    int m_clicks = 0;
    int m_changes = 0;
    int m_dblclks = 0;
    // A stock brush, so nothing has to delete it. It differs from the black one the button uses
    // later, so the handle that comes back tells who supplied it.
    HBRUSH m_brush = reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));

    void OnChildClicked() { ++m_clicks; }
    void OnEditChange() { ++m_changes; }
    void OnChildDblClk(NMHDR*, LRESULT* pResult)
    {
        ++m_dblclks;
        *pResult = 5;
    }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return m_brush; }
    DECLARE_MESSAGE_MAP()
};

// The ids 100 and 101 must match those the test gives the button and the edit control. There is no
// entry for NM_CLICK, so that answer can come only from the button.
BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
    ON_BN_CLICKED(100, OnChildClicked)
    ON_EN_CHANGE(101, OnEditChange)
    ON_NOTIFY(NM_DBLCLK, 100, OnChildDblClk)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST(ReflectionTest, ChildHandlesItsOwnNotifications)
{
    CParentWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr));
    CreateWindowExA(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 60, 20, parent.m_hWnd,
                    (HMENU)100, nullptr, nullptr);
    CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 30, 60, 20, parent.m_hWnd, (HMENU)101, nullptr, nullptr);
    // The two controls already exist as plain system windows. SubclassDlgItem finds each by its id
    // and ties it to an object, which is what gives the parent something to hand the notifications
    // back to.
    CReflectButton button;
    CReflectEdit edit;
    ASSERT_TRUE(button.SubclassDlgItem(100, &parent));
    ASSERT_TRUE(edit.SubclassDlgItem(101, &parent));

    // An _EX handler returning TRUE keeps the click; FALSE passes it on.
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(button.m_clicks, 1);
    EXPECT_EQ(parent.m_clicks, 0);
    button.m_passOn = TRUE;
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(button.m_clicks, 2);
    EXPECT_EQ(parent.m_clicks, 1);

    // A plain reflected handler keeps the notification from the parent.
    edit.SetWindowText("changed");
    // Setting the text of a single-line edit control makes it send EN_CHANGE to its parent, so one
    // change is counted without any typing.
    EXPECT_EQ(edit.m_changes, 1);
    EXPECT_EQ(parent.m_changes, 0);

    // WM_NOTIFY: reflected when the child has an entry, else the parent's.
    NMHDR nm = {button.m_hWnd, 100, (UINT)NM_CLICK};
    // The header is filled in by hand with the button as its sender, and the reflected entry
    // answers. After the code changes to NM_DBLCLK the button has no entry, so the same call
    // reaches the parent's handler.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 100, (LPARAM)&nm), 77);
    EXPECT_EQ(button.m_notices, 1);
    nm.code = (UINT)NM_DBLCLK;
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 100, (LPARAM)&nm), 5);
    EXPECT_EQ(parent.m_dblclks, 1);

    // Colours: the child's brush when it gives one, else the parent's.
    HDC dc = GetDC(parent.m_hWnd);
    button.m_brush = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    EXPECT_EQ((HBRUSH)parent.SendMessage(WM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)button.m_hWnd), button.m_brush);
    EXPECT_EQ(button.m_ctlColor, (UINT)CTLCOLOR_BTN);
    button.m_brush = nullptr;
    EXPECT_EQ((HBRUSH)parent.SendMessage(WM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)button.m_hWnd), parent.m_brush);
    ReleaseDC(parent.m_hWnd, dc);
}

// An owner-drawn list box that sorts and frees its own items.
class COwnerList : public CWnd {
public:
    CString m_log;
    // Gets the messages the list box sends to its parent, once they are handed back to the child.
    // TRUE means handled, with the answer in the result; FALSE leaves the rest to the usual path.
    BOOL OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_COMPAREITEM) {
            // The list box stores bare numbers, so it has to ask for their order: -1 puts the
            // first item before the second. Comparing 10 with 20 gives -1, and 30 with 20 gives 1.
            auto* cis = reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam);
            *pResult = cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
            // Assigns instead of appending, because how many comparisons an insertion takes is the
            // list box's affair. It also wipes earlier entries, so the test adds all its items
            // before it deletes one.
            m_log = "compare ";
            return TRUE;
        }
        if (message == WM_DELETEITEM) {
            m_log.AppendFormat("delete(%d) ", (int)reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->itemData);
            return TRUE;
        }
        return FALSE;
    }
};

TEST(ReflectionTest, OwnerDrawnListSortsAndDeletesItsItems)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_OWNERDRAWFIXED | LBS_SORT, 0, 0, 100, 100, parent.m_hWnd,
                    (HMENU)300, nullptr, nullptr);
    COwnerList list;
    ASSERT_TRUE(list.SubclassDlgItem(300, &parent));
    // Without LBS_HASSTRINGS an owner-drawn list keeps the last argument itself as the item's data
    // and not a string. The values end up as 10, 20, 30, so deleting index 1 removes 20.
    for (int v : {30, 10, 20})
        list.SendMessage(LB_ADDSTRING, 0, v);
    EXPECT_STREQ(list.m_log, "compare ");
    EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 0), 10);
    EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 2), 30);
    list.SendMessage(LB_DELETESTRING, 1);
    EXPECT_STREQ(list.m_log, "compare delete(20) ");
}

// ---- pre-translation ----

class CTraceWnd : public CWnd {
public:
    std::string* m_log = nullptr;
    const char* m_name = "";
    BOOL m_stop = FALSE;
    // Logs a bare name for each window that is asked about a key press, while OnKeyDown logs the
    // name in brackets. "leaf mid top [leaf]" thus reads as three windows asked and then one
    // delivery. Other messages are not logged, so stray ones in the queue do not disturb the text.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
            *m_log += std::string(m_name) + " ";
        return m_stop;
    }
    void OnKeyDown(UINT, UINT, UINT) { *m_log += std::string("[") + m_name + "]"; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTraceWnd, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(PreTranslateTest, WindowThenParentsThenMainWindow)
{
    std::string log;
    CTraceWnd top, mid, leaf, other;
    // The windows write to one shared string, so the order in which different windows were asked
    // can be read from it.
    for (auto* w : {&top, &mid, &leaf, &other})
        w->m_log = &log;
    top.m_name = "top";
    mid.m_name = "mid";
    leaf.m_name = "leaf";
    other.m_name = "main";
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(mid.Create(nullptr, "mid", WS_VISIBLE, CRect(0, 0, 50, 50), &top, 1));
    ASSERT_TRUE(leaf.Create(nullptr, "leaf", WS_VISIBLE, CRect(0, 0, 20, 20), &mid, 2));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CTraceWnd owned;
    owned.m_log = &log;
    owned.m_name = "owned";
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_POPUP, 0, 0, 50, 50, other.m_hWnd, nullptr));

    struct Case {
        CWnd* mainWnd;
        CTraceWnd* stopper;
        const char* expected;
    } cases[] = {
        {&other, nullptr, "leaf mid top main [leaf]"}, // another top-level main window is asked last
        {&other, &mid, "leaf mid "},                   // consumed: not dispatched
        {&top, nullptr, "leaf mid top [leaf]"},        // the walk stops at the main window
        {nullptr, &leaf, "leaf "},
        {&other, nullptr, "owned main [owned]"},       // a pop-up's owner is its parent: asked once
    };
    for (const auto& c : cases) {
        log.clear();
        g_app.m_pMainWnd = c.mainWnd;
        // Only the case's stopper swallows messages, and a null stopper matches no window. The key
        // then goes to the window the expected text starts with: "owned" if its first letter is o,
        // otherwise leaf.
        for (auto* w : {&top, &mid, &leaf, &other, &owned})
            w->m_stop = w == c.stopper;
        (c.expected[0] == 'o' ? owned : leaf).PostMessage(WM_KEYDOWN, 'A', 1);
        MSG m;
        // The peek leaves the message in the queue, since PumpMessage has to fetch it for
        // pre-translation to be tested. It also keeps PumpMessage from waiting on an empty queue,
        // and the limit of 50 ends the loop if messages keep coming.
        for (int i = 0; i < 50 && PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE); ++i)
            EXPECT_TRUE(g_app.PumpMessage());
        EXPECT_EQ(log, c.expected);
    }
    // The main window was a local of this test, so the global application must not keep pointing
    // at it.
    g_app.m_pMainWnd = nullptr;
}

TEST(CommandUITest, DialogFormOfTheMenuUpdate)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup("menus"));
    // The items cover the different situations: 5001 and 5002 have update handlers, 6001 has only
    // a command handler, and 5003 has neither. The separator and the submenu have no command of
    // their own and must not upset the walk.
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 5001, "One");
    AppendMenuA(menu, MF_STRING, 5002, "Two");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, 5003, "Three");
    AppendMenuA(menu, MF_STRING, 6001, "Ranged");
    AppendMenuA(menu, MF_POPUP, (UINT_PTR)CreatePopupMenu(), "Sub");

    AfxUpdateMenuCommandUI(&wnd, menu);
    UINT one = GetMenuState(menu, 5001, MF_BYCOMMAND);
    EXPECT_TRUE(one & MF_GRAYED);
    EXPECT_TRUE(one & MF_CHECKED);
    char text[32] = "";
    GetMenuStringA(menu, 5002, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Renamed");
    EXPECT_FALSE(GetMenuState(menu, 5003, MF_BYCOMMAND) & MF_GRAYED); // no handler: left alone

    // Disabling items without any handler; a command handler keeps an item enabled.
    AfxUpdateMenuCommandUI(&wnd, menu, TRUE);
    EXPECT_TRUE(GetMenuState(menu, 5003, MF_BYCOMMAND) & MF_GRAYED);
    // 6001 lies within 6000 to 6002, which OnRange serves, so it stays enabled even though it has
    // no update handler.
    EXPECT_FALSE(GetMenuState(menu, 6001, MF_BYCOMMAND) & MF_GRAYED);
    // Destroys the attached submenu too, so that handle needs no call of its own.
    DestroyMenu(menu);
}

class COwnerWnd : public CWnd {
public:
    int m_ownerCommand = 0;
    void OnOwnerCommand() { ++m_ownerCommand; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
    ON_COMMAND(0x9000, OnOwnerCommand)
END_MESSAGE_MAP()

TEST(CommandRouteTest, DialogThenOwnerThenApplication)
{
    COwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // This template is in the library's resources only, so creating the dialog succeeds only if
    // the resource lookup reaches the DLL.
    CLibDialog dlg(IDD_LIB_ONLY, &owner);
    ASSERT_TRUE(dlg.Create(IDD_LIB_ONLY, &owner));
    g_app.m_help = g_app.m_appCommand = 0;

    dlg.SendMessage(WM_COMMAND, 0x9000); // the owner's
    EXPECT_EQ(owner.m_ownerCommand, 1);
    dlg.SendMessage(WM_COMMAND, 0x9001); // nobody's but the application's
    EXPECT_EQ(g_app.m_appCommand, 1);
    dlg.SendMessage(WM_COMMAND, ID_HELP); // help goes to the application
    EXPECT_EQ(g_app.m_help, 1);
    // The sum is 4001 + 4096 = 8097, an id that no map on the dialog's route has an entry for.
    dlg.SendMessage(WM_COMMAND, 4001 + 0x1000); // no one: nothing happens
    owner.SendMessage(WM_COMMAND, 0x9001);      // not the main window: not routed
    EXPECT_EQ(g_app.m_appCommand, 1);

    g_app.m_pMainWnd = &owner; // the main window routes to the application
    owner.SendMessage(WM_COMMAND, ID_HELP);
    EXPECT_EQ(g_app.m_help, 2);
    // The owner is a local and must not stay behind as the main window. The check above, where the
    // application is not reached, also depends on there being no main window at the start.
    g_app.m_pMainWnd = nullptr;
}

// The drawing and menu classes reach the handlers as objects over the message's handles.
class CBridgeWnd : public CWnd {
public:
    // Raw handles are kept because the objects passed to a handler may be temporary; the test
    // compares handles and never needs those objects again.
    HDC m_eraseDC = nullptr;
    HMENU m_popup = nullptr;
    BOOL OnEraseBkgnd(CDC* pDC)
    {
        m_eraseDC = pDC ? pDC->GetSafeHdc() : nullptr;
        // Tells the sender that the background has been erased, which the test sees as a true
        // result.
        return TRUE;
    }
    void OnInitMenuPopup(CMenu* pMenu, UINT, BOOL) { m_popup = pMenu ? pMenu->GetSafeHmenu() : nullptr; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBridgeWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

TEST(BridgeTest, HandlersAndAccessorsGetDrawingAndMenuObjects)
{
    CBridgeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "bridge", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CDC* pDC = wnd.GetDC();
    ASSERT_NE(pDC, nullptr);
    EXPECT_TRUE(wnd.SendMessage(WM_ERASEBKGND, (WPARAM)pDC->GetSafeHdc()));
    EXPECT_EQ(wnd.m_eraseDC, pDC->GetSafeHdc());
    // Gives back the device context from GetDC; 1 means it was released. The comparison with its
    // handle has to come before this.
    EXPECT_EQ(wnd.ReleaseDC(pDC), 1);

    HMENU popup = CreatePopupMenu();
    wnd.SendMessage(WM_INITMENUPOPUP, (WPARAM)popup, 0);
    EXPECT_EQ(wnd.m_popup, popup);
    DestroyMenu(popup);

    CFont font;
    // The size is in tenths of a point, so 90 is 9 point.
    ASSERT_TRUE(font.CreatePointFont(90, "Arial"));
    CWnd edit;
    ASSERT_TRUE(edit.Create("EDIT", "", 0, CRect(0, 0, 50, 20), &wnd, 1));
    edit.SetFont(&font, FALSE);
    ASSERT_NE(edit.GetFont(), nullptr);
    // Compares handles and not objects, as the object GetFont returns need not be the one passed
    // to SetFont.
    EXPECT_EQ(edit.GetFont()->GetSafeHandle(), font.GetSafeHandle());
    // A control does not own the font it was given, so the window goes first, while the font still
    // exists.
    edit.DestroyWindow();
    AfxDeleteTempMaps();
}

// Event-sink maps: entries by control id and DISPID, derived maps first.
class CSinkBase : public CCmdTarget {
public:
    CString m_log;
    void OnReady() { m_log += "ready "; }
    // A BSTR is wide text, hence %ls inside a narrow format.
    void OnTitle(BSTR title) { m_log.AppendFormat("title(%ls) ", title); }
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CSinkBase, CCmdTarget)
    ON_EVENT(CSinkBase, 10, 250, OnReady, VTS_NONE)
    ON_EVENT(CSinkBase, 10, 113, OnTitle, VTS_BSTR)
END_EVENTSINK_MAP()

class CSinkDerived : public CSinkBase {
public:
    void OnTitle2(BSTR title) { m_log.AppendFormat("derived(%ls) ", title); }
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CSinkDerived, CSinkBase)
    ON_EVENT(CSinkDerived, 10, 113, OnTitle2, VTS_BSTR)
END_EVENTSINK_MAP()

TEST(EventSinkTest, EntriesAreFoundDerivedFirst)
{
    // An entry must match both the control id and the event number. 10 with 250 is found in the
    // base map, 10 with 113 in the derived map before the base is looked at, and 11 with 250
    // nowhere.
    CSinkDerived sink;
    const AFX_EVENTSINKMAP_ENTRY* ready = sink.FindEventSinkEntry(10, 250);
    const AFX_EVENTSINKMAP_ENTRY* title = sink.FindEventSinkEntry(10, 113);
    ASSERT_NE(ready, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(sink.FindEventSinkEntry(11, 250), nullptr);
    EXPECT_STREQ(title->pszParams, VTS_BSTR);
    // The hosting code calls a handler with the parameters its VTS string names.
    CCmdTarget* target = &sink;
    (target->*ready->pfn)();
    // The entry stores its handler as a member function without parameters, so one that takes a
    // BSTR must be cast back to its real signature before the call. The string belongs to the
    // test, which frees it once the handler has copied it into the log.
    BSTR text = SysAllocString(L"page");
    (target->*ClPmfCast<void (CCmdTarget::*)(BSTR)>(title->pfn))(text);
    SysFreeString(text);
    EXPECT_STREQ(sink.m_log, "ready derived(page) ");
}

TEST(AppTest, ProgramRunsFromTheLibraryStartUp)
{
    // Start-up code can be tested only in a process of its own. The quotes keep a path with spaces
    // in one piece, and the exit code is checked against 42 so that an ordinary exit with 0 does
    // not pass.
    auto r = testsupport::RunProcess("\"" + testsupport::BinDir() + "classlib_testapp.exe\"", 20000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 42u);
}

} // namespace

// A window made by CreateEx gets every message from its first on, whether
// its class is one of the system's controls (made from the class's local
// copy) or another (attached by the creation hook); a plain window of the
// same class made beside it is a working control of its own.
class CCreationLogWnd : public CWnd {
public:
    std::string m_log;
    // WM_NCCREATE and WM_CREATE are sent while the window is still being created, before the
    // caller has its handle. Seeing both shows that the object was attached during creation and
    // not afterwards. Every message still goes on to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCCREATE) m_log += "nccreate ";
        if (message == WM_CREATE) m_log += "create ";
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(WindowTest, ControlsGetTheirMessagesFromTheFirst)
{
    // The rich edit and tab control classes have to be registered before windows of those classes
    // can be made, so both are set up ahead of the loop.
    AfxInitRichEdit2();
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    struct Case {
        const char* cls;
        const char* name;   // what the window's class reads
    };
    // Class names are matched without regard to case, so "EDIT" and "button" work, while the
    // window reports the registered spelling, "Edit" and "Button". A null class asks for the
    // library's own, AFX_WND_CLASS.
    const Case cases[] = {{"EDIT", "Edit"},           {"Static", "Static"}, {"button", "Button"},
                          {"RichEdit20A", "RichEdit20A"}, {"SysTabControl32", "SysTabControl32"},
                          {nullptr, AFX_WND_CLASS},    {"ListBox", "ListBox"}};
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {   // the first makes the local copy
            CCreationLogWnd wnd;
            ASSERT_TRUE(wnd.CreateEx(0, c.cls, "text", WS_CHILD, 0, 0, 50, 20, parent.m_hWnd, (HMENU)7)) << c.name;
            EXPECT_EQ(wnd.m_log, "nccreate create ") << c.name;
            EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd) << c.name;
            char name[64] = "";
            GetClassNameA(wnd.m_hWnd, name, sizeof name);
            EXPECT_STREQ(name, c.name);
            // The class name reads like the system's, yet the window procedure must already be the
            // library's.
            EXPECT_EQ((WNDPROC)GetWindowLongPtrA(wnd.m_hWnd, GWLP_WNDPROC), &CWnd::AfxWndProc) << c.name;
            CString text;
            wnd.SetWindowText("changed");
            wnd.GetWindowText(text);
            EXPECT_STREQ(text, "changed") << c.name;

            // Beside it, one made by hand: no object, the control's own behaviour.
            HWND plain = CreateWindowExA(0, c.cls ? c.cls : AFX_WND_CLASS, "plain", WS_CHILD, 0, 30, 50, 20,
                                         parent.m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
            ASSERT_NE(plain, nullptr) << c.name;
            EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr) << c.name;
            char got[16] = "";
            // The window has no object, so its text is set and read with plain messages to show
            // that its own procedure still works.
            SendMessageA(plain, WM_SETTEXT, 0, (LPARAM) "by hand");
            SendMessageA(plain, WM_GETTEXT, sizeof got, (LPARAM)got);
            EXPECT_STREQ(got, "by hand") << c.name;
            DestroyWindow(plain);
            EXPECT_TRUE(wnd.DestroyWindow()) << c.name;
            EXPECT_EQ(wnd.m_hWnd, nullptr) << c.name;
        }
    }
    // An edit control still edits: typed text goes in, its selection reads back.
    CCreationLogWnd edit;
    ASSERT_TRUE(edit.CreateEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent.m_hWnd, (HMENU)8));
    // The characters are sent straight to the control, so the test needs neither the keyboard nor
    // the focus.
    SendMessageA(edit.m_hWnd, WM_CHAR, 'a', 0);
    SendMessageA(edit.m_hWnd, WM_CHAR, 'b', 0);
    CString typed;
    edit.GetWindowText(typed);
    EXPECT_STREQ(typed, "ab");
    DWORD start = 0, end = 0;
    SendMessageA(edit.m_hWnd, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    // After two typed characters the caret stands behind the second, so the selection is empty and
    // ends at position 2.
    EXPECT_EQ(end, 2u);
    edit.DestroyWindow();
    parent.DestroyWindow();
}
