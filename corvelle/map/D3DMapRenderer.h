#pragma once
// The hardware map renderer over Direct3D 9 and D3DX 9, both loaded at run
// time: a machine without them gets an error result (and the map control
// falls back to software) instead of a program that cannot start. A frame is
// drawn with a D3DX sprite into the back buffer of a windowed device the size
// of the surface and presented into the drawn rectangle of the control.
//
// Results: 1 done; 0 with the text in MapRendererError (a failure to set
// Direct3D up disables the object for good); 2 for text mode (drawn in
// software); 3 while the device is lost (the next frame tries again).
#include "classlib.h"

#include <d3d9.h>
#include <d3dx9core.h>

#include <map>
#include <vector>

#include "map/MapRenderer.h"
#include "map/MapTextCache.h"

// The entry points the renderer needs, from the libraries found at run time.
struct D3DApi {
    HMODULE d3d9 = nullptr;
    HMODULE d3dx9 = nullptr;
    IDirect3D9*(WINAPI* create9)(UINT sdk) = nullptr;
    HRESULT(WINAPI* createSprite)(IDirect3DDevice9*, ID3DXSprite**) = nullptr;
    HRESULT(WINAPI* createFont)(IDirect3DDevice9*, INT, UINT, UINT, UINT, BOOL, DWORD, DWORD, DWORD, DWORD,
                                LPCSTR, ID3DXFont**) = nullptr;
    HRESULT(WINAPI* createTexture)(IDirect3DDevice9*, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                   IDirect3DTexture9**) = nullptr;
};

// Fills api; 0 with the error text when a library or entry point is missing.
// The default looks for "d3d9.dll" and the newest "d3dx9_NN.dll" there is.
typedef int (*D3DApiLoader)(D3DApi* api);
int LoadD3DApi(D3DApi* api);
// The same with other library names: d3d9Name, then d3dxPrefix + "43.dll"
// down to + "24.dll".
int LoadD3DApiFrom(D3DApi* api, const char* d3d9Name, const char* d3dxPrefix);

class D3DMapRenderer : public MapRenderer {
public:
    explicit D3DMapRenderer(IMapRenderHost* host);
    ~D3DMapRenderer() override;

    // The loader every new renderer uses (tests put in their own).
    static D3DApiLoader loader;
    // 1: frames reach the window through GDI, 0: through the device's
    // present, -1: decided at the first present (GDI under Wine).
    static int presentThroughGdi;

    int GetMode() override { return 1; }
    int ReleaseAll() override;
    int ReleaseIcon(IconRegistryEntry* entry) override;
    int Validate() override { return MAPR_DONE; }
    int ResetSurface() override;
    int CapturePixels(ColRGBA** pixels, int* width, int* height) override;
    int SetFont(const LOGFONT* font) override;
    int SetTextColor(COLORREF colour) override;
    int SetBackColor(COLORREF colour) override;
    int DrawIcons(const MapIcon* records, int count, MapRenderManager* icons) override;
    int DrawTextCells(const MapIcon*, int) override { return MAPR_UNSUPPORTED; }
    int Present() override;
    SIZE MeasureText(const char* text, const LOGFONT* font, int* ascent) override;
    void DrawText(const char* text, const LOGFONT* font, unsigned colour, int x, int y) override;
    INT_PTR CreateImage(PixBits* pixels) override;
    void DrawImage(INT_PTR image, int x, int y) override;

    // Texture changes of the last frame: the sprite draws each run of one
    // texture in one call.
    int GetLastBatchCount() const { return m_lastBatches; }
    int IsDisabled() const { return m_failed; }
    MapTextCache& GetTextCache() { return m_textCache; }

protected:
    // The device's cooperative level (tests simulate a lost device here).
    virtual HRESULT TestCooperativeLevel();
    int EnsureDevice();
    int ResetDevice();
    static int PresentsThroughGdi();
    HWND DeviceWindow();
    int PresentThroughGdi();

private:
    struct FontEntry {
        LOGFONT lf;
        ID3DXFont* font;
    };
    void PresentParams(D3DPRESENT_PARAMETERS& pp, D3DFORMAT format);  // also notes the buffer size
    void SetRenderStates();
    FontEntry* FindFont(const LOGFONT* lf);
    ID3DXFont* GetFontOrDefault(const LOGFONT* lf);
    // Where an icon's picture is: a part of an atlas page (icons up to
    // kAtlasIcon pixels share pages, so a frame of many icons draws in few
    // calls) or a texture of its own.
    struct Placement {
        IDirect3DTexture9* texture = nullptr;
        RECT source = {0, 0, 0, 0};
        bool own = false;
    };
    struct AtlasPage {
        IDirect3DTexture9* texture = nullptr;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    enum { kAtlasSide = 1024, kAtlasIcon = 128 };
    const Placement* GetTexture(IconRegistryEntry* entry);
    bool PlaceInAtlas(const PixBits& pixels, Placement& out);
    IDirect3DTexture9* CreateTexture(const PixBits* pixels);
    IDirect3DTexture9* GetFillTexture();
    void DrawSprite(IDirect3DTexture9* texture, int x, int y, const RECT* source = nullptr);
    void DrawMapText(const MapIcon& r);
    void ReleaseTextImages();

    IMapRenderHost* m_host;
    int m_failed;
    IDirect3D9* m_d3d;
    IDirect3DDevice9* m_device;
    ID3DXSprite* m_sprite;
    D3DCOLOR m_textColor;
    D3DCOLOR m_backColor;
    ID3DXFont* m_lastFont;
    FontEntry* m_currentFont;
    std::vector<FontEntry*> m_fonts;
    std::map<IconRegistryEntry*, Placement> m_textures;
    std::vector<AtlasPage> m_atlas;
    IDirect3DTexture9* m_fillTexture;
    MapTextCache m_textCache;
    D3DApi m_api;
    IDirect3DTexture9* m_lastTexture = nullptr;
    int m_batches = 0;
    int m_lastBatches = 0;
    int m_bufferWidth = 0, m_bufferHeight = 0;   // the back buffer's size
    HWND m_deviceWindow = nullptr;               // owned; see DeviceWindow
};
