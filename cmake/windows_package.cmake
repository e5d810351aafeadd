# The zip for Windows users (cpack in the Windows build): talliros.exe,
# README.txt and the manual as plain text, all three at the top of the zip,
# the two texts with CRLF line ends.

# The manual is rendered from the manual page at build time, so that the
# page stays its one source.
find_program(TALLIROS_GROFF groff)
if(NOT TALLIROS_GROFF)
  message(FATAL_ERROR "The Windows package holds the manual as plain text, which groff "
    "renders from docs/talliros.1: install groff (Debian: apt-get install groff-base)")
endif()
set(TALLIROS_MANUAL_TEXT ${PROJECT_BINARY_DIR}/MANUAL.txt)
add_custom_command(OUTPUT ${TALLIROS_MANUAL_TEXT}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${TALLIROS_GROFF}
    -DPAGE=${PROJECT_SOURCE_DIR}/docs/talliros.1 -DTEXT=${TALLIROS_MANUAL_TEXT}
    -P ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/talliros.1 ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
  COMMENT "Rendering the manual page as plain text"
  VERBATIM)
add_custom_target(talliros_manual_text ALL DEPENDS ${TALLIROS_MANUAL_TEXT})

configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
  ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS talliros RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${TALLIROS_MANUAL_TEXT} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME talliros)
set(CPACK_PACKAGE_FILE_NAME talliros-${PROJECT_VERSION}-windows-x86)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Moves the low channels of a TK-931 or TK-931HD radio data file, in place")
include(CPack)
