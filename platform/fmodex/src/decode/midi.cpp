/*
 * Turns a MIDI file held in memory into a list of channel messages stamped in milliseconds.
 * ParseMidi checks the header and walks the chunks, and ReadTrack appends each track's channel
 * messages, tempo changes and end marks to one shared list in ticks. That list is sorted by tick,
 * then converted in one pass in which tempo changes alter the scale. The conversion must come
 * after the sort, because a tempo change in one track governs the others.
 */
#include "decode/midi.h"

#include <algorithm>
#include <cstring>

namespace fmx {

namespace {

const size_t kMaxFile = 16u << 20;
const size_t kMaxEvents = 4u << 20;

struct Tick {
    uint64_t tick;
    uint32_t order;     // file order, for a stable merge
    uint32_t message;   // 0 for a tempo change
    uint32_t tempo;     // microseconds per quarter note
    bool end;
};

bool Fail(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

uint32_t Be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Reads a variable-length number, seven bits a byte, high bit set on all but the last: 0x81 0x00
// gives 1 << 7 | 0 = 128. Four bytes without an ending one, or running out of data, gives false; p
// has moved by then.
bool ReadVlq(const uint8_t*& p, const uint8_t* end, uint32_t* v)
{
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end)
            return false;
        uint8_t b = *p++;
        r = (r << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            *v = r;
            return true;
        }
    }
    return false;
}

// One track's events into ticks; a track cut short keeps what was read.
bool ReadTrack(const uint8_t* p, const uint8_t* end, uint64_t startTick, std::vector<Tick>& out, uint32_t& order,
               uint64_t* lastTick)
{
    uint64_t tick = startTick;
    uint8_t running = 0;
    while (p < end) {
        uint32_t delta;
        if (!ReadVlq(p, end, &delta))
            break;
        tick += delta;
        if (p >= end)
            break;
        uint8_t status = *p;
        if (status & 0x80) {
            ++p;
        } else if (running) {
            status = running;
        } else {
            // A data byte with no status to repeat cannot be decoded, so the whole file is
            // refused.
            return false;
        }
        if (status == 0xFF) {
            running = 0;
            if (p >= end)
                break;
            uint8_t type = *p++;
            uint32_t len;
            // The length is checked against the bytes left before p moves, so p cannot pass end.
            if (!ReadVlq(p, end, &len) || len > (size_t)(end - p))
                break;
            if (type == 0x51 && len == 3) {
                uint32_t tempo = (uint32_t)p[0] << 16 | p[1] << 8 | p[2];
                // ParseMidi takes a tick with neither message nor tempo as no change, so a zero
                // tempo becomes 1 to stay one.
                if (tempo == 0)
                    tempo = 1;
                out.push_back(Tick{tick, order++, 0, tempo, false});
            } else if (type == 0x2F) {
                out.push_back(Tick{tick, order++, 0, 0, true});
                *lastTick = std::max(*lastTick, tick);
                return true;
            }
            p += len;
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            uint32_t len;
            if (!ReadVlq(p, end, &len) || len > (size_t)(end - p))
                break;
            p += len;
        } else if (status >= 0xF1) {
            // System common or real-time bytes do not belong in files: skip the byte.
            running = 0;
        } else {
            running = status;
            // 0xC0 and 0xD0 messages carry one data byte, the other channel messages two.
            int n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if ((size_t)(end - p) < (size_t)n)
                break;
            // Note on 0x90, 0x3C, 0x64 packs to 0x00643C90. The masks keep a stray high bit out of
            // the field above.
            uint32_t msg = status | (uint32_t)(p[0] & 0x7F) << 8;
            if (n == 2)
                msg |= (uint32_t)(p[1] & 0x7F) << 16;
            p += n;
            if (out.size() >= kMaxEvents)
                return false;
            out.push_back(Tick{tick, order++, msg, 0, false});
        }
        *lastTick = std::max(*lastTick, tick);
    }
    return true;
}

} // namespace

bool ParseMidi(const uint8_t* data, size_t size, MidiSong* out, std::string* error)
{
    out->events.clear();
    out->lengthMs = 0;
    if (size > kMaxFile)
        return Fail(error, "file too large");
    if (size < 14 || memcmp(data, "MThd", 4) != 0)
        return Fail(error, "not a MIDI file");
    uint32_t hlen = Be32(data + 4);
    // The size is at least 14 here, so size - 8 cannot wrap.
    if (hlen < 6 || hlen > size - 8)
        return Fail(error, "bad header");
    unsigned format = data[8] << 8 | data[9];
    unsigned tracks = data[10] << 8 | data[11];
    int16_t division = (int16_t)(data[12] << 8 | data[13]);
    if (format > 2 || division == 0)
        return Fail(error, "unsupported header");
    std::vector<Tick> ticks;
    uint32_t order = 0;
    uint64_t lastTick = 0, formatTwoStart = 0;
    size_t off = 8 + (size_t)hlen;
    unsigned found = 0;
    while (found < tracks && off + 8 <= size) {
        uint32_t len = Be32(data + off + 4);
        size_t body = off + 8;
        size_t avail = size - body;
        size_t use = len < avail ? len : avail;
        if (memcmp(data + off, "MTrk", 4) == 0) {
            uint64_t trackLast = 0;
            // Format 2 tracks are played one after another, each starting at the furthest tick
            // reached so far; in the other formats they overlap from tick 0.
            uint64_t start = format == 2 ? formatTwoStart : 0;
            // ReadTrack reports both failures as false, so the list's size tells them apart.
            if (!ReadTrack(data + body, data + body + use, start, ticks, order, &trackLast))
                return Fail(error, ticks.size() >= kMaxEvents ? "too many events" : "bad track data");
            if (format == 2)
                formatTwoStart = std::max(formatTwoStart, trackLast);
            lastTick = std::max(lastTick, trackLast);
            ++found;
        }
        // A chunk that claims more than the file holds is the last one.
        if (use < len)
            break;
        off = body + use;
    }
    if (found == 0)
        return Fail(error, "no tracks");
    std::stable_sort(ticks.begin(), ticks.end(),
                     [](const Tick& a, const Tick& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    // Ticks to milliseconds through the tempo map (120 beats a minute until told).
    double msPerTick;
    bool metrical = division > 0;
    if (metrical) {
        msPerTick = 500000.0 / 1000.0 / division;
    } else {
        // The high byte is the negative frame rate, the low byte the ticks per frame: 0xE728 gives
        // 25 and 40, so 1000 / (25 * 40) = 1 ms a tick.
        int fps = -(division >> 8);
        int sub = division & 0xFF;
        if (fps <= 0 || sub <= 0)
            return Fail(error, "bad time-code division");
        msPerTick = 1000.0 / ((fps == 29 ? 29.97 : fps) * sub);
    }
    uint64_t lastChange = 0;
    double lastMs = 0;
    for (const Tick& t : ticks) {
        // Time is measured from the last tempo change. With division 500 a tick is 1 ms; a tempo
        // of 250000 at tick 1000 makes it 0.5 ms, so tick 1400 falls at 1000 + 400 * 0.5 = 1200
        // ms.
        double ms = lastMs + (double)(t.tick - lastChange) * msPerTick;
        if (t.message) {
            out->events.push_back(MidiEvent{ms, t.message});
        } else if (t.tempo && metrical) {
            lastMs = ms;
            lastChange = t.tick;
            msPerTick = t.tempo / 1000.0 / division;
        }
    }
    out->lengthMs = lastMs + (double)(lastTick - lastChange) * msPerTick;
    return true;
}

} // namespace fmx
