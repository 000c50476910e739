# Helpers shared by the folders' CMakeLists.

# herdkit_unit_test(NAME SOURCES... [LIBS lib...])
# A GoogleTest executable whose cases CTest discovers one by one.
function(herdkit_unit_test name)
  if(NOT HERDKIT_TESTS OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${labels})
endfunction()

# herdkit_helper_program(NAME SOURCES...)
# A tiny program that end-to-end scenarios run; it lands in helpers/.
function(herdkit_helper_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HERDKIT_HELPER_DIR})
endfunction()
