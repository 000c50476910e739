# Cross-build for 32-bit Windows with mingw-w64, the platform that the kit is
# meant for. Machines without 32-bit wine only compile and link it.
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(HERDKIT_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${HERDKIT_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${HERDKIT_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${HERDKIT_MINGW_PREFIX}-windres)

# Look for libraries and headers only among the cross toolchain's own,
# never among the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
