# Element ids as the world names them, matched against the registered ones.
corv_fuzz(element_ids ${CORV_ROOT}/fuzz/element_ids_fuzz.cpp
  SOURCES ${CORV_ROOT}/corvelle/app/skin/ElemIds.cpp
  INCLUDES ${CORV_ROOT}/corvelle)
