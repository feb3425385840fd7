#pragma once
// Lighter, darker, highlighted and mixed colours for drawing borders, tabs and
// buttons. Colours are COLORREF values (0x00BBGGRR); the rules are in
// views/picture/ShadeMath.h.
#include "paneloft/api.h"

// Each channel times factor (limited to 0 .. 1).
PANELOFT_API unsigned long DarkerShade(unsigned long colour, float factor);
// Brighter by factor (1 or less: as bright as the colour allows), towards white.
PANELOFT_API unsigned long LighterShade(unsigned long colour, float factor);
// Black for 0 or less, darker below 1, the colour itself at 1, lighter above.
PANELOFT_API unsigned long AdjustedShade(unsigned long colour, float factor);
// amount -1 .. 1: 20 % of the colour at -1, 70 % at 0, the colour plus a
// highlight reaching 192 at 1.
PANELOFT_API unsigned long HighlightOrShadow(unsigned long colour, float amount);
// a for factor above 1, b below 0, else b x (1 - factor) + a x factor.
PANELOFT_API unsigned long AlphaShade(unsigned long a, unsigned long b, float factor);
