corv_fuzz(world ${CORV_ROOT}/fuzz/world_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/hostrel/src/world.cpp
          ${CORV_ROOT}/platform/hostrel/src/game.cpp
          ${CORV_ROOT}/platform/mirelith/src/net/protocol.cpp
  INCLUDES ${CORV_ROOT}/platform/hostrel/src ${CORV_ROOT}/platform/mirelith/include)
