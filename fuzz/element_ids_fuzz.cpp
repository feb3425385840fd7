// Element ids: an exact match (without case) is symmetric and reflexive; a
// qualified match means the registered id ends in "." and the wanted one.
#include "app/skin/ElemIds.h"

#include <cstdlib>
#include <string>

namespace {

// Splits the input at zero bytes into two ids and holds MatchElementId to its rules, where 2 is an
// exact match and 1 a qualified one. Lower folds A to Z only and serves as the independent
// reference.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t cut = all.find('\0');
    std::string a = all.substr(0, cut);
    std::string b = cut == std::string::npos ? std::string() : all.substr(cut + 1);
    // Ends b at its next zero byte, so the std::string comparisons below see the same text as
    // c_str().
    b = b.substr(0, b.find('\0'));
    int m = MatchElementId(a.c_str(), b.c_str());
    if (m != MatchElementId(Lower(a).c_str(), b.c_str()) || MatchElementId(a.c_str(), a.c_str()) != 2)
        std::abort();
    if ((m == 2) != (MatchElementId(b.c_str(), a.c_str()) == 2) || (m == 2) != (Lower(a) == Lower(b)))
        std::abort();
    if (m == 1) {
        std::string la = Lower(a), lb = Lower(b);
        // For "main.map" and "MAP" the tail starts at 5 and the dot must be at 4; the size test
        // keeps that index from wrapping.
        if (la.size() <= lb.size() || la.compare(la.size() - lb.size(), lb.size(), lb) != 0 ||
            la[la.size() - lb.size() - 1] != '.')
            std::abort();
    }
    if (MatchElementId(nullptr, nullptr) != 2 || MatchElementId(a.c_str(), nullptr) != MatchElementId(a.c_str(), ""))
        std::abort();
    return 0;
}
