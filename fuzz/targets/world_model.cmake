corv_fuzz(world_model ${CORV_ROOT}/fuzz/world_model_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/mirelith/src/world/model.cpp
          ${CORV_ROOT}/platform/mirelith/src/world/icons.cpp
          ${CORV_ROOT}/platform/mirelith/src/records.cpp
          ${CORV_ROOT}/platform/mirelith/src/net/protocol.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/include)
