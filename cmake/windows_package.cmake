# The zip for Windows users (cpack in the Windows build), everything at its
# top: talliros.exe, stripped (the build keeps its own copy with the debug
# information); README.txt; the manual as plain text, MANUAL.txt; the
# changes from release to release, CHANGES.txt (the Debian changelog's
# entries as plain text, made by packaging/windows/make_changes.py); the
# licence, LICENSE.txt; and the notices of the libraries
# that the program holds, THIRD-PARTY.txt. The texts have CRLF line ends.

configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
  ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY.txt
  ${PROJECT_BINARY_DIR}/THIRD-PARTY.txt @ONLY NEWLINE_STYLE CRLF)

include(cmake/package_common.cmake)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/CHANGES.txt
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/windows/make_changes.py
    ${TALLIROS_CHANGELOG} ${PROJECT_BINARY_DIR}/CHANGES.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/make_changes.py ${TALLIROS_CHANGELOG}
  COMMENT "Making CHANGES.txt from the changelog"
  VERBATIM)
add_custom_target(talliros_changes ALL DEPENDS ${PROJECT_BINARY_DIR}/CHANGES.txt)

install(TARGETS talliros RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${TALLIROS_MANUAL_TEXT}
  ${PROJECT_BINARY_DIR}/CHANGES.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
  ${PROJECT_BINARY_DIR}/THIRD-PARTY.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME talliros)
set(CPACK_PACKAGE_FILE_NAME talliros-${PROJECT_VERSION}-windows-x86)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Moves the low channels of a TK-931 or TK-931HD radio data file, in place")
include(CPack)
