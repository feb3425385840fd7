// Coalesced output: a sequence written in one pass (one flush at the end),
// or a few lines at a time over many passes, reads back exactly as the same
// sequence written with a flush after every step (the text, every
// character's format, every paragraph's format and the link ranges).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "views/text/VTQTCtrl.h"

namespace {

class BatchView : public CVTQTCtrl {
public:
    using CVTQTCtrl::ControlQuery;
    using CVTQTCtrl::GetFlushMismatches;
    using CVTQTCtrl::GetLinkAt;
    using CVTQTCtrl::GetLinkCount;
    using CVTQTCtrl::PutText;
    using CVTQTCtrl::TextLength;

    explicit BatchView(CWnd* parent)
    {
        Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_AUTOVSCROLL | ES_MULTILINE | ES_READONLY,
               CRect(0, 0, 3000, 300), parent, 2001);
    }
};

// What the view shows, read back through the control.
struct Shown {
    std::string text;
    std::vector<std::string> formats;     // one per character
    std::vector<std::string> paragraphs;  // one per line
    std::vector<std::string> links;

    bool operator==(const Shown& o) const
    {
        return text == o.text && formats == o.formats && paragraphs == o.paragraphs && links == o.links;
    }
};

Shown Read(BatchView& view)
{
    Shown s;
    long len = view.GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE);
    CString t;
    view.GetTextRange(0, static_cast<int>(len), t);
    s.text = static_cast<const char*>(t);
    for (char& c : s.text)
        if (c == '\r') c = '\n';
    char buf[160];
    for (long i = 0; i < len; ++i) {
        CHARFORMATA cf = {};
        cf.cbSize = sizeof cf;
        view.SetSel(i, i + 1);
        view.GetSelectionCharFormat(cf);
        std::snprintf(buf, sizeof buf, "%c %s %ld %06lx %lx", s.text[i], cf.szFaceName, static_cast<long>(cf.yHeight),
                      static_cast<unsigned long>(cf.crTextColor),
                      static_cast<unsigned long>(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT)));
        s.formats.push_back(buf);
    }
    for (int line = 0; line < view.GetLineCount(); ++line) {
        PARAFORMAT pf = {};
        pf.cbSize = sizeof pf;
        long at = view.LineIndex(line);
        view.SetSel(at, at);
        view.GetParaFormat(pf);
        std::snprintf(buf, sizeof buf, "%d %ld %ld %ld", pf.wAlignment, static_cast<long>(pf.dxStartIndent),
                      static_cast<long>(pf.dxRightIndent), static_cast<long>(pf.dxOffset));
        s.paragraphs.push_back(buf);
    }
    for (int i = 0; i < view.GetLinkCount(); ++i) {
        const MessageLink& l = view.GetLinkAt(i);
        s.links.push_back(std::string(l.href) + " " + s.text.substr(l.start, l.end - l.start));
    }
    return s;
}

using Step = std::function<void(BatchView&)>;

Step Print(const char* markup)
{
    return [markup](BatchView& v) { v.PrintText(markup); };
}

Step Lines(int from, int to, const char* form = "line %d\n")
{
    return [=](BatchView& v) {
        for (int i = from; i <= to; ++i) {
            char buf[96];
            std::snprintf(buf, sizeof buf, form, i);
            v.PrintText(buf);
        }
    };
}

struct Case {
    const char* name;
    int maxLines;
    long maxChars;
    std::vector<Step> steps;
};

std::string LongLine(size_t n, char c)
{
    return std::string(n, c);
}

const std::string kLong = LongLine(9000, 'w') + "\n";
const std::string kWords = [] {
    std::string w;
    for (int i = 0; i < 400; ++i) w += "<b>bold</b> plain ";
    return w;
}();

std::vector<Case> Cases()
{
    return {
        {"plain text and held newlines", 1000, 0,
         {Print("one\n"), Print("two"), Print("\n"), Print("\n"), Print("three\n")}},
        {"styles change inside and across lines", 1000, 0,
         {Print("<b>bold</b> <i>it</i> <u>under</u> <s>struck</s>\n"),
          Print("<font color=#c03030>red <font face=\"Courier New\" size=5>big mono</font></font> plain\n"),
          Print("<big>large</big><small>small</small>")}},
        {"links, also around held newlines", 1000, 0,
         {Print("see <a href=\"#one\">the first</a> then\n"), Print("<a href=\"#two\" title=\"T\">two\n</a>"),
          Print("after\n"), Print("<a href=\"#one\">again</a>")}},
        {"paragraph formats and rules", 1000, 0,
         {Print("left\n<p align=center>centred\nstill centred</p>"), Print("<p align=right>right</p>\n"),
          Print("<hr>"), Print("mid <p align=center>breaks the line</p>tail\n"), Lines(1, 3)}},
        {"a clear in the middle of the pass", 1000, 0,
         {Lines(1, 5), Print("<a href=\"#gone\">gone</a>\n"), [](BatchView& v) { v.Clear(); },
          Print("<b>after the clear</b>\n"), Print("<a href=\"#kept\">kept</a>")}},
        {"trims within one pass", 20, 0,
         {Print("<a href=\"#early\">early</a>\n"), Lines(1, 30),
          Print("<p align=center><a href=\"#late\">late</a></p>\n"), Lines(31, 75, "<i>line</i> %d\n")}},
        {"more than a cap's worth in one pass", 10, 0,
         {Lines(1, 200, "<b>%d</b> text\n"), Print("<a href=\"#end\">end</a>")}},
        {"long lines are broken", 1000, 0,
         {Print("start\n"), Print(kLong.c_str()), Print("end"), Print(kWords.c_str()), Print("tail")}},
        {"the character cap cuts whole lines", 1000, 300,
         {Lines(1, 40, "<u>a line of some length, number %d</u>\n"), Print("last")}},
    };
}

enum class Passes {
    EachStep,  // everything written after every step
    One,       // everything written once, at the end
    Split,     // a few lines written after every step, the rest a few lines at a time
};

Shown Write(CWnd* parent, const Case& c, Passes passes)
{
    BatchView view(parent);
    view.SetMaxLines(c.maxLines);
    view.SetMaxChars(c.maxChars);
    for (const Step& step : c.steps) {
        step(view);
        if (passes == Passes::EachStep) view.Flush();
        if (passes == Passes::Split) view.Flush(5);
    }
    if (passes == Passes::One) {
        EXPECT_TRUE(view.HasPending()) << c.name;
    }
    if (passes == Passes::EachStep) {
        EXPECT_FALSE(view.HasPending()) << c.name;
    }
    for (int i = 0; passes == Passes::Split && view.HasPending() && i < 10000; ++i) {
        view.Flush(4);
        EXPECT_EQ(0, view.GetFlushMismatches()) << c.name;
    }
    view.Flush();
    EXPECT_EQ(0, view.GetFlushMismatches()) << c.name;
    EXPECT_EQ(view.TextLength(), view.GetTextLengthEx(GTL_NUMCHARS | GTL_PRECISE)) << c.name;
    return Read(view);
}

TEST(TextViewCoalescing, OnePassReadsBackAsStepByStep)
{
    ParentWindow top(3000, 300);
    for (const Case& c : Cases()) {
        Shown stepwise = Write(top.Wnd(), c, Passes::EachStep);
        EXPECT_FALSE(stepwise.text.empty()) << c.name;
        for (Passes passes : {Passes::One, Passes::Split}) {
            Shown batched = Write(top.Wnd(), c, passes);
            const char* how = passes == Passes::One ? " (one pass)" : " (split over passes)";
            EXPECT_EQ(stepwise.text, batched.text) << c.name << how;
            EXPECT_EQ(stepwise.formats, batched.formats) << c.name << how;
            EXPECT_EQ(stepwise.paragraphs, batched.paragraphs) << c.name << how;
            EXPECT_EQ(stepwise.links, batched.links) << c.name << how;
        }
    }
}

// What the caps leave, in words.
TEST(TextViewCoalescing, CapsBoundTheText)
{
    ParentWindow top(3000, 300);
    {
        BatchView view(top.Wnd());
        view.SetMaxLines(10);
        for (int i = 1; i <= 200; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%d\n", i);
            view.PrintText(buf);
        }
        // A cap of 10 leaves no room above it (10 / 20 is 0).
        int lines = view.GetLineCount();
        EXPECT_EQ(10, lines);
        CString last;
        view.GetTextRange(view.LineIndex(lines - 1), static_cast<int>(view.TextLength()), last);
        EXPECT_STREQ("200", last);
    }
    {
        // Long lines: broken at the line length when they hold no blank...
        BatchView view(top.Wnd());
        view.SetMaxLineChars(100);
        view.PutText((LongLine(250, 'x') + "\n").c_str());
        view.PutText("y");
        EXPECT_TRUE(Read(view).text == LongLine(100, 'x') + "\n" + LongLine(100, 'x') + "\n" + LongLine(50, 'x') + "\ny");
        // ... else at their last blank in the second half, in pieces as they come.
        view.Clear();
        std::string words;
        for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i % 7) + " ";
        for (size_t at = 0; at < words.size(); at += 37) view.PutText(words.substr(at, 37).c_str());
        std::string text = Read(view).text;
        std::string joined = text;
        for (char& c : joined)
            if (c == '\n') c = ' ';
        // (A blank that became the last line end is held back like any.)
        while (!words.empty() && words.back() == ' ') words.pop_back();
        while (!joined.empty() && joined.back() == ' ') joined.pop_back();
        EXPECT_EQ(words, joined) << text;
        size_t start = 0, lines = 0;
        for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1, ++lines) {
            EXPECT_LE(nl - start, 100u) << text;
            EXPECT_GE(nl - start, 50u) << text;
        }
        EXPECT_GE(lines, 3u);
        // The default: lines of kDefaultMaxLineChars.
        BatchView plain(top.Wnd());
        plain.PutText(LongLine(1500, 'z').c_str());
        EXPECT_TRUE(Read(plain).text == LongLine(512, 'z') + "\n" + LongLine(512, 'z') + "\n" + LongLine(476, 'z'));
        EXPECT_EQ(512, CVTQTCtrl::kDefaultMaxLineChars);
    }
    {
        BatchView view(top.Wnd());
        view.SetMaxChars(1000);
        for (int i = 0; i < 100; ++i) view.PutText("0123456789012345678\n");  // 20 characters a line
        view.PutText("end");
        // Past the cap whole lines go until at most 95% of it is left.
        std::string text = Read(view).text;
        EXPECT_LE(text.size(), 1000u);
        EXPECT_GE(text.size(), 900u);
        EXPECT_EQ(0u, text.find("0123456789012345678\n"));
        EXPECT_EQ(3u, text.size() % 20);
    }
}

// Under a flood a paint writes only what the control takes in one pass
// (about kPassMs), oldest lines first, so the view paints again soon; the
// rest follows over the next passes without any read of the view. A paint
// that comes sooner after a slow flush than that flush took shows what the
// control holds, and the batch is written a little later, on the view's own
// timer. Quick flushes are never held.
TEST(TextViewCoalescing, APaintWritesOnePassAndTheRestFollows)
{
    ParentWindow top(600, 300);
    BatchView view(top.Wnd());
    view.SetMaxLines(1000);
    auto drain = [&view] {
        DWORD until = ::GetTickCount() + 20000;
        while (view.HasPending() && ::GetTickCount() < until) {
            MSG m;
            while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&m);
            ::Sleep(5);
        }
    };
    // What the control holds, read without writing the batch.
    auto tail = [&view](int n) {
        long len = static_cast<long>(view.ControlQuery(EM_GETTEXTLENGTHEX, 0, 0));
        std::string t(static_cast<size_t>(n) + 1, '\0');
        TEXTRANGEA range = {{std::max(0L, len - n), len}, &t[0]};
        t.resize(static_cast<size_t>(view.ControlQuery(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range))));
        return t;
    };
    // A small flush: a paint writes the batch at once.
    view.PutText("<b>one</b> line\n");
    view.UpdateWindow();
    EXPECT_FALSE(view.HasPending());

    // A flood: far more lines than one pass takes.
    for (int i = 0; i < 2400; ++i) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "<b>bold</b> <i>and</i> <font color=red>red</font> line %04d\n", i);
        view.PutText(buf);
    }
    view.UpdateWindow();
    EXPECT_TRUE(view.HasPending());
    // The pointer passing over the view and its timers write none of it (a
    // hover's timer used to write the whole flood at once).
    for (UINT m : {UINT(WM_MOUSEMOVE), UINT(WM_MOUSEHOVER), UINT(WM_MOUSELEAVE), UINT(WM_NCHITTEST),
                   UINT(WM_SETCURSOR), UINT(WM_TIMER), UINT(0x0118)}) {
        view.SendMessage(m, m == WM_SETCURSOR ? reinterpret_cast<WPARAM>(view.GetSafeHwnd()) : 0x55,
                         m == WM_SETCURSOR ? MAKELPARAM(HTCLIENT, WM_MOUSEMOVE) : MAKELPARAM(5, 5));
        EXPECT_TRUE(view.HasPending()) << std::hex << m;
    }
    long shown = static_cast<long>(view.ControlQuery(EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(shown, 10);
    EXPECT_LT(shown, 1000);
    // The oldest lines the cap keeps came first (it keeps 1000 to 1050).
    std::string last = tail(40);
    size_t at = last.rfind("line ");
    ASSERT_NE(std::string::npos, at) << last;
    int number = std::atoi(last.c_str() + at + 5);
    EXPECT_GE(number, 1350) << last;
    EXPECT_LT(number, 1400 + 500) << last;
    drain();
    EXPECT_FALSE(view.HasPending());
    EXPECT_EQ(std::string("line 2399"), tail(9));
    EXPECT_GE(view.GetLineCount(), 1000);
    EXPECT_LE(view.GetLineCount(), 1050);

    // A slow flush: a thousand styled lines replacing a thousand others.
    for (int i = 0; i < 1200; ++i) view.PutText("<b>bold</b> <i>and</i> <font color=red>red</font> line\n");
    view.Flush();
    ASSERT_FALSE(view.HasPending());
    view.PutText("the last line\n");
    view.UpdateWindow();
    // Held (a thousand styled lines take Wine's rich edit far longer than
    // the 20 ms below which nothing is held); it comes from the timer.
    EXPECT_TRUE(view.HasPending());
    drain();
    EXPECT_FALSE(view.HasPending());
    // The line is shown last (its newline held).
    EXPECT_EQ(std::string("\rthe last line"), tail(14));
}

}  // namespace
