// The drawing of the image button: background, border, images, caption,
// the disabled looks and the derived images.
#include "controls/button/ImageButton.h"

#include <algorithm>

#include "views/picture/BufferDC.h"
#include "views/picture/Shades.h"

namespace btnimg {

// Each channel loses the share given by factor and is cut to an int: with 0.25, 200 becomes 150. A
// factor of 0 or less, above 1 or not a number returns the colour unchanged; the test is negated
// as a whole so that a NaN ends up there too.
COLORREF DarkenColor(COLORREF colour, double factor)
{
    if (!(factor > 0.0 && factor <= 1.0))
        return colour;
    auto f = [&](int c) { return (int)(c - factor * c); };
    return RGB(f(GetRValue(colour)), f(GetGValue(colour)), f(GetBValue(colour)));
}

COLORREF GrayColor(COLORREF colour)
{
    // The weights add up to 1, so the grey is about as bright as the colour it replaces: RGB(200,
    // 100, 50) gives 59.8 + 58.7 + 5.7 = 124.2, cut to 124.
    const int g = (int)(0.299 * GetRValue(colour) + 0.587 * GetGValue(colour) + 0.114 * GetBValue(colour));
    return RGB(g, g, g);
}

// One amount goes to all three channels, so the differences between them survive. It is cut where
// the first channel would pass 255 or 0: RGB(200, 100, 50) with 80 moves by only 55 to RGB(255,
// 155, 105), and with -80 by -50 to RGB(150, 50, 0).
COLORREF OffsetColour(COLORREF colour, short offset)
{
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    int amount;
    if (offset > 0)
        amount = std::min<int>(offset, 255 - std::max(r, std::max(g, b)));
    else
        amount = -std::min<int>(-offset, std::min(r, std::min(g, b)));
    return RGB(r + amount, g + amount, b + amount);
}

namespace {

// Runs fn(dc) with the bitmap selected into a screen-compatible memory context.
template <class Fn>
bool WithBitmap(HBITMAP bitmap, Fn fn)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!dc)
        return false;
    // A bitmap can be selected into one DC at a time, so the caller must not hold it in another,
    // and it is taken out again before this DC is deleted.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    fn(dc);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return true;
}

// Works on a copy, so source keeps its pixels and the caller owns the result. Pixels equal to key
// are left alone, so a mask made from the copy with the same key still finds them.
HBITMAP MapBitmap(HBITMAP source, int w, int h, COLORREF key, COLORREF (*map)(COLORREF))
{
    HBITMAP out = CopyBitmap(source);
    if (!out)
        return nullptr;
    WithBitmap(out, [&](HDC dc) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                COLORREF c = ::GetPixel(dc, x, y);
                if (c != key)
                    ::SetPixel(dc, x, y, map(c));
            }
    });
    return out;
}

COLORREF Darker(COLORREF c) { return DarkenColor(c, 0.25); }

HICON MapIcon(HICON icon, COLORREF (*map)(COLORREF))
{
    ICONINFO ii = {};
    if (!icon || !::GetIconInfo(icon, &ii))
        return nullptr;
    // GetIconInfo reports the hotspot of an icon at its centre, so twice the hotspot is the size:
    // 16 gives 32. This holds for icons, not for cursors.
    const int w = (int)ii.xHotspot * 2, h = (int)ii.yHotspot * 2;
    HICON result = nullptr;
    BITMAP bm = {};
    // A black and white icon has no colour bitmap, so nothing is mapped and the result stays null.
    if (ii.hbmColor && ::GetObjectA(ii.hbmColor, sizeof bm, &bm)) {
        HBITMAP colour = ::CreateBitmap(w, h, bm.bmPlanes, bm.bmBitsPixel, nullptr);
        HDC screen = ::GetDC(nullptr);
        HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen);
        ::ReleaseDC(nullptr, screen);
        HGDIOBJ os = ::SelectObject(src, ii.hbmColor), od = ::SelectObject(dst, colour);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Black passes through because it fills the transparent part of an icon's colour
                // bitmap, where another colour would disturb the background. GrayColor and Darker
                // both turn black into black anyway; the test matters for a map that does not.
                COLORREF c = ::GetPixel(src, x, y);
                ::SetPixel(dst, x, y, c == RGB(0, 0, 0) ? c : map(c));
            }
        ::SelectObject(src, os);
        ::SelectObject(dst, od);
        ::DeleteDC(src);
        ::DeleteDC(dst);
        // The mask is taken over from ii, so the new icon keeps the same transparent shape.
        // CreateIconIndirect copies the bitmaps, which is why colour can be deleted right after
        // it.
        ICONINFO ni = ii;
        ni.hbmColor = colour;
        result = ::CreateIconIndirect(&ni);
        ::DeleteObject(colour);
    }
    // GetIconInfo makes both bitmaps for the caller, so they are deleted whether or not an icon
    // was made.
    if (ii.hbmColor)
        ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        ::DeleteObject(ii.hbmMask);
    return result;
}

} // namespace

// The copy takes the screen's colour format, whatever the format of source, and the caller has to
// delete it. A null handle, or one that is not a bitmap, gives null.
HBITMAP CopyBitmap(HBITMAP source)
{
    BITMAP bm = {};
    if (!source || !::GetObjectA(source, sizeof bm, &bm))
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP out = ::CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
    HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (out) {
        HGDIOBJ os = ::SelectObject(src, source), od = ::SelectObject(dst, out);
        ::BitBlt(dst, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
        ::SelectObject(src, os);
        ::SelectObject(dst, od);
    }
    ::DeleteDC(src);
    ::DeleteDC(dst);
    return out;
}

// Makes the mask that DrawTheBitmap needs and changes source on the way: pixels equal to key turn
// white in the mask and black in source. After that a second call with the same key, unless the
// key is black, finds nothing to clear and gives an all black mask.
HBITMAP CreateBitmapMask(HBITMAP source, int w, int h, COLORREF key)
{
    HBITMAP mask = ::CreateBitmap(w, h, 1, 1, nullptr);
    if (!mask)
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ os = ::SelectObject(src, source), od = ::SelectObject(dst, mask);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool clear = ::GetPixel(src, x, y) == key;
            ::SetPixel(dst, x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
            if (clear)
                ::SetPixel(src, x, y, RGB(0, 0, 0));
        }
    ::SelectObject(src, os);
    ::SelectObject(dst, od);
    ::DeleteDC(src);
    ::DeleteDC(dst);
    return mask;
}

HBITMAP CreateGrayscaleBitmap(HBITMAP source, int w, int h, COLORREF key) { return MapBitmap(source, w, h, key, GrayColor); }
HBITMAP CreateDarkerBitmap(HBITMAP source, int w, int h, COLORREF key) { return MapBitmap(source, w, h, key, Darker); }
HICON CreateGrayscaleIcon(HICON icon) { return MapIcon(icon, GrayColor); }
HICON CreateDarkerIcon(HICON icon) { return MapIcon(icon, Darker); }

} // namespace btnimg

// Hover and press win over focus. DrawItem refreshes m_pressed and m_focused before it draws, and
// the border and the disabled caption derive their shades from this colour too.
COLORREF CImageButton::ChosenBackground() const
{
    return m_hover || m_pressed ? m_colours[IMGBTN_COLOR_BK_IN]
           : m_focused          ? m_colours[IMGBTN_COLOR_BK_FOCUS]
                                : m_colours[IMGBTN_COLOR_BK_OUT];
}

COLORREF CImageButton::ChosenText() const
{
    return m_hover || m_pressed ? m_colours[IMGBTN_COLOR_FG_IN]
           : m_focused          ? m_colours[IMGBTN_COLOR_FG_FOCUS]
                                : m_colours[IMGBTN_COLOR_FG_OUT];
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* target = CDC::FromHandle(dis->hDC);
    CBufferDC buffer(target);
    HDC dc = buffer.GetSafeHdc();
    RECT item = dis->rcItem;
    HBRUSH fill = ::CreateSolidBrush(::GetBkColor(dis->hDC));
    ::FillRect(dc, &item, fill);
    ::DeleteObject(fill);
    // The buffer borrows the font selected in the item's DC, so DrawTheText measures and draws
    // with the same one.
    HGDIOBJ oldFont = ::SelectObject(dc, ::GetCurrentObject(dis->hDC, OBJ_FONT));

    // A check button looks pressed for as long as m_checked is set, another button for as long as
    // its menu is shown. The flags are set ahead of all painting because ChosenBackground and
    // ChosenText read them.
    if (m_checkMode)
        m_pressed = (dis->itemState & ODS_SELECTED) || m_checked;
    else
        m_pressed = (dis->itemState & ODS_SELECTED) || (m_menu.GetSafeHmenu() && m_menuShown);
    m_focused = (dis->itemState & ODS_FOCUS) != 0;
    m_disabled = (dis->itemState & ODS_DISABLED) != 0;

    ::SetBkMode(dc, TRANSPARENT);
    // The background may take a frame off the rectangle; the border goes inside it.
    CRect r(item);
    if (m_transparent)
        PaintBk(&buffer);
    else
        OnDrawBackground(&buffer, &r);
    OnDrawBorder(&buffer, &r);

    CString title;
    GetWindowText(title);
    // The caption starts as the whole item. The icon and bitmap steps take their room off it
    // through PrepareImageRect, so the text has to come after them.
    CRect caption(item);
    const int hasTitle = !title.IsEmpty();
    if (m_icons[0].icon)
        DrawTheIcon(&buffer, hasTitle, &item, &caption, m_pressed, m_disabled);
    // BitBlt turns the white bits of a monochrome mask into the background colour of the target
    // DC. Only white leaves the pixels under the transparent parts unchanged when the mask is
    // ANDed.
    if (m_bitmaps[0].bitmap) {
        ::SetBkColor(dc, RGB(255, 255, 255));
        DrawTheBitmap(&buffer, hasTitle, &item, &caption, m_pressed, m_disabled);
    }
    if (hasTitle)
        DrawTheText(&buffer, title, &item, &caption, m_pressed, m_disabled);
    if (m_focused && (!m_flat || m_drawFlatFocus)) {
        RECT f = item;
        ::InflateRect(&f, -3, -3);
        ::DrawFocusRect(dc, &f);
    }
    ::SelectObject(dc, oldFont);
}

unsigned long CImageButton::OnDrawBackground(CDC* cdc, CRect* rect)
{
    HDC dc = cdc->GetSafeHdc();
    // The black frame marks the focused or default button. Shrinking rect, which is DrawItem's r,
    // moves the border one pixel inwards so that it does not paint over the frame: 80 by 24 leaves
    // 78 by 22.
    if (!m_borderlessCheck && !m_flat && (m_focused || m_isDefault)) {
        RECT frame = *rect;
        ::FrameRect(dc, &frame, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        rect->DeflateRect(1, 1);
    }
    RECT r = *rect;
    HBRUSH b = ::CreateSolidBrush(ChosenBackground());
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
    return IMGBTN_OK;
}

namespace {

// LineTo leaves out its end point, so the pixel at (x3, y3) is not drawn and callers pass a point
// one past the last pixel they want.
void Line(HDC dc, COLORREF c, int x1, int y1, int x2, int y2, int x3, int y3)
{
    HPEN pen = ::CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
    ::LineTo(dc, x3, y3);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void Draw3dRect(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    auto fill = [&](int x, int y, int cx, int cy, COLORREF c) {
        // A negative size means that the strip reaches back from x or y. The right edge of a
        // rectangle from 0 to 10 comes in as x = 10, cx = -1 and becomes x = 9, cx = 1; x must
        // move before the sign is turned.
        if (cx < 0)
            x += cx, cx = -cx;
        if (cy < 0)
            y += cy, cy = -cy;
        RECT f = {x, y, x + cx, y + cy};
        HBRUSH b = ::CreateSolidBrush(c);
        ::FillRect(dc, &f, b);
        ::DeleteObject(b);
    };
    // The top and left strips stop one pixel short, which leaves the top right and bottom left
    // corners to bottomRight.
    fill(r.left, r.top, w - 1, 1, topLeft);
    fill(r.left, r.top, 1, h - 1, topLeft);
    fill(r.left + w, r.top, -1, h, bottomRight);
    fill(r.left, r.top + h, w, -1, bottomRight);
}

} // namespace

unsigned long CImageButton::OnDrawBorder(CDC* cdc, CRect* rect)
{
    if (m_borderlessCheck)
        return IMGBTN_OK;
    HDC dc = cdc->GetSafeHdc();
    const COLORREF b = ChosenBackground();
    // The shades are derived from the current background, so the border follows hover and focus
    // without colours of its own.
    const COLORREF light1 = LighterShade(b, 1.5f), light2 = LighterShade(b, 1.25f);
    const COLORREF dark1 = DarkerShade(b, 0.75f), dark2 = DarkerShade(b, 0.5f);
    const RECT r = *rect;
    if (m_pressed) {
        if (!m_flat) {
            HBRUSH br = ::CreateSolidBrush(dark1);
            ::FrameRect(dc, &r, br);
            ::DeleteObject(br);
        } else if (m_drawBorder) {
            // Dark at the top left looks sunken; the hover case below passes the same two shades
            // the other way round and looks raised.
            Draw3dRect(dc, r, dark1, light1);
        }
    } else if (!m_flat) {
        const int L = r.left, T = r.top, R = r.right, B = r.bottom;
        // The dark lines come after the light ones because they share pixels: (L, B - 1) and (R -
        // 1, T) are drawn by both and must end up dark.
        Line(dc, light1, L, B - 1, L, T, R, T);
        Line(dc, light2, L + 1, B - 1, L + 1, T + 1, R, T + 1);
        Line(dc, dark2, L, B - 1, R - 1, B - 1, R - 1, T - 1);
        Line(dc, dark1, L + 1, B - 2, R - 2, B - 2, R - 2, T);
    } else if (m_hover && m_drawBorder) {
        Draw3dRect(dc, r, light1, dark1);
    }
    return IMGBTN_OK;
}

void CImageButton::PaintBk(CDC* cdc)
{
    HWND h = GetSafeHwnd();
    RECT client;
    ::GetClientRect(h, &client);
    // The parent's pixels behind the button are captured once and reused while m_bkDC is set. A
    // change in the parent or in the button's size does not show until m_bkDC is cleared and the
    // capture runs again.
    if (!m_bkDC) {
        HWND parent = ::GetParent(h);
        RECT window;
        ::GetWindowRect(h, &window);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&window), 2);
        HDC parentDC = ::GetDC(parent);
        m_bkDC = ::CreateCompatibleDC(parentDC);
        // Made from parentDC because a fresh memory DC holds a monochrome bitmap, and a bitmap
        // compatible with that would lose the colours.
        m_bkBitmap = ::CreateCompatibleBitmap(parentDC, client.right, client.bottom);
        m_bkOld = ::SelectObject(m_bkDC, m_bkBitmap);
        ::BitBlt(m_bkDC, 0, 0, client.right, client.bottom, parentDC, window.left, window.top, SRCCOPY);
        ::ReleaseDC(parent, parentDC);
    }
    ::BitBlt(cdc->GetSafeHdc(), 0, 0, client.right, client.bottom, m_bkDC, 0, 0, SRCCOPY);
}

// Places the image and, where image and text stand side by side or stacked, takes its room off
// caption in place. With both an icon and a bitmap the caption is therefore cut twice.
void CImageButton::PrepareImageRect(int hasTitle, RECT* item, CRect* caption, int pressed, DWORD width,
                                    DWORD height, CRect* image)
{
    *image = CRect(*item);
    const int W = item->right - item->left, H = item->bottom - item->top;
    const int w = (int)width, h = (int)height;
    switch (m_align) {
    case IMGBTN_ALIGN_HORIZ:
        // For an item of 100 by 30 at 0, an image of 16 by 16 and a margin of 4, the image starts
        // at (4, 7) and the caption at 20.
        if (hasTitle) {
            image->left += m_marginX;
            caption->left += w + m_marginX;
        } else {
            image->left += (W - w) / 2;
        }
        image->top += (H - h) / 2;
        break;
    case IMGBTN_ALIGN_VERT:
        image->left += (W - w) / 2;
        if (hasTitle) {
            image->top = m_marginY;
            caption->top += h;
        } else {
            image->top += (H - h) / 2;
        }
        break;
    case IMGBTN_ALIGN_HORIZ_RIGHT: {
        RECT client;
        ::GetClientRect(GetSafeHwnd(), &client);
        if (hasTitle) {
            // The right edge is worked out first because it reads the old left and width. With
            // item and client 100 wide, w 16 and a margin of 4, the caption runs from 4 to 100 - 4
            // - 0 - 16 = 80 and the image from 80 to 96.
            caption->right = caption->Width() - m_marginX - caption->left - w;
            caption->left = m_marginX;
            image->left = client.right - m_marginX - w;
            image->top += (H - h) / 2;
        } else {
            image->left += (W - w) / 2;
        }
        break;
    }
    case IMGBTN_ALIGN_TOPLEFT:
        break;
    case IMGBTN_ALIGN_CENTER:
    default:
        image->left = (W - w) / 2;
        image->top = (H - h) / 2;
        break;
    }
    image->right = image->left + w;
    image->bottom = image->top + h;
    // Only the image moves here; DrawTheText shifts the caption by the same offset. In check mode
    // neither moves.
    if (pressed && !m_checkMode)
        image->OffsetRect(m_pressedOffset.x, m_pressedOffset.y);
}

void CImageButton::DrawTheIcon(CDC* cdc, int hasTitle, RECT* item, CRect* caption, int pressed, int disabled)
{
    // Record 0 is the picture for hover and press, record 1 the one for rest, with record 0
    // standing in when there is no second. A check button ignores hover, so its picture tells only
    // whether it is pressed.
    const bool active = (m_checkMode ? false : m_hover) || pressed;
    const IconRecord& rec = active ? m_icons[0] : m_icons[1].icon ? m_icons[1] : m_icons[0];
    CRect image;
    PrepareImageRect(hasTitle, item, caption, pressed, rec.width, rec.height, &image);
    ::DrawState(cdc->GetSafeHdc(), nullptr, nullptr, (LPARAM)rec.icon, 0, image.left, image.top, image.Width(),
                image.Height(), DST_ICON | (disabled ? DSS_DISABLED : 0));
}

void CImageButton::DrawTheBitmap(CDC* cdc, int hasTitle, RECT* item, CRect* caption, int pressed, int disabled)
{
    const bool active = (m_checkMode ? false : m_hover) || pressed;
    const BitmapRecord& rec = active ? m_bitmaps[0] : m_bitmaps[1].bitmap ? m_bitmaps[1] : m_bitmaps[0];
    CRect image;
    PrepareImageRect(hasTitle, item, caption, pressed, rec.width, rec.height, &image);
    HDC dc = cdc->GetSafeHdc();
    HDC mem = ::CreateCompatibleDC(dc);
    const int w = (int)rec.width, h = (int)rec.height;
    // The picture is first composed over white in a bitmap of its own, because DrawState takes one
    // bitmap and knows no mask. That bitmap must be out of wdc before DrawState gets it, as it can
    // be selected into one DC only.
    if (disabled && m_disabledBitmap) {
        HBITMAP work = ::CreateCompatibleBitmap(dc, w, h);
        HDC wdc = ::CreateCompatibleDC(dc);
        HGDIOBJ wold = ::SelectObject(wdc, work);
        RECT all = {0, 0, w, h};
        ::FillRect(wdc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::SetBkColor(wdc, RGB(255, 255, 255));
        HGDIOBJ old = ::SelectObject(mem, rec.mask);
        ::BitBlt(wdc, 0, 0, w, h, mem, 0, 0, SRCAND);
        ::SelectObject(mem, rec.bitmap);
        ::BitBlt(wdc, 0, 0, w, h, mem, 0, 0, SRCPAINT);
        ::SelectObject(mem, old);
        ::SelectObject(wdc, wold);
        ::DeleteDC(wdc);
        ::DrawState(dc, nullptr, nullptr, (LPARAM)work, 0, image.left, image.top, w, h, DST_BITMAP | DSS_DISABLED);
        ::DeleteObject(work);
    } else {
        // The mask is ANDed first: black bits clear the place of the picture, white bits keep the
        // background. ORing the bitmap then fills the cleared pixels and adds nothing elsewhere,
        // because CreateBitmapMask made those pixels black.
        HGDIOBJ old = ::SelectObject(mem, rec.mask);
        ::BitBlt(dc, image.left, image.top, w, h, mem, 0, 0, SRCAND);
        ::SelectObject(mem, rec.bitmap);
        ::BitBlt(dc, image.left, image.top, w, h, mem, 0, 0, SRCPAINT);
        ::SelectObject(mem, old);
    }
    ::DeleteDC(mem);
}

void CImageButton::DrawTheText(CDC* cdc, const char* text, RECT*, CRect* caption, int pressed, int disabled)
{
    HDC dc = cdc->GetSafeHdc();
    if (pressed && !m_checkMode)
        caption->OffsetRect(m_pressedOffset.x, m_pressedOffset.y);
    // DT_CALCRECT draws nothing and only fits the rectangle to the wrapped text, which is then
    // centred by hand. A text of 40 by 13 in a caption of 80 by 30 at (20, 0) lands at (40, 8).
    RECT measured = *caption;
    ::DrawTextA(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    const int mw = measured.right - measured.left, mh = measured.bottom - measured.top;
    RECT centred = {caption->left + (caption->Width() - mw) / 2, caption->top + (caption->Height() - mh) / 2, 0, 0};
    centred.right = centred.left + mw;
    centred.bottom = centred.top + mh;
    ::SetBkMode(dc, TRANSPARENT);
    const COLORREF b = ChosenBackground();
    if (disabled) {
        // The light copy, one pixel down and to the right, goes first so that the dark text covers
        // it and leaves an engraved edge.
        RECT shadow = centred;
        ::OffsetRect(&shadow, 1, 1);
        ::SetTextColor(dc, LighterShade(b, 1.5f));
        ::DrawTextA(dc, text, -1, &shadow, DT_WORDBREAK | DT_CENTER);
        ::SetTextColor(dc, DarkerShade(b, 0.75f));
        ::DrawTextA(dc, text, -1, &centred, DT_WORDBREAK | DT_CENTER);
    } else {
        ::SetTextColor(dc, ChosenText());
        ::SetBkColor(dc, b);
        ::DrawTextA(dc, text, -1, &centred, DT_WORDBREAK | DT_CENTER);
    }
}
