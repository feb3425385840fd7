corv_fuzz(output_text ${CORV_ROOT}/fuzz/output_text_fuzz.cpp
  SOURCES ${CORV_ROOT}/corvelle/app/skin/OutputText.cpp
  INCLUDES ${CORV_ROOT}/corvelle)
