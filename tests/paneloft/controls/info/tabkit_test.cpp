// The tab kit's colours by look flags, its drawing modes, the gradient bands
// of a tab face, and the owner-drawn tab widget's text colours, placement
// and background; each "no colour" value is never drawn as a colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib.h"
#include "controls/tab/BaseTabCtrl.h"
#include "fixture.h"
#include "canvas.h"
#include "views/util/Shade.h"
#include "widgets/tabs/TabCtrlEx.h"

namespace {

const COLORREF kNoneAll = 0xFFFFFFFF;
const COLORREF kNoneWidget = 0xFF000000;

// A window-less strip whose colours can be set without a window.
class Strip : public CEnTabCtrl {
public:
    void Look(unsigned long flags) { EnableCustomLook(1, flags); }
};

// An off-screen white surface to draw one tab into, in the context's own font.
struct Surface : Canvas {
    Surface(int w, int h) : Canvas(w, h, RGB(255, 255, 255), nullptr) {}
    HDC Dc() { return dc; }
    // Rows holding a pixel of the colour, top first.
    std::vector<int> RowsOf(COLORREF c) const
    {
        std::vector<int> rows;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y) == c) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
};

TEST(TabKit, TabAndTextColoursFollowTheLookFlags)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF back = RGB(40, 80, 160), tab = RGB(200, 30, 30), fg = RGB(10, 200, 10);
    struct Row {
        unsigned long flags;
        COLORREF back, tab;
        int selected;
        COLORREF wantTab, wantText;
    };
    const Row rows[] = {
        // No flags: face for the selected tab, a darker face for the others.
        {0, kNoneAll, kNoneAll, 1, face, text},
        {0, kNoneAll, kNoneAll, 0, DarkerShade(face, 0.9f), DarkerShade(face, 0.5f)},
        // A background colour only counts with flag 2 (colour) or 1 (flat).
        {0, back, kNoneAll, 0, DarkerShade(face, 0.9f), DarkerShade(face, 0.5f)},
        {2, back, kNoneAll, 0, DarkerShade(back, 0.9f), DarkerShade(back, 0.5f)},
        {1, back, kNoneAll, 0, back, DarkerShade(back, 0.5f)},
        {1 | 64, back, kNoneAll, 0, DarkerShade(face, 0.9f), DarkerShade(back, 0.5f)},
        {1, kNoneAll, kNoneAll, 0, face, DarkerShade(face, 0.5f)},
        // Selection: lighter, from the base.
        {16, back, kNoneAll, 1, TabLighterShade(face, 1.4f), text},
        {16 | 2, back, kNoneAll, 1, TabLighterShade(back, 1.4f), text},
        // Tab and text colours for every tab, selected or not.
        {4 | 8, back, tab, 1, tab, 0},
        {4 | 8, back, tab, 0, tab, 0},
        {4, back, kNoneAll, 0, face, DarkerShade(face, 0.5f)},
        // The widgets' none is no colour here either.
        {4, back, kNoneWidget, 1, face, text},
        {2, kNoneWidget, kNoneAll, 0, DarkerShade(face, 0.9f), DarkerShade(face, 0.5f)},
    };
    for (const Row& r : rows) {
        Strip s;
        s.SetBkgndColor(r.back);
        s.SetTabColor(r.tab);
        s.Look(r.flags);
        SCOPED_TRACE(testing::Message() << "flags " << r.flags << " selected " << r.selected);
        EXPECT_EQ(s.GetTabColor(r.selected), r.wantTab);
        EXPECT_EQ(s.GetTabTextColor(r.selected), r.wantText);
    }
    // A text colour is used unchanged with flag 8.
    Strip s;
    s.SetTextColor(fg);
    s.Look(8);
    EXPECT_EQ(s.GetTabTextColor(0), fg);
    EXPECT_EQ(s.GetTabTextColor(1), fg);
    // The base class answers the system colours whatever it is asked.
    CBaseTabCtrl base(0);
    base.SetTabColor(tab);
    EXPECT_EQ(base.GetTabColor(1), face);
    EXPECT_EQ(base.GetTabTextColor(0), text);
}

TEST(TabKit, DrawingModesAndTheOwnerDrawnStyle)
{
    ParentWindow parent(300, 120);
    CBaseTabCtrl tab(5);
    EXPECT_EQ(tab.GetDrawMode(), 0) << "a mode outside 0-2 leaves 0";
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 120), parent.Wnd(), 1200));
    auto ownerDrawn = [&] { return (tab.GetStyle() & TCS_OWNERDRAWFIXED) != 0; };
    EXPECT_EQ(tab.EnableDraw(2), 1);
    EXPECT_TRUE(ownerDrawn());
    EXPECT_EQ(tab.EnableDraw(3), 0);
    EXPECT_EQ(tab.GetDrawMode(), 2);
    EXPECT_TRUE(ownerDrawn());
    EXPECT_EQ(tab.EnableDraw(-1), 0);
    EXPECT_EQ(tab.EnableDraw(0), 1);
    EXPECT_FALSE(ownerDrawn());
    EXPECT_EQ(tab.EnableDraw(1), 1);
    EXPECT_TRUE(ownerDrawn());

    // Mode 2: a strip without a selection has its first tab selected by the next paint.
    tab.EnableDraw(2);
    tab.InsertItem(0, "one");
    tab.InsertItem(1, "two");
    tab.SetCurSel(-1);
    ASSERT_EQ(tab.GetCurSel(), -1);
    tab.Invalidate(TRUE);
    tab.UpdateWindow();
    PumpMessages();
    EXPECT_EQ(tab.GetCurSel(), 0);
    tab.DestroyWindow();
}

// A strip in a window, to draw single tabs through DrawItem.
struct LiveStrip {
    ParentWindow parent{300, 120};
    Strip tab;
    LiveStrip()
    {
        tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 120), parent.Wnd(), 1201);
        tab.InsertItem(0, "first");
        tab.InsertItem(1, "second");
        tab.SetCurSel(0);
    }
    ~LiveStrip() { tab.DestroyWindow(); }
    void Draw(Surface& s, int item, const RECT& r, void (CEnTabCtrl::*what)(LPDRAWITEMSTRUCT))
    {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_TAB;
        dis.itemID = static_cast<UINT>(item);
        dis.hDC = s.Dc();
        dis.rcItem = r;
        (tab.*what)(&dis);
    }
};

TEST(TabKit, GradientBandsRunFromTheTabColourToTheEndColour)
{
    HDC screen = ::GetDC(nullptr);
    const int bpp = ::GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    if (bpp < 16) GTEST_SKIP() << "the display has " << bpp << " bits per pixel";
    LiveStrip live;
    const COLORREF tabColour = RGB(0, 100, 200), back = RGB(100, 200, 50);
    live.tab.SetTabColor(tabColour);
    live.tab.SetBkgndColor(back);
    live.tab.Look(4 | 2 | 32);
    Surface s(60, 40);
    // An unselected tab: the face grows 2 pixels down, so h = 22 for a 20-pixel tab.
    const RECT r = {0, 0, 60, 20};
    live.Draw(s, 1, r, &CEnTabCtrl::DrawItem);
    const COLORREF end = DarkerShade(back, 0.7f);
    const int h = 22;
    for (int i = 0; i < h; i += 2) {
        const COLORREF want = RGB(GetRValue(tabColour) + (i * (GetRValue(end) - GetRValue(tabColour))) / h,
                                  GetGValue(tabColour) + (i * (GetGValue(end) - GetGValue(tabColour))) / h,
                                  GetBValue(tabColour) + (i * (GetBValue(end) - GetBValue(tabColour))) / h);
        SCOPED_TRACE(i);
        EXPECT_EQ(s.At(1, i), want);
        EXPECT_EQ(s.At(1, i + 1), want);
    }
    // Without flag 32 the face is one colour.
    live.tab.Look(4 | 2);
    Surface flat(60, 40);
    live.Draw(flat, 1, r, &CEnTabCtrl::DrawItem);
    EXPECT_EQ(flat.At(1, 0), tabColour);
    EXPECT_EQ(flat.At(1, 20), tabColour);
}

// Columns holding a pixel of the colour.
std::pair<int, int> InkColumns(Surface& s, int w, int h, COLORREF c)
{
    int first = -1, last = -1;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (s.At(x, y) == c) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(TabKit, TextStaysInsideItsTabAndAnImageTakesRoom)
{
    LiveStrip live;
    const COLORREF ink = RGB(200, 0, 100), face = RGB(250, 250, 250);
    live.tab.SetTextColor(ink);
    live.tab.SetTabColor(face);
    live.tab.Look(4 | 8);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    char longText[] = "A very long tab title that cannot fit";
    item.pszText = longText;
    live.tab.SetItem(1, &item);
    const RECT r = {0, 0, 70, 20};
    Surface plain(100, 30);
    live.Draw(plain, 1, r, &CEnTabCtrl::DrawItem);
    const auto text = InkColumns(plain, 100, 30, ink);
    ASSERT_GE(text.first, 0);
    EXPECT_LE(text.second, 70 - 3) << "shortened with an ellipsis inside the tab";

    // With an image the text starts 19 pixels further right.
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24, 1, 1));
    HDC screen = ::GetDC(nullptr);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
    ::ReleaseDC(nullptr, screen);
    images.Add(CBitmap::FromHandle(bmp), static_cast<CBitmap*>(nullptr));
    live.tab.SetImageList(&images);
    item.mask = TCIF_IMAGE;
    item.iImage = 0;
    live.tab.SetItem(1, &item);
    char shortText[] = "ab";
    item.mask = TCIF_TEXT;
    item.pszText = shortText;
    live.tab.SetItem(1, &item);
    live.tab.SetImageList(nullptr);
    Surface without(100, 30);
    live.Draw(without, 1, r, &CEnTabCtrl::DrawItem);
    live.tab.SetImageList(&images);
    Surface with(100, 30);
    live.Draw(with, 1, r, &CEnTabCtrl::DrawItem);
    const auto a = InkColumns(without, 100, 30, ink), b = InkColumns(with, 100, 30, ink);
    ASSERT_GE(a.first, 0);
    ASSERT_GE(b.first, 0);
    // Centred in the room left: the text moves by half of the 19 pixels.
    EXPECT_NEAR(b.first - a.first, 19 / 2, 1);
    live.tab.SetImageList(nullptr);
    ::DeleteObject(bmp);
}

TEST(TabKit, EraseUsesTheBackgroundOrTheButtonFace)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    struct Row {
        COLORREF set, want;
    } rows[] = {{RGB(10, 120, 30), RGB(10, 120, 30)}, {kNoneAll, face}, {kNoneWidget, face}};
    for (const Row& r : rows) {
        LiveStrip live;
        live.tab.SetBkgndColor(r.set);
        Surface s(20, 20);
        live.tab.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(s.Dc()), 0);
        EXPECT_EQ(s.At(5, 5), r.want) << std::hex << r.set;
    }
}

TEST(TabCtrlEx, TextColoursPlacesAndBackground)
{
    ParentWindow parent(300, 120);
    CTabCtrlEx tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 120), parent.Wnd(), 1202));
    EXPECT_TRUE(tabs.GetStyle() & TCS_OWNERDRAWFIXED) << "made owner-drawn at creation";
    tabs.InsertItem(0, "Alpha");
    tabs.InsertItem(1, "Beta");
    const COLORREF red = RGB(220, 0, 0);
    tabs.SetItemColor(0, red);
    TCITEMA item = {};
    item.mask = TCIF_IMAGE;
    ASSERT_TRUE(tabs.GetItem(0, &item));
    EXPECT_EQ(static_cast<COLORREF>(item.iImage), red) << "kept in the image index field";

    // The text is drawn in the tab's colour; the selected tab's sits higher.
    auto inkRows = [&](UINT state) {
        Surface s(80, 40);
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_TAB;
        dis.itemID = 0;
        dis.itemState = state;
        dis.hDC = s.Dc();
        dis.rcItem = {0, 0, 80, 40};
        tabs.DrawItem(&dis);
        return s.RowsOf(red);
    };
    const std::vector<int> selected = inkRows(ODS_SELECTED), other = inkRows(0);
    ASSERT_FALSE(selected.empty());
    ASSERT_FALSE(other.empty());
    EXPECT_LT(selected.front(), other.front());
    EXPECT_GT(other.back(), 30) << "bottom-aligned";

    // Background: a colour of its own, or the usual one for either "none".
    const COLORREF green = RGB(0, 150, 60);
    tabs.SetBkColor(green);
    Surface own(20, 20);
    tabs.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(own.Dc()), 0);
    EXPECT_EQ(own.At(3, 3), green);
    for (COLORREF none : {kNoneWidget, kNoneAll}) {
        tabs.SetBkColor(none);
        Surface usual(20, 20);
        ::SetPixel(usual.Dc(), 3, 3, RGB(1, 2, 3));
        tabs.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(usual.Dc()), 0);
        EXPECT_NE(usual.At(3, 3), none & 0xFFFFFF) << std::hex << none;
        EXPECT_NE(usual.At(3, 3), green);
    }
    tabs.DestroyWindow();
}

}  // namespace
