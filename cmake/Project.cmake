# Shared build helpers.

# Copy the MinGW runtime DLLs (and zlib) into the output folder.
function(corv_copy_runtime)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                  OUTPUT_VARIABLE stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
                  OUTPUT_VARIABLE gccs OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(dlls ${stdcxx} ${gccs}
      /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll
      /usr/x86_64-w64-mingw32/lib/zlib1.dll)
  foreach(f ${dlls})
    if(NOT EXISTS ${f})
      message(FATAL_ERROR "runtime DLL not found: ${f}")
    endif()
    file(COPY ${f} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endforeach()
endfunction()

# corv_test(NAME [PARALLEL] SOURCES... [LIBS libs...])
# A GoogleTest program run under Wine by ctest: one ctest entry per program.
# Programs share one X display, where windows of different programs would take
# each other's focus and activation, so each runs alone unless it is marked
# PARALLEL (no focus, activation or input depends on it).
function(corv_test name)
  cmake_parse_arguments(T "PARALLEL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE gtest gtest_main ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
                       ENVIRONMENT "CORV_SOURCE_DIR=Z:${CMAKE_SOURCE_DIR};CORV_BINARY_DIR=Z:${CMAKE_BINARY_DIR}")
  if(NOT T_PARALLEL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
