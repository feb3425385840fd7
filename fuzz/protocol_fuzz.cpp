// World protocol decoder: arbitrary bytes, fed in uneven pieces, never crash the
// reader; every message it yields is valid, re-encodes to the same bytes'
// meaning, and passes through the order rules (world, client and pager) and
// the log formatter.
#include "mirelith/protocol.h"

#include <cstdlib>
#include <string>

using namespace mirelith::proto;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the piece size, so frames split at every offset.
    size_t piece = size_t(data[0] % 17) + 1;
    ++data;
    --size;
    FrameReader reader;
    Session world(Session::WORLD), client(Session::CLIENT);
    Session pager(Session::PAGER), pagerClient(Session::PAGER_CLIENT);
    for (size_t off = 0; off < size; off += piece) {
        size_t n = size - off < piece ? size - off : piece;
        reader.Feed(data + off, n);
        Message m;
        FrameReader::Result r;
        while ((r = reader.Next(m)) == FrameReader::MESSAGE) {
            if (!Valid(m))
                std::abort();
            std::string enc;
            if (!Encode(m, enc))
                std::abort();
            FrameReader again;
            again.Feed(enc.data(), enc.size());
            Message back;
            if (again.Next(back) != FrameReader::MESSAGE || back.type != m.type ||
                back.ints != m.ints || back.strings != m.strings || back.list != m.list)
                std::abort();
            (void)Describe(m);
            (void)world.Check(m);
            (void)client.Check(m);
            // The pager's order rules: a pager takes only what clients send
            // it, a client of the pager only what the pager sends.
            const bool toPager = pager.Check(m).empty(), fromPager = pagerClient.Check(m).empty();
            if (toPager && (m.type == MSG_PAGER_STATE || m.type == MSG_PAGER_ACK || m.type == MSG_OUTPUT))
                std::abort();
            if (fromPager && (m.type == MSG_PAGER_TEXT || m.type == MSG_COMMAND))
                std::abort();
        }
        if (r == FrameReader::FAILED && reader.Error().empty())
            std::abort();
    }
    std::string text(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
    std::string host;
    uint16_t port;
    if (ParseAddress(text, host, port) && (port == 0 || host.empty()))
        std::abort();
    return 0;
}
