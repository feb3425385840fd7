#pragma once
// The profiler's tables without their windows: the procedure records and
// the network rows, their orders, cell texts, column widths and the text
// that Copy puts on the clipboard. Portable.
#include "mirelith/types.h"
#include "paneloft/api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace proftable {

// The in-place quicksort of both pages (median of three, the pivot kept at
// the end). order(a, b) < 0 when a comes first. Equal records may change
// places.
template <class T, class Order>
void QuickSort(std::vector<T>& rec, int first, int last, Order order)
{
    using std::swap;
    while (first < last) {
        const int mid = (first + last) / 2;
        if (order(rec[first], rec[last]) > 0)
            swap(rec[first], rec[last]);
        if (mid > first) {
            if (order(rec[last], rec[mid]) > 0)
                swap(rec[last], rec[mid]);
            if (order(rec[first], rec[last]) > 0)
                swap(rec[first], rec[last]);
        }
        int i = first, j = last - 1;
        while (i <= j) {
            while (i <= j && order(rec[i], rec[last]) <= 0)
                ++i;
            if (i > j)
                break;
            while (j >= i && order(rec[j], rec[last]) >= 0)
                --j;
            if (i > j)
                break;
            swap(rec[i], rec[j]);
            ++i;
            --j;
        }
        if (i < last) {
            swap(rec[i], rec[last]);
            QuickSort(rec, i + 1, last, order);
        }
        last = i - 1;
    }
}

// Case-insensitive comparison of 8-bit texts: -1, 0 or 1.
PANELOFT_API int CompareNoCase(const std::string& a, const std::string& b);

// ---- procedures ----

struct ProcRecord {
    std::string name;
    float selfCpu = 0, totalCpu = 0, realTime = 0;
    uint32_t calls = 0;
};

enum { PROC_NAME, PROC_SELF, PROC_TOTAL, PROC_REAL, PROC_CALLS, PROC_COLUMNS };

// The page's own copies of the core's records (names copied too).
PANELOFT_API std::vector<ProcRecord> CopyProcRecords(const ProfileInfo* records, int count);
PANELOFT_API int ProcOrder(const ProcRecord& a, const ProcRecord& b, int column, bool descending, bool average);
PANELOFT_API void SortProcs(std::vector<ProcRecord>& rec, int column, bool descending, bool average);
PANELOFT_API std::string ProcCell(const ProcRecord& r, int column, bool average);
// Column widths for a list of client width w: 40% for the names, the rest
// dealt evenly to the four figures.
PANELOFT_API std::vector<int> ProcColumnWidths(int w);
PANELOFT_API std::string ProcCopyText(const std::vector<ProcRecord>& rec, bool average);

// ---- network ----

PANELOFT_API std::string NetworkUserLabel(const NetworkProfileInfo& r);
PANELOFT_API bool SameNetworkConnection(const NetworkProfileInfo& a, const NetworkProfileInfo& b);
// Plain labels (without case), then "IP: " labels by address, then "SID: "
// labels by number; "CID: " labels among the plain ones by number.
PANELOFT_API int CompareNetworkUsers(const std::string& a, const std::string& b);
PANELOFT_API std::string FormatByteValue(double value, int rate);
PANELOFT_API std::string FormatDuration(long seconds);

struct NetActivity {
    uint32_t in = 0, out = 0;
    int64_t time = 0;
};

struct NetRow {
    std::string user, type;
    int live = 0;
    uint32_t liveIn[3] = {}, liveOut[3] = {};
    int liveTime = 0;
    uint32_t closedIn[3] = {}, closedOut[3] = {};
    int closedTime = 0;
    int lastCount = 0;
    int newest = 0, samples = 0;
    int id = 0;
    double inSpeed = 0, outSpeed = 0;
    NetActivity activity[8];

    uint32_t TotalIn() const { return closedIn[0] + liveIn[0]; }
    uint32_t TotalOut() const { return closedOut[0] + liveOut[0]; }
    uint32_t TotalTime() const { return (uint32_t)closedTime + (uint32_t)liveTime; }
};

enum { NET_USER, NET_TYPE, NET_IN, NET_OUT, NET_TIME, NET_IN_SPEED, NET_OUT_SPEED, NET_COLUMNS };

// The rows kept across reports, in order of user label, then type.
class PANELOFT_API NetRows {
public:
    // frequency: counts per second of the counter (0: no speeds).
    explicit NetRows(int64_t frequency = 0) : m_frequency(frequency) {}
    // Folds the report (the records are changed in place) and merges it into
    // the rows; now is the time() of the report, counter the counter's value.
    // True when any row changed.
    bool Merge(NetworkProfileInfo* records, int count, uint32_t now, int64_t counter);
    const std::vector<NetRow>& Rows() const { return m_rows; }
    int64_t Frequency() const { return m_frequency; }

private:
    int64_t m_frequency;
    std::vector<NetRow> m_rows;
    void Sample(NetRow& row, const NetworkProfileInfo& r, int64_t counter);
};

PANELOFT_API int NetOrder(const NetRow& a, const NetRow& b, int column, bool descending, bool average);
PANELOFT_API void SortNet(std::vector<NetRow>& rows, int column, bool descending, bool average);
PANELOFT_API std::string NetCell(const NetRow& r, int column, bool average);
// Widths for the client width w, each column keeping its share of the
// current widths; kept (>= 0) keeps that column and the next as they are.
PANELOFT_API std::vector<int> NetColumnWidths(const std::vector<int>& current, int w, int kept);
PANELOFT_API std::string NetCopyText(const std::vector<NetRow>& rows, bool average);

} // namespace proftable
