/*
 * Exports the library's name and version string under an unmangled C symbol.
 */
#include "mirelith/api.h"

extern "C" MIRELITH_API const char* MirelithVersion() { return "mirelith 0.1"; }
