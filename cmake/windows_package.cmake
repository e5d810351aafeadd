# The zip for Windows users (cpack in the Windows build): talliros.exe,
# README.txt and the manual as plain text, all three at the top of the zip,
# the two texts with CRLF line ends. The program in the zip is stripped; the
# build keeps its own copy with the debug information.

configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
  ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS talliros RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${TALLIROS_MANUAL_TEXT} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME talliros)
set(CPACK_PACKAGE_FILE_NAME talliros-${PROJECT_VERSION}-windows-x86)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Moves the low channels of a TK-931 or TK-931HD radio data file, in place")
include(CPack)
