/*
 * Returns the version text as a static literal callers must not free.
 */
#include "classlib_api.h"

extern "C" CLASSLIB_API const char* ClasslibVersion() { return "classlib 0.1"; }
