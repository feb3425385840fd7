# hostrel's matching of player commands against a world's patterns.
corv_fuzz(command_match ${CORV_ROOT}/fuzz/command_match_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/hostrel/src/world.cpp
          ${CORV_ROOT}/platform/mirelith/src/net/protocol.cpp
  INCLUDES ${CORV_ROOT}/platform/hostrel/src ${CORV_ROOT}/platform/mirelith/include)
