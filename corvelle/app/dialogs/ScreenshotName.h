#pragma once
// Names and folders of screenshots. Portable: the world's title is outside
// input, so this part builds natively and is fuzzed (screenshot_name).
#include <string>

namespace shotname {

// The automatic screenshot's file name without extension: the title ("Game"
// when empty), a blank and the time text, without the characters * | \ / : "
// < > ? and codes 1-31, cut to its last 240 characters. The result is always
// one plain file name: trailing dots and blanks are dropped, a name of dots
// only becomes "Game" and a device name (CON, NUL, COM1 ...) gets "_" before
// it.
std::string AutoName(const char* title, const char* timeText);

// The screenshots folder under the user folder: the folder, "\" unless it
// already ends with one, then "screenshots\".
std::string AutoFolder(const char* userPath);

// "bmp" 0, "png" 1, "gif" 2, "jpg" 3 (exactly); anything else 1.
int TypeIndex(const char* type);
// The type text of an index 0-3; null for others.
const char* TypeText(int index);

// The folder as the save dialog shows it: "\" appended when missing (an
// empty folder stays empty).
std::string DialogFolder(const char* folder);

} // namespace shotname
