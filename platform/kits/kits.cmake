# The kits compile into one object library that paneloft links, so their code
# lands in paneloft.dll and is exported from it (KITS_API, kits_api.h).
# Every kit's CMakeLists.txt includes this file, then adds its sources.
include_guard(GLOBAL)
add_library(paneloft_kits OBJECT)
target_include_directories(paneloft_kits PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The objects end up inside paneloft: export as paneloft does.
target_compile_definitions(paneloft_kits PRIVATE PANELOFT_BUILD)
target_link_libraries(paneloft_kits PUBLIC classlib comctl32)
