# The key file's guest blocks, the saved-password table and the splash line.
corv_fuzz(login_text ${CORV_ROOT}/fuzz/login_text_fuzz.cpp
  SOURCES ${CORV_ROOT}/corvelle/app/login/LoginText.cpp
  INCLUDES ${CORV_ROOT}/corvelle)
