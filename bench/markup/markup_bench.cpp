// World lines through the markup parser into a printer that keeps nothing,
// beside a plain loop that strips the tags of the same lines, in one run.
//   bench_markup [LINES]
// Prints lines per second for both (best of three passes each, interleaved).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mirelith/textprinter.h"

namespace {

// Counts what it is given, so the calls are not optimised away.
class CountingPrinter : public TQTextPrinter {
public:
    // Neither count is reset between passes, so the printed totals cover all three, not the best
    // one.
    size_t bytes = 0, calls = 0;
    // Measuring the text reads it to its terminator but stores nothing, so the cost of keeping
    // output stays out of the parser's time.
    void Puts(const char* text) override { bytes += std::char_traits<char>::length(text); }
    void SetBold(unsigned char) override { ++calls; }
    void SetItalic(unsigned char) override { ++calls; }
    void SetUnderline(unsigned char) override { ++calls; }
    void SetStrike(unsigned char) override { ++calls; }
    void SetColor(int, int, int, int) override { ++calls; }
    void ResetColor(int, int, int, int) override { ++calls; }
    void SetFont(const char*) override { ++calls; }
    void ResetFont(const char*) override { ++calls; }
    void SetSize(int) override { ++calls; }
    void ResetSize(int) override { ++calls; }
    void SetLinkStart(const char*, const char*, int, int, int, int, int, int, int, int) override { ++calls; }
    void SetLinkEnd() override { ++calls; }
    void SetAlignment(AlignmentEnum) override { ++calls; }
};

// The same mix of world output as bench_textview.
std::string MarkupLine(int i)
{
    char buf[512];
    switch (i % 5) {
    case 0:
        std::snprintf(buf, sizeof buf,
                      "<font color=#808080>[%02d:%02d]</font> <b>Traveller%d</b> says, \"<i>Hello</i> there, "
                      "this is line %d.\"\n",
                      (i / 60) % 24, i % 60, i % 17, i);
        break;
    case 1:
        std::snprintf(buf, sizeof buf, "<span class=\"emote\">The guard %d looks at you <u>suspiciously</u>.</span>\n", i);
        break;
    case 2:
        std::snprintf(buf, sizeof buf,
                      "You see <a href=\"?src=item%d;act=look\">a rusty key</a> and "
                      "<a href=\"?src=item%d;act=take\" title=\"Take it\">take it</a>.\n",
                      i, i);
        break;
    case 3:
        std::snprintf(buf, sizeof buf,
                      "<font face=\"Courier New,monospace\" size=2>HP %d/100 MP %d/50</font> "
                      "<font color=red><s>poisoned</s></font>\n",
                      i % 100, i % 50);
        break;
    default:
        std::snprintf(buf, sizeof buf, "<p align=center><big>~ Room %d ~</big></p>\n", i);
        break;
    }
    return buf;
}

// The steady clock never runs backwards, so a change of the system time can't distort a pass.
double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    // At least one line keeps both rates above zero, so the final ratio has a divisor.
    if (lines < 1) lines = 1;
    std::vector<std::string> markup;
    // The lines are made before any clock starts, so their formatting isn't timed. Both loops wrap
    // around these 1000; as 1000 is a multiple of 5, the shapes stay evenly mixed. With 200000
    // lines, each one is used 200 times a pass.
    for (int i = 0; i < 1000; ++i) markup.push_back(MarkupLine(i));

    double bestParser = 0, bestStrip = 0;
    size_t sink = 0;
    CountingPrinter printer;
    // Set once, ahead of the passes; it gives the class named in the second line shape a colour
    // and italics to apply.
    printer.SetDefaultStyleSheet(".emote { color: #606060; font-style: italic }");
    for (int pass = 0; pass < 3; ++pass) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < lines; ++i) printer.PrintText(markup[i % markup.size()].c_str());
        // Keeping the highest rate drops passes slowed by other load on the machine.
        bestParser = std::max(bestParser, lines / Seconds(t0));

        t0 = std::chrono::steady_clock::now();
        // One string serves the whole pass, so the loop needn't build a new one for each line.
        std::string out;
        for (int i = 0; i < lines; ++i) {
            out.clear();
            // Starts afresh for each line, so an unclosed tag can't swallow the next one. The
            // brackets themselves are dropped too: <b>Hi</b> leaves Hi. Quotes and entities get no
            // special handling, which makes this a bare minimum to compare with.
            bool inTag = false;
            for (char c : markup[i % markup.size()]) {
                if (c == '<') inTag = true;
                else if (c == '>') inTag = false;
                else if (!inTag) out += c;
            }
            // The sum is printed at the end, so the stripping has a result that is used and can't
            // be dropped as dead work.
            sink += out.size();
        }
        bestStrip = std::max(bestStrip, lines / Seconds(t0));
    }
    std::printf("markup parser   %9.0f lines/s  (%zu bytes of text, %zu format calls)\n", bestParser, printer.bytes,
                printer.calls);
    std::printf("tag stripping   %9.0f lines/s  (%zu bytes)\n", bestStrip, sink);
    // Parser speed over stripping speed: 0.10 means the parser gets through a tenth as many lines
    // in the same time.
    std::printf("ratio           %9.2f\n", bestParser / bestStrip);
    return 0;
}
