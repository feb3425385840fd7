#pragma once
// Pixel blocks: reading and writing pictures through the system's imaging
// codecs, scaling and blending. Blocks are ColRGBA, row-major, top row first,
// malloc'd; the receiver frees them with free.
#include "mirelith/api.h"
#include "mirelith/types.h"

#include <cstdio>

// Decodes the picture in the open file from its current position (BMP, PNG,
// GIF first frame, JPEG, ICO and what else the system reads). type, when not
// null, receives the format. The name and the hints are not needed by the
// system codecs and may be null and -1. Non-zero when read.
MIRELITH_API int readPixels(FILE* file, IconType* type, ColRGBA** pixels, int* width, int* height,
                            const char* name, int widthHint, int heightHint);
// The same for a picture held in memory.
MIRELITH_API int readPixelsFromMemory(const void* data, size_t size, IconType* type, ColRGBA** pixels,
                                      int* width, int* height);
// Encodes pixels as BMP, PNG, GIF or JPEG into a file (replaced) or an open
// file. Non-zero on success. GIF keeps 256 colours, JPEG drops alpha.
MIRELITH_API int writePixels(const char* path, IconType type, const ColRGBA* pixels, int width,
                             int height);
MIRELITH_API int writePixels(FILE* file, IconType type, const ColRGBA* pixels, int width,
                             int height);
// A new block of newWidth x newHeight (area-averaged when shrinking, bilinear
// when growing). When into is given the result goes there and into is returned.
// Null for sizes below 1 or without pixels.
MIRELITH_API ColRGBA* scalePixels(const ColRGBA* pixels, int width, int height, int newWidth,
                                  int newHeight, ColRGBA* into);
// The pixel over an opaque background: each channel
// (p * a + b * (255 - a) + 127) / 255, alpha 255.
MIRELITH_API ColRGBA blendPixels(ColRGBA pixel, ColRGBA background);

// The login crypt of a password: level 1 gives 16 and level 2 gives 32
// lower-case hex digits of a salted one-way hash; salt 0 is the default.
// Malloc'd (the caller frees it); null for other levels or a null password.
// The password is neither logged nor kept: working copies are wiped.
MIRELITH_API char* PwordCrypt(const char* password, int salt, int level);

// A grown buffer that replaces an older one: the core notes the block and
// returns the new one, which the caller stores.
MIRELITH_API void* ReassignStatic(void* oldBlock, void* newBlock);
