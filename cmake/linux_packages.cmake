# The Linux packages (cpack in the Linux build): a Debian package,
# talliros_<version>_<arch>.deb, and the same files as a .tar.gz for other
# distributions, talliros-<version>-linux-<processor>.tar.gz. Each holds the
# stripped program, its compressed manual page, and the copyright and
# changelog files that Debian asks of every package; the build keeps its own
# copy of the program with the debug information. lintian's overrides say
# where the package differs from its rules on purpose.
include(GNUInstallDirs)

set(TALLIROS_MAINTAINER "TALLIROS developers <talliros@example.org>")

# The changelog's newest entry carries the project's version: a release adds
# its entry at the top of packaging/linux/changelog.in.
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog.in
  ${PROJECT_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9 -n -f -k changelog
  DEPENDS ${PROJECT_BINARY_DIR}/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(talliros_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)

install(TARGETS talliros RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TALLIROS_MANUAL_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Where lintian looks for the package's reasons to differ from its checks.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME talliros)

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
