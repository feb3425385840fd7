#pragma once
// The macro script form the core reads with LoadDefaultScript. Portable.
//
//   # comment (also //)
//   macro
//   North        north
//   SHIFT+F2     ".screenshot"
//   F5+REP       "say \"hello\""
//   end
//
// Lines between "macro" and "end" (any case, the words alone on their line;
// the file's end also closes) each define one macro: the first word is the
// key name, the rest of the line the command, which may be in double quotes
// with \" \\ \n \t escapes. A line with a key and no command, or an unclosed
// quote, is skipped. Text outside macro sections is ignored.
#include <string>
#include <utility>
#include <vector>

namespace mirelith {

typedef std::vector<std::pair<std::string, std::string>> MacroList;

MacroList ParseMacroScript(const char* text, size_t size, int* skipped = nullptr);

} // namespace mirelith
