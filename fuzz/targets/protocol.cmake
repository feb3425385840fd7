corv_fuzz(protocol ${CORV_ROOT}/fuzz/protocol_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/mirelith/src/net/protocol.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/include)
