/*
 * Computes lighter, darker and mixed colours channel by channel. Each function splits a colour
 * into its three channels, limits the factor, does the arithmetic in float and joins the truncated
 * results with Pack. Adjusted chooses between Darker and Lighter by its factor, while the others
 * stand alone. Limits are often written as negated comparisons so that a NaN factor falls into a
 * defined branch.
 */
#pragma once
// Colour shading arithmetic on COLORREF-style values (0x00BBGGRR). All steps
// are single-precision floating point truncated toward zero. Portable and
// header-only: the exported shade functions and the tab control's own shade
// both come from here.
#include <cmath>

namespace shade {

inline int R(unsigned long c) { return static_cast<int>(c & 255); }
inline int G(unsigned long c) { return static_cast<int>((c >> 8) & 255); }
inline int B(unsigned long c) { return static_cast<int>((c >> 16) & 255); }
inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// Clamping comes before the shifts, since a channel above 255 would spill into its neighbour.
inline unsigned long Pack(int r, int g, int b)
{
    return static_cast<unsigned long>(Clamp255(r)) | (static_cast<unsigned long>(Clamp255(g)) << 8) |
           (static_cast<unsigned long>(Clamp255(b)) << 16);
}
inline int Trunc(float v) { return static_cast<int>(v); }
inline int Min255(int v) { return v > 255 ? 255 : v; }

inline unsigned long Darker(unsigned long colour, float factor)
{
    // NaN fails this comparison too and becomes 1, which leaves the channels as they are.
    if (!(factor < 1.0f)) factor = 1.0f;
    if (!(factor > 0.0f)) factor = 0.0f;
    return Pack(Trunc(R(colour) * factor), Trunc(G(colour) * factor), Trunc(B(colour) * factor));
}

// tab: the tab control's variant (scaled result kept up to 255 inclusive,
// the own channels blended toward white, k only kept from going negative).
inline unsigned long Lighter(unsigned long colour, float factor, bool tab)
{
    if (!(factor > 1.0f)) factor = 1.0f;
    int c[3] = {R(colour), G(colour), B(colour)};
    int mx = c[0], mn = c[0];
    for (int v : c) {
        if (v > mx) mx = v;
        if (v < mn) mn = v;
    }
    // Once a channel is at 255, scaling cannot brighten further, so the smallest channel is added
    // to measure how far the colour is towards white.
    float base = static_cast<float>(mx == 255 ? mx + mn : mx);
    float t = (factor - 1.0f) * 255.0f + base;
    // The cap at 510 also keeps an enormous factor from overflowing the conversion to int.
    int total = t >= 510.0f ? 510 : Trunc(t);
    // Black has no channel to scale, so it turns grey: factor 1.5 gives 127 in each channel.
    if (mx == 0) {
        int v = Min255(total);
        return Pack(v, v, v);
    }
    int scaled[3] = {c[0], c[1], c[2]};
    int mnScaled = mn;
    if (mx != 255) {
        // Scaling by one ratio keeps the hue: (64, 32, 0) at 1.25 has total 127, hence (127, 63,
        // 0).
        float m = static_cast<float>(Min255(total)) / static_cast<float>(mx);
        for (int i = 0; i < 3; ++i) scaled[i] = Min255(Trunc(c[i] * m));
        mnScaled = Min255(Trunc(mn * m));
        if (tab ? total <= 255 : total < 255) return Pack(scaled[0], scaled[1], scaled[2]);
    }
    // k is the share of the distance from white that remains: 0 gives white, 1 keeps the channel.
    float k = static_cast<float>(510 - total - mnScaled) * 0.003921569f;
    if (k < 0.0f) k = 0.0f;
    if (!tab && k > 1.0f) k = 1.0f;
    const int* from = tab ? c : scaled;
    int out[3];
    for (int i = 0; i < 3; ++i) out[i] = Min255(Trunc(255.0f - k * static_cast<float>(255 - from[i])));
    return Pack(out[0], out[1], out[2]);
}

inline unsigned long Adjusted(unsigned long colour, float factor)
{
    if (!(factor > 0.0f)) return 0;
    if (factor < 1.0f) return Darker(colour, factor);
    // Lighter would still change some colours at 1: (255, 100, 100) would become (255, 221, 221).
    if (factor == 1.0f) return colour;
    return Lighter(colour, factor, false);
}

inline unsigned long HighlightOrShadow(unsigned long colour, float amount)
{
    if (std::isnan(amount)) amount = 0.0f;
    if (amount < -1.0f) amount = -1.0f;
    if (amount > 1.0f) amount = 1.0f;
    float s = (amount + 1.0f) * 0.5f + 0.2f;
    if (s > 1.0f) s = 1.0f;
    float a2 = amount * amount;
    // The seventh power holds the highlight back until the end: 1.5 at amount 0.5, 192 at 1.
    // Negative amounts give no highlight.
    float h = 192.0f * a2 * a2 * a2 * amount;
    int c[3] = {R(colour), G(colour), B(colour)};
    for (int& v : c) v = h > 0.0f ? Min255(Trunc(v * s + h + 0.5f)) : Trunc(v * s + 0.5f);
    return Pack(c[0], c[1], c[2]);
}

inline unsigned long Alpha(unsigned long a, unsigned long b, float factor)
{
    if (factor > 1.0f) return a;
    // NaN ends here as well. Within range, 200 over 100 at 0.25 gives 125.
    if (!(factor >= 0.0f)) return b;
    auto mix = [&](int ca, int cb) { return Min255(Trunc(cb * (1.0f - factor) + ca * factor)); };
    return Pack(mix(R(a), R(b)), mix(G(a), G(b)), mix(B(a), B(b)));
}

}  // namespace shade
