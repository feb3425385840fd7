#pragma once
// Free functions of the window library for files, folders, versions, processes,
// the command line and debug text. Paths are 8-bit texts of the ANSI code page.
// Failures are results (0, "" or null), never exceptions.
//
// GUI thread only. getCommandLine, getVersion, getVersionDigits, longPath,
// fullPath and gotoPath return pointers into static buffers that the next call
// of the same function (longPath, fullPath and gotoPath share one) overwrites.
#include <windows.h>

#include "cl_coll.h"
#include "cl_string.h"

#include <paneloft/api.h>

#include "views/util/VersionText.h"

// Path texts. "\" and "/" both separate.
// Splits at the last separator: folder keeps it, name is the rest (folder ""
// when there is none).
PANELOFT_API void splitPath(CString path, CString& folder, CString& name);
// The path up to and including its last separator; "" when it has none.
PANELOFT_API CString extractDir(const char* path);
// path made absolute against base (both with "\" separators and a trailing
// "\"): a path from the root goes on the current drive, a drive path stays, any
// other is appended to base. An empty base gives path.
PANELOFT_API CString globalDir(const char* path, const char* base);
// path made relative to base, compared without case: "" when equal, the rest
// when path lies below base, else path. An empty base gives path.
PANELOFT_API CString localDir(const char* path, const char* base);
// text with every occurrence of find replaced (left to right, replacements not
// rescanned); an empty find leaves text as it is.
PANELOFT_API CString substr(CString text, const char* find, const char* replace);

// The full path as stored on disk (long names, stored letter case), or "" when
// any part of it does not exist.
PANELOFT_API CString getFile(const char* path);
// The names of the folder's entries (files and folders, no recursion, without
// "." and ".."), in the order the system lists them; their count.
PANELOFT_API int FileList(const char* folder, CStringArray& names);

// 1 when the path exists (a drive root with its "\" included; one trailing "\"
// or "/" of any other path is ignored).
PANELOFT_API int existsFile(const char* path);
// Copies a file, or a folder tree, to destination, creating the folders on the
// way; an existing destination file is overwritten. Symbolic links and
// junctions are never followed, neither in the source nor in the destination:
// such an entry is not copied and makes the result 0. 1 on full success.
PANELOFT_API int copyFile(const char* source, const char* destination);
// Deletes a file or a folder tree permanently. A symbolic link or junction is
// removed itself; what it points to is never entered. 1 on full success.
PANELOFT_API int removeFile(const char* path);
// Moves a file or folder to the recycle bin through the shell, which shows its
// usual confirmation. 1 on success.
PANELOFT_API int recycleFile(const char* path);

// Starts a process from a command line that names the program; no inherited
// handles, the caller's environment and current folder. info, when given,
// receives the handles and ids (zeroed first), which the caller then owns.
// The whole command line is used, up to the system's limit of 32,766
// characters; a longer one fails. 1 when the process was created.
PANELOFT_API int execProcess(const char* commandLine, PROCESS_INFORMATION* info);
// The process's own command line split into words (the program first): blanks
// separate words, double quotes group them, backslashes are plain characters.
// *words receives the static word array; returns the number of words. Without
// a command line: 0, and *words is left as it was.
PANELOFT_API int getCommandLine(char*** words);

// Lets the user choose a folder (folder holds 260 characters, and preselects
// its text); 1 when chosen, with the full path and a trailing "\" in folder.
PANELOFT_API int getDirectory(const char* title, char* folder);

// The file's FileVersion text (static buffer), or null.
PANELOFT_API char* getVersion(const char* file);
// The version as four numbers (static array), missing parts 0, or null.
PANELOFT_API int* getVersionDigits(const char* file);
// ParseVersionDigits: views/util/VersionText.h.

// The path with every component that exists written as the folder lists it
// (long name, letter case as stored); others stay as written. Null when the
// result would not fit 259 characters.
PANELOFT_API char* longPath(const char* path);
// The full path, then longPath of it.
PANELOFT_API char* fullPath(const char* path);
// fullPath, after a leading "file:" and the separators after it are skipped;
// the current folder changes to the result's folder.
PANELOFT_API char* gotoPath(const char* path);

// Debug text of the library: the call-back receives every VulkwinDebug text.
PANELOFT_API void SetDebugCallback(void (*callback)(const char* text));
PANELOFT_API void VulkwinDebug(const char* text);
