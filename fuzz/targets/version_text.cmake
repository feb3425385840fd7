# Version texts of files' version resources.
corv_fuzz(version_text ${CORV_ROOT}/fuzz/version_text_fuzz.cpp
  SOURCES ${CORV_ROOT}/paneloft/views/util/VersionText.cpp
  INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include)
