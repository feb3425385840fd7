// The command path's text rules: history references, the client's own
// commands, the ".winset" runner and command texts of several lines. Beyond
// not crashing: the input-line recognition holds back only texts that begin
// with ".", "@" or "$"; the line splitter ends and never grows the text; the
// runner applies at most one record per parsed record; a world link's
// command line has its two quoted arguments and no other quote or backslash.
#include "app/commands/CommandRules.h"

#include "mirelith/skin.h"
#include "mirelith/values.h"

#include <cstdlib>
#include <string>

namespace {

class CountingTarget : public cmdrules::WinsetTarget {
public:
    int queries = 0;
    int applied = 0;
    bool Query(const std::string& id, const std::string& name, std::string& value) override
    {
        ++queries;
        value = id.size() % 2 ? name : std::string();
        return true;
    }
    void Apply(const std::string&, const IParam&) override { ++applied; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* s = text.c_str();

    cmdrules::HistoryReference(s);
    cmdrules::MatchClientCommand(s);
    // A key binding is held back from the input line like the other client commands.
    if (cmdrules::IsKeyBinding(s) && !cmdrules::IsClientCommand(s))
        std::abort();
    if (cmdrules::IsClientCommand(s)) {
        std::string t = cmdrules::Trim(s);
        if (t.empty() || (t[0] != '.' && t[0] != '@' && t[0] != '$'))
            std::abort();
    }
    std::string arg = cmdrules::WinsetArgument(s);
    if (arg.size() > text.size())
        std::abort();

    CountingTarget target;
    int applied = cmdrules::RunWinset(arg.c_str(), target);
    IParam* records = nullptr;
    int count = IFace::StringToParams(arg.c_str(), &records);
    delete[] records;
    if (applied != target.applied || applied + target.queries > count)
        std::abort();

    std::string rest = std::string(s), line;
    size_t steps = 0, total = 0;
    for (;;) {
        cmdrules::LineKind kind = cmdrules::NextCommandLine(rest, line);
        if (kind == cmdrules::LineEnd)
            break;
        total += line.size();
        if (++steps > size + 1 || total > size)
            std::abort();
        if (kind == cmdrules::LineToInput)
            break;
    }

    // A world link's command line has exactly its two quoted arguments.
    cmdrules::IsWorldLink(s);
    std::string command = cmdrules::WorldLinkCommandLine("corvelle.exe", s);
    size_t quotes = 0;
    for (char ch : command)
        quotes += ch == '"' || ch == '\\';
    if (quotes != 4)
        std::abort();
    return 0;
}
