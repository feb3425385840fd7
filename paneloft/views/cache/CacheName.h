#pragma once
// File names inside the cache folder. Names arrive from the world, so whatever
// a name holds, the result names a plain file directly inside the folder.
// Portable; no system headers.
#include <cstddef>
#include <string>
#include <vector>

#include <paneloft/api.h>

// The file the cache keeps the names of its own files in, inside its folder.
PANELOFT_API extern const char kCacheIndexName[];

// The file-name part of a cache name: white space trimmed at both ends, one
// leading and one trailing double quote removed, everything up to the last "\"
// or "/" dropped. Then made safe: white space trimmed again, trailing dots and
// blanks dropped, control characters and any of < > : " | ? * replaced by "_",
// and "_" put before a reserved name (devices such as CON, NUL, COM1, LPT1,
// with or without an extension, and the cache's index file). The result is
// empty or a name that stays inside the folder; applying it again changes
// nothing.
PANELOFT_API std::string CacheFileName(const char* name);

// True when name is a device name such as CON or NUL or the index file's name,
// with or without an extension, in any letter case.
PANELOFT_API bool IsReservedCacheName(const std::string& name);

// The names listed in an index file: one a line ("\n" or "\r\n"); empty lines,
// duplicates and lines that are not a safe cache name are skipped.
PANELOFT_API std::vector<std::string> ParseCacheIndex(const char* data, size_t size);
