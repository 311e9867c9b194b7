# Lays out the partner script suite and an installation of the program that
# offers it. Run with cmake -P and these variables:
#   SUITE_SOURCE   the suite's files in the source tree
#   SUITE_DIR      where the suite is laid out
#   BIN_DIR        the build's program folder (empty: no installation)
#   INSTALL_DIR    the installation's folder; its bin/ gets the program
#   QUELVAR        the program file
# The program finds its shipped files beside its own file, which the system
# reports with symbolic links resolved: the program itself is hard-linked (or
# copied), everything else beside it is a symbolic link into BIN_DIR.
file(REMOVE_RECURSE "${SUITE_DIR}")
file(COPY "${SUITE_SOURCE}/" DESTINATION "${SUITE_DIR}")

if(NOT BIN_DIR)
  return()
endif()
set(bin "${INSTALL_DIR}/bin")
file(REMOVE_RECURSE "${bin}")
file(MAKE_DIRECTORY "${bin}")
get_filename_component(program "${QUELVAR}" NAME)
file(GLOB entries RELATIVE "${BIN_DIR}" LIST_DIRECTORIES true "${BIN_DIR}/*")
foreach(entry ${entries})
  if(NOT entry STREQUAL program)
    file(CREATE_LINK "${BIN_DIR}/${entry}" "${bin}/${entry}" SYMBOLIC)
  endif()
endforeach()
file(CREATE_LINK "${QUELVAR}" "${bin}/${program}" COPY_ON_ERROR)
file(WRITE "${bin}/talvendevloc.txt" "${SUITE_DIR}\n")
