// Frame rate of the map renderers: a 100 x 100 view of 32-pixel tiles (10,000
// icon records, 8 different icons, every other one partly transparent) drawn
// by a map control's software renderer and then by its Direct3D renderer and
// presented into a real window, beside a plain BitBlt of 10,000 pictures of
// the same size from one memory bitmap onto a surface of the same size,
// presented the same way, in the same run. Prints frames per second, draw
// calls per frame and the ratios.
//
//   bench_map.exe [FRAMES] [opaque]   "opaque": no partly transparent icons
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "map/ClientMapCtrl.h"
#include "map/D3DMapRenderer.h"
#include "map/MapRenderManager.h"
#include "mirelith/icons.h"

namespace {

const int kSide = 100;
const int kTile = 32;
const int kIcons = 8;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int frames = argc > 1 ? std::atoi(argv[1]) : 20;
    if (frames < 1) frames = 1;
    bool opaque = argc > 2 && std::strcmp(argv[2], "opaque") == 0;

    CWnd frame;
    frame.CreateEx(0, "STATIC", "bench_map", WS_POPUP | WS_VISIBLE, 0, 0, 800, 800, nullptr, nullptr);
    HDC screen = ::GetDC(nullptr);
    CDC dc;
    dc.Attach(screen);
    MapRenderManager mgr;
    mgr.Init(kTile, kTile, &dc);

    // The icons: opaque and partly transparent squares of different colours.
    std::vector<std::unique_ptr<TQFrame>> icons;
    std::vector<unsigned> slots;
    for (int i = 0; i < kIcons; ++i) {
        std::unique_ptr<TQFrame> f(new TQFrame);
        f->pixels = static_cast<ColRGBA*>(malloc(sizeof(ColRGBA) * kTile * kTile));
        for (int p = 0; p < kTile * kTile; ++p) {
            ColRGBA c;
            c.r = (uint8_t)(40 * i);
            c.g = (uint8_t)(255 - 30 * i);
            c.b = (uint8_t)(p % 256);
            c.a = (!opaque && i % 2 && (p / kTile) < kTile / 2) ? 128 : 255;
            f->pixels[p] = c;
        }
        f->width = f->height = kTile;
        f->pixelCount = kTile * kTile;
        slots.push_back(mgr.AddIcon(f.get(), -1));
        icons.push_back(std::move(f));
    }
    std::vector<MapIcon> records(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            MapIcon& r = records[y * kSide + x];
            std::memset(&r, 0, sizeof r);
            r.pixelX = (int16_t)(x * kTile);
            r.pixelY = (int16_t)(y * kTile);
            r.boxWidth = r.boxHeight = kTile;
            r.slot = slots[(x + y) % kIcons];
            r.object = Cid(y * kSide + x, 1);
        }

    IMapElem elem("map");
    CClientMapCtrl map(0, &frame, &elem);
    map.SetWindowPos(nullptr, 0, 0, 800, 800, SWP_NOZORDER | SWP_SHOWWINDOW);
    map.getMapIcons = [&](const char*, MapIcon** out, int* count, int, int) {
        *out = records.data();
        *count = (int)records.size();
        return 1;
    };
    map.SetRenderManager(&mgr);
    map.SetView(kSide, kSide, 0, 0, 0, 0, kSide, kSide, 0, 0, 0);
    Pump();
    map.RedrawNow();  // images enter the lists on first use

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        map.RedrawNow();
        Pump();
    }
    double mapSeconds = Seconds(start);

    // The same view through the hardware renderer (sprites: one draw call for
    // each run of one texture).
    map.SetRenderMode(1);
    double d3dSeconds = 0;
    int batches = -1;
    if (map.GetRenderMode() == 1) {
        map.RedrawNow();   // textures are made on first use
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            map.RedrawNow();
            Pump();
        }
        d3dSeconds = Seconds(start);
        if (D3DMapRenderer* r = dynamic_cast<D3DMapRenderer*>(mgr.FindRenderer(&map))) batches = r->GetLastBatchCount();
    }

    // The same number of pictures blitted from one memory bitmap.
    int side = kSide * kTile;
    HDC surface = ::CreateCompatibleDC(screen);
    HBITMAP surfaceBmp = ::CreateCompatibleBitmap(screen, side, side);
    HGDIOBJ oldSurface = ::SelectObject(surface, surfaceBmp);
    HDC picture = ::CreateCompatibleDC(screen);
    HBITMAP pictureBmp = ::CreateCompatibleBitmap(screen, kTile, kTile);
    HGDIOBJ oldPicture = ::SelectObject(picture, pictureBmp);
    RECT all = {0, 0, kTile, kTile};
    ::FillRect(picture, &all, (HBRUSH)::GetStockObject(GRAY_BRUSH));
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        RECT whole = {0, 0, side, side};
        ::FillRect(surface, &whole, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        for (const MapIcon& r : records) ::BitBlt(surface, r.pixelX, r.pixelY, kTile, kTile, picture, 0, 0, SRCCOPY);
        HDC client = ::GetDC(map.GetSafeHwnd());
        ::SetStretchBltMode(client, HALFTONE);
        ::StretchBlt(client, 0, 0, 800, 800, surface, 0, 0, side, side, SRCCOPY);
        ::ReleaseDC(map.GetSafeHwnd(), client);
        Pump();
    }
    double blitSeconds = Seconds(start);
    ::SelectObject(picture, oldPicture);
    ::DeleteObject(pictureBmp);
    ::DeleteDC(picture);
    ::SelectObject(surface, oldSurface);
    ::DeleteObject(surfaceBmp);
    ::DeleteDC(surface);

    double mapFps = frames / mapSeconds, blitFps = frames / blitSeconds;
    std::printf("map renderer: %d records, %d image draws a frame, %.2f frames/s\n", (int)records.size(),
                (int)records.size(), mapFps);
    std::printf("plain BitBlt: %d pictures, %d BitBlt calls a frame, %.2f frames/s\n", (int)records.size(),
                (int)records.size(), blitFps);
    std::printf("ratio (map / BitBlt): %.2f\n", mapFps / blitFps);
    if (d3dSeconds > 0) {
        double d3dFps = frames / d3dSeconds;
        std::printf("Direct3D renderer: %d records, %d draw calls a frame, %.2f frames/s\n", (int)records.size(),
                    batches, d3dFps);
        std::printf("ratio (Direct3D / software map): %.2f\n", d3dFps / mapFps);
    } else {
        std::printf("Direct3D renderer: no device (%s)\n", (const char*)MapRendererError);
    }
    dc.Detach();
    ::ReleaseDC(nullptr, screen);
    return 0;
}
