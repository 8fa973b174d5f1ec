# The sanitized clang trees of CI precompile the standard headers that nearly every file
# includes: instrumented builds spend much of their time on them otherwise. The header is made
# twice, once for the libraries and once for the test programs (with GoogleTest's headers, at the
# tests' -O0), and every library and test program uses one of the two: made once a target, it was
# some 80 compiles of the same header in each build, in each new clone too, since a precompiled
# header is served from the compiler cache only to the folder it was made in
# (scripts/ccache-launcher.sh). The plain trees build without, so a file that forgets an include
# still fails there.
set(corvane_common_headers <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <list> <map> <memory> <sstream> <string> <unordered_map> <utility> <vector>)
if(corvane_sanitizers AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(corvane_precompiled ON)
else()
  set(corvane_precompiled OFF)
endif()
# The two targets that make the headers; called once GoogleTest has been found. Each is built
# with the compile options of the targets that use its header: the libraries' (position
# independent) and the test programs' (programs, -O0, testPaths.h first), as clang refuses a
# precompiled header made with other code generation options.
function(corvane_precompiled_headers)
  if(NOT corvane_precompiled)
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/precompiled)
  file(CONFIGURE OUTPUT ${dir}/library.cpp CONTENT "// The libraries' precompiled header is made with this file's options.\n")
  add_library(corvane_precompiled_library OBJECT ${dir}/library.cpp)
  set(headers ${corvane_common_headers})
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(corvane_precompiled_library PRIVATE ${headers})
  if(CORVANE_TESTS)
    file(CONFIGURE OUTPUT ${dir}/tests.cpp CONTENT "// The test programs' precompiled header is made with this program's options.\nint main() { return 0; }\n")
    add_executable(corvane_precompiled_tests ${dir}/tests.cpp)
    target_link_libraries(corvane_precompiled_tests PRIVATE GTest::gtest GTest::gmock)
    target_compile_options(corvane_precompiled_tests PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/testPaths.h -O0)
    set(test_headers ${corvane_common_headers} <gtest/gtest.h> <gmock/gmock.h>)
    list(TRANSFORM test_headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM test_headers APPEND ">")
    target_precompile_headers(corvane_precompiled_tests PRIVATE ${test_headers})
  endif()
endfunction()
# corvane_precompile(<target> library|tests): the target uses that precompiled header. The header
# is made for C++ only, so the target's C sources compile without it (otherwise CMake would look
# for a C header that was never made).
function(corvane_precompile name kind)
  if(corvane_precompiled)
    get_target_property(sources ${name} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.c$")
    if(sources)
      set_source_files_properties(${sources} TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    target_precompile_headers(${name} REUSE_FROM corvane_precompiled_${kind})
  endif()
endfunction()

# CORVANE_UNITY_BATCH=<n> (the test command's trees): the sources of each library and test program
# are compiled <n> at a time as one file, in the order of their names. Every file of a folder
# includes much the same headers, and the templates and inline functions they define are parsed,
# instantiated and compiled once a batch instead of once a file: the trees build in about half the
# processor time. The file of a batch names its sources relative to the source folder, so the
# compiler cache serves it to every clone. Names at file scope (also in anonymous namespaces) must
# then differ between the sources of a folder. 0 or 1 (the default) compiles each file alone, as a
# developer's build does, where a file that forgets an include still fails.
set(CORVANE_UNITY_BATCH 0 CACHE STRING "Sources of a library or test program compiled as one file (0: each alone)")
# g++ warns of a class whose base lies in an anonymous namespace when the class is defined in an
# included file, as it would be in a header; in a batch every source is an included file (a test
# fixture and its tests), and the warning says nothing.
if(CORVANE_UNITY_BATCH MATCHES "^[0-9]+$" AND CORVANE_UNITY_BATCH GREATER 1 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()
# corvane_batched_sources(<var> <target> <sources>...): the sources to build <target> from, batched
# as above. C sources and, with batches off, every source are passed on as they are.
function(corvane_batched_sources var target)
  set(size "${CORVANE_UNITY_BATCH}")
  if(NOT size MATCHES "^[0-9]+$" OR size LESS 2)
    set(${var} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(result ${ARGN})
  list(FILTER result INCLUDE REGEX "\\.c$")
  set(sources ${ARGN})
  list(FILTER sources EXCLUDE REGEX "\\.c$")
  list(LENGTH sources total)
  math(EXPR last "${total} - 1")
  set(count 0)
  foreach(first RANGE 0 ${last} ${size})
    list(SUBLIST sources ${first} ${size} batch)
    list(LENGTH batch n)
    if(n EQUAL 1)
      list(APPEND result ${batch})
    elseif(n GREATER 1)
      set(content "// Made by the build: these sources of ${target}, compiled as one file.\n")
      foreach(member IN LISTS batch)
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${member})
        string(APPEND content "#include \"${rel}\"\n")
      endforeach()
      set(file ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_${count}.cpp)
      # Written only when it changes, so that configuring again rebuilds nothing.
      file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
      list(APPEND result ${file})
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# corvane_library(<name> [DEPS targets...] [PKG pkg-config modules...])
# Builds every .cpp of the calling folder into one static library; the folder's parent
# directory is the include root, so headers are included as "engine/core/simConsole.h".
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  corvane_batched_sources(srcs ${name} ${srcs})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  corvane_precompile(${name} library)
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

# corvane_test(<name> [DEPS targets...] [SERIAL patterns...] [PROGRAM patterns...]): every .cpp of
# the calling folder becomes one GoogleTest program; its tests are listed for ctest when ctest runs.
# The tests the SERIAL patterns name (ones that run several programs of their own on the real
# clock) run with no other test beside them, labelled "serial". The tests the PROGRAM patterns
# name start the whole simulator in the test's own process and fly or click through it; they are
# labelled "program". Each pattern is a GoogleTest filter pattern ("Suite.*", "Suite.Test").
function(corvane_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;SERIAL;PROGRAM" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  corvane_batched_sources(srcs ${name} ${srcs})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} corvane_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # CORVANE_SOURCE_DIR and CORVANE_PROGRAM_DIR name the tree's folders (tests/support/testPaths.h).
  target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/testPaths.h)
  corvane_precompile(${name} tests)
  # A test program's own code is glue around the libraries it tests: unoptimised it builds in
  # about half the time, the sanitizers check it as closely, and the libraries keep the tree's
  # optimisation.
  target_compile_options(${name} PRIVATE -O0)
  # SERIAL and PROGRAM tests run from the plain tree, where they take about a third of their
  # sanitized time, and every other test (each library's own) in the sanitized tree, where the
  # explorer also walks the whole program (scripts/test.sh). The plain tree builds the target
  # program_suites: every test program that holds such tests.
  if(ARG_SERIAL OR ARG_PROGRAM)
    set_property(GLOBAL APPEND PROPERTY corvane_program_suites ${name})
  endif()
  string(REPLACE ";" ":" ARG_SERIAL "${ARG_SERIAL}")
  string(REPLACE ";" ":" ARG_PROGRAM "${ARG_PROGRAM}")
  set(grouped "")
  if(ARG_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_SERIAL}"
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES RUN_SERIAL TRUE LABELS serial)
    list(APPEND grouped "${ARG_SERIAL}")
  endif()
  if(ARG_PROGRAM)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_PROGRAM}"
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS program)
    list(APPEND grouped "${ARG_PROGRAM}")
  endif()
  set(rest "")
  if(grouped)
    string(REPLACE ";" ":" grouped "${grouped}")
    set(rest "-${grouped}")
  endif()
  # An empty filter lists every test.
  if(CORVANE_SUITE_PROCESSES)
    corvane_suite_tests(${name} "${rest}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${rest}"
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()

# CORVANE_SUITE_PROCESSES=ON (the test command's sanitized trees): the tests of a test program that
# are neither "program" nor "serial" run up to eight of one suite in a process, as one ctest test
# named after the suite ("<Suite>", or "<Suite>#<k>" for its k-th group), instead of each in a
# process of its own. Starting an instrumented test program and ending it (loading and relocating
# it, the GL driver and LLVM, the leak check at exit) cost more processor time than most of its
# tests; grouped, the sanitized tests take about half the processor time. Every test still runs,
# in the order its program defines, and a failure or a sanitizer report fails its group. Each
# group writes GoogleTest's report of its tests into <tree>/gtest-results/, whose results and
# times the test command prints. OFF (the default) gives each test a ctest test and a process of
# its own.
option(CORVANE_SUITE_PROCESSES "ctest runs up to eight tests of a suite in one process" OFF)
set(corvane_suite_script ${CMAKE_CURRENT_LIST_DIR}/corvaneSuiteTests.cmake)
# corvane_suite_tests(<target> <filter>): lists the target's tests that the GoogleTest filter
# selects when ctest runs (as gtest_discover_tests' PRE_TEST mode does, again whenever the program
# is newer than the list) and adds a ctest test for each group (cmake/corvaneSuiteTests.cmake).
function(corvane_suite_tests target filter)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${base}_tests.cmake\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    set(corvane_suite_executable [==[$<TARGET_FILE:${target}>]==])\n"
    "    set(corvane_suite_working_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "    set(corvane_suite_filter [==[${filter}]==])\n"
    "    set(corvane_suite_per_process 8)\n"
    "    set(corvane_suite_results [==[${CMAKE_BINARY_DIR}/gtest-results]==])\n"
    "    set(corvane_suite_tests_file [==[${base}_tests.cmake]==])\n"
    "    set(corvane_suite_timeout 60)\n"
    "    include([==[${corvane_suite_script}]==])\n"
    "  endif()\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# corvane_path_constants(<target> <macro> <path> [<macro> <path>]...): each macro names a file or
# folder of this tree (which may hold generator expressions) in the target's code, as a
# "const char[]". The paths are written into a source file the build makes beside the target, and
# a header the build makes declares them: no compile command holds a path of this clone, so the
# compiler cache serves every clone of the sources alike (a path on the command line missed it
# for every file of the target in each new clone).
function(corvane_path_constants target)
  set(header "#pragma once\n")
  set(source "#include \"${target}_paths.h\"\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args macro value)
    string(APPEND header "extern const char corvanePath_${macro}[];\n#define ${macro} corvanePath_${macro}\n")
    string(APPEND source "const char corvanePath_${macro}[] = \"${value}\";\n")
  endwhile()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/paths)
  file(GENERATE OUTPUT ${dir}/${target}_paths.h CONTENT "${header}")
  file(GENERATE OUTPUT ${dir}/${target}_paths.cpp CONTENT "${source}")
  target_sources(${target} PRIVATE ${dir}/${target}_paths.cpp)
  target_compile_options(${target} PRIVATE "SHELL:-include ${dir}/${target}_paths.h")
endfunction()
