/*
 * Owns the map icons and the renderers that draw them. Icons sit in a registry addressed by slot
 * number, and renderers in a map keyed by host, made when a host's first call arrives. Drawing
 * calls are forwarded to the host's renderer, while questions about image indices go to the shared
 * renderer, which exists only after Init. Freed slots are handed out again, so a slot number
 * stands for its icon only until RemoveIcon or Clear.
 */
#include "map/MapRenderManager.h"

#include "map/D3DMapRenderer.h"

#include "map/GdiMapRenderer.h"

#include "views/text/ElemFont.h"

#include <cstring>

CString MapRendererError;

LOGFONT* IMapRenderHost::GetFont(LOGFONT* out)
{
    if (out) *out = GetDefaultElemFont();
    return out;
}

// Returns 0 and leaves clip unset when the map covers the view both ways. Rows count upwards while
// pixels count downwards, so mapBottom gives the top edge: with a cell height of 32, viewHeight
// 10, mapTop 1 and mapBottom 7, the clip runs from 32 * (10 - 7) = 96 to 32 * (10 - 1) = 288.
int MapClipRect(const MapViewGeometry& g, RECT* clip)
{
    if (g.mapRight - g.mapLeft >= g.viewWidth && g.mapBottom - g.mapTop >= g.viewHeight) return 0;
    clip->left = g.cellWidth * g.mapLeft;
    clip->top = g.cellHeight * (g.viewHeight - g.mapBottom);
    clip->right = g.cellWidth * g.mapRight;
    clip->bottom = g.cellHeight * (g.viewHeight - g.mapTop);
    return 1;
}

// The shared renderer becomes the parent, so the new one takes its images from there. Multi-size
// can be 0 because image code reads only the top renderer's setting. The handle is detached, or
// CDC's destructor would delete it.
MapRenderer* MapRenderManager::DefaultMaker(MapRenderManager* mgr, IMapRenderHost* host, int mode)
{
    if (mode == 1) return new D3DMapRenderer(host);
    if (mode != 0) return nullptr;
    CDC dc;
    dc.Attach(mgr->m_dc);
    MapRenderer* r = new GdiMapRenderer(host, mgr->m_shared.get(), mgr->m_iconWidth, mgr->m_iconHeight, &dc, 0);
    dc.Detach();
    return r;
}

MapRenderManager::MapRenderManager()
    : makeRenderer(DefaultMaker), m_iconWidth(32), m_iconHeight(32), m_dc(nullptr), m_fontStored(0),
      m_multiSize(0), m_multiSizeNext(0), m_initialized(0)
{
    std::memset(&m_font, 0, sizeof m_font);
}

// Renderers hold the shared renderer's address as their parent, so Clear deletes them first.
MapRenderManager::~MapRenderManager()
{
    Clear();
    m_shared.reset();
}

void MapRenderManager::Init(int width, int height, CDC* dc)
{
    Clear();
    m_shared.reset();
    m_iconWidth = width;
    m_iconHeight = height;
    m_dc = dc ? dc->GetSafeHdc() : nullptr;
    // A new multi-size setting takes effect only here, since the shared renderer keeps the mode it
    // was built with.
    m_multiSize = m_multiSizeNext;
    m_shared.reset(new GdiMapRenderer(nullptr, nullptr, width, height, dc, m_multiSize));
    m_initialized = 1;
}

// The entries go last, because the renderers' caches are keyed by their addresses. The shared
// renderer stays, emptied, and slot numbers start again from 0.
void MapRenderManager::Clear()
{
    if (m_shared) m_shared->ReleaseAll();
    for (auto& kv : m_renderers) delete kv.second;
    m_renderers.clear();
    for (IconRegistryEntry* e : m_registry) delete e;
    m_registry.clear();
    m_free.clear();
}

// ---------------------------------------------------------------------------
// The icon registry

unsigned MapRenderManager::AddIcon(TQFrame* frame, int hotSpotIndex)
{
    // The entry holds the frame pointer, not a copy of the pixels, so the frame must still exist
    // when the icon is drawn, tested or removed.
    IconRegistryEntry* e = new IconRegistryEntry{frame, 0, 0};
    int fw = frame ? frame->width : 0, fh = frame ? frame->height : 0;
    int count = frame ? frame->pixelCount : 0;
    if (hotSpotIndex < 0 || hotSpotIndex >= count || fw <= 0 || fh <= 0) {
        // The middle of the frame, scaled like a given hot spot.
        e->hotX = fw > 0 ? (fw / 2) * m_iconWidth / fw : 0;
        e->hotY = fh > 0 ? (fh / 2) * m_iconHeight / fh : 0;
    } else {
        // The index counts pixels row by row and is scaled to the icon size. In a 64 x 64 frame
        // with 32 x 32 icons, 650 is column 10, row 10, which becomes (5, 5).
        e->hotX = (hotSpotIndex % fw) * m_iconWidth / fw;
        e->hotY = (hotSpotIndex / fw) * m_iconHeight / fh;
    }
    if (!m_free.empty()) {
        unsigned slot = m_free.back();
        m_free.pop_back();
        m_registry[slot] = e;
        return slot;
    }
    // The null entry takes up index 65535, so the icon added after slot 65534 gets slot 65536.
    if (m_registry.size() == kNoSlot) m_registry.push_back(nullptr);  // 0xFFFF stays empty
    m_registry.push_back(e);
    return static_cast<unsigned>(m_registry.size() - 1);
}

IconRegistryEntry* MapRenderManager::GetEntry(unsigned slot)
{
    if (slot == kNoSlot || slot >= m_registry.size()) return nullptr;
    return m_registry[slot];
}

// ReleaseIcon needs a live entry, as it looks it up by address and may read its frame size, so the
// delete comes after all renderers have let go.
void MapRenderManager::RemoveIcon(unsigned slot)
{
    IconRegistryEntry* e = GetEntry(slot);
    if (!e) return;
    if (m_shared) m_shared->ReleaseIcon(e);
    for (auto& kv : m_renderers) kv.second->ReleaseIcon(e);
    delete e;
    m_registry[slot] = nullptr;
    m_free.push_back(slot);
}

// The list object survives Clear and is replaced only by Init, but indices into it do not survive
// Clear.
CImageList* MapRenderManager::GetImageList() { return m_shared ? m_shared->GetMainList() : nullptr; }

int MapRenderManager::GetImageIndex(unsigned slot)
{
    IconRegistryEntry* e = GetEntry(slot);
    if (!e || !m_shared) return -1;
    return m_shared->GetImageIndex(e);
}

// A single slot needs no composite and gets its ordinary image index. Among several, empty slots
// are skipped, and -1 is returned if none is left.
int MapRenderManager::GetCompositeIndex(const unsigned* slots, int count)
{
    if (!slots || count <= 0 || m_registry.empty()) return -1;
    if (count == 1) return GetImageIndex(slots[0]);
    std::vector<IconRegistryEntry*> entries;
    for (int i = 0; i < count; ++i)
        if (IconRegistryEntry* e = GetEntry(slots[i])) entries.push_back(e);
    if (entries.empty() || !m_shared) return -1;
    return m_shared->GetCompositeIndex(entries.data(), static_cast<int>(entries.size()));
}

// A coordinate of -1 counts as no hot spot: it is still written out, but the result is 0.
int MapRenderManager::GetIconHotSpot(unsigned slot, int* x, int* y)
{
    IconRegistryEntry* e = GetEntry(slot);
    if (!e) return 0;
    if (x) *x = e->hotX;
    if (y) *y = e->hotY;
    return e->hotX != -1 && e->hotY != -1;
}

int MapRenderManager::GetIconFrameSize(unsigned slot, unsigned short* width, unsigned short* height)
{
    IconRegistryEntry* e = GetEntry(slot);
    if (!e || !e->frame) return 0;
    if (width) *width = static_cast<unsigned short>(e->frame->width);
    if (height) *height = static_cast<unsigned short>(e->frame->height);
    return 1;
}

// Takes frame pixels, not scaled icon coordinates. Unknown slots and points outside the frame
// count as fully transparent.
int MapRenderManager::GetIconAlpha(unsigned slot, int x, int y)
{
    IconRegistryEntry* e = GetEntry(slot);
    if (!e || !e->frame || !e->frame->pixels) return 0;
    if (x < 0 || y < 0 || x >= e->frame->width || y >= e->frame->height) return 0;
    return e->frame->pixels[y * e->frame->width + x].a;
}

// ---------------------------------------------------------------------------
// Renderers by host

void MapRenderManager::EnsureRenderer(IMapRenderHost* host, int mode)
{
    // A renderer of the right mode is kept. One of another mode is deleted before its successor is
    // made, so the host has none if the maker returns null.
    if (!host) return;
    auto it = m_renderers.find(host);
    if (it != m_renderers.end()) {
        if (it->second->GetMode() == mode) return;
        delete it->second;
        m_renderers.erase(it);
    }
    MapRenderer* r = makeRenderer ? makeRenderer(this, host, mode) : nullptr;
    if (!r) return;
    m_renderers[host] = r;
    // Only the font carries over to a new renderer; colours have to be set again.
    if (m_fontStored) r->SetFont(&m_font);
}

void MapRenderManager::RemoveRenderer(IMapRenderHost* host) { SetRenderer(host, nullptr); }

MapRenderer* MapRenderManager::FindRenderer(IMapRenderHost* host)
{
    auto it = m_renderers.find(host);
    return it == m_renderers.end() ? nullptr : it->second;
}

// Takes ownership of renderer and deletes the one it replaces. Passing the current renderer again
// must do nothing, or it would be deleted while still in use.
void MapRenderManager::SetRenderer(IMapRenderHost* host, MapRenderer* renderer)
{
    auto it = m_renderers.find(host);
    if (it != m_renderers.end()) {
        if (it->second == renderer) return;
        delete it->second;
        m_renderers.erase(it);
    }
    if (renderer) m_renderers[host] = renderer;
}

int MapRenderManager::IsReady() { return !m_renderers.empty(); }

// Creates a renderer only if the host has none. A changed renderMode is not noticed here; that
// takes a call to EnsureRenderer.
MapRenderer* MapRenderManager::Renderer(IMapRenderHost* host)
{
    MapRenderer* r = FindRenderer(host);
    if (!r && host) {
        EnsureRenderer(host, host->geometry.renderMode);
        r = FindRenderer(host);
    }
    return r;
}

int MapRenderManager::Validate(IMapRenderHost* host)
{
    MapRenderer* r = Renderer(host);
    return r ? r->Validate() : MAPR_DONE;
}

int MapRenderManager::ResetSurface(IMapRenderHost* host)
{
    MapRenderer* r = Renderer(host);
    return r ? r->ResetSurface() : MAPR_DONE;
}

int MapRenderManager::CapturePixels(IMapRenderHost* host, ColRGBA** pixels, int* width, int* height)
{
    MapRenderer* r = Renderer(host);
    return r ? r->CapturePixels(pixels, width, height) : MAPR_DONE;
}

// The font is stored before the lookup, so a renderer created by this very call already starts
// with it. It also becomes the starting font for renderers of other hosts made later; null leaves
// the stored font alone.
int MapRenderManager::SetFont(IMapRenderHost* host, const LOGFONT* font)
{
    if (font) {
        m_font = *font;
        m_fontStored = 1;
    }
    MapRenderer* r = Renderer(host);
    return r ? r->SetFont(font) : MAPR_DONE;
}

int MapRenderManager::SetTextColor(IMapRenderHost* host, COLORREF colour)
{
    MapRenderer* r = Renderer(host);
    return r ? r->SetTextColor(colour) : MAPR_DONE;
}

int MapRenderManager::SetBackColor(IMapRenderHost* host, COLORREF colour)
{
    MapRenderer* r = Renderer(host);
    return r ? r->SetBackColor(colour) : MAPR_DONE;
}

int MapRenderManager::DrawIcons(IMapRenderHost* host, const MapIcon* records, int count)
{
    MapRenderer* r = Renderer(host);
    return r ? r->DrawIcons(records, count, this) : MAPR_DONE;
}

int MapRenderManager::DrawTextCells(IMapRenderHost* host, const MapIcon* records, int count)
{
    MapRenderer* r = Renderer(host);
    return r ? r->DrawTextCells(records, count) : MAPR_DONE;
}

int MapRenderManager::Present(IMapRenderHost* host)
{
    MapRenderer* r = Renderer(host);
    return r ? r->Present() : MAPR_DONE;
}
