// hostrel's player-command matching: any pattern against any command. The
// answer agrees with a plain table match, a match has one capture per '*', and
// each capture is a piece of the command.
#include "world.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool TableMatch(const std::string& p, const std::string& t)
{
    // ok[j]: the pattern so far matches the first j characters of t.
    std::vector<char> ok(t.size() + 1, 0), next(t.size() + 1);
    ok[0] = 1;
    for (char c : p) {
        if (c == '*') {
            char any = 0;
            for (size_t j = 0; j <= t.size(); ++j)
                next[j] = any = char(any | ok[j]);
        } else {
            next[0] = 0;
            for (size_t j = 1; j <= t.size(); ++j)
                next[j] = char(ok[j - 1] && Lower(c) == Lower(t[j - 1]));
        }
        ok.swap(next);
    }
    return ok[t.size()] != 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t cut = all.find('\n');
    if (cut == std::string::npos)
        cut = all.size() / 2;
    std::string pattern = all.substr(0, cut);
    std::string text = cut < all.size() ? all.substr(cut + 1) : std::string();
    std::vector<std::string> caps;
    bool matched = hostrel::MatchPattern(pattern, text, &caps);
    if (pattern.size() * text.size() <= (1u << 20) && matched != TableMatch(pattern, text))
        std::abort();
    if (matched) {
        size_t stars = 0;
        for (char c : pattern)
            stars += c == '*';
        if (caps.size() != stars)
            std::abort();
        for (const std::string& c : caps)
            if (!c.empty() && text.find(c) == std::string::npos)
                std::abort();
    }
    return 0;
}
