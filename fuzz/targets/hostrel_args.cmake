# hostrel's command line and settings.
corv_fuzz(hostrel_args ${CORV_ROOT}/fuzz/hostrel_args_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/hostrel/src/settings.cpp
          ${CORV_ROOT}/platform/mirelith/src/net/protocol.cpp
  INCLUDES ${CORV_ROOT}/platform/hostrel/src ${CORV_ROOT}/platform/mirelith/include)
