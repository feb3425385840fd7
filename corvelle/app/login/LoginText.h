#pragma once
// The text rules of logging in from the hub page: guest key names, the key
// file's Guest block, the saved-password table's lines and its legacy form,
// and the splash's one display line. Portable: no system headers.
#include <string>
#include <vector>

// "Guest" in any case, alone or followed by "-" and one or more digits.
bool IsGuestKey(const char* name);

// The client's built-in Guest block of the key file (66 characters).
const std::string& GuestKeyBlock();
// The key file's text without its guest blocks (from a begin marker naming
// a guest key through its end marker); every other line stays as it was.
std::string DropGuestBlocks(const std::string& keyFile);

// One entry of the saved-password table as stored: name, password field,
// crypt field.
struct SavedKeyEntry {
    std::string name, password, crypt;
};
// The complete three-line entries of the table; an incomplete last entry is
// left out.
std::vector<SavedKeyEntry> ParseSavedKeyTable(const std::string& text);
std::string FormatSavedKeyTable(const std::vector<SavedKeyEntry>& entries);

// The legacy "v2" password field: each byte raised by its position (8-bit,
// wrapping); decoding lowers it again.
std::string DecodeLegacyPassword(const std::string& field);
std::string EncodeLegacyPassword(const std::string& password);
// Whether the text is one or more "*".
bool AllStars(const std::string& text);

// The core's splash text reduced to one line: up to the first "\n", "\r"
// skipped, tags dropped ("<li>" shows as "- "), a tag without ">" ends it.
std::string ReduceSplashLine(const char* text);

// The account list the page fills: [{name:'..',saved:true},...], names
// escaped for a single-quoted script string.
// A key name made safe inside a single-quoted script string: backslash,
// double quote and apostrophe get a backslash; line breaks and "</" cannot
// end the string or the page's script.
std::string EscapeAccountName(const std::string& name);
struct HubAccount {
    std::string name;
    bool saved;
};
std::string AccountListText(const std::vector<HubAccount>& accounts);
