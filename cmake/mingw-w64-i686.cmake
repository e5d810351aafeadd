# Cross-build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686-posix):
#   cmake -B build-windows --toolchain cmake/mingw-w64-i686.cmake
# or the `windows` preset. The test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TALLIROS_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TALLIROS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALLIROS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TALLIROS_MINGW_PREFIX}-windres)

# Libraries, headers and packages come from the cross root only; programs
# (python3, groff, the compilers' helpers) are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${TALLIROS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: libstdc++, libgcc and winpthread linked in, so
# that it imports only the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs, and the tests' discovery at build time, run under Wine.
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine-run ABSOLUTE)
