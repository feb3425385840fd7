find_package(ZLIB REQUIRED)
corv_fuzz(zip_reader ${CORV_ROOT}/fuzz/zip_reader_fuzz.cpp
  SOURCES ${CORV_ROOT}/corvelle/app/package/ZipArchive.cpp ${CORV_ROOT}/corvelle/app/package/PackedId.cpp
  INCLUDES ${CORV_ROOT}/corvelle)
target_link_libraries(zip_reader_fuzz PRIVATE ZLIB::ZLIB)
