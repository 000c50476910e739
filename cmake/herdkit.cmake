# Helpers shared by the folders' CMakeLists.

# herdkit_unit_test(NAME SOURCES... [LIBS lib...] [SERIAL])
# A GoogleTest executable whose cases CTest discovers one by one; SERIAL
# runs each of them alone (for scenarios that measure the whole machine).
function(herdkit_unit_test name)
  if(NOT HERDKIT_TESTS OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  cmake_parse_arguments(ARG "SERIAL" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    HERDKIT_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    HERDKIT_HELPER_DIR="${HERDKIT_HELPER_DIR}"
    HERDKIT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Executables of end-to-end scenarios (named *_e2e_test) carry the label
  # e2e, by which the Windows tests pick them.
  set(labels unit)
  if(name MATCHES "_e2e_test$")
    set(labels e2e)
  endif()
  set(properties LABELS ${labels})
  if(ARG_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# herdkit_helper_program(NAME SOURCES...)
# A tiny program that end-to-end scenarios run; it lands in helpers/.
function(herdkit_helper_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HERDKIT_HELPER_DIR})
endfunction()

# herdkit_link_statically(TARGET...)
# Links the kit's Linux programs without shared libraries, so that a start
# loads nothing but the program itself: fully static and position
# independent where the toolchain can (-static-pie keeps address-space
# randomisation), else fully static, else at least the C++ runtime and
# libgcc. The programs use nothing of the C library that needs shared
# modules at run time (no user or host name look-ups); the linker warns if
# one ever does. Sanitizer and fuzzer builds stay dynamic, and Windows
# programs are linked statically for every target already. Targets that
# this build does not have are skipped. -DHERDKIT_STATIC_PROGRAMS=OFF links
# them against the shared libraries instead.
option(HERDKIT_STATIC_PROGRAMS "Link the Linux programs without shared libraries" ON)
function(herdkit_link_statically)
  if(WIN32 OR HERDKIT_SANITIZE OR HERDKIT_FUZZ OR NOT HERDKIT_STATIC_PROGRAMS)
    return()
  endif()
  if(NOT DEFINED HERDKIT_STATIC_LINK_OPTIONS)
    include(CheckCXXSourceCompiles)
    set(choice -static-libstdc++ -static-libgcc)
    foreach(candidate "-static-pie" "-static")
      set(CMAKE_REQUIRED_LINK_OPTIONS ${candidate})
      unset(HERDKIT_LINKS_STATIC CACHE)
      check_cxx_source_compiles("#include <string>\nint main() { return std::string(\"x\").size() == 1 ? 0 : 1; }"
                                HERDKIT_LINKS_STATIC)
      if(HERDKIT_LINKS_STATIC)
        set(choice ${candidate})
        break()
      endif()
    endforeach()
    set(HERDKIT_STATIC_LINK_OPTIONS "${choice}" CACHE INTERNAL "How the programs are linked")
    message(STATUS "Programs linked with ${choice}")
  endif()
  foreach(target ${ARGN})
    if(TARGET ${target})
      target_link_options(${target} PRIVATE ${HERDKIT_STATIC_LINK_OPTIONS})
    endif()
  endforeach()
endfunction()
