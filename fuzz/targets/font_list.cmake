corv_fuzz(font_list ${CORV_ROOT}/fuzz/font_list_fuzz.cpp
          SOURCES ${CORV_ROOT}/paneloft/widgets/fontdlg/FontListText.cpp ${CORV_ROOT}/paneloft/views/text/ElemFontParse.cpp
          INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include)
