/*
 * Pins down how the small value types compare, copy, parse and format. Round trips check that
 * formatted text parses back to the same value, and the bad inputs check that a failed parse
 * leaves the old value in place. IString::Format returns an allocated text that the test frees,
 * while the other types format into a buffer supplied by the caller.
 */
#include "mirelith/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

TEST(IStringTest, NullEqualsEmptyAndCopiesAreDeep)
{
    IString unset, empty(""), a("abc");
    EXPECT_TRUE(unset.IsNull());
    EXPECT_STREQ(unset.Get(), "");
    EXPECT_TRUE(unset == empty);
    EXPECT_TRUE(unset == (const char*)nullptr);
    EXPECT_TRUE(empty == "");
    EXPECT_FALSE(a == empty);
    EXPECT_TRUE(IString("abc") != IString("abd"));
    EXPECT_TRUE(IString("abc") != IString("ab"));
    EXPECT_TRUE(IString("A") != IString("a"));   // exact bytes

    a.kind = IString::KindPicture;
    IString b(a);
    // Different buffers mean that writing through b, as done next, cannot reach a, and that each
    // object can release its own text.
    EXPECT_NE(a.text, b.text);
    EXPECT_EQ(b.kind, IString::KindPicture);
    b.text[0] = 'x';
    EXPECT_STREQ(a.Get(), "abc");

    IString c;
    c = a;
    EXPECT_EQ(c.kind, IString::KindPicture);
    EXPECT_TRUE(c == a);
    // Kind does not take part in comparison.
    c.kind = IString::KindText;
    EXPECT_TRUE(c == a);
}

TEST(IStringTest, SelfAssignmentIsSafe)
{
    IString a("hello");
    a.kind = 2;
    IString& ref = a;
    // Source and target are one object, so releasing the old text before copying would lose it.
    a = ref;
    EXPECT_STREQ(a.Get(), "hello");
    EXPECT_EQ(a.kind, 2);
    a = a.text;   // own buffer as a plain text
    EXPECT_STREQ(a.Get(), "hello");
    // The source points inside the buffer being replaced. It must be copied before that buffer
    // goes: "hello" from offset 2 gives "llo".
    a = a.text + 2;   // a tail of its own buffer
    EXPECT_STREQ(a.Get(), "llo");
    a = (const char*)nullptr;
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(a.kind, 2);   // assigning a text keeps the kind
    IString arr[3] = {IString("x"), IString(), IString("z")};
    // The first pass assigns arr[0] to itself; the later passes copy from it and so depend on it
    // having survived.
    for (IString& s : arr)
        s = arr[0];
    EXPECT_STREQ(arr[2].Get(), "x");
}

TEST(IStringTest, FormatRoundTripsAwkwardTexts)
{
    const char* cases[] = {"plain", "",          "two words",  "a;b",        "x=\"y\"",
                           "back\\slash",        "line\nbreak\r\tend",        "\x01\x1f\x7f",
                           "caf\xc3\xa9 \xe2\x82\xac", "'quoted'", "trailing ", " leading"};
    for (const char* c : cases) {
        IString s(c);
        char* f = s.Format();
        ASSERT_NE(f, nullptr);
        // Line breaks must be escaped, so that a formatted text stays on one line.
        for (const char* p = f; *p; ++p)
            EXPECT_FALSE(*p == '\n' || *p == '\r') << "line break left in " << f;
        size_t used = 0;
        IString back = IString::Unformat(f, std::strlen(f), &used);
        EXPECT_STREQ(back.Get(), c) << "formatted as " << f;
        // The count covers the whole formatted text, closing quote included, so a caller can carry
        // on right after it.
        EXPECT_EQ(used, std::strlen(f));
        std::free(f);
    }
    // Plain texts are written as they are; others get quotes.
    char* f = IString("abc").Format();
    EXPECT_STREQ(f, "abc");
    std::free(f);
    f = IString("a b").Format();
    EXPECT_STREQ(f, "\"a b\"");
    std::free(f);
    // A null text is written as an empty pair of quotes, the form that stands for an empty text.
    f = IString().Format();
    EXPECT_STREQ(f, "\"\"");
    std::free(f);
}

TEST(IStringTest, UnformatToleratesBrokenQuotes)
{
    size_t used = 0;
    // The end of the input closes the quote, and all 4 bytes count as used.
    IString s = IString::Unformat("\"abc", 4, &used);   // unclosed
    EXPECT_STREQ(s.Get(), "abc");
    EXPECT_EQ(used, 4u);
    s = IString::Unformat("\"a\\", 3, &used);   // dangling backslash
    EXPECT_STREQ(s.Get(), "a\\");
    // A hex escape needs two digits. With one, the backslash is dropped and the remaining
    // characters are kept as plain text.
    s = IString::Unformat("\"\\x4\"", 5, &used);   // short hex escape
    EXPECT_STREQ(s.Get(), "x4");
    // Reading stops after the closing quote: 3 bytes are used and ";rest" is left for the caller.
    s = IString::Unformat("\"a\";rest", 8, &used);
    EXPECT_STREQ(s.Get(), "a");
    EXPECT_EQ(used, 3u);
    // The escaped quote does not end the text, so the length runs to the real closing quote: 6
    // bytes, both outer quotes included. A text that does not start with a quote gives 0.
    EXPECT_EQ(IString::QuotedLength("\"a\\\"b\";c", 8), 6u);
    EXPECT_EQ(IString::QuotedLength("abc", 3), 0u);
}

TEST(IValueTest, ChangeRuleAndRounding)
{
    struct Case {
        IValue a, b;
        bool differs;
    } cases[] = {
        {IValue(1), IValue(1), false},
        {IValue(1), IValue(2), true},
        {IValue(1), IValue(1.0f), false},
        {IValue(1.0), IValue(1.0000005), false},   // below 1e-6
        {IValue(0.0), IValue(0.000002), true},     // above 1e-6
        {IValue(10.5), IValue(10.5), false},
        {IValue(10.5), IValue(10), true},
        {IValue(-3), IValue(-3.0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Differs(c.b), c.differs) << c.a.ToDouble() << " vs " << c.b.ToDouble();
        // The rule must give the same answer in both directions, also when an integer meets a
        // float.
        EXPECT_EQ(c.b.Differs(c.a), c.differs);
        EXPECT_EQ(c.a != c.b, c.differs);
    }
    // Halves round upwards, as floor(v + 0.5) does: -2.5 becomes -2 and -2.51 becomes -3. Values
    // outside the int range stop at its limits. The lowest int is written as a subtraction because
    // 2147483648 does not fit an int.
    struct R {
        double v;
        int expect;
    } rounds[] = {{2.5, 3}, {2.49, 2}, {-2.5, -2}, {-2.51, -3}, {0.5, 1}, {1e30, 2147483647},
                  {-1e30, -2147483647 - 1}};
    for (const R& r : rounds)
        EXPECT_EQ(IValue(r.v).ToInt(), r.expect) << r.v;
    EXPECT_EQ(IValue(std::nanf("")).ToInt(), 0);
    EXPECT_EQ(IValue(-7).ToInt(), -7);
}

TEST(IValueTest, ParseAndFormat)
{
    IValue v;
    ASSERT_TRUE(v.Parse(" 42 "));
    EXPECT_FALSE(v.isFloat);
    EXPECT_EQ(v.i, 42);
    ASSERT_TRUE(v.Parse("-1.25"));
    EXPECT_TRUE(v.isFloat);
    EXPECT_FLOAT_EQ(v.f, -1.25f);
    char buf[32];
    EXPECT_STREQ(v.Format(buf, sizeof buf), "-1.25");
    ASSERT_TRUE(v.Parse("0.1"));
    IValue back;
    ASSERT_TRUE(back.Parse(v.Format(buf, sizeof buf)));
    // Exact equality: the formatted text must hold enough digits to restore the same float.
    EXPECT_EQ(back.f, v.f);
    // C number parsing would accept "nan", "inf" and "0x10", so they have to be refused
    // explicitly. "1e99" is too large for a float.
    for (const char* bad : {"", "abc", "1x", "nan", "inf", "0x10", "1e99", "1.5.2", "--1"}) {
        IValue w(7);
        EXPECT_FALSE(w.Parse(bad)) << bad;
        EXPECT_EQ(w.i, 7);
    }
    EXPECT_STREQ(IValue(-12).Format(buf, sizeof buf), "-12");
    // An integer too wide for 32 bits is read as a float.
    ASSERT_TRUE(v.Parse("99999999999"));
    EXPECT_TRUE(v.isFloat);
}

TEST(IColorTest, AllFiveBytesCount)
{
    IColor base(10, 20, 30, 255);
    EXPECT_EQ(base, IColor(10, 20, 30, 255));
    IColor c = base;
    c.r = 11;
    EXPECT_NE(c, base);
    c = base;
    c.g = 21;
    EXPECT_NE(c, base);
    c = base;
    c.b = 31;
    EXPECT_NE(c, base);
    c = base;
    c.a = 254;
    EXPECT_NE(c, base);
    c = base;
    // The channels still match here, so the flag alone makes the colours differ.
    c.isDefault = 1;
    EXPECT_NE(c, base);
    EXPECT_EQ(IColor(), IColor());
    EXPECT_TRUE(IColor().isDefault);
    // A COLORREF holds red in its lowest byte, so 1, 2, 3 becomes 0x030201. It has no alpha, and
    // the way back gives 255.
    EXPECT_EQ(IColor(1, 2, 3).ToColorRef(), 0x030201u);
    EXPECT_EQ(IColor::FromColorRef(0x030201), IColor(1, 2, 3, 255));
}

TEST(IColorTest, ParseForms)
{
    // Three hex digits are doubled, so the A in #F0A becomes AA = 170. A fourth pair of digits is
    // alpha; without it alpha is 255. Names ignore case and outer spaces but must match as a
    // whole.
    struct Case {
        const char* text;
        bool ok;
        int r, g, b, a;
    } cases[] = {
        {"#ff0080", true, 255, 0, 128, 255}, {"#F0A", true, 255, 0, 170, 255},
        {"#01020304", true, 1, 2, 3, 4},     {"rgb(1, 2,3)", true, 1, 2, 3, 255},
        {"Red", true, 255, 0, 0, 255},       {" navy ", true, 0, 0, 128, 255},
        {"#12345", false, 0, 0, 0, 0},       {"#gg0000", false, 0, 0, 0, 0},
        {"rgb(1,2,300)", false, 0, 0, 0, 0}, {"rgb(1,2,3", false, 0, 0, 0, 0},
        {"reddish", false, 0, 0, 0, 0},      {"#", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int r = -1, g = -1, b = -1, a = -1;
        EXPECT_EQ(IColor::ParseRGB(c.text, &r, &g, &b, &a), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r, c.r) << c.text;
            EXPECT_EQ(g, c.g) << c.text;
            EXPECT_EQ(b, c.b) << c.text;
            EXPECT_EQ(a, c.a) << c.text;
        }
    }
    IColor col(1, 1, 1);
    EXPECT_TRUE(col.Parse("none"));
    EXPECT_EQ(col, IColor());
    EXPECT_FALSE(col.Parse("bogus"));
    EXPECT_EQ(col, IColor());
    char buf[16];
    EXPECT_STREQ(IColor(255, 0, 16).Format(buf, sizeof buf), "#ff0010");
    EXPECT_STREQ(IColor().Format(buf, sizeof buf), "none");
    IColor back;
    // Alpha 6 has to appear in the text, or the colour would come back opaque.
    ASSERT_TRUE(back.Parse(IColor(9, 8, 7, 6).Format(buf, sizeof buf)));
    EXPECT_EQ(back, IColor(9, 8, 7, 6));
}

TEST(IEnumTest, TableLookupsAndEquality)
{
    static const IEnumEntry e1[] = {{"none", 0}, {"line", 1}, {"sunken", 2}};
    static const IEnumTable t1 = {e1, 3};
    // Both tables share their entries, so the inequality below shows that enums compare by table
    // address and not by content.
    static const IEnumTable t2 = {e1, 3};
    IEnum a(&t1, 1);
    EXPECT_STREQ(a.Name(), "line");
    EXPECT_TRUE(a.Parse("SUNKEN"));
    EXPECT_EQ(a.value, 2);
    EXPECT_TRUE(a.Parse("1"));
    EXPECT_EQ(a.value, 1);
    EXPECT_FALSE(a.Parse("raised"));
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(IEnum(&t1, 1), a);
    EXPECT_NE(IEnum(&t2, 1), a);   // another table
    EXPECT_NE(IEnum(&t1, 2), a);
    // A value without an entry is allowed but has no name, so callers must expect null.
    EXPECT_EQ(IEnum(&t1, 9).Name(), nullptr);
    int v = -1;
    EXPECT_FALSE(t1.ValueOf(nullptr, &v));
}

TEST(PlaceTest, PositionAndSize)
{
    IPosition p;
    EXPECT_TRUE(p.Parse("3,4"));
    EXPECT_EQ(p, IPosition(3, 4));
    EXPECT_TRUE(p.Parse(" -1 , 20 "));
    EXPECT_EQ(p, IPosition(-1, 20));
    // The target must stay untouched even when both numbers are readable, as in "3,4x" or "3,4,5".
    for (const char* bad : {"", "3", "3,", ",4", "3;4", "3,4,5", "a,b", "3,4x"}) {
        IPosition q(7, 7);
        EXPECT_FALSE(q.Parse(bad)) << bad;
        EXPECT_EQ(q, IPosition(7, 7));
    }
    ISize s;
    EXPECT_TRUE(s.Parse("640x480"));
    EXPECT_EQ(s, ISize(640, 480));
    // Sizes accept a comma as well as an x when read, but are written with an x.
    EXPECT_TRUE(s.Parse("100,10"));
    EXPECT_EQ(s, ISize(100, 10));
    EXPECT_FALSE(s.Parse("100"));
    char buf[32];
    EXPECT_STREQ(ISize(5, 6).Format(buf, sizeof buf), "5x6");
    EXPECT_STREQ(IPosition(-5, 6).Format(buf, sizeof buf), "-5,6");
}

TEST(IParamTest, ArraysCopyAllMembers)
{
    IParam* arr = new IParam[2];
    arr[0] = IParam("size", "10x20");
    arr[0].taken = 1;
    arr[0].negated = 1;
    arr[0].separator = ';';
    arr[1] = arr[0];
    // Changing the source after the copy shows that arr[1] holds its own text.
    arr[0].value = "changed";
    EXPECT_STREQ(arr[1].name.Get(), "size");
    EXPECT_STREQ(arr[1].value.Get(), "10x20");
    EXPECT_EQ(arr[1].taken, 1);
    EXPECT_EQ(arr[1].negated, 1);
    EXPECT_EQ(arr[1].separator, ';');
    arr[1] = arr[1];
    EXPECT_STREQ(arr[1].value.Get(), "10x20");
    delete[] arr;
}
