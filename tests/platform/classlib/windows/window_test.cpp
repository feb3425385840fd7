#include <gtest/gtest.h>

#include <string>

#include "classlib.h"
#include "process.h"
#include "testlib.h"

namespace {

CWinApp g_app("classlib test");

// Dispatches messages, through the pre-translate chain, until done() or the time is up.
template <class F> bool PumpUntil(F done, DWORD ms = 5000)
{
    DWORD start = GetTickCount();
    MSG m;
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxPreTranslateMessage(&m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
        if (!done())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// Derives, in the program, from the library's exported window and adds and
// replaces entries of its map.
class CDerivedWnd : public CLibWnd {
public:
    bool* m_pDestroyed = nullptr;

    LRESULT OnSocketEvent(WPARAM wParam, LPARAM)
    {
        m_log.AppendFormat("derived2024(%d) ", (int)wParam);
        return 10;
    }
    LRESULT OnClientMessage(WPARAM wParam, LPARAM)
    {
        m_log.AppendFormat("%u(%d) ", GetCurrentMessage()->message, (int)wParam);
        return 0;
    }
    void OnRange(UINT nID) { m_log.AppendFormat("range(%u) ", nID); }
    void OnUpdateOne(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(1);
    }
    void OnUpdateTwo(CCmdUI* pCmdUI) { pCmdUI->SetText("Renamed"); }
    void PostNcDestroy() override
    {
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }
    DECLARE_MESSAGE_MAP()
};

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
    std::string expected = "derived2024(24) base2025(25) ";
    for (UINT msg = 2026; msg <= 2033; ++msg)
        expected += std::to_string(msg) + "(" + std::to_string(msg - 2000) + ") ";
    EXPECT_TRUE(PumpUntil([&] { return wnd.m_log.GetLength() >= (int)expected.size(); }));
    EXPECT_EQ(std::string(wnd.m_log), expected);
}

TEST(MessageMapTest, TimerReachesOnTimer)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup("timer"));
    ASSERT_EQ(wnd.SetTimer(7, 20), 7u);
    EXPECT_TRUE(PumpUntil([&] { return wnd.m_log.Find("timer(7)") >= 0; }));
    EXPECT_TRUE(wnd.KillTimer(7));
}

TEST(HandleMapTest, PermanentAndTemporaryObjects)
{
    bool destroyed = false;
    CDerivedWnd wnd;
    wnd.m_pDestroyed = &destroyed;
    ASSERT_TRUE(wnd.CreatePopup("permanent"));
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
    EXPECT_EQ(wnd.GetDlgItem(0)->GetSafeHwnd(), raw);
    EXPECT_EQ(temp->GetParent(), &wnd);
    AfxDeleteTempMaps();
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    EXPECT_EQ(CWnd::FromHandle(raw)->m_hWnd, raw);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    // Attaching makes it permanent; detaching hands it back.
    CWnd attached;
    EXPECT_TRUE(attached.Attach(raw));
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), &attached);
    EXPECT_FALSE(CWnd().Attach(raw)); // one object per window
    EXPECT_EQ(attached.Detach(), raw);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);

    // Destroying the window leaves the map and calls PostNcDestroy.
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_FALSE(IsWindow(raw)); // the child went with its parent
}

// ---- reflection ----

class CReflectButton : public CWnd {
public:
    BOOL m_passOn = FALSE;
    int m_clicks = 0;
    int m_notices = 0;
    UINT m_ctlColor = 99;
    HBRUSH m_brush = nullptr;

    BOOL OnClicked()
    {
        ++m_clicks;
        return !m_passOn; // FALSE lets the parent see the click too
    }
    void OnNmClick(NMHDR*, LRESULT* pResult)
    {
        ++m_notices;
        *pResult = 77;
    }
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
    EXPECT_EQ(edit.m_changes, 1);
    EXPECT_EQ(parent.m_changes, 0);

    // WM_NOTIFY: reflected when the child has an entry, else the parent's.
    NMHDR nm = {button.m_hWnd, 100, (UINT)NM_CLICK};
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

// ---- pre-translation ----

class CTraceWnd : public CWnd {
public:
    std::string* m_log = nullptr;
    const char* m_name = "";
    BOOL m_stop = FALSE;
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

    struct Case {
        CWnd* mainWnd;
        CTraceWnd* stopper;
        const char* expected;
    } cases[] = {
        {&other, nullptr, "leaf mid top main [leaf]"}, // another top-level main window is asked last
        {&other, &mid, "leaf mid "},                   // consumed: not dispatched
        {&top, nullptr, "leaf mid top [leaf]"},        // the walk stops at the main window
        {nullptr, &leaf, "leaf "},
    };
    for (const auto& c : cases) {
        log.clear();
        g_app.m_pMainWnd = c.mainWnd;
        for (auto* w : {&top, &mid, &leaf, &other})
            w->m_stop = w == c.stopper;
        leaf.PostMessage(WM_KEYDOWN, 'A', 1);
        MSG m;
        for (int i = 0; i < 50 && PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE); ++i)
            EXPECT_TRUE(g_app.PumpMessage());
        EXPECT_EQ(log, c.expected);
    }
    g_app.m_pMainWnd = nullptr;
}

TEST(CommandUITest, DialogFormOfTheMenuUpdate)
{
    CDerivedWnd wnd;
    ASSERT_TRUE(wnd.CreatePopup("menus"));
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
    EXPECT_FALSE(GetMenuState(menu, 6001, MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(menu);
}

TEST(AppTest, ProgramRunsFromTheLibraryStartUp)
{
    auto r = testsupport::RunProcess("\"" + testsupport::BinDir() + "classlib_testapp.exe\"", 20000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 42u);
}

} // namespace
