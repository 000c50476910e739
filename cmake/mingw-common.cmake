# What both mingw-w64 toolchain files share; each sets
# CMAKE_SYSTEM_PROCESSOR and HERDKIT_MINGW_PREFIX before including this.
set(CMAKE_SYSTEM_NAME Windows)

# The compilers with the POSIX thread model: their C++ library has
# std::thread and std::mutex, which judge-all's parallel runs use (the
# win32 thread model of GCC 12 has neither). Linked statically, as every
# Windows program of the kit is, they need no DLL beside the program.
set(CMAKE_C_COMPILER ${HERDKIT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HERDKIT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${HERDKIT_MINGW_PREFIX}-windres)

# Look for libraries and headers only among the cross toolchain's own,
# never among the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
