# Run by cpack once the Debian package is made, before it is copied out
# (CPACK_POST_BUILD_SCRIPTS): deb_finish.py gives its ar members the mode
# 0644, which the builder's umask would otherwise choose, and adds the
# control fields that cpack cannot write (TALLIROS_DEB_FIELDS).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    execute_process(COMMAND "${TALLIROS_PYTHON}" "${TALLIROS_DEB_FINISH}" "${package}"
      ${TALLIROS_DEB_FIELDS} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
