# The profiler's network rows merged from a world's report.
corv_fuzz(profile_table ${CORV_ROOT}/fuzz/profile_table_fuzz.cpp
  SOURCES ${CORV_ROOT}/paneloft/dialogs/profile/ProfileTable.cpp
  INCLUDES ${CORV_ROOT}/paneloft ${CORV_ROOT}/paneloft/include ${CORV_ROOT}/platform/mirelith/include)
