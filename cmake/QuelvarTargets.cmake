# Helpers that keep each subsystem's CMake file short: a subsystem is one folder
# and one library target, and a test folder is one test executable.

set(QUELVAR_WARNINGS -Wall -Wextra)

# Headers compiled once per target: Qt and the standard library make up most of
# every translation unit.
set(QUELVAR_PCH_HEADERS
  <QString> <QStringList> <QList> <QHash> <QMap> <QByteArray> <QFile> <QDir>
  <QFileInfo> <QDateTime> <QVariant> <QObject>
  <memory> <vector> <string> <functional> <algorithm> <stdexcept>)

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
  target_precompile_headers(${name} PRIVATE ${QUELVAR_PCH_HEADERS})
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
  add_executable(${name} ${sources} "${PROJECT_SOURCE_DIR}/tests/harness/startup_environment.cpp")
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_compile_options(${name} PRIVATE ${QUELVAR_WARNINGS})
  target_precompile_headers(${name} PRIVATE ${QUELVAR_PCH_HEADERS} <gtest/gtest.h>)
  set_target_properties(${name} PROPERTIES AUTOMOC ON
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    QUELVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUELVAR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
