#pragma once
// Version texts as numbers. Portable: reads texts from files' version
// resources, which come from outside.
#include <paneloft/api.h>

// Parses a version text such as "6.00" or "1.2.3.4" into four numbers: each
// part's leading digits, missing parts 0, parts after the fourth ignored.
PANELOFT_API void ParseVersionDigits(const char* text, int digits[4]);
