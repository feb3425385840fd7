// The profiler's network rows from a world's report: whatever the peers'
// names, addresses and figures, merging keeps the rows in label order, the
// label order is a consistent order, speeds stay finite and every text is
// built without fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/profile/ProfileTable.h"

using namespace proftable;

namespace {

// Turns the fuzz bytes into numbers and texts. p and n move together, and reads past the end yield
// 0 or an empty string, so a short input still fills whole records.
struct Reader {
    const uint8_t* p;
    size_t n;
    // High byte first, from up to four bytes: with only 01 02 left the result is 258.
    uint32_t U()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4 && n; ++i, ++p, --n)
            v = v << 8 | *p;
        return v;
    }
    // The first byte sets a length of 0 to 23, then cut to what is left: 30 asks for 6 bytes and
    // gets 4 if only four remain.
    std::string S()
    {
        size_t len = n ? *p % 24 : 0;
        if (n) {
            ++p;
            --n;
        }
        len = len < n ? len : n;
        std::string s(reinterpret_cast<const char*>(p), len);
        p += len;
        n -= len;
        return s;
    }
};

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader r{data, size};
    NetRows rows(r.U() % 3 ? 1000 : 0);
    int64_t counter = 0;
    for (int report = 0; report < 4 && r.n; ++report) {
        const int count = int(r.U() % 8);
        std::vector<std::string> texts;
        // The records keep c_str() pointers into texts, so room for all three strings per record
        // is reserved first; a reallocation would move the strings and could leave those pointers
        // dangling.
        texts.reserve(size_t(count) * 3);
        std::vector<NetworkProfileInfo> recs(static_cast<size_t>(count));
        for (NetworkProfileInfo& rec : recs) {
            static const char* const prefixes[] = {"", "IP: ", "SID: ", "CID: "};
            texts.push_back(r.S());
            texts.push_back(prefixes[r.U() % 4] + r.S());
            texts.push_back(r.S());
            rec.address = texts[texts.size() - 3].c_str();
            rec.name = texts[texts.size() - 2].c_str();
            rec.type = r.U() % 5 ? texts.back().c_str() : nullptr;
            rec.connectionId = r.U();
            rec.count = int32_t(r.U());
            rec.start = r.U() % 100000;
            // Two remainders out of three give an end of 0; otherwise it lies 0 to 999 after
            // start.
            rec.end = r.U() % 3 ? 0 : rec.start + r.U() % 1000;
            for (int i = 0; i < 3; ++i) {
                rec.in[i] = r.U();
                rec.out[i] = r.U();
            }
        }
        counter += int64_t(r.U() % 3000);
        rows.Merge(recs.data(), count, 100000 + uint32_t(report), counter);
    }
    const std::vector<NetRow>& kept = rows.Rows();
    // Neighbours must strictly ascend by user, then by type, so two rows equal in both abort as
    // well.
    for (size_t i = 1; i < kept.size(); ++i) {
        int c = CompareNetworkUsers(kept[i - 1].user, kept[i].user);
        if (c == 0)
            c = Sign(std::strcmp(kept[i - 1].type.c_str(), kept[i].type.c_str()));
        if (c >= 0)
            abort();
    }
    for (const NetRow& a : kept) {
        if (!std::isfinite(a.inSpeed) || !std::isfinite(a.outSpeed))
            abort();
        // Swapping the operands must flip the sign; a row paired with itself must therefore
        // compare as 0.
        for (const NetRow& b : kept)
            if (Sign(CompareNetworkUsers(a.user, b.user)) != -Sign(CompareNetworkUsers(b.user, a.user)))
                abort();
    }
    std::vector<NetRow> shown = kept;
    const int column = int(r.U() % 8);
    SortNet(shown, column, r.U() % 2 != 0, r.U() % 2 != 0);
    NetCopyText(shown, true);
    for (const NetRow& row : shown)
        for (int c = 0; c < NET_COLUMNS; ++c)
            NetCell(row, c, false);
    double value;
    uint32_t bits[2] = {r.U(), r.U()};
    // Raw bits reach extreme doubles; NaN and infinity are skipped, and fabs drops the sign.
    std::memcpy(&value, bits, sizeof value);
    if (std::isfinite(value))
        FormatByteValue(std::fabs(value), int(r.U() % 2));
    return 0;
}
