corv_fuzz(config ${CORV_ROOT}/fuzz/config_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/mirelith/src/config_file.cpp
          ${CORV_ROOT}/platform/mirelith/src/values.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/include ${CORV_ROOT}/platform/mirelith/src)
corv_fuzz(coretext ${CORV_ROOT}/fuzz/coretext_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/mirelith/src/url.cpp
          ${CORV_ROOT}/platform/mirelith/src/pathname.cpp
          ${CORV_ROOT}/platform/mirelith/src/stringeditor.cpp
          ${CORV_ROOT}/platform/mirelith/src/values.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/include)
corv_fuzz(macroscript ${CORV_ROOT}/fuzz/macroscript_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/mirelith/src/macro_script.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/src)
