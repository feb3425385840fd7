corv_fuzz(tab_names ${CORV_ROOT}/fuzz/tab_names_fuzz.cpp
          SOURCES ${CORV_ROOT}/paneloft/controls/tab/TabNames.cpp
          INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include)
