#pragma once
// The pixel converters live in views/picture/Pixels.h.
#include "views/picture/Pixels.h"
