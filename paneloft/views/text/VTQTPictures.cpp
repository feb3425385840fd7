// CVTQTCtrl: pictures in the text and the tiled background.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mirelith/pixels.h"
#include "views/picture/BitmapObject.h"
#include "views/picture/BufferDC.h"
#include "views/picture/Pixels.h"
#include "views/text/VTQTCtrl.h"

// ---------------------------------------------------------------------------
// Requests

void CVTQTCtrl::PutUrlImage(const char* url, int height, int width, const char*, VertAlignmentEnum,
                            const char* readerName, int readerParam1, int readerParam2)
{
    if (!url) return;
    CString lower = url;
    lower.MakeLower();
    if (!m_httpImages && std::strncmp(lower, "http:", 5) == 0) return;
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
    request->position = static_cast<int>(TextLength());
    request->id = 0;
    m_requests.Add(request);
    ClassyCallback* callback = new ClassyCallback(PutImageCallback, CleanupOwner(), request);
    if (orvanelib.LookupUrlResource(url, callback)) return;
    // None of the core's resources: the placeholder stays.
    delete callback;
    m_requests.RemoveAt(m_requests.GetSize() - 1);
    delete request;
}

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

void CVTQTCtrl::ChopImages(int count)
{
    for (INT_PTR i = m_requests.GetSize() - 1; i >= 0; --i) {
        ImageId* r = m_requests[i];
        r->position -= count;
        if (r->position < 1) {
            // Its placeholder was cut with the text.
            m_requests.RemoveAt(i);
            m_staleRequests.Add(r);
        }
    }
}

void CVTQTCtrl::MoveImages(int position, int length)
{
    for (INT_PTR i = 0; i < m_requests.GetSize(); ++i)
        if (m_requests[i]->position > position) m_requests[i]->position += length;
}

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
    if (k < 0) k = m_urlImages.Add(*request);
    HBITMAP bitmap = LoadImageA(pixels, w, h, request->width, request->height);
    std::free(pixels);
    if (bitmap) PutImage(static_cast<unsigned long>(k), bitmap, request->position);
}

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
    if (position < 0) position = static_cast<int>(TextLength());
    if (bitmap) {
        ImageEntry e = {id, bitmap};
        m_images.Add(e);
        return PutSimpleImage(bitmap, position);
    }
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i)
        if (m_images[i].id == id) return PutSimpleImage(m_images[i].bitmap, position);
    return 0;
}

int CVTQTCtrl::PutSimpleImage(HBITMAP bitmap, int position)
{
    if (!bitmap || !GetSafeHwnd()) return 0;
    long len = TextLength();
    // A place past the end would put the picture over other text.
    if (position > len) return 0;
    long target = position;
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
    if (target < 1 || target > TextLength()) return 0;
    // Only a placeholder is replaced, never a character of the text.
    CString place;
    GetTextRange(static_cast<int>(target - 1), static_cast<int>(target), place);
    if (place != " ") return 0;

    int follow = GetScroll();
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
    long end = TextLength();
    SetSel(end, end);
    if (follow) Send(EM_SCROLLCARET);
    if (selStart != selEnd) SetSel(selStart, selEnd);
    HideSelection(FALSE, FALSE);
    ResumePaint();
    HideCaretNow();
    return inserted ? 1 : 0;
}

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
    int h = std::abs(info.hbmColor ? bm.bmHeight : bm.bmHeight / 2);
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
    ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

void CVTQTCtrl::OnPaint()
{
    if (!m_background || m_backgroundWidth < 1 || m_backgroundHeight < 1) {
        m_resized = 0;
        Default();
        HideCaretNow();
        return;
    }
    if (m_resized) {
        // Let the control lay its text out for the new size first.
        m_resized = 0;
        SetRedraw(0);
        Default();
        SetRedraw(1);
    }
    PaintBackground();
    HideCaretNow();
}

void CVTQTCtrl::PaintBackground()
{
    HWND wnd = GetSafeHwnd();
    PAINTSTRUCT ps;
    HDC paint = ::BeginPaint(wnd, &ps);
    if (!paint) return;
    {
        CDC* target = CDC::FromHandle(paint);
        CBufferDC buffer(target);
        RECT client;
        ::GetClientRect(wnd, &client);

        // Tiles scroll with the text.
        HDC tiles = ::CreateCompatibleDC(paint);
        HGDIOBJ oldTile = ::SelectObject(tiles, m_background);
        SCROLLINFO si;
        std::memset(&si, 0, sizeof si);
        si.cbSize = sizeof si;
        si.fMask = SIF_POS | SIF_TRACKPOS;
        int thumb = ::GetScrollInfo(wnd, SB_VERT, &si) ? si.nPos : 0;
        for (int y = -(thumb % m_backgroundHeight); y < client.bottom; y += m_backgroundHeight)
            for (int x = 0; x < client.right; x += m_backgroundWidth)
                ::BitBlt(buffer.GetSafeHdc(), x, y, m_backgroundWidth, m_backgroundHeight, tiles, 0, 0, SRCCOPY);
        ::SelectObject(tiles, oldTile);
        ::DeleteDC(tiles);

        long selStart = 0, selEnd = 0;
        GetSel(selStart, selEnd);
        bool selection = selStart != selEnd;

        RECT format;
        GetRect(&format);
        int first = CharFromPos(CPoint(format.left, format.top));
        CPoint firstPos = GetCharPos(first);
        int firstLine = static_cast<int>(LineFromChar(first));
        int lastChar = CharFromPos(CPoint(format.right - 1, format.bottom - 1));
        int lastLine = static_cast<int>(LineFromChar(lastChar));
        int bottom;
        if (lastLine >= GetLineCount() - 1)
            bottom = 32767;
        else
            bottom = GetCharPos(LineIndex(lastLine + 1)).y;
        if (bottom < firstPos.y) bottom = client.bottom;

        HDC out = buffer.GetSafeHdc();
        int dpiX = ::GetDeviceCaps(out, LOGPIXELSX), dpiY = ::GetDeviceCaps(out, LOGPIXELSY);
        auto twipsX = [&](int v) { return ::MulDiv(v, 1440, dpiX); };
        auto twipsY = [&](int v) { return v >= 32767 ? v : ::MulDiv(v, 1440, dpiY); };
        FORMATRANGE fr;
        std::memset(&fr, 0, sizeof fr);
        fr.hdc = out;
        fr.hdcTarget = out;
        fr.rc = {twipsX(format.left), twipsY(firstPos.y), twipsX(format.right), twipsY(bottom)};
        fr.rcPage = {0, 0, twipsX(client.right), twipsY(client.bottom)};
        fr.chrg.cpMin = first;
        fr.chrg.cpMax = -1;
        Send(EM_SETOPTIONS, ECOOP_AND, ~static_cast<LPARAM>(ECO_NOHIDESEL));
        int oldMode = ::SetBkMode(out, TRANSPARENT);
        Send(EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr));
        Send(EM_FORMATRANGE, FALSE, 0);
        ::SetBkMode(out, oldMode);

        if (selection) {
            long from = std::max<long>(selStart, first);
            for (int line = static_cast<int>(LineFromChar(from)); line <= lastLine && from < selEnd; ++line) {
                long lineStart = LineIndex(line);
                long lineEnd = lineStart + LineLength(lineStart);
                long to = std::min<long>(selEnd, lineEnd);
                CPoint a = GetCharPos(static_cast<UINT>(std::max(from, lineStart)));
                CPoint b = to >= TextLength() ? CPoint(format.right, a.y) : GetCharPos(static_cast<UINT>(to));
                if (to == lineEnd && to < selEnd) b.x = format.right;
                int lineTop = a.y;
                int lineBottom = line + 1 < GetLineCount() ? GetCharPos(LineIndex(line + 1)).y : client.bottom;
                if (lineBottom <= lineTop) lineBottom = lineTop + 16;
                ::PatBlt(out, a.x, lineTop, std::max(1L, static_cast<long>(b.x - a.x)), lineBottom - lineTop,
                         DSTINVERT);
                from = lineEnd + 1;
            }
        }
        (void)firstLine;
    }
    ::EndPaint(wnd, &ps);
}
