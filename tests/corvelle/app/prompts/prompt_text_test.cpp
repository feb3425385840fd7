// The client's prompt and transfer rules as tables: escapes, the title,
// Cancel rule and command text of each prompt kind, file answers and kinds,
// the types never run, the folder check of the probe file, and the
// progress throttle.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/prompts/PromptText.h"

using namespace prompttext;

TEST(PromptText, EscapeAndUnescape)
{
    struct Row {
        const char* in;
        const char* escaped;
    } rows[] = {
        {"plain", "plain"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"a\tb\nc\r\n", "a\\tb\\nc\\n"},
        {"back\\slash", "back\\\\slash"},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Escape(r.in), r.escaped) << r.in;
    EXPECT_EQ(Escape(nullptr), "");

    struct Back {
        const char* in;
        const char* out;
    } back[] = {
        {"\\\"\\'\\[\\\\\\]", "\"'[\\]"},
        {"one\\ntwo", "one\r\ntwo"},
        {"a\\tb", "a\tb"},
        {"x\\qy", "xy"},          // an unknown escape drops both
        {"end\\", "end"},         // a backslash at the end ends the text
        {"$player", "$player"},
    };
    for (const Back& b : back)
        EXPECT_EQ(Unescape(b.in), b.out) << b.in;
    EXPECT_EQ(Unescape(nullptr), "");
}

TEST(PromptText, TitleCancelAndCommandOfEachKind)
{
    struct Row {
        int kind;
        const char* command;
        const char* label;
        const char* wantCommand;
        const char* wantTitle;
        bool cancel;
    } rows[] = {
        // A verb alone: the verb, one space and the label; Cancel offered.
        {KIND_TEXT, "say", "what", "say ", "say what", true},
        {KIND_TEXT, "say   ", "what", "say ", "say what", true},
        // An unbalanced quote at the end goes; one inside gets its closing quote.
        {KIND_TEXT, "name \"Bob", "x", "name \"Bob\" ", "name \"Bob\" x", true},
        {KIND_MESSAGE, "note \"", "x", "note ", "note x", true},
        {KIND_COLOR, "paint \\\"a", "c", "paint \\\"a ", "paint \\\"a c", true},
        {KIND_MASKED, "pw \"a\" \"", "p", "pw \"a\" ", "pw \"a\" p", true},
        // Numbers, lists and alerts have no quote rule.
        {KIND_NUMBER, "give \"", "n", "give \" ", "give \" n", true},
        {KIND_LIST, "", "pick", "", "pick", true},
        // File prompts cut before an unbalanced apostrophe.
        {KIND_FILE, "load 'my fi", "file", "load ", "load file", true},
        {KIND_FILE, "load 'a' 'b", "file", "load 'a' ", "load 'a' file", true},
        {KIND_FILE, "load \\'x", "file", "load \\'x ", "load \\'x file", true},
        // The world's own input: the label alone, no Cancel, ".prompt " kept.
        {KIND_TEXT, ".prompt ", "Your name", ".prompt ", "Your name", false},
        {KIND_FILE, ".prompt ", "Pick", ".prompt ", "Pick", false},
    };
    for (const Row& r : rows) {
        Prepared p = Prepare(r.kind, r.command, r.label);
        EXPECT_EQ(p.command, r.wantCommand) << r.command;
        EXPECT_EQ(p.title, r.wantTitle) << r.command;
        EXPECT_EQ(p.allowCancel, r.cancel) << r.command;
        EXPECT_EQ(p.worldInput, !r.cancel) << r.command;
    }
    // ".prompt" without its space is an ordinary command.
    EXPECT_TRUE(Prepare(KIND_TEXT, ".prompt", "x").allowCancel);
}

TEST(PromptText, AnswersStayOneArgument)
{
    EXPECT_EQ(QuotedArgument("a \"b\"\nc"), "\"a \\\"b\\\"\\nc\"");
    EXPECT_EQ(FileAnswer("C:\\maps\\town.png"), "'C:\\maps\\town.png'");
    // An apostrophe of the path cannot end the answer early.
    std::string a = FileAnswer("C:\\Bob's\\it's.png");
    EXPECT_EQ(a, "'C:\\Bob\\'s\\it\\'s.png'");
    int bare = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] == '\'' && (i == 0 || a[i - 1] != '\\'))
            ++bare;
    EXPECT_EQ(bare, 2);
}

TEST(PromptText, FileKindsOfAFilePrompt)
{
    std::string e, d;
    FileKinds(false, false, e, d);
    EXPECT_EQ(e, "");
    EXPECT_EQ(d, "");
    FileKinds(true, false, e, d);
    EXPECT_EQ(e, ".tqi;.bmp;.png;.gif;.jpg;.jpeg");
    EXPECT_EQ(d, "Image Files");
    FileKinds(true, true, e, d);
    EXPECT_EQ(d, "Image Files|Sound Files");
    EXPECT_EQ(e, ".tqi;.bmp;.png;.gif;.jpg;.jpeg|.mid;.midi;.mod;.s3m;.xm;.it;.oxm;.wav;.ogg;.raw;.wma;.aiff");
}

TEST(PromptText, TypesThatRunAreKnown)
{
    const char* run[] = {"setup.exe", "go.BAT", "x.cmd", "x.com", "x.scr", "x.pif", "x.cpl", "x.msi",
                         "x.msp", "x.vbs", "x.vbe", "x.js", "x.jse", "x.wsf", "x.wsh", "x.hta", "x.lnk",
                         "x.reg", "x.ps1", "x.jar", "C:\\cache\\tool.Exe", "trick.exe.", "trick.exe  ",
                         "trick.txt:evil.exe", "x.url", "x.dll"};
    for (const char* r : run)
        EXPECT_TRUE(IsRunnableType(r)) << r;
    const char* keep[] = {"guide.html", "notes.txt", "tune.ogg", "map.png", "archive.zip", "exe", "readme",
                          "x.exe.txt", nullptr};
    for (const char* k : keep)
        EXPECT_FALSE(IsRunnableType(k)) << (k ? k : "(null)");
}

TEST(PromptText, InsideFolder)
{
    struct Row {
        const char* path;
        const char* folder;
        bool inside;
    } rows[] = {
        {"C:\\users\\me\\cache\\guide.html", "C:\\users\\me\\cache", true},
        {"c:/Users/ME/Cache/guide.html", "C:\\users\\me\\cache\\", true},
        {"C:\\users\\me\\cache", "C:\\users\\me\\cache", false},
        {"C:\\users\\me\\cachex\\a", "C:\\users\\me\\cache", false},
        {"C:\\users\\me\\cache\\..\\evil.txt", "C:\\users\\me\\cache", false},
        {"C:\\windows\\a.txt", "C:\\users\\me\\cache", false},
        {"C:\\a.txt", "", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsInsideFolder(r.path, r.folder), r.inside) << r.path << " in " << r.folder;
}

TEST(PromptText, ProgressIsThrottledAndItsPercentNeverOverflows)
{
    // 100 bytes, a byte at a time within 0.25 s: every step is 1 %.
    ProgressGate small;
    int shown = 0;
    for (long b = 0; b <= 100; ++b)
        shown += small.Report(100, b, 0.001 * b) ? 1 : 0;
    EXPECT_EQ(shown, 101);
    // 100,000 bytes: at most once per 1,000 bytes.
    ProgressGate big;
    shown = 0;
    for (long b = 0; b <= 100000; ++b)
        shown += big.Report(100000, b, 0.000001 * b) ? 1 : 0;
    EXPECT_LE(shown, 101);
    EXPECT_GE(shown, 100);
    // A quarter of a second lets a small step through.
    ProgressGate slow;
    EXPECT_TRUE(slow.Report(100000, 0, 0));
    EXPECT_FALSE(slow.Report(100000, 10, 0.1));
    EXPECT_TRUE(slow.Report(100000, 20, 0.3));
    // A new total restarts.
    EXPECT_TRUE(slow.Report(500, 21, 0.31));

    EXPECT_EQ(Percent(50, 0), -1);
    EXPECT_EQ(Percent(0, 100), 0);
    EXPECT_EQ(Percent(50, 200), 25);
    // Over 21 MB, done * 100 no longer fits 32 bits.
    EXPECT_EQ(Percent(30000000, 40000000), 75);
    EXPECT_EQ(Percent(LONG_MAX, LONG_MAX), 100);
    EXPECT_DOUBLE_EQ(PercentValue(1, 8), 12.5);
}
