# Cross-build for 64-bit Windows with mingw-w64. These programs run under
# wine64 on a Linux machine, which is how the Windows tests drive them.
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HERDKIT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HERDKIT_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${HERDKIT_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${HERDKIT_MINGW_PREFIX}-windres)

# Look for libraries and headers only among the cross toolchain's own,
# never among the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
