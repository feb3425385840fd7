# The sound library's MIDI file reader.
corv_fuzz(midi ${CORV_ROOT}/fuzz/midi_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/fmodex/src/decode/midi.cpp
  INCLUDES ${CORV_ROOT}/platform/fmodex/src)
