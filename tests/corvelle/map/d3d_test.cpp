// The hardware map renderer: without its libraries (through the loader seam),
// with Wine's Direct3D on this display (a known texture read back, a lost
// device, text measured, the same map drawn by both renderers), and the map
// text layout and cache over a fixed-width renderer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../paneloft/controls/fixture.h"
#include "map/ClientMapCtrl.h"
#include "map/D3DMapRenderer.h"
#include "map/GdiMapRenderer.h"
#include "map/MapRenderManager.h"
#include "map/MapTextCache.h"
#include "mirelith/icons.h"
#include "mirelith/pixels.h"

namespace {

ColRGBA Px(int r, int g, int b, int a = 255)
{
    ColRGBA c;
    c.r = (uint8_t)r;
    c.g = (uint8_t)g;
    c.b = (uint8_t)b;
    c.a = (uint8_t)a;
    return c;
}

struct Frame {
    TQFrame frame;
    Frame(int w, int h, ColRGBA c)
    {
        frame.pixels = static_cast<ColRGBA*>(malloc(sizeof(ColRGBA) * w * h));
        for (int i = 0; i < w * h; ++i) frame.pixels[i] = c;
        frame.width = w;
        frame.height = h;
        frame.pixelCount = w * h;
        frame.hotSpot = -1;
    }
};

MapIcon Rec(int px, int py, unsigned slot, int flags = 0)
{
    MapIcon r;
    std::memset(&r, 0, sizeof r);
    r.pixelX = (int16_t)px;
    r.pixelY = (int16_t)py;
    r.boxWidth = r.boxHeight = 32;
    r.slot = slot;
    r.flags = (uint8_t)flags;
    r.tileX = (int16_t)(px / 32 + 1);
    r.tileY = (int16_t)(py / 32 + 1);
    return r;
}

// A host on a real window of the surface's size.
struct WindowHost : IMapRenderHost {
    ParentWindow window;
    explicit WindowHost(int w, int h) : window(w, h)
    {
        geometry.window = window.Wnd();
        geometry.surfaceWidth = geometry.drawnWidth = w;
        geometry.surfaceHeight = geometry.drawnHeight = h;
        geometry.viewWidth = w / 32;
        geometry.viewHeight = h / 32;
        geometry.mapRight = w / 32;
        geometry.mapBottom = h / 32;
    }
    LOGFONT* GetFont(LOGFONT* out) override
    {
        std::memset(out, 0, sizeof *out);
        out->lfHeight = 100;
        out->lfWeight = 400;
        std::strcpy(out->lfFaceName, "Arial");
        return out;
    }
};

int MissingLibraries(D3DApi* api) { return LoadD3DApiFrom(api, "no_such_d3d9.dll", "no_such_d3dx9_"); }

TEST(D3DRenderer, WithoutTheLibrariesEveryCallFailsAndThenSaysNoDevice)
{
    D3DMapRenderer::loader = MissingLibraries;
    WindowHost host(64, 64);
    D3DMapRenderer r(&host);
    MapRendererError = "";
    EXPECT_EQ(MAPR_ERROR, r.DrawIcons(nullptr, 0, nullptr));
    EXPECT_STREQ("Unable to load library", MapRendererError);
    EXPECT_TRUE(r.IsDisabled());
    ColRGBA* px = nullptr;
    int w = 0, h = 0;
    for (int call = 0; call < 4; ++call) {
        MapRendererError = "";
        int result = call == 0 ? r.DrawIcons(nullptr, 0, nullptr)
                   : call == 1 ? r.ResetSurface()
                   : call == 2 ? r.CapturePixels(&px, &w, &h)
                               : r.Present();
        EXPECT_EQ(MAPR_ERROR, result) << call;
        EXPECT_STREQ("No device", MapRendererError) << call;
    }
    EXPECT_EQ(nullptr, px);
    EXPECT_EQ(MAPR_ERROR, r.SetFont(nullptr));        // no device: no text
    EXPECT_EQ(MAPR_UNSUPPORTED, r.DrawTextCells(nullptr, 0));
    SIZE none = r.MeasureText("a b", nullptr, nullptr);
    EXPECT_EQ(0, none.cx);
    D3DMapRenderer::loader = LoadD3DApi;
}

// A renderer on a real device, or the reason there is none.
class Hardware : public ::testing::Test {
protected:
    void SetUp() override { D3DMapRenderer::loader = LoadD3DApi; }
    // 1 when the device came up; else the test is skipped with the error.
    bool Up(D3DMapRenderer& r)
    {
        MapRendererError = "";
        int result = r.ResetSurface();
        if (result != MAPR_DONE) {
            reason = (const char*)MapRendererError;
            return false;
        }
        return true;
    }
    std::string reason;
};

// A lost device answers 3 and draws nothing; once it can be reset the next
// call resets it and draws.
class LosingRenderer : public D3DMapRenderer {
public:
    using D3DMapRenderer::D3DMapRenderer;
    std::vector<HRESULT> levels;   // given out first to last, then the device's own
protected:
    HRESULT TestCooperativeLevel() override
    {
        if (!levels.empty()) {
            HRESULT h = levels.front();
            levels.erase(levels.begin());
            return h;
        }
        return D3DMapRenderer::TestCooperativeLevel();
    }
};

TEST_F(Hardware, AKnownTextureReadsBackInRgbaOrder)
{
    WindowHost host(64, 64);
    D3DMapRenderer r(&host);
    if (!Up(r)) GTEST_SKIP() << "no Direct3D device on this display: " << reason;
    MapRenderManager mgr;
    CDC dc;
    dc.Attach(::GetDC(nullptr));
    mgr.Init(32, 32, &dc);
    Frame red(32, 32, Px(200, 40, 10)), half(32, 32, Px(0, 0, 255, 128));
    unsigned a = mgr.AddIcon(&red.frame, -1), b = mgr.AddIcon(&half.frame, -1);
    r.SetBackColor(RGB(0, 100, 0));
    std::vector<MapIcon> recs = {Rec(0, 0, a), Rec(32, 0, b), Rec(0, 32, 0xFFFF, MAPICON_FILL)};
    EXPECT_EQ(MAPR_DONE, r.DrawIcons(recs.data(), (int)recs.size(), &mgr));
    ColRGBA* px = nullptr;
    int w = 0, h = 0;
    ASSERT_EQ(MAPR_DONE, r.CapturePixels(&px, &w, &h));
    ASSERT_EQ(64, w);
    ASSERT_EQ(64, h);
    auto at = [&](int x, int y) { return px[y * w + x]; };
    EXPECT_EQ(200, at(5, 5).r);
    EXPECT_EQ(40, at(5, 5).g);
    EXPECT_EQ(10, at(5, 5).b);
    EXPECT_NEAR(128, at(40, 5).b, 3);      // half blue over the dark green back
    EXPECT_NEAR(50, at(40, 5).g, 3);
    EXPECT_EQ(100, at(40, 40).g);          // the back colour
    EXPECT_EQ(0, at(40, 40).r);
    free(px);
    // Both icons share an atlas page: one draw call for them, one for the fill.
    EXPECT_LE(r.GetLastBatchCount(), 2);
    ::ReleaseDC(nullptr, dc.Detach());

    // A lost device: 3 and nothing drawn; then reset and drawn again.
    LosingRenderer lost(&host);
    if (!Up(lost)) GTEST_SKIP() << reason;
    lost.levels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    EXPECT_EQ(MAPR_DEVICE_LOST, lost.DrawIcons(recs.data(), (int)recs.size(), &mgr));
    EXPECT_FALSE(lost.IsDisabled());
    EXPECT_EQ(MAPR_DONE, lost.DrawIcons(recs.data(), (int)recs.size(), &mgr));
    ASSERT_EQ(MAPR_DONE, lost.CapturePixels(&px, &w, &h));
    EXPECT_EQ(200, px[5 * w + 5].r);
    free(px);
}

TEST_F(Hardware, ABlankMeasuresLikeADot)
{
    WindowHost host(64, 64);
    D3DMapRenderer r(&host);
    if (!Up(r)) GTEST_SKIP() << "no Direct3D device on this display: " << reason;
    ASSERT_EQ(MAPR_DONE, r.SetFont(nullptr));
    LOGFONT lf;
    host.GetFont(&lf);
    int ascent = -1;
    SIZE blanks = r.MeasureText("a b c", &lf, &ascent);
    SIZE dots = r.MeasureText("a.b.c", &lf, nullptr);
    EXPECT_GT(blanks.cx, 0);
    EXPECT_EQ(dots.cx, blanks.cx);
    EXPECT_GT(ascent, 0);
    SIZE none = r.MeasureText(nullptr, &lf, nullptr);
    EXPECT_EQ(0, none.cx + none.cy);
}

// The same map, drawn by the map control in software and in hardware,
// captured from each renderer: the pixels agree within a small tolerance.
TEST_F(Hardware, BothRenderersDrawTheSameMap)
{
    {
        WindowHost probe(32, 32);
        D3DMapRenderer r(&probe);
        if (!Up(r)) GTEST_SKIP() << "no Direct3D device on this display: " << reason;
    }
    CDC dc;
    dc.Attach(::GetDC(nullptr));
    MapRenderManager mgr;
    mgr.Init(32, 32, &dc);
    std::vector<std::unique_ptr<Frame>> frames;
    std::vector<unsigned> slots;
    const ColRGBA colours[] = {Px(255, 0, 0), Px(0, 200, 0, 200), Px(20, 40, 250, 90), Px(250, 250, 0, 255)};
    for (const ColRGBA& c : colours) {
        frames.emplace_back(new Frame(32, 32, c));
        slots.push_back(mgr.AddIcon(&frames.back()->frame, -1));
    }
    std::vector<MapIcon> recs;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            recs.push_back(Rec(x * 32, y * 32, slots[(x + y) % 4]));
            if ((x + y) % 2) recs.push_back(Rec(x * 32 + 8, y * 32 + 8, slots[2]));   // translucent on top
        }
    ParentWindow parent(140, 140);
    IMapElem e("map");
    CClientMapCtrl map(0, parent.Wnd(), &e);
    map.SetWindowPos(nullptr, 0, 0, 96, 96, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    map.getMapIcons = [&](const char*, MapIcon** out, int* count, int, int) {
        *out = recs.data();
        *count = (int)recs.size();
        return 1;
    };
    map.SetRenderManager(&mgr);
    map.SetView(3, 3, 0, 0, 0, 0, 3, 3, 0, 0, 0);
    map.SetBgCol(RGB(30, 30, 30), 0);
    // A map made in hardware mode before its view is known, as the client
    // makes them: the device starts without a surface and grows with the view.
    CClientMapCtrl::initialRenderMode = 1;
    CClientMapCtrl early(0, parent.Wnd(), &e);
    CClientMapCtrl::initialRenderMode = 0;
    early.SetWindowPos(nullptr, 0, 0, 96, 96, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    early.getMapIcons = map.getMapIcons;
    early.SetRenderManager(&mgr);
    early.RedrawNow();
    early.SetView(3, 3, 0, 0, 0, 0, 3, 3, 0, 0, 0);
    early.SetBgCol(RGB(30, 30, 30), 0);
    early.RedrawNow();
    EXPECT_EQ(1, early.GetRenderMode());
    std::vector<ColRGBA> shots[3];
    int w[2] = {0, 0}, h[2] = {0, 0};
    for (int mode = 0; mode < 2; ++mode) {
        map.SetRenderMode(mode);
        ASSERT_EQ(mode, map.GetRenderMode());
        map.RedrawNow();
        ColRGBA* px = map.CapturePixels(&w[mode], &h[mode]);
        ASSERT_NE(nullptr, px) << mode << " " << (const char*)MapRendererError;
        shots[mode].assign(px, px + w[mode] * h[mode]);
        free(px);
    }
    {
        int ew = 0, eh = 0;
        ColRGBA* px = early.CapturePixels(&ew, &eh);
        ASSERT_NE(nullptr, px) << (const char*)MapRendererError;
        EXPECT_EQ(w[1], ew);
        shots[2].assign(px, px + ew * eh);
        free(px);
        EXPECT_EQ(shots[1].size(), shots[2].size());
        int diff = 0;
        for (size_t i = 0; i < shots[2].size() && i < shots[1].size(); ++i)
            diff += shots[1][i].r != shots[2][i].r || shots[1][i].g != shots[2][i].g;
        EXPECT_EQ(0, diff);
    }
    ASSERT_EQ(w[0], w[1]);
    ASSERT_EQ(h[0], h[1]);
    int worst = 0;
    for (size_t i = 0; i < shots[0].size(); ++i) {
        worst = std::max(worst, std::abs(shots[0][i].r - shots[1][i].r));
        worst = std::max(worst, std::abs(shots[0][i].g - shots[1][i].g));
        worst = std::max(worst, std::abs(shots[0][i].b - shots[1][i].b));
    }
    EXPECT_LE(worst, 4);
    ::ReleaseDC(nullptr, dc.Detach());
}

// Text mode is drawn in software; leaving it returns a hardware map to
// hardware.
TEST_F(Hardware, LeavingTextModeReturnsToHardware)
{
    {
        WindowHost probe(32, 32);
        D3DMapRenderer r(&probe);
        if (!Up(r)) GTEST_SKIP() << "no Direct3D device on this display: " << reason;
    }
    CDC dc;
    dc.Attach(::GetDC(nullptr));
    MapRenderManager mgr;
    mgr.Init(32, 32, &dc);
    ParentWindow parent(140, 140);
    IMapElem e("map");
    CClientMapCtrl::initialRenderMode = 1;
    CClientMapCtrl map(0, parent.Wnd(), &e);
    CClientMapCtrl::initialRenderMode = 0;
    map.SetWindowPos(nullptr, 0, 0, 96, 96, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    std::vector<MapIcon> recs;
    map.getMapIcons = [&](const char*, MapIcon** out, int* count, int, int) {
        *out = recs.data();
        *count = (int)recs.size();
        return 1;
    };
    map.SetRenderManager(&mgr);
    map.SetView(3, 3, 0, 0, 0, 0, 3, 3, 0, 0, 0);
    ASSERT_EQ(1, map.GetRenderMode());
    map.SetTextMode(1);
    map.RedrawNow();
    EXPECT_EQ(0, map.GetRenderMode());
    map.SetTextMode(0);
    EXPECT_EQ(1, map.GetRenderMode());
    ASSERT_NE(nullptr, mgr.FindRenderer(&map));
    EXPECT_EQ(1, mgr.FindRenderer(&map)->GetMode());
    // A map switched to software by hand stays there after text mode.
    map.SetRenderMode(0);
    map.SetTextMode(1);
    map.RedrawNow();
    map.SetTextMode(0);
    EXPECT_EQ(0, map.GetRenderMode());
    ::ReleaseDC(nullptr, dc.Detach());
}

// A software control renderer's map texts go when the shared renderer
// empties its image list (their pictures are images of that list).
TEST(SoftwareMapText, TextsGoWithTheSharedImages)
{
    CDC dc;
    dc.Attach(::GetDC(nullptr));
    MapRenderManager mgr;
    mgr.Init(32, 32, &dc);
    Frame grass(32, 32, Px(0, 160, 0));
    unsigned slot = mgr.AddIcon(&grass.frame, -1);
    ParentWindow parent(140, 140);
    IMapElem e("map");
    CClientMapCtrl map(0, parent.Wnd(), &e);
    map.SetWindowPos(nullptr, 0, 0, 96, 96, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    std::vector<MapIcon> recs = {Rec(0, 0, slot)};
    recs[0].text = "a sign";
    recs[0].textWidth = 96;
    recs[0].textHeight = 32;
    map.getMapIcons = [&](const char*, MapIcon** out, int* count, int, int) {
        *out = recs.data();
        *count = (int)recs.size();
        return 1;
    };
    map.SetRenderManager(&mgr);
    map.SetView(3, 3, 0, 0, 0, 0, 3, 3, 0, 0, 0);
    map.SetRenderMode(0);   // the element's font and colours
    map.RedrawNow();
    GdiMapRenderer* r = dynamic_cast<GdiMapRenderer*>(mgr.FindRenderer(&map));
    ASSERT_NE(nullptr, r);
    const int made = r->GetTextCache().GetMadeCount();
    ASSERT_GE(made, 1);
    ASSERT_EQ(1, r->GetTextCache().GetPrinterCount());
    map.RedrawNow();
    EXPECT_EQ(made, r->GetTextCache().GetMadeCount());   // found again
    mgr.GetSharedRenderer()->ReleaseAll();
    map.RedrawNow();
    EXPECT_EQ(1, r->GetTextCache().GetPrinterCount());
    EXPECT_EQ(made + 1, r->GetTextCache().GetMadeCount());   // laid out anew
    ::ReleaseDC(nullptr, dc.Detach());
}

// ---------------------------------------------------------------------------
// Map text over a fixed-width renderer: 6 pixels a character, lines 10 high
// with an ascent of 8 (a bold run: 12 high, ascent 10).

class FixedRenderer : public MapRenderer {
public:
    struct Call {
        std::string text;
        bool font;
        int x, y;
        unsigned colour;
    };
    std::vector<Call> calls;
    int measured = 0;
    int images = 0;
    int GetMode() override { return 0; }
    int ReleaseAll() override { return 1; }
    int ReleaseIcon(IconRegistryEntry*) override { return 1; }
    int Validate() override { return 1; }
    int ResetSurface() override { return 1; }
    int CapturePixels(ColRGBA**, int*, int*) override { return 0; }
    int SetFont(const LOGFONT*) override { return 1; }
    int SetTextColor(COLORREF) override { return 1; }
    int SetBackColor(COLORREF) override { return 1; }
    int DrawIcons(const MapIcon*, int, MapRenderManager*) override { return 1; }
    int DrawTextCells(const MapIcon*, int) override { return 1; }
    int Present() override { return 1; }
    SIZE MeasureText(const char* text, const LOGFONT* font, int* ascent) override
    {
        ++measured;
        bool bold = font ? font->lfWeight >= 700 : lastBold;
        if (font) lastBold = bold;
        if (ascent) *ascent = bold ? 10 : 8;
        SIZE s = {static_cast<LONG>(std::strlen(text) * 6), bold ? 12 : 10};
        return s;
    }
    void DrawText(const char* text, const LOGFONT* font, unsigned colour, int x, int y) override
    {
        calls.push_back({text, font != nullptr, x, y, colour});
    }
    INT_PTR CreateImage(PixBits*) override { return ++images; }
    void DrawImage(INT_PTR, int, int) override {}
    bool lastBold = false;
};

LOGFONT Font()
{
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = 100;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "Arial");
    return lf;
}

struct Placed {
    std::string text;
    int x, y;
};

std::vector<Placed> Runs(const MapTextPrinter& p)
{
    std::vector<Placed> out;
    for (MapTextItem* r : p.GetRuns())
        out.push_back({r->image ? "[img]" : std::string((const char*)static_cast<MapTextRun*>(r)->text), r->x, r->y});
    return out;
}

std::string Show(const std::vector<Placed>& runs)
{
    std::string s;
    for (const Placed& p : runs) s += "'" + p.text + "'@" + std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    return s;
}

TEST(MapText, LinesBreakAlignAndShareABaseline)
{
    FixedRenderer r;
    std::vector<MapTextImageRecord*> images;
    LOGFONT lf = Font();
    struct Case {
        const char* text;
        int flags, width, height;
        const char* expected;
    } cases[] = {
        // The blank after the first word does not fit: it goes, the next
        // line is 1.2 x the ascent (8) lower.
        {"hello world", 0, 33, 100, "'hello'@0,0 'world'@0,9 "},
        // The blank fits, the next word does not: the blank stays on the line.
        {"hello world", 0, 60, 100, "'hello '@0,0 'world'@0,9 "},
        // Fits: one run per line after merging.
        {"hi you", 0, 100, 100, "'hi you'@0,0 "},
        // Two line feeds: the second line two advances (9 each) down.
        {"a\n\nb", 0, 100, 100, "'a'@0,0 'b'@0,18 "},
        // A word longer than the box, centred: it sticks out on both sides.
        {"abcdefghij", MAPTEXT_CENTER, 30, 100, "'abcdefghij'@-15,0 "},
        // Right and bottom alignment.
        {"ab", MAPTEXT_RIGHT | MAPTEXT_BOTTOM, 30, 40, "'ab'@18,30 "},
        {"ab", MAPTEXT_MIDDLE, 30, 40, "'ab'@0,15 "},
        // A bold word: the plain one sits on the same baseline.
        {"<b>big</b> s", 0, 100, 100, "'big'@0,0 ' s'@18,2 "},
        // Text below the box is dropped.
        {"one two three", 0, 30, 20, "'one '@0,0 'two '@0,9 "},
    };
    for (const Case& c : cases) {
        MapTextPrinter p(&r, &images, c.text, &lf, RGB(255, 255, 255), c.flags, c.width, c.height);
        EXPECT_EQ(c.expected, Show(Runs(p))) << c.text;
    }
}

TEST(MapText, OneDrawPerLineTheFirstCarriesTheFontAndLateAlignmentIsIgnored)
{
    FixedRenderer r;
    std::vector<MapTextImageRecord*> images;
    LOGFONT lf = Font();
    MapTextPrinter p(&r, &images, "a plain line", &lf, RGB(10, 20, 30), 0, 200, 50);
    r.calls.clear();
    p.Draw(100, 200);
    ASSERT_EQ(1u, r.calls.size());
    EXPECT_EQ("a plain line", r.calls[0].text);
    EXPECT_TRUE(r.calls[0].font);
    EXPECT_EQ(100, r.calls[0].x);
    EXPECT_EQ(200, r.calls[0].y);
    EXPECT_EQ(0xFF1E140Au, r.calls[0].colour);
    int flags = p.GetFlags();
    p.SetAlignment(ALIGN_CENTER);
    EXPECT_EQ(flags, p.GetFlags());
}

TEST(MapText, TheCacheKeepsFiftyTextsPerKey)
{
    FixedRenderer r;
    MapTextCache cache;
    LOGFONT lf = Font();
    RECT box = {0, 0, 100, 40};
    auto text = [](int i) { return "label " + std::to_string(i); };
    for (int i = 0; i < 51; ++i) cache.Draw(&r, text(i).c_str(), &lf, RGB(255, 255, 255), MAPTEXT_BOTTOM, box);
    EXPECT_EQ(50, cache.GetPrinterCount());
    // The newest 50 are found again without measuring; the first is laid out anew.
    r.measured = 0;
    cache.Draw(&r, text(50).c_str(), &lf, RGB(255, 255, 255), MAPTEXT_BOTTOM, box);
    EXPECT_EQ(0, r.measured);
    cache.Draw(&r, text(0).c_str(), &lf, RGB(255, 255, 255), MAPTEXT_BOTTOM, box);
    EXPECT_GT(r.measured, 0);
    // Another box size is another text.
    r.measured = 0;
    RECT wide = {0, 0, 120, 40};
    cache.Draw(&r, text(0).c_str(), &lf, RGB(255, 255, 255), MAPTEXT_BOTTOM, wide);
    EXPECT_GT(r.measured, 0);
    // A new colour empties the cache once; texts of it are found again.
    cache.Draw(&r, text(1).c_str(), &lf, RGB(255, 0, 0), MAPTEXT_BOTTOM, box);
    EXPECT_EQ(1, cache.GetPrinterCount());
    r.measured = 0;
    cache.Draw(&r, text(1).c_str(), &lf, RGB(255, 0, 0), MAPTEXT_BOTTOM, box);
    EXPECT_EQ(0, r.measured);
    EXPECT_EQ(1, cache.GetPrinterCount());
}

// A picture arrives with its real size: the run takes it and the text is laid
// out again; a second text naming it shares the record.
TEST(MapText, AnArrivingPictureResizesItsRunAndLaysTheTextOutAgain)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string path = std::string(temp) + "corvelle_maptext_pic.png";
    std::vector<ColRGBA> pixels(20 * 30, Px(1, 2, 3));
    ASSERT_NE(0, writePixels(path.c_str(), ICON_PNG, pixels.data(), 20, 30));

    FixedRenderer r;
    MapTextCache cache;
    LOGFONT lf = Font();
    RECT box = {0, 0, 200, 100};
    cache.Draw(&r, "see <img src=\"pic.png\" width=8 height=8> here", &lf, RGB(255, 255, 255), 0, box);
    ASSERT_EQ(1, cache.GetPrinterCount());
    MapTextPrinter* p = cache.GetPrinter(0);
    MapTextImage* run = nullptr;
    for (MapTextItem* item : p->GetRuns())
        if (item->image) run = static_cast<MapTextImage*>(item);
    ASSERT_NE(nullptr, run) << Show(Runs(*p));
    EXPECT_EQ(8, run->width);
    const int layouts = p->GetLayoutCount();
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    MapTextImageRecord* asked = run->record;
    p->LoadUrlImage(f, asked);
    std::fclose(f);
    EXPECT_EQ(20, run->width);
    EXPECT_EQ(30, run->height);
    EXPECT_EQ(layouts + 1, p->GetLayoutCount());
    ASSERT_EQ(1u, cache.GetImages().size());
    EXPECT_EQ(1, r.images);
    // The words after the picture moved by its new width: "see " 24, picture 20.
    bool found = false;
    for (MapTextItem* item : p->GetRuns())
        if (!item->image && std::string((const char*)static_cast<MapTextRun*>(item)->text) == " here") {
            EXPECT_EQ(44, item->x);
            found = true;
        }
    EXPECT_TRUE(found) << Show(Runs(*p));
    // An unreadable picture keeps its placeholder.
    cache.Draw(&r, "<img src=\"bad.png\" width=8 height=8>", &lf, RGB(255, 255, 255), 0, box);
    MapTextPrinter* q = cache.GetPrinter(0);
    MapTextImage* bad = nullptr;
    for (MapTextItem* item : q->GetRuns())
        if (item->image) bad = static_cast<MapTextImage*>(item);
    ASSERT_NE(nullptr, bad);
    std::string junk = std::string(temp) + "corvelle_maptext_bad.png";
    FILE* j = std::fopen(junk.c_str(), "wb");
    std::fputs("not a picture", j);
    std::fclose(j);
    j = std::fopen(junk.c_str(), "rb");
    q->LoadUrlImage(j, bad->record);
    std::fclose(j);
    EXPECT_EQ(8, bad->width);
    EXPECT_EQ(1u, cache.GetImages().size());
    DeleteFileA(path.c_str());
    DeleteFileA(junk.c_str());
}

}  // namespace
