# Run by cpack once the Debian package is made, before it is copied out
# (CPACK_POST_BUILD_SCRIPTS): its ar members get the mode 0644, which the
# builder's umask would otherwise choose (deb_member_modes.py).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    execute_process(COMMAND "${TALLIROS_PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/deb_member_modes.py"
      "${package}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
