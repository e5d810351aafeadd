# The manuals, made from the one source docs/manual.roff at build time, with
# the project's version in their headers: for Linux the manual page
# talliros.1 and its compressed form talliros.1.gz (what is installed), for
# Windows the same page's Windows lines as MANUAL.txt, plain text with CRLF
# line ends.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TALLIROS_MANUAL_SOURCE ${PROJECT_SOURCE_DIR}/docs/manual.roff)
set(TALLIROS_MANUAL_MAKER ${PROJECT_SOURCE_DIR}/docs/make_manual.py)

# Writes the page of one system (linux or windows) to PAGE.
function(talliros_manual_page system page)
  add_custom_command(OUTPUT ${page}
    COMMAND ${Python3_EXECUTABLE} ${TALLIROS_MANUAL_MAKER} ${system} ${PROJECT_VERSION}
      ${TALLIROS_MANUAL_SOURCE} ${page}
    DEPENDS ${TALLIROS_MANUAL_SOURCE} ${TALLIROS_MANUAL_MAKER}
    COMMENT "Making the ${system} manual"
    VERBATIM)
endfunction()

if(WIN32)
  find_program(TALLIROS_GROFF groff)
  if(NOT TALLIROS_GROFF)
    message(FATAL_ERROR "The Windows package holds the manual as plain text, which groff "
      "renders: install groff (Debian: apt-get install groff-base)")
  endif()
  set(TALLIROS_MANUAL_PAGE ${PROJECT_BINARY_DIR}/talliros-windows.man)
  set(TALLIROS_MANUAL_TEXT ${PROJECT_BINARY_DIR}/MANUAL.txt)
  talliros_manual_page(windows ${TALLIROS_MANUAL_PAGE})
  add_custom_command(OUTPUT ${TALLIROS_MANUAL_TEXT}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${TALLIROS_GROFF}
      -DPAGE=${TALLIROS_MANUAL_PAGE} -DTEXT=${TALLIROS_MANUAL_TEXT}
      -P ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
    DEPENDS ${TALLIROS_MANUAL_PAGE} ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
    COMMENT "Rendering the Windows manual as plain text"
    VERBATIM)
  add_custom_target(talliros_manual ALL DEPENDS ${TALLIROS_MANUAL_TEXT})
else()
  set(TALLIROS_MANUAL_PAGE ${PROJECT_BINARY_DIR}/talliros.1)
  talliros_manual_page(linux ${TALLIROS_MANUAL_PAGE})
  # gzip -9n: the most compression, and no name or time stamp in the header,
  # so that the same page always gives the same bytes.
  add_custom_command(OUTPUT ${TALLIROS_MANUAL_PAGE}.gz
    COMMAND gzip -9 -n -f -k talliros.1
    DEPENDS ${TALLIROS_MANUAL_PAGE}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(talliros_manual ALL DEPENDS ${TALLIROS_MANUAL_PAGE}.gz)
endif()
