/*
 * Gives the shading arithmetic callable, non-inline entry points; each one passes its arguments
 * straight on and keeps no state.
 */
#include "views/picture/Shades.h"

#include "views/picture/ShadeMath.h"

unsigned long DarkerShade(unsigned long colour, float factor) { return shade::Darker(colour, factor); }
unsigned long LighterShade(unsigned long colour, float factor) { return shade::Lighter(colour, factor, false); }
unsigned long AdjustedShade(unsigned long colour, float factor) { return shade::Adjusted(colour, factor); }
unsigned long HighlightOrShadow(unsigned long colour, float amount) { return shade::HighlightOrShadow(colour, amount); }
unsigned long AlphaShade(unsigned long a, unsigned long b, float factor) { return shade::Alpha(a, b, factor); }

#include "views/util/Shade.h"

// Shares Lighter with LighterShade; the flag alone selects the tab rounding and blending rules.
unsigned long TabLighterShade(unsigned long colour, float factor) { return shade::Lighter(colour, factor, true); }
