# The completion line's last word and the mouse commands' parameter texts.
corv_fuzz(mouse_text ${CORV_ROOT}/fuzz/mouse_text_fuzz.cpp
  SOURCES ${CORV_ROOT}/corvelle/app/mouse/MouseText.cpp
  INCLUDES ${CORV_ROOT}/corvelle)
