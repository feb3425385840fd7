# The saved window parameters: write and read back, and the id.param split.
corv_fuzz(saved_params ${CORV_ROOT}/fuzz/saved_params_fuzz.cpp
  SOURCES ${CORV_ROOT}/corvelle/app/skin/SavedParams.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/elems.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/face.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/params.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/params_text.cpp
          ${CORV_ROOT}/platform/mirelith/src/skin/skin_text.cpp
          ${CORV_ROOT}/platform/mirelith/src/values.cpp
  INCLUDES ${CORV_ROOT}/corvelle ${CORV_ROOT}/platform/mirelith/include)
