# The path guards of the core: world folder names, names kept inside their
# folder, and the plain picture names skins and worlds may give.
corv_fuzz(path_names ${CORV_ROOT}/fuzz/path_names_fuzz.cpp
  SOURCES ${CORV_ROOT}/platform/mirelith/src/pathname.cpp
  INCLUDES ${CORV_ROOT}/platform/mirelith/include)
