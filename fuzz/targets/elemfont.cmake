corv_fuzz(elemfont ${CORV_ROOT}/fuzz/elemfont_fuzz.cpp
          SOURCES ${CORV_ROOT}/paneloft/views/text/ElemFontParse.cpp
          INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include)
