// The key file and the saved-password table as found on disk, and the
// core's splash text: guest blocks dropped keep every other line, the table
// reads back as written, the splash line is one line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/login/LoginText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::string text = in.substr(0, in.find('\0'));

    std::string kept = DropGuestBlocks(in);
    if (kept.size() > in.size())
        abort();
    if (DropGuestBlocks(kept + GuestKeyBlock()) != kept && !kept.empty() && kept.back() == '\n')
        abort();

    std::vector<SavedKeyEntry> entries = ParseSavedKeyTable(in);
    if (ParseSavedKeyTable(FormatSavedKeyTable(entries)).size() != entries.size())
        abort();
    if (DecodeLegacyPassword(EncodeLegacyPassword(in)) != in)
        abort();
    IsGuestKey(text.c_str());

    std::string line = ReduceSplashLine(text.c_str());
    if (line.find_first_of("\r\n") != std::string::npos)
        abort();

    std::string list = AccountListText({{text, true}, {in, false}});
    if (list.find('\n') != std::string::npos)
        abort();
    return 0;
}
