#pragma once
// The colour shades and the bitmap reader live in views/picture; this header
// keeps the drawing code's include and adds the tab strip's own shade.
#include "views/picture/Pixels.h"
#include "views/picture/Shades.h"

// The tab control's lighter shade (views/picture/ShadeMath.h, tab variant).
PANELOFT_API unsigned long TabLighterShade(unsigned long colour, float factor);
