/*
 * Draws a frame of map icons and text by batching textured quads through one D3DX sprite, then
 * shows the back buffer through the device or through GDI. Nothing is set up until EnsureDevice
 * first runs; DrawIcons, ResetSurface and CapturePixels each go through it, so a lost device is
 * noticed there before anything is drawn or read. Pictures become textures on first use and stay
 * cached by registry entry, small ones packed together on atlas pages. The sprite and fonts must
 * be told before and after a device reset, while the textures are in the managed pool and survive
 * it.
 */
#include "map/D3DMapRenderer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "map/MapRenderManager.h"

namespace {

// COLORREF keeps red in the low byte and D3DCOLOR in bits 16 to 23, so the channels are swapped,
// not copied: red 0x000000FF becomes 0xFFFF0000.
D3DCOLOR Opaque(COLORREF c) { return D3DCOLOR_ARGB(0xFF, GetRValue(c), GetGValue(c), GetBValue(c)); }

// The reverse of Opaque, without the alpha: 0xFFFF0000 gives 0x000000FF.
COLORREF Windows(D3DCOLOR c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Takes the pointer by reference to null it, so a second call on the same variable does nothing.
template <class T>
void Release(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// A translation by (x, y): the sprite's 2-D transformation.
D3DXMATRIX Translation(int x, int y)
{
    D3DXMATRIX m;
    std::memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    // Direct3D multiplies row vectors from the left, so the offset belongs in the fourth row, not
    // the fourth column.
    m._41 = static_cast<float>(x);
    m._42 = static_cast<float>(y);
    return m;
}

}  // namespace

int LoadD3DApi(D3DApi* api) { return LoadD3DApiFrom(api, "d3d9.dll", "d3dx9_"); }

int LoadD3DApiFrom(D3DApi* api, const char* d3d9Name, const char* d3dxPrefix)
{
    HMODULE d3d9 = ::LoadLibraryA(d3d9Name);
    if (!d3d9) {
        MapRendererError = "Unable to load library";
        return 0;
    }
    HMODULE d3dx9 = nullptr;
    // The highest number that loads wins: with the prefix "d3dx9_" the first try is d3dx9_43.dll,
    // the last d3dx9_24.dll.
    for (int n = 43; n >= 24 && !d3dx9; --n) {
        char name[MAX_PATH];
        std::snprintf(name, sizeof name, "%s%d.dll", d3dxPrefix, n);
        d3dx9 = ::LoadLibraryA(name);
    }
    api->d3d9 = d3d9;
    api->d3dx9 = d3dx9;
    api->create9 = reinterpret_cast<IDirect3D9*(WINAPI*)(UINT)>(::GetProcAddress(d3d9, "Direct3DCreate9"));
    if (d3dx9) {
        api->createSprite = reinterpret_cast<decltype(api->createSprite)>(::GetProcAddress(d3dx9, "D3DXCreateSprite"));
        api->createFont = reinterpret_cast<decltype(api->createFont)>(::GetProcAddress(d3dx9, "D3DXCreateFontA"));
        api->createTexture =
            reinterpret_cast<decltype(api->createTexture)>(::GetProcAddress(d3dx9, "D3DXCreateTexture"));
    }
    // All or nothing: if one piece is missing, both libraries are freed and api goes back to its
    // defaults, so no pointer into an unloaded library is left behind.
    if (!d3dx9 || !api->create9 || !api->createSprite || !api->createFont || !api->createTexture) {
        if (d3dx9)
            ::FreeLibrary(d3dx9);
        ::FreeLibrary(d3d9);
        *api = D3DApi();
        MapRendererError = "Unable to load library";
        return 0;
    }
    return 1;
}

// Read when EnsureDevice first sets Direct3D up, not in the constructor, so a replacement must be
// in place before a renderer's first use of the device.
D3DApiLoader D3DMapRenderer::loader = LoadD3DApi;

D3DMapRenderer::D3DMapRenderer(IMapRenderHost* host)
    : m_host(host), m_failed(0), m_d3d(nullptr), m_device(nullptr), m_sprite(nullptr), m_textColor(0xFFFFFFFF),
      m_backColor(0), m_lastFont(nullptr), m_currentFont(nullptr), m_fillTexture(nullptr)
{
}

D3DMapRenderer::~D3DMapRenderer()
{
    // What was made from the device goes before the device, and the device before the Direct3D
    // object and the window it was created on.
    ReleaseAll();
    Release(m_sprite);
    for (FontEntry* f : m_fonts) {
        Release(f->font);
        delete f;
    }
    m_fonts.clear();
    Release(m_device);
    Release(m_d3d);
    if (m_deviceWindow)
        ::DestroyWindow(m_deviceWindow);
    // The libraries stay loaded: Direct3D keeps threads of its own that an
    // unload could pull the code from.
}

// ---------------------------------------------------------------------------
// The device

void D3DMapRenderer::PresentParams(D3DPRESENT_PARAMETERS& pp, D3DFORMAT format)
{
    std::memset(&pp, 0, sizeof pp);
    const MapViewGeometry& g = m_host->geometry;
    // A size of 0 would make Direct3D take the size of the device window in windowed mode, so an
    // empty surface gets a 1 by 1 buffer instead.
    pp.BackBufferWidth = g.surfaceWidth > 0 ? g.surfaceWidth : 1;
    pp.BackBufferHeight = g.surfaceHeight > 0 ? g.surfaceHeight : 1;
    // ResetSurface compares these with the surface's size to tell whether a reset is needed.
    m_bufferWidth = static_cast<int>(pp.BackBufferWidth);
    m_bufferHeight = static_cast<int>(pp.BackBufferHeight);
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    // Copying keeps the back buffer's contents after a present, so CapturePixels can still read
    // the frame. It is also the swap effect that permits the destination rectangle Present passes,
    // and it allows one back buffer only.
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = DeviceWindow();
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = FALSE;
    // Without this flag the LockRect calls in PresentThroughGdi and CapturePixels would fail. It
    // rules out multisampling.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
}

void D3DMapRenderer::SetRenderStates()
{
    // Ordinary alpha blending: source times alpha plus target times one minus alpha, so a pixel
    // with alpha 255 replaces what is below and one with alpha 0 leaves it.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// The device's window: the control's own, or, when frames reach the window
// through GDI, a hidden window of the renderer's, so the control's window
// keeps its ordinary surface (Wine gives a window a device draws on a
// surface of its own, which GDI copies neither reach nor read).
HWND D3DMapRenderer::DeviceWindow()
{
    if (!PresentsThroughGdi()) {
        const MapViewGeometry& g = m_host->geometry;
        return g.window ? g.window->GetSafeHwnd() : nullptr;
    }
    // Made once and kept for later resets. It has no WS_VISIBLE and is never shown; its 1 by 1
    // size doesn't matter because PresentParams gives the buffer size explicitly.
    if (!m_deviceWindow)
        m_deviceWindow = ::CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                           ::GetModuleHandleA(nullptr), nullptr);
    return m_deviceWindow;
}

HRESULT D3DMapRenderer::TestCooperativeLevel() { return m_device->TestCooperativeLevel(); }

int D3DMapRenderer::EnsureDevice()
{
    // 1.
    if (m_failed) {
        MapRendererError = "No device";
        return MAPR_ERROR;
    }
    // The setup runs once. m_failed is raised before the first step and lowered only after the
    // last, so each early return below leaves it set and later calls stop at the check above.
    if (!m_d3d) {
        // 3.
        m_failed = 1;
        // Tested left to right: the loader is called only if there is a host and a loader.
        if (!m_host || !loader || !loader(&m_api))
            return MAPR_ERROR;   // the loader wrote its text
        // 4.
        m_d3d = m_api.create9(D3D_SDK_VERSION);
        if (!m_d3d) {
            MapRendererError = "Unable to initialize";
            return MAPR_ERROR;
        }
        // 5.
        D3DDISPLAYMODE mode;
        // The back buffer takes the format of the desktop on adapter 0, which suits a windowed
        // device.
        if (FAILED(m_d3d->GetAdapterDisplayMode(0, &mode))) {
            MapRendererError = "Unable to get adapter display mode";
            return MAPR_ERROR;
        }
        // 6.
        D3DPRESENT_PARAMETERS pp;
        PresentParams(pp, mode.Format);
        if (FAILED(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                       &m_device)) ||
            !m_device) {
            m_device = nullptr;
            MapRendererError = "Unable to create device";
            return MAPR_ERROR;
        }
        // 7.
        SetRenderStates();
        if (FAILED(m_api.createSprite(m_device, &m_sprite)) || !m_sprite) {
            m_sprite = nullptr;
            MapRendererError = "Unable to create sprite";
            return MAPR_ERROR;
        }
    }
    // 8.
    m_failed = 0;
    // A lost device can't be reset yet, so the caller is told to wait; one that reports "not
    // reset" has become available again and is reset here, within the same call.
    const HRESULT level = TestCooperativeLevel();
    if (level == D3D_OK)
        return MAPR_DONE;
    if (level == D3DERR_DEVICELOST)
        return MAPR_DEVICE_LOST;
    if (level == D3DERR_DEVICENOTRESET)
        return ResetDevice();
    // Any other level fails this call only: m_failed is already 0, so the next call asks the
    // device again.
    return MAPR_ERROR;
}

int D3DMapRenderer::ResetDevice()
{
    // 1.
    if (m_sprite)
        m_sprite->OnLostDevice();
    // D3DX sprites and fonts hold device resources that would make Reset fail, so they let go of
    // them first. The icon, atlas, fill and text textures are created in the managed pool and need
    // no such step.
    for (FontEntry* f : m_fonts)
        if (f->font)
            f->font->OnLostDevice();
    // 2.
    D3DDISPLAYMODE mode;
    // Asked again because the desktop's format may have changed since the device was created.
    if (FAILED(m_d3d->GetAdapterDisplayMode(0, &mode))) {
        MapRendererError = "Unable to get adapter display mode";
        return MAPR_ERROR;
    }
    // 3. A device still lost is tried again at the next frame.
    D3DPRESENT_PARAMETERS pp;
    PresentParams(pp, mode.Format);
    const HRESULT hr = m_device->Reset(&pp);
    if (hr == D3DERR_DEVICELOST)
        return MAPR_DEVICE_LOST;
    if (FAILED(hr)) {
        MapRendererError = "Unable to reset device";
        return MAPR_ERROR;
    }
    // 4.
    SetRenderStates();
    // Runs only after a successful Reset, which also put the render states back to their defaults;
    // hence SetRenderStates is called again first.
    if (m_sprite)
        m_sprite->OnResetDevice();
    for (FontEntry* f : m_fonts)
        if (f->font)
            f->font->OnResetDevice();
    return MAPR_DONE;
}

int D3DMapRenderer::ResetSurface()
{
    // Noted before EnsureDevice, which creates the Direct3D object: a device made in this very
    // call already has the current size.
    const bool existed = m_d3d != nullptr;
    const int r = EnsureDevice();
    if (r != MAPR_DONE)
        return r;   // a lost device is reset once it can be
    // A reset discards the frame: only when the surface changed its size.
    const MapViewGeometry& g = m_host->geometry;
    // The same lower limit as in PresentParams. Otherwise an empty surface would compare 0 with a
    // buffer of 1 and be reset at each call.
    const int w = g.surfaceWidth > 0 ? g.surfaceWidth : 1, h = g.surfaceHeight > 0 ? g.surfaceHeight : 1;
    if (!existed || (w == m_bufferWidth && h == m_bufferHeight))
        return MAPR_DONE;
    return ResetDevice();
}

// ---------------------------------------------------------------------------
// Resources

int D3DMapRenderer::ReleaseAll()
{
    // Placements that are not their own merely point at an atlas page, which many of them may
    // share; the page is released once, below.
    for (auto& kv : m_textures)
        if (kv.second.own)
            Release(kv.second.texture);
    m_textures.clear();
    for (AtlasPage& page : m_atlas)
        Release(page.texture);
    m_atlas.clear();
    Release(m_fillTexture);
    // The text textures are found through the cache's records, so they are released before the
    // cache is cleared.
    ReleaseTextImages();
    m_textCache.Clear(1);
    // A later texture could get the address of a released one and be taken for the same run in the
    // batch count.
    m_lastTexture = nullptr;
    return MAPR_DONE;
}

void D3DMapRenderer::ReleaseTextImages()
{
    for (MapTextImageRecord* r : m_textCache.GetImages()) {
        // The cache stores the texture as an integer, the form CreateImage returns. It is zeroed
        // after the release so that the record keeps no dead pointer.
        IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(r->image);
        Release(t);
        r->image = 0;
    }
}

int D3DMapRenderer::ReleaseIcon(IconRegistryEntry* entry)
{
    // An entry that was never drawn has no placement; that counts as done too.
    auto it = m_textures.find(entry);
    if (it != m_textures.end()) {
        if (m_lastTexture == it->second.texture)
            m_lastTexture = nullptr;
        if (it->second.own)
            Release(it->second.texture);
        m_textures.erase(it);   // its part of an atlas page stays until ReleaseAll
    }
    return MAPR_DONE;
}

IDirect3DTexture9* D3DMapRenderer::CreateTexture(const PixBits* pixels)
{
    if (!m_device || !pixels || !pixels->pixels || pixels->width <= 0 || pixels->height <= 0)
        return nullptr;
    IDirect3DTexture9* t = nullptr;
    // One mip level is enough for pictures drawn at their own size. The managed pool lets Direct3D
    // restore the texture after a lost device.
    if (FAILED(m_api.createTexture(m_device, pixels->width, pixels->height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                   &t)) ||
        !t)
        return nullptr;
    D3DLOCKED_RECT locked;
    if (FAILED(t->LockRect(0, &locked, nullptr, 0))) {
        t->Release();
        return nullptr;
    }
    for (int y = 0; y < pixels->height; ++y) {
        // Rows are Pitch bytes apart, which may be more than width * 4: a picture 100 pixels wide
        // fills 400 bytes of a row that may be longer.
        unsigned char* row = static_cast<unsigned char*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        const ColRGBA* src = pixels->pixels + static_cast<size_t>(y) * pixels->width;
        for (int x = 0; x < pixels->width; ++x) {
            // D3DFMT_A8R8G8B8 names the channels from the high byte down, so in memory blue comes
            // first and alpha last.
            row[x * 4 + 0] = src[x].b;
            row[x * 4 + 1] = src[x].g;
            row[x * 4 + 2] = src[x].r;
            row[x * 4 + 3] = src[x].a;
        }
    }
    t->UnlockRect(0);
    return t;
}

bool D3DMapRenderer::PlaceInAtlas(const PixBits& pixels, Placement& out)
{
    const int w = pixels.width, h = pixels.height;
    // False sends GetTexture to a texture of the icon's own, so a picture too large for the atlas
    // is still drawn.
    if (w > kAtlasIcon || h > kAtlasIcon || w <= 0 || h <= 0 || !m_device)
        return false;
    // Icons fill a page in rows, called shelves, from left to right and top to bottom. Only the
    // newest page is tried; gaps in older ones are not filled.
    AtlasPage* page = m_atlas.empty() ? nullptr : &m_atlas.back();
    // A full shelf is closed and the next starts below its tallest icon. With icons 128 wide,
    // eight fill the 1024 pixels; for the ninth, 1024 + 128 is too much, so it starts at x = 0 on
    // a new shelf.
    if (page && page->shelfX + w > kAtlasSide) {
        page->shelfY += page->shelfHeight;
        page->shelfX = 0;
        page->shelfHeight = 0;
    }
    // The height is checked after the move to a new shelf: at shelfY 1000 an icon 32 high would
    // end at 1032, beyond 1024, and gets a fresh page.
    if (!page || page->shelfY + h > kAtlasSide) {
        AtlasPage fresh;
        if (FAILED(m_api.createTexture(m_device, kAtlasSide, kAtlasSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       &fresh.texture)) ||
            !fresh.texture)
            return false;
        m_atlas.push_back(fresh);
        // The pointer is taken again because push_back may move the pages.
        page = &m_atlas.back();
    }
    RECT area = {page->shelfX, page->shelfY, page->shelfX + w, page->shelfY + h};
    D3DLOCKED_RECT locked;
    // With an area locked, pBits points at the area's top left corner, so the rows below count
    // from 0 and not from shelfX and shelfY. The pitch is still that of the whole page.
    if (FAILED(page->texture->LockRect(0, &locked, &area, 0)))
        return false;
    for (int y = 0; y < h; ++y) {
        unsigned char* row = static_cast<unsigned char*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        const ColRGBA* src = pixels.pixels + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = src[x].b;
            row[x * 4 + 1] = src[x].g;
            row[x * 4 + 2] = src[x].r;
            row[x * 4 + 3] = src[x].a;
        }
    }
    page->texture->UnlockRect(0);
    out.texture = page->texture;
    out.source = area;
    out.own = false;
    // The shelf moves on only once the pixels are written, so a failed lock uses up no space.
    page->shelfX += w;
    if (h > page->shelfHeight)
        page->shelfHeight = h;
    return true;
}

const D3DMapRenderer::Placement* D3DMapRenderer::GetTexture(IconRegistryEntry* entry)
{
    if (!entry || !entry->frame || !entry->frame->pixels)
        return nullptr;
    auto it = m_textures.find(entry);
    // The address of a map element stays valid while others are added, until ReleaseIcon or
    // ReleaseAll removes it.
    if (it != m_textures.end())
        return &it->second;
    PixBits bits = EntryPixels(entry);
    Placement p;
    // Each attempt tries the atlas first and then a separate texture. Only if both fail is
    // everything released for the second attempt.
    for (int attempt = 0; attempt < 2 && !p.texture; ++attempt) {
        if (attempt)
            ReleaseAll();   // out of texture memory: everything cached goes, once
        if (!PlaceInAtlas(bits, p)) {
            p.texture = CreateTexture(&bits);
            p.source = {0, 0, bits.width, bits.height};
            p.own = true;
        }
    }
    // A failure is not stored, so the next frame tries this icon again.
    if (!p.texture)
        return nullptr;
    return &(m_textures[entry] = p);
}

IDirect3DTexture9* D3DMapRenderer::GetFillTexture()
{
    // One texture of the icon's size, in the background colour, serves all fill records until
    // SetBackColor or ReleaseAll drops it.
    if (m_fillTexture)
        return m_fillTexture;
    const int w = m_host->GetIconWidth(), h = m_host->GetIconHeight();
    if (w <= 0 || h <= 0)
        return nullptr;
    std::vector<ColRGBA> px(static_cast<size_t>(w) * h);
    for (ColRGBA& p : px) {
        p.r = (m_backColor >> 16) & 0xFF;
        p.g = (m_backColor >> 8) & 0xFF;
        p.b = m_backColor & 0xFF;
        // Opaque whatever the alpha of m_backColor, which starts at 0.
        p.a = 255;
    }
    PixBits bits;
    bits.pixels = px.data();
    bits.width = w;
    bits.height = h;
    // CreateTexture copies the pixels, so px may go at the end of this function.
    m_fillTexture = CreateTexture(&bits);
    return m_fillTexture;
}

INT_PTR D3DMapRenderer::CreateImage(PixBits* pixels)
{
    // The reference passes to the holder of the number; for images in the text cache,
    // ReleaseTextImages gives it back. A failure yields 0.
    return reinterpret_cast<INT_PTR>(CreateTexture(pixels));
}

void D3DMapRenderer::DrawImage(INT_PTR image, int x, int y)
{
    DrawSprite(reinterpret_cast<IDirect3DTexture9*>(image), x, y);
}

void D3DMapRenderer::DrawSprite(IDirect3DTexture9* texture, int x, int y, const RECT* source)
{
    if (!texture || !m_sprite)
        return;
    // Counts runs, not sprites: icons on pages A, A, B, A make three batches.
    if (texture != m_lastTexture) {
        ++m_batches;
        m_lastTexture = texture;
    }
    D3DXMATRIX saved;
    m_sprite->GetTransform(&saved);
    D3DXMATRIX m = Translation(x, y);
    m_sprite->SetTransform(&m);
    // The position is in the transform, so centre and position stay null. White as the modulating
    // colour leaves the texels unchanged, and a null source draws the whole texture.
    m_sprite->Draw(texture, source, nullptr, nullptr, 0xFFFFFFFF);
    m_sprite->SetTransform(&saved);
}

// ---------------------------------------------------------------------------
// Fonts and text

D3DMapRenderer::FontEntry* D3DMapRenderer::FindFont(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    for (FontEntry* f : m_fonts)
        if (std::memcmp(&f->lf, lf, sizeof *lf) == 0)
            return f;
    FontEntry* f = new FontEntry;
    f->lf = *lf;
    f->font = nullptr;
    HDC screen = ::GetDC(nullptr);
    // lfHeight is in tenths of a point: 120 is 12 points, which at 96 dots per inch gives 12 * 96
    // / 72 = 16 pixels. It is passed negated to ask for the character height rather than the cell
    // height.
    const int h = ::MulDiv(lf->lfHeight / 10, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    // Underline and strike-out are not the font's here: map text draws without them.
    if (m_device && FAILED(m_api.createFont(m_device, -h, lf->lfWidth, lf->lfWeight, 1, lf->lfItalic,
                                            lf->lfCharSet, lf->lfOutPrecision, lf->lfQuality,
                                            lf->lfPitchAndFamily, lf->lfFaceName, &f->font)))
        f->font = nullptr;
    // A font that could not be created is kept with a null pointer, so it isn't tried again for
    // each text; GetFontOrDefault then falls back.
    m_fonts.push_back(f);
    return f;
}

ID3DXFont* D3DMapRenderer::GetFontOrDefault(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    FontEntry* f = FindFont(lf);
    if (f && f->font)
        return f->font;
    // Falls back to the font chosen by SetFont. When this gives null as well, MeasureText and
    // DrawText use the font they used last.
    return m_currentFont ? m_currentFont->font : nullptr;
}

int D3DMapRenderer::SetFont(const LOGFONT* font)
{
    if (!m_device)
        return MAPR_ERROR;
    // Storage for the host's answer; it may go out of scope because FindFont keeps a copy.
    LOGFONT own;
    if (!font)
        font = m_host ? m_host->GetFont(&own) : nullptr;
    m_currentFont = FindFont(font);
    return MAPR_DONE;
}

int D3DMapRenderer::SetTextColor(COLORREF colour)
{
    m_textColor = Opaque(colour);
    return MAPR_DONE;
}

int D3DMapRenderer::SetBackColor(COLORREF colour)
{
    m_backColor = Opaque(colour);
    // Checked before the release, while the two pointers can still be compared. GetFillTexture
    // builds the texture in the new colour when it is next needed.
    if (m_lastTexture == m_fillTexture)
        m_lastTexture = nullptr;
    Release(m_fillTexture);
    return MAPR_DONE;
}

SIZE D3DMapRenderer::MeasureText(const char* text, const LOGFONT* font, int* ascent)
{
    SIZE size = {0, 0};
    if (!text)
        return size;
    std::string copy(text);
    for (char& c : copy)
        if (c == ' ')
            c = '.';   // a blank measures like a dot
    ID3DXFont* f = GetFontOrDefault(font);
    if (!f)
        f = m_lastFont;
    // Without a font, as with null text, the size is 0 by 0 and ascent is left unwritten.
    if (!f)
        return size;
    RECT r = {0, 0, 0, 0};
    // DT_CALCRECT draws nothing; it only extends r to the size of the text.
    f->DrawTextA(m_sprite, copy.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE, 0);
    if (ascent) {
        // If the metrics can't be had, the ascent is put at 70 percent of the height, for example
        // 14 for a text 20 high.
        TEXTMETRICA tm;
        *ascent = f->GetTextMetricsA(&tm) ? tm.tmAscent : static_cast<int>(0.7 * (r.bottom - r.top));
    }
    m_lastFont = f;
    size.cx = r.right - r.left;
    size.cy = r.bottom - r.top;
    return size;
}

void D3DMapRenderer::DrawText(const char* text, const LOGFONT* font, unsigned colour, int x, int y)
{
    if (!text)
        return;
    ID3DXFont* f = GetFontOrDefault(font);
    if (!f)
        f = m_lastFont;
    if (!f)
        return;
    // An empty rectangle does as a starting point because DT_NOCLIP lets the text run beyond it.
    RECT r = {x, y, x, y};
    // The colour is a COLORREF with alpha in its top byte: 0x80FF0000 is blue at about half
    // strength. Passing the sprite puts the glyphs in the same queue as the icons, which keeps the
    // drawing order.
    f->DrawTextA(m_sprite, text, -1, &r, DT_SINGLELINE | DT_NOCLIP,
                 D3DCOLOR_ARGB((colour >> 24) & 0xFF, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    m_lastFont = f;
    m_lastTexture = nullptr;   // the font's glyphs are a texture of their own
}

void D3DMapRenderer::DrawMapText(const MapIcon& r)
{
    // If no font was chosen yet, the host's is taken at the first text.
    if (!m_currentFont)
        SetFont(nullptr);
    if (!m_currentFont)
        return;
    RECT box = {r.textX, r.textY, r.textX + r.textWidth, r.textY + r.textHeight};
    m_textCache.Draw(this, r.text, &m_currentFont->lf, Windows(m_textColor), MAPTEXT_BOTTOM, box);
}

// ---------------------------------------------------------------------------
// Frames

int D3DMapRenderer::DrawIcons(const MapIcon* records, int count, MapRenderManager* icons)
{
    // 1.
    const int r = EnsureDevice();
    if (r != MAPR_DONE)
        return r;
    // 2.
    const MapViewGeometry& g = m_host->geometry;
    RECT clip;
    const int smaller = MapClipRect(g, &clip);
    // 3.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, m_backColor, 1.0f, 0);
    // Reported as a lost device, so the caller tries again at the next frame.
    if (FAILED(m_device->BeginScene()))
        return MAPR_DEVICE_LOST;
    m_sprite->Begin(D3DXSPRITE_ALPHABLEND);
    // Pictures are drawn at their size: texels are taken as they are, so
    // neighbours on an atlas page never bleed in.
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    // Set after Begin, which puts filter states of its own in place.
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_batches = 0;
    m_lastTexture = nullptr;
    // 4. One pass in record order; map objects of a map smaller than the view
    // are clipped to the map's rectangle (screen objects are not), as the
    // software renderer does, so each record is blended once.
    bool clipped = false;
    for (int i = 0; i < count && records; ++i) {
        const MapIcon& rec = records[i];
        const bool wantClip = smaller && !(rec.flags & MAPICON_SCREEN);
        if (wantClip != clipped) {
            // Sprites are queued, and the scissor state applies when they are really drawn;
            // without the flush, those already queued would be drawn under the new setting.
            m_sprite->Flush();
            m_lastTexture = nullptr;
            if (wantClip)
                m_device->SetScissorRect(&clip);
            m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, wantClip ? TRUE : FALSE);
            clipped = wantClip;
        }
        if (rec.flags & MAPICON_FILL) {
            // A fill needs no registry slot, and its text, if there is one, is not drawn.
            DrawSprite(GetFillTexture(), rec.pixelX, rec.pixelY);
            continue;
        }
        // A slot outside the registry is skipped, text included, and without a manager only fills
        // are drawn.
        if (icons && rec.slot != MapRenderManager::kNoSlot && rec.slot < icons->GetRegistrySize()) {
            if (const Placement* p = GetTexture(icons->GetEntry(rec.slot)))
                DrawSprite(p->texture, rec.pixelX, rec.pixelY, &p->source);
            // Follows the record's own picture and so lies on top of it, but later records may
            // cover it. It is drawn even when the picture has no texture.
            if (rec.text && *rec.text)
                DrawMapText(rec);
        }
    }
    // 5.
    m_sprite->End();
    if (clipped)
        m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    m_device->EndScene();
    m_lastBatches = m_batches;
    // 7.
    return Present();
}

int D3DMapRenderer::Present()
{
    if (!m_device) {
        const int r = EnsureDevice();
        if (r != MAPR_DONE)
            return r;
    }
    const MapViewGeometry& g = m_host->geometry;
    if (PresentsThroughGdi())
        return PresentThroughGdi();
    // The whole back buffer is stretched to this rectangle: a 400 by 300 surface drawn at 800 by
    // 600 appears at twice its size.
    RECT dest = {g.drawnX, g.drawnY, g.drawnX + g.drawnWidth, g.drawnY + g.drawnHeight};
    const HRESULT hr = m_device->Present(nullptr, &dest, nullptr, nullptr);
    if (hr == D3DERR_DEVICELOST)
        return MAPR_DEVICE_LOST;
    if (FAILED(hr)) {
        MapRendererError = "Unable to present";
        return MAPR_ERROR;
    }
    return MAPR_DONE;
}

// Under Wine the device's own present does not reach a window on every
// display (an X server without direct rendering shows nothing): there the
// back buffer is copied into the window through GDI instead.
int D3DMapRenderer::presentThroughGdi = -1;

int D3DMapRenderer::PresentsThroughGdi()
{
    // Decided once for all renderers, and already during device creation, since DeviceWindow asks
    // too. Wine's ntdll exports wine_get_version, Windows' own does not. A value of 0 or 1 set
    // beforehand is kept.
    if (presentThroughGdi < 0) {
        HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
        presentThroughGdi = ntdll && ::GetProcAddress(ntdll, "wine_get_version") ? 1 : 0;
    }
    return presentThroughGdi;
}

int D3DMapRenderer::PresentThroughGdi()
{
    const MapViewGeometry& g = m_host->geometry;
    HWND window = g.window ? g.window->GetSafeHwnd() : nullptr;
    // With no window there is nothing to show, which is not an error.
    if (!window)
        return MAPR_DONE;
    IDirect3DSurface9* back = nullptr;
    // GetBackBuffer adds a reference, so each way out from here must release it.
    HRESULT hr = m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    if (hr == D3DERR_DEVICELOST)
        return MAPR_DEVICE_LOST;
    if (FAILED(hr) || !back) {
        MapRendererError = "Unable to get backbuffer";
        return MAPR_ERROR;
    }
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    D3DLOCKED_RECT locked;
    if (FAILED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        back->Release();
        MapRendererError = "Unable to lock rect";
        return MAPR_ERROR;
    }
    // The buffer's rows are 32-bit B, G, R, A: a top-down DIB as they are.
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    // The width in pixels follows from the pitch so that the rows line up: a pitch of 2048 gives
    // 512 even if the buffer is 500 wide. StretchDIBits then copies desc.Width pixels only.
    bi.bmiHeader.biWidth = locked.Pitch / 4;
    // A negative height marks the rows as running from the top down.
    bi.bmiHeader.biHeight = -static_cast<LONG>(desc.Height);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    if (HDC target = ::GetDC(window)) {
        ::SetStretchBltMode(target, COLORONCOLOR);
        ::StretchDIBits(target, g.drawnX, g.drawnY, g.drawnWidth, g.drawnHeight, 0, 0, static_cast<int>(desc.Width),
                        static_cast<int>(desc.Height), locked.pBits, &bi, DIB_RGB_COLORS, SRCCOPY);
        ::ReleaseDC(window, target);
    }
    // locked.pBits is valid only until here, so the copy has to come first.
    back->UnlockRect();
    back->Release();
    return MAPR_DONE;
}

int D3DMapRenderer::CapturePixels(ColRGBA** pixels, int* width, int* height)
{
    // If this has to reset the device, the earlier frame is gone and the pixels are not those last
    // drawn.
    const int r = EnsureDevice();
    if (r != MAPR_DONE)
        return r;
    IDirect3DSurface9* back = nullptr;
    if (FAILED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) {
        MapRendererError = "Unable to get backbuffer";
        return MAPR_ERROR;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        back->Release();
        MapRendererError = "Unable to lock rect";
        return MAPR_ERROR;
    }
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    const int w = static_cast<int>(desc.Width), h = static_cast<int>(desc.Height);
    // The caller gets this block and must release it with free. It takes four bytes a pixel, so
    // 800 by 600 needs 1,920,000. The three output arguments are written only on success.
    ColRGBA* out = static_cast<ColRGBA*>(std::malloc(static_cast<size_t>(w) * h * 4));
    if (!out) {
        back->UnlockRect();
        back->Release();
        MapRendererError = "Unable to lock rect";
        return MAPR_ERROR;
    }
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = static_cast<const unsigned char*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (int x = 0; x < w; ++x) {
            ColRGBA& p = out[static_cast<size_t>(y) * w + x];
            // The reverse of the order in CreateTexture; the rows are packed without the padding
            // of the pitch.
            p.b = row[x * 4 + 0];
            p.g = row[x * 4 + 1];
            p.r = row[x * 4 + 2];
            p.a = row[x * 4 + 3];
        }
    }
    back->UnlockRect();
    back->Release();
    *pixels = out;
    *width = w;
    *height = h;
    return MAPR_DONE;
}
