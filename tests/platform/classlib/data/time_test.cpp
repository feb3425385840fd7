// CTime: components, formatting and file-time conversion.
#include <gtest/gtest.h>

#include "cl_time.h"

// Takes one leap-day time apart through the getters, Format and SYSTEMTIME, then moves it with a
// CTimeSpan.
TEST(CTimeTest, ComponentsAndFormat)
{
    CTime t(2024, 2, 29, 13, 5, 9);
    ASSERT_TRUE(t.IsValid());
    EXPECT_EQ(2024, t.GetYear());
    EXPECT_EQ(2, t.GetMonth());
    EXPECT_EQ(29, t.GetDay());
    EXPECT_EQ(13, t.GetHour());
    EXPECT_EQ(5, t.GetMinute());
    EXPECT_EQ(9, t.GetSecond());
    EXPECT_EQ(5, t.GetDayOfWeek()); // a Thursday; Sunday is 1

    // For %j, February 29 is day 31 + 29 = 60, padded to three digits.
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%Y-%m-%d %H:%M:%S", "2024-02-29 13:05:09"},
        {"%d/%m/%y %I%p", "29/02/24 01PM"},
        {"%A %B %j", "Thursday February 060"},
        {"100%% at %H", "100% at 13"},
        {"%Q and %", "%Q and %"}, // unknown and dangling specifiers stay as they are
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, t.Format(c.format)) << c.format;

    SYSTEMTIME st;
    ASSERT_TRUE(t.GetAsSystemTime(st));
    EXPECT_EQ(2024, st.wYear);
    // SYSTEMTIME counts from Sunday as 0, so the same Thursday is 4 here and 5 above.
    EXPECT_EQ(4, st.wDayOfWeek);
    EXPECT_EQ(t, CTime(st));

    CTime later = t + CTimeSpan(1, 2, 3, 4);
    // 86400 + 7200 + 180 + 4 seconds, which lands on March 1 at 15:08:13.
    EXPECT_EQ(93784, (later - t).GetTotalSeconds());
    EXPECT_EQ(3, later.GetMonth());
    EXPECT_EQ(1, later.GetDay());
    EXPECT_EQ(15, later.GetHour());
}

TEST(CTimeTest, FileTimesAndInvalidDates)
{
    // 2001-09-09 01:46:40 UTC = 1000000000 s.
    ULONGLONG ticks = 116444736000000000ULL + 1000000000ULL * 10000000ULL + 9999999ULL;
    // One tick is 100 ns. The count ends one tick short of the next second, so rounding up would
    // give 1000000001.
    FILETIME ft = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    CTime t(ft);
    EXPECT_EQ(1000000000, t.GetTime()) << "fractions of a second are dropped";
    EXPECT_STREQ("2001-09-09 01:46:40", t.FormatGmt("%Y-%m-%d %H:%M:%S"));
    FILETIME back;
    ASSERT_TRUE(t.GetAsFileTime(back));
    EXPECT_EQ(CTime(back), t);

    FILETIME zero = {0, 0};
    // A zero file time becomes 0 rather than a negative time.
    EXPECT_EQ(0, CTime(zero).GetTime());

    CTime bad(2024, 13, 1, 0, 0, 0);
    // Month 13 gives an invalid object whose getters answer 0 and whose Format answers an empty
    // string.
    EXPECT_FALSE(bad.IsValid());
    EXPECT_EQ(0, bad.GetYear());
    EXPECT_STREQ("", bad.Format("%Y"));

    CTime now = CTime::GetCurrentTime();
    EXPECT_GE(now.GetYear(), 2024);
}
