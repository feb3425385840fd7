// Syntax edit text rules: file bytes into lines, inserted text into pieces,
// tab columns and the search within a line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "widgets/syntaxedit/SyntaxText.h"

// Each check compares two independent results of the rules, or a result with counts taken straight
// from the bytes, and traps when they disagree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace syntaxtext;
    // The two leading bytes steer the run. At least two are needed, which also keeps the modulo by
    // size - 1 below from dividing by zero.
    if (size < 2)
        return 0;
    // Gives 1 to 16, so a tab stop is never zero columns wide.
    int tabSize = data[0] % 16 + 1;
    // The cut falls anywhere from 0 to n, so a carriage return and its line feed can land in
    // different Feed calls.
    size_t cut = data[1] % (size - 1);
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    size_t n = size - 2;
    if (cut > n)
        cut = n;

    int mode = DetectCrLfMode(bytes, n);
    if (mode < 0 || mode > 2)
        __builtin_trap();

    // Lines fed in two pieces: one more line than line feeds, no break kept.
    LineCollector lines;
    lines.Feed(bytes, cut);
    lines.Feed(bytes + cut, n - cut);
    lines.Finish();
    size_t feeds = 0, returns = 0, kept = 0;
    for (size_t i = 0; i < n; ++i) {
        feeds += bytes[i] == '\n';
        returns += bytes[i] == '\r';
    }
    // For "a\r\nb" there is one feed, so two lines, and the 2 bytes kept equal 4 - 1 - 1.
    if (lines.Lines().size() != feeds + 1)
        __builtin_trap();
    for (const std::string& l : lines.Lines()) {
        if (l.find_first_of("\r\n") != std::string::npos)
            __builtin_trap();
        kept += l.size();
        int len = (int)l.size();
        const char* c = l.data();
        if (TrimmedLength(c, len) > len)
            __builtin_trap();
        int width = VisualColumn(c, len, len, tabSize);
        if ((int)ExpandTabs(c, len, 0, tabSize, true, '>').size() != width)
            __builtin_trap();
        // Each index must survive the way to its column and back, also right after a tab.
        for (int i = 0; i < len; ++i)
            if (IndexAtColumn(c, len, VisualColumn(c, len, i, tabSize), tabSize) != i)
                __builtin_trap();
        int a = ApproxIndex(c, len, width / 2, tabSize);
        if (a < 0 || a > len)
            __builtin_trap();
        // Search for a piece of the line itself.
        std::string what = l.substr(l.size() / 3, 3);
        // The search takes a zero-terminated text, so a piece holding a zero byte would be cut
        // short and break the length checks.
        if (!what.empty() && what.find('\0') == std::string::npos) {
            for (unsigned flags : {0u, 1u, 2u, 3u}) {
                int f = FindFirst(c, len, what.c_str(), 0, -1, flags);
                int b = FindLast(c, len, what.c_str(), 0, -1, flags);
                if (f < -1 || f > len - (int)what.size() || b < -1 || b > len - (int)what.size())
                    __builtin_trap();
                // Both directions must agree on whether there is a match, and the first may not
                // lie behind the last.
                if ((f < 0) != (b < 0) || (f >= 0 && f > b))
                    __builtin_trap();
                // With flags 1 the match must equal the piece byte for byte, and it must exist
                // because the piece was cut from this line.
                if (flags == 1 && (f < 0 || std::memcmp(c + f, what.data(), what.size()) != 0))
                    __builtin_trap();
            }
        }
    }
    if (kept != n - feeds - returns)
        __builtin_trap();

    // Inserted text: the pieces hold every other character, in order.
    std::string text(bytes, n);
    std::string flat;
    for (const std::string& piece : SplitInsertText(text.c_str())) {
        if (piece.find_first_of("\r\n") != std::string::npos)
            __builtin_trap();
        flat += piece;
    }
    std::string want;
    // Going through c_str() stops at the first zero byte, just as the text passed to
    // SplitInsertText does.
    for (char ch : std::string(text.c_str()))
        if (ch != '\r' && ch != '\n')
            want += ch;
    if (flat != want)
        __builtin_trap();
    return 0;
}
