// The profiler's tables without windows: procedure orders (totals and
// averages), the quicksort, column widths, network labels and their order,
// byte and duration texts, folding and merging of network reports with their
// speeds, and the copy texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/profile/ProfileTable.h"

using namespace proftable;

namespace {

ProcRecord Proc(const char* name, float self, float total, float real, uint32_t calls)
{
    ProcRecord r;
    r.name = name;
    r.selfCpu = self;
    r.totalCpu = total;
    r.realTime = real;
    r.calls = calls;
    return r;
}

// Joins the names with single spaces, so a whole order can be compared as one string.
std::string Names(const std::vector<ProcRecord>& rec)
{
    std::string s;
    for (const ProcRecord& r : rec)
        s += (s.empty() ? "" : " ") + r.name;
    return s;
}

NetworkProfileInfo Net(const char* address, const char* name, const char* type, uint32_t id, int32_t count,
                       uint32_t start, uint32_t end, uint32_t in, uint32_t out)
{
    NetworkProfileInfo r = {};
    r.address = address;
    r.name = name;
    r.type = type;
    r.connectionId = id;
    r.count = count;
    r.start = start;
    r.end = end;
    r.in[0] = in;
    // The second slots get fixed values, so a sum over folded records shows how many were added:
    // two records give 2 in in[1].
    r.in[1] = 1;
    r.out[0] = out;
    r.out[1] = 2;
    return r;
}

} // namespace

TEST(ProcTable, SortsByColumnDirectionAndAverage)
{
    // alpha: 3 s in 3 calls; Beta: 2.5 s in 1 call; gamma: 0.5 s in no call
    // (taken as one); delta: 2 s in 2 calls, as long per call as alpha.
    const std::vector<ProcRecord> rec = {Proc("alpha", 1, 2, 3, 3), Proc("Beta", 4, 1, 2.5f, 1),
                                         Proc("gamma", 0, 0, 0.5f, 0), Proc("delta", 2, 2, 2, 2)};
    // Real time per call is 3/3 = 1 for alpha, 2.5 for Beta, 0.5 for gamma and 2/2 = 1 for delta.
    // The tie of alpha and delta is settled by their calls, 3 against 2, and turns with the
    // direction.
    struct Case {
        int column;
        bool descending, average;
        const char* order;
    } cases[] = {
        {PROC_REAL, true, false, "alpha Beta delta gamma"},   // a new page: real time, largest first
        {PROC_REAL, false, false, "gamma delta Beta alpha"},
        {PROC_REAL, true, true, "Beta alpha delta gamma"},    // equal averages: more calls first when descending
        {PROC_REAL, false, true, "gamma delta alpha Beta"},
        {PROC_SELF, true, false, "Beta delta alpha gamma"},
        {PROC_CALLS, true, true, "alpha delta Beta gamma"},   // calls are never divided
        {PROC_NAME, false, false, "alpha Beta delta gamma"},  // names without case
        {PROC_NAME, true, false, "gamma delta Beta alpha"},
    };
    for (const Case& c : cases) {
        // SortProcs works in place, so every case starts from a fresh copy in the original order.
        std::vector<ProcRecord> r = rec;
        SortProcs(r, c.column, c.descending, c.average);
        EXPECT_EQ(Names(r), c.order) << "column " << c.column << " desc " << c.descending << " avg " << c.average;
    }
    // An unknown column leaves every pair equal.
    EXPECT_EQ(ProcOrder(rec[0], rec[1], 9, true, false), 0);
}

TEST(ProcTable, TheQuicksortOrdersEveryInput)
{
    // A fixed seed repeats the same inputs on every run, so a failing round can be reproduced.
    std::srand(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<ProcRecord> rec;
        // Rounds 0, 13, 26 and 39 give the smallest sizes, 0, 1, 2 and 3 records; the others have
        // 1 to 200.
        const int n = round % 13 == 0 ? round / 13 : 1 + std::rand() % 200;
        // The values come from very small ranges, so long inputs are full of equal keys, and some
        // records have no calls.
        for (int i = 0; i < n; ++i)
            rec.push_back(Proc("p", float(std::rand() % 7), float(std::rand() % 5), float(std::rand() % 9),
                               uint32_t(std::rand() % 4)));
        // The periods 5, 2 and 3 share no factor, so the first 30 rounds already meet every mix of
        // column, direction and averaging.
        const int column = round % 5;
        const bool desc = round % 2 != 0, avg = round % 3 == 0;
        SortProcs(rec, column, desc, avg);
        // Comparing neighbours with the order used for sorting is enough, and starting at 1 makes
        // the loop do nothing for zero or one record. Equal neighbours pass, as no order is
        // promised between them.
        for (size_t i = 1; i < rec.size(); ++i)
            ASSERT_LE(ProcOrder(rec[i - 1], rec[i], column, desc, avg), 0) << "round " << round << " at " << i;
    }
}

TEST(ProcTable, CellsAndColumnWidths)
{
    const ProcRecord none = Proc("idle", 1.5f, 3, 4.25f, 0), some = Proc("walk", 1, 2, 3, 4);
    EXPECT_EQ(ProcCell(none, PROC_REAL, true), "4.250");   // no call: undivided
    // Taking no calls as one applies only to the divisor; the cell still shows the real count.
    EXPECT_EQ(ProcCell(none, PROC_CALLS, true), "0");
    EXPECT_EQ(ProcCell(some, PROC_SELF, true), "0.250");
    EXPECT_EQ(ProcCell(some, PROC_TOTAL, false), "2.000");
    // Includes widths 0 and 1, where there is not a pixel for each column, and widths that do not
    // divide evenly.
    for (int w : {0, 1, 5, 101, 286, 500, 1919}) {
        std::vector<int> c = ProcColumnWidths(w);
        ASSERT_EQ(c.size(), 5u);
        // The first column gets 40 percent, rounded to the nearest pixel: 286 * 0.4 = 114.4 gives
        // 114. The other four share what is left.
        EXPECT_EQ(c[0], int(w * 0.4 + 0.5)) << w;
        int sum = 0;
        for (int x : c)
            sum += x;
        EXPECT_EQ(sum, w) << w;
        for (int i = 2; i < 5; ++i)
            EXPECT_LE(std::abs(c[i] - c[1]), 1) << w;
    }
    // 101 * 0.4 = 40.4 gives 40 and leaves 61 for four columns: 15 each and one spare pixel, which
    // lands in the fourth column.
    EXPECT_EQ(ProcColumnWidths(101), (std::vector<int>{40, 15, 15, 16, 15}));
}

TEST(ProcTable, CopyText)
{
    // No records: title, heading and rule, 9 + 52 characters wide.
    const std::string empty = ProcCopyText({}, false);
    // The title is centred over the table: it has 28 characters, and (61 - 28) / 2 rounds down to
    // 16 spaces.
    EXPECT_EQ(empty, std::string(16, ' ') + "Profile results (total time)\n"
                     "Proc Name     Self CPU    Total CPU    Real Time        Calls\n"
                     "---------    ---------    ---------    ---------    ---------\n");
    const std::string text = ProcCopyText({Proc("a-long-procedure", 1, 2, 3, 4), Proc("x", 0, 0, 1, 0)}, true);
    // The 16-character name widens the table to 16 + 52 = 68, so the 30-character title is
    // indented by (68 - 30) / 2 = 19.
    EXPECT_EQ(text.substr(0, text.find('\n')), std::string(19, ' ') + "Profile results (average time)");
    EXPECT_NE(text.find("\na-long-procedure        0.250        0.500        0.750            4\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("\nx                       0.000        0.000        1.000            0\n"),
              std::string::npos) << text;
}

TEST(NetTable, LabelsAndTheirOrder)
{
    // The four lines walk down the fallbacks: name, then address, then a non-zero connection id,
    // then "N/A". Null and empty text both count as absent.
    EXPECT_EQ(NetworkUserLabel(Net("10.0.0.1", "Ann", "client", 3, 1, 0, 0, 0, 0)), "Ann");
    EXPECT_EQ(NetworkUserLabel(Net("10.0.0.1", "", "client", 3, 1, 0, 0, 0, 0)), "IP: 10.0.0.1");
    EXPECT_EQ(NetworkUserLabel(Net(nullptr, nullptr, "client", 42, 1, 0, 0, 0, 0)), "CID: 42");
    EXPECT_EQ(NetworkUserLabel(Net("", "", "client", 0, 1, 0, 0, 0, 0)), "N/A");
    struct Case {
        const char *a, *b;
        int order;
    } cases[] = {
        {"alice", "Bob", -1},           {"Bob", "alice", 1},
        {"zed", "IP: 1.2.3.4", -1},     {"IP: 1.2.3.4", "SID: 1", -1},  {"SID: 1", "zed", 1},
        {"IP: 10.0.0.2", "IP: 10.0.0.10", -1}, {"IP: 9.255.0.0", "IP: 10.0.0.0", -1},
        {"IP: 1.2.3.4", "IP: 1.2.3.4", 0},     {"IP: 1.2.3.4", "IP: somewhere", -1},
        {"SID: 9", "SID: 10", -1},      {"SID: 10", "SID: 9", 1},
        {"CID: 9", "CID: 10", -1},      {"CID: 100", "CID: 20", 1},     {"Bob", "CID: 1", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareNetworkUsers(c.a, c.b), c.order) << c.a << " / " << c.b;
    // Same connection: by name, else address, else id; types must match.
    EXPECT_TRUE(SameNetworkConnection(Net("1", "Ann", "client", 1, 1, 0, 0, 0, 0), Net("2", "Ann", "client", 2, 1, 0, 0, 0, 0)));
    EXPECT_FALSE(SameNetworkConnection(Net("1", "Ann", "client", 1, 1, 0, 0, 0, 0), Net("1", "Ann", "file", 1, 1, 0, 0, 0, 0)));
    // A null name equals an empty one, so both records fall through to the address, and their
    // different ids no longer matter.
    EXPECT_TRUE(SameNetworkConnection(Net("1.1.1.1", nullptr, "client", 1, 1, 0, 0, 0, 0), Net("1.1.1.1", "", "client", 2, 1, 0, 0, 0, 0)));
    // With neither name nor address the ids decide, and 1 is not 2.
    EXPECT_FALSE(SameNetworkConnection(Net(nullptr, nullptr, "client", 1, 1, 0, 0, 0, 0), Net("", "", "client", 2, 1, 0, 0, 0, 0)));
    // A record without a type matches nothing, not even an equal one. Merge clears the type of a
    // record it has folded away, so such a record cannot match again.
    EXPECT_FALSE(SameNetworkConnection(Net("", "", nullptr, 1, 1, 0, 0, 0, 0), Net("", "", nullptr, 1, 1, 0, 0, 0, 0)));
}

TEST(NetTable, ByteAndDurationTexts)
{
    const double K = 1024, T = K * K * K * K;
    // The unit changes at 1024, not at 1000, so 1000 is still "1,000 B" and 1023 K stays in K.
    // Scaled values show three digits, as in 1.50, 10.0 and 100. T is the largest unit here, so
    // bigger amounts just grow with thousands separators.
    struct Case {
        double value;
        // 1 marks the value as bytes per second. Below one byte a second the time unit grows until
        // the number is readable: 0.5 * 60 = 30.0 B/m, 1/3600 is 1.00 B/h, and half a byte a day
        // stays 0.50 B/d. Zero keeps B/s.
        int rate;
        const char* text;
    } cases[] = {
        {0, 0, "0 B"},           {999, 0, "999 B"},        {1000, 0, "1,000 B"},      {1024, 0, "1.00 K"},
        {1536, 0, "1.50 K"},     {10 * K, 0, "10.0 K"},    {100 * K, 0, "100 K"},     {1023 * K, 0, "1,023 K"},
        {5 * K * K, 0, "5.00 M"}, {3 * T, 0, "3.00 T"},    {5000 * T, 0, "5,000 T"},  {123456 * T, 0, "123,456 T"}, {1234567 * T, 0, "1,234,567 T"},
        {0.5, 1, "30.0 B/m"},    {2048, 1, "2.00 K/s"},    {12.5, 1, "12.5 B/s"},     {0, 1, "0.00 B/s"},
        {1.0 / 3600, 1, "1.00 B/h"}, {1.0 / (2 * 86400), 1, "0.50 B/d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatByteValue(c.value, c.rate), c.text) << c.value << " rate " << c.rate;
    EXPECT_EQ(FormatDuration(3665), "1:01:05");
    EXPECT_EQ(FormatDuration(0), "0:00:00");
    // Hours run on past 24; there is no day part.
    EXPECT_EQ(FormatDuration(90000), "25:00:00");
}

TEST(NetTable, OpenRecordsOfOneConnectionFoldIntoOneRow)
{
    NetRows rows;
    // The numbers after the type are id, count, start, end, in and out. An end of 0 marks a
    // connection still open, so the first record is closed and the other two are open.
    NetworkProfileInfo r[] = {Net("", "Ann", "client", 3, 2, 100, 160, 1000, 10),
                              Net("", "Ann", "client", 1, 1, 100, 0, 300, 30),
                              Net("", "Ann", "client", 2, 1, 150, 0, 200, 20)};
    // The third argument is the present time, which stands in for the missing end of open records.
    // Merge also alters the array it is given, as the next checks show.
    ASSERT_TRUE(rows.Merge(r, 3, 200, 0));
    EXPECT_EQ(r[2].type, nullptr);   // folded into the first open one
    EXPECT_NE(r[1].type, nullptr);   // an open record is not folded into a closed one
    ASSERT_EQ(rows.Rows().size(), 1u);
    const NetRow& row = rows.Rows()[0];
    EXPECT_EQ(row.user, "Ann");
    // Two open records were folded, yet live is 1: it tells that the row is open and does not
    // count connections.
    EXPECT_EQ(row.live, 1);
    // 300 + 200 from the two open records; the closed record's 1000 stays out of it.
    EXPECT_EQ(row.liveIn[0], 500u);
    EXPECT_EQ(row.liveIn[1], 2u);
    EXPECT_EQ(row.liveOut[0], 50u);
    // Measured up to the time 200: 200 - 100 for one record and 200 - 150 for the other.
    EXPECT_EQ(row.liveTime, 100 + 50);   // both connections' durations
    EXPECT_EQ(row.closedIn[0], 1000u);   // the closed record's totals are kept beside
    EXPECT_EQ(row.closedTime, 60);
}

TEST(NetTable, AClosedRecordIsTakenOnlyWithAHigherCount)
{
    NetRows rows;
    NetworkProfileInfo open[] = {Net("", "Bo", "client", 1, 1, 100, 0, 10, 10)};
    ASSERT_TRUE(rows.Merge(open, 1, 110, 0));
    ASSERT_EQ(rows.Rows()[0].live, 1);
    NetworkProfileInfo closed[] = {Net("", "Bo", "client", 1, 1, 100, 130, 40, 50)};
    // Count 1 is accepted because the open record with the same count did not use it up: only
    // closed records are held against the last count taken.
    ASSERT_TRUE(rows.Merge(closed, 1, 140, 0));
    const NetRow& row = rows.Rows()[0];
    EXPECT_EQ(row.live, 0);
    EXPECT_EQ(row.closedIn[0], 40u);
    // The live totals drop to zero on closing, so the same bytes do not stand in both places.
    EXPECT_EQ(row.liveIn[0], 0u);
    EXPECT_EQ(row.closedTime, 30);
    NetworkProfileInfo again[] = {Net("", "Bo", "client", 1, 1, 100, 130, 99, 99)};
    // Count 1 was taken already, so the larger totals are ignored and Merge returns false to say
    // that nothing changed.
    EXPECT_FALSE(rows.Merge(again, 1, 150, 0));
    EXPECT_EQ(rows.Rows()[0].closedIn[0], 40u);
    NetworkProfileInfo more[] = {Net("", "Bo", "client", 1, 2, 100, 170, 70, 80)};
    EXPECT_TRUE(rows.Merge(more, 1, 180, 0));
    // A closed record's totals replace the earlier ones: 70, not 40 + 70.
    EXPECT_EQ(rows.Rows()[0].closedIn[0], 70u);
    EXPECT_EQ(rows.Rows()[0].lastCount, 2);
}

TEST(NetTable, RowsAreKeptInLabelOrder)
{
    NetRows rows;
    NetworkProfileInfo r[] = {Net("", "zed", "client", 1, 1, 0, 0, 0, 0),
                              Net("10.0.0.10", "", "client", 2, 1, 0, 0, 0, 0),
                              Net(nullptr, nullptr, "client", 10, 1, 0, 0, 0, 0),
                              Net("10.0.0.2", "", "client", 3, 1, 0, 0, 0, 0),
                              Net(nullptr, nullptr, "client", 9, 1, 0, 0, 0, 0),
                              Net("", "Ann", "file", 4, 1, 0, 0, 0, 0),
                              Net("", "Ann", "client", 5, 1, 0, 0, 0, 0)};
    ASSERT_TRUE(rows.Merge(r, 7, 10, 0));
    std::string order;
    for (const NetRow& row : rows.Rows())
        order += row.user + "/" + row.type + ";";
    // "CID: " labels sort among the names by their letters, between Ann and zed, while "IP: "
    // labels follow all names. Rows with the same label are ordered by type, so Ann/client
    // precedes Ann/file.
    EXPECT_EQ(order, "Ann/client;Ann/file;CID: 9/client;CID: 10/client;zed/client;IP: 10.0.0.2/client;"
                     "IP: 10.0.0.10/client;");
}

TEST(NetTable, SpeedsFromTheSecondReportOverTheLastSevenIntervals)
{
    // Ticks per second of the counter passed to Merge, so reports one f apart are one second
    // apart.
    const int64_t f = 1000;
    NetRows rows(f);
    uint32_t in = 0;
    // Sends the running total in, not an increase, and half of it as out. The row is returned by
    // value, so a result stays as it was when later reports change the table.
    auto report = [&](int64_t counter) {
        NetworkProfileInfo r[] = {Net("", "Cy", "client", 1, 1, 0, 0, in, in / 2)};
        rows.Merge(r, 1, 100, counter);
        return rows.Rows()[0];
    };
    EXPECT_EQ(report(0).inSpeed, 0.0);   // one sample: no speed yet
    in = 100;
    // 100 bytes more after 1000 ticks, which is one second.
    EXPECT_DOUBLE_EQ(report(f).inSpeed, 100.0);
    in = 200;
    report(2 * f);
    for (int k = 3; k <= 9; ++k) {
        in += 1000;
        report(k * f);
    }
    // Nine intervals so far: two at 100 B/s, then seven at 1,000 B/s.
    EXPECT_DOUBLE_EQ(rows.Rows()[0].inSpeed, 1000.0);
    EXPECT_DOUBLE_EQ(rows.Rows()[0].outSpeed, 500.0);
    // Ten reports were made but eight samples are held, just enough to bound seven intervals.
    EXPECT_EQ(rows.Rows()[0].samples, 8);
    // A report at the same counter value adds an interval of no length: the
    // speed stays finite.
    in += 500;
    const NetRow same = report(9 * f);
    EXPECT_TRUE(std::isfinite(same.inSpeed));
    // The speed is the mean of the interval speeds: six at 1,000 and the empty interval as 0, so
    // 6000 / 7, about 857. Dividing all bytes by all time would give 6500 / 6 instead.
    EXPECT_DOUBLE_EQ(same.inSpeed, 6000.0 / 7);
    // Without a counter there are no speeds at all.
    NetRows none(0);
    for (int k = 0; k < 3; ++k) {
        NetworkProfileInfo r[] = {Net("", "Cy", "client", 1, 1, 0, 0, uint32_t(k * 100), 0)};
        none.Merge(r, 1, 100, k * f);
    }
    EXPECT_EQ(none.Rows()[0].inSpeed, 0.0);
    // With a frequency of 0 no samples are stored either, however many reports come in.
    EXPECT_EQ(none.Rows()[0].samples, 0);
}

TEST(NetTable, OrdersCellsWidthsAndCopy)
{
    NetRows rows;
    // At time 100 Ann has been open for 100 s and Cy for 10 s, while Bo is closed after 50 s.
    NetworkProfileInfo r[] = {Net("", "Ann", "client", 1, 1, 0, 0, 2048, 100),
                              Net("", "Bo", "client", 2, 1, 0, 50, 4096, 10),
                              Net("", "Cy", "client", 3, 1, 90, 0, 512, 1)};
    ASSERT_TRUE(rows.Merge(r, 3, 100, 0));
    // A copy is sorted, so the table itself keeps its label order.
    std::vector<NetRow> d = rows.Rows();
    auto users = [&] {
        std::string s;
        for (const NetRow& x : d)
            s += x.user;
        return s;
    };
    SortNet(d, NET_IN, true, false);
    EXPECT_EQ(users(), "BoAnnCy");
    SortNet(d, NET_IN, true, true);   // per second: Ann 20.48, Bo 81.92, Cy 51.2
    EXPECT_EQ(users(), "BoCyAnn");
    SortNet(d, NET_IN_SPEED, false, false);   // a closed row is greater than any live one
    // Only the last place is checked, because Ann and Cy both have speed 0 after a single report.
    EXPECT_EQ(d.back().user, "Bo");
    SortNet(d, NET_USER, false, false);
    EXPECT_EQ(users(), "AnnBoCy");
    EXPECT_EQ(NetCell(d[0], NET_IN, false), "2.00 K");
    EXPECT_EQ(NetCell(d[0], NET_TIME, false), "0:01:40");
    EXPECT_EQ(NetCell(d[1], NET_IN_SPEED, false), "");   // closed: no speed
    // A live row without enough samples shows a zero speed, while the closed one above shows an
    // empty cell.
    EXPECT_EQ(NetCell(d[0], NET_IN_SPEED, false), "0.00 B/s");

    // Widths keep their shares and fill the width; kept columns stay.
    const std::vector<int> cur = {100, 50, 50, 50, 50, 50, 50};
    EXPECT_EQ(NetColumnWidths(cur, 800, -1), (std::vector<int>{200, 100, 100, 100, 100, 100, 100}));
    // Passing 2 holds columns 2 and 3 at 50 pixels, so the other five share the remaining 600.
    const std::vector<int> kept = NetColumnWidths(cur, 700, 2);
    EXPECT_EQ(kept[2], 50);
    EXPECT_EQ(kept[3], 50);
    int sum = 0;
    for (int w : kept)
        sum += w;
    EXPECT_EQ(sum, 700);
    // Seven columns cannot fit in 3 pixels; the minimum of one pixel each wins over filling the
    // width exactly.
    for (int w : NetColumnWidths(cur, 3, -1))
        EXPECT_GE(w, 1);

    const std::string text = NetCopyText(d, false);
    const size_t heading = text.find("\n\n") + 2;
    const std::string lines = text.substr(heading);
    EXPECT_EQ(lines.substr(0, lines.find('\n')), "User  Type        In     Out     Time   In (speed)  Out (speed)");
    EXPECT_NE(lines.find("\nAnn   client  2.00 K   100 B  0:01:40     0.00 B/s     0.00 B/s\n"), std::string::npos)
        << text;
    // The two empty speed cells are still padded to 13 characters each, which makes the 26 spaces
    // before the line end.
    EXPECT_NE(lines.find("\nBo    client  4.00 K    10 B  0:00:50" + std::string(26, ' ') + "\n"), std::string::npos)
        << text;
}
