/*
 * Paints a dialog's background from a bitmap, a plain colour or both, and lets the dialog be
 * dragged by its client area or made see-through. The setters store bitmap, layout style and
 * colour; erasing the window then runs PaintBackground, which reads them with the scroll position
 * and picks a drawing branch by style. The bitmap handle and its cached size change together in
 * SetBitmap, and the tiling and scaling arithmetic relies on that size being at least 1. Bitmap,
 * style and colour may be set before the window exists, but SetTransparent needs a live window.
 */
#include "controls/base/DialogSK.h"

namespace {

typedef BOOL(WINAPI* SetLayeredFn)(HWND, COLORREF, BYTE, DWORD);
// The system's layered-window attribute function, looked up once per dialog
// construction; null on systems without layered windows.
SetLayeredFn g_setLayered = nullptr;

void LookUpLayered()
{
    // USER32 is already loaded in a process with windows, so its handle is borrowed here and needs
    // no release.
    HMODULE user = ::GetModuleHandleA("USER32.DLL");
    g_setLayered = user ? reinterpret_cast<SetLayeredFn>(
                              reinterpret_cast<void*>(::GetProcAddress(user, "SetLayeredWindowAttributes")))
                        : nullptr;
}

// Fills a rectangle with a colour, leaving the context's background colour alone.
void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    // PaintBackground passes strips that can be empty or inverted, for instance when the picture
    // covers the whole area; they are dropped here.
    if (r.right <= r.left || r.bottom <= r.top) return;
    // Opaque text output of zero characters paints the rectangle in the background colour, so no
    // brush has to be made and freed.
    COLORREF old = ::SetBkColor(dc, colour);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}

// Coordinates that stay well inside what GDI takes.
int Clamp(long long v)
{
    // The limit is 67,108,864, which leaves room in an int for adding a bitmap's size to a clamped
    // position.
    const long long lim = 1LL << 26;
    return static_cast<int>(v < -lim ? -lim : (v > lim ? lim : v));
}

// First tile position at or before `from` on a grid that starts at start.
int FirstTile(int start, int from, int step)
{
    if (from <= start) return start;
    // Skips whole tiles left of the clip box: start -30, from 250 and step 100 give -30 + 2 * 100
    // = 170, the tile covering 250.
    return start + ((from - start) / step) * step;
}

}  // namespace

// Reduces an origin to 0 to size - 1, or 0 when size is below 1. C++ keeps the sign of the
// dividend, so -30 with size 100 first gives -30 and is then raised to 70.
int DialogTileOffset(long long origin, int size)
{
    if (size < 1) return 0;
    long long r = origin % size;
    if (r < 0) r += size;
    return static_cast<int>(r);
}

BEGIN_MESSAGE_MAP(CDialogSK, CResizableDialog)
ON_WM_LBUTTONDOWN()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDialogSK::CDialogSK(CWnd* parent) : CResizableDialog()
{
    // The base's default constructor takes no parent, so it is stored here; the two template
    // constructors hand it to the base instead.
    m_pParentWnd = parent;
    Init();
}

CDialogSK::CDialogSK(UINT templateId, CWnd* parent) : CResizableDialog(templateId, parent) { Init(); }

CDialogSK::CDialogSK(LPCSTR templateName, CWnd* parent) : CResizableDialog(templateName, parent) { Init(); }

void CDialogSK::Init()
{
    m_easyMove = 1;
    // Must be null before the first SetBitmap or the destructor, as both delete whatever handle is
    // held.
    m_bitmap = nullptr;
    m_bitmapWidth = m_bitmapHeight = 0;
    m_style = LO_DEFAULT;
    m_keepAspect = 0;
    m_backColor = RGB(0, 0, 0);
    m_tileOrigin = CPoint(0, 0);
    LookUpLayered();
}

CDialogSK::~CDialogSK()
{
    if (m_bitmap) ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
}

BOOL CDialogSK::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    return TRUE;
}

void CDialogSK::DoDataExchange(CDataExchange*) {}

void CDialogSK::GetScrollPosition(CPoint& pt) { pt = CPoint(0, 0); }

// ---------------------------------------------------------------------------
// Bitmap and style

DWORD CDialogSK::SetBitmap(UINT resourceId)
{
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(resourceId), reinterpret_cast<LPCSTR>(RT_BITMAP));
    HBITMAP b = static_cast<HBITMAP>(::LoadImageA(module, MAKEINTRESOURCEA(resourceId), IMAGE_BITMAP, 0, 0, 0));
    return b ? SetBitmap(b) : 0;
}

DWORD CDialogSK::SetBitmap(LPCSTR fileName)
{
    // A null name removes the current bitmap, whereas a file that fails to load returns 0 and
    // leaves the current one in place.
    if (!fileName) return SetBitmap(static_cast<HBITMAP>(nullptr));
    HBITMAP b = static_cast<HBITMAP>(::LoadImageA(nullptr, fileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    return b ? SetBitmap(b) : 0;
}

// Takes ownership of the handle, so the caller must not delete it afterwards. Null clears the
// bitmap and counts as success.
DWORD CDialogSK::SetBitmap(HBITMAP bitmap)
{
    // Setting the same handle again must not delete it, since it stays in use.
    if (m_bitmap && m_bitmap != bitmap) ::DeleteObject(m_bitmap);
    m_bitmap = bitmap;
    m_bitmapWidth = m_bitmapHeight = 0;
    if (m_bitmap) {
        BITMAP bm = {};
        // A handle that is no bitmap, or has no size, is refused here, which keeps PaintBackground
        // from dividing by zero.
        if (!::GetObjectA(m_bitmap, sizeof bm, &bm) || bm.bmWidth < 1 || bm.bmHeight < 1) {
            ::DeleteObject(m_bitmap);
            m_bitmap = nullptr;
            return 0;
        }
        m_bitmapWidth = bm.bmWidth;
        m_bitmapHeight = bm.bmHeight;
    }
    if (m_hWnd) Invalidate(TRUE);
    return 1;
}

void CDialogSK::SizeToContent()
{
    if (!m_hWnd || !m_bitmap) return;
    SetWindowPos(nullptr, 0, 0, m_bitmapWidth, m_bitmapHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialogSK::SetStyle(LayOutStyle style)
{
    m_style = style;
    // The window is resized only at this moment; a later SetBitmap does not resize it, so the
    // bitmap has to be set before this style.
    if (style == LO_RESIZE && m_bitmap) SizeToContent();
}

void CDialogSK::SetBackgroundColor(COLORREF colour)
{
    m_backColor = colour;
    if (m_hWnd) Invalidate(TRUE);
}

// Returns 0 when there is no window or the system lacks layered windows, else 1. With useKey,
// pixels of the key colour vanish and alpha applies to the rest; without it, alpha alone counts,
// and 255 takes the layered style off again.
int CDialogSK::SetTransparent(COLORREF key, int useKey, BYTE alpha)
{
    if (!g_setLayered || !m_hWnd) return 0;
    LONG_PTR ex = ::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE);
    if (useKey) {
        ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        // The layered style has to be on the window before its attributes can be set. At alpha 255
        // the colour key alone is enough.
        g_setLayered(m_hWnd, key, alpha, alpha == 255 ? LWA_COLORKEY : (LWA_COLORKEY | LWA_ALPHA));
        return 1;
    }
    if (alpha == 255) {
        ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        return 1;
    }
    ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    g_setLayered(m_hWnd, 0, alpha, LWA_ALPHA);
    return 1;
}

// ---------------------------------------------------------------------------
// Messages

void CDialogSK::OnLButtonDown(UINT flags, CPoint pt)
{
    if (m_easyMove) {
        CPoint screen = pt;
        ClientToScreen(&screen);
        // Pretends the caption was pressed, so Windows runs its own move loop. Non-client messages
        // carry screen coordinates, hence the conversion.
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    }
    CWnd::OnLButtonDown(flags, pt);
}

void CDialogSK::OnSize(UINT type, int cx, int cy)
{
    CResizableDialog::OnSize(type, cx, cy);
    // Centred and stretched pictures depend on the whole area's size, so repainting only the newly
    // exposed strip would leave stale pixels.
    if (m_bitmap) Invalidate(TRUE);
}

BOOL CDialogSK::OnEraseBkgnd(CDC* dc)
{
    PaintBackground(dc);
    // Tells Windows the background is done, so it does no erasing of its own.
    return TRUE;
}

void CDialogSK::PaintBackground(CDC* cdc)
{
    HDC dc = cdc ? cdc->GetSafeHdc() : nullptr;
    if (!dc) return;
    CPoint s(0, 0);
    GetScrollPosition(s);
    CRect area;
    GetTotalClientRect(&area);
    const int aw = area.Width(), ah = area.Height();
    // Pairs with the TRUE call that undoes it; each way out below this point has to make that
    // second call.
    ClipChildren(cdc, FALSE);
    CRect clip;
    if (::GetClipBox(dc, &clip) == NULLREGION) clip.SetRectEmpty();

    if (!m_bitmap) {
        CRect r = area;
        r.OffsetRect(-s.x, -s.y);
        Fill(dc, r, m_backColor);
        ClipChildren(cdc, TRUE);
        return;
    }

    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ oldBitmap = ::SelectObject(mem, m_bitmap);
    const int w = m_bitmapWidth, h = m_bitmapHeight;

    switch (m_style) {
    case LO_TILE: {
        // The sum is made in 64 bits so that a large scroll position plus origin cannot overflow.
        // A sum of 250 with width 100 gives 50, so the first tile starts at -50.
        const int ox = DialogTileOffset(static_cast<long long>(s.x) + m_tileOrigin.x, w);
        const int oy = DialogTileOffset(static_cast<long long>(s.y) + m_tileOrigin.y, h);
        // Only the tiles that meet both the area and the clip box are copied.
        const int right = area.right < clip.right ? area.right : clip.right;
        const int bottom = area.bottom < clip.bottom ? area.bottom : clip.bottom;
        for (int y = FirstTile(-oy, clip.top, h); y < bottom; y += h)
            for (int x = FirstTile(-ox, clip.left, w); x < right; x += w) ::BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
        break;
    }
    case LO_TILE_HORZ:
    case LO_TILE_VERT: {
        const bool horz = m_style == LO_TILE_HORZ;
        // Along the band the tiles repeat; across it the band keeps its place.
        const int along = horz ? w : h, across = horz ? h : w;
        const long long alongOrigin = horz ? static_cast<long long>(s.x) + m_tileOrigin.x
                                           : static_cast<long long>(s.y) + m_tileOrigin.y;
        long long acrossOrigin = horz ? static_cast<long long>(s.y) + m_tileOrigin.y
                                      : static_cast<long long>(s.x) + m_tileOrigin.x;
        // Only far negative origins wrap: -250 with a band 100 across becomes -50, putting the
        // band at 50. Large positive origins stay as they are and move the band out of view.
        if (acrossOrigin < -across) acrossOrigin %= across;
        const int o = DialogTileOffset(alongOrigin, along);
        const int t = Clamp(-acrossOrigin);
        const int extent = horz ? ah : aw;  // the area across the band
        const int length = horz ? aw : ah;  // the area along the band
        // Fills a strip of the area across the band, cut to 0 to extent, with the background
        // colour.
        auto band = [&](int from, int to) {
            if (from < 0) from = 0;
            if (to > extent) to = extent;
            if (to <= from) return;
            RECT r = horz ? RECT{area.left, area.top + from, area.right, area.top + to}
                          : RECT{area.left + from, area.top, area.left + to, area.bottom};
            Fill(dc, r, m_backColor);
        };
        if (t > 0) band(0, t);
        if (static_cast<long long>(t) + across < extent) band(t + across, extent);
        // Copies tiles only while some part of the band lies inside the area.
        if (t < extent && t + across > 0) {
            const int clipFrom = horz ? clip.left : clip.top, clipTo = horz ? clip.right : clip.bottom;
            const int end = length < clipTo ? length : clipTo;
            for (int p = FirstTile(-o, clipFrom, along); p < end; p += along) {
                if (horz)
                    ::BitBlt(dc, p, t, w, h, mem, 0, 0, SRCCOPY);
                else
                    ::BitBlt(dc, t, p, w, h, mem, 0, 0, SRCCOPY);
            }
        }
        break;
    }
    case LO_CENTER: {
        int x = (aw - w) / 2, y = (ah - h) / 2, sx = 0, sy = 0, cw = w, ch = h;
        // A picture larger than the area shows its middle: width 300 in an area of 200 starts at
        // source column 50 and copies 200 columns.
        if (aw < w) {
            x = 0;
            sx = (w - aw) / 2;
            cw = aw;
        }
        if (ah < h) {
            y = 0;
            sy = (h - ah) / 2;
            ch = ah;
        }
        const int l = area.left + x - s.x, t = area.top + y - s.y;
        // The four fills surround the picture without touching its place, so it does not flash in
        // the background colour first.
        Fill(dc, RECT{area.left - s.x, area.top - s.y, area.right - s.x, t}, m_backColor);
        Fill(dc, RECT{area.left - s.x, t + ch, area.right - s.x, area.bottom - s.y}, m_backColor);
        Fill(dc, RECT{area.left - s.x, t, l, t + ch}, m_backColor);
        Fill(dc, RECT{l + cw, t, area.right - s.x, t + ch}, m_backColor);
        ::BitBlt(dc, l, t, cw, ch, mem, sx, sy, SRCCOPY);
        break;
    }
    case LO_STRETCH: {
        CRect target = area;
        if (m_keepAspect) {
            // Compares the two aspect ratios by cross-multiplying, without division. An area of
            // 400 x 300 and a picture of 200 x 100 give 40000 < 60000, so the full width is used,
            // the height becomes 200 and the top margin 50.
            if (static_cast<long long>(aw) * h < static_cast<long long>(ah) * w) {
                int th = static_cast<int>((static_cast<long long>(aw) * h + w / 2) / w);
                target.top = area.top + (ah - th) / 2;
                target.bottom = target.top + th;
            } else {
                int tw = static_cast<int>((static_cast<long long>(ah) * w + h / 2) / h);
                target.left = area.left + (aw - tw) / 2;
                target.right = target.left + tw;
            }
            CRect a = area, t = target;
            a.OffsetRect(-s.x, -s.y);
            t.OffsetRect(-s.x, -s.y);
            Fill(dc, RECT{a.left, a.top, a.right, t.top}, m_backColor);
            Fill(dc, RECT{a.left, t.bottom, a.right, a.bottom}, m_backColor);
            Fill(dc, RECT{a.left, t.top, t.left, t.bottom}, m_backColor);
            Fill(dc, RECT{t.right, t.top, a.right, t.bottom}, m_backColor);
        }
        // Drops surplus rows and columns when shrinking instead of merging their bits, which would
        // spoil colours.
        int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
        ::StretchBlt(dc, target.left - s.x, target.top - s.y, target.Width(), target.Height(), mem, 0, 0, w, h,
                     SRCCOPY);
        ::SetStretchBltMode(dc, oldMode);
        break;
    }
    default: {  // LO_DEFAULT, LO_RESIZE: through a buffer of the clip box
        if (clip.IsRectEmpty()) break;
        HDC buf = ::CreateCompatibleDC(dc);
        HBITMAP bb = ::CreateCompatibleBitmap(dc, clip.Width(), clip.Height());
        if (buf && bb) {
            HGDIOBJ ob = ::SelectObject(buf, bb);
            ::SetViewportOrgEx(buf, -clip.left, -clip.top, nullptr);
            // A new bitmap's contents are undefined, so the whole clip box is filled first; parts
            // outside the area keep the context's background colour.
            Fill(buf, clip, ::GetBkColor(dc));
            CRect r = area;
            r.OffsetRect(-s.x, -s.y);
            Fill(buf, r, m_backColor);
            ::BitBlt(buf, area.left - s.x, area.top - s.y, w, h, mem, 0, 0, SRCCOPY);
            ::BitBlt(dc, clip.left, clip.top, clip.Width(), clip.Height(), buf, clip.left, clip.top, SRCCOPY);
            ::SelectObject(buf, ob);
        }
        // GDI cannot delete a bitmap while it is selected into a context, so the old one is put
        // back first.
        if (bb) ::DeleteObject(bb);
        if (buf) ::DeleteDC(buf);
        break;
    }
    }

    ::SelectObject(mem, oldBitmap);
    ::DeleteDC(mem);
    ClipChildren(cdc, TRUE);
}
