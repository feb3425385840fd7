#pragma once
// Standard MIDI file parsing (portable): formats 0, 1 and 2, running status,
// tempo changes, metrical and time-code divisions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fmx {

struct MidiEvent {
    double ms = 0;        // time from the start
    uint32_t message = 0; // status | data1 << 8 | data2 << 16
};

struct MidiSong {
    std::vector<MidiEvent> events;   // in time order
    double lengthMs = 0;             // the last event's time (end of track included)
};

// Caps: 16 MiB of file, 4 million channel events.
bool ParseMidi(const uint8_t* data, size_t size, MidiSong* out, std::string* error);

} // namespace fmx
