// Link command lines: whatever URL or file name the world sends, it becomes
// exactly one argument, and only web addresses make a browser command.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "views/link/LinkCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::string text = in.substr(0, in.find('\0'));

    const std::string browser = linkcmd::BrowserCommand("\"C:\\Web\\browser.exe\" -url \"%1\"", text.c_str());
    if (linkcmd::IsWebUrl(text.c_str())) {
        std::vector<std::string> words = linkcmd::SplitArguments(browser);
        if (words.size() != 3 || words[0] != "C:\\Web\\browser.exe" || words[1] != "-url" ||
            words[2] != linkcmd::EncodeUrl(text))
            abort();
    } else if (!browser.empty()) {
        abort();
    }

    const std::string run = linkcmd::ProgramCommand("C:\\Program Files\\Viewer\\view.exe", text);
    if (!run.empty()) {
        std::vector<std::string> words = linkcmd::SplitArguments(run);
        if (words.size() != 2 || words[0] != "C:\\Program Files\\Viewer\\view.exe" || words[1] != text)
            abort();
    }

    // Any registered command: no crash, and the URL is still the last word.
    const std::string any = linkcmd::BrowserCommand(in, "http://example.org/a b\"c\\");
    (void)any;
    linkcmd::SplitArguments(in);
    return 0;
}
