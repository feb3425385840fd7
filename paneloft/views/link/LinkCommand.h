#pragma once
// The command lines the link opener starts. Links and file names come from
// the world, so whatever they hold they become exactly one argument of the
// program started, and only web addresses reach a browser.
// Portable; no system headers.
#include <string>
#include <vector>

#include <paneloft/api.h>

namespace linkcmd {

// True for the addresses a browser is given: "http://" or "https://"
// (any letter case) followed by at least one character. Anything else (a
// leading "-", another scheme, a bare word) is refused.
PANELOFT_API bool IsWebUrl(const char* url);

// The URL as it goes into a double-quoted argument: a double quote, a blank
// and every control character are percent-encoded ("%22", "%20", "%0A"), so
// the URL cannot end its argument early or split into two.
PANELOFT_API std::string EncodeUrl(const std::string& url);

// One double-quoted argument in the system's command-line rules: the text in
// quotes, with the backslashes that end it doubled so that the closing quote
// stays a quote. False (and nothing written) when the text holds a double
// quote or a control character, which no file name has.
PANELOFT_API bool QuoteArgument(const std::string& text, std::string* out);

// The browser's command for a URL, from the registered open command: cut at
// the opening quote of the first "%1" in double quotes, else at the first
// %1, else taken whole; then a blank and the encoded URL as one quoted
// argument. Empty when the URL is no web address.
PANELOFT_API std::string BrowserCommand(const std::string& command, const char* url);

// The command line that opens a file with a program: both quoted as above,
// separated by a blank. Empty when either cannot be quoted safely.
PANELOFT_API std::string ProgramCommand(const std::string& program, const std::string& file);

// The words of a command line as the system's C runtime splits them: the
// program's name up to a blank (or in quotes), then arguments with quotes and
// the backslashes before quotes. The tests and the fuzz target check the
// lines above with it.
PANELOFT_API std::vector<std::string> SplitArguments(const std::string& line);

} // namespace linkcmd
