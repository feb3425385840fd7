corv_fuzz(skin ${CORV_ROOT}/fuzz/skin_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/mirelith/src/skin/elems.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/face.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/params.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/params_text.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/skin_text.cpp
          ${CORV_ROOT}/platform/mirelith/src/values.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/include)
