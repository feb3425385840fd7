// The map display on real windows: the render manager's icon registry, the
// software renderer's pixels read back from its surface, the map control's
// layout and hit tests, and its mouse reports to a recording handler.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../paneloft/controls/fixture.h"
#include "map/ClientMapCtrl.h"
#include "map/GdiMapRenderer.h"
#include "map/MapRenderManager.h"
#include "mirelith/icons.h"

namespace {

// A frame of one colour; alpha 0 where the mask says so.
struct Frame {
    TQFrame frame;
    // Pixels are stored row by row, so (x, y) is at y * w + x. hotSpot is such an index, or -1
    // when none is given.
    Frame(int w, int h, ColRGBA c, int hotSpot = -1)
    {
        frame.pixels = static_cast<ColRGBA*>(malloc(sizeof(ColRGBA) * w * h));
        for (int i = 0; i < w * h; ++i) frame.pixels[i] = c;
        frame.width = w;
        frame.height = h;
        frame.pixelCount = w * h;
        frame.hotSpot = hotSpot;
    }
};

ColRGBA Rgba(int r, int g, int b, int a = 255)
{
    ColRGBA c;
    c.r = (uint8_t)r;
    c.g = (uint8_t)g;
    c.b = (uint8_t)b;
    c.a = (uint8_t)a;
    return c;
}

// Clears the whole record first, so fields not set here are zero. The tile comes from the top-left
// pixel in steps of 32, counted from 1, whatever the box size: px 288 gives 288 / 32 + 1 = 10.
// tileY grows downwards here, while PixelToTile counts rows from the bottom.
MapIcon Record(int px, int py, unsigned slot, Cid object, int w = 32, int h = 32, int flags = 0)
{
    MapIcon r;
    std::memset(&r, 0, sizeof r);
    r.pixelX = (int16_t)px;
    r.pixelY = (int16_t)py;
    r.boxWidth = (uint16_t)w;
    r.boxHeight = (uint16_t)h;
    r.slot = slot;
    r.object = object;
    r.flags = (uint8_t)flags;
    r.tileX = (int16_t)(px / 32 + 1);
    r.tileY = (int16_t)(py / 32 + 1);
    return r;
}

// Lends the screen's device context to a CDC. The destructor detaches the handle before releasing
// it, because a CDC that still holds a handle deletes it, and one from GetDC must be released
// instead.
class ScreenDC {
public:
    ScreenDC() { m_dc.Attach(::GetDC(nullptr)); }
    ~ScreenDC() { ::ReleaseDC(nullptr, m_dc.Detach()); }
    CDC* Get() { return &m_dc; }

private:
    CDC m_dc;
};

// ---------------------------------------------------------------------------
// The icon registry

class Registry : public ::testing::Test {
protected:
    // Declared before mgr, so it is destroyed after the manager that was initialised with it.
    ScreenDC dc;
    MapRenderManager mgr;
    // Frames are held by pointer so that the address given to AddIcon stays the same when the
    // vector grows.
    std::vector<std::unique_ptr<Frame>> frames;
    void SetUp() override { mgr.Init(32, 32, dc.Get()); }
    unsigned Add(int w = 32, int h = 32, int hot = -1)
    {
        frames.emplace_back(new Frame(w, h, Rgba(255, 0, 0), hot));
        return mgr.AddIcon(&frames.back()->frame, hot);
    }
};

// Free slots work as a stack: with 0 to 11 taken and 5 then 9 freed, the next adds get 9, then 5,
// then the first unused slot, 12.
TEST_F(Registry, FreedSlotsComeBackLastFreedFirst)
{
    for (int i = 0; i < 12; ++i) EXPECT_EQ((unsigned)i, Add());
    mgr.RemoveIcon(5);
    mgr.RemoveIcon(9);
    EXPECT_EQ(9u, Add());
    EXPECT_EQ(5u, Add());
    EXPECT_EQ(12u, Add());
    // Empty and out-of-range slots are ignored.
    mgr.RemoveIcon(200);
    mgr.RemoveIcon(0xFFFF);
    // Had one of the two calls above put its slot on the free list, this add would get 200 or
    // 0xFFFF instead of the next new slot.
    EXPECT_EQ(13u, Add());
}

// 0xFFFF marks "no icon" in map records and composites, so the registry has to step over it: 65535
// adds fill slots 0 to 0xFFFE, and the next one gets 0x10000.
TEST_F(Registry, SlotFFFFIsNeverGivenOut)
{
    frames.emplace_back(new Frame(1, 1, Rgba(1, 2, 3)));
    TQFrame* f = &frames.back()->frame;
    unsigned last = 0;
    // Adding the same frame again still takes a new slot, so one frame is enough to fill the
    // range.
    for (int i = 0; i < 0xFFFF; ++i) last = mgr.AddIcon(f, -1);
    EXPECT_EQ(0xFFFEu, last);
    EXPECT_EQ(0x10000u, mgr.AddIcon(f, -1));
    EXPECT_EQ(nullptr, mgr.GetEntry(0xFFFF));
    // The 7s show that a failed query leaves its outputs alone. The later answer of 1 is the
    // frame's own size, not the 32 given to Init.
    unsigned short w = 7, h = 7;
    EXPECT_EQ(0, mgr.GetIconFrameSize(0xFFFF, &w, &h));
    EXPECT_EQ(7, w);
    EXPECT_EQ(1, mgr.GetIconFrameSize(0x10000, &w, &h));
    EXPECT_EQ(1, w);
}

// Hot spots are scaled to the icon size, given or taken from the middle.
TEST(RegistryHotSpots, ScaledToTheIconSize)
{
    // The index is a pixel number in the frame: 33 is 1 * 32 + 1, so (1, 1), and a 64-pixel icon
    // doubles it to (2, 2). In the last row the pixel is (63, 63) of 64, and 63 * 16 / 64 = 15.75
    // is cut to 15. Index 1024 is one past the last pixel of a 32 x 32 frame.
    struct Case {
        int icon, frame, index, x, y;
    } cases[] = {
        {64, 32, 33, 2, 2},    // pixel (1, 1) of 32 x 32 at 64 x 64
        {32, 32, 33, 1, 1},
        {32, 32, -1, 16, 16},  // the middle
        {64, 32, -1, 32, 32},  // the middle, scaled too
        {32, 32, 1024, 16, 16},  // past the pixels: the middle
        {16, 64, 64 * 63 + 63, 15, 15},
    };
    ScreenDC dc;
    for (const Case& c : cases) {
        // The icon size is set by Init, so each case gets a manager of its own.
        MapRenderManager mgr;
        mgr.Init(c.icon, c.icon, dc.Get());
        Frame f(c.frame, c.frame, Rgba(0, 0, 0));
        unsigned slot = mgr.AddIcon(&f.frame, c.index);
        // No case expects -5, so an output left unwritten fails the test.
        int x = -5, y = -5;
        EXPECT_EQ(1, mgr.GetIconHotSpot(slot, &x, &y)) << c.index;
        EXPECT_EQ(c.x, x) << "icon " << c.icon << " frame " << c.frame << " index " << c.index;
        EXPECT_EQ(c.y, y) << "icon " << c.icon << " frame " << c.frame << " index " << c.index;
    }
}

TEST_F(Registry, CompositesOfNoIconAndOfOneIcon)
{
    unsigned none = 0xFFFF;
    EXPECT_EQ(-1, mgr.GetCompositeIndex(&none, 1));  // empty registry
    unsigned a = Add();
    EXPECT_EQ(-1, mgr.GetCompositeIndex(&none, 1));
    EXPECT_EQ(-1, mgr.GetCompositeIndex(nullptr, 0));
    // One icon needs no composed picture: the composite index is the icon's own image index.
    int index = mgr.GetImageIndex(a);
    EXPECT_GE(index, 0);
    EXPECT_EQ(index, mgr.GetCompositeIndex(&a, 1));
    EXPECT_EQ(-1, mgr.GetImageIndex(77));
}

TEST_F(Registry, AlphaOfFramePixels)
{
    frames.emplace_back(new Frame(4, 4, Rgba(9, 9, 9, 200)));
    // Row 1, column 2; GetIconAlpha takes the column first, so this pixel is asked for as (2, 1).
    frames.back()->frame.pixels[1 * 4 + 2].a = 0;
    unsigned s = mgr.AddIcon(&frames.back()->frame, -1);
    EXPECT_EQ(200, mgr.GetIconAlpha(s, 0, 0));
    EXPECT_EQ(0, mgr.GetIconAlpha(s, 2, 1));
    // x is checked against the frame width by itself. Used as a plain index, (4, 0) would be pixel
    // 4, which is (0, 1) with alpha 200.
    EXPECT_EQ(0, mgr.GetIconAlpha(s, 4, 0));
    EXPECT_EQ(0, mgr.GetIconAlpha(s, -1, 0));
    EXPECT_EQ(0, mgr.GetIconAlpha(0xFFFF, 0, 0));
}

// A host that is only a geometry.
struct BareHost : IMapRenderHost {};

TEST_F(Registry, RendererMadeAfterSetFontStartsWithIt)
{
    BareHost first, later;
    LOGFONT lf;
    // The memcmp below also covers the bytes after the end of the face name, so they must be
    // zeroed here.
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = 120;
    std::strcpy(lf.lfFaceName, "Arial");
    mgr.SetFont(&first, &lf);  // makes first's renderer and stores the font
    EXPECT_EQ(1, mgr.HasStoredFont());
    mgr.EnsureRenderer(&later, 0);
    // Mode 0 makes the software renderer, which is what lets this unchecked cast hold; a renderer
    // of another mode must not be cast this way.
    GdiMapRenderer* r = static_cast<GdiMapRenderer*>(mgr.FindRenderer(&later));
    ASSERT_NE(nullptr, r);
    ASSERT_NE(nullptr, r->GetCurrentFont());
    EXPECT_EQ(0, std::memcmp(&lf, r->GetCurrentFont(), sizeof lf));
    // A renderer of another mode replaces it: mode 1 is the hardware one.
    mgr.EnsureRenderer(&later, 1);
    ASSERT_NE(nullptr, mgr.FindRenderer(&later));
    EXPECT_EQ(1, mgr.FindRenderer(&later)->GetMode());
    // A mode without a renderer: done, nothing drawn.
    mgr.EnsureRenderer(&later, 7);
    EXPECT_EQ(nullptr, mgr.FindRenderer(&later));
    EXPECT_EQ(1, mgr.DrawIcons(&later, nullptr, 0));
}

// Cells are 32 pixels and map rows count from the bottom, so the vertical edges are flipped. In
// the second case left is 2 * 32 = 64, right 8 * 32 = 256, top (10 - 10) * 32 = 0 and bottom (10 -
// 1) * 32 = 288. In the third the map fills the lower five rows, so top is (10 - 5) * 32 = 160.
TEST(MapClip, OnlyWhenTheMapIsSmallerThanTheView)
{
    struct Case {
        int l, t, r, b, vw, vh, clipped;
        RECT clip;
    } cases[] = {
        {0, 0, 10, 10, 10, 10, 0, {0, 0, 0, 0}},
        {2, 1, 8, 10, 10, 10, 1, {64, 0, 256, 288}},
        {0, 0, 10, 5, 10, 10, 1, {0, 160, 320, 320}},
    };
    for (const Case& c : cases) {
        MapViewGeometry g;
        g.mapLeft = c.l;
        g.mapTop = c.t;
        g.mapRight = c.r;
        g.mapBottom = c.b;
        g.viewWidth = c.vw;
        g.viewHeight = c.vh;
        RECT clip = {0, 0, 0, 0};
        ASSERT_EQ(c.clipped, MapClipRect(g, &clip));
        // Without a clip there is no rectangle to compare.
        if (!c.clipped) continue;
        EXPECT_EQ(c.clip.left, clip.left);
        EXPECT_EQ(c.clip.top, clip.top);
        EXPECT_EQ(c.clip.right, clip.right);
        EXPECT_EQ(c.clip.bottom, clip.bottom);
    }
}

// ---------------------------------------------------------------------------
// The map control on a real window

class Map : public ::testing::Test {
protected:
    ScreenDC dc;
    // Members are destroyed in reverse order, so the control goes before its parent window and
    // before the manager it draws through.
    MapRenderManager mgr;
    std::unique_ptr<ParentWindow> parent;
    std::unique_ptr<CClientMapCtrl> map;
    std::vector<MapIcon> records;
    std::vector<std::unique_ptr<Frame>> frames;
    // What the icon callback answers: 1 for the first request, then 0 unless the control forces
    // it.
    int changed = 1;

    // Builds a w x h control in a slightly larger parent, with no render manager or view yet; each
    // test sets those itself, in the order it needs. The parent is replaced before the control, so
    // an old control must be reset before a second call.
    void Make(int w, int h, IMapElem* elem = nullptr)
    {
        mgr.Init(32, 32, dc.Get());
        parent.reset(new ParentWindow(w + 20, h + 20));
        IMapElem e("map");
        map.reset(new CClientMapCtrl(0, parent->Wnd(), elem ? elem : &e));
        map->SetWindowPos(nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // The control is given a pointer into records, which a later push_back can make stale, so
        // every request hands out the current address and count, even when it reports no change.
        map->getMapIcons = [this](const char*, MapIcon** out, int* count, int, int force) {
            *out = records.data();
            *count = (int)records.size();
            int c = changed || force;
            changed = 0;
            return c;
        };
    }
    unsigned AddIcon(ColRGBA c, int w = 32, int h = 32)
    {
        frames.emplace_back(new Frame(w, h, c));
        return mgr.AddIcon(&frames.back()->frame, -1);
    }
    // Reads in surface pixels, which differ from window pixels when the map is drawn scaled. The
    // cast needs the software renderer to be in use. With no renderer the answer is CLR_INVALID,
    // which equals no RGB value.
    COLORREF SurfacePixel(int x, int y)
    {
        GdiMapRenderer* r = static_cast<GdiMapRenderer*>(mgr.FindRenderer(map.get()));
        return r ? ::GetPixel(r->GetSurfaceDC(), x, y) : CLR_INVALID;
    }
};

TEST_F(Map, LayoutFitsZoomsAndLaysOutIsometricViews)
{
    // Icon size 0 fits the surface to the window and keeps its shape: 480 x 480 in 500 x 400 is
    // limited by the height, so it is drawn 400 x 400 at x (500 - 400) / 2 = 50. Size 64 draws 15
    // * 64 = 960 whatever the window, so the centred offsets go negative: (500 - 960) / 2 = -230
    // and (400 - 960) / 2 = -280. The isometric 320 x 160 is limited by the width: a scale of 500
    // / 320 gives 500 x 250 at y 75.
    struct Case {
        int winW, winH, tileW, tileH, iconSize, format, a, b;
        int surfW, surfH, drawnW, drawnH, drawnX, drawnY;
    } cases[] = {
        {500, 400, 32, 32, 0, 0, 0, 0, 480, 480, 400, 400, 50, 0},
        {500, 400, 32, 32, 64, 0, 0, 0, 480, 480, 960, 960, -230, -280},
        {500, 400, 64, 32, 0, 1, 5, 5, 320, 160, 500, 250, 0, 75},
    };
    for (const Case& c : cases) {
        Make(c.winW, c.winH);
        map->SetIconSize((float)c.iconSize);
        map->SetRenderManager(&mgr);
        map->SetTileSize((unsigned short)c.tileW, (unsigned short)c.tileH);
        if (c.format == 1)
            map->SetView(10, 10, 0, 0, 0, 0, 10, 10, c.a, c.b, 1);  // the map fills the view
        else
            map->SetView(15, 15, 0, 0, 0, 0, 15, 15, 0, 0, 0);
        const MapViewGeometry& g = map->geometry;
        EXPECT_EQ(c.surfW, g.surfaceWidth) << "case " << (&c - cases);
        EXPECT_EQ(c.surfH, g.surfaceHeight) << "case " << (&c - cases);
        EXPECT_EQ(c.drawnW, g.drawnWidth) << "case " << (&c - cases);
        EXPECT_EQ(c.drawnH, g.drawnHeight) << "case " << (&c - cases);
        EXPECT_EQ(c.drawnX, g.drawnX) << "case " << (&c - cases);
        EXPECT_EQ(c.drawnY, g.drawnY) << "case " << (&c - cases);
        // The next Make replaces the parent window first, so the control inside it has to go now.
        map.reset();
    }
}

TEST_F(Map, TextModeOnlyForTopDownMapsWithSixteenPixelCells)
{
    Make(320, 320);
    map->SetRenderManager(&mgr);
    map->SetTileSize(48, 48);
    map->SetView(10, 10, 0, 0, 0, 0, 10, 10, 0, 0, 0);
    map->SetTextMode(1);
    int t = 0;
    map->GetTextMode(t);
    EXPECT_EQ(1, t);
    // Text mode sets the 48-pixel tiles aside: ten cells of 16 give a surface 160 wide.
    EXPECT_EQ(16, map->geometry.cellWidth);
    EXPECT_EQ(160, map->geometry.surfaceWidth);
    map->SetView(10, 10, 0, 0, 0, 0, 10, 10, 2, 2, 1);
    map->GetTextMode(t);
    EXPECT_EQ(0, t);
    // An isometric view turns text mode off by itself, and the cell goes back to the size given to
    // SetTileSize, which must therefore survive text mode.
    EXPECT_EQ(48, map->geometry.cellWidth);
    map->SetTextMode(1);
    map->GetTextMode(t);
    EXPECT_EQ(0, t) << "text mode is refused for an isometric map";
}

TEST_F(Map, RenderModeSwitchKeepsTheSkinsColoursAndFont)
{
    IMapElem e("map");
    e.textColor = IColor(10, 20, 30);
    e.backColor = IColor(0, 0, 90);
    e.fontFamily = "Arial";
    e.fontSize = IValue(14);
    Make(96, 96, &e);
    map->SetRenderManager(&mgr);
    map->SetView(3, 3, 0, 0, 0, 0, 3, 3, 0, 0, 0);
    map->SetRenderMode(0);   // as the first paint does
    unsigned long colour = 0;
    // Starts as 1 so that the 0 expected below has to be written by the call.
    int isDefault = 1;
    map->GetFgCol(colour, isDefault);
    EXPECT_EQ(RGB(10, 20, 30), colour);
    EXPECT_EQ(0, isDefault);
    map->GetBgCol(colour, isDefault);
    EXPECT_EQ(RGB(0, 0, 90), colour);
    CString family, style;
    int size = 0;
    map->GetFont(family, size, style);
    EXPECT_STREQ("Arial", family);
    EXPECT_EQ(14, size);
    // There are no records, so the frame is background everywhere and pixel (1, 1) shows it.
    map->RedrawNow();
    EXPECT_EQ(RGB(0, 0, 90), SurfacePixel(1, 1)) << "the frame's background is the skin's";
}

TEST_F(Map, NothingIsHitBeforeTheFirstLayout)
{
    Make(0, 0);
    records.push_back(Record(0, 0, 0xFFFF, Cid(1, 1)));
    // Starts as a real object, so the null check shows that a miss clears the output.
    Cid cid(5, 5);
    int tx, ty, ix, iy;
    EXPECT_EQ(0, map->HitCid(CPoint(0, 0), cid, tx, ty, ix, iy));
    EXPECT_TRUE(cid.IsNull());
    EXPECT_EQ(0, map->PixelToTile(0, 0, &tx, &ty, &ix, &iy));
    std::vector<Cid> cids;
    EXPECT_EQ(0, map->CidsAtPoint(0, 0, cids));
}

// A 10 x 10 view of 32-pixel tiles drawn at half size (160 x 160).
class HitMap : public Map {
protected:
    void SetUp() override
    {
        Make(160, 160);
        map->SetRenderManager(&mgr);
        map->SetView(10, 10, 0, 0, 0, 0, 10, 10, 0, 0, 0);
        map->getMouseOpacity = [this](Cid c) { return opacity[c.id]; };
    }
    // Mouse opacity by object id, so ids must stay below 400. 0 is never hit, 1 is hit where the
    // icon's pixel is opaque, and 2 is hit anywhere in the box. Ids not set by a test stay at 0.
    int opacity[400] = {0};
    // Takes window pixels. The 320-pixel surface is drawn at 160, so each coordinate doubles: 33
    // is surface 66. A miss comes back as a null object, and the tile and offset outputs are
    // optional.
    Cid Hit(int x, int y, int* tx = nullptr, int* ty = nullptr, int* ix = nullptr, int* iy = nullptr)
    {
        Cid cid;
        int a, b, c, d;
        map->HitCid(CPoint(x, y), cid, a, b, c, d);
        if (tx) *tx = a;
        if (ty) *ty = b;
        if (ix) *ix = c;
        if (iy) *iy = d;
        return cid;
    }
};

TEST_F(HitMap, OpacityFillTilesAndExtraRecords)
{
    Frame half(32, 32, Rgba(0, 255, 0));
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x) half.frame.pixels[y * 32 + x].a = 0;  // right half clear
    unsigned s = mgr.AddIcon(&half.frame, -1);
    // Tile (1, 1) top-left: object 1 below, object 2 (by alpha) above.
    records.push_back(Record(0, 0, s, Cid(1, 1)));
    // Records are searched from the last to the first, so the one added later lies on top.
    records.push_back(Record(0, 0, s, Cid(2, 1)));
    opacity[1] = 2;
    opacity[2] = 1;
    EXPECT_EQ(2u, Hit(2, 2).id) << "opaque pixel of the upper icon";
    // Window (12, 2) is surface (24, 4), in the clear half of both icons. Object 1 is still hit
    // because opacity 2 counts its whole box.
    EXPECT_EQ(1u, Hit(12, 2).id) << "a transparent pixel falls through";
    opacity[2] = 0;
    EXPECT_EQ(1u, Hit(2, 2).id) << "a transparent object is never hit";
    // A fill tile over the objects stops the walk.
    records.push_back(Record(0, 0, 0xFFFF, Cid(3, 1), 32, 32, MAPICON_FILL));
    EXPECT_TRUE(Hit(2, 2).IsNull());
    records.pop_back();
    // An extra record reports offsets from the object's main record.
    records.clear();
    records.push_back(Record(64, 64, s, Cid(4, 1)));
    // The main box covers y 64 to 95 and this one y 32 to 95, so the two overlap and only y 32 to
    // 63 belongs to the extra record alone.
    records.push_back(Record(64, 32, s, Cid(4, 1), 32, 64, MAPICON_EXTRA));
    opacity[4] = 2;
    int tx, ty, ix, iy;
    EXPECT_EQ(4u, Hit(33, 20, &tx, &ty, &ix, &iy).id);  // surface (66, 40): the extra box only
    // Counted from 1 at the main record's left edge: 66 - 64 + 1.
    EXPECT_EQ(3, ix);
    // Measured upwards from the main record's bottom edge, 96, so a point above the main box gives
    // more than its height of 32: here 56.
    EXPECT_EQ(64 + 32 - 40, iy);
}

TEST_F(HitMap, TilesFromTheBottomAndScreenObjects)
{
    int tx, ty, ix, iy;
    // Window y 159 is surface y 318, in the lowest row, and rows count up from the bottom, so this
    // is tile 1.
    ASSERT_EQ(1, map->PixelToTile(0, 159, &tx, &ty, &ix, &iy));
    EXPECT_EQ(1, tx);
    EXPECT_EQ(1, ty);
    ASSERT_EQ(1, map->PixelToTile(159, 0, &tx, &ty, &ix, &iy));
    EXPECT_EQ(10, tx);
    EXPECT_EQ(10, ty);
    EXPECT_EQ(31, ix);   // surface x 318: 30 into its tile, 1-based
    EXPECT_EQ(32, iy);   // the top row of the tile
    // Valid x values run from 0 to 159, so 160 is the first one outside the drawn map.
    EXPECT_EQ(0, map->PixelToTile(160, 0, &tx, &ty, &ix, &iy));
    MapIcon screen = Record(288, 0, 0xFFFF, Cid(9, 1), 32, 32, MAPICON_SCREEN);
    records.push_back(screen);
    opacity[9] = 2;
    // Window (150, 5) is surface (300, 10), inside the box. Record gave this object tile 10, 1,
    // but a screen object belongs to no map tile and the hit reports -1 for both.
    EXPECT_EQ(9u, Hit(150, 5, &tx, &ty).id);
    EXPECT_EQ(-1, tx);
    EXPECT_EQ(-1, ty);
}

TEST_F(HitMap, ObjectMenuGetsTheTopmost256)
{
    // Opacity is 0 for all of these ids, so the menu list takes objects that a click would pass
    // through.
    for (int i = 0; i < 300; ++i) records.push_back(Record(0, 0, 0xFFFF, Cid(i, 1)));
    records.push_back(Record(0, 0, 0xFFFF, Cid(299, 1)));  // twice: listed once
    std::vector<Cid> cids;
    ASSERT_EQ(256, map->CidsAtPoint(3, 3, cids));
    EXPECT_EQ(299u, cids[0].id);
    // The list runs down from 299, and 299 - 255 = 44. Had the repeated record taken a place, this
    // would be 45.
    EXPECT_EQ(44u, cids[255].id);
    // In menu mode a right click opens the object menu with them.
    RecEvents events;
    map->SetClientEventHandler(&events);
    // SendMessage returns after the control has handled the message, so the recorded calls can be
    // read straight away.
    map->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
    map->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_FALSE(events.calls.empty());
    EXPECT_EQ("OnObjectMenu 256", events.calls.back());
}

TEST_F(HitMap, ClicksReachTheHandler)
{
    RecEvents events;
    map->SetClientEventHandler(&events);
    // The reported tile 2,10 is the record's own: 32 / 32 + 1 and 288 / 32 + 1. The click at
    // window (20, 150) is surface (40, 300), inside this box.
    records.push_back(Record(32, 32 * 9, 0xFFFF, Cid(7, 2)));
    opacity[7] = 2;
    map->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 150));
    map->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 150));
    std::vector<std::string> expect = {"OnDragStart 7:2 2,10 map", "OnMouseUp 7:2 2,10 "};
    std::vector<std::string> got;
    // Other mouse reports may come between these two, so just the drag start and the release are
    // compared, in order.
    for (const std::string& c : events.calls)
        if (c.rfind("OnDragStart", 0) == 0 || c.rfind("OnMouseUp", 0) == 0) got.push_back(c);
    EXPECT_EQ(expect, got);
    // A release outside the window: no object, no tile, no window.
    events.calls.clear();
    map->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(400, 400));
    ASSERT_FALSE(events.calls.empty());
    EXPECT_EQ("OnMouseUp 0:65535 -1,-1 ", events.calls.back());
    EXPECT_EQ(nullptr, events.lastWnd);
}

// ---------------------------------------------------------------------------
// Pixels of the software renderer

TEST_F(Map, IconsAndFillTilesOnTheSurface)
{
    Make(64, 64);
    map->SetRenderManager(&mgr);
    // Two tiles of 32 in a 64-pixel window are drawn at full size, so surface and window pixels
    // are the same here.
    map->SetView(2, 2, 0, 0, 0, 0, 2, 2, 0, 0, 0);
    map->SetBgCol(RGB(0, 0, 80), 0);
    unsigned red = AddIcon(Rgba(255, 0, 0));
    records.push_back(Record(0, 0, red, Cid(1, 1)));
    records.push_back(Record(32, 32, red, Cid(2, 1)));
    records.push_back(Record(32, 32, 0xFFFF, Cid(3, 1), 32, 32, MAPICON_FILL));
    map->RedrawNow();
    EXPECT_EQ(RGB(255, 0, 0), SurfacePixel(5, 5));
    EXPECT_EQ(RGB(0, 0, 80), SurfacePixel(40, 5));
    EXPECT_EQ(RGB(0, 0, 80), SurfacePixel(40, 40)) << "the fill tile covers the icon";
    int w = 0, h = 0;
    // The captured buffer belongs to the caller, which frees it.
    ColRGBA* px = map->CapturePixels(&w, &h);
    ASSERT_NE(nullptr, px);
    EXPECT_EQ(64, w);
    EXPECT_EQ(255, px[5 * 64 + 5].r);
    free(px);
}

TEST_F(Map, TextNeedsAlphaFromTheTopBitAndTextModeCentres)
{
    Make(64, 64);
    map->SetRenderManager(&mgr);
    map->SetView(4, 4, 0, 0, 0, 0, 4, 4, 0, 0, 0);
    map->RedrawNow();
    MapRenderer* r = mgr.FindRenderer(map.get());
    ASSERT_NE(nullptr, r);
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = 200;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Arial");
    // Counts pure white pixels; x1 and y1 are not included. Smoothed glyph edges can have other
    // shades, so the checks ask for a minimum and not an exact count.
    auto whiteIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (SurfacePixel(x, y) == RGB(255, 255, 255)) ++n;
        return n;
    };
    // Alpha is the top byte of the colour, and its top bit decides. This draw comes before the
    // visible one, because white left by that one would spoil the count of 0.
    r->DrawText("MMM", &lf, 0x7FFFFFFFu, 0, 0);
    EXPECT_EQ(0, whiteIn(0, 0, 128, 40)) << "alpha 0x7F draws nothing";
    r->DrawText("MMM", &lf, 0x80FFFFFFu, 0, 0);
    EXPECT_GT(whiteIn(0, 0, 128, 40), 20) << "alpha 0x80 draws";
    // A text-mode frame: one character centred in its 16-pixel cell; a blank
    // only fills its cell.
    map->SetTextMode(1);
    MapIcon cells[2];
    std::memset(cells, 0, sizeof cells);
    cells[0].cellX = 1;
    cells[0].character = 'W';
    cells[0].textColor[0] = cells[0].textColor[1] = cells[0].textColor[2] = 255;
    cells[1].cellX = 2;
    cells[1].character = ' ';
    cells[1].backColor[1] = 200;
    // Fetched again, since changing the mode may have replaced the renderer.
    r = mgr.FindRenderer(map.get());
    ASSERT_EQ(1, r->DrawTextCells(cells, 2));
    // Cell 1 covers x 16 to 31. Ink on both sides of its middle, 24, shows the character is
    // centred and not set against the left edge.
    int left = whiteIn(16, 0, 24, 16), right = whiteIn(24, 0, 32, 16);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // White outside cell 1 must be gone too, including what the earlier "MMM" left on the surface.
    EXPECT_EQ(0, whiteIn(0, 0, 16, 16) + whiteIn(32, 0, 64, 16));
    // Cell 2 covers x 32 to 47, so this is its middle; the blank has just its green back colour to
    // show.
    EXPECT_EQ(RGB(0, 200, 0), SurfacePixel(40, 8));
}

TEST_F(Registry, CompositeCacheHitMissAndRelease)
{
    unsigned red = Add();
    frames.emplace_back(new Frame(32, 32, Rgba(0, 0, 255)));
    for (int i = 0; i < 32 * 16; ++i) frames.back()->frame.pixels[i].a = 0;  // top half clear
    unsigned blueBottom = mgr.AddIcon(&frames.back()->frame, -1);
    GdiMapRenderer* shared = mgr.GetSharedRenderer();
    // Slots are listed from the bottom up. In ab the half-clear blue lies over the red and lets it
    // show; in ba the solid red covers the blue.
    unsigned ab[2] = {red, blueBottom}, ba[2] = {blueBottom, red};
    int first = mgr.GetCompositeIndex(ab, 2);
    ASSERT_GE(first, 0);
    // The count is kept to show that a repeated request adds no image to the list.
    int images = mgr.GetImageList()->GetImageCount();
    EXPECT_EQ(first, mgr.GetCompositeIndex(ab, 2)) << "cache hit";
    EXPECT_EQ(images, mgr.GetImageList()->GetImageCount());
    int other = mgr.GetCompositeIndex(ba, 2);
    EXPECT_NE(first, other) << "another order is another image";
    EXPECT_EQ(2, shared->GetCompositeCount());
    // The composite shows red on top, blue below it.
    HDC mem = ::CreateCompatibleDC(dc.Get()->GetSafeHdc());
    HBITMAP bmp = ::CreateCompatibleBitmap(dc.Get()->GetSafeHdc(), 32, 32);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    CDC cdc;
    cdc.Attach(mem);
    shared->GetMainList()->DrawEx(&cdc, first, POINT{0, 0}, ILD_NORMAL);
    EXPECT_EQ(RGB(0, 0, 255), ::GetPixel(mem, 5, 25));
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(mem, 5, 5));
    // Detached first, so that the handle is deleted once, by DeleteDC below, and not again by the
    // CDC.
    cdc.Detach();
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    // Releasing an icon drops every composite that holds it.
    mgr.RemoveIcon(red);
    // Both orders contain the red icon, so both composites go.
    EXPECT_EQ(0, shared->GetCompositeCount());
}

// ---------------------------------------------------------------------------
// The skin map control's parameters

// Records the window-side setters an update reaches.
class RecMap : public CIMapCtrl {
public:
    using CIMapCtrl::CIMapCtrl;
    std::vector<float> iconSizes;
    void SetIconSize(float v) override
    {
        // The value is recorded and then passed on, so the control really changes and a later
        // Update compares with the true size.
        iconSizes.push_back(v);
        CIMapCtrl::SetIconSize(v);
    }
};

TEST(SkinMap, IconSizeColoursAndDefaults)
{
    ParentWindow parent(400, 400);
    IMapElem e("m");
    RecMap map(0, parent.Wnd(), &e);
    CRect r;
    map.GetWindowRect(&r);
    EXPECT_EQ(352, r.Width());
    EXPECT_EQ(352, r.Height());
    CString saved;
    map.GetSavedParams(saved);
    EXPECT_STREQ("icon-size", saved);
    EXPECT_EQ(0xFFFF, map.GetDlgCtrlID());

    struct Case {
        float in;
        int isFloat;
        float out;
    } sizes[] = {{32.0f, 0, 32.0f}, {32.5f, 1, 32.5f}, {0.0f, 0, 0.0f}};
    // A whole number is stored as an integer value and a fraction as a float, which isFloat shows;
    // both read back unchanged.
    for (const Case& c : sizes) {
        map.SetIconSize(c.in);
        float got = -1;
        map.GetIconSize(got);
        EXPECT_EQ(c.out, got);
        EXPECT_EQ(c.isFloat, map.GetMapElem()->iconSize.isFloat) << c.in;
    }
    // An update below the 1e-6 difference calls no setter.
    map.SetIconSize(32.0f);
    // The direct calls above were recorded as well, so the list is emptied to leave what Update
    // does.
    map.iconSizes.clear();
    // A copy of the control's own element, so the icon size is the one difference Update can find.
    IMapElem next(*map.GetMapElem());
    next.iconSize = IValue(32.0000001f);
    map.Update(&next, 0);
    EXPECT_TRUE(map.iconSizes.empty());
    next.iconSize = IValue(33);
    map.Update(&next, 0);
    ASSERT_EQ(1u, map.iconSizes.size());
    EXPECT_EQ(33.0f, map.iconSizes[0]);

    // White text and black background are the defaults, whichever way given.
    unsigned long colour = 1;
    int isDefault = 0;
    map.GetFgCol(colour, isDefault);
    EXPECT_EQ(0xFFFFFFu, colour);
    EXPECT_EQ(1, isDefault);
    map.SetFgCol(0x102030, 0);
    map.GetFgCol(colour, isDefault);
    EXPECT_EQ(0x102030u, colour);
    EXPECT_EQ(0, isDefault);
    // The default flag follows the value and not who set it: white given by hand counts as the
    // default again.
    map.SetFgCol(0xFFFFFF, 0);
    map.GetFgCol(colour, isDefault);
    EXPECT_EQ(1, isDefault);
    map.SetBgCol(0x405060, 0);
    map.GetBgCol(colour, isDefault);
    EXPECT_EQ(0x405060u, colour);
    EXPECT_EQ(0, isDefault);
    map.SetBgCol(0, 0);
    map.GetBgCol(colour, isDefault);
    EXPECT_EQ(0u, colour);
    EXPECT_EQ(1, isDefault);
    CString name;
    EXPECT_EQ(0, map.GetDragDropName(CPoint(1, 1), name));
}

// ---------------------------------------------------------------------------
// Render results

// A hardware renderer that fails every operation.
class FailingRenderer : public MapRenderer {
public:
    // Reports the hardware mode truthfully, so the manager and control treat it as that renderer;
    // the zeros below are the failures they have to handle.
    int GetMode() override { return 1; }
    int ReleaseAll() override { return 0; }
    int ReleaseIcon(IconRegistryEntry*) override { return 0; }
    int Validate() override { return 0; }
    int ResetSurface() override { return 0; }
    int CapturePixels(ColRGBA**, int*, int*) override { return 0; }
    int SetFont(const LOGFONT*) override { return 0; }
    int SetTextColor(COLORREF) override { return 0; }
    int SetBackColor(COLORREF) override { return 0; }
    int DrawIcons(const MapIcon*, int, MapRenderManager*) override { return 0; }
    int DrawTextCells(const MapIcon*, int) override { return 0; }
    int Present() override { return 0; }
    SIZE MeasureText(const char*, const LOGFONT*, int*) override { return SIZE{0, 0}; }
    void DrawText(const char*, const LOGFONT*, unsigned, int, int) override {}
    INT_PTR CreateImage(PixBits*) override { return -1; }
    void DrawImage(INT_PTR, int, int) override {}
};

// Global so that the message hook can reach it without a capture.
std::vector<std::string> g_messages;

TEST_F(Map, HardwareFailureFallsBackToSoftwareWithOneMessagePerProcess)
{
    Make(100, 100);
    // Only mode 1 is replaced. Other modes go to the default maker, so the fall back to mode 0
    // finds a working renderer.
    mgr.makeRenderer = [](MapRenderManager* m, IMapRenderHost* host, int mode) -> MapRenderer* {
        if (mode == 1) return new FailingRenderer;
        return MapRenderManager::DefaultMaker(m, host, mode);
    };
    CClientMapCtrl::showMessage = [](const char* title, const char* text) {
        g_messages.push_back(std::string(title) + "|" + text);
    };
    // The flag is shared by all maps in the process, so it is cleared here in case an earlier test
    // has already shown the message.
    CClientMapCtrl::fallbackShown = 0;
    // FailingRenderer sets no error text of its own, so this one is what the message must end up
    // quoting.
    MapRendererError = "No device";
    map->SetRenderManager(&mgr);
    map->SetView(3, 3, 0, 0, 0, 0, 3, 3, 0, 0, 0);
    // The switch itself meets the failure, so the control is back in mode 0 by the time the call
    // returns.
    map->SetRenderMode(1);
    EXPECT_EQ(0, map->GetRenderMode());
    ASSERT_NE(nullptr, mgr.FindRenderer(map.get()));
    EXPECT_EQ(0, mgr.FindRenderer(map.get())->GetMode());
    ASSERT_EQ(1u, g_messages.size());
    EXPECT_EQ(0u, g_messages[0].find("Hardware Rendering|Unable to render graphics in DirectX."));
    EXPECT_NE(std::string::npos, g_messages[0].find("\"Options && Messages\""));
    EXPECT_NE(std::string::npos, g_messages[0].find("\n\nDX error message: No device"));
    // A second map failing later falls back silently.
    ParentWindow other(50, 50);
    IMapElem e("other");
    CClientMapCtrl second(0, other.Wnd(), &e);
    second.SetRenderManager(&mgr);
    second.SetRenderMode(1);
    EXPECT_EQ(0, second.GetRenderMode());
    EXPECT_EQ(1u, g_messages.size());
    // The hook is static and outlives the test, so it is taken out again.
    CClientMapCtrl::showMessage = nullptr;
}

}  // namespace
