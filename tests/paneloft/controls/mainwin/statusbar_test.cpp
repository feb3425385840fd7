// The skin status bar's stack of timed and untimed texts, on a real bar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classlib.h"
#include <commctrl.h>

#include "controls/mainwin/IMainCtrl.h"
#include "controls/mainwin/VStatusBar.h"
#include "fixture.h"

namespace {

std::string Shown(CVStatusBar& bar)
{
    char text[256] = {};
    ::SendMessageA(bar.GetSafeHwnd(), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

// Pumps until the entry is gone or the time is up.
bool WaitGone(CVStatusBar& bar, unsigned id, DWORD ms)
{
    DWORD end = ::GetTickCount() + ms;
    while (bar.Find(id)) {
        if (static_cast<LONG>(::GetTickCount() - end) > 0) return false;
        PumpMessages();
        ::Sleep(10);
    }
    return true;
}

struct Bar {
    ParentWindow parent{300, 100};
    CVStatusBar bar;
    Bar() { bar.Create(parent.Wnd()); }
};

}  // namespace

TEST(SkinStatusBar, TimedTextsStayAboveUntimedOnes)
{
    Bar b;
    ASSERT_TRUE(b.bar.GetSafeHwnd());
    b.bar.SetDefault("A", 1, 0);
    EXPECT_EQ("A", Shown(b.bar));
    b.bar.SetDefault("B", 2, 150);
    EXPECT_EQ("B", Shown(b.bar));
    b.bar.SetDefault("C", 3, 0);
    EXPECT_EQ("B", Shown(b.bar)) << "an untimed text goes below the timed one";
    ASSERT_EQ(3, b.bar.GetEntryCount());
    EXPECT_EQ(1u, b.bar.GetEntryId(0));
    EXPECT_EQ(3u, b.bar.GetEntryId(1));
    EXPECT_EQ(2u, b.bar.GetEntryId(2));
    ASSERT_TRUE(WaitGone(b.bar, 2, 3000));
    EXPECT_EQ("C", Shown(b.bar));
    b.bar.SetDefault(nullptr, 3, 0);
    EXPECT_EQ("A", Shown(b.bar));
    b.bar.SetDefault(nullptr, 1, 0);
    EXPECT_EQ("", Shown(b.bar));
    EXPECT_EQ(0, b.bar.GetEntryCount());
}

TEST(SkinStatusBar, ReplacingRemovingAndFiltering)
{
    Bar b;
    b.bar.SetDefault("first", 1, 0);
    b.bar.SetDefault("second", 1, 0);
    EXPECT_EQ(1, b.bar.GetEntryCount()) << "one entry per id";
    EXPECT_EQ("second", Shown(b.bar));
    b.bar.SetDefault(nullptr, 9, 0);  // not on the stack: only a refresh
    EXPECT_EQ(1, b.bar.GetEntryCount());
    EXPECT_EQ("second", Shown(b.bar));
    EXPECT_EQ(1, b.bar.Find(1));
    EXPECT_EQ(0, b.bar.Find(9));

    b.bar.SetText("a\r\nb\x01" "c\td\x7f" "e\x1b");
    EXPECT_EQ("a bc\tde", Shown(b.bar));
    b.bar.SetText(nullptr);
    EXPECT_EQ("second", Shown(b.bar));
    EXPECT_EQ("x \xe9", std::string(StatusBarText("x\n\xe9")));
}

// Entry ids are the caller's; the bar's timers use ids of its own, so an
// entry whose id equals one of the kit's timer ids is not taken by that timer.
TEST(SkinStatusBar, EntryIdsNeverMeetTimerIds)
{
    Bar b;
    const unsigned kitId = CMultiPaneStatusBar::KIT_TIMER_FIRST;
    b.bar.SetDefault("kept", kitId, 0);
    b.bar.SetDefault("timed", 5, 60000);
    UINT_PTR timer = b.bar.GetEntryTimer(5);
    EXPECT_NE(5u, timer);
    EXPECT_GE(timer, static_cast<UINT_PTR>(CVStatusBar::ENTRY_TIMER_FIRST));
    EXPECT_LE(timer, static_cast<UINT_PTR>(CVStatusBar::ENTRY_TIMER_LAST));
    b.bar.SendMessage(WM_TIMER, kitId, 0);  // the kit's own timer
    b.bar.SendMessage(WM_TIMER, 5, 0);      // a timer of the entry's id, not its timer
    EXPECT_EQ(1, b.bar.Find(kitId));
    EXPECT_EQ(1, b.bar.Find(5));
    b.bar.SendMessage(WM_TIMER, timer, 0);  // the entry's own timer
    EXPECT_EQ(0, b.bar.Find(5));
    EXPECT_EQ("kept", Shown(b.bar));
}

// A window that records the commands it receives.
std::vector<std::pair<WPARAM, LPARAM>> g_commands;
LRESULT CALLBACK RecordCommands(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) g_commands.emplace_back(wParam, lParam);
    return ::DefWindowProcA(h, message, wParam, lParam);
}

TEST(SkinStatusBar, CommandsGoToTheMessageWindow)
{
    Bar b;
    EXPECT_FALSE(b.bar.OnCommand(MAKEWPARAM(1234, 0), 0)) << "no message window: not handled";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecordCommands;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "StatusBarCommandTarget";
    ::RegisterClassA(&wc);
    CWnd target;
    ASSERT_TRUE(target.CreateEx(0, "StatusBarCommandTarget", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    g_commands.clear();
    b.bar.SetMessageWnd(&target);
    // A command clicked on the bar: WM_COMMAND as the bar's window receives it.
    b.bar.SendMessage(WM_COMMAND, MAKEWPARAM(1234, BN_CLICKED), 0x5678);
    ASSERT_EQ(1u, g_commands.size());
    EXPECT_EQ(MAKEWPARAM(1234, BN_CLICKED), g_commands[0].first);
    EXPECT_EQ(0x5678, g_commands[0].second);
    target.DestroyWindow();
}

// The main window makes its bar again when its frame changes: the timed text
// keeps showing for the rest of its time, then the untimed one shows.
TEST(SkinStatusBar, TimedTextsOutliveTheBarBeingMadeAgain)
{
    std::unique_ptr<IMainElem> elem(new IMainElem("main"));
    elem->size = ISize(300, 200);
    elem->statusBar = 1;
    elem->canResize = 1;
    CIMainCtrl main(0, nullptr, elem.get());
    CVStatusBar* bar = main.GetStatusCtrl();
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->GetSafeHwnd());
    bar->SetDefault("untimed", 1, 0);
    bar->SetDefault("timed", 2, 800);
    main.SetResize(0);   // the grip goes: the bar is made again
    ASSERT_TRUE(bar->GetSafeHwnd());
    EXPECT_EQ(2, bar->GetEntryCount());
    EXPECT_EQ("timed", Shown(*bar));
    main.SetStatusbar(0);
    main.SetStatusbar(1);
    ASSERT_TRUE(bar->GetSafeHwnd());
    EXPECT_EQ("timed", Shown(*bar));
    EXPECT_NE(0u, bar->GetEntryTimer(2));
    ASSERT_TRUE(WaitGone(*bar, 2, 5000));
    EXPECT_EQ("untimed", Shown(*bar));
    main.DestroyWindow();
}
