# The command lines of corvelle and orvane.
corv_fuzz(command_lines ${CORV_ROOT}/fuzz/command_lines_fuzz.cpp
  SOURCES ${CORV_ROOT}/corvelle/app/StartOptions.cpp
          ${CORV_ROOT}/platform/orvane/src/args.cpp
          ${CORV_ROOT}/platform/mirelith/src/net/protocol.cpp
  INCLUDES ${CORV_ROOT}/corvelle ${CORV_ROOT}/platform/orvane/src ${CORV_ROOT}/platform/mirelith/include)
