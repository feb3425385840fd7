/*
 * Draws a progress bar or slider, straight or along an ellipse arc, and turns mouse drags into
 * values. The setters store into m_elem; FitSlider copies that into m_geo, which works out the
 * track, and CalcSliderPosition places the thumb on it. Both throw away cached bitmaps, and the
 * next paint renders the missing ones. The channel bitmap also yields the window region, which is
 * applied to the bar and its container, so what lies below shows around the shape.
 * BarGeometry::Fit has to run before Place or ValueAt, since they use its results.
 */
#include "controls/bar/IBarCtrl.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "resizable/ResizableLayout.h"
#include "views/picture/Shades.h"

namespace {

const double kPi = 3.14159265358979323846;
// Weight of the light along x and along y. With 1/2 for the part facing the viewer the squares add
// to 3/8 + 3/8 + 1/4 = 1, so a shade is the product of a unit light and a unit surface normal.
const double kQ = 0.612372435696;   // the square root of 3/8

// Rounds halves upwards on both sides of zero: 2.5 gives 3 and -1.5 gives -1.
int RoundHalfUp(double v) { return (int)std::floor(v + 0.5); }
// Truncates towards zero after adding, so it differs from RoundHalfUp below -0.5: -1.2 gives 0
// here and -1 there.
int AddHalf(double v) { return (int)(v + 0.5); }
// Direction 16 runs clockwise from angle1 to angle2, 32 counter-clockwise.
bool IsArc(int dir) { return dir == 16 || dir == 32; }
// Direction 1 fills from the bottom up, 2 from the top down.
bool IsVertical(int dir) { return dir == 1 || dir == 2; }
// Anything unknown is laid out as 4, left to right; 8 is right to left. Code that chooses a layout
// goes through this, so a raw dir value does not reach the comparisons.
int LayoutDir(int dir) { return dir == 1 || dir == 2 || dir == 4 || dir == 8 || IsArc(dir) ? dir : 4; }

// Stored as an integer when it has no fraction, else as a float.
IValue Stored(double v)
{
    // The limit keeps the cast within int. 50.0 is stored as 50, 33.5 as a float; NaN and infinity
    // fail the test and stay floats.
    if (v == std::floor(v) && std::fabs(v) < 2e9)
        return IValue((int)v);
    return IValue((float)v);
}

// Rounding can push 1 - t * t slightly below zero, where sqrt would give NaN.
double Root(double v) { return v > 0 ? std::sqrt(v) : 0.0; }

// A 32-bit top-down bitmap whose pixels are written directly.
struct Pixels {
    // There is no destructor: whoever calls Make must attach this handle to a CBitmap or delete
    // it.
    HBITMAP bitmap = nullptr;
    // Memory of the bitmap itself, valid only as long as the bitmap lives.
    uint32_t* bits = nullptr;
    int w = 0, h = 0;

    bool Make(int width, int height, unsigned long fill)
    {
        // An empty client area has no bitmap. Callers treat this like a failed creation and draw
        // nothing.
        if (width <= 0 || height <= 0)
            return false;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        // A negative height makes the rows run from the top down, so row y starts at bits[y * w].
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        if (!bitmap)
            return false;
        bits = static_cast<uint32_t*>(p);
        w = width;
        h = height;
        // The whole bitmap starts as the key colour; what is still the key at the end counts as
        // not drawn.
        uint32_t v = Native(fill);
        for (size_t i = 0; i < (size_t)w * h; ++i)
            bits[i] = v;
        return true;
    }
    // A colour value (0x00BBGGRR) as a pixel (0x00RRGGBB).
    static uint32_t Native(unsigned long c) { return (uint32_t)(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); }
    void Set(int x, int y, unsigned long c)
    {
        // Clipping here lets the drawing code write borders and rings past the edge without tests
        // of its own.
        if (x >= 0 && y >= 0 && x < w && y < h)
            bits[(size_t)y * w + x] = Native(c);
    }
    void Fill(int x, int y, int cx, int cy, unsigned long c)
    {
        // A zero or negative cx or cy draws nothing.
        for (int j = y; j < y + cy; ++j)
            for (int i = x; i < x + cx; ++i)
                Set(i, j, c);
    }
};

// The region of the pixels that differ from the key: one rectangle per run.
HRGN RegionFromPixels(const Pixels& px, unsigned long key)
{
    // Starts empty and grows by one run at a time. The caller owns the result.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    const uint32_t k = Pixels::Native(key);
    for (int y = 0; y < px.h; ++y) {
        int x = 0;
        while (x < px.w) {
            while (x < px.w && px.bits[(size_t)y * px.w + x] == k)
                ++x;
            // In a row of key, key, a, b, key the run starts at 2 and ends before 4.
            int start = x;
            while (x < px.w && px.bits[(size_t)y * px.w + x] != k)
                ++x;
            // Start equals x when the row ended in key pixels; there is no run to add then.
            if (x > start) {
                HRGN run = ::CreateRectRgn(start, y, x, y + 1);
                ::CombineRgn(rgn, rgn, run, RGN_OR);
                ::DeleteObject(run);
            }
        }
    }
    return rgn;
}

// Walks the ring of an ellipse arc (doubled offsets from the centre, upper
// right quadrant mirrored) and calls fn(x, y, X, Y, image, angle) for each
// ring pixel whose angle lies in [start, end] clockwise.
template <class Fn>
void WalkRing(const RECT& r, int T, double start, double end, Fn fn)
{
    // The ellipse sits one pixel inside the rectangle, which leaves room for a border pixel around
    // the ring.
    int Wd = (r.right - r.left) - 2, Hd = (r.bottom - r.top) - 2;
    // An arc with equal ends is empty and not a full turn; a bar at value 0 relies on this.
    if (Wd <= 0 || Hd <= 0 || end == start)
        return;
    // The ring is T - 2 pixels thick. A rectangle 100 wide with T 12 has an outer width of 98 and
    // an inner one of 78.
    int Wi = Wd - 2 * (T - 2), Hi = Hd - 2 * (T - 2);
    auto inArc = [&](double a) {
        // Expects a and start in 0 to 360, while end may pass 360. For an arc from 300 to 420, 30
        // becomes 390 and is inside, 200 becomes 560 and is outside.
        if (a < start)
            a += 360;
        return a <= end;
    };
    // Offsets are doubled so that pixel centres stay whole numbers for both even and odd sizes: a
    // height of 4 gives 3, 1 and a height of 5 gives 4, 2, 0.
    for (int Y = Hd - 1; Y >= 0; Y -= 2) {
        double ro = (double)Hd * Hd - Hd - (double)Y * Y;
        // Doubled end of the row. For a 10 by 10 ellipse and Y 9, ro is 9, the half width 1.5
        // rounds to 2 and outer is 4, so X takes 1 and 3.
        int outer = ro < 0 ? 0 : (Wd % 2) + 2 * AddHalf(Wd / 2.0 * std::sqrt(ro) / Hd);
        int inner = 0;
        // When the ring is so thick that the hole closes, inner stays 0 and the ellipse is solid.
        if (Wi > 0 && Hi > 0) {
            double ri = (double)Hi * Hi - Hi - (double)Y * Y;
            inner = ri < 0 ? 0 : (Wd % 2) + 2 * AddHalf(Wi / 2.0 * std::sqrt(ri) / Hi);
        }
        int row = (Hd - 1 - Y) / 2;   // the upper image's row inside the ellipse
        for (int X = (Wd - 1) % 2; X < outer; X += 2) {
            if (X < inner)
                continue;
            // This is the angle of the ellipse's normal, clockwise from the top, and not that of
            // the line from the centre. PointAngle uses the same measure, so the drawn arc and the
            // mouse agree.
            double theta = std::atan2((double)X * Hd * Hd, (double)Y * Wd * Wd) * 180 / kPi;
            int col = (Wd - 1 + X) / 2;   // the right image's column
            int mcol = Wd - 1 - col, mrow = Hd - 1 - row;
            const int x0 = r.left + 1, y0 = r.top + 1;
            struct {
                int x, y, image;
                double angle;
            } images[4] = {
                {x0 + mcol, y0 + row, 0, 360 - theta},   // upper left
                {x0 + col, y0 + row, 1, theta},          // upper right
                {x0 + mcol, y0 + mrow, 2, 180 + theta},  // lower left
                {x0 + col, y0 + mrow, 3, 180 - theta},   // lower right
            };
            // On an axis, where X or Y is 0, two images fall on the same pixel and fn is called
            // twice for it. Both calls carry the same angle, so drawing it again changes nothing.
            for (auto& im : images) {
                // The upper left image gives 360 when theta is 0, which must count as 0.
                double a = im.angle >= 360 ? im.angle - 360 : im.angle;
                if (inArc(a))
                    fn(im.x, im.y, X, Y, im.image, a, Wd, Hd, Wi, Hi);
            }
        }
    }
}

// Coverage and cross position of a ring pixel.
void RingShape(int X, int Y, int Wd, int Hd, int Wi, int Hi, double& c, double& dO, double& dI)
{
    // F is constant along ellipses of the outer shape. It reaches Fo half a pixel inside the outer
    // edge and (Wd * Hd) squared on the edge, and the coverage falls from 1 to 0 between the two.
    double F = (double)X * X * Hd * Hd + (double)Y * Y * Wd * Wd;
    double Fo = std::pow((double)(Wd - 1) * (Hd - 1), 2), Fi = std::pow((double)(Wi - 1) * (Hi - 1), 2);
    double outerSpan = std::pow((double)Wd * Hd, 2) - Fo, innerSpan = std::pow((double)Wi * Hi, 2) - Fi;
    c = 1;
    if (F > Fo)
        c = outerSpan > 0 ? 1 - (F - Fo) / outerSpan : 0;
    else if (F < Fi)
        c = innerSpan > 0 ? 1 + (F - Fi) / innerSpan : 0;
    if (c < 0)
        c = 0;
    double len = std::sqrt((double)X * X + (double)Y * Y);
    // Distance from the pixel to an ellipse along the line through the centre, in doubled units.
    // For a = b = 10 and the pixel (6, 0), q is 54, scale 81 / 54 = 1.5 and the distance 3, which
    // is 9 - 6.
    auto dist = [&](int a, int b) {
        double q = std::sqrt(std::pow((double)(b - 1) * X, 2) + std::pow((double)(a - 1) * Y, 2));
        // The centre itself has no direction; 0 avoids the division.
        if (q <= 0)
            return 0.0;
        double scale = (double)(a - 1) * (b - 1) / q;
        return std::fabs(scale - 1) * len;
    };
    dO = dist(Wd, Hd);
    dI = dist(Wi, Hi);
}

// The shade of a ring pixel of one image, lit from the upper left.
double RingShade(int X, int Y, int image, int Wd, int Hd, double t)
{
    // The normal of the ellipse at the pixel. The argument t tilts the surface along it: positive
    // leans outwards, negative inwards, 0 faces the viewer and gives 1/2.
    double nx = (double)X * Hd * Hd, ny = (double)Y * Wd * Wd;
    double n = std::sqrt(nx * nx + ny * ny);
    // At the centre the normal vanishes; any nonzero length will do since both parts are 0.
    if (n <= 1e-8)
        n = 1;
    double k = t * kQ / n, s = Root(1 - t * t) / 2;
    // The signs mirror the quadrant. At 45 degrees on a circle the tilt counts fully in the upper
    // left, cancels in the upper right and lower left, and is negative in the lower right.
    switch (image) {
    case 0: return (ny + nx) * k + s;
    case 1: return (ny - nx) * k + s;
    case 2: return (nx - ny) * k + s;
    default: return (-nx - ny) * k + s;
    }
}

} // namespace

// ---- geometry ----

double BarGeometry::Normalise(double a)
{
    // -90 becomes 270 and 725 becomes 5. NaN passes both tests and comes back unchanged.
    if (a < 0 || a >= 360)
        a -= 360 * std::floor(a / 360);
    // A tiny negative angle plus 360 can round to exactly 360, which has to read as 0.
    return a >= 360 ? 0 : a;
}

// Works out centre, W, T and the track ends from the client area and the settings. W is the
// thumb's length across the track, T the track's thickness.
void BarGeometry::Fit()
{
    const int d = LayoutDir(dir);
    int w = client.right - client.left, h = client.bottom - client.top, m = w < h ? w : h;
    W = RoundHalfUp(width);
    if (W == 0)
        W = m;
    // The thumb is at most half the shorter side. With a client of 100 by 20 and width 0, W is
    // first 20 and then 10.
    if (m < 2 * W)
        W = m / 2;
    centre.x = (client.left + client.right) / 2;
    centre.y = (client.top + client.bottom) / 2;
    // A slider's track is half as thick as its thumb is long, and an arc takes the capped W. A
    // straight bar takes the width as given, where 0 means the full side, filled in below.
    T = slider ? (W + 1) / 2 : (IsArc(d) ? W : RoundHalfUp(width));
    start = end = POINT{0, 0};
    // Arcs have no end points; Place and ValueAt work from the angles instead.
    if (IsArc(d))
        return;
    start = end = centre;
    if (IsVertical(d)) {
        if (T == 0)
            T = w;
        int e = (slider ? (T + 1) / 2 : 0) + 1;
        if (d == 1) {
            start.y = client.bottom - e - 1;
            end.y = client.top + e;
        } else {
            start.y = client.top + e;
            end.y = client.bottom - e - 1;
        }
    } else {
        if (T == 0)
            T = h;
        // The slider's inset leaves room for half the thumb at both ends. With W 10, T is 5 and e
        // is 4, so on a client 100 wide the track runs from 4 to 95.
        int e = (slider ? (T + 1) / 2 : 0) + 1;
        if (d == 8) {
            start.x = client.right - e - 1;
            end.x = client.left + e;
        } else {
            start.x = client.left + e;
            end.x = client.right - e - 1;
        }
    }
}

// Puts the thumb at a value from 0 to 100, using the centre, W and track ends left by Fit.
void BarGeometry::Place(double value)
{
    const int d = LayoutDir(dir);
    double p = value * 0.01;
    if (IsArc(d)) {
        double a1 = angle1, a2 = angle2;
        // Unwraps the arc so that plain interpolation goes the right way. For direction 16 from
        // 270 to 90 the end becomes 450, and half way is 360, normalised to 0.
        if (d == 16 && a2 < a1)
            a2 += 360;
        if (d == 32 && a2 > a1)
            a2 -= 360;
        thumbAngle = Normalise(a1 * (1 - p) + a2 * p);
    } else {
        thumbAngle = IsVertical(d) ? 90 : 0;
    }
    // The straight cases use exact 0 and 1, since the cosine of 90 degrees does not come out as
    // exactly 0 and would skew the thumb.
    double s = thumbAngle == 0 ? 0 : thumbAngle == 90 ? 1 : std::sin(thumbAngle * kPi / 180);
    double k = thumbAngle == 0 ? 1 : thumbAngle == 90 ? 0 : std::cos(thumbAngle * kPi / 180);
    double X, Y;
    if (IsVertical(d)) {
        thumbPos = start.y * (1 - p) + end.y * p;
        X = centre.x;
        Y = thumbPos;
    } else if (!IsArc(d)) {
        thumbPos = start.x * (1 - p) + end.x * p;
        X = thumbPos;
        Y = centre.y;
    } else {
        double cx = (client.left + client.right - 1) / 2.0, cy = (client.top + client.bottom - 1) / 2.0;
        double rw = std::fabs((double)client.right - client.left - 1), rh = std::fabs((double)client.bottom - client.top - 1);
        // Finds the point of the ellipse whose normal has the thumb's angle; for a circle this is
        // plain radius times sine and cosine.
        double L = 2 * std::sqrt(std::pow(rh * k, 2) + std::pow(rw * s, 2));
        double px = cx, py = cy;
        if (std::fabs(L) > 0.0001) {
            px = cx + rw * rw * s / L;
            py = cy - rh * rh * k / L;
        }
        // From here s and k hold the direction from the centre to that point, which differs from
        // the normal when the client is not square.
        double M = std::sqrt(std::pow(rh * rh * k, 2) + std::pow(rw * rw * s, 2));
        if (std::fabs(M) > 0.0001) {
            double ns = rw * rw * s / M, nk = rh * rh * k / M;
            s = ns;
            k = nk;
        }
        // Moves the thumb's centre inwards by half its length, so its outer end touches the
        // ellipse.
        X = px - W * s / 2;
        Y = py + W * k / 2;
        thumbPos = 0;
    }
    // (A, B) is the thumb's long side. The corners form a rectangle W by W / 2 around (X, Y) and
    // go clockwise on screen, which the edge distances in DrawSlider depend on. A horizontal track
    // with W 10 and centre (50, 10) gives (48, 15), (48, 5), (53, 5), (53, 15).
    double A = W * s, B = -W * k;
    double p0x = X - A / 2 + B / 4, p0y = Y - B / 2 - A / 4;
    double pts[4][2] = {{p0x, p0y}, {p0x + A, p0y + B}, {p0x + A - B / 2, p0y + B + A / 2}, {p0x - B / 2, p0y + A / 2}};
    for (int i = 0; i < 4; ++i) {
        thumb[i].x = AddHalf(pts[i][0]);
        thumb[i].y = AddHalf(pts[i][1]);
    }
}

double BarGeometry::PointAngle(int x, int y) const
{
    double dx = x - (client.left + client.right - 1) / 2.0, dy = y - (client.top + client.bottom - 1) / 2.0;
    double rw = (double)client.right - client.left - 1, rh = (double)client.bottom - client.top - 1;
    // Dividing by the squared axes turns the offset into the ellipse's normal. A point straight to
    // the right of the centre gives 90.
    if (rw > 0)
        dx /= rw * rw;
    if (rh > 0)
        dy /= rh * rh;
    return Normalise(std::atan2(dx, -dy) * 180 / kPi);
}

// The inverse of Place, but as a fraction from 0 to 1. The offset is how far from the thumb's own
// position it was grabbed, in pixels or degrees.
double BarGeometry::ValueAt(int x, int y, double offset) const
{
    const int d = LayoutDir(dir);
    double v = 0;
    if (IsVertical(d) || !IsArc(d)) {
        bool vert = IsVertical(d);
        int s = vert ? start.y : start.x, e = vert ? end.y : end.x;
        double at = vert ? y : x;
        // A track of no length gives the start.
        v = e == s ? 0 : (AddHalf(at - offset) - s) / (double)(e - s);
    } else {
        double a = PointAngle(x, y) - offset;
        if (a < 0)
            a += 360;
        double a1 = angle1, a2 = angle2;
        if (d == 16) {
            if (a2 < a1)
                a2 += 360;
            // Half of the gap that the arc leaves open, so a point in the gap goes to the nearer
            // end. From 225 to 135 (495) g is 45: 200 stays below the start and gives 0, while 170
            // becomes 530 and gives 1.
            double g = 180 - (a2 - a1) / 2;
            if (a < a1 - g)
                a += 360;
            else if (a > a2 + g)
                a -= 360;
            v = a <= a1 ? 0 : a >= a2 ? 1 : (a - a1) / (a2 - a1);
        } else {
            if (a2 > a1)
                a2 -= 360;
            double g = 180 - (a1 - a2) / 2;
            if (a < a2 - g)
                a += 360;
            else if (a > a1 + g)
                a -= 360;
            // Numerator and denominator are both negative here, so the fraction is positive. With
            // equal angles one of the first two tests holds, and nothing is divided by zero.
            v = a >= a1 ? 0 : a <= a2 ? 1 : (a - a1) / (a2 - a1);
        }
    }
    // NaN is the one value unequal to itself, and the clamp below would let it through.
    if (!(v == v))
        v = 0;
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// ---- the control ----

BEGIN_MESSAGE_MAP(CIBarCtrl, CStatic)
    ON_REGISTERED_MESSAGE(CResizableLayout::ShapeMessage(), OnPrepareShape)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CIBarCtrl::CIBarCtrl(int, CWnd* parent, IBarElem* elem)
    : m_elem(nullptr), m_dragging(0), m_dragOffset(0), m_lastSize(0, 0), m_channelKey(0), m_fillKey(0)
{
    std::memset(&m_drawRect, 0, sizeof m_drawRect);
    Create("", 0x44000100, CreationRect(parent, elem), parent, 0xFFFF);
    // The control keeps an element of its own; Update copies the given one into it through the
    // setters.
    m_elem = new IBarElem();
    SetWnd(this);
    SetWindowElem(m_elem);
    BeginBuild();
    // While this is set FitSlider returns at once, so the forced run through the setters does not
    // lay out the bar again for each field. The call after it does so once.
    m_firstUpdate = 1;
    Update(elem, 1);
    m_firstUpdate = 0;
    FitSlider();
    EndBuild();
}

CIBarCtrl::~CIBarCtrl()
{
    DropBitmaps(1, 1);
    m_thumbRgn.DeleteObject();
    m_channelRgn.DeleteObject();
    if (m_hWnd)
        DestroyWindow();
}

// The key can never equal c. A colour with less green than red is not pure green, and one with at
// least as much green as red is not magenta.
unsigned long CIBarCtrl::KeyColour(unsigned long c) { return GetGValue(c) < GetRValue(c) ? 0x00FF00 : 0xFF00FF; }

void CIBarCtrl::GetBarCol(unsigned long& colour, int& isDefault)
{
    colour = RGB(m_elem->barColor.r, m_elem->barColor.g, m_elem->barColor.b);
    isDefault = 0;
}
void CIBarCtrl::GetIsSlider(int& out) { out = m_elem->isSlider ? 1 : 0; }
void CIBarCtrl::GetWidth(int& out) { out = m_elem->width.ToInt(); }
void CIBarCtrl::GetDir(int& out) { out = m_elem->dir.value; }
void CIBarCtrl::GetAngle1(float& out) { out = (float)m_elem->angle1.ToDouble(); }
void CIBarCtrl::GetAngle2(float& out) { out = (float)m_elem->angle2.ToDouble(); }
void CIBarCtrl::GetValue(float& out) { out = (float)m_elem->value.ToDouble(); }
void CIBarCtrl::GetOnChange(CString& out) { out = m_elem->onChange.Get(); }

void CIBarCtrl::SetBarCol(unsigned long colour, int isDefault)
{
    if (isDefault)
        colour = 0xFFFFFF;
    m_elem->barColor = IColor(GetRValue(colour), GetGValue(colour), GetBValue(colour), 255);
    // The channel takes its shades from the background, so it stays valid.
    DropBitmaps(0, 1);
    InvalidateBelow();
}

void CIBarCtrl::SetIsSlider(int slider)
{
    m_elem->isSlider = slider ? 1 : 0;
    FitSlider();
}

void CIBarCtrl::SetWidth(int width)
{
    m_elem->width = IValue(width);
    FitSlider();
}

void CIBarCtrl::SetDir(int dir)
{
    m_elem->dir.value = dir;
    FitSlider();
}

void CIBarCtrl::SetAngle1(float angle)
{
    m_elem->angle1 = Stored(BarGeometry::Normalise(angle));
    // A straight bar ignores the angles. They are stored all the same, and a later SetDir picks
    // them up through FitSlider.
    if (IsArc(m_elem->dir.value))
        FitSlider();
}

void CIBarCtrl::SetAngle2(float angle)
{
    m_elem->angle2 = Stored(BarGeometry::Normalise(angle));
    if (IsArc(m_elem->dir.value))
        FitSlider();
}

void CIBarCtrl::SetValue(float value)
{
    // NaN becomes 0 and the rest is held within 0 to 100 before anything is placed or drawn.
    double v = !(value == value) ? 0 : value < 0 ? 0 : value > 100 ? 100 : value;
    m_elem->value = Stored(v);
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        CalcSliderPosition();
        InvalidateBelow();
    }
}

void CIBarCtrl::SetOnChange(CString command) { m_elem->onChange = (const char*)command; }

void CIBarCtrl::SetBgCol(unsigned long colour, int isDefault)
{
    CIWindowCtrl::SetBgCol(colour, isDefault);
    // Both bitmaps contain the background colour: the channel in its shades, the fill in its
    // border or blended edges.
    DropBitmaps(1, 1);
    InvalidateBelow();
}

void CIBarCtrl::SetDisabledFlag(int disabled)
{
    CIWindowCtrl::SetDisabledFlag(disabled);
    // Disabling in the middle of a drag ends it like a button release, so the onChange command
    // runs.
    if (disabled && m_dragging)
        StopDragging();
    InvalidateBelow();
}

void CIBarCtrl::SetBorder(int border)
{
    CIWindowCtrl::SetBorder(border);
    if (!m_hWnd)
        return;
    const LONG_PTR style = ::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    const LONG_PTR ex = ::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE);
    // The bar shows no window border whatever the base class has just set, as its outline comes
    // from the region.
    if (style & WS_BORDER) ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, style & ~(LONG_PTR)WS_BORDER);
    if (ex & WS_EX_CLIENTEDGE) ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, ex & ~(LONG_PTR)WS_EX_CLIENTEDGE);
}

void CIBarCtrl::Update(IElem* elem, int force)
{
    IBarElem* n = dynamic_cast<IBarElem*>(elem);
    if (!n)
        return;
    CIWindowCtrl::Update(elem, force);
    // The setters write into this same element, so each field has to be compared before its own
    // setter runs.
    IBarElem* o = m_elem;
    if (force || n->barColor != o->barColor)
        SetBarCol(RGB(n->barColor.r, n->barColor.g, n->barColor.b), n->barColor.isDefault);
    if (force || (n->isSlider != 0) != (o->isSlider != 0))
        SetIsSlider(n->isSlider);
    if (force || n->dir != o->dir)
        SetDir(n->dir.value);
    if (force || n->width.Differs(o->width))
        SetWidth(n->width.ToInt());
    if (force || n->angle1.Differs(o->angle1))
        SetAngle1((float)n->angle1.ToDouble());
    if (force || n->angle2.Differs(o->angle2))
        SetAngle2((float)n->angle2.ToDouble());
    if (force || std::strcmp(n->onChange.Get(), o->onChange.Get()) != 0)
        SetOnChange(n->onChange.Get());
    // The value comes after direction, width and angles, so the thumb is placed on the new track,
    // and after onChange, so the new command is the one that runs.
    if (force || n->value.Differs(o->value)) {
        SetValue((float)n->value.ToDouble());
        // Only a change from the world runs the command; a forced update never.
        if (!force && m_handler && !m_elem->onChange.IsEmpty())
            m_handler->RunCtrlCommand(this, m_elem->onChange.Get());
    }
}

void CIBarCtrl::InvalidateBelow()
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    // A hidden bar shows nothing; hiding or showing it repaints what is below.
    if (!(::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_VISIBLE))
        return;
    // The repaint goes through the container or parent, because the area that a changed shape
    // uncovers belongs to it.
    CWnd* below = GetContainerOrParent();
    if (!below || !::IsWindow(below->GetSafeHwnd()))
        return;
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    ::MapWindowPoints(nullptr, below->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    // The bar itself too: a parent that clips its children would leave it.
    ::RedrawWindow(below->GetSafeHwnd(), &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// An empty bitmap is the signal to render: the drawing methods build theirs when the handle is
// missing.
void CIBarCtrl::DropBitmaps(int channel, int fill)
{
    if (channel)
        m_channelBmp.DeleteObject();
    if (fill)
        m_fillBmp.DeleteObject();
}

// Rebuilds the layout after a change of size, direction, thickness or angles. The old shape is
// dropped and the next MakeChannel supplies the new one.
void CIBarCtrl::FitSlider()
{
    if (!m_hWnd || !::IsWindow(m_hWnd) || m_firstUpdate)
        return;
    DropBitmaps(1, 1);
    // The window and its container carry a region only once the channel's
    // was applied.
    if (m_channelRgn.GetSafeHandle()) {
        ::SetWindowRgn(m_hWnd, nullptr, FALSE);
        if (CWnd* c = GetContainer())
            if (::IsWindow(c->GetSafeHwnd()))
                ::SetWindowRgn(c->GetSafeHwnd(), nullptr, FALSE);
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    m_geo.client = client;
    m_geo.dir = m_elem->dir.value;
    m_geo.slider = m_elem->isSlider ? 1 : 0;
    m_geo.width = m_elem->width.ToDouble();
    m_geo.angle1 = m_elem->angle1.ToDouble();
    m_geo.angle2 = m_elem->angle2.ToDouble();
    m_geo.Fit();
    // Deleted before CalcSliderPosition, which would otherwise put the old channel's region back
    // on the window.
    m_channelRgn.DeleteObject();
    CalcSliderPosition();
    InvalidateBelow();
}

// Moves the thumb after a change of value. The track itself is unchanged, so the channel bitmap is
// kept.
void CIBarCtrl::CalcSliderPosition()
{
    DropBitmaps(0, 1);
    POINT before[4];
    std::memcpy(before, m_geo.thumb, sizeof before);
    m_geo.angle1 = m_elem->angle1.ToDouble();
    m_geo.angle2 = m_elem->angle2.ToDouble();
    m_geo.Place(m_elem->value.ToDouble());
    // The region is rebuilt only if a corner moved or none exists yet; a small change of value can
    // round to the same pixels.
    if (std::memcmp(before, m_geo.thumb, sizeof before) != 0 || !m_thumbRgn.GetSafeHandle()) {
        m_thumbRgn.DeleteObject();
        m_thumbRgn.CreatePolygonRgn(m_geo.thumb, 4, ALTERNATE);
    }
    // Right after FitSlider there is no channel region, and the shape waits until the channel is
    // rendered.
    if (m_channelRgn.GetSafeHandle()) {
        ApplyRegion();
        InvalidateBelow();
    }
}

void CIBarCtrl::ApplyRegion()
{
    if (!m_hWnd || !m_channelRgn.GetSafeHandle())
        return;
    // SetWindowRgn takes ownership of the region it gets, so it is given a copy and the members
    // stay usable.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(rgn, (HRGN)m_channelRgn.GetSafeHandle(), nullptr, RGN_COPY);
    // The thumb is longer than the track is thick, so without this its ends would be cut off.
    if (m_elem->isSlider && m_thumbRgn.GetSafeHandle())
        ::CombineRgn(rgn, rgn, (HRGN)m_thumbRgn.GetSafeHandle(), RGN_OR);
    CWnd* c = GetContainer();
    if (c && ::IsWindow(c->GetSafeHwnd())) {
        // The container needs a second copy, since each window owns its own region.
        HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(copy, rgn, nullptr, RGN_COPY);
        RECT wr;
        ::GetWindowRect(c->GetSafeHwnd(), &wr);
        // Window regions count from the window's corner, not the client area's. With a frame of 2
        // pixels the corner maps to (-2, -2) and the region moves by (2, 2).
        POINT corner = {wr.left, wr.top};
        ::ScreenToClient(c->GetSafeHwnd(), &corner);
        ::OffsetRgn(copy, -corner.x, -corner.y);
        ::SetWindowRgn(c->GetSafeHwnd(), copy, FALSE);
    }
    ::SetWindowRgn(m_hWnd, rgn, FALSE);
}

// ---- mouse ----

void CIBarCtrl::OnLButtonDown(UINT, CPoint pt)
{
    if (!m_elem->isSlider || m_elem->isDisabled || m_dragging)
        return;
    // On the thumb the grip is remembered, so it does not jump. Elsewhere on the bar the offset is
    // 0 and the thumb's centre goes to the pointer at once.
    if (m_thumbRgn.GetSafeHandle() && m_thumbRgn.PtInRegion(pt)) {
        StartDragging(pt);
        return;
    }
    m_dragOffset = 0;
    m_dragging = 1;
    SetCapture();
    ContinueDragging(pt);
}

void CIBarCtrl::StartDragging(CPoint pt)
{
    m_dragging = 1;
    SetCapture();
    const int d = LayoutDir(m_geo.dir);
    if (IsVertical(d)) {
        m_dragOffset = pt.y - m_geo.thumbPos;
    } else if (!IsArc(d)) {
        m_dragOffset = pt.x - m_geo.thumbPos;
    } else {
        // The difference is brought into -180 to 180. A pointer at 2 degrees on a thumb at 358
        // gives -356, which becomes 4.
        double a = m_geo.PointAngle(pt.x, pt.y) - m_geo.thumbAngle;
        if (a > 180)
            a -= 360;
        if (a < -180)
            a += 360;
        m_dragOffset = a;
    }
}

// The fraction becomes a value from 0 to 100. No command runs while the thumb moves; StopDragging
// runs it once at the end.
void CIBarCtrl::ContinueDragging(CPoint pt) { SetValue((float)(m_geo.ValueAt(pt.x, pt.y, m_dragOffset) * 100)); }

void CIBarCtrl::StopDragging()
{
    // Cleared before the capture is released and the command runs, so neither finds a drag still
    // going on.
    m_dragging = 0;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (m_handler && !m_elem->onChange.IsEmpty())
        m_handler->RunCtrlCommand(this, m_elem->onChange.Get());
    InvalidateBelow();
}

void CIBarCtrl::OnMouseMove(UINT, CPoint pt)
{
    if (m_dragging)
        ContinueDragging(pt);
}

void CIBarCtrl::OnLButtonUp(UINT, CPoint pt)
{
    if (!m_dragging)
        return;
    // The release point counts too, as the last move message may lie elsewhere.
    ContinueDragging(pt);
    StopDragging();
}

void CIBarCtrl::OnSize(UINT type, int cx, int cy)
{
    CStatic::OnSize(type, cx, cy);
    if (!m_hWnd || !::IsWindow(m_hWnd)) {
        m_lastSize = CSize(0, 0);
        return;
    }
    // A size message without a change would throw the bitmaps away for nothing.
    if (cx != m_lastSize.cx || cy != m_lastSize.cy) {
        m_drawRect = RECT{0, 0, cx, cy};
        m_lastSize = CSize(cx, cy);
        FitSlider();
    }
}

// ---- drawing ----

BOOL CIBarCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CIBarCtrl::OnPaint()
{
    CPaintDC dc(this);
    RECT clip;
    dc.GetClipBox(&clip);
    CDC mem;
    CBitmap bmp;
    CDC* target = &dc;
    CBitmap* old = nullptr;
    // Without a memory DC or bitmap, and when printing, the target stays the paint DC and the bar
    // is drawn directly.
    if (!dc.IsPrinting() && mem.CreateCompatibleDC(&dc) &&
        bmp.CreateCompatibleBitmap(&dc, clip.right - clip.left, clip.bottom - clip.top)) {
        old = mem.SelectObject(&bmp);
        mem.SetMapMode(dc.GetMapMode());
        // The bitmap is only as large as the clip box; the shifted origin lets the drawing code
        // keep using client coordinates.
        mem.SetWindowOrg(clip.left, clip.top);
        target = &mem;
    }
    target->FillSolidRect(&clip, dc.GetBkColor());
    // The channel goes first: it refreshes m_drawRect, which sizes the fill, and the fill is laid
    // over it.
    DrawChannel(target, &dc);
    if (m_elem->isSlider)
        DrawSlider(target, &dc);
    else
        DrawProgress(target, &dc);
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    // Without a window region the clip becomes empty, and the copy below puts nothing on screen.
    if (::GetWindowRgn(m_hWnd, rgn) == ERROR)
        ::SetRectRgn(rgn, 0, 0, 0, 0);
    ::SelectClipRgn(dc.GetSafeHdc(), rgn);
    ::DeleteObject(rgn);
    if (target == &mem) {
        dc.BitBlt(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, &mem, clip.left, clip.top, SRCCOPY);
        // The bitmap must be out of the DC before its destructor can delete it.
        mem.SelectObject(old);
    }
}

// Renders the channel for the current size, and the region it covers.
bool CIBarCtrl::MakeChannel(unsigned long bg)
{
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    const int T = m_geo.T;
    m_drawRect = client;
    Pixels px;
    m_channelKey = KeyColour(bg);
    if (!px.Make(client.right - client.left, client.bottom - client.top, m_channelKey))
        return false;
    const int d = LayoutDir(m_geo.dir);
    if (!IsArc(d)) {
        bool vert = IsVertical(d);
        int c = vert ? m_geo.centre.x : m_geo.centre.y;
        // The band is a to b - 1 and leaves a border pixel on each side. With T 12 and centre 20
        // it covers 15 to 24.
        int a = c - T / 2 + 1, b = c + T / 2 - 1;
        int s = vert ? m_geo.start.y : m_geo.start.x, e = vert ? m_geo.end.y : m_geo.end.x;
        int lo = s < e ? s : e, hi = s < e ? e : s;
        if (vert)
            px.Fill(a - 1, lo - 1, b - a + 2, hi - lo + 3, bg);
        else
            px.Fill(lo - 1, a - 1, hi - lo + 3, b - a + 2, bg);
        for (int i = a; i < b; ++i) {
            // t runs from -1/2 to almost 1/2, so the shade rises from about 0.13 at the top or
            // left to 0.74 at the other side, which looks like a groove. With b equal to a the
            // loop does not run and nothing is divided by zero.
            double t = (2.0 * i - a - b) / (2.0 * (b - a));
            double t2 = t * t > 1 ? 1 : t * t;
            unsigned long colour = HighlightOrShadow(bg, (float)(t * kQ + std::sqrt(1 - t2) / 2));
            if (vert)
                px.Fill(i, lo, 1, hi - lo + 1, colour);
            else
                px.Fill(lo, i, hi - lo + 1, 1, colour);
        }
    } else {
        double a1 = m_elem->angle1.ToDouble(), a2 = m_elem->angle2.ToDouble();
        // WalkRing goes clockwise, so the counter-clockwise direction swaps the ends.
        double from = d == 16 ? a1 : a2, to = d == 16 ? a2 : a1;
        if (to < from)
            to += 360;
        RECT ring = m_drawRect;
        // The ring moves inwards by half its thickness, so that its middle line runs under the
        // centre of the longer thumb.
        if (m_elem->isSlider)
            ::InflateRect(&ring, -(T / 2), -(T / 2));
        // A first pass lays a border of background around the ring. It has to be finished before
        // the shades are drawn, or the border of one pixel would overwrite the shade of its
        // neighbour.
        WalkRing(ring, T, from, to, [&](int x, int y, int, int, int, double, int, int, int, int) {
            px.Set(x - 1, y, bg);
            px.Set(x + 1, y, bg);
            px.Set(x, y - 1, bg);
            px.Set(x, y + 1, bg);
        });
        WalkRing(ring, T, from, to, [&](int x, int y, int X, int Y, int image, double, int Wd, int Hd, int Wi, int Hi) {
            double c, dO, dI;
            RingShape(X, Y, Wd, Hd, Wi, Hi, c, dO, dI);
            // Gives -1/2 at the outer edge and 1/2 at the inner one, the same groove as on a
            // straight channel.
            double t = dI + dO > 0 ? (dO - dI) / (2 * (dI + dO)) : 0;
            double f = RingShade(X, Y, image, Wd, Hd, t);
            px.Set(x, y, AlphaShade(HighlightOrShadow(bg, (float)f), bg, (float)c));
        });
    }
    m_channelRgn.DeleteObject();
    // The border pixels differ from the key as well, so they belong to the shape.
    m_channelRgn.Attach(RegionFromPixels(px, m_channelKey));
    // The member now owns the bitmap. It has to be empty before this, which both callers test.
    m_channelBmp.Attach(px.bitmap);
    return true;
}

// Asked before the parent draws around the bar: the channel and its region
// are made now, so the parent clips the bar's shape at once and the first
// paint needs no second pass below it.
LRESULT CIBarCtrl::OnPrepareShape(WPARAM, LPARAM)
{
    // There is nothing to make before a layout exists or when the channel is already there.
    if (!m_hWnd || m_geo.T == 0 || m_channelBmp.GetSafeHandle()) return 0;
    unsigned long bg;
    int isDefault;
    GetBgCol(bg, isDefault);
    if (MakeChannel(bg)) ApplyRegion();
    return 1;
}

void CIBarCtrl::DrawChannel(CDC* target, CDC*)
{
    unsigned long bg;
    int isDefault;
    GetBgCol(bg, isDefault);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    target->FillSolidRect(&client, bg);
    const int T = m_geo.T;
    if (T == 0)
        return;
    if (!m_channelBmp.GetSafeHandle()) {
        if (!MakeChannel(bg))
            return;
        // The shape becomes known only while painting, so the area around it needs another repaint
        // below.
        ApplyRegion();
        InvalidateBelow();
    }
    CDC src;
    src.CreateCompatibleDC(target);
    CBitmap* old = src.SelectObject(&m_channelBmp);
    // Copies the key pixels too; they lie outside the region, and the clip in OnPaint keeps them
    // off the screen.
    target->BitBlt(0, 0, m_drawRect.right - m_drawRect.left, m_drawRect.bottom - m_drawRect.top, &src, 0, 0, SRCCOPY);
    src.SelectObject(old);
}

void CIBarCtrl::DrawProgress(CDC* target, CDC*)
{
    unsigned long bg;
    int isDefault;
    GetBgCol(bg, isDefault);
    const int T = m_geo.T;
    if (T == 0)
        return;
    if (!m_fillBmp.GetSafeHandle()) {
        unsigned long col;
        GetBarCol(col, isDefault);
        Pixels px;
        m_fillKey = KeyColour(col);
        if (!px.Make(m_drawRect.right - m_drawRect.left, m_drawRect.bottom - m_drawRect.top, m_fillKey))
            return;
        double p = m_elem->value.ToDouble() * 0.01;
        const int d = LayoutDir(m_geo.dir);
        if (!IsArc(d)) {
            bool vert = IsVertical(d);
            int a = vert ? m_geo.start.y : m_geo.start.x, b = vert ? m_geo.end.y : m_geo.end.x;
            // Makes the higher end exclusive, so that value 100 covers the last pixel. With a
            // track from 1 to 98 and value 50, b is 99, pos is 50 and pixels 1 to 49 are filled.
            if (a < b)
                ++b;
            else
                ++a;
            int pos = (int)(a * (1 - p) + b * p + 0.25);
            int lo = a < pos ? a : pos, hi = a < pos ? pos : a;
            int c = vert ? m_geo.centre.x : m_geo.centre.y;
            // The same band as in MakeChannel, so the fill lies exactly on the groove.
            int top = c - T / 2 + 1, bottom = c + T / 2 - 1;
            if (vert)
                px.Fill(top - 1, lo - 1, bottom - top + 2, hi - lo + 2, bg);
            else
                px.Fill(lo - 1, top - 1, hi - lo + 2, bottom - top + 2, bg);
            for (int i = top; i < bottom; ++i) {
                // u falls from 1 at the top or left towards -1, the reverse of the channel, so the
                // fill looks raised.
                double u = -(2.0 * i - top - bottom) / (bottom - top);
                unsigned long colour = HighlightOrShadow(col, (float)(u * kQ + (u * u > 1 ? 0 : std::sqrt(1 - u * u)) / 2));
                if (vert)
                    px.Fill(i, lo, 1, hi - lo, colour);
                else
                    px.Fill(lo, i, hi - lo, 1, colour);
            }
            const int E = T - 2;
            // Bevels both ends with lines that shrink by a pixel at each side. With T 12 they are
            // 10, 8, 6, 4 and 2 long. The second limit stops the two bevels from crossing on a
            // short fill.
            for (int i = 0; i < E && i < hi - lo; i += 2) {
                double u = 1 - (double)i / E, g = u * kQ, s = u * u > 1 ? 0 : std::sqrt(1 - u * u) / 2;
                unsigned long lit = HighlightOrShadow(col, (float)(g + s)), shade = HighlightOrShadow(col, (float)(s - g));
                int from = top + i / 2, count = bottom - i / 2 - 1 - from + 1;
                if (vert) {
                    px.Fill(from, lo + i / 2, count, 1, lit);
                    px.Fill(from, hi - i / 2 - 1, count, 1, shade);
                } else {
                    px.Fill(lo + i / 2, from, 1, count, lit);
                    px.Fill(hi - i / 2 - 1, from, 1, count, shade);
                }
            }
        } else {
            double a1 = m_elem->angle1.ToDouble(), a2 = m_elem->angle2.ToDouble();
            if (d == 16 && a2 < a1)
                a2 += 360;
            if (d == 32 && a2 > a1)
                a2 -= 360;
            // The angle where the fill ends, on the same unwrapped arc as in BarGeometry::Place.
            double e = a1 + (a2 - a1) * p;
            if (e < 0)
                e += 360;
            // Ordered clockwise for WalkRing. For direction 32 from 90 to 270 at full value, e is
            // -90 and then 270, so the walk goes from 270 to 450.
            double from = d == 16 ? a1 : e, to = d == 16 ? e : a1;
            from = BarGeometry::Normalise(from);
            if (to < from)
                to += 360;
            // The two ends' directions in screen orientation (y down).
            auto endDir = [&](double angle, int Wd, int Hd, double& vx, double& vy) {
                vx = std::sin(angle * kPi / 180) * Wd * Wd;
                vy = -std::cos(angle * kPi / 180) * Hd * Hd;
            };
            WalkRing(m_drawRect, T, from, to, [&](int x, int y, int X, int Y, int image, double, int Wd, int Hd, int Wi, int Hi) {
                double c, dO, dI;
                RingShape(X, Y, Wd, Hd, Wi, Hi, c, dO, dI);
                // 1 at the outer edge and -1 at the inner one: a raised tube, with twice the tilt
                // of the channel.
                double t = dI + dO > 0 ? (dI - dO) / (dI + dO) : 0;
                double f = RingShade(X, Y, image, Wd, Hd, t);
                // Rounded ends.
                double pxo = (image == 0 || image == 2) ? -X : X, pyo = (image == 2 || image == 3) ? Y : -Y;
                double mx = pxo * Hd * Hd, my = pyo * Wd * Wd, mlen = std::sqrt(mx * mx + my * my);
                double v1x, v1y, v2x, v2y;
                endDir(from, Wd, Hd, v1x, v1y);
                endDir(to, Wd, Hd, v2x, v2y);
                double l1 = std::sqrt(v1x * v1x + v1y * v1y), l2 = std::sqrt(v2x * v2x + v2y * v2y);
                // -1 means that the pixel is not near this end. The test for a positive product
                // keeps out pixels on the opposite side of the centre.
                double d1 = -1, d2 = -1;
                if (mx * v1x + my * v1y > 0 && l1 > 0)
                    d1 = (pyo * v1x - pxo * v1y) / l1;
                if (mx * v2x + my * v2y > 0 && l2 > 0)
                    d2 = (pxo * v2y - pyo * v2x) / l2;
                bool first = d1 >= 0 && (d2 < 0 || d1 < d2);
                double dist = first ? d1 : d2;
                // Distances are in doubled units, so the rounding reaches half the ring's
                // thickness into the fill.
                if (dist >= 0 && T - 2 > 0 && dist < T - 2 && mlen > 0) {
                    double u = 1 - dist / (T - 2);
                    // u is 1 at the end and falls to 0. It takes over only where it tilts more
                    // than the tube does across, which joins the two along a diagonal.
                    if (u > std::fabs(t)) {
                        double vx = first ? v1x : v2x, vy = first ? v1y : v2y, vl = first ? l1 : l2;
                        double w = mx * vy + my * vx;
                        if (!first)
                            w = -w;
                        f = Root(1 - u * u) / 2 + kQ * u * w / (mlen * vl);
                    }
                }
                px.Set(x, y, AlphaShade(HighlightOrShadow(col, (float)f), bg, (float)c));
            });
        }
        m_fillBmp.Attach(px.bitmap);
    }
    CDC src;
    src.CreateCompatibleDC(target);
    CBitmap* old = src.SelectObject(&m_fillBmp);
    ::TransparentBlt(target->GetSafeHdc(), 0, 0, m_drawRect.right - m_drawRect.left, m_drawRect.bottom - m_drawRect.top,
                     src.GetSafeHdc(), 0, 0, m_drawRect.right - m_drawRect.left, m_drawRect.bottom - m_drawRect.top,
                     (UINT)m_fillKey);
    src.SelectObject(old);
}

void CIBarCtrl::DrawSlider(CDC* target, CDC*)
{
    unsigned long col;
    int isDefault;
    GetBarCol(col, isDefault);
    if (!m_fillBmp.GetSafeHandle()) {
        Pixels px;
        m_fillKey = KeyColour(col);
        if (!px.Make(m_drawRect.right - m_drawRect.left, m_drawRect.bottom - m_drawRect.top, m_fillKey))
            return;
        // Pixels does not free its bitmap, so leaving early has to do it.
        if (!m_thumbRgn.GetSafeHandle()) {
            ::DeleteObject(px.bitmap);
            return;
        }
        const POINT* P = m_geo.thumb;
        int x0 = P[0].x, x1 = P[0].x, y0 = P[0].y, y1 = P[0].y;
        for (int i = 1; i < 4; ++i) {
            x0 = P[i].x < x0 ? P[i].x : x0;
            x1 = P[i].x > x1 ? P[i].x : x1;
            y0 = P[i].y < y0 ? P[i].y : y0;
            y1 = P[i].y > y1 ? P[i].y : y1;
        }
        // Width of the bevel: 2 pixels for a W of 16.
        const double closeBy = m_geo.W / 8.0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (!m_thumbRgn.PtInRegion(x, y))
                    continue;
                // No edge close by means the flat face, which looks straight at the viewer and has
                // shade 1/2.
                int best = -1;
                double bestD = 0, f = 0.5;
                for (int i = 0; i < 4; ++i) {
                    const POINT& a = P[i];
                    const POINT& b = P[(i + 1) % 4];
                    double dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
                    if (len <= 0)
                        continue;
                    // Distance from the edge into the thumb, positive inside because the corners
                    // go clockwise. The nearest edge wins, which mitres the corners.
                    double dd = ((y - a.y) * dx - (x - a.x) * dy) / len;
                    if (dd < closeBy && (best < 0 || dd < bestD)) {
                        best = i;
                        bestD = dd;
                        // The top edge, with dx = len, and the left one get 0.612 + 0.354 = 0.966;
                        // the right and bottom ones get -0.259.
                        f = (dx - dy) * kQ / len + 0.353553390594;
                    }
                }
                px.Set(x, y, HighlightOrShadow(col, (float)f));
            }
        m_fillBmp.Attach(px.bitmap);
    }
    CDC src;
    src.CreateCompatibleDC(target);
    CBitmap* old = src.SelectObject(&m_fillBmp);
    ::TransparentBlt(target->GetSafeHdc(), 0, 0, m_drawRect.right - m_drawRect.left, m_drawRect.bottom - m_drawRect.top,
                     src.GetSafeHdc(), 0, 0, m_drawRect.right - m_drawRect.left, m_drawRect.bottom - m_drawRect.top,
                     (UINT)m_fillKey);
    src.SelectObject(old);
}
