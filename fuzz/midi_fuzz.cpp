// MIDI files: tracks, running status, meta and system-exclusive events, tempo maps.
#include "decode/midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fmx::MidiSong song;
    if (fmx::ParseMidi(data, size, &song, nullptr)) {
        double last = 0;
        for (const fmx::MidiEvent& e : song.events) {
            if (e.ms < last)
                __builtin_trap();
            last = e.ms;
        }
    }
    return 0;
}
