corv_fuzz(link_command ${CORV_ROOT}/fuzz/link_command_fuzz.cpp
  SOURCES ${CORV_ROOT}/paneloft/views/link/LinkCommand.cpp
  INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include)
