# Macro commands in their one-line form and the old macro script's conversion.
corv_fuzz(macro_text ${CORV_ROOT}/fuzz/macro_text_fuzz.cpp
          SOURCES ${CORV_ROOT}/paneloft/controls/macro/MacroText.cpp
                  ${CORV_ROOT}/corvelle/app/macros/ScriptConversion.cpp
          INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include ${CORV_ROOT}/corvelle)
