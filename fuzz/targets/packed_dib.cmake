# Packed device-independent bitmaps read into pixel blocks (clipboard, files).
corv_fuzz(packed_dib ${CORV_ROOT}/fuzz/packed_dib_fuzz.cpp
  SOURCES ${CORV_ROOT}/paneloft/views/picture/DibRead.cpp
  INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/platform/mirelith/include)
