corv_fuzz(macro_keys ${CORV_ROOT}/fuzz/macro_keys_fuzz.cpp
          SOURCES ${CORV_ROOT}/paneloft/controls/macro/MacroKeys.cpp
          INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include)
