// Parameter text into records: IFace::StringToParams.
#include "mirelith/skin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A plain copy of one parsed record, so the tests can compare values after the IParam array has
// been deleted.
struct Rec {
    std::string name;
    const char* value;   // null: no value given (a bare name)
    // 1 when the name was followed by "!=", 0 for "=" and for a bare name.
    int negated;
    // The character that ended the record, 0 when the text itself ended it: "a=1;b=2" gives ';'
    // for a and 0 for b.
    char separator;
};

// Runs StringToParams and copies each record out; status, when given, is overwritten on every
// call, so an empty result replaces an older message.
std::vector<Rec> Parse(const char* text, std::string* status = nullptr)
{
    IParam* p = nullptr;
    IString st;
    int n = IFace::StringToParams(text, &p, &st);
    std::vector<Rec> out;
    // Rec::value is a bare pointer, so its text needs an owner that outlives this call. The
    // strings are allocated one by one: when the vector grows only its pointers move, and c_str()
    // results handed out earlier stay valid.
    static std::vector<std::string*> keep;   // value texts outlive the records
    for (int i = 0; i < n; ++i) {
        keep.push_back(new std::string(p[i].value.Get()));
        out.push_back(Rec{p[i].name.Get(), p[i].value.IsNull() ? nullptr : keep.back()->c_str(),
                          p[i].negated, p[i].separator});
    }
    // The array belongs to the caller, so it is released only after the names and values have been
    // copied.
    delete[] p;
    if (status)
        *status = st.Get();
    return out;
}

} // namespace

TEST(StringToParamsTest, Cases)
{
    struct Case {
        const char* text;
        std::vector<Rec> want;
    };
    // Runs of separators yield no empty records: ";; ;a=1;;" is one record. Blanks around a
    // stronger separator are absorbed, so "a=1 ; b=2" reports ';' for a, not ' '. Only the first
    // '=' splits name from value, which leaves "a=b=c" whole as the value of cmd.
    const Case cases[] = {
        {"a=1;b=2", {{"a", "1", 0, ';'}, {"b", "2", 0, 0}}},
        {"main.pos = 10,20\nmain.title = \"My world\"\n",
         {{"main.pos", "10,20", 0, '\n'}, {"main.title", "My world", 0, '\n'}}},
        {"text=\"a;b c\"", {{"text", "a;b c", 0, 0}}},
        {"text=\"say \\\"hi\\\"\\n\\tand \\\\ go\"", {{"text", "say \"hi\"\n\tand \\ go", 0, 0}}},
        {"t=\"\\x41\\x62\"", {{"t", "Ab", 0, 0}}},
        {"a=;b=", {{"a", "", 0, ';'}, {"b", "", 0, 0}}},
        {"a=\"\"", {{"a", "", 0, 0}}},
        {"pos;size;is-minimized;is-maximized",
         {{"pos", nullptr, 0, ';'}, {"size", nullptr, 0, ';'}, {"is-minimized", nullptr, 0, ';'},
          {"is-maximized", nullptr, 0, 0}}},
        {"cmd=a=b=c", {{"cmd", "a=b=c", 0, 0}}},
        {"x=\"k=v;w\"", {{"x", "k=v;w", 0, 0}}},
        {"a=1 b=2", {{"a", "1", 0, ' '}, {"b", "2", 0, 0}}},
        {"a=1 ; b=2", {{"a", "1", 0, ';'}, {"b", "2", 0, 0}}},
        {";; ;a=1;;", {{"a", "1", 0, ';'}}},
        {"", {}},
        {"   \n  ", {}},
        // Conditions: "!=" negates; "?" opens, ":" separates the branches.
        {"m.is-visible!=true?m.text=yes n.text=also:m.text=no;z=1",
         {{"m.is-visible", "true", 1, '?'},
          {"m.text", "yes", 0, ' '},
          {"n.text", "also", 0, ':'},
          {"m.text", "no", 0, ';'},
          {"z", "1", 0, 0}}},
        // Outside a condition a colon is part of the value.
        {"url=http://host:80/page;b=1", {{"url", "http://host:80/page", 0, ';'}, {"b", "1", 0, 0}}},
        {"a=1?url=\"http://x\":b=2",
         {{"a", "1", 0, '?'}, {"url", "http://x", 0, ':'}, {"b", "2", 0, 0}}},
        // Quoted and bare parts join up.
        {"a=\"x y\"z", {{"a", "x yz", 0, 0}}},
        {"\"odd name\"=1", {{"odd name", "1", 0, 0}}},
        {"flag!", {{"flag!", nullptr, 0, 0}}},
        {"=5", {{"", "5", 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Rec> got = Parse(c.text);
        // Fatal on a mismatch, because the loop below indexes want by the size of got.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].name, c.want[i].name);
            // Null and empty are different results: "pos" has a null value, "a=" has "".
            // EXPECT_STREQ also tells the two apart.
            if (c.want[i].value)
                EXPECT_STREQ(got[i].value, c.want[i].value);
            else
                EXPECT_EQ(got[i].value, nullptr);
            EXPECT_EQ(got[i].negated, c.want[i].negated);
            EXPECT_EQ(got[i].separator, c.want[i].separator);
        }
    }
}

TEST(StringToParamsTest, UnterminatedQuoteKeepsWhatCameBefore)
{
    std::string status;
    // The open quote swallows the rest of the text, ";c=3" included, so neither b nor c becomes a
    // record while the finished a survives.
    std::vector<Rec> got = Parse("a=1;b=\"never closed;c=3", &status);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "a");
    EXPECT_NE(status.find("unterminated quote"), std::string::npos) << status;
    EXPECT_EQ(status.back(), '\n');

    // Here the quote opens in the name of the first record, so nothing was complete before it.
    got = Parse("\"name never closed=1", &status);
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(status.empty());

    // A clean text leaves no status; null text and a null array are safe.
    Parse("a=1", &status);
    EXPECT_TRUE(status.empty());
    // Starts from a non-null pointer to prove that the call itself resets the output on null text.
    IParam* p = reinterpret_cast<IParam*>(1);
    EXPECT_EQ(IFace::StringToParams(nullptr, &p), 0);
    EXPECT_EQ(p, nullptr);
    // Without an array to fill, the records are still counted.
    EXPECT_EQ(IFace::StringToParams("a=1;b=2", nullptr), 2);
}

// The saved-parameter file writes "%s.%s = %s\n" with the value in the core's
// saved form (IString::Format); every text must come back as it was.
TEST(StringToParamsTest, SavedFormReadsBack)
{
    const char* texts[] = {"plain",       "two words",      "",          "semi;colon",
                           "quote\"mark", "back\\slash",    "line\nbreak", "tab\tand\rcr",
                           "a=b",         "what?",          "a:b",       "http://x/y?q=1&r=2",
                           "!bang",       "  padded  ",     "\x01\x7f",  "caf\xc3\xa9"};
    std::string file;
    for (const char* t : texts) {
        // Format returns a buffer the caller must release with free, not delete.
        char* f = IString(t).Format();
        // The raw newline ends the record, so a line break inside a value has to come out of
        // Format escaped or the record would split.
        file += std::string("main.title = ") + f + "\n";
        std::free(f);
    }
    IParam* p = nullptr;
    int n = IFace::StringToParams(file.c_str(), &p);
    // A value cut in two would raise the count; stopping here also keeps the texts[i] index in
    // range.
    ASSERT_EQ(n, static_cast<int>(sizeof texts / sizeof texts[0]));
    for (int i = 0; i < n; ++i) {
        EXPECT_STREQ(p[i].name.Get(), "main.title");
        EXPECT_STREQ(p[i].value.Get(), texts[i]) << i;
    }
    delete[] p;
}
