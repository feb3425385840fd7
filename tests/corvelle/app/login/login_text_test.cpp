// The portable login rules: guest names, the key file's guest blocks, the
// saved-password table's lines and legacy form, the splash line.
#include "app/login/LoginText.h"

#include <gtest/gtest.h>

namespace {

// A guest name is the word in any letter case, alone or followed by one hyphen and at least one
// digit up to the end. "Guest-" lacks the digit, "Guest--1" has a hyphen where a digit must stand,
// and a null name counts as no guest.
TEST(LoginText, GuestKeys)
{
    struct Case {
        const char* name;
        bool guest;
    } cases[] = {
        {"Guest", true},     {"guest", true},     {"GUEST", true},      {"gUeSt-0", true},
        {"Guest-123", true}, {"Guest-", false},   {"Guest-12a", false}, {"Guest12", false},
        {"Guest_1", false},  {"Guests", false},   {"Gues", false},      {" Guest", false},
        {"Guest--1", false}, {"", false},         {nullptr, false},     {"Guest-1-2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsGuestKey(c.name), c.guest) << (c.name ? c.name : "(null)");
}

TEST(LoginText, TheBuiltInGuestBlock)
{
    const std::string& b = GuestKeyBlock();
    EXPECT_EQ(b.size(), 66u);
    // The layout adds up to the 66 bytes: a 16-byte header line, 39 data characters, their newline
    // at index 55 (16 + 39), and the 10-byte tail.
    EXPECT_EQ(b.compare(0, 16, "BEGIN KEY Guest\n"), 0);
    EXPECT_EQ(b.substr(b.size() - 10), "`\nEND KEY\n");
    std::string data = b.substr(16, 39);
    for (char c : data)
        EXPECT_TRUE(c >= 0x21 && c < 0x7f) << data;
    EXPECT_EQ(b[55], '\n');
}

// Kept text comes back byte for byte, with its CRLF or missing last newline. An end marker may
// carry trailing blanks, and the stray "x" between two blocks survives.
TEST(LoginText, GuestBlocksDroppedOthersKept)
{
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    } cases[] = {
        {"mixed",
         "BEGIN KEY alice\r\nA1\r\nEND KEY\r\nBEGIN KEY Guest\nG\n`\nEND KEY\nx\nBEGIN KEY guest-7\nG7\nEND KEY  \t\n"
         "BEGIN KEY bob\nB\nEND KEY",
         "BEGIN KEY alice\r\nA1\r\nEND KEY\r\nx\nBEGIN KEY bob\nB\nEND KEY"},
        // Markers are exact: other spellings are ordinary lines.
        {"markers", "begin key Guest\nBEGIN  KEY Guest\nBEGIN KEY Guests\nEND KEY\n",
         "begin key Guest\nBEGIN  KEY Guest\nBEGIN KEY Guests\nEND KEY\n"},
        // A guest block without its end runs to the end of the file.
        {"unended", "keep\nBEGIN KEY GUEST\nrest\n", "keep\n"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropGuestBlocks(c.in), c.out) << c.name;
    // Lines of any length.
    std::string longLine(100000, 'k');
    EXPECT_EQ(DropGuestBlocks(longLine + "\nBEGIN KEY Guest\nEND KEY\n"), longLine + "\n");
}

TEST(LoginText, SavedKeyTable)
{
    // A record is three lines: name, password, crypt. The last two may be empty, as for "b";
    // "incomplete" and "x" make only two lines, so they are dropped.
    std::vector<SavedKeyEntry> e = ParseSavedKeyTable("a\n***\nc1\nb\n\n\nincomplete\nx\n");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].name, "a");
    EXPECT_EQ(e[0].password, "***");
    EXPECT_EQ(e[0].crypt, "c1");
    EXPECT_EQ(e[1].name, "b");
    EXPECT_EQ(e[1].password, "");
    EXPECT_EQ(FormatSavedKeyTable(e), "a\n***\nc1\nb\n\n\n");
    // The third line has no newline, so the record is not complete.
    EXPECT_TRUE(ParseSavedKeyTable("a\nb\nc").empty());
    EXPECT_TRUE(ParseSavedKeyTable("").empty());
}

TEST(LoginText, LegacyPasswordField)
{
    // Each character is raised by its index: a+0, b+1, c+2 gives "ace".
    EXPECT_EQ(EncodeLegacyPassword("abc"), "ace");
    EXPECT_EQ(DecodeLegacyPassword("ace"), "abc");
    // 8-bit arithmetic wraps.
    std::string high(300, '\xff');
    EXPECT_EQ(DecodeLegacyPassword(EncodeLegacyPassword(high)), high);
    // 0xff + 1 wraps to 0, so encoded text can hold a zero byte and needs its length kept.
    EXPECT_EQ(EncodeLegacyPassword(std::string(2, '\xff'))[1], '\0');
    EXPECT_TRUE(AllStars("***"));
    EXPECT_FALSE(AllStars(""));
    EXPECT_FALSE(AllStars("**a"));
}

// Only a bare <li> becomes "- "; other tags vanish, and an unclosed one takes the rest of the line
// with it. A lone CR is dropped, while LF ends the text.
TEST(LoginText, SplashLine)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Loading<li>world\nnext line", "Loading- world"},
        {"a<LI>b", "a- b"},
        {"a<li class=x>b", "ab"},
        {"<b>bold</b> text", "bold text"},
        {"one\r\ntwo", "one"},
        {"a\rb", "ab"},
        {"cut <b", "cut "},
        {"<li", ""},
        {"x<lid>y", "xy"},
        {"x<l>y", "xy"},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReduceSplashLine(c.in), c.out) << (c.in ? c.in : "(null)");
}

TEST(LoginText, AccountList)
{
    EXPECT_EQ(AccountListText({}), "[]");
    EXPECT_EQ(AccountListText({{"O'Neil", true}, {"a\\b\"c", false}, {"Guest", true}}),
              "[{name:'O\\'Neil',saved:true},{name:'a\\\\b\\\"c',saved:false},{name:'Guest',saved:true}]");
    // Escaping the slash keeps a name from closing the script element that holds it.
    EXPECT_EQ(EscapeAccountName("x</script>\n"), "x<\\/script>\\n");
}

} // namespace
