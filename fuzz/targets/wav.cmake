# The sound library's WAVE reader.
corv_fuzz(wav ${CORV_ROOT}/fuzz/wav_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/fmodex/src/decode/wav.cpp
  INCLUDES ${CORV_ROOT}/platform/fmodex/src)
