// ClientEvents implemented in the program's place: layout reports from the
// control base, and a drag and drop between two controls of a client-side
// subclass that reports its mouse messages the way the program's controls do.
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

    // EnumCtrls and LookupCtrl as the containers use them.
    events.ctrls.push_back({&ctrl, &ctrl});
    ClientEvents* h = &events;
    CIWindowCtrlArray found;
    h->EnumCtrls(top.Wnd(), found);
    ASSERT_EQ(1, found.GetSize());
    EXPECT_EQ(&ctrl, found[0]);
    EXPECT_EQ(&ctrl, h->LookupCtrl(&ctrl));
    EXPECT_EQ(nullptr, h->LookupCtrl(top.Wnd()));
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

// A control as the program subclasses it: objects in cells, mouse messages
// reported through the handler, its own drag and drop parameters.
class CellCtrl : public RecCtrl {
public:
    static int Cell(LONG v) { return static_cast<int>(v / 10 + 1); }
    CellCtrl(CWnd* parent, ILabelElem* e, UINT id) : RecCtrl(parent, e, id) {}

    int HitCid(CPoint pt, Cid& cid, int& x, int& y, int& iconX, int& iconY) override
    {
        x = Cell(pt.x);
        y = Cell(pt.y);
        iconX = static_cast<int>(pt.x % 10);
        iconY = static_cast<int>(pt.y % 10);
        cid.id = static_cast<unsigned>(100 + x);
        cid.type = 0;
        return 1;
    }
    int GetDragDropName(CPoint pt, CString& name) override
    {
        name.Format("%d,%d", Cell(pt.x), Cell(pt.y));
        return 1;
    }
    void MouseSrcParams(CPoint pt, CString& params) override
    {
        params.AppendFormat(";drag-cell=%d,%d", Cell(pt.x), Cell(pt.y));
    }
    void MouseTrgParams(CPoint pt, CString& params) override
    {
        params.AppendFormat(";drop-cell=%d,%d", Cell(pt.x), Cell(pt.y));
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        ClientEvents* h = GetClientEventHandler();
        if (h && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_MOUSEMOVE)) {
            CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            Cid cid;
            int x = -1, y = -1, ix = 0, iy = 0;
            HitCid(pt, cid, x, y, ix, iy);
            CString where;
            GetID(where);
            int bits = h->GetMouseModifiers(wParam);
            if (msg == WM_LBUTTONDOWN)
                h->OnDragStart(cid, x, y, ix, iy, 1, bits, this, where, pt);
            else if (msg == WM_LBUTTONUP)
                h->OnMouseUp(cid, x, y, ix, iy, 1, bits, this, where, pt);
            else if (wParam & MK_LBUTTON)
                h->OnMouseDrag(cid, x, y, ix, iy, bits, this, where, pt);
            return 0;
        }
        return RecCtrl::WindowProc(msg, wParam, lParam);
    }
};

// The program's side of a drop: the source remembered at drag start, the
// target found from the window under the release, parameters from both.
class DropEvents : public RecEvents {
public:
    CIWindowCtrl* source = nullptr;
    CPoint sourcePt;
    CString dropParams;
    CString dropName;

    void OnDragStart(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits, CWnd* wnd,
                     const char* location, CPoint pt) override
    {
        RecEvents::OnDragStart(cid, x, y, iconX, iconY, buttonBits, mouseBits, wnd, location, pt);
        source = LookupCtrl(wnd);
        sourcePt = pt;
    }
    void OnMouseUp(Cid cid, int x, int y, int iconX, int iconY, int buttonBits, int mouseBits, CWnd* wnd,
                   const char* location, CPoint pt) override
    {
        RecEvents::OnMouseUp(cid, x, y, iconX, iconY, buttonBits, mouseBits, wnd, location, pt);
        // The release arrives at the source (it holds the capture); the target
        // is the control whose drop window lies under the pointer.
        CPoint screen = pt;
        ::ClientToScreen(wnd->GetSafeHwnd(), &screen);
        CIWindowCtrl* target = nullptr;
        for (auto& c : ctrls) {
            CRect r;
            ::GetWindowRect(c.second->GetDropWindow()->GetSafeHwnd(), &r);
            if (r.PtInRect(screen)) target = c.second;
        }
        if (!source || !target) return;
        int zone = 0;
        target->GetDropZone(zone);
        if (!zone) return;
        CPoint local = screen;
        ::ScreenToClient(target->GetDropWindow()->GetSafeHwnd(), &local);
        dropParams.Empty();
        source->MouseSrcParams(sourcePt, dropParams);
        target->MouseTrgParams(local, dropParams);
        target->GetDragDropName(local, dropName);
        Note2("drop");
    }

private:
    void Note2(const char* s) { calls.push_back(s); }
};

TEST(ClientEventsTest, DragFromOneControlDropsOnAnother)
{
    ParentWindow top(300, 200);
    std::unique_ptr<ILabelElem> a(NewLabel("from", 0, 0, 100, 100));
    std::unique_ptr<ILabelElem> b(NewLabel("to", 150, 0, 100, 100));
    b->dropZone = 1;
    CellCtrl src(top.Wnd(), a.get(), 1001);
    CellCtrl dst(top.Wnd(), b.get(), 1002);
    DropEvents events;
    src.SetClientEventHandler(&events);
    dst.SetClientEventHandler(&events);
    events.ctrls = {{&src, &src}, {&dst, &dst}};

    HWND h = src.GetSafeHwnd();
    ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(25, 35));
    ::SendMessageA(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 35));
    ::SendMessageA(h, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(175, 45));  // over dst at 25,45

    EXPECT_EQ((Log{"OnDragStart 103:0 3,4 from", "OnMouseDrag 113:0 13,4 from", "OnMouseUp 118:0 18,5 from",
                   "drop"}),
              events.calls);
    EXPECT_EQ(16, events.lastMouse);  // shift
    EXPECT_EQ(1, events.lastButtons);
    EXPECT_STREQ(";drag-cell=3,4;drop-cell=3,5", events.dropParams);
    EXPECT_STREQ("3,5", events.dropName);

    // A control that is no drop zone takes nothing.
    events.calls.clear();
    dst.SetDropZone(0);
    ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(175, 45));
    EXPECT_EQ(2u, events.calls.size());
}

}  // namespace
