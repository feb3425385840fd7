#pragma once
// The one-time conversion of the older macro script "default.tqs" into the
// player's macro file, the text rules only (portable; the file work is the
// main dialog's).
#include <string>

namespace macroconv {

// The script without its "<style>" block: with both tags, the opening one
// first (found without case), the text from "<style>" through "</style>" is
// cut; with only the opening tag (or the closing one before it), everything
// from "<style>" on. Then trimmed of white space at both ends.
std::string StripStyleBlock(const std::string& script);

// The nine direction keys the player's file never takes over from a script
// (the skins bind them): "Northwest" ... "Southeast", without case.
bool IsDirectionKey(const char* name);

// The modifier flags a converted macro gets: ALT (1) for a single-character
// key, so that typing the character into the input line still types it.
int ConvertedFlags(const char* name);

}  // namespace macroconv
