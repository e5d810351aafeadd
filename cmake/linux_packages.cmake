# The Linux packages (cpack in the Linux build): a Debian package,
# talliros_<version>_<arch>.deb, and the same files as a .tar.gz for other
# distributions, talliros-<version>-linux-<processor>.tar.gz. Each holds the
# stripped program (with no .comment section, which names only the
# compiler), its compressed manual page, and the copyright file (in
# Debian's machine-readable format) and the changelog that Debian asks of
# every package; the build keeps its own copy of the program with the debug
# information.
#
# The static program holds parts of the GNU C Library: the copyright file
# then carries its notice and names its version, the Debian package says
# which source went into it (Built-Using) and has lintian's override for a
# static program, and the .tar.gz has the text of its licence, which a
# Debian system already holds. The dynamic program
# (-DTALLIROS_STATIC=OFF) has none of these; its Debian package depends on
# the shared libraries it needs, which dpkg-shlibdeps (dpkg-dev) reads.
include(GNUInstallDirs)

set(TALLIROS_DEB_FIELDS)
set(static_notices)
if(TALLIROS_STATIC)
  # The version of the GNU C Library, and the Debian source package and
  # version of the libc.a that the link takes (as glibc 2.36-9+deb12u15),
  # read from the build system's installed packages.
  execute_process(COMMAND getconf GNU_LIBC_VERSION OUTPUT_VARIABLE glibc
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0 AND glibc MATCHES "^glibc ([0-9.]+)$")
    set(TALLIROS_GLIBC_VERSION ${CMAKE_MATCH_1})
  else()
    set(TALLIROS_GLIBC_VERSION "of the build system")
  endif()
  set(TALLIROS_GLIBC_SOURCE_COMMAND "apt-get source glibc")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a
    OUTPUT_VARIABLE libc_archive OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH "${libc_archive}" libc_real)
  set(libc_source)
  foreach(path IN ITEMS "${libc_archive}" "${libc_real}")
    execute_process(COMMAND dpkg-query --search "${path}" OUTPUT_VARIABLE owner
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    if(status EQUAL 0 AND owner MATCHES "^([^:, ]+(:[^:, ]+)?): ")
      execute_process(COMMAND dpkg-query --show
        "--showformat=\${source:Package} \${source:Version}" ${CMAKE_MATCH_1}
        OUTPUT_VARIABLE libc_source ERROR_QUIET RESULT_VARIABLE status)
      if(status EQUAL 0 AND libc_source MATCHES "^([a-z0-9.+-]+) ([0-9][^ ]*)$")
        set(TALLIROS_GLIBC_SOURCE_COMMAND "apt-get source ${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
        set(TALLIROS_DEB_FIELDS "Built-Using: ${CMAKE_MATCH_1} (= ${CMAKE_MATCH_2})")
        break()
      endif()
    endif()
  endforeach()
  if(TALLIROS_DEB_FIELDS)
    message(STATUS "The static program holds the GNU C Library: ${TALLIROS_DEB_FIELDS}")
  else()
    message(STATUS "No Debian package holds ${libc_archive}: the Debian package has no Built-Using")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/copyright-static.in
    ${PROJECT_BINARY_DIR}/copyright-static @ONLY)
  file(READ ${PROJECT_BINARY_DIR}/copyright-static static_notices)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in
  ${PROJECT_BINARY_DIR}/copyright-own @ONLY)
file(READ ${PROJECT_BINARY_DIR}/copyright-own own_notices)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/copyright CONTENT "${own_notices}${static_notices}")

# The changelog is a file of its own: a release adds its entry at the top,
# and earlier entries keep their versions and words; the maintainer signs
# them.
configure_file(${TALLIROS_CHANGELOG} ${PROJECT_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9 -n -f -k changelog
  DEPENDS ${PROJECT_BINARY_DIR}/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(talliros_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)

install(TARGETS talliros RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping install (cpack's) also drops the .comment section, which
# strip keeps.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/talliros\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(FILES ${TALLIROS_MANUAL_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TALLIROS_STATIC)
  # Where lintian looks for the package's reasons to differ from its checks.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME talliros
    COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/licenses/LGPL-2.1
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence_texts EXCLUDE_FROM_ALL)
endif()

include(cmake/package_common.cmake)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME talliros)
set(CPACK_PACKAGE_FILE_NAME talliros-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "moves the low channels of a TK-931 or TK-931HD radio data file")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "TALLIROS asks for the name of a data file saved for a TK-931 or TK-931HD"
  "900 MHz radio and rewrites the file's channel entries in place: channels"
  "0 to 79 move up by 480, channels 80 to 399 are left alone, and every other"
  "byte of the file stays as it was.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TALLIROS_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
