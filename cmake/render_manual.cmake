# Renders a manual page as plain text with CRLF line ends, for Windows users:
#   cmake -DGROFF=groff -DPAGE=page.man -DTEXT=out.txt -P render_manual.cmake
# ASCII only, with no overstriking or terminal sequences for bold and
# underline (grotty -c -b -o -u), so that any text viewer shows it as it is;
# no hyphenation (-rHY=0, which the page asks for as well), so that no name,
# key or message is ever split across lines.
execute_process(
  COMMAND ${GROFF} -man -Tascii -P-cbou -rHY=0 -ww ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE complaints
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} (status ${status}):\n${complaints}")
endif()
if(NOT complaints STREQUAL "")
  message(FATAL_ERROR "groff, rendering ${PAGE}:\n${complaints}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
