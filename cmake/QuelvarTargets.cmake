# Helpers that keep each subsystem's CMake file short: a subsystem is one folder
# and one library target, and a test folder is one test executable.

set(QUELVAR_WARNINGS -Wall -Wextra)

# Precompiled headers: Qt and the standard library make up most of every
# translation unit.
set(QUELVAR_PCH_HEADERS
  <QString> <QStringList> <QList> <QHash> <QMap> <QByteArray> <QFile> <QDir>
  <QFileInfo> <QDateTime> <QVariant> <QObject>
  <memory> <vector> <string> <functional> <algorithm> <stdexcept>)
# And for the widget tests (quelvar_test ... GUI).
set(QUELVAR_GUI_PCH_HEADERS
  <QApplication> <QWidget> <QLineEdit> <QTreeView> <QAction> <QComboBox> <QLabel>
  <QCheckBox> <QPointer> <QImage> <QTimer>)

# quelvar_use_pch(TARGET HOLDER [EXTRA <headers...>] [LINKS <targets...>])
# Gives TARGET the precompiled headers, compiled once in the object library
# HOLDER for every target that uses it: a precompiled header is about as costly
# as a whole source file, and there are dozens of targets. GCC checks that a
# shared header fits each use (the same code model, -fPIC, which Qt asks of every
# target; no macro it reads defined differently) and reads the headers themselves
# where it does not, so the result never depends on the sharing. Clang refuses a
# header built with other command-line macros, which here are only the ones that
# name linked Qt modules and the tests' data paths (no header in the set reads
# them), so its check is turned off for these headers.
function(quelvar_use_pch target holder)
  cmake_parse_arguments(ARG "" "" "EXTRA;LINKS" ${ARGN})
  set(clang_options)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(clang_options -Xclang -fno-validate-pch)
  endif()
  if(NOT TARGET ${holder})
    set(source "${CMAKE_BINARY_DIR}/pch/${holder}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Compiles the shared precompiled headers; holds no code.\n")
    add_library(${holder} OBJECT "${source}")
    target_link_libraries(${holder} PRIVATE ${ARG_LINKS})
    target_compile_options(${holder} PRIVATE ${clang_options})
    target_precompile_headers(${holder} PRIVATE ${QUELVAR_PCH_HEADERS} ${ARG_EXTRA})
    set_target_properties(${holder} PROPERTIES UNITY_BUILD OFF)
  endif()
  target_compile_options(${target} PRIVATE ${clang_options})
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# quelvar_without_sanitizers(TARGET): a small helper program that the tests start
# many times (a child that exits as asked, the driver of the virtual display) is
# built without the sanitizers and the fuzzers' instrumentation: they check the
# product's code, not the helper's, and a sanitized program costs a good part of
# a second of start-up each time.
function(quelvar_without_sanitizers target)
  if(QUELVAR_SANITIZE OR QUELVAR_BUILD_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
    target_link_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()

# quelvar_library(NAME DIR <folder> LINKS <targets...>)
# Builds every .cpp below <folder> into the static library NAME.
function(quelvar_library name)
  cmake_parse_arguments(ARG "" "DIR" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources MATCHES "\\.cpp")
    # A subsystem that has no code yet still exists, so that others may link it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_compile_options(${name} PRIVATE ${QUELVAR_WARNINGS})
  quelvar_use_pch(${name} quelvar_library_pch LINKS Qt6::Core)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# quelvar_test(NAME DIR <folder> LINKS <targets...> LABEL <label> [GUI] [EXCLUDE <regex>])
# Builds every .cpp below <folder> (but those matching EXCLUDE) into one GoogleTest
# program and registers its tests with CTest under the given label.
function(quelvar_test name)
  cmake_parse_arguments(ARG "GUI" "DIR;LABEL;EXCLUDE" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources MATCHES "\\.cpp")
    return()
  endif()
  # Every test program starts the core's process-wide objects as the programs do.
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_startup_environment)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_compile_options(${name} PRIVATE ${QUELVAR_WARNINGS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_UNITY_BUILD)
    # A test file keeps its fixture in an anonymous namespace; in a unity source
    # GCC takes every file but the first for a header and warns that the tests
    # derive from a type of that namespace, which is no fault here.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  if(ARG_GUI)
    # The widget tests read the widget headers as well: they are most of what such
    # a test file costs to compile when each file is compiled on its own.
    quelvar_use_pch(${name} quelvar_test_gui_pch EXTRA <gtest/gtest.h> ${QUELVAR_GUI_PCH_HEADERS}
      LINKS Qt6::Core Qt6::Widgets GTest::gtest)
  else()
    quelvar_use_pch(${name} quelvar_test_pch EXTRA <gtest/gtest.h> LINKS Qt6::Core GTest::gtest)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    QUELVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUELVAR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(QUELVAR_TESTS_PER_SUITE)
    quelvar_add_suite_tests(${name} "${ARG_LABEL}")
  else()
    gtest_discover_tests(${name}
      PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# quelvar_add_suite_tests(NAME LABEL): one CTest test per GoogleTest suite of the
# test program NAME, listed when ctest starts (see QuelvarSuiteTests.cmake).
function(quelvar_add_suite_tests name label)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  file(GENERATE OUTPUT "${base}_suites_include.cmake" CONTENT
"set(QUELVAR_SUITES_PROGRAM [==[$<TARGET_FILE:${name}>]==])
set(QUELVAR_SUITES_NAME [==[${name}]==])
set(QUELVAR_SUITES_LABELS [==[${label}]==])
set(QUELVAR_SUITES_FILE [==[${base}_suites.cmake]==])
set(QUELVAR_SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/QuelvarSuiteTests.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_suites_include.cmake")
endfunction()
