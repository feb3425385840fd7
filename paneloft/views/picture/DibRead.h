#pragma once
// Reading a packed device-independent bitmap (a 40-byte or longer header,
// an optional colour table or bit-field masks, then the rows) into a pixel
// block. Portable: no system headers, so it builds and is fuzzed natively.
#include <cstddef>

#include "mirelith/types.h"

namespace picture {

// The pixels (malloc'd, top row first) of the packed bitmap in data, size
// bytes long (size_t(-1) when the caller vouches for the block). Bit counts
// 1, 4 and 8 go through the colour table, 16 gives all-zero pixels, 24 gives
// alpha 255, 32 keeps the fourth byte as alpha. Null for compression other
// than none and bit fields, an impossible header, a block too short for its
// rows, or a picture above 2^26 pixels.
ColRGBA* ReadPackedDib(const unsigned char* data, size_t size, int* width, int* height);

}  // namespace picture
