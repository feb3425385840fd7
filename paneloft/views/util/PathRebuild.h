#pragma once
// Rebuilding a path with the names its folders store (inside the library).
#include <string>

// Rebuilds path with "\" separators, each component replaced by its name as the
// folder lists it (long name, stored letter case); a drive ("C:") or a network
// share ("\\server\share") stays as written, and empty components go. A
// component that cannot be found (or holds a wildcard, or is "." or "..")
// stays as written unless strict, when the result is false. A trailing "\"
// goes, except after a drive.
bool RebuildPath(const char* path, bool strict, std::string& out);
