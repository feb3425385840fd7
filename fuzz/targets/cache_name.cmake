corv_fuzz(cache_name ${CORV_ROOT}/fuzz/cache_name_fuzz.cpp
  SOURCES ${CORV_ROOT}/paneloft/views/cache/CacheName.cpp
  INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include)
