/*
 * Draws text that a plain DrawText call does not cover: several lines, or text turned by a right
 * angle. Build splits the text, measures the lines with the target's font, draws them into one
 * off-screen bitmap and turns that into a second one, which the object keeps. Draw then copies the
 * kept bitmap into the target, leaving out the background colour, and adds the bevel lines. The
 * public fields have to be set before Build, and the target must already have the right font
 * selected. The labelgeo functions hold the arithmetic and touch no device.
 */
#include "controls/label/LabelTextRenderer.h"

#include <cmath>
#include <cstring>

#include "views/picture/Shades.h"

namespace labelgeo {

// A client of 200 x 50 gives 50 x 200 at 90 degrees and the same 200 x 50 at 180. Between right
// angles, width and height are mixed by the squares of cosine and sine: at 45 degrees both become
// 125. The angle is reduced by 180 once and by 90 once, so it is expected below 360.
RECT LayoutBox(unsigned angle, const RECT& client)
{
    RECT box = client;
    unsigned e = angle >= 180 ? angle - 180 : angle;
    if (e >= 90) {
        box.right = client.bottom;
        box.bottom = client.right;
        e -= 90;
    }
    if (e != 0) {
        const double r = e * 0.017453292519444445;
        const double c = std::cos(r) * std::cos(r), s = std::sin(r) * std::sin(r);
        const double w = box.right - box.left, h = box.bottom - box.top;
        box.right = box.left + (int)(w * c + h * s + 0.5);
        box.bottom = box.top + (int)(h * c + w * s + 0.5);
    }
    return box;
}

RECT ResultRect(unsigned angle, int w, int h)
{
    if (angle == 90 || angle == 270)
        return RECT{0, 0, h, w};
    return RECT{0, 0, w, h};
}

// Turns clockwise. For a 3 x 2 text at 90 degrees, (0, 0) goes to (1, 0), the top right of the 2 x
// 3 result, and (2, 1) goes to (0, 2), its bottom left. The results stay inside ResultRect for the
// same angle.
POINT TurnPixel(unsigned angle, int x, int y, int w, int h)
{
    switch (angle) {
    case 90: return POINT{h - 1 - y, x};
    case 180: return POINT{w - 1 - x, h - 1 - y};
    case 270: return POINT{y, w - 1 - x};
    default: return POINT{x, y};
    }
}

// Index 0 is the near edge, 1 the middle, 2 the far edge. With W 100 and w 40, x is 0, 30 or 60.
POINT Place(int hIndex, int vIndex, int W, int H, int w, int h)
{
    POINT p;
    p.x = hIndex == 1 ? (W - w) / 2 : hIndex == 2 ? W - w : 0;
    p.y = vIndex == 1 ? (H - h) / 2 : vIndex == 2 ? H - h : 0;
    return p;
}

// The lines run along the text: horizontal for 0 and 180 degrees, vertical for other angles, with
// a gap of 6 pixels to the text and to the border. Centred with W 100 and w 40, they span 6 to 24
// and 76 to 94. With w 90 the first would end at -1; such lines are returned all the same, and
// Draw skips them.
std::vector<Line> Bevels(unsigned angle, int hIndex, int vIndex, int W, int H, int w, int h)
{
    std::vector<Line> out;
    if (angle == 0 || angle == 180) {
        const int y = vIndex == 1 ? H / 2 : vIndex == 2 ? H - h / 2 : h / 2;
        if (hIndex == 2)
            out.push_back({6, y, W - w - 6, y, 1});
        else if (hIndex == 1) {
            out.push_back({6, y, W / 2 - w / 2 - 6, y, 1});
            out.push_back({W / 2 + w / 2 + 6, y, W - 6, y, 1});
        } else
            out.push_back({w + 6, y, W - 6, y, 1});
    } else {
        const int x = hIndex == 1 ? W / 2 : hIndex == 2 ? W - w / 2 : w / 2;
        if (vIndex == 0)
            out.push_back({x, h + 6, x, H - 6, 0});
        else if (vIndex == 1) {
            out.push_back({x, 6, x, H / 2 - h / 2 - 6, 0});
            out.push_back({x, H / 2 + h / 2 + 6, x, H - 6, 0});
        } else
            out.push_back({x, 6, x, H - h - 6, 0});
    }
    return out;
}

// "a\n\nb" gives "a", "" and "b", and "\n" alone gives one empty line. Null or empty text gives no
// lines, which makes Build return 0.
std::vector<std::string> SplitLines(const char* text)
{
    std::vector<std::string> lines;
    if (!text || !*text)
        return lines;
    const char* p = text;
    while (*p) {
        const char* nl = std::strchr(p, '\n');
        if (!nl) {
            lines.emplace_back(p);
            break;
        }
        lines.emplace_back(p, nl);
        p = nl + 1;
    }
    return lines;
}

} // namespace labelgeo

namespace {

// A 32-bit top-down section of w x h; its pixels in *bits.
HBITMAP MakeSection(int w, int h, uint32_t** bits)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // The negative height puts the top row first. With 32 bits a pixel the rows have no padding,
    // so pixel (x, y) is at index y * w + x, on which the turning loop in Build relies.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    HBITMAP b = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<uint32_t*>(p);
    return b;
}

} // namespace

CLabelTextRenderer::CLabelTextRenderer(HDC target, const char* text, int horizontalIndex, int verticalIndex)
    : m_background(::GetSysColor(COLOR_BTNFACE)), m_textColour(::GetSysColor(COLOR_WINDOWTEXT)),
      m_target(target), m_hIndex(horizontalIndex), m_vIndex(verticalIndex), m_text(text ? text : "")
{
}

CLabelTextRenderer::~CLabelTextRenderer() { Release(); }

// A bitmap cannot be deleted while it is selected into a context, so the old one is put back
// first. The fields are cleared, so a second call does nothing and Build can start from here.
void CLabelTextRenderer::Release()
{
    if (m_resultDC) {
        if (m_resultOld)
            ::SelectObject(m_resultDC, m_resultOld);
        ::DeleteDC(m_resultDC);
    }
    if (m_resultBitmap)
        ::DeleteObject(m_resultBitmap);
    m_resultDC = nullptr;
    m_resultBitmap = nullptr;
    m_resultOld = nullptr;
    m_result = RECT{0, 0, 0, 0};
    m_angle = 0;
}

int CLabelTextRenderer::Build(unsigned angle, const RECT* client)
{
    Release();
    m_angle = angle;
    if (!m_target || !client)
        return 0;
    const std::vector<std::string> lines = labelgeo::SplitLines(m_text.c_str());
    RECT box = labelgeo::LayoutBox(angle, *client);
    const UINT measure = m_wrap ? DT_WORDBREAK : (DT_SINGLELINE | DT_END_ELLIPSIS);
    int textW = 0, lineH = 0, textH = 0;
    std::vector<int> heights;
    for (const std::string& line : lines) {
        RECT r = box;
        // An empty line is measured as a space to give it a height; its width is not counted.
        const char* s = line.empty() ? " " : line.c_str();
        int h = ::DrawTextA(m_target, s, -1, &r, measure | DT_CALCRECT);
        if (!line.empty() && r.right - r.left > textW)
            textW = r.right - r.left;
        if (h > lineH)
            lineH = h;
        textH += h;
        heights.push_back(h);
    }
    // Both bitmaps are squares of the longer side, so the text fits before and after turning: 120
    // x 26 needs 120 x 120 and becomes 26 x 120.
    const int S = textW > textH ? textW : textH;
    if (S <= 0)
        return 0;

    HDC drawDC = ::CreateCompatibleDC(m_target);
    uint32_t* drawBits = nullptr;
    HBITMAP drawBitmap = drawDC ? MakeSection(S, S, &drawBits) : nullptr;
    m_resultDC = ::CreateCompatibleDC(m_target);
    uint32_t* resultBits = nullptr;
    m_resultBitmap = m_resultDC ? MakeSection(S, S, &resultBits) : nullptr;
    // The drawing pair is local and freed here; Release frees whatever exists of the result pair.
    if (!drawDC || !drawBitmap || !m_resultDC || !m_resultBitmap) {
        if (drawBitmap)
            ::DeleteObject(drawBitmap);
        if (drawDC)
            ::DeleteDC(drawDC);
        Release();
        return 0;
    }
    HGDIOBJ drawOld = ::SelectObject(drawDC, drawBitmap);
    m_resultOld = ::SelectObject(m_resultDC, m_resultBitmap);
    HGDIOBJ fontOld = ::SelectObject(drawDC, ::GetCurrentObject(m_target, OBJ_FONT));
    ::SetBkMode(drawDC, TRANSPARENT);
    // Both text areas start in the background colour, because Draw treats exactly this colour as
    // transparent.
    HBRUSH brush = ::CreateSolidBrush(m_background);
    RECT all = {0, 0, textW, textH};
    ::FillRect(drawDC, &all, brush);
    RECT turned = labelgeo::ResultRect(angle, textW, textH);
    ::FillRect(m_resultDC, &turned, brush);

    const UINT align = m_hIndex == 1 ? DT_CENTER : m_hIndex == 2 ? DT_RIGHT : DT_LEFT;
    const UINT format = (m_wrap ? DT_WORDBREAK : DT_SINGLELINE) | align | DT_VCENTER;
    int y = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const char* s = lines[i].empty() ? " " : lines[i].c_str();
        RECT r = {0, y, textW, y + heights[i]};
        int advanced;
        if (m_disabled) {
            // Disabled text looks embossed: a lighter copy one pixel right and down, then a darker
            // one over it, both shades derived from the background.
            RECT shadow = {r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
            ::SetTextColor(drawDC, LighterShade(m_background, 1.5f));
            ::DrawTextA(drawDC, s, -1, &shadow, format);
            ::SetTextColor(drawDC, DarkerShade(m_background, 0.75f));
            advanced = ::DrawTextA(drawDC, s, -1, &r, format);
        } else {
            ::SetTextColor(drawDC, m_textColour);
            advanced = ::DrawTextA(drawDC, s, -1, &r, format);
        }
        y += advanced;
    }
    ::GdiFlush();

    // Turn the text rectangle pixel by pixel (the sections are top-down rows of S).
    if (angle == 90 || angle == 180 || angle == 270) {
        // The pixels are read directly, so the GdiFlush above must first finish the batched
        // drawing. Other angles are copied without turning.
        for (int sy = 0; sy < textH; ++sy)
            for (int sx = 0; sx < textW; ++sx) {
                POINT d = labelgeo::TurnPixel(angle, sx, sy, textW, textH);
                // With a 120 x 26 text and S 120, source (3, 0) lands at (25, 3) for 90 degrees,
                // which is index 3 * 120 + 25 = 385.
                resultBits[(size_t)d.y * S + d.x] = drawBits[(size_t)sy * S + sx];
            }
    } else {
        ::BitBlt(m_resultDC, 0, 0, textW, textH, drawDC, 0, 0, SRCCOPY);
    }
    ::GdiFlush();

    ::SelectObject(drawDC, fontOld);
    ::SelectObject(drawDC, drawOld);
    ::DeleteObject(drawBitmap);
    ::DeleteObject(brush);
    ::DeleteDC(drawDC);
    m_result = turned;
    return 1;
}

int CLabelTextRenderer::Draw(int left, int top, int right, int bottom)
{
    if (!m_resultDC)
        return 0;
    const int W = right - left, H = bottom - top;
    // The result is cut to the area for this call and restored at the end, so a later Draw into a
    // larger area gets the full size again.
    const RECT saved = m_result;
    if (m_result.right > W)
        m_result.right = W;
    if (m_result.bottom > H)
        m_result.bottom = H;
    const int w = m_result.right, h = m_result.bottom;
    POINT at = labelgeo::Place(m_hIndex, m_vIndex, W, H, w, h);
    int ok = 0;
    // Pixels of the background colour are left out, so text in exactly that colour would not show.
    if (w > 0 && h > 0)
        ok = ::TransparentBlt(m_target, left + at.x, top + at.y, w, h, m_resultDC, 0, 0, w, h, m_background);
    if (m_bevel) {
        for (const labelgeo::Line& l : labelgeo::Bevels(m_angle, m_hIndex, m_vIndex, W, H, w, h)) {
            RECT r;
            if (l.horizontal) {
                if (l.x2 <= l.x1)
                    continue;
                r = RECT{left + l.x1, top + l.y1, left + l.x2, top + l.y1 + 2};
                ::DrawEdge(m_target, &r, EDGE_ETCHED, BF_TOP);
            } else {
                if (l.y2 <= l.y1)
                    continue;
                r = RECT{left + l.x1, top + l.y1, left + l.x1 + 2, top + l.y2};
                ::DrawEdge(m_target, &r, EDGE_ETCHED, BF_LEFT);
            }
        }
    }
    m_result = saved;
    return ok;
}
