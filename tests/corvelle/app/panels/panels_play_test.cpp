// The demo world's panels end to end: the main dialog in this process on the
// demo world served by a real hostrel. The stat panel shows the player's
// stats and follows the world when they change; a real click on the verb
// tab sends the panel's on-tab command and one on a verb runs it in the world.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "hostrel_server.h"
#include "process.h"

#include "app/panels/ClientInfoCtrl.h"
#include "app/panels/StatPanelGrid.h"
#include "app/panels/VerbPanelGrid.h"
#include "app/resource.h"
#include "app_test_main.h"
#include "command_line_dlg.h"
#include "dialog_pump.h"
#include "input.h"

namespace {

using namespace testsupport;

std::string Cell(CIInfoGrid* page, int row, int col)
{
    if (!page || row >= page->GetRowCount() || col >= page->GetColumnCount()) return std::string();
    return static_cast<const char*>(page->GetItemText(row, col));
}

TEST(PanelsPlay, StatsFollowTheWorldAndVerbsRunOnAClick)
{
    HostrelServer world;
    ASSERT_TRUE(world.Start("corvelle_panels_play", "", DemoWorld()));
    SetEnvironmentVariableA("ORVANE_PAGER_PORT", "7");
    std::unique_ptr<apptest::CommandLineDlg> d(new apptest::CommandLineDlg({world.Address()}));
    ASSERT_TRUE(d->Create(IDD_WCLIENT_DIALOG, nullptr));
    CWnd* main = nullptr;
    CClientInfoCtrl* info = nullptr;
    ASSERT_TRUE(apptest::PumpUntil([&] {
        ElemEntry* m = d->GetDefaultElement(CTRL_TYPE_MAIN);
        main = m && m->control ? m->control->GetWnd() : nullptr;
        ElemEntry* i = d->GetDefaultElement(CTRL_TYPE_INFO);
        info = i ? dynamic_cast<CClientInfoCtrl*>(i->control) : nullptr;
        return main && main->IsWindowVisible() && info;
    }, 30000)) << ReadFileText(world.log);
    main->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The stat panels, then the verb panel, with the player's stats.
    auto stats = [&] { return info->GetStatPageCount() ? info->GetStatPage(0) : nullptr; };
    ASSERT_TRUE(apptest::PumpUntil([&] { return Cell(stats(), 1, 2) == "0"; }, 15000)) << ReadFileText(world.log);
    ASSERT_EQ(info->GetStatPageCount(), 2);
    ASSERT_EQ(info->GetVerbPageCount(), 1);
    EXPECT_STREQ(info->GetPage(0)->GetName(), "Stats");
    EXPECT_STREQ(info->GetPage(1)->GetName(), "Inventory");
    EXPECT_STREQ(info->GetPage(2)->GetName(), "Commands");
    EXPECT_EQ(Cell(stats(), 0, 0), "Health");
    EXPECT_EQ(Cell(stats(), 0, 2), "10/10");
    EXPECT_EQ(Cell(stats(), 1, 0), "Moves");
    EXPECT_EQ(Cell(stats(), 2, 2), "7,5");
    EXPECT_EQ(info->GetActivePage(), stats());

    // The world changes them: a step north counts a move and moves the place.
    d->RunCommand("north", 0, 0, 0, nullptr, 0, 0);
    EXPECT_TRUE(apptest::PumpUntil([&] { return Cell(stats(), 1, 2) == "1"; }, 15000)) << ReadFileText(world.log);
    EXPECT_EQ(Cell(stats(), 2, 2), "7,4");

    // A real click on the verb tab: the panel's on-tab command reaches the world.
    apptest::PumpUntil([] { return false; }, 300);
    const size_t turnsBefore = CountOf(ReadFileText(world.log), "text=\"turn-page\"");
    CRect tab;
    ASSERT_TRUE(info->GetItemRect(2, &tab));
    MouseClick(ScreenPoint(info, tab.CenterPoint()));
    CVerbPanelGrid* verbs = info->GetVerbPage(0);
    EXPECT_TRUE(apptest::PumpUntil([&] { return info->GetActivePage() == verbs; }, 5000));
    EXPECT_TRUE(apptest::PumpUntil([&] {
        return CountOf(ReadFileText(world.log), "text=\"turn-page\"") == turnsBefore + 1;
    }, 15000)) << ReadFileText(world.log);

    // The player's verbs, and a real click on one runs it.
    int row = -1, col = -1;
    ASSERT_TRUE(apptest::PumpUntil([&] {
        for (int r = 0; r < verbs->GetRowCount(); ++r)
            for (int c = 0; c < verbs->GetColumnCount(); ++c)
                if (Cell(verbs, r, c) == "rest") {
                    row = r;
                    col = c;
                }
        return row >= 0;
    }, 10000));
    EXPECT_EQ(Cell(verbs, 0, 0), "look");
    CRect cell;
    ASSERT_TRUE(verbs->GetCellRect(row, col, &cell));
    MouseClick(ScreenPoint(verbs, cell.CenterPoint()));
    EXPECT_TRUE(apptest::PumpUntil([&] { return ReadFileText(world.log).find("text=\"rest\"") != std::string::npos; },
                                   15000))
        << ReadFileText(world.log);
    // The stat tab again tells the core which panel shows: its lines come back.
    ASSERT_TRUE(info->GetItemRect(0, &tab));
    MouseClick(ScreenPoint(info, tab.CenterPoint()));
    EXPECT_TRUE(apptest::PumpUntil([&] { return info->GetActivePage() == stats() && Cell(stats(), 0, 0) == "Health"; },
                                   10000));

    d->RunCommand(".quit", 0, 0, 0, nullptr, 0, 0);
    EXPECT_TRUE(apptest::PumpUntil([&] { return ReadFileText(world.log).find("recv BYE") != std::string::npos; },
                                   20000));
    d.reset();
    apptest::DrainQuit();
}

}  // namespace

int main(int argc, char** argv) { return apptest::RunAppTests(argc, argv, "corvelle_panels_test"); }
