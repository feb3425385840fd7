#pragma once
// The client's map control: lays the world's view out in its window
// (top-down, isometric or text mode; zoomed by the element's icon size or
// fitted to the window), asks the core for the view's records and has its
// renderer draw them, and reports the object under the pointer to its
// ClientEvents handler. Painting only presents the last frame.
#include "controls/map/IMapCtrl.h"
#include "map/MapRenderManager.h"

#include <functional>
#include <vector>

class VulkClient;

class CClientMapCtrl : public CIMapCtrl, public IMapRenderHost {
public:
    CClientMapCtrl(int id, CWnd* parent, IMapElem* elem);
    ~CClientMapCtrl() override;

    // What the control asks of the core; SetCore binds them to a client, a
    // test may put its own in.
    void SetCore(VulkClient* core);
    std::function<int(const char* mapId, MapIcon** records, int* count, int textMode, int force)> getMapIcons;
    std::function<int(Cid)> getMouseOpacity;
    std::function<const char*(Cid)> getCidName;
    // Shows the one-time fallback message (title, text); a message box by default.
    static void (*showMessage)(const char* title, const char* text);
    static int fallbackShown;  // once per process, for all maps
    // The render mode new controls start in (the client sets it from its
    // "graphics-hwmode" option; 0 software, 1 hardware).
    static int initialRenderMode;

    int SetRenderManager(MapRenderManager* manager);
    int SetView(int viewWidth, int viewHeight, int mapX, int mapY, int left, int top, int right, int bottom,
                int isoA, int isoB, int format);
    void SetStatusCallback(int (*fn)(CWnd*, const char*)) { m_hover = fn; }
    void SetRenderMode(int mode);
    int GetRenderMode() const { return geometry.renderMode; }
    void RedrawNow() { Render(1); }
    void Redraw() { Render(0); }
    ColRGBA* CapturePixels(int* width, int* height);
    MapRenderManager* GetRenderManager() { return m_manager; }
    int GetMapFormat() const { return m_format; }

    // Window pixel to map tile (1-based, rows from the bottom); 0 outside the
    // drawn map or before the first layout.
    int PixelToTile(int x, int y, int* tileX, int* tileY, int* iconX, int* iconY);
    int HitCid(CPoint pt, Cid& cid, int& tileX, int& tileY, int& iconX, int& iconY) override;
    // The distinct objects under a point, topmost first, at most 256.
    int CidsAtPoint(int x, int y, std::vector<Cid>& out);

    void SetIconSize(float v) override;
    void SetTextMode(int t) override;
    void SetTileSize(unsigned short w, unsigned short h) override;
    void SetFont(CString family, int size, CString style) override;
    void SetFgCol(unsigned long colour, int isDefault) override;
    void SetBgCol(unsigned long colour, int isDefault) override;
    void Sync() override;

    int GetIconWidth() override { return m_tileWidth; }
    int GetIconHeight() override { return m_tileHeight; }
    LOGFONT* GetFont(LOGFONT* out) override;
    using CIWindowCtrl::GetFont;

    int Relayout();
    void UpdateViewSize(int cx, int cy);
    void SendMouseMove(UINT flags, CPoint pt);

protected:
    void Render(int force);
    void CheckResult(int result);
    // The surface-per-window-pixel scale, the same for every hit test.
    double HitScale() const;
    int IsIconSizeSet(double* v) const;
    CString LocationId();

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnMouseLeave();
    void OnLButtonDown(UINT flags, CPoint pt) { ButtonDown(MK_LBUTTON, flags, pt); }
    void OnLButtonUp(UINT flags, CPoint pt) { ButtonUp(MK_LBUTTON, flags, pt); }
    void OnLButtonDblClk(UINT flags, CPoint pt) { DblClick(MK_LBUTTON, flags, pt); }
    void OnRButtonDown(UINT flags, CPoint pt);
    void OnRButtonUp(UINT flags, CPoint pt);
    void OnRButtonDblClk(UINT flags, CPoint pt);
    void OnMButtonDown(UINT flags, CPoint pt) { ButtonDown(MK_MBUTTON, flags, pt); }
    void OnMButtonUp(UINT flags, CPoint pt) { ButtonUp(MK_MBUTTON, flags, pt); }
    void OnMButtonDblClk(UINT flags, CPoint pt) { DblClick(MK_MBUTTON, flags, pt); }
    void ButtonDown(UINT button, UINT flags, CPoint pt);
    void ButtonUp(UINT button, UINT flags, CPoint pt);
    void DblClick(UINT button, UINT flags, CPoint pt);
    int RightClicksToWorld();
    DECLARE_MESSAGE_MAP()

    int m_format;
    int m_mouseTracked;
    int m_modeSwitchPending;
    int m_textModeLeftHardware = 0;   // text mode switched a hardware map to software
    int m_fontSet;
    int m_forceRedraw;
    LOGFONT m_font;
    COLORREF m_textColor;
    COLORREF m_backColor;
    MapRenderManager* m_manager;
    int (*m_hover)(CWnd*, const char*);
    CPoint m_lastPoint;
    UINT m_lastFlags;
    Cid m_hovered;
};
