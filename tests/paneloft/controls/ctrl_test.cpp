// The control bases under Wine: update protocol, parameters, place and
// anchors, flags, colours, fonts and the output verbs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "fixture.h"

namespace {

using Log = std::vector<std::string>;

// A copied control would leave two controls holding one element, and both would delete it. These
// four checks stop the build if either base class becomes copyable or assignable again.
static_assert(!std::is_copy_constructible<CICtrl>::value, "a control owns its element");
static_assert(!std::is_copy_assignable<CICtrl>::value, "a control owns its element");
static_assert(!std::is_copy_constructible<CIWindowCtrl>::value, "a control owns its element");
static_assert(!std::is_copy_assignable<CIWindowCtrl>::value, "a control owns its element");

// The log a forced update leaves for a visible element, in the order the setters must run. The
// visibility entry alone carries its argument and sits at index 1, which the hidden-element test
// relies on when it rewrites it. A new setter, or a changed order, has to be entered here too.
const Log kAllVisible = {"SetPos",         "SetVisibleFlag 1", "SetDisabledFlag", "SetDefaultFlag",
                         "SetFocusFlag",   "SetTransparentFlag", "SetBorder",     "SetAnchors",
                         "SetFont",        "SetFgCol",         "SetBgCol",        "SetDropZone",
                         "SetContextMenu", "SetRightClick",    "SetSavedParams",  "SetOnSize",
                         "SetFlash"};

class CtrlTest : public ::testing::Test {
protected:
    // The parent's client area is 300 x 200, and the expected rectangles below are worked out from
    // that size: a zero width ends at 300, and a 200 x 150 design leaves 100 x 50 extra pixels.
    CtrlTest() : top(300, 200) {}

    // Takes over e and deletes it on return, after the control has been built from it. The control
    // must therefore work on its own copy, and a test may change e only before this call. Anything
    // later goes through GetWindowElem or a clone.
    std::unique_ptr<RecCtrl> Make(ILabelElem* e)
    {
        std::unique_ptr<ILabelElem> owned(e);
        return std::unique_ptr<RecCtrl>(new RecCtrl(top.Wnd(), e));
    }

    // Gives the window's outer rectangle in its parent's client coordinates, the same terms in
    // which elements state their place.
    CRect WindowRectInParent(CWnd* w)
    {
        // Mapping from a null window means from the screen. The rectangle is passed as two points,
        // its top left and bottom right corners, hence the 2.
        CRect r;
        ::GetWindowRect(w->GetSafeHwnd(), &r);
        ::MapWindowPoints(nullptr, ::GetParent(w->GetSafeHwnd()), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // A fixture member, so it is destroyed after the controls that a test body holds as locals.
    // Their parent window is still there while they go.
    ParentWindow top;
};

// ---------------------------------------------------------------------------
// Update

TEST_F(CtrlTest, ConstructionRunsEverySetterInOrder)
{
    auto ctrl = Make(NewLabel("lbl", 10, 20, 100, 30));
    // Building a control amounts to a forced update: the whole list runs, even for values that
    // equal the defaults.
    EXPECT_EQ(kAllVisible, ctrl->log);
    EXPECT_EQ(CRect(10, 20, 110, 50), WindowRectInParent(ctrl.get()));
    EXPECT_TRUE(::IsWindowVisible(ctrl->GetSafeHwnd()));
    CString id;
    ctrl->GetID(id);
    EXPECT_STREQ("lbl", id);
}

TEST_F(CtrlTest, ForcedUpdateOfAHiddenElementHidesBeforeItMoves)
{
    ILabelElem* e = NewLabel("lbl", 10, 20, 100, 30);
    e->isVisible = 0;
    auto ctrl = Make(e);
    Log expected = kAllVisible;
    // Index 1 is rewritten before the insertion below, which would shift it to 2. The expected log
    // is then the extra hide in front, followed by the full list with its own visibility entry now
    // saying 0.
    expected[1] = "SetVisibleFlag 0";
    expected.insert(expected.begin(), "SetVisibleFlag 0");
    EXPECT_EQ(expected, ctrl->log);
    EXPECT_FALSE(::IsWindowVisible(ctrl->GetSafeHwnd()));
}

// One row of the table below: change edits a clone of the control's element, and setters is the
// exact log expected when that clone is passed to Update. The text in what names the row in a
// failure message.
struct Change {
    const char* what;
    std::function<void(ILabelElem&)> change;
    Log setters;
};

TEST_F(CtrlTest, NonForcedUpdateRunsOnlyTheChangedSetters)
{
    // Some rows pin rules rather than single fields. An id change runs no setter. Sizes and flash
    // values that differ by 1e-7 count as equal, while half a point does not. One changed byte of
    // a colour is enough, even the alpha or the default byte. Hiding runs before moving, although
    // SetPos otherwise comes first.
    const Change changes[] = {
        {"nothing", [](ILabelElem&) {}, {}},
        {"id only", [](ILabelElem& e) { e.id = "other"; }, {}},
        {"x", [](ILabelElem& e) { e.pos.x += 1; }, {"SetPos"}},
        {"height", [](ILabelElem& e) { e.size.cy += 5; }, {"SetPos"}},
        {"hide", [](ILabelElem& e) { e.isVisible = 0; }, {"SetVisibleFlag 0"}},
        {"hide and move", [](ILabelElem& e) { e.isVisible = 0; e.pos.y = 90; }, {"SetVisibleFlag 0", "SetPos"}},
        {"disable", [](ILabelElem& e) { e.isDisabled = 1; }, {"SetDisabledFlag"}},
        {"default", [](ILabelElem& e) { e.isDefault = 1; }, {"SetDefaultFlag"}},
        {"focus", [](ILabelElem& e) { e.focus = 1; }, {"SetFocusFlag"}},
        {"transparent", [](ILabelElem& e) { e.isTransparent = 1; }, {"SetTransparentFlag"}},
        {"border value", [](ILabelElem& e) { e.border.value = 2; }, {"SetBorder"}},
        {"border table", [](ILabelElem& e) { e.border.table = &modeTable; }, {"SetBorder"}},
        {"anchor 2 y", [](ILabelElem& e) { e.anchor2 = IPosition(e.anchor2.x, 50); }, {"SetAnchors"}},
        {"font family", [](ILabelElem& e) { e.fontFamily = "Arial,sans-serif+12"; }, {"SetFont"}},
        {"font style case", [](ILabelElem& e) { e.fontStyle = "BOLD"; }, {"SetFont"}},
        {"font size +0.5", [](ILabelElem& e) { e.fontSize = IValue(e.fontSize.ToDouble() + 0.5); }, {"SetFont"}},
        {"font size +1e-7", [](ILabelElem& e) { e.fontSize = IValue(float(e.fontSize.ToDouble() + 1e-7)); }, {}},
        {"text colour red", [](ILabelElem& e) { e.textColor.r ^= 0x10; }, {"SetFgCol"}},
        {"text colour alpha", [](ILabelElem& e) { e.textColor.a ^= 0x01; }, {"SetFgCol"}},
        {"background default byte", [](ILabelElem& e) { e.backColor.isDefault ^= 1; }, {"SetBgCol"}},
        {"background blue", [](ILabelElem& e) { e.backColor.b ^= 0x40; }, {"SetBgCol"}},
        {"drop zone", [](ILabelElem& e) { e.dropZone = 1; }, {"SetDropZone"}},
        {"context menu", [](ILabelElem& e) { e.contextMenu = "menu"; }, {"SetContextMenu"}},
        {"right click", [](ILabelElem& e) { e.rightClick = 1; }, {"SetRightClick"}},
        {"saved params", [](ILabelElem& e) { e.savedParams = "pos;size"; }, {"SetSavedParams"}},
        {"on size", [](ILabelElem& e) { e.onSize = "resized"; }, {"SetOnSize"}},
        {"flash", [](ILabelElem& e) { e.flash = IValue(3); }, {"SetFlash"}},
        {"flash by 1e-7", [](ILabelElem& e) { e.flash = IValue(1e-7); }, {}},
        {"several, in the fixed order",
         [](ILabelElem& e) {
             // The edits are made in the reverse of the expected order, so the log shows that the
             // order comes from Update and not from the sequence of changes.
             e.onSize = "x";
             e.textColor.g ^= 1;
             e.isDisabled = 1;
             e.size.cx = 40;
         },
         {"SetPos", "SetDisabledFlag", "SetFgCol", "SetOnSize"}},
    };
    for (const Change& c : changes) {
        // A fresh control for each row keeps one row's change from leaking into the next.
        auto ctrl = Make(NewLabel("lbl", 10, 20, 100, 30));
        // Cloning the control's own element makes the row's edit the only difference that Update
        // can find.
        std::unique_ptr<ILabelElem> next(static_cast<ILabelElem*>(ctrl->GetWindowElem()->Clone()));
        c.change(*next);
        // Drops the seventeen entries logged during construction, which would otherwise hide what
        // this update did.
        ctrl->log.clear();
        ctrl->Update(next.get(), 0);
        EXPECT_EQ(c.setters, ctrl->log) << c.what;
        // A second identical update finds nothing left to do.
        ctrl->log.clear();
        std::unique_ptr<ILabelElem> again(static_cast<ILabelElem*>(ctrl->GetWindowElem()->Clone()));
        ctrl->Update(again.get(), 0);
        EXPECT_EQ(Log{}, ctrl->log) << c.what << " (again)";
    }
}

// Update must not run a setter when a text goes from unset to empty or the other way round, but it
// must when nothing except the case of a letter differs.
TEST_F(CtrlTest, TextsCompareByteExactWithNullEqualToEmpty)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    std::unique_ptr<ILabelElem> next(static_cast<ILabelElem*>(ctrl->GetWindowElem()->Clone()));
    next->contextMenu = "";  // was unset
    next->onSize = nullptr;
    ctrl->log.clear();
    ctrl->Update(next.get(), 0);
    EXPECT_EQ(Log{}, ctrl->log);

    next->contextMenu = "Menu";
    ctrl->Update(next.get(), 0);
    // The previous update stored "Menu", so this differs by case alone and still has to run the
    // setter a second time.
    next->contextMenu = "menu";
    ctrl->Update(next.get(), 0);
    EXPECT_EQ((Log{"SetContextMenu", "SetContextMenu"}), ctrl->log);
}

TEST_F(CtrlTest, UpdateIgnoresNullAndForeignElements)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    ctrl->log.clear();
    // The update is forced on purpose. For a label that flag runs every setter, so an empty log
    // shows that the null and the macro element are turned away before any setter is reached.
    ctrl->Update(nullptr, 1);
    IMacroElem macro("m");
    ctrl->Update(&macro, 1);
    EXPECT_EQ(Log{}, ctrl->log);
}

// ---------------------------------------------------------------------------
// Parameters

TEST_F(CtrlTest, SetParamsAppliesTakenRecordsOnly)
{
    auto ctrl = Make(NewLabel("lbl", 10, 20, 100, 30));
    // The records mix known names, an unknown one and a value that is already set. The flag taken
    // says that a name was recognised, not that anything changed: size ends up taken without a
    // setter being run.
    IParam params[] = {
        IParam("pos", "5,6"),
        IParam("no-such-param", "7"),
        IParam("text-color", "#ff0000"),
        IParam("size", "100x30"),  // unchanged: taken but no setter
        IParam("id", "renamed"),
    };
    ctrl->log.clear();
    ctrl->SetParams(params, 5);
    // The id is stored without a setter, so the log holds two entries for the four records taken.
    EXPECT_EQ((Log{"SetPos", "SetFgCol"}), ctrl->log);
    EXPECT_EQ(1, params[0].taken);
    EXPECT_EQ(0, params[1].taken);
    EXPECT_EQ(1, params[2].taken);
    EXPECT_EQ(1, params[3].taken);
    EXPECT_EQ(1, params[4].taken);
    // The new place 5,6 is combined with the unchanged size 100 x 30, which gives right 105 and
    // bottom 36.
    EXPECT_EQ(CRect(5, 6, 105, 36), WindowRectInParent(ctrl.get()));
    CString id;
    ctrl->GetID(id);
    EXPECT_STREQ("renamed", id);
    unsigned long colour = 0;
    int isDefault = -1;
    ctrl->GetFgCol(colour, isDefault);
    // The text form puts red first, while a COLORREF keeps red in its low byte, so #ff0000 reads
    // back as 0x0000FF.
    EXPECT_EQ(0x0000FFul, colour);
    EXPECT_EQ(0, isDefault);
}

TEST_F(CtrlTest, SetParamsWithOnlyUnknownNamesChangesNothing)
{
    auto ctrl = Make(NewLabel("lbl", 10, 20, 100, 30));
    IParam params[] = {IParam("bogus", "1"), IParam("", "")};
    ctrl->log.clear();
    ctrl->SetParams(params, 2);
    // A null array with a count of zero is a valid call and must do nothing.
    ctrl->SetParams(nullptr, 0);
    EXPECT_EQ(Log{}, ctrl->log);
    EXPECT_EQ(0, params[0].taken);
    EXPECT_EQ(0, params[1].taken);
}

// Since an id has no setter, code that stores the element only when some setter is due would lose
// it. The log stays empty here while the id must still change, through SetParams as well as
// through SetID.
TEST_F(CtrlTest, AnIdChangeAloneReachesTheElement)
{
    auto ctrl = Make(NewLabel("lbl", 10, 20, 100, 30));
    IParam params[] = {IParam("id", "other")};
    ctrl->log.clear();
    ctrl->SetParams(params, 1);
    EXPECT_EQ(Log{}, ctrl->log);
    CString id;
    ctrl->GetID(id);
    EXPECT_STREQ("other", id);
    ctrl->SetID("");
    ctrl->GetID(id);
    EXPECT_STREQ("", id);
}

TEST_F(CtrlTest, GetParamsReadsTheLiveWindow)
{
    auto ctrl = Make(NewLabel("lbl", 10, 20, 100, 30));
    ::MoveWindow(ctrl->GetSafeHwnd(), 33, 44, 70, 25, TRUE);  // the user moved it
    // A null value makes the record a request. GetParams fills in the value and marks the record
    // as taken, and leaves the unknown name unmarked.
    IParam params[] = {IParam("pos", nullptr), IParam("size", nullptr), IParam("unknown", nullptr)};
    ctrl->GetParams(params, 3);
    EXPECT_STREQ("33,44", params[0].value.Get());
    EXPECT_STREQ("70x25", params[1].value.Get());
    EXPECT_EQ(1, params[0].taken);
    EXPECT_EQ(0, params[2].taken);
    EXPECT_EQ(33, ctrl->GetWindowElem()->pos.x);
}

TEST_F(CtrlTest, SetParamsSyncsBeforeItCompares)
{
    auto ctrl = Make(NewLabel("lbl", 10, 20, 100, 30));
    ::MoveWindow(ctrl->GetSafeHwnd(), 60, 70, 100, 30, TRUE);
    // The element still says 10,20; the window is at 60,70: putting it back
    // must move it even though the element already holds that value.
    IParam params[] = {IParam("pos", "10,20")};
    ctrl->log.clear();
    ctrl->SetParams(params, 1);
    EXPECT_EQ(Log{"SetPos"}, ctrl->log);
    EXPECT_EQ(CRect(10, 20, 110, 50), WindowRectInParent(ctrl.get()));
}

// ---------------------------------------------------------------------------
// Element ownership

TEST_F(CtrlTest, DetachedElementOutlivesTheControl)
{
    auto ctrl = Make(NewLabel("kept", 1, 2, 30, 40));
    // From here on the test owns the element. Destroying the control must leave it intact, and the
    // delete at the end frees it.
    IWindowElem* e = ctrl->DetachWindowElem();
    ASSERT_NE(nullptr, e);
    ctrl.reset();
    EXPECT_STREQ("kept", e->id.Get());
    EXPECT_EQ(30, e->size.cx);
    delete e;
}

TEST_F(CtrlTest, RuntimeFlag)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 10, 10));
    // Starts at a value that neither expectation accepts, so a getter that failed to write its
    // result would be noticed.
    int flag = -1;
    ctrl->GetRuntimeFlag(flag);
    EXPECT_EQ(0, flag);
    ctrl->SetRuntimeFlag(1);
    ctrl->GetRuntimeFlag(flag);
    EXPECT_EQ(1, flag);
}

TEST_F(CtrlTest, TypeNames)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 10, 10));
    int type = 0;
    ctrl->GetType(type);
    EXPECT_EQ(CTRL_TYPE_LABEL, type);
    CString name;
    ctrl->GetType(name);
    EXPECT_STREQ("Label", name);
    // The name is looked up from the element's type at the time of the call. GetWindowElem returns
    // the control's own element, so writing through it is enough to change the answer. The main
    // type reads as "Window".
    ctrl->GetWindowElem()->type = CTRL_TYPE_MAIN;
    ctrl->GetType(name);
    EXPECT_STREQ("Window", name);
    ctrl->GetWindowElem()->type = CTRL_TYPE_GRID;
    ctrl->GetType(name);
    EXPECT_STREQ("Grid", name);
}

// ---------------------------------------------------------------------------
// Output verbs

class BareCtrl : public CICtrl {
public:
    // The class overrides no output verb, so calls on it get the answers of CICtrl itself. The new
    // element is handed over to the control and is not deleted here.
    BareCtrl() { SetElem(new IMacroElem("bare")); }
};

TEST_F(CtrlTest, OutputVerbsAnswerOneOnlyWhenHandled)
{
    BareCtrl bare;
    // The temporary file may fail to open. The expected answer is 0 with or without it, and the
    // fclose below is skipped for null.
    FILE* f = std::tmpfile();
    EXPECT_EQ(0, bare.PutClear());
    EXPECT_EQ(0, bare.PutText("x"));
    EXPECT_EQ(0, bare.PutFile(f, "name"));
    EXPECT_EQ(0, bare.PutFile(CString("name")));
    Cid cid;
    EXPECT_EQ(0, bare.PutObject(cid));
    if (f) std::fclose(f);

    auto ctrl = Make(NewLabel("lbl", 0, 0, 10, 10));
    // An override in a derived class hides the base's other overloads of the same name. Calling
    // through the base pointer keeps all of them reachable, and virtual calls still arrive at
    // RecCtrl.
    CIWindowCtrl* w = ctrl.get();
    EXPECT_EQ(0, w->PutClear(nullptr));
    EXPECT_EQ(0, w->PutFile(CString("a.png"), ""));
    EXPECT_EQ(0, w->PutText(CString("plain")));  // the form without a place is the base's
    EXPECT_EQ(1, w->PutText(CString("hello"), "where"));
    EXPECT_STREQ("hello", ctrl->lastText);
    EXPECT_EQ(0, w->PutObject(cid, nullptr));  // no handler: not handled

    RecEvents events;
    // PutObject depends on this handler: without one it answered 0 above. Now it asks the handler
    // for the object's information once, puts the resulting text and answers 1.
    ctrl->SetClientEventHandler(&events);
    cid.id = 7;
    cid.type = 1;
    EXPECT_EQ(1, w->PutObject(cid, nullptr));
    EXPECT_STREQ("object 7", ctrl->lastText);
    EXPECT_EQ(Log{"GetObjectInfo"}, events.calls);
}

// ---------------------------------------------------------------------------
// Place, anchors, scroll, container

TEST_F(CtrlTest, ZeroWidthExtendsToTheFarEdge)
{
    auto ctrl = Make(NewLabel("lbl", 10, 15, 0, 0));
    EXPECT_EQ(CRect(10, 15, 300, 200), WindowRectInParent(ctrl.get()));
    // The element holds the resolved width, 300 - 10 = 290, and not the 0 it was created with.
    EXPECT_EQ(290, ctrl->GetWindowElem()->size.cx);

    // While a fake rectangle is set, it stands in for the parent's client area when an empty
    // rectangle is stretched. The far corner is then 250,180 instead of 300,200.
    CRect fake(0, 0, 250, 180);
    ctrl->SetFakeRect(&fake);
    ctrl->SetPos(CRect(10, 15, 10, 15));
    ctrl->SetFakeRect(nullptr);
    EXPECT_EQ(CRect(10, 15, 250, 180), WindowRectInParent(ctrl.get()));
}

TEST_F(CtrlTest, AnchorsAreNormalised)
{
    // Each row gives the two anchors as set, then as read back. The smaller x and the smaller y go
    // to the first anchor, each axis by itself, so 100,0 with 0,100 becomes 0,0 and 100,100. The
    // pair -1,-1 means no anchor and is left out of that sorting: a lone anchor moves to the first
    // place and -1,-1 to the second.
    struct Case {
        CSize in1, in2, out1, out2;
    } cases[] = {
        {{-1, -1}, {100, 100}, {100, 100}, {-1, -1}},
        {{100, 0}, {0, 100}, {0, 0}, {100, 100}},
        {{20, 80}, {10, 90}, {10, 80}, {20, 90}},
        {{50, 50}, {-1, -1}, {50, 50}, {-1, -1}},
        {{0, 100}, {100, 0}, {0, 0}, {100, 100}},
    };
    auto ctrl = Make(NewLabel("lbl", 0, 0, 10, 10));
    for (const Case& c : cases) {
        ctrl->SetAnchors(c.in1, c.in2);
        CSize a1, a2;
        ctrl->GetAnchors(a1, a2);
        EXPECT_EQ(c.out1, a1) << c.in1.cx << "," << c.in1.cy;
        EXPECT_EQ(c.out2, a2) << c.in1.cx << "," << c.in1.cy;
    }
}

TEST_F(CtrlTest, AnchorsFollowTheParentWhenItGrows)
{
    // Designed in a 200 x 150 parent, which the user grew to 300 x 200.
    ILabelElem* e = NewLabel("lbl", 20, 10, 100, 50);
    // Anchors are percentages of the parent's growth. The first one moves the left and top edges,
    // the second the right and bottom edges.
    e->anchor1 = IPosition(50, 0);
    e->anchor2 = IPosition(100, 100);
    // The parent has its design size before the control is made, so there is no growth yet and the
    // label lands exactly where the element says.
    top.SetClientSize(200, 150);
    auto ctrl = Make(e);
    EXPECT_EQ(CRect(20, 10, 120, 60), WindowRectInParent(ctrl.get()));

    top.SetClientSize(300, 200);
    CRect design(0, 0, 200, 150);
    std::unique_ptr<ILabelElem> again(NewLabel("lbl", 20, 10, 100, 50));
    again->anchor1 = IPosition(50, 0);
    again->anchor2 = IPosition(100, 100);
    // The design rectangle tells the control which parent size the element's numbers were meant
    // for. Without it the update would take 20,10 as a place in the grown parent and apply no
    // anchors.
    ctrl->SetFakeRect(&design);
    ctrl->Update(again.get(), 1);
    // Left moves by 50 of 100 extra pixels, right by all of them; the bottom by all 50.
    EXPECT_EQ(CRect(70, 10, 220, 110), WindowRectInParent(ctrl.get()));
    // Read back in design coordinates while the design rectangle is set.
    CRect r;
    ctrl->GetPos(r);
    EXPECT_EQ(CRect(20, 10, 120, 60), r);
    ctrl->SetFakeRect(nullptr);
    ctrl->GetPos(r);
    EXPECT_EQ(CRect(70, 10, 220, 110), r);
}

TEST_F(CtrlTest, OneAnchorMovesBothEdgesAndKeepsTheSize)
{
    ILabelElem* e = NewLabel("lbl", 20, 10, 100, 50);
    e->anchor1 = IPosition(-1, -1);
    e->anchor2 = IPosition(100, 100);
    auto ctrl = Make(e);
    CSize a1, a2;
    ctrl->GetAnchors(a1, a2);
    EXPECT_EQ(CSize(100, 100), a1);
    EXPECT_EQ(CSize(-1, -1), a2);
    CRect design(0, 0, 200, 150);  // the real parent is 300 x 200
    ctrl->SetFakeRect(&design);
    // The parent is 100 wider and 50 higher than the design. With a single anchor of 100,100 both
    // edges take the full growth: left 20 + 100, right 120 + 100, top 10 + 50, bottom 60 + 50. The
    // size stays 100 x 50.
    ctrl->SetPos(CRect(20, 10, 120, 60));
    ctrl->SetFakeRect(nullptr);
    EXPECT_EQ(CRect(120, 60, 220, 110), WindowRectInParent(ctrl.get()));
}

// A skin control standing for the parent, whose children live in a smaller area.
class ParentCtrl : public CIWindowCtrl {
public:
    explicit ParentCtrl(CWnd* wnd) { SetWnd(wnd); }
    void GetTrueClientRect(CRect& r) override { r = CRect(0, 0, 250, 170); }
};

TEST_F(CtrlTest, TheParentsControlGivesTheRealRectangle)
{
    ILabelElem* e = NewLabel("lbl", 0, 0, 100, 50);
    e->anchor1 = IPosition(0, 0);
    e->anchor2 = IPosition(100, 100);
    auto ctrl = Make(e);
    ParentCtrl parent(top.Wnd());
    RecEvents events;
    // The handler is how the label finds the control that belongs to its parent window. With this
    // entry it asks that control for the client area instead of the window.
    events.ctrls.push_back({top.Wnd(), &parent});
    ctrl->SetClientEventHandler(&events);
    CRect design(0, 0, 200, 150);
    ctrl->SetFakeRect(&design);
    // Growth is now 250 - 200 = 50 across and 170 - 150 = 20 down. The top left corner is anchored
    // at 0,0 and stays, while the bottom right moves from 100,50 to 150,70. GetPos reverses this
    // while the design rectangle is set.
    ctrl->SetPos(CRect(0, 0, 100, 50));
    CRect r;
    ctrl->GetPos(r);
    ctrl->SetFakeRect(nullptr);
    EXPECT_EQ(CRect(0, 0, 150, 70), WindowRectInParent(ctrl.get()));  // 250 x 170, not 300 x 200
    EXPECT_EQ(CRect(0, 0, 100, 50), r);
}

TEST(CtrlScroll, PositionsAreInTheParentsContent)
{
    ParentWindow top(300, 200, WS_VSCROLL);
    // A range of 0 to 400 with a page of 100 allows positions up to 301, so 40 is accepted as it
    // stands.
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 400, 100, 40, 0};
    ::SetScrollInfo(top.Hwnd(), SB_VERT, &si, TRUE);
    // The numbers below rest on this position, so the test stops here if it was not taken.
    ASSERT_EQ(40, ::GetScrollPos(top.Hwnd(), SB_VERT));
    std::unique_ptr<ILabelElem> e(NewLabel("lbl", 10, 100, 50, 20));
    RecCtrl ctrl(top.Wnd(), e.get());
    CRect wr;
    ::GetWindowRect(ctrl.GetSafeHwnd(), &wr);
    ::MapWindowPoints(nullptr, top.Hwnd(), reinterpret_cast<POINT*>(&wr), 2);
    EXPECT_EQ(60, wr.top);  // shown 40 pixels up
    CRect r;
    ctrl.GetPos(r);
    EXPECT_EQ(100, r.top);  // reported in content coordinates
    EXPECT_EQ(100, ctrl.GetWindowElem()->pos.y);  // GetWindowElem syncs
}

TEST(CtrlTopLevel, PlacedOnTheScreen)
{
    // Never shown: hiding a shown top-level window costs Wine two seconds.
    std::unique_ptr<ILabelElem> e(NewLabel("top", 100, 120, 200, 0));
    e->isVisible = 0;
    // A popup without a parent is placed in screen coordinates, so its window rectangle is
    // compared directly, with no mapping.
    RecCtrl ctrl(nullptr, e.get(), 0, WS_POPUP);
    CRect wr;
    ::GetWindowRect(ctrl.GetSafeHwnd(), &wr);
    EXPECT_EQ(CRect(100, 120, 300, 120), wr);  // no parent: a zero height stays zero
    CRect r;
    ctrl.GetPos(r);
    EXPECT_EQ(wr, r);
    CRect fake(0, 0, 50, 50);  // without a parent there is nothing to re-project
    ctrl.SetFakeRect(&fake);
    ctrl.SetPos(CRect(10, 20, 60, 70));
    ctrl.SetFakeRect(nullptr);
    ::GetWindowRect(ctrl.GetSafeHwnd(), &wr);
    EXPECT_EQ(CRect(10, 20, 60, 70), wr);
}

TEST_F(CtrlTest, ContainerIsPlacedAndTheWindowFillsIt)
{
    CWnd frame;
    // The border makes the frame's client area smaller than the frame itself. That lets the size
    // checks below tell filling the inside from copying the outer size.
    frame.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10), top.Wnd(), 2001);
    auto ctrl = Make(NewLabel("lbl", 0, 0, 10, 10));
    ::SetParent(ctrl->GetSafeHwnd(), frame.GetSafeHwnd());
    ctrl->SetContainer(&frame);
    // With a container set, the answer is the container's parent and not the container, because
    // the control's place is given in that window's coordinates.
    EXPECT_EQ(top.Wnd()->GetSafeHwnd(), ctrl->GetContainerOrParent()->GetSafeHwnd());
    ctrl->SetPos(CRect(30, 40, 130, 90));
    EXPECT_EQ(CRect(30, 40, 130, 90), WindowRectInParent(&frame));
    CRect inner;
    ::GetClientRect(frame.GetSafeHwnd(), &inner);
    CRect wr;
    ::GetWindowRect(ctrl->GetSafeHwnd(), &wr);
    // One rectangle is in client and the other in screen coordinates, so sizes are compared and
    // not positions.
    EXPECT_EQ(inner.Width(), wr.Width());
    EXPECT_EQ(inner.Height(), wr.Height());
    CRect r;
    ctrl->GetPos(r);
    EXPECT_EQ(CRect(30, 40, 130, 90), r);
    // The control's window is a child of the frame by now and is destroyed along with it. The
    // control lets go of the container first and is later destroyed itself with its window already
    // gone.
    ctrl->SetContainer(nullptr);
    frame.DestroyWindow();
}

// ---------------------------------------------------------------------------
// Flags and styles

TEST_F(CtrlTest, VisibleDisabledAndFocusReachTheWindow)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    HWND h = ctrl->GetSafeHwnd();
    ctrl->SetVisibleFlag(0);
    EXPECT_FALSE(::IsWindowVisible(h));
    ctrl->SetVisibleFlag(1);
    EXPECT_TRUE(::IsWindowVisible(h));
    int v = 0;
    ctrl->GetVisibleFlag(v);
    EXPECT_EQ(1, v);

    // Any nonzero value disables the window, and the flag reads back as 1, not 5.
    ctrl->SetDisabledFlag(5);
    EXPECT_FALSE(::IsWindowEnabled(h));
    ctrl->GetDisabledFlag(v);
    EXPECT_EQ(1, v);
    ctrl->SetDisabledFlag(0);
    EXPECT_TRUE(::IsWindowEnabled(h));

    ctrl->SetFocusFlag(1);
    EXPECT_EQ(h, ::GetFocus());
    ctrl->GetFocusFlag(v);
    EXPECT_EQ(1, v);
    ::SetFocus(top.Hwnd());
    // The focus was moved without telling the control. The getter still answers 0, so it reports
    // the actual focus and not the flag set earlier.
    ctrl->GetFocusFlag(v);
    EXPECT_EQ(0, v);
    ctrl->Sync();
    EXPECT_EQ(0, ctrl->GetWindowElem()->focus);
    ctrl->SetFocusFlag(0);  // clears the flag, takes no focus away
    EXPECT_EQ(0, ctrl->GetWindowElem()->focus);
}

TEST_F(CtrlTest, BorderStyles)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    HWND h = ctrl->GetSafeHwnd();
    // Both lambdas read the window again at each call. Border 1 is the plain border style and 2
    // the sunken edge in the extended style, and setting one must remove the other.
    auto style = [&] { return ::GetWindowLongPtrA(h, GWL_STYLE) & WS_BORDER; };
    auto edge = [&] { return ::GetWindowLongPtrA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE; };
    ctrl->SetBorder(1);
    EXPECT_TRUE(style());
    EXPECT_FALSE(edge());
    ctrl->SetBorder(2);
    EXPECT_FALSE(style());
    EXPECT_TRUE(edge());
    ctrl->SetBorder(7);  // no such border: styles stay, the value is stored
    EXPECT_TRUE(edge());
    int b = 0;
    ctrl->GetBorder(b);
    EXPECT_EQ(7, b);
    // The stored value is 7 at this point while the window still shows the edge left by 2.
    // Clearing therefore has to remove both styles whatever value was stored before.
    ctrl->SetBorder(0);
    EXPECT_FALSE(style());
    EXPECT_FALSE(edge());
    // The redraw after a style change leaves the window where and as big as it was.
    EXPECT_EQ(CRect(0, 0, 50, 20), WindowRectInParent(ctrl.get()));
}

TEST_F(CtrlTest, RedrawAfterAStyleChangeKeepsAHiddenWindowHidden)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    HWND h = ctrl->GetSafeHwnd();
    ::ShowWindow(h, SW_HIDE);  // hidden by its container; the element still says visible
    ctrl->SetBorder(1);
    // Reads the window's own visible bit, which stays independent of its ancestors. A redraw that
    // showed the window, even for a moment and without hiding it again, would leave the bit set.
    EXPECT_FALSE(::GetWindowLongPtrA(h, GWL_STYLE) & WS_VISIBLE);
    ctrl->ForceRedraw();
    EXPECT_FALSE(::IsWindowVisible(h));
}

TEST_F(CtrlTest, FlagsAreStoredAsZeroOrOne)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    ctrl->SetDefaultFlag(9);
    ctrl->SetTransparentFlag(-1);
    ctrl->SetDropZone(2);
    ctrl->SetRightClick(255);
    IWindowElem* e = ctrl->GetWindowElem();
    EXPECT_EQ(1, e->isDefault);
    EXPECT_EQ(1, e->isTransparent);
    EXPECT_EQ(1, e->dropZone);
    EXPECT_EQ(1, e->rightClick);
    // Flash is a number and not a flag, so 4 must survive where the setters above would have made
    // it 1.
    ctrl->SetFlash(4);
    int n = 0;
    ctrl->GetFlash(n);
    EXPECT_EQ(4, n);
    e->flash = IValue(2.5);
    ctrl->GetFlash(n);
    EXPECT_EQ(3, n);  // half up
}

// ---------------------------------------------------------------------------
// Colours and fonts

TEST_F(CtrlTest, BackgroundColours)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    // The button face colour depends on the system's settings, so it is read when the test runs.
    const unsigned long face = ::GetSysColor(COLOR_BTNFACE);
    struct Case {
        unsigned long in;
        int inDefault;
        unsigned long out;
        int outDefault;
    } cases[] = {
        {0x000000FF, 0, 0x000000FF, 0},
        {0x00123456, 1, face, 1},  // the default is the button face
        {face, 0, face, 1},        // the button face reads back as the default
        {0xFF00FF00, 0, 0x0000FF00, 0},  // no top byte comes back
    };
    // All rows go through one control, so each SetBgCol must replace both the colour and the
    // default flag left by the row before.
    for (const Case& c : cases) {
        ctrl->SetBgCol(c.in, c.inDefault);
        unsigned long colour = 1;
        int isDefault = -1;
        ctrl->GetBgCol(colour, isDefault);
        EXPECT_EQ(c.out, colour) << std::hex << c.in;
        EXPECT_EQ(c.outDefault, isDefault) << std::hex << c.in;
        // The stored alpha is 255 whatever the top byte of the input was, 0x00 or 0xFF.
        EXPECT_EQ(255, ctrl->GetWindowElem()->backColor.a);
    }
}

TEST_F(CtrlTest, TextColoursKeepTheDefaultFlag)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    unsigned long colour = 0;
    int isDefault = -1;
    ctrl->SetFgCol(0x00FF0000, 0);
    ctrl->GetFgCol(colour, isDefault);
    EXPECT_EQ(0x00FF0000ul, colour);
    EXPECT_EQ(0, isDefault);
    ctrl->SetFgCol(0, 1);
    ctrl->GetFgCol(colour, isDefault);
    // For the default, the test checks the flag alone and does not pin which colour comes with it,
    // unlike the background, where the button face is expected.
    EXPECT_EQ(1, isDefault);
    EXPECT_EQ(255, ctrl->GetWindowElem()->textColor.a);
}

TEST_F(CtrlTest, ColourParametersWithNoneMeanTheDefault)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    IParam set[] = {IParam("background-color", "#102030"), IParam("text-color", "#405060")};
    ctrl->SetParams(set, 2);
    unsigned long colour = 0;
    int isDefault = -1;
    ctrl->GetBgCol(colour, isDefault);
    // Red 0x10 goes into the low byte and blue 0x30 into the third, so #102030 becomes 0x302010.
    EXPECT_EQ(0x302010ul, colour);
    EXPECT_EQ(0, isDefault);

    IParam none[] = {IParam("background-color", "none"), IParam("text-color", "none")};
    ctrl->log.clear();
    ctrl->SetParams(none, 2);
    // The background record came first, yet the text colour is set first: the setters keep their
    // fixed order whatever the order of the records.
    EXPECT_EQ((Log{"SetFgCol", "SetBgCol"}), ctrl->log);
    ctrl->GetBgCol(colour, isDefault);
    EXPECT_EQ(1, isDefault);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), colour);
    ctrl->GetFgCol(colour, isDefault);
    EXPECT_EQ(1, isDefault);

    // Saved and read back as the default, not as a colour.
    IParam get[] = {IParam("text-color", nullptr), IParam("background-color", nullptr)};
    ctrl->GetParams(get, 2);
    EXPECT_STREQ("none", get[0].value.Get());
    EXPECT_STREQ("none", get[1].value.Get());
}

TEST_F(CtrlTest, FontIsStoredNormalised)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    // The family text must come back unchanged, with its fallback and suffix. The style is reduced
    // to the known words, in lower case and in a fixed order, so "wide" and the punctuation drop
    // out and bold moves ahead of italic.
    ctrl->SetFont("Arial,sans-serif+12", 12, "ITALIC & Bold, wide");
    CString family, style;
    int size = 0;
    CIWindowCtrl* w = ctrl.get();
    w->GetFont(family, size, style);
    EXPECT_STREQ("Arial,sans-serif+12", family);
    EXPECT_EQ(12, size);
    EXPECT_STREQ("bold italic", style);

    IParam params[] = {IParam("font-size", "10.5")};
    ctrl->log.clear();
    ctrl->SetParams(params, 1);
    EXPECT_EQ(Log{"SetFont"}, ctrl->log);
    w->GetFont(family, size, style);
    EXPECT_EQ(11, size);  // passed on as an integer, half up
}

TEST_F(CtrlTest, CreateLogfont)
{
    auto ctrl = Make(NewLabel("lbl", 0, 0, 50, 20));
    LOGFONT lf;
    // Filling the structure with junk first exposes any field that CreateLogfont leaves unset: the
    // width and the italic byte must come back as 0.
    std::memset(&lf, 0x55, sizeof lf);
    ctrl->CreateLogfont(&lf, -16, "A face name that is far longer than thirty-one characters", "bold underline");
    EXPECT_EQ(-16, lf.lfHeight);
    EXPECT_EQ(700, lf.lfWeight);
    EXPECT_EQ(1, lf.lfUnderline);
    EXPECT_EQ(0, lf.lfItalic);
    EXPECT_EQ(0, lf.lfWidth);
    // The face name array holds 32 characters including the terminator, so a longer name is cut to
    // 31 and must still end in a null.
    EXPECT_EQ(31u, std::strlen(lf.lfFaceName));
    EXPECT_EQ(0, std::strncmp(lf.lfFaceName, "A face name that is far longer", 30));
}

}  // namespace
