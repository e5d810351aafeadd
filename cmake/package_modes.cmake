# Run by cpack on the staged files of each package, just before it packs
# them (CPACK_PRE_BUILD_SCRIPTS). The packages store the modes the files
# have here, and folders made during the staging install take whatever the
# builder's umask leaves (with umask 077, drwx------): every folder and the
# program become 0755, every other file 0644, whoever builds.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(folders)
set(programs)
set(others)
foreach(entry IN LISTS staged)
  if(IS_SYMLINK "${entry}")
    message(FATAL_ERROR "A package holds a symbolic link, which has no mode of its own: ${entry}")
  elseif(IS_DIRECTORY "${entry}")
    list(APPEND folders "${entry}")
  elseif(entry MATCHES "/bin/talliros$|/talliros\\.exe$")
    list(APPEND programs "${entry}")
  else()
    list(APPEND others "${entry}")
  endif()
endforeach()
set(rwxr_xr_x OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
  WORLD_EXECUTE)
foreach(group folders programs)
  if(${group})
    file(CHMOD ${${group}} PERMISSIONS ${rwxr_xr_x})
  endif()
endforeach()
if(others)
  file(CHMOD ${others} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
