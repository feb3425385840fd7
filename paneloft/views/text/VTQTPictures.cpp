// CVTQTCtrl: pictures in the text and the tiled background.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mirelith/paths.h"
#include "mirelith/pixels.h"
#include "views/cache/CacheCrc.h"
#include "views/picture/BitmapObject.h"
#include "views/picture/Pixels.h"
#include "views/text/VTQTCtrl.h"

// ---------------------------------------------------------------------------
// Requests

void CVTQTCtrl::PutUrlImage(const char* url, int height, int width, const char*, VertAlignmentEnum,
                            const char* readerName, int readerParam1, int readerParam2)
{
    // A blank is appended at once as a placeholder, and the picture takes its place when its data
    // is there: at once for a local file, or later through PutImageCallback.
    if (!url) return;
    CString lower = url;
    lower.MakeLower();
    if (!m_httpImages && std::strncmp(lower, "http:", 5) == 0) return;
    // The held newline has to go in before the placeholder, or the picture would end up on the
    // previous line.
    if (m_heldNewline) {
        m_heldNewline = 0;
        PutSimpleText("\n ", -1);
    } else {
        PutSimpleText(" ", -1);
    }
    ImageId* request = new ImageId;
    request->readerName = readerName ? readerName : "";
    request->readerParam1 = readerParam1;
    request->readerParam2 = readerParam2;
    request->width = width;
    request->height = height;
    // Read after the insertion, so any cut at the caps is already counted. With 10 characters and
    // a held newline, "\n " makes the length 12: the position is 12 and the blank is character 11.
    request->position = static_cast<int>(TextLength());
    request->id = 0;
    // Listed before the look-up starts, because PutImageCallback uses only requests it finds in
    // the view's lists.
    m_requests.Add(request);
    ClassyCallback* callback = new ClassyCallback(PutImageCallback, CleanupOwner(), request);
    if (orvanelib.LookupUrlResource(url, callback)) return;
    // None of the core's resources: a plain name may be a file of the world's
    // skin folder or the cache (the one rule for names a world gives);
    // otherwise the placeholder stays.
    delete callback;
    // The entry added above is the last one. Once it is off the list, this function owns the
    // request and deletes it at the end.
    m_requests.RemoveAt(m_requests.GetSize() - 1);
    if (FILE* file = OpenPictureFile(url)) {
        // The contents' checksum tells files of one name apart in the cache.
        uint32_t crc = kCacheCrcStart;
        unsigned char buffer[16384];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) crc = CacheCrcUpdate(crc, buffer, n);
        // The checksum loop has read to the end of the file; the pixel reader needs it from the
        // start.
        std::rewind(file);
        request->id = static_cast<int>(crc);
        PutImage(file, request);
        std::fclose(file);
    }
    delete request;
}

// Takes the result and the request out of the callback and becomes their owner. The result is
// freed on every path below, also when there is no view; the request is freed only when one of the
// view's lists held it.
void CVTQTCtrl::PutImageCallback(ClassyCallback* callback)
{
    if (!callback) return;
    RscResult* result = callback->result;
    callback->result = nullptr;
    ImageId* request = static_cast<ImageId*>(callback->data);
    callback->data = nullptr;
    CVTQTCtrl* view = dynamic_cast<CVTQTCtrl*>(static_cast<ClassyCallbackCleanup*>(callback->owner));
    if (view && request) {
        // The request is looked up, never trusted: only the view's own are used.
        bool live = false, known = false;
        // The loop stops at the first match, so removing an entry can't make it skip or overrun
        // the others.
        for (INT_PTR i = 0; i < view->m_requests.GetSize() && !known; ++i)
            if (view->m_requests[i] == request) {
                view->m_requests.RemoveAt(i);
                live = known = true;
            }
        for (INT_PTR i = 0; i < view->m_staleRequests.GetSize() && !known; ++i)
            if (view->m_staleRequests[i] == request) {
                view->m_staleRequests.RemoveAt(i);
                known = true;
            }
        if (known) {
            // A stale request is only freed: its placeholder is gone, and its position may now
            // belong to other text.
            if (live && result && result->file) {
                request->id = static_cast<int>(result->crc);
                view->PutImage(result->file, request);
            }
            delete request;
        }
    }
    if (result) {
        std::free(result->name);
        delete result;
    }
}

// count is the number of characters cut from the front. After a cut of 5, position 8 becomes 3,
// while position 5 becomes 0: its blank was character 4 and went with the cut. The loop runs
// backwards so that RemoveAt doesn't shift entries still to be visited.
void CVTQTCtrl::ChopImages(int count)
{
    for (INT_PTR i = m_requests.GetSize() - 1; i >= 0; --i) {
        ImageId* r = m_requests[i];
        r->position -= count;
        if (r->position < 1) {
            // Its placeholder was cut with the text.
            m_requests.RemoveAt(i);
            // Not deleted yet, as the callback still carries this pointer; PutImageCallback frees
            // it when the answer comes.
            m_staleRequests.Add(r);
        }
    }
}

// The comparison is strict because a position lies just after its blank. When 3 characters go in
// at 10, a request at 10 stays, its blank being character 9, and one at 11 moves to 14.
void CVTQTCtrl::MoveImages(int position, int length)
{
    for (INT_PTR i = 0; i < m_requests.GetSize(); ++i)
        if (m_requests[i]->position > position) m_requests[i]->position += length;
}

// The requests move to the stale list instead of being deleted, since their callbacks may still
// arrive.
void CVTQTCtrl::DropImageRequests()
{
    for (INT_PTR i = 0; i < m_requests.GetSize(); ++i) m_staleRequests.Add(m_requests[i]);
    m_requests.RemoveAll();
}

void CVTQTCtrl::DeleteImageRequests()
{
    // The call-backs that carry them are withdrawn with the view.
    for (INT_PTR i = 0; i < m_requests.GetSize(); ++i) delete m_requests[i];
    for (INT_PTR i = 0; i < m_staleRequests.GetSize(); ++i) delete m_staleRequests[i];
    m_requests.RemoveAll();
    m_staleRequests.RemoveAll();
}

// ---------------------------------------------------------------------------
// Reading, caching, inserting

void CVTQTCtrl::PutImage(FILE* file, ImageId* request)
{
    if (!file || !request || !GetSafeHwnd()) return;
    // k is both the index in m_urlImages and the id under which the bitmap is stored in m_images.
    // A request with the same content id, reader, parameters and size therefore reuses the bitmap
    // without reading the file again.
    INT_PTR k = -1;
    for (INT_PTR i = 0; i < m_urlImages.GetSize(); ++i) {
        const ImageId& e = m_urlImages[i];
        if (e.id == request->id && e.readerName == request->readerName && e.readerParam1 == request->readerParam1 &&
            e.readerParam2 == request->readerParam2 && e.width == request->width && e.height == request->height) {
            k = i;
            break;
        }
    }
    if (k >= 0 && PutImage(static_cast<unsigned long>(k), nullptr, request->position)) return;
    // New, or its bitmap was blended on an older background: read it (again).
    ColRGBA* pixels = nullptr;
    int w = 0, h = 0;
    if (!readPixels(file, nullptr, &pixels, &w, &h, request->readerName, request->readerParam1,
                    request->readerParam2) ||
        !pixels || w < 1 || h < 1) {
        std::free(pixels);
        return;
    }
    // Added only after the pixels were read, so an unreadable file leaves no entry behind.
    if (k < 0) k = m_urlImages.Add(*request);
    HBITMAP bitmap = LoadImageA(pixels, w, h, request->width, request->height);
    std::free(pixels);
    if (bitmap) PutImage(static_cast<unsigned long>(k), bitmap, request->position);
}

// Each missing dimension is filled in by itself, without keeping the proportions: a 40x20 picture
// asked for with width 80 and height 0 becomes 80x20. The caller still owns the pixels and gets
// the new bitmap.
HBITMAP CVTQTCtrl::LoadImageA(ColRGBA* pixels, int w, int h, int width, int height)
{
    if (!pixels || w < 1 || h < 1 || !GetSafeHwnd()) return nullptr;
    if (width <= 0) width = w;
    if (height <= 0) height = h;
    ColRGBA* scaled = nullptr;
    if (width != w || height != h) {
        scaled = scalePixels(pixels, w, h, width, height, nullptr);
        if (!scaled) return nullptr;
    }
    HDC dc = ::GetDC(GetSafeHwnd());
    HBITMAP bitmap = pixelsToBitmap(dc, scaled ? scaled : pixels, width, height, m_defaultBg);
    ::ReleaseDC(GetSafeHwnd(), dc);
    std::free(scaled);
    return bitmap;
}

int CVTQTCtrl::PutImage(unsigned long id, HBITMAP bitmap, int position)
{
    // A negative position becomes the present length, so PutSimpleImage adds no blank but takes
    // the last character as the placeholder.
    if (position < 0) position = static_cast<int>(TextLength());
    if (bitmap) {
        ImageEntry e = {id, bitmap};
        // Stored before the insertion, so the bitmap has an owner and can be found by id even if
        // the insertion returns 0.
        m_images.Add(e);
        return PutSimpleImage(bitmap, position);
    }
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i)
        if (m_images[i].id == id) return PutSimpleImage(m_images[i].bitmap, position);
    return 0;
}

// position is the index just after the placeholder, so the character replaced is position - 1.
// Returns 0 when the place is out of range, when the character there is not a blank, or when the
// object can't be inserted.
int CVTQTCtrl::PutSimpleImage(HBITMAP bitmap, int position)
{
    if (!bitmap || !GetSafeHwnd()) return 0;
    long len = TextLength();
    // A place past the end would put the picture over other text.
    if (position > len) return 0;
    long target = position;
    // Only a negative position gets a new blank. With 12 characters and no held newline, the blank
    // becomes character 12 and target 13. When position equals the length, the placeholder is
    // already there, and a held newline is written behind it without moving target.
    if (position < 0 || position == len) {
        if (m_heldNewline) {
            m_heldNewline = 0;
            if (position < 0) {
                PutSimpleText("\n ", -1);
                target = TextLength();
            } else {
                PutSimpleText("\n", -1);
            }
        } else if (position < 0) {
            PutSimpleText(" ", -1);
            target = len + 1;
        }
    }
    // The length is asked for again because the insertions above may have cut lines at the caps.
    if (target < 1 || target > TextLength()) return 0;
    // The control holds all the text before an object goes in.
    Flush();
    // Only a placeholder is replaced, never a character of the text.
    CString place;
    GetTextRange(static_cast<int>(target - 1), static_cast<int>(target), place);
    if (place != " ") return 0;

    // Read before anything moves, as the selection changes below can scroll the view.
    int follow = GetScroll();
    // Must be matched by ResumePaint, so nothing between the two may return early.
    SuspendPaint();
    long selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    HideSelection(TRUE, FALSE);
    SetSel(target - 1, target);
    int inserted = 0;
    if (IRichEditOle* ole = GetIRichEditOle()) {
        inserted = InsertBitmapObject(ole, bitmap);
        ole->Release();
    }
    // The object stands for the one character it replaced.
    m_committedChars = GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE);
    // The control was changed outside Flush, so the committed counts are taken from it again;
    // later flushes compare its length with them.
    m_committedLines = GetLineCount();
    long end = m_committedChars;
    SetSel(end, end);
    if (follow) Send(EM_SCROLLCARET);
    // The saved indexes still fit, because one character was replaced by one object. An empty
    // selection is not restored: the caret stays at the end.
    if (selStart != selEnd) SetSel(selStart, selEnd);
    HideSelection(FALSE, FALSE);
    ResumePaint();
    HideCaretNow();
    return inserted ? 1 : 0;
}

// Draws the icon over the default background colour into a temporary bitmap. PutSimpleImage
// inserts a copy, so the bitmap is deleted here afterwards.
void CVTQTCtrl::PutImage(HICON icon)
{
    if (!icon || !GetSafeHwnd()) return;
    ICONINFO info;
    if (!::GetIconInfo(icon, &info)) return;
    BITMAP bm;
    std::memset(&bm, 0, sizeof bm);
    HBITMAP source = info.hbmColor ? info.hbmColor : info.hbmMask;
    ::GetObjectA(source, sizeof bm, &bm);
    int w = std::abs(bm.bmWidth);
    // An icon without a colour bitmap keeps its two masks one above the other in hbmMask, so a
    // mask of 32x64 means an icon of 32x32.
    int h = std::abs(info.hbmColor ? bm.bmHeight : bm.bmHeight / 2);
    // GetIconInfo makes new bitmaps that the caller has to delete; doing so before the size check
    // covers the early return too.
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    if (w <= 0 || h <= 0) return;
    HDC wdc = ::GetDC(GetSafeHwnd());
    HDC mem = ::CreateCompatibleDC(wdc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(wdc, w, h);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    RECT r = {0, 0, w, h};
    HBRUSH brush = ::CreateSolidBrush(m_defaultBg);
    ::FillRect(mem, &r, brush);
    ::DeleteObject(brush);
    ::DrawIconEx(mem, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(GetSafeHwnd(), wdc);
    PutSimpleImage(bitmap, -1);
    ::DeleteObject(bitmap);
}

// ---------------------------------------------------------------------------
// Background

void CVTQTCtrl::SetBackgroundImage(HBITMAP bitmap)
{
    // The view owns the bitmap. The comparison keeps it alive when the same handle is set again.
    if (m_background && m_background != bitmap) ::DeleteObject(m_background);
    m_background = bitmap;
    m_backgroundWidth = m_backgroundHeight = 0;
    if (bitmap) {
        BITMAP bm;
        std::memset(&bm, 0, sizeof bm);
        ::GetObjectA(bitmap, sizeof bm, &bm);
        m_backgroundWidth = bm.bmWidth;
        m_backgroundHeight = bm.bmHeight;
    }
    if (!GetSafeHwnd()) return;
    if (bitmap)
        ModifyStyleEx(0, WS_EX_TRANSPARENT);
    else
        ModifyStyleEx(WS_EX_TRANSPARENT, 0);
    if (GetStyle() & WS_VISIBLE) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

void CVTQTCtrl::OnPaint()
{
    // The size test also protects TileBackground, which divides by the tile height and steps by
    // both sizes: a zero would fail the division or loop forever.
    if (!m_background || m_backgroundWidth < 1 || m_backgroundHeight < 1) {
        m_resized = 0;
        Default();
        HideCaretNow();
        return;
    }
    if (m_resized) {
        // Let the control lay its text out for the new size first.
        m_resized = 0;
        // Default validates the window without drawing. The matching SetRedraw(1) then invalidates
        // all of it, which gives PaintBackground an update area to work on.
        SetRedraw(0);
        Default();
        SetRedraw(1);
    }
    PaintBackground();
    HideCaretNow();
}

// Erasing first would show the plain colour for a moment before the tiles are drawn.
BOOL CVTQTCtrl::OnEraseBkgnd(CDC* dc)
{
    // The tiles are the background; the control paints the rest.
    if (m_background) return TRUE;
    return CRichEditCtrl::OnEraseBkgnd(dc);
}

// The first row starts above the window by the part already scrolled past: at scroll position 250
// with tiles 100 high, y begins at -50.
void CVTQTCtrl::TileBackground(HDC dc, const RECT& client)
{
    HDC tiles = ::CreateCompatibleDC(dc);
    HGDIOBJ oldTile = ::SelectObject(tiles, m_background);
    SCROLLINFO si;
    std::memset(&si, 0, sizeof si);
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    int thumb = ::GetScrollInfo(GetSafeHwnd(), SB_VERT, &si) ? si.nPos : 0;
    // Tiles scroll with the text.
    for (int y = -(thumb % m_backgroundHeight); y < client.bottom; y += m_backgroundHeight)
        for (int x = 0; x < client.right; x += m_backgroundWidth)
            ::BitBlt(dc, x, y, m_backgroundWidth, m_backgroundHeight, tiles, 0, 0, SRCCOPY);
    ::SelectObject(tiles, oldTile);
    ::DeleteDC(tiles);
}

void CVTQTCtrl::PaintBackground()
{
    HWND wnd = GetSafeHwnd();
    RECT client;
    ::GetClientRect(wnd, &client);
    RECT update;
    // Has to be read before Default runs, since the control's own painting validates the window
    // and leaves the update area empty.
    if (!::GetUpdateRect(wnd, &update, FALSE)) return;
    // The control paints its text on its plain canvas; then, off screen, every
    // canvas-coloured pixel of that is replaced by the tiles and the result
    // copied back. (Rendering the text over the tiles with the format-range
    // operation draws nothing under Wine, and Wine's rich edit fills its
    // canvas even when transparent.)
    Default();
    int w = update.right - update.left, h = update.bottom - update.top;
    if (w <= 0 || h <= 0) return;
    // A plain window DC is used because Default has already validated the area; BeginPaint would
    // now clip everything away.
    HDC dc = ::GetDC(wnd);
    if (!dc) return;
    HDC text = ::CreateCompatibleDC(dc), tiles = ::CreateCompatibleDC(dc), mask = ::CreateCompatibleDC(dc);
    // The text and mask bitmaps cover only the update area, but the tiles cover the whole client
    // area so that their pattern keeps its origin. This is why the tile copies are offset by
    // update.left and update.top.
    HBITMAP textBits = ::CreateCompatibleBitmap(dc, w, h), tileBits = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
    HBITMAP maskBits = ::CreateBitmap(w, h, 1, 1, nullptr);
    if (text && tiles && mask && textBits && tileBits && maskBits) {
        // A canvas pixel gives a white mask: the text turns black there, the tile is kept, and
        // combining them shows the tile. A glyph pixel gives a black mask: the text is kept, the
        // tile turns black, and the glyph shows. The text and background colours set below matter
        // because they decide how mask bits turn into colours.
        HGDIOBJ o1 = ::SelectObject(text, textBits), o2 = ::SelectObject(tiles, tileBits), o3 = ::SelectObject(mask, maskBits);
        ::BitBlt(text, 0, 0, w, h, dc, update.left, update.top, SRCCOPY);
        TileBackground(tiles, client);
        // Mask: white where the canvas shows.
        ::SetBkColor(text, m_defaultBg);
        ::BitBlt(mask, 0, 0, w, h, text, 0, 0, SRCCOPY);
        ::SetBkColor(text, RGB(255, 255, 255));
        ::SetTextColor(text, RGB(0, 0, 0));
        ::SetBkColor(tiles, RGB(255, 255, 255));
        ::SetTextColor(tiles, RGB(0, 0, 0));
        ::BitBlt(text, 0, 0, w, h, mask, 0, 0, 0x00220326);  // text AND NOT mask: the canvas goes black
        ::BitBlt(tiles, update.left, update.top, w, h, mask, 0, 0, SRCAND);  // tiles only on the canvas
        ::BitBlt(tiles, update.left, update.top, w, h, text, 0, 0, SRCPAINT);
        ::BitBlt(dc, update.left, update.top, w, h, tiles, update.left, update.top, SRCCOPY);
        ::SelectObject(text, o1);
        ::SelectObject(tiles, o2);
        ::SelectObject(mask, o3);
    }
    // Any of these may be null if its creation failed. The block above is then skipped, and the
    // control's plain painting stays on screen.
    if (maskBits) ::DeleteObject(maskBits);
    if (tileBits) ::DeleteObject(tileBits);
    if (textBits) ::DeleteObject(textBits);
    if (mask) ::DeleteDC(mask);
    if (tiles) ::DeleteDC(tiles);
    if (text) ::DeleteDC(text);
    ::ReleaseDC(wnd, dc);
}
