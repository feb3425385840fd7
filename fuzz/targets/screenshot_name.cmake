# The automatic screenshot names built from the world's title.
corv_fuzz(screenshot_name ${CORV_ROOT}/fuzz/screenshot_name_fuzz.cpp
  SOURCES ${CORV_ROOT}/corvelle/app/dialogs/ScreenshotName.cpp
  INCLUDES ${CORV_ROOT}/corvelle)
