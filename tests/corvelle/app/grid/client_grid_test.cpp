// The client's grid control turns mouse messages into the event handler's
// mouse operations: drags start only on objects, releases over empty cells
// report no object, and the right button follows the right-click rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/grid/ClientGridCtrl.h"
#include "fixture.h"

namespace {

struct ClientGrid : ::testing::Test {
    ParentWindow parent{400, 300};
    RecEvents events;
    std::unique_ptr<IGridElem> elem;
    std::unique_ptr<CClientGridCtrl> grid;

    void SetUp() override
    {
        elem.reset(new IGridElem("bag"));
        elem->cells = ISize(2, 2);
        grid.reset(new CClientGridCtrl(0, parent.Wnd(), elem.get(), nullptr));
        grid->SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOZORDER);
        for (int c = 0; c < 2; ++c) grid->SetColumnWidth(c, 100);
        for (int r = 0; r < 2; ++r) grid->SetRowHeight(r, 40);
        grid->SetClientEventHandler(&events);
        grid->PutObject(Cid(9, 2), "2,1");
        events.calls.clear();
    }
    void Send(UINT message, WPARAM flags, int x, int y)
    {
        ::SendMessage(grid->GetSafeHwnd(), message, flags, MAKELPARAM(x, y));
    }
};

TEST_F(ClientGrid, PressOnAnObjectStartsADragNamedByTheCell)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 150, 20);
    ASSERT_EQ(1u, events.calls.size());
    EXPECT_EQ("OnDragStart 9:2 2,1 2,1", events.calls[0]);
    EXPECT_EQ(1, events.lastButtons);
}

TEST_F(ClientGrid, PressAndReleaseOnAnEmptyCell)
{
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, 60);
    Send(WM_LBUTTONUP, 0, 50, 60);
    ASSERT_EQ(2u, events.calls.size());
    EXPECT_EQ("ResetCursor", events.calls[0]);
    EXPECT_EQ("OnMouseUp 0:65535 1,2 bag", events.calls[1]);
    EXPECT_EQ(grid.get(), events.lastWnd);
}

TEST_F(ClientGrid, RightButtonOpensTheVerbMenuInMouseMode)
{
    // The handler answers mouse mode 1 and right-click is off.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 150, 20);
    Send(WM_RBUTTONUP, 0, 150, 20);
    Send(WM_RBUTTONUP, 0, 50, 60);  // no object: nothing
    ASSERT_EQ(1u, events.calls.size());
    EXPECT_EQ("OnVerbMenu 9:2 0,0 bag", events.calls[0]);
    // With right-click on, the right button goes to the world.
    events.calls.clear();
    grid->SetRightClick(1);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 150, 20);
    ASSERT_EQ(1u, events.calls.size());
    EXPECT_EQ("OnDragStart 9:2 2,1 2,1", events.calls[0]);
    EXPECT_EQ(2, events.lastButtons);
}

TEST_F(ClientGrid, MovesAreSentOncePerPosition)
{
    Send(WM_MOUSEMOVE, 0, 150, 20);
    Send(WM_MOUSEMOVE, 0, 150, 20);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 151, 20);
    ASSERT_EQ(2u, events.calls.size());
    EXPECT_EQ("OnMouseOver 9:2 2,1 2,1", events.calls[0]);
    EXPECT_EQ("OnMouseDrag 9:2 2,1 2,1", events.calls[1]);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 50, 20);
    EXPECT_EQ("ResetCursor", events.calls.back());
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 150, 20);
    EXPECT_EQ("OnDblClick 9:2 2,1 2,1", events.calls.back());
}

}  // namespace
