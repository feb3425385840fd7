// ClientEvents implemented in the program's place: layout reports from the
// control base, the base's answers to drops and hits, and the drop zone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using Log = std::vector<std::string>;

TEST(ClientEventsTest, RequestRecordsStartEmpty)
{
    ObjectInfoRequest obj;
    EXPECT_EQ(nullptr, obj.imageList);
    EXPECT_LT(obj.imageIndex, 0);
    EXPECT_EQ(0, obj.smallIcons);
    EXPECT_TRUE(obj.name.IsEmpty());
    PaneRequest pane;
    EXPECT_EQ(nullptr, pane.pane);
    EXPECT_EQ(nullptr, pane.keeper);

    RecEvents events;
    ClientEvents* h = &events;
    pane.name = "left";
    EXPECT_EQ(0, h->FindPane(&pane));
    EXPECT_EQ(nullptr, pane.pane);
    // The three operations with library bodies do nothing and need no override.
    h->FocusChanged(nullptr, nullptr);
    h->SystemMenu(nullptr);
    h->SysCommand(0x10, static_cast<LPARAM>(-1));
    EXPECT_EQ(Log{"FindPane left"}, events.calls);
}

TEST(ClientEventsTest, LayoutReports)
{
    ParentWindow top(300, 200);
    RecEvents events;
    std::unique_ptr<ILabelElem> e(NewLabel("lbl", 0, 0, 50, 20));
    RecCtrl ctrl(top.Wnd(), e.get());
    // Nothing reaches a handler that is not set yet.
    ctrl.SizeChanged();
    EXPECT_EQ(nullptr, ctrl.GetClientEventHandler());

    ctrl.SetClientEventHandler(&events);
    EXPECT_EQ(&events, ctrl.GetClientEventHandler());
    ctrl.SetPos(CRect(5, 5, 50, 50));
    ctrl.SizeChanged();  // no on-size command: nothing to run
    ctrl.SetOnSize("resized");
    ctrl.SizeChanged();
    ctrl.SetContextMenu("ctx");
    IParam params[] = {IParam("size", "80x30"), IParam("context-menu", "ctx")};
    ctrl.SetParams(params, 2);  // the menu is unchanged: no second report
    EXPECT_EQ((Log{"PosChanged", "RunOnSize", "MenuChanged 1", "PosChanged"}), events.calls);
}

TEST(ClientEventsTest, BaseDropAndHitAnswers)
{
    ParentWindow top(300, 200);
    std::unique_ptr<ILabelElem> e(NewLabel("lbl", 0, 0, 50, 20));
    RecCtrl ctrl(top.Wnd(), e.get());
    CIWindowCtrl* w = &ctrl;
    EXPECT_EQ(static_cast<CWnd*>(&ctrl), w->GetDropWindow());
    CString name = "old";
    EXPECT_EQ(1, w->GetDragDropName(CPoint(1, 1), name));
    EXPECT_TRUE(name.IsEmpty());
    Cid cid;
    cid.id = 5;
    cid.type = 0;
    int x = 9, y = 9, ix = 9, iy = 9;
    EXPECT_EQ(0, w->HitCid(CPoint(1, 1), cid, x, y, ix, iy));
    EXPECT_TRUE(cid.IsNull());
    CString params = ";left=1";
    w->MouseSrcParams(CPoint(1, 1), params);
    w->MouseTrgParams(CPoint(1, 1), params);
    EXPECT_STREQ(";left=1", params);
    int reports = 0;
    static int* counter = nullptr;
    counter = &reports;
    w->CidsInUse([](Cid) { ++*counter; });
    EXPECT_EQ(0, reports);
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    w->ReleaseImageList(list);
    w->UpdateCids();
    w->ChildIconChanged(nullptr);
    ImageList_Destroy(list);
}

// What a drop needs of a control: its drop window (the control's own) and
// its drop zone, which the element, the parameters and the setter give and
// the control's element keeps. (The drag itself, from press to drop, is the
// program's: its mouse handling makes the commands.)
TEST(ClientEventsTest, DropZoneFollowsTheElementAndParameters)
{
    ParentWindow top(300, 200);
    std::unique_ptr<ILabelElem> e(NewLabel("to", 0, 0, 100, 100));
    e->dropZone = 1;
    RecCtrl ctrl(top.Wnd(), e.get());
    RecEvents events;
    ctrl.SetClientEventHandler(&events);
    CIWindowCtrl* w = &ctrl;
    int zone = -1;
    w->GetDropZone(zone);
    EXPECT_EQ(1, zone);
    IParam off[] = {IParam("drop-zone", "false")};
    ctrl.SetParams(off, 1);
    w->GetDropZone(zone);
    EXPECT_EQ(0, zone);
    EXPECT_EQ(0, ctrl.GetWindowElem()->dropZone);
    w->SetDropZone(5);   // any non-zero value is a flag
    w->GetDropZone(zone);
    EXPECT_EQ(1, zone);
    std::unique_ptr<ILabelElem> again(NewLabel("to", 0, 0, 100, 100));
    ctrl.Update(again.get(), 0);
    w->GetDropZone(zone);
    EXPECT_EQ(0, zone) << "the element's own value comes back with an update";
    EXPECT_EQ(static_cast<CWnd*>(&ctrl), w->GetDropWindow());
    EXPECT_EQ(1, e->dropZone) << "the caller's element stays the caller's";
}

}  // namespace
