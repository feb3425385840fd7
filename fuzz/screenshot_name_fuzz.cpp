// Automatic screenshot names: whatever the world's title, the name is one
// plain file name of at most 241 characters inside the screenshots folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/dialogs/ScreenshotName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::string name = shotname::AutoName(in.c_str(), "2026-12-27 010203");
    if (name.empty() || name.size() > 241)
        abort();
    for (unsigned char c : name)
        if (c < 32 || std::string("*|\\/:\"<>?").find((char)c) != std::string::npos)
            abort();
    if (name.back() == '.' || name.back() == ' ' || name.find_first_not_of(". ") == std::string::npos)
        abort();
    shotname::TypeIndex(in.c_str());
    shotname::DialogFolder(in.c_str());
    shotname::AutoFolder(in.c_str());
    return 0;
}
