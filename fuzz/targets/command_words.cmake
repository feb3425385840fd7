corv_fuzz(command_words ${CORV_ROOT}/fuzz/command_words_fuzz.cpp
  SOURCES ${CORV_ROOT}/paneloft/views/util/CommandWords.cpp
  INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include)
