// The prompts' text rules on the world's texts: abbreviations never read
// past the default's end, escapes round-trip, a prepared command keeps its
// quotes balanced, file answers stay one argument, the file dialog's lists
// and chosen paths are well formed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/prompts/PromptText.h"
#include "dialogs/prompt/PromptRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in(reinterpret_cast<const char*>(data), size);
    const size_t cut = in.find('\x01');
    const std::string a = in.substr(0, cut).c_str();
    const std::string b = cut == std::string::npos ? std::string() : std::string(in.substr(cut + 1).c_str());

    MatchAbbreviation(a.c_str(), b.c_str());
    IsNumberText(a.c_str());

    // An escaped text read back as a default gives the text (line feeds as
    // CR LF, carriage returns dropped).
    std::string plain;
    for (char c : a)
        if (c != '\r')
            plain += c;
    std::string expect;
    for (char c : plain) {
        if (c == '\n')
            expect += "\r\n";
        else
            expect += c;
    }
    if (prompttext::Unescape(prompttext::Escape(a.c_str()).c_str()) != expect)
        abort();
    prompttext::Unescape(b.c_str());

    for (int kind = prompttext::KIND_TEXT; kind <= prompttext::KIND_FILE; ++kind) {
        prompttext::Prepared p = prompttext::Prepare(kind, a.c_str(), b.c_str());
        if (!p.worldInput && !p.command.empty() && p.command.back() != ' ')
            abort();
    }
    const std::string answer = prompttext::FileAnswer(a.c_str());
    int bare = 0;
    for (size_t i = 0; i < answer.size(); ++i)
        if (answer[i] == '\'' && (i == 0 || answer[i - 1] != '\\'))
            ++bare;
    if (bare != 2 && a.find('\\') == std::string::npos)
        abort();
    prompttext::IsRunnableType(a.c_str());
    prompttext::IsInsideFolder(a.c_str(), b.c_str());

    FileFilterList f = BuildFileFilter(a.c_str(), b.c_str());
    if (f.filter.size() < 21 || f.filter.compare(f.filter.size() - 21, 21, "All Files (*.*)|*.*||") != 0)
        abort();
    FindExtensionType(f.extensions, b);
    bool multi = true;
    SplitChosenPaths(a, &multi);
    IllegalFileNameChar(a, true, false);
    return 0;
}
