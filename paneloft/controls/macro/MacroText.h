#pragma once
// One-line editing of macro commands, portable: a command of several lines
// shown on one line and read back. Line feeds become "\n", tabs "\t" and
// backslashes "\\"; the continuation tag "\..." (a command that goes to the
// input line instead of running) stays as it is in both directions.
#include <string>

#include "paneloft/api.h"

namespace macrotext {

PANELOFT_API std::string EscapeCommand(const std::string& command);
// The reverse. A backslash before any other character is dropped (the
// character stays); a backslash ending the text is kept.
PANELOFT_API std::string UnescapeCommand(const std::string& text);

}  // namespace macrotext
