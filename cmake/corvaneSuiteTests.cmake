# Run by ctest, from the include file that corvane_suite_tests (cmake/corvane.cmake) writes, when
# the test program is newer than its list of tests: asks the program for its tests, as GoogleTest's
# own discovery does, and writes one ctest test for each group of at most <per process> tests of a
# suite, in the order the program defines them. A group runs in one process of the program:
#   <Suite>          the whole suite, when it has no more tests than one process takes;
#   <Suite>#<k>      its k-th group otherwise.
# Each process writes GoogleTest's report of its tests (<results>/<name>.xml, '/' as '_'), from
# which the test command takes each test's result and time.
# Input variables: corvane_suite_executable, corvane_suite_working_dir, corvane_suite_filter (a
# GoogleTest filter for the listing; may be empty), corvane_suite_per_process,
# corvane_suite_results, corvane_suite_tests_file, corvane_suite_timeout.

set(listing_args --gtest_list_tests)
if(corvane_suite_filter)
  list(APPEND listing_args "--gtest_filter=${corvane_suite_filter}")
endif()
execute_process(COMMAND "${corvane_suite_executable}" ${listing_args}
                WORKING_DIRECTORY "${corvane_suite_working_dir}"
                TIMEOUT ${corvane_suite_timeout}
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE listing_errors
                RESULT_VARIABLE listing_result)
if(NOT listing_result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${corvane_suite_executable} failed (${listing_result}):\n"
                      "${listing}${listing_errors}")
endif()

# "Suite." and "  Test" lines; a parameterised suite or test is followed by "  # <its parameter>",
# which may hold any character and is dropped before the lines are split.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "[" "" listing "${listing}")
string(REPLACE "]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
set(listed 0)
set(taken 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^  ")
    math(EXPR listed "${listed} + 1")
  endif()
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(tests_${suite} "")
  elseif(line MATCHES "^  +([^ ]+)$" AND NOT suite STREQUAL "")
    list(APPEND tests_${suite} "${suite}.${CMAKE_MATCH_1}")
    math(EXPR taken "${taken} + 1")
  endif()
endforeach()
# Every test the program lists runs: a line this reading does not understand stops ctest instead
# of leaving its test out.
if(NOT listed EQUAL taken)
  message(FATAL_ERROR "Of the ${listed} tests that ${corvane_suite_executable} lists, ${taken} were read:\n${listing}")
endif()

set(script "")
foreach(suite IN LISTS suites)
  list(LENGTH tests_${suite} count)
  if(count EQUAL 0)
    continue()
  endif()
  math(EXPR groups "(${count} + ${corvane_suite_per_process} - 1) / ${corvane_suite_per_process}")
  foreach(k RANGE 1 ${groups})
    math(EXPR first "(${k} - 1) * ${corvane_suite_per_process}")
    list(SUBLIST tests_${suite} ${first} ${corvane_suite_per_process} members)
    if(groups EQUAL 1)
      set(name "${suite}")
    else()
      set(name "${suite}#${k}")
    endif()
    string(REPLACE ";" ":" filter "${members}")
    string(REPLACE "/" "_" report "${name}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${corvane_suite_executable}]==] [==[--gtest_filter=${filter}]==] "
      "[==[--gtest_output=xml:${corvane_suite_results}/${report}.xml]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${corvane_suite_working_dir}]==])\n")
  endforeach()
endforeach()
file(WRITE "${corvane_suite_tests_file}" "${script}")
