// Pictures named while their resource is still on its way: every control and
// view that waits for it shows it once it arrives (labels, buttons, an output
// control's background, a main window's background and icon, a picture in
// the text), a control destroyed meanwhile gets nothing, a newer picture
// replaces a waiting one, and one that never arrives leaves the blank.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/button/IButtonCtrl.h"
#include "controls/label/ILabelCtrl.h"
#include "controls/mainwin/IMainCtrl.h"
#include "controls/text/IOutputCtrl.h"
#include "fixture.h"
#include "mirelith/orvanelib.h"
#include "mirelith/pixels.h"
#include "views/text/VTQTCtrl.h"

namespace {

class Label : public CILabelCtrl {
public:
    using CILabelCtrl::CILabelCtrl;
    ILabelElem* Elem() { return LabelElem(); }
    // Shows the picture, and its element names it (a resource by the path
    // the core resolved it to).
    bool Shows(const char* name) {
        return GetBackImage() && Elem()->image.kind == IString::KindPicture &&
               EndsIn(Elem()->image.Get(), name);
    }
    static bool EndsIn(const char* text, const char* tail) {
        const std::string t = text ? text : "", end = tail;
        return t.size() >= end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0;
    }
};

class Button : public CIButtonCtrl {
public:
    using CIButtonCtrl::CIButtonCtrl;
    IButtonElem* Elem() { return ButtonElem(); }
};

class Output : public CIOutputCtrl {
public:
    Output(CWnd* parent, IOutputElem* elem) : CIOutputCtrl(1005, parent, elem) {
        SetPos(CRect(0, 0, 200, 80));
    }
    HBITMAP Background() const { return m_background; }
    IOutputElem* Elem() { return OutputElem(); }
};

class TextView : public CVTQTCtrl {
public:
    using CVTQTCtrl::GetPendingImageCount;
    explicit TextView(CWnd* parent) {
        Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 0, 200, 80), parent,
               2102);
    }
    int Objects() {
        IRichEditOle* ole = GetIRichEditOle();
        if (!ole)
            return -1;
        int n = ole->GetObjectCount();
        ole->Release();
        return n;
    }
};

void RunCallbacks() {
    for (int i = 0; i < 400 && ClassyCallback::PendingCount() > 0; ++i) {
        PumpMessages();
        ::Sleep(2);
    }
    PumpMessages();
}

// The picture the world sends, written into the cache as the world link
// writes it, then made known.
void Arrive(const std::string& cache, const char* name, ColRGBA colour) {
    std::vector<ColRGBA> px(8 * 8, colour);
    const std::string path = cache + name;
    ASSERT_TRUE(writePixels(path.c_str(), ICON_PNG, px.data(), 8, 8));
    ASSERT_TRUE(orvanelib.AddResource(name, path.c_str(), 0));
}

IMainElem* HiddenMain(const char* picture) {
    IMainElem* e = new IMainElem("main");
    e->pos = IPosition(40, 40);
    e->size = ISize(160, 100);
    e->isVisible = 0;
    e->image = picture;
    e->icon = picture;
    return e;
}

class PictureWait : public ::testing::Test {
protected:
    void SetUp() override {
        cache = UsePictureFolders();
        orvanelib.ClearResources();
        RunCallbacks();
    }
    void TearDown() override {
        orvanelib.ClearResources();
        RunCallbacks();
        EXPECT_EQ(0, ClassyCallback::WaitingCount());
    }
    std::string cache;
};

} // namespace

TEST_F(PictureWait, EveryControlWaitingForAResourceShowsItWhenItArrives) {
    const char* lamp = "wait_lamp.png";
    orvanelib.ExpectResource(lamp);
    ParentWindow top(420, 200);
    ILabelElem labelElem("lamp");
    labelElem.image = lamp;
    Label first(1, top.Wnd(), &labelElem), second(2, top.Wnd(), &labelElem);
    std::unique_ptr<Label> gone(new Label(3, top.Wnd(), &labelElem));
    Label changed(4, top.Wnd(), &labelElem);
    IButtonElem buttonElem("b");
    buttonElem.image = lamp;
    Button button(1001, top.Wnd(), &buttonElem);
    IOutputElem outputElem("out");
    outputElem.image = lamp;
    Output output(top.Wnd(), &outputElem);
    std::unique_ptr<IMainElem> mainElem(HiddenMain(lamp));
    CIMainCtrl main(0, nullptr, mainElem.get());
    TextView text(top.Wnd());
    text.PrintText("a<img src=\"wait_lamp.png\">b");
    std::unique_ptr<TextView> goneText(new TextView(top.Wnd()));
    goneText->PrintText("<img src=\"wait_lamp.png\">");
    RunCallbacks();

    // While it is on its way: blanks, and nothing refused.
    EXPECT_EQ(nullptr, first.GetBackImage());
    EXPECT_EQ(IString::KindText, first.Elem()->image.kind);
    EXPECT_FALSE(output.Background());
    EXPECT_EQ(nullptr, main.GetBitmap());
    EXPECT_EQ(nullptr, main.GetOwnIcon());
    EXPECT_EQ(0, text.Objects());
    EXPECT_EQ(1, text.GetPendingImageCount());
    // Waiting: four labels, the button, the output, the main window's
    // background and icon, and the two texts.
    EXPECT_EQ(10, ClassyCallback::WaitingCount());

    // One label goes, one is given a picture that is here already, and a
    // text view goes.
    gone.reset();
    goneText.reset();
    ColRGBA green{0, 160, 0, 255};
    std::vector<ColRGBA> px(4 * 4, green);
    ASSERT_TRUE(writePixels((cache + "wait_here.bmp").c_str(), ICON_BMP, px.data(), 4, 4));
    changed.SetFile(CString("wait_here.bmp"));
    EXPECT_TRUE(changed.Shows("wait_here.bmp"));
    EXPECT_EQ(7, ClassyCallback::WaitingCount());

    Arrive(cache, lamp, ColRGBA{200, 120, 30, 255});
    EXPECT_EQ(0, ClassyCallback::WaitingCount());
    RunCallbacks();
    EXPECT_TRUE(first.Shows(lamp));
    EXPECT_TRUE(second.Shows(lamp));
    EXPECT_TRUE(changed.Shows("wait_here.bmp")) << "the newer picture stays";
    EXPECT_EQ(IString::KindPicture, button.Elem()->image.kind);
    EXPECT_TRUE(Label::EndsIn(button.Elem()->image.Get(), lamp)) << button.Elem()->image.Get();
    EXPECT_TRUE(output.Background());
    EXPECT_EQ(IString::KindPicture, output.Elem()->image.kind);
    EXPECT_NE(nullptr, main.GetBitmap());
    EXPECT_NE(nullptr, main.GetOwnIcon());
    EXPECT_EQ(2u, main.GetMainElem()->image.kind);
    EXPECT_EQ(2u, main.GetMainElem()->icon.kind);
    EXPECT_EQ(1, text.Objects()) << "the picture replaced its blank";
    EXPECT_EQ(0, text.GetPendingImageCount());

    // Later requests find it at once, as on a later visit.
    Label later(5, top.Wnd(), &labelElem);
    RunCallbacks();
    EXPECT_TRUE(later.Shows(lamp));
}

TEST_F(PictureWait, AResourceThatNeverArrivesLeavesTheBlank) {
    const char* name = "wait_never.png";
    orvanelib.ExpectResource(name);
    ParentWindow top(420, 200);
    ILabelElem labelElem("never");
    labelElem.image = name;
    Label label(1, top.Wnd(), &labelElem);
    TextView text(top.Wnd());
    text.PrintText("x<img src=\"wait_never.png\">y");
    std::unique_ptr<IMainElem> mainElem(HiddenMain(name));
    CIMainCtrl main(0, nullptr, mainElem.get());
    RunCallbacks();
    EXPECT_EQ(4, ClassyCallback::WaitingCount());

    // The world gives it up (damaged, or the connection went).
    orvanelib.AbandonResource(name);
    EXPECT_EQ(0, ClassyCallback::WaitingCount());
    RunCallbacks();
    EXPECT_EQ(nullptr, label.GetBackImage());
    EXPECT_EQ(IString::KindText, label.Elem()->image.kind);
    EXPECT_EQ(0, text.Objects());
    EXPECT_EQ(0, text.GetPendingImageCount()) << "the request is gone, the blank stays";
    EXPECT_EQ(nullptr, main.GetBitmap());
    EXPECT_EQ(1u, main.GetMainElem()->image.kind);
    // A file of that name that turns up later is no resource: named again, a
    // plain name from the cache shows, as any cached picture does.
    Arrive(cache, name, ColRGBA{10, 10, 200, 255});
    orvanelib.RemoveResource(name);
    label.SetFile(CString(name));
    EXPECT_TRUE(label.Shows(name));
}
