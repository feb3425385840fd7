corv_fuzz(resource_pack ${CORV_ROOT}/fuzz/resource_pack_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/mirelith/src/world/pack.cpp
          ${CORV_ROOT}/platform/mirelith/src/net/protocol.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/include)
