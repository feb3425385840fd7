# The command path's text rules of the client (history references, client
# commands, the ".winset" runner, command texts).
corv_fuzz(command_rules ${CORV_ROOT}/fuzz/command_rules_fuzz.cpp
  SOURCES ${CORV_ROOT}/corvelle/app/commands/CommandRules.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/elems.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/face.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/params.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/params_text.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/skin_text.cpp
          ${CORV_ROOT}/platform/mirelith/src/values.cpp
  INCLUDES ${CORV_ROOT}/corvelle ${CORV_ROOT}/platform/mirelith/include)
