# World markup made inert for the HTML log.
corv_fuzz(log_markup ${CORV_ROOT}/fuzz/log_markup_fuzz.cpp
  SOURCES ${CORV_ROOT}/paneloft/views/text/InertMarkup.cpp
  INCLUDES ${CORV_ROOT}/paneloft)
