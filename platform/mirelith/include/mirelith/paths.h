#pragma once
// The core's folders and path helpers.
//
// Layout: the user folder is MIRELITH_USER_DIR when that is set, else
// "ORVANE" in the user's application-data folder. In it: "cfg\" (the user
// configuration: config.txt, key.txt, macros.tqf, trusted.txt), "skins\<world>\"
// (a world's local skin copy and files), "cache\" (downloaded resources) and
// "screenshots\". The system configuration folder is "cfg\" beside the
// running program.
//
// Returned paths are borrowed: each stays valid for at least the next 15
// calls of the path functions. Folders end in "\". ExtCat and GetPathPart
// return malloc'd text the caller frees.
#include "mirelith/api.h"

#include <cstddef>
#include <cstdio>
#include <ctime>

// The user folder, without a final "\" (created when missing).
MIRELITH_API const char* GetUserPath();
// A file of the user configuration folder; an empty or null name gives the folder.
MIRELITH_API const char* GetUserConfigFile(const char* name);
// A file of the system configuration folder ("cfg" beside the program).
MIRELITH_API const char* GetSystemConfigFile(const char* name);
// A file of a world's skin folder; a null or empty world gives the default
// skin's folder. The world name is made safe as a single folder name
// (see SafeFolderName). An empty or null name gives the folder.
MIRELITH_API const char* GetSkinFile(const char* name, const char* world);
// A file of the resource cache; an empty or null name gives the folder.
MIRELITH_API const char* GetRscFile(const char* name);
// The help file beside the program (or in its "help" folder); null when absent.
MIRELITH_API const char* GetHelpFile(const char* name);
// A program beside the running one; null when it is absent.
MIRELITH_API const char* GetBinFile(const char* name);
// A key file of the user configuration folder ("key.txt").
MIRELITH_API const char* GetKeyFile(const char* name);

// The part after the last "\" or "/" (a pointer into path); null gives null.
MIRELITH_API const char* GetFileName(const char* path);
// Last modification time, 0 when the file is missing.
MIRELITH_API time_t FileModTime(const char* path);
// Creates every folder of the path up to its last "\" or "/". True when they exist.
MIRELITH_API bool CreatePathTo(const char* path);
// path + ext unless path already ends (without case) with one of the "|"-separated
// extensions in exts. Malloc'd; null for a null path.
MIRELITH_API char* ExtCat(const char* path, const char* exts, const char* ext);
// The folder part of path, without the final separator (a drive root keeps
// it); "" when path has no folder. Malloc'd; null for a null path.
MIRELITH_API char* GetPathPart(const char* path);
// Whether name ends (without case) with one of the "|"-separated extensions.
MIRELITH_API bool ExtCmp(const char* name, const char* exts);

// Whether name stays inside the folder it is joined to: no ":" (drive,
// scheme or stream), no leading "\" or "/", no ".." part. Null counts as
// inside (the folder itself). Portable.
MIRELITH_API bool NameInside(const char* name);

constexpr size_t kMaxResourceName = 255;
// Whether a picture or icon name a skin or world gives is a plain relative
// file name: at most kMaxResourceName bytes of parts separated by "\" or "/",
// each part non-empty, not "." or "..", not beginning with a blank nor ending
// with a dot or blank, no device name (CON, NUL, COM1 ...); no control
// characters and none of : * ? " < > |; no leading separator. Portable.
MIRELITH_API bool PlainResourceName(const char* name);

// Picture and icon names a skin or world gives, for any control: the core's
// resources are looked up first (OrvaneLib::LookupUrlResource); any other name
// must be a PlainResourceName and is found in the current world's skin folder
// (SetPictureWorld), else in the resource cache. Null for any other name, or
// when no plain file of that name is there (folders, links and devices are
// not opened).
MIRELITH_API const char* FindPictureFile(const char* name);
// FindPictureFile opened with "rb"; null when it finds nothing.
MIRELITH_API FILE* OpenPictureFile(const char* name);
// The world whose skin folder picture names resolve in: "" the default
// skin's folder, null none (the cache only, as at start).
MIRELITH_API void SetPictureWorld(const char* world);

// A text made into one safe folder name: letters, digits and " -_.+(),'!@$&=;[]{}^#"
// stay; every other byte (path separators, ":", "*", "?", quotes, control
// and non-ASCII bytes, "%" itself) becomes %XX; a leading "." or blank and a
// trailing "." or blank are encoded too, and so is the last character of a
// device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, CLOCK$, with or
// without an extension). The mapping never gives "", "." or "..", never
// contains a separator, and different texts give different names (up to
// letter case). Long names are cut at 120 bytes with a checksum kept.
// Malloc'd; the caller frees it. Portable.
MIRELITH_API char* SafeFolderName(const char* text);
