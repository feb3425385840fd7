#pragma once
// Lookup tables of the markup parser. Portable; no platform headers.
#include <cstddef>

namespace mirelith_markup {

// Code point of a named character reference (case-sensitive name without '&' and ';'), or -1.
int LookupEntity(const char* name, size_t len);
// 0xRRGGBB of a colour name given in lower case; false when unknown.
bool LookupColorName(const char* lowerName, unsigned& rgb);
// The code page 1252 byte for a code point, or -1 when the code page has no such character.
int CodePointToByte(int code);

} // namespace mirelith_markup
