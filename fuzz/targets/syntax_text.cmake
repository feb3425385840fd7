corv_fuzz(syntax_text ${CORV_ROOT}/fuzz/syntax_text_fuzz.cpp
          SOURCES ${CORV_ROOT}/paneloft/widgets/syntaxedit/SyntaxText.cpp
          INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include)
