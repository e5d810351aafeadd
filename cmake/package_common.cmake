# What the packages of both systems share (included before CPack by
# linux_packages.cmake and windows_package.cmake):
# - a SHA-256 checksum file beside each package, <package>.sha256;
# - the time that every file in a package carries: SOURCE_DATE_EPOCH when
#   the environment of cpack sets it, else the time of the changelog's
#   newest entry, so that one commit always gives the same packages;
# - the modes of the packaged files: every folder and the program 0755,
#   every other file 0644, whatever the builder's umask (package_modes.cmake);
# - CPACK_PROJECT_CONFIG_FILE, which cpack reads once for each package it
#   makes: the file configured from cpack_per_package.cmake.in.
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_modes.cmake)

# The changelog's newest entry ends in " -- MAINTAINER  DATE" (RFC 2822).
file(STRINGS ${TALLIROS_CHANGELOG} trailers REGEX "^ -- .*  ")
list(GET trailers 0 newest)
string(REGEX REPLACE "^ -- .*  " "" newest_date "${newest}")
execute_process(
  COMMAND ${Python3_EXECUTABLE} -c
    "import email.utils, sys; print(int(email.utils.parsedate_to_datetime(sys.argv[1]).timestamp()))"
    "${newest_date}"
  OUTPUT_VARIABLE TALLIROS_CHANGELOG_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The newest entry of ${TALLIROS_CHANGELOG} has no date: ${newest}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TALLIROS_CHANGELOG})

configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_per_package.cmake.in
  ${PROJECT_BINARY_DIR}/CPackPerPackage.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackPerPackage.cmake)
