/*
 * Checks CString mainly through tables: each row of the first builds a string and names the text
 * it must give, and one loop runs them all. A second table covers searches and comparisons, whose
 * results are numbers. Separate tests deal with copying, moving and conversion to a BSTR, where
 * several objects or the ownership of memory are involved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cl_string.h"
#include "test_resource.h"

namespace {

// A row holds a function instead of a finished string, so the work happens inside the test, not
// while the program's static objects are being set up. That matters for the rows that load
// resources, and a failure is reported under the row's name.
struct StringCase {
    const char* name;
    std::function<CString()> make;
    const char* expected;
};

// Many rows sit on an edge. Out-of-range positions and counts are clipped: Mid(-2, 2) starts at 0
// and gives "he", and a count of 0x7fffffff must not overflow when added to the start. The "own"
// rows pass a pointer into the string's own buffer, which must stay readable while the string is
// rebuilt: in "plus equals own tail" offset 14 of 16 letters is "op", giving 18 letters. In
// "format", %05.1f turns 3.14159 into 3.1 and pads it with zeros to five characters, 003.1.
const StringCase kStringCases[] = {
    {"format", [] { CString s; s.Format("%d-%s-%05.1f", 42, "x", 3.14159); return s; }, "42-x-003.1"},
    {"format long", [] { CString s; s.Format("%s%s", std::string(3000, 'a').c_str(), "b"); return s.Right(3); }, "aab"},
    {"format own text", [] { CString s("abc"); s.Format("<%s>", (const char*)s); return s; }, "<abc>"},
    {"append format", [] { CString s("n="); s.AppendFormat("%u", 7u); return s; }, "n=7"},
    {"trim", [] { CString s(" \t a b \r\n"); s.Trim(); return s; }, "a b"},
    {"trim left", [] { CString s("  ab "); s.TrimLeft(); return s; }, "ab "},
    {"trim right", [] { CString s("  ab "); s.TrimRight(); return s; }, "  ab"},
    {"trim char", [] { CString s("xxaxx"); s.Trim('x'); return s; }, "a"},
    {"trim set", [] { CString s("-+a+-"); s.TrimRight("+-"); return s; }, "-+a"},
    {"trim all white", [] { CString s(" \t "); s.Trim(); return s; }, ""},
    {"left", [] { return CString("hello").Left(2); }, "he"},
    {"left too long", [] { return CString("hello").Left(99); }, "hello"},
    {"left negative", [] { return CString("hello").Left(-1); }, ""},
    {"mid", [] { return CString("hello").Mid(1, 3); }, "ell"},
    {"mid to end", [] { return CString("hello").Mid(3); }, "lo"},
    {"mid past end", [] { return CString("hello").Mid(9, 2); }, ""},
    {"mid negative start", [] { return CString("hello").Mid(-2, 2); }, "he"},
    {"mid huge count", [] { return CString("hello").Mid(2, 0x7fffffff); }, "llo"},
    {"right", [] { return CString("hello").Right(3); }, "llo"},
    {"right too long", [] { return CString("hello").Right(10); }, "hello"},
    {"replace string", [] { CString s("a.b.c"); s.Replace(".", "::"); return s; }, "a::b::c"},
    {"replace shrink", [] { CString s("aaaa"); s.Replace("aa", "b"); return s; }, "bb"},
    {"replace with empty", [] { CString s("a-b-"); s.Replace("-", ""); return s; }, "ab"},
    {"replace char", [] { CString s("a\tb\t"); s.Replace('\t', ' '); return s; }, "a b "},
    {"remove", [] { CString s("a,b,,c"); s.Remove(','); return s; }, "abc"},
    {"insert", [] { CString s("ac"); s.Insert(1, "b"); return s; }, "abc"},
    {"insert past end", [] { CString s("ab"); s.Insert(10, 'c'); return s; }, "abc"},
    {"delete", [] { CString s("abcdef"); s.Delete(1, 2); return s; }, "adef"},
    {"delete past end", [] { CString s("abc"); s.Delete(2, 10); return s; }, "ab"},
    {"upper", [] { CString s("aBc1"); s.MakeUpper(); return s; }, "ABC1"},
    {"lower", [] { CString s("AbC1"); s.MakeLower(); return s; }, "abc1"},
    {"reverse", [] { CString s("abc"); s.MakeReverse(); return s; }, "cba"},
    {"plus", [] { return CString("a") + "b" + CString("c") + 'd'; }, "abcd"},
    {"char plus", [] { return 'x' + CString("y"); }, "xy"},
    {"const char plus", [] { return "x" + CString("y"); }, "xy"},
    {"plus equals self", [] { CString s("ab"); s += s; s += s; return s; }, "abababab"},
    {"plus equals own tail", [] { CString s("abcdefghijklmnop"); s += (const char*)s + 14; return s; }, "abcdefghijklmnopop"},
    {"self assignment", [] { CString s("keep"); CString& r = s; s = r; return s; }, "keep"},
    {"assign own tail", [] { CString s("abcdef"); s = (const char*)s + 2; return s; }, "cdef"},
    {"assign own mid", [] { CString s("abcdef"); s = s.Mid(1, 2); return s; }, "bc"},
    {"repeat", [] { return CString('z', 3); }, "zzz"},
    {"counted", [] { return CString("abcdef", 3); }, "abc"},
    {"null", [] { return CString((const char*)nullptr); }, ""},
    {"wide", [] { return CString(L"wide text"); }, "wide text"},
    {"wide assign", [] { CString s("old"); s = L""; s += "x"; s = L"ab"; return s; }, "ab"},
    {"empty", [] { CString s("x"); s.Empty(); return s; }, ""},
    {"span including", [] { return CString("aabxa").SpanIncluding("ab"); }, "aab"},
    {"span excluding", [] { return CString("key=value").SpanExcluding("=;"); }, "key"},
    {"set at", [] { CString s("abc"); s.SetAt(1, 'X'); s.SetAt(7, 'Y'); return s; }, "aXc"},
    {"get buffer", [] { CString s; char* p = s.GetBuffer(10); strcpy(p, "filled"); s.ReleaseBuffer(); return s; }, "filled"},
    {"get buffer keeps", [] { CString s("ab"); char* p = s.GetBuffer(50); p[2] = 'c'; p[3] = 0; s.ReleaseBuffer(); return s; }, "abc"},
    {"release buffer length", [] { CString s("abcdef"); s.GetBuffer(0); s.ReleaseBuffer(2); return s; }, "ab"},
    {"buffer set length", [] { CString s; memcpy(s.GetBufferSetLength(3), "xyz", 3); return s; }, "xyz"},
    {"load string", [] { CString s; s.LoadString(IDS_TEST_HELLO); return s; }, "Hello from the program"},
    {"load missing", [] { CString s("old"); s.LoadString(4242); return s; }, ""},
    {"resource id ctor", [] { return CString(MAKEINTRESOURCEA(IDS_TEST_HELLO)); }, "Hello from the program"},
    {"format from resource", [] { CString s; s.Format(IDS_TEST_FORMAT, 3, "box"); return s; }, "3 items in box"},
    {"tokenize", [] {
         CString src(";a;;bc;"), out;
         // Tokenize moves pos forward itself, so the same variable must go into each call.
         int pos = 0;
         // The end is told by pos becoming -1, not by an empty token. In ";a;;bc;" leading and
         // doubled separators are skipped, so the calls yield "a", then "bc", then the end.
         for (CString t = src.Tokenize(";", pos); pos != -1; t = src.Tokenize(";", pos))
             out += "[" + t + "]";
         return out;
     }, "[a][bc]"},
};

TEST(CStringTest, Cases)
{
    for (const auto& c : kStringCases) {
        CString s = c.make();
        EXPECT_STREQ((const char*)s, c.expected) << c.name;
        // The text comparison stops at the first zero character; this one catches a stored length
        // that disagrees with it, for instance after ReleaseBuffer.
        EXPECT_EQ(s.GetLength(), (int)strlen(c.expected)) << c.name;
    }
}

TEST(CStringTest, SearchesAndComparisons)
{
    // The positions expected below count from 0: the slashes are at 4 and 7, "to" starts at 5 and
    // the dot is at 12.
    CString s("path/to/file.txt");
    // All results are kept as int so one table can hold them: a true comparison becomes 1, and a
    // character its code. Compare promises only a sign, so those rows test for less than 0.
    struct { int got, want; const char* what; } rows[] = {
        {s.Find('/'), 4, "find char"},
        {s.Find('/', 5), 7, "find char from"},
        {s.Find('/', 99), -1, "find char past end"},
        {s.Find("to"), 5, "find string"},
        {s.Find("to", 6), -1, "find string from"},
        {s.Find("zz"), -1, "find missing"},
        {s.ReverseFind('/'), 7, "reverse find"},
        {s.ReverseFind('#'), -1, "reverse find missing"},
        {s.FindOneOf(".#"), 12, "find one of"},
        {s.FindOneOf("#"), -1, "find one of missing"},
        {CString("abc").Compare("abd") < 0, 1, "compare less"},
        {CString("abc").Compare("abc"), 0, "compare equal"},
        {CString("ABC").CompareNoCase("abc"), 0, "compare no case"},
        {CString("abc").CompareNoCase("ABD") < 0, 1, "compare no case less"},
        {CString("b") > "a", 1, "greater"},
        {CString("a") == CString("a"), 1, "equal"},
        {"a" != CString("b"), 1, "not equal"},
        {CString("x").IsEmpty(), 0, "not empty"},
        {CString().IsEmpty(), 1, "empty"},
        {CString("abc")[1], 'b', "index"},
        {CString("abc").GetAt(5), 0, "index out of range"},
    };
    // The loop uses EXPECT, so one wrong row does not hide the others.
    for (const auto& r : rows)
        EXPECT_EQ(r.got, r.want) << r.what;
}

TEST(CStringTest, CopiesAreIndependent)
{
    CString a("shared");
    CString b = a;
    // Writing through b must not show in a, whether or not the two share a buffer until then.
    b.SetAt(0, 'S');
    b += "!";
    EXPECT_STREQ(a, "shared");
    EXPECT_STREQ(b, "Shared!");
    CString c(std::move(b));
    EXPECT_STREQ(c, "Shared!");
    // The library leaves a moved-from string empty, and this holds it to that.
    EXPECT_TRUE(b.IsEmpty());
}

TEST(CStringTest, AllocSysString)
{
    // The BSTR is a separate allocation owned by the caller: it outlives the temporary CString and
    // has to be freed with SysFreeString.
    BSTR b = CString("wide").AllocSysString();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::wstring(b), L"wide");
    // The length counts characters, not bytes: 4 for "wide", although it takes 8 bytes.
    EXPECT_EQ(SysStringLen(b), 4u);
    SysFreeString(b);
}

} // namespace
