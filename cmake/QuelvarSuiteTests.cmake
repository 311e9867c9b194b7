# Registers one CTest test per GoogleTest suite of a test program, read from the
# program's own list when ctest starts (and again only after the program was
# rebuilt). A suite runs in one process: with the sanitizers a process start costs
# more than most tests, and a suite's tests share their fixture's set-up anyway.
#
# Included by the test folder's CTest file with these variables set:
#   QUELVAR_SUITES_PROGRAM  the test program
#   QUELVAR_SUITES_NAME     its target name, for the test that reports a failed list
#   QUELVAR_SUITES_LABELS   the CTest labels of its tests
#   QUELVAR_SUITES_FILE     where the list of tests is kept between runs
#   QUELVAR_SUITES_DIR      the folder the tests run in

if(NOT EXISTS "${QUELVAR_SUITES_PROGRAM}")
  add_test("${QUELVAR_SUITES_NAME}_NOT_BUILT" "${QUELVAR_SUITES_NAME}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${QUELVAR_SUITES_FILE}" OR
   NOT "${QUELVAR_SUITES_FILE}" IS_NEWER_THAN "${QUELVAR_SUITES_PROGRAM}" OR
   NOT "${QUELVAR_SUITES_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND "${QUELVAR_SUITES_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
  set(script "")
  if(NOT result EQUAL 0)
    # A program that cannot list its tests fails as one test, with the reason.
    string(APPEND script "add_test([==[${QUELVAR_SUITES_NAME}_NOT_LISTED]==] "
      "[==[${CMAKE_COMMAND}]==] -E echo [==[Listing the tests of ${QUELVAR_SUITES_PROGRAM} "
      "failed (${result}): ${errors}]==])\n"
      "set_tests_properties([==[${QUELVAR_SUITES_NAME}_NOT_LISTED]==] PROPERTIES WILL_FAIL TRUE)\n")
  else()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      # A suite line is "Suite." or "Prefix/Suite/0.  # TypeParam = ...";
      # its tests follow, indented.
      if(line MATCHES "^([^ #][^ ]*)\\.")
        set(suite "${CMAKE_MATCH_1}")
        string(APPEND script
          "add_test([==[${suite}]==] [==[${QUELVAR_SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
          "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${QUELVAR_SUITES_LABELS}]==]"
          " ENVIRONMENT QT_QPA_PLATFORM=offscreen"
          " WORKING_DIRECTORY [==[${QUELVAR_SUITES_DIR}]==])\n")
      endif()
    endforeach()
  endif()
  file(WRITE "${QUELVAR_SUITES_FILE}" "${script}")
endif()
include("${QUELVAR_SUITES_FILE}")
