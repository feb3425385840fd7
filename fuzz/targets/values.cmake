corv_fuzz(values ${CORV_ROOT}/fuzz/values_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/mirelith/src/values.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/include)
