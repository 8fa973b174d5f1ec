# The sanitized clang trees of CI precompile the standard headers that nearly every file
# includes, once per target: instrumented builds spend much of their time on them otherwise.
# The plain trees build without, so a file that forgets an include still fails there.
set(corvane_common_headers <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <list> <map> <memory> <sstream> <string> <unordered_map> <utility> <vector>)
function(corvane_precompile name)
  if(corvane_sanitizers AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(TRANSFORM ARGN PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM ARGN APPEND ">")
    target_precompile_headers(${name} PRIVATE ${ARGN})
  endif()
endfunction()

# corvane_library(<name> [DEPS targets...] [PKG pkg-config modules...])
# Builds every .cpp of the calling folder into one static library; the folder's parent
# directory is the include root, so headers are included as "engine/core/simConsole.h".
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  corvane_precompile(${name} ${corvane_common_headers})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  foreach(pkg ${ARG_PKG})
    string(MAKE_C_IDENTIFIER ${pkg} id)
    string(TOUPPER ${id} id)
    if(NOT TARGET PkgConfig::${id})
      pkg_check_modules(${id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(${name} PUBLIC PkgConfig::${id})
  endforeach()
endfunction()

# corvane_pkg(<module>) -> makes the imported target PkgConfig::<MODULE_ID> available.
function(corvane_pkg pkg)
  string(MAKE_C_IDENTIFIER ${pkg} id)
  string(TOUPPER ${id} id)
  if(NOT TARGET PkgConfig::${id})
    pkg_check_modules(${id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
  endif()
endfunction()

# corvane_program(<name> SOURCES ... DEPS ...): an executable staged into the program folder.
function(corvane_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CORVANE_PROGRAM_DIR})
endfunction()

# corvane_test(<name> [DEPS targets...] [SERIAL filter]): every .cpp of the calling folder becomes
# one GoogleTest program; its tests are listed for ctest when ctest runs. The tests the GoogleTest
# filter SERIAL names (ones that run several programs of their own on the real clock) run with no
# other test beside them.
function(corvane_test name)
  cmake_parse_arguments(ARG "" "SERIAL" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} corvane_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # CORVANE_SOURCE_DIR and CORVANE_PROGRAM_DIR name the tree's folders (tests/support/testPaths.h).
  target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/testPaths.h)
  corvane_precompile(${name} ${corvane_common_headers} <gtest/gtest.h> <gmock/gmock.h>)
  if(corvane_sanitizers)
    # A test program's own code is glue around the libraries it tests: unoptimised it builds in
    # about half the time and the sanitizers check it as closely.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(ARG_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_SERIAL}"
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_SERIAL}"
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
