#pragma once
// The portable rules of hosting a world: the world server's command line,
// the trusted-worlds list, the hosting status line and the host dialog's
// choices.
#include <string>
#include <vector>

namespace hostrules {

// One command-line argument as the Windows start-up code reads it back: in
// double quotes, a quote escaped with a backslash, and backslashes doubled
// where they precede a quote (also the closing one).
std::string QuoteArgument(const std::string& arg);

// The world server's command line: the program, then text 1, text 2 and the
// further arguments, each quoted.
std::string ServerCommandLine(const std::string& program, const char* text1, const char* text2,
                              const char* const* args, int count);

// A line of "trusted.txt" names the world when, blanks at both ends removed,
// it is the whole path, letters compared without case.
bool TrustedLineMatches(const std::string& line, const std::string& path);
// The list's text (lines ended by "\n" or "\r\n") names the path.
bool TrustedListHas(const std::string& text, const std::string& path);

// The options window's status line and host item for a port change.
struct HostStatus {
    std::string text;
    std::string hostCaption;
};
// port: -1 no hosting, 0 single-user, else the shown port; closed: a
// multi-user world's port was closed (the port is the kept one).
HostStatus StatusFor(int port, bool closed);

// The host dialog's visibility choice (0 public, 1 private, 2 invisible) as
// stored in "host-visibility"; a missing choice is stored as "public".
const char* VisibilityName(int choice);
// The stored "host-visibility" text as a choice (exact "public" 0, "private"
// 1, anything else 2).
int VisibilityChoice(const std::string& stored);

// "UpdateAvailable"'s notice, the text escaped inside the link.
std::string UpdateNotice(const std::string& text);

} // namespace hostrules
