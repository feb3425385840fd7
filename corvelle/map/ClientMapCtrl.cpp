/*
 * Places a map view inside a window, has a render manager draw the icon records it fetches through
 * getMapIcons, and turns mouse messages into events for m_handler. WM_SIZE and the view, tile,
 * icon size and text mode setters lead to UpdateViewSize, which fills the shared geometry that
 * erasing and hit testing then read. Renderer results pass through CheckResult, which can call
 * SetRenderMode and so start layout and Render again in software mode while the first call is
 * still running. Until SetRenderManager and SetCore have been called, painting fills the window
 * with the background colour and no object is found under the pointer.
 */
#include "map/ClientMapCtrl.h"

#include "mirelith/client.h"
#include "views/text/ElemFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// MessageBoxA takes the text before the title, the reverse of this signature.
void DefaultShowMessage(const char* title, const char* text) { ::MessageBoxA(nullptr, text, title, MB_OK); }

// For a positive b the result stays in 0..b-1 even when a is negative: Mod(-3, 32) is 29 where
// plain % gives -3. A zero b gives 0 instead of a division fault.
int Mod(int a, int b) { return b ? ((a % b) + b) % b : 0; }

// Raised to the next multiple of m (a zero m divides by 1).
int RaiseTo(int v, int m)
{
    if (m <= 0) m = 1;
    // With m = 32, 100 becomes 131 / 32 * 32 = 128, while 96 is already a multiple and stays 96.
    return (v + m - 1) / m * m;
}

}  // namespace

void (*CClientMapCtrl::showMessage)(const char*, const char*) = DefaultShowMessage;
int CClientMapCtrl::fallbackShown = 0;
int CClientMapCtrl::initialRenderMode = 0;

// Messages not listed here are looked up next in the map of CColorCtrl<CStatic>.
BEGIN_MESSAGE_MAP(CClientMapCtrl, CColorCtrl<CStatic>)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_MBUTTONDBLCLK()
END_MESSAGE_MAP()

CClientMapCtrl::CClientMapCtrl(int id, CWnd* parent, IMapElem* elem)
    : CIMapCtrl(id, parent, elem), m_format(0), m_mouseTracked(0), m_modeSwitchPending(1), m_fontSet(0),
      m_forceRedraw(0), m_manager(nullptr), m_hover(nullptr), m_lastPoint(-1, -1), m_lastFlags(0)
{
    std::memset(&m_font, 0, sizeof m_font);
    int def = 0;
    unsigned long c = 0;
    // Both colours are read from the base class here so that OnPaint and OnEraseBkgnd have a
    // background colour before a setter has run.
    CIMapCtrl::GetFgCol(c, def);
    m_textColor = c;
    CIMapCtrl::GetBgCol(c, def);
    m_backColor = c;
    geometry.window = this;
    geometry.renderMode = initialRenderMode ? 1 : 0;
    geometry.cellWidth = m_tileWidth;
    geometry.cellHeight = m_tileHeight;
    // These defaults describe an empty map. They keep Render and the hit tests callable before
    // SetCore, since calling an empty std::function throws.
    getMapIcons = [](const char*, MapIcon**, int* count, int, int) {
        *count = 0;
        return 0;
    };
    getMouseOpacity = [](Cid) { return 2; };
    getCidName = [](Cid) -> const char* { return nullptr; };
}

CClientMapCtrl::~CClientMapCtrl()
{
    // The manager must still be alive at this point; the control unregisters from it but does not
    // delete it.
    if (m_manager) m_manager->RemoveRenderer(this);
}

void CClientMapCtrl::SetCore(VulkClient* core)
{
    // A null core leaves the present callbacks in place. The lambdas below keep the raw pointer,
    // so the client must outlive their last call.
    if (!core) return;
    getMapIcons = [core](const char* id, MapIcon** records, int* count, int textMode, int force) {
        return core->GetMapIcons(id, records, count, textMode, force);
    };
    getMouseOpacity = [core](Cid c) { return core->GetCidMouseOpacity(c); };
    getCidName = [core](Cid c) { return core->GetCidName(c); };
}

// ---------------------------------------------------------------------------
// Set-up

int CClientMapCtrl::SetRenderManager(MapRenderManager* manager)
{
    // SetRenderMode calls this with m_manager even while that is null, so null has to be a plain
    // no-op; it cannot be used to detach a manager.
    if (!manager) return 0;
    m_manager = manager;
    m_manager->EnsureRenderer(this, geometry.renderMode);
    // Forgetting the old surface size makes UpdateViewSize see a change for a non-empty map, so
    // ResetSurface runs for the renderer just ensured.
    geometry.surfaceWidth = geometry.surfaceHeight = 0;
    return Relayout();
}

int CClientMapCtrl::SetView(int viewWidth, int viewHeight, int mapX, int mapY, int left, int top, int right,
                            int bottom, int isoA, int isoB, int format)
{
    MapViewGeometry& g = geometry;
    // An unchanged view costs nothing, but only while the renderer is ready. If it is not, the
    // same values go through a full layout again, which gives ResetSurface another chance.
    if (g.viewWidth == viewWidth && g.viewHeight == viewHeight && g.mapX == mapX && g.mapY == mapY &&
        g.mapLeft == left && g.mapTop == top && g.mapRight == right && g.mapBottom == bottom && g.isoA == isoA &&
        g.isoB == isoB && m_format == format && m_manager && m_manager->IsReady())
        return 1;
    g.viewWidth = viewWidth;
    g.viewHeight = viewHeight;
    g.mapX = mapX;
    g.mapY = mapY;
    g.mapLeft = left;
    g.mapTop = top;
    g.mapRight = right;
    g.mapBottom = bottom;
    g.isoA = isoA;
    g.isoB = isoB;
    m_format = format;
    // Text mode exists for format 0 alone, as SetTextMode also enforces. The cell size must go
    // back with the flag, or the hit tests would go on dividing by 16 pixel cells.
    if (format != 0 && m_mapElem) {
        m_mapElem->textMode = 0;
        g.cellWidth = m_tileWidth;
        g.cellHeight = m_tileHeight;
    }
    return Relayout();
}

void CClientMapCtrl::SetRenderMode(int mode)
{
    geometry.renderMode = mode;
    // The layout inside this call may fail and re-enter SetRenderMode(0) through CheckResult, so
    // geometry.renderMode can be 0 afterwards although mode was 1.
    SetRenderManager(m_manager);
    if (m_fontSet && m_manager) {
        m_manager->SetFont(this, &m_font);
        m_manager->SetTextColor(this, m_textColor);
        m_manager->SetBackColor(this, m_backColor);
    } else {
        // The element's own font and colours (the defaults when it has none),
        // so a skin's choices made before the manager existed are kept.
        CString family, style;
        int size = 0;
        CIWindowCtrl::GetFont(family, size, style);
        unsigned long fg = 0xFFFFFF, bg = 0;
        int fgDefault = 1, bgDefault = 1;
        CIMapCtrl::GetFgCol(fg, fgDefault);
        CIMapCtrl::GetBgCol(bg, bgDefault);
        SetFont(family, size, style);
        SetFgCol(fg, fgDefault);
        SetBgCol(bg, bgDefault);
    }
    Redraw();
}

ColRGBA* CClientMapCtrl::CapturePixels(int* width, int* height)
{
    if (!m_manager) return nullptr;
    ColRGBA* pixels = nullptr;
    // On success the buffer passes to the caller, who has to release it with free. On failure a
    // partly delivered buffer is released here, and free accepts the null case.
    if (m_manager->CapturePixels(this, &pixels, width, height) != MAPR_DONE) {
        free(pixels);
        return nullptr;
    }
    return pixels;
}

// ---------------------------------------------------------------------------
// Element setters

void CClientMapCtrl::SetIconSize(float v)
{
    CIMapCtrl::SetIconSize(v);
    if (m_hWnd) Relayout();
}

void CClientMapCtrl::SetTextMode(int t)
{
    int on = (m_format == 0 && t) ? 1 : 0;
    if (m_mapElem) m_mapElem->textMode = static_cast<uint8_t>(on);
    // UpdateViewSize sizes the text surface with the same 16, so the two must change together or
    // pointer positions map to the wrong tile.
    geometry.cellWidth = on ? 16 : m_tileWidth;
    geometry.cellHeight = on ? 16 : m_tileHeight;
    // Text mode is drawn in software; leaving it returns to hardware when the
    // map was drawn in hardware before.
    int mode = geometry.renderMode;
    // CheckResult sets this flag when mode 1 turns down text mode. It is consumed once, so a map
    // that was already in software mode before text mode stays there.
    if (!on && m_textModeLeftHardware) {
        m_textModeLeftHardware = 0;
        mode = 1;
    }
    // Called even when the mode is unchanged, because the new cell size needs the fresh layout and
    // redraw that come with it.
    SetRenderMode(mode);
}

void CClientMapCtrl::SetTileSize(unsigned short w, unsigned short h)
{
    CIMapCtrl::SetTileSize(w, h);
    // In text mode the cells stay 16 pixels; the new tile size is kept by the base class and
    // reaches the cells when text mode ends.
    if (!m_mapElem || !m_mapElem->textMode) {
        geometry.cellWidth = w;
        geometry.cellHeight = h;
    }
    if (m_hWnd) Relayout();
}

void CClientMapCtrl::SetFont(CString family, int size, CString style)
{
    CIWindowCtrl::SetFont(family, size, style);
    m_fontSet = 1;
    if (!m_manager) return;
    // A size of 0 is replaced in this local copy only, after the base class was handed the 0.
    if (size == 0) GetDefaultElemFontSize(this, size, 0);
    CString face;
    FindElemFont(this, family, face);
    CreateLogfont(&m_font, size * 10, face, style);
    m_manager->SetFont(this, &m_font);
}

void CClientMapCtrl::SetFgCol(unsigned long colour, int isDefault)
{
    CIMapCtrl::SetFgCol(colour, isDefault);
    // The colour is read back from the base class because, with isDefault set, the one in effect
    // need not be the argument.
    unsigned long c = 0;
    int def = 0;
    CIMapCtrl::GetFgCol(c, def);
    m_textColor = c;
    if (m_manager) m_manager->SetTextColor(this, m_textColor);
}

void CClientMapCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIMapCtrl::SetBgCol(colour, isDefault);
    unsigned long c = 0;
    int def = 0;
    CIMapCtrl::GetBgCol(c, def);
    m_backColor = c;
    if (m_manager) m_manager->SetBackColor(this, m_backColor);
}

void CClientMapCtrl::Sync()
{
    CIWindowCtrl::Sync();
    // Hands the size computed by the last layout to the element.
    if (m_mapElem) m_mapElem->drawnSize = ISize(geometry.drawnWidth, geometry.drawnHeight);
}

LOGFONT* CClientMapCtrl::GetFont(LOGFONT* out)
{
    if (out) *out = m_font;
    return out;
}

// ---------------------------------------------------------------------------
// Layout

int CClientMapCtrl::IsIconSizeSet(double* v) const
{
    if (!m_mapElem) return 0;
    const IValue& s = m_mapElem->iconSize;
    // Zero means that no size was chosen, and a float within 1e-6 of zero counts as zero. In that
    // case *v is left alone and UpdateViewSize fits the map to the window instead.
    if (s.isFloat ? std::fabs(s.f) >= 1e-6f : s.i != 0) {
        *v = s.ToDouble();
        return 1;
    }
    return 0;
}

int CClientMapCtrl::Relayout()
{
    // Without a window there is nothing to measure; values already stored in geometry wait for the
    // next layout.
    if (!m_hWnd) return 0;
    CRect r;
    GetWindowRect(&r);
    UpdateViewSize(r.Width(), r.Height());
    // TRUE asks for an erase as well, so that OnEraseBkgnd repaints the margins around the new
    // drawn rectangle.
    if (GetStyle() & WS_VISIBLE) InvalidateRect(nullptr, TRUE);
    return 1;
}

void CClientMapCtrl::UpdateViewSize(int cx, int cy)
{
    MapViewGeometry& g = geometry;
    int oldW = g.surfaceWidth, oldH = g.surfaceHeight;
    int tw = m_tileWidth, th = m_tileHeight;
    // The divisor that turns an icon size into a zoom factor: the tile width, or 16 in text mode.
    // A zero tile width becomes 1 to avoid dividing by zero.
    int d = tw ? tw : 1;
    int W, H;
    bool textMode = m_mapElem && m_mapElem->textMode;
    // Isometric size. With 64x64 tiles and isoA = isoB = 10, L is 20 and hw is 32, so Wraw is 64 *
    // 20 / 2 = 640 and Hraw is 32 + 32 * 20 / 2 = 352. Raised to whole tiles that is 640 by 384. A
    // view wider than the map range then gains one tile width per extra column: 12 columns over a
    // range of 10 add 128, giving 768.
    if (m_format == 1) {
        int L = g.isoA + g.isoB;
        int hw = tw / 2;
        int extra = std::max(0, th - hw);
        int Hraw = extra + (hw * L) / 2;
        int Wraw = (tw * L) / 2;
        W = RaiseTo(Wraw, tw);
        H = RaiseTo(Hraw, th);
        W += tw * (g.viewWidth - (g.mapRight - g.mapLeft));
        H += th * (g.viewHeight - (g.mapBottom - g.mapTop));
    } else if (textMode) {
        W = 16 * g.viewWidth;
        H = 16 * g.viewHeight;
        d = 16;
    } else {
        W = tw * g.viewWidth;
        H = th * g.viewHeight;
    }
    g.surfaceWidth = W;
    g.surfaceHeight = H;
    double v = 0;
    if (IsIconSizeSet(&v)) {
        // The icon size is the width of one cell in window pixels. With 32 pixel tiles, 15 columns
        // make W = 480, and an icon size of 64 draws it 64 * 480 / 32 = 960 wide. The height uses
        // the same divisor, which keeps the proportions.
        g.drawnWidth = static_cast<int>(v * W / d);
        g.drawnHeight = static_cast<int>(v * H / d);
    } else if (g.viewWidth && g.viewHeight) {
        // Takes the smaller of the two scales so the whole map fits without distortion. A 480x480
        // surface in an 800x600 window has scales 1.67 and 1.25, so it is drawn 600x600. Adding
        // 0.5 rounds to nearest, which keeps a product just under 600 from being cut to 599.
        double sx = static_cast<double>(cx) / std::max(W, 1);
        float sy = static_cast<float>(static_cast<double>(cy) / std::max(H, 1));
        double s = std::min(sx, static_cast<double>(sy));
        g.drawnWidth = static_cast<int>(s * W + 0.5);
        g.drawnHeight = static_cast<int>(s * H + 0.5);
    } else {
        // With a zero view dimension there is no ratio to fit, so a square on the shorter window
        // side is used.
        g.drawnWidth = g.drawnHeight = std::min(cx, cy);
    }
    // Centres the map. The offsets go negative when the map is larger than the window: 960 in 800
    // gives -80, cropping both sides. The hit tests subtract these offsets, so they hold for that
    // case too.
    g.drawnX = (cx - g.drawnWidth) / 2;
    g.drawnY = (cy - g.drawnHeight) / 2;
    if (!m_manager) return;
    // The surface is reset only when its size changed or the renderer is not ready, while Validate
    // runs after every layout because the drawn rectangle may have moved on an unchanged surface.
    if (W != oldW || H != oldH || !m_manager->IsReady()) CheckResult(m_manager->ResetSurface(this));
    CheckResult(m_manager->Validate(this));
}

// ---------------------------------------------------------------------------
// Rendering

void CClientMapCtrl::Render(int force)
{
    if (!m_manager || !m_manager->IsReady()) return;
    int isDefault = 0;
    GetDefaultFlag(isDefault);
    CString id;
    GetID(id);
    int textMode = m_mapElem && m_mapElem->textMode;
    MapIcon* records = nullptr;
    int count = 0;
    // The default map is asked for with a null id. The records are not freed here or in the hit
    // tests; they stay with whoever filled the pointer.
    int changed = getMapIcons(isDefault ? nullptr : static_cast<const char*>(id), &records, &count, textMode,
                              m_forceRedraw ? 1 : force);
    if (changed || m_forceRedraw) {
        // Cleared before drawing, because a failing draw can re-enter Render through CheckResult
        // and SetRenderMode.
        m_forceRedraw = 0;
        if (textMode)
            CheckResult(m_manager->DrawTextCells(this, records, count));
        else
            CheckResult(m_manager->DrawIcons(this, records, count));
    }
    // Objects can move under a resting pointer, which brings no mouse message. Sending the current
    // position again lets SendMouseMove report the change, with the key flags of the last real
    // message.
    if (m_mouseTracked && m_hWnd) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        CRect client;
        GetClientRect(&client);
        if (client.PtInRect(pt)) SendMouseMove(m_lastFlags, pt);
    }
}

void CClientMapCtrl::CheckResult(int result)
{
    // An error in software mode is ignored: there is no further mode to fall back on, and retrying
    // would recurse.
    if (result == MAPR_ERROR && geometry.renderMode == 1) {
        if (!fallbackShown) {
            // Set before the message box opens, since its modal loop can dispatch paints that fail
            // again and would open a second box.
            fallbackShown = 1;
            CString text;
            text = "Unable to render graphics in DirectX.  Falling back on software (GDI) mode.\n"
                   "If this condition persists, you may want to update your DirectX drivers and/or dlls\n"
                   "(ORVANE requires DirectX 9 or later to take advantage of hardware rendering).\n"
                   "Alternatively, you may disable hardware rendering through the client preferences.\n"
                   "You can access this by hitting the F1 key to pull up the \"Options && Messages\"\n"
                   "dialog, and then selecting \"Preferences\" under the \"Client\" menu.";
            text += "\n\nDX error message: ";
            text += MapRendererError;
            if (showMessage) showMessage("Hardware Rendering", text);
        }
        SetRenderMode(0);
    } else if (result == MAPR_UNSUPPORTED) {
        // Remembers that text mode caused the switch, so SetTextMode can go back to mode 1 later.
        if (geometry.renderMode == 1 && m_mapElem && m_mapElem->textMode) m_textModeLeftHardware = 1;
        SetRenderMode(0);
    }
}

void CClientMapCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // The first paint sets the renderer up again, now that the window certainly exists. The flag
    // is cleared first because the layout invalidates a visible window and so brings another
    // paint. m_forceRedraw makes the Render inside SetRenderMode draw even if the core reports no
    // change.
    if (m_modeSwitchPending) {
        m_modeSwitchPending = 0;
        m_forceRedraw = 1;
        SetRenderMode(geometry.renderMode);
    }
    if (m_manager && m_manager->IsReady()) {
        CheckResult(m_manager->Present(this));
    } else {
        CRect r;
        GetClientRect(&r);
        HBRUSH b = ::CreateSolidBrush(m_backColor);
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
    }
    ::EndPaint(m_hWnd, &ps);
}

BOOL CClientMapCtrl::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    const MapViewGeometry& g = geometry;
    HBRUSH b = ::CreateSolidBrush(m_backColor);
    HDC h = dc->GetSafeHdc();
    // Fills only the strips the map does not cover. A 600x600 map centred in an 800x600 window
    // gets a left strip from 0 to 100 and a right one from 700 to 800, and none above or below.
    if (g.drawnHeight < r.Height()) {
        RECT top = {0, 0, r.right, std::max(0, g.drawnY)};
        RECT bottom = {0, g.drawnY + g.drawnHeight, r.right, r.bottom};
        ::FillRect(h, &top, b);
        ::FillRect(h, &bottom, b);
    }
    if (g.drawnWidth < r.Width()) {
        RECT left = {0, 0, std::max(0, g.drawnX), r.bottom};
        RECT right = {g.drawnX + g.drawnWidth, 0, r.right, r.bottom};
        ::FillRect(h, &left, b);
        ::FillRect(h, &right, b);
    }
    ::DeleteObject(b);
    // Tells Windows the background is done, so no default erase wipes the map and makes it
    // flicker.
    return TRUE;
}

void CClientMapCtrl::OnSize(UINT type, int cx, int cy)
{
    Default();
    (void)type;
    // A minimised window reports 0 by 0. A map fitted to its window then has a drawn size of 0,
    // for which HitScale returns 0 and the hit tests find nothing.
    UpdateViewSize(cx, cy);
}

// TRUE stops the default handling from putting the class cursor back on each move, so a cursor set
// elsewhere stays.
BOOL CClientMapCtrl::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }

// ---------------------------------------------------------------------------
// Hit testing. One scale, in floating point, for every test: surface pixels
// per window pixel. Nothing is hit before the first layout.

double CClientMapCtrl::HitScale() const
{
    const MapViewGeometry& g = geometry;
    if (g.drawnWidth <= 0 || g.drawnHeight <= 0) return 0;
    // A 480 pixel surface drawn 960 wide gives 0.5, so window offset 100 is surface pixel 50. The
    // larger ratio is taken because the two drawn sizes are rounded separately and may differ
    // slightly.
    return std::max(static_cast<double>(g.surfaceHeight) / g.drawnHeight,
                    static_cast<double>(g.surfaceWidth) / g.drawnWidth);
}

int CClientMapCtrl::PixelToTile(int x, int y, int* tileX, int* tileY, int* iconX, int* iconY)
{
    const MapViewGeometry& g = geometry;
    x -= g.drawnX;
    y -= g.drawnY;
    double s = HitScale();
    if (s <= 0 || g.cellWidth <= 0 || g.cellHeight <= 0) return 0;
    if (x < 0 || y < 0 || x >= g.drawnWidth || y >= g.drawnHeight) return 0;
    // At scale 1 with 32 pixel cells, 15 rows and mapX = mapY = 0, an offset of (70, 70) gives
    // remainders of 6, tile (3, 13) and icon pixel (7, 26). The icon position is scaled from cell
    // to tile size, so in text mode pixel 8 of a 16 pixel cell becomes 17 for a 32 pixel tile.
    int m = static_cast<int>(s * x), o = Mod(m, g.cellWidth);
    int t = static_cast<int>(s * y), u = Mod(t, g.cellHeight);
    if (tileX) *tileX = (m - o) / g.cellWidth + 1 - g.mapX;
    if (tileY) *tileY = g.viewHeight - (t - u) / g.cellHeight - g.mapY;
    if (iconX) *iconX = o * m_tileWidth / g.cellWidth + 1;
    if (iconY) *iconY = m_tileHeight - u * m_tileHeight / g.cellHeight;
    return 1;
}

int CClientMapCtrl::HitCid(CPoint pt, Cid& cid, int& tileX, int& tileY, int& iconX, int& iconY)
{
    cid.Clear();
    const MapViewGeometry& g = geometry;
    double s = HitScale();
    if (s <= 0 || g.cellWidth <= 0 || g.cellHeight <= 0) return 0;
    int textMode = m_mapElem && m_mapElem->textMode;
    bool alphaTest = m_manager && !textMode;
    // Rounded down rather than toward zero: a point just left of or above the map must give column
    // or row -1, not 0, or it would pass for the first tile. Such points are not rejected, because
    // screen records may lie outside the map.
    int t = static_cast<int>(std::floor(s * (pt.x - g.drawnX)));
    int v = static_cast<int>(std::floor(s * (pt.y - g.drawnY)));
    int col = static_cast<int>(std::floor(static_cast<double>(t) / g.cellWidth));
    int rowTop = static_cast<int>(std::floor(static_cast<double>(v) / g.cellHeight));
    int row = g.viewHeight - rowTop - 1;
    // Filled in before the search, so a caller still gets the cell under the pointer when no
    // object is found. Unlike in PixelToTile these count from 0, with row 0 at the bottom.
    tileX = col;
    tileY = row;
    iconX = Mod(t, g.cellWidth) * m_tileWidth / g.cellWidth + 1;
    iconY = m_tileHeight - Mod(v, g.cellHeight) * m_tileHeight / g.cellHeight;
    int isDefault = 0;
    GetDefaultFlag(isDefault);
    CString id;
    GetID(id);
    MapIcon* records = nullptr;
    int count = 0;
    getMapIcons(isDefault ? nullptr : static_cast<const char*>(id), &records, &count, textMode, 0);
    if (!records) return 0;
    bool inMap = col >= g.mapLeft && row >= g.mapTop && col < g.mapRight && row < g.mapBottom;
    // Record boxes are in tile pixels even in text mode, so the surface pixel is converted: with
    // 16 pixel cells and 32 pixel tiles, 24 becomes 48.
    double E = static_cast<double>(t) * m_tileWidth / g.cellWidth;
    double G = static_cast<double>(v) * m_tileHeight / g.cellHeight;
    // Later records lie on top, so the search runs backwards and the first match wins.
    for (int i = count - 1; i >= 0; --i) {
        const MapIcon& r = records[i];
        bool screen = (r.flags & MAPICON_SCREEN) != 0;
        if (!(r.pixelX <= E && E < r.pixelX + r.boxWidth && r.pixelY <= G && G < r.pixelY + r.boxHeight)) continue;
        if (!inMap && !screen) continue;
        // A fill record hides what lies beneath it: the search ends with no object and cid still
        // null.
        if (r.flags & MAPICON_FILL) return 0;
        int opacity = getMouseOpacity(r.object);
        bool hit = false;
        // Opacity 2 catches the pointer anywhere in the box, 1 only where the icon's alpha is not
        // zero, and other values let it through. In text mode or without a manager there is no
        // alpha to ask for, so 1 then acts like 2.
        if (opacity == 2)
            hit = true;
        else if (opacity == 1)
            hit = !alphaTest || m_manager->GetIconAlpha(r.slot, static_cast<int>(E) - r.pixelX,
                                                        static_cast<int>(G) - r.pixelY) != 0;
        if (!hit) continue;
        cid = r.object;
        const MapIcon* owner = &r;
        // An extra record belongs to another record of the same object. The icon position is
        // measured from that one, matched on the screen flag as well, so it does not depend on
        // which part was hit. If none is found, the extra's own box serves.
        if (r.flags & MAPICON_EXTRA) {
            for (int j = count - 1; j >= 0; --j) {
                const MapIcon& o = records[j];
                if (!(o.flags & MAPICON_EXTRA) && o.object == r.object &&
                    ((o.flags & MAPICON_SCREEN) != 0) == screen) {
                    owner = &o;
                    break;
                }
            }
        }
        iconX = static_cast<int>(E) - owner->pixelX + 1;
        iconY = owner->pixelY + owner->boxHeight - static_cast<int>(G);
        if (screen) {
            tileX = tileY = -1;
        } else {
            // The tile comes from the record, not the pointer, because a large icon can reach over
            // neighbouring tiles.
            tileX = r.tileX;
            tileY = r.tileY;
        }
        return 1;
    }
    return 0;
}

int CClientMapCtrl::CidsAtPoint(int x, int y, std::vector<Cid>& out)
{
    out.clear();
    const MapViewGeometry& g = geometry;
    double s = HitScale();
    if (s <= 0 || g.cellWidth <= 0 || g.cellHeight <= 0) return 0;
    int t = static_cast<int>(std::floor(s * (x - g.drawnX)));
    int v = static_cast<int>(std::floor(s * (y - g.drawnY)));
    int col = static_cast<int>(std::floor(static_cast<double>(t) / g.cellWidth));
    int row = g.viewHeight - static_cast<int>(std::floor(static_cast<double>(v) / g.cellHeight)) - 1;
    bool inMap = col >= g.mapLeft && row >= g.mapTop && col < g.mapRight && row < g.mapBottom;
    double E = static_cast<double>(t) * m_tileWidth / g.cellWidth;
    double G = static_cast<double>(v) * m_tileHeight / g.cellHeight;
    int isDefault = 0;
    GetDefaultFlag(isDefault);
    CString id;
    GetID(id);
    MapIcon* records = nullptr;
    int count = 0;
    getMapIcons(isDefault ? nullptr : static_cast<const char*>(id), &records, &count,
                m_mapElem && m_mapElem->textMode, 0);
    // Unlike HitCid this ignores mouse opacity and alpha, so objects that let clicks through are
    // listed too. An object with several records appears once, at the place of its topmost one.
    for (int i = count - 1; i >= 0 && records && out.size() < 256; --i) {
        const MapIcon& r = records[i];
        if (!(r.pixelX <= E && E < r.pixelX + r.boxWidth && r.pixelY <= G && G < r.pixelY + r.boxHeight)) continue;
        if (!inMap && !(r.flags & MAPICON_SCREEN)) continue;
        // Ends the list but keeps the objects found above the fill.
        if (r.flags & MAPICON_FILL) break;
        if (std::find(out.begin(), out.end(), r.object) == out.end()) out.push_back(r.object);
    }
    return static_cast<int>(out.size());
}

// ---------------------------------------------------------------------------
// Mouse

CString CClientMapCtrl::LocationId()
{
    CString id;
    GetID(id);
    return id;
}

void CClientMapCtrl::OnMouseMove(UINT flags, CPoint pt)
{
    if (!m_handler) return;
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(pt)) {
        // Windows can send a move although the pointer stayed where it was; those are dropped.
        if (m_mouseTracked && pt == m_lastPoint) return;
        // TrackMouseEvent is good for one WM_MOUSELEAVE, so it is armed again at each entry.
        // Clearing m_hovered makes the object at the entry point count as new, even if it was the
        // last one reported.
        if (!m_mouseTracked) {
            TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&tme);
            m_mouseTracked = 1;
            m_hovered.Clear();
        }
        m_lastPoint = pt;
        m_lastFlags = flags;
        SendMouseMove(flags, pt);
    } else {
        // A captured mouse also sends moves from outside the client area. The flag is set so that
        // OnMouseLeave accepts the call and clears the hover text.
        m_mouseTracked = 1;
        OnMouseLeave();
    }
}

void CClientMapCtrl::SendMouseMove(UINT flags, CPoint pt)
{
    if (!m_handler) return;
    Cid cid;
    int tx = 0, ty = 0, ix = 0, iy = 0;
    HitCid(pt, cid, tx, ty, ix, iy);
    // Moves within one object end here; the handler hears of a change of object, not of each
    // pixel.
    if (cid == m_hovered) return;
    m_hovered = cid;
    if (m_hover) m_hover(this, cid.IsNull() ? nullptr : getCidName(cid));
    // The hover text above still follows the pointer during a capture, but the handler gets no
    // move events until it ends.
    if (::GetCapture()) return;
    CString id = LocationId();
    int bits = m_handler->GetMouseModifiers(flags);
    if (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))
        m_handler->OnMouseDrag(cid, tx, ty, 0, 0, bits, this, id, pt);
    else
        m_handler->OnMouseOver(cid, tx, ty, 0, 0, bits, this, id, pt);
}

void CClientMapCtrl::OnMouseLeave()
{
    if (!m_handler) return;
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect client;
    GetClientRect(&client);
    // The real pointer position decides, since it may be back inside by the time the message
    // arrives. In that case only the tracking flag is dropped, and the next move arms it again.
    if (!client.PtInRect(pt) && m_mouseTracked) {
        m_mouseTracked = 0;
        if (m_hover) m_hover(this, nullptr);
        if (!::GetCapture()) {
            m_hovered.Clear();
            m_handler->OnMouseOver(Cid(), -1, -1, 0, 0, 0, nullptr, "", pt);
        }
    } else {
        m_mouseTracked = 0;
    }
}

int CClientMapCtrl::RightClicksToWorld()
{
    // Nonzero sends right clicks to the handler as ordinary button events; zero makes the release
    // open the object menu instead.
    int right = 0;
    GetRightClick(right);
    return right || (m_handler && m_handler->GetMouseMode() == 0);
}

void CClientMapCtrl::ButtonDown(UINT button, UINT flags, CPoint pt)
{
    if (!m_handler) return;
    m_lastPoint = pt;
    m_lastFlags = flags;
    Cid cid;
    int tx = 0, ty = 0, ix = 0, iy = 0;
    if (HitCid(pt, cid, tx, ty, ix, iy))
        m_handler->OnDragStart(cid, tx, ty, ix, iy, m_handler->GetMouseModifiers(button),
                               m_handler->GetMouseModifiers(flags), this, LocationId(), pt);
    else
        m_handler->ResetCursor();
    // The pressed object counts as already hovered, so the next move over it is not reported as a
    // new one.
    m_hovered = cid;
    SetFocus();
}

void CClientMapCtrl::ButtonUp(UINT button, UINT flags, CPoint pt)
{
    if (!m_handler) return;
    m_lastPoint = pt;
    m_lastFlags = flags;
    int buttonBits = m_handler->GetMouseModifiers(button), flagBits = m_handler->GetMouseModifiers(flags);
    CRect client;
    GetClientRect(&client);
    Cid cid;
    int tx = 0, ty = 0, ix = 0, iy = 0;
    // A release outside the window is seen when the mouse was captured; it is reported with a null
    // object, tile -1 and no control.
    if (!client.PtInRect(pt)) {
        m_handler->OnMouseUp(Cid(), -1, -1, 0, 0, buttonBits, flagBits, nullptr, "", pt);
    } else if (HitCid(pt, cid, tx, ty, ix, iy)) {
        m_handler->OnMouseUp(cid, tx, ty, ix, iy, buttonBits, flagBits, this, nullptr, pt);
    } else {
        // Nothing was hit, but tx and ty still name the cell under the pointer, as HitCid sets
        // them before its search.
        m_handler->OnMouseUp(Cid(), tx, ty, 0, 0, buttonBits, flagBits, this, LocationId(), pt);
    }
    m_hovered = cid;
    // Released after the handler was told, and only if this window holds the capture, so another
    // window's is left alone.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CClientMapCtrl::DblClick(UINT button, UINT flags, CPoint pt)
{
    if (!m_handler) return;
    Cid cid;
    int tx = 0, ty = 0, ix = 0, iy = 0;
    // Windows sends this message in place of the second button-down, so that press brings no
    // OnDragStart.
    if (HitCid(pt, cid, tx, ty, ix, iy))
        m_handler->OnDblClick(cid, tx, ty, ix, iy, m_handler->GetMouseModifiers(button),
                              m_handler->GetMouseModifiers(flags), this, LocationId(), pt);
    else
        m_handler->ResetCursor();
}

void CClientMapCtrl::OnRButtonDown(UINT flags, CPoint pt)
{
    // When right clicks are not passed on, the press is ignored and the menu waits for
    // OnRButtonUp.
    if (m_handler && RightClicksToWorld()) ButtonDown(MK_RBUTTON, flags, pt);
}

void CClientMapCtrl::OnRButtonUp(UINT flags, CPoint pt)
{
    if (!m_handler) return;
    if (RightClicksToWorld()) {
        ButtonUp(MK_RBUTTON, flags, pt);
        return;
    }
    std::vector<Cid> cids;
    // The list lives only until this method returns, so the handler must copy what it wants to
    // keep. No menu is asked for over an empty spot.
    if (CidsAtPoint(pt.x, pt.y, cids) > 0)
        m_handler->OnObjectMenu(cids.data(), static_cast<int>(cids.size()), this, LocationId());
}

void CClientMapCtrl::OnRButtonDblClk(UINT flags, CPoint pt)
{
    if (m_handler && RightClicksToWorld()) DblClick(MK_RBUTTON, flags, pt);
}
