/*
 * Turns raw profiler reports into sorted, formatted tables and into plain text for the clipboard.
 * Procedure records are copied, ordered by a chosen column and formatted one cell at a time.
 * Network reports go through NetRows::Merge, which folds records of one connection and updates
 * rows that live on between reports. Merge finds its rows by binary search, so they must stay in
 * order of user label, then type; sorting for display has to work on a copy. The cell functions
 * also feed the network copy text, so list and clipboard agree.
 */
#include "dialogs/profile/ProfileTable.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace proftable {

namespace {

// Compares instead of subtracting, so unsigned arguments such as sizes and counters cannot wrap
// into a wrong sign.
template <class T>
int Sign(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Declared apart from its body because GCC refuses an attribute in this place on a definition;
// with it the compiler checks the arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // Longer results are cut to 255 characters, so names of free length are joined outside this
    // function and only figures pass through it.
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    // compare() clamps the length to the text, so a text shorter than the prefix simply comes out
    // unequal.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string PadRight(const std::string& s, size_t width)
{
    // A text that is already too long is returned whole, so columns line up only if the width
    // covers the longest cell.
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string PadLeft(const std::string& s, size_t width)
{
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The number after a label's prefix; false when none is there.
bool LabelNumber(const std::string& s, size_t prefix, unsigned long long& n)
{
    // The text must be at least prefix characters long; the callers have matched the
    // five-character prefix before.
    const char* p = s.c_str() + prefix;
    // strtoull would skip blanks and take a sign, so the first character has to be a digit.
    if (!std::isdigit((unsigned char)*p))
        return false;
    n = std::strtoull(p, nullptr, 10);
    return true;
}

// Two labels of one numbered kind: by number, then (distinct texts that read
// as the same number) by text, so no two labels fall into one row.
int CompareNumbered(const std::string& a, const std::string& b, size_t prefix)
{
    // "CID: 9" comes before "CID: 10", which plain text order would reverse. "CID: 7" and "CID:
    // 07" are equal as numbers, so the text decides and they stay two rows. A label without a
    // number follows the numbered ones.
    unsigned long long na = 0, nb = 0;
    const bool ha = LabelNumber(a, prefix, na), hb = LabelNumber(b, prefix, nb);
    if (ha != hb)
        return ha ? -1 : 1;
    if (ha && na != nb)
        return na < nb ? -1 : 1;
    return Sign(a.compare(b), 0);
}

bool ReadAddress(const std::string& s, unsigned v[4])
{
    char tail = 0;
    return std::sscanf(s.c_str() + 4, "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &tail) == 4;
}

} // namespace

int CompareNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // tolower is defined only for unsigned char values and EOF, so bytes above 127 need the
        // cast.
        const int ca = std::tolower((unsigned char)a[i]), cb = std::tolower((unsigned char)b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With a common beginning the shorter text comes first.
    return Sign(a.size(), b.size());
}

// ---- procedures ----

std::vector<ProcRecord> CopyProcRecords(const ProfileInfo* records, int count)
{
    std::vector<ProcRecord> out;
    // A null array gives an empty table, and a null name becomes an empty one.
    for (int i = 0; records && i < count; ++i) {
        ProcRecord r;
        r.name = records[i].name ? records[i].name : "";
        r.selfCpu = records[i].selfCpu;
        r.totalCpu = records[i].totalCpu;
        r.realTime = records[i].realTime;
        r.calls = records[i].calls;
        out.push_back(r);
    }
    return out;
}

static float ProcValue(const ProcRecord& r, int column)
{
    // Every column other than self and total reads as real time, so callers must pass one of the
    // three time columns.
    return column == PROC_SELF ? r.selfCpu : column == PROC_TOTAL ? r.totalCpu : r.realTime;
}

int ProcOrder(const ProcRecord& a, const ProcRecord& b, int column, bool descending, bool average)
{
    int r = 0;
    switch (column) {
    case PROC_NAME: r = CompareNoCase(a.name, b.name); break;
    case PROC_SELF:
    case PROC_TOTAL:
    case PROC_REAL:
        if (!average) {
            r = Sign(ProcValue(a, column), ProcValue(b, column));
        } else {
            // The per-call averages compared without dividing.
            const double ca = a.calls ? a.calls : 1, cb = b.calls ? b.calls : 1;
            // The sign of cb * va - ca * vb is that of va / ca - vb / cb. With 6 over 3 calls
            // against 5 over 2, 2 * 6 - 3 * 5 = -3, so the average of 2 comes before 2.5. Equal
            // averages go by call count, and zero calls count as one.
            const double d = cb * ProcValue(a, column) - ca * ProcValue(b, column);
            r = d < 0 ? -1 : d > 0 ? 1 : Sign(a.calls, b.calls);
        }
        break;
    case PROC_CALLS: r = Sign(a.calls, b.calls); break;
    default: return 0;
    }
    return descending ? -r : r;
}

void SortProcs(std::vector<ProcRecord>& rec, int column, bool descending, bool average)
{
    // An empty table passes -1 as the last index, which ends QuickSort at once.
    QuickSort(rec, 0, (int)rec.size() - 1, [&](const ProcRecord& a, const ProcRecord& b) {
        return ProcOrder(a, b, column, descending, average);
    });
}

std::string ProcCell(const ProcRecord& r, int column, bool average)
{
    // A procedure without calls is divided by 1, so its average equals its total.
    const double calls = r.calls ? r.calls : 1;
    switch (column) {
    case PROC_NAME: return r.name;
    case PROC_SELF:
    case PROC_TOTAL:
    case PROC_REAL: {
        double v = ProcValue(r, column);
        return Format("%.3f", average ? v / calls : v);
    }
    case PROC_CALLS: return Format("%lu", (unsigned long)r.calls);
    default: return std::string();
    }
}

// Each figure column takes a rounded share of what is left, so the widths always add up to w. For
// 501 the names get 200, and the other 301 pixels are dealt as 75, 75, 76 and 75.
std::vector<int> ProcColumnWidths(int w)
{
    std::vector<int> widths;
    widths.push_back((int)(w * 0.4 + 0.5));
    int rest = w - widths[0];
    for (int n = 4; n >= 1; --n) {
        const int give = (rest + n / 2) / n;
        widths.push_back(give);
        rest -= give;
    }
    return widths;
}

std::string ProcCopyText(const std::vector<ProcRecord>& rec, bool average)
{
    // Starts at the length of "Proc Name", so the heading fits even when all names are shorter.
    size_t longest = 9;
    for (const ProcRecord& r : rec)
        longest = std::max(longest, r.name.size());
    const std::string title = average ? "Profile results (average time)" : "Profile results (total time)";
    // The 52 is four figure columns of 13 characters, a gap of 4 and a field of 9. With the
    // shortest name column the average title is indented by (9 + 52 - 30) / 2 = 15.
    const long pad = ((long)longest + 52 - (long)title.size()) / 2;
    std::string text = std::string(pad > 0 ? (size_t)pad : 0, ' ') + title + "\n";
    text += PadRight("Proc Name", longest) + "     Self CPU    Total CPU    Real Time        Calls\n";
    text += std::string(longest, '-') + "    ---------    ---------    ---------    ---------\n";
    for (const ProcRecord& r : rec) {
        // Only the three times are divided; the Calls column shows the full count in both modes.
        const double calls = average && r.calls ? r.calls : 1;
        text += PadRight(r.name, longest) +
                Format("    %9.3f    %9.3f    %9.3f    %9lu\n", r.selfCpu / calls, r.totalCpu / calls,
                       r.realTime / calls, (unsigned long)r.calls);
    }
    return text;
}

// ---- network ----

static bool Empty(const char* s) { return !s || !*s; }
static std::string Text(const char* s) { return s ? s : ""; }

// The first detail present names the user: name, address, then connection number.
// CompareNetworkUsers recognises the "IP: " and "CID: " prefixes, so a change here must be made
// there too.
std::string NetworkUserLabel(const NetworkProfileInfo& r)
{
    if (!Empty(r.name))
        return r.name;
    if (!Empty(r.address))
        return std::string("IP: ") + r.address;
    if (r.connectionId)
        return Format("CID: %lu", (unsigned long)r.connectionId);
    return "N/A";
}

bool SameNetworkConnection(const NetworkProfileInfo& a, const NetworkProfileInfo& b)
{
    // Merge marks a folded record with a null type, so this test also keeps it from matching
    // again.
    if (!a.type || !b.type || std::strcmp(a.type, b.type) != 0)
        return false;
    // The details are tried in the order the label uses. If either side has a name, the names
    // alone decide, so a named and an unnamed record differ even at one address. Null and empty
    // count as the same.
    if (!Empty(a.name) || !Empty(b.name))
        return Text(a.name) == Text(b.name);
    if (!Empty(a.address) || !Empty(b.address))
        return Text(a.address) == Text(b.address);
    return a.connectionId == b.connectionId;
}

int CompareNetworkUsers(const std::string& a, const std::string& b)
{
    if (a == b)
        return 0;
    // Plain and "CID: " labels share kind 0, so they mix in one alphabetical run.
    auto kind = [](const std::string& s) { return StartsWith(s, "IP: ") ? 1 : StartsWith(s, "SID: ") ? 2 : 0; };
    const int ka = kind(a), kb = kind(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    if (ka == 0) {
        // Letter case aside, so the numbered labels keep one place among the others.
        if (CompareNoCase(a.substr(0, 5), "CID: ") == 0 && CompareNoCase(b.substr(0, 5), "CID: ") == 0)
            return CompareNumbered(a, b, 5);
        return CompareNoCase(a, b);
    }
    if (ka == 2)
        return CompareNumbered(a, b, 5);
    // Addresses: four numbers, first to last; a label that is not an address
    // follows the addresses, and such labels compare by text.
    unsigned va[4], vb[4];
    const bool ha = ReadAddress(a, va), hb = ReadAddress(b, vb);
    if (ha != hb)
        return ha ? -1 : 1;
    if (ha)
        for (int i = 0; i < 4; ++i)
            if (va[i] != vb[i])
                return va[i] < vb[i] ? -1 : 1;
    return Sign(a.compare(b), 0);
}

std::string FormatByteValue(double value, int rate)
{
    static const double steps[] = {60, 60, 24};
    int time = 0;
    // Slow rates move from seconds to minutes, hours or days until they reach 1. A rate of 0.01
    // becomes 0.6 per minute, then 36 per hour, and reads "36.0 B/h". The limit of 3 keeps time
    // inside both steps and "smhd".
    if (value > 0 && rate)
        while (value < 1 && time < 3 && value > 0)
            value *= steps[time++];
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    const char c = "BKMGT"[unit];
    // At the top unit the value may pass 1,023: it is grouped by thousands
    // (and kept inside what the count can hold).
    if (!(value < 1e18))
        value = 1e18;
    const unsigned long long n = (unsigned long long)(value + 0.5);
    std::string text;
    // From 999.5 on, rounding gives four digits, so the value needs a comma: 1023 reads "1,023 B".
    if (value >= 999.5) {
        std::string digits = std::to_string(n);
        // Works from right to left, so an inserted comma never shifts a position still to come:
        // "1234567" becomes "1234,567", then "1,234,567".
        for (size_t at = digits.size() > 3 ? digits.size() - 3 : 0; at > 0; at = at > 3 ? at - 3 : 0)
            digits.insert(at, ",");
        text = digits + " " + c;
    } else if (unit == 0 && !rate) {
        text = Format("%lu B", (unsigned long)value);
    } else if (value >= 99.95) {
        text = Format("%llu %c", n, c);
    } else if (value >= 9.995) {
        text = Format("%.1f %c", value, c);
    } else {
        text = Format("%.2f %c", value, c);
    }
    if (rate) {
        text += '/';
        text += "smhd"[time];
    }
    return text;
}

std::string FormatDuration(long seconds)
{
    // Hours are not wrapped into days: 90061 seconds read "25:01:01".
    return Format("%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

static bool Closed(const NetworkProfileInfo& r) { return r.end != 0; }

void NetRows::Sample(NetRow& row, const NetworkProfileInfo& r, int64_t counter)
{
    // The eight slots form a ring, so the ninth sample overwrites the oldest. Merge counts back
    // from newest to find the earlier ones.
    row.newest = (row.newest + 1) % 8;
    row.activity[row.newest].in = r.in[0];
    row.activity[row.newest].out = r.out[0];
    row.activity[row.newest].time = counter;
}

bool NetRows::Merge(NetworkProfileInfo* records, int count, uint32_t now, int64_t counter)
{
    // Insertions below shift positions, so the sets of this pass remember ids instead. A new row
    // takes the current size as its id, which no other row has yet.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].id = (int)i;
    // Fold records of one connection and openness into the first of them.
    for (int k = 0; k < count; ++k) {
        NetworkProfileInfo& rk = records[k];
        if (!rk.type)
            continue;
        for (int j = 0; j < k; ++j) {
            NetworkProfileInfo& rj = records[j];
            if (!SameNetworkConnection(rk, rj) || Closed(rk) != Closed(rj))
                continue;
            // The null type takes the record out of the rest of this pass, as its figures now
            // belong to rj.
            rk.type = nullptr;
            rj.count = int32_t(uint32_t(rj.count) + uint32_t(rk.count));   // wraps like the counters
            for (int c = 0; c < 3; ++c) {
                rj.in[c] += rk.in[c];
                rj.out[c] += rk.out[c];
            }
            // Moving the start back by the folded record's duration makes the times add up. Closed
            // records from 100 to 130 and from 200 to 250 leave a start of 50, and 130 - 50 = 80
            // is 30 + 50.
            rj.start -= Closed(rk) ? rk.end - rk.start : now - rk.start;
            break;
        }
    }
    bool changed = false;
    std::set<int> goneClosed, nowLive;
    for (int k = 0; k < count; ++k) {
        const NetworkProfileInfo& r = records[k];
        if (!r.type)
            continue;
        const std::string label = NetworkUserLabel(r);
        const bool live = !Closed(r);
        // When the search fails, low is the place where the new row keeps the order.
        int low = 0, high = (int)m_rows.size() - 1, found = -1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            int c = CompareNetworkUsers(label, m_rows[(size_t)mid].user);
            if (c == 0)
                c = Sign(std::strcmp(r.type, m_rows[(size_t)mid].type.c_str()), 0);
            if (c == 0) {
                found = mid;
                break;
            }
            if (c < 0)
                high = mid - 1;
            else
                low = mid + 1;
        }
        if (found < 0) {
            NetRow row;
            row.user = label;
            row.type = r.type;
            row.live = live ? 1 : 0;
            row.id = (int)m_rows.size();
            if (live) {
                std::copy(r.in, r.in + 3, row.liveIn);
                std::copy(r.out, r.out + 3, row.liveOut);
                row.liveTime = (int)(now - r.start);
            } else {
                std::copy(r.in, r.in + 3, row.closedIn);
                std::copy(r.out, r.out + 3, row.closedOut);
                row.closedTime = (int)(r.end - r.start);
                row.lastCount = r.count;
            }
            // A first sample has nothing to be compared with, so the speeds stay 0 until the next
            // report.
            if (live && m_frequency) {
                Sample(row, r, counter);
                row.samples = 1;
            }
            m_rows.insert(m_rows.begin() + low, row);
            changed = true;
            continue;
        }
        // The reference holds only for this turn of the loop, since a later insertion may move the
        // rows.
        NetRow& row = m_rows[(size_t)found];
        if (!live) {
            // A closed record whose count has not grown brings nothing new, so the row, its live
            // figures included, stays as it is.
            if (r.count <= row.lastCount)
                continue;
            changed = true;
            if (row.live)
                goneClosed.insert(row.id);
            row.liveTime = 0;
            row.closedTime = (int)(r.end - r.start);
            std::copy(r.in, r.in + 3, row.closedIn);
            std::copy(r.out, r.out + 3, row.closedOut);
            row.lastCount = r.count;
            row.live = 0;
            std::fill(row.liveIn, row.liveIn + 3, 0u);
            std::fill(row.liveOut, row.liveOut + 3, 0u);
            row.inSpeed = row.outSpeed = 0;
            row.samples = 0;
            continue;
        }
        changed = true;
        nowLive.insert(row.id);
        row.liveTime = (int)(now - r.start);
        std::copy(r.in, r.in + 3, row.liveIn);
        std::copy(r.out, r.out + 3, row.liveOut);
        if (!m_frequency)
            continue;
        Sample(row, r, counter);
        // The row's older samples belong to an earlier connection, so the speeds start afresh.
        // row.live is raised only after the loop, which lets this test see the former state.
        if (!row.live) {
            row.inSpeed = row.outSpeed = 0;
            row.samples = 1;
            continue;
        }
        // Capped at the size of the ring; eight samples give seven pairs.
        row.samples = std::min(row.samples + 1, 8);
        if (row.samples <= 1)
            continue;
        double inRate = 0, outRate = 0;
        const int pairs = row.samples - 1;
        for (int p = 0; p < pairs; ++p) {
            // Adding 16 keeps the index from going negative, as % would keep the sign. With newest
            // 2 and seven pairs, the first pair is slots 11 % 8 = 3 and 12 % 8 = 4.
            const NetActivity& older = row.activity[(row.newest - pairs + p + 16) % 8];
            const NetActivity& newer = row.activity[(row.newest - pairs + p + 1 + 16) % 8];
            const int64_t ticks = newer.time - older.time;
            // Two samples at one counter value say nothing about the rate.
            if (ticks <= 0)
                continue;
            const double factor = (double)m_frequency / (double)ticks;
            // The unsigned difference survives a counter that wrapped: from 4294967290 to 10 it
            // gives 16.
            inRate += (double)(uint32_t)(newer.in - older.in) * factor;
            outRate += (double)(uint32_t)(newer.out - older.out) * factor;
        }
        row.inSpeed = inRate / pairs;
        row.outSpeed = outRate / pairs;
    }
    // Applied last, with the live set second, so a connection that was closed and is open again in
    // the same report ends up live.
    for (NetRow& row : m_rows) {
        if (goneClosed.count(row.id))
            row.live = 0;
        if (nowLive.count(row.id))
            row.live = 1;
    }
    return changed;
}

int NetOrder(const NetRow& a, const NetRow& b, int column, bool descending, bool average)
{
    int r = 0;
    switch (column) {
    case NET_USER: r = CompareNetworkUsers(a.user, b.user); break;
    case NET_TYPE: r = Sign(a.type.compare(b.type), 0); break;
    case NET_IN:
    case NET_OUT: {
        const uint32_t sa = column == NET_IN ? a.TotalIn() : a.TotalOut();
        const uint32_t sb = column == NET_IN ? b.TotalIn() : b.TotalOut();
        if (!average) {
            r = Sign(sa, sb);
        } else {
            // A time of zero counts as one second, which avoids a division by zero.
            const double ta = a.TotalTime() ? a.TotalTime() : 1, tb = b.TotalTime() ? b.TotalTime() : 1;
            r = Sign(sa / ta, sb / tb);
        }
        break;
    }
    case NET_TIME: r = Sign(a.TotalTime(), b.TotalTime()); break;
    case NET_IN_SPEED:
    case NET_OUT_SPEED:
        // Rows that are not live have no speed and follow the live ones. The negation at the end
        // covers this case too, so in descending order they come first.
        if (!a.live && !b.live)
            r = 0;
        else if (!a.live)
            r = 1;
        else if (!b.live)
            r = -1;
        else
            r = column == NET_IN_SPEED ? Sign(a.inSpeed, b.inSpeed) : Sign(a.outSpeed, b.outSpeed);
        break;
    default: return 0;
    }
    return descending ? -r : r;
}

// Destroys the label order that Merge searches by, so it must be given a copy of the kept rows.
void SortNet(std::vector<NetRow>& rows, int column, bool descending, bool average)
{
    QuickSort(rows, 0, (int)rows.size() - 1,
              [&](const NetRow& a, const NetRow& b) { return NetOrder(a, b, column, descending, average); });
}

std::string NetCell(const NetRow& r, int column, bool average)
{
    const double time = r.TotalTime() ? r.TotalTime() : 1;
    switch (column) {
    case NET_USER: return r.user;
    case NET_TYPE: return r.type;
    case NET_IN:
    case NET_OUT: {
        const uint32_t sum = column == NET_IN ? r.TotalIn() : r.TotalOut();
        // An average is a rate and gets a time suffix: 3000 bytes in 60 seconds read "50.0 B/s".
        return average ? FormatByteValue(sum / time, 1) : FormatByteValue(sum, 0);
    }
    case NET_TIME: return FormatDuration((long)r.TotalTime());
    case NET_IN_SPEED: return r.live ? FormatByteValue(r.inSpeed, 1) : std::string();
    case NET_OUT_SPEED: return r.live ? FormatByteValue(r.outSpeed, 1) : std::string();
    default: return std::string();
    }
}

// Each share is taken from the width and sum still left, so rounding errors do not pile up. Widths
// 50, 30 and 20 scaled to 201 become 101, 60 and 40.
std::vector<int> NetColumnWidths(const std::vector<int>& current, int w, int kept)
{
    std::vector<int> out(current);
    const int n = (int)current.size();
    long sum = 0;
    for (int c : current)
        sum += c;
    auto isKept = [&](int i) { return kept >= 0 && (i == kept || i == kept + 1); };
    long remW = w, remSum = sum;
    for (int i = 0; i < n; ++i)
        if (isKept(i)) {
            remW -= current[(size_t)i];
            remSum -= current[(size_t)i];
        }
    remW = std::max(remW, 0L);
    remSum = std::max(remSum, 0L);
    for (int i = 0; i < n; ++i) {
        if (isKept(i))
            continue;
        long give;
        if (i == n - 1)
            give = remW;
        else
            give = remSum ? (long)((double)current[(size_t)i] * remW / remSum + 0.5) : 1;
        give = std::min(give, remW);
        // No column shrinks below one pixel, so in a very narrow list the total can exceed w.
        if (give <= 0)
            give = 1;
        out[(size_t)i] = (int)give;
        remW = std::max(remW - give, 0L);
        remSum = std::max(remSum - current[(size_t)i], 0L);
    }
    return out;
}

std::string NetCopyText(const std::vector<NetRow>& rows, bool average)
{
    static const char* heads[NET_COLUMNS] = {"User", "Type", "In", "Out", "Time", "In (speed)", "Out (speed)"};
    std::vector<std::vector<std::string>> cells;
    // The headings are measured as row 0, so no column is narrower than its title.
    cells.emplace_back(heads, heads + NET_COLUMNS);
    for (const NetRow& r : rows) {
        std::vector<std::string> line;
        for (int c = 0; c < NET_COLUMNS; ++c)
            line.push_back(NetCell(r, c, average));
        cells.push_back(line);
    }
    size_t width[NET_COLUMNS] = {};
    for (const auto& line : cells)
        for (int c = 0; c < NET_COLUMNS; ++c)
            width[c] = std::max(width[c], line[(size_t)c].size());
    // In and Out share one width, as do the two speeds, so each pair lines up alike.
    width[NET_IN] = width[NET_OUT] = std::max(width[NET_IN], width[NET_OUT]);
    width[NET_IN_SPEED] = width[NET_OUT_SPEED] = std::max(width[NET_IN_SPEED], width[NET_OUT_SPEED]);
    // Six gaps of two spaces between the seven columns.
    size_t total = 12;
    for (size_t w : width)
        total += w;
    const std::string title =
        average ? "Network profile results (average time)" : "Network profile results (total time)";
    const long pad = ((long)total - (long)title.size()) / 2;
    std::string text = std::string(pad > 0 ? (size_t)pad : 0, ' ') + title + "\n\n";
    auto lineOf = [&](const std::vector<std::string>& line) {
        std::string s;
        for (int c = 0; c < NET_COLUMNS; ++c) {
            if (c)
                s += "  ";
            s += c <= NET_TYPE ? PadRight(line[(size_t)c], width[c]) : PadLeft(line[(size_t)c], width[c]);
        }
        return s + "\n";
    };
    text += lineOf(cells[0]);
    // The dashes go through lineOf like a data row, which keeps them aligned with the columns.
    std::vector<std::string> rule;
    for (int c = 0; c < NET_COLUMNS; ++c)
        rule.push_back(std::string(width[c], '-'));
    text += lineOf(rule);
    for (size_t i = 1; i < cells.size(); ++i)
        text += lineOf(cells[i]);
    return text;
}

} // namespace proftable
